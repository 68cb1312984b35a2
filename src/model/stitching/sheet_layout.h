#pragma once
// How a hole sheet at true scale is cut into pages: each page shows one window of
// the piece; neighbouring windows overlap so that the pages can be aligned and
// taped together, and every hole lies on at least one page.

#include <vector>

namespace vantrel {

/** One page's window onto the piece, in the piece's millimetres. */
struct SheetTile {
  int Row = 1;
  int Col = 1;
  double Left = 0.0;
  double Top = 0.0;
};

struct SheetLayout {
  double PaperWidthMm = 0.0;
  double PaperHeightMm = 0.0;
  double MarginMm = 0.0;
  /** The band above the window for the page label, and below it for the scale bar. */
  double HeaderMm = 0.0;
  double FooterMm = 0.0;
  /** The window of the piece that one page shows. */
  double WindowWidthMm = 0.0;
  double WindowHeightMm = 0.0;
  double OverlapMm = 0.0;
  /** Card left around the holes. */
  double BorderMm = 0.0;
  int Rows = 0;
  int Cols = 0;
  /** Row by row. */
  std::vector<SheetTile> Tiles;
  /** The window's top-left corner on the paper. */
  double WindowLeftOnPaper() const { return MarginMm; }
  double WindowTopOnPaper() const { return MarginMm + HeaderMm; }
};

constexpr double kSheetOverlapMm = 15.0;
constexpr double kSheetBorderMm = 8.0;
constexpr double kSheetHeaderMm = 8.0;
constexpr double kSheetFooterMm = 14.0;

/** A point of the piece, in its millimetres. */
struct SheetPoint {
  double X = 0.0;
  double Y = 0.0;
};

/**
 * Where the alignment crosses of one page stand, in the piece's millimetres: in the
 * middle of every overlap with a neighbouring page, at least two along each seam
 * (near both ends of the page's edge, and where two seams cross), so that two pages
 * laid on each other are fixed in rotation as well as in position. A neighbour's
 * page has the same crosses at the same piece positions.
 */
std::vector<SheetPoint> AlignmentMarks(const SheetLayout& layout, const SheetTile& tile);

/**
 * Pages for a piece of `pieceWidthMm` x `pieceHeightMm` on paper of the given size
 * and margin. A window too small to hold anything gives no pages.
 */
SheetLayout LayOutSheets(double pieceWidthMm, double pieceHeightMm, double paperWidthMm,
                         double paperHeightMm, double marginMm,
                         double overlapMm = kSheetOverlapMm, double borderMm = kSheetBorderMm);

}  // namespace vantrel
