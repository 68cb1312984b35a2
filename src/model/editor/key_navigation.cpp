#include "model/editor/key_navigation.h"

#include <cmath>
#include <limits>

namespace vantrel {

std::optional<std::size_t> NearestInDirection(const std::vector<Point>& points, std::size_t from,
                                              KeyDirection direction) {
  if (from >= points.size()) return std::nullopt;
  const Point origin = points[from];
  std::optional<std::size_t> best;
  double bestCost = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i == from) continue;
    const double dx = static_cast<double>(points[i].x) - origin.x;
    const double dy = static_cast<double>(points[i].y) - origin.y;
    // Along the direction of travel, and across it.
    double along = 0.0;
    double across = 0.0;
    switch (direction) {
      case KeyDirection::Left: along = -dx; across = dy; break;
      case KeyDirection::Right: along = dx; across = dy; break;
      case KeyDirection::Up: along = -dy; across = dx; break;
      case KeyDirection::Down: along = dy; across = dx; break;
    }
    // Points within 56 degrees of the way count (1.5 sideways for 1 ahead), and
    // sideways distance weighs 1.5 times: a row or column neighbour wins, and in
    // every element layout each marker can be reached from any other.
    constexpr double kSame = 1e-6;
    constexpr double kSideways = 1.5;
    if (along <= kSame || std::fabs(across) > kSideways * along + kSame) continue;
    const double cost = std::hypot(along, kSideways * across);
    if (cost < bestCost - kSame) {
      bestCost = cost;
      best = i;
    }
  }
  return best;
}

}  // namespace vantrel
