#pragma once
// Which parts of a sheet's window hold something: a grid of small square cells,
// each taken as soon as anything drawn reaches into it, and the largest empty
// rectangles left between the marks, where a table can stand over nothing.

#include <cstddef>
#include <functional>
#include <vector>

namespace vantrel {

/** A rectangle of the page window, in mm from its top-left corner. */
struct WindowRect {
  double Left = 0.0;
  double Top = 0.0;
  double Width = 0.0;
  double Height = 0.0;
};

class OccupancyGrid {
 public:
  /** A window of `widthMm` x `heightMm` in cells of `cellMm`, all empty. */
  OccupancyGrid(double widthMm, double heightMm, double cellMm);

  /** Takes every cell the box reaches into (window mm; parts outside the window are ignored). */
  void MarkBox(double left, double top, double right, double bottom);
  void MarkBox(const WindowRect& r) { MarkBox(r.Left, r.Top, r.Left + r.Width, r.Top + r.Height); }
  /** Takes every cell within `reachMm` of the segment from (x0, y0) to (x1, y1). */
  void MarkSegment(double x0, double y0, double x1, double y1, double reachMm);

  bool Taken(int col, int row) const { return taken_[static_cast<std::size_t>(row) * cols_ + static_cast<std::size_t>(col)]; }
  int Cols() const { return static_cast<int>(cols_); }
  int Rows() const { return static_cast<int>(rows_); }
  double CellMm() const { return cellMm_; }

  /**
   * The empty rectangle that scores highest by `score` (width and height in mm;
   * higher is better, 0 or less is unusable), among the maximal ones: each row's
   * run heights, one pass of a stack per row, so linear in the cells. A score
   * that grows with width and height finds its best among these. Width 0 if none.
   */
  WindowRect BestEmptyRect(const std::function<double(double widthMm, double heightMm)>& score) const;

 private:
  void MarkCells(int col0, int row0, int col1, int row1);
  double widthMm_, heightMm_, cellMm_;
  std::size_t cols_ = 0, rows_ = 0;
  std::vector<bool> taken_;
};

}  // namespace vantrel
