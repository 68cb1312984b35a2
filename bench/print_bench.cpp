// Printing the largest pattern to a PDF file through the print routine's own
// page renderer: 10 x 10 cells of type 12, all 42 areas at 50 lines, 214,200
// vector lines. Reports the file's size beside the time.

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "ui/pattern/printing.h"
#include "model/recording_surface.h"

namespace vantrel::bench {
namespace {

constexpr int kLargestType = 12;
constexpr int kLargestAreas = 42;
constexpr int kLargestLines = 50;

// Built as the user would: rebuild the element, then one fill per area.
ElementState LargestPrintedPattern() {
  ElementState state;
  RecordingSurface designArea(600, 600);
  state.ElementType = kLargestType;
  RebuildElement(state, designArea, kLargestLines);
  state.PatternCols = kMaxPatternSize;
  state.PatternRows = kMaxPatternSize;
  for (int r = 1; r <= kMaxPatternSize; ++r)
    for (int c = 1; c <= kMaxPatternSize; ++c) state.PatternCells[r][c] = kTrue;
  const Color palette[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0A0, 0xA000A0, 0x000000};
  for (int a = 0; a <= state.LastArea; ++a) {
    state.LineColor = palette[a % 6];
    RecordFill(state, static_cast<std::int16_t>(a), kLargestLines);
  }
  return state;
}

void PrintLargestPatternToPdf(benchmark::State& run) {
  ElementState state = LargestPrintedPattern();
  if (state.LastArea + 1 != kLargestAreas) {
    run.SkipWithError("the hex star does not have 42 areas: the builder is incomplete");
    return;
  }
  RecordingSurface counter(9000, 13000, 1200);
  DrawPrintPage(state, counter, false);
  const double lines = static_cast<double>(counter.Lines().size());

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("largest.pdf"));
  bool ok = true;
  for (auto _ : run) {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    ok = RenderPatternPage(state, false, pdf) && ok;
  }
  if (!ok) run.SkipWithError("the PDF could not be written");
  run.counters["lines"] = lines;
  run.counters["pdf_bytes"] = static_cast<double>(QFileInfo(file).size());
}

BENCHMARK(PrintLargestPatternToPdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vantrel::bench
