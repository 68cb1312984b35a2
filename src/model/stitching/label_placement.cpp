#include "model/stitching/label_placement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace vantrel {
namespace {

struct Box {
  double L, T, R, B;
};

bool Overlap(const Box& a, const Box& b) { return a.L < b.R && b.L < a.R && a.T < b.B && b.T < a.B; }

double DistanceToBox(const MmPoint& p, const Box& b) {
  const double dx = std::max({b.L - p.X, 0.0, p.X - b.R});
  const double dy = std::max({b.T - p.Y, 0.0, p.Y - b.B});
  return std::hypot(dx, dy);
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

double DistanceToSegment(const MmPoint& p, const MmPoint& a, const MmPoint& b) {
  const double vx = b.X - a.X, vy = b.Y - a.Y;
  const double len2 = vx * vx + vy * vy;
  const double u = len2 > 0 ? std::clamp(((p.X - a.X) * vx + (p.Y - a.Y) * vy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.X - (a.X + u * vx), p.Y - (a.Y + u * vy));
}

// A uniform grid over the piece: the holes and the boxes placed so far, by cell.
class Grid {
 public:
  explicit Grid(double cell) : cell_(cell) {}
  template <typename F>
  void ForEachNear(const Box& b, F&& f) const {
    const int x0 = Cell(b.L), x1 = Cell(b.R), y0 = Cell(b.T), y1 = Cell(b.B);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const auto it = cells_.find(Key(x, y));
        if (it == cells_.end()) continue;
        for (int i : it->second) f(i);
      }
  }
  void Add(const Box& b, int item) {
    for (int y = Cell(b.T); y <= Cell(b.B); ++y)
      for (int x = Cell(b.L); x <= Cell(b.R); ++x) cells_[Key(x, y)].push_back(item);
  }

 private:
  int Cell(double v) const { return static_cast<int>(std::floor(v / cell_)); }
  static std::int64_t Key(int x, int y) { return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y); }
  double cell_;
  std::unordered_map<std::int64_t, std::vector<int>> cells_;
};

}  // namespace

std::vector<PlacedLabel> PlaceLabels(const std::vector<MmPoint>& holes, const std::vector<double>& widthsMm,
                                     double heightMm, const LabelOptions& options) {
  std::vector<PlacedLabel> placed(holes.size());
  if (holes.empty()) return placed;
  double widest = heightMm;
  for (double w : widthsMm) widest = std::max(widest, w);
  const auto ringOf = [&](std::size_t k) {
    return k < options.RingRadiiMm.size() ? options.RingRadiiMm[k] : options.RingRadiusMm;
  };
  double ring = options.RingRadiusMm;
  for (double r : options.RingRadiiMm) ring = std::max(ring, r);
  const double gap = options.GapMm;
  Grid rings(std::max(widest, 2 * ring + gap));
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const MmPoint& h = holes[k];
    const double r = ringOf(k);
    rings.Add({h.X - r, h.Y - r, h.X + r, h.Y + r}, static_cast<int>(k));
  }
  Grid labels(std::max(widest, 2 * ring + gap));
  std::vector<Box> boxes;
  boxes.reserve(holes.size());
  for (const auto& [left, top, w, h] : options.Taken) {
    boxes.push_back({left, top, left + w, top + h});
    labels.Add(boxes.back(), static_cast<int>(boxes.size() - 1));
  }
  // The leader lines drawn so far, by the cells their extent covers.
  Grid leaderCells(std::max(widest, 2 * ring + gap));
  std::vector<std::pair<MmPoint, MmPoint>> leaders;

  auto clear = [&](const Box& b, int own) {
    const Box grown{b.L - gap - ring, b.T - gap - ring, b.R + gap + ring, b.B + gap + ring};
    bool ok = true;
    rings.ForEachNear(grown, [&](int k) {
      const auto i = static_cast<std::size_t>(k);
      if (ok && DistanceToBox(holes[i], b) < ringOf(i) + gap) ok = false;
    });
    if (!ok) return false;
    const Box padded{b.L - gap, b.T - gap, b.R + gap, b.B + gap};
    labels.ForEachNear(padded, [&](int i) {
      if (ok && Overlap(padded, boxes[static_cast<std::size_t>(i)])) ok = false;
    });
    leaderCells.ForEachNear(padded, [&](int i) {
      const auto& [a, e] = leaders[static_cast<std::size_t>(i)];
      if (ok && Crosses(a, e, padded)) ok = false;
    });
    (void)own;
    return ok;
  };
  // A leader runs from its hole's ring to the box; it must pass no other ring.
  auto leaderClear = [&](const MmPoint& from, const MmPoint& to, int own) {
    const Box span{std::min(from.X, to.X) - ring - gap, std::min(from.Y, to.Y) - ring - gap,
                   std::max(from.X, to.X) + ring + gap, std::max(from.Y, to.Y) + ring + gap};
    bool ok = true;
    rings.ForEachNear(span, [&](int k) {
      const auto i = static_cast<std::size_t>(k);
      if (ok && k != own && DistanceToSegment(holes[i], from, to) < ringOf(i) + gap) ok = false;
    });
    if (!ok) return false;
    labels.ForEachNear(span, [&](int i) {
      const Box& b = boxes[static_cast<std::size_t>(i)];
      if (ok && Crosses(from, to, {b.L - gap, b.T - gap, b.R + gap, b.B + gap})) ok = false;
    });
    return ok;
  };
  // Around the hole: right first (where a reader looks), then the other seven sides.
  static constexpr std::array<std::array<double, 2>, 8> kSides{{{1, 0}, {0.7071, -0.7071}, {0, -1}, {-0.7071, -0.7071},
                                                               {-1, 0}, {-0.7071, 0.7071}, {0, 1}, {0.7071, 0.7071}}};
  auto boxAt = [](const MmPoint& c, double dx, double dy, double reach, double w, double h) {
    // The box touches the circle of `reach` round c on the side (dx, dy).
    const double x = c.X + dx * reach, y = c.Y + dy * reach;
    const double left = dx > 0.3 ? x : dx < -0.3 ? x - w : x - w / 2;
    const double top = dy > 0.3 ? y : dy < -0.3 ? y - h : y - h / 2;
    return Box{left, top, left + w, top + h};
  };
  for (std::size_t k = 0; k < holes.size(); ++k) {
    const MmPoint& c = holes[k];
    const int own = static_cast<int>(k);
    const double ownRing = ringOf(k);
    const double width = k < widthsMm.size() ? widthsMm[k] : widest;
    PlacedLabel& out = placed[k];
    bool done = false;
    if (k < options.FirstTopMm.size()) {
      const Box b{c.X + options.FirstLeftMm, c.Y + options.FirstTopMm[k], c.X + options.FirstLeftMm + width,
                  c.Y + options.FirstTopMm[k] + heightMm};
      if (clear(b, own)) {
        out = {LabelPlace::Beside, b.L, b.T, width, heightMm, 1.0, {}, {}};
        done = true;
      }
    }
    for (std::size_t s = 0; !done && s < options.Scales.size(); ++s) {
      const double scale = options.Scales[s];
      const double w = width * scale, h = heightMm * scale;
      for (const auto& side : kSides) {
        const Box b = boxAt(c, side[0], side[1], ownRing + gap, w, h);
        if (clear(b, own)) {
          out = {LabelPlace::Beside, b.L, b.T, w, h, scale, {}, {}};
          done = true;
          break;
        }
      }
      if (done) break;
    }
    for (std::size_t s = 0; !done && s < options.Scales.size(); ++s) {
      const double scale = options.Scales[s];
      const double w = width * scale, h = heightMm * scale;
      for (const auto& side : kSides) {
        const double reach = ownRing + gap + options.LeaderMm;
        const Box b = boxAt(c, side[0], side[1], reach, w, h);
        const MmPoint start{c.X + side[0] * ownRing, c.Y + side[1] * ownRing};
        const MmPoint end{c.X + side[0] * reach, c.Y + side[1] * reach};
        if (clear(b, own) && leaderClear(start, end, own)) {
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
    if (!done) {
      out = PlacedLabel{};
      continue;
    }
    boxes.push_back({out.Left, out.Top, out.Left + out.Width, out.Top + out.Height});
    labels.Add(boxes.back(), static_cast<int>(boxes.size() - 1));
  }
  return placed;
}

}  // namespace vantrel
