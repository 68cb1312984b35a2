#pragma once
// What an export writes: the format, its size, colour or black, stretch.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

#include "model/plot/plot_report.h"

namespace vantrel {

enum class ExportFormat { Svg, Pdf, Png, PlotterSvg, Hpgl, Gcode };

/** Whether a format is a plotter file: lines in plotting order, one pen per colour. */
constexpr bool IsPlotterFormat(ExportFormat f) {
  return f == ExportFormat::PlotterSvg || f == ExportFormat::Hpgl || f == ExportFormat::Gcode;
}

/** Where a G-code file's origin lies on the sheet. */
enum class GcodeOrigin { LowerLeft, UpperLeft };

/** A plotter's drawing and travel speeds in mm/s, and the longest pen lift in seconds. */
constexpr double kMinPlotSpeed = 0.1;
constexpr double kMaxPlotSpeed = 10000.0;
constexpr double kMaxLiftSeconds = 60.0;

/** The pen width of a plotter SVG, in mm: its smallest, largest and first value. */
constexpr double kMinPenWidthMm = 0.05;
constexpr double kMaxPenWidthMm = 5.0;
constexpr double kDefaultPenWidthMm = 0.3;

/** What a plotter file takes beyond the sheet (which is the PDF's page, orientation and margins). */
struct PlotterSettings {
  /** Plotter SVG: the stroke width, the pen's width in mm. */
  double PenWidthMm = kDefaultPenWidthMm;
  /** Pen numbers (from 1, in the order the colours first appear) in plotting order; empty for that order. */
  std::vector<int> PenOrder;
  /** For the report, and G-code's feed rates. */
  PlotSpeeds Speeds;
  /** Draw a line as often as the drawing does (neighbouring cells draw their shared edges twice). */
  bool KeepDuplicates = false;
  /** HPGL: a quarter turn, so that a landscape sheet fills a plotter that takes its paper upright. */
  bool Rotate = false;
  /** G-code: the commands that lift and lower the pen. */
  QString PenUp = QStringLiteral("M5");
  QString PenDown = QStringLiteral("M3 S1000");
  GcodeOrigin Origin = GcodeOrigin::LowerLeft;
  /** G-code: left and right swapped. */
  bool Mirror = false;
  /** G-code: one file for each pen, named after it, instead of one file with a pause at each pen change. */
  bool OneFilePerPen = false;
};

/** The smallest and largest PNG, in pixels per side. */
constexpr int kMinPngSide = 16;
constexpr int kMaxPngSide = 16384;
/** The smallest and largest SVG drawing or PDF page, in millimetres per side. */
constexpr double kMinSheetMm = 10.0;
constexpr double kMaxSheetMm = 5000.0;

struct ExportSettings {
  ExportFormat Format = ExportFormat::Png;
  /** PNG: the picture in pixels. */
  int PixelWidth = 1920;
  int PixelHeight = 1080;
  /** SVG: the drawing in millimetres. */
  QSizeF DrawingMm{297.0, 210.0};
  /** SVG: the margins inside the drawing, in millimetres. */
  QMarginsF SvgMarginsMm{0.0, 0.0, 0.0, 0.0};
  /** PDF and plotter files: the page, its orientation and its margins in millimetres. */
  QPageSize Page{QPageSize::A4};
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
  QMarginsF MarginsMm{10.0, 10.0, 10.0, 10.0};
  /** Black lines on white, as a black print; otherwise the recorded colours on the background. */
  bool Black = false;
  /** "Strech to Fit?" for the export. */
  bool Stretch = true;
  PlotterSettings Plotter;
};

/** The format a file name's suffix asks for, if it names one (.svg, .pdf, .png, .hpgl, .plt, .gcode, .nc). */
std::optional<ExportFormat> FormatOfFileName(const QString& fileName);
/** "svg", "pdf", "png", "hpgl" or "gcode". */
QString SuffixOf(ExportFormat format);

/** The first setting out of range, as a sentence for the user, or nothing. */
std::optional<QString> CheckExportSettings(const ExportSettings& settings);

/** The PDF page (or a plotter's sheet) as laid out: size, orientation and margins. */
QPageLayout PdfPageLayout(const ExportSettings& settings);

}  // namespace vantrel
