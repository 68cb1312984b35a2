#pragma once
// A surface that remembers what is drawn on it, in order, for tests and benchmarks.

#include <string>
#include <vector>

#include "model/surface.h"

namespace vantrel {

class RecordingSurface : public Surface {
 public:
  enum class Kind { Clear, Line, Box, FilledBox, Circle, Text };
  struct Op {
    Kind kind;
    Color color;
    // Device coordinates, as the surface received them.
    double dx1, dy1, dx2, dy2;
    // The same in the user system in force at the call.
    float x1, y1, x2, y2;
    bool filled = false;
    Color fillColor = 0;
    std::string text;
    /** Text only: the share of its natural width it was narrowed to. */
    double squeeze = 1.0;
    friend bool operator==(const Op&, const Op&) = default;
  };

  /** A surface of `widthPx` x `heightPx` device pixels at `pixelsPerInch`. */
  explicit RecordingSurface(double widthPx = 1000.0, double heightPx = 1000.0,
                            double pixelsPerInch = 96.0, double charWidthPx = 6.0,
                            double charHeightPx = 10.0);

  double WidthTwips() const override { return width_ * 1440.0 / ppi_; }
  double HeightTwips() const override { return height_ * 1440.0 / ppi_; }
  double DeviceWidth() const override { return width_; }
  double DeviceHeight() const override { return height_; }

  const std::vector<Op>& Ops() const { return ops_; }
  /** Only the straight lines, in drawing order. */
  std::vector<Op> Lines() const;
  void Reset() { ops_.clear(); }

 protected:
  void DeviceClear(Color c) override;
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool filled,
                    Color fill) override;
  void DevicePrint(double x, double y, const std::string& text, Color c) override;
  double DeviceTextWidth(const std::string& text) const override;
  double DeviceTextHeight(const std::string& text) const override;
  void DevicePrintSqueezed(double x, double y, const std::string& text, Color c, double squeeze) override;

 private:
  Op MakeOp(Kind kind, double x1, double y1, double x2, double y2, Color c) const;
  double width_, height_, ppi_, charWidth_, charHeight_;
  std::vector<Op> ops_;
};

}  // namespace vantrel
