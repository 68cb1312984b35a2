#pragma once
// The program's front end: reads the command line, then runs a headless command
// (on Qt's offscreen platform, no display needed), prints the help or the
// version, or opens the window.

#include <QString>
#include <functional>
#include <vector>

#include "cli/command_line.h"

namespace vantrel {

/** The headless commands the command line knows, in the order --help lists them. */
std::vector<HeadlessCommand> HeadlessCommands();

/** Opens the program's window with the design file the command line names (empty: none). */
using WindowEntry = std::function<int(int argc, char* argv[], const QString& designFile)>;

/**
 * Runs the program for these arguments and returns its exit status; the window,
 * when the arguments ask for it, is opened through `openWindow`.
 */
int RunProgram(int argc, char* argv[], const WindowEntry& openWindow);

}  // namespace vantrel
