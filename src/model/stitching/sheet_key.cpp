#include "model/stitching/sheet_key.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

bool NumberOnPage(const PlacedLabel& l, const SheetLayout& layout, const SheetTile& tile) {
  return l.Place != LabelPlace::Key && l.Left >= tile.Left && l.Top >= tile.Top &&
         l.Left + l.Width <= tile.Left + layout.WindowWidthMm && l.Top + l.Height <= tile.Top + layout.WindowHeightMm;
}

std::vector<KeyEntry> SheetKeyEntries(const std::vector<MmPoint>& holes, const std::vector<PlacedLabel>& labels,
                                      const SheetLayout& layout, const SheetTile& tile) {
  std::vector<KeyEntry> entries;
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const double x = holes[k].X - tile.Left, y = holes[k].Y - tile.Top;
    if (x < 0.0 || y < 0.0 || x > layout.WindowWidthMm || y > layout.WindowHeightMm) continue;
    if (k < labels.size() && NumberOnPage(labels[k], layout, tile)) continue;
    entries.push_back({static_cast<int>(k), x, y});
  }
  return entries;
}

std::size_t KeyCapacity(double widthMm, double heightMm, const KeyTable& table) {
  if (table.EntryWidthMm <= 0.0 || table.EntryHeightMm <= 0.0) return 0;
  const double columns = std::floor(widthMm / table.EntryWidthMm);
  const double rows = std::floor((heightMm - table.HeadingMm) / table.EntryHeightMm);
  if (columns < 1.0 || rows < 1.0) return 0;
  return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

std::vector<WindowRect> FreeParts(const SheetLayout& layout, const SheetTile& tile, double usedLeft, double usedTop,
                                  double usedRight, double usedBottom) {
  // Seam strips carry the alignment crosses and the neighbour's holes; the window's
  // own edges, the rulers' ticks.
  constexpr double kClearMm = 2.0;
  const double left = tile.Col > 1 ? layout.OverlapMm : kClearMm;
  const double top = tile.Row > 1 ? layout.OverlapMm : kClearMm;
  const double right = layout.WindowWidthMm - (tile.Col < layout.Cols ? layout.OverlapMm : kClearMm);
  const double bottom = layout.WindowHeightMm - (tile.Row < layout.Rows ? layout.OverlapMm : kClearMm);
  const double l = usedLeft - tile.Left - kClearMm, t = usedTop - tile.Top - kClearMm;
  const double r = usedRight - tile.Left + kClearMm, b = usedBottom - tile.Top + kClearMm;
  std::vector<WindowRect> parts;
  auto add = [&](double x0, double y0, double x1, double y1) {
    if (x1 - x0 > 0.0 && y1 - y0 > 0.0) parts.push_back({x0, y0, x1 - x0, y1 - y0});
  };
  add(std::max(left, r), top, right, bottom);
  add(left, std::max(top, b), right, bottom);
  add(left, top, std::min(right, l), bottom);
  add(left, top, right, std::min(bottom, t));
  return parts;
}

KeyPlan PlanKey(std::size_t entries, const std::vector<WindowRect>& freeParts, const SheetLayout& layout,
                const KeyTable& table) {
  KeyPlan plan;
  if (entries == 0) return plan;
  for (const WindowRect& part : freeParts)
    if (KeyCapacity(part.Width, part.Height, table) >= entries) {
      plan.OnSheet = true;
      plan.Where = part;
      return plan;
    }
  const std::size_t perPage = std::max<std::size_t>(1, KeyCapacity(layout.WindowWidthMm, layout.WindowHeightMm, table));
  plan.Pages = static_cast<int>((entries + perPage - 1) / perPage);
  return plan;
}

}  // namespace vantrel
