#pragma once
// Colours by name, for assistive tools and tooltips.

#include <QString>

#include "model/surface.h"

namespace vantrel {

/** The palette colours by their names ("red", "navy"); any other as "#RRGGBB". */
QString ColorName(Color c);

}  // namespace vantrel
