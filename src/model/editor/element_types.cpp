/*
 * Holds the table that says how each element type is built, how many areas it has, whether it uses
 * half lines and how it tiles. The functions are lookups that all go through ElementTypeOf, so
 * they share its treatment of unknown types.
 */
#include "model/editor/element_types.h"

namespace vantrel {

using B = BuilderKind;
using F = TilingFamily;

// Rows are found by position and Index is not consulted, so each row must stand at the place its
// Index names, and the circle at kCircleType.
const std::array<ElementTypeInfo, kElementTypeCount> kElementTypes = {{
    {0, "Square, Sides, Full Line", B::Square, 16, false, F::SquareGrid},
    {1, "Square, Corners, Half Line", B::Square, 12, true, F::SquareGrid},
    {2, "Square, Corners, Full Line", B::Square, 12, false, F::SquareGrid},
    {3, "Square, All, Half Line", B::Square, 24, true, F::SquareGrid},
    {4, "Square, All, Full Line", B::Square, 24, false, F::SquareGrid},
    {5, "Circle", B::Circle, 0, false, F::SquareGrid},
    {6, "Hexagon", B::Hexagon, 6, false, F::HexGrid},
    {7, "Hexagon, Corners, Half Line", B::Hexagon, 18, true, F::HexGrid},
    {8, "Hexagon, Corners, Full Line", B::Hexagon, 18, false, F::HexGrid},
    {9, "6 Star, Half Line", B::Hexagon, 30, true, F::HexGrid},
    {10, "6 Star, Full Line", B::Hexagon, 30, false, F::HexGrid},
    {11, "Hex Star, Half Line", B::Hexagon, 42, true, F::HexGrid},
    {12, "Hex Star, Full Line", B::Hexagon, 42, false, F::HexGrid},
    {13, "Pentagon", B::Pentagon, 5, false, F::OneElement},
    {14, "Pentagon, Corners, Half Line", B::Pentagon, 15, true, F::OneElement},
    {15, "Pentagon, Corners, Full Line", B::Pentagon, 15, false, F::OneElement},
    {16, "5 Star, Half Line", B::Pentagon, 25, true, F::OneElement},
    {17, "5 Star, Full Line", B::Pentagon, 25, false, F::OneElement},
    {18, "Penta Star, Half Line", B::Pentagon, 35, true, F::OneElement},
    {19, "Penta Star, Full Line", B::Pentagon, 35, false, F::OneElement},
}};

const ElementTypeInfo& ElementTypeOf(int elementType) {
  // Both -1 and 20 give the first row, so a caller that has to reject unknown types must test the
  // range itself, as ValidateDesign does.
  if (elementType < 0 || elementType >= kElementTypeCount) return kElementTypes[0];
  return kElementTypes[static_cast<std::size_t>(elementType)];
}

TilingFamily FamilyOf(int elementType) { return ElementTypeOf(elementType).Family; }

// The circle is in the square grid family too, so it also stretches.
bool StretchesToFit(int elementType) { return FamilyOf(elementType) == F::SquareGrid; }

bool HalfLineOf(int elementType) { return ElementTypeOf(elementType).HalfLine; }

}  // namespace vantrel
