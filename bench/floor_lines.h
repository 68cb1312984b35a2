#pragma once
// The floor for line drawing: a plain one-pixel Bresenham loop that writes each
// pixel of a line once, with no coverage and no blending.

#include <cstdint>
#include <vector>

#include "line_sets.h"

namespace vantrel::bench {

/** A line clipped to the buffer beforehand, with whole-pixel ends inside it. */
struct ClippedLine {
  int X1, Y1, X2, Y2;
  std::uint32_t Pixel;
};

/** Clips every line to a width x height buffer; lines wholly outside are dropped. */
std::vector<ClippedLine> ClipForFloor(const std::vector<DeviceLine>& lines, int width, int height);

/** Draws the lines into `pixels` (rows `stride` pixels apart). */
void DrawFloorLines(std::uint32_t* pixels, int stride, const std::vector<ClippedLine>& lines);

}  // namespace vantrel::bench
