/*
 * Builds the template once at a probe width and scales the result to find the width at which hole
 * numbers can be read. Candidate widths are then tested by laying out their sheets, without
 * building the stitches again. When the wanted width breaks a limit, a bisection looks for one
 * that fits, and the note puts the recorded outcome into words.
 */
#include "render/template_size.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "model/stitching/sheet_layout.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::TemplateSize", text); }

constexpr double kProbeWidthMm = 1000.0;
constexpr double kSmallestWidthMm = 10.0;

}  // namespace

TemplateSize DefaultTemplateSize(const Design& design, const TemplateSettings& settings) {
  TemplateSize size;
  StitchOptions probeOptions = settings.Stitching;
  probeOptions.SpacingMm = 0.0;
  probeOptions.WidthMm = kProbeWidthMm;
  const StitchTemplate probe = BuildStitchTemplate(design, probeOptions);
  // Also guards the divisions below; the caller gets the usual width with BelowLegible false, so
  // the note stays empty.
  if (probe.Stitches.empty() || probe.SmallestSpacingMm <= 0.0 || probe.WidthMm <= 0.0) return size;
  // Well above the merge distance every spacing grows with the width.
  const double aspect = probe.HeightMm / probe.WidthMm;
  const QSizeF paper = PaperSizeMm(settings);
  auto pagesAt = [&](double width) {
    return SheetPageCount(LayOutSheets(width, width * aspect, paper.width(), paper.height(), settings.MarginMm));
  };
  // Scales in proportion: closest holes 0.5 mm apart on the 1000 mm probe need 1000 * 3 / 0.5 =
  // 6000 mm.
  size.LegibleWidthMm = kProbeWidthMm * kLegibleSpacingMm / probe.SmallestSpacingMm;
  size.LegiblePages = pagesAt(size.LegibleWidthMm);
  const double wanted = std::max(kUsualWidthMm, size.LegibleWidthMm);
  // Limits the longer side: with an aspect of 2 the width may be half of kLargestPieceMm, while a
  // wide piece is limited by its width itself.
  const double largest = kLargestPieceMm / std::max(1.0, aspect);
  if (wanted <= largest && pagesAt(wanted) <= kSheetPageBound) {
    size.WidthMm = wanted;
    return size;
  }
  // Pages grow with the width: the largest width within the bound, to 0.1 mm.
  size.BelowLegible = true;
  size.BeyondLargest = wanted > largest;
  double low = kSmallestWidthMm, high = std::min(wanted, largest);
  if (pagesAt(high) <= kSheetPageBound) low = high;
  while (high - low > 0.1) {
    const double mid = (low + high) / 2.0;
    (pagesAt(mid) <= kSheetPageBound ? low : high) = mid;
  }
  // Rounds down, since rounding up could pass the width that was tested: 512.37 becomes 512.3.
  size.WidthMm = std::floor(low * 10.0) / 10.0;
  return size;
}

QString LegibilityNote(const TemplateSize& size) {
  if (!size.BelowLegible) return {};
  const QString why = size.BeyondLargest ? Tr("larger than the largest piece, %1 mm").arg(kLargestPieceMm, 0, 'f', 0)
                                         : Tr("more than %1 pages").arg(kSheetPageBound);
  return Tr("For hole numbers that can be read (the closest holes %1 mm apart) the piece would be %2 mm wide, "
            "on %3 pages of hole sheets: %4. It starts at %5 mm wide instead.")
      .arg(kLegibleSpacingMm, 0, 'f', 0)
      .arg(size.LegibleWidthMm, 0, 'f', 0)
      .arg(CountText(size.LegiblePages))
      .arg(why)
      .arg(size.WidthMm, 0, 'f', 1);
}

}  // namespace vantrel
