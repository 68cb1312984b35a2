/*
 * Carries a pattern from editor state to plotter files. The pattern is recorded as lines on the
 * sheet, the pen order is checked against the recorded layers, the paths are ordered and reported
 * on, and the plan is turned into bytes and written. ExportPlot runs all of this with progress and
 * cancelling, while PlanPlot and WritePlot can be called apart, joined by the PlotJob that the
 * first returns. File names and file contents are matched by position, so both must follow the
 * order of the plan's pens.
 */
#include "render/plotter/plotter_export.h"

#include "io/safe_write.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRectF>
#include <memory>
#include <new>
#include <vector>

#include "model/pattern/tiling.h"
#include "model/plot/path_order.h"
#include "model/plot/plot_recorder.h"
#include "render/plotter/gcode_writer.h"
#include "render/plotter/hpgl_writer.h"
#include "render/plotter/plotter_svg_writer.h"
#include "io/colour_text.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::Export", text); }

// Improving the order stops after this long on a slow machine; the step budget ends it sooner on most.
constexpr double kImproveSeconds = 3.0;

// The checkpoint runs before the flag is read, so a cancel set inside it is seen by this same
// call. Without a progress object nothing can cancel.
bool Cancelled(const ExportProgress* progress) {
  if (!progress) return false;
  if (progress->Checkpoint) progress->Checkpoint();
  return progress->Cancel.load(std::memory_order_relaxed);
}

void Tell(ExportProgress* progress, int permille) {
  // The exchange returns the old value, so telling the same figure twice calls Advanced only once.
  if (progress && progress->Permille.exchange(permille, std::memory_order_relaxed) != permille && progress->Advanced)
    progress->Advanced(permille);
}

// Drops the leading "#", so "#ff0000" becomes "ff0000" for use in a file name.
QString ColourSuffix(Color c) { return HexColour(c).mid(1); }

}  // namespace

QSizeF PlotterSheetMm(const ExportSettings& settings) {
  // The full rectangle is the whole paper with its margins; RecordPlotLines hands the margins to
  // the recorder separately.
  return PdfPageLayout(settings).fullRect(QPageLayout::Millimeter).size();
}

PlotDrawing RecordPlotLines(const ElementState& state, const ExportSettings& settings) {
  const QSizeF sheet = PlotterSheetMm(settings);
  const QMarginsF& m = settings.MarginsMm;
  PlotRecorder recorder(sheet.width(), sheet.height(), {m.left(), m.top(), m.right(), m.bottom()});
  recorder.SetScaleModeTwips();
  DrawPattern(state, recorder, settings.Stretch, settings.Black ? ColorMode::Black : ColorMode::Recorded);
  return recorder.TakeDrawing();
}

std::optional<PlotJob> PlanPlot(const ElementState& state, const ExportSettings& settings, QString* error) {
  const PlotDrawing drawing = RecordPlotLines(state, settings);
  // The pen order can only be checked once the drawing is recorded, because the check needs the
  // number of layers.
  if (const auto problem = CheckPenOrder(settings.Plotter.PenOrder, drawing.Layers.size())) {
    if (error) *error = QString::fromStdString(*problem);
    return std::nullopt;
  }
  PathOrderOptions options;
  options.KeepDuplicates = settings.Plotter.KeepDuplicates;
  options.ImproveSeconds = kImproveSeconds;
  PlotJob job;
  job.PenCount = drawing.Layers.size();
  job.Plan = OrderPaths(drawing, settings.Plotter.PenOrder, options);
  // The report is made from the ordered plan, so its travel and times are those of the final path
  // order.
  job.Report = ReportPlot(job.Plan, settings.Plotter.Speeds);
  return job;
}

QStringList PlotFileNames(const QString& fileName, const ExportSettings& settings, const PlotPlan& plan) {
  // Only G-code with one file per pen gives several names. For "flower.v2.gcode", pen 2 in red
  // gives "flower.v2-pen2-ff0000.gcode": the complete base name keeps the inner dot.
  if (settings.Format != ExportFormat::Gcode || !settings.Plotter.OneFilePerPen) return {fileName};
  const QFileInfo info(fileName);
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  QStringList names;
  for (const PlotPen& pen : plan.Pens)
    names << info.dir().filePath(QStringLiteral("%1-pen%2-%3%4")
                                     .arg(info.completeBaseName())
                                     .arg(pen.Number)
                                     .arg(ColourSuffix(pen.Colour), suffix));
  return names;
}

ExportResult WritePlot(const PlotJob& job, const ExportSettings& settings, const QString& fileName) {
  ExportResult result;
  const QString title = QFileInfo(fileName).completeBaseName();
  const QStringList names = PlotFileNames(fileName, settings, job.Plan);
  // Every file is made in memory first, so that nothing is written unless all can be.
  std::vector<QByteArray> contents;
  try {
    switch (settings.Format) {
      case ExportFormat::Hpgl:
        contents.push_back(HpglOf(job.Plan, settings.Plotter.Rotate));
        break;
      case ExportFormat::Gcode: {
        std::vector<std::size_t> all;
        for (std::size_t i = 0; i < job.Plan.Pens.size(); ++i) all.push_back(i);
        if (settings.Plotter.OneFilePerPen) {
          // One content for each pen in plan order, the order of PlotFileNames, so contents[i]
          // belongs to names[i]. Each file has its own units line and pen pause and can be run
          // alone.
          for (std::size_t i : all) contents.push_back(GcodeOf(job.Plan, {i}, settings.Plotter, title));
        } else {
          contents.push_back(GcodeOf(job.Plan, all, settings.Plotter, title));
        }
        break;
      }
      // Every format other than HPGL and G-code is written as plotter SVG.
      default: {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WritePlotterSvg(job.Plan, settings.Plotter.PenWidthMm, title, buffer);
        contents.push_back(buffer.data());
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    result.Kind = Result::Fault::NoResources;
    result.Error = Tr("\"%1\" could not be written: there is not enough memory").arg(fileName);
    return result;
  }
  // The list is empty only for one file per pen when the plan has no pens; a single-file plot has
  // its one name whatever the plan holds.
  if (names.isEmpty()) {
    result.Error = Tr("\"%1\" was not written: the pattern has no lines to plot").arg(fileName);
    return result;
  }
  // Every file is on the disk before the first is put in place; any fault drops them all.
  std::vector<std::unique_ptr<SafeWrite>> files;
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto file = std::make_unique<SafeWrite>(names[i]);
    if (Result opened = file->Open(); !opened) return opened;
    file->write(contents[static_cast<std::size_t>(i)]);
    if (Result flushed = file->Flush(); !flushed) return flushed;
    files.push_back(std::move(file));
  }
  for (auto& file : files) {
    const Result committed = file->Commit();
    if (!committed) return committed;
    result.Bytes += committed.Bytes;
  }
  // Set only after the last commit, when Bytes holds the sum over all the files.
  result.Outcome = ExportResult::Status::Written;
  return result;
}

ExportResult ExportPlot(const ElementState& state, const ExportSettings& settings, const QString& fileName,
                        ExportProgress* progress) {
  ExportResult result;
  // Bad settings are reported before any drawing or ordering is done.
  if (const auto problem = CheckExportSettings(settings)) {
    result.Error = *problem;
    return result;
  }
  if (Cancelled(progress)) {
    result.Outcome = ExportResult::Status::Cancelled;
    return result;
  }
  QString error;
  std::optional<PlotJob> job;
  try {
    job = PlanPlot(state, settings, &error);
  } catch (const std::bad_alloc&) {
    result.Kind = Result::Fault::NoResources;
    result.Error = Tr("\"%1\" could not be written: there is not enough memory").arg(fileName);
    return result;
  }
  if (!job) {
    result.Error = Tr("\"%1\" was not written: %2").arg(fileName, error);
    return result;
  }
  // Ordering is most of the work; the files are made quickly from it.
  Tell(progress, 800);
  // A cancel set while PlanPlot runs takes effect here. This is the last look at the flag: once
  // WritePlot starts, the export runs to its end.
  if (Cancelled(progress)) {
    result.Outcome = ExportResult::Status::Cancelled;
    return result;
  }
  result = WritePlot(*job, settings, fileName);
  // A failed write leaves the progress at 800, so a watcher sees 1000 only for a finished export.
  if (result.Ok()) Tell(progress, 1000);
  return result;
}

}  // namespace vantrel
