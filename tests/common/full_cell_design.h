#pragma once
// One element of a type with every area filled: the design the tests of every
// element type stitch, place numbers on and read back.

#include <cstdint>

#include "model/design/design.h"
#include "model/editor/element_types.h"

namespace vantrel {

/** One cell of `type`, every area filled in one colour; 12 lines, or every rim point of a circle. */
inline Design FullCell(int type) {
  Design d = StartDesign();
  d.ElementType = static_cast<std::int16_t>(type);
  d.RimPoints = type == kCircleType ? 24 : 0;
  d.PatternRows = d.PatternCols = 1;
  d.Cells.assign(1, true);
  // A circle step takes the rim point count as its line count.
  const std::int16_t lines = type == kCircleType ? d.RimPoints : 12;
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), 0x0000FF, lines});
  return d;
}

}  // namespace vantrel
