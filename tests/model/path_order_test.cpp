// The plotter's path order: tables of small drawings with the order worked out
// by hand, then the largest design against a nearest-first order of its lines
// worked out here, and the report's figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "model/plot/path_order.h"
#include "model/plot/plot_recorder.h"
#include "model/plot/plot_report.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

PlotPoint P(int x, int y) { return {x, y}; }
PlotLine L(int x1, int y1, int x2, int y2) { return {P(x1, y1), P(x2, y2)}; }

/** A layer whose families are the given groups of lines. */
PlotLayer Layer(Color colour, const std::vector<std::vector<PlotLine>>& families) {
  PlotLayer layer;
  layer.Colour = colour;
  for (const auto& family : families) {
    layer.FamilyStarts.push_back(static_cast<std::uint32_t>(layer.Lines.size()));
    layer.Lines.insert(layer.Lines.end(), family.begin(), family.end());
  }
  return layer;
}

/** A pen's polylines as lists of points. */
using Paths = std::vector<std::vector<PlotPoint>>;
Paths PathsOf(const PlotPen& pen) {
  Paths paths;
  for (std::size_t p = 0; p < pen.PathCount(); ++p)
    paths.emplace_back(pen.Points.begin() + pen.PathStarts[p], pen.Points.begin() + static_cast<std::ptrdiff_t>(pen.PathEnd(p)));
  return paths;
}

struct OrderCase {
  std::string Name;
  std::vector<PlotLayer> Layers;
  std::vector<int> PenOrder;
  bool KeepDuplicates = false;
  /** Per pen in plotting order: its number and polylines. */
  std::vector<std::pair<int, Paths>> Want;
};

class PathOrderTable : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PathOrderTable, OrdersAndJoinsAsWorkedOut) {
  const OrderCase& c = GetParam();
  PlotDrawing drawing;
  drawing.WidthMm = 100;
  drawing.HeightMm = 100;
  drawing.Layers = c.Layers;
  PathOrderOptions options;
  options.KeepDuplicates = c.KeepDuplicates;
  const PlotPlan plan = OrderPaths(drawing, c.PenOrder, options);
  ASSERT_EQ(plan.Pens.size(), c.Want.size());
  for (std::size_t i = 0; i < c.Want.size(); ++i) {
    EXPECT_EQ(plan.Pens[i].Number, c.Want[i].first) << "pen " << i;
    EXPECT_EQ(plan.Pens[i].Colour, drawing.Layers[static_cast<std::size_t>(c.Want[i].first - 1)].Colour);
    const Paths got = PathsOf(plan.Pens[i]);
    ASSERT_EQ(got.size(), c.Want[i].second.size()) << "pen " << i;
    for (std::size_t p = 0; p < got.size(); ++p) EXPECT_EQ(got[p], c.Want[i].second[p]) << "pen " << i << " path " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, PathOrderTable,
    ::testing::Values(
        // Four rungs drawn left to right each time: as a zigzag the pen goes down each side in turn.
        OrderCase{"FamilyAsZigzag",
                  {Layer(kBlack, {{L(0, 0, 1000, 0), L(0, 100, 1000, 100), L(0, 200, 1000, 200), L(0, 300, 1000, 300)}})},
                  {},
                  false,
                  {{1,
                    {{P(0, 0), P(1000, 0)},
                     {P(1000, 100), P(0, 100)},
                     {P(0, 200), P(1000, 200)},
                     {P(1000, 300), P(0, 300)}}}}},
        // The second family is drawn first (its end is at home) and turned round; the far one follows.
        OrderCase{"FamiliesNearestFirstAndTurned",
                  {Layer(kBlack, {{L(5000, 5000, 6000, 5000), L(5000, 5100, 6000, 5100)},
                                  {L(0, 200, 0, 1000), L(100, 200, 100, 1000)}})},
                  {},
                  false,
                  {{1,
                    {{P(0, 200), P(0, 1000)},
                     {P(100, 1000), P(100, 200)},
                     {P(5000, 5000), P(6000, 5000)},
                     {P(6000, 5100), P(5000, 5100)}}}}},
        // A polygon's edge drawn in three pieces by three families becomes one polyline.
        OrderCase{"EdgeInPiecesJoins",
                  {Layer(kBlack, {{L(2000, 0, 3000, 0)}, {L(0, 0, 1000, 0)}, {L(1000, 0, 2000, 0)}})},
                  {},
                  false,
                  {{1, {{P(0, 0), P(1000, 0), P(2000, 0), P(3000, 0)}}}}},
        // The shared edge of two cells, drawn once each way: once, unless kept.
        OrderCase{"DuplicateDrawnOnce",
                  {Layer(kBlack, {{L(0, 0, 0, 1000)}, {L(0, 1000, 0, 0)}})},
                  {},
                  false,
                  {{1, {{P(0, 0), P(0, 1000)}}}}},
        OrderCase{"DuplicateKept",
                  {Layer(kBlack, {{L(0, 0, 0, 1000)}, {L(0, 1000, 0, 0)}})},
                  {},
                  true,
                  {{1, {{P(0, 0), P(0, 1000), P(0, 0)}}}}},
        // The same segment in two colours is drawn by both pens; the pens keep their numbers in another order.
        OrderCase{"PenOrderKeepsNumbers",
                  {Layer(0x0000FF, {{L(0, 0, 1000, 0)}}), Layer(0x00FF00, {{L(0, 0, 1000, 0)}}),
                   Layer(0xFF0000, {{L(0, 500, 1000, 500)}})},
                  {3, 1, 2},
                  false,
                  {{3, {{P(0, 500), P(1000, 500)}}}, {1, {{P(1000, 0), P(0, 0)}}}, {2, {{P(0, 0), P(1000, 0)}}}}}),
    [](const auto& info) { return info.param.Name; });

TEST(PenOrder, CheckedAgainstThePens) {
  const struct {
    std::vector<int> Order;
    std::size_t Pens;
    const char* Says;  // nullptr: accepted
  } cases[] = {
      {{}, 3, nullptr},         {{3, 1, 2}, 3, nullptr},       {{1}, 1, nullptr},
      {{1, 2}, 3, "names 2 pens; the drawing has 3"},           {{1, 2, 4}, 3, "no pen 4"},
      {{0, 1, 2}, 3, "no pen 0"}, {{2, 2, 1}, 3, "Pen 2 is named twice"},
  };
  for (const auto& c : cases) {
    const auto problem = CheckPenOrder(c.Order, c.Pens);
    if (!c.Says) {
      EXPECT_FALSE(problem) << *problem;
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.Says), std::string::npos) << *problem;
    }
  }
}

TEST(PlotReportTest, LengthsLiftsAndTimePerPenAndInAll) {
  PlotPlan plan;
  PlotPen first;
  first.Number = 2;
  first.Colour = 0x0000FF;
  // From home 3-4-5 up to (3,4) mm, down 10 mm and 6 mm; up 0 to the second path, down 1 mm.
  first.Points = {P(3000, 4000), P(13000, 4000), P(13000, 10000), P(13000, 10000), P(14000, 10000)};
  first.PathStarts = {0, 3};
  PlotPen second;
  second.Number = 1;
  second.Points = {P(14000, 13000), P(14000, 23000)};
  second.PathStarts = {0};
  plan.Pens = {first, second};
  const PlotSpeeds speeds{20.0, 50.0, 0.5};
  const PlotReport r = ReportPlot(plan, speeds);
  ASSERT_EQ(r.Pens.size(), 2u);
  EXPECT_EQ(r.Pens[0].Number, 2);
  EXPECT_NEAR(r.Pens[0].DownMm, 17.0, 1e-9);
  EXPECT_NEAR(r.Pens[0].UpMm, 5.0, 1e-9);
  EXPECT_EQ(r.Pens[0].Lifts, 2u);
  EXPECT_NEAR(r.Pens[0].Seconds, 17.0 / 20 + 5.0 / 50 + 2 * 0.5, 1e-9);
  // The second pen starts where the first stopped: 3 mm up.
  EXPECT_NEAR(r.Pens[1].UpMm, 3.0, 1e-9);
  EXPECT_NEAR(r.Pens[1].DownMm, 10.0, 1e-9);
  EXPECT_NEAR(r.Total.DownMm, 27.0, 1e-9);
  EXPECT_NEAR(r.Total.UpMm, 8.0, 1e-9);
  EXPECT_EQ(r.Total.Lifts, 3u);
  EXPECT_NEAR(r.Total.Seconds, r.Pens[0].Seconds + r.Pens[1].Seconds, 1e-9);
}

// --- the largest design ---------------------------------------------------------------------

constexpr Color kPalette[] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x008080, 0x800080, 0x808000, 0xC0C0C0};

/** 10 x 10 cells of type 12, all 42 areas at 50 lines in eight colours: 214,200 lines. */
ElementState LargestDesign() {
  ElementState state;
  state.ElementType = 12;
  RecordingSurface designArea(400, 400);
  RebuildElement(state, designArea, 50);
  for (int k = 0; k <= state.LastArea; ++k) {
    state.LineColor = kPalette[k % 8];
    RecordFill(state, static_cast<std::int16_t>(k), 50);
  }
  state.PatternRows = state.PatternCols = 10;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 10; ++c) state.PatternCells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = kTrue;
  return state;
}

PlotDrawing Record(const ElementState& design) {
  ElementState state = design;
  PlotRecorder recorder(297.0, 210.0, {10, 10, 10, 10});
  recorder.SetScaleModeTwips();
  DrawPattern(state, recorder, true, ColorMode::Recorded);
  return recorder.TakeDrawing();
}

using Key = std::tuple<int, int, int, int>;
Key KeyOf(const PlotLine& l) {
  const std::pair<int, int> a{l.From.X, l.From.Y}, b{l.To.X, l.To.Y};
  return a <= b ? Key{a.first, a.second, b.first, b.second} : Key{b.first, b.second, a.first, a.second};
}

double Dist(PlotPoint a, PlotPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y) / 1000.0; }

/**
 * Pen-up travel of the plain nearest-first order: from where the pen is, the
 * nearest end of any line not yet drawn, drawn from that end; colour by colour.
 */
double NearestFirstTravel(const PlotDrawing& d) {
  double travel = 0.0;
  PlotPoint at{};
  for (const PlotLayer& layer : d.Layers) {
    std::map<Key, PlotLine> unique;
    for (const PlotLine& l : layer.Lines) unique.emplace(KeyOf(l), l);
    std::vector<PlotLine> lines;
    for (const auto& [k, l] : unique) lines.push_back(l);
    // Ends in 2 mm buckets; drawn lines are skipped when met.
    constexpr int kBucket = 2000;
    std::map<std::pair<int, int>, std::vector<std::pair<std::size_t, bool>>> buckets;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      buckets[{lines[i].From.X / kBucket, lines[i].From.Y / kBucket}].push_back({i, false});
      buckets[{lines[i].To.X / kBucket, lines[i].To.Y / kBucket}].push_back({i, true});
    }
    std::vector<bool> done(lines.size(), false);
    for (std::size_t n = 0; n < lines.size(); ++n) {
      double best = 1e300;
      std::size_t bestLine = 0;
      bool bestFromTo = false;
      const int bx = at.X / kBucket, by = at.Y / kBucket;
      for (int r = 0; r < 400; ++r) {
        if (best < (r - 1) * kBucket / 1000.0) break;
        for (int y = by - r; y <= by + r; ++y)
          for (int x = bx - r; x <= bx + r; ++x) {
            if (std::max(std::abs(x - bx), std::abs(y - by)) != r) continue;
            const auto it = buckets.find({x, y});
            if (it == buckets.end()) continue;
            for (const auto& [i, atTo] : it->second) {
              if (done[i]) continue;
              const double dd = Dist(at, atTo ? lines[i].To : lines[i].From);
              if (dd < best) {
                best = dd;
                bestLine = i;
                bestFromTo = atTo;
              }
            }
          }
      }
      travel += best;
      done[bestLine] = true;
      at = bestFromTo ? lines[bestLine].From : lines[bestLine].To;
    }
  }
  return travel;
}

/** Pen-up travel of the lines as the drawing draws them. */
double DrawingOrderTravel(const PlotDrawing& d) {
  double travel = 0.0;
  PlotPoint at{};
  for (const PlotLayer& layer : d.Layers)
    for (const PlotLine& l : layer.Lines) {
      travel += Dist(at, l.From);
      at = l.To;
    }
  return travel;
}

TEST(LargestDesign, TravelWithinTheNearestFirstBoundAndEveryLineOnce) {
  const PlotDrawing drawing = Record(LargestDesign());
  ASSERT_EQ(drawing.LineCount(), 214200u);
  const PlotPlan plan = OrderPaths(drawing, {});
  const PlotReport report = ReportPlot(plan, PlotSpeeds{});
  const double nearest = NearestFirstTravel(drawing);
  const double unordered = DrawingOrderTravel(drawing);
  RecordProperty("travel_mm", std::to_string(report.Total.UpMm));
  RecordProperty("nearest_first_mm", std::to_string(nearest));
  RecordProperty("drawing_order_mm", std::to_string(unordered));
  std::printf("pen-up travel: ordered %.0f mm, nearest first %.0f mm, drawing order %.0f mm\n", report.Total.UpMm,
              nearest, unordered);
  EXPECT_LE(report.Total.UpMm, 1.05 * nearest);
  EXPECT_LE(report.Total.UpMm, unordered / 3.0);

  // Every distinct segment of each colour is drawn once, and nothing else is.
  ASSERT_EQ(plan.Pens.size(), drawing.Layers.size());
  for (const PlotPen& pen : plan.Pens) {
    const PlotLayer& layer = drawing.Layers[static_cast<std::size_t>(pen.Number - 1)];
    EXPECT_EQ(pen.Colour, layer.Colour);
    std::map<Key, int> want, got;
    for (const PlotLine& l : layer.Lines) want[KeyOf(l)] = 1;
    for (std::size_t p = 0; p < pen.PathCount(); ++p)
      for (std::size_t i = pen.PathStarts[p] + 1; i < pen.PathEnd(p); ++i) ++got[KeyOf({pen.Points[i - 1], pen.Points[i]})];
    EXPECT_EQ(got, want) << "pen " << pen.Number;
  }
}

TEST(LargestDesign, KeptDuplicatesAreEveryLineOfTheDrawing) {
  const PlotDrawing drawing = Record(LargestDesign());
  PathOrderOptions options;
  options.KeepDuplicates = true;
  const PlotPlan plan = OrderPaths(drawing, {}, options);
  std::map<Key, int> want, got;
  for (const PlotLayer& layer : drawing.Layers)
    for (const PlotLine& l : layer.Lines) ++want[KeyOf(l)];
  bool someTwice = false;
  for (const auto& [k, n] : want) someTwice |= n > 1;
  EXPECT_TRUE(someTwice) << "the design has shared edges";
  for (const PlotPen& pen : plan.Pens)
    for (std::size_t p = 0; p < pen.PathCount(); ++p)
      for (std::size_t i = pen.PathStarts[p] + 1; i < pen.PathEnd(p); ++i) ++got[KeyOf({pen.Points[i - 1], pen.Points[i]})];
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace vantrel
