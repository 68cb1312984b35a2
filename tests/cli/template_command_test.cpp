// vantrel --template run as a real process with no display: the three formats
// read back, and the error cases with their exit statuses and one clear line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <pty.h>
#include <unistd.h>

#include <map>
#include <ostream>

#include "cli/exit_status.h"
#include "model/design/design.h"
#include "io/design_file.h"
#include "io/stitch_csv.h"
#include "model/stitching/stitch_template.h"
#include "render/template_document.h"
#include "render/template_size.h"

namespace vantrel {
namespace {

// Runs the built program as a child process on design files written to a temporary folder, then
// checks its exit status, what it printed and the files it left. The fixture writes four inputs
// before each test: a small filled design, one with no fills, the largest pattern and one that
// does not parse. Most expected values come from calling the library in the test process on the
// same in-memory design, so a match shows that the command read the file and passed its options
// on. Two parameterised suites reuse the fixture for errors and warnings. PDF contents are read
// with outside tools, and those checks are skipped where the tools are absent.
struct ProcessRun {
  // Stays -1 when the program cannot start, runs past 120 seconds or crashes, so none of these can
  // pass for a status of 0.
  int Status = -1;
  // Both are empty after a timeout, even if the program had printed something. Err is also empty
  // when standard error was sent to a descriptor of the test's own.
  QString Out, Err;
};

/** Runs the program; `stderrFd` above -1 becomes its standard error (a terminal of the test's own). */
ProcessRun Vantrel(const QStringList& args, const QString& dir, int stderrFd = -1,
                   const QString& program = QStringLiteral(VANTREL_PROGRAM)) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The rest of the caller's environment, such as PATH, still reaches the child. QT_QPA_PLATFORM
  // goes too, because a platform chosen by the test runner could hide that the program needs a
  // display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  // A private runtime folder, so that Qt has nothing to warn about on standard error.
  const QString runtime = QDir(dir).filePath(QStringLiteral(".runtime"));
  // Succeeds when the folder is already there, so a test may run the program several times in one
  // folder.
  QDir().mkpath(runtime);
  // Qt expects this folder to be open to its owner alone and warns otherwise. Such a warning would
  // break the tests that want standard error empty or exactly one line long.
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir);
  // The modifier runs in the child after QProcess has connected its pipes and before the program
  // starts, so this descriptor replaces the standard error pipe. Only calls that are allowed
  // between fork and exec may go in here.
  if (stderrFd >= 0) p.setChildProcessModifier([stderrFd] { ::dup2(stderrFd, STDERR_FILENO); });
  p.start(program, args);
  ProcessRun run;
  // False on a timeout and also when the program could not be started. The second wait after kill
  // lets the process end before p is destroyed.
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  // The exit code means something only after a normal exit, so a crash is turned into -1.
  run.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

// The small design behind most tests. It is built afresh on each call, so the file written by
// SetUp and the templates computed in the tests start from equal values.
Design HexDesign() {
  Design d = StartDesign();
  d.ElementType = 6;
  d.PatternRows = d.PatternCols = 2;
  // One flag for each cell, 2 x 2 = 4, so this count has to follow any change to the rows or
  // columns.
  d.Cells.assign(4, true);
  // Areas 0, 2 and 4 get 0x00A000 and areas 1, 3 and 5 get 0x0000FF, which puts two colours in the
  // template.
  for (int a = 0; a < 6; ++a) d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0x0000FFu : 0x00A000u, 8});
  return d;
}

/** The largest pattern: 10 x 10 squares, every area filled. */
Design LargestDesign() {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 10;
  // 10 rows x 10 columns = 100 flags, all on.
  d.Cells.assign(100, true);
  // Leaves exactly the sixteen fills added below, whatever StartDesign returns.
  d.Fills.clear();
  for (int a = 0; a < 16; ++a) d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0xFF0000u : 0x0000FFu, 50});
  return d;
}

// Gives back the tool's standard output, or an empty string when it cannot start or takes over a
// minute. The exit code is not looked at, so callers judge by the text alone.
QString RunTool(const QString& tool, const QStringList& args) {
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Both tools are looked up on PATH. Tests call this at the point where they first need a PDF read
// back, after the checks that can do without it.
bool HavePoppler() {
  return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
         !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Googletest makes a new fixture object for each test and each parameter case, so each has its own
// folder, which is removed with dir_. No test sees the files of another.
class TemplateCommandTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the bodies can rely on all four
  // files being there.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    design_ = dir_.filePath(QStringLiteral("hex.vantrel"));
    QString error;
    ASSERT_TRUE(WriteDesignFile(design_, HexDesign(), &error)) << error.toStdString();
    empty_ = dir_.filePath(QStringLiteral("empty.vantrel"));
    // Written as StartDesign returns it: a file that reads as a design but gives the template
    // command nothing to stitch.
    ASSERT_TRUE(WriteDesignFile(empty_, StartDesign(), &error));
    big_ = dir_.filePath(QStringLiteral("big.vantrel"));
    ASSERT_TRUE(WriteDesignFile(big_, LargestDesign(), &error)) << error.toStdString();
    bad_ = dir_.filePath(QStringLiteral("bad.vantrel"));
    QFile bad(bad_);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text is flushed when the local QFile is destroyed at the end of SetUp, which is before
    // any program run reads it.
    bad.write("{ not a design");
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
  QString design_, empty_, bad_, big_;
};

TEST_F(TemplateCommandTest, WritesTheCsvSvgAndPdfOfTheDesign) {
  StitchOptions options;
  options.WidthMm = 300.0;
  // Built from the design in memory while the program reads its copy from disk, so the comparison
  // below also covers saving and loading.
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);

  ProcessRun run = Vantrel({QStringLiteral("--template"), Path("s.csv"), QStringLiteral("--width-mm"), QStringLiteral("300"), design_},
                    dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
  QFile csv(Path("s.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  // Compares byte for byte, so line ends and number formatting count as well as the stitches.
  EXPECT_EQ(csv.readAll(), StitchCsv(t));

  run = Vantrel({QStringLiteral("--template"), Path("s.svg"), QStringLiteral("--spacing-mm"), QStringLiteral("6"), design_},
                dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(QSvgRenderer(Path("s.svg")).isValid());

  // By now the CSV and SVG parts have been checked, although the whole test is reported as
  // skipped.
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "no pdfinfo";
  run = Vantrel({QStringLiteral("--template"), Path("s.pdf"), QStringLiteral("--page"), QStringLiteral("letter,landscape"), design_},
                dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {Path("s.pdf")});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  // Letter paper is 8.5 x 11 inches, or 612 x 792 points at 72 to the inch. Landscape swaps the
  // two, so the width comes first as 792.
  EXPECT_TRUE(text.contains(QStringLiteral("792 x 612 pts (letter)"))) << text.toStdString();
}

struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* Name;
  QStringList Args;  // DESIGN, EMPTY, BAD and OUT/ stand for the fixture's files
  int Status;
  // Looked for anywhere in the message. OUT/ in it is replaced as in the arguments.
  QString Says;
};
// Googletest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.Name; }

// Adds only the parameter; the folder and the four files come from the inherited SetUp.
class TemplateErrorTest : public TemplateCommandTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrorTest, FailsWithItsStatusOneLineAndNoFile) {
  QStringList args;
  for (const QString& a : GetParam().Args) {
    QString v = a;
    // The cases are built before any fixture exists, so they cannot know the folder and use
    // upper-case words in place of paths. Replacement is case-sensitive and works inside an
    // argument too: OUT/t.pdf becomes t.pdf in this test's folder.
    v.replace(QStringLiteral("DESIGN"), design_).replace(QStringLiteral("EMPTY"), empty_).replace(QStringLiteral("BAD"), bad_);
    v.replace(QStringLiteral("BIG"), big_).replace(QStringLiteral("OUT/"), dir_.path() + QLatin1Char('/'));
    args << v;
  }
  // A file named in a message has its folder with it.
  QString says = GetParam().Says;
  says.replace(QStringLiteral("OUT/"), dir_.path() + QLatin1Char('/'));
  // The names are taken before the run so that any new file in the folder, finished or partial,
  // shows up in the comparison at the end.
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
  const auto designBytes = [this] {
    QFile f(design_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // The list of names would not change if the design were overwritten in place, which is what the
  // OutputOverTheDesign case tries, so the contents are compared as well.
  const QByteArray designBefore = designBytes();
  const ProcessRun run = Vantrel(args, dir_.path());
  EXPECT_EQ(run.Status, GetParam().Status) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: "))) << run.Err.toStdString();
  // One newline means one message that is also properly ended; a second warning or a usage dump
  // would fail here.
  EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(says)) << run.Err.toStdString();
  // Only mistakes in the arguments must end with the pointer to the help. For the other statuses
  // the ending is left open.
  if (GetParam().Status == kExitBadArguments) {
    EXPECT_TRUE(run.Err.endsWith(QStringLiteral(". Try 'vantrel --help'.\n"))) << run.Err.toStdString();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before);
  EXPECT_EQ(designBytes(), designBefore);
}

// Some cases work in pairs or rest on numbers. TooManySheetPages and MoreSheetPagesThanAllowed ask
// for the same 2000 mm piece, first under the default bound of 50 and then under 60, so the
// message has to quote the bound in force. KeyPagesCountInTheBound has 6 x 8 = 48 sheets, below
// 50, so only the keys' pages can cause the refusal. CellOutsideThePattern asks for row 3 of a
// pattern with 2 rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownFormat", {QStringLiteral("--template"), QStringLiteral("OUT/t.png"), QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral(".pdf, .svg or .csv")},
        ErrorCase{"NotATemplateFormat",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--format"), QStringLiteral("png"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("A template's --format is pdf, svg or csv, not 'png'.")},
        // The design is read first, and a file that is a design may have any name.
        ErrorCase{"OutputOverTheDesign",
                  {QStringLiteral("--template"), QStringLiteral("DESIGN"), QStringLiteral("--format"), QStringLiteral("csv"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("OUT/hex.vantrel would overwrite the design it is made from.")},
        ErrorCase{"WidthAndSpacing",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("300"),
                   QStringLiteral("--spacing-mm"), QStringLiteral("4"), QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("not both")},
        ErrorCase{"WidthNotANumber",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("wide"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("not 'wide'.")},
        ErrorCase{"WidthNan",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("nan"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("not 'nan'.")},
        ErrorCase{"SpacingInf",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.csv"), QStringLiteral("--spacing-mm"), QStringLiteral("inf"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("not 'inf'.")},
        ErrorCase{"SpacingTooSmall",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.csv"), QStringLiteral("--spacing-mm"), QStringLiteral("0"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("--spacing-mm")},
        ErrorCase{"UnknownPaper",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--page"), QStringLiteral("B5"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("'B5'")},
        ErrorCase{"NoDesign", {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf")}, kExitBadArguments, QString()},
        ErrorCase{"MissingDesign", {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("OUT/none.vantrel")},
                  kExitBadDesign, QStringLiteral("none.vantrel")},
        ErrorCase{"BrokenDesign", {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("BAD")},
                  kExitBadDesign, QStringLiteral("bad.vantrel")},
        ErrorCase{"NothingFilled", {QStringLiteral("--template"), QStringLiteral("OUT/t.svg"), QStringLiteral("EMPTY")},
                  kExitBadDesign, QStringLiteral("OUT/empty.vantrel: the design has no filled areas")},
        ErrorCase{"UnwritableOutput",
                  {QStringLiteral("--template"), QStringLiteral("OUT/no/such/folder/t.csv"), QStringLiteral("DESIGN")},
                  kExitCannotWrite, QStringLiteral("OUT/no/such/folder/t.csv: ")},
        // 100 mm between the closest holes makes the largest pattern 24 m wide.
        ErrorCase{"SpacingMakesThePieceTooLarge",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.csv"), QStringLiteral("--spacing-mm"), QStringLiteral("100"),
                   QStringLiteral("BIG")},
                  kExitBadArguments, QStringLiteral("the largest is 5000 mm")},
        ErrorCase{"TooManySheetPages",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("2000"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("more than 50; give --pages-ok")},
        ErrorCase{"MoreSheetPagesThanAllowed",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("2000"),
                   QStringLiteral("--pages-ok"), QStringLiteral("60"), QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("more than 60")},
        // The largest pattern at its start width, given: 48 sheets, and its keys' pages count too.
        ErrorCase{"KeyPagesCountInTheBound",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--width-mm"), QStringLiteral("1398.9"),
                   QStringLiteral("BIG")},
                  kExitBadArguments, QStringLiteral("(6 x 8), their keys")},
        ErrorCase{"PagesOkNotANumber",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--pages-ok"), QStringLiteral("0"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("--pages-ok takes")},
        ErrorCase{"CellNotARowAndColumn",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.csv"), QStringLiteral("--cell"), QStringLiteral("2"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("--cell takes a row and a column")},
        ErrorCase{"CellOutsideThePattern",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.csv"), QStringLiteral("--cell"), QStringLiteral("3,1"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("the pattern has 2 rows and 2 columns")},
        ErrorCase{"MinSpacingOutOfRange",
                  {QStringLiteral("--template"), QStringLiteral("OUT/t.pdf"), QStringLiteral("--min-spacing-mm"), QStringLiteral("0"),
                   QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral("--min-spacing-mm takes")}),
    [](const auto& info) { return std::string(info.param.Name); });

// The help must succeed without a design and go to standard output, which is why Out is searched
// and not Err.
TEST_F(TemplateCommandTest, HelpListsTheTemplateOptions) {
  const ProcessRun run = Vantrel({QStringLiteral("--help")}, dir_.path());
  ASSERT_EQ(run.Status, 0);
  for (const char* option : {"--width-mm <W>", "--spacing-mm <S>", "--page <A4[,landscape]>", "--min-spacing-mm <S>",
                             "--pages-ok <N>", "--cell <R,C>", "--mirror-sheets"})
    EXPECT_TRUE(run.Out.contains(QString::fromLatin1(option))) << option;
}

// The accepted counterpart of the TooManySheetPages case: the same 2000 mm width, with up to 500
// pages allowed.
TEST_F(TemplateCommandTest, ManySheetPagesAreMadeWhenAllowed) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const ProcessRun run = Vantrel({QStringLiteral("--template"), Path("many.pdf"), QStringLiteral("--width-mm"),
                                  QStringLiteral("2000"), QStringLiteral("--pages-ok"), QStringLiteral("500"), design_},
                                 dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  StitchOptions options;
  options.WidthMm = 2000.0;
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);
  const TemplateSettings settings;
  // Makes sure the sheets alone exceed the default bound. Otherwise the run would succeed without
  // --pages-ok and prove nothing.
  ASSERT_GT(SheetsFor(t, settings).Tiles.size(), static_cast<std::size_t>(kSheetPageBound));
  // pdfinfo pads the number with spaces, hence \s+. The closing newline stops an expected 12 from
  // matching a count of 120.
  EXPECT_TRUE(RunTool(QStringLiteral("pdfinfo"), {Path("many.pdf")})
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(TemplatePageCount(t, settings)))));
}

// One run that succeeds, with or without the warning. Args go between the output name and the
// design.
struct WarningCase {
  const char* Name;
  // Its ending decides the format the program writes and also which reader the test uses.
  const char* File;
  QStringList Args;
  // False cases matter as much as true ones: the checks compare against this flag, so a warning
  // that should not be there fails too.
  bool Warns;
};
std::ostream& operator<<(std::ostream& os, const WarningCase& c) { return os << c.Name; }

class TemplateWarningTest : public TemplateCommandTest, public ::testing::WithParamInterface<WarningCase> {};

// The warning on standard error and in the file itself, read back by independent readers.
TEST_P(TemplateWarningTest, HolesTooCloseForTheNeedleAreWarnedOfEverywhere) {
  const WarningCase& c = GetParam();
  const QString out = Path(c.File);
  const ProcessRun run = Vantrel(QStringList{QStringLiteral("--template"), out} + c.Args + QStringList{design_}, dir_.path());
  // Holes that are too close bring a warning and not a failure, so the status is 0 in every case.
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(run.Err.contains(QStringLiteral("a needle can pierce")), c.Warns) << run.Err.toStdString();
  if (c.Warns) {
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: Warning: the closest holes are ")));
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1);
  }
  // Each branch puts the file's text in here, so the wording is checked once at the end for all
  // formats.
  QString inFile;
  if (out.endsWith(QStringLiteral(".csv"))) {
    QFile csv(out);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray first = csv.readLine();
    inFile = QString::fromUtf8(first);
    EXPECT_EQ(first.startsWith("# Warning"), c.Warns);
    // The warning takes the first line and pushes the column header down to the second. Without a
    // warning the second line must not be the header.
    EXPECT_EQ(csv.readLine().startsWith("step,"), c.Warns);
  } else if (out.endsWith(QStringLiteral(".svg"))) {
    QSvgRenderer svg(out);
    ASSERT_TRUE(svg.isValid());
    // Looks for an element whose id is "warning", so the id has to stay as it is in the SVG
    // writer.
    EXPECT_EQ(svg.elementExists(QStringLiteral("warning")), c.Warns);
    // The renderer does not hand out the text it draws, so the file is read again for the wording.
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    inFile = QString::fromUtf8(file.readAll());
  } else {
    if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
    // The first page is a hole sheet, which carries the warning when printed alone.
    inFile = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), out, QStringLiteral("-")});
    // Empty text means that pdftotext failed. Without this check such a failure would pass the
    // cases that expect no warning.
    ASSERT_FALSE(inFile.isEmpty());
  }
  // Text taken from a PDF may break the sentence across lines; simplified() turns each run of
  // white space into one space before the search.
  EXPECT_EQ(inFile.simplified().contains(QStringLiteral("a needle can pierce")), c.Warns) << inFile.left(400).toStdString();
}

// The first three cases shrink the piece to 10 mm wide, once per format. The last two move the
// limit instead: 40 mm makes the default size too tight, while 0.2 mm lets a piece only 40 mm wide
// pass without a warning.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateWarningTest,
    ::testing::Values(
        WarningCase{"TinyCsv", "w.csv", {QStringLiteral("--width-mm"), QStringLiteral("10")}, true},
        WarningCase{"TinySvg", "w.svg", {QStringLiteral("--width-mm"), QStringLiteral("10")}, true},
        WarningCase{"TinyPdf", "w.pdf", {QStringLiteral("--width-mm"), QStringLiteral("10")}, true},
        WarningCase{"DefaultCsv", "ok.csv", {}, false},
        WarningCase{"DefaultPdf", "ok.pdf", {}, false},
        // A blunt needle: the default size's holes are now too close for it.
        WarningCase{"ThickNeedleSvg", "thick.svg", {QStringLiteral("--min-spacing-mm"), QStringLiteral("40")}, true},
        WarningCase{"FineNeedleCsv", "fine.csv",
                    {QStringLiteral("--width-mm"), QStringLiteral("40"), QStringLiteral("--min-spacing-mm"), QStringLiteral("0.2")},
                    false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Caps the program's address space through the shell, finds a cap that is just enough for a small
// template, then asks for a huge one under nearly the same cap. The earlier file at the output
// path must survive the failure.
TEST_F(TemplateCommandTest, RunningOutOfMemoryKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
  if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty()) GTEST_SKIP() << "no bash";
  const QString old = Path("old.pdf");
  // Called before each run because a run that succeeds replaces old.pdf. The comparison with 16 is
  // the length of the text, so a short write counts as a failure.
  auto writeOld = [&] {
    QFile f(old);
    return f.open(QIODevice::WriteOnly) && f.write("the old template") == 16;
  };
  auto underLimit = [&](int kib, const QString& design, const QStringList& args) {
    // With bash -c, the first argument after the script is $0, here the program, and the rest are
    // "$@". The limit is in KiB and is inherited through exec, which replaces the shell, so the
    // status seen is the program's own.
    QStringList all = {QStringLiteral("-c"), QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(kib),
                       QStringLiteral(VANTREL_PROGRAM), QStringLiteral("--template"), old};
    return Vantrel(all + args + QStringList{design}, dir_.path(), -1, QStringLiteral("bash"));
  };
  // The smallest address space in which the program makes a small template on this machine.
  int enough = 0;
  // Tries 60000, 70000 and so on up to 400000 KiB, at most 35 runs, and stops at the first that
  // succeeds. The need differs between machines, so it is measured and not fixed.
  for (int kib = 60000; kib <= 400000 && enough == 0; kib += 10000) {
    ASSERT_TRUE(writeOld());
    if (underLimit(kib, design_, {QStringLiteral("--width-mm"), QStringLiteral("50")}).Status == 0) enough = kib;
  }
  ASSERT_GT(enough, 0) << "the program never started under a limit";
  // The largest piece of the largest pattern needs far more.
  ASSERT_TRUE(writeOld());
  // The extra 10000 KiB leave room for starting up, so that memory runs out while the template is
  // made. --pages-ok is set very high because the page bound would otherwise refuse the job first,
  // with a different status.
  const ProcessRun run = underLimit(enough + 10000, big_,
                                    {QStringLiteral("--width-mm"), QStringLiteral("5000"), QStringLiteral("--pages-ok"),
                                     QStringLiteral("100000")});
  // A crash would give -1, so this also shows that the program noticed the shortage and ended in
  // order.
  EXPECT_EQ(run.Status, kExitCannotWrite) << run.Err.toStdString();
  // Compares the whole of standard error, so no other line may come with the message.
  EXPECT_EQ(run.Err, QStringLiteral("vantrel: \"%1\" could not be written: there is not enough memory\n").arg(old));
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("the old template"));
}

// Page counting is checked through a pseudo-terminal: the program writes to the slave end as its
// standard error and the test reads the master end.
TEST_F(TemplateCommandTest, ALongTemplateCountsItsPagesOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // The program has ended before anything is read, so its progress text waits in the terminal's
  // buffer until the loop below.
  const ProcessRun run = Vantrel({QStringLiteral("--template"), Path("t.pdf"), design_}, dir_.path(), slave);
  ::close(slave);
  ASSERT_EQ(run.Status, 0);
  QByteArray shown;
  char buffer[4096];
  // The slave end has to be closed by now. With no writer left, read returns what is buffered and
  // then fails or gives 0, which ends the loop; with the slave still open it would wait for ever.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, n);
  ::close(master);
  StitchOptions options;
  const int pages = TemplatePageCount(BuildStitchTemplate(HexDesign(), options), TemplateSettings{});
  // The carriage return takes the cursor back to the start of the line, so each count overwrites
  // the one before.
  EXPECT_TRUE(shown.contains("\rvantrel: page 1 of " + QByteArray::number(pages))) << shown.toStdString();
  // The last page must be reported too, so the count does not stop short of the total.
  EXPECT_TRUE(shown.contains("page " + QByteArray::number(pages) + " of " + QByteArray::number(pages))) << shown.toStdString();
}

TEST_F(TemplateCommandTest, WithoutASizeTheNumbersStayLegibleOrItSaysWhatThatTakes) {
  ProcessRun run = Vantrel({QStringLiteral("--template"), Path("d.svg"), design_}, dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  const TemplateSize size = DefaultTemplateSize(HexDesign(), TemplateSettings{});
  // The first half of the test holds only for a design whose default size is legible; this stops
  // it if the defaults change.
  ASSERT_FALSE(size.BelowLegible);
  StitchOptions options;
  options.WidthMm = size.WidthMm;
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);
  // The small allowance absorbs floating-point error when the width was chosen to land exactly on
  // the limit.
  EXPECT_GE(t.SmallestSpacingMm, kLegibleSpacingMm - 1e-6);
  QFile svg(Path("d.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  // The SVG is as wide as the piece plus a border on both sides, written with three decimals; the
  // search is for that exact text.
  EXPECT_TRUE(svg.readAll().contains(
      QStringLiteral("width=\"%1mm\"").arg(t.WidthMm + 2 * kSheetBorderMm, 0, 'f', 3).toUtf8()));

  // The largest pattern would need more pages than allowed: said, with the size it would take.
  // Even at its start size its keys take it past the bound, so it is made only when asked for.
  const TemplateSize largest = DefaultTemplateSize(LargestDesign(), TemplateSettings{});
  ASSERT_TRUE(largest.BelowLegible);
  StitchOptions bigOptions;
  bigOptions.WidthMm = largest.WidthMm;
  // Counts pages with the summary and the instructions switched off, because the number the
  // program asks for with --pages-ok must equal this count. The width is the one the program falls
  // back to, not the larger one at which the numbers would be legible.
  const int pages = TemplatePageCount(BuildStitchTemplate(LargestDesign(), bigOptions), [] {
    TemplateSettings sheetsOnly;
    sheetsOnly.Summary = sheetsOnly.Instructions = false;
    return sheetsOnly;
  }());
  // Without this the refusal expected next would have no cause.
  ASSERT_GT(pages, kSheetPageBound);
  run = Vantrel({QStringLiteral("--template"), Path("big.pdf"), big_}, dir_.path());
  EXPECT_EQ(run.Status, kExitBadArguments) << run.Err.toStdString();
  // The note on legibility has a line of its own and comes before the refusal, so the two are
  // checked separately.
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: ") + LegibilityNote(largest) + QLatin1Char('\n')))
      << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("would be %1 mm wide").arg(largest.LegibleWidthMm, 0, 'f', 0)));
  EXPECT_TRUE(run.Err.contains(QStringLiteral("give --pages-ok %1").arg(pages))) << run.Err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("big.pdf")));
  // Passes exactly the number that the refusal named, so the bound has to include its own value: a
  // job of that many pages is accepted.
  run = Vantrel({QStringLiteral("--template"), Path("big.pdf"), QStringLiteral("--pages-ok"), QString::number(pages), big_},
                dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  // Allowing the pages does not silence the note, as the numbers are still too small to read
  // easily.
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: ") + LegibilityNote(largest) + QLatin1Char('\n')))
      << run.Err.toStdString();
  EXPECT_TRUE(QFile::exists(Path("big.pdf")));
}

TEST_F(TemplateCommandTest, OneCellAloneIsStitchedWhereThePatternPlacesIt) {
  const ProcessRun run = Vantrel({QStringLiteral("--template"), Path("cell.csv"), QStringLiteral("--cell"),
                                  QStringLiteral("2,1"), QStringLiteral("--width-mm"), QStringLiteral("300"), design_},
                                 dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  StitchOptions options;
  options.WidthMm = 300.0;
  // Rows and columns count from 1, row first, so "2,1" is the first cell of the second and last
  // row.
  options.CellRow = 2;
  options.CellCol = 1;
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);
  // Two empty templates would also give equal CSV files, so the comparison below needs at least
  // one stitch.
  ASSERT_FALSE(t.Stitches.empty());
  QFile csv(Path("cell.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll(), StitchCsv(t));
  // Zero in both selects the whole pattern. It must have more stitches than the single cell, or an
  // ignored --cell would go unnoticed.
  options.CellRow = options.CellCol = 0;
  EXPECT_LT(t.Stitches.size(), BuildStitchTemplate(HexDesign(), options).Stitches.size());
}

/** Each hole circle's centre in an SVG hole sheet, by hole number from 1. */
std::map<int, QPointF> SvgHoles(const QString& file) {
  // Returned empty when the file cannot be opened; the caller's comparison of sizes then fails.
  std::map<int, QPointF> holes;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return holes;
  QXmlStreamReader xml(&f);
  while (!xml.atEnd()) {
    // Only start elements carry attributes. Malformed XML also ends the loop, because atEnd()
    // turns true after an error.
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("circle")) continue;
    const QXmlStreamAttributes a = xml.attributes();
    const QString id = a.value(QStringLiteral("id")).toString();
    // Circles with other ids are passed over. For "hole-12", mid(5) drops the five characters of
    // the prefix and leaves 12 as the key.
    if (id.startsWith(QStringLiteral("hole-")))
      holes[id.mid(5).toInt()] = {a.value(QStringLiteral("cx")).toDouble(), a.value(QStringLiteral("cy")).toDouble()};
  }
  return holes;
}

TEST_F(TemplateCommandTest, MirroredSheetsAreForTheBackOfTheCard) {
  StitchOptions options;
  options.WidthMm = 300.0;
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);
  ASSERT_EQ(Vantrel({QStringLiteral("--template"), Path("m.svg"), QStringLiteral("--width-mm"), QStringLiteral("300"),
                     QStringLiteral("--mirror-sheets"), design_},
                    dir_.path())
                .Status,
            0);
  const std::map<int, QPointF> holes = SvgHoles(Path("m.svg"));
  // The map keeps one entry per number, so a missing or repeated hole id shows up here as a
  // smaller size.
  ASSERT_EQ(holes.size(), t.Holes.size());
  for (const auto& [number, at] : holes) {
    // Ids start at 1 and the vector at 0, so hole-1 is Holes[0].
    const MmPoint& front = t.Holes[static_cast<std::size_t>(number - 1)];
    // Mirroring flips left and right only: on a piece 300 mm wide, a hole 40 mm from the left edge
    // is expected at 260 with its height unchanged. The tolerance allows for rounding in the
    // file's text.
    EXPECT_NEAR(at.x(), t.WidthMm - front.X, 0.002) << "hole " << number;
    EXPECT_NEAR(at.y(), front.Y, 0.002) << "hole " << number;
  }
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils is not installed";
  // This run gives no width, since only the label on the first sheet is checked and not the
  // positions.
  ASSERT_EQ(Vantrel({QStringLiteral("--template"), Path("m.pdf"), QStringLiteral("--mirror-sheets"), design_}, dir_.path())
                .Status,
            0);
  EXPECT_TRUE(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-l"), QStringLiteral("1"), Path("m.pdf"), QStringLiteral("-")})
                  .simplified()
                  .contains(QStringLiteral("mirrored for the back of the card")));
}

}  // namespace
}  // namespace vantrel
