/*
 * Keeps the table of selected cells and its picture in the picker in step. Laying out selects
 * every cell and lets DrawPatternGrid repaint everything from the state, while a toggle repaints
 * one cell. The toggle sets no scale itself, so it relies on the one from the last full drawing.
 */
#include "model/pattern/pattern_grid.h"

#include <cmath>

#include "model/editor/design_area.h"

namespace vantrel {
namespace {

constexpr const char* kSelectedMark = "X";

// Rows and columns count from 1, row first; the indexes are not checked here.
std::int16_t& Cell(ElementState& state, int row, int col) {
  return state.PatternCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

}  // namespace

void LayoutPatternGrid(ElementState& state, Surface& picker) {
  for (int c = 1; c <= state.PatternCols; ++c)
    for (int r = 1; r <= state.PatternRows; ++r) Cell(state, r, c) = kTrue;
  DrawPatternGrid(state, picker);
}

void DrawPatternGrid(const ElementState& state, Surface& picker) {
  const int cols = state.PatternCols;
  const int rows = state.PatternRows;
  // One unit per cell, so cell (r, c) covers x from c - 1 to c and y from r - 1 to r.
  picker.SetScale(0.0f, 0.0f, static_cast<float>(cols), static_cast<float>(rows));
  picker.Cls();
  for (int c = 1; c <= cols; ++c) {
    for (int r = 1; r <= rows; ++r) {
      const float x = static_cast<float>(c);
      const float y = static_cast<float>(r);
      picker.Box(x - 1.0f, y - 1.0f, x, y, picker.ForeColor());
      if (state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != kFalse)
        PrintCentred(picker, x - 0.5f, y - 0.5f, kSelectedMark);
    }
  }
}

void TogglePatternCell(ElementState& state, Surface& picker, float x, float y) {
  // Floor, not a cast, which would turn -0.3 into 0 and toggle the first column. The range is
  // tested before the conversion to int.
  const float colFloor = std::floor(x);
  const float rowFloor = std::floor(y);
  // A press on the picker's border can fall just outside the grid; it selects nothing.
  if (!(colFloor >= 0.0f && colFloor < state.PatternCols && rowFloor >= 0.0f &&
        rowFloor < state.PatternRows))
    return;
  const int c0 = static_cast<int>(colFloor);
  const int r0 = static_cast<int>(rowFloor);
  const float left = colFloor;
  const float top = rowFloor;
  // The filled box wipes the old "X" and may cover the outline, so the outline is drawn again.
  picker.FilledBox(left, top, left + 1.0f, top + 1.0f, picker.BackColor());
  picker.Box(left, top, left + 1.0f, top + 1.0f, picker.ForeColor());
  std::int16_t& cell = Cell(state, r0 + 1, c0 + 1);
  cell = cell == kFalse ? kTrue : kFalse;
  if (cell != kFalse) PrintCentred(picker, left + 0.5f, top + 0.5f, kSelectedMark);
}

void SetPatternRows(ElementState& state, Surface& picker, int rows) {
  // An unchanged count returns early and keeps the user's selection, because a new layout selects
  // every cell again.
  if (rows == state.PatternRows) return;
  state.PatternRows = static_cast<std::int16_t>(rows);
  LayoutPatternGrid(state, picker);
}

void SetPatternCols(ElementState& state, Surface& picker, int cols) {
  if (cols == state.PatternCols) return;
  state.PatternCols = static_cast<std::int16_t>(cols);
  LayoutPatternGrid(state, picker);
}

}  // namespace vantrel
