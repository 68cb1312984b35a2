// The program's command line, run as a real process with no display: a table of
// argument cases with their exit statuses and messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>

#include "design/design.h"
#include "io/design_file.h"

namespace vantrel {
namespace {

// Status stays -1 when the program does not start, runs out of time or crashes. The table expects
// only 0, 2, 3 and 4, so such a run cannot match a case.
struct ProgramRun {
  int Status = -1;
  QString Out;
  QString Err;
};

/** Runs the program in `dir` with no display in its environment. */
ProgramRun RunProgram(const QStringList& args, const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child starts from this process's environment, in which the test's main has set
  // QT_QPA_PLATFORM to offscreen. Left in place, that or an inherited display would hide a program
  // that needs a screen to answer.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(QString::fromLatin1(name));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir);
  process.start(QStringLiteral(VANTREL_PROGRAM), args);
  ProgramRun run;
  // False after 60 seconds, and also when the program could not be started; kill then has nothing
  // to do and the untouched result goes back.
  if (!process.waitForFinished(60000)) {
    process.kill();
    // Lets the killed process end first, because a QProcess destroyed while its program still runs
    // prints a warning of its own.
    process.waitForFinished();
    return run;
  }
  // After a crash the exit code has no meaning, so it is passed on only for a normal exit.
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

// One row of the table at the end. Writes and PngSize have defaults, so a row that leaves them out
// expects no new file and has no picture checked.
struct ArgumentCase {
  const char* Name;
  QStringList Args;
  int Status;
  /** A part of standard output (for status 0) or of the one error line. */
  QString Says;
  /** The one file the run must write; every other run writes nothing. */
  QString Writes = {};
  /** For a PNG it writes: its size. */
  QSize PngSize = {};
};

// GoogleTest prints the parameter of a failed test through this operator; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) { return os << c.Name; }

/** Arguments split at spaces. */
QStringList Args(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); }

/** A small valid design: two filled areas on a 3 x 2 grid. */
Design SmallDesign() {
  Design d = StartDesign();
  d.PatternRows = 2;
  d.PatternCols = 3;
  // One entry for each place of the grid, 2 rows x 3 columns = 6, so the count has to change
  // together with the two numbers above.
  d.Cells = std::vector<bool>(6, true);
  d.Fills = {{0, MakeColor(200, 0, 0), 10}, {2, MakeColor(0, 0, 200), 12}};
  return d;
}

// Each case gets its own temporary folder with a good and a bad design in it, even when its
// arguments name neither. What one run writes therefore cannot show up in the file list of
// another.
class CommandLineTest : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QString error;
    ASSERT_TRUE(WriteDesignFile(dir.filePath(QStringLiteral("good.vantrel")), SmallDesign(), &error))
        << error.toStdString();
    Design wrong = SmallDesign();
    QByteArray json = DesignToJson(wrong);
    // Relies on the exact spelling DesignToJson uses, with one space after the colon. If that
    // changed, nothing would be replaced, bad.vantrel would be a valid design, and the
    // InvalidDesign case would fail for want of its status 3.
    json.replace("\"rows\": 2", "\"rows\": 11");  // beyond the grid's 10 rows
    QFile bad(dir.filePath(QStringLiteral("bad.vantrel")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The QFile is flushed and closed when SetUp returns, before the program opens the file.
    bad.write(json);
  }
  QTemporaryDir dir;
};

// Runs one row and checks its exit status, both output streams and the files left in the folder.
// The checks on the run are EXPECTs, so one failing row reports all its differences at once.
TEST_P(CommandLineTest, AnswersWithItsExitStatusAndOneClearLine) {
  const ArgumentCase& c = GetParam();
  ASSERT_TRUE(dir.isValid());
  const ProgramRun run = RunProgram(c.Args, dir.path());
  EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
  if (c.Status == 0) {
    EXPECT_TRUE(run.Out.contains(c.Says)) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  } else {
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: "))) << run.Err.toStdString();
    // Counts line ends, not lines: a message without its final newline gives 0 and a message
    // followed by a usage text gives 2 or more, and both fail.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
  }
  // Nothing but the file asked for, when the run succeeds.
  QStringList want{QStringLiteral("bad.vantrel"), QStringLiteral("good.vantrel")};
  if (!c.Writes.isEmpty()) want << c.Writes;
  // entryList returns its names sorted, so the expected ones must be sorted as well. All of them
  // are lower case, so the two sorts agree: bad.vantrel, good.vantrel, out.png.
  want.sort();
  // Hidden files are listed too, so a temporary file left behind under a name with a leading dot
  // fails the case.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), want);
  // A default QSize is -1 x -1 and counts as empty, which skips this block for rows that give no
  // size.
  if (!c.PngSize.isEmpty()) {
    QImageReader png(dir.filePath(c.Writes), "png");
    // The size can come from the PNG header alone, so the next check decodes the pixels too.
    EXPECT_EQ(png.size(), c.PngSize);
    EXPECT_FALSE(png.read().isNull());
  }
}

// Status 2 stands for arguments that do not fit, 3 for a design that cannot be read and 4 for an
// output that cannot be written. OutputOverTheDesign expects 2 and not 4, because the export is
// refused as a bad request. The names become part of the test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        ArgumentCase{"Help", {QStringLiteral("--help")}, 0, QStringLiteral("Exit status:\n  0  done")},
        ArgumentCase{"ShortHelp", {QStringLiteral("-h")}, 0, QStringLiteral("Usage: vantrel [options] [FILE]")},
        ArgumentCase{"Version", {QStringLiteral("--version")}, 0, QStringLiteral("Vantrel 2.0\n")},
        ArgumentCase{"HelpWinsOverOtherArguments", {QStringLiteral("a.vantrel"), QStringLiteral("--help")}, 0,
                     QStringLiteral("--version")},
        ArgumentCase{"UnknownOption", {QStringLiteral("--bogus")}, 2, QStringLiteral("Unknown option 'bogus'")},
        ArgumentCase{"TwoFiles", {QStringLiteral("a.vantrel"), QStringLiteral("b.vantrel")}, 2,
                     QStringLiteral("Only one design file")},
        // Exports that work.
        ArgumentCase{"PngAtItsDefaultSize", Args("--export out.png good.vantrel"), 0, {}, QStringLiteral("out.png"),
                     QSize(1920, 1080)},
        ArgumentCase{"PngAtAChosenSize", Args("--export=out.png --size 320x200 --black --no-stretch good.vantrel"), 0,
                     {}, QStringLiteral("out.png"), QSize(320, 200)},
        ArgumentCase{"SvgOnALandscapeSheet", Args("--export out.svg --page A3,landscape good.vantrel"), 0, {},
                     QStringLiteral("out.svg")},
        ArgumentCase{"PdfNamedByTheFormatOption", Args("--format pdf --export out.file --margin 5 good.vantrel"), 0,
                     {}, QStringLiteral("out.file")},
        ArgumentCase{"SvgInInches", Args("--export out.svg --size 8.5x11in good.vantrel"), 0, {},
                     QStringLiteral("out.svg")},
        // Designs that cannot be read: no output at all.
        ArgumentCase{"InvalidDesign", Args("--export out.png bad.vantrel"), 3, QStringLiteral("bad.vantrel")},
        ArgumentCase{"MissingDesign", Args("--export out.png missing.vantrel"), 3, QStringLiteral("missing.vantrel")},
        // Outputs that cannot be written.
        ArgumentCase{"OutputInAMissingFolder", Args("--export no/such/out.png good.vantrel"), 4,
                     QStringLiteral("out.png")},
        ArgumentCase{"OutputOverTheDesign", Args("--export good.vantrel --format png good.vantrel"), 2,
                     QStringLiteral("overwrite the design")},
        // Arguments that do not fit.
        ArgumentCase{"NoDesign", Args("--export out.png"), 2, QStringLiteral("needs a design file")},
        ArgumentCase{"FormatNotToldByTheName", Args("--export out.gif good.vantrel"), 2,
                     QStringLiteral("cannot be told from 'out.gif'")},
        ArgumentCase{"UnknownFormat", Args("--export out.png --format gif good.vantrel"), 2,
                     QStringLiteral("svg, pdf or png, not 'gif'")},
        ArgumentCase{"MalformedSize", Args("--export out.png --size 300 good.vantrel"), 2,
                     QStringLiteral("WIDTHxHEIGHT")},
        ArgumentCase{"PngTooLarge", Args("--export out.png --size 20000x100 good.vantrel"), 2,
                     QStringLiteral("16 to 16384")},
        ArgumentCase{"PageForAPng", Args("--export out.png --page A4 good.vantrel"), 2, QStringLiteral("--page is for SVG")},
        ArgumentCase{"SizeAndPage", Args("--export out.pdf --size 100x100 --page A4 good.vantrel"), 2,
                     QStringLiteral("not both")},
        ArgumentCase{"UnknownPage", Args("--export out.pdf --page A9 good.vantrel"), 2, QStringLiteral("'A9'")},
        ArgumentCase{"MarginsEatThePage", Args("--export out.pdf --margin 200 good.vantrel"), 2,
                     QStringLiteral("margins")},
        ArgumentCase{"ExportOptionWithoutExport", Args("--black good.vantrel"), 2,
                     QStringLiteral("--black goes only with --export")},
        ArgumentCase{"ExportGivenTwice", Args("--export a.png --export b.png good.vantrel"), 2,
                     QStringLiteral("more than once")}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
