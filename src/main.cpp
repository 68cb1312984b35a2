/*
 * Hands the arguments to RunProgram and returns its exit code.
 */
#include "cli/front_end.h"

int main(int argc, char* argv[]) { return vantrel::RunProgram(argc, argv); }
