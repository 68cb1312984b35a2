#pragma once
// A surface that takes only the lines of a drawing: clears, boxes, circles and
// text are ignored. Pattern drawings draw nothing else, so a reader of their lines
// (a raster, a counter, a hole finder) overrides DeviceLine and the size alone.

#include <string>

#include "model/surface.h"

namespace vantrel {

class LineSurface : public Surface {
 protected:
  void DeviceClear(Color) override {}
  void DeviceBox(double, double, double, double, Color) override {}
  void DeviceFilledBox(double, double, double, double, Color) override {}
  void DeviceCircle(double, double, double, double, Color, bool, Color) override {}
  void DevicePrint(double, double, const std::string&, Color) override {}
  double DeviceTextWidth(const std::string&) const override { return 0.0; }
  double DeviceTextHeight(const std::string&) const override { return 0.0; }
};

}  // namespace vantrel
