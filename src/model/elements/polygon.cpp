// placeholder: replaced by the polygon builders
#include "elements/builders.h"
namespace vantrel {
void BuildHexagonElement(ElementState& state, Surface&) { state.LastArea = -1; state.Markers.clear(); state.Areas.clear(); }
void BuildPentagonElement(ElementState& state, Surface&) { state.LastArea = -1; state.Markers.clear(); state.Areas.clear(); }
}  // namespace vantrel
