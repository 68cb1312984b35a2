#pragma once
// The small design the export, plotter and command-line tests draw: quick to
// draw, two colours (two pens), and a grid with more than one cell.

#include <vector>

#include "model/design/design.h"

namespace vantrel {

/** The Sides square on a 3 x 2 grid, area 0 in red with 10 lines and area 2 in blue with 12. */
inline Design TwoAreaDesign() {
  Design d = StartDesign();
  d.PatternRows = 2;
  d.PatternCols = 3;
  d.Cells = std::vector<bool>(6, true);
  d.Fills = {{0, MakeColor(200, 0, 0), 10}, {2, MakeColor(0, 0, 200), 12}};
  return d;
}

}  // namespace vantrel
