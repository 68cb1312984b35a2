#pragma once
// A picture whose drawing persists: everything drawn through its surface lands in
// a backing image, from which the widget repaints when it is uncovered.

#include <QFrame>
#include <memory>

#include "painter_surface.h"

namespace vantrel {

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

 signals:
  /** A mouse button went down at (x, y) in the picture's user units. */
  void Pressed(Qt::MouseButton button, float x, float y, QPoint globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void EnsureSurface();
  std::unique_ptr<ImageSurface> surface_;
  QFont font_;
};

}  // namespace vantrel
