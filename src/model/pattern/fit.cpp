/*
 * Enlarges the user range of the roomier direction, so that cells keep their proportions and the
 * pattern sits centred.
 */
#include "model/pattern/fit.h"

#include "model/editor/element_types.h"

namespace vantrel {

FitValues FitScale(float a, float b, int patternCols, int patternRows, int elementType,
                   bool stretch) {
  const bool stretches = stretch && StretchesToFit(elementType);
  const double wide = a;
  const double high = b;
  FitValues fit;
  if (wide > high) {
    fit.ScaleX = stretches ? 1.0f : static_cast<float>(wide / high);
    fit.ScaleY = 1.0f;
    // Half the surplus, as a cell is 2 units wide: a = 300, b = 200 and 4 columns give ScaleX 1.5,
    // a range of 12 units for 8 used, and offset 2.
    fit.OffsetX = static_cast<float>((static_cast<double>(fit.ScaleX) - 1.0) * patternCols);
    fit.OffsetY = 0.0f;
  } else if (high > wide) {
    fit.ScaleY = stretches ? 1.0f : static_cast<float>(high / wide);
    fit.ScaleX = 1.0f;
    fit.OffsetX = 0.0f;
    fit.OffsetY = static_cast<float>((static_cast<double>(fit.ScaleY) - 1.0) * patternRows);
  } else {
    fit.ScaleX = 1.0f;
    fit.ScaleY = 1.0f;
    fit.OffsetX = 0.0f;
    fit.OffsetY = 0.0f;
  }
  return fit;
}

}  // namespace vantrel
