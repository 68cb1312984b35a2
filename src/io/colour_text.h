#pragma once
// A colour written as the files and messages write it.

#include <QString>

#include "model/surface.h"

namespace vantrel {

/** "#rrggbb" in lower case, as SVG and the plotter files write colours. */
inline QString HexColour(Color c) {
  return QStringLiteral("#%1%2%3")
      .arg(RedOf(c), 2, 16, QLatin1Char('0'))
      .arg(GreenOf(c), 2, 16, QLatin1Char('0'))
      .arg(BlueOf(c), 2, 16, QLatin1Char('0'));
}

}  // namespace vantrel
