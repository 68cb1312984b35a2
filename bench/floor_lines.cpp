/*
 * Draws lines with integer Bresenham steps, the baseline the display benchmark divides its times
 * by. ClipForFloor does the clipping, rounding and colour conversion beforehand, so DrawFloorLines
 * only steps and stores. It checks no bounds: its lines must have been clipped to the buffer's own
 * size.
 */
#include "floor_lines.h"

#include <cmath>
#include <cstdlib>

#include "model/raster/line_raster.h"

namespace vantrel::bench {

namespace {

// Liang-Barsky against [0, w - 1] x [0, h - 1]; false when nothing is left.
bool Clip(double& x1, double& y1, double& x2, double& y2, double w, double h) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1, w - 1.0 - x1, y1, h - 1.0 - y1};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this edge: wholly outside or unaffected, and t would divide by zero.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // Entering an edge raises t0, leaving lowers t1: with w = 100, x from -50 to 150 gives 0.25
    // and 0.745, so x runs 0 to 99.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  // Held back because x2 and y2 still need the unclipped start.
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = ax;
  y1 = ay;
  return true;
}

}  // namespace

std::vector<ClippedLine> ClipForFloor(const std::vector<DeviceLine>& lines, int width,
                                      int height) {
  std::vector<ClippedLine> out;
  out.reserve(lines.size());
  for (const DeviceLine& l : lines) {
    double x1 = l.X1, y1 = l.Y1, x2 = l.X2, y2 = l.Y2;
    if (!Clip(x1, y1, x2, y2, width, height)) continue;
    out.push_back({static_cast<int>(std::lround(x1)), static_cast<int>(std::lround(y1)),
                   static_cast<int>(std::lround(x2)), static_cast<int>(std::lround(y2)),
                   LineRaster::ToPixel(l.Colour)});
  }
  return out;
}

void DrawFloorLines(std::uint32_t* pixels, int stride, const std::vector<ClippedLine>& lines) {
  for (const ClippedLine& l : lines) {
    const int dx = std::abs(l.X2 - l.X1);
    const int dy = std::abs(l.Y2 - l.Y1);
    const std::ptrdiff_t stepX = l.X2 >= l.X1 ? 1 : -1;
    const std::ptrdiff_t stepY = l.Y2 >= l.Y1 ? stride : -stride;
    std::uint32_t* p = pixels + static_cast<std::ptrdiff_t>(l.Y1) * stride + l.X1;
    const std::uint32_t c = l.Pixel;
    // Step along the longer axis; the error term decides the steps across it.
    const int major = dx >= dy ? dx : dy;
    const int minor = dx >= dy ? dy : dx;
    const std::ptrdiff_t majorStep = dx >= dy ? stepX : stepY;
    const std::ptrdiff_t minorStep = dx >= dy ? stepY : stepX;
    // Starting at half centres the steps: dx 4, dy 2 gives rows 0, 0, 1, 1, 2.
    int err = major / 2;
    // Both ends are drawn, so a zero-length line still sets one pixel.
    for (int i = 0; i <= major; ++i) {
      *p = c;
      p += majorStep;
      err -= minor;
      if (err < 0) {
        err += major;
        p += minorStep;
      }
    }
  }
}

}  // namespace vantrel::bench
