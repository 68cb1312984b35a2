#pragma once

namespace vantrel {

/** The program's entry: shows the main window and runs until QuitProgram ends it. */
int Main(int argc, char* argv[]);

}  // namespace vantrel
