/*
 * Exports a design's pattern to an SVG, PDF or PNG file from the command line. ExportCommand
 * describes the options and hands RunExport to the front end, which calls it with the parsed
 * request. RunExport reads the design first, because the design's own colour and stretch settings
 * are the starting point for ExportSettingsFromOptions, and only then applies the design to a
 * fresh state and exports it. A failure returns the exit status of its stage with one message.
 */
#include "cli/export_command.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include "cli/exit_status.h"
#include "design/design.h"
#include "export/pattern_export.h"
#include "io/design_file.h"
#include "recording_surface.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::CommandLine", text); }

const QString kFormat = QStringLiteral("format");
const QString kSize = QStringLiteral("size");
const QString kPage = QStringLiteral("page");
const QString kMargin = QStringLiteral("margin");
const QString kBlackOption = QStringLiteral("black");
const QString kNoStretch = QStringLiteral("no-stretch");

constexpr double kMmPerInch = 25.4;
// SVG without a size: an A4 sheet on its side, the shape of most screens.
const QSizeF kDefaultDrawingMm{297.0, 210.0};

std::optional<QPageSize::PageSizeId> PageNamed(const QString& name) {
  const QString n = name.trimmed().toLower();
  if (n == QStringLiteral("a4")) return QPageSize::A4;
  if (n == QStringLiteral("a3")) return QPageSize::A3;
  if (n == QStringLiteral("letter")) return QPageSize::Letter;
  if (n == QStringLiteral("legal")) return QPageSize::Legal;
  return std::nullopt;
}

CommandResult RunExport(const CommandRequest& request) {
  QString error;
  const std::optional<Design> design = ReadDesignFile(request.Design, &error);
  if (!design) return {kExitBadDesign, error};
  const std::optional<ExportSettings> settings = ExportSettingsFromOptions(
      request.Options, request.Output, design->ColorPrint, design->Stretch, &error);
  if (!settings) return {kExitBadArguments, error + QLatin1Char(' ') + Tr("Try 'vantrel --help'.")};
  const QFileInfo out(request.Output), in(request.Design);
  // With --format given, OUT may have any name, even the design's own. Canonical paths resolve
  // links and relative parts, so the same file is recognised under two spellings; the path of a
  // missing file is empty, hence exists() first.
  if (out.exists() && out.canonicalFilePath() == in.canonicalFilePath())
    return {kExitBadArguments, Tr("%1 would overwrite the design it is made from.").arg(request.Output)};

  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(*design, state, designArea);
  const ExportResult result = ExportPattern(state, *settings, request.Output);
  if (!result.Ok()) return {kExitCannotWrite, result.Error};
  return {kExitOk, {}};
}

}  // namespace

// Settles the format first, since the rules for size, page and margin depend on it. The first
// problem ends the work: its message goes to `error`, which must not be null, and the result is
// empty.
std::optional<ExportSettings> ExportSettingsFromOptions(const QCommandLineParser& options,
                                                        const QString& output, bool designColor,
                                                        bool designStretch, QString* error) {
  const auto fail = [error](const QString& message) {
    *error = message;
    return std::nullopt;
  };
  ExportSettings s;
  // The options can only switch to black or switch stretching off. A design saved for black print
  // stays black, and one saved without stretching stays unstretched, as no option asks for the
  // opposite.
  s.Black = options.isSet(kBlackOption) || !designColor;
  s.Stretch = designStretch && !options.isSet(kNoStretch);

  // An explicit format wins over the file name: --export a.png --format svg writes SVG into a.png.
  if (options.isSet(kFormat)) {
    const QString f = options.value(kFormat).toLower();
    if (f == QStringLiteral("svg"))
      s.Format = ExportFormat::Svg;
    else if (f == QStringLiteral("pdf"))
      s.Format = ExportFormat::Pdf;
    else if (f == QStringLiteral("png"))
      s.Format = ExportFormat::Png;
    else
      return fail(Tr("--format is svg, pdf or png, not '%1'.").arg(options.value(kFormat)));
  } else if (const auto f = FormatOfFileName(output)) {
    s.Format = *f;
  } else {
    return fail(Tr("The format cannot be told from '%1': end it in .svg, .pdf or .png, or give --format.")
                    .arg(output));
  }
  const bool png = s.Format == ExportFormat::Png;
  if (options.isSet(kSize) && options.isSet(kPage)) return fail(Tr("Give --size or --page, not both."));
  if (png && options.isSet(kPage)) return fail(Tr("--page is for SVG and PDF; a PNG takes --size in pixels."));
  if (options.isSet(kMargin) && s.Format != ExportFormat::Pdf) return fail(Tr("--margin is for PDF only."));

  if (options.isSet(kSize)) {
    const QString text = options.value(kSize);
    // Static, so the pattern is compiled once. "8.5 x 11in" gives the captures 8.5, 11 and in; the
    // unit is empty when left out and must be in lower case. Signs and exponents do not match.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX]\\s*(\\d+(?:\\.\\d+)?)\\s*(px|mm|in)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
      return fail(png ? Tr("--size is WIDTHxHEIGHT in pixels, such as 1920x1080, not '%1'.").arg(text)
                      : Tr("--size is WIDTHxHEIGHT in mm (or with 'in' after it, inches), such as 210x297, not '%1'.")
                            .arg(text));
    const QString unit = m.captured(3);
    double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    if (png) {
      if (!unit.isEmpty() && unit != QStringLiteral("px"))
        return fail(Tr("A PNG's --size counts pixels, not '%1'.").arg(unit));
      if (w != static_cast<int>(w) || h != static_cast<int>(h) || w > 1e6 || h > 1e6)
        return fail(Tr("--size is WIDTHxHEIGHT in whole pixels, not '%1'.").arg(text));
      s.PixelWidth = static_cast<int>(w);
      s.PixelHeight = static_cast<int>(h);
    } else {
      if (unit == QStringLiteral("px")) return fail(Tr("An SVG's or PDF's --size counts mm or inches, not pixels."));
      if (unit == QStringLiteral("in")) {
        w *= kMmPerInch;
        h *= kMmPerInch;
      }
      s.DrawingMm = QSizeF(w, h);
      // ExactMatch keeps the size as typed; a fuzzy match could turn 210x296 into A4.
      s.Page = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
      // Width and height are already in the order typed, so a landscape setting would turn 297x210
      // back upright.
      s.Orientation = QPageLayout::Portrait;
    }
  } else if (options.isSet(kPage)) {
    const QStringList parts = options.value(kPage).split(QLatin1Char(','));
    const auto id = PageNamed(parts.value(0));
    bool landscape = false;
    if (parts.size() == 2) {
      const QString o = parts[1].trimmed().toLower();
      if (o == QStringLiteral("landscape"))
        landscape = true;
      else if (o != QStringLiteral("portrait"))
        return fail(Tr("--page is A4, A3, Letter or Legal, with ',landscape' or ',portrait' after it, not '%1'.")
                        .arg(options.value(kPage)));
    }
    // A name without a comma is one part and stays upright. "A4,landscape,x" has three parts,
    // skips the test above and is refused here.
    if (!id || parts.size() > 2)
      return fail(Tr("--page is A4, A3, Letter or Legal, with ',landscape' or ',portrait' after it, not '%1'.")
                      .arg(options.value(kPage)));
    s.Page = QPageSize(*id);
    s.Orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSizeF mm = s.Page.size(QPageSize::Millimeter);
    // QPageSize measures sheets upright, so A4 on its side needs 210 x 297 turned into 297 x 210
    // for the drawing. The page itself is left upright, as Orientation carries the turn.
    s.DrawingMm = landscape ? mm.transposed() : mm;
  } else {
    // Without --size or --page only the drawing size is set here; page and pixel size keep the
    // defaults of ExportSettings.
    s.DrawingMm = kDefaultDrawingMm;
  }

  if (options.isSet(kMargin)) {
    bool ok = false;
    const double m = options.value(kMargin).toDouble(&ok);
    if (!ok || m < 0.0) return fail(Tr("--margin is a width in mm, such as 10, not '%1'.").arg(options.value(kMargin)));
    s.MarginsMm = QMarginsF(m, m, m, m);
  }
  // Runs last, on the complete settings, so values that came from defaults are checked together
  // with those from the options.
  if (const auto problem = CheckExportSettings(s)) return fail(*problem);
  return s;
}

// The help texts state defaults and limits as plain words, so a change to kDefaultDrawingMm or to
// the defaults of ExportSettings has to be repeated here.
HeadlessCommand ExportCommand() {
  HeadlessCommand c;
  c.Name = QStringLiteral("export");
  c.ValueName = QStringLiteral("OUT");
  c.Description = Tr("Writes the design's pattern to OUT as SVG, PDF or PNG, without a window.");
  c.Options = {
      QCommandLineOption(kFormat, Tr("Export: svg, pdf or png (by default from OUT's name)."), QStringLiteral("svg|pdf|png")),
      QCommandLineOption(kSize,
                         Tr("Export: the PNG's size in pixels (1920x1080 unless given, 16 to 16384 a "
                            "side), or the SVG drawing or PDF page in mm (\"8.5x11in\" for inches)."),
                         QStringLiteral("WxH")),
      QCommandLineOption(kPage,
                         Tr("SVG and PDF: a sheet of A4, A3, Letter or Legal, upright unless ',landscape' "
                            "follows (SVG: A4 landscape unless given; PDF: A4)."),
                         QStringLiteral("A4[,landscape]")),
      QCommandLineOption(kMargin, Tr("PDF: the margin on every side in mm (10 unless given)."), QStringLiteral("MM")),
      QCommandLineOption(kBlackOption, Tr("Export: black lines on white, as a black print (colour unless the design "
                                    "was saved for black print).")),
      QCommandLineOption(kNoStretch, Tr("Export: keep the pattern's proportions (as \"Strech to Fit?\" "
                                        "unticked) even if the design stretches.")),
  };
  c.Run = RunExport;
  return c;
}

}  // namespace vantrel
