#pragma once
// Runs one of the independent readers the tests check files with (pdfinfo,
// pdftoppm, lpstat, ...) and keeps its exit code and what it printed.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vantrel {

struct ToolRun {
  int ExitCode = -1;  // -1 when the tool did not start, crashed or took over two minutes
  QString Output;     // standard output and standard error together
};

inline ToolRun RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, args);
  ToolRun run;
  if (!process.waitForFinished(120000)) return run;
  run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.Output = QString::fromLocal8Bit(process.readAll());
  return run;
}

}  // namespace vantrel
