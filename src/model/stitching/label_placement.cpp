#include "model/stitching/label_placement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel {
namespace {

struct Box {
  double L, T, R, B;
};

bool Overlap(const Box& a, const Box& b) { return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B; }

// Whether dx, dy lies closer than r to the origin: exactly hypot(dx, dy) < r, with
// the square root taken only where the squares cannot tell.
bool Within(double dx, double dy, double r) {
  const double d2 = dx * dx + dy * dy, r2 = r * r;
  if (d2 < r2 * (1.0 - 1e-12)) return true;
  if (d2 > r2 * (1.0 + 1e-12)) return false;
  return std::hypot(dx, dy) < r;
}

bool NearBox(const MmPoint& p, const Box& b, double r) {
  const double dx = std::max({b.L - p.X, 0.0, p.X - b.R});
  const double dy = std::max({b.T - p.Y, 0.0, p.Y - b.B});
  return Within(dx, dy, r);
}

// Whether the segment from a to b passes through the box (Liang-Barsky clipping).
bool Crosses(const MmPoint& a, const MmPoint& b, const Box& box) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.X - box.L, box.R - a.X, a.Y - box.T, box.B - a.Y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

bool NearSegment(const MmPoint& p, const MmPoint& a, const MmPoint& b, double r) {
  const double vx = b.X - a.X, vy = b.Y - a.Y;
  const double len2 = vx * vx + vy * vy;
  const double u = len2 > 0 ? std::clamp(((p.X - a.X) * vx + (p.Y - a.Y) * vy) / len2, 0.0, 1.0) : 0.0;
  return Within(p.X - (a.X + u * vx), p.Y - (a.Y + u * vy), r);
}

// A uniform grid of cells over the holes and the room round them, each cell
// listing the items whose boxes reach into it. A box beyond the grid counts in the
// nearest edge cells, so a query still meets every item its box could touch.
class Grid {
 public:
  Grid(const Box& area, double cell, std::size_t mostCells) : left_(area.L), top_(area.T) {
    const double w = std::max(area.R - area.L, cell), h = std::max(area.B - area.T, cell);
    cell_ = std::max(cell, std::sqrt(w * h / static_cast<double>(std::max<std::size_t>(mostCells, 1))));
    cols_ = static_cast<int>(std::ceil(w / cell_)) + 1;
    rows_ = static_cast<int>(std::ceil(h / cell_)) + 1;
    cells_.resize(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_));
  }
  void Add(const Box& b, int item) {
    const int x0 = Col(b.L), x1 = Col(b.R), y0 = Row(b.T), y1 = Row(b.B);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) cells_[Index(x, y)].push_back(item);
  }
  /** Whether `test` holds for every item near `b`; stops at the first that fails. */
  template <typename F>
  bool AllOf(const Box& b, F&& test) const {
    const int x0 = Col(b.L), x1 = Col(b.R), y0 = Row(b.T), y1 = Row(b.B);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (const int i : cells_[Index(x, y)])
          if (!test(i)) return false;
    return true;
  }

 private:
  int Col(double v) const { return std::clamp(static_cast<int>(std::floor((v - left_) / cell_)), 0, cols_ - 1); }
  int Row(double v) const { return std::clamp(static_cast<int>(std::floor((v - top_) / cell_)), 0, rows_ - 1); }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(x);
  }
  double left_, top_, cell_ = 1.0;
  int cols_ = 1, rows_ = 1;
  std::vector<std::vector<int>> cells_;
};

}  // namespace

LabelLayout PlaceLabelsAndMarks(const std::vector<MmPoint>& holes, const std::vector<double>& widthsMm,
                                double heightMm, const LabelOptions& options) {
  LabelLayout result;
  std::vector<PlacedLabel>& placed = result.Numbers;
  placed.resize(holes.size());
  if (holes.empty()) return result;
  double widest = heightMm;
  for (double w : widthsMm) widest = std::max(widest, w);
  for (const MarkLabel& m : options.Marks) widest = std::max({widest, m.WidthMm, m.HeightMm});
  const auto ringOf = [&](std::size_t k) {
    return k < options.RingRadiiMm.size() ? options.RingRadiiMm[k] : options.RingRadiusMm;
  };
  double ring = options.RingRadiusMm;
  for (double r : options.RingRadiiMm) ring = std::max(ring, r);
  const double gap = options.GapMm;
  // The grids cover the holes and every place a number of theirs may stand.
  Box area{holes[0].X, holes[0].Y, holes[0].X, holes[0].Y};
  for (const MmPoint& h : holes) area = {std::min(area.L, h.X), std::min(area.T, h.Y), std::max(area.R, h.X), std::max(area.B, h.Y)};
  const double room = ring + gap + options.LeaderMm + widest + gap + ring;
  area = {area.L - room, area.T - room, area.R + room, area.B + room};
  const std::size_t mostCells = std::max<std::size_t>(4096, 8 * holes.size());
  Grid rings(area, 2 * options.RingRadiusMm + gap, mostCells);
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const MmPoint& h = holes[k];
    const double r = ringOf(k);
    rings.Add({h.X - r, h.Y - r, h.X + r, h.Y + r}, static_cast<int>(k));
  }
  Grid labels(area, std::max(widest, 2 * ring + gap), mostCells);
  std::vector<Box> boxes;
  boxes.reserve(holes.size());
  for (const auto& [left, top, w, h] : options.Taken) {
    boxes.push_back({left, top, left + w, top + h});
    labels.Add(boxes.back(), static_cast<int>(boxes.size() - 1));
  }
  // The leader lines drawn so far, by the cells their extent covers.
  Grid leaderCells(area, std::max(widest, 2 * ring + gap), mostCells);
  std::vector<std::pair<MmPoint, MmPoint>> leaders;

  auto clear = [&](const Box& b) {
    // The rings are filed by their own extent: a ring that reaches within the gap of
    // the box lies in a cell of the padded box.
    const Box padded{b.L - gap, b.T - gap, b.R + gap, b.B + gap};
    return labels.AllOf(padded, [&](int i) { return !Overlap(padded, boxes[static_cast<std::size_t>(i)]); }) &&
           rings.AllOf(padded, [&](int k) {
             const auto i = static_cast<std::size_t>(k);
             return !NearBox(holes[i], b, ringOf(i) + gap);
           }) &&
           leaderCells.AllOf(padded, [&](int i) {
             const auto& [a, e] = leaders[static_cast<std::size_t>(i)];
             return !Crosses(a, e, padded);
           });
  };
  // A leader runs from its hole's ring to the box; it must pass no other ring.
  auto leaderClear = [&](const MmPoint& from, const MmPoint& to, int own) {
    const Box span{std::min(from.X, to.X) - gap, std::min(from.Y, to.Y) - gap, std::max(from.X, to.X) + gap,
                   std::max(from.Y, to.Y) + gap};
    return rings.AllOf(span, [&](int k) {
             const auto i = static_cast<std::size_t>(k);
             return k == own || !NearSegment(holes[i], from, to, ringOf(i) + gap);
           }) &&
           labels.AllOf(span, [&](int i) {
             const Box& b = boxes[static_cast<std::size_t>(i)];
             return !Crosses(from, to, {b.L - gap, b.T - gap, b.R + gap, b.B + gap});
           });
  };
  // Around the hole: right first (where a reader looks), then the other seven sides.
  // A diagonal box touches the circle with its corner: just over 1/sqrt(2) keeps the
  // corner outside the hole's own ring, which 0.7071 had left a hair inside.
  static constexpr double kDiagonal = 0.70711;
  static constexpr std::array<std::array<double, 2>, 8> kSides{{{1, 0}, {kDiagonal, -kDiagonal}, {0, -1}, {-kDiagonal, -kDiagonal},
                                                               {-1, 0}, {-kDiagonal, kDiagonal}, {0, 1}, {kDiagonal, kDiagonal}}};
  auto boxAt = [](const MmPoint& c, double dx, double dy, double reach, double w, double h) {
    // The box touches the circle of `reach` round c on the side (dx, dy).
    const double x = c.X + dx * reach, y = c.Y + dy * reach;
    const double left = dx > 0.3 ? x : dx < -0.3 ? x - w : x - w / 2;
    const double top = dy > 0.3 ? y : dy < -0.3 ? y - h : y - h / 2;
    return Box{left, top, left + w, top + h};
  };
  // One label round hole `own`: at `first` where given and clear, else on the first
  // side with room, largest size first, else on a leader; its box then taken.
  auto placeOne = [&](int own, double width, double height, const Box* first) {
    const MmPoint& c = holes[static_cast<std::size_t>(own)];
    const double ownRing = ringOf(static_cast<std::size_t>(own));
    PlacedLabel out;
    bool done = false;
    if (first != nullptr && clear(*first)) {
      out = {LabelPlace::Beside, first->L, first->T, width, height, 1.0, {}, {}};
      done = true;
    }
    for (std::size_t s = 0; !done && s < options.Scales.size(); ++s) {
      const double scale = options.Scales[s];
      const double w = width * scale, h = height * scale;
      for (const auto& side : kSides) {
        const Box b = boxAt(c, side[0], side[1], ownRing + gap, w, h);
        if (clear(b)) {
          out = {LabelPlace::Beside, b.L, b.T, w, h, scale, {}, {}};
          done = true;
          break;
        }
      }
    }
    for (std::size_t s = 0; !done && s < options.Scales.size(); ++s) {
      const double scale = options.Scales[s];
      const double w = width * scale, h = height * scale;
      for (const auto& side : kSides) {
        const double reach = ownRing + gap + options.LeaderMm;
        const Box b = boxAt(c, side[0], side[1], reach, w, h);
        const MmPoint start{c.X + side[0] * ownRing, c.Y + side[1] * ownRing};
        const MmPoint end{c.X + side[0] * reach, c.Y + side[1] * reach};
        if (clear(b) && leaderClear(start, end, own)) {
          out = {LabelPlace::Leader, b.L, b.T, w, h, scale, start, end};
          leaders.emplace_back(start, end);
          leaderCells.Add({std::min(start.X, end.X), std::min(start.Y, end.Y), std::max(start.X, end.X),
                           std::max(start.Y, end.Y)},
                          static_cast<int>(leaders.size() - 1));
          done = true;
          break;
        }
      }
    }
    if (!done) return PlacedLabel{};
    boxes.push_back({out.Left, out.Top, out.Left + out.Width, out.Top + out.Height});
    labels.Add(boxes.back(), static_cast<int>(boxes.size() - 1));
    return out;
  };
  for (const MarkLabel& m : options.Marks) {
    if (m.Hole < 0 || static_cast<std::size_t>(m.Hole) >= holes.size()) {
      result.Marks.emplace_back();
      continue;
    }
    const MmPoint& c = holes[static_cast<std::size_t>(m.Hole)];
    const Box first{c.X + m.FirstLeftMm, c.Y + m.FirstTopMm, c.X + m.FirstLeftMm + m.WidthMm,
                    c.Y + m.FirstTopMm + m.HeightMm};
    result.Marks.push_back(placeOne(m.Hole, m.WidthMm, m.HeightMm, &first));
  }
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const MmPoint& c = holes[k];
    const double width = k < widthsMm.size() ? widthsMm[k] : widest;
    if (k < options.FirstTopMm.size()) {
      const Box first{c.X + options.FirstLeftMm, c.Y + options.FirstTopMm[k], c.X + options.FirstLeftMm + width,
                      c.Y + options.FirstTopMm[k] + heightMm};
      placed[k] = placeOne(static_cast<int>(k), width, heightMm, &first);
    } else {
      placed[k] = placeOne(static_cast<int>(k), width, heightMm, nullptr);
    }
  }
  return result;
}

std::vector<PlacedLabel> PlaceLabels(const std::vector<MmPoint>& holes, const std::vector<double>& widthsMm,
                                     double heightMm, const LabelOptions& options) {
  return PlaceLabelsAndMarks(holes, widthsMm, heightMm, options).Numbers;
}

}  // namespace vantrel
