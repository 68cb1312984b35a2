#pragma once
// Holes of a template: line endpoints that lie closer than the merge distance are
// one hole. A spatial hash of cells one merge distance wide finds them without
// comparing every pair of points.

#include <cstdint>
#include <vector>

namespace vantrel {

/** A position on the card in millimetres, x to the right, y downward. */
struct MmPoint {
  double X = 0.0;
  double Y = 0.0;
  friend bool operator==(const MmPoint&, const MmPoint&) = default;
};

class HoleIndex {
 public:
  /** Points closer than `mergeMm` (strictly) are one hole. */
  explicit HoleIndex(double mergeMm);

  /** The hole at `p`: an existing one closer than the merge distance, or a new one. */
  int Add(MmPoint p);

  const std::vector<MmPoint>& Holes() const { return holes_; }

 private:
  std::int64_t CellOf(double v) const;
  /** The slot of a cell in the open-addressed table: its own or the empty one it would take. */
  std::size_t Slot(std::uint64_t key) const;
  void Grow();

  double merge_;
  std::vector<MmPoint> holes_;
  // Cell table: key and the first hole of the cell; holes of one cell chain through next_.
  std::vector<std::uint64_t> keys_;
  std::vector<int> heads_;
  std::vector<int> next_;
  std::size_t used_ = 0;
};

/** The smallest distance between two of `points`, or 0 when there are fewer than two. */
double SmallestSpacing(const std::vector<MmPoint>& points);

/**
 * The reading order of `points`: top to bottom, left to right. Points whose y lies
 * within `rowToleranceMm` of a row's first point belong to that row.
 */
std::vector<int> ReadingOrder(const std::vector<MmPoint>& points, double rowToleranceMm);

}  // namespace vantrel
