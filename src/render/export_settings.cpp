/*
 * Decides which format a file name asks for, which suffix a format gets, and whether export
 * settings are in range. ExportPattern runs the check before it opens the file, so the drawing
 * code starts from sizes and margins that leave room to draw. The page check and the PDF writer
 * both take their layout from PdfPageLayout, so they measure the same sheet.
 */
#include "render/export_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRectF>

namespace vantrel {
namespace {
QString Tr(const char* text) { return QCoreApplication::translate("vantrel::Export", text); }
}  // namespace

// Only the part after the last dot counts, in upper or lower case: "plan.v2.PLT" gives Hpgl. A
// plotter SVG shares its suffix with a plain one, so "svg" means Svg and PlotterSvg is never
// returned.
std::optional<ExportFormat> FormatOfFileName(const QString& fileName) {
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QStringLiteral("svg")) return ExportFormat::Svg;
  if (suffix == QStringLiteral("pdf")) return ExportFormat::Pdf;
  if (suffix == QStringLiteral("png")) return ExportFormat::Png;
  if (suffix == QStringLiteral("hpgl") || suffix == QStringLiteral("plt")) return ExportFormat::Hpgl;
  if (suffix == QStringLiteral("gcode") || suffix == QStringLiteral("nc")) return ExportFormat::Gcode;
  return std::nullopt;
}

QString SuffixOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Svg:
    case ExportFormat::PlotterSvg:
      return QStringLiteral("svg");
    case ExportFormat::Hpgl:
      return QStringLiteral("hpgl");
    case ExportFormat::Gcode:
      return QStringLiteral("gcode");
    case ExportFormat::Pdf:
      return QStringLiteral("pdf");
    case ExportFormat::Png:
      break;
  }
  return QStringLiteral("png");
}

std::optional<QString> CheckExportSettings(const ExportSettings& s) {
  switch (s.Format) {
    case ExportFormat::Png:
      if (s.PixelWidth < kMinPngSide || s.PixelHeight < kMinPngSide || s.PixelWidth > kMaxPngSide ||
          s.PixelHeight > kMaxPngSide)
        return Tr("A PNG picture is %1 to %2 pixels wide and high.").arg(kMinPngSide).arg(kMaxPngSide);
      break;
    case ExportFormat::Svg:
      // The range is asked for and then negated because a comparison with nan is false: a nan
      // width fails here, whereas "width < minimum" would let it pass.
      if (!(s.DrawingMm.width() >= kMinSheetMm && s.DrawingMm.height() >= kMinSheetMm &&
            s.DrawingMm.width() <= kMaxSheetMm && s.DrawingMm.height() <= kMaxSheetMm))
        return Tr("An SVG drawing is %1 to %2 mm wide and high.").arg(kMinSheetMm).arg(kMaxSheetMm);
      {
        const QMarginsF& m = s.SvgMarginsMm;
        // A drawing 297 mm wide with side margins of 140 and 147 keeps 10 mm and passes; 140 and
        // 148 keep 9 and fail.
        if (!(m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0) ||
            !(s.DrawingMm.width() - m.left() - m.right() >= kMinSheetMm) ||
            !(s.DrawingMm.height() - m.top() - m.bottom() >= kMinSheetMm))
          return Tr("The margins leave less than %1 mm of the drawing to draw on.").arg(kMinSheetMm);
      }
      break;
    case ExportFormat::PlotterSvg:
    case ExportFormat::Hpgl:
    case ExportFormat::Gcode: {
      const PlotterSettings& p = s.Plotter;
      if (!(p.PenWidthMm >= kMinPenWidthMm && p.PenWidthMm <= kMaxPenWidthMm))
        return Tr("The pen width is %1 to %2 mm.").arg(kMinPenWidthMm).arg(kMaxPenWidthMm);
      if (!(p.Speeds.DrawMmPerSecond >= kMinPlotSpeed && p.Speeds.DrawMmPerSecond <= kMaxPlotSpeed &&
            p.Speeds.TravelMmPerSecond >= kMinPlotSpeed && p.Speeds.TravelMmPerSecond <= kMaxPlotSpeed))
        return Tr("A plotter's speeds are %1 to %2 mm/s.").arg(kMinPlotSpeed).arg(kMaxPlotSpeed);
      if (!(p.Speeds.LiftSeconds >= 0.0 && p.Speeds.LiftSeconds <= kMaxLiftSeconds))
        return Tr("A pen lift takes 0 to %1 seconds.").arg(kMaxLiftSeconds);
      if (s.Format == ExportFormat::Gcode) {
        // Spaces alone count as blank, and a carriage return is refused as well as a newline,
        // since either would split the command.
        for (const QString& command : {p.PenUp, p.PenDown})
          if (command.trimmed().isEmpty() || command.contains(QLatin1Char('\n')) || command.contains(QLatin1Char('\r')))
            return Tr("The pen-up and pen-down commands are one line of G-code each.");
      }
      // Plotter formats take their sheet from the PDF's page and margins, so they go on through
      // the page checks.
      [[fallthrough]];
    }
    case ExportFormat::Pdf: {
      if (!s.Page.isValid()) return Tr("The PDF page size is not valid.");
      // Orientation is not applied yet; turning the page only swaps its sides, and both have the
      // same limits.
      const QSizeF mm = s.Page.size(QPageSize::Millimeter);
      if (!(mm.width() >= kMinSheetMm && mm.height() >= kMinSheetMm && mm.width() <= kMaxSheetMm &&
            mm.height() <= kMaxSheetMm))
        return (s.Format == ExportFormat::Pdf ? Tr("A PDF page is %1 to %2 mm wide and high.")
                                              : Tr("A plotter's sheet is %1 to %2 mm wide and high."))
            .arg(kMinSheetMm)
            .arg(kMaxSheetMm);
      const QMarginsF& m = s.MarginsMm;
      // Here orientation matters: side margins of 105 and 100 mm leave 92 mm on A4 landscape, but
      // only 5 on portrait, which fails.
      const QSizeF page = PdfPageLayout(s).fullRect(QPageLayout::Millimeter).size();
      // Written so that a nan margin fails too.
      if (!(m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0) ||
          page.width() - m.left() - m.right() < kMinSheetMm ||
          page.height() - m.top() - m.bottom() < kMinSheetMm)
        return Tr("The margins leave less than %1 mm of the page to draw on.").arg(kMinSheetMm);
      break;
    }
  }
  return std::nullopt;
}

QPageLayout PdfPageLayout(const ExportSettings& s) {
  // No minimum margins: a file has no printer's unprintable edge.
  return QPageLayout(s.Page, s.Orientation, s.MarginsMm, QPageLayout::Millimeter, QMarginsF());
}

}  // namespace vantrel
