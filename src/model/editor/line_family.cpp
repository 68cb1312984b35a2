/*
 * Draws the lines of a filled area and keeps the record from which they can be drawn again.
 * RecordFill stores colour and count and puts the area last in DrawOrder; ReplayFills walks that
 * order, so newer fills cover older ones. ResetFills must run after each rebuild, since the other
 * two index the records it sizes.
 */
#include "model/editor/line_family.h"

#include <algorithm>

#include "model/editor/element_types.h"

namespace vantrel {

void DrawLineFamily(Surface& surface, const AreaShape& area, std::int16_t lines, Color color,
                    bool halfLine) {
  // Also keeps the divisions by n below from dividing by zero.
  if (lines <= 0) return;
  surface.BeginFamily();
  const float n = static_cast<float>(lines);
  const Point& s = area.Start;
  const Point& c = area.Corner;
  const Point& e = area.End;
  float dax = (c.x - s.x) / n;
  float day = (c.y - s.y) / n;
  float dbx = (e.x - c.x) / n;
  float dby = (e.y - c.y) / n;
  float a0x = s.x;
  float a0y = s.y;
  if (halfLine) {
    a0x = s.x + (c.x - s.x) / 2.0f;
    a0y = s.y + (c.y - s.y) / 2.0f;
    dax /= 2.0f;
    day /= 2.0f;
    dbx /= 2.0f;
    dby /= 2.0f;
  }
  // Every endpoint is computed afresh from i so that no rounding accumulates.
  // The lines go to the surface a batch at a time.
  float ends[4 * Surface::kLineBatch];
  // The bound is inclusive: a count of 12 draws 13 lines, the first along edge 1 and the last
  // along edge 2.
  for (int first = 0; first <= lines;) {
    const int count = std::min<int>(lines + 1 - first, static_cast<int>(Surface::kLineBatch));
    for (int j = 0; j < count; ++j) {
      const float fi = static_cast<float>(first + j);
      float* e = ends + 4 * j;
      e[0] = a0x + fi * dax;
      e[1] = a0y + fi * day;
      e[2] = c.x + fi * dbx;
      e[3] = c.y + fi * dby;
    }
    surface.LineBatch(ends, static_cast<std::size_t>(count), color);
    first += count;
  }
}

void RecordFill(ElementState& state, std::int16_t area, std::int16_t labelCount) {
  if (area < 0 || area > state.LastArea) return;
  state.LineCount = labelCount;
  auto& order = state.DrawOrder;
  const auto it = std::find(order.begin(), order.end(), area);
  if (it != order.end()) {
    // Moves the area to the end and keeps the others in order: filling 1 in 0, 1, 2, 3 gives 0, 2,
    // 3, 1. Filling an area again therefore never lists it twice.
    std::rotate(it, it + 1, order.end());
  }
  auto& fill = state.AreaFills[static_cast<std::size_t>(area)];
  fill.Filled = kTrue;
  fill.Color = state.LineColor;
  fill.Lines = state.LineCount;
}

void ReplayFills(const ElementState& state, Surface& surface, ColorMode mode) {
  const bool half = HalfLineOf(state.ElementType);
  for (const std::int16_t k : state.DrawOrder) {
    const AreaFill& fill = state.AreaFills[static_cast<std::size_t>(k)];
    if (fill.Filled == kFalse) continue;
    // The area drawn is the replay's own; CurrentArea stays the user's last click.
    const AreaShape& area = state.Areas[static_cast<std::size_t>(k)];
    DrawLineFamily(surface, area, fill.Lines,
                   mode == ColorMode::Recorded ? fill.Color : kBlack, half);
  }
}

void ResetFills(ElementState& state) {
  const std::size_t count = state.LastArea < 0 ? 0 : static_cast<std::size_t>(state.LastArea) + 1;
  state.AreaFills.assign(count, AreaFill{});
  // Every area is listed from the start, so RecordFill only has to move entries, and Filled tells
  // which ones count.
  state.DrawOrder.resize(count);
  for (std::size_t i = 0; i < count; ++i) state.DrawOrder[i] = static_cast<std::int16_t>(i);
}

}  // namespace vantrel
