#pragma once
// The pattern grid of the main window's picker: which cells carry the element.

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** Scales the picker W x H units, clears it, outlines every cell with an "X" and selects all. */
void LayoutPatternGrid(ElementState& state, Surface& picker);

/** Draws the grid as it stands, the selected cells with their "X"; changes no cell. */
void DrawPatternGrid(const ElementState& state, Surface& picker);

/** Toggles the cell under (x, y) in picker units and redraws it; ignores points outside. */
void TogglePatternCell(ElementState& state, Surface& picker, float x, float y);

/** Takes a new row count over; lays the grid out again only when it changed. */
void SetPatternRows(ElementState& state, Surface& picker, int rows);
/** Takes a new column count over; lays the grid out again only when it changed. */
void SetPatternCols(ElementState& state, Surface& picker, int cols);

}  // namespace vantrel
