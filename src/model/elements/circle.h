#pragma once
// The chord steps of the circle element: step k joins each rim point to the
// point k places further clockwise.

#include <cstdint>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** Half side of a step label's hit window. */
constexpr float kCircleLabelHitHalfSide = 0.05f;

/** Fills the step whose label the press hits and draws its chords; returns the step or -1. */
std::int16_t FillCircleStep(ElementState& state, Surface& designArea, float x, float y,
                            std::int16_t labelCount);

/** Records step area + 1 in LineColor and draws its chords, as a click on its label does. */
void FillCircleArea(ElementState& state, Surface& designArea, std::int16_t area);

/** The numbered labels of the steps 1 .. LastArea + 1 on the rim, as markers. */
void DrawStepLabels(const ElementState& state, Surface& designArea);

/** Draws every filled step, in step order, into one pattern cell whose scale is set. */
void DrawCircleChords(const ElementState& state, Surface& surface, ColorMode mode);

}  // namespace vantrel
