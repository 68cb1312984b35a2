#pragma once
// The builders of the twenty element types. Each sets the design area's scale and
// drawing settings, writes LastArea, Areas, Markers (and Vertices for polygons),
// draws the guide lines and the numbered markers. They never touch the fills.

#include <cstdint>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** Types 0 to 4: the Sides, Corners and All layouts of the square. */
void BuildSquareElement(ElementState& state, Surface& designArea);

/** Type 5: the rim of `labelCount` points and the step labels 1 to labelCount / 2. */
void BuildCircleElement(ElementState& state, Surface& designArea, std::int16_t labelCount);

/** Types 6 to 12: plain, corners, star and framed-star hexagons. */
void BuildHexagonElement(ElementState& state, Surface& designArea);

/** Types 13 to 19: the five-fold twins of the hexagon layouts. */
void BuildPentagonElement(ElementState& state, Surface& designArea);

}  // namespace vantrel
