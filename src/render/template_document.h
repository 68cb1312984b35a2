#pragma once
// The pages of a stitching template: hole sheets at true scale (tiled over several
// pages when the piece is larger than the paper), the stitching instructions and
// the summary; the same as a vector PDF, on the printer, and the hole sheet as SVG.

#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "model/stitching/sheet_layout.h"
#include "model/stitching/stitch_template.h"

class QPagedPaintDevice;

namespace vantrel {

/** The papers offered; Custom takes CustomSizeMm. */
enum class TemplatePaper { A4, A3, Letter, Legal, Custom };

struct TemplateSettings {
  StitchOptions Stitching;
  TemplatePaper Paper = TemplatePaper::A4;
  /** Width x height of a custom paper in mm, upright. */
  QSizeF CustomSizeMm{210.0, 297.0};
  QPageLayout::Orientation Orientation = QPageLayout::Portrait;
  double MarginMm = 10.0;
  bool HoleSheets = true;
  /** The lines in their colours under the holes. */
  bool ColourPreview = false;
  bool Instructions = true;
  bool Summary = true;
  /** The hole sheets mirrored, for marking from the back of the card. */
  bool MirroredSheets = false;
};

/** Hole-sheet pages, with their page key, made without asking (the window) or without --pages-ok (the command line). */
constexpr int kSheetPageBound = 50;

/** Told after each page is drawn: the pages done and the pages in all. */
using TemplateProgress = std::function<void(int done, int pages)>;

/** The paper's size in mm as it lies (orientation applied). */
QSizeF PaperSizeMm(const TemplateSettings& settings);

/** The sheets of the hole sheet for a template on the settings' paper. */
SheetLayout SheetsFor(const StitchTemplate& stitches, const TemplateSettings& settings);

/** Pages the hole sheets take: one a sheet, and a page key after them when there are two or more. */
int SheetPageCount(const SheetLayout& layout);

/** One line of the instructions; a heading starts a colour or a thread. */
struct InstructionLine {
  enum class Kind { Title, Heading, Thread, Stitches, Text } LineKind;
  QString Text;
  /** The colour number (from 0) whose swatch a heading shows; -1 for none. */
  int ColourIndex = -1;
};

/** The summary and the stitch list, line by line, as the instruction pages show them. */
std::vector<InstructionLine> InstructionLines(const StitchTemplate& stitches,
                                              const TemplateSettings& settings);

/**
 * Pages of keys the hole sheets need: a sheet's key of the holes whose numbers
 * found no room stands on the sheet as far as its empty room holds it; the rest of
 * every sheet's key goes on key pages shared by the sheets, after the last sheet.
 */
int KeyPageCount(const StitchTemplate& stitches, const TemplateSettings& settings);

/** The page of each hole sheet, from 1, row by row: the sheets come first, one after another. */
std::vector<int> HoleSheetPages(const StitchTemplate& stitches, const TemplateSettings& settings);

/** Pages the document has: hole sheets, their key pages and the page key, then summary and instructions. */
int TemplatePageCount(const StitchTemplate& stitches, const TemplateSettings& settings);

/**
 * Draws every page on `device` (a PDF writer or a printer), which this sets to the
 * settings' paper with no margins of its own. False, with `error` set, on failure.
 */
bool RenderTemplate(const StitchTemplate& stitches, const TemplateSettings& settings,
                    QPagedPaintDevice& device, QString* error, const TemplateProgress& progress = {});

/** The whole document as PDF bytes; empty on failure. Out of memory throws std::bad_alloc. */
QByteArray TemplatePdf(const StitchTemplate& stitches, const TemplateSettings& settings,
                       QString* error, const TemplateProgress& progress = {});

/** The hole sheet at true scale as SVG: layers of lines, holes, thread starts and numbers. */
QByteArray TemplateSvg(const StitchTemplate& stitches);

/** "#RRGGBB" of a colour. */
QString ColourName(Color c);
/** The hex code with a word a maker can read: "#FF8000 (orange)". */
QString NamedColourText(Color c);
/** A count with the locale's group separator ("4,250" where no locale is set). */
QString CountText(long long n);
/** A length in mm with its inches: "400.0 mm (15.75 in)". */
QString LengthText(double mm);

}  // namespace vantrel
