// placeholder: replaced by the pattern grid
#include "pattern/pattern_grid.h"
namespace vantrel {
void LayoutPatternGrid(ElementState& state, Surface&) {
  for (int r = 1; r <= state.PatternRows; ++r) for (int c = 1; c <= state.PatternCols; ++c) state.PatternCells[r][c] = kTrue;
}
void TogglePatternCell(ElementState&, Surface&, float, float) {}
void SetPatternRows(ElementState& state, Surface& picker, int rows) { if (rows != state.PatternRows) { state.PatternRows = static_cast<std::int16_t>(rows); LayoutPatternGrid(state, picker);} }
void SetPatternCols(ElementState& state, Surface& picker, int cols) { if (cols != state.PatternCols) { state.PatternCols = static_cast<std::int16_t>(cols); LayoutPatternGrid(state, picker);} }
}  // namespace vantrel
