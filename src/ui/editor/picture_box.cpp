#include "editor/picture_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace vantrel {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureBox::EnsureSurface() {
  const QSize inside = contentsRect().size();
  const double dpr = devicePixelRatioF();
  if (!surface_) {
    surface_ = std::make_unique<ImageSurface>(inside.width(), inside.height(), dpr,
                                              logicalDpiX(), logicalDpiY());
    surface_->SetFont(font_);
    return;
  }
  const QImage& img = surface_->Image();
  if (qRound(surface_->DeviceWidth()) != inside.width() ||
      qRound(surface_->DeviceHeight()) != inside.height() || img.devicePixelRatio() != dpr) {
    // A new size or a move to a screen of another pixel ratio: keep what is drawn.
    const QImage old = img;
    surface_->Resize(inside.width(), inside.height(), dpr);
    QPainter p(&surface_->Image());
    p.drawImage(QPointF(0, 0), old);
  }
}

PainterSurface& PictureBox::Surface() {
  EnsureSurface();
  return *surface_;
}

const QImage& PictureBox::Image() const {
  const_cast<PictureBox*>(this)->EnsureSurface();
  return surface_->Image();
}

QPointF PictureBox::ToWidget(float x, float y) const {
  const_cast<PictureBox*>(this)->EnsureSurface();
  const QPoint origin = contentsRect().topLeft();
  return QPointF(origin.x() + surface_->ToDeviceX(x), origin.y() + surface_->ToDeviceY(y));
}

void PictureBox::SetSurfaceFont(const QFont& font) {
  font_ = font;
  if (surface_) surface_->SetFont(font);
}

void PictureBox::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  EnsureSurface();
  QPainter p(this);
  p.drawImage(contentsRect().topLeft(), surface_->Image());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  EnsureSurface();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  EnsureSurface();
  const QPointF local = event->position() - QPointF(contentsRect().topLeft());
  const float x = surface_->FromDeviceX(local.x());
  const float y = surface_->FromDeviceY(local.y());
  emit Pressed(event->button(), x, y, event->globalPosition().toPoint());
  event->accept();
}

}  // namespace vantrel
