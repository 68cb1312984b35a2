/*
 * Sorts lines given in millimetres into one layer per colour, as whole micrometres, and notes in
 * each layer where its families start. The layer last drawn to and a pending new-family flag carry
 * over between calls, so call order decides the grouping.
 */
#include "model/plot/plot_recorder.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

std::size_t PlotDrawing::LineCount() const {
  std::size_t n = 0;
  for (const PlotLayer& layer : Layers) n += layer.Lines.size();
  return n;
}

PlotRecorder::PlotRecorder(double widthMm, double heightMm, SheetMargins margins)
    : width_(widthMm), height_(heightMm), margins_(margins) {
  drawing_.WidthMm = widthMm;
  drawing_.HeightMm = heightMm;
}

PlotPoint PlotRecorder::ToPlot(double x, double y) const {
  // Far-off ends (never on the sheet) are held at a distance that still keeps the direction.
  const auto units = [](double mm) {
    // The limit keeps the rounded value inside 32 bits: 12.3456 mm plus a 5 mm margin gives 17346.
    return static_cast<std::int32_t>(std::lround(std::clamp(mm * kPlotUnitsPerMm, -1.0e9, 1.0e9)));
  };
  return {units(x + margins_.Left), units(y + margins_.Top)};
}

void PlotRecorder::DeviceLine(double x1, double y1, double x2, double y2, Color c) {
  // Negative until a first line picks a layer; a run of one colour skips the search.
  const bool sameLayer = lastLayer_ >= 0 && drawing_.Layers[static_cast<std::size_t>(lastLayer_)].Colour == c;
  if (!sameLayer) {
    const auto it = std::find_if(drawing_.Layers.begin(), drawing_.Layers.end(),
                                 [c](const PlotLayer& l) { return l.Colour == c; });
    if (it == drawing_.Layers.end()) {
      drawing_.Layers.push_back({c, {}, {}});
      lastLayer_ = static_cast<int>(drawing_.Layers.size()) - 1;
    } else {
      lastLayer_ = static_cast<int>(it - drawing_.Layers.begin());
    }
  }
  PlotLayer& layer = drawing_.Layers[static_cast<std::size_t>(lastLayer_)];
  // A family that changes colour half way is two families.
  if (newFamily_ || !sameLayer || layer.FamilyStarts.empty())
    layer.FamilyStarts.push_back(static_cast<std::uint32_t>(layer.Lines.size()));
  // Red, red, blue, red within one family gives red starts 0 and 2, blue start 0.
  newFamily_ = false;
  layer.Lines.push_back({ToPlot(x1, y1), ToPlot(x2, y2)});
}

}  // namespace vantrel
