// The costs behind a design as a document, for the largest design (type 12, all
// 42 areas filled at 50 lines, a 10 x 10 pattern): writing and reading its file
// text, the atomic write the autosave worker does, and one undo step's rebuild
// and replay of the element on the design area.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/design/design.h"
#include "io/design_file.h"
#include "model/recording_surface.h"

namespace vantrel::bench {
namespace {

Design LargestDesign() {
  Design d = StartDesign();
  d.ElementType = 12;
  d.PatternRows = d.PatternCols = kMaxPatternSize;
  d.Cells.assign(static_cast<std::size_t>(kMaxPatternSize * kMaxPatternSize), true);
  d.Cells[17] = false;
  for (std::int16_t a = 41; a >= 0; --a) d.Fills.push_back({a, static_cast<Color>(0x10203u * static_cast<unsigned>(a)), 50});
  return d;
}

void BM_DesignToJson(benchmark::State& s) {
  const Design d = LargestDesign();
  qsizetype bytes = 0;
  for (auto _ : s) {
    const QByteArray text = DesignToJson(d);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  s.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DesignToJson)->Unit(benchmark::kMicrosecond);

void BM_DesignFromJson(benchmark::State& s) {
  const QByteArray text = DesignToJson(LargestDesign());
  for (auto _ : s) {
    QString error;
    auto d = DesignFromJson(text, &error);
    if (!d) s.SkipWithError("the largest design does not read back");
    benchmark::DoNotOptimize(d);
  }
}
BENCHMARK(BM_DesignFromJson)->Unit(benchmark::kMicrosecond);

void BM_WriteDesignFile(benchmark::State& s) {
  const Design d = LargestDesign();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("largest.vantrel"));
  for (auto _ : s) {
    QString error;
    if (!WriteDesignFile(path, d, &error)) s.SkipWithError("the write failed");
  }
}
BENCHMARK(BM_WriteDesignFile)->Unit(benchmark::kMicrosecond);

void BM_ApplyDesign(benchmark::State& s) {
  const Design d = LargestDesign();
  RecordingSurface area(600, 600);
  for (auto _ : s) {
    ElementState state;
    area.Reset();
    ApplyDesign(d, state, area);
    benchmark::DoNotOptimize(state.DrawOrder.data());
  }
}
BENCHMARK(BM_ApplyDesign)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantrel::bench
