#include "pattern/display_surface.h"

#include <algorithm>
#include <thread>

namespace vantrel {

DisplaySurface::DisplaySurface(int width, int height, double logicalDpiX, double logicalDpiY)
    : DisplaySurface(width, height, 1.0, logicalDpiX, logicalDpiY) {}

DisplaySurface::DisplaySurface(int logicalWidth, int logicalHeight, double devicePixelRatio,
                               double logicalDpiX, double logicalDpiY)
    : threads_(static_cast<int>(std::max(1u, std::thread::hardware_concurrency()))),
      ratio_(devicePixelRatio > 0.0 ? devicePixelRatio : 1.0),
      dpiX_(logicalDpiX),
      dpiY_(logicalDpiY) {
  Resize(logicalWidth, logicalHeight);
}

void DisplaySurface::Resize(int logicalWidth, int logicalHeight) {
  if (painter_.isActive()) painter_.end();
  paintTarget_ = QImage();
  image_ = QImage();
  metricsTarget_ = QImage();
  raster_ = std::make_unique<LineRaster>(std::max(1, qRound(logicalWidth * ratio_)),
                                         std::max(1, qRound(logicalHeight * ratio_)));
  raster_->Clear(BackColor());
  image_ = WrapRaster();
  image_.setDevicePixelRatio(ratio_);
  metricsTarget_ = WrapRaster();
}

QImage DisplaySurface::WrapRaster() const {
  QImage image(reinterpret_cast<uchar*>(raster_->Pixels()), raster_->Width(), raster_->Height(),
               static_cast<qsizetype>(raster_->Stride()) * 4, QImage::Format_RGB32);
  // Device pixels are `ratio_` to a logical pixel, so text keeps its size in points.
  image.setDotsPerMeterX(qRound(dpiX_ * ratio_ / 0.0254));
  image.setDotsPerMeterY(qRound(dpiY_ * ratio_ / 0.0254));
  return image;
}

const QImage& DisplaySurface::Image() const {
  Flush();
  return image_;
}

void DisplaySurface::Flush() const { raster_->Flush(threads_); }

QPainter& DisplaySurface::Painter() {
  Flush();
  if (!painter_.isActive()) {
    paintTarget_ = WrapRaster();
    painter_.begin(&paintTarget_);
  }
  return painter_;
}

void DisplaySurface::Done() {
  if (painter_.isActive()) painter_.end();
  paintTarget_ = QImage();
}

void DisplaySurface::DeviceClear(Color c) { raster_->Clear(c, threads_); }

void DisplaySurface::DeviceLine(double x1, double y1, double x2, double y2, Color c) {
  raster_->AddLine(x1, y1, x2, y2, c);
}

}  // namespace vantrel
