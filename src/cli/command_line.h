#pragma once
// The command line: what the arguments ask for, parsed before any application
// object exists, so that a headless run can pick the offscreen platform first.
//
// Without a command option the program opens its window, with an optional design
// FILE to open at the start. A headless command (--export OUT, ...) is named by
// one option that takes the output file, owns a few more options, and reads the
// one positional DESIGN file. A new command joins with one entry in the list that
// HeadlessCommands() returns (src/cli/front_end.cpp):
//
//   commands.push_back(TemplateCommand());   // HeadlessCommand{"template", tr(...), "OUT",
//                                            //   {its options}, its Run function}
//
// Options that two commands both list (such as --page) are added once, with the
// first command's description; an option given without a command that lists it
// is refused.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vantrel {

/** What one headless command reports: its exit status and, unless 0, the one error line. */
struct CommandResult {
  int Status = 0;
  QString Message;
};

/** What a headless command receives: the parsed options, its output file and the design file. */
struct CommandRequest {
  const QCommandLineParser& Options;
  QString Output;
  QString Design;
};

/** One mode that runs without a window. */
struct HeadlessCommand {
  /** The option that asks for it, without dashes ("export"); its value is the output file. */
  QString Name;
  QString Description;
  QString ValueName;
  /** The command's other options. */
  QList<QCommandLineOption> Options;
  /** Options that take a value but may stand alone: the value they then have ("stats" -> "text"). */
  QHash<QString, QString> ValueWhenBare;
  /** Runs the command; a QGuiApplication on the offscreen platform exists by then. */
  std::function<CommandResult(const CommandRequest&)> Run;
};

/** What the arguments ask for. */
struct ParsedCommandLine {
  enum class Mode { Window, Help, Version, Headless, Error };
  Mode RunMode = Mode::Window;
  /** Window mode: the design file to open at the start; empty for none. */
  QString File;
  /** Headless mode: the index of the command in the list given to ParseCommandLine. */
  int Command = -1;
  QString Output;
  QString Design;
  /** Error mode: the one line to print. */
  QString Error;
  /** Help mode: the full help text. */
  QString HelpText;
};

/**
 * Parses `arguments` (the program's name first) for the given headless commands.
 * Qt's own window options (-platform, -style, ...) pass through to the window.
 * `parser` keeps the options for the command that runs.
 */
ParsedCommandLine ParseCommandLine(const QStringList& arguments,
                                   const std::vector<HeadlessCommand>& commands,
                                   QCommandLineParser& parser);

/** The arguments as the system passed them. */
QStringList ArgumentsOf(int argc, char* argv[]);

/**
 * The error line for the first argument (after the program's name) whose bytes are not
 * text (UTF-8); empty when there is none. Such an argument would name another file than
 * the one given, so it is refused before anything is read or written.
 */
QString UnreadableArgument(int argc, char* argv[]);

}  // namespace vantrel
