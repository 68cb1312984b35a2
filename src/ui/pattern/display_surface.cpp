/*
 * Keeps one pixel buffer, owned by the line raster, and lets both the raster and QPainter draw
 * into it through QImage wrappers that copy nothing. DeviceLine queues lines, and Painter and
 * Image flush them before going on. Resize replaces the raster and then the wrappers over it.
 * TilePattern and WarmUp bypass that queueing call and fill groups of lines through sinks on up to
 * `threads_` threads.
 */
#include "ui/pattern/display_surface.h"

#include <algorithm>

#include "model/raster/cell_surface.h"

namespace vantrel {

DisplaySurface::DisplaySurface(int width, int height, double logicalDpiX, double logicalDpiY)
    : DisplaySurface(width, height, 1.0, logicalDpiX, logicalDpiY) {}

// A ratio of zero or less counts as 1, since the sizes in twips divide by it.
DisplaySurface::DisplaySurface(int logicalWidth, int logicalHeight, double devicePixelRatio,
                               double logicalDpiX, double logicalDpiY)
    : threads_(LineRaster::UsableCpus()),
      ratio_(devicePixelRatio > 0.0 ? devicePixelRatio : 1.0),
      dpiX_(logicalDpiX),
      dpiY_(logicalDpiY) {
  Resize(logicalWidth, logicalHeight);
}

void DisplaySurface::Resize(int logicalWidth, int logicalHeight) {
  // The images only point into the raster's pixels, so the painter ends and they are let go before
  // the old raster is freed.
  if (painter_.isActive()) painter_.end();
  paintTarget_ = QImage();
  image_ = QImage();
  metricsTarget_ = QImage();
  // At least one pixel each way: 101 logical pixels at ratio 1.5 give 152, and 0 gives 1.
  raster_ = std::make_unique<LineRaster>(std::max(1, qRound(logicalWidth * ratio_)),
                                         std::max(1, qRound(logicalHeight * ratio_)));
  raster_->Clear(BackColor());
  image_ = WrapRaster();
  image_.setDevicePixelRatio(ratio_);
  metricsTarget_ = WrapRaster();
}

QImage DisplaySurface::WrapRaster() const {
  // Stride counts pixels of four bytes, while QImage takes bytes.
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
  // Needed even with a painter already open, as lines may have been queued since it began.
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

namespace vantrel {

void DisplaySurface::WarmUp() {
  // As many lines as about the largest pattern, 100 cells of 2,000, each line
  // short so that the drawing itself takes little time, spread over every band.
  constexpr std::size_t kCells = 100;
  constexpr int kLinesPerCell = 2000;
  const double w = raster_->Width(), h = raster_->Height();
  raster_->DrawGroups(
      kCells,
      [&](std::size_t i, LineRaster::LineSink& sink) {
        // Ten cells to a row: cell 37 starts at 0.7 of the width and 0.3 of the height.
        const double left = w * static_cast<double>(i % 10) / 10.0;
        const double top = h * static_cast<double>(i / 10) / 10.0;
        for (int k = 0; k < kLinesPerCell; ++k) {
          const double x = left + w / 10.0 * (k % 40) / 40.0;
          const double y = top + h / 10.0 * (k / 40) / 50.0;
          sink.AddLine(x, y, x + 2.0, y + 1.0, kBlack);
        }
      },
      threads_);
  raster_->Clear(BackColor(), threads_);
}

TilingPlan DisplaySurface::TilePattern(const ElementState& state, bool stretch, ColorMode mode) {
  TilingPlan plan = PlanPattern(state, *this, stretch);
  // The scale taken from the last cell below needs at least one.
  if (plan.Cells.empty()) return plan;
  // Ends any open painter before the threads write to the same pixels.
  Done();
  raster_->DrawGroups(
      plan.Cells.size(),
      [&](std::size_t i, LineRaster::LineSink& sink) {
        RasterCellSurface cell(*this, sink);
        DrawPatternCell(state, plan.Cells[i], cell, mode);
      },
      threads_);
  // Leaves the user system as drawing cell after cell would.
  ApplyScale(*this, plan.Cells.back().Scale);
  return plan;
}

}  // namespace vantrel
