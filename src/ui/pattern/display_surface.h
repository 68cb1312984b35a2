#pragma once
// The full-screen display's picture: lines go to the fast antialiased rasteriser,
// text, boxes and circles through QPainter on an image over the same pixels.
// Queued lines are drawn before any painter operation, so the drawing order holds.

#include <QImage>
#include <QPainter>

#include "model/editor/element_state.h"
#include "model/pattern/tiling.h"
#include "render/painter_surface.h"
#include "model/raster/line_raster.h"

#include <memory>

namespace vantrel {

class DisplaySurface : public PainterSurface {
 public:
  /** A picture of `width` x `height` device pixels on a screen of the given logical dpi. */
  DisplaySurface(int width, int height, double logicalDpiX, double logicalDpiY);
  /**
   * A picture of `logicalWidth` x `logicalHeight` logical pixels drawn at
   * `devicePixelRatio` device pixels each; the twips count logical pixels.
   */
  DisplaySurface(int logicalWidth, int logicalHeight, double devicePixelRatio, double logicalDpiX,
                 double logicalDpiY);

  /** Gives the picture a new size in logical pixels, painted in BackColor; pending lines are dropped. */
  void Resize(int logicalWidth, int logicalHeight);

  /** The picture with every queued line drawn (drawing them now if need be). */
  const QImage& Image() const;
  /** Draws the queued lines. */
  void Flush() const;
  std::size_t PendingLines() const { return raster_->PendingLines(); }
  /** The pixels the lines are drawn into. */
  const LineRaster& Raster() const { return *raster_; }

  /** Threads that draw the lines; 1 draws them on the calling thread. */
  void SetThreads(int threads) { threads_ = threads < 1 ? 1 : threads; }
  int Threads() const { return threads_; }
  /** Starts the drawing threads now, so that the first drawing does not wait for them. */
  void StartThreads() { raster_->StartThreads(threads_); }
  /**
   * Draws a large pattern of lines once and clears the picture again, so that the
   * first real drawing finds its working memory in place.
   */
  void WarmUp();

  /**
   * Draws the pattern as DrawPattern does, the same picture, with the cells' lines
   * made and drawn on the drawing threads from the one state; returns the plan.
   */
  TilingPlan TilePattern(const ElementState& state, bool stretch, ColorMode mode);

  double WidthTwips() const override { return raster_->Width() / ratio_ * 1440.0 / dpiX_; }
  double HeightTwips() const override { return raster_->Height() / ratio_ * 1440.0 / dpiY_; }
  double DeviceWidth() const override { return raster_->Width(); }
  double DeviceHeight() const override { return raster_->Height(); }

 protected:
  QPainter& Painter() override;
  void Done() override;
  QPaintDevice* Device() const override { return const_cast<QImage*>(&metricsTarget_); }
  void DeviceClear(Color c) override;
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override;

 private:
  /** An image over the raster's pixels that paints in device pixels. */
  QImage WrapRaster() const;

  std::unique_ptr<LineRaster> raster_;
  // What the window shows: the raster's pixels at the screen's pixel ratio.
  QImage image_;
  // Font metrics in device pixels, at the dpi the device pixels have.
  QImage metricsTarget_;
  // A fresh wrapper for each painter, so that a copy of image_ held elsewhere
  // never makes the painter detach from the raster's pixels.
  QImage paintTarget_;
  QPainter painter_;
  int threads_;
  double ratio_;
  double dpiX_;
  double dpiY_;
};

}  // namespace vantrel
