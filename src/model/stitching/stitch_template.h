#pragma once
// The making of a tiled design with card, needle and thread: the holes to prick,
// every line of the picture as one front stitch in the order a stitcher works,
// and the thread each colour takes. The lines come from DrawPattern, so what is
// stitched is exactly what the display draws.

#include <string>
#include <vector>

#include "model/design/design.h"
#include "model/editor/element_state.h"
#include "model/stitching/hole_index.h"
#include "model/surface.h"

namespace vantrel {

/** Points of two lines closer than this on the finished card are one hole. */
constexpr double kHoleMergeMm = 0.1;
/** Below this spacing between holes the card tears. */
constexpr double kSmallestSafeSpacingMm = 3.0;
/** Holes closer than this cannot be pierced one beside the other by a needle. */
constexpr double kNeedleSpacingMm = 2.0;
/** The longer side of the finished piece, however its size is chosen, is at most this. */
constexpr double kLargestPieceMm = 5000.0;
constexpr double kMmPerInch = 25.4;

struct StitchOptions {
  /** Width of the finished piece (the holes' extent), in mm; used when SpacingMm is 0. */
  double WidthMm = 400.0;
  /** When above 0: the piece is sized so that the two closest holes lie this far apart. */
  double SpacingMm = 0.0;
  /** Thread left at each end of every family, in mm. */
  double TailMm = 30.0;
  /** Extra thread on top of all the rest, in percent. */
  double WastePercent = 10.0;
  /** Holes closer than this are warned of: the smallest spacing the maker's needle can pierce. */
  double MinSpacingMm = kNeedleSpacingMm;
  /**
   * Both above 0: only the element in this row and column (from 1) of the pattern,
   * where the pattern places it; the pattern's grid stays as it is.
   */
  int CellRow = 0;
  int CellCol = 0;
};

/** One line of the picture: a front stitch from hole From to hole To (indices from 0). */
struct Stitch {
  int From = 0;
  int To = 0;
  int Family = 0;
  /** Length on the front of the card, in mm. */
  double FrontMm = 0.0;
  /** The back hop that brought the needle to From; 0 for the first stitch of a family. */
  double BackMm = 0.0;
  /** Thread used up to and including this stitch (tails, hops, fronts; no waste), in mm. */
  double RunningMm = 0.0;
};

/** One family of lines (a filled area in one cell, or one circle step): one length of thread. */
struct StitchFamily {
  Color LineColor = kBlack;
  /** Colour number from 0, in the order the colours are first stitched. */
  int ColorIndex = 0;
  int Row = 1;
  int Col = 1;
  /** The area (for the circle, the step from 1) as the design numbers it. */
  int Area = 0;
  int FirstStitch = 0;
  int StitchCount = 0;
  /** The holes at the ends of the two edges, for the guide lines: A0, AN, B0, BN. */
  int EdgeHoles[4] = {0, 0, 0, 0};
  bool Circle = false;
};

struct ThreadUse {
  int Families = 0;
  int Stitches = 0;
  double FrontMm = 0.0;
  double BackMm = 0.0;
  double TailMm = 0.0;
  /** Fronts, hops and tails with the waste allowance, in mm. */
  double TotalMm = 0.0;
};

struct StitchTemplate {
  /** The holes' extent, in mm; holes lie from (0, 0) to (WidthMm, HeightMm). */
  double WidthMm = 0.0;
  double HeightMm = 0.0;
  /** Holes in number order: hole number k is Holes[k - 1]. */
  std::vector<MmPoint> Holes;
  std::vector<Stitch> Stitches;
  std::vector<StitchFamily> Families;
  /** The colours by colour number. */
  std::vector<Color> Colors;
  /** Thread per colour number. */
  std::vector<ThreadUse> Thread;
  ThreadUse Total;
  double SmallestSpacingMm = 0.0;
  /** Guide lines along the edges the holes lie on, as hole index pairs. */
  std::vector<std::pair<int, int>> Guides;
  StitchOptions Options;
  /**
   * Above 0 when the size asked for makes the piece's longer side this many mm,
   * beyond kLargestPieceMm: nothing is built then.
   */
  double RefusedSideMm = 0.0;
  /** Lines whose two ends fell into one hole: no stitch can be made of them, so they are left out. */
  int DroppedLines = 0;
};

/**
 * The template as seen from the back of the card, for marking the holes there:
 * every hole at its mirror image across the piece's upright centre line; the hole
 * numbers, stitches and thread stay as they are.
 */
StitchTemplate MirroredForBack(StitchTemplate stitches);

/** True when the template's closest holes lie nearer than its options' needle spacing. */
bool HolesTooClose(const StitchTemplate& stitches);

/** The one-line warning about holes too close or lines dropped; empty when there is none. */
std::string SpacingWarning(const StitchTemplate& stitches);

/**
 * The template of the pattern that DrawPattern draws for the state (without
 * stretch: the piece keeps the element's shape). The state is not changed.
 */
StitchTemplate BuildStitchTemplate(const ElementState& state, const StitchOptions& options);

/** The same for a valid design. */
StitchTemplate BuildStitchTemplate(const Design& design, const StitchOptions& options);

/** Where a thread first comes up through the card. */
struct ThreadStart {
  /** The first hole of the thread's first stitch (from 0). */
  int Hole = 0;
  /** The thread's number, from 1, as the instructions count threads. */
  int Thread = 1;
  int Family = 0;
};

/**
 * Every thread's first hole, by hole and then thread: threads that start in the
 * same hole stand together.
 */
std::vector<ThreadStart> ThreadStarts(const StitchTemplate& stitches);

/** A thread length as people buy it: "12.4 m (13.6 yd)". */
std::string FormatThread(double mm);

}  // namespace vantrel
