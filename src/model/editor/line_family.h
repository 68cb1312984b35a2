#pragma once
// The line family that gives the program its look, recording a fill, and
// replaying the recorded fills on any surface.

#include <cstdint>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** Draws the N + 1 lines that join evenly spaced points of the area's two edges. */
void DrawLineFamily(Surface& surface, const AreaShape& area, std::int16_t lines, Color color,
                    bool halfLine);

/** Records a fill of `area` with `labelCount` lines in LineColor; moves it last in DrawOrder. */
void RecordFill(ElementState& state, std::int16_t area, std::int16_t labelCount);

/** Draws every filled area in DrawOrder on a surface whose user scale the caller has set. */
void ReplayFills(const ElementState& state, Surface& surface, ColorMode mode);

/** Resets AreaFills to LastArea + 1 unfilled records and DrawOrder to 0, 1, ..., LastArea. */
void ResetFills(ElementState& state);

}  // namespace vantrel
