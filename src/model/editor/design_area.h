#pragma once
// The design area: hit-testing the markers, rebuilding the element, drawing markers.

#include <cstdint>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** Half side of a marker's hit box, in element units. */
constexpr float kMarkerHitHalfSide = 0.06f;
/** Radius of a marker disc, in element units. */
constexpr float kMarkerRadius = 0.05f;

/** Widest a marker's number may be, in element units: the side of the square inside the disc. */
constexpr float kMarkerNumberWidth = 1.4f * kMarkerRadius;

/** Index of the first area whose marker's hit box holds (x, y), or -1. */
std::int16_t FindArea(const ElementState& state, float x, float y);

/** Clears the design area, runs the type's builder and discards every fill. */
void RebuildElement(ElementState& state, Surface& designArea, std::int16_t labelCount);

/**
 * Discs of BackColor ringed in OutlineColor at every marker, numbered from 0 in
 * OutlineColor; a number too wide for its disc is narrowed to fit.
 */
void DrawMarkers(const ElementState& state, Surface& designArea);

/** One marker disc with its number at (x, y). */
void DrawMarker(const ElementState& state, Surface& designArea, Point at, int number);

/** Draws `text` centred on (x, y) in the surface's ForeColor. */
void PrintCentred(Surface& surface, float x, float y, const std::string& text);
/** The same, narrowed to at most `maxWidth` user units. */
void PrintCentredFitted(Surface& surface, float x, float y, const std::string& text, float maxWidth);

enum class PressResult { ShowElementMenu, Filled, Nothing };
enum class MouseButton { Left = 1, Right = 2, Middle = 4 };

/** A mouse press on the design area at (x, y) in element units. */
PressResult PressDesignArea(ElementState& state, Surface& designArea, MouseButton button,
                            float x, float y, std::int16_t labelCount);

/**
 * Fills one area in LineColor with `lines` lines and draws it on the design area,
 * exactly as a click on its marker does (for the circle: step area + 1, whose
 * chord count is the rim's). The markers are drawn again over the new lines.
 */
void FillArea(ElementState& state, Surface& designArea, std::int16_t area, std::int16_t lines);

}  // namespace vantrel
