#pragma once
// The key of a hole sheet: the holes on one page whose numbers that page does not
// show (no room by the hole, or the number would run off the page), each with its
// position on the page, and where the key's table goes: in a free part of the
// sheet where it fits, else on pages of its own after the sheet.

#include <cstddef>
#include <vector>

#include "model/stitching/hole_index.h"
#include "model/stitching/label_placement.h"
#include "model/stitching/sheet_layout.h"

namespace vantrel {

struct KeyEntry {
  /** The hole, from 0. */
  int Hole = 0;
  /** The hole's position in mm from the page window's top-left corner, right and down. */
  double XMm = 0.0;
  double YMm = 0.0;
};

/** A rectangle of the page window, in mm from its top-left corner. */
struct WindowRect {
  double Left = 0.0;
  double Top = 0.0;
  double Width = 0.0;
  double Height = 0.0;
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
};

/** Entries a rectangle holds under the table's heading: whole columns of whole rows. */
std::size_t KeyCapacity(double widthMm, double heightMm, const KeyTable& table);

/**
 * The parts of the tile's window that nothing of the piece reaches: left, right,
 * above and below `usedLeft`-`usedBottom` (the extent of all holes, rings and
 * numbers in the piece's mm), clear of the strips where neighbouring pages overlap.
 */
std::vector<WindowRect> FreeParts(const SheetLayout& layout, const SheetTile& tile, double usedLeft, double usedTop,
                                  double usedRight, double usedBottom);

struct KeyPlan {
  /** The key stands on the sheet, in `Where`. */
  bool OnSheet = false;
  WindowRect Where;
  /** Otherwise, the key pages that follow the sheet. */
  int Pages = 0;
};

/** Where a key of `entries` entries goes: the free part that holds it all, else whole key pages. */
KeyPlan PlanKey(std::size_t entries, const std::vector<WindowRect>& freeParts, const SheetLayout& layout,
                const KeyTable& table);

}  // namespace vantrel
