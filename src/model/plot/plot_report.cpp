/*
 * Follows one running pen position through the plan's pens and paths in stored order, summing
 * millimetres and lifts, then converts the sums to seconds.
 */
#include "model/plot/plot_report.h"

#include <cmath>

namespace vantrel {

double PlotDistanceMm(PlotPoint a, PlotPoint b) {
  const double dx = static_cast<double>(a.X) - b.X, dy = static_cast<double>(a.Y) - b.Y;
  return std::sqrt(dx * dx + dy * dy) / kPlotUnitsPerMm;
}

PlotReport ReportPlot(const PlotPlan& plan, const PlotSpeeds& speeds, PlotPoint home) {
  PlotReport report;
  PlotPoint at = home;
  // Speeds must be non-zero; at the defaults, 250 mm down, 75 mm up and 2 lifts give 10 + 1 + 0.3
  // = 11.3 s.
  const auto timeOf = [&speeds](const PenReport& p) {
    return p.DownMm / speeds.DrawMmPerSecond + p.UpMm / speeds.TravelMmPerSecond +
           static_cast<double>(p.Lifts) * speeds.LiftSeconds;
  };
  for (const PlotPen& pen : plan.Pens) {
    PenReport r;
    r.Number = pen.Number;
    r.Colour = pen.Colour;
    for (std::size_t p = 0; p < pen.PathCount(); ++p) {
      const std::size_t from = pen.PathStarts[p], to = pen.PathEnd(p);
      // An empty path has no first point to travel to; a single point still costs travel and a
      // lift.
      if (from == to) continue;
      r.UpMm += PlotDistanceMm(at, pen.Points[from]);
      for (std::size_t i = from + 1; i < to; ++i) r.DownMm += PlotDistanceMm(pen.Points[i - 1], pen.Points[i]);
      at = pen.Points[to - 1];
      ++r.Lifts;
    }
    r.Seconds = timeOf(r);
    report.Total.DownMm += r.DownMm;
    report.Total.UpMm += r.UpMm;
    report.Total.Lifts += r.Lifts;
    report.Pens.push_back(r);
  }
  report.Total.Seconds = timeOf(report.Total);
  return report;
}

}  // namespace vantrel
