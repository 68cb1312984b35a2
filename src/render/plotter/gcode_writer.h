#pragma once
// G-code for pen plotters, cutters and lasers: millimetres and absolute
// positions (G21 G90), travel as G0 and drawing as G1 at the feed rates, the pen
// lifted and lowered by the commands given; a pause (M0) and a comment naming the
// colour before each pen.

#include <QByteArray>
#include <QString>
#include <vector>

#include "model/plot/plot_drawing.h"
#include "render/export_settings.h"

namespace vantrel {

/**
 * The G-code of the pens `pens` (indices into plan.Pens, in that order) of
 * `plan`, as `settings` say; `title` names the drawing in the first comment.
 */
QByteArray GcodeOf(const PlotPlan& plan, const std::vector<std::size_t>& pens, const PlotterSettings& settings,
                   const QString& title);

/** The pen-up and pen-down commands of a Z height pair: "G0 Z<up>" and "G1 Z<down> F600". */
QString ZUpCommand(double upMm);
QString ZDownCommand(double downMm);

}  // namespace vantrel
