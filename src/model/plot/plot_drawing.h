#pragma once
// The lines a plotter draws, as the drawing code gives them: positions on the
// sheet in micrometres, the lines of each colour in drawing order and split into
// the families they were drawn in. The ordered result: pens in plotting order,
// each a list of polylines.

#include <cstdint>
#include <vector>

#include "model/surface.h"

namespace vantrel {

/** Micrometres in a millimetre: plot positions are whole micrometres. */
constexpr double kPlotUnitsPerMm = 1000.0;

/** A position on the sheet in micrometres: x to the right, y down from the top-left corner. */
struct PlotPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
  friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

struct PlotLine {
  PlotPoint From;
  PlotPoint To;
  friend bool operator==(const PlotLine&, const PlotLine&) = default;
};

/** The lines of one colour in drawing order. */
struct PlotLayer {
  Color Colour = kBlack;
  std::vector<PlotLine> Lines;
  /** The first line of each family, ascending; the first is 0. */
  std::vector<std::uint32_t> FamilyStarts;
};

/** A sheet and its lines, the layers in the order their colours first appear. */
struct PlotDrawing {
  double WidthMm = 0.0;
  double HeightMm = 0.0;
  std::vector<PlotLayer> Layers;
  std::size_t LineCount() const;
};

/** One pen's polylines in plotting order. */
struct PlotPen {
  /** The pen's number: its colour's place among the layers, from 1. */
  int Number = 1;
  Color Colour = kBlack;
  std::vector<PlotPoint> Points;
  /** Where each polyline begins in Points; a polyline runs to the next one's start. */
  std::vector<std::uint32_t> PathStarts;
  std::size_t PathCount() const { return PathStarts.size(); }
  std::size_t PathEnd(std::size_t path) const {
    return path + 1 < PathStarts.size() ? PathStarts[path + 1] : Points.size();
  }
};

/** What a plotter file holds: the sheet and the pens in the order they plot. */
struct PlotPlan {
  double WidthMm = 0.0;
  double HeightMm = 0.0;
  std::vector<PlotPen> Pens;
};

}  // namespace vantrel
