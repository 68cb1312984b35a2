#pragma once
// Where each hole's number goes on the hole sheet so that no number touches
// another number or any hole's ring: beside its hole where there is room, else
// smaller down to the smallest legible size, else at the end of a short leader
// line, else in the sheet's key. Pure geometry in the piece's millimetres; the
// render layer measures the text and draws what this decides.

#include <array>
#include <vector>

#include "model/stitching/hole_index.h"

namespace vantrel {

/** A mark's label, such as "T3" beside a thread's start ring: placed as a number is, before any number. */
struct MarkLabel {
  int Hole = 0;
  double WidthMm = 0.0;
  double HeightMm = 0.0;
  /** Where it goes first when there is room: its box's top-left corner from the hole. */
  double FirstLeftMm = 0.0;
  double FirstTopMm = 0.0;
};

struct LabelOptions {
  /** A ring's outer radius, its line included. */
  double RingRadiusMm = 1.0;
  /** Where holes differ (a thread's start ring): each hole's ring; empty for RingRadiusMm everywhere. */
  std::vector<double> RingRadiiMm;
  /** Clear space kept between a number and any ring or other number. */
  double GapMm = 0.15;
  /** The sizes tried, as factors of the full size, largest first; the last is the smallest legible. */
  std::vector<double> Scales{1.0, 0.85, 0.7};
  /** Boxes already taken by other marks (left, top, width, height): no number goes there. */
  std::vector<std::array<double, 4>> Taken;
  /**
   * Where a number goes first when there is room, at full size: its box's left edge
   * this far right of its hole and its top FirstTopMm[k] from the hole (negative is
   * up); empty FirstTopMm tries the eight sides only.
   */
  double FirstLeftMm = 0.0;
  std::vector<double> FirstTopMm;
  /** How far from its hole a number on a leader line may stand. */
  double LeaderMm = 3.0;
  /** Labels of marks, placed first, in this order, clear of every ring and of one another. */
  std::vector<MarkLabel> Marks;
};

enum class LabelPlace { Beside, Leader, Key };

struct PlacedLabel {
  LabelPlace Place = LabelPlace::Key;
  /** The number's box (top-left corner and size); empty for a number in the key. */
  double Left = 0.0;
  double Top = 0.0;
  double Width = 0.0;
  double Height = 0.0;
  /** The size as a factor of the full size. */
  double Scale = 1.0;
  /** On a leader: the line from the hole's ring to the box. */
  MmPoint LeaderFrom;
  MmPoint LeaderTo;
};

/**
 * Places the numbers of `holes` (hole k's number measures widthsMm[k] x heightMm
 * at full size). Numbers are placed in hole order, so the layout is the same on
 * every page and every run.
 */
std::vector<PlacedLabel> PlaceLabels(const std::vector<MmPoint>& holes, const std::vector<double>& widthsMm,
                                     double heightMm, const LabelOptions& options);

struct LabelLayout {
  /** Hole by hole. */
  std::vector<PlacedLabel> Numbers;
  /** As options.Marks; LabelPlace::Key for a mark that found no room. */
  std::vector<PlacedLabel> Marks;
};

/** PlaceLabels with the options' marks placed first. */
LabelLayout PlaceLabelsAndMarks(const std::vector<MmPoint>& holes, const std::vector<double>& widthsMm,
                                double heightMm, const LabelOptions& options);

}  // namespace vantrel
