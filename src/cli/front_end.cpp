#include "cli/front_end.h"

#include <QGuiApplication>
#include <cstdio>

#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/template_command.h"
#include "model/version.h"

namespace vantrel {
namespace {

void PrintLine(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
  std::fflush(stream);
}

// A headless run speaks through its one result line; Qt's own notes (such as a
// missing runtime folder) would only add noise to a script's error output.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) PrintLine(stderr, QStringLiteral("vantrel: ") + message);
}

int RunHeadless(const char* programName, const HeadlessCommand& command,
                const ParsedCommandLine& parsed, const QCommandLineParser& parser) {
  // No window is ever shown, so no display is needed; Qt's own options such as
  // -platform are not handed on, since they would override this.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(DropQtMessages);
  int argc = 1;
  char* argv[] = {const_cast<char*>(programName), nullptr};
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("Vantrel"));
  QGuiApplication::setOrganizationName(QStringLiteral("Vantrel"));
  const CommandResult result = command.Run({parser, parsed.Output, parsed.Design});
  if (result.Status != kExitOk) PrintLine(stderr, QStringLiteral("vantrel: ") + result.Message);
  return result.Status;
}

}  // namespace

std::vector<HeadlessCommand> HeadlessCommands() {
  std::vector<HeadlessCommand> commands;
  commands.push_back(ExportCommand());
  commands.push_back(TemplateCommand());
  return commands;
}

int RunProgram(int argc, char* argv[], const WindowEntry& openWindow) {
  if (const QString unreadable = UnreadableArgument(argc, argv); !unreadable.isEmpty()) {
    PrintLine(stderr, QStringLiteral("vantrel: ") + unreadable);
    return kExitBadArguments;
  }
  const std::vector<HeadlessCommand> commands = HeadlessCommands();
  QCommandLineParser parser;
  const ParsedCommandLine parsed = ParseCommandLine(ArgumentsOf(argc, argv), commands, parser);
  switch (parsed.RunMode) {
    case ParsedCommandLine::Mode::Help:
      PrintLine(stdout, parsed.HelpText);
      return kExitOk;
    case ParsedCommandLine::Mode::Version:
      PrintLine(stdout, QString::fromStdString("Vantrel " + ProgramVersionText()));
      return kExitOk;
    case ParsedCommandLine::Mode::Error:
      PrintLine(stderr, QStringLiteral("vantrel: ") + parsed.Error);
      return kExitBadArguments;
    case ParsedCommandLine::Mode::Headless:
      return RunHeadless(argc > 0 ? argv[0] : "vantrel",
                         commands[static_cast<std::size_t>(parsed.Command)], parsed, parser);
    case ParsedCommandLine::Mode::Window:
      break;
  }
  return openWindow(argc, argv, parsed.File);
}

}  // namespace vantrel
