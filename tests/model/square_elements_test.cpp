/*
 * Checks the square element against hand-written geometry tables, then drives it with mouse
 * presses. A row's position in a table doubles as its area number, so the layout tests compare
 * built areas, markers and drawn guides index by index. The press tests aim at markers of a built
 * element or at literal coordinates, call PressDesignArea, and judge the outcome by its return
 * value, the fill records and the drawing operations held by the recording surface. Tests that
 * count a press's lines reset the surface after building, because the build draws on the same
 * surface.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "element_test_support.h"

namespace vantrel {
namespace {

using testing::Build;
using testing::BuiltElement;
using testing::OpsOf;
using testing::Rebuild;
using Kind = RecordingSurface::Kind;

// The nine grid points of the square.
constexpr Point kC{0, 0}, kTL{-1, -1}, kTM{0, -1}, kTR{1, -1}, kML{-1, 0}, kMR{1, 0},
    kBL{-1, 1}, kBM{0, 1}, kBR{1, 1};

// One area is the angle formed by the edges start to corner and corner to end; marker is the
// centre of its numbered disc. Coordinates run from -1 to 1 with y growing downwards, so kTL at
// {-1, -1} is the top left.
struct AreaRow {
  Point start, corner, end;
  Point marker;
};
// Direction counts: from is compared with a drawn line's first end and to with its second, so a
// guide drawn backwards fails.
struct Segment {
  Point from, to;
};

// Rows 0 to 3 have their corner at a corner of the square, 4 to 7 at the centre, and 8 to 15 at
// the midpoint of a side. Inserting or reordering rows renumbers the areas, which also breaks the
// marker numbers used by the edge cases further down.
const std::vector<AreaRow> kSidesRows = {
    {kML, kTL, kTM, {-0.9f, -0.9f}}, {kTM, kTR, kMR, {0.9f, -0.9f}},
    {kMR, kBR, kBM, {0.9f, 0.9f}},   {kBM, kBL, kML, {-0.9f, 0.9f}},
    {kML, kC, kTM, {-0.1f, -0.1f}},  {kTM, kC, kMR, {0.1f, -0.1f}},
    {kMR, kC, kBM, {0.1f, 0.1f}},    {kBM, kC, kML, {-0.1f, 0.1f}},
    {kTL, kTM, kC, {-0.1f, -0.9f}},  {kTR, kTM, kC, {0.1f, -0.9f}},
    {kTR, kMR, kC, {0.9f, -0.1f}},   {kBR, kMR, kC, {0.9f, 0.1f}},
    {kBR, kBM, kC, {0.1f, 0.9f}},    {kBL, kBM, kC, {-0.1f, 0.9f}},
    {kBL, kML, kC, {-0.9f, 0.1f}},   {kTL, kML, kC, {-0.9f, -0.1f}},
};

// Rows 0 to 7 turn at a corner of the square, 8 to 11 at the centre. Two markers share each corner
// of the square and sit 0.1 apart on both axes, such as 0 at (-0.8, -0.9) and 7 at (-0.9, -0.8),
// so their hit boxes overlap.
const std::vector<AreaRow> kCornersRows = {
    {kTR, kTL, kC, {-0.8f, -0.9f}}, {kTL, kTR, kC, {0.8f, -0.9f}},
    {kBR, kTR, kC, {0.9f, -0.8f}},  {kTR, kBR, kC, {0.9f, 0.8f}},
    {kBL, kBR, kC, {0.8f, 0.9f}},   {kBR, kBL, kC, {-0.8f, 0.9f}},
    {kTL, kBL, kC, {-0.9f, 0.8f}},  {kBL, kTL, kC, {-0.9f, -0.8f}},
    {kTL, kC, kTR, {0.0f, -0.2f}},  {kTR, kC, kBR, {0.2f, 0.0f}},
    {kBR, kC, kBL, {0.0f, 0.2f}},   {kBL, kC, kTL, {-0.2f, 0.0f}},
};

// Rows 0 to 7 use the same markers as the corner layout but start from side midpoints, and rows 8
// to 15 equal the same rows of the sides layout. Rows 16 to 23 turn at the centre, where
// neighbouring markers can again be 0.1 apart on both axes, as 17 and 18 are.
const std::vector<AreaRow> kAllRows = {
    {kTM, kTL, kC, {-0.8f, -0.9f}}, {kTM, kTR, kC, {0.8f, -0.9f}},
    {kMR, kTR, kC, {0.9f, -0.8f}},  {kMR, kBR, kC, {0.9f, 0.8f}},
    {kBM, kBR, kC, {0.8f, 0.9f}},   {kBM, kBL, kC, {-0.8f, 0.9f}},
    {kML, kBL, kC, {-0.9f, 0.8f}},  {kML, kTL, kC, {-0.9f, -0.8f}},
    {kTL, kTM, kC, {-0.1f, -0.9f}}, {kTR, kTM, kC, {0.1f, -0.9f}},
    {kTR, kMR, kC, {0.9f, -0.1f}},  {kBR, kMR, kC, {0.9f, 0.1f}},
    {kBR, kBM, kC, {0.1f, 0.9f}},   {kBL, kBM, kC, {-0.1f, 0.9f}},
    {kBL, kML, kC, {-0.9f, 0.1f}},  {kTL, kML, kC, {-0.9f, -0.1f}},
    {kTL, kC, kTM, {-0.1f, -0.2f}}, {kTM, kC, kTR, {0.1f, -0.2f}},
    {kTR, kC, kMR, {0.2f, -0.1f}},  {kMR, kC, kBR, {0.2f, 0.1f}},
    {kBR, kC, kBM, {0.1f, 0.2f}},   {kBM, kC, kBL, {-0.1f, 0.2f}},
    {kBL, kC, kML, {-0.2f, 0.1f}},  {kML, kC, kTL, {-0.2f, -0.1f}},
};

const std::vector<Segment> kCentreLines = {{{0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}};
const std::vector<Segment> kDiagonals = {{{-1, -1}, {1, 1}}, {{-1, 1}, {1, -1}}};
// The centre lines followed by the diagonals. The order is part of the expectation, since guides
// are matched by index.
const std::vector<Segment> kAllLines = {
    {{0, -1}, {0, 1}}, {{-1, 0}, {1, 0}}, {{-1, -1}, {1, 1}}, {{-1, 1}, {1, -1}}};

// One element type with its expected tables. The pointers refer to the constants above, which live
// for the whole run; lastArea is the highest area number, one less than the row count.
struct LayoutCase {
  std::string name;
  int type;
  int lastArea;
  const std::vector<AreaRow>* rows;
  const std::vector<Segment>* guides;
};

class SquareLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(SquareLayout, BuildsEveryAreaMarkerAndGuideLineOfItsTable) {
  const LayoutCase& c = GetParam();
  BuiltElement built;
  built.state.BackColor = 0x00FF00;
  // Flipping the top bit of each colour byte turns 0x00FF00 into 0x807F80, so background and
  // outline differ and a mix-up of the two shows. Both are set before Rebuild because the drawing
  // it records is checked for them.
  built.state.OutlineColor = 0x00FF00 ^ 0x808080;
  Rebuild(built, c.type);
  const ElementState& s = built.state;

  ASSERT_EQ(s.LastArea, c.lastArea);
  // The size checks are fatal because the loop below indexes all three containers with the same
  // counter.
  ASSERT_EQ(s.Areas.size(), c.rows->size());
  ASSERT_EQ(s.Markers.size(), c.rows->size());
  for (std::size_t a = 0; a < c.rows->size(); ++a) {
    const AreaRow& want = (*c.rows)[a];
    EXPECT_EQ(s.Areas[a], (AreaShape{want.start, want.corner, want.end})) << "area " << a;
    EXPECT_EQ(s.Markers[a], want.marker) << "marker " << a;
  }

  const auto lines = built.surface.Lines();
  ASSERT_EQ(lines.size(), c.guides->size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Segment& g = (*c.guides)[i];
    EXPECT_NEAR(lines[i].x1, g.from.x, 1e-6) << "guide " << i;
    EXPECT_NEAR(lines[i].y1, g.from.y, 1e-6) << "guide " << i;
    EXPECT_NEAR(lines[i].x2, g.to.x, 1e-6) << "guide " << i;
    EXPECT_NEAR(lines[i].y2, g.to.y, 1e-6) << "guide " << i;
    EXPECT_EQ(lines[i].color, s.OutlineColor);
  }

  // Numbered discs of the background colour, ringed in the outline colour, come last.
  const auto& ops = built.surface.Ops();
  // Each area contributes a circle and then its text, so n areas take up the last 2n operations.
  // With 16 areas, the disc of area 5 is at size - 32 + 10 = size - 22 and its number at size -
  // 21. The ASSERT_GE that follows keeps this unsigned subtraction from wrapping around.
  const std::size_t markerOps = 2 * c.rows->size();
  ASSERT_GE(ops.size(), markerOps);
  for (std::size_t a = 0; a < c.rows->size(); ++a) {
    const auto& disc = ops[ops.size() - markerOps + 2 * a];
    const auto& number = ops[ops.size() - markerOps + 2 * a + 1];
    ASSERT_EQ(disc.kind, Kind::Circle);
    EXPECT_NEAR(disc.x1, (*c.rows)[a].marker.x, 1e-6);
    EXPECT_NEAR(disc.y1, (*c.rows)[a].marker.y, 1e-6);
    EXPECT_TRUE(disc.filled);
    EXPECT_EQ(disc.fillColor, s.BackColor);
    EXPECT_EQ(disc.color, s.OutlineColor);
    ASSERT_EQ(number.kind, Kind::Text);
    // The printed number is the zero-based area index.
    EXPECT_EQ(number.text, std::to_string(a));
    EXPECT_EQ(number.color, s.OutlineColor);
  }
  // The surface must be left with the element's own coordinate system: origin at the top left (-1,
  // -1) and 2 units along both axes.
  EXPECT_EQ(built.surface.ScaleLeft(), -1.0f);
  EXPECT_EQ(built.surface.ScaleTop(), -1.0f);
  EXPECT_EQ(built.surface.ScaleWidth(), 2.0f);
  EXPECT_EQ(built.surface.ScaleHeight(), 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Types, SquareLayout,
    ::testing::Values(LayoutCase{"Type0Sides", 0, 15, &kSidesRows, &kCentreLines},
                      LayoutCase{"Type1Corners", 1, 11, &kCornersRows, &kDiagonals},
                      LayoutCase{"Type2Corners", 2, 11, &kCornersRows, &kDiagonals},
                      LayoutCase{"Type3All", 3, 23, &kAllRows, &kAllLines},
                      LayoutCase{"Type4All", 4, 23, &kAllRows, &kAllLines}),
    [](const auto& info) { return info.param.name; });

// Types 1 and 2, and types 3 and 4, must agree in areas, markers and guide coordinates.
// Coordinates are compared exactly here, as both sides should come from the same calculation.
TEST(SquareElement, HalfAndFullLineTypesOfALayoutBuildTheSameElement) {
  for (const auto& [half, full] : {std::pair{1, 2}, std::pair{3, 4}}) {
    const BuiltElement a = Build(half);
    const BuiltElement b = Build(full);
    EXPECT_EQ(a.state.LastArea, b.state.LastArea);
    EXPECT_EQ(a.state.Areas, b.state.Areas);
    EXPECT_EQ(a.state.Markers, b.state.Markers);
    const auto la = a.surface.Lines();
    const auto lb = b.surface.Lines();
    ASSERT_EQ(la.size(), lb.size());
    for (std::size_t i = 0; i < la.size(); ++i) {
      EXPECT_EQ(la[i].x1, lb[i].x1);
      EXPECT_EQ(la[i].y1, lb[i].y1);
      EXPECT_EQ(la[i].x2, lb[i].x2);
      EXPECT_EQ(la[i].y2, lb[i].y2);
    }
  }
}

// A hit box reaches 0.06 from its marker on both axes, so two boxes are apart as soon as the
// distance on one axis exceeds 0.12. That is why the larger of the two distances is tested. The
// closest markers of this layout, such as 4 and 5, are 0.2 apart.
TEST(SquareElement, NoTwoHitBoxesOfTheSidesLayoutOverlap) {
  const BuiltElement built = Build(0);
  const auto& m = built.state.Markers;
  for (std::size_t a = 0; a < m.size(); ++a)
    for (std::size_t b = a + 1; b < m.size(); ++b)
      EXPECT_GT(std::max(std::abs(m[a].x - m[b].x), std::abs(m[a].y - m[b].y)), 0.12f)
          << a << " and " << b;
}

// --- hit-test edges ---------------------------------------------------------------------

struct EdgeCase {
  std::string name;
  int type;
  int marker;
};

// Works on markers whose hit box touches no other, so a press just outside must fill nothing
// rather than a neighbour.
class SquareHitEdge : public ::testing::TestWithParam<EdgeCase> {
 protected:
  /** Presses once on a freshly built element; returns the filled area or -1. */
  int PressAt(float x, float y) {
    BuiltElement built = Build(GetParam().type);
    // Drops what the build drew, so that the line count and the empty check below see the press
    // alone.
    built.surface.Reset();
    const PressResult r =
        PressDesignArea(built.state, built.surface, MouseButton::Left, x, y, 12);
    for (std::size_t a = 0; a < built.state.AreaFills.size(); ++a)
      if (built.state.AreaFills[a].Filled == kTrue) {
        // Non-fatal checks are needed here, because GoogleTest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_EQ(r, PressResult::Filled);
        // A line count of 12 divides both edges into 12 steps, and joining points 0 to 12 gives 13
        // lines.
        EXPECT_EQ(built.surface.Lines().size(), 13u);
        return static_cast<int>(a);
      }
    EXPECT_EQ(r, PressResult::Nothing);
    EXPECT_TRUE(built.surface.Ops().empty());
    return -1;
  }
};

TEST_P(SquareHitEdge, BoundsComputedInSinglePrecisionAreInclusive) {
  const EdgeCase& c = GetParam();
  const Point m = Build(c.type).state.Markers[static_cast<std::size_t>(c.marker)];
  // The bounds stay in float, with a float 0.06f: the edge is tested to the last bit, and double
  // arithmetic could round to a different value.
  const float left = m.x - 0.06f;
  const float right = m.x + 0.06f;
  const float top = m.y - 0.06f;
  const float bottom = m.y + 0.06f;
  constexpr float kInf = std::numeric_limits<float>::infinity();

  EXPECT_EQ(PressAt(left, m.y), c.marker);
  EXPECT_EQ(PressAt(right, m.y), c.marker);
  EXPECT_EQ(PressAt(m.x, top), c.marker);
  EXPECT_EQ(PressAt(m.x, bottom), c.marker);
  EXPECT_EQ(PressAt(left, top), c.marker);
  EXPECT_EQ(PressAt(right, bottom), c.marker);

  // nextafter gives the adjacent float, the smallest possible step beyond each bound, and that
  // must already miss.
  EXPECT_EQ(PressAt(std::nextafter(left, -kInf), m.y), -1);
  EXPECT_EQ(PressAt(std::nextafter(right, kInf), m.y), -1);
  EXPECT_EQ(PressAt(m.x, std::nextafter(top, -kInf)), -1);
  EXPECT_EQ(PressAt(m.x, std::nextafter(bottom, kInf)), -1);
}

INSTANTIATE_TEST_SUITE_P(IsolatedMarkers, SquareHitEdge,
                         ::testing::Values(EdgeCase{"Sides0", 0, 0}, EdgeCase{"Sides6", 0, 6},
                                           EdgeCase{"Sides13", 0, 13},
                                           EdgeCase{"Corners9", 2, 9},
                                           EdgeCase{"All11", 4, 11}, EdgeCase{"All12", 3, 12}),
                         [](const auto& info) { return info.param.name; });

// Two areas of one type whose hit boxes overlap; lower must be the smaller area number, as it is
// the one expected to win.
struct OverlapCase {
  int type;
  int lower;
  int higher;
};

class SquareOverlap : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(SquareOverlap, APressInTheOverlapFillsTheLowerArea) {
  const OverlapCase& c = GetParam();
  BuiltElement built = Build(c.type);
  const Point a = built.state.Markers[static_cast<std::size_t>(c.lower)];
  const Point b = built.state.Markers[static_cast<std::size_t>(c.higher)];
  // The two boxes really overlap: the markers are within 0.12 on both axes.
  ASSERT_LE(std::abs(a.x - b.x), 0.12f);
  ASSERT_LE(std::abs(a.y - b.y), 0.12f);
  // The midpoint lies in both boxes. For areas 0 and 7 of type 1 it is (-0.85, -0.85), which is
  // 0.05 from either marker on both axes and so inside the 0.06 reach.
  const float x = (a.x + b.x) / 2.0f;
  const float y = (a.y + b.y) / 2.0f;
  EXPECT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Left, x, y, 12),
            PressResult::Filled);
  EXPECT_EQ(built.state.AreaFills[static_cast<std::size_t>(c.lower)].Filled, kTrue);
  EXPECT_EQ(built.state.AreaFills[static_cast<std::size_t>(c.higher)].Filled, kFalse);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SquareOverlap,
    ::testing::Values(OverlapCase{1, 0, 7}, OverlapCase{1, 1, 2}, OverlapCase{2, 3, 4},
                      OverlapCase{2, 5, 6}, OverlapCase{3, 0, 7}, OverlapCase{3, 1, 2},
                      OverlapCase{4, 3, 4}, OverlapCase{4, 5, 6}, OverlapCase{3, 16, 23},
                      OverlapCase{3, 17, 18}, OverlapCase{4, 19, 20}, OverlapCase{4, 21, 22}),
    [](const auto& info) {
      // Gives names such as Type1Areas0And7. The type has to be included, because pair 0 and 7
      // occurs for types 1 and 3 and test names must be unique.
      return "Type" + std::to_string(info.param.type) + "Areas" +
             std::to_string(info.param.lower) + "And" + std::to_string(info.param.higher);
    });

// --- presses ---------------------------------------------------------------------------------

TEST(SquarePress, NearAMarkerFillsItsAreaAndAPressJustOutsideFillsNothing) {
  BuiltElement built = Build(0);
  // Marker 0 is at (-0.9, -0.9), so its box ends at x = -0.84 and this press misses by 0.01. The
  // second press is 0.05 and 0.04 away from the marker and hits.
  EXPECT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Left, -0.83f, -0.9f, 12),
            PressResult::Nothing);
  EXPECT_EQ(std::count_if(built.state.AreaFills.begin(), built.state.AreaFills.end(),
                          [](const AreaFill& f) { return f.Filled == kTrue; }),
            0);
  built.surface.Reset();
  EXPECT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Left, -0.95f, -0.86f, 12),
            PressResult::Filled);
  EXPECT_EQ(built.state.AreaFills[0], (AreaFill{kTrue, built.state.LineColor, 12}));
  const auto lines = built.surface.Lines();
  ASSERT_EQ(lines.size(), 13u);
  // Area 0 runs from (-1, 0) over the corner (-1, -1) to (0, -1): the first line begins at the
  // start point and the last one finishes at the end point.
  EXPECT_NEAR(lines.front().x1, -1.0f, 1e-6);
  EXPECT_NEAR(lines.front().y1, 0.0f, 1e-6);
  EXPECT_NEAR(lines.back().x2, 0.0f, 1e-6);
  EXPECT_NEAR(lines.back().y2, -1.0f, 1e-6);
}

TEST(SquarePress, TheRightButtonOpensTheElementMenuAndFillsNothing) {
  BuiltElement built = Build(2);
  built.surface.Reset();
  const Point m = built.state.Markers[8];
  EXPECT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Right, m.x, m.y, 12),
            PressResult::ShowElementMenu);
  for (const AreaFill& f : built.state.AreaFills) EXPECT_EQ(f, AreaFill{});
  EXPECT_TRUE(built.surface.Ops().empty());
  // The middle button on the same point does fill, which shows that the button, not the position,
  // kept the right press from filling.
  EXPECT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Middle, m.x, m.y, 12),
            PressResult::Filled);
  EXPECT_EQ(built.state.AreaFills[8].Filled, kTrue);
}

TEST(SquareClear, RebuildDiscardsTheFillsAndKeepsTheSettings) {
  BuiltElement built = Build(4);
  ElementState& s = built.state;
  // These settings are changed before the rebuild so that the checks afterwards can tell a kept
  // value from one set anew.
  s.LineColor = 0x0000FF;
  s.BackColor = 0x336699;
  s.OutlineColor = 0x336699 ^ 0x808080;
  s.PatternRows = 3;
  s.PatternCols = 7;
  s.PatternCells[2][5] = kTrue;
  s.ColorPrint = kFalse;
  for (const int area : {5, 17}) {
    const Point m = s.Markers[static_cast<std::size_t>(area)];
    ASSERT_EQ(PressDesignArea(s, built.surface, MouseButton::Left, m.x, m.y, 20),
              PressResult::Filled);
  }
  // A filled area moves to the end of the drawing order. Untouched, the last entry would be 23, so
  // this confirms that the rebuild has an order to restore.
  ASSERT_EQ(s.DrawOrder.back(), 17);
  const auto cells = s.PatternCells;

  Rebuild(built, 4);
  ASSERT_EQ(s.AreaFills.size(), 24u);
  for (std::size_t a = 0; a < 24; ++a) {
    EXPECT_EQ(s.AreaFills[a], AreaFill{}) << a;
    // The drawing order is back to area numbers counting up from 0.
    EXPECT_EQ(s.DrawOrder[a], static_cast<std::int16_t>(a));
  }
  EXPECT_EQ(s.LineColor, 0x0000FFu);
  EXPECT_EQ(s.BackColor, 0x336699u);
  EXPECT_EQ(s.OutlineColor, 0x336699u ^ 0x808080u);
  EXPECT_EQ(s.PatternRows, 3);
  EXPECT_EQ(s.PatternCols, 7);
  EXPECT_EQ(s.PatternCells, cells);
  EXPECT_EQ(s.ColorPrint, kFalse);
  EXPECT_EQ(s.ElementType, 4);

  // The bare element again: cleared in the background colour, four guide lines, 24 markers.
  const auto& ops = built.surface.Ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().kind, Kind::Clear);
  EXPECT_EQ(ops.front().color, 0x336699u);
  // The two presses drew lines on this surface too, so a count of 4 also requires the rebuild to
  // start the recording afresh.
  EXPECT_EQ(built.surface.Lines().size(), 4u);
  EXPECT_EQ(OpsOf(built.surface, Kind::Circle).size(), 24u);

  RecordingSurface display;
  display.SetScale(-1, -1, 2, 2);
  ReplayFills(s, display, ColorMode::Recorded);
  EXPECT_TRUE(display.Ops().empty());
}

}  // namespace
}  // namespace vantrel
