#pragma once
// A picture whose drawing persists: everything drawn through its surface lands in
// a backing image, from which the widget repaints when it is uncovered. From the
// keyboard, arrow keys move a focus ring between the picture's targets (markers,
// cells) and Enter or Space presses the focused one as the mouse would.

#include <QFrame>
#include <functional>
#include <memory>
#include <vector>

#include "render/painter_surface.h"

namespace vantrel {

struct PictureItems;

/** A place in the picture that the keyboard can focus, in user units. */
struct KeyTarget {
  float X = 0.0f;
  float Y = 0.0f;
  /** Half the ring's width and height; a round target gets an ellipse. */
  float HalfWidth = 0.0f;
  float HalfHeight = 0.0f;
  bool Round = false;
};

class PictureBox : public QFrame {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  /** The drawing surface; its user scale maps mouse positions too. */
  PainterSurface& Surface();
  /** The backing image (device pixels; carries the device pixel ratio). */
  const QImage& Image() const;
  /** Logical position inside the picture of a user point. */
  QPointF ToWidget(float x, float y) const;
  /** Sets the font used by Print, TextWidth and TextHeight. */
  void SetSurfaceFont(const QFont& font);
  /** Draws the surface's font `zoom` times its size, and the picture again. */
  void SetFontZoom(double zoom);

  /**
   * Draws the whole picture afresh from the program's state; called after the
   * picture changes size, instead of keeping the old drawing.
   */
  void SetRedraw(std::function<void()> redraw);
  /** Draws the picture afresh now (nothing without a redraw). */
  void Redraw();

  /** The targets the keyboard moves between, asked for anew at each key. */
  void SetKeyTargets(std::function<std::vector<KeyTarget>()> targets);
  /** The announcement of target `index` for assistive tools and the tooltip. */
  void SetDescribeTarget(std::function<QString(int index)> describe);
  int FocusedTarget() const { return focused_; }
  /** Focuses target `index` and announces it. */
  void SetFocusedTarget(int index);
  int TargetCount() const { return static_cast<int>(Targets().size()); }
  /** The ring's rectangle around target `index`, in widget pixels. */
  QRect TargetRect(int index) const;
  /** Presses target `index` as the mouse would at its centre. */
  void PressTarget(int index, Qt::MouseButton button);

  /** What assistive tools learn of each target; without it the picture has no children for them. */
  void SetAccessibleItems(std::shared_ptr<const PictureItems> items);
  const PictureItems* AccessibleItems() const { return items_.get(); }

 signals:
  /** A mouse button went down at (x, y) in the picture's user units. */
  void Pressed(Qt::MouseButton button, float x, float y, QPoint globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void EnsureSurface();
  std::vector<KeyTarget> Targets() const;
  void Announce();
  /** Tells assistive tools which child has the keyboard now. */
  void AnnounceFocusedItem();
  /** Runs `change` and tells assistive tools which items it changed. */
  void ReportItemChanges(const std::function<void()>& change);
  std::unique_ptr<ImageSurface> surface_;
  QFont font_;
  QFont baseFont_;
  std::function<void()> redraw_;
  bool redrawing_ = false;
  std::function<std::vector<KeyTarget>()> targets_;
  std::function<QString(int)> describe_;
  int focused_ = 0;
  std::shared_ptr<const PictureItems> items_;
  /** The ring shows while the keyboard is in use: after Tab or a key, not after a click. */
  bool keyboardFocus_ = false;
};

}  // namespace vantrel
