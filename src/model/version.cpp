/*
 * Turns version numbers into dotted text, with the program's own constants passing through the
 * general formatter.
 */
#include "model/version.h"

#include "vantrel_version.h"

namespace vantrel {

std::string FormVersionText(int major, int minor, int revision) {
  std::string text = std::to_string(major) + '.' + std::to_string(minor);
  // A negative revision is left out like 0.
  if (revision > 0) text += '.' + std::to_string(revision);
  return text;
}

std::string ProgramVersionText() {
  return FormVersionText(kVersionMajor, kVersionMinor, kVersionPatch);
}

}  // namespace vantrel
