#pragma once
// Runs the built program as a process, with no display in its environment, and
// keeps its exit status and what it printed.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vantrel {

struct ProgramRun {
  int Status = -1;  // -1 when it did not start, crashed or took over a minute
  QString Out;
  QString Err;
};

/** Runs the program in `dir` with no display in its environment. */
inline ProgramRun RunProgram(const QStringList& args, const QString& dir) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
    env.remove(QString::fromLatin1(name));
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

}  // namespace vantrel
