// placeholder: replaced by the fit rule
#include "pattern/fit.h"
namespace vantrel {
FitValues FitScale(float, float, int, int, int, bool) { return {1, 1, 0, 0, 0, 0, 0}; }
}  // namespace vantrel
