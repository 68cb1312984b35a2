/*
 * Works out which holes of one sheet need a key entry and where the key's table can stand.
 * SheetKeyEntries gathers the entries, and SheetOccupancy marks what the sheet draws on a grid in
 * window mm, turning piece positions into window positions by subtracting the tile's corner.
 * PlanKey then repeatedly takes the best empty rectangle of that grid, sizes a block in it through
 * KeyCapacity and KeyBlockIn, and marks the block before looking again. Entries that stay over are
 * counted in Rest; FlowKeyPages turns such leftover ranges, one per sheet, into runs on shared
 * pages.
 */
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
    // The window's edges count as inside, and a hole in an overlap strip is tested afresh for each
    // page that shows it.
    if (x < 0.0 || y < 0.0 || x > layout.WindowWidthMm || y > layout.WindowHeightMm) continue;
    // Labels pair with holes by index, so a hole past the end of the labels has no number and is
    // listed.
    if (k < labels.size() && NumberOnPage(labels[k], layout, tile)) continue;
    entries.push_back({static_cast<int>(k), x, y});
  }
  return entries;
}

std::size_t KeyCapacity(double widthMm, double heightMm, const KeyTable& table) {
  if (table.EntryWidthMm <= 0.0 || table.EntryHeightMm <= 0.0 || widthMm < table.HeadingWidthMm) return 0;
  const double columns = std::floor(widthMm / table.EntryWidthMm);
  const double rows = std::floor((heightMm - table.HeadingMm) / table.EntryHeightMm);
  // Tested before the casts, since a room lower than the heading gives a negative row count, which
  // must not be converted to an unsigned type.
  if (columns < 1.0 || rows < 1.0) return 0;
  return static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
}

OccupancyGrid SheetOccupancy(const SheetLayout& layout, const SheetTile& tile, const SheetContent& content,
                             double cellMm) {
  OccupancyGrid grid(layout.WindowWidthMm, layout.WindowHeightMm, cellMm);
  const double w = layout.WindowWidthMm, h = layout.WindowHeightMm;
  // Seam strips carry the alignment crosses and the neighbour's holes; the window's
  // own edges, the rulers' ticks.
  constexpr double kEdgeMm = 2.0;
  grid.MarkBox(0.0, 0.0, tile.Col > 1 ? layout.OverlapMm : kEdgeMm, h);
  grid.MarkBox(w - (tile.Col < layout.Cols ? layout.OverlapMm : kEdgeMm), 0.0, w, h);
  grid.MarkBox(0.0, 0.0, w, tile.Row > 1 ? layout.OverlapMm : kEdgeMm);
  grid.MarkBox(0.0, h - (tile.Row < layout.Rows ? layout.OverlapMm : kEdgeMm), w, h);
  constexpr double kCrossArmMm = 4.0;
  for (const SheetPoint& m : AlignmentMarks(layout, tile))
    grid.MarkBox(m.X - tile.Left - kCrossArmMm - kKeyClearMm, m.Y - tile.Top - kCrossArmMm - kKeyClearMm,
                 m.X - tile.Left + kCrossArmMm + kKeyClearMm, m.Y - tile.Top + kCrossArmMm + kKeyClearMm);
  // Anything within this much of the window can reach into it.
  constexpr double kReachMm = 10.0;
  auto near = [&](double x, double y) { return x > -kReachMm && y > -kReachMm && x < w + kReachMm && y < h + kReachMm; };
  for (std::size_t k = 0; k < content.Holes.size(); ++k) {
    const double x = content.Holes[k].X - tile.Left, y = content.Holes[k].Y - tile.Top;
    if (!near(x, y)) continue;
    // A hole without a recorded radius is taken as a 1 mm ring.
    const double r = (k < content.RingRadiiMm.size() ? content.RingRadiiMm[k] : 1.0) + kKeyClearMm;
    grid.MarkBox(x - r, y - r, x + r, y + r);
  }
  for (const PlacedLabel& l : content.Labels) {
    if (l.Place == LabelPlace::Key || !near(l.Left - tile.Left, l.Top - tile.Top)) continue;
    grid.MarkBox(l.Left - tile.Left - kKeyClearMm, l.Top - tile.Top - kKeyClearMm,
                 l.Left + l.Width - tile.Left + kKeyClearMm, l.Top + l.Height - tile.Top + kKeyClearMm);
    if (l.Place == LabelPlace::Leader)
      grid.MarkSegment(l.LeaderFrom.X - tile.Left, l.LeaderFrom.Y - tile.Top, l.LeaderTo.X - tile.Left,
                       l.LeaderTo.Y - tile.Top, kKeyClearMm);
  }
  const double reach = content.LineWidthMm / 2.0 + kKeyClearMm;
  const auto holes = content.Holes.size();
  for (const auto& [a, b] : content.Lines) {
    if (a < 0 || b < 0 || static_cast<std::size_t>(a) >= holes || static_cast<std::size_t>(b) >= holes) continue;
    const MmPoint& p = content.Holes[static_cast<std::size_t>(a)];
    const MmPoint& q = content.Holes[static_cast<std::size_t>(b)];
    // Compares the line's bounding box, not its ends, because a line can cross the window with
    // both holes outside it.
    if (std::max(p.X, q.X) < tile.Left - reach || std::min(p.X, q.X) > tile.Left + w + reach ||
        std::max(p.Y, q.Y) < tile.Top - reach || std::min(p.Y, q.Y) > tile.Top + h + reach)
      continue;
    grid.MarkSegment(p.X - tile.Left, p.Y - tile.Top, q.X - tile.Left, q.Y - tile.Top, reach);
  }
  return grid;
}

KeyBlock KeyBlockIn(const WindowRect& room, std::size_t first, std::size_t count, const KeyTable& table) {
  // At least one row, so the division for the columns below never has a zero divisor.
  const auto rows = static_cast<std::size_t>(std::max(1.0, std::floor((room.Height - table.HeadingMm) / table.EntryHeightMm)));
  const std::size_t used = std::min(rows, count);
  // Rounds up: 25 entries in 10 rows give (25 + 9) / 10 = 3 columns, the last half full.
  const std::size_t columns = (count + rows - 1) / rows;
  KeyBlock block;
  block.First = first;
  block.Last = first + count;
  block.Rows = rows;
  block.Where = {room.Left, room.Top,
                 std::max(static_cast<double>(columns) * table.EntryWidthMm, table.HeadingWidthMm),
                 table.HeadingMm + static_cast<double>(used) * table.EntryHeightMm};
  return block;
}

// The grid is taken by value, so the blocks marked here leave the caller's grid unchanged.
KeyPlan PlanKey(std::size_t entries, OccupancyGrid grid, const KeyTable& table) {
  // Past a few parts the key is more trouble to read than a key page; a part for
  // a handful of entries is all heading.
  constexpr std::size_t kMostBlocks = 6;
  constexpr std::size_t kFewestInBlock = 6;
  KeyPlan plan;
  std::size_t placed = 0;
  while (placed < entries && plan.OnSheet.size() < kMostBlocks) {
    const std::size_t left = entries - placed;
    const WindowRect room = grid.BestEmptyRect([&](double w, double h) {
      // Capped at what is left, so room beyond the remaining entries earns no higher score.
      return static_cast<double>(std::min(KeyCapacity(w, h, table), left));
    });
    const std::size_t holds = std::min(KeyCapacity(room.Width, room.Height, table), left);
    // With 10 entries left, a best room for 4 ends the search; with only 4 left, the same room is
    // used.
    if (holds == 0 || (holds < kFewestInBlock && holds < left)) break;
    plan.OnSheet.push_back(KeyBlockIn(room, placed, holds, table));
    placed += holds;
    const WindowRect& used = plan.OnSheet.back().Where;
    // Only the table itself is marked, not the whole room, so a later block can use what remains
    // of it.
    grid.MarkBox(used.Left - kKeyClearMm, used.Top - kKeyClearMm, used.Left + used.Width + kKeyClearMm,
                 used.Top + used.Height + kKeyClearMm);
  }
  plan.Rest = entries - placed;
  return plan;
}

KeyPagesPlan FlowKeyPages(const std::vector<std::pair<std::size_t, std::size_t>>& parts, std::size_t rows,
                          std::size_t columns, std::size_t headingRows) {
  KeyPagesPlan plan;
  // Every column must fit a heading and one entry; otherwise the loop below could move from column
  // to column without placing anything.
  rows = std::max(rows, headingRows + 1);
  columns = std::max<std::size_t>(columns, 1);
  int page = 0;
  std::size_t column = 0, row = 0;
  auto nextColumn = [&]() {
    row = 0;
    if (++column == columns) {
      column = 0;
      ++page;
    }
  };
  for (std::size_t sheet = 0; sheet < parts.size(); ++sheet) {
    std::size_t i = parts[sheet].first;
    const std::size_t end = parts[sheet].second;
    // The page that last carried this sheet's heading; -1 until there is one, which is also how
    // Continued tells a first heading from a repeated one.
    int headedOn = -1;
    while (i < end) {
      bool heading = headedOn != page;
      if (row + (heading ? headingRows : 0) + 1 > rows) {
        nextColumn();
        // Asked again because the move may have turned the page, where the part needs a new
        // heading.
        heading = headedOn != page;
      }
      const std::size_t take = std::min(end - i, rows - row - (heading ? headingRows : 0));
      // With 10 rows, 2 columns and a 2-row heading, a part of 30 entries becomes runs of 8 and 10
      // on page 0, then 8 (headed, Continued) and 4 on page 1.
      plan.Runs.push_back({sheet, page, column, row, heading, heading && headedOn >= 0, i, i + take});
      if (heading) headedOn = page;
      row += (heading ? headingRows : 0) + take;
      i += take;
      if (row >= rows) nextColumn();
    }
  }
  // Counted from the last run, since filling the last column exactly has already moved `page` on
  // to a page with nothing on it.
  if (!plan.Runs.empty()) plan.Pages = plan.Runs.back().Page + 1;
  return plan;
}

}  // namespace vantrel
