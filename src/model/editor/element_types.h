#pragma once
// The table of the twenty element types.

#include <array>
#include <cstdint>
#include <string_view>

namespace vantrel {

enum class BuilderKind { Square, Circle, Hexagon, Pentagon };
enum class TilingFamily { SquareGrid, HexGrid, OneElement };

struct ElementTypeInfo {
  int Index;
  std::string_view Caption;
  BuilderKind Builder;
  /** LastArea + 1 as the builder sets it; 0 for the circle, whose count follows N. */
  int AreaCount;
  bool HalfLine;
  TilingFamily Family;
};

constexpr int kElementTypeCount = 20;
constexpr int kCircleType = 5;

extern const std::array<ElementTypeInfo, kElementTypeCount> kElementTypes;

/** The table row of a type; out-of-range values read as type 0. */
const ElementTypeInfo& ElementTypeOf(int elementType);
/** The display and print family from the table; out-of-range values read as type 0, the square grid. */
TilingFamily FamilyOf(int elementType);
/** Whether "Strech to Fit?" applies: the square grid's types; hexagons and pentagons keep their proportions. */
bool StretchesToFit(int elementType);
/** True exactly for the types whose caption ends in "Half Line". */
bool HalfLineOf(int elementType);

}  // namespace vantrel
