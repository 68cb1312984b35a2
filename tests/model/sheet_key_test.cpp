// A sheet's key: the holes of a page whose numbers found no room, or would run off
// the page, listed by number with their place on the page; the key on the sheet
// where a free part holds it, else on pages of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/stitching/label_placement.h"
#include "model/stitching/sheet_key.h"

namespace vantrel {
namespace {

TEST(SheetKeyTest, ACrowdedClusterSendsItsNumbersToTheKeyOfEveryPageItIsOn) {
  // Two pages side by side; a packed 5 x 5 cluster on the seam, and a lone hole
  // whose number, right of it, would run off the first page.
  const SheetLayout layout = LayOutSheets(300.0, 100.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(layout.Tiles.size(), 2u);
  std::vector<MmPoint> holes;
  const double seam = layout.Tiles[1].Left + layout.OverlapMm / 2.0;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) holes.push_back({seam - 4.0 + 1.9 * i, 40.0 + 1.9 * j});
  const double edge = layout.Tiles[0].Left + layout.WindowWidthMm;
  holes.push_back({edge - 1.5, 80.0});
  holes.push_back({20.0, 20.0});
  const LabelOptions options;
  const std::vector<PlacedLabel> labels =
      PlaceLabels(holes, std::vector<double>(holes.size(), 1.8), 1.6, options);
  ASSERT_EQ(labels[12].Place, LabelPlace::Key) << "the middle of the cluster";

  for (const SheetTile& tile : layout.Tiles) {
    const std::vector<KeyEntry> key = SheetKeyEntries(holes, labels, layout, tile);
    bool middle = false;
    for (std::size_t i = 0; i < key.size(); ++i) {
      const KeyEntry& e = key[i];
      if (i > 0) {
        EXPECT_LT(key[i - 1].Hole, e.Hole) << "by number";
      }
      const MmPoint& h = holes[static_cast<std::size_t>(e.Hole)];
      EXPECT_DOUBLE_EQ(e.XMm, h.X - tile.Left);
      EXPECT_DOUBLE_EQ(e.YMm, h.Y - tile.Top);
      EXPECT_FALSE(NumberOnPage(labels[static_cast<std::size_t>(e.Hole)], layout, tile));
      middle |= e.Hole == 12;
    }
    EXPECT_TRUE(middle) << "page " << tile.Col;
    // Every hole on the page is numbered once: beside it or in the key.
    for (std::size_t k = 0; k < holes.size(); ++k) {
      const double x = holes[k].X - tile.Left, y = holes[k].Y - tile.Top;
      if (x < 0 || y < 0 || x > layout.WindowWidthMm || y > layout.WindowHeightMm) continue;
      int listed = 0;
      for (const KeyEntry& e : key) listed += e.Hole == static_cast<int>(k);
      EXPECT_EQ(listed + (NumberOnPage(labels[k], layout, tile) ? 1 : 0), 1) << "hole " << k + 1;
    }
  }
  // The lone hole by the first page's edge: its number is whole on the second page
  // only, so the first lists it.
  ASSERT_GT(labels[25].Left + labels[25].Width, edge);
  const std::vector<KeyEntry> first = SheetKeyEntries(holes, labels, layout, layout.Tiles[0]);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [&](const KeyEntry& e) { return e.Hole == 25; }));
  EXPECT_TRUE(NumberOnPage(labels[26], layout, layout.Tiles[0]));
}

// Whether a rectangle of the window comes within `clear` of anything the sheet draws.
bool TouchesContent(const WindowRect& r, const SheetContent& c, const SheetTile& tile, double clear) {
  const double l = r.Left + tile.Left - clear, t = r.Top + tile.Top - clear;
  const double right = r.Left + r.Width + tile.Left + clear, bottom = r.Top + r.Height + tile.Top + clear;
  auto boxMeets = [&](double x0, double y0, double x1, double y1) { return x0 < right && x1 > l && y0 < bottom && y1 > t; };
  for (std::size_t k = 0; k < c.Holes.size(); ++k) {
    const double ring = c.RingRadiiMm[k];
    if (boxMeets(c.Holes[k].X - ring, c.Holes[k].Y - ring, c.Holes[k].X + ring, c.Holes[k].Y + ring)) return true;
  }
  for (const PlacedLabel& lab : c.Labels)
    if (lab.Place != LabelPlace::Key && boxMeets(lab.Left, lab.Top, lab.Left + lab.Width, lab.Top + lab.Height)) return true;
  // A line meets the rectangle where one of its sampled points falls inside.
  for (const auto& [a, b] : c.Lines)
    for (int i = 0; i <= 200; ++i) {
      const double f = i / 200.0;
      const MmPoint& p = c.Holes[static_cast<std::size_t>(a)];
      const MmPoint& q = c.Holes[static_cast<std::size_t>(b)];
      const double x = p.X + (q.X - p.X) * f, y = p.Y + (q.Y - p.Y) * f;
      if (x > l && x < right && y > t && y < bottom) return true;
    }
  return false;
}

// Holes round an ellipse `spacing` apart, numbered beside them, neighbours joined by guide lines.
SheetContent Ring(double cx, double cy, double rx, double ry, double spacing) {
  SheetContent c;
  const int n = static_cast<int>(3.2 * (rx + ry) / spacing);
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * 3.14159265358979 * i / n;
    c.Holes.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    c.Lines.emplace_back(i, (i + 1) % n);
  }
  LabelOptions options;
  c.RingRadiiMm.assign(c.Holes.size(), options.RingRadiusMm);
  c.Labels = PlaceLabels(c.Holes, std::vector<double>(c.Holes.size(), 3.0), 1.6, options);
  return c;
}

TEST(SheetKeyTest, ACrowdedRingTakesItsKeyInItsEmptyMiddleOverNothing) {
  // An oval of crowded holes that leaves only narrow strips of its one page
  // outside it: the key goes inside, in two parts or more, clear of every mark.
  const SheetLayout layout = LayOutSheets(170.0, 230.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(layout.Tiles.size(), 1u);
  const SheetTile& tile = layout.Tiles[0];
  const double cx = tile.Left + layout.WindowWidthMm / 2.0, cy = tile.Top + layout.WindowHeightMm / 2.0;
  const double rx = layout.WindowWidthMm / 2.0 - 6.0, ry = layout.WindowHeightMm / 2.0 - 6.0;
  const SheetContent ring = Ring(cx, cy, rx, ry, 1.6);
  const KeyTable table{21.0, 2.2, 6.0, 18.0};
  const OccupancyGrid grid = SheetOccupancy(layout, tile, ring);
  const std::size_t oneRoom = KeyCapacity(2.0 * rx / std::sqrt(2.0), 2.0 * ry / std::sqrt(2.0), table);
  const std::size_t entries = oneRoom + 60;
  const KeyPlan plan = PlanKey(entries, grid, table);
  EXPECT_EQ(plan.Rest, 0u);
  EXPECT_EQ(plan.OnSheetCount(), entries);
  EXPECT_GE(plan.OnSheet.size(), 2u);
  std::size_t next = 0;
  for (const KeyBlock& b : plan.OnSheet) {
    const WindowRect& r = b.Where;
    EXPECT_EQ(b.First, next) << "the parts take the entries in order";
    next = b.Last;
    EXPECT_GE(KeyCapacity(r.Width, r.Height, table), b.Last - b.First);
    EXPECT_GE(r.Width, table.HeadingWidthMm);
    for (const auto& [x, y] : {std::pair{r.Left, r.Top}, {r.Left + r.Width, r.Top}, {r.Left, r.Top + r.Height},
                               {r.Left + r.Width, r.Top + r.Height}}) {
      const double dx = (x + tile.Left - cx) / rx, dy = (y + tile.Top - cy) / ry;
      EXPECT_LT(dx * dx + dy * dy, 1.0) << "a corner outside the ring: " << x << ", " << y;
    }
    EXPECT_FALSE(TouchesContent(r, ring, tile, kKeyClearMm - 1e-6)) << r.Left << ", " << r.Top;
    for (const KeyBlock& other : plan.OnSheet) {
      if (&other == &b) continue;
      const WindowRect& o = other.Where;
      EXPECT_FALSE(o.Left < r.Left + r.Width && r.Left < o.Left + o.Width && o.Top < r.Top + r.Height &&
                   r.Top < o.Top + o.Height);
    }
  }
  // A key larger than all the room: what the room holds stands on the sheet, the rest goes on.
  const KeyPlan large = PlanKey(20000, grid, table);
  EXPECT_GT(large.OnSheetCount(), entries);
  EXPECT_EQ(large.OnSheetCount() + large.Rest, 20000u);
  EXPECT_EQ(PlanKey(0, grid, table).OnSheet.size(), 0u);
}

TEST(SheetKeyTest, ThePieceInTheMiddleOfItsPageLeavesRoomAboveAndBelowIt) {
  const SheetLayout layout = LayOutSheets(100.0, 60.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(layout.Tiles.size(), 1u);
  const SheetTile& tile = layout.Tiles[0];
  // A piece packed with holes 2 mm apart, the numbers beside them.
  SheetContent piece;
  for (double y = 0.0; y <= 60.0; y += 2.0)
    for (double x = 0.0; x <= 100.0; x += 2.0) piece.Holes.push_back({x, y});
  LabelOptions options;
  piece.RingRadiiMm.assign(piece.Holes.size(), options.RingRadiusMm);
  piece.Labels = PlaceLabels(piece.Holes, std::vector<double>(piece.Holes.size(), 2.5), 1.6, options);
  const KeyTable table{21.0, 2.2, 6.0, 18.0};
  const KeyPlan small = PlanKey(40, SheetOccupancy(layout, tile, piece), table);
  ASSERT_EQ(small.OnSheet.size(), 1u);
  EXPECT_EQ(small.Rest, 0u);
  const WindowRect& r = small.OnSheet[0].Where;
  EXPECT_FALSE(TouchesContent(r, piece, tile, kKeyClearMm - 1e-6));
  EXPECT_GE(r.Left, 2.0);
  EXPECT_GE(r.Top, 2.0);
  EXPECT_LE(r.Left + r.Width, layout.WindowWidthMm - 2.0);
  EXPECT_LE(r.Top + r.Height, layout.WindowHeightMm - 2.0);
  // Whole columns under the heading, filled column by column.
  EXPECT_EQ(r.Height, table.HeadingMm + static_cast<double>(std::min<std::size_t>(40, small.OnSheet[0].Rows)) * table.EntryHeightMm);
}

// The keys' rest, all sheets together: every entry once, in order, sheet after
// sheet; every column of a page full before the next (a heading never ends one),
// and each sheet's part headed on every page it is on.
TEST(SheetKeyTest, KeyPagesHoldTheSheetsPartsTogetherInFullColumns) {
  constexpr std::size_t kRows = 20, kColumns = 3, kHeading = 3;
  const std::vector<std::pair<std::size_t, std::size_t>> parts{{0, 5}, {10, 10}, {4, 40}, {0, 0}, {0, 130}, {2, 19}};
  const KeyPagesPlan plan = FlowKeyPages(parts, kRows, kColumns, kHeading);
  std::size_t total = 0;
  for (const auto& [first, last] : parts) total += last - first;
  std::vector<std::size_t> next;
  for (const auto& part : parts) next.push_back(part.first);
  // Rows used in each page's columns.
  std::map<std::pair<int, std::size_t>, std::size_t> used;
  std::map<std::pair<std::size_t, int>, bool> headed;
  std::size_t lastSheet = 0;
  for (const KeyPageRun& run : plan.Runs) {
    ASSERT_LT(run.Sheet, parts.size());
    EXPECT_GE(run.Sheet, lastSheet) << "sheet after sheet";
    lastSheet = run.Sheet;
    EXPECT_EQ(run.First, next[run.Sheet]) << "sheet " << run.Sheet;
    EXPECT_LT(run.First, run.Last);
    next[run.Sheet] = run.Last;
    EXPECT_LT(run.Column, kColumns);
    std::size_t& rows = used[std::make_pair(run.Page, run.Column)];
    EXPECT_EQ(run.Row, rows) << "runs follow one another down a column";
    rows = run.Row + (run.Heading ? kHeading : 0) + (run.Last - run.First);
    EXPECT_LE(rows, kRows);
    bool& seen = headed[std::make_pair(run.Sheet, run.Page)];
    if (!seen) {
      EXPECT_TRUE(run.Heading) << "sheet " << run.Sheet << ", page " << run.Page;
    }
    seen = true;
    EXPECT_EQ(run.Continued, run.Heading && run.First != parts[run.Sheet].first);
  }
  for (std::size_t s = 0; s < parts.size(); ++s) EXPECT_EQ(next[s], parts[s].second) << "sheet " << s;
  // Only the last column used is short by more than a heading would need.
  ASSERT_FALSE(used.empty());
  const auto last = std::prev(used.end())->first;
  for (int page = 0; page < plan.Pages; ++page)
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (std::make_pair(page, c) >= last) continue;
      EXPECT_GE(used[std::make_pair(page, c)] + kHeading + 1, kRows + 1) << "page " << page << ", column " << c;
    }
  EXPECT_EQ(plan.Pages, last.first + 1);
  // 194 entries and 5 headings (one more for the part carried over) fill four pages of 60 rows and a bit.
  EXPECT_LE(static_cast<std::size_t>(plan.Pages) * kRows * kColumns, total + 8 * kHeading + kRows * kColumns);
  EXPECT_EQ(FlowKeyPages({{3, 3}, {0, 0}}, kRows, kColumns, kHeading).Pages, 0);
}

// A line across an empty page: the key stands beside it, never across it.
TEST(SheetKeyTest, TheKeyKeepsClearOfTheLinesDrawnOnTheSheet) {
  const SheetLayout layout = LayOutSheets(170.0, 230.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(layout.Tiles.size(), 1u);
  const SheetTile& tile = layout.Tiles[0];
  SheetContent sheet;
  sheet.Holes = {{tile.Left + 10.0, tile.Top + 10.0}, {tile.Left + layout.WindowWidthMm - 10.0, tile.Top + layout.WindowHeightMm - 10.0},
                 {tile.Left + layout.WindowWidthMm - 10.0, tile.Top + 10.0}};
  sheet.RingRadiiMm.assign(3, 1.0);
  sheet.Labels.assign(3, PlacedLabel{});
  sheet.Lines = {{0, 1}, {1, 2}};
  const KeyTable table{21.0, 2.2, 6.0, 18.0};
  const KeyPlan plan = PlanKey(400, SheetOccupancy(layout, tile, sheet), table);
  ASSERT_FALSE(plan.OnSheet.empty());
  EXPECT_GT(plan.OnSheetCount(), 100u);
  for (const KeyBlock& b : plan.OnSheet) EXPECT_FALSE(TouchesContent(b.Where, sheet, tile, kKeyClearMm - 1e-6));
}

// The grid takes every cell a mark reaches into, and the best empty rectangle is
// found among all the maximal ones.
struct EmptyRectCase {
  const char* Name;
  std::vector<WindowRect> Boxes;
  WindowRect Expected;
};

class EmptyRectTest : public ::testing::TestWithParam<EmptyRectCase> {};

TEST_P(EmptyRectTest, TheLargestEmptyRectangleIsFound) {
  OccupancyGrid grid(10.0, 8.0, 1.0);
  for (const WindowRect& b : GetParam().Boxes) grid.MarkBox(b);
  const WindowRect r = grid.BestEmptyRect([](double w, double h) { return w * h; });
  const WindowRect& e = GetParam().Expected;
  EXPECT_DOUBLE_EQ(r.Left, e.Left);
  EXPECT_DOUBLE_EQ(r.Top, e.Top);
  EXPECT_DOUBLE_EQ(r.Width, e.Width);
  EXPECT_DOUBLE_EQ(r.Height, e.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Grids, EmptyRectTest,
    ::testing::Values(EmptyRectCase{"Empty", {}, {0, 0, 10, 8}},
                      // A box ending on a cell's edge takes that cell too.
                      EmptyRectCase{"WallEndingOnAnEdge", {{3.2, 0.0, 0.8, 8.0}}, {5, 0, 5, 8}},
                      EmptyRectCase{"FrameWithADotInside", {{0, 0, 10, 0.5}, {0, 7.5, 10, 0.5}, {0, 0, 0.5, 8}, {9.5, 0, 0.5, 8}, {3.5, 3.5, 0.2, 0.2}},
                                    {4, 1, 5, 6}},
                      EmptyRectCase{"Full", {{0, 0, 10, 8}}, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(OccupancyGridTest, ALineTakesTheCellsWithinItsReachAndNoOthers) {
  OccupancyGrid grid(20.0, 20.0, 1.0);
  grid.MarkSegment(2.0, 3.0, 17.0, 15.0, 0.4);
  for (int r = 0; r < grid.Rows(); ++r)
    for (int c = 0; c < grid.Cols(); ++c) {
      // The distance from the cell to the line: the nearest of its points.
      double nearest = 1e9;
      for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) {
          const double x = c + i / 10.0, y = r + j / 10.0;
          const double t = std::clamp(((x - 2.0) * 15.0 + (y - 3.0) * 12.0) / (15.0 * 15.0 + 12.0 * 12.0), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(x - 2.0 - 15.0 * t, y - 3.0 - 12.0 * t));
        }
      if (nearest < 0.35) {
        EXPECT_TRUE(grid.Taken(c, r)) << c << ", " << r;
      }
      if (nearest > 1.5) {
        EXPECT_FALSE(grid.Taken(c, r)) << c << ", " << r;
      }
    }
}

}  // namespace
}  // namespace vantrel
