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
#include <ostream>

#include "cli/exit_status.h"
#include "model/design/design.h"
#include "io/design_file.h"
#include "io/stitch_csv.h"
#include "model/stitching/stitch_template.h"

namespace vantrel {
namespace {

struct ProcessRun {
  int Status = -1;
  QString Out, Err;
};

ProcessRun Vantrel(const QStringList& args, const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  // A private runtime folder, so that Qt has nothing to warn about on standard error.
  const QString runtime = QDir(dir).filePath(QStringLiteral(".runtime"));
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir);
  p.start(QStringLiteral(VANTREL_PROGRAM), args);
  ProcessRun run;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  run.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

Design HexDesign() {
  Design d = StartDesign();
  d.ElementType = 6;
  d.PatternRows = d.PatternCols = 2;
  d.Cells.assign(4, true);
  for (int a = 0; a < 6; ++a) d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0x0000FFu : 0x00A000u, 8});
  return d;
}

class TemplateCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    design_ = dir_.filePath(QStringLiteral("hex.vantrel"));
    QString error;
    ASSERT_TRUE(WriteDesignFile(design_, HexDesign(), &error)) << error.toStdString();
    empty_ = dir_.filePath(QStringLiteral("empty.vantrel"));
    ASSERT_TRUE(WriteDesignFile(empty_, StartDesign(), &error));
    bad_ = dir_.filePath(QStringLiteral("bad.vantrel"));
    QFile bad(bad_);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{ not a design");
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
  QString design_, empty_, bad_;
};

TEST_F(TemplateCommandTest, WritesTheCsvSvgAndPdfOfTheDesign) {
  StitchOptions options;
  options.WidthMm = 300.0;
  const StitchTemplate t = BuildStitchTemplate(HexDesign(), options);

  ProcessRun run = Vantrel({QStringLiteral("--template"), Path("s.csv"), QStringLiteral("--width-mm"), QStringLiteral("300"), design_},
                    dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty());
  QFile csv(Path("s.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll(), StitchCsv(t));

  run = Vantrel({QStringLiteral("--template"), Path("s.svg"), QStringLiteral("--spacing-mm"), QStringLiteral("6"), design_},
                dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_TRUE(QSvgRenderer(Path("s.svg")).isValid());

  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) GTEST_SKIP() << "no pdfinfo";
  run = Vantrel({QStringLiteral("--template"), Path("s.pdf"), QStringLiteral("--page"), QStringLiteral("letter,landscape"), design_},
                dir_.path());
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {Path("s.pdf")});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("792 x 612 pts (letter)"))) << text.toStdString();
}

struct ErrorCase {
  const char* Name;
  QStringList Args;  // DESIGN, EMPTY, BAD and OUT/ stand for the fixture's files
  int Status;
  QString Says;
};
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.Name; }

class TemplateErrorTest : public TemplateCommandTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TemplateErrorTest, FailsWithItsStatusOneLineAndNoFile) {
  QStringList args;
  for (const QString& a : GetParam().Args) {
    QString v = a;
    v.replace(QStringLiteral("DESIGN"), design_).replace(QStringLiteral("EMPTY"), empty_).replace(QStringLiteral("BAD"), bad_);
    v.replace(QStringLiteral("OUT/"), dir_.path() + QLatin1Char('/'));
    args << v;
  }
  const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
  const ProcessRun run = Vantrel(args, dir_.path());
  EXPECT_EQ(run.Status, GetParam().Status) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: "))) << run.Err.toStdString();
  EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(GetParam().Says)) << run.Err.toStdString();
  if (GetParam().Status == kExitBadArguments) {
    EXPECT_TRUE(run.Err.endsWith(QStringLiteral(". Try 'vantrel --help'.\n"))) << run.Err.toStdString();
  }
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownFormat", {QStringLiteral("--template"), QStringLiteral("OUT/t.png"), QStringLiteral("DESIGN")},
                  kExitBadArguments, QStringLiteral(".pdf, .svg or .csv")},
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
                  kExitBadDesign, QStringLiteral(".vantrel: the design has no filled areas, so there is nothing to stitch.")},
        ErrorCase{"UnwritableOutput",
                  {QStringLiteral("--template"), QStringLiteral("OUT/no/such/folder/t.csv"), QStringLiteral("DESIGN")},
                  kExitCannotWrite, QStringLiteral("/no/such/folder/t.csv")}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
