#pragma once
// The key of a hole sheet: the holes on one page whose numbers that page does not
// show (no room by the hole, or the number would run off the page), each with its
// position on the page, and where the key's table goes: in the empty room of the
// sheet (anywhere nothing is drawn, between the holes too) as far as it holds
// it, the rest on pages of its own.

#include <cstddef>
#include <utility>
#include <vector>

#include "model/stitching/hole_index.h"
#include "model/stitching/label_placement.h"
#include "model/stitching/occupancy_grid.h"
#include "model/stitching/sheet_layout.h"

namespace vantrel {

struct KeyEntry {
  /** The hole, from 0. */
  int Hole = 0;
  /** The hole's position in mm from the page window's top-left corner, right and down. */
  double XMm = 0.0;
  double YMm = 0.0;
};

/** Whether a placed number stands whole inside the tile's window. */
bool NumberOnPage(const PlacedLabel& label, const SheetLayout& layout, const SheetTile& tile);

/**
 * The holes inside the tile's window whose numbers the page leaves out, in the
 * order of their numbers, which is the reading order: top to bottom, left to right.
 */
std::vector<KeyEntry> SheetKeyEntries(const std::vector<MmPoint>& holes, const std::vector<PlacedLabel>& labels,
                                      const SheetLayout& layout, const SheetTile& tile);

/** The key table's measures: one entry's width and height, and the heading above the columns. */
struct KeyTable {
  double EntryWidthMm = 20.0;
  double EntryHeightMm = 2.2;
  double HeadingMm = 8.0;
  /** The narrowest a table may be: its heading's width. */
  double HeadingWidthMm = 0.0;
};

/** Entries a rectangle holds under the table's heading: whole columns of whole rows. */
std::size_t KeyCapacity(double widthMm, double heightMm, const KeyTable& table);

/** What a hole sheet draws, in the piece's mm: every page shows its window of it. */
struct SheetContent {
  std::vector<MmPoint> Holes;
  /** Each hole's outer ring radius, the thread's start rings included. */
  std::vector<double> RingRadiiMm;
  /** The numbers and the threads' start labels; those in the key are not drawn. */
  std::vector<PlacedLabel> Labels;
  /** The lines drawn from hole to hole (the guides, and the stitches where the sheet shows them). */
  std::vector<std::pair<int, int>> Lines;
  double LineWidthMm = 0.15;
};

/** The grid cell for the free room, in mm. */
constexpr double kKeyGridCellMm = 1.0;
/** The clear space kept between the key and anything drawn. */
constexpr double kKeyClearMm = 0.5;

/**
 * The tile's window as an occupancy grid: every ring, number, leader, start label,
 * line and alignment cross taken, with kKeyClearMm round it; the strips where
 * neighbouring pages overlap, and 2 mm along the window's other edges (the
 * rulers' ticks), taken too.
 */
OccupancyGrid SheetOccupancy(const SheetLayout& layout, const SheetTile& tile, const SheetContent& content,
                             double cellMm = kKeyGridCellMm);

/** One part of a key on its sheet: entries [First, Last) in columns of Rows under a heading, in Where. */
struct KeyBlock {
  WindowRect Where;
  std::size_t First = 0;
  std::size_t Last = 0;
  std::size_t Rows = 0;
};

struct KeyPlan {
  /** The parts that stand on the sheet, in order: the first entries, by number. */
  std::vector<KeyBlock> OnSheet;
  /** Entries [OnSheetCount(), all) go to key pages. */
  std::size_t Rest = 0;
  std::size_t OnSheetCount() const { return OnSheet.empty() ? 0 : OnSheet.back().Last; }
};

/**
 * Where a key of `entries` entries goes: into the sheet's largest empty rectangles,
 * one after another, each taking as many whole columns as it holds (a few at
 * most, none for fewer than a handful of entries unless they are the last); what
 * they do not hold is the plan's Rest.
 */
KeyPlan PlanKey(std::size_t entries, OccupancyGrid grid, const KeyTable& table);

/** A block of `count` entries at the top-left of `room`: as many rows as the room holds, filled column by column. */
KeyBlock KeyBlockIn(const WindowRect& room, std::size_t first, std::size_t count, const KeyTable& table);

/** A run of one sheet's key down one column of the key pages: its heading first where it starts the sheet's part on a page. */
struct KeyPageRun {
  std::size_t Sheet = 0;
  /** The key page, from 0, and the column and row the run starts at. */
  int Page = 0;
  std::size_t Column = 0;
  std::size_t Row = 0;
  /** The run starts with the sheet's heading (headingRows rows); Continued where an earlier page began the part. */
  bool Heading = false;
  bool Continued = false;
  /** Entries [First, Last) of the sheet's key. */
  std::size_t First = 0;
  std::size_t Last = 0;
};

struct KeyPagesPlan {
  std::vector<KeyPageRun> Runs;
  int Pages = 0;
};

/**
 * The parts of the keys that no sheet holds (entries [parts[s].first, parts[s].second)
 * of sheet s), all together on key pages of `columns` columns of `rows` rows: sheet
 * after sheet, each under its heading, every column filled top to bottom before the
 * next, so only the last page is ever partly empty; a heading never ends a column,
 * and a part carried over to a new page is headed again there.
 */
KeyPagesPlan FlowKeyPages(const std::vector<std::pair<std::size_t, std::size_t>>& parts, std::size_t rows,
                          std::size_t columns, std::size_t headingRows);

}  // namespace vantrel
