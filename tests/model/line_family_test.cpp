/*
 * Checks how a family of lines is laid out between two edges of an area, how batches of lines
 * reach a surface, and how fills are recorded and replayed. The geometry tests draw on a recording
 * surface and compare the ends in user coordinates, while the batch test compares device
 * coordinates. The fill tests share a five-area state: RecordFill stores colour and count and
 * moves the area to the end of the drawing order, and ReplayFills then draws the filled areas in
 * that order without changing the state.
 */
#include "model/editor/line_family.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "model/recording_surface.h"
#include "model/raster/cell_surface.h"
#include "model/raster/line_raster.h"

namespace vantrel {
namespace {

using Segment = std::tuple<float, float, float, float>;

// Takes the ends as they were before scaling (x1, y1), not the device ends (dx1, dy1), so expected
// values can be written in the area's own units.
std::vector<Segment> Drawn(const RecordingSurface& surface) {
  std::vector<Segment> out;
  for (const auto& op : surface.Lines()) out.emplace_back(op.x1, op.y1, op.x2, op.y2);
  return out;
}

// A 200 x 200 pixel surface that shows -1 .. 1 on both axes, as the square design area does.
RecordingSurface SquareSurface() {
  RecordingSurface s(200, 200);
  // The last two arguments are extents, not the far corner: -1 + 2 = 1 on each axis, at 100 pixels
  // per unit.
  s.SetScale(-1, -1, 2, 2);
  return s;
}

// Edge 1 runs from the first point to the middle one, the corner, and edge 2 from the corner to
// the last point.
const AreaShape kArea0{{-1, 0}, {-1, -1}, {0, -1}};

void ExpectSegments(const std::vector<Segment>& got, const std::vector<Segment>& want) {
  // A failed ASSERT leaves only this helper, not the calling test; it keeps the loop from indexing
  // past the end of a short result.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(std::get<0>(got[i]), std::get<0>(want[i]), 1e-6) << "line " << i;
    EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(want[i]), 1e-6) << "line " << i;
    EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1e-6) << "line " << i;
    EXPECT_NEAR(std::get<3>(got[i]), std::get<3>(want[i]), 1e-6) << "line " << i;
  }
}

TEST(LineFamily, FullFamilyJoinsEvenStepsOfBothEdgesInOrder) {
  RecordingSurface s = SquareSurface();
  DrawLineFamily(s, kArea0, 4, 0x000080, false);
  ExpectSegments(Drawn(s), {{-1, 0, -1, -1},
                            {-1, -0.25f, -0.75f, -1},
                            {-1, -0.5f, -0.5f, -1},
                            {-1, -0.75f, -0.25f, -1},
                            {-1, -1, 0, -1}});
  for (const auto& op : s.Lines()) EXPECT_EQ(op.color, 0x000080u);
}

// Edge 1 is used from its middle to the corner and edge 2 from the corner to its middle. Line i
// starts at 0.5 + i/8 along edge 1 and ends at i/8 along edge 2: for i = 1, (-1, -0.625) to
// (-0.875, -1).
TEST(LineFamily, HalfFamilyUsesTheHalvesNextToTheCorner) {
  RecordingSurface s = SquareSurface();
  DrawLineFamily(s, kArea0, 4, 0, true);
  ExpectSegments(Drawn(s), {{-1, -0.5f, -1, -1},
                            {-1, -0.625f, -0.875f, -1},
                            {-1, -0.75f, -0.75f, -1},
                            {-1, -0.875f, -0.625f, -1},
                            {-1, -1, -0.5f, -1}});
}

TEST(LineFamily, TwelveLinesGiveThirteenWithTheEdgesFirstAndLast) {
  RecordingSurface s = SquareSurface();
  DrawLineFamily(s, kArea0, 12, 0, false);
  const auto got = Drawn(s);
  ASSERT_EQ(got.size(), 13u);
  ExpectSegments({got[0], got[6], got[12]},
                 {{-1, 0, -1, -1}, {-1, -0.5f, -0.5f, -1}, {-1, -1, 0, -1}});
}

// Line families reach the device in batches; each line of a batch must land
// exactly where a Line call of its own puts it, bit for bit, on any scale.
TEST(SurfaceLines, ABatchMapsEachLineExactlyAsLineDoes) {
  struct Scale {
    double Width, Height;
    float Left, Top, ScaleWidth, ScaleHeight;
  };
  // The extents are uneven on purpose, so that rounding shows if the two paths compute
  // differently; the second scale also has a negative height, which turns the vertical axis over.
  const Scale scales[] = {{1919, 1079, -1.0173f, -1.1f, 2.0346f, 2.2f},
                          {3840, 2160, -11.37f, 0.3f, 22.71f, -2.9f},
                          {333, 777, 0.1f, 0.1f, 0.3f, 0.7f}};
  // A fixed seed repeats the same ends on each run, so a failure can be reproduced.
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> user(-3.0f, 3.0f);
  for (const Scale& sc : scales)
    for (const std::size_t count : {std::size_t{1}, std::size_t{63}, Surface::kLineBatch}) {
      // Each line takes four floats in a row: x1, y1, x2, y2.
      std::vector<float> ends(4 * count);
      for (float& e : ends) e = user(rng);
      RecordingSurface batched(sc.Width, sc.Height), single(sc.Width, sc.Height);
      batched.SetScale(sc.Left, sc.Top, sc.ScaleWidth, sc.ScaleHeight);
      single.SetScale(sc.Left, sc.Top, sc.ScaleWidth, sc.ScaleHeight);
      batched.LineBatch(ends.data(), count, 0x123456);
      for (std::size_t i = 0; i < count; ++i)
        single.Line(ends[4 * i], ends[4 * i + 1], ends[4 * i + 2], ends[4 * i + 3], 0x123456);
      const auto got = batched.Lines();
      const auto want = single.Lines();
      ASSERT_EQ(got.size(), count);
      for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << sc.Width << "x" << sc.Height << ", line " << i << " of " << count);
        // Exact equality, not EXPECT_NEAR: a difference in the last bit is already a failure.
        EXPECT_EQ(got[i].dx1, want[i].dx1);
        EXPECT_EQ(got[i].dy1, want[i].dy1);
        EXPECT_EQ(got[i].dx2, want[i].dx2);
        EXPECT_EQ(got[i].dy2, want[i].dy2);
        EXPECT_EQ(got[i].color, 0x123456u);
      }
    }
}

// A family longer than a batch comes out whole and in order.
TEST(LineFamily, AFamilyLongerThanABatchKeepsEveryLineInOrder) {
  RecordingSurface s = SquareSurface();
  DrawLineFamily(s, kArea0, 200, 0, false);
  const auto got = Drawn(s);
  ASSERT_EQ(got.size(), 201u);
  // The indexes 63 to 65 and 128 lie around multiples of 64. A line lost or repeated between
  // batches would shift the ones after it, and these positions would no longer match i/200.
  ExpectSegments({got[0], got[63], got[64], got[65], got[128], got[200]},
                 {{-1, 0, -1, -1},
                  {-1, -63 / 200.0f, -1 + 63 / 200.0f, -1},
                  {-1, -64 / 200.0f, -1 + 64 / 200.0f, -1},
                  {-1, -65 / 200.0f, -1 + 65 / 200.0f, -1},
                  {-1, -128 / 200.0f, -1 + 128 / 200.0f, -1},
                  {-1, -1, 0, -1}});
}

// A raster cell that watches its lines one by one (as the PNG export's cell counts
// them for its progress and its cancel) sees every line of a family, batches or not.
TEST(LineFamily, ACellThatWatchesItsLinesSeesEveryOne) {
  class WatchingCell : public RasterCellSurface {
   public:
    using RasterCellSurface::RasterCellSurface;
    int Seen = 0;

   protected:
    // Counts the line and then hands it to the base class; without that call nothing would reach
    // the raster and the pixel check at the end would fail.
    void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
      ++Seen;
      RasterCellSurface::DeviceLine(x1, y1, x2, y2, c);
    }
  };
  const RecordingSurface picture(200, 200);
  LineRaster raster(200, 200);
  int seen = 0;
  raster.DrawGroups(
      1,
      [&](std::size_t, LineRaster::LineSink& sink) {
        WatchingCell cell(picture, sink);
        cell.SetScale(-1, -1, 2, 2);
        DrawLineFamily(cell, kArea0, 150, 0xFFFFFF, false);
        // The cell lives only inside the callback, so its count is copied out before it is
        // destroyed.
        seen = cell.Seen;
      },
      1);
  EXPECT_EQ(seen, 151);
  int inked = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) inked += raster.Pixel(x, y) != 0xFF000000u;
  // A right count alone would not show that lines were drawn, so pixels that differ from opaque
  // black are counted too.
  EXPECT_GT(inked, 1000) << "the lines reached the raster";
}

class FillsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    state.LastArea = 4;
    state.Areas.assign(5, kArea0);
    // Each area gets its own end point, x = 0 for area 0 up to 0.4 for area 4, so a drawn line
    // reveals which area it belongs to.
    for (int i = 0; i < 5; ++i) state.Areas[i].End.x = static_cast<float>(i) / 10.0f;
    // The reset comes after the areas are set up and leaves the order 0, 1, 2, 3, 4 with no area
    // filled.
    ResetFills(state);
  }
  std::vector<std::int16_t> Order() const { return state.DrawOrder; }
  ElementState state;
};

// A filled area is taken out of its place and appended, so the order keeps each area exactly once
// and the latest fill is drawn on top.
TEST_F(FillsFixture, RecordFillMovesTheAreaLastAndKeepsARefilledLastAreaInPlace) {
  RecordFill(state, 2, 12);
  EXPECT_EQ(Order(), (std::vector<std::int16_t>{0, 1, 3, 4, 2}));
  RecordFill(state, 2, 12);
  EXPECT_EQ(Order(), (std::vector<std::int16_t>{0, 1, 3, 4, 2}));
  RecordFill(state, 0, 12);
  EXPECT_EQ(Order(), (std::vector<std::int16_t>{1, 3, 4, 2, 0}));
}

// After fills of 1, 3 and 1 again the order is 0, 2, 4, 3, 1. The replay skips the unfilled 0, 2
// and 4, and the first fill of area 1, with 6 lines, leaves no trace.
TEST_F(FillsFixture, RefillOverwritesTheRecordAndReplayDrawsItOnceInTheNewColourAndCount) {
  state.LineColor = 0x0000FF;
  RecordFill(state, 1, 6);
  state.LineColor = 0x00FF00;
  RecordFill(state, 3, 5);
  state.LineColor = 0xFF0000;
  RecordFill(state, 1, 4);
  EXPECT_EQ(state.AreaFills[1], (AreaFill{kTrue, 0xFF0000, 4}));
  // Recording a fill also makes its line count the state's current one.
  EXPECT_EQ(state.LineCount, 4);

  RecordingSurface s = SquareSurface();
  // This colour and area 4 belong to no recorded fill, so a replay that left its own values behind
  // would be noticed.
  state.LineColor = 0x123456;
  state.CurrentArea = state.Areas[4];  // as the user's last click left it
  const ElementState before = state;
  ReplayFills(state, s, ColorMode::Recorded);
  const auto lines = s.Lines();
  ASSERT_EQ(lines.size(), 6u + 5u);  // area 3 (5 lines + 1), then area 1 (4 + 1), on top
  EXPECT_EQ(lines.front().color, 0x00FF00u);
  EXPECT_EQ(lines.back().color, 0xFF0000u);
  // Area 1 ends at x = 0.1 and area 3 at 0.3, so the last line's end tells which was drawn last.
  EXPECT_NEAR(lines.back().x2, state.Areas[1].End.x, 1e-6) << "the last family is area 1's";
  EXPECT_EQ(state.LineColor, 0x123456u) << "a replay keeps the user's line colour";
  EXPECT_EQ(state.CurrentArea, state.Areas[4]) << "a replay keeps the user's current area";
  EXPECT_EQ(state, before);
}

TEST_F(FillsFixture, BlackReplayDrawsEveryLineBlackAndChangesNoRecord) {
  state.LineColor = 0x0000FF;
  RecordFill(state, 0, 4);
  RecordFill(state, 4, 4);
  const auto before = state.AreaFills;
  RecordingSurface s = SquareSurface();
  ReplayFills(state, s, ColorMode::Black);
  // Two fills of 4 give five lines each.
  ASSERT_EQ(s.Lines().size(), 10u);
  for (const auto& op : s.Lines()) EXPECT_EQ(op.color, kBlack);
  EXPECT_EQ(state.AreaFills, before);
}

TEST_F(FillsFixture, ReplayOfAnUnfilledElementDrawsNothingAndResetClearsEveryRecord) {
  RecordingSurface s = SquareSurface();
  ReplayFills(state, s, ColorMode::Recorded);
  EXPECT_TRUE(s.Ops().empty());
  // This fill moves area 3 to the end, so the reset has both a record to clear and an order to
  // restore.
  RecordFill(state, 3, 9);
  ResetFills(state);
  for (const auto& f : state.AreaFills) EXPECT_EQ(f, AreaFill{});
  EXPECT_EQ(Order(), (std::vector<std::int16_t>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace vantrel
