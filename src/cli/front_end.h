#pragma once
// The program's front end: reads the command line, then runs a headless command
// (on Qt's offscreen platform, no display needed), prints the help or the
// version, or opens the window.

#include <vector>

#include "cli/command_line.h"

namespace vantrel {

/** The headless commands the command line knows, in the order --help lists them. */
std::vector<HeadlessCommand> HeadlessCommands();

/** Runs the program for these arguments and returns its exit status. */
int RunProgram(int argc, char* argv[]);

}  // namespace vantrel
