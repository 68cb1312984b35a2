#pragma once
// The exit statuses of the command line, as --help and the README list them.

namespace vantrel {

enum ExitStatus : int {
  kExitOk = 0,
  /** An unknown option, a missing or malformed value, options that do not go together. */
  kExitBadArguments = 2,
  /** The design file cannot be read or does not hold a valid design. */
  kExitBadDesign = 3,
  /** The output file cannot be written (or writing it failed); nothing is left behind. */
  kExitCannotWrite = 4,
};

}  // namespace vantrel
