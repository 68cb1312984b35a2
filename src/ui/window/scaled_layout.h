#pragma once
// The classic layout at any size: every control's geometry and font, recorded
// once at the start size, times one factor. The factor follows the window's
// inside (the smaller of its two ratios, so the design area stays square), and
// zooming resizes the window to a step of it.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class QAction;
class QMainWindow;
class QMenuBar;

namespace vantrel {

class PictureBox;

class ScaledLayout : public QObject {
  Q_OBJECT
 public:
  /** Records the controls inside `client` as they stand: this is factor 1, at the client's minimum size. */
  ScaledLayout(QMainWindow& window, QWidget& client, std::vector<PictureBox*> pictures);

  double Factor() const { return factor_; }
  /** The largest factor at which the window fits on its screen. */
  double MaxFactor() const;
  /** Resizes the window so that its inside is the start size times `factor` (within the screen). */
  void ZoomTo(double factor);
  void ZoomIn();
  void ZoomOut();
  /** Enables and wires the zoom items. */
  void SetActions(QAction* zoomIn, QAction* zoomOut, QAction* actualSize);
  /** Takes the stored factor (and maximised state) over; call before the window shows. */
  void Restore();
  /** Stores the factor of the window's normal size and whether it is maximised. */
  void Save() const;

 signals:
  void FactorChanged(double factor);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QPointer<QWidget> Widget;
    QRect Base;
    bool TopLevel = false;
    bool OwnFont = false;
    QFont BaseFont;
  };
  void Apply(double factor, bool withBar = true);
  /** Sets the menu bar's font for `factor`; returns how much taller the bar became. */
  int ScaleBar(double factor);
  void UpdateActions();
  QSize Extra() const;

  QMainWindow& window_;
  QWidget& client_;
  std::vector<PictureBox*> pictures_;
  std::vector<Item> items_;
  QSize base_;
  QFont baseFont_;
  QPointer<QMenuBar> bar_;
  QFont barBaseFont_;
  bool barOwnFont_ = false;
  std::optional<QSize> startExtra_;
  int barBaseHeight_ = 0;
  double barFactor_ = 1.0;
  /** The change of the inside's height that the bar's last change of size will bring. */
  int barEcho_ = 0;
  bool zooming_ = false;
  /** Where the window stood before a zoom moved it to keep it on the screen, and where it went. */
  std::optional<QPoint> unmovedAt_;
  QPoint movedTo_;
  double factor_ = 1.0;
  double normalFactor_ = 1.0;
  QAction* zoomIn_ = nullptr;
  QAction* zoomOut_ = nullptr;
  QAction* actualSize_ = nullptr;
};

}  // namespace vantrel
