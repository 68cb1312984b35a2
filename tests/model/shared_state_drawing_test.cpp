// One element state drawn by many threads at once, as the display and the PNG
// export draw it: every thread's picture must be the serial one.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/design/design.h"
#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "model/editor/line_family.h"
#include "model/line_surface.h"
#include "model/pattern/tiling.h"
#include "model/raster/cell_surface.h"
#include "model/raster/line_raster.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

constexpr int kThreads = 8;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Holds a function instead of a finished state, so the element is built when its test runs and not
// while the cases are being registered.
struct SharedCase {
  std::string name;
  std::function<ElementState()> make;
};
void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.name; }

// Every other area filled, in colours and counts that differ from area to area,
// on a grid with a few cells left out, and a click's area left in CurrentArea.
ElementState FilledElement(int type) {
  ElementState state;
  state.ElementType = static_cast<std::int16_t>(type);
  RecordingSurface designArea(300, 300);
  // Comes before the fills, because the loop below relies on the LastArea of this type.
  RebuildElement(state, designArea, 11);
  // Counts down in twos from the last area, so the lowest one filled is 0 or 1 depending on
  // whether LastArea is even.
  for (int a = state.LastArea; a >= 0; a -= 2) {
    // The multiplier spreads the areas over different colours, and the mask keeps the result
    // within 24 bits.
    state.LineColor = static_cast<Color>(0x2F5F8F * (a + 3)) & 0xFFFFFF;
    FillArea(state, designArea, static_cast<std::int16_t>(a), static_cast<std::int16_t>(4 + a % 9));
  }
  state.PatternRows = 5;
  state.PatternCols = 7;
  // A cell is left out where r * c is a multiple of 4: (2, 2) for example, and the whole of row 4.
  // That removes 13 of the 35 cells.
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 7; ++c) state.PatternCells[r][c] = (r * c) % 4 ? kTrue : kFalse;
  return state;
}

ElementState Largest() {
  ElementState state;
  RecordingSurface designArea(300, 300);
  ApplyDesign(LargestDesign(), state, designArea);
  return state;
}

/** Runs `draw(i)` for i = 0 .. kThreads - 1, each on its own thread, all let go at once. */
void OnThreadsAtOnce(const std::function<void(int)>& draw) {
  // Each thread counts the latch down once and waits for the rest, so no drawing starts before all
  // have been created. The count must match the number of threads, or they would wait forever.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      draw(i);
    });
  // Joining here keeps the latch and `draw`, both held by reference in the threads, alive until
  // the last one has finished.
  for (std::thread& t : threads) t.join();
}

/** A whole picture in a raster of its own. */
class RasterSurface : public LineSurface {
 public:
  RasterSurface() : raster_(kWidth, kHeight) { raster_.Clear(kWhite); }
  // Fifteen twips to a pixel, so the width of 1920 pixels is reported as 28800 twips.
  double WidthTwips() const override { return kWidth * 15.0; }
  double HeightTwips() const override { return kHeight * 15.0; }
  double DeviceWidth() const override { return kWidth; }
  double DeviceHeight() const override { return kHeight; }
  LineRaster& Raster() { return raster_; }
  // Copies whole strides, including any padding at the ends of rows, so two pictures are compared
  // over the full buffer.
  std::vector<std::uint32_t> Pixels() const {
    return {raster_.Pixels(), raster_.Pixels() + static_cast<std::size_t>(raster_.Stride()) * kHeight};
  }

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override {
    raster_.AddLine(x1, y1, x2, y2, c);
  }

 private:
  LineRaster raster_;
};

class SharedStateDrawing : public ::testing::TestWithParam<SharedCase> {
 protected:
  void SetUp() override {
    state_ = GetParam().make();
    // A copy taken before any drawing; TearDown compares against it, so each test also proves that
    // its drawing left the shared state as it was.
    before_ = state_;
  }
  void TearDown() override { EXPECT_EQ(state_, before_) << "drawing changed the state"; }
  ElementState state_;
  ElementState before_;
};

TEST_P(SharedStateDrawing, EveryThreadDrawsTheSerialLinesInTheSerialOrder) {
  const ElementState& state = state_;
  RecordingSurface serial(kWidth, kHeight);
  const TilingPlan plan = DrawPattern(state, serial, true, ColorMode::Recorded);
  ASSERT_GT(serial.Lines().size(), 100u) << "too few lines to show a fault";

  std::vector<std::unique_ptr<RecordingSurface>> surfaces;
  // Sized in advance, like the surfaces, so each thread writes to its own element and no vector
  // grows while the threads run.
  std::vector<TilingPlan> plans(kThreads);
  for (int i = 0; i < kThreads; ++i) surfaces.push_back(std::make_unique<RecordingSurface>(kWidth, kHeight));
  OnThreadsAtOnce([&](int i) { plans[i] = DrawPattern(state, *surfaces[i], true, ColorMode::Recorded); });

  for (int i = 0; i < kThreads; ++i) {
    const auto& ops = surfaces[i]->Ops();
    // Asserted before the loop, which indexes both lists by the same k.
    ASSERT_EQ(ops.size(), serial.Ops().size()) << "thread " << i;
    for (std::size_t k = 0; k < ops.size(); ++k)
      ASSERT_EQ(ops[k], serial.Ops()[k]) << "thread " << i << ", line " << k;
    EXPECT_EQ(plans[i].Fit, plan.Fit) << "thread " << i;
    EXPECT_EQ(plans[i].Cells.size(), plan.Cells.size()) << "thread " << i;
  }
}

TEST_P(SharedStateDrawing, EveryThreadsRasterIsTheSerialRasterBitForBit) {
  const ElementState& state = state_;
  RasterSurface serial;
  DrawPattern(state, serial, true, ColorMode::Recorded);
  // The reference picture is flushed with an argument of 1, as are the eight separate pictures
  // below, so these differ from it just in being drawn at the same time.
  serial.Raster().Flush(1);
  const std::vector<std::uint32_t> expected = serial.Pixels();
  std::size_t inked = 0;
  // Each comparison adds 0 or 1, giving the number of pixels that are not white. More than half a
  // percent must be inked, or blank pictures could pass as equal.
  for (const std::uint32_t p : expected) inked += p != LineRaster::ToPixel(kWhite);
  ASSERT_GT(inked, expected.size() / 200) << "too little drawn to show a fault";

  // Eight pictures at once, each drawn whole from the one state.
  std::vector<std::unique_ptr<RasterSurface>> own;
  for (int i = 0; i < kThreads; ++i) own.push_back(std::make_unique<RasterSurface>());
  OnThreadsAtOnce([&](int i) {
    DrawPattern(state, *own[i], true, ColorMode::Recorded);
    own[i]->Raster().Flush(1);
  });
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(own[i]->Pixels() == expected) << "picture " << i;

  // One picture whose cells eight threads draw from the one state, as the display does.
  RasterSurface celled;
  celled.Raster().SetThreadLimits(kThreads, 1);
  // The plan is made once, before the threads start, and is then only read: each group draws the
  // one cell its index names, through its own sink. The result must match the serial picture
  // whichever thread takes which cell.
  const TilingPlan plan = PlanPattern(state, celled, true);
  celled.Raster().DrawGroups(
      plan.Cells.size(),
      [&](std::size_t i, LineRaster::LineSink& sink) {
        RasterCellSurface cell(celled, sink);
        DrawPatternCell(state, plan.Cells[i], cell, ColorMode::Recorded);
      },
      kThreads);
  EXPECT_TRUE(celled.Pixels() == expected) << "cells drawn on " << kThreads << " threads";
}

// Covers square, circle, hexagon and pentagon types as well as the largest design, so that each of
// these kinds of element is drawn from a shared state.
INSTANTIATE_TEST_SUITE_P(
    Elements, SharedStateDrawing,
    ::testing::Values(SharedCase{"SquareSidesFullLine", [] { return FilledElement(0); }},
                      SharedCase{"SquareAllHalfLine", [] { return FilledElement(3); }},
                      SharedCase{"Circle", [] { return FilledElement(kCircleType); }},
                      SharedCase{"HexagonType8", [] { return FilledElement(8); }},
                      SharedCase{"HexagonType12", [] { return FilledElement(12); }},
                      SharedCase{"PentagonType16", [] { return FilledElement(16); }},
                      SharedCase{"LargestDesign", Largest}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vantrel
