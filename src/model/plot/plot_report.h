#pragma once
// How long a plot takes: the pen's path down and up, its lifts, and the time
// these take at the plotter's speeds, for each pen and in all.

#include <cstddef>
#include <vector>

#include "model/plot/plot_drawing.h"

namespace vantrel {

struct PlotSpeeds {
  /** Drawing, pen down, in mm/s. */
  double DrawMmPerSecond = 25.0;
  /** Travel, pen up, in mm/s. */
  double TravelMmPerSecond = 75.0;
  /** Lifting and lowering the pen once, in seconds. */
  double LiftSeconds = 0.15;
};

struct PenReport {
  int Number = 0;
  Color Colour = kBlack;
  double DownMm = 0.0;
  double UpMm = 0.0;
  std::size_t Lifts = 0;
  double Seconds = 0.0;
};

struct PlotReport {
  /** The pens in plotting order. */
  std::vector<PenReport> Pens;
  /** All pens together (Number 0). */
  PenReport Total;
};

/**
 * The report for `plan` at `speeds`: the pen starts at `home` and each pen goes
 * on from where the one before it stopped; every polyline is one lift.
 */
PlotReport ReportPlot(const PlotPlan& plan, const PlotSpeeds& speeds, PlotPoint home = {});

/** The distance between two plot positions, in millimetres. */
double PlotDistanceMm(PlotPoint a, PlotPoint b);

}  // namespace vantrel
