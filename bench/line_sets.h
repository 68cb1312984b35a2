#pragma once
// The line sets that the drawing benchmarks share: what the display draws for a
// pattern, in device pixels of a screen of the given size.

#include <memory>
#include <string>
#include <vector>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel::bench {

struct DeviceLine {
  double X1, Y1, X2, Y2;
  Color Colour;
};

struct LineSet {
  std::string Name;
  int Width = 0;
  int Height = 0;
  std::vector<DeviceLine> Lines;
  /** The filled element and grid that drew them. */
  std::shared_ptr<ElementState> Model;
};

/** Fills every area of `elementType` with `lines` lines and tiles a rows x cols pattern. */
LineSet PatternLines(const std::string& name, int elementType, int lines, int rows, int cols,
                     int width, int height);

/** The largest pattern: 10 x 10 cells of type 12, all 42 areas at 50 lines. */
LineSet LargestPattern(int width, int height);
/** A typical pattern: 4 x 4 cells of type 0, every area at 12 lines. */
LineSet TypicalPattern(int width, int height);

}  // namespace vantrel::bench
