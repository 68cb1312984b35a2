/*
 * Lays out the square element from constant tables whose rows name three points of a 3 x 3 grid
 * and a marker place. BuildSquareElement sets the scale and colours, then picks an area table and
 * its guide lines by ElementType. Lay draws the lines and copies the table into the state, where a
 * row's index becomes the area number, so reordering rows renumbers the areas. The markers are
 * drawn last, once Lay has filled their places and the lines are down.
 */
#include <array>

#include "model/editor/design_area.h"
#include "model/elements/builders.h"

namespace vantrel {

namespace {

// The values index kGridPoints, so both lists must keep the same order: TopRight is 3, and entry 3
// is (1, -1).
enum GridPoint { Center, TopLeft, TopMiddle, TopRight, MiddleLeft, MiddleRight, BottomLeft,
                 BottomMiddle, BottomRight };

// The points span -1 to 1 in both directions, the range set by BuildSquareElement; y grows
// downward, so the top row has y = -1.
constexpr std::array<Point, 9> kGridPoints = {{
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

// One angle of a triangle: its tip is at corner, its sides run to start and end. The first row of
// kSides has its tip at (-1, -1), sides to (-1, 0) and (0, -1), and its marker just inside at
// (-0.9, -0.9).
struct SquareArea {
  GridPoint start, corner, end;
  float markerX, markerY;
};

struct GuideLine {
  float x1, y1, x2, y2;
};

// Sides layout: four quadrants, an area at each of their corners.
constexpr SquareArea kSides[] = {
    {MiddleLeft, TopLeft, TopMiddle, -0.9f, -0.9f},
    {TopMiddle, TopRight, MiddleRight, 0.9f, -0.9f},
    {MiddleRight, BottomRight, BottomMiddle, 0.9f, 0.9f},
    {BottomMiddle, BottomLeft, MiddleLeft, -0.9f, 0.9f},
    {MiddleLeft, Center, TopMiddle, -0.1f, -0.1f},
    {TopMiddle, Center, MiddleRight, 0.1f, -0.1f},
    {MiddleRight, Center, BottomMiddle, 0.1f, 0.1f},
    {BottomMiddle, Center, MiddleLeft, -0.1f, 0.1f},
    {TopLeft, TopMiddle, Center, -0.1f, -0.9f},
    {TopRight, TopMiddle, Center, 0.1f, -0.9f},
    {TopRight, MiddleRight, Center, 0.9f, -0.1f},
    {BottomRight, MiddleRight, Center, 0.9f, 0.1f},
    {BottomRight, BottomMiddle, Center, 0.1f, 0.9f},
    {BottomLeft, BottomMiddle, Center, -0.1f, 0.9f},
    {BottomLeft, MiddleLeft, Center, -0.9f, 0.1f},
    {TopLeft, MiddleLeft, Center, -0.9f, -0.1f},
};

// Corners layout: the diagonals cut four triangles, an area at each of their corners.
constexpr SquareArea kCorners[] = {
    {TopRight, TopLeft, Center, -0.8f, -0.9f},
    {TopLeft, TopRight, Center, 0.8f, -0.9f},
    {BottomRight, TopRight, Center, 0.9f, -0.8f},
    {TopRight, BottomRight, Center, 0.9f, 0.8f},
    {BottomLeft, BottomRight, Center, 0.8f, 0.9f},
    {BottomRight, BottomLeft, Center, -0.8f, 0.9f},
    {TopLeft, BottomLeft, Center, -0.9f, 0.8f},
    {BottomLeft, TopLeft, Center, -0.9f, -0.8f},
    {TopLeft, Center, TopRight, 0.0f, -0.2f},
    {TopRight, Center, BottomRight, 0.2f, 0.0f},
    {BottomRight, Center, BottomLeft, 0.0f, 0.2f},
    {BottomLeft, Center, TopLeft, -0.2f, 0.0f},
};

// All layout: centre lines and diagonals cut eight triangles; areas k, k + 8 and
// k + 16 sit at the square corner, the side midpoint and the centre of triangle k.
constexpr SquareArea kAll[] = {
    {TopMiddle, TopLeft, Center, -0.8f, -0.9f},
    {TopMiddle, TopRight, Center, 0.8f, -0.9f},
    {MiddleRight, TopRight, Center, 0.9f, -0.8f},
    {MiddleRight, BottomRight, Center, 0.9f, 0.8f},
    {BottomMiddle, BottomRight, Center, 0.8f, 0.9f},
    {BottomMiddle, BottomLeft, Center, -0.8f, 0.9f},
    {MiddleLeft, BottomLeft, Center, -0.9f, 0.8f},
    {MiddleLeft, TopLeft, Center, -0.9f, -0.8f},
    {TopLeft, TopMiddle, Center, -0.1f, -0.9f},
    {TopRight, TopMiddle, Center, 0.1f, -0.9f},
    {TopRight, MiddleRight, Center, 0.9f, -0.1f},
    {BottomRight, MiddleRight, Center, 0.9f, 0.1f},
    {BottomRight, BottomMiddle, Center, 0.1f, 0.9f},
    {BottomLeft, BottomMiddle, Center, -0.1f, 0.9f},
    {BottomLeft, MiddleLeft, Center, -0.9f, 0.1f},
    {TopLeft, MiddleLeft, Center, -0.9f, -0.1f},
    {TopLeft, Center, TopMiddle, -0.1f, -0.2f},
    {TopMiddle, Center, TopRight, 0.1f, -0.2f},
    {TopRight, Center, MiddleRight, 0.2f, -0.1f},
    {MiddleRight, Center, BottomRight, 0.2f, 0.1f},
    {BottomRight, Center, BottomMiddle, 0.1f, 0.2f},
    {BottomMiddle, Center, BottomLeft, -0.1f, 0.2f},
    {BottomLeft, Center, MiddleLeft, -0.2f, 0.1f},
    {MiddleLeft, Center, TopLeft, -0.2f, -0.1f},
};

constexpr GuideLine kCentreLines[] = {{0, -1, 0, 1}, {-1, 0, 1, 0}};
constexpr GuideLine kDiagonals[] = {{-1, -1, 1, 1}, {-1, 1, 1, -1}};
// Both pairs are repeated here because Lay takes a single array of lines.
constexpr GuideLine kAllLines[] = {{0, -1, 0, 1}, {-1, 0, 1, 0}, {-1, -1, 1, 1}, {-1, 1, 1, -1}};

// The array sizes are deduced, so a table can grow without a separate count to update: the 16 rows
// of kSides give LastArea 15.
template <std::size_t NA, std::size_t NL>
void Lay(ElementState& state, Surface& designArea, const SquareArea (&areas)[NA],
         const GuideLine (&lines)[NL]) {
  state.LastArea = static_cast<std::int16_t>(NA - 1);
  // Assigning replaces the old contents, so going from the 24 areas of kAll to the 12 of kCorners
  // leaves no entries behind.
  state.Markers.assign(NA, Point{});
  state.Areas.assign(NA, AreaShape{});
  for (const GuideLine& g : lines) designArea.Line(g.x1, g.y1, g.x2, g.y2, state.OutlineColor);
  for (std::size_t a = 0; a < NA; ++a) {
    state.Areas[a] = {kGridPoints[areas[a].start], kGridPoints[areas[a].corner],
                      kGridPoints[areas[a].end]};
    state.Markers[a] = {areas[a].markerX, areas[a].markerY};
  }
}

}  // namespace

void BuildSquareElement(ElementState& state, Surface& designArea) {
  designArea.SetBackColor(state.BackColor);
  // The range ends exactly at the square's sides, without a margin, and the guide lines hold only
  // the inner divisions.
  designArea.SetScale(-1.0f, -1.0f, 2.0f, 2.0f);
  designArea.SetForeColor(state.OutlineColor);
  designArea.SetFillStyle(FillStyle::Solid);
  designArea.SetFillColor(state.BackColor);
  // Types 1 and 2 share one geometry, as do 3 and 4; type 0 and any value not listed get the Sides
  // layout.
  switch (state.ElementType) {
    case 1:
    case 2:
      Lay(state, designArea, kCorners, kDiagonals);
      break;
    case 3:
    case 4:
      Lay(state, designArea, kAll, kAllLines);
      break;
    default:
      Lay(state, designArea, kSides, kCentreLines);
      break;
  }
  DrawMarkers(state, designArea);
}

}  // namespace vantrel
