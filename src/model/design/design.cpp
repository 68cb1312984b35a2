/*
 * Converts between the editor state and a design value, and checks such a value. CaptureDesign
 * collects the fills in DrawOrder, and ApplyDesign rebuilds the element and replays them in that
 * same order, so the fill on top stays on top. ValidateDesign has to pass before ApplyDesign,
 * which writes the pattern grid by the design's own row and column counts without a bound.
 */
#include "model/design/design.h"

#include <algorithm>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"

namespace vantrel {

bool Design::CellSelected(int row, int col) const {
  if (row < 1 || row > PatternRows || col < 1 || col > PatternCols) return false;
  // Rows lie one after the other: in a 4 x 4 pattern, row 2, column 3 is entry (2 - 1) * 4 + (3 -
  // 1) = 6.
  const std::size_t i = static_cast<std::size_t>((row - 1) * PatternCols + (col - 1));
  // An unvalidated design may hold fewer cells than its size says; the absent ones read as not
  // selected.
  return i < Cells.size() && Cells[i];
}

Design StartDesign() { return Design{}; }

Design LargestDesign() {
  Design d = StartDesign();
  // Must be set before the loop below, which takes its area count from the type: 42 here, so each
  // of the six colours is used seven times.
  d.ElementType = 12;
  d.PatternRows = d.PatternCols = kMaxPatternSize;
  d.Cells.assign(static_cast<std::size_t>(kMaxPatternSize * kMaxPatternSize), true);
  const Color colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0A0, 0xA000A0, 0x000000};
  for (int a = 0; a < AreaCountOf(d); ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), colours[a % 6], kMaxLineCount});
  return d;
}

int AreaCountOf(const Design& design) {
  // The table holds 0 for the circle, so its count comes from the rim. The division drops a
  // remainder: 12 and 13 points both give 6 steps.
  if (design.ElementType == kCircleType) return design.RimPoints / 2;
  return ElementTypeOf(design.ElementType).AreaCount;
}

std::optional<std::string> ValidateDesign(const Design& d) {
  auto lineCountOk = [](int n) { return n >= kMinLineCount && n <= kMaxLineCount; };
  // This test comes first because AreaCountOf reads an unknown type as type 0 and would give a
  // plausible but unrelated count.
  if (d.ElementType < 0 || d.ElementType >= kElementTypeCount)
    return "unknown element type " + std::to_string(d.ElementType) + " (0 to 19)";
  if (d.ElementType == kCircleType) {
    if (!lineCountOk(d.RimPoints))
      return "rim point count " + std::to_string(d.RimPoints) + " is outside 4 to 50";
  } else if (d.RimPoints != 0) {
    return "only the circle has a rim point count";
  }
  if (!lineCountOk(d.LineCount))
    return "line count " + std::to_string(d.LineCount) + " is outside 4 to 50";
  for (const Color c : {d.LineColor, d.BackColor, d.OutlineColor})
    if (c > 0xFFFFFFu) return "a colour is outside 24 bits";
  // Flipping the top bit of each channel gives the opposite: white 0xFFFFFF becomes 0x7F7F7F, and
  // black becomes 0x808080.
  if (d.OutlineColor != kBlack && d.OutlineColor != (d.BackColor ^ 0x808080u))
    return "the outline colour is neither black nor the background's opposite";
  if (d.PatternRows < 1 || d.PatternRows > kMaxPatternSize || d.PatternCols < 1 ||
      d.PatternCols > kMaxPatternSize)
    return "pattern size " + std::to_string(d.PatternRows) + " x " + std::to_string(d.PatternCols) +
           " is outside 1 to 10";
  if (d.Cells.size() != static_cast<std::size_t>(d.PatternRows * d.PatternCols))
    return "the pattern has " + std::to_string(d.Cells.size()) + " cells, not " +
           std::to_string(d.PatternRows * d.PatternCols);
  const int areas = AreaCountOf(d);
  std::vector<bool> seen(static_cast<std::size_t>(std::max(areas, 0)), false);
  for (const DesignFill& f : d.Fills) {
    // The range test must stay ahead of the lookups in seen, which has exactly one entry per area.
    if (f.Area < 0 || f.Area >= areas)
      return "a fill names area " + std::to_string(f.Area) + ", but the element has areas 0 to " +
             std::to_string(areas - 1);
    if (seen[static_cast<std::size_t>(f.Area)]) return "area " + std::to_string(f.Area) + " is filled twice";
    seen[static_cast<std::size_t>(f.Area)] = true;
    if (f.Color > 0xFFFFFFu) return "the colour of area " + std::to_string(f.Area) + " is outside 24 bits";
    // A circle step always has as many chords as the rim has points.
    if (d.ElementType == kCircleType ? f.Lines != d.RimPoints : !lineCountOk(f.Lines))
      return "the line count of area " + std::to_string(f.Area) + " is " + std::to_string(f.Lines) +
             (d.ElementType == kCircleType ? ", not the rim point count" : ", outside 4 to 50");
  }
  return std::nullopt;
}

Design CaptureDesign(const ElementState& state, std::int16_t shownLineCount, bool stretch) {
  Design d;
  d.ElementType = state.ElementType;
  // The circle's markers are its rim points, so their number is the rim count.
  d.RimPoints = state.ElementType == kCircleType ? static_cast<std::int16_t>(state.Markers.size()) : 0;
  for (const std::int16_t k : state.DrawOrder) {
    const std::size_t i = static_cast<std::size_t>(k);
    // DrawOrder also lists the areas that were not filled; they are left out here.
    if (i >= state.AreaFills.size() || state.AreaFills[i].Filled == kFalse) continue;
    d.Fills.push_back({k, state.AreaFills[i].Color, state.AreaFills[i].Lines});
  }
  // RecordFill changes the state's LineCount only when a fill is made, so the count on show is
  // passed in separately.
  d.LineCount = shownLineCount;
  d.LineColor = state.LineColor;
  d.BackColor = state.BackColor;
  d.OutlineColor = state.OutlineColor;
  d.PatternRows = state.PatternRows;
  d.PatternCols = state.PatternCols;
  d.Cells.assign(static_cast<std::size_t>(std::max(0, d.PatternRows * d.PatternCols)), false);
  // The state's grid ends at index 10, so the loops stop there whatever the pattern size; cells
  // beyond it stay false.
  for (int r = 1; r <= d.PatternRows && r <= kMaxPatternSize; ++r)
    for (int c = 1; c <= d.PatternCols && c <= kMaxPatternSize; ++c)
      d.Cells[static_cast<std::size_t>((r - 1) * d.PatternCols + (c - 1))] =
          state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != kFalse;
  d.Stretch = stretch;
  d.ColorPrint = state.ColorPrint != kFalse;
  return d;
}

void ApplyDesign(const Design& d, ElementState& state, Surface& designArea) {
  state.ElementType = d.ElementType;
  state.BackColor = d.BackColor;
  state.OutlineColor = d.OutlineColor;
  state.ColorPrint = d.ColorPrint ? kTrue : kFalse;
  state.PatternRows = d.PatternRows;
  state.PatternCols = d.PatternCols;
  // The whole grid is cleared, not just the new pattern's part, so no cell of a larger earlier
  // pattern stays selected.
  for (auto& row : state.PatternCells) row.fill(kFalse);
  for (int r = 1; r <= d.PatternRows; ++r)
    for (int c = 1; c <= d.PatternCols; ++c)
      state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
          d.CellSelected(r, c) ? kTrue : kFalse;

  // Needs the type and background colour set above, and must precede the replay because it
  // discards every fill. The count matters only to the circle's builder.
  RebuildElement(state, designArea, d.ElementType == kCircleType ? d.RimPoints : d.LineCount);
  // Each fill is replayed as its click was: in its colour and count, newest last.
  for (const DesignFill& f : d.Fills) {
    // FillArea takes its colour from LineColor, so the field is borrowed for each fill and gets
    // the design's own value after the loop.
    state.LineColor = f.Color;
    FillArea(state, designArea, f.Area, f.Lines);
  }
  state.LineColor = d.LineColor;
}

}  // namespace vantrel
