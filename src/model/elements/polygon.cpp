// The hexagon and the pentagon are six- and five-fold twins: the same four layouts
// (plain, corners, star, framed star) built by one set of rules, parametrised by the
// sector count, the inner points of the star and each family's marker places.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "model/editor/design_area.h"
#include "model/elements/builders.h"

namespace vantrel {

namespace {

// --- where a marker sits -----------------------------------------------------------

/** A marker of sector k at angle theta_k + Num * S / Den and distance Radius from O. */
struct MarkerPlace {
  int Num;
  int Den;
  double Radius;
};

/** One family's marker places, one per kind of area. */
struct MarkerTable {
  MarkerPlace Plain;           // at vertex k, between its two sides
  MarkerPlace CornerAtVertex;  // triangle k, at V(k)
  MarkerPlace CornerAtNext;    // triangle k, at V(k+1)
  MarkerPlace CornerAtCentre;  // triangle k, at O
  MarkerPlace Tip;             // tip of star point k
  MarkerPlace Notch;           // notch between points k and k+1, at I(k)
  MarkerPlace BaseBefore;      // base of point k, at I(k-1)
  MarkerPlace BaseAfter;       // base of point k, at I(k)
  MarkerPlace InnerCorner;     // inner polygon, at I(k)
  MarkerPlace FrameBefore;     // closed notch, at V(k) towards V(k-1)
  MarkerPlace FrameAfter;      // closed notch, at V(k) towards V(k+1)
};

using InnerPointsRule = std::array<Point, 6> (*)(const ElementState& state, double sector);

struct PolygonFamily {
  int Sectors;
  /** The family's plain type; the other layouts follow in pairs (half, full line). */
  int FirstType;
  InnerPointsRule InnerPoints;
  MarkerTable Markers;
};

// --- the star's inner points ---------------------------------------------------------

// The two triangles of the six-pointed star cross at thirds of the vertex table's x.
std::array<Point, 6> HexagonInnerPoints(const ElementState& state, double) {
  const auto& v = state.Vertices;
  return {{{v[1].x / 3.0f, v[1].y},
           {2.0f * v[1].x / 3.0f, 0.0f},
           {v[1].x / 3.0f, v[2].y},
           {v[5].x / 3.0f, v[2].y},
           {2.0f * v[5].x / 3.0f, 0.0f},
           {v[5].x / 3.0f, v[1].y}}};
}

// The five-pointed star's lines cross at radius q, half a sector past each vertex.
std::array<Point, 6> PentagonInnerPoints(const ElementState& state, double sector) {
  const double pi = state.Pi;
  const double q = std::abs(state.Vertices[1].y / std::sin(3.0 * sector + pi / 2.0));
  std::array<Point, 6> inner{};
  for (int k = 0; k < 5; ++k) {
    const double phi = k * sector - 4.0 * pi / 5.0 + pi / 2.0;
    inner[static_cast<std::size_t>(k)] = {static_cast<float>(q * std::cos(phi)),
                                          static_cast<float>(q * std::sin(phi))};
  }
  return inner;
}

// --- the two families -------------------------------------------------------------------

constexpr PolygonFamily kHexagon{
    .Sectors = 6,
    .FirstType = 6,
    .InnerPoints = HexagonInnerPoints,
    .Markers = {
        // {numerator, denominator} of S past theta_k, radius
        .Plain = {0, 1, 0.9},
        .CornerAtVertex = {1, 5, 0.8},
        .CornerAtNext = {4, 5, 0.8},
        .CornerAtCentre = {1, 2, 0.2},
        .Tip = {0, 1, 0.85},
        .Notch = {1, 2, 0.7},
        .BaseBefore = {-1, 5, 0.6},
        .BaseAfter = {1, 5, 0.6},
        .InnerCorner = {1, 2, 0.5},
        .FrameBefore = {-1, 4, 0.82},
        .FrameAfter = {1, 4, 0.82},
    }};

constexpr PolygonFamily kPentagon{
    .Sectors = 5,
    .FirstType = 13,
    .InnerPoints = PentagonInnerPoints,
    .Markers = {
        .Plain = {0, 1, 0.9},
        .CornerAtVertex = {1, 5, 0.7},
        .CornerAtNext = {4, 5, 0.7},
        .CornerAtCentre = {1, 2, 0.2},
        .Tip = {0, 1, 0.8},
        .Notch = {1, 2, 0.5},
        .BaseBefore = {-1, 5, 0.4},
        .BaseAfter = {1, 5, 0.4},
        .InnerCorner = {1, 2, 0.28},
        .FrameBefore = {-1, 5, 0.75},
        .FrameAfter = {1, 5, 0.75},
    }};

// --- the layouts, shared by both families ----------------------------------------------

/** A point named relative to sector k: V(k + Offset), I(k + Offset) or the centre. */
struct PointRef {
  enum Kind { Vertex, Inner, Centre } Of;
  int Offset;
};
constexpr PointRef V(int offset) { return {PointRef::Vertex, offset}; }
constexpr PointRef I(int offset) { return {PointRef::Inner, offset}; }
constexpr PointRef O{PointRef::Centre, 0};

/** Area number PerSectors * n + PerK * k + Plus, for sector k of an n-sector polygon. */
struct AreaIndex {
  int PerSectors;
  int PerK;
  int Plus;
};

struct AreaRule {
  AreaIndex Index;
  PointRef Start, Corner, End;
  MarkerPlace MarkerTable::*Marker;
};

struct GuideRule {
  PointRef From, To;
};

struct Layout {
  /** Areas per sector: LastArea = AreasPerSector * n - 1. */
  int AreasPerSector;
  std::span<const AreaRule> Areas;
  std::span<const AreaRule> FrameAreas;
  /** Drawn for k = 0 to n - 1 in turn, each sector's lines in this order. */
  std::span<const GuideRule> Guides;
};

using M = MarkerTable;

constexpr AreaRule kPlainAreas[] = {
    // index      Start  Corner End   marker
    {{0, 1, 0}, V(-1), V(0), V(1), &M::Plain},
};
constexpr GuideRule kPlainGuides[] = {{V(0), V(1)}};

constexpr AreaRule kCornersAreas[] = {
    {{0, 2, 0}, V(1), V(0), O, &M::CornerAtVertex},
    {{0, 2, 1}, V(0), V(1), O, &M::CornerAtNext},
    {{2, 1, 0}, V(0), O, V(1), &M::CornerAtCentre},
};
constexpr GuideRule kCornersGuides[] = {{V(0), V(1)}, {V(0), O}};

constexpr AreaRule kStarAreas[] = {
    {{0, 1, 0}, I(0), V(0), I(-1), &M::Tip},
    {{1, 1, 0}, V(0), I(0), V(1), &M::Notch},
    {{2, 2, 0}, V(0), I(-1), I(0), &M::BaseBefore},
    {{2, 2, 1}, V(0), I(0), I(-1), &M::BaseAfter},
    {{4, 1, 0}, I(-1), I(0), I(1), &M::InnerCorner},
};
constexpr GuideRule kStarGuides[] = {{V(0), V(2)}};

// The framed star is the star plus the two outer corners of each closed notch.
constexpr AreaRule kFrameAreas[] = {
    {{5, 2, 0}, V(-1), V(0), I(-1), &M::FrameBefore},
    {{5, 2, 1}, V(1), V(0), I(0), &M::FrameAfter},
};
constexpr GuideRule kFramedStarGuides[] = {{V(0), V(1)}, {V(0), V(2)}};

constexpr Layout kLayouts[] = {
    {1, kPlainAreas, {}, kPlainGuides},
    {3, kCornersAreas, {}, kCornersGuides},
    {5, kStarAreas, {}, kStarGuides},
    {7, kStarAreas, kFrameAreas, kFramedStarGuides},
};

// --- the one builder ----------------------------------------------------------------------

void BuildPolygonElement(ElementState& state, Surface& designArea, const PolygonFamily& family) {
  designArea.SetBackColor(state.BackColor);
  designArea.SetScaleWidth(2.2f);
  designArea.SetScaleHeight(2.2f);
  designArea.SetScaleTop(-1.1f);
  designArea.SetScaleLeft(-1.1f);
  designArea.SetForeColor(state.OutlineColor);
  designArea.SetFillStyle(FillStyle::Solid);
  designArea.SetFillColor(state.BackColor);

  const int n = family.Sectors;
  const double pi = state.Pi;
  const double sector = 2.0 * pi / n;
  const auto theta = [&](int k) { return k * sector - pi / 2.0; };

  // The centre follows the n corners; the pentagon leaves Vertices(6) as it was.
  state.Vertices[static_cast<std::size_t>(n)] = {0.0f, 0.0f};
  for (int k = 0; k < n; ++k) {
    state.Vertices[static_cast<std::size_t>(k)] = {static_cast<float>(std::cos(theta(k))),
                                                   static_cast<float>(std::sin(theta(k)))};
  }
  const std::array<Point, 6> inner = family.InnerPoints(state, sector);

  const auto wrap = [n](int i) { return static_cast<std::size_t>(((i % n) + n) % n); };
  const auto resolve = [&](PointRef ref, int k) -> Point {
    switch (ref.Of) {
      case PointRef::Vertex:
        return state.Vertices[wrap(k + ref.Offset)];
      case PointRef::Inner:
        return inner[wrap(k + ref.Offset)];
      case PointRef::Centre:
        break;
    }
    return Point{0.0f, 0.0f};
  };

  const int typeInFamily = state.ElementType - family.FirstType;
  const Layout& layout = kLayouts[typeInFamily <= 0 ? 0 : (typeInFamily + 1) / 2];
  const std::size_t count = static_cast<std::size_t>(layout.AreasPerSector * n);
  state.LastArea = static_cast<std::int16_t>(count - 1);
  state.Markers.assign(count, Point{});
  state.Areas.assign(count, AreaShape{});
  const auto areaIndex = [n](const AreaIndex& index, int k) {
    return static_cast<std::size_t>(index.PerSectors * n + index.PerK * k + index.Plus);
  };

  const std::span<const AreaRule> groups[] = {layout.Areas, layout.FrameAreas};

  for (const auto& group : groups) {
    for (const AreaRule& rule : group) {
      const MarkerPlace& place = family.Markers.*rule.Marker;
      for (int k = 0; k < n; ++k) {
        const double alpha = theta(k) + place.Num * sector / place.Den;
        state.Markers[areaIndex(rule.Index, k)] = {
            static_cast<float>(place.Radius * std::cos(alpha)),
            static_cast<float>(place.Radius * std::sin(alpha))};
      }
    }
  }
  for (int k = 0; k < n; ++k) {
    for (const GuideRule& guide : layout.Guides) {
      const Point from = resolve(guide.From, k);
      const Point to = resolve(guide.To, k);
      designArea.Line(from.x, from.y, to.x, to.y, state.OutlineColor);
    }
  }
  for (const auto& group : groups) {
    for (const AreaRule& rule : group) {
      for (int k = 0; k < n; ++k) {
        state.Areas[areaIndex(rule.Index, k)] = {resolve(rule.Start, k),
                                                 resolve(rule.Corner, k), resolve(rule.End, k)};
      }
    }
  }

  DrawMarkers(state, designArea);
}

}  // namespace

void BuildHexagonElement(ElementState& state, Surface& designArea) {
  BuildPolygonElement(state, designArea, kHexagon);
}

void BuildPentagonElement(ElementState& state, Surface& designArea) {
  BuildPolygonElement(state, designArea, kPentagon);
}

}  // namespace vantrel
