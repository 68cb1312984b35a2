// Markers stay on top of the lines, their numbers inside their discs; the
// keyboard's focus moves between points by direction.
#include <gtest/gtest.h>

#include <string>

#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/editor/key_navigation.h"
#include "element_test_support.h"
#include "model/elements/circle.h"
#include "model/pattern/pattern_grid.h"

namespace vantrel {
namespace {

using Kind = RecordingSurface::Kind;
using testing::Build;

// After each fill, every marker's disc and number follow the fill's last line.
class MarkersOverFills : public ::testing::TestWithParam<int> {};

// Each fill is recorded alone and its operations are read from the end, because the number of
// lines varies with the area while the markers add exactly two operations each.
TEST_P(MarkersOverFills, EveryFillEndsWithAllDiscsAndNumbers) {
  auto built = Build(GetParam());
  ElementState& s = built.state;
  // With a line colour of its own, a disc or number drawn in it instead of the outline colour
  // fails below, as long as the two colours differ.
  s.LineColor = 0x0000FF;
  const bool circle = s.ElementType == kCircleType;
  for (int area = 0; area <= s.LastArea; ++area) {
    built.surface.Reset();
    FillArea(s, built.surface, static_cast<std::int16_t>(area), 50);
    const auto& ops = built.surface.Ops();
    const int markers = circle ? s.LastArea + 1 : s.LastArea + 1;
    // Stops the test before the unsigned subtractions below can wrap: with at least 2 * markers +
    // 1 operations, tail is 1 or more and ops[tail - 1] exists.
    ASSERT_GE(ops.size(), static_cast<std::size_t>(2 * markers + 1));
    // The tail: disc, number, disc, number ... for markers 0 .. N-1 (circle: labels 1 .. N).
    const std::size_t tail = ops.size() - static_cast<std::size_t>(2 * markers);
    EXPECT_EQ(ops[tail - 1].kind, Kind::Line) << "area " << area;
    for (int m = 0; m < markers; ++m) {
      const auto& disc = ops[tail + static_cast<std::size_t>(2 * m)];
      const auto& number = ops[tail + static_cast<std::size_t>(2 * m + 1)];
      const int label = circle ? m + 1 : m;
      ASSERT_EQ(disc.kind, Kind::Circle);
      EXPECT_TRUE(disc.filled);
      EXPECT_EQ(disc.fillColor, s.BackColor);
      EXPECT_EQ(disc.color, s.OutlineColor);
      // Markers is indexed by the label, not by the drawing position: for the circle the first
      // disc, m = 0, is compared with Markers[1].
      EXPECT_NEAR(disc.x1, s.Markers[static_cast<std::size_t>(label)].x, 1e-5);
      ASSERT_EQ(number.kind, Kind::Text);
      EXPECT_EQ(number.text, std::to_string(label));
      EXPECT_EQ(number.color, s.OutlineColor);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, MarkersOverFills, ::testing::Values(0, 3, 6, 12, 13, 17, kCircleType),
                         [](const auto& info) { return "type" + std::to_string(info.param); });

TEST(MarkerNumbers, TwoDigitsNarrowToTheDiscAndOneDigitStaysWhole) {
  // 8 pixels a character on a 265-pixel area: the disc is 13 pixels across, like the window's.
  testing::BuiltElement built;
  // The surface is replaced before the rebuild, since the numbers are measured and squeezed on the
  // surface the element is drawn on.
  built.surface = RecordingSurface(265, 265, 96, 5, 8);
  built.state.ElementType = 3;  // 24 markers
  RebuildElement(built.state, built.surface, 12);
  const auto texts = testing::OpsOf(built.surface, Kind::Text);
  ASSERT_EQ(texts.size(), 24u);
  for (const auto& t : texts) {
    const int n = std::stoi(t.text);
    const Point m = built.state.Markers[static_cast<std::size_t>(n)];
    // TextWidth gives the unsqueezed width, so the drawn width is that times the squeeze factor.
    const double width = built.surface.TextWidth(t.text) * t.squeeze;
    EXPECT_LE(width, kMarkerNumberWidth + 1e-6) << t.text;
    // x1 is the left edge of the text; half the squeezed width, not the natural one, leads to its
    // centre.
    EXPECT_NEAR(t.x1 + width / 2, m.x, 1e-5) << t.text << " is centred on its marker";
    // One digit takes 8 pixels and fits the 13-pixel disc; two digits take 16 and have to be
    // narrowed.
    if (n < 10) EXPECT_EQ(t.squeeze, 1.0) << t.text;
    else EXPECT_LT(t.squeeze, 1.0) << t.text;
  }
}

TEST(PatternGridRedraw, DrawsTheCellsAsTheyStandWithoutSelectingAny) {
  ElementState state;
  RecordingSurface picker(160, 120);
  LayoutPatternGrid(state, picker);
  state.PatternCells[2][3] = kFalse;
  state.PatternCells[4][1] = kFalse;
  // Drops what the layout drew, so the counts below cover the redraw alone.
  picker.Reset();
  DrawPatternGrid(state, picker);
  EXPECT_EQ(state.PatternCells[2][3], kFalse);
  EXPECT_EQ(testing::OpsOf(picker, Kind::Box).size(), 16u);
  const auto marks = testing::OpsOf(picker, Kind::Text);
  ASSERT_EQ(marks.size(), 14u);
  for (const auto& m : marks) {
    // Cell [row][col] spans x from col - 1 to col and y from row - 1 to row, so [2][3] is x 2 to
    // 3, y 1 to 2, and [4][1] is x 0 to 1, y 3 to 4.
    const bool atCleared = (m.x1 > 2 && m.x1 < 3 && m.y1 > 1 && m.y1 < 2) || (m.x1 < 1 && m.y1 > 3);
    EXPECT_FALSE(atCleared) << m.x1 << "," << m.y1;
  }
}

TEST(KeyNavigation, MovesToTheNearestPointThatWay) {
  // A 3 x 2 grid and an odd point off the grid.
  const std::vector<Point> points = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {1.2f, 3}};
  struct Case {
    std::size_t from;
    KeyDirection dir;
    std::optional<std::size_t> to;
  };
  // Down means growing y. From point 4 at (1, 1), Down reaches point 6 at (1.2, 3) although it is
  // not straight below. Index 7 is one past the seven points, and such a start gives no target.
  const Case cases[] = {
      {0, KeyDirection::Right, 1}, {1, KeyDirection::Right, 2}, {2, KeyDirection::Right, std::nullopt},
      {0, KeyDirection::Left, std::nullopt}, {4, KeyDirection::Up, 1}, {1, KeyDirection::Down, 4},
      {4, KeyDirection::Down, 6}, {6, KeyDirection::Up, 4}, {3, KeyDirection::Right, 4},
      {5, KeyDirection::Left, 4}, {7, KeyDirection::Up, std::nullopt}};
  for (const Case& c : cases)
    EXPECT_EQ(NearestInDirection(points, c.from, c.dir), c.to)
        << "from " << c.from << " direction " << static_cast<int>(c.dir);
}

TEST(KeyNavigation, ReachesEveryMarkerOfEveryLayout) {
  // From marker 0, arrow moves alone visit every marker of each element.
  for (int type = 0; type < kElementTypeCount; ++type) {
    auto built = Build(type);
    std::vector<Point> points = built.state.Markers;
    // The circle's labels start at 1, so its list skips Markers[0] and position 0 holds
    // Markers[1]; the end iterator is exclusive. For other types the list is cut after LastArea,
    // so leftover entries cannot serve as stepping stones.
    if (type == kCircleType) points = {points.begin() + 1, points.begin() + built.state.LastArea + 2};
    else points.resize(static_cast<std::size_t>(built.state.LastArea + 1));
    std::vector<bool> seen(points.size(), false);
    std::vector<std::size_t> todo = {0};
    seen[0] = true;
    while (!todo.empty()) {
      const std::size_t at = todo.back();
      todo.pop_back();
      for (KeyDirection d : {KeyDirection::Left, KeyDirection::Right, KeyDirection::Up, KeyDirection::Down})
        if (auto next = NearestInDirection(points, at, d); next && !seen[*next]) {
          // Marked when pushed, not when popped, so a marker enters the list at most once and the
          // loop ends.
          seen[*next] = true;
          todo.push_back(*next);
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "type " << type << " marker " << i;
  }
}

}  // namespace
}  // namespace vantrel
