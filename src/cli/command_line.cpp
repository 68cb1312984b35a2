/*
 * Turns the argument list into one ParsedCommandLine: window, help, version, one headless command,
 * or an error with its message. ParseCommandLine registers the options of the commands and of Qt,
 * rewrites bare options that have a stand-alone value, parses, and then checks what the parser
 * cannot: conflicting commands, repeated values, options without their command, and missing or
 * extra file names. It returns at the first failure, so one problem is reported at a time.
 * ArgumentsOf decodes the raw argv for it, and UnreadableArgument tests those bytes.
 */
#include "cli/command_line.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include "cli/exit_status.h"

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::CommandLine", text); }

// Qt's own options for the window; QApplication takes them out of the arguments.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                       "display", "geometry", "style", "stylesheet", "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString Dashed(const QString& name) {
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

QString ExitStatusText() {
  return Tr("Exit status:\n"
            "  0  done\n"
            "  2  bad arguments\n"
            "  3  the design file cannot be read or is not a valid design\n"
            "  4  the output file cannot be written, or the machine has not the memory or\n"
            "     the threads for it; nothing is left behind\n");
}

QString HelpTextOf(const QCommandLineParser& parser, const std::vector<HeadlessCommand>& commands) {
  QString text = parser.helpText();
  // Without an application object the parser does not know the program's name and prints this
  // placeholder in its usage line.
  text.replace(QStringLiteral("<executable_name>"), QStringLiteral("vantrel"));
  QString modes = Tr("Modes:\n  vantrel [FILE]\n      Opens the window, with the design FILE if one is given.\n");
  for (const HeadlessCommand& c : commands)
    modes += QStringLiteral("  vantrel --%1 %2 [options] DESIGN\n      %3\n")
                 .arg(c.Name, c.ValueName, c.Description);
  return text + QLatin1Char('\n') + modes + QLatin1Char('\n') + ExitStatusText();
}

ParsedCommandLine Failure(const QString& message) {
  ParsedCommandLine result;
  result.RunMode = ParsedCommandLine::Mode::Error;
  result.Error = message + QLatin1Char(' ') + Tr("Try 'vantrel --help'.");
  return result;
}

}  // namespace

QStringList ArgumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Works on the raw bytes, because the decoding in ArgumentsOf may already have replaced what is
// not text. The loop starts at 1, so the program's own name is not checked.
QString UnreadableArgument(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray given(argv[i]);
    // Stateless makes a sequence cut off at the end of the argument an error instead of keeping it
    // for a next call. A fresh decoder each time keeps one argument's error from marking the next.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(given);
    // Decoding without an error is not enough: the text must also encode to the same bytes, or it
    // would name another file than the one typed.
    if (!decoder.hasError() && QFile::encodeName(text) == given) continue;
    // Shown with the bytes that are not text spelled out, so the line itself stays readable.
    QString shown;
    for (const char c : given) {
      const auto byte = static_cast<unsigned char>(c);
      shown += byte >= 0x20 && byte < 0x7F ? QString(QLatin1Char(c))
                                           : QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return Tr("The argument \"%1\" holds bytes that are not UTF-8 text, so Vantrel cannot name that "
              "file exactly; rename the file with a name in UTF-8.")
        .arg(shown);
  }
  return {};
}

ParsedCommandLine ParseCommandLine(const QStringList& arguments,
                                   const std::vector<HeadlessCommand>& commands,
                                   QCommandLineParser& parser) {
  // Qt's options are usually typed with one dash; without this mode -style would be read as the
  // letters s, t, y, l and e.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(Tr("Vantrel designs line-art patterns in the manner of curve stitching."));
  parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
                                      Tr("Shows this help and ends.")));
  parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                      Tr("Shows the version and ends.")));

  // Every name of every option, to the first name of the option it belongs to.
  QHash<QString, QString> canonical;
  // The commands (by index) that list each option, by its first name.
  QHash<QString, QList<int>> listedBy;
  // Registers an option once, under its first name, and notes the command that lists it; -1 stands
  // for Qt's options, which belong to no command. When a second command lists the same first name,
  // only its index is added, so the aliases and value name of the first listing stay.
  const auto add = [&](const QCommandLineOption& option, int command) {
    const QString first = option.names().constFirst();
    if (!canonical.contains(first)) {
      parser.addOption(option);
      for (const QString& n : option.names()) canonical.insert(n, first);
    }
    if (command >= 0) listedBy[first].append(command);
  };
  for (int i = 0; i < static_cast<int>(commands.size()); ++i) {
    const HeadlessCommand& c = commands[static_cast<std::size_t>(i)];
    add(QCommandLineOption(c.Name, c.Description, c.ValueName), i);
    for (const QCommandLineOption& option : c.Options) add(option, i);
  }
  for (const char* name : kQtValueOptions) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    add(option, -1);
  }
  for (const char* name : kQtFlagOptions) {
    QCommandLineOption option(QString::fromLatin1(name), QString());
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    add(option, -1);
  }
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               Tr("A design file (.vantrel): opened in the window, or the design "
                                  "that a command such as --export reads."),
                               QStringLiteral("[FILE]"));

  // "--stats" alone reads as "--stats=text"; the parser knows no option whose value may be left out.
  QStringList given = arguments;
  // Starts after the program's name and stops at a bare --, since what follows is positional. Only
  // an exact --stats or -stats is rewritten; --stats=json does not match and keeps its value.
  for (const HeadlessCommand& c : commands)
    for (auto it = c.ValueWhenBare.constBegin(); it != c.ValueWhenBare.constEnd(); ++it)
      for (qsizetype i = 1; i < given.size(); ++i) {
        if (given[i] == QStringLiteral("--"))
          break;
        if (given[i] == QStringLiteral("--") + it.key() || given[i] == QStringLiteral("-") + it.key())
          given[i] = QStringLiteral("--%1=%2").arg(it.key(), it.value());
      }
  if (!parser.parse(given)) {
    // Qt names an unknown option without its dashes; it is told as it was typed.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) return Failure(Tr("Unknown option '%1'.").arg(Dashed(unknown.constFirst())));
    QString error = parser.errorText();
    if (!error.endsWith(QLatin1Char('.'))) error += QLatin1Char('.');
    return Failure(error);
  }

  ParsedCommandLine result;
  // Help is tested before version, and both return before the checks below, so --help still
  // answers beside options that would otherwise be refused.
  if (parser.isSet(QStringLiteral("help"))) {
    result.RunMode = ParsedCommandLine::Mode::Help;
    result.HelpText = HelpTextOf(parser, commands);
    return result;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    result.RunMode = ParsedCommandLine::Mode::Version;
    return result;
  }

  QList<int> asked;
  for (int i = 0; i < static_cast<int>(commands.size()); ++i)
    if (parser.isSet(commands[static_cast<std::size_t>(i)].Name)) asked.append(i);
  if (asked.size() > 1)
    return Failure(Tr("%1 and %2 cannot be used together.")
                       .arg(Dashed(commands[static_cast<std::size_t>(asked[0])].Name),
                            Dashed(commands[static_cast<std::size_t>(asked[1])].Name)));

  QSet<QString> seen;
  // optionNames repeats a name for each time it was given, and canonical folds aliases into one
  // name. A repeat is refused only when the option has a value: --page A4 --page A3 fails, while
  // --black twice does no harm.
  for (const QString& given : parser.optionNames()) {
    const QString name = canonical.value(given, given);
    if (seen.contains(name) && !parser.value(name).isNull())
      return Failure(Tr("%1 is given more than once.").arg(Dashed(given)));
    seen.insert(name);
    const auto owners = listedBy.constFind(name);
    // Options without owners here are Qt's and need no command. An owned one passes only if the
    // requested command lists it; the command's own option passes because add noted it with the
    // same index.
    if (owners == listedBy.constEnd()) continue;
    if (!asked.isEmpty() && owners->contains(asked.constFirst())) continue;
    QStringList needed;
    for (int c : *owners) needed << Dashed(commands[static_cast<std::size_t>(c)].Name);
    return Failure(Tr("%1 goes only with %2.").arg(Dashed(given), needed.join(Tr(" or "))));
  }

  const QStringList positional = parser.positionalArguments();
  if (positional.size() > 1)
    return Failure(Tr("Only one design file can be given; %1 were.").arg(positional.size()));

  if (asked.isEmpty()) {
    result.File = positional.value(0);
    return result;
  }
  const HeadlessCommand& command = commands[static_cast<std::size_t>(asked.constFirst())];
  result.RunMode = ParsedCommandLine::Mode::Headless;
  result.Command = asked.constFirst();
  result.Output = parser.value(command.Name);
  // The parser accepts --export= with nothing after it, so the empty name is refused here.
  if (result.Output.isEmpty())
    return Failure(Tr("%1 needs the name of the file to write.").arg(Dashed(command.Name)));
  if (positional.isEmpty())
    return Failure(Tr("%1 needs a design file: vantrel %1 %2 DESIGN.vantrel.")
                       .arg(Dashed(command.Name), command.ValueName));
  result.Design = positional.constFirst();
  return result;
}

}  // namespace vantrel
