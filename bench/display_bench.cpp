// Drawing the display's patterns: our rasteriser on one thread and on all cores,
// QPainter with and without antialiasing, and the plain Bresenham floor, all on
// the same lines. Ends with the ratios of the medians per screen size.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "floor_lines.h"
#include "line_sets.h"
#include "painter_surface.h"
#include "pattern/tiling.h"
#include "pattern/display_surface.h"
#include "render/line_raster.h"

namespace vantrel::bench {
namespace {

struct Screen {
  int Width, Height;
  std::string Label() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};

const Screen kScreens[] = {{1920, 1080}, {3840, 2160}};

int AllCores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void RunDisplay(benchmark::State& state, const LineSet* set, int threads) {
  LineRaster raster(set->Width, set->Height);
  raster.Clear(kWhite);
  for (auto _ : state) {
    for (const DeviceLine& l : set->Lines) raster.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    raster.Flush(threads);
    benchmark::DoNotOptimize(raster.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = static_cast<double>(set->Lines.size());
}

void RunQPainter(benchmark::State& state, const LineSet* set, bool antialiased) {
  QImage image(set->Width, set->Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    QPen pen;
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    Color current = ~0u;
    for (const DeviceLine& l : set->Lines) {
      if (l.Colour != current) {
        current = l.Colour;
        pen.setColor(ToQColor(current));
        painter.setPen(pen);
      }
      painter.drawLine(QPointF(l.X1, l.Y1), QPointF(l.X2, l.Y2));
    }
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

void RunFloor(benchmark::State& state, const LineSet* set) {
  const std::vector<ClippedLine> clipped = ClipForFloor(set->Lines, set->Width, set->Height);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(set->Width) * set->Height,
                                    0xFFFFFFFFu);
  for (auto _ : state) {
    DrawFloorLines(pixels.data(), set->Width, clipped);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
}

// The whole display path: the model tiles the pattern onto the display surface.
void RunDisplaySurface(benchmark::State& state, const LineSet* set, ElementState* model) {
  DisplaySurface surface(set->Width, set->Height, 96.0, 96.0);
  for (auto _ : state) {
    surface.SetBackColor(kWhite);
    surface.Cls();
    DrawPattern(*model, surface, true, ColorMode::Recorded);
    surface.Flush();
    benchmark::DoNotOptimize(surface.Image().constBits());
  }
}

// Keeps the median real time of every benchmark, in milliseconds.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        medians[run.run_name.function_name] =
            run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

void Register(const std::string& name, std::function<void(benchmark::State&)> fn, int reps) {
  benchmark::RegisterBenchmark(name.c_str(), fn)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MinTime(0.3)
      ->Repetitions(reps)
      ->ReportAggregatesOnly(true);
}

}  // namespace
}  // namespace vantrel::bench

int main(int argc, char** argv) {
  using namespace vantrel;
  using namespace vantrel::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The repetitions of all the benchmarks run in a shuffled order, so that a slow
  // spell of the machine does not fall on one of the variants that are compared.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).find("random_interleaving") != std::string::npos;
      }))
    args.push_back(interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());

  std::vector<std::unique_ptr<LineSet>> sets;
  const int cores = AllCores();
  for (const Screen& screen : kScreens) {
    for (bool largest : {true, false}) {
      sets.push_back(std::make_unique<LineSet>(largest ? LargestPattern(screen.Width, screen.Height)
                                                       : TypicalPattern(screen.Width, screen.Height)));
      const LineSet* set = sets.back().get();
      if (set->Lines.empty()) {
        std::fprintf(stderr, "the %s pattern draws no lines: the model is incomplete\n",
                     set->Name.c_str());
        return 1;
      }
      const std::string suffix = "/" + set->Name + "/" + screen.Label();
      Register("display-1thread" + suffix, [set](benchmark::State& s) { RunDisplay(s, set, 1); }, 9);
      Register("display" + suffix, [set, cores](benchmark::State& s) { RunDisplay(s, set, cores); }, 9);
      Register("qpainter-aa" + suffix, [set](benchmark::State& s) { RunQPainter(s, set, true); }, 5);
      Register("qpainter" + suffix, [set](benchmark::State& s) { RunQPainter(s, set, false); }, 5);
      Register("floor" + suffix, [set](benchmark::State& s) { RunFloor(s, set); }, 9);
      Register("display-surface" + suffix,
               [set](benchmark::State& s) { RunDisplaySurface(s, set, set->Model.get()); }, 5);
    }
  }

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  for (const Screen& screen : kScreens) {
    const std::string suffix = "/largest/" + screen.Label();
    const auto& m = reporter.medians;
    auto at = [&](const std::string& name) {
      const auto it = m.find(name + suffix);
      return it == m.end() ? 0.0 : it->second;
    };
    const double floor = at("floor"), aa = at("qpainter-aa");
    const double one = at("display-1thread"), all = at("display");
    const std::string label = screen.Label();
    const char* size = label.c_str();
    if (floor > 0.0 && one > 0.0) std::printf("display-1thread/floor %s: %.2f\n", size, one / floor);
    if (floor > 0.0 && all > 0.0) std::printf("display/floor %s: %.2f\n", size, all / floor);
    if (aa > 0.0 && all > 0.0) std::printf("display/qpainter %s: %.3f\n", size, all / aa);
  }
  return 0;
}
