// placeholder: replaced by the tiling rules
#include "pattern/tiling.h"
namespace vantrel {
TilingPlan PlanTiling(const ElementState&, double, double, bool) { return {}; }
void ApplyScale(Surface& surface, const UserScale& s) { surface.SetScale(s.Left, s.Top, s.Width, s.Height); }
void DrawPattern(ElementState&, Surface&, bool, ColorMode) {}
}  // namespace vantrel
