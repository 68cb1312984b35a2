// The stitching template of the largest pattern: 10 x 10 cells of type 12, all 42
// areas at 50 lines (214,200 lines). Building the model (holes merged, stitch
// order, thread) on one core, and writing the template's PDF.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <vector>

#include "model/design/design.h"
#include "model/stitching/stitch_template.h"
#include "render/template_document.h"

namespace vantrel::bench {
namespace {


void BuildLargestTemplate(benchmark::State& run) {
  const Design d = LargestDesign();
  StitchOptions options;
  options.WidthMm = 1000.0;
  StitchTemplate t;
  for (auto _ : run) {
    t = BuildStitchTemplate(d, options);
    benchmark::DoNotOptimize(t.Stitches.data());
  }
  if (t.Stitches.size() != 214200u) run.SkipWithError("the largest pattern does not have 214,200 lines");
  run.counters["stitches"] = static_cast<double>(t.Stitches.size());
  run.counters["holes"] = static_cast<double>(t.Holes.size());
  run.counters["families"] = static_cast<double>(t.Families.size());
}

// Every page with the program's defaults: a 400 mm piece on A4, hole sheets,
// summary and all the instructions (105,651 holes; 866 pages, the sheets' keys among them).
void WriteLargestTemplatePdf(benchmark::State& run) {
  StitchOptions options;
  const StitchTemplate t = BuildStitchTemplate(LargestDesign(), options);
  TemplateSettings settings;
  settings.Stitching = options;
  QByteArray pdf;
  QString error;
  for (auto _ : run) {
    pdf = TemplatePdf(t, settings, &error);
    benchmark::DoNotOptimize(pdf.data());
  }
  if (pdf.isEmpty()) run.SkipWithError("the PDF could not be made");
  run.counters["pages"] = TemplatePageCount(t, settings);
  run.counters["pdf_bytes"] = static_cast<double>(pdf.size());
}

BENCHMARK(BuildLargestTemplate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(WriteLargestTemplatePdf)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vantrel::bench
