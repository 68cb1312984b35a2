// The program's command line, run as a real process with no display: a table of
// argument cases with their exit statuses and messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <ostream>

namespace vantrel {
namespace {

struct ProgramRun {
  int Status = -1;
  QString Out;
  QString Err;
};

/** Runs the program in `dir` with no display in its environment. */
ProgramRun RunProgram(const QStringList& args, const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(dir);
  process.start(QStringLiteral(VANTREL_PROGRAM), args);
  ProgramRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.Status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Out = QString::fromLocal8Bit(process.readAllStandardOutput());
  run.Err = QString::fromLocal8Bit(process.readAllStandardError());
  return run;
}

struct ArgumentCase {
  const char* Name;
  QStringList Args;
  int Status;
  /** A part of standard output (for status 0) or of the one error line. */
  QString Says;
};

std::ostream& operator<<(std::ostream& os, const ArgumentCase& c) { return os << c.Name; }

class CommandLineTest : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  QTemporaryDir dir;
};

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
    EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(c.Says)) << run.Err.toStdString();
  }
  // No case leaves a file behind in its working folder.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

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
                     QStringLiteral("Only one design file")}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
