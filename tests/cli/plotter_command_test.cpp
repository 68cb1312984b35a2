// The plotter options of --export, run as a real process with no display: a
// table of good and bad arguments with their exit statuses, one-line messages
// and the files they leave; the report printed by --stats and --stats=json.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>

#include "two_area_design.h"
#include "io/design_file.h"
#include "model/design/design.h"
#include "program_run.h"

namespace vantrel {
namespace {

// Each row of the table becomes one test: the fixture writes a fresh two-pen design into its own
// folder, the program runs there with the row's arguments, and the status decides which stream is
// checked before the folder's contents are compared. The stats test skips the table and runs the
// program twice on one design, because it recomputes the JSON report's sums and then expects the
// text report to show the same figures. Refused rows stop after the message, so the last two
// members default to empty.
struct PlotterCase {
  const char* Name;
  // Passed on as they stand, with file names relative to the test's folder; the design is always
  // named two.vantrel, as SetUp writes it.
  QStringList Args;
  // In this table 0 is success, 2 a refused command line and 4 an output that cannot be written.
  int Status;
  /** A part of standard output (status 0) or of the one error line. */
  QString Says;
  /** The files the run leaves beside the design; none unless it succeeds. */
  QStringList Writes = {};
  /** A part of the first file's text. */
  QString Holds = {};
};
// GoogleTest prints a parameter through this operator, so a failure shows the row's name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const PlotterCase& c) { return os << c.Name; }

// Splits at every single space and knows no quoting. An argument that holds a space, such as "M3
// S90", has to be given as its own list element, and two spaces in a row would pass an empty
// argument.
QStringList Args(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); }
// Keeps the order given, which matters to the test: the first name is the file whose text is
// searched for Holds.
QStringList Names(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* n : names) list << QString::fromLatin1(n);
  return list;
}

// GoogleTest builds a new fixture for every row, so no row can see the files another one left.
class PlotterCommandTest : public ::testing::TestWithParam<PlotterCase> {
 protected:
  // A fatal failure here keeps the test body from running, so a missing design is not mistaken for
  // a wrong answer from the program.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(WriteDesignFile(dir.filePath(QStringLiteral("two.vantrel")), TwoAreaDesign(), &error)) << error.toStdString();
  }
  QTemporaryDir dir;
};

// The checks are mostly EXPECT, so one run reports a wrong status, a wrong message and stray files
// together.
TEST_P(PlotterCommandTest, AnswersWithItsStatusItsLineAndItsFiles) {
  const PlotterCase& c = GetParam();
  const ProgramRun run = RunProgram(c.Args, dir.path());
  EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
  // The expected status picks the branch, not the actual one. On success the error stream must be
  // silent; a row that leaves Says empty asks nothing more of the output, since every string
  // contains the empty one.
  if (c.Status == 0) {
    EXPECT_TRUE(run.Out.contains(c.Says)) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  } else {
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: "))) << run.Err.toStdString();
    // Exactly one newline means a single line of message, with no usage text or second complaint
    // after it.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
  }
  // The folder must hold the files named by the row plus the design and nothing else. For
  // GcodeFilePerPen that is p-pen1-c80000.gcode, p-pen2-0000c8.gcode and two.vantrel; for a
  // refused row it is the design alone.
  QStringList want = c.Writes;
  want << QStringLiteral("two.vantrel");
  // Sorted because the folder listing is sorted by name and the lists are compared element by
  // element.
  want.sort();
  // Hidden files are listed too, so a temporary file left under a dot name also fails the row.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), want);
  // The second condition guards constFirst, which must not be called on an empty list.
  if (!c.Holds.isEmpty() && !c.Writes.isEmpty()) {
    QFile f(dir.filePath(c.Writes.constFirst()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(c.Holds)) << c.Holds.toStdString();
  }
}

// The last argument turns each Name into part of the test's name, so names must be unique and use
// only letters, digits and underscores. Speeds are given in mm/s but appear in G-code per minute:
// --travel 90 gives 90 x 60 = 5400, hence "G0 F5400". With --pen-order 2,1 the first pen selected
// is SP2, where the plain HPGL row starts with SP1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotterCommandTest,
    ::testing::Values(
        // Good.
        PlotterCase{"HpglByItsName", Args("--export out.hpgl two.vantrel"), 0, {}, Names({"out.hpgl"}), QStringLiteral("IN;\nSP1;")},
        PlotterCase{"PltInPenOrderTurnedOnA3", Args("--export out.plt --plotter --page A3 --margin 5 --pen-order 2,1 --rotate two.vantrel"),
                    0, {}, Names({"out.plt"}), QStringLiteral("IN;\nSP2;")},
        PlotterCase{"GcodeWithTheReport", Args("--export out.gcode --plotter --stats two.vantrel"), 0,
                    QStringLiteral("all pens: "), Names({"out.gcode"}), QStringLiteral("G21 G90\nM5\n")},
        PlotterCase{"NcOnAZPair", Args("--export out.nc --z-up 5 --z-down 0 --feed 30 --travel 90 --pen-lift 0.2 --origin upper-left --mirror two.vantrel"),
                    0, {}, Names({"out.nc"}), QStringLiteral("G0 F5400 X")},
        PlotterCase{"GcodeWithItsOwnPenCommands",
                    {QStringLiteral("--export"), QStringLiteral("out.gcode"), QStringLiteral("--pen-up"), QStringLiteral("M3 S0"),
                     QStringLiteral("--pen-down"), QStringLiteral("M3 S90"), QStringLiteral("two.vantrel")},
                    0, {}, Names({"out.gcode"}), QStringLiteral("\nM3 S90\nG1 F1500 X")},
        PlotterCase{"GcodeFilePerPen", Args("--export p.gcode --one-file-per-pen two.vantrel"), 0, {},
                    Names({"p-pen1-c80000.gcode", "p-pen2-0000c8.gcode"}), QStringLiteral("; pen 1: #c80000")},
        PlotterCase{"GcodeByTheFormatOption", Args("--format gcode --export out.txt two.vantrel"), 0, {}, Names({"out.txt"}),
                    QStringLiteral("G21 G90")},
        PlotterCase{"PlotterSvgWithJsonReport", Args("--export out.svg --plotter --pen-width 0.5 --keep-duplicates --stats=json two.vantrel"),
                    0, QStringLiteral("\"pens\": ["), Names({"out.svg"}), QStringLiteral("stroke-width=\"0.5\"")},
        PlotterCase{"PlainSvgWithAMargin", Args("--export out.svg --margin 5 two.vantrel"), 0, {}, Names({"out.svg"}),
                    QStringLiteral("<path")},
        // Bad: refused before anything is written.
        PlotterCase{"PlotterForAPdf", Args("--export out.pdf --plotter two.vantrel"), 2, QStringLiteral("--plotter is for SVG, HPGL and G-code")},
        PlotterCase{"PlotterOptionWithoutPlotter", Args("--export out.svg --pen-width 0.3 two.vantrel"), 2,
                    QStringLiteral("--pen-width goes only with --plotter")},
        PlotterCase{"PenWidthForHpgl", Args("--export out.hpgl --pen-width 0.3 two.vantrel"), 2,
                    QStringLiteral("--pen-width is for the plotter SVG only")},
        PlotterCase{"RotateForGcode", Args("--export out.gcode --rotate two.vantrel"), 2, QStringLiteral("--rotate is for HPGL only")},
        PlotterCase{"FilePerPenForHpgl", Args("--export out.hpgl --one-file-per-pen two.vantrel"), 2,
                    QStringLiteral("--one-file-per-pen is for G-code only")},
        PlotterCase{"PenUpAlone", Args("--export out.gcode --pen-up M5 two.vantrel"), 2, QStringLiteral("--pen-up and --pen-down together")},
        PlotterCase{"ZDownAlone", Args("--export out.gcode --z-down 0 two.vantrel"), 2, QStringLiteral("--z-up and --z-down together")},
        PlotterCase{"CommandsAndHeights", Args("--export out.gcode --pen-up M5 --pen-down M3 --z-up 5 --z-down 0 two.vantrel"), 2,
                    QStringLiteral("not both")},
        PlotterCase{"ZUpBelowZDown", Args("--export out.gcode --z-up 0 --z-down 5 two.vantrel"), 2, QStringLiteral("above")},
        PlotterCase{"ZNotANumber", Args("--export out.gcode --z-up high --z-down 0 two.vantrel"), 2, QStringLiteral("heights in mm")},
        PlotterCase{"PenOrderNotAList", Args("--export out.hpgl --pen-order 1,x two.vantrel"), 2, QStringLiteral("pen numbers")},
        PlotterCase{"PenOrderTooLong", Args("--export out.hpgl --pen-order 1,2,3 two.vantrel"), 2,
                    QStringLiteral("names 3 pens; the drawing has 2")},
        PlotterCase{"PenOrderTwice", Args("--export out.hpgl --pen-order 1,1 two.vantrel"), 2, QStringLiteral("named twice")},
        PlotterCase{"NoSuchPen", Args("--export out.hpgl --pen-order 1,3 two.vantrel"), 2, QStringLiteral("no pen 3")},
        PlotterCase{"FeedZero", Args("--export out.gcode --feed 0 two.vantrel"), 2, QStringLiteral("--feed is a speed in mm/s")},
        PlotterCase{"TravelNan", Args("--export out.gcode --travel nan two.vantrel"), 2, QStringLiteral("--travel is a speed")},
        PlotterCase{"PenLiftNegative", Args("--export out.gcode --pen-lift -1 two.vantrel"), 2, QStringLiteral("--pen-lift")},
        PlotterCase{"PenWidthTooWide", Args("--export out.svg --plotter --pen-width 9 two.vantrel"), 2, QStringLiteral("--pen-width")},
        PlotterCase{"StatsAsXml", Args("--export out.hpgl --stats=xml two.vantrel"), 2, QStringLiteral("'xml' is neither")},
        PlotterCase{"UnknownOrigin", Args("--export out.gcode --origin middle two.vantrel"), 2, QStringLiteral("lower-left or upper-left")},
        PlotterCase{"StatsForAPng", Args("--export out.png --stats two.vantrel"), 2, QStringLiteral("--stats goes only with --plotter")},
        PlotterCase{"MarginForAPng", Args("--export out.png --margin 5 two.vantrel"), 2, QStringLiteral("not PNG")},
        PlotterCase{"MarginsEatTheSheet", Args("--export out.hpgl --margin 120 two.vantrel"), 2, QStringLiteral("margins")},
        PlotterCase{"PlotterWithoutExport", Args("--plotter two.vantrel"), 2, QStringLiteral("--plotter goes only with --export")},
        PlotterCase{"UnwritableFolder", Args("--export no/such/out.hpgl two.vantrel"), 4, QStringLiteral("no/such/out.hpgl")}),
    [](const auto& info) { return std::string(info.param.Name); });

// The speeds and the lift time are given explicitly so that the test can work out the seconds
// itself; the same numbers appear in the formula below and must change together with it.
TEST(PlotterStats, JsonReportAddsUpAndMatchesTheTextOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString error;
  ASSERT_TRUE(WriteDesignFile(dir.filePath(QStringLiteral("two.vantrel")), TwoAreaDesign(), &error));
  const ProgramRun json = RunProgram(Args("--export a.gcode --stats=json --feed 20 --travel 50 --pen-lift 0.5 --pen-order 2,1 two.vantrel"), dir.path());
  ASSERT_EQ(json.Status, 0) << json.Err.toStdString();
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(json.Out.toUtf8(), &parse);
  // The whole of standard output is parsed, so any other text printed beside the report would fail
  // here.
  ASSERT_EQ(parse.error, QJsonParseError::NoError) << json.Out.toStdString();
  const QJsonArray pens = doc[QStringLiteral("pens")].toArray();
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(pens.size(), 2);
  // The pens are reported in drawing order and keep their own numbers, so --pen-order 2,1 puts pen
  // 2 first.
  EXPECT_EQ(pens[0][QStringLiteral("pen")].toInt(), 2);
  EXPECT_EQ(pens[0][QStringLiteral("colour")].toString(), QStringLiteral("#0000c8"));
  EXPECT_EQ(pens[1][QStringLiteral("pen")].toInt(), 1);
  double down = 0, up = 0, lifts = 0;
  for (const auto& p : pens) {
    const QJsonObject o = p.toObject();
    const double d = o[QStringLiteral("downMm")].toDouble(), u = o[QStringLiteral("upMm")].toDouble();
    const double l = o[QStringLiteral("lifts")].toDouble();
    // A missing key reads as 0, so these floors keep an empty report from passing the sums below.
    EXPECT_GT(d, 100.0);
    EXPECT_GT(l, 10.0);
    // Time is drawing at 20 mm/s, travel at 50 mm/s and half a second a lift. For example, 200 mm
    // down, 100 mm up and 12 lifts make 10 + 2 + 6 = 18 s.
    EXPECT_NEAR(o[QStringLiteral("seconds")].toDouble(), d / 20 + u / 50 + l * 0.5, 0.01);
    down += d;
    up += u;
    lifts += l;
  }
  const QJsonObject total = doc[QStringLiteral("total")].toObject();
  // Lengths get a small tolerance for rounding, while the lifts below are compared exactly.
  EXPECT_NEAR(total[QStringLiteral("downMm")].toDouble(), down, 0.01);
  EXPECT_NEAR(total[QStringLiteral("upMm")].toDouble(), up, 0.01);
  EXPECT_EQ(total[QStringLiteral("lifts")].toDouble(), lifts);
  // The same plot as text: metres to two places and the lifts.
  const ProgramRun text = RunProgram(Args("--export b.gcode --stats --feed 20 --travel 50 --pen-lift 0.5 --pen-order 2,1 two.vantrel"), dir.path());
  ASSERT_EQ(text.Status, 0);
  // The text report follows the same pen order as the JSON one.
  EXPECT_TRUE(text.Out.startsWith(QStringLiteral("pen 2 #0000c8: ")));
  // The expected line is built from the sums taken out of the JSON report, so the two forms cannot
  // drift apart. Millimetres become metres: 1234.5 mm is shown as 1.23 m.
  EXPECT_TRUE(text.Out.contains(QStringLiteral("all pens: %1 m drawn, %2 m travel, %3 lifts")
                                    .arg(down / 1000.0, 0, 'f', 2)
                                    .arg(up / 1000.0, 0, 'f', 2)
                                    .arg(lifts)))
      << text.Out.toStdString();
}

// The list is kept by hand, so a new plotter option is checked only once its name is added here. A
// missing one does not stop the loop, and the failure names it.
TEST(PlotterHelp, ListsEveryPlotterOption) {
  QTemporaryDir dir;
  const ProgramRun run = RunProgram({QStringLiteral("--help")}, dir.path());
  ASSERT_EQ(run.Status, 0);
  for (const char* option : {"--plotter", "--pen-width", "--pen-order", "--pen-up", "--pen-down", "--z-up", "--z-down", "--feed",
                             "--travel", "--pen-lift", "--one-file-per-pen", "--keep-duplicates", "--rotate", "--origin",
                             "--mirror", "--stats"})
    EXPECT_TRUE(run.Out.contains(QString::fromLatin1(option))) << option;
}

}  // namespace
}  // namespace vantrel
