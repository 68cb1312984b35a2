/*
 * Rebuilds the hexagon and pentagon element types, 6 to 19, and compares their state and recorded
 * drawing with tables written out by hand. The tables name points as short strings, which Named
 * turns into coordinates of a Family, so one set of checks serves both polygons. A LayoutCase ties
 * a family to its areas, guide lines and marker rules, and TypesOf spreads it over the one or two
 * types that share the layout. Most tests start from a fresh Build; those about colours or
 * leftover vertices prepare the state first and then call Rebuild on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "model/editor/design_area.h"
#include "element_test_support.h"

namespace vantrel {
namespace {

using testing::Build;
using testing::BuiltElement;
using testing::Rebuild;
using Kind = RecordingSurface::Kind;

// Corners and inner star points of the two polygons, to seven digits.
struct Family {
  // Both vectors hold this many points, and inner point k lies at the angle halfway between
  // corners k and k + 1.
  int sectors;
  std::vector<Point> vertices;
  std::vector<Point> inner;
};

// The inner points are where the star's chords cross. I0, for example, is on V5 V1 (y = -0.5) and
// on V0 V2, a third of the way along it, which gives x = 0.8660254 / 3 = 0.2886751.
const Family kHexagon{6,
                      {{0, -1},
                       {0.8660254f, -0.5f},
                       {0.8660254f, 0.5f},
                       {0, 1},
                       {-0.8660254f, 0.5f},
                       {-0.8660254f, -0.5f}},
                      {{0.2886751f, -0.5f},
                       {0.5773503f, 0},
                       {0.2886751f, 0.5f},
                       {-0.2886751f, 0.5f},
                       {-0.5773503f, 0},
                       {-0.2886751f, -0.5f}}};

// Here I0 is on the level chord V4 V1, so it shares their y of -0.309017. The inner points lie
// 0.381966 from the centre, against 0.5773503 in the hexagon.
const Family kPentagon{5,
                       {{0, -1},
                        {0.9510565f, -0.309017f},
                        {0.5877852f, 0.809017f},
                        {-0.5877852f, 0.809017f},
                        {-0.9510565f, -0.309017f}},
                       {{0.224514f, -0.309017f},
                        {0.3632713f, 0.118034f},
                        {0, 0.381966f},
                        {-0.3632713f, 0.118034f},
                        {-0.224514f, -0.309017f}}};

// Wide enough for the rounding of seven-digit table values and of single-precision storage, yet
// far smaller than the distance between two named points.
constexpr double kTolerance = 1e-6;

/** "V3" is a corner, "I2" an inner point, "O" the centre. */
Point Named(const Family& family, const std::string& name) {
  // The centre has to be taken first: its name carries no digit, and std::stoi throws on the empty
  // rest.
  if (name == "O") return {0, 0};
  const auto k = static_cast<std::size_t>(std::stoi(name.substr(1)));
  // The range-checked at() makes a wrong name throw instead of reading past the table: "V5" is
  // valid for the hexagon but not for the pentagon.
  return name[0] == 'V' ? family.vertices.at(k) : family.inner.at(k);
}

void ExpectNear(Point got, Point want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTolerance) << what;
  EXPECT_NEAR(got.y, want.y, kTolerance) << what;
}

// Every area of every layout, "number: Start Corner End"; the first and last
// entries of each rule are where the indices wrap around.
const std::vector<std::string> kHexPlainAreas = {
    "0: V5 V0 V1", "1: V0 V1 V2", "2: V1 V2 V3", "3: V2 V3 V4", "4: V3 V4 V5", "5: V4 V5 V0",
};
// Three areas share each sector triangle and differ in which point is the Corner: areas 0, 1 and
// 12 all lie on V0 V1 O, with the corner at V0, V1 and O. Numbers 0 to 11 run in pairs along the
// sides, and 12 to 17 go once round the centre.
const std::vector<std::string> kHexCornersAreas = {
    "0: V1 V0 O", "1: V0 V1 O", "2: V2 V1 O", "3: V1 V2 O", "4: V3 V2 O", "5: V2 V3 O",
    "6: V4 V3 O", "7: V3 V4 O", "8: V5 V4 O", "9: V4 V5 O", "10: V0 V5 O", "11: V5 V0 O",
    "12: V0 O V1", "13: V1 O V2", "14: V2 O V3", "15: V3 O V4", "16: V4 O V5", "17: V5 O V0",
};
// Each tip triangle also carries three areas: 0, 12 and 13 are V0, I5 and I0 with the corner at
// each in turn. Areas 6 to 11 fill the notches between tips, and 24 to 29 have their corner at an
// inner point with its two inner neighbours as ends.
const std::vector<std::string> kHexStarAreas = {
    "0: I0 V0 I5", "1: I1 V1 I0", "2: I2 V2 I1", "3: I3 V3 I2", "4: I4 V4 I3", "5: I5 V5 I4",
    "6: V0 I0 V1", "7: V1 I1 V2", "8: V2 I2 V3", "9: V3 I3 V4", "10: V4 I4 V5", "11: V5 I5 V0",
    "12: V0 I5 I0", "13: V0 I0 I5", "14: V1 I0 I1", "15: V1 I1 I0", "16: V2 I1 I2", "17: V2 I2 I1",
    "18: V3 I2 I3", "19: V3 I3 I2", "20: V4 I3 I4", "21: V4 I4 I3", "22: V5 I4 I5", "23: V5 I5 I4",
    "24: I5 I0 I1", "25: I0 I1 I2", "26: I1 I2 I3", "27: I2 I3 I4", "28: I3 I4 I5", "29: I4 I5 I0",
};
// The numbering goes on from the star's 29, so this table works when joined behind it. The pairs
// go by corner here, not by side: 30 and 31 both turn at V0, one towards V5 and the other towards
// V1.
const std::vector<std::string> kHexFrameAreas = {
    "30: V5 V0 I5", "31: V1 V0 I0", "32: V0 V1 I0", "33: V2 V1 I1", "34: V1 V2 I1", "35: V3 V2 I2",
    "36: V2 V3 I2", "37: V4 V3 I3", "38: V3 V4 I3", "39: V5 V4 I4", "40: V4 V5 I4", "41: V0 V5 I5",
};
const std::vector<std::string> kPentPlainAreas = {
    "0: V4 V0 V1", "1: V0 V1 V2", "2: V1 V2 V3", "3: V2 V3 V4", "4: V3 V4 V0",
};
// With five sectors the side pairs end at 9 and the centre areas start at 10. The wrap shows in
// areas 8, 9 and 14, where V4 meets V0.
const std::vector<std::string> kPentCornersAreas = {
    "0: V1 V0 O", "1: V0 V1 O", "2: V2 V1 O", "3: V1 V2 O", "4: V3 V2 O", "5: V2 V3 O",
    "6: V4 V3 O", "7: V3 V4 O", "8: V0 V4 O", "9: V4 V0 O", "10: V0 O V1", "11: V1 O V2",
    "12: V2 O V3", "13: V3 O V4", "14: V4 O V0",
};
const std::vector<std::string> kPentStarAreas = {
    "0: I0 V0 I4", "1: I1 V1 I0", "2: I2 V2 I1", "3: I3 V3 I2", "4: I4 V4 I3", "5: V0 I0 V1",
    "6: V1 I1 V2", "7: V2 I2 V3", "8: V3 I3 V4", "9: V4 I4 V0", "10: V0 I4 I0", "11: V0 I0 I4",
    "12: V1 I0 I1", "13: V1 I1 I0", "14: V2 I1 I2", "15: V2 I2 I1", "16: V3 I2 I3", "17: V3 I3 I2",
    "18: V4 I3 I4", "19: V4 I4 I3", "20: I4 I0 I1", "21: I0 I1 I2", "22: I1 I2 I3", "23: I2 I3 I4",
    "24: I3 I4 I0",
};
// Starts at 25 because the five-pointed star has 5 * 5 areas, numbered 0 to 24.
const std::vector<std::string> kPentFrameAreas = {
    "25: V4 V0 I4", "26: V1 V0 I0", "27: V0 V1 I0", "28: V2 V1 I1", "29: V1 V2 I1", "30: V3 V2 I2",
    "31: V2 V3 I2", "32: V4 V3 I3", "33: V3 V4 I3", "34: V0 V4 I4",
};

// Guide lines in drawing order, "From To".
const std::vector<std::string> kHexPlainGuides = {"V0 V1", "V1 V2", "V2 V3",
                                                  "V3 V4", "V4 V5", "V5 V0"};
// For each corner the side to the next corner comes first and then the spoke to the centre, so
// sides and spokes alternate in the drawing.
const std::vector<std::string> kHexCornersGuides = {"V0 V1", "V0 O", "V1 V2", "V1 O",
                                                    "V2 V3", "V2 O", "V3 V4", "V3 O",
                                                    "V4 V5", "V4 O", "V5 V0", "V5 O"};
// Line k runs from corner k to corner (k + 2) % 6, so the last two wrap to V0 and V1.
const std::vector<std::string> kHexStarGuides = {"V0 V2", "V1 V3", "V2 V4",
                                                 "V3 V5", "V4 V0", "V5 V1"};
// The side from a corner comes before the chord from the same corner; the two kinds are
// interleaved, not drawn as two separate rounds.
const std::vector<std::string> kHexFramedGuides = {"V0 V1", "V0 V2", "V1 V2", "V1 V3",
                                                   "V2 V3", "V2 V4", "V3 V4", "V3 V5",
                                                   "V4 V5", "V4 V0", "V5 V0", "V5 V1"};
const std::vector<std::string> kPentPlainGuides = {"V0 V1", "V1 V2", "V2 V3", "V3 V4",
                                                   "V4 V0"};
const std::vector<std::string> kPentCornersGuides = {"V0 V1", "V0 O", "V1 V2", "V1 O",
                                                     "V2 V3", "V2 O", "V3 V4", "V3 O",
                                                     "V4 V0", "V4 O"};
const std::vector<std::string> kPentStarGuides = {"V0 V2", "V1 V3", "V2 V4", "V3 V0",
                                                  "V4 V1"};
const std::vector<std::string> kPentFramedGuides = {"V0 V1", "V0 V2", "V1 V2", "V1 V3",
                                                    "V2 V3", "V2 V4", "V3 V4", "V3 V0",
                                                    "V4 V0", "V4 V1"};

// A marker position written out as numbers, so it checks the builder without going through the
// angle formula that MarkerRule uses.
struct SampleMarker {
  int index;
  Point at;
};

/** Markers First + Stride * k, k = 0 .. n - 1, at theta_k + Degrees and Radius from O. */
struct MarkerRule {
  // With six sectors, first 12 and stride 2 give markers 12, 14, 16, 18, 20 and 22; the companion
  // rule starting at 13 takes the odd ones between.
  int first, stride;
  // The offset is added to the angle of corner k, which is k * 360 / n - 90. A negative offset
  // leans towards the previous corner and a positive one towards the next.
  double degrees, radius;
};

// Five rules of six markers cover the 30 areas. The third at k = 0 gives -90 - 12 = -102 degrees
// and radius 0.6, which is (-0.124747, -0.5868886), the sample listed for marker 12.
const std::vector<MarkerRule> kHexStarMarkers = {
    {0, 1, 0, 0.85}, {6, 1, 30, 0.7}, {12, 2, -12, 0.6}, {13, 2, 12, 0.6}, {24, 1, 30, 0.5}};
const std::vector<MarkerRule> kPentStarMarkers = {
    {0, 1, 0, 0.8}, {5, 1, 36, 0.5}, {10, 2, -14.4, 0.4}, {11, 2, 14.4, 0.4}, {20, 1, 36, 0.28}};

// The first vector is taken by value, so appending leaves the shared table unchanged. T is deduced
// from that argument alone, which lets callers pass a braced list as the second.
template <typename T>
std::vector<T> Join(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct LayoutCase {
  std::string name;
  // Points at a namespace constant that lives as long as the program, so copies of the case can
  // share it.
  const Family* family;
  /** The layout's first type; a layout with two types also builds type + 1. */
  int type;
  // The highest area index, one less than the number of rows in the areas table.
  int lastArea;
  std::vector<std::string> areas;
  std::vector<std::string> guides;
  std::vector<SampleMarker> samples;
  std::vector<MarkerRule> markers;
  // Lets GoogleTest show the case by name in its output instead of dumping the bytes of the
  // struct.
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

// The plain polygons, 6 and 13, stand alone. Adding one to them would reach 7 and 14, which belong
// to the corner layouts with 18 and 15 areas instead of 6 and 5.
std::vector<int> TypesOf(const LayoutCase& c) {
  if (c.type == 6 || c.type == 13) return {c.type};
  return {c.type, c.type + 1};
}

// The cases copy the tables above while this array is initialised. Objects in one source file are
// initialised in the order of their definitions, so a table moved below this point would be copied
// before it was filled.
const LayoutCase kLayouts[] = {
    {"Hexagon", &kHexagon, 6, 5, kHexPlainAreas, kHexPlainGuides,
     {{0, {0, -0.9f}}, {1, {0.7794229f, -0.45f}}},
     {{0, 1, 0, 0.9}}},
    {"HexagonCorners", &kHexagon, 7, 17, kHexCornersAreas, kHexCornersGuides,
     {{0, {0.1663294f, -0.7825181f}}, {1, {0.5945159f, -0.5353045f}}, {12, {0.1f, -0.1732051f}}},
     {{0, 2, 12, 0.8}, {1, 2, 48, 0.8}, {12, 1, 30, 0.2}}},
    {"SixStar", &kHexagon, 9, 29, kHexStarAreas, kHexStarGuides,
     {{0, {0, -0.85f}},
      {6, {0.35f, -0.6062178f}},
      {12, {-0.124747f, -0.5868886f}},
      {13, {0.124747f, -0.5868886f}},
      {24, {0.25f, -0.4330127f}}},
     kHexStarMarkers},
    {"HexStar", &kHexagon, 11, 41, Join(kHexStarAreas, kHexFrameAreas), kHexFramedGuides,
     {{0, {0, -0.85f}},
      {24, {0.25f, -0.4330127f}},
      {30, {-0.2122316f, -0.7920592f}},
      {31, {0.2122316f, -0.7920592f}},
      {32, {0.5798275f, -0.5798275f}}},
     Join(kHexStarMarkers, {{30, 2, -15, 0.82}, {31, 2, 15, 0.82}})},
    {"Pentagon", &kPentagon, 13, 4, kPentPlainAreas, kPentPlainGuides,
     {{0, {0, -0.9f}}, {1, {0.8559509f, -0.2781153f}}},
     {{0, 1, 0, 0.9}}},
    {"PentagonCorners", &kPentagon, 14, 14, kPentCornersAreas, kPentCornersGuides,
     {{0, {0.1740829f, -0.6780082f}},
      {1, {0.5910295f, -0.3750788f}},
      {10, {0.117557f, -0.1618034f}}},
     {{0, 2, 14.4, 0.7}, {1, 2, 57.6, 0.7}, {10, 1, 36, 0.2}}},
    {"FiveStar", &kPentagon, 16, 24, kPentStarAreas, kPentStarGuides,
     {{0, {0, -0.8f}},
      {5, {0.2938926f, -0.4045085f}},
      {10, {-0.09947596f, -0.3874333f}},
      {11, {0.09947596f, -0.3874333f}},
      {20, {0.1645799f, -0.2265248f}}},
     kPentStarMarkers},
    {"PentaStar", &kPentagon, 18, 34, Join(kPentStarAreas, kPentFrameAreas), kPentFramedGuides,
     {{0, {0, -0.8f}},
      {20, {0.1645799f, -0.2265248f}},
      {25, {-0.1865174f, -0.7264374f}},
      {26, {0.1865174f, -0.7264374f}},
      {27, {0.6332459f, -0.4018701f}}},
     Join(kPentStarMarkers, {{25, 2, -14.4, 0.75}, {26, 2, 14.4, 0.75}})},
};

class PolygonLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PolygonLayout, BuildsItsVerticesAreasAndSampleMarkers) {
  const LayoutCase& c = GetParam();
  for (const int type : TypesOf(c)) {
    SCOPED_TRACE("type " + std::to_string(type));
    const BuiltElement built = Build(type);
    const ElementState& s = built.state;
    // The counts are asserted first because the loops below index Markers and Areas by table row
    // and would read out of range on a shorter state.
    ASSERT_EQ(s.LastArea, c.lastArea);
    ASSERT_EQ(s.Markers.size(), c.areas.size());
    ASSERT_EQ(s.Areas.size(), c.areas.size());
    for (int k = 0; k < c.family->sectors; ++k)
      ExpectNear(s.Vertices[static_cast<std::size_t>(k)],
                 c.family->vertices[static_cast<std::size_t>(k)], "vertex " + std::to_string(k));
    // The entry after the last corner holds the centre: index 6 for the hexagon, 5 for the
    // pentagon. It is compared without a tolerance.
    EXPECT_EQ(s.Vertices[static_cast<std::size_t>(c.family->sectors)], (Point{0, 0}));

    for (std::size_t a = 0; a < c.areas.size(); ++a) {
      std::istringstream row(c.areas[a]);
      std::string number, start, corner, end;
      row >> number >> start >> corner >> end;
      // The number in the row must equal its position. This guards the joined tables above all:
      // row 30 of HexStar is the first row of the frame table.
      ASSERT_EQ(number, std::to_string(a) + ":") << "table row order";
      const std::string what = "area " + c.areas[a];
      // Start and End are checked separately, so an area with its two ends swapped fails even
      // though it covers the same triangle.
      ExpectNear(s.Areas[a].Start, Named(*c.family, start), what);
      ExpectNear(s.Areas[a].Corner, Named(*c.family, corner), what);
      ExpectNear(s.Areas[a].End, Named(*c.family, end), what);
    }
    for (const SampleMarker& m : c.samples)
      ExpectNear(s.Markers[static_cast<std::size_t>(m.index)], m.at,
                 "marker " + std::to_string(m.index));
  }
}

// Angles and trigonometry in double precision, rounded once when stored.
TEST_P(PolygonLayout, EveryMarkerIsItsAngleAndRadiusRoundedOnceToSingle) {
  const LayoutCase& c = GetParam();
  const int n = c.family->sectors;
  const double sectorDegrees = 360.0 / n;
  const double radiansPerDegree = 3.14159265358979323846 / 180.0;
  for (const int type : TypesOf(c)) {
    const BuiltElement built = Build(type);
    // Records which markers some rule has reached, so that one left out of the rules is reported
    // at the end instead of going unchecked.
    std::vector<bool> seen(built.state.Markers.size(), false);
    for (const MarkerRule& rule : c.markers) {
      for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(rule.first + rule.stride * k);
        ASSERT_LT(i, seen.size());
        seen[i] = true;
        // For k = 1 in a hexagon with an offset of -12 this is 60 - 90 - 12 = -42 degrees. The
        // comparison needs a small absolute tolerance because a coordinate that should be zero,
        // such as x at -90 degrees, comes out as a tiny nonzero double.
        const double alpha = (k * sectorDegrees - 90.0 + rule.degrees) * radiansPerDegree;
        const Point m = built.state.Markers[i];
        // Far below a single's step, far above the noise of composing the angle.
        EXPECT_NEAR(m.x, static_cast<float>(rule.radius * std::cos(alpha)), 1e-12)
            << "type " << type << " marker " << i;
        EXPECT_NEAR(m.y, static_cast<float>(rule.radius * std::sin(alpha)), 1e-12)
            << "type " << type << " marker " << i;
      }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "a marker no rule covers";
  }
}

TEST_P(PolygonLayout, DrawsItsGuideLinesInOrderThenTheMarkers) {
  const LayoutCase& c = GetParam();
  for (const int type : TypesOf(c)) {
    SCOPED_TRACE("type " + std::to_string(type));
    BuiltElement built;
    // The colours are set before Rebuild because drawing happens there. The exclusive or yields
    // 0x90A0B0, different from the background, so a disc with fill and outline swapped would fail.
    built.state.BackColor = 0x102030;
    built.state.OutlineColor = 0x102030 ^ 0x808080;
    Rebuild(built, type);
    const ElementState& s = built.state;
    const auto& ops = built.surface.Ops();
    const std::size_t markerCount = c.areas.size();
    // One clear, the guide lines, then a disc and a number per area. For HexStar that is 1 + 12 +
    // 2 * 42 = 97 operations, and the fixed count makes the index arithmetic below valid.
    ASSERT_EQ(ops.size(), 1 + c.guides.size() + 2 * markerCount);

    EXPECT_EQ(ops[0].kind, Kind::Clear);
    for (std::size_t i = 0; i < c.guides.size(); ++i) {
      const auto& op = ops[1 + i];
      ASSERT_EQ(op.kind, Kind::Line) << "guide " << c.guides[i];
      EXPECT_EQ(op.color, s.OutlineColor);
      std::istringstream names(c.guides[i]);
      std::string from, to;
      names >> from >> to;
      ExpectNear({op.x1, op.y1}, Named(*c.family, from), "guide " + c.guides[i]);
      ExpectNear({op.x2, op.y2}, Named(*c.family, to), "guide " + c.guides[i]);
    }
    // DrawMarkers comes last: a disc of the background colour and its number per area.
    for (std::size_t a = 0; a < markerCount; ++a) {
      // Discs and numbers alternate after the guide lines: with the hexagon's six guides, area 0
      // has its disc at operation 7 and its number at 8, and area 1 follows at 9 and 10.
      const auto& disc = ops[1 + c.guides.size() + 2 * a];
      const auto& number = ops[2 + c.guides.size() + 2 * a];
      ASSERT_EQ(disc.kind, Kind::Circle);
      EXPECT_TRUE(disc.filled);
      EXPECT_EQ(disc.fillColor, s.BackColor);
      EXPECT_EQ(disc.color, s.OutlineColor);
      ExpectNear({disc.x1, disc.y1}, s.Markers[a], "disc " + std::to_string(a));
      ASSERT_EQ(number.kind, Kind::Text);
      EXPECT_EQ(number.text, std::to_string(a));
      EXPECT_EQ(number.color, s.OutlineColor);
    }
    // The window runs from -1.1 to 1.1 both ways, leaving a margin of 0.1 beyond corners at radius
    // 1.
    EXPECT_EQ(built.surface.ScaleLeft(), -1.1f);
    EXPECT_EQ(built.surface.ScaleTop(), -1.1f);
    EXPECT_EQ(built.surface.ScaleWidth(), 2.2f);
    EXPECT_EQ(built.surface.ScaleHeight(), 2.2f);
  }
}

// Compared exactly, without a tolerance, because the two types should share one geometry and not
// merely come close. Types 6 and 13 have no partner and are absent.
TEST(PolygonTwins, BothTypesOfALayoutBuildTheSameGeometryAndGuideLines) {
  for (const auto& [halfType, fullType] :
       {std::pair{7, 8}, std::pair{9, 10}, std::pair{11, 12}, std::pair{14, 15},
        std::pair{16, 17}, std::pair{18, 19}}) {
    SCOPED_TRACE("types " + std::to_string(halfType) + " and " + std::to_string(fullType));
    const BuiltElement half = Build(halfType);
    const BuiltElement full = Build(fullType);
    EXPECT_EQ(half.state.LastArea, full.state.LastArea);
    EXPECT_EQ(half.state.Vertices, full.state.Vertices);
    EXPECT_EQ(half.state.Markers, full.state.Markers);
    EXPECT_EQ(half.state.Areas, full.state.Areas);
    const auto a = half.surface.Lines();
    const auto b = full.surface.Lines();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ((Point{a[i].x1, a[i].y1}), (Point{b[i].x1, b[i].y1}));
      EXPECT_EQ((Point{a[i].x2, a[i].y2}), (Point{b[i].x2, b[i].y2}));
    }
  }
}

TEST_P(PolygonLayout, EveryMarkerLiesInsideTheTriangleOfItsOwnArea) {
  const LayoutCase& c = GetParam();
  for (const int type : TypesOf(c)) {
    const BuiltElement built = Build(type);
    // The sign tells on which side of the line from a to b the point p lies. The coordinates are
    // widened to double before subtracting, so small differences are not rounded to single.
    const auto cross = [](Point a, Point b, Point p) {
      return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
             (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
    };
    for (std::size_t i = 0; i < built.state.Markers.size(); ++i) {
      const AreaShape& t = built.state.Areas[i];
      const Point m = built.state.Markers[i];
      const double d1 = cross(t.Start, t.Corner, m);
      const double d2 = cross(t.Corner, t.End, m);
      const double d3 = cross(t.End, t.Start, m);
      // Either sign is accepted because the areas wind both ways: star areas 12 and 13 are the
      // same triangle in opposite directions. A marker exactly on an edge gives a zero and fails.
      const bool inside = (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
      EXPECT_TRUE(inside) << "type " << type << " marker " << i;
    }
  }
}

TEST_P(PolygonLayout, NoTwoHitBoxesOverlapAndEachMarkerHitsItsOwnArea) {
  const LayoutCase& c = GetParam();
  for (const int type : TypesOf(c)) {
    const BuiltElement built = Build(type);
    const auto& m = built.state.Markers;
    for (std::size_t a = 0; a < m.size(); ++a) {
      EXPECT_EQ(FindArea(built.state, m[a].x, m[a].y), static_cast<std::int16_t>(a));
      // Boxes reaching 0.06 each way from their markers are disjoint once the centres differ by
      // more than 0.12 on at least one axis, hence the larger of the two differences. Starting at
      // a + 1 visits each pair once.
      for (std::size_t b = a + 1; b < m.size(); ++b)
        EXPECT_GT(std::max(std::abs(m[a].x - m[b].x), std::abs(m[a].y - m[b].y)), 0.12f)
            << "type " << type << " markers " << a << " and " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PolygonLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return info.param.name; });

struct ClosestPair {
  std::string name;
  int type;
  int a, b;
  // Rounded to four decimals, which is why the test allows 5e-5, half a unit of the last place.
  double distance;
  friend void PrintTo(const ClosestPair& c, std::ostream* os) { *os << c.name; }
};

class PolygonClosestPair : public ::testing::TestWithParam<ClosestPair> {};

// Distance measured as the larger of the x and y differences, as the hit boxes see it.
TEST_P(PolygonClosestPair, IsTheNamedPairAtTheNamedDistance) {
  const ClosestPair& c = GetParam();
  const BuiltElement built = Build(c.type);
  const auto& m = built.state.Markers;
  const auto apart = [&](std::size_t i, std::size_t j) {
    return std::max(std::abs(static_cast<double>(m[i].x) - m[j].x),
                    std::abs(static_cast<double>(m[i].y) - m[j].y));
  };
  // Larger than any real distance, since markers within the unit circle are at most 2 apart on an
  // axis.
  double closest = 10.0;
  for (std::size_t i = 0; i < m.size(); ++i)
    for (std::size_t j = i + 1; j < m.size(); ++j) closest = std::min(closest, apart(i, j));
  // Both checks are needed: the first ties the distance to the named pair, the second shows that
  // no pair is closer. Other pairs at the same distance are allowed, as symmetry produces them.
  EXPECT_NEAR(apart(static_cast<std::size_t>(c.a), static_cast<std::size_t>(c.b)), c.distance,
              5e-5);
  EXPECT_NEAR(closest, c.distance, 5e-5);
}

// For HexagonCorners, markers 15 and 16 lie at 120 and 180 degrees on radius 0.2, at (-0.1,
// 0.1732) and (-0.2, 0), so the y difference decides. The five-pointed stars come closest to the
// 0.12 limit, at 0.1329.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PolygonClosestPair,
    ::testing::Values(ClosestPair{"HexagonCorners", 7, 15, 16, 0.1732},
                      ClosestPair{"SixStar", 9, 12, 29, 0.1539},
                      ClosestPair{"HexStar", 12, 12, 29, 0.1539},
                      ClosestPair{"PentagonCorners", 15, 11, 12, 0.1902},
                      ClosestPair{"FiveStar", 16, 13, 21, 0.1329},
                      ClosestPair{"PentaStar", 19, 13, 21, 0.1329}),
    [](const auto& info) { return info.param.name; });

TEST(PolygonStar, DrawsNoSides) {
  for (const int type : {9, 10, 16, 17}) {
    const BuiltElement built = Build(type);
    const int n = type < 13 ? 6 : 5;
    const auto lines = built.surface.Lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n)) << "type " << type;
    const auto& v = built.state.Vertices;
    // Turns a line's end back into a corner number, or -1 where no corner is near, so a line
    // ending at the centre or an inner point fails the assertions below.
    const auto at = [&](float x, float y) {
      for (int k = 0; k < n; ++k)
        if (std::abs(v[static_cast<std::size_t>(k)].x - x) < 1e-5 &&
            std::abs(v[static_cast<std::size_t>(k)].y - y) < 1e-5)
          return k;
      return -1;
    };
    for (const auto& line : lines) {
      const int from = at(line.x1, line.y1);
      const int to = at(line.x2, line.y2);
      ASSERT_GE(from, 0);
      ASSERT_GE(to, 0);
      // The remainder can be negative in C++, so n is added before reducing again: from V4 to V0
      // of a hexagon, -4 becomes 2. A side would give 1, or n - 1 when drawn backwards.
      const int step = ((to - from) % n + n) % n;
      EXPECT_NE(step, 1) << "a side in type " << type;
      EXPECT_NE(step, n - 1) << "a side in type " << type;
    }
  }
}

TEST(PolygonVertices, HexagonGivesTheTilingItsHalfWidthAndRowDistance) {
  BuiltElement built;
  // A value that is not the centre, so the last check shows that the hexagon build writes this
  // entry.
  built.state.Vertices[6] = {5, 5};
  Rebuild(built, 12);
  EXPECT_NEAR(built.state.Vertices[2].x, 0.8660254f, 1e-7);
  EXPECT_NEAR(built.state.Vertices[2].y, 0.5f, 1e-7);
  EXPECT_NEAR(1.0f + built.state.Vertices[2].y, 1.5f, 1e-7);
  EXPECT_EQ(built.state.Vertices[6], (Point{0, 0}));
}

TEST(PolygonVertices, PentagonWritesSixEntriesAndLeavesTheSeventhAsItWas) {
  BuiltElement built;
  // A hexagon build first fills all seven entries, leaving a corner in entry 5 and the centre in
  // entry 6. The pentagon is then built over the same state, and entry 5 must change from that
  // corner to the centre.
  Rebuild(built, 8);
  ASSERT_EQ(built.state.Vertices[6], (Point{0, 0}));
  ASSERT_EQ(built.state.Vertices[5].x, -0.8660254f);
  // A value no build writes, to see that the pentagon leaves it alone.
  built.state.Vertices[6] = {0.25f, -0.75f};
  Rebuild(built, 19);
  EXPECT_NEAR(built.state.Vertices[1].x, 0.9510565f, 1e-7);
  EXPECT_EQ(built.state.Vertices[5], (Point{0, 0}));
  EXPECT_EQ(built.state.Vertices[6], (Point{0.25f, -0.75f}));
}

TEST(PolygonPress, FillsTheAreaWithItsTypesHalfLineRule) {
  for (const auto& [type, area, half] : {std::tuple{11, 41, true}, std::tuple{12, 41, false},
                                         std::tuple{14, 9, true}, std::tuple{13, 4, false}}) {
    BuiltElement built = Build(type);
    // Drops what the build drew, so the lines counted below come from the press alone.
    built.surface.Reset();
    const Point m = built.state.Markers[static_cast<std::size_t>(area)];
    // The press lands 0.05 off the marker on both axes, so it tests the hit box and not just its
    // middle.
    ASSERT_EQ(PressDesignArea(built.state, built.surface, MouseButton::Left, m.x + 0.05f,
                              m.y - 0.05f, 4),
              PressResult::Filled);
    const AreaShape& shape = built.state.Areas[static_cast<std::size_t>(area)];
    const auto lines = built.surface.Lines();
    ASSERT_EQ(lines.size(), 5u);
    // Line 0 starts at Start, or at the middle of edge 1 in the half family.
    const Point first = half ? Point{(shape.Start.x + shape.Corner.x) / 2,
                                     (shape.Start.y + shape.Corner.y) / 2}
                             : shape.Start;
    ExpectNear({lines[0].x1, lines[0].y1}, first, "type " + std::to_string(type));
    ExpectNear({lines[0].x2, lines[0].y2}, shape.Corner, "type " + std::to_string(type));
  }
}

}  // namespace
}  // namespace vantrel
