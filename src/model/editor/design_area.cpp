/*
 * Handles the element in the design area: building it, drawing its numbered markers and turning
 * mouse presses into fills. For types other than the circle, a press goes from PressDesignArea
 * through FindArea to FillArea, which records the fill, draws its lines and then draws the markers
 * over them. The circle takes its own path through the circle functions. RebuildElement has to run
 * after a change of type, since fills are recorded against the areas of the element built last.
 */
#include "model/editor/design_area.h"

#include <algorithm>
#include <string>

#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "model/elements/builders.h"
#include "model/elements/circle.h"

namespace vantrel {

std::int16_t FindArea(const ElementState& state, float x, float y) {
  // LastArea is an index, not a count, so -1 means that there are no areas.
  const std::size_t count = state.LastArea < 0 ? 0 : static_cast<std::size_t>(state.LastArea) + 1;
  for (std::size_t i = 0; i < count && i < state.Markers.size(); ++i) {
    // Bounds are computed and compared in single precision and are inclusive;
    // the lower index wins where two hit boxes overlap.
    const float mx = state.Markers[i].x;
    const float my = state.Markers[i].y;
    // The box is slightly larger than the disc of radius 0.05: a marker at x = 0.5 is hit from
    // about 0.44 to 0.56.
    const float left = mx - kMarkerHitHalfSide;
    const float right = mx + kMarkerHitHalfSide;
    const float top = my - kMarkerHitHalfSide;
    const float bottom = my + kMarkerHitHalfSide;
    if (left <= x && x <= right && top <= y && y <= bottom) return static_cast<std::int16_t>(i);
  }
  return -1;
}

void RebuildElement(ElementState& state, Surface& designArea, std::int16_t labelCount) {
  designArea.SetBackColor(state.BackColor);
  designArea.Cls();
  switch (ElementTypeOf(state.ElementType).Builder) {
    case BuilderKind::Square:
      BuildSquareElement(state, designArea);
      break;
    case BuilderKind::Circle:
      BuildCircleElement(state, designArea, labelCount);
      break;
    case BuilderKind::Hexagon:
      BuildHexagonElement(state, designArea);
      break;
    case BuilderKind::Pentagon:
      BuildPentagonElement(state, designArea);
      break;
  }
  // Comes after the builder because the records are sized from the LastArea it sets.
  ResetFills(state);
}

void PrintCentred(Surface& surface, float x, float y, const std::string& text) {
  surface.SetCurrentX(x - surface.TextWidth(text) / 2.0f);
  surface.SetCurrentY(y - surface.TextHeight(text) / 2.0f);
  surface.Print(text);
}

void PrintCentredFitted(Surface& surface, float x, float y, const std::string& text, float maxWidth) {
  // The start is worked out from the width after narrowing: text 0.09 wide with a limit of 0.07
  // starts 0.035 left of x, not 0.045.
  surface.SetCurrentX(x - std::min(surface.TextWidth(text), maxWidth) / 2.0f);
  surface.SetCurrentY(y - surface.TextHeight(text) / 2.0f);
  surface.PrintFitted(text, maxWidth);
}

void DrawMarker(const ElementState& state, Surface& designArea, Point at, int number) {
  // A fill leaves the surface as it found it, but the disc must not depend on that.
  designArea.SetFillStyle(FillStyle::Solid);
  designArea.SetFillColor(state.BackColor);
  designArea.SetForeColor(state.OutlineColor);
  designArea.Circle(at.x, at.y, kMarkerRadius, state.OutlineColor);
  PrintCentredFitted(designArea, at.x, at.y, std::to_string(number), kMarkerNumberWidth);
}

void DrawMarkers(const ElementState& state, Surface& designArea) {
  const std::size_t count = state.LastArea < 0 ? 0 : static_cast<std::size_t>(state.LastArea) + 1;
  for (std::size_t i = 0; i < count && i < state.Markers.size(); ++i)
    DrawMarker(state, designArea, state.Markers[i], static_cast<int>(i));
}

PressResult PressDesignArea(ElementState& state, Surface& designArea, MouseButton button,
                            float x, float y, std::int16_t labelCount) {
  if (button == MouseButton::Right) return PressResult::ShowElementMenu;
  if (state.ElementType == kCircleType) {
    // FindArea would not do here, since the circle's markers are rim points and not areas. A
    // negative result means that no step was filled.
    return FillCircleStep(state, designArea, x, y, labelCount) >= 0 ? PressResult::Filled
                                                                    : PressResult::Nothing;
  }
  const std::int16_t k = FindArea(state, x, y);
  if (k < 0) return PressResult::Nothing;
  FillArea(state, designArea, k, labelCount);
  return PressResult::Filled;
}

void FillArea(ElementState& state, Surface& designArea, std::int16_t area, std::int16_t lines) {
  // An area outside the element is ignored without a sign to the caller; the test also guards the
  // index into Areas below.
  if (area < 0 || area > state.LastArea) return;
  if (state.ElementType == kCircleType) {
    // The lines argument goes unused here, because a circle step takes its chord count from the
    // rim.
    FillCircleArea(state, designArea, area);
    return;
  }
  // Must come before the drawing, which reads the LineCount that this call stores.
  RecordFill(state, area, lines);
  state.CurrentArea = state.Areas[static_cast<std::size_t>(area)];
  DrawLineFamily(designArea, state.CurrentArea, state.LineCount, state.LineColor,
                 HalfLineOf(state.ElementType));
  // The new lines cross other areas' markers too; every number stays readable.
  DrawMarkers(state, designArea);
}

}  // namespace vantrel
