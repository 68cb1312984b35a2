/*
 * Reads a design, turns the command's options into export settings, and writes the pattern as a
 * drawing or as plotter files, with a report on request. ExportCommand declares the options and
 * hands over RunExport, which calls ExportSettingsFromOptions; that function settles the format
 * first, because it decides which options are allowed and how --size and --margin are read.
 * Plotter formats take a second path: PlotterFromOptions parses their options, the lines are
 * planned, and the plan is written. Problems come back as a sentence and an exit status, and the
 * checks on options and overwriting come before the first write.
 */
#include "cli/export_command.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>

#include "cli/exit_status.h"
#include "model/design/design.h"
#include "model/plot/path_order.h"
#include "render/pattern_export.h"
#include "render/plotter/gcode_writer.h"
#include "render/plotter/plot_report_text.h"
#include "render/plotter/plotter_export.h"
#include "io/design_file.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::CommandLine", text); }

const QString kFormat = QStringLiteral("format");
const QString kSize = QStringLiteral("size");
const QString kPage = QStringLiteral("page");
const QString kMargin = QStringLiteral("margin");
const QString kBlackOption = QStringLiteral("black");
const QString kNoStretch = QStringLiteral("no-stretch");
const QString kPlotter = QStringLiteral("plotter");
const QString kPenWidth = QStringLiteral("pen-width");
const QString kPenOrder = QStringLiteral("pen-order");
const QString kPenUp = QStringLiteral("pen-up");
const QString kPenDown = QStringLiteral("pen-down");
const QString kZUp = QStringLiteral("z-up");
const QString kZDown = QStringLiteral("z-down");
const QString kFeed = QStringLiteral("feed");
const QString kTravel = QStringLiteral("travel");
const QString kPenLift = QStringLiteral("pen-lift");
const QString kOneFilePerPen = QStringLiteral("one-file-per-pen");
const QString kKeepDuplicates = QStringLiteral("keep-duplicates");
const QString kRotate = QStringLiteral("rotate");
const QString kOrigin = QStringLiteral("origin");
const QString kMirror = QStringLiteral("mirror");
const QString kStats = QStringLiteral("stats");

// Every plotter option, and the formats each is for.
struct PlotterOption {
  const QString* Name;
  bool Svg, Hpgl, Gcode;
};
// A new plotter option needs a row here as well as its parsing in PlotterFromOptions and its entry
// in ExportCommand. Without the row, ExportSettingsFromOptions would not test it against the
// format, and it would pass unnoticed with a PNG. The row of --rotate, for example, is true for
// HPGL only, so G-code refuses it.
const PlotterOption kPlotterOptions[] = {
    {&kPenWidth, true, false, false}, {&kPenOrder, true, true, true},   {&kPenUp, false, false, true},
    {&kPenDown, false, false, true},  {&kZUp, false, false, true},      {&kZDown, false, false, true},
    {&kFeed, true, true, true},       {&kTravel, true, true, true},     {&kPenLift, true, true, true},
    {&kOneFilePerPen, false, false, true}, {&kKeepDuplicates, true, true, true}, {&kRotate, false, true, false},
    {&kOrigin, false, false, true},   {&kMirror, false, false, true},   {&kStats, true, true, true},
};

QString Dashed(const QString& name) { return QStringLiteral("--") + name; }

/** A number given to an option, within [min, max]; nothing when it is not one. */
std::optional<double> NumberOf(const QCommandLineParser& options, const QString& name, double min, double max) {
  bool ok = false;
  const double v = options.value(name).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < min || v > max) return std::nullopt;
  return v;
}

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

/** The plotter options into `p`; the first problem, as a sentence, or nothing. */
std::optional<QString> PlotterFromOptions(const QCommandLineParser& options, PlotterSettings& p) {
  // Each setting is stored once its own check has passed, so after a problem p may be partly
  // filled; the caller drops it then. An option that was not given leaves the value p came with.
  if (options.isSet(kPenWidth)) {
    const auto v = NumberOf(options, kPenWidth, kMinPenWidthMm, kMaxPenWidthMm);
    if (!v)
      return Tr("--pen-width is the pen's width in mm, %1 to %2, not '%3'.")
          .arg(kMinPenWidthMm)
          .arg(kMaxPenWidthMm)
          .arg(options.value(kPenWidth));
    p.PenWidthMm = *v;
  }
  if (options.isSet(kPenOrder)) {
    // Four digits at most keep toInt from overflowing, and the pattern leaves no empty items, so
    // "3, 1,2" gives 3, 1 and 2. Which pens exist is not known until the drawing is planned, so
    // RunExport reports a failed PlanPlot under --pen-order.
    static const QRegularExpression list(QStringLiteral("^\\s*\\d{1,4}(\\s*,\\s*\\d{1,4})*\\s*$"));
    const QString text = options.value(kPenOrder);
    if (!list.match(text).hasMatch())
      return Tr("--pen-order lists pen numbers with commas between them, such as 3,1,2, not '%1'.").arg(text);
    for (const QString& n : text.split(QLatin1Char(','))) p.PenOrder.push_back(n.trimmed().toInt());
  }
  // Commands and heights are two ways to set the same pair, PenUp and PenDown, so they exclude
  // each other. Each way needs both halves; with one alone, the other would keep its default and
  // the two might not belong together.
  const bool commands = options.isSet(kPenUp) || options.isSet(kPenDown);
  const bool heights = options.isSet(kZUp) || options.isSet(kZDown);
  if (commands && heights) return Tr("Give --pen-up and --pen-down, or --z-up and --z-down, not both.");
  if (commands) {
    if (!options.isSet(kPenUp) || !options.isSet(kPenDown)) return Tr("Give --pen-up and --pen-down together.");
    p.PenUp = options.value(kPenUp).trimmed();
    p.PenDown = options.value(kPenDown).trimmed();
    if (p.PenUp.isEmpty() || p.PenDown.isEmpty() || p.PenUp.contains(QLatin1Char('\n')) ||
        p.PenDown.contains(QLatin1Char('\n')))
      return Tr("--pen-up and --pen-down are one line of G-code each, such as \"M5\" and \"M3 S1000\".");
  }
  if (heights) {
    if (!options.isSet(kZUp) || !options.isSet(kZDown)) return Tr("Give --z-up and --z-down together.");
    const auto up = NumberOf(options, kZUp, -1000.0, 1000.0), down = NumberOf(options, kZDown, -1000.0, 1000.0);
    if (!up || !down) return Tr("--z-up and --z-down are heights in mm, such as 5 and 0.");
    // Equal heights are refused too, since the pen would then never rise: 5 and 0 pass, 0 and 0 do
    // not.
    if (!(*up > *down)) return Tr("--z-up must be above --z-down.");
    p.PenUp = ZUpCommand(*up);
    p.PenDown = ZDownCommand(*down);
  }
  // Returns the problem as a sentence, or nothing when the option is absent or its value was
  // stored; an absent option leaves into as it was.
  const auto speed = [&options](const QString& name, double& into) -> std::optional<QString> {
    if (!options.isSet(name)) return std::nullopt;
    const auto v = NumberOf(options, name, kMinPlotSpeed, kMaxPlotSpeed);
    if (!v)
      return Tr("%1 is a speed in mm/s, %2 to %3, not '%4'.")
          .arg(Dashed(name))
          .arg(kMinPlotSpeed)
          .arg(kMaxPlotSpeed)
          .arg(options.value(name));
    into = *v;
    return std::nullopt;
  };
  if (const auto problem = speed(kFeed, p.Speeds.DrawMmPerSecond)) return problem;
  if (const auto problem = speed(kTravel, p.Speeds.TravelMmPerSecond)) return problem;
  if (options.isSet(kPenLift)) {
    const auto v = NumberOf(options, kPenLift, 0.0, kMaxLiftSeconds);
    if (!v)
      return Tr("--pen-lift is the seconds a lift takes, 0 to %1, not '%2'.").arg(kMaxLiftSeconds).arg(options.value(kPenLift));
    p.Speeds.LiftSeconds = *v;
  }
  if (options.isSet(kOrigin)) {
    const QString o = options.value(kOrigin).trimmed().toLower();
    if (o == QStringLiteral("lower-left"))
      p.Origin = GcodeOrigin::LowerLeft;
    else if (o == QStringLiteral("upper-left"))
      p.Origin = GcodeOrigin::UpperLeft;
    else
      return Tr("--origin is lower-left or upper-left, not '%1'.").arg(options.value(kOrigin));
  }
  // RunExport prints the report after the files are written, but the value is checked here so that
  // a wrong one stops the command first. Case counts, unlike for --format and --origin:
  // --stats=JSON is refused.
  if (options.isSet(kStats) && options.value(kStats) != QStringLiteral("text") &&
      options.value(kStats) != QStringLiteral("json"))
    return Tr("--stats prints the report as text, or with --stats=json as JSON; '%1' is neither.")
        .arg(options.value(kStats));
  p.OneFilePerPen = options.isSet(kOneFilePerPen);
  p.KeepDuplicates = options.isSet(kKeepDuplicates);
  p.Rotate = options.isSet(kRotate);
  p.Mirror = options.isSet(kMirror);
  return std::nullopt;
}

// The design is read before the options are checked, because its colour and stretch choices feed
// the settings; a bad design is therefore reported ahead of a bad option. Each failure returns at
// once with its own status.
CommandResult RunExport(const CommandRequest& request) {
  QString error;
  const std::optional<Design> design = ReadDesignFile(request.Design, &error);
  if (!design) return {kExitBadDesign, error};
  const std::optional<ExportSettings> settings = ExportSettingsFromOptions(
      request.Options, request.Output, design->ColorPrint, design->Stretch, &error);
  if (!settings) return {kExitBadArguments, error + QLatin1Char(' ') + Tr("Try 'vantrel --help'.")};
  const QFileInfo out(request.Output), in(request.Design);
  // Canonical paths resolve links and relative parts, so a link to the design is caught as well as
  // its plain name. The canonical path of a missing file is empty, hence the test that the output
  // exists.
  if (out.exists() && out.canonicalFilePath() == in.canonicalFilePath())
    return {kExitBadArguments, Tr("%1 would overwrite the design it is made from. Try 'vantrel --help'.")
                                   .arg(QDir::toNativeSeparators(out.absoluteFilePath()))};

  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(*design, state, designArea);
  if (!IsPlotterFormat(settings->Format)) {
    const ExportResult result = ExportPattern(state, *settings, request.Output);
    if (!result.Ok()) return {kExitCannotWrite, result.Error};
    return {kExitOk, {}};
  }

  // Plans the lines and pens before anything is written. A failure is put down to --pen-order and
  // counts as a bad argument, not as a failed write.
  std::optional<PlotJob> job = PlanPlot(state, *settings, &error);
  if (!job) return {kExitBadArguments, Tr("--pen-order: %1 Try 'vantrel --help'.").arg(error)};
  // The names to write may differ from OUT, as with one file per pen, and depend on the plan. So
  // the overwrite test is repeated for each name, after planning and before WritePlot.
  for (const QString& name : PlotFileNames(request.Output, *settings, job->Plan))
    if (QFileInfo(name).exists() && QFileInfo(name).canonicalFilePath() == in.canonicalFilePath())
      return {kExitBadArguments, Tr("%1 would overwrite the design it is made from. Try 'vantrel --help'.")
                                     .arg(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()))};
  const ExportResult result = WritePlot(*job, *settings, request.Output);
  if (!result.Ok()) return {kExitCannotWrite, result.Error};
  // Reached only after a successful write, so a failed one prints no report. PlotterFromOptions
  // has let only text and json through, so whatever is not json here is text.
  if (request.Options.isSet(kStats)) {
    const QByteArray text = request.Options.value(kStats) == QStringLiteral("json")
                                ? PlotReportJson(job->Report)
                                : PlotReportText(job->Report).toUtf8();
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
    std::fflush(stdout);
  }
  return {kExitOk, {}};
}

}  // namespace

// The steps depend on their order: the format, then which options fit it, then the sheet, the
// margins, the plotter settings and a last check of the whole. It returns at the first problem,
// with the sentence in error and no settings.
std::optional<ExportSettings> ExportSettingsFromOptions(const QCommandLineParser& options,
                                                        const QString& output, bool designColor,
                                                        bool designStretch, QString* error) {
  // Writes through error without testing it, so the caller must pass a valid pointer.
  const auto fail = [error](const QString& message) {
    *error = message;
    return std::nullopt;
  };
  ExportSettings s;
  // The options can only take away from the design's choices: a design saved for black print stays
  // black, and one saved without stretching is not stretched, whatever is given.
  s.Black = options.isSet(kBlackOption) || !designColor;
  s.Stretch = designStretch && !options.isSet(kNoStretch);

  // An explicit format wins over the file name, so --format pdf with OUT.svg writes a PDF; the
  // name is looked at only without the option.
  if (options.isSet(kFormat)) {
    const QString f = options.value(kFormat).toLower();
    if (f == QStringLiteral("svg"))
      s.Format = ExportFormat::Svg;
    else if (f == QStringLiteral("pdf"))
      s.Format = ExportFormat::Pdf;
    else if (f == QStringLiteral("png"))
      s.Format = ExportFormat::Png;
    else if (f == QStringLiteral("hpgl"))
      s.Format = ExportFormat::Hpgl;
    else if (f == QStringLiteral("gcode"))
      s.Format = ExportFormat::Gcode;
    else
      return fail(Tr("--format is svg, pdf, png, hpgl or gcode, not '%1'.").arg(options.value(kFormat)));
  } else if (const auto f = FormatOfFileName(output)) {
    s.Format = *f;
  } else {
    return fail(Tr("The format cannot be told from '%1': end it in .svg, .pdf, .png, .hpgl, .plt, .gcode or .nc, "
                   "or give --format.")
                    .arg(output == QStringLiteral("-") ? output
                                                       : QDir::toNativeSeparators(QFileInfo(output).absoluteFilePath())));
  }
  // The plotter SVG shares its file ending with the plain one, so --plotter is what tells them
  // apart. The switch must come before plotter is computed below, because the remaining checks
  // rely on that value.
  if (options.isSet(kPlotter)) {
    if (s.Format == ExportFormat::Svg) s.Format = ExportFormat::PlotterSvg;
    if (!IsPlotterFormat(s.Format)) return fail(Tr("--plotter is for SVG, HPGL and G-code files, not PDF or PNG."));
  }
  const bool plotter = IsPlotterFormat(s.Format);
  for (const PlotterOption& o : kPlotterOptions) {
    if (!options.isSet(*o.Name)) continue;
    if (!plotter)
      return fail(Tr("%1 goes only with --plotter (or an .hpgl or .gcode file).").arg(Dashed(*o.Name)));
    // The last arm stands for G-code, so a further plotter format would need an arm and a table
    // column of its own.
    const bool fits = s.Format == ExportFormat::PlotterSvg ? o.Svg : s.Format == ExportFormat::Hpgl ? o.Hpgl : o.Gcode;
    if (!fits) {
      // Formats the option does not fit leave empty strings; the one-character pattern keeps only
      // the others, so --z-up is told as being for G-code only, without stray joining words.
      const QString formats = QStringList{o.Svg ? Tr("the plotter SVG") : QString(), o.Hpgl ? Tr("HPGL") : QString(),
                                          o.Gcode ? Tr("G-code") : QString()}
                                  .filter(QRegularExpression(QStringLiteral("."))).join(Tr(" and "));
      return fail(Tr("%1 is for %2 only.").arg(Dashed(*o.Name), formats));
    }
  }
  const bool png = s.Format == ExportFormat::Png;
  if (options.isSet(kSize) && options.isSet(kPage)) return fail(Tr("Give --size or --page, not both."));
  if (png && options.isSet(kPage)) return fail(Tr("--page is for SVG and PDF; a PNG takes --size in pixels."));
  if (options.isSet(kMargin) && png) return fail(Tr("--margin is for SVG, PDF and plotter files, not PNG."));
  // Set before --size and --page are read, so that either can replace it.
  if (plotter) {
    // A plotter's sheet starts as A4 on its side, as an SVG drawing does.
    s.Page = QPageSize(QPageSize::A4);
    s.Orientation = QPageLayout::Landscape;
  }

  if (options.isSet(kSize)) {
    const QString text = options.value(kSize);
    // Captures width, height and an optional unit: 8.5x11in gives 8.5, 11 and in. A sign, an
    // exponent or a bare .5 does not match.
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)\\s*[xX]\\s*(\\d+(?:\\.\\d+)?)\\s*(px|mm|in)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
      return fail(png ? Tr("--size is WIDTHxHEIGHT in pixels, such as 1920x1080, not '%1'.").arg(text)
                      : Tr("--size is WIDTHxHEIGHT in mm (or with 'in' after it, inches), such as 210x297, not '%1'.")
                            .arg(text));
    const QString unit = m.captured(3);
    double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    // Hundreds of digits read as infinity.
    if (!std::isfinite(w) || !std::isfinite(h))
      return fail(Tr("--size is WIDTHxHEIGHT with finite numbers, not '%1'.").arg(text));
    if (png) {
      if (!unit.isEmpty() && unit != QStringLiteral("px"))
        return fail(Tr("A PNG's --size counts pixels, not '%1'.").arg(unit));
      if (w != static_cast<int>(w) || h != static_cast<int>(h) || w > 1e6 || h > 1e6)
        return fail(Tr("--size is WIDTHxHEIGHT in whole pixels, not '%1'.").arg(text));
      s.PixelWidth = static_cast<int>(w);
      s.PixelHeight = static_cast<int>(h);
    } else {
      if (unit == QStringLiteral("px")) return fail(Tr("An SVG's or PDF's --size counts mm or inches, not pixels."));
      // Inches are converted here so that the sizes stored below are in mm: 8.5x11in becomes 215.9
      // by 279.4.
      if (unit == QStringLiteral("in")) {
        w *= kMmPerInch;
        h *= kMmPerInch;
      }
      s.DrawingMm = QSizeF(w, h);
      // ExactMatch keeps Qt from taking a standard page of nearly the same size in place of the
      // one asked for.
      s.Page = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
      // Width and height already stand as typed, so 297x210 is a wide page; Landscape would turn
      // it once more.
      s.Orientation = QPageLayout::Portrait;
    }
  } else if (options.isSet(kPage)) {
    // A4 gives one part and A4,landscape two. With more than two the orientation is not looked at,
    // and the test below refuses the value.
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
    if (!id || parts.size() > 2)
      return fail(Tr("--page is A4, A3, Letter or Legal, with ',landscape' or ',portrait' after it, not '%1'.")
                      .arg(options.value(kPage)));
    s.Page = QPageSize(*id);
    s.Orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Qt's named pages are upright, so DrawingMm is turned for landscape, A4 from 210 by 297 to
    // 297 by 210, while Page stays upright and leaves the turn to Orientation.
    const QSizeF mm = s.Page.size(QPageSize::Millimeter);
    s.DrawingMm = landscape ? mm.transposed() : mm;
  } else {
    // Without --size or --page only the drawing's size is set; Page keeps the A4 given above for
    // plotters, and its own default otherwise.
    s.DrawingMm = kDefaultDrawingMm;
  }

  if (options.isSet(kMargin)) {
    bool ok = false;
    const double m = options.value(kMargin).toDouble(&ok);
    // toDouble takes "nan" and "inf", and nan passes every comparison.
    if (!ok || !std::isfinite(m) || m < 0.0)
      return fail(Tr("--margin is a width in mm, such as 10, not '%1'.").arg(options.value(kMargin)));
    // Plain SVG has margins of its own because its default differs: none, against 10 mm for PDF
    // and plotter files. The plotter SVG has another Format by now and so takes the second branch.
    if (s.Format == ExportFormat::Svg)
      s.SvgMarginsMm = QMarginsF(m, m, m, m);
    else
      s.MarginsMm = QMarginsF(m, m, m, m);
  }
  if (plotter) {
    if (const auto problem = PlotterFromOptions(options, s.Plotter)) return fail(*problem);
  }
  // Runs last because it judges the settings together, after the options have been applied.
  if (const auto problem = CheckExportSettings(s)) return fail(*problem);
  return s;
}

// Builds the entry that ParseCommandLine registers: the name becomes --export, whose value is OUT,
// and the options listed are those allowed beside it. Their names come from the constants at the
// top, which the lookups use too, so the two cannot drift apart. An option shared between commands
// is registered once, with the first command's text, which is why the text of --format speaks of
// templates too.
HeadlessCommand ExportCommand() {
  HeadlessCommand c;
  c.Name = QStringLiteral("export");
  c.ValueName = QStringLiteral("OUT");
  c.Description = Tr("Writes the design's pattern to OUT as SVG, PDF, PNG, or for a pen plotter as a plotter SVG, "
                     "HPGL or G-code, without a window.");
  c.Options = {
      QCommandLineOption(kFormat, Tr("Export: svg, pdf, png, hpgl or gcode; template: pdf, svg or csv (by default "
                                     "from OUT's name)."),
                         QStringLiteral("svg|pdf|png|hpgl|gcode")),
      QCommandLineOption(kSize,
                         Tr("Export: the PNG's size in pixels (1920x1080 unless given, 16 to 16384 a "
                            "side), or the SVG drawing or PDF page in mm (\"8.5x11in\" for inches)."),
                         QStringLiteral("WxH")),
      QCommandLineOption(kPage,
                         Tr("SVG and PDF: a sheet of A4, A3, Letter or Legal, upright unless ',landscape' "
                            "follows (SVG: A4 landscape unless given; PDF: A4)."),
                         QStringLiteral("A4[,landscape]")),
      QCommandLineOption(kMargin, Tr("SVG, PDF and plotter files: the margin on every side in mm (PDF and plotter: 10 "
                                     "unless given; SVG: none)."),
                         QStringLiteral("MM")),
      QCommandLineOption(kBlackOption, Tr("Export: black lines on white, as a black print (colour unless the design "
                                    "was saved for black print).")),
      QCommandLineOption(kNoStretch, Tr("Export: keep the pattern's proportions (as \"Strech to Fit?\" "
                                        "unticked) even if the design stretches.")),
      QCommandLineOption(kPlotter, Tr("Export: a file for a pen plotter: the lines in plotting order, one pen per "
                                      "colour (implied by .hpgl, .plt, .gcode and .nc; with .svg, the plotter SVG). "
                                      "The sheet is A4 landscape with 10 mm margins unless --page, --size or "
                                      "--margin say otherwise.")),
      QCommandLineOption(kPenWidth, Tr("Plotter SVG: the pen's width in mm, the lines' stroke width (0.3 unless given)."),
                         QStringLiteral("MM")),
      QCommandLineOption(kPenOrder, Tr("Plotter: the pens in the order they plot, by number (the colours numbered as "
                                       "they first appear), such as 3,1,2; each pen once."),
                         QStringLiteral("LIST")),
      QCommandLineOption(kPenUp, Tr("G-code: the command that lifts the pen (M5 unless given)."), QStringLiteral("CMD")),
      QCommandLineOption(kPenDown, Tr("G-code: the command that lowers the pen (M3 S1000 unless given)."),
                         QStringLiteral("CMD")),
      QCommandLineOption(kZUp, Tr("G-code: lift the pen to this height in mm (G0 Z...), with --z-down in place of "
                                  "--pen-up and --pen-down."),
                         QStringLiteral("MM")),
      QCommandLineOption(kZDown, Tr("G-code: lower the pen to this height in mm (G1 Z... F600)."), QStringLiteral("MM")),
      QCommandLineOption(kFeed, Tr("Plotter: the drawing speed in mm/s (25 unless given); G-code's G1 feed rate."),
                         QStringLiteral("MM/S")),
      QCommandLineOption(kTravel, Tr("Plotter: the travel speed with the pen up in mm/s (75 unless given); G-code's G0 "
                                     "feed rate."),
                         QStringLiteral("MM/S")),
      QCommandLineOption(kPenLift, Tr("Plotter: the seconds one pen lift takes, for the time estimate (0.15 unless "
                                      "given)."),
                         QStringLiteral("S")),
      QCommandLineOption(kOneFilePerPen, Tr("G-code: one file per pen (NAME-pen2-ff0000.gcode) in place of one file "
                                            "with a pause (M0) at each pen change.")),
      QCommandLineOption(kKeepDuplicates, Tr("Plotter: draw a line as often as the pattern does; by default a line "
                                             "drawn twice (the shared edge of two cells) is drawn once.")),
      QCommandLineOption(kRotate, Tr("HPGL: turn the sheet a quarter, so that a landscape drawing fills a plotter "
                                     "that takes its paper upright.")),
      QCommandLineOption(kOrigin, Tr("G-code: the sheet's corner at X0 Y0, lower-left (Y up the sheet; the default) "
                                     "or upper-left (Y down the sheet)."),
                         QStringLiteral("lower-left|upper-left")),
      QCommandLineOption(kMirror, Tr("G-code: mirror the drawing left to right.")),
      QCommandLineOption(kStats, Tr("Plotter: print the report (pen-down and pen-up length, pen lifts and the time, "
                                    "per pen and in all) after writing; --stats=json prints it as JSON."),
                         QStringLiteral("text|json")),
  };
  // Lets ParseCommandLine turn a bare --stats into --stats=text; the parser would otherwise take
  // the next argument as its value.
  c.ValueWhenBare.insert(kStats, QStringLiteral("text"));
  c.Run = RunExport;
  return c;
}

}  // namespace vantrel
