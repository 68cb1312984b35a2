#pragma once

#include <QString>

namespace vantrel {

/** What the command line asks of the window. */
struct WindowStart {
  /** The design file to open at the start; empty for the start design. */
  QString DesignFile;
};

/** The program's entry: shows the main window and runs until QuitProgram ends it. */
int Main(int argc, char* argv[], const WindowStart& start = {});

}  // namespace vantrel
