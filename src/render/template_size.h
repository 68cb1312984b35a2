#pragma once
// The size a template starts at: large enough that the hole numbers stand apart
// (the closest holes kLegibleSpacingMm apart) and never below the usual width,
// within kSheetPageBound pages of hole sheets (the page key among them) and kLargestPieceMm. Where
// legibility would take more, the largest size within the bound, and what
// legibility would take.

#include <QString>

#include "model/design/design.h"
#include "render/template_document.h"

namespace vantrel {

/** The closest holes at least this far apart keep their numbers from running together. */
constexpr double kLegibleSpacingMm = 3.0;
/** The width a template starts at when its numbers are legible there already. */
constexpr double kUsualWidthMm = 400.0;

struct TemplateSize {
  /** The width to start at, in mm. */
  double WidthMm = kUsualWidthMm;
  /** The width at which the closest holes lie kLegibleSpacingMm apart; 0 when there is nothing to stitch. */
  double LegibleWidthMm = 0.0;
  /** Pages of hole sheets, with their page key, at the legible width. */
  int LegiblePages = 0;
  /** True when the legible width takes too many pages or is too large: WidthMm is then less. */
  bool BelowLegible = false;
  /** True when the legible width makes the longer side more than kLargestPieceMm. */
  bool BeyondLargest = false;
};

/** The size to start at for `design` on the settings' paper. */
TemplateSize DefaultTemplateSize(const Design& design, const TemplateSettings& settings);

/** What legibility would take, when the start size falls short of it; empty otherwise. */
QString LegibilityNote(const TemplateSize& size);

}  // namespace vantrel
