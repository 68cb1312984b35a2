#pragma once
// The order a plotter draws the lines in, to keep the pen's travel short: each
// family as a zigzag (a line starts where the one before it finished), the
// families and tiles of a colour joined nearest first, turning a family round
// where that is shorter, then improved by reversing stretches of the order
// (2-opt) within a budget; lines that meet end to end join into one polyline and
// a line drawn twice is drawn once.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/plot/plot_drawing.h"

namespace vantrel {

struct PathOrderOptions {
  /** Draw a line as often as the drawing does, not once. */
  bool KeepDuplicates = false;
  /**
   * Steps of improvement at most (a step: one move weighed, or one family moved
   * by a reversal). The default finishes the largest design; the order stays the
   * same on any machine.
   */
  std::size_t ImproveSteps = 16'000'000;
  /** Improvement stops after this many seconds as well; 0 for no clock. */
  double ImproveSeconds = 0.0;
  /** Where the pen stands before the first line. */
  PlotPoint Home{};
};

/**
 * Why `order` is not an order of pens 1 to `pens` (each once), as a sentence;
 * nothing when it is one. An empty order is the layers' own.
 */
std::optional<std::string> CheckPenOrder(const std::vector<int>& order, std::size_t pens);

/**
 * The pens of `drawing` in `penOrder` (pen numbers from 1; empty for the layers'
 * order), each with its lines ordered and joined. A pen without lines is left out.
 * `penOrder` must pass CheckPenOrder.
 */
PlotPlan OrderPaths(const PlotDrawing& drawing, const std::vector<int>& penOrder, const PathOrderOptions& options = {});

}  // namespace vantrel
