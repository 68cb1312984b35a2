// Drawing the display's patterns: our rasteriser on one thread and on several,
// free to run on every allowed CPU and pinned to exactly as many CPUs as threads;
// the whole display path (clear, the model's lines, drawing); QPainter with and
// without antialiasing; and the plain Bresenham floor, all on the same lines; and
// independent one-thread drawings side by side, which show how far the machine's
// CPUs keep their speed when several are busy. Ends with the ratios of the medians
// per screen size, each from this run.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>

#include "floor_lines.h"
#include "line_sets.h"
#include "render/painter_surface.h"
#include "model/pattern/tiling.h"
#include "ui/pattern/display_surface.h"
#include "model/raster/line_raster.h"

namespace vantrel::bench {
namespace {

struct Screen {
  int Width, Height;
  std::string Label() const { return std::to_string(Width) + "x" + std::to_string(Height); }
};

const Screen kScreens[] = {{1920, 1080}, {3840, 2160}};

// Keeps the process on its first `cpus` allowed CPUs while it lives (0: as it was).
// Threads started meanwhile inherit the mask; the old mask comes back at the end.
class Pinning {
 public:
  explicit Pinning(int cpus) {
    CPU_ZERO(&old_);
    if (cpus <= 0 || sched_getaffinity(0, sizeof old_, &old_) != 0) return;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &old_)) {
        CPU_SET(cpu, &pinned);
        ++taken;
      }
    active_ = sched_setaffinity(0, sizeof pinned, &pinned) == 0;
  }
  ~Pinning() {
    if (active_) sched_setaffinity(0, sizeof old_, &old_);
  }
  Pinning(const Pinning&) = delete;
  Pinning& operator=(const Pinning&) = delete;

 private:
  cpu_set_t old_;
  bool active_ = false;
};

// `pinned`: the process runs on exactly `threads` CPUs meanwhile.
void RunDisplay(benchmark::State& state, const LineSet* set, int threads, bool pinned,
                bool vectorBlend = false) {
  Pinning pinning(pinned ? threads : 0);
  LineRaster raster(set->Width, set->Height);
  raster.SetVectorBlend(vectorBlend);
  raster.Clear(kWhite);
  raster.StartThreads(threads);
  for (auto _ : state) {
    for (const DeviceLine& l : set->Lines) raster.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    raster.Flush(threads);
    benchmark::DoNotOptimize(raster.Pixels());
    benchmark::ClobberMemory();
  }
  state.counters["lines"] = static_cast<double>(set->Lines.size());
  state.counters["threads"] = raster.ThreadsFor(set->Lines.size(), threads);
}

// The machine's own limit for a speed-up: `copies` one-thread drawings at once,
// each on a CPU of its own (the first `copies` allowed CPUs). Each copy draws one
// cell's lines `repeat` times on a raster of its own the size of the cell, so that
// it stays in its core's cache: what is measured is the CPUs' own speed under load
// (clock, the host's other guests), not the memory, which the copies would need
// `copies` times over where one parallel drawing shares one picture. An iteration
// ends when the last copy has finished; on a machine whose CPUs keep their speed
// it takes as long as one copy alone.
void RunCopies(benchmark::State& state, const LineSet* set, int repeat, int copies) {
  Pinning pinning(copies);
  cpu_set_t mine;
  CPU_ZERO(&mine);
  sched_getaffinity(0, sizeof mine, &mine);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < copies; ++cpu)
    if (CPU_ISSET(cpu, &mine)) cpus.push_back(cpu);
  auto pinTo = [](int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  };
  auto draw = [set, repeat](LineRaster& raster) {
    for (int i = 0; i < repeat; ++i) {
      for (const DeviceLine& l : set->Lines) raster.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
      raster.Flush(1);
      benchmark::DoNotOptimize(raster.Pixels());
    }
  };
  // Each helper waits on its own CPU for the next round, so that a round starts at once.
  std::atomic<int> round{0};
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < cpus.size(); ++i)
    helpers.emplace_back([&, cpu = cpus[i]] {
      pinTo(cpu);
      LineRaster raster(set->Width, set->Height);
      raster.Clear(kWhite);
      for (int seen = 0;;) {
        while (round.load(std::memory_order_acquire) == seen && !stop.load(std::memory_order_relaxed))
          std::this_thread::yield();
        if (stop.load()) return;
        seen = round.load(std::memory_order_acquire);
        draw(raster);
        done.fetch_add(1, std::memory_order_release);
      }
    });
  pinTo(cpus.empty() ? 0 : cpus[0]);
  LineRaster raster(set->Width, set->Height);
  raster.Clear(kWhite);
  const int others = static_cast<int>(helpers.size());
  for (auto _ : state) {
    done.store(0, std::memory_order_relaxed);
    round.fetch_add(1, std::memory_order_release);
    draw(raster);
    while (done.load(std::memory_order_acquire) != others) std::this_thread::yield();
  }
  stop.store(true);
  for (std::thread& t : helpers) t.join();
  state.counters["copies"] = copies;
}

// Queuing the lines alone, as every drawing on the raster begins: the caller's
// part, which no thread count shares.
void RunQueue(benchmark::State& state, const LineSet* set) {
  LineRaster raster(set->Width, set->Height);
  for (auto _ : state) {
    for (const DeviceLine& l : set->Lines) raster.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    benchmark::DoNotOptimize(raster.PendingLines());
    state.PauseTiming();
    raster.Clear(kWhite);
    state.ResumeTiming();
  }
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

// The whole display path as the display runs it: clear, the model tiles the
// pattern onto the display surface, every line drawn. `pinned`: on exactly
// `threads` CPUs meanwhile.
void RunDisplayPath(benchmark::State& state, const LineSet* set, ElementState* model,
                    int threads, bool pinned = false) {
  Pinning pinning(pinned ? threads : 0);
  DisplaySurface surface(set->Width, set->Height, 96.0, 96.0);
  surface.SetThreads(threads);
  surface.StartThreads();
  for (auto _ : state) {
    surface.SetBackColor(kWhite);
    surface.Cls();
    surface.TilePattern(*model, true, ColorMode::Recorded);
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
  const int cpus = LineRaster::UsableCpus();
  // The thread counts compared with one thread: 2, 4, 8 and every allowed CPU.
  std::vector<int> counts;
  for (int n : {2, 4, 8, cpus})
    if (n <= cpus && std::find(counts.begin(), counts.end(), n) == counts.end()) counts.push_back(n);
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
      Register("display-1thread" + suffix,
               [set](benchmark::State& s) { RunDisplay(s, set, 1, false); }, 9);
      Register("display-1thread-vector" + suffix,
               [set](benchmark::State& s) { RunDisplay(s, set, 1, false, true); }, 7);
      for (int n : counts) {
        const std::string threads = std::to_string(n) + "threads";
        Register("display-" + threads + suffix,
                 [set, n](benchmark::State& s) { RunDisplay(s, set, n, false); }, 7);
        Register("display-" + threads + "-pinned" + suffix,
                 [set, n](benchmark::State& s) { RunDisplay(s, set, n, true); }, 7);
      }
      Register("floor" + suffix, [set](benchmark::State& s) { RunFloor(s, set); }, 9);
      Register("display-path-1thread" + suffix,
               [set](benchmark::State& s) { RunDisplayPath(s, set, set->Model.get(), 1); }, 7);
      Register("display-path" + suffix, [set, cpus](benchmark::State& s) {
        RunDisplayPath(s, set, set->Model.get(), cpus);
      }, 7);
      if (largest) {
        Register("queue" + suffix, [set](benchmark::State& s) { RunQueue(s, set); }, 7);
        // One cell of the largest pattern, drawn as many times as the pattern has cells.
        sets.push_back(std::make_unique<LineSet>(
            PatternLines("cell", 12, 50, 1, 1, screen.Width / 10, screen.Height / 10)));
        const LineSet* cell = sets.back().get();
        for (int n : {1, 2, 4, 8, cpus})
          if (n == 1 || std::find(counts.begin(), counts.end(), n) != counts.end())
            Register("copies-" + std::to_string(n) + "cpus" + suffix,
                     [cell, n](benchmark::State& s) { RunCopies(s, cell, 100, n); }, 5);
        for (int n : counts) {
          const std::string threads = std::to_string(n) + "threads";
          Register("display-path-" + threads + suffix, [set, n](benchmark::State& s) {
            RunDisplayPath(s, set, set->Model.get(), n);
          }, 5);
          Register("display-path-" + threads + "-pinned" + suffix, [set, n](benchmark::State& s) {
            RunDisplayPath(s, set, set->Model.get(), n, true);
          }, 5);
        }
        Register("qpainter-aa" + suffix, [set](benchmark::State& s) { RunQPainter(s, set, true); }, 3);
        Register("qpainter" + suffix, [set](benchmark::State& s) { RunQPainter(s, set, false); }, 3);
      }
    }
  }

  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\nRatios of medians from this run (%d CPUs allowed):\n", cpus);
  for (const Screen& screen : kScreens) {
    const std::string suffix = "/largest/" + screen.Label();
    const auto& m = reporter.medians;
    auto at = [&](const std::string& name) {
      const auto it = m.find(name + suffix);
      return it == m.end() ? 0.0 : it->second;
    };
    const std::string label = screen.Label();
    const char* size = label.c_str();
    auto ratio = [&](const std::string& what, double a, double b) {
      if (a > 0.0 && b > 0.0) std::printf("%s %s: %.2f\n", what.c_str(), size, a / b);
    };
    const double floor = at("floor"), one = at("display-1thread");
    ratio("display-1thread/floor", one, floor);
    ratio("display-1thread-vector/floor (vector runs)", at("display-1thread-vector"), floor);
    ratio("display-path-1thread/floor", at("display-path-1thread"), floor);
    ratio("display-path/floor (all CPUs)", at("display-path"), floor);
    for (int n : counts) {
      const std::string threads = std::to_string(n) + "threads";
      // Speed-ups: one thread's time over n threads' time.
      ratio("display-1thread/display-" + threads + " (speed-up)", one, at("display-" + threads));
      ratio("display-1thread/display-" + threads + "-pinned (speed-up on " + std::to_string(n) +
                " CPUs)",
            one, at("display-" + threads + "-pinned"));
    }
    // The queuing is the caller's, on its own thread: with that share s of one
    // thread's time, n threads can at best be 1 / (s + (1 - s) / n) times quicker.
    const double queue = at("queue");
    if (queue > 0.0 && one > 0.0) {
      const double share = queue / one;
      std::printf("queue/display-1thread (the caller's share) %s: %.3f\n", size, share);
      for (int n : counts)
        std::printf("  best speed-up on %d threads with that share %s: %.2f\n", n, size,
                    1.0 / (share + (1.0 - share) / n));
    }
    // What the machine itself allows: n one-thread drawings at once on n CPUs.
    const double alone = at("copies-1cpus");
    for (int n : counts) {
      const double copies = at("copies-" + std::to_string(n) + "cpus");
      if (copies > 0.0 && alone > 0.0)
        std::printf("machine's own limit on %d CPUs %s: %.2f (%d one-thread drawings of a cell at once, "
                    "each on its own CPU, took %.2f times one alone)\n",
                    n, size, n * alone / copies, n, copies / alone);
    }
    // The display's own path, where the cells' lines are made on the drawing threads.
    const double path = at("display-path-1thread");
    for (int n : counts) {
      const std::string threads = std::to_string(n) + "threads";
      ratio("display-path-1thread/display-path-" + threads + " (speed-up)", path,
            at("display-path-" + threads));
      ratio("display-path-1thread/display-path-" + threads + "-pinned (speed-up on " +
                std::to_string(n) + " CPUs)",
            path, at("display-path-" + threads + "-pinned"));
    }
    ratio("display-1thread/qpainter-aa (one thread each)", one, at("qpainter-aa"));
  }
  return 0;
}
