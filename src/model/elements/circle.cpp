// placeholder: replaced by the circle builder
#include "elements/builders.h"
#include "elements/circle.h"
#include "editor/line_family.h"
namespace vantrel {
void BuildCircleElement(ElementState& state, Surface& designArea, std::int16_t labelCount) {
  (void)designArea; state.LineCount = labelCount; state.LastArea = -1; state.Markers.clear();
}
std::int16_t FillCircleStep(ElementState&, Surface&, float, float, std::int16_t) { return -1; }
void DrawCircleChords(const ElementState&, Surface&, ColorMode) {}
}  // namespace vantrel
