#pragma once
// A word for a thread's colour that a maker can read beside its hex code: the
// palette's own name where the colour is one of the sixteen or close to one,
// else a plain word from its hue and lightness ("light orange", "dark grey").

#include <string>

#include "model/surface.h"

namespace vantrel {

/** The palette's name for `c` or the nearest within reach, else a plain colour word. */
std::string ColourWord(Color c);

}  // namespace vantrel
