/*
 * Checks the grid of cells in which a pattern's cells are selected, both by the selection held in
 * the state and by the operations recorded on the picker surface. The fixture lays the grid out
 * first, which gives the surface a scale of one unit per cell; presses are given in that scale.
 * Tests then clear the recording, press or resize, and compare the new operations and the cell
 * flags. Rows and columns count from 1, while positions count from 0, so cell (r, c) covers x from
 * c - 1 to c and y from r - 1 to r.
 */
#include "model/pattern/pattern_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "model/recording_surface.h"

namespace vantrel {
namespace {

using Kind = RecordingSurface::Kind;

// The two colours differ so that erasing a cell can be told from outlining it.
constexpr Color kPickerBack = 0xF0F0F0;
constexpr Color kPickerFore = 0x202020;

class PatternGridTest : public ::testing::Test {
 protected:
  // The colours are set before the layout, so that its clearing and outlines already use them.
  void SetUp() override {
    picker.SetBackColor(kPickerBack);
    picker.SetForeColor(kPickerFore);
    LayoutPatternGrid(state, picker);
  }
  // Counts inside the current rows and columns only; flags beyond them may hold either value and
  // do not matter here.
  int SelectedCount() const {
    int n = 0;
    for (int r = 1; r <= state.PatternRows; ++r)
      for (int c = 1; c <= state.PatternCols; ++c) n += state.PatternCells[r][c] == kTrue;
    return n;
  }
  ElementState state;
  RecordingSurface picker{160, 120};
};

TEST_F(PatternGridTest, LayoutOutlinesAndMarksEveryCellColumnByColumn) {
  state.PatternCols = 3;
  state.PatternRows = 2;
  // Cleared beforehand to show that a layout selects every cell again; the loop below expects
  // kTrue here too.
  state.PatternCells[1][2] = kFalse;
  picker.Reset();
  LayoutPatternGrid(state, picker);
  EXPECT_EQ(picker.ScaleLeft(), 0.0f);
  EXPECT_EQ(picker.ScaleTop(), 0.0f);
  EXPECT_EQ(picker.ScaleWidth(), 3.0f);
  EXPECT_EQ(picker.ScaleHeight(), 2.0f);
  const auto& ops = picker.Ops();
  // One clearing, then an outline and a mark for each of the 3 x 2 cells: 13 operations.
  ASSERT_EQ(ops.size(), 1u + 2u * 6u);
  EXPECT_EQ(ops[0].kind, Kind::Clear);
  EXPECT_EQ(ops[0].color, kPickerBack);
  // Measured after the layout because text sizes come in the surface's current scale, here in
  // cells.
  const float halfX = picker.TextWidth("X") / 2;
  const float halfY = picker.TextHeight("X") / 2;
  std::size_t i = 1;
  // Columns are the outer loop: ops 1 to 4 belong to column 1, and op 5 is the outline of row 1,
  // column 2.
  for (int c = 1; c <= 3; ++c) {
    for (int r = 1; r <= 2; ++r) {
      SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
      const auto& box = ops[i++];
      EXPECT_EQ(box.kind, Kind::Box);
      EXPECT_EQ(box.color, kPickerFore);
      EXPECT_NEAR(box.x1, c - 1, 1e-5);
      EXPECT_NEAR(box.y1, r - 1, 1e-5);
      EXPECT_NEAR(box.x2, c, 1e-5);
      EXPECT_NEAR(box.y2, r, 1e-5);
      const auto& mark = ops[i++];
      EXPECT_EQ(mark.kind, Kind::Text);
      EXPECT_EQ(mark.text, "X");
      EXPECT_EQ(mark.color, kPickerFore);
      // A text is placed by its top left corner, so the mark starts half its size before the
      // cell's centre; in column 3 that centre is at x = 2.5.
      EXPECT_NEAR(mark.x1, c - 0.5f - halfX, 1e-5);
      EXPECT_NEAR(mark.y1, r - 0.5f - halfY, 1e-5);
      EXPECT_EQ(state.PatternCells[r][c], kTrue);
    }
  }
}

TEST_F(PatternGridTest, StartsWithEveryCellSelected) {
  EXPECT_EQ(SelectedCount(), 16);
}

struct ToggleCase {
  std::string name;
  float x, y;
  int row, col;
};
// GoogleTest finds this by overload and prints the case's name instead of its raw bytes.
void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class PatternToggle : public PatternGridTest,
                      public ::testing::WithParamInterface<ToggleCase> {};

// Two presses at the same point must bring the cell back to where it began, with only that one
// cell changing: 16 selected, then 15, then 16.
TEST_P(PatternToggle, DeselectsAndReselectsTheCellUnderThePress) {
  const ToggleCase& c = GetParam();
  picker.Reset();
  TogglePatternCell(state, picker, c.x, c.y);
  EXPECT_EQ(state.PatternCells[c.row][c.col], kFalse);
  EXPECT_EQ(SelectedCount(), 15);
  // Erased, outlined again, no mark.
  ASSERT_EQ(picker.Ops().size(), 2u);
  // The erasing box covers the whole cell, mark and edges alike, so the outline has to come after
  // it.
  const auto& erase = picker.Ops()[0];
  EXPECT_EQ(erase.kind, Kind::FilledBox);
  EXPECT_EQ(erase.color, kPickerBack);
  EXPECT_NEAR(erase.x1, c.col - 1, 1e-5);
  EXPECT_NEAR(erase.y1, c.row - 1, 1e-5);
  EXPECT_NEAR(erase.x2, c.col, 1e-5);
  EXPECT_NEAR(erase.y2, c.row, 1e-5);
  const auto& outline = picker.Ops()[1];
  EXPECT_EQ(outline.kind, Kind::Box);
  EXPECT_EQ(outline.color, kPickerFore);
  EXPECT_NEAR(outline.x1, c.col - 1, 1e-5);
  EXPECT_NEAR(outline.y2, c.row, 1e-5);

  picker.Reset();
  TogglePatternCell(state, picker, c.x, c.y);
  EXPECT_EQ(state.PatternCells[c.row][c.col], kTrue);
  EXPECT_EQ(SelectedCount(), 16);
  ASSERT_EQ(picker.Ops().size(), 3u);
  const auto& mark = picker.Ops()[2];
  EXPECT_EQ(mark.kind, Kind::Text);
  EXPECT_EQ(mark.text, "X");
  EXPECT_NEAR(mark.x1, c.col - 0.5f - picker.TextWidth("X") / 2, 1e-5);
}

// The cell is the whole part of the position plus one: x = 2.0, y = 3.0 gives column 3, row 4, and
// 3.999 still falls in column 4.
INSTANTIATE_TEST_SUITE_P(
    Presses, PatternToggle,
    ::testing::Values(ToggleCase{"FirstCell", 0.5f, 0.5f, 1, 1},
                      ToggleCase{"ColumnTwoRowOne", 1.7f, 0.1f, 1, 2},
                      ToggleCase{"LeftEdgeBelongsToTheCellOnItsRight", 2.0f, 3.0f, 4, 3},
                      ToggleCase{"LastCell", 3.999f, 3.999f, 4, 4},
                      ToggleCase{"TopLeftCorner", 0.0f, 0.0f, 1, 1}),
    [](const auto& info) { return info.param.name; });

struct OutsideCase {
  std::string name;
  float x, y;
};
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class PatternPressOutside : public PatternGridTest,
                            public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(PatternPressOutside, ChangesNothing) {
  const auto before = state.PatternCells;
  picker.Reset();
  TogglePatternCell(state, picker, GetParam().x, GetParam().y);
  EXPECT_EQ(state.PatternCells, before);
  EXPECT_TRUE(picker.Ops().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Presses, PatternPressOutside,
    ::testing::Values(OutsideCase{"LeftOfTheGrid", -0.01f, 1.5f},
                      OutsideCase{"AboveTheGrid", 1.5f, -0.5f},
                      OutsideCase{"RightEdge", 4.0f, 1.5f},
                      OutsideCase{"BottomEdge", 1.5f, 4.0f},
                      OutsideCase{"FarBeyond", 11.0f, 12.0f},
                      OutsideCase{"NotANumber", std::nanf(""), 1.0f}),
    [](const auto& info) { return info.param.name; });

TEST_F(PatternGridTest, ANewSizeLaysOutAgainWithEveryCellSelected) {
  TogglePatternCell(state, picker, 0.5f, 0.5f);
  TogglePatternCell(state, picker, 3.5f, 2.5f);
  // Two cells are off before the resize, so the 20 below, 5 rows of 4, can only come from
  // selecting all of them anew.
  ASSERT_EQ(SelectedCount(), 14);
  SetPatternRows(state, picker, 5);
  EXPECT_EQ(state.PatternRows, 5);
  EXPECT_EQ(state.PatternCols, 4);
  EXPECT_EQ(SelectedCount(), 20);
  EXPECT_EQ(picker.ScaleHeight(), 5.0f);

  // Turns off row 5, column 1, which stays inside the narrower grid; the count of 10, 5 rows of 2,
  // shows it selected again.
  TogglePatternCell(state, picker, 0.5f, 4.5f);
  SetPatternCols(state, picker, 2);
  EXPECT_EQ(state.PatternCols, 2);
  EXPECT_EQ(SelectedCount(), 10);
  EXPECT_EQ(picker.ScaleWidth(), 2.0f);
}

TEST_F(PatternGridTest, TheSameSizeKeepsTheSelectionAndTheDrawing) {
  TogglePatternCell(state, picker, 1.5f, 1.5f);
  picker.Reset();
  SetPatternRows(state, picker, 4);
  // 4 is already the size both ways, so neither call may lay out again, which would reselect cell
  // [2][2] and record drawing.
  SetPatternCols(state, picker, 4);
  EXPECT_EQ(state.PatternCells[2][2], kFalse);
  EXPECT_EQ(SelectedCount(), 15);
  EXPECT_TRUE(picker.Ops().empty());
}

TEST_F(PatternGridTest, CellsOutsideTheGridKeepWhatTheyHeld) {
  // Both cells lie outside the 4 x 4 grid and hold opposite values, so setting or clearing the
  // whole array during a resize would change one of them.
  state.PatternCells[6][6] = kFalse;
  state.PatternCells[5][1] = kTrue;
  SetPatternRows(state, picker, 2);
  SetPatternCols(state, picker, 3);
  EXPECT_EQ(state.PatternCells[6][6], kFalse);
  EXPECT_EQ(state.PatternCells[5][1], kTrue);
  // A press in what used to be row 4 is now outside the grid.
  const auto before = state.PatternCells;
  TogglePatternCell(state, picker, 0.5f, 3.5f);
  EXPECT_EQ(state.PatternCells, before);
}

}  // namespace
}  // namespace vantrel
