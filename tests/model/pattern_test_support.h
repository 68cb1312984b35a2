#pragma once
// A pattern state for the tiling tests: a grid with every cell selected but the
// ones named, and the polygon corners laid out as the builders lay them out.

#include <cmath>
#include <utility>
#include <vector>

#include "model/editor/element_state.h"
#include "model/editor/element_types.h"

namespace vantrel {

/** Polygon corners as the builders lay them out: corner k at k * 360 / n degrees from the top. */
inline void SetPolygonVertices(ElementState& state, int corners) {
  const double pi = std::acos(-1.0);
  for (int k = 0; k < corners; ++k) {
    const double theta = 2.0 * pi * k / corners - pi / 2.0;
    state.Vertices[static_cast<std::size_t>(k)] = {static_cast<float>(std::cos(theta)),
                                                   static_cast<float>(std::sin(theta))};
  }
  if (corners == 6) state.Vertices[6] = {0.0f, 0.0f};
}

/** A `cols` x `rows` pattern of `type` with every cell selected but `deselected`. */
inline ElementState PatternState(int type, int cols, int rows,
                                 const std::vector<std::pair<int, int>>& deselected = {}) {
  ElementState state;
  state.ElementType = static_cast<std::int16_t>(type);
  state.PatternCols = static_cast<std::int16_t>(cols);
  state.PatternRows = static_cast<std::int16_t>(rows);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) state.PatternCells[r][c] = kTrue;
  for (const auto& [r, c] : deselected) state.PatternCells[r][c] = kFalse;
  if (FamilyOf(type) == TilingFamily::HexGrid) SetPolygonVertices(state, 6);
  if (FamilyOf(type) == TilingFamily::OneElement) SetPolygonVertices(state, 5);
  return state;
}

}  // namespace vantrel
