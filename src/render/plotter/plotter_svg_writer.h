#pragma once
// The plotter SVG: the sheet in millimetres, one Inkscape layer per pen in
// plotting order (labelled with the pen's number and colour), each holding that
// pen's polylines in order, drawn with the pen's width.

#include <QString>

#include "model/plot/plot_drawing.h"

class QIODevice;

namespace vantrel {

/** Writes `plan` as a plotter SVG; false when the device fails. */
bool WritePlotterSvg(const PlotPlan& plan, double penWidthMm, const QString& title, QIODevice& device);

/** A layer's label: "1 #ff0000". */
QString PenLabel(int number, Color colour);

}  // namespace vantrel
