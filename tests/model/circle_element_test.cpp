/*
 * Checks the circle element from its rim points to the chords drawn on them, using a surface that
 * records what is drawn. A rebuild places the points and draws the rim and labels; a press inside
 * a label's window records a fill for that step and draws its chords; DrawCircleChords later draws
 * the recorded fills on another surface. Label k sits on marker k and its fill is held at index k
 * - 1. Several tests call Reset after building, so that only the later action's drawing is
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/editor/design_area.h"
#include "element_test_support.h"
#include "model/elements/circle.h"

namespace vantrel {
namespace {

using testing::Build;
using testing::BuiltElement;
using testing::OpsOf;
using Kind = RecordingSurface::Kind;
using Chord = std::pair<int, int>;

constexpr int kCircle = 5;

/** The rim point a recorded line end lands on, or -1 if it is on none. */
int RimPointAt(const ElementState& state, float x, float y) {
  for (std::size_t i = 0; i < state.Markers.size(); ++i)
    if (std::abs(state.Markers[i].x - x) < 1e-5 && std::abs(state.Markers[i].y - y) < 1e-5)
      return static_cast<int>(i);
  return -1;
}

/** The drawn lines as pairs of rim points; a line end off the rim fails the test. */
std::vector<Chord> ChordsOf(const ElementState& state,
                            const std::vector<RecordingSurface::Op>& lines) {
  // Order and direction are kept, so comparisons also check which chord was drawn first and from
  // which end. A miss stays in the list as -1.
  std::vector<Chord> chords;
  for (const auto& op : lines) {
    const int from = RimPointAt(state, op.x1, op.y1);
    const int to = RimPointAt(state, op.x2, op.y2);
    EXPECT_GE(from, 0) << "line starts off the rim at " << op.x1 << ", " << op.y1;
    EXPECT_GE(to, 0) << "line ends off the rim at " << op.x2 << ", " << op.y2;
    chords.emplace_back(from, to);
  }
  return chords;
}

// One chord from each point to the one step places further on, wrapping past the last: with 12
// points and step 5, point 6 goes to 11 and point 7 back to 0.
std::vector<Chord> StepChords(int points, int step) {
  std::vector<Chord> chords;
  for (int j = 0; j < points; ++j) chords.emplace_back(j, (j + step) % points);
  return chords;
}

/** A display cell showing -1 .. 1, as the display and the printer set it. */
RecordingSurface Cell() {
  RecordingSurface cell(500, 500);
  cell.SetScale(-1, -1, 2, 2);
  return cell;
}

// labelCount goes with the press and is not read from the state, so tests of a circle that does
// not have 12 lines pass their own count, and some pass a different one on purpose.
PressResult PressAt(BuiltElement& built, Point p, std::int16_t labelCount = 12) {
  return PressDesignArea(built.state, built.surface, MouseButton::Left, p.x, p.y, labelCount);
}

// --- the rim and its labels -----------------------------------------------------------

struct RimCase {
  int lines;
  // Index of the last label's fill, lines / 2 - 1 with whole division: 12 and 13 lines both give
  // 5, that is six labels.
  int lastArea;
  friend void PrintTo(const RimCase& c, std::ostream* os) { *os << c.lines << " lines"; }
};

class CircleRim : public ::testing::TestWithParam<RimCase> {};

TEST_P(CircleRim, HoldsEvenlySpacedPointsClockwiseFromTheTopAndLabelsTheRightHalf) {
  const RimCase& c = GetParam();
  BuiltElement built;
  // The colours are set before the rebuild because it draws with them. They differ (0x00FFFF and
  // 0x807F7F), so swapped fill and outline would be noticed.
  built.state.BackColor = 0x00FFFF;
  built.state.OutlineColor = 0x00FFFF ^ 0x808080;
  built.state.ElementType = kCircle;
  RebuildElement(built.state, built.surface, static_cast<std::int16_t>(c.lines));
  const ElementState& s = built.state;

  EXPECT_EQ(s.LastArea, c.lastArea);
  EXPECT_EQ(s.LineCount, c.lines);
  EXPECT_EQ(s.AreaFills.size(), static_cast<std::size_t>(c.lastArea + 1));
  ASSERT_EQ(s.Markers.size(), static_cast<std::size_t>(c.lines));
  // The cosine of the rounded -pi / 2 is about 6e-17 rather than 0, so x gets a tolerance while y
  // must be exactly -1.
  EXPECT_NEAR(s.Markers[0].x, 0.0f, 1e-7);
  EXPECT_EQ(s.Markers[0].y, -1.0f);
  const double step = 2.0 * 3.14159265358979323846 / c.lines;
  for (int i = 0; i < c.lines; ++i) {
    const Point p = s.Markers[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-6) << i;
    // Clockwise on screen (y down): the angle from the top grows by one step per point.
    const double angle = std::atan2(p.x, -static_cast<double>(p.y));
    const double want = i * step;
    // atan2 turns negative past the bottom, so remainder folds whole turns away: point 9 of 12
    // wants 3 pi / 2, atan2 gives -pi / 2, and the difference of -2 pi becomes 0.
    EXPECT_NEAR(std::remainder(angle - want, 2 * 3.14159265358979323846), 0.0, 1e-6) << i;
    // Computed in double precision and rounded once when stored.
    const double t = want - 3.14159265358979323846 / 2;
    // Neighbouring floats close to 0.5 are about 3e-8 or more apart, so 1e-12 accepts only the
    // very same float there; it leaves room just for tiny residues near zero.
    EXPECT_NEAR(p.x, static_cast<float>(std::cos(t)), 1e-12) << i;
    EXPECT_NEAR(p.y, static_cast<float>(std::sin(t)), 1e-12) << i;
  }

  // The rim, unfilled, then one disc and one number per label 1 .. N / 2.
  const auto circles = OpsOf(built.surface, Kind::Circle);
  const auto texts = OpsOf(built.surface, Kind::Text);
  ASSERT_EQ(circles.size(), static_cast<std::size_t>(c.lastArea + 2));
  EXPECT_FALSE(circles[0].filled);
  EXPECT_NEAR(circles[0].x1, 0.0f, 1e-6);
  EXPECT_NEAR(circles[0].x2 - circles[0].x1, 1.0f, 1e-5);  // radius 1
  EXPECT_EQ(circles[0].color, s.OutlineColor);
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(c.lastArea + 1));
  for (int k = 1; k <= c.lastArea + 1; ++k) {
    // circles[0] is the rim, so label k's disc is circles[k], while the texts start at label 1 and
    // need k - 1. Marker 0, at the top, has no label.
    const auto& disc = circles[static_cast<std::size_t>(k)];
    const auto& number = texts[static_cast<std::size_t>(k - 1)];
    const Point p = s.Markers[static_cast<std::size_t>(k)];
    EXPECT_NEAR(disc.x1, p.x, 1e-5);
    EXPECT_NEAR(disc.y1, p.y, 1e-5);
    EXPECT_NEAR(disc.x2 - disc.x1, 0.05f, 1e-5);
    EXPECT_TRUE(disc.filled);
    EXPECT_EQ(disc.fillColor, s.BackColor);
    EXPECT_EQ(disc.color, s.OutlineColor);
    EXPECT_EQ(number.text, std::to_string(k));
    EXPECT_EQ(number.color, s.OutlineColor);
    const std::string text = std::to_string(k);
    // The text is placed by its top-left corner, half its measured size away from the point, so it
    // is centred on the disc.
    EXPECT_NEAR(number.x1, p.x - built.surface.TextWidth(text) / 2, 1e-5);
    EXPECT_NEAR(number.y1, p.y - built.surface.TextHeight(text) / 2, 1e-5);
  }
  EXPECT_TRUE(built.surface.Lines().empty());
  // A tenth is left free around the rim, so discs of radius 0.05 on it fit inside the scale: 1 +
  // 0.05 is less than 1.1.
  EXPECT_EQ(built.surface.ScaleLeft(), -1.1f);
  EXPECT_EQ(built.surface.ScaleTop(), -1.1f);
  EXPECT_EQ(built.surface.ScaleWidth(), 2.2f);
  EXPECT_EQ(built.surface.ScaleHeight(), 2.2f);
}

INSTANTIATE_TEST_SUITE_P(LineCounts, CircleRim,
                         ::testing::Values(RimCase{4, 1}, RimCase{12, 5}, RimCase{13, 5},
                                           RimCase{50, 24}),
                         [](const auto& info) {
                           return std::to_string(info.param.lines) + "Lines";
                         });

TEST(CircleRim, TwelvePointsSitEveryThirtyDegrees) {
  const BuiltElement built = Build(kCircle, 12);
  const auto& m = built.state.Markers;
  // Point i sits at (sin(30 i), -cos(30 i)) in degrees; 3, 6 and 9 are the right, bottom and left
  // ends.
  EXPECT_NEAR(m[1].x, 0.5f, 1e-6);
  EXPECT_NEAR(m[1].y, -0.8660254f, 1e-6);
  EXPECT_NEAR(m[3].x, 1.0f, 1e-7);
  EXPECT_NEAR(m[3].y, 0.0f, 1e-7);
  EXPECT_NEAR(m[6].x, 0.0f, 1e-7);
  EXPECT_NEAR(m[6].y, 1.0f, 1e-7);
  EXPECT_NEAR(m[9].x, -1.0f, 1e-7);
  EXPECT_NEAR(m[9].y, 0.0f, 1e-7);
}

// --- label windows --------------------------------------------------------------------------

/** Pairs of labels whose +-0.05 windows, bounds in single precision, share a point. */
std::set<Chord> OverlappingLabels(const ElementState& s) {
  std::set<Chord> pairs;
  const auto lo = [](float v) { return v - kCircleLabelHitHalfSide; };
  const auto hi = [](float v) { return v + kCircleLabelHitHalfSide; };
  // Starting b after a gives each pair once, with the lower label first, as the test below relies
  // on.
  for (int a = 1; a <= s.LastArea + 1; ++a)
    for (int b = a + 1; b <= s.LastArea + 1; ++b) {
      const Point p = s.Markers[static_cast<std::size_t>(a)];
      const Point q = s.Markers[static_cast<std::size_t>(b)];
      // Two windows meet only if they do so in both directions; with half sides of 0.05 that means
      // x and y each differ by at most about 0.1.
      if (lo(p.x) <= hi(q.x) && lo(q.x) <= hi(p.x) && lo(p.y) <= hi(q.y) && lo(q.y) <= hi(p.y))
        pairs.emplace(a, b);
    }
  return pairs;
}

TEST(CircleLabels, WindowsOverlapFromFortySixLinesUpAndTheLowerStepWins) {
  for (int n = 4; n <= 45; ++n)
    EXPECT_TRUE(OverlappingLabels(Build(kCircle, static_cast<std::int16_t>(n)).state).empty())
        << n << " lines";
  for (int n = 46; n <= 50; ++n)
    EXPECT_FALSE(OverlappingLabels(Build(kCircle, static_cast<std::int16_t>(n)).state).empty())
        << n << " lines";

  const auto pairs = OverlappingLabels(Build(kCircle, 50).state);
  // Labels 5 and 6 are about 0.097 apart in x and 0.080 in y, so they overlap; 7 and 8 are about
  // 0.102 apart in y and do not. The other two pairs are the mirror images below the centre.
  EXPECT_EQ(pairs, (std::set<Chord>{{5, 6}, {6, 7}, {18, 19}, {19, 20}}));
  for (const auto& [lower, higher] : pairs) {
    BuiltElement built = Build(kCircle, 50);
    const Point p = built.state.Markers[static_cast<std::size_t>(lower)];
    const Point q = built.state.Markers[static_cast<std::size_t>(higher)];
    // The midpoint lies in both windows, so the press has to choose; the fill must go to the lower
    // label alone.
    ASSERT_EQ(PressAt(built, {(p.x + q.x) / 2, (p.y + q.y) / 2}, 50), PressResult::Filled);
    EXPECT_EQ(built.state.AreaFills[static_cast<std::size_t>(lower - 1)].Filled, kTrue);
    EXPECT_EQ(built.state.AreaFills[static_cast<std::size_t>(higher - 1)].Filled, kFalse);
  }
}

TEST(CircleLabels, TheBottomLabelsWindowReachesLeftOfTheCentreLine) {
  // Label 6 of 12 sits at (0, 1); its window runs from x = -0.05 to 0.05, bounds inclusive.
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float left = Build(kCircle, 12).state.Markers[6].x - kCircleLabelHitHalfSide;
  BuiltElement hit = Build(kCircle, 12);
  EXPECT_EQ(FillCircleStep(hit.state, hit.surface, left, 1.0f, 12), 6);
  BuiltElement miss = Build(kCircle, 12);
  EXPECT_EQ(FillCircleStep(miss.state, miss.surface, std::nextafter(left, -kInf), 1.0f, 12), -1);
  const float top = miss.state.Markers[6].y - kCircleLabelHitHalfSide;
  EXPECT_EQ(FillCircleStep(miss.state, miss.surface, 0.0f, std::nextafter(top, -kInf), 12), -1);
  EXPECT_EQ(FillCircleStep(miss.state, miss.surface, 0.0f, top, 12), 6);
}

// Every window edge, computed in single precision, still hits; the next single outside misses.
TEST(CircleLabels, WindowBoundsInSinglePrecisionAreInclusive) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // Stops at 45 because from 46 lines an edge of one window can lie in a lower label's window,
  // which would then be returned instead of k.
  for (int n = kMinLineCount; n <= 45; ++n) {
    BuiltElement built = Build(kCircle, static_cast<std::int16_t>(n));
    ElementState& s = built.state;
    for (int k = 1; k <= s.LastArea + 1; ++k) {
      SCOPED_TRACE(std::to_string(n) + " lines, label " + std::to_string(k));
      const Point m = s.Markers[static_cast<std::size_t>(k)];
      const float left = m.x - kCircleLabelHitHalfSide;
      const float right = m.x + kCircleLabelHitHalfSide;
      const float top = m.y - kCircleLabelHitHalfSide;
      const float bottom = m.y + kCircleLabelHitHalfSide;
      // Repeated hits on a label already filled still return k, and the count of 12 passed for
      // each rim size has no effect on the answer.
      EXPECT_EQ(FillCircleStep(s, built.surface, left, m.y, 12), k);
      EXPECT_EQ(FillCircleStep(s, built.surface, right, m.y, 12), k);
      EXPECT_EQ(FillCircleStep(s, built.surface, m.x, top, 12), k);
      EXPECT_EQ(FillCircleStep(s, built.surface, m.x, bottom, 12), k);
      EXPECT_EQ(FillCircleStep(s, built.surface, std::nextafter(left, -kInf), m.y, 12), -1);
      EXPECT_EQ(FillCircleStep(s, built.surface, std::nextafter(right, kInf), m.y, 12), -1);
      EXPECT_EQ(FillCircleStep(s, built.surface, m.x, std::nextafter(top, -kInf), 12), -1);
      EXPECT_EQ(FillCircleStep(s, built.surface, m.x, std::nextafter(bottom, kInf), 12), -1);
    }
  }
}

TEST(CircleLabels, ClicksOffTheLabelsChangeNothing) {
  BuiltElement built = Build(kCircle, 12);
  built.surface.Reset();
  // Places without a label: the top point, three spots inside the circle and, added next, the
  // points of the left half.
  std::vector<Point> presses = {built.state.Markers[0], {-0.5f, 0.0f}, {-0.9f, -0.3f}, {0, 0}};
  for (int i = 7; i < 12; ++i) presses.push_back(built.state.Markers[static_cast<std::size_t>(i)]);
  const auto fills = built.state.AreaFills;
  const auto order = built.state.DrawOrder;
  for (const Point p : presses) {
    EXPECT_EQ(PressAt(built, p), PressResult::Nothing) << p.x << ", " << p.y;
    EXPECT_EQ(FillCircleStep(built.state, built.surface, p.x, p.y, 12), -1);
  }
  EXPECT_EQ(built.state.AreaFills, fills);
  EXPECT_EQ(built.state.DrawOrder, order);
  EXPECT_TRUE(built.surface.Ops().empty());
}

// --- chords ------------------------------------------------------------------------------------

TEST(CircleChords, FourLinesGiveTheSquareAndTheDiametersTwice) {
  BuiltElement built = Build(kCircle, 4);
  built.surface.Reset();
  ASSERT_EQ(PressAt(built, built.state.Markers[1], 4), PressResult::Filled);
  EXPECT_EQ(ChordsOf(built.state, built.surface.Lines()), StepChords(4, 1));
  built.surface.Reset();
  ASSERT_EQ(PressAt(built, built.state.Markers[2], 4), PressResult::Filled);
  // Step 2 of 4 reaches the opposite point, so each diameter comes twice, once from either end,
  // and neither copy is left out.
  EXPECT_EQ(ChordsOf(built.state, built.surface.Lines()),
            (std::vector<Chord>{{0, 2}, {1, 3}, {2, 0}, {3, 1}}));
}

TEST(CircleChords, TheDesignAreaStacksByClicksTheDisplayByStep) {
  BuiltElement built = Build(kCircle, 12);
  built.surface.Reset();
  built.state.LineColor = 0x0000FF;
  // Step 2 is pressed before step 1 so that click order and step order differ and the two stacking
  // rules can be told apart.
  ASSERT_EQ(PressAt(built, built.state.Markers[2]), PressResult::Filled);
  built.state.LineColor = 0xFF0000;
  ASSERT_EQ(PressAt(built, built.state.Markers[1]), PressResult::Filled);

  EXPECT_EQ(built.state.AreaFills[1], (AreaFill{kTrue, 0x0000FF, 12}));
  EXPECT_EQ(built.state.AreaFills[0], (AreaFill{kTrue, 0xFF0000, 12}));
  EXPECT_EQ(built.state.DrawOrder.back(), 0);

  // Design area: step 2's chords, then step 1's on top.
  const auto drawn = built.surface.Lines();
  ASSERT_EQ(drawn.size(), 24u);
  std::vector<Chord> want = StepChords(12, 2);
  for (const Chord& c : StepChords(12, 1)) want.push_back(c);
  EXPECT_EQ(ChordsOf(built.state, drawn), want);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(drawn[i].color, i < 12 ? 0x0000FFu : 0xFF0000u);

  // Display and paper: step 1 first, step 2 on top, each in its own colour.
  RecordingSurface cell = Cell();
  DrawCircleChords(built.state, cell, ColorMode::Recorded);
  const auto shown = cell.Lines();
  ASSERT_EQ(shown.size(), 24u);
  std::vector<Chord> stepOrder = StepChords(12, 1);
  for (const Chord& c : StepChords(12, 2)) stepOrder.push_back(c);
  EXPECT_EQ(ChordsOf(built.state, shown), stepOrder);
  for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(shown[i].color, i < 12 ? 0xFF0000u : 0x0000FFu);

  RecordingSurface paper = Cell();
  DrawCircleChords(built.state, paper, ColorMode::Black);
  ASSERT_EQ(paper.Lines().size(), 24u);
  EXPECT_EQ(ChordsOf(built.state, paper.Lines()), stepOrder);
  for (const auto& op : paper.Lines()) EXPECT_EQ(op.color, kBlack);
  // Neither way of drawing changes the current colour; it is still the one set for the last click.
  EXPECT_EQ(built.state.LineColor, 0xFF0000u);
}

TEST(CircleChords, AnUnfilledCircleShowsNothing) {
  const BuiltElement built = Build(kCircle, 12);
  RecordingSurface cell = Cell();
  DrawCircleChords(built.state, cell, ColorMode::Recorded);
  EXPECT_TRUE(cell.Ops().empty());
}

// The label count changed after the build: the rim's own count rules until the next rebuild.
TEST(CircleChangedCount, AFillUsesTheRimsPointCount) {
  BuiltElement built = Build(kCircle, 12);
  built.surface.Reset();
  ASSERT_EQ(PressAt(built, built.state.Markers[5], 20), PressResult::Filled);
  EXPECT_EQ(built.state.AreaFills[4].Lines, 12);
  EXPECT_EQ(built.state.LineCount, 12);
  // A count of 20 would send point 7 to 12, which this rim does not have (0 to 11); wrapping at 12
  // sends it to 0.
  EXPECT_EQ(ChordsOf(built.state, built.surface.Lines()), StepChords(12, 5));

  RecordingSurface cell = Cell();
  DrawCircleChords(built.state, cell, ColorMode::Recorded);
  EXPECT_EQ(ChordsOf(built.state, cell.Lines()), StepChords(12, 5));

  // A smaller count alike; the rim and its six labels stay as built.
  built.surface.Reset();
  ASSERT_EQ(PressAt(built, built.state.Markers[3], 6), PressResult::Filled);
  // Using 6 would give six chords, with point 3 going to 0; the rim's 12 points send it to 6.
  EXPECT_EQ(ChordsOf(built.state, built.surface.Lines()), StepChords(12, 3));
  EXPECT_EQ(built.state.Markers.size(), 12u);
  EXPECT_EQ(built.state.LastArea, 5);

  // The next rebuild takes the new count.
  built.state.ElementType = kCircle;
  RebuildElement(built.state, built.surface, 20);
  EXPECT_EQ(built.state.Markers.size(), 20u);
  EXPECT_EQ(built.state.LastArea, 9);
}

TEST(CircleChangedCount, ARecordWithMoreLinesThanTheRimStaysOnTheRim) {
  BuiltElement built = Build(kCircle, 12);
  // These records are set by hand, because a press would store the rim's own 12 lines and not a
  // larger count.
  built.state.AreaFills[0] = {kTrue, 0x00FF00, 20};
  built.state.AreaFills[5] = {kTrue, 0x00FF00, 50};
  RecordingSurface cell = Cell();
  DrawCircleChords(built.state, cell, ColorMode::Recorded);
  std::vector<Chord> want = StepChords(12, 1);
  // Drawing must wrap by the 12 points: the last chord of step 6 goes from 11 to 5, not to 17.
  for (const Chord& c : StepChords(12, 6)) want.push_back(c);
  EXPECT_EQ(ChordsOf(built.state, cell.Lines()), want);
}

}  // namespace
}  // namespace vantrel
