// The program's command line, run as a real process with no display: a table of
// argument cases with their exit statuses and messages.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>

#include "two_area_design.h"
#include "model/design/design.h"
#include "program_run.h"
#include "io/design_file.h"

namespace vantrel {
namespace {

// One row of the table: what to pass and what must come back. The last fields have defaults, so a
// row that writes nothing can end after Says.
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

// GoogleTest prints a failing case through this operator, by its name instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) { return os << c.Name; }

/** Arguments split at spaces. */
QStringList Args(const char* line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); }

// Each case gets a fresh temporary folder holding one valid and one invalid design, so no case
// sees another's output.
class CommandLineTest : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QString error;
    // A failed assertion in SetUp skips the test body, so the program never runs against a
    // half-prepared folder.
    ASSERT_TRUE(WriteDesignFile(dir.filePath(QStringLiteral("good.vantrel")), TwoAreaDesign(), &error))
        << error.toStdString();
    Design wrong = TwoAreaDesign();
    QByteArray json = DesignToJson(wrong);
    // The text is edited after it is made, and the match needs the writer's exact spacing. Without
    // a match bad.vantrel would stay a valid design and the InvalidDesign case would fail.
    json.replace("\"rows\": 2", "\"rows\": 11");  // beyond the grid's 10 rows
    // Closed, and so flushed, when it leaves scope at the end of SetUp, before the program reads
    // it.
    QFile bad(dir.filePath(QStringLiteral("bad.vantrel")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(json);
  }
  QTemporaryDir dir;
};

// Runs one row and checks status, both output streams and the folder's contents. Success must
// leave standard error empty; failure must leave standard output empty and give a single line on
// standard error.
TEST_P(CommandLineTest, AnswersWithItsExitStatusAndOneClearLine) {
  const ArgumentCase& c = GetParam();
  ASSERT_TRUE(dir.isValid());
  const ProgramRun run = RunProgram(c.Args, dir.path());
  EXPECT_EQ(run.Status, c.Status) << run.Err.toStdString();
  if (c.Status == 0) {
    // An empty Says is found in any text, so the export rows rest on the status, the silent error
    // stream and the file written.
    EXPECT_TRUE(run.Out.contains(c.Says)) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  } else {
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: "))) << run.Err.toStdString();
    // One newline in all: the message may neither wrap nor be followed by a second one.
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
    // Messages in one style: sentences with their full stops, and the hint for bad arguments.
    if (c.Status == 2) {
      // The leading full stop belongs to the message itself, as in "Unknown option '--bogus'. Try
      // 'vantrel --help'."
      EXPECT_TRUE(run.Err.endsWith(QStringLiteral(". Try 'vantrel --help'.\n"))) << run.Err.toStdString();
    }
  }
  // Nothing but the file asked for, when the run succeeds.
  QStringList want{QStringLiteral("bad.vantrel"), QStringLiteral("good.vantrel")};
  if (!c.Writes.isEmpty()) want << c.Writes;
  // entryList returns the names sorted, so the expected ones must be too: bad.vantrel,
  // good.vantrel, out.png.
  want.sort();
  // Hidden files are listed as well, so a temporary file left behind by an export fails the case.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), want);
  // A default QSize is -1 by -1 and counts as empty, which skips this block for rows without a PNG
  // size.
  if (!c.PngSize.isEmpty()) {
    QImageReader png(dir.filePath(c.Writes), "png");
    EXPECT_EQ(png.size(), c.PngSize);
    // The size can come from the header alone; read() decodes the pixels too, so a truncated
    // picture is noticed.
    EXPECT_FALSE(png.read().isNull());
  }
}

// Status 0 means done, 2 refused arguments, 3 a design that cannot be read, 4 an output that
// cannot be written. Names become part of the test names, so they must be unique and free of
// spaces and punctuation. Args() splits at each space, so an argument containing one needs a list
// written out. SizeTooManyDigits writes its list out to build a width of 400 nines, beyond a
// double's largest value of about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        ArgumentCase{"Help", {QStringLiteral("--help")}, 0, QStringLiteral("Exit status:\n  0  done")},
        ArgumentCase{"HelpGivesEveryReasonForStatusFour", {QStringLiteral("--help")}, 0,
                     QStringLiteral("cannot be written, or the machine has not the memory or\n     the threads for it")},
        ArgumentCase{"ShortHelp", {QStringLiteral("-h")}, 0, QStringLiteral("Usage: vantrel [options] [FILE]")},
        ArgumentCase{"Version", {QStringLiteral("--version")}, 0, QStringLiteral("Vantrel 2.0\n")},
        ArgumentCase{"HelpWinsOverOtherArguments", {QStringLiteral("a.vantrel"), QStringLiteral("--help")}, 0,
                     QStringLiteral("--version")},
        ArgumentCase{"UnknownOption", {QStringLiteral("--bogus")}, 2, QStringLiteral("Unknown option '--bogus'.")},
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
                     QStringLiteral("/out.gif': end it in")},
        ArgumentCase{"UnknownFormat", Args("--export out.png --format gif good.vantrel"), 2,
                     QStringLiteral("svg, pdf, png, hpgl or gcode, not 'gif'")},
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
                     QStringLiteral("more than once")},
        // Numbers that are not finite, which toDouble reads without complaint.
        ArgumentCase{"MarginNan", Args("--export out.pdf --margin nan good.vantrel"), 2, QStringLiteral("--margin")},
        ArgumentCase{"MarginInf", Args("--export out.pdf --margin inf good.vantrel"), 2, QStringLiteral("--margin")},
        ArgumentCase{"MarginMinusInf", Args("--export out.pdf --margin -inf good.vantrel"), 2, QStringLiteral("--margin")},
        ArgumentCase{"SizeTooManyDigits",
                     {QStringLiteral("--export"), QStringLiteral("out.svg"), QStringLiteral("--size"),
                      QString(400, QLatin1Char('9')) + QStringLiteral("x100"), QStringLiteral("good.vantrel")},
                     2, QStringLiteral("--size")},
        ArgumentCase{"SizeNan", Args("--export out.pdf --size nanx100 good.vantrel"), 2, QStringLiteral("--size")}),
    [](const auto& info) { return std::string(info.param.Name); });

// Names given as bytes that are not UTF-8 cannot pass through Qt's strings unchanged:
// they are refused as such, and no file is read or written under another name.
struct ByteNameCase {
  // Becomes the test's name, so it must be unique and made of letters and digits.
  const char* Name;
  const char* Script;  // run by sh with the program as $0, in the test's folder
};
std::ostream& operator<<(std::ostream& os, const ByteNameCase& c) { return os << c.Name; }

class ByteNameTest : public ::testing::TestWithParam<ByteNameCase> {};

/** The names in `dir` as raw bytes, so that none is read through a conversion. */
std::vector<std::string> RawNames(const QString& dir) {
  std::vector<std::string> names;
  // The list stays empty when the folder cannot be opened. Hidden names and subfolders are
  // included; just "." and ".." are left out.
  if (DIR* d = ::opendir(QFile::encodeName(dir).constData())) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  // readdir promises no order, and two listings are compared for equality.
  std::sort(names.begin(), names.end());
  return names;
}

// Puts a valid design in the folder under a plain name and under a name with the byte 0xff, runs
// the script there, and expects a refusal that names the encoding and leaves the folder's names
// unchanged.
TEST_P(ByteNameTest, IsRefusedForWhatItIsAndNothingIsWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray json = DesignToJson(TwoAreaDesign());
  // Both files hold the same valid design, so a refusal must come from the name and not the
  // contents. The escape \xff ends before "n", which is no hex digit.
  for (const char* name : {"good.vantrel", "bad\xffname.vantrel"}) {
    // Joined as bytes and opened with the system call, because a QString could not carry 0xff
    // through to the file name.
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    // One write has to take the whole text; a short count fails the test here.
    ASSERT_EQ(::write(fd, json.constData(), static_cast<std::size_t>(json.size())), json.size());
    ::close(fd);
  }
  const std::vector<std::string> before = RawNames(dir.path());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With no display and no platform chosen, the refusal has to come without a window, which
  // matters for the WindowFile case.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  // Home, configuration and state all point into the test's folder, so a settings or state file
  // created there would show up in the final listing.
  env.insert(QStringLiteral("HOME"), dir.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  env.insert(QStringLiteral("XDG_STATE_HOME"), dir.path());
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir.path());
  // A shell starts the program because QProcess takes its arguments as QStrings, which would
  // change the byte; printf makes it inside the shell instead. The argument after the script
  // becomes $0, the program's path.
  process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(GetParam().Script),
                                            QStringLiteral(VANTREL_PROGRAM)});
  ASSERT_TRUE(process.waitForFinished(60000));
  const QString err = QString::fromLocal8Bit(process.readAllStandardError());
  // The scripts use exec, so the program replaces the shell and this is its own exit status, the
  // same 2 as for other bad arguments.
  EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("not UTF-8"))) << err.toStdString();
  // The message must spell the byte out as the four characters \xff, which keeps the line
  // readable.
  EXPECT_TRUE(err.contains(QStringLiteral("\\xff"))) << err.toStdString();
  // This text would mean the name had been converted and then looked up as some other file.
  EXPECT_FALSE(err.contains(QStringLiteral("No such file"))) << err.toStdString();
  EXPECT_EQ(RawNames(dir.path()), before) << "a file was written";
}

// Three ways a name comes in: the design to export, the output file, and a design given without
// --export. In the scripts printf turns octal 377 into the byte 0xff, and the double quotes keep
// the result one argument.
INSTANTIATE_TEST_SUITE_P(
    Names, ByteNameTest,
    ::testing::Values(ByteNameCase{"Design", "exec \"$0\" --export out.svg \"$(printf 'bad\\377name.vantrel')\""},
                      ByteNameCase{"Output", "exec \"$0\" --export \"$(printf '\\377\\376.svg')\" good.vantrel"},
                      ByteNameCase{"WindowFile", "exec \"$0\" \"$(printf 'bad\\377name.vantrel')\""}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
