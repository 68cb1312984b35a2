#pragma once
// A design as a value: everything the user chose that changes what is shown or
// printed. The editor state and every picture follow from it; files, undo and
// recovery keep designs, never editor state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/editor/element_state.h"
#include "model/surface.h"

namespace vantrel {

/** One filled area (for the circle, one filled step, counted from 0). */
struct DesignFill {
  std::int16_t Area = 0;
  vantrel::Color Color = kBlack;
  std::int16_t Lines = 12;
  friend bool operator==(const DesignFill&, const DesignFill&) = default;
};

struct Design {
  std::int16_t ElementType = 0;
  /** The circle's rim point count as built; 0 for every other type. */
  std::int16_t RimPoints = 0;
  /** The filled areas in drawing order, the oldest first (the newest lies on top). */
  std::vector<DesignFill> Fills;
  /** The line count shown beside the arrows: the count the next fill takes. */
  std::int16_t LineCount = 12;
  vantrel::Color LineColor = kBlack;
  vantrel::Color BackColor = kWhite;
  /** Black until the background first changes, then the background's opposite. */
  vantrel::Color OutlineColor = kBlack;
  std::int16_t PatternRows = 4;
  std::int16_t PatternCols = 4;
  /** Row by row, PatternRows x PatternCols entries; true where the cell carries the element. */
  std::vector<bool> Cells = std::vector<bool>(16, true);
  bool Stretch = true;
  bool ColorPrint = true;

  bool CellSelected(int row, int col) const;  // rows and columns from 1
  friend bool operator==(const Design&, const Design&) = default;
};

/** The design that the program starts with. */
Design StartDesign();

/**
 * The largest pattern, for measuring: 10 x 10 cells of the hex star with every one
 * of its areas at 50 lines, in six colours by turn.
 */
Design LargestDesign();

/** The number of fillable areas (for the circle, steps) the design's element has. */
int AreaCountOf(const Design& design);

/** The first rule the design breaks, or nothing when every field is in range. */
std::optional<std::string> ValidateDesign(const Design& design);

/** Reads the design out of the editor state and the two settings the window keeps. */
Design CaptureDesign(const ElementState& state, std::int16_t shownLineCount, bool stretch);

/**
 * Makes the editor state the design's: rebuilds the element on the design area
 * and replays the fills there as the clicks did, in drawing order. The design
 * must be valid (ValidateDesign).
 */
void ApplyDesign(const Design& design, ElementState& state, Surface& designArea);

}  // namespace vantrel
