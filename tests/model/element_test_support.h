#pragma once
// Building an element the way the program does, on a surface that records every op.

#include <cstdint>
#include <vector>

#include "model/editor/design_area.h"
#include "model/editor/element_state.h"
#include "model/recording_surface.h"

namespace vantrel::testing {

struct BuiltElement {
  ElementState state;
  RecordingSurface surface{1000, 1000};
};

/** Rebuilds `built` as element `type` (line count `labelCount` for the circle). */
inline void Rebuild(BuiltElement& built, int type, std::int16_t labelCount = 12) {
  built.state.ElementType = static_cast<std::int16_t>(type);
  built.surface.Reset();
  RebuildElement(built.state, built.surface, labelCount);
}

inline BuiltElement Build(int type, std::int16_t labelCount = 12) {
  BuiltElement built;
  Rebuild(built, type, labelCount);
  return built;
}

/** The ops of one kind, in drawing order. */
inline std::vector<RecordingSurface::Op> OpsOf(const RecordingSurface& surface,
                                               RecordingSurface::Kind kind) {
  std::vector<RecordingSurface::Op> out;
  for (const auto& op : surface.Ops())
    if (op.kind == kind) out.push_back(op);
  return out;
}

}  // namespace vantrel::testing
