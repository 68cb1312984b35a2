/*
 * Merges nearby points into numbered holes, and computes the closest spacing and the row-by-row
 * order of a plain list of points. HoleIndex hashes square cells into an open-addressed table; a
 * slot holds the newest hole of its cell, and older ones follow through next_. A hole's id is its
 * index in both holes_ and next_, so the two grow together.
 */
#include "model/stitching/hole_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace vantrel {

namespace {

constexpr std::uint64_t kEmptyCell = ~std::uint64_t{0};

// The mask keeps a negative cy's sign bits out of the half that holds cx: (2, -3) gives
// 0x00000002FFFFFFFD.
std::uint64_t CellKey(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xFFFFFFFFu);
}

// Slot uses only the low bits, which in a raw key come from cy alone; mixing brings cx into them,
// so cells of one row do not all start probing at the same slot.
std::uint64_t Mix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

}  // namespace

// The table size must stay a power of two, because Slot masks instead of dividing. The tiny
// fallback width keeps CellOf from dividing by zero.
HoleIndex::HoleIndex(double mergeMm)
    : merge_(mergeMm > 0.0 ? mergeMm : 1e-9), keys_(1024, kEmptyCell), heads_(1024, -1) {}

// Rounds down rather than toward zero, so the cells on both sides of zero keep the same width.
std::int64_t HoleIndex::CellOf(double v) const {
  return static_cast<std::int64_t>(std::floor(v / merge_));
}

// Linear probing ends because Add keeps at least half the slots empty. Nothing is ever removed, so
// the first empty slot proves the key absent.
std::size_t HoleIndex::Slot(std::uint64_t key) const {
  const std::size_t mask = keys_.size() - 1;
  std::size_t i = static_cast<std::size_t>(Mix(key)) & mask;
  while (keys_[i] != key && keys_[i] != kEmptyCell) i = (i + 1) & mask;
  return i;
}

// The swap comes first so that Slot probes the new, larger table. Only the heads move; hole ids
// and the chains in next_ stay valid.
void HoleIndex::Grow() {
  std::vector<std::uint64_t> keys(keys_.size() * 2, kEmptyCell);
  std::vector<int> heads(keys.size(), -1);
  keys.swap(keys_);
  heads.swap(heads_);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == kEmptyCell) continue;
    const std::size_t s = Slot(keys[i]);
    keys_[s] = keys[i];
    heads_[s] = heads[i];
  }
}

// Returns the first hole found in range, not the nearest, and a hole keeps the position of its
// first point. With a merge distance of 0.2, x = 0, 0.15, 0.3 on one line gives ids 0, 0, 1.
int HoleIndex::Add(MmPoint p) {
  const std::int64_t cx = CellOf(p.X);
  const std::int64_t cy = CellOf(p.Y);
  // A point closer than one cell width lies in the same cell or one of its eight
  // neighbours; the point's own cell is searched first, as most points repeat a hole.
  const double limit = merge_ * merge_;
  static constexpr int kOrder[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 0}, {-1, 1},  {0, 1},  {1, 1}};
  for (const auto& d : kOrder) {
    const std::size_t s = Slot(CellKey(cx + d[0], cy + d[1]));
    for (int h = heads_[s]; h >= 0; h = next_[static_cast<std::size_t>(h)]) {
      const MmPoint& q = holes_[static_cast<std::size_t>(h)];
      if ((q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y) < limit) return h;
    }
  }
  const int id = static_cast<int>(holes_.size());
  holes_.push_back(p);
  const std::uint64_t key = CellKey(cx, cy);
  std::size_t s = Slot(key);
  if (keys_[s] == kEmptyCell) {
    // The 513th cell doubles the first 1024 slots. A slot found before growing is stale, hence the
    // second lookup.
    if (2 * (used_ + 1) > keys_.size()) {
      Grow();
      s = Slot(key);
    }
    keys_[s] = key;
    ++used_;
  }
  next_.push_back(heads_[s]);
  heads_[s] = id;
  return id;
}

double SmallestSpacing(const std::vector<MmPoint>& points) {
  if (points.size() < 2) return 0.0;
  double minX = points[0].X, maxX = minX, minY = points[0].Y, maxY = minY;
  for (const MmPoint& p : points) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  // Cells of about one point each on average; a ring search from each point stops
  // as soon as no farther ring can hold a closer neighbour.
  const double extent = std::max({maxX - minX, maxY - minY, 1e-9});
  // For 100 points over 50 mm this gives 5 mm cells. The floor avoids a zero width when all points
  // coincide.
  const double cell = std::max(extent / std::sqrt(static_cast<double>(points.size())), 1e-9);
  std::unordered_map<std::uint64_t, std::vector<int>> grid;
  auto cellOf = [&](double v, double lo) { return static_cast<std::int64_t>((v - lo) / cell); };
  auto key = [](std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xFFFFFFFFu);
  };
  for (std::size_t i = 0; i < points.size(); ++i)
    grid[key(cellOf(points[i].X, minX), cellOf(points[i].Y, minY))].push_back(static_cast<int>(i));
  const std::int64_t maxRing = static_cast<std::int64_t>(extent / cell) + 2;
  // Shared by all points, so a close pair found early shortens every later search. Duplicate
  // points bring it to 0.
  double best2 = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const MmPoint& p = points[i];
    const std::int64_t cx = cellOf(p.X, minX);
    const std::int64_t cy = cellOf(p.Y, minY);
    for (std::int64_t r = 0; r <= maxRing; ++r) {
      // Every point in ring r + 1 or beyond is at least r cells away.
      if (r >= 1 && static_cast<double>(r - 1) * cell * static_cast<double>(r - 1) * cell > best2)
        break;
      for (std::int64_t dy = -r; dy <= r; ++dy)
        for (std::int64_t dx = -r; dx <= r; ++dx) {
          // Only the border of the square is new; smaller rings have covered its inside.
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const auto it = grid.find(key(cx + dx, cy + dy));
          if (it == grid.end()) continue;
          for (const int j : it->second) {
            if (static_cast<std::size_t>(j) == i) continue;
            const MmPoint& q = points[static_cast<std::size_t>(j)];
            best2 = std::min(best2, (q.X - p.X) * (q.X - p.X) + (q.Y - p.Y) * (q.Y - p.Y));
          }
        }
    }
  }
  return std::sqrt(best2);
}

std::vector<int> ReadingOrder(const std::vector<MmPoint>& points, double rowToleranceMm) {
  std::vector<int> byY(points.size());
  std::iota(byY.begin(), byY.end(), 0);
  std::stable_sort(byY.begin(), byY.end(), [&](int a, int b) {
    return points[static_cast<std::size_t>(a)].Y < points[static_cast<std::size_t>(b)].Y;
  });
  std::vector<int> order;
  order.reserve(points.size());
  std::size_t rowStart = 0;
  while (rowStart < byY.size()) {
    const double top = points[static_cast<std::size_t>(byY[rowStart])].Y;
    std::size_t rowEnd = rowStart;
    // Rows are measured from their first point and do not chain: with a tolerance of 1, y = 0,
    // 0.8, 1.6 makes two rows. A tolerance of zero or more lets that first point pass its own
    // test, so the outer loop advances.
    while (rowEnd < byY.size() &&
           points[static_cast<std::size_t>(byY[rowEnd])].Y - top <= rowToleranceMm)
      ++rowEnd;
    std::vector<int> row(byY.begin() + static_cast<std::ptrdiff_t>(rowStart),
                         byY.begin() + static_cast<std::ptrdiff_t>(rowEnd));
    // Being stable, this leaves points of equal x in their top-to-bottom order.
    std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
      return points[static_cast<std::size_t>(a)].X < points[static_cast<std::size_t>(b)].X;
    });
    order.insert(order.end(), row.begin(), row.end());
    rowStart = rowEnd;
  }
  return order;
}

}  // namespace vantrel
