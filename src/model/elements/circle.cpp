#include "model/elements/circle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "model/elements/builders.h"

namespace vantrel {

namespace {

/** The `lines` chords of one step: rim point j to rim point j + step, wrapping at `lines`. */
void DrawChords(const std::vector<Point>& rim, int step, int lines, Color color, Surface& surface) {
  // Never past the rim: a record may carry more lines than the rim has points.
  const int count = std::min(lines, static_cast<int>(rim.size()));
  surface.BeginFamily();
  for (int j = 0; j < count; ++j) {
    const Point& from = rim[static_cast<std::size_t>(j)];
    const Point& to = rim[static_cast<std::size_t>((j + step) % count)];
    surface.Line(from.x, from.y, to.x, to.y, color);
  }
}

}  // namespace

void BuildCircleElement(ElementState& state, Surface& designArea, std::int16_t labelCount) {
  designArea.SetBackColor(state.BackColor);
  designArea.SetScale(-1.1f, -1.1f, 2.2f, 2.2f);
  designArea.SetForeColor(state.OutlineColor);
  designArea.SetFillStyle(FillStyle::Transparent);
  designArea.Circle(0.0f, 0.0f, 1.0f, state.OutlineColor);

  const int rimPoints = labelCount;
  state.LineCount = labelCount;
  state.LastArea = static_cast<std::int16_t>(rimPoints / 2 - 1);
  state.Markers.assign(static_cast<std::size_t>(std::max(rimPoints, 0)), Point{});

  designArea.SetFillStyle(FillStyle::Solid);
  designArea.SetFillColor(state.BackColor);
  const double pi = state.Pi;
  for (int i = 0; i < rimPoints; ++i) {
    // Point 0 is the top; y grows downward, so the points run clockwise on screen.
    const double t = 2.0 * pi * i / rimPoints - pi / 2.0;
    Point& p = state.Markers[static_cast<std::size_t>(i)];
    p = {static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t))};
  }
  DrawStepLabels(state, designArea);
}

void DrawStepLabels(const ElementState& state, Surface& designArea) {
  const int rimPoints = static_cast<int>(state.Markers.size());
  for (int k = 1; k <= state.LastArea + 1 && k < rimPoints; ++k)
    DrawMarker(state, designArea, state.Markers[static_cast<std::size_t>(k)], k);
}

std::int16_t FillCircleStep(ElementState& state, Surface& designArea, float x, float y,
                            std::int16_t /*labelCount*/) {
  const int rimPoints = static_cast<int>(state.Markers.size());
  for (int k = 1; k <= state.LastArea + 1 && k < rimPoints; ++k) {
    const float mx = state.Markers[static_cast<std::size_t>(k)].x;
    const float my = state.Markers[static_cast<std::size_t>(k)].y;
    const float left = mx - kCircleLabelHitHalfSide;
    const float right = mx + kCircleLabelHitHalfSide;
    const float top = my - kCircleLabelHitHalfSide;
    const float bottom = my + kCircleLabelHitHalfSide;
    if (!(left <= x && x <= right && top <= y && y <= bottom)) continue;

    FillCircleArea(state, designArea, static_cast<std::int16_t>(k - 1));
    return static_cast<std::int16_t>(k);
  }
  return -1;
}

void FillCircleArea(ElementState& state, Surface& designArea, std::int16_t area) {
  const int rimPoints = static_cast<int>(state.Markers.size());
  // A step always has as many chords as the rim has points, so it keeps its
  // regular figure; a changed label count reaches the rim at the next rebuild.
  RecordFill(state, area, static_cast<std::int16_t>(rimPoints));
  DrawChords(state.Markers, area + 1, rimPoints, state.LineColor, designArea);
  DrawStepLabels(state, designArea);
}

void DrawCircleChords(const ElementState& state, Surface& surface, ColorMode mode) {
  // Step order, not DrawOrder: the display and the paper stack the steps by number.
  const std::size_t count =
      std::min(state.AreaFills.size(),
               state.LastArea < 0 ? 0 : static_cast<std::size_t>(state.LastArea) + 1);
  for (std::size_t a = 0; a < count; ++a) {
    const AreaFill& fill = state.AreaFills[a];
    if (fill.Filled == kFalse) continue;
    DrawChords(state.Markers, static_cast<int>(a) + 1, fill.Lines,
               mode == ColorMode::Recorded ? fill.Color : kBlack, surface);
  }
}

}  // namespace vantrel
