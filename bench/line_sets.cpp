/*
 * Fills every area of one element with lines, marks a block of grid cells and records the drawing
 * of the tiled pattern, so that benchmarks can replay the same device-pixel segments. PatternLines
 * does the work, and the two named sets only fix its arguments. The element is rebuilt before its
 * areas are filled, and the cells are marked before DrawPattern reads them.
 */
#include "line_sets.h"

#include "model/editor/design_area.h"
#include "model/editor/element_state.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"

namespace vantrel::bench {

namespace {
// A few palette colours, so that neighbouring areas blend different colours.
constexpr Color kColours[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x008080, 0x800080,
                              0x808000, 0xC0C0C0};
}  // namespace

LineSet PatternLines(const std::string& name, int elementType, int lines, int rows, int cols,
                     int width, int height) {
  auto model = std::make_shared<ElementState>();
  ElementState& state = *model;
  state.ElementType = static_cast<std::int16_t>(elementType);
  RecordingSurface designArea(400, 400);
  RebuildElement(state, designArea, static_cast<std::int16_t>(lines));
  // LastArea is the index of the last area, so the bound is inclusive. The colour index wraps
  // after eight, so area 8 takes the black of area 0 again.
  for (int k = 0; k <= state.LastArea; ++k) {
    state.LineColor = kColours[k % (sizeof kColours / sizeof kColours[0])];
    RecordFill(state, static_cast<std::int16_t>(k), static_cast<std::int16_t>(lines));
  }
  state.PatternRows = static_cast<std::int16_t>(rows);
  state.PatternCols = static_cast<std::int16_t>(cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = kTrue;

  RecordingSurface screen(width, height, 96.0);
  DrawPattern(state, screen, true, ColorMode::Recorded);
  LineSet set{name, width, height, {}, model};
  for (const auto& op : screen.Lines())
    set.Lines.push_back({op.dx1, op.dy1, op.dx2, op.dy2, op.color});
  return set;
}

LineSet LargestPattern(int width, int height) {
  return PatternLines("largest", 12, 50, 10, 10, width, height);
}

LineSet TypicalPattern(int width, int height) {
  return PatternLines("typical", 0, 12, 4, 4, width, height);
}

}  // namespace vantrel::bench
