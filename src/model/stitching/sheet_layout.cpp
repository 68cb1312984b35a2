#include "model/stitching/sheet_layout.h"

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

// Pages needed along one direction: the first holds `window`, each further one
// adds `window - overlap`.
int PagesAlong(double extent, double window, double overlap) {
  if (extent <= window) return 1;
  return 1 + static_cast<int>(std::ceil((extent - window) / (window - overlap) - 1e-9));
}

}  // namespace

std::vector<SheetPoint> AlignmentMarks(const SheetLayout& layout, const SheetTile& tile) {
  std::vector<SheetPoint> marks;
  if (layout.Cols < 2 && layout.Rows < 2) return marks;
  constexpr double kFromEdgeMm = 6.0;
  const double half = layout.OverlapMm / 2.0;
  const double left = tile.Left, right = tile.Left + layout.WindowWidthMm;
  const double top = tile.Top, bottom = tile.Top + layout.WindowHeightMm;
  // Neighbours along a seam share their window's extent across it, so these are shared points.
  std::vector<double> seamX, seamY;
  if (tile.Col > 1) seamX.push_back(left + half);
  if (tile.Col < layout.Cols) seamX.push_back(right - half);
  if (tile.Row > 1) seamY.push_back(top + half);
  if (tile.Row < layout.Rows) seamY.push_back(bottom - half);
  auto add = [&](double x, double y) {
    for (const SheetPoint& m : marks)
      if (std::abs(m.X - x) < 1e-9 && std::abs(m.Y - y) < 1e-9) return;
    marks.push_back({x, y});
  };
  for (const double x : seamX) {
    add(x, top + kFromEdgeMm);
    add(x, bottom - kFromEdgeMm);
    for (const double y : seamY) add(x, y);
  }
  for (const double y : seamY) {
    add(left + kFromEdgeMm, y);
    add(right - kFromEdgeMm, y);
  }
  return marks;
}

SheetLayout LayOutSheets(double pieceWidthMm, double pieceHeightMm, double paperWidthMm,
                         double paperHeightMm, double marginMm, double overlapMm,
                         double borderMm) {
  SheetLayout s;
  s.PaperWidthMm = paperWidthMm;
  s.PaperHeightMm = paperHeightMm;
  s.MarginMm = std::max(marginMm, 0.0);
  s.HeaderMm = kSheetHeaderMm;
  s.FooterMm = kSheetFooterMm;
  s.BorderMm = borderMm;
  s.WindowWidthMm = paperWidthMm - 2.0 * s.MarginMm;
  s.WindowHeightMm = paperHeightMm - 2.0 * s.MarginMm - s.HeaderMm - s.FooterMm;
  // The overlap never takes more than a third of the window.
  s.OverlapMm = std::min(overlapMm, std::min(s.WindowWidthMm, s.WindowHeightMm) / 3.0);
  if (s.WindowWidthMm < 20.0 || s.WindowHeightMm < 20.0) return s;
  const double width = pieceWidthMm + 2.0 * borderMm;
  const double height = pieceHeightMm + 2.0 * borderMm;
  s.Cols = PagesAlong(width, s.WindowWidthMm, s.OverlapMm);
  s.Rows = PagesAlong(height, s.WindowHeightMm, s.OverlapMm);
  // A piece that fits on one page sits in the middle of it.
  const double left0 = s.Cols == 1 ? -(s.WindowWidthMm - pieceWidthMm) / 2.0 : -borderMm;
  const double top0 = s.Rows == 1 ? -(s.WindowHeightMm - pieceHeightMm) / 2.0 : -borderMm;
  for (int r = 1; r <= s.Rows; ++r)
    for (int c = 1; c <= s.Cols; ++c)
      s.Tiles.push_back({r, c, left0 + (c - 1) * (s.WindowWidthMm - s.OverlapMm),
                         top0 + (r - 1) * (s.WindowHeightMm - s.OverlapMm)});
  return s;
}

}  // namespace vantrel
