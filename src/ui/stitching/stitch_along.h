#pragma once
// View > Stitch Along: the pattern drawn stitch by stitch in the stitching order,
// with play, pause, steps, speed and a jump to any stitch, and a caption large
// enough to read from the work table. The position is kept per design file and
// forgotten when the file's design changes.

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <vector>

#include "model/design/design.h"
#include "model/stitching/stitch_template.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

namespace vantrel {

/** The card with the stitches made so far; the current one stands out. */
class StitchCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit StitchCanvas(QWidget* parent = nullptr);
  void SetTemplate(const StitchTemplate* stitches);
  /** Stitches 1 to `done` are made; 0 shows the bare card. */
  void SetDone(int done);
  /** 1 shows the whole card; above 1 the view follows the current stitch. */
  void SetZoom(double zoom);
  double Zoom() const { return zoom_; }
  /** Where a hole (from 0) lies on the widget. */
  QPointF At(int hole) const;

  struct HoleLabel {
    int Hole = 0;  // from 0
    QRectF Box;
  };
  /**
   * The hole numbers shown beside the current stitch: its two holes first, then
   * the nearest others whose numbers fit without touching one another.
   */
  std::vector<HoleLabel> NearLabels() const;
  QSize sizeHint() const override { return {640, 440}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  QRectF CurrentStitchBox() const;
  void DrawStitches(QImage& image, int from, int to) const;

  const StitchTemplate* stitches_ = nullptr;
  int done_ = 0;
  double zoom_ = 1.0;
  // The made stitches as drawn at cacheScale_ and cacheOrigin_, up to cachedDone_.
  QImage cache_;
  int cachedDone_ = 0;
  double cacheScale_ = 0.0;
  QPointF cacheOrigin_;
  double fitScale_ = 1.0;
  double scale_ = 1.0;
  QPointF origin_;
};

class StitchAlongWindow : public QWidget {
  Q_OBJECT
 public:
  /**
   * `filePath` keys the remembered position; an untitled design (empty path)
   * keeps it only while the window lives.
   */
  explicit StitchAlongWindow(QWidget* parent = nullptr);

  /** Shows the design; goes to the stitch remembered for its file (or for this session). */
  void ShowDesign(const Design& design, const QString& filePath);

  /** The current stitch, from 1; 0 before the first. */
  int Position() const { return position_; }
  int StitchCount() const { return static_cast<int>(template_.Stitches.size()); }
  void GoTo(int stitch);
  bool Playing() const;

  /** The settings key that holds a file's position. */
  static QString PositionKey(const QString& filePath);
  /** The settings key that holds the hash of the design the position belongs to. */
  static QString DesignKey(const QString& filePath);
  /** A hash of the design's value: a changed design under the same name starts afresh. */
  static QString DesignHash(const Design& design);

  QPushButton* PlayButton() const { return play_; }
  QPushButton* BackButton() const { return back_; }
  QPushButton* ForwardButton() const { return forward_; }
  QSlider* SpeedSlider() const { return speed_; }
  QSpinBox* JumpBox() const { return jump_; }
  QPushButton* JumpButton() const { return go_; }
  QComboBox* ZoomBox() const { return zoom_; }
  StitchCanvas* Canvas() const { return canvas_; }
  QLabel* Caption() const { return caption_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetPlaying(bool on);
  void Tick();
  void Remember();
  void UpdateCaption();
  /** The caption's type: large, or as large as its one line's room holds it at the window's width. */
  void FitCaption();
  void StepZoom(int by);

  StitchTemplate template_;
  QString filePath_;
  QString designHash_;
  int position_ = 0;
  // Untitled designs: the position for this session, with the design it belongs to.
  Design sessionDesign_;
  int sessionPosition_ = 0;

  StitchCanvas* canvas_ = nullptr;
  QLabel* caption_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QSlider* speed_ = nullptr;
  QLabel* speedLabel_ = nullptr;
  QSpinBox* jump_ = nullptr;
  QPushButton* go_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace vantrel
