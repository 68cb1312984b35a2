#pragma once
// One cell of a tiled picture, made on a drawing thread: it maps user units as the
// picture it stands for does and hands its lines to the raster's sink. Cells draw
// lines only.

#include "model/line_surface.h"
#include "model/raster/line_raster.h"

namespace vantrel {

class RasterCellSurface : public LineSurface {
 public:
  RasterCellSurface(const Surface& picture, LineRaster::LineSink& sink) : picture_(picture), sink_(sink) {}
  double WidthTwips() const override { return picture_.WidthTwips(); }
  double HeightTwips() const override { return picture_.HeightTwips(); }
  double DeviceWidth() const override { return picture_.DeviceWidth(); }
  double DeviceHeight() const override { return picture_.DeviceHeight(); }

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    sink_.AddLine(x1, y1, x2, y2, c);
  }

 private:
  const Surface& picture_;
  LineRaster::LineSink& sink_;
};

}  // namespace vantrel
