/*
 * Turns file names into export formats and back, and checks export settings before anything is
 * written. ExportPattern runs the check before it opens the file, and a returned sentence becomes
 * its error. The check and the PDF drawing take their page from the same PdfPageLayout, so the
 * margins are judged on the page that is drawn.
 */
#include "export/export_settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRectF>

namespace vantrel {
namespace {
QString Tr(const char* text) { return QCoreApplication::translate("vantrel::Export", text); }
}  // namespace

std::optional<ExportFormat> FormatOfFileName(const QString& fileName) {
  // Only the text after the last dot counts, in either case: "a.svg.PNG" gives "png".
  const QString suffix = QFileInfo(fileName).suffix().toLower();
  if (suffix == QStringLiteral("svg")) return ExportFormat::Svg;
  if (suffix == QStringLiteral("pdf")) return ExportFormat::Pdf;
  if (suffix == QStringLiteral("png")) return ExportFormat::Png;
  return std::nullopt;
}

QString SuffixOf(ExportFormat format) {
  switch (format) {
    case ExportFormat::Svg:
      return QStringLiteral("svg");
    case ExportFormat::Pdf:
      return QStringLiteral("pdf");
    case ExportFormat::Png:
      break;
  }
  return QStringLiteral("png");
}

// Looks only at the chosen format's fields; bad values kept for another format do not stop the
// export.
std::optional<QString> CheckExportSettings(const ExportSettings& s) {
  switch (s.Format) {
    case ExportFormat::Png:
      if (s.PixelWidth < kMinPngSide || s.PixelHeight < kMinPngSide || s.PixelWidth > kMaxPngSide ||
          s.PixelHeight > kMaxPngSide)
        return Tr("A PNG picture is %1 to %2 pixels wide and high.").arg(kMinPngSide).arg(kMaxPngSide);
      break;
    case ExportFormat::Svg:
      // Written as a negated "in range" so that a NaN side, for which every comparison is false,
      // is refused too.
      if (!(s.DrawingMm.width() >= kMinSheetMm && s.DrawingMm.height() >= kMinSheetMm &&
            s.DrawingMm.width() <= kMaxSheetMm && s.DrawingMm.height() <= kMaxSheetMm))
        return Tr("An SVG drawing is %1 to %2 mm wide and high.").arg(kMinSheetMm).arg(kMaxSheetMm);
      break;
    case ExportFormat::Pdf: {
      if (!s.Page.isValid()) return Tr("The PDF page size is not valid.");
      const QSizeF mm = s.Page.size(QPageSize::Millimeter);
      if (!(mm.width() >= kMinSheetMm && mm.height() >= kMinSheetMm && mm.width() <= kMaxSheetMm &&
            mm.height() <= kMaxSheetMm))
        return Tr("A PDF page is %1 to %2 mm wide and high.").arg(kMinSheetMm).arg(kMaxSheetMm);
      const QMarginsF& m = s.MarginsMm;
      // The full rectangle has the orientation applied, unlike the page size above: on A4
      // landscape, left and right margins of 140 mm leave 297 - 280 = 17 mm, which passes;
      // portrait's 210 mm would not.
      const QSizeF page = PdfPageLayout(s).fullRect(QPageLayout::Millimeter).size();
      if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ||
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
