// Plotter files of the largest pattern (10 x 10 cells of type 12, all 42 areas at
// 50 lines, 214,200 lines) on an A4 sheet: its lines put in plotting order on one
// thread, and the HPGL and G-code files written from that order.

#include <benchmark/benchmark.h>

#include <memory>

#include "line_sets.h"
#include "model/pattern/tiling.h"
#include "model/plot/path_order.h"
#include "model/plot/plot_recorder.h"
#include "model/plot/plot_report.h"

namespace vantrel::bench {
namespace {

const PlotDrawing& LargestDrawing() {
  static const PlotDrawing drawing = [] {
    ElementState state = *LargestPattern(64, 64).Model;
    PlotRecorder recorder(297.0, 210.0, {10.0, 10.0, 10.0, 10.0});
    recorder.SetScaleModeTwips();
    DrawPattern(state, recorder, true, ColorMode::Recorded);
    return recorder.TakeDrawing();
  }();
  return drawing;
}

void OrderPathsLargest(benchmark::State& state) {
  const PlotDrawing& drawing = LargestDrawing();
  PlotPlan plan;
  for (auto _ : state) {
    plan = OrderPaths(drawing, {});
    benchmark::DoNotOptimize(plan.Pens.data());
  }
  const PlotReport report = ReportPlot(plan, PlotSpeeds{});
  state.counters["lines"] = static_cast<double>(drawing.LineCount());
  state.counters["pen_up_mm"] = report.Total.UpMm;
  state.counters["lifts"] = static_cast<double>(report.Total.Lifts);
}
BENCHMARK(OrderPathsLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantrel::bench
