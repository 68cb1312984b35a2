#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "model/design/design.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "pattern_test_support.h"
#include "model/recording_surface.h"
#include "model/stitching/hole_index.h"
#include "model/stitching/sheet_layout.h"
#include "model/stitching/stitch_template.h"

namespace vantrel {
namespace {

constexpr double kMm = 1e-3;

TEST(HoleIndexTest, MergesPointsCloserThanTheDistanceAcrossCellBorders) {
  HoleIndex index(0.1);
  const int a = index.Add({10.099, 5.0});
  EXPECT_EQ(index.Add({10.101, 5.0}), a);   // neighbouring cell, 0.002 apart
  EXPECT_EQ(index.Add({10.15, 5.05}), a);   // 0.071 from the first
  EXPECT_NE(index.Add({10.21, 5.0}), a);    // 0.111 away: a hole of its own
  EXPECT_NE(index.Add({10.099, 4.899}), a);  // 0.101 straight up
  EXPECT_EQ(index.Holes().size(), 3u);
}

TEST(HoleIndexTest, SmallestSpacingAndReadingOrder) {
  const std::vector<MmPoint> points = {{30, 0.2}, {0, 10}, {10, 0}, {0, 0.1}, {12.5, 0.3}};
  EXPECT_NEAR(SmallestSpacing(points), std::hypot(2.5, 0.3), 1e-12);
  EXPECT_EQ(ReadingOrder(points, 0.5), (std::vector<int>{3, 2, 4, 0, 1}));
  EXPECT_EQ(SmallestSpacing({{1, 1}}), 0.0);
}

// One area of the square element, edge 1 up the left side and edge 2 along the top:
// A_i = (0, 100 - 25 i) and B_i = (25 i, 0) in mm on a 100 mm piece.
class OneFamilyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = PatternState(0, 1, 1);
    state_.LastArea = 0;
    state_.Areas = {{{-1, 1}, {-1, -1}, {1, -1}}};
    ResetFills(state_);
    state_.AreaFills[0] = {kTrue, 0x0000FF, 4};
    options_.WidthMm = 100.0;
    t_ = BuildStitchTemplate(state_, options_);
  }
  ElementState state_;
  StitchOptions options_;
  StitchTemplate t_;
};

TEST_F(OneFamilyTest, HasTwoNPlusOneHolesNumberedInReadingOrder) {
  ASSERT_EQ(t_.Holes.size(), 9u);
  EXPECT_NEAR(t_.WidthMm, 100.0, kMm);
  EXPECT_NEAR(t_.HeightMm, 100.0, kMm);
  // Numbers 1 to 5 run along the top, 6 to 9 down the left side.
  const std::vector<MmPoint> want = {{0, 0},  {25, 0},  {50, 0},  {75, 0}, {100, 0},
                                     {0, 25}, {0, 50}, {0, 75}, {0, 100}};
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(t_.Holes[k].X, want[k].X, kMm) << "hole " << k + 1;
    EXPECT_NEAR(t_.Holes[k].Y, want[k].Y, kMm) << "hole " << k + 1;
  }
  EXPECT_NEAR(t_.SmallestSpacingMm, 25.0, kMm);
}

TEST_F(OneFamilyTest, StitchesUpADownBUpBDownAWithHopsOnTheBack) {
  // As hole numbers: A0 - B0, B1 - A1, A2 - B2, B3 - A3, A4 - B4.
  const std::vector<std::pair<int, int>> want = {{9, 1}, {2, 8}, {7, 3}, {4, 6}, {1, 5}};
  ASSERT_EQ(t_.Stitches.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(t_.Stitches[i].From + 1, want[i].first) << "stitch " << i + 1;
    EXPECT_EQ(t_.Stitches[i].To + 1, want[i].second) << "stitch " << i + 1;
    // Every hop joins neighbouring holes of one edge, 25 mm apart.
    EXPECT_NEAR(t_.Stitches[i].BackMm, i == 0 ? 0.0 : 25.0, kMm) << "stitch " << i + 1;
  }
  ASSERT_EQ(t_.Families.size(), 1u);
  EXPECT_EQ(t_.Families[0].StitchCount, 5);
  EXPECT_EQ(t_.Guides.size(), 2u);  // the two edges
}

TEST_F(OneFamilyTest, ThreadIsFrontsHopsTailsAndWaste) {
  const double fronts = 100.0 + 2.0 * std::hypot(75.0, 25.0) + std::hypot(50.0, 50.0) + 100.0;
  const double hops = 4 * 25.0;
  const double tails = 2 * 30.0;
  ASSERT_EQ(t_.Thread.size(), 1u);
  EXPECT_NEAR(t_.Thread[0].FrontMm, fronts, kMm);
  EXPECT_NEAR(t_.Thread[0].BackMm, hops, kMm);
  EXPECT_NEAR(t_.Thread[0].TailMm, tails, kMm);
  EXPECT_NEAR(t_.Total.TotalMm, (fronts + hops + tails) * 1.1, kMm);
  EXPECT_NEAR(t_.Stitches.back().RunningMm, fronts + hops + tails, kMm);
  EXPECT_EQ(t_.Colors, std::vector<Color>{0x0000FF});

  options_.TailMm = 0.0;
  options_.WastePercent = 0.0;
  EXPECT_NEAR(BuildStitchTemplate(state_, options_).Total.TotalMm, fronts + hops, kMm);
}

TEST_F(OneFamilyTest, SpacingSetsTheSize) {
  options_.SpacingMm = 5.0;
  const StitchTemplate t = BuildStitchTemplate(state_, options_);
  EXPECT_NEAR(t.SmallestSpacingMm, 5.0, kMm);
  EXPECT_NEAR(t.WidthMm, 20.0, kMm);
}

// Whole elements, every area filled, on a grid; the holes counted by hand.
struct HoleCountCase {
  std::string name;
  int type;
  int cols, rows;
  int lines;
  std::size_t holes;
};
void PrintTo(const HoleCountCase& c, std::ostream* os) { *os << c.name; }

class HoleCountTest : public ::testing::TestWithParam<HoleCountCase> {};

Design FullDesign(int type, int cols, int rows, int lines) {
  Design d = StartDesign();
  d.ElementType = static_cast<std::int16_t>(type);
  d.PatternCols = static_cast<std::int16_t>(cols);
  d.PatternRows = static_cast<std::int16_t>(rows);
  d.Cells.assign(static_cast<std::size_t>(cols * rows), true);
  d.LineCount = static_cast<std::int16_t>(lines);
  for (int a = 0; a < AreaCountOf(d); ++a)
    d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0xFF0000u : 0x00FF00u,
                       static_cast<std::int16_t>(lines)});
  return d;
}

TEST_P(HoleCountTest, SharedPointsAreOneHole) {
  const HoleCountCase& c = GetParam();
  const Design d = FullDesign(c.type, c.cols, c.rows, c.lines);
  ASSERT_FALSE(ValidateDesign(d).has_value());
  const StitchTemplate t = BuildStitchTemplate(d, StitchOptions{});
  EXPECT_EQ(t.Holes.size(), c.holes);

  // Every line the display draws is one stitch, and its holes are the line's ends.
  ElementState state;
  RecordingSurface area;
  ApplyDesign(d, state, area);
  RecordingSurface display(4000, 4000);
  DrawPattern(state, display, false, ColorMode::Recorded);
  EXPECT_EQ(t.Stitches.size(), display.Lines().size());
  EXPECT_EQ(static_cast<std::size_t>(t.Total.Stitches), t.Stitches.size());
}

// Square, sides: the lattice lines x, y in {-1, 0, 1} (per cell) sampled every 1/N.
// Hexagon: 6N holes round one; side by side they share a side of N + 1 holes; four
// in two interlocking rows share five sides and two points where three meet.
INSTANTIATE_TEST_SUITE_P(
    Elements, HoleCountTest,
    ::testing::Values(HoleCountCase{"SquareSidesOneCell", 0, 1, 1, 4, 6 * 9 - 9},
                      HoleCountCase{"SquareSides2x2", 0, 2, 2, 4, 10 * 17 - 25},
                      HoleCountCase{"HexagonOneCell", 6, 1, 1, 4, 24},
                      HoleCountCase{"HexagonTwoInARow", 6, 2, 1, 4, 11 * 4 - 1},
                      HoleCountCase{"Hexagon2x2", 6, 2, 2, 5, 19 * 5 - 3}),
    [](const ::testing::TestParamInfo<HoleCountCase>& info) { return info.param.name; });

TEST(CircleStitchTest, ChordsRunRoundTheRimWithHopsBetweenNeighbours) {
  Design d = StartDesign();
  d.ElementType = 5;
  d.RimPoints = 8;
  d.PatternRows = d.PatternCols = 1;
  d.Cells = {true};
  d.Fills = {{2, 0x00FF00, 8}};  // step 3
  const StitchTemplate t = BuildStitchTemplate(d, StitchOptions{});
  ASSERT_EQ(t.Holes.size(), 8u);
  ASSERT_EQ(t.Stitches.size(), 8u);
  const double rimStep = t.WidthMm * std::sin(3.14159265358979 / 8.0);  // chord of 45 degrees
  for (std::size_t i = 1; i < t.Stitches.size(); ++i)
    EXPECT_NEAR(t.Stitches[i].BackMm, rimStep, 0.01) << "stitch " << i + 1;
  EXPECT_EQ(t.Guides.size(), 8u);  // the rim
}

// Colour runs: a family joins the run of its colour only past families it cannot overlap.
TEST(StitchOrderTest, ColoursRunTogetherOnlyWhereThePictureStaysTheSame) {
  auto build = [](int cols, std::vector<DesignFill> fills) {
    Design d = StartDesign();
    d.PatternCols = static_cast<std::int16_t>(cols);
    d.PatternRows = 1;
    d.Cells.assign(static_cast<std::size_t>(cols), true);
    d.Fills = std::move(fills);
    std::vector<std::pair<int, int>> order;  // (column, area)
    for (const StitchFamily& f : BuildStitchTemplate(d, StitchOptions{}).Families)
      order.emplace_back(f.Col, f.Area);
    return order;
  };
  // Top-left quadrant red, bottom-left blue: cell 2's red is far from cell 1's blue.
  EXPECT_EQ(build(2, {{0, 0x0000FF, 4}, {3, 0xFF0000, 4}}),
            (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {1, 3}, {2, 3}}));
  // Red, blue over it, red over that: drawing order stands.
  EXPECT_EQ(build(1, {{0, 0x0000FF, 4}, {4, 0xFF0000, 4}, {8, 0x0000FF, 4}}),
            (std::vector<std::pair<int, int>>{{1, 0}, {1, 4}, {1, 8}}));
}

// Each thread comes up first in its first stitch's first hole, which is seldom hole 1.
TEST(StitchTemplateTest, ThreadStartsAreEachThreadsFirstHoleByHole) {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 2;
  d.Cells.assign(4, true);
  d.Fills = {{0, 0x0000FF, 6}, {2, 0x00A000, 5}};
  const StitchTemplate t = BuildStitchTemplate(d, StitchOptions{});
  ASSERT_EQ(t.Families.size(), 8u);
  const std::vector<ThreadStart> starts = ThreadStarts(t);
  ASSERT_EQ(starts.size(), t.Families.size());
  std::vector<int> threads;
  bool notHoleOne = false;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const ThreadStart& s = starts[i];
    ASSERT_GE(s.Family, 0);
    ASSERT_LT(s.Family, static_cast<int>(t.Families.size()));
    EXPECT_EQ(s.Thread, s.Family + 1);
    EXPECT_EQ(s.Hole, t.Stitches[static_cast<std::size_t>(t.Families[static_cast<std::size_t>(s.Family)].FirstStitch)].From);
    if (i > 0) {
      EXPECT_LE(starts[i - 1].Hole, s.Hole) << "by hole, so that a hole's threads stand together";
    }
    threads.push_back(s.Thread);
    notHoleOne = notHoleOne || s.Hole != 0;
  }
  std::sort(threads.begin(), threads.end());
  EXPECT_EQ(threads, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(notHoleOne);
  EXPECT_TRUE(ThreadStarts(BuildStitchTemplate(StartDesign(), StitchOptions{})).empty());
}

// The pieces small enough to merge line ends, and the default size, of the largest pattern.
class MergedHoleOrderTest : public ::testing::TestWithParam<double> {};

TEST_P(MergedHoleOrderTest, NoStitchStartsInTheHoleTheThreadWentDown) {
  StitchOptions options;
  options.WidthMm = GetParam();
  const Design d = FullDesign(0, 10, 10, 20);
  const StitchTemplate t = BuildStitchTemplate(d, options);
  ASSERT_FALSE(t.Stitches.empty());
  for (const StitchFamily& f : t.Families) {
    for (int i = 0; i < f.StitchCount; ++i) {
      const Stitch& s = t.Stitches[static_cast<std::size_t>(f.FirstStitch + i)];
      ASSERT_NE(s.From, s.To) << "stitch " << f.FirstStitch + i + 1;
      if (i > 0) {
        EXPECT_NE(s.From, t.Stitches[static_cast<std::size_t>(f.FirstStitch + i - 1)].To)
            << "stitch " << f.FirstStitch + i + 1;
      }
    }
  }
  // Every line drawn is a stitch or counted as left out.
  ElementState state;
  RecordingSurface area;
  ApplyDesign(d, state, area);
  RecordingSurface display(4000, 4000);
  DrawPattern(state, display, false, ColorMode::Recorded);
  EXPECT_EQ(t.Stitches.size() + static_cast<std::size_t>(t.DroppedLines), display.Lines().size());
  EXPECT_EQ(static_cast<std::size_t>(t.Total.Stitches), t.Stitches.size());
  EXPECT_EQ(HolesTooClose(t), t.SmallestSpacingMm < kNeedleSpacingMm);
  EXPECT_EQ(SpacingWarning(t).empty(), !HolesTooClose(t) && t.DroppedLines == 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, MergedHoleOrderTest, ::testing::Values(10.0, 25.0, 400.0),
                         [](const auto& info) { return "Width" + std::to_string(static_cast<int>(info.param)) + "Mm"; });

TEST(StitchTemplateTest, EverySizeChoiceKeepsTheLongerSideWithinTheLimit) {
  const Design d = FullDesign(0, 10, 10, 20);
  StitchOptions bySpacing;
  bySpacing.SpacingMm = 100.0;
  const StitchTemplate refused = BuildStitchTemplate(d, bySpacing);
  EXPECT_GT(refused.RefusedSideMm, kLargestPieceMm);
  EXPECT_TRUE(refused.Holes.empty());
  EXPECT_TRUE(refused.Stitches.empty());
  // A piece twice as tall as wide: its width may be only half the limit.
  Design tall = FullDesign(0, 1, 2, 4);
  StitchOptions byWidth;
  byWidth.WidthMm = 0.6 * kLargestPieceMm;
  EXPECT_NEAR(BuildStitchTemplate(tall, byWidth).RefusedSideMm, 1.2 * kLargestPieceMm, 1.0);
  byWidth.WidthMm = 0.5 * kLargestPieceMm;
  const StitchTemplate fits = BuildStitchTemplate(tall, byWidth);
  EXPECT_EQ(fits.RefusedSideMm, 0.0);
  EXPECT_NEAR(fits.HeightMm, kLargestPieceMm, 1e-6);
}

TEST(StitchTemplateTest, OneCellAloneKeepsItsThreadsAndThePatternsGrid) {
  const Design d = FullDesign(6, 3, 2, 8);
  const StitchTemplate whole = BuildStitchTemplate(d, StitchOptions{});
  StitchOptions one;
  one.CellRow = 2;
  one.CellCol = 1;
  const StitchTemplate cell = BuildStitchTemplate(d, one);
  ASSERT_FALSE(cell.Stitches.empty());
  int expected = 0, families = 0;
  for (const StitchFamily& f : whole.Families)
    if (f.Row == 2 && f.Col == 1) {
      expected += f.StitchCount;
      ++families;
    }
  EXPECT_EQ(static_cast<int>(cell.Stitches.size()), expected);
  EXPECT_EQ(static_cast<int>(cell.Families.size()), families);
  for (const StitchFamily& f : cell.Families) {
    EXPECT_EQ(f.Row, 2);
    EXPECT_EQ(f.Col, 1);
  }
  EXPECT_LT(cell.Holes.size(), whole.Holes.size());
  EXPECT_NEAR(cell.WidthMm, 400.0, 1e-6);
  // A cell outside the pattern has nothing.
  one.CellRow = 4;
  EXPECT_TRUE(BuildStitchTemplate(d, one).Stitches.empty());
}

TEST(StitchTemplateTest, EmptyDesignHasNothingToStitch) {
  const StitchTemplate t = BuildStitchTemplate(StartDesign(), StitchOptions{});
  EXPECT_TRUE(t.Holes.empty());
  EXPECT_TRUE(t.Stitches.empty());
  EXPECT_EQ(t.Total.TotalMm, 0.0);
  EXPECT_EQ(FormatThread(840.0), "840 mm (33.1 in)");
  EXPECT_EQ(FormatThread(12400.0), "12.40 m (13.56 yd)");
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(SheetLayoutTest, PagesOverlapAndHoldEveryHole) {
  Design d = StartDesign();  // 4 x 4 squares
  d.Fills = {{0, 0x0000FF, 12}, {2, 0x00FF00, 12}, {9, 0xFF0000, 12}};
  StitchOptions options;
  options.WidthMm = 400.0;
  const StitchTemplate t = BuildStitchTemplate(d, options);
  // A4 upright with 10 mm margins: a window of 190 x 255 mm.
  const SheetLayout s = LayOutSheets(t.WidthMm, t.HeightMm, 210.0, 297.0, 10.0);
  EXPECT_DOUBLE_EQ(s.WindowWidthMm, 190.0);
  EXPECT_DOUBLE_EQ(s.WindowHeightMm, 297.0 - 20.0 - kSheetHeaderMm - kSheetFooterMm);
  // 416 mm of card: 190, then 175 a page.
  EXPECT_EQ(s.Cols, 3);
  ASSERT_EQ(s.Tiles.size(), static_cast<std::size_t>(s.Rows * s.Cols));
  EXPECT_DOUBLE_EQ(s.Tiles[1].Left - s.Tiles[0].Left, s.WindowWidthMm - kSheetOverlapMm);
  EXPECT_EQ(s.Tiles.back().Row, s.Rows);
  EXPECT_EQ(s.Tiles.back().Col, s.Cols);
  for (std::size_t k = 0; k < t.Holes.size(); ++k) {
    const MmPoint& h = t.Holes[k];
    const bool shown = std::any_of(s.Tiles.begin(), s.Tiles.end(), [&](const SheetTile& tile) {
      return h.X >= tile.Left && h.X <= tile.Left + s.WindowWidthMm && h.Y >= tile.Top &&
             h.Y <= tile.Top + s.WindowHeightMm;
    });
    EXPECT_TRUE(shown) << "hole " << k + 1;
  }
  // A small piece is one page, centred.
  const SheetLayout one = LayOutSheets(100.0, 50.0, 210.0, 297.0, 10.0);
  ASSERT_EQ(one.Tiles.size(), 1u);
  EXPECT_DOUBLE_EQ(one.Tiles[0].Left, -45.0);
  EXPECT_TRUE(LayOutSheets(100.0, 50.0, 30.0, 30.0, 10.0).Tiles.empty());
}

// Two pages taped at a seam share at least two crosses, far apart along it, each
// inside both windows' overlap: position and rotation are then both fixed.
TEST(SheetLayoutTest, EverySeamHasTwoSharedCrossesFarApart) {
  for (const auto& [width, height] : {std::pair{500.0, 700.0}, std::pair{500.0, 100.0}, std::pair{100.0, 700.0}}) {
    const SheetLayout s = LayOutSheets(width, height, 210.0, 297.0, 10.0);
    ASSERT_GT(s.Tiles.size(), 1u);
    auto inside = [&](const SheetTile& tile, const SheetPoint& m) {
      return m.X >= tile.Left && m.X <= tile.Left + s.WindowWidthMm && m.Y >= tile.Top &&
             m.Y <= tile.Top + s.WindowHeightMm;
    };
    int seams = 0;
    for (const SheetTile& a : s.Tiles)
      for (const SheetTile& b : s.Tiles) {
        const bool neighbours = (a.Row == b.Row && b.Col == a.Col + 1) || (a.Col == b.Col && b.Row == a.Row + 1);
        if (!neighbours) continue;
        ++seams;
        std::vector<SheetPoint> shared;
        const std::vector<SheetPoint> onB = AlignmentMarks(s, b);
        for (const SheetPoint& m : AlignmentMarks(s, a)) {
          const bool onBoth = std::any_of(onB.begin(), onB.end(), [&](const SheetPoint& n) {
            return std::abs(n.X - m.X) < 1e-9 && std::abs(n.Y - m.Y) < 1e-9;
          });
          if (onBoth && inside(a, m) && inside(b, m)) shared.push_back(m);
        }
        ASSERT_GE(shared.size(), 2u) << "seam between " << a.Row << "," << a.Col << " and " << b.Row << "," << b.Col;
        double farthest = 0.0;
        for (const SheetPoint& m : shared)
          for (const SheetPoint& n : shared) farthest = std::max(farthest, std::hypot(m.X - n.X, m.Y - n.Y));
        EXPECT_GT(farthest, 100.0) << "seam between " << a.Row << "," << a.Col << " and " << b.Row << "," << b.Col;
      }
    EXPECT_GT(seams, 0);
  }
  EXPECT_TRUE(AlignmentMarks(LayOutSheets(100.0, 50.0, 210.0, 297.0, 10.0), SheetTile{}).empty());
}

}  // namespace
}  // namespace vantrel
