// Exporting the largest pattern (10 x 10 cells of type 12, all 42 areas at 50
// lines, 214,200 lines) to PNG at 7680 x 4320, to SVG on an A4 sheet and to a PDF
// page, each timed beside the same run's display drawing (the display surface
// fed by the tiling code, as the full-screen display draws) and reported with the
// file's size and the ratio of the two times.
//
// The PNG export is timed twice: with the file in a RAM-backed folder, where the
// time is the program's own, and with the file on the disk (the system's temporary
// folder), where the sync of the saved file waits for the disk too.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include "render/pattern_export.h"
#include "render/png_writer.h"
#include "line_sets.h"
#include "ui/pattern/display_surface.h"
#include "model/pattern/tiling.h"

namespace vantrel::bench {
namespace {

const ElementState& Largest() {
  static const std::shared_ptr<ElementState> model = LargestPattern(64, 64).Model;
  return *model;
}

/** One display drawing of the largest pattern at w x h on all cores, in seconds. */
double DisplayDrawing(int w, int h) {
  ElementState state = Largest();
  DisplaySurface surface(w, h, 96.0, 96.0);
  QElapsedTimer timer;
  timer.start();
  surface.SetBackColor(kWhite);
  surface.SetScaleModeTwips();
  surface.Cls();
  DrawPattern(state, surface, true, ColorMode::Recorded);
  surface.Flush();
  benchmark::DoNotOptimize(surface.Image().constBits());
  return static_cast<double>(timer.nsecsElapsed()) * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

/** Whether the folder lives in memory (tmpfs), so that writing there never waits for a disk. */
bool InMemory(const QString& folder) {
#if defined(__linux__)
  struct statfs info {};
  constexpr long kTmpfsMagic = 0x01021994;
  return !folder.isEmpty() && ::statfs(QFile::encodeName(folder).constData(), &info) == 0 &&
         static_cast<long>(info.f_type) == kTmpfsMagic;
#else
  (void)folder;
  return false;
#endif
}

/** A RAM-backed folder to export into: /dev/shm, else the runtime folder when it is tmpfs. */
std::optional<QString> RamFolder() {
  for (const QString& folder : {QStringLiteral("/dev/shm"), qEnvironmentVariable("XDG_RUNTIME_DIR")})
    if (InMemory(folder) && QFileInfo(folder).isWritable()) return folder;
  return std::nullopt;
}

enum class Where { SystemTemp, Ram };

void RunExport(benchmark::State& run, const ExportSettings& settings, const char* name, int displayW,
               int displayH, Where where = Where::SystemTemp) {
  QString folder = QDir::tempPath();
  if (where == Where::Ram) {
    const auto ram = RamFolder();
    if (!ram) {
      run.SkipWithError("no RAM-backed folder (/dev/shm or XDG_RUNTIME_DIR on tmpfs)");
      return;
    }
    folder = *ram;
  }
  QTemporaryDir dir(folder + QStringLiteral("/vantrel-bench-XXXXXX"));
  if (!dir.isValid()) {
    run.SkipWithError("no temporary folder");
    return;
  }
  run.SetLabel((folder + (InMemory(folder) ? QStringLiteral(" (RAM)") : QStringLiteral(" (disk)"))).toStdString());
  const QString file = dir.filePath(QString::fromLatin1(name));
  std::vector<double> exports, displays;
  qint64 bytes = 0;
  for (auto _ : run) {
    // Each export writes a new file, as most do: replacing the last one would time the freeing of its pages too.
    QFile::remove(file);
    QElapsedTimer timer;
    timer.start();
    const ExportResult result = ExportPattern(Largest(), settings, file);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    if (!result.Ok()) {
      run.SkipWithError(result.Error.toStdString().c_str());
      return;
    }
    bytes = result.Bytes;
    run.SetIterationTime(seconds);
    exports.push_back(seconds);
    // The first drawing after an export finds the memory as the export left it
    // (measured 2 ms quicker or slower than usual, depending on which pages the
    // export freed); the second is the display as it runs from one to the next.
    DisplayDrawing(displayW, displayH);
    displays.push_back(DisplayDrawing(displayW, displayH));
  }
  const double display = Median(displays);
  run.counters["bytes"] = static_cast<double>(bytes);
  run.counters["display_ms"] = display * 1e3;
  run.counters["export/display"] = display > 0.0 ? Median(exports) / display : 0.0;
}

ExportSettings Png7680x4320() {
  ExportSettings s;
  s.Format = ExportFormat::Png;
  s.PixelWidth = 7680;
  s.PixelHeight = 4320;
  return s;
}

// The file in memory: the program's own time, the one held against three times the 4K display drawing.
void ExportPng7680x4320InRamVsDisplay3840x2160(benchmark::State& run) {
  RunExport(run, Png7680x4320(), "largest.png", 3840, 2160, Where::Ram);
}

// The file on the disk: the same, and the wait for the disk to take the saved file.
void ExportPng7680x4320OnDiskVsDisplay3840x2160(benchmark::State& run) {
  RunExport(run, Png7680x4320(), "largest.png", 3840, 2160, Where::SystemTemp);
}

void ExportPng7680x4320InRamVsDisplay7680x4320(benchmark::State& run) {
  RunExport(run, Png7680x4320(), "largest.png", 7680, 4320, Where::Ram);
}

void ExportSvgA4VsDisplay3840x2160(benchmark::State& run) {
  ExportSettings s;
  s.Format = ExportFormat::Svg;
  s.DrawingMm = QSizeF(297.0, 210.0);
  RunExport(run, s, "largest.svg", 3840, 2160);
}

void ExportPdfA4VsDisplay3840x2160(benchmark::State& run) {
  ExportSettings s;
  s.Format = ExportFormat::Pdf;
  s.Page = QPageSize(QPageSize::A4);
  s.Orientation = QPageLayout::Landscape;
  RunExport(run, s, "largest.pdf", 3840, 2160);
}

// The PNG export's two stages apart: the display drawing at 7680 x 4320 is the
// first; this is the second, packing those pixels into a PNG in memory.
void EncodePng7680x4320(benchmark::State& run) {
  ElementState state = Largest();
  DisplaySurface surface(7680, 4320, 96.0, 96.0);
  surface.SetBackColor(kWhite);
  surface.SetScaleModeTwips();
  surface.Cls();
  DrawPattern(state, surface, true, ColorMode::Recorded);
  surface.Flush();
  const LineRaster& raster = surface.Raster();
  // One buffer, its room made and touched before the timing, so that the packing is timed and not the buffer's growth.
  QByteArray store(qsizetype{3} * raster.Width() * raster.Height() + (qsizetype{1} << 20), '\0');
  qint64 bytes = 0;
  for (auto _ : run) {
    QBuffer buffer(&store);
    buffer.open(QIODevice::WriteOnly);  // writes from the start, over what is there
    if (!WritePng(buffer, raster.Pixels(), raster.Width(), raster.Height(), raster.Stride(), 96.0,
                  surface.Threads())) {
      run.SkipWithError("the PNG could not be written");
      return;
    }
    bytes = buffer.pos();
  }
  run.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(EncodePng7680x4320)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ExportPng7680x4320InRamVsDisplay3840x2160)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ExportPng7680x4320OnDiskVsDisplay3840x2160)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ExportPng7680x4320InRamVsDisplay7680x4320)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ExportSvgA4VsDisplay3840x2160)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(ExportPdfA4VsDisplay3840x2160)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace vantrel::bench
