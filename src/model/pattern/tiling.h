#pragma once
// Where each pattern cell lands on a surface, for the three tiling families, and
// drawing the whole pattern through any surface.

#include <vector>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** A user coordinate system: left, top, width, height. */
struct UserScale {
  float Left = 0.0f;
  float Top = 0.0f;
  float Width = 1.0f;
  float Height = 1.0f;
};

/** One cell to draw, rows and columns from 1 (the pentagon's single element is 1, 1). */
struct CellPlacement {
  int Row = 1;
  int Col = 1;
  UserScale Scale;
};

struct TilingPlan {
  FitValues Fit;
  /** The selected cells in drawing order: columns outer, rows inner. */
  std::vector<CellPlacement> Cells;
};

/** The fit and every cell's user system for a surface of pw x ph twips (read as singles). */
TilingPlan PlanTiling(const ElementState& state, double pw, double ph, bool stretch);

/** Applies a cell's user system to the surface. */
void ApplyScale(Surface& surface, const UserScale& scale);

/** Square-grid tile of cell (row, col) for the types 0 to 4, from a square-grid fit. */
UserScale SquareTile(const FitValues& fit, int patternCols, int patternRows, int row, int col);

/**
 * Circle tile of cell (row, col) for type 5: half the square tile's margin and no
 * 0.02 shift, so the circle sits 0.02 units up and left of a square element.
 */
UserScale SetCircleTile(const FitValues& fit, int patternCols, int patternRows, int row,
                        int col);
/** Sets the surface's user system to the circle tile of cell (row, col). */
void SetCircleTile(Surface& surface, const FitValues& fit, int patternCols, int patternRows,
                   int row, int col);

/**
 * DrawPattern's plan for the surface, the fit with it; lists no cells when the
 * type is outside the table.
 */
TilingPlan PlanPattern(const ElementState& state, const Surface& surface, bool stretch);
/**
 * Draws one planned cell as DrawPattern does, on the surface or on another of the
 * same size. It only reads the state, so any number of threads may draw cells of
 * one state at once.
 */
void DrawPatternCell(const ElementState& state, const CellPlacement& cell, Surface& surface,
                     ColorMode mode);

/**
 * Draws the fills of every selected cell (the circle's chords for type 5) on a
 * surface whose size is read in twips, and returns the plan it drew. Draws no
 * background, guide lines or markers.
 */
TilingPlan DrawPattern(const ElementState& state, Surface& surface, bool stretch, ColorMode mode);

}  // namespace vantrel
