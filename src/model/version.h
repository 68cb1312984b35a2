#pragma once
// The program's version, from the build.

#include <string>

namespace vantrel {

/** The version as the About box and --version show it: "2.0" for 2.0.0, "2.1.3" for 2.1.3. */
std::string ProgramVersionText();

/** The same rule for any version: the revision only when it is above 0. */
std::string FormVersionText(int major, int minor, int revision);

}  // namespace vantrel
