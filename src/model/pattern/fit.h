#pragma once
// The fit rule shared by the display and the printer.

#include "model/editor/element_state.h"

namespace vantrel {

/**
 * Fit for a family whose rule left ScaleX = a and ScaleY = b: the limiting
 * direction gets 1, the other a / b or b / a (1 under stretch for types below 6),
 * with the centring offsets. HalfWidth, HexRowSpan and HexOverhang are left 0.
 */
FitValues FitScale(float a, float b, int patternCols, int patternRows, int elementType,
                   bool stretch);

}  // namespace vantrel
