#include "model/stitching/occupancy_grid.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

OccupancyGrid::OccupancyGrid(double widthMm, double heightMm, double cellMm)
    : widthMm_(std::max(widthMm, 0.0)), heightMm_(std::max(heightMm, 0.0)), cellMm_(cellMm > 0.0 ? cellMm : 1.0) {
  // Only whole cells count: a part cell at the right or bottom edge is never free room.
  cols_ = static_cast<std::size_t>(std::floor(widthMm_ / cellMm_));
  rows_ = static_cast<std::size_t>(std::floor(heightMm_ / cellMm_));
  taken_.assign(cols_ * rows_, false);
}

void OccupancyGrid::MarkCells(int col0, int row0, int col1, int row1) {
  col0 = std::max(col0, 0);
  row0 = std::max(row0, 0);
  col1 = std::min(col1, Cols() - 1);
  row1 = std::min(row1, Rows() - 1);
  for (int r = row0; r <= row1; ++r)
    for (int c = col0; c <= col1; ++c) taken_[static_cast<std::size_t>(r) * cols_ + static_cast<std::size_t>(c)] = true;
}

void OccupancyGrid::MarkBox(double left, double top, double right, double bottom) {
  if (!(right >= left) || !(bottom >= top)) return;
  if (right < 0.0 || bottom < 0.0 || left > widthMm_ || top > heightMm_) return;
  // A box that ends exactly on a cell's edge still takes that cell: the edge is drawn.
  auto cell = [&](double v) { return static_cast<int>(std::floor(std::clamp(v, -1.0, 1e9) / cellMm_)); };
  MarkCells(cell(left), cell(top), cell(right), cell(bottom));
}

void OccupancyGrid::MarkSegment(double x0, double y0, double x1, double y1, double reachMm) {
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const double lo = std::max(x0 - reachMm, 0.0), hi = std::min(x1 + reachMm, widthMm_);
  if (lo > hi || std::max(y0, y1) + reachMm < 0.0 || std::min(y0, y1) - reachMm > heightMm_) return;
  // Column by column: the segment's y over the column's x span (widened by the
  // reach), widened by the reach again, covers every point within reach of it.
  const double dx = x1 - x0;
  for (int c = static_cast<int>(std::floor(lo / cellMm_)); c <= static_cast<int>(std::floor(hi / cellMm_)) && c < Cols();
       ++c) {
    const double a = std::max(c * cellMm_ - reachMm, x0), b = std::min((c + 1) * cellMm_ + reachMm, x1);
    double ya = y0, yb = y1;
    if (dx > 1e-12) {
      ya = y0 + (y1 - y0) * (std::clamp(a, x0, x1) - x0) / dx;
      yb = y0 + (y1 - y0) * (std::clamp(b, x0, x1) - x0) / dx;
    }
    const double top = std::min(ya, yb) - reachMm, bottom = std::max(ya, yb) + reachMm;
    if (bottom < 0.0 || top > heightMm_) continue;
    MarkCells(c, static_cast<int>(std::floor(std::max(top, -1.0) / cellMm_)), c,
              static_cast<int>(std::floor(std::min(bottom, heightMm_) / cellMm_)));
  }
}

WindowRect OccupancyGrid::BestEmptyRect(const std::function<double(double, double)>& score) const {
  WindowRect best;
  double bestScore = 0.0;
  std::vector<int> height(cols_ + 1, 0);
  std::vector<int> stack;
  stack.reserve(cols_ + 1);
  for (std::size_t r = 0; r < rows_; ++r) {
    for (std::size_t c = 0; c < cols_; ++c) height[c] = taken_[r * cols_ + c] ? 0 : height[c] + 1;
    height[cols_] = 0;
    stack.clear();
    for (std::size_t c = 0; c <= cols_; ++c) {
      // Each bar popped is the height of a rectangle as wide as the bars round it allow.
      while (!stack.empty() && height[static_cast<std::size_t>(stack.back())] >= height[c]) {
        const int h = height[static_cast<std::size_t>(stack.back())];
        stack.pop_back();
        const int left = stack.empty() ? 0 : stack.back() + 1;
        const int w = static_cast<int>(c) - left;
        if (h == 0 || w == 0) continue;
        const double v = score(w * cellMm_, h * cellMm_);
        // The first found wins a tie: the highest, then the leftmost.
        if (v > bestScore) {
          bestScore = v;
          best = {left * cellMm_, (static_cast<double>(r) + 1 - h) * cellMm_, w * cellMm_, h * cellMm_};
        }
      }
      stack.push_back(static_cast<int>(c));
    }
  }
  return best;
}

}  // namespace vantrel
