#pragma once
// What an export writes: the format, its size, colour or black, stretch.

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <optional>

namespace vantrel {

enum class ExportFormat { Svg, Pdf, Png };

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
  /** PDF: the page, its orientation and its margins in millimetres. */
  QPageSize Page{QPageSize::A4};
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
  QMarginsF MarginsMm{10.0, 10.0, 10.0, 10.0};
  /** Black lines on white, as a black print; otherwise the recorded colours on the background. */
  bool Black = false;
  /** "Strech to Fit?" for the export. */
  bool Stretch = true;
};

/** The format a file name's suffix asks for, if it names one (.svg, .pdf, .png). */
std::optional<ExportFormat> FormatOfFileName(const QString& fileName);
/** "svg", "pdf" or "png". */
QString SuffixOf(ExportFormat format);

/** The first setting out of range, as a sentence for the user, or nothing. */
std::optional<QString> CheckExportSettings(const ExportSettings& settings);

/** The PDF page as laid out: size, orientation and margins. */
QPageLayout PdfPageLayout(const ExportSettings& settings);

}  // namespace vantrel
