// Plotter files of the largest pattern (10 x 10 cells of type 12, all 42 areas at
// 50 lines, 214,200 lines) on an A4 sheet: its lines put in plotting order on one
// thread, and the HPGL and G-code files written from that order.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "line_sets.h"
#include "model/pattern/tiling.h"
#include "model/plot/path_order.h"
#include "model/plot/plot_recorder.h"
#include "model/plot/plot_report.h"
#include "render/plotter/plotter_export.h"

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

/** The HPGL file and the G-code file of the ordered largest pattern, both written, in one timing. */
void WriteHpglAndGcodeLargest(benchmark::State& state) {
  PlotJob job;
  job.Plan = OrderPaths(LargestDrawing(), {});
  job.PenCount = job.Plan.Pens.size();
  QTemporaryDir dir;
  ExportSettings hpgl;
  hpgl.Format = ExportFormat::Hpgl;
  ExportSettings gcode;
  gcode.Format = ExportFormat::Gcode;
  qint64 bytes = 0;
  for (auto _ : state) {
    const ExportResult a = WritePlot(job, hpgl, dir.filePath(QStringLiteral("largest.hpgl")));
    const ExportResult b = WritePlot(job, gcode, dir.filePath(QStringLiteral("largest.gcode")));
    if (!a.Ok() || !b.Ok()) state.SkipWithError("a plotter file could not be written");
    bytes = a.Bytes + b.Bytes;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetLabel(dir.path().toStdString());
}
BENCHMARK(WriteHpglAndGcodeLargest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vantrel::bench
