/*
 * Checks how a surface measured in twips is divided among the elements of a pattern. A test builds
 * a state with PatternState, passes it with the surface's size and the stretch flag to PlanTiling,
 * and reads back the fit (two scales, two offsets) and the coordinate system of the cells. A
 * cell's system spans the full surface, so a unit x lies at (x - Left) * pw / Width twips, and the
 * tests about edges rest on that. In the cases here types 0 to 4 are squares, 5 is the circle, 6
 * to 12 are hexagons and 13 to 19 pentagons.
 */
#include "model/pattern/tiling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/editor/element_types.h"
#include "model/pattern/fit.h"
#include "pattern_test_support.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

constexpr double kScreenW = 9600;  // twips
constexpr double kScreenH = 7200;
constexpr double kPageW = 11520;  // 8 x 10.5 inches
constexpr double kPageH = 15120;


// Rows and columns count from 1. The result points into plan.Cells, so the plan must outlive it
// unchanged; a cell the plan left out, such as a deselected one, gives nullptr.
const CellPlacement* FindCell(const TilingPlan& plan, int row, int col) {
  for (const CellPlacement& cell : plan.Cells)
    if (cell.Row == row && cell.Col == col) return &cell;
  return nullptr;
}

// --- the worked examples ------------------------------------------------------------

struct CellExpect {
  // The figures are in the elements' own units, in which a cell of the square or circle grid is 2
  // wide and 2 high.
  int row, col;
  float left, top, width, height;
};

// One surface and grid with the fit and cells to expect. The tolerance stands last and has a
// default, so a table entry may leave it out; an entry that gives 0 asks for exact equality.
struct ExampleCase {
  std::string name;
  double pw, ph;
  int type, cols, rows;
  bool stretch;
  // For squares and the circle an offset is (scale - 1) times the count of columns or rows: a
  // ScaleX of 1.33333 over 4 columns gives an OffsetX of 1.33333.
  float scaleX, scaleY, offsetX, offsetY;
  std::vector<CellExpect> cells;
  // The printed figures carry four or five decimals.
  double tolerance = 1e-4;
};
// googletest finds this through the argument's namespace, so it has to stay beside the struct;
// failures then show the case's name instead of raw bytes.
void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.name; }

class TilingExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(TilingExample, GivesThePrintedFitAndCellSystems) {
  const ExampleCase& e = GetParam();
  const ElementState state = PatternState(e.type, e.cols, e.rows);
  const TilingPlan plan = PlanTiling(state, e.pw, e.ph, e.stretch);
  EXPECT_NEAR(plan.Fit.ScaleX, e.scaleX, e.tolerance);
  EXPECT_NEAR(plan.Fit.ScaleY, e.scaleY, e.tolerance);
  EXPECT_NEAR(plan.Fit.OffsetX, e.offsetX, e.tolerance);
  EXPECT_NEAR(plan.Fit.OffsetY, e.offsetY, e.tolerance);
  for (const CellExpect& want : e.cells) {
    SCOPED_TRACE("cell " + std::to_string(want.row) + "," + std::to_string(want.col));
    const CellPlacement* got = FindCell(plan, want.row, want.col);
    // Leaves the test if the cell is missing, because the lines below dereference the pointer.
    ASSERT_NE(got, nullptr);
    EXPECT_NEAR(got->Scale.Left, want.left, e.tolerance);
    EXPECT_NEAR(got->Scale.Top, want.top, e.tolerance);
    EXPECT_NEAR(got->Scale.Width, want.width, e.tolerance);
    EXPECT_NEAR(got->Scale.Height, want.height, e.tolerance);
  }
}

// Four columns of 1.73205 plus 1 for the overhang make 7.9282 units; times ScaleX 1.11193, plus a
// margin of 0.04, that is 8.8556.
constexpr float kHexW44 = 8.8556f;
// The same 7.9282 + 0.04 with a ScaleX of 1, since on the page the height has the room to spare.
constexpr float kPageHexW44 = 7.96820f;
// Four rows of 1.5 plus 0.5 make 6.5 units; times ScaleY 1.57383, plus 0.04, that is about
// 10.2699.
constexpr float kPageHexH44 = 10.26993f;

// In Square4x4 cell 1,1 has Left -1.02 - 1.33333 = -2.3533 and Width 1.33333 * 4 * 2 + 0.04 =
// 10.7067. A further column or row takes 2 off, so the stretched cell 2,3 starts at -1.02 - 2 * 2
// = -5.02. The circle has -1 and 0.02 in place of -1.02 and 0.04. Hexagon rows are 1.5 apart and
// even rows stand half a column further right: cell 2,1 has Left -1.3879 - 0.8660 = -2.2539.
INSTANTIATE_TEST_SUITE_P(
    Screen, TilingExample,
    ::testing::Values(
        ExampleCase{"Square4x4",
                    kScreenW, kScreenH, 0, 4, 4, false, 1.33333f, 1, 1.33333f, 0,
                    {{1, 1, -2.3533f, -1.02f, 10.7067f, 8.04f}}},
        ExampleCase{"Square4x4Stretched",
                    kScreenW, kScreenH, 4, 4, 4, true, 1, 1, 0, 0,
                    {{2, 3, -5.02f, -3.02f, 8.04f, 8.04f}}},
        ExampleCase{"SquareCells",
                    7200, 7200, 0, 4, 4, false, 1, 1, 0, 0,
                    {{1, 1, -1.02f, -1.02f, 8.04f, 8.04f}, {4, 4, -7.02f, -7.02f, 8.04f, 8.04f}}},
        ExampleCase{"SquareCellsStretched",
                    7200, 7200, 2, 4, 4, true, 1, 1, 0, 0,
                    {{1, 1, -1.02f, -1.02f, 8.04f, 8.04f}}},
        ExampleCase{"Circle4x4",
                    kScreenW, kScreenH, 5, 4, 4, false, 1.33333f, 1, 1.33333f, 0,
                    {{1, 1, -2.3333f, -1.0f, 10.6867f, 8.02f}}},
        ExampleCase{"Circle5x2Stretched",
                    kScreenW, kScreenH, 5, 5, 2, true, 1, 1, 0, 0,
                    {{2, 5, -9.0f, -3.0f, 10.02f, 4.02f}}},
        ExampleCase{"Hexagon4x4",
                    kScreenW, kScreenH, 6, 4, 4, false, 1.11193f, 1, 0.50186f, 0,
                    {{1, 1, -1.3879f, -1.02f, kHexW44, 6.54f},
                     {2, 1, -2.2539f, -2.52f, kHexW44, 6.54f},
                     {2, 4, -7.4501f, -2.52f, kHexW44, 6.54f}}},
        ExampleCase{"Hexagon3x1",
                    kScreenW, kScreenH, 6, 3, 1, false, 1, 1.94856f, 0, 0.94856f,
                    {{1, 1, -0.886f, -1.9686f, 5.2362f, 3.9371f},
                     {1, 2, -2.6181f, -1.9686f, 5.2362f, 3.9371f},
                     {1, 3, -4.3501f, -1.9686f, 5.2362f, 3.9371f}}},
        // The pentagon ignores the grid; its offsets follow W and H all the same.
        ExampleCase{"Pentagon",
                    kScreenW, kScreenH, 13, 3, 2, false, 1.40195f, 1, 1.20585f, 0,
                    {{1, 1, -1.3533f, -1.02f, 2.7067f, 2.04f}}}),
    [](const auto& info) { return info.param.name; });

// Here the spare room is vertical: 15120 / 11520 = 1.3125 is the square's ScaleY, and 0.3125 * 4 =
// 1.25 its OffsetY. Hexagon4x4 loses a quarter, 0.57383 * 4 - 0.25 being about 2.0453, while the
// single row of Hexagon3x1 keeps its 2.40998 whole. A single row has no overhang either, so its
// Width is 3 * 1.73205 + 0.04. The pentagon's Top is minus half its Height; OffsetY does not enter
// into it.
INSTANTIATE_TEST_SUITE_P(
    Page, TilingExample,
    ::testing::Values(
        ExampleCase{"Square4x4",
                    kPageW, kPageH, 0, 4, 4, false, 1, 1.3125f, 0, 1.25f,
                    {{1, 1, -1.02f, -2.27f, 8.04f, 10.54f}}},
        ExampleCase{"Square4x4Stretched",
                    kPageW, kPageH, 3, 4, 4, true, 1, 1, 0, 0,
                    {{2, 3, -5.02f, -3.02f, 8.04f, 8.04f}}},
        ExampleCase{"Circle4x4",
                    kPageW, kPageH, 5, 4, 4, false, 1, 1.3125f, 0, 1.25f,
                    {{1, 1, -1.0f, -2.25f, 8.02f, 10.52f}}},
        ExampleCase{"Circle5x2Stretched",
                    kPageW, kPageH, 5, 5, 2, true, 1, 1, 0, 0,
                    {{2, 5, -9.0f, -3.0f, 10.02f, 4.02f}}},
        ExampleCase{"Hexagon4x4",
                    kPageW, kPageH, 7, 4, 4, false, 1, 1.57383f, 0, 2.04534f,
                    {{1, 1, -0.88603f, -3.06534f, kPageHexW44, kPageHexH44},
                     {2, 1, -1.75205f, -4.56534f, kPageHexW44, kPageHexH44},
                     {2, 4, -6.94820f, -4.56534f, kPageHexW44, kPageHexH44}}},
        ExampleCase{"Hexagon3x1",
                    kPageW, kPageH, 6, 3, 1, false, 1, 3.40998f, 0, 2.40998f,
                    {{1, 1, -0.88603f, -3.42998f, 5.23615f, 6.85995f},
                     {1, 3, -4.35013f, -3.42998f, 5.23615f, 6.85995f}}},
        ExampleCase{"Pentagon",
                    kPageW, kPageH, 19, 4, 4, false, 1, 1.24826f, 0, 0.99305f,
                    {{1, 1, -0.97106f, -1.26826f, 1.94211f, 2.53652f}}}),
    [](const auto& info) { return info.param.name; });

// Exact to the last bit: the sizes and scales are singles, the arithmetic between them double.
constexpr double kA4At1200DpiW = 9921 * 1.2;  // twips
// At 1200 dots per inch a dot is 1440 / 1200 = 1.2 twips, so the page is 9921 x 14031 dots.
constexpr double kA4At1200DpiH = 14031 * 1.2;
// These cases set the tolerance to 0, so a change in where a value is rounded to single fails here
// even when the looser tables still pass.
INSTANTIATE_TEST_SUITE_P(
    Precision, TilingExample,
    ::testing::Values(
        // The page's size is read as single twips (11905.2002 x 16837.1992) before dividing.
        ExampleCase{"SquareOnA4At1200DpiReadsThePageAsSingles",
                    kA4At1200DpiW, kA4At1200DpiH, 0, 3, 3, false, 1, 1.41427267f, 0, 1.242818f,
                    {{1, 1, -1.01999998f, -2.2628181f, 6.03999996f, 8.52563572f},
                     {3, 2, -3.01999998f, -6.26281786f, 6.03999996f, 8.52563572f}},
                    0},
        // ScaleX * W * 2 in double: rounding ScaleX * W to single first gives 10.6866674.
        ExampleCase{"CircleWidthIn64Bit",
                    kScreenW, kScreenH, 5, 3, 4, false, 1.77777779f, 1, 2.33333349f, 0,
                    {{1, 1, -3.33333349f, -1, 10.6866665f, 8.02000046f}},
                    0},
        // ScaleY * H * 2 in double: rounding ScaleY * H to single first gives 10.5200005.
        ExampleCase{"CircleHeightIn64Bit",
                    kScreenW, kScreenH, 5, 7, 5, false, 1, 1.04999995f, 0, 0.249999762f,
                    {{5, 7, -13, -9.25f, 14.0200005f, 10.5199995f}},
                    0}),
    [](const auto& info) { return info.param.name; });

TEST(CircleTile, CircleOfTheFirstCellTouchesTheTopEdge) {
  const ElementState state = PatternState(kCircleType, 4, 4);
  const TilingPlan plan = PlanTiling(state, kScreenW, kScreenH, false);
  const CellPlacement* cell = FindCell(plan, 1, 1);
  ASSERT_NE(cell, nullptr);
  const UserScale& s = cell->Scale;
  // Turns a position in the cell's units into twips on the surface, the way the cell's system maps
  // it.
  auto twipsX = [&](double x) { return (x - s.Left) * kScreenW / s.Width; };
  auto twipsY = [&](double y) { return (y - s.Top) * kScreenH / s.Height; };
  // Left is -2.3333 and Width 10.6867, so x = -1 lands at 1.3333 * 9600 / 10.6867, about 1198
  // twips.
  EXPECT_NEAR(twipsX(-1), 1198, 0.5);
  EXPECT_NEAR(twipsX(1), 2994, 0.5);
  // Top is -1 because the fit has no offset down, which puts y = -1 exactly on the edge. The lower
  // side follows at 2 * 7200 / 8.02, about 1795.5.
  EXPECT_NEAR(twipsY(-1), 0, 0.5);
  EXPECT_NEAR(twipsY(1), 1796, 0.5);
}

TEST(CircleTile, SurfaceFormTakesTheSameSystem) {
  // 1920 x 3600 is the share of one cell when 9600 x 7200 twips are split into 5 columns and 2
  // rows.
  const FitValues fit = FitScale(1920, 3600, 5, 2, kCircleType, false);
  RecordingSurface surface(640, 480);
  SetCircleTile(surface, fit, 5, 2, 2, 4);
  const UserScale want = SetCircleTile(fit, 5, 2, 2, 4);
  // Exact comparison is fair here, since both forms get the same fit, grid and cell.
  EXPECT_EQ(surface.ScaleLeft(), want.Left);
  EXPECT_EQ(surface.ScaleTop(), want.Top);
  EXPECT_EQ(surface.ScaleWidth(), want.Width);
  EXPECT_EQ(surface.ScaleHeight(), want.Height);
  // A circle sits 0.02 units up and left of a square element in the same cell.
  const UserScale square = SquareTile(fit, 5, 2, 2, 4);
  EXPECT_NEAR(want.Left - square.Left, 0.02, 1e-6);
  EXPECT_NEAR(want.Top - square.Top, 0.02, 1e-6);
  EXPECT_NEAR(square.Width - want.Width, 0.02, 1e-6);
}

// --- which cells, in which order ------------------------------------------------------

struct OrderCase {
  std::string name;
  int type;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class CellOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CellOrder, VisitsColumnsThenRowsAndSkipsDeselectedCells) {
  // The pairs are row and column: row 1 loses its second cell and row 2 its third.
  const ElementState state = PatternState(GetParam().type, 3, 2, {{1, 2}, {2, 3}});
  const TilingPlan plan = PlanTiling(state, kScreenW, kScreenH, false);
  std::vector<std::pair<int, int>> visited;
  for (const CellPlacement& cell : plan.Cells) visited.emplace_back(cell.Row, cell.Col);
  // Columns form the outer loop: column 1 gives both rows, column 2 only row 2, column 3 only row
  // 1.
  const std::vector<std::pair<int, int>> want = {{1, 1}, {2, 1}, {2, 2}, {1, 3}};
  EXPECT_EQ(visited, want);
}

INSTANTIATE_TEST_SUITE_P(Families, CellOrder,
                         ::testing::Values(OrderCase{"Square", 1}, OrderCase{"Circle", 5},
                                           OrderCase{"Hexagon", 9}),
                         [](const auto& info) { return info.param.name; });

TEST(CellOrder, NoSelectedCellGivesNoCellForTheGrids) {
  // One type from each family that is laid out as a grid.
  for (int type : {0, 5, 6}) {
    ElementState state = PatternState(type, 4, 4);
    for (auto& row : state.PatternCells) row.fill(kFalse);
    EXPECT_TRUE(PlanTiling(state, kScreenW, kScreenH, true).Cells.empty()) << "type " << type;
  }
}

TEST(CellOrder, PentagonIsOneElementWhateverTheGridHolds) {
  ElementState state = PatternState(16, 5, 3);
  for (auto& row : state.PatternCells) row.fill(kFalse);
  const TilingPlan plan = PlanTiling(state, kScreenW, kScreenH, false);
  // Must hold before Cells[0] is read, so a different count ends the test here.
  ASSERT_EQ(plan.Cells.size(), 1u);
  EXPECT_EQ(plan.Cells[0].Row, 1);
  EXPECT_EQ(plan.Cells[0].Col, 1);
  // Symmetric about 0: the element's centre on the surface's centre.
  const UserScale& s = plan.Cells[0].Scale;
  EXPECT_NEAR(s.Left + s.Width / 2, 0.0, 1e-6);
  EXPECT_NEAR(s.Top + s.Height / 2, 0.0, 1e-6);
}

// --- stretch belongs to the squares and the circle ----------------------------------

struct StretchCase {
  std::string name;
  int type, cols, rows;
  double pw, ph;
};
void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class PolygonStretch : public ::testing::TestWithParam<StretchCase> {};

TEST_P(PolygonStretch, KeepsTheProportionsWhenStretchIsTicked) {
  const StretchCase& c = GetParam();
  const ElementState state = PatternState(c.type, c.cols, c.rows);
  const TilingPlan plain = PlanTiling(state, c.pw, c.ph, false);
  const TilingPlan stretched = PlanTiling(state, c.pw, c.ph, true);
  // Guards the comparison: if both scales were 1 anyway, an ignored stretch flag could not be told
  // from an obeyed one.
  EXPECT_TRUE(plain.Fit.ScaleX > 1.0f || plain.Fit.ScaleY > 1.0f);
  EXPECT_EQ(stretched.Fit.ScaleX, plain.Fit.ScaleX);
  EXPECT_EQ(stretched.Fit.ScaleY, plain.Fit.ScaleY);
  EXPECT_EQ(stretched.Fit.OffsetX, plain.Fit.OffsetX);
  EXPECT_EQ(stretched.Fit.OffsetY, plain.Fit.OffsetY);
  // Equal sizes are required before the loop indexes both lists with one counter.
  ASSERT_EQ(stretched.Cells.size(), plain.Cells.size());
  for (std::size_t i = 0; i < plain.Cells.size(); ++i) {
    EXPECT_EQ(stretched.Cells[i].Scale.Left, plain.Cells[i].Scale.Left);
    EXPECT_EQ(stretched.Cells[i].Scale.Width, plain.Cells[i].Scale.Width);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, PolygonStretch,
    ::testing::Values(StretchCase{"HexagonGrid", 6, 4, 4, kScreenW, kScreenH},
                      StretchCase{"HexagonRow", 12, 3, 1, kScreenW, kScreenH},
                      StretchCase{"HexagonOnPage", 10, 4, 4, kPageW, kPageH},
                      StretchCase{"Pentagon", 13, 4, 4, kScreenW, kScreenH},
                      StretchCase{"PentagonOnPage", 19, 4, 4, kPageW, kPageH}),
    [](const auto& info) { return info.param.name; });

TEST(SquareStretch, FillsTheSurfaceForSquaresAndTheCircle) {
  for (int type : {0, 4, 5}) {
    const TilingPlan plan = PlanTiling(PatternState(type, 4, 4), kPageW, kPageH, true);
    // Without stretch a 4 x 4 square grid on this page gets ScaleY 1.3125 and OffsetY 1.25, so
    // these values show that the flag took effect.
    EXPECT_EQ(plan.Fit.ScaleX, 1.0f) << "type " << type;
    EXPECT_EQ(plan.Fit.ScaleY, 1.0f) << "type " << type;
    EXPECT_EQ(plan.Fit.OffsetY, 0.0f) << "type " << type;
  }
}

// --- the hexagon grid's extra shift across -----------------------------------------

// Twips from the surface's left edge to the right side of the right-most hexagon,
// which stands in the last column of an even row (or of the only row).
double RightMostHexagonEnd(const ElementState& state, const TilingPlan& plan, double pw) {
  const int row = state.PatternRows >= 2 ? 2 : 1;
  const CellPlacement* cell = FindCell(plan, row, state.PatternCols);
  // EXPECT_NE records the failure but does not leave, and the ASSERT forms cannot be used in a
  // function that returns a value, hence the separate return.
  EXPECT_NE(cell, nullptr);
  if (cell == nullptr) return 0;
  // The right side lies at HalfWidth in the hexagon's own system. For 4 x 4 on the screen, (0.8660
  // + 7.4501) * 9600 / 8.8556 is about 9015 twips.
  return (plan.Fit.HalfWidth - cell->Scale.Left) * pw / cell->Scale.Width;
}

struct ShiftCase {
  std::string name;
  double pw, ph;
  int cols, rows;
  // This is (ScaleX - 1) * cols: about 0.11193 * 4 = 0.4477 for the 4 x 4 screen.
  float fitOffsetX;     // as the fit leaves it
  float offsetX;        // after the extra shift
  bool endsAtTheEdge;   // the shift was cut short to keep the tiling on the surface
};
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class HexShift : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(HexShift, AddsHalfWidthOverWHButNeverPastTheRightEdge) {
  const ShiftCase& c = GetParam();
  const ElementState state = PatternState(6, c.cols, c.rows);
  const TilingPlan plan = PlanTiling(state, c.pw, c.ph, false);
  EXPECT_NEAR(plan.Fit.OffsetX, c.offsetX, 1e-5);
  const double end = RightMostHexagonEnd(state, plan, c.pw);
  // The slack of 0.05 twips covers rounding to single.
  EXPECT_LE(end, c.pw + 0.05);
  const double added = plan.Fit.OffsetX - c.fitOffsetX;
  // For 4 x 4 this is 0.8660254 / 16 = 0.05413, which takes 0.44774 to 0.50186.
  const double fullShift = 0.8660254 / c.cols / c.rows;
  // A shortened shift must still be there, yet fall clearly below the full one: Page1x2 adds
  // 0.22610 - 0.02640 = 0.1997 out of a possible 0.4330.
  if (c.endsAtTheEdge) {
    EXPECT_NEAR(end, c.pw, 0.05);
    EXPECT_GT(added, 0.0);
    EXPECT_LT(added, fullShift - 0.01);
  } else {
    // Ending well short of the edge proves that the limit played no part in these cases.
    EXPECT_LT(end, c.pw - 100);
    EXPECT_NEAR(added, fullShift, 2e-5);
  }
}

// A shortened shift makes HalfWidth - Left equal to Width. In Page1x2 the last hexagon has Left
// -0.88603 - 0.22610 - 0.86603 = -1.97816, and 0.86603 + 1.97816 matches the Width of 1.02640 *
// 2.73205 + 0.04 = 2.8442.
INSTANTIATE_TEST_SUITE_P(
    Cases, HexShift,
    ::testing::Values(
        // Where the tiling stays inside the surface the shift is HalfWidth / W / H.
        ShiftCase{"Screen4x4KeepsTheFullShift", kScreenW, kScreenH, 4, 4, 0.44774f, 0.50186f,
                  false},
        ShiftCase{"Screen1x2KeepsTheFullShift", kScreenW, kScreenH, 1, 2, 0.79620f, 1.22921f,
                  false},
        // The full shift would end 945 and 171 twips past the right edge.
        ShiftCase{"Page1x2EndsAtTheEdge", kPageW, kPageH, 1, 2, 0.02640f, 0.22610f, true},
        ShiftCase{"Wide2x2EndsAtTheEdge", 12373, 10000, 2, 2, 0.000195f, 0.15441f, true}),
    [](const auto& info) { return info.param.name; });

TEST(HexShift, NoShiftWhenTheFitLeavesNoRoomAcross) {
  // Higher than wide: the fit's offset across is 0, and so it stays.
  const TilingPlan plan = PlanTiling(PatternState(6, 4, 4), kPageW, kPageH, false);
  // The extra shift must not be added to a zero offset, or the whole tiling would move right on a
  // surface that it already fills across.
  EXPECT_EQ(plan.Fit.OffsetX, 0.0f);
}

TEST(HexOffsetY, LosesAQuarterAboveAQuarterAndIsZeroOtherwise) {
  // 3 x 2 hexagons, 9600 twips across: heights that make the fit's ScaleY 1.1 and 1.2,
  // that is OffsetY (ScaleY - 1) * 2 = 0.2 and 0.4.
  const double pw = 9600;
  // Three columns and the half column by which the second row is shifted.
  const double across = pw / 3.5;
  // A row advances by three quarters of a hexagon's height, and the last one adds the remaining
  // quarter: 1.75 heights for two rows.
  const double unitsDown = 2 * 0.75 + 0.25;
  const double hw = 0.8660254;
  for (const auto& [scaleY, want] : {std::pair{1.1, 0.0}, std::pair{1.2, 0.15}}) {
    // Solves the fit for the height: 1.1 * 2742.86 * 1.75 / 0.8660254 is about 6097 twips.
    const double ph = scaleY * across * unitsDown / hw;
    const TilingPlan plan = PlanTiling(PatternState(6, 3, 2), pw, ph, false);
    EXPECT_NEAR(plan.Fit.ScaleY, scaleY, 1e-5);
    // 0.2 is below a quarter and becomes 0; 0.4 is above it and becomes 0.4 - 0.25 = 0.15.
    EXPECT_NEAR(plan.Fit.OffsetY, want, 1e-5) << "ScaleY " << scaleY;
  }
}

TEST(HexMeasures, ComeFromTheSecondCorner) {
  const TilingPlan plan = PlanTiling(PatternState(11, 4, 4), kScreenW, kScreenH, false);
  // The cosine of 30 degrees. Singles of this size lie about 6e-8 apart, so the tolerance allows a
  // single step of rounding.
  EXPECT_NEAR(plan.Fit.HalfWidth, 0.8660254f, 1e-7);
  EXPECT_NEAR(plan.Fit.HexRowSpan, 1.5f, 1e-7);
  EXPECT_NEAR(plan.Fit.HexOverhang, 0.5f, 1e-7);
  const TilingPlan pentagon = PlanTiling(PatternState(14, 4, 4), kScreenW, kScreenH, false);
  // The sine of 72 degrees, the pentagon's widest reach from its centre.
  EXPECT_NEAR(pentagon.Fit.HalfWidth, 0.9510565f, 1e-7);
}

}  // namespace
}  // namespace vantrel
