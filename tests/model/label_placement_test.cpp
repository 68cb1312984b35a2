// Hole numbers placed so that none touches another number or any ring, counted by
// a sweep of its own over the boxes the placement gives, on the largest pattern
// crowded at 400 mm and on one full cell of every element type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "model/design/design.h"
#include "model/editor/element_types.h"
#include "model/stitching/label_placement.h"
#include "model/stitching/stitch_template.h"
#include "full_cell_design.h"

namespace vantrel {
namespace {

// The sheet's number font as the render layer measures it, near enough: digits
// 0.9 mm wide and 1.6 mm high at full size, rings of 1 mm.
constexpr double kDigitMm = 0.9;
constexpr double kHeightMm = 1.6;

std::vector<double> Widths(std::size_t holes) {
  std::vector<double> w(holes);
  for (std::size_t k = 0; k < holes; ++k) w[k] = kDigitMm * static_cast<double>(std::to_string(k + 1).size());
  return w;
}

struct Overlaps {
  long long LabelLabel = 0;
  long long LabelRing = 0;
  long long LeaderRing = 0;
  long long Keyed = 0;
};

// Sorted by their left edges, each box meets only the boxes and rings that start
// before its right edge.
Overlaps Count(const std::vector<MmPoint>& holes, const std::vector<PlacedLabel>& labels, double ring) {
  Overlaps o;
  std::vector<const PlacedLabel*> shown;
  for (const PlacedLabel& l : labels) {
    if (l.Place == LabelPlace::Key) {
      ++o.Keyed;
      continue;
    }
    EXPECT_GT(l.Width, 0.0);
    shown.push_back(&l);
  }
  std::sort(shown.begin(), shown.end(), [](const PlacedLabel* a, const PlacedLabel* b) { return a->Left < b->Left; });
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size() && shown[j]->Left < shown[i]->Left + shown[i]->Width; ++j) {
      const PlacedLabel& a = *shown[i];
      const PlacedLabel& b = *shown[j];
      if (a.Top < b.Top + b.Height && b.Top < a.Top + a.Height) ++o.LabelLabel;
    }
  std::vector<MmPoint> byX = holes;
  std::sort(byX.begin(), byX.end(), [](const MmPoint& a, const MmPoint& b) { return a.X < b.X; });
  for (const PlacedLabel* l : shown) {
    auto it = std::lower_bound(byX.begin(), byX.end(), l->Left - ring,
                               [](const MmPoint& p, double x) { return p.X < x; });
    for (; it != byX.end() && it->X <= l->Left + l->Width + ring; ++it) {
      const double dx = std::max({l->Left - it->X, 0.0, it->X - (l->Left + l->Width)});
      const double dy = std::max({l->Top - it->Y, 0.0, it->Y - (l->Top + l->Height)});
      if (std::hypot(dx, dy) < ring) ++o.LabelRing;
    }
    if (l->Place != LabelPlace::Leader) continue;
    // A leader passes no ring but its own, which it starts on.
    const MmPoint a = l->LeaderFrom, b = l->LeaderTo;
    it = std::lower_bound(byX.begin(), byX.end(), std::min(a.X, b.X) - ring,
                          [](const MmPoint& p, double x) { return p.X < x; });
    for (; it != byX.end() && it->X <= std::max(a.X, b.X) + ring; ++it) {
      const double vx = b.X - a.X, vy = b.Y - a.Y;
      const double u = std::clamp(((it->X - a.X) * vx + (it->Y - a.Y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
      const double d = std::hypot(it->X - a.X - u * vx, it->Y - a.Y - u * vy);
      if (d < ring * 0.999 && std::hypot(it->X - a.X, it->Y - a.Y) > ring * 1.001) ++o.LeaderRing;
    }
  }
  return o;
}

TEST(LabelPlacementTest, TheLargestPatternCrowdedAt400MmHasNoOverlaps) {
  const StitchTemplate t = BuildStitchTemplate(LargestDesign(), StitchOptions{});
  LabelOptions options;
  const std::vector<PlacedLabel> labels = PlaceLabels(t.Holes, Widths(t.Holes.size()), kHeightMm, options);
  ASSERT_EQ(labels.size(), t.Holes.size());
  const Overlaps o = Count(t.Holes, labels, options.RingRadiusMm);
  EXPECT_EQ(o.LabelLabel, 0);
  EXPECT_EQ(o.LabelRing, 0);
  EXPECT_EQ(o.LeaderRing, 0);
  std::cout << t.Holes.size() << " holes, " << o.Keyed << " numbers in the key\n";
}

class LabelPlacementTypeTest : public ::testing::TestWithParam<int> {};

// One full cell at the default size: no overlaps, and nearly every number stands by
// its hole or on a leader rather than in the key.
TEST_P(LabelPlacementTypeTest, EveryNumberClearOfTheOthersAndOfTheRings) {
  const Design d = FullCell(GetParam());
  ASSERT_FALSE(ValidateDesign(d).has_value()) << *ValidateDesign(d);
  const StitchTemplate t = BuildStitchTemplate(d, StitchOptions{});
  ASSERT_FALSE(t.Holes.empty());
  LabelOptions options;
  const std::vector<PlacedLabel> labels = PlaceLabels(t.Holes, Widths(t.Holes.size()), kHeightMm, options);
  const Overlaps o = Count(t.Holes, labels, options.RingRadiusMm);
  EXPECT_EQ(o.LabelLabel, 0);
  EXPECT_EQ(o.LabelRing, 0);
  EXPECT_EQ(o.LeaderRing, 0);
  EXPECT_LE(o.Keyed * 20, static_cast<long long>(t.Holes.size()))
      << o.Keyed << " of " << t.Holes.size() << " numbers in the key";
}

INSTANTIATE_TEST_SUITE_P(AllTypes, LabelPlacementTypeTest, ::testing::Range(0, kElementTypeCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "Type" + std::to_string(info.param); });

// Crowding moves a number round its hole, then down in size, then onto a leader,
// and only holes packed closer than their rings leave it for the key.
TEST(LabelPlacementTest, CrowdingMovesShrinksLeadsThenKeys) {
  LabelOptions options;
  const auto place = [&](const std::vector<MmPoint>& holes) {
    return PlaceLabels(holes, std::vector<double>(holes.size(), 1.8), kHeightMm, options);
  };
  // A lone hole: its number on the right, at full size.
  const auto lone = place({{10, 10}});
  EXPECT_EQ(lone[0].Place, LabelPlace::Beside);
  EXPECT_EQ(lone[0].Scale, 1.0);
  EXPECT_GT(lone[0].Left, 10.0);
  // A neighbour 3 mm to the right takes the right side: the second number goes elsewhere.
  const auto pair = place({{13, 10}, {10, 10}});
  EXPECT_EQ(pair[1].Place, LabelPlace::Beside);
  EXPECT_LT(pair[1].Left + pair[1].Width, 13.0 - options.RingRadiusMm);
  // Rings that touch leave no room for any number of theirs.
  std::vector<MmPoint> packed;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) packed.push_back({10 + 1.9 * i, 10 + 1.9 * j});
  const auto dense = place(packed);
  EXPECT_EQ(dense[12].Place, LabelPlace::Key) << "the middle hole of a packed 5 x 5";
  const Overlaps o = Count(packed, dense, options.RingRadiusMm);
  EXPECT_EQ(o.LabelLabel + o.LabelRing + o.LeaderRing, 0);
  EXPECT_LT(o.Keyed, 25) << "the holes on the rim still have room outside";
  // A row at 2.6 mm: too close for numbers beside all of them at full size.
  std::vector<MmPoint> row;
  for (int i = 0; i < 12; ++i) row.push_back({10 + 2.6 * i, 10});
  const auto tight = place(row);
  const Overlaps r = Count(row, tight, options.RingRadiusMm);
  EXPECT_EQ(r.LabelLabel + r.LabelRing + r.LeaderRing, 0);
  EXPECT_EQ(r.Keyed, 0) << "above and below the row there is room";
}

// With its four straight sides taken by neighbours' rings, a number stands on a
// diagonal at full size: the box's corner stays outside its own ring.
TEST(LabelPlacementTest, ADiagonalSideTakesANumberWhenTheStraightOnesAreTaken) {
  const LabelOptions options;
  const std::vector<MmPoint> holes{{10, 10}, {13.5, 10}, {6.5, 10}, {10, 6.5}, {10, 13.5}};
  const std::vector<PlacedLabel> labels =
      PlaceLabels(holes, std::vector<double>(holes.size(), 1.8), kHeightMm, options);
  ASSERT_EQ(labels[0].Place, LabelPlace::Beside);
  EXPECT_EQ(labels[0].Scale, 1.0);
  EXPECT_GT(labels[0].Left, 10.0) << "up and to the right, the first diagonal";
  EXPECT_LT(labels[0].Top + labels[0].Height, 10.0);
  const Overlaps o = Count(holes, labels, options.RingRadiusMm);
  EXPECT_EQ(o.LabelLabel + o.LabelRing + o.LeaderRing, 0);
}

// A mark's label (a thread's "T3") is placed before the numbers: where its first
// place would touch a neighbour's ring it moves round its hole like a number, and
// the numbers then keep clear of it.
TEST(LabelPlacementTest, AMarkLabelGoesFirstAndTouchesNoRing) {
  LabelOptions options;
  const std::vector<MmPoint> holes{{10, 10}, {6.5, 10}, {13.5, 10}};
  // Left of hole 0, clear of its own ring but on hole 1's.
  options.Marks.push_back({0, 2.0, kHeightMm, -1.2 - 2.0, -kHeightMm / 2});
  const LabelLayout placed = PlaceLabelsAndMarks(holes, std::vector<double>(holes.size(), 0.9), kHeightMm, options);
  ASSERT_EQ(placed.Marks.size(), 1u);
  const PlacedLabel& mark = placed.Marks[0];
  ASSERT_NE(mark.Place, LabelPlace::Key);
  EXPECT_NE(mark.Left, 10 - 3.2) << "its first place touches hole 1's ring";
  std::vector<PlacedLabel> all = placed.Numbers;
  all.push_back(mark);
  const Overlaps o = Count(holes, all, options.RingRadiusMm);
  EXPECT_EQ(o.LabelLabel + o.LabelRing + o.LeaderRing, 0);
  // With room, the first place stands.
  options.Marks[0] = {0, 1.0, kHeightMm, -1.2 - 1.0, -kHeightMm / 2};
  const LabelLayout roomy = PlaceLabelsAndMarks({{10, 10}}, {0.9}, kHeightMm, options);
  EXPECT_DOUBLE_EQ(roomy.Marks[0].Left, 10 - 2.2);
}

}  // namespace
}  // namespace vantrel
