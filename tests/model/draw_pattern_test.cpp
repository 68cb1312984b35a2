#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "pattern_test_support.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

constexpr double kPx = 0.01;  // device pixels
constexpr float kHexHalfWidth = 0.8660254f;

struct Segment {
  double x1, y1, x2, y2;
};

// An element of one filled area with four lines, on a pattern of `cols` x `rows`.
ElementState OneAreaElement(int type, int cols, int rows, const AreaShape& area,
                            const std::vector<std::pair<int, int>>& deselected) {
  ElementState state = PatternState(type, cols, rows, deselected);
  state.LastArea = 0;
  state.Areas = {area};
  ResetFills(state);
  state.AreaFills[0] = {kTrue, 0x0000FF, 4};
  return state;
}

void ExpectSegment(const RecordingSurface::Op& op, const Segment& want) {
  EXPECT_NEAR(op.dx1, want.x1, kPx);
  EXPECT_NEAR(op.dy1, want.y1, kPx);
  EXPECT_NEAR(op.dx2, want.x2, kPx);
  EXPECT_NEAR(op.dy2, want.y2, kPx);
}

struct DrawCase {
  std::string name;
  int type;
  double widthPx, heightPx;  // at 96 pixels per inch: 15 twips a pixel
  int cols, rows;
  std::vector<std::pair<int, int>> deselected;
  AreaShape area;
  // The first line (edge 1) of the family in every drawn cell, in drawing order.
  std::vector<Segment> firstLines;
};
void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class DrawPatternTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawPatternTest, PutsEveryCellsLinesWhereItsScaleSays) {
  const DrawCase& c = GetParam();
  ElementState state = OneAreaElement(c.type, c.cols, c.rows, c.area, c.deselected);
  RecordingSurface surface(c.widthPx, c.heightPx);
  DrawPattern(state, surface, false, ColorMode::Recorded);
  // Only the lines: no background, guide lines or markers.
  ASSERT_EQ(surface.Ops().size(), 5 * c.firstLines.size());
  const auto lines = surface.Lines();
  ASSERT_EQ(lines.size(), surface.Ops().size());
  for (std::size_t i = 0; i < c.firstLines.size(); ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    ExpectSegment(lines[5 * i], c.firstLines[i]);
  }
  for (const auto& op : lines) EXPECT_EQ(op.color, 0x0000FFu);
}

INSTANTIATE_TEST_SUITE_P(
    Families, DrawPatternTest,
    ::testing::Values(
        // 9600 x 7200 twips, 2 x 2, the top-right cell deselected: cells (1,1), (2,1), (2,2).
        DrawCase{"SquareGridSkipsTheDeselectedCell",
                 0, 640, 480, 2, 2, {{1, 2}},
                 {{-1, 0}, {-1, -1}, {0, -1}},
                 {{81.7866, 121.1881, 81.7866, 2.3762},
                  {81.7866, 358.8119, 81.7866, 240.0},
                  {320.0, 358.8119, 320.0, 240.0}}},
        // The 8 x 10.5 inch page, one column of two: edge 1 is the hexagon's right side,
        // and in the shifted second row it ends on the page's right edge.
        DrawCase{"HexagonOfTheSecondRowEndsAtThePageEdge",
                 6, 768, 1008, 1, 2, {},
                 {{kHexHalfWidth, -0.5f}, {kHexHalfWidth, 0.5f}, {0, 1}},
                 {{534.1513, 148.0678, 534.1513, 432.8136},
                  {768.0, 575.1864, 768.0, 859.9322}}},
        // One pentagon in the middle, whatever the grid holds: its centre at (320, 240).
        DrawCase{"PentagonIgnoresTheGrid",
                 13, 640, 480, 4, 4, {{1, 1}, {1, 2}, {2, 1}, {4, 4}},
                 {{0, -1}, {0, 0}, {0.9510565f, -0.309017f}},
                 {{320.0, 4.7059, 320.0, 240.0}}}),
    [](const auto& info) { return info.param.name; });

TEST(DrawPattern, ReturnsTheFitAndDrawsNothingWithoutSelectedCells) {
  ElementState state = OneAreaElement(0, 2, 2, {{-1, 0}, {-1, -1}, {0, -1}},
                                      {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
  const ElementState before = state;
  RecordingSurface surface(640, 480);
  const TilingPlan plan = DrawPattern(state, surface, false, ColorMode::Recorded);
  EXPECT_TRUE(surface.Ops().empty());
  EXPECT_TRUE(plan.Cells.empty());
  EXPECT_NEAR(plan.Fit.ScaleX, 4.0f / 3, 1e-6);
  EXPECT_EQ(plan.Fit.ScaleY, 1.0f);
  EXPECT_NEAR(plan.Fit.OffsetX, 2.0f / 3, 1e-6);
  EXPECT_EQ(state, before) << "the fit is the plan's, not the state's";
}

TEST(DrawPattern, BlackModeDrawsEveryLineBlack) {
  ElementState state = OneAreaElement(8, 3, 3, {{0, -1}, {0, 0}, {1, 0}}, {});
  RecordingSurface surface(640, 480);
  DrawPattern(state, surface, false, ColorMode::Black);
  ASSERT_EQ(surface.Lines().size(), 9u * 5u);
  for (const auto& op : surface.Lines()) EXPECT_EQ(op.color, kBlack);
  EXPECT_EQ(state.AreaFills[0].Color, 0x0000FFu);
}

TEST(DrawPattern, StretchMakesOneSquareFillTheWholeSurface) {
  ElementState square = OneAreaElement(0, 1, 1, {{-1, 0}, {-1, -1}, {0, -1}}, {});
  RecordingSurface s(640, 480);
  DrawPattern(square, s, true, ColorMode::Recorded);
  // Edge 2 of area 0 runs from the left side to the middle: half the surface's width.
  const auto lines = s.Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NEAR(lines[4].dx2 - lines[4].dx1, 640 * 1.0 / 2.04, kPx);
  EXPECT_NEAR(lines[0].dy1 - lines[0].dy2, 480 * 1.0 / 2.04, kPx);
}

TEST(DrawPattern, CircleDrawsItsChordsIntoTheCircleTile) {
  ElementState state;
  state.ElementType = kCircleType;
  state.PatternCols = 4;
  state.PatternRows = 4;
  state.PatternCells[1][1] = kTrue;
  state.Markers = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  state.LastArea = 1;
  ResetFills(state);
  state.AreaFills[0] = {kTrue, 0x00FF00, 4};
  RecordingSurface surface(640, 480);
  DrawPattern(state, surface, false, ColorMode::Recorded);
  // Cell (1, 1) of a 4 x 4 circle pattern on 9600 x 7200 twips: the circle spans
  // 1198 to 2994 twips across and touches the top edge.
  const std::vector<Segment> want = {{139.7380, 0.0, 199.6257, 59.8504},
                                     {199.6257, 59.8504, 139.7380, 119.7007},
                                     {139.7380, 119.7007, 79.8503, 59.8504},
                                     {79.8503, 59.8504, 139.7380, 0.0}};
  const auto lines = surface.Lines();
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("chord " + std::to_string(i));
    ExpectSegment(lines[i], want[i]);
    EXPECT_EQ(lines[i].color, 0x00FF00u);
  }
}

}  // namespace
}  // namespace vantrel
