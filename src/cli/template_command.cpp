/*
 * Adds the headless command that turns a design file into a stitching template and writes it as
 * PDF, SVG or CSV. TemplateCommand describes the options and hands over Run, which RunHeadless
 * calls once a Qt application exists. Run checks what the arguments alone can tell, then reads the
 * design, sizes and builds the stitches, refuses what is too big, empty or too many pages, and
 * only then makes the bytes and writes them in one call. Refusals go back as a status and a
 * message for the caller to print; warnings go straight to standard error and do not stop the run.
 */
#include "cli/template_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <new>
#include <optional>

#include "cli/exit_status.h"
#include "io/design_file.h"
#include "io/safe_write.h"
#include "io/stitch_csv.h"
#include "render/template_document.h"
#include "render/template_size.h"

namespace vantrel {
namespace {

// RunProgram builds the command list before RunHeadless creates its application. Without an
// application translate() hands the text back as it stands, so calling this early is allowed.
QString Tr(const char* text) { return QCoreApplication::translate("vantrel::TemplateCommand", text); }

// Option names without their dashes. TemplateCommand registers them and Run looks them up through
// the same constants, because the parser treats a name it was not given as not set.
const QString kWidth = QStringLiteral("width-mm");
const QString kSpacing = QStringLiteral("spacing-mm");
const QString kPage = QStringLiteral("page");
const QString kMinSpacing = QStringLiteral("min-spacing-mm");
const QString kPagesOk = QStringLiteral("pages-ok");
const QString kCell = QStringLiteral("cell");
const QString kMirrorSheets = QStringLiteral("mirror-sheets");
// Shared with --export, whose entry describes it for both.
const QString kFormat = QStringLiteral("format");

// Makes the path absolute by text alone, so it also works for an output that does not exist yet;
// symbolic links are not resolved.
QString FullPath(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

// Goes to standard error because standard output may be carrying the template itself when OUT is
// "-".
void PrintWarning(const QString& text) {
  const QByteArray line = (QStringLiteral("vantrel: ") + text + QLatin1Char('\n')).toLocal8Bit();
  std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
  std::fflush(stderr);
}

/** A number in [low, high] from an option's text, or nothing. */
std::optional<double> NumberIn(const QString& text, double low, double high) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < low || v > high) return std::nullopt;
  return v;
}

// The order of the checks decides which error a user sees: option mistakes come first, before the
// design is opened, then a design that cannot be read, then whatever needs both. Each refusal
// returns before any output is written.
CommandResult Run(const CommandRequest& request) {
  // Bad arguments end with the same hint as every other command line error.
  auto fail = [](int status, const QString& message) {
    return CommandResult{status, status == kExitBadArguments ? message + QLatin1Char(' ') + Tr("Try 'vantrel --help'.")
                                                             : message};
  };
  const QCommandLineParser& o = request.Options;
  const bool toStandardOutput = request.Output == QLatin1String(SafeWrite::kStandardOutput);
  const auto isTemplateFormat = [](const QString& f) {
    return f == QLatin1String("pdf") || f == QLatin1String("svg") || f == QLatin1String("csv");
  };
  // Lower case lets "PDF" pass as "pdf"; the messages quote the text as it was typed.
  QString format = o.value(kFormat).toLower();
  if (o.isSet(kFormat) && !isTemplateFormat(format))
    return fail(kExitBadArguments, Tr("A template's --format is pdf, svg or csv, not '%1'.").arg(o.value(kFormat)));
  if (!o.isSet(kFormat) && toStandardOutput)
    return fail(kExitBadArguments, Tr("Standard output has no name to tell the format by: give --format pdf, svg or csv."));
  // The suffix is what follows the last dot, so "rose.v2.SVG" gives "svg". A given --format wins
  // over the name: OUT "rose.svg" with --format pdf holds a PDF.
  if (!o.isSet(kFormat)) format = QFileInfo(request.Output).suffix().toLower();
  if (!isTemplateFormat(format))
    return fail(kExitBadArguments,
                Tr("--template writes .pdf, .svg or .csv files; '%1' is none of them (or give --format).")
                    .arg(FullPath(request.Output)));
  // Width and spacing each fix the scale of the piece, so at most one may be given. When neither
  // is, the size is worked out further down, once the design is known.
  if (o.isSet(kWidth) && o.isSet(kSpacing))
    return fail(kExitBadArguments, Tr("Give --width-mm or --spacing-mm, not both."));
  TemplateSettings settings;
  if (o.isSet(kWidth)) {
    const auto w = NumberIn(o.value(kWidth), 10.0, 5000.0);
    if (!w) return fail(kExitBadArguments, Tr("--width-mm takes a width from 10 to 5000 mm, not '%1'.").arg(o.value(kWidth)));
    settings.Stitching.WidthMm = *w;
  }
  if (o.isSet(kSpacing)) {
    const auto s = NumberIn(o.value(kSpacing), 0.5, 100.0);
    if (!s) return fail(kExitBadArguments, Tr("--spacing-mm takes a spacing from 0.5 to 100 mm, not '%1'.").arg(o.value(kSpacing)));
    settings.Stitching.SpacingMm = *s;
  }
  if (o.isSet(kMinSpacing)) {
    const auto m = NumberIn(o.value(kMinSpacing), 0.1, 50.0);
    if (!m)
      return fail(kExitBadArguments,
                  Tr("--min-spacing-mm takes a spacing from 0.1 to 50 mm, not '%1'.").arg(o.value(kMinSpacing)));
    settings.Stitching.MinSpacingMm = *m;
  }
  // Without --pages-ok the built-in bound is the limit. A given number replaces it, whether higher
  // or lower.
  int pagesOk = kSheetPageBound;
  if (o.isSet(kPagesOk)) {
    bool ok = false;
    pagesOk = o.value(kPagesOk).toInt(&ok);
    if (!ok || pagesOk < 1)
      return fail(kExitBadArguments,
                  Tr("--pages-ok takes a number of pages from 1 up, not '%1'.").arg(o.value(kPagesOk)));
  }
  // Reaches the PDF through the settings and the SVG through MirroredForBack; the CSV is written
  // from the unmirrored stitches.
  settings.MirroredSheets = o.isSet(kMirrorSheets);
  if (o.isSet(kCell)) {
    const QStringList rc = o.value(kCell).split(QLatin1Char(','));
    bool rowOk = false, colOk = false;
    // value() gives an empty string for a missing part, so "2" leaves colOk false instead of
    // reading past the list. "2, 3" gives row 2 and column 3; "2,3,4" parses both numbers but is
    // refused by the size test.
    const int row = rc.value(0).trimmed().toInt(&rowOk), col = rc.value(1).trimmed().toInt(&colOk);
    if (rc.size() != 2 || !rowOk || !colOk || row < 1 || col < 1)
      return fail(kExitBadArguments, Tr("--cell takes a row and a column from 1, such as 2,3, not '%1'.").arg(o.value(kCell)));
    settings.Stitching.CellRow = row;
    settings.Stitching.CellCol = col;
  }
  if (o.isSet(kPage)) {
    // As for --export: a paper name, then ",landscape" or ",portrait" if wanted.
    const QStringList parts = o.value(kPage).split(QLatin1Char(','));
    const QString page = parts.value(0).trimmed().toLower();
    const QString turn = parts.value(1).trimmed().toLower();
    const std::pair<const char*, TemplatePaper> papers[] = {
        {"a4", TemplatePaper::A4}, {"a3", TemplatePaper::A3}, {"letter", TemplatePaper::Letter}, {"legal", TemplatePaper::Legal}};
    const auto it = std::find_if(std::begin(papers), std::end(papers),
                                 [&](const auto& p) { return page == QLatin1String(p.first); });
    // "a4" has one part and passes without a turn. "a4," has two parts with an empty turn and is
    // refused, as is any other word there.
    const bool turnOk = parts.size() == 1 || turn == QLatin1String("landscape") || turn == QLatin1String("portrait");
    if (it == std::end(papers) || parts.size() > 2 || !turnOk)
      return fail(kExitBadArguments,
                  Tr("--page is A4, A3, Letter or Legal, with ',landscape' or ',portrait' after it, not '%1'.")
                      .arg(o.value(kPage)));
    settings.Paper = it->second;
    // No turn given means portrait.
    settings.Orientation = turn == QLatin1String("landscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
  }

  QString error;
  const std::optional<Design> design = ReadDesignFile(FullPath(request.Design), &error);
  if (!design) return fail(kExitBadDesign, error);
  // The pattern's size is known only now, so the upper limit is tested here and the lower one at
  // parsing. For a pattern of 4 rows and 4 columns, "4,4" passes and "5,1" is refused.
  if (settings.Stitching.CellRow > design->PatternRows || settings.Stitching.CellCol > design->PatternCols)
    return fail(kExitBadArguments, Tr("--cell %1,%2: the pattern has %3 rows and %4 columns.")
                                       .arg(settings.Stitching.CellRow)
                                       .arg(settings.Stitching.CellCol)
                                       .arg(design->PatternRows)
                                       .arg(design->PatternCols));
  // Canonical paths resolve links and "..", so another spelling of the design's path is caught
  // too. A path that does not exist has an empty canonical form, which is why existence is tested
  // first.
  if (!toStandardOutput && QFileInfo(request.Output).exists() &&
      QFileInfo(request.Output).canonicalFilePath() == QFileInfo(request.Design).canonicalFilePath())
    return fail(kExitBadArguments, Tr("%1 would overwrite the design it is made from.").arg(FullPath(request.Output)));
  const QString out = SafeWrite(request.Output).DisplayName();
  try {
    // The computed width goes into the settings before the stitches are built from them. The
    // legibility note belongs to this computed size alone; a size the user chose gets none.
    if (!o.isSet(kWidth) && !o.isSet(kSpacing)) {
      const TemplateSize size = DefaultTemplateSize(*design, settings);
      settings.Stitching.WidthMm = size.WidthMm;
      if (const QString note = LegibilityNote(size); !note.isEmpty()) PrintWarning(note);
    }
    const StitchTemplate t = BuildStitchTemplate(*design, settings.Stitching);
    // A side above zero means the piece was refused for its size. Testing this before the
    // empty-stitches cases makes sure an oversized piece gets the message about its size.
    if (t.RefusedSideMm > 0.0)
      return fail(kExitBadArguments,
                  Tr("That size makes the piece %1 mm on its longer side; the largest is %2 mm. "
                     "Give a smaller --width-mm or --spacing-mm.")
                      .arg(t.RefusedSideMm, 0, 'f', 0)
                      .arg(kLargestPieceMm, 0, 'f', 0));
    // Tested before the general case below, so that a chosen cell without stitches is named and
    // the whole design is not blamed.
    if (t.Stitches.empty() && settings.Stitching.CellRow > 0)
      return fail(kExitBadDesign, Tr("%1: row %2, column %3 of the pattern has nothing to stitch.")
                                      .arg(FullPath(request.Design))
                                      .arg(settings.Stitching.CellRow)
                                      .arg(settings.Stitching.CellCol));
    if (t.Stitches.empty())
      return fail(kExitBadDesign, Tr("%1: the design has no filled areas, so there is nothing to stitch.")
                                      .arg(FullPath(request.Design)));
    const bool pdf = format == QLatin1String("pdf");
    // The page limit concerns hole sheets in a PDF only; SVG and CSV output skip it.
    if (pdf && settings.HoleSheets) {
      const SheetLayout sheets = SheetsFor(t, settings);
      // The keys of the numbers that found no room are paper too, at the start size
      // as at a size of one's own: the window asks about them, so this refuses them.
      const int keyPages = KeyPageCount(t, settings);
      // Sheets and number keys are added before the comparison. With 31 from SheetPageCount and 2
      // key pages the count is 33: --pages-ok 33 passes and 32 is refused.
      const int count = SheetPageCount(sheets) + keyPages;
      if (count > pagesOk) {
        const QString sheetPages = Tr("%1 pages (%2 x %3)")
                                       .arg(CountText(static_cast<long long>(sheets.Tiles.size())))
                                       .arg(sheets.Rows)
                                       .arg(sheets.Cols);
        const QString taken = keyPages == 0 ? Tr("%1 and a page key").arg(sheetPages)
                                            : Tr("%1, their keys %2 more, and a page key").arg(sheetPages, CountText(keyPages));
        // The message offers the full count as the new limit, so repeating the command with that
        // number passes this test.
        return fail(kExitBadArguments,
                    Tr("The hole sheets take %1, more than %2; give --pages-ok %3 to make them, or a smaller size.")
                        .arg(taken)
                        .arg(pagesOk)
                        .arg(count));
      }
    }
    // Printed after the refusals, so a run that ends in one of them does not also warn about
    // spacing.
    if (const std::string warning = SpacingWarning(t); !warning.empty())
      PrintWarning(QString::fromStdString(warning));
    QByteArray bytes;
    if (format == QLatin1String("svg")) {
      bytes = TemplateSvg(settings.MirroredSheets ? MirroredForBack(t) : t);
    } else if (format == QLatin1String("csv")) {
      bytes = StitchCsv(t);
    } else {
      // On a terminal the pages count up on one line; a script's error output gets none of it.
      TemplateProgress progress;
      // When standard error is not a terminal, progress stays empty and is passed on that way.
      if (isatty(STDERR_FILENO) == 1)
        progress = [](int done, int pages) {
          // The carriage return makes each count overwrite the one before; the newline after the
          // last page keeps later messages off that line.
          std::fprintf(stderr, "\rvantrel: page %d of %d", done, pages);
          if (done == pages) std::fputc('\n', stderr);
          std::fflush(stderr);
        };
      bytes = TemplatePdf(t, settings, &error, progress);
      // An empty result is the sign of failure, and the reason is then in error.
      if (bytes.isEmpty()) return fail(kExitCannotWrite, Tr("Cannot make the template %1: %2").arg(out, error));
    }
    // The exit status is taken from the write result, so different write failures can end with
    // different statuses.
    if (const Result written = SafeWrite::WriteAll(request.Output, bytes); !written)
      return fail(ExitStatusOf(written), written.Error);
  } catch (const std::bad_alloc&) {
    // Nothing is written before the whole template is made, so the old file stays as it was.
    return fail(kExitCannotWrite, Tr("\"%1\" could not be written: there is not enough memory").arg(out));
  }
  return {};
}

}  // namespace

HeadlessCommand TemplateCommand() {
  HeadlessCommand c;
  c.Name = QStringLiteral("template");
  c.Description = Tr("Writes the stitching template of DESIGN to OUT: .pdf (hole sheets at true size, "
                     "instructions, summary), .svg (the hole sheet) or .csv (the stitch list); OUT may be - "
                     "for standard output, with --format.");
  c.ValueName = QStringLiteral("OUT");
  // The 400, 3 and 2 mm in these help texts are typed in by hand and must be changed along with
  // the defaults they describe; the page bound comes from its constant. An option without a value
  // name, such as the mirror one, is a plain switch that Run reads with isSet.
  c.Options = {
      QCommandLineOption(kWidth, Tr("Template: width of the finished piece in mm (default: 400, or wider where the closest holes would "
                                   "lie less than 3 mm apart)."), QStringLiteral("W")),
      QCommandLineOption(kSpacing, Tr("Template: size the piece so that the closest holes are S mm apart."),
                         QStringLiteral("S")),
      QCommandLineOption(kPage, Tr("Template: the paper, A4 (default), A3, Letter or Legal, with ',landscape' if wanted."),
                         QStringLiteral("A4[,landscape]")),
      QCommandLineOption(kMinSpacing,
                         Tr("Template: warn when holes lie closer than S mm, the smallest spacing the needle "
                            "can pierce (default 2)."),
                         QStringLiteral("S")),
      QCommandLineOption(kCell,
                         Tr("Template: only the element in row R, column C of the pattern (from 1), where the "
                            "pattern places it."),
                         QStringLiteral("R,C")),
      QCommandLineOption(kMirrorSheets,
                         Tr("Template: the hole sheets (PDF and SVG) mirrored, for marking from the back of the card.")),
      QCommandLineOption(kFormat, Tr("Template: pdf, svg or csv (by default from OUT's name)."), QStringLiteral("pdf|svg|csv")),
      QCommandLineOption(kPagesOk,
                         Tr("Template: allow up to N pages of hole sheets and their page key in a PDF (without it, more "
                            "than %1 are refused).")
                             .arg(kSheetPageBound),
                         QStringLiteral("N")),
  };
  c.Run = Run;
  return c;
}

}  // namespace vantrel
