// A sheet's key: the holes of a page whose numbers found no room, or would run off
// the page, listed by number with their place on the page; the key on the sheet
// where a free part holds it, else on pages of its own.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(SheetKeyTest, TheKeyStandsInAFreePartThatHoldsItElseOnKeyPages) {
  const SheetLayout layout = LayOutSheets(100.0, 60.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(layout.Tiles.size(), 1u);
  const SheetTile& tile = layout.Tiles[0];
  // The piece fills the middle of its one page: room above and below it.
  const std::vector<WindowRect> free = FreeParts(layout, tile, 0.0, 0.0, 100.0, 60.0);
  ASSERT_FALSE(free.empty());
  for (const WindowRect& r : free) {
    const bool clear = r.Left >= 100.0 - tile.Left || r.Left + r.Width <= -tile.Left || r.Top >= 60.0 - tile.Top ||
                       r.Top + r.Height <= -tile.Top;
    EXPECT_TRUE(clear) << r.Left << "," << r.Top << " " << r.Width << "x" << r.Height;
  }
  const KeyTable table;
  const KeyPlan small = PlanKey(40, free, layout, table);
  EXPECT_TRUE(small.OnSheet);
  EXPECT_EQ(small.Pages, 0);
  EXPECT_GE(KeyCapacity(small.Where.Width, small.Where.Height, table), 40u);
  // More than any free part and more than a page holds: whole pages after the sheet.
  const std::size_t perPage = KeyCapacity(layout.WindowWidthMm, layout.WindowHeightMm, table);
  const KeyPlan large = PlanKey(perPage + 1, free, layout, table);
  EXPECT_FALSE(large.OnSheet);
  EXPECT_EQ(large.Pages, 2);
  EXPECT_EQ(PlanKey(0, free, layout, table).Pages, 0);
}

}  // namespace
}  // namespace vantrel
