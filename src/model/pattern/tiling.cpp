#include "model/pattern/tiling.h"

#include <algorithm>

#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "model/elements/circle.h"
#include "model/pattern/fit.h"

namespace vantrel {
namespace {

// Rows of hexagons always stand 1.5 units apart, whatever the row span says.
constexpr double kHexRowStep = 1.5;
// Every tile but the circle's keeps this margin on each side.
constexpr double kTileMargin = 0.02;

bool IsSelected(const ElementState& state, int row, int col) {
  return state.PatternCells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] !=
         kFalse;
}

// The grid's size as the controls keep it; clamped so that no cell index leaves the table.
int PatternSize(std::int16_t v) { return std::clamp<int>(v, 1, kMaxPatternSize); }

template <typename Place>
void AddSelectedCells(const ElementState& state, int cols, int rows, TilingPlan& plan,
                      Place place) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if (IsSelected(state, r, c)) plan.Cells.push_back({r, c, place(r, c)});
}

TilingPlan PlanSquareGrid(const ElementState& state, int cols, int rows, double pw, double ph,
                          bool stretch) {
  TilingPlan plan;
  const float a = static_cast<float>(pw / cols);
  const float b = static_cast<float>(ph / rows);
  plan.Fit = FitScale(a, b, cols, rows, state.ElementType, stretch);
  const bool circle = state.ElementType == kCircleType;
  AddSelectedCells(state, cols, rows, plan, [&](int r, int c) {
    return circle ? SetCircleTile(plan.Fit, cols, rows, r, c)
                  : SquareTile(plan.Fit, cols, rows, r, c);
  });
  return plan;
}

TilingPlan PlanHexGrid(const ElementState& state, int cols, int rows, double pw, double ph,
                       bool stretch) {
  TilingPlan plan;
  const float halfWidth = state.Vertices[2].x;
  const float rowSpan = static_cast<float>(1.0 + static_cast<double>(state.Vertices[2].y));
  const float overhang = static_cast<float>(2.0 - static_cast<double>(rowSpan));
  const double hw = halfWidth;

  if (rows == 1) {
    const float a = static_cast<float>(pw / cols);
    const float b = static_cast<float>(ph * hw);
    FitValues fit = FitScale(a, b, cols, rows, state.ElementType, stretch);
    fit.HalfWidth = halfWidth;
    fit.HexRowSpan = rowSpan;
    fit.HexOverhang = overhang;
    plan.Fit = fit;
    const float width = static_cast<float>(fit.ScaleX * (cols * hw * 2.0) + 2 * kTileMargin);
    const float height = static_cast<float>(fit.ScaleY * (rows * 2.0) + 2 * kTileMargin);
    const float top = static_cast<float>(-(1.0 + fit.OffsetY + kTileMargin));
    AddSelectedCells(state, cols, rows, plan, [&](int, int c) {
      // A single row is centred by the offset counted in half-widths.
      const float left =
          static_cast<float>(-(((2.0 * c - 1.0) + fit.OffsetX) * hw + kTileMargin));
      return UserScale{left, top, width, height};
    });
    return plan;
  }

  const double span = rowSpan;
  const double over = overhang;
  const float a = static_cast<float>(pw / (cols + 0.5));
  const float b = static_cast<float>(ph / (rows * span / 2.0 + over / 2.0) * hw);
  FitValues fit = FitScale(a, b, cols, rows, state.ElementType, stretch);
  fit.HalfWidth = halfWidth;
  fit.HexRowSpan = rowSpan;
  fit.HexOverhang = overhang;
  const float width = static_cast<float>(fit.ScaleX * (cols * hw * 2.0 + 1.0) + 2 * kTileMargin);
  const float height = static_cast<float>(fit.ScaleY * (rows * span + over) + 2 * kTileMargin);
  if (fit.OffsetX > 0.0f) {
    // The extra shift must not push the tiling past the right edge: the right-most
    // hexagon stands in an even row, its right side (2W + 1) half-widths from the
    // tiling's left end, which lies OffsetX + 0.02 units from the surface's left edge.
    const double shift = hw / cols / rows;
    const double room = width - kTileMargin - (2.0 * cols + 1.0) * hw - fit.OffsetX;
    fit.OffsetX = static_cast<float>(fit.OffsetX + std::min(shift, std::max(room, 0.0)));
  }
  fit.OffsetY = fit.OffsetY > 0.25f ? static_cast<float>(fit.OffsetY - 0.25) : 0.0f;
  plan.Fit = fit;
  AddSelectedCells(state, cols, rows, plan, [&](int r, int c) {
    // Even rows are shifted right by a half-width so that they interlock with the odd rows.
    const double xc = (r % 2 == 1 ? 2.0 * c - 1.0 : 2.0 * c) * hw;
    const double yc = (r - 1) * kHexRowStep + 1.0;
    return UserScale{static_cast<float>(-(xc + fit.OffsetX + kTileMargin)),
                     static_cast<float>(-(yc + fit.OffsetY + kTileMargin)), width, height};
  });
  return plan;
}

TilingPlan PlanOneElement(const ElementState& state, int cols, int rows, double pw, double ph,
                          bool stretch) {
  TilingPlan plan;
  const float halfWidth = state.Vertices[1].x;
  const double hw = halfWidth;
  const float a = static_cast<float>(pw);
  const float b = static_cast<float>(ph * hw);
  FitValues fit = FitScale(a, b, cols, rows, state.ElementType, stretch);
  fit.HalfWidth = halfWidth;
  plan.Fit = fit;
  // Symmetric user ranges put the element's centre on the surface's centre.
  const UserScale scale{static_cast<float>(-(fit.ScaleX * hw + kTileMargin)),
                        static_cast<float>(-(fit.ScaleY + kTileMargin)),
                        static_cast<float>(fit.ScaleX * hw * 2.0 + 2 * kTileMargin),
                        static_cast<float>(fit.ScaleY * 2.0 + 2 * kTileMargin)};
  plan.Cells.push_back({1, 1, scale});
  return plan;
}

}  // namespace

UserScale SquareTile(const FitValues& fit, int patternCols, int patternRows, int row, int col) {
  return {static_cast<float>(-((2.0 * col - 1.0) + fit.OffsetX + kTileMargin)),
          static_cast<float>(-((2.0 * row - 1.0) + fit.OffsetY + kTileMargin)),
          static_cast<float>(fit.ScaleX * (2.0 * patternCols) + 2 * kTileMargin),
          static_cast<float>(fit.ScaleY * (2.0 * patternRows) + 2 * kTileMargin)};
}

UserScale SetCircleTile(const FitValues& fit, int patternCols, int patternRows, int row,
                        int col) {
  return {static_cast<float>(-((2.0 * col - 1.0) + fit.OffsetX)),
          static_cast<float>(-((2.0 * row - 1.0) + fit.OffsetY)),
          static_cast<float>(static_cast<double>(fit.ScaleX) * patternCols * 2.0 + kTileMargin),
          static_cast<float>(static_cast<double>(fit.ScaleY) * patternRows * 2.0 + kTileMargin)};
}

void SetCircleTile(Surface& surface, const FitValues& fit, int patternCols, int patternRows,
                   int row, int col) {
  ApplyScale(surface, SetCircleTile(fit, patternCols, patternRows, row, col));
}

TilingPlan PlanTiling(const ElementState& state, double pwTwips, double phTwips, bool stretch) {
  // A surface's size in twips is kept in single precision: a printer whose twips per
  // pixel are not whole (A4 at 1200 dpi: 11905.2 x 16837.2) gives the nearest single.
  const double pw = static_cast<float>(pwTwips);
  const double ph = static_cast<float>(phTwips);
  const int cols = PatternSize(state.PatternCols);
  const int rows = PatternSize(state.PatternRows);
  switch (FamilyOf(state.ElementType)) {
    case TilingFamily::HexGrid:
      return PlanHexGrid(state, cols, rows, pw, ph, stretch);
    case TilingFamily::OneElement:
      return PlanOneElement(state, cols, rows, pw, ph, stretch);
    case TilingFamily::SquareGrid:
      break;
  }
  return PlanSquareGrid(state, cols, rows, pw, ph, stretch);
}

void ApplyScale(Surface& surface, const UserScale& s) {
  surface.SetScale(s.Left, s.Top, s.Width, s.Height);
}

TilingPlan PlanPattern(const ElementState& state, const Surface& surface, bool stretch) {
  TilingPlan plan = PlanTiling(state, surface.WidthTwips(), surface.HeightTwips(), stretch);
  // A type outside the table draws nothing.
  if (state.ElementType < 0 || state.ElementType >= kElementTypeCount) plan.Cells.clear();
  return plan;
}

void DrawPatternCell(const ElementState& state, const CellPlacement& cell, Surface& surface,
                     ColorMode mode) {
  ApplyScale(surface, cell.Scale);
  if (state.ElementType == kCircleType)
    DrawCircleChords(state, surface, mode);
  else
    ReplayFills(state, surface, mode);
}

TilingPlan DrawPattern(const ElementState& state, Surface& surface, bool stretch, ColorMode mode) {
  TilingPlan plan = PlanPattern(state, surface, stretch);
  for (const CellPlacement& cell : plan.Cells) DrawPatternCell(state, cell, surface, mode);
  return plan;
}

}  // namespace vantrel
