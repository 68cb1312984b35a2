#pragma once
// HPGL for pen plotters: IN, then each pen in plotting order (SP n) with its
// polylines as PU and PD in absolute plotter units (40 to the millimetre), the
// origin at the sheet's lower-left corner.

#include <QByteArray>

#include "model/plot/plot_drawing.h"

namespace vantrel {

/** Plotter units in a millimetre. */
constexpr int kHpglUnitsPerMm = 40;

/**
 * The HPGL of `plan`; `rotate` turns the sheet a quarter turn clockwise, so that
 * a landscape drawing fills a sheet fed upright.
 */
QByteArray HpglOf(const PlotPlan& plan, bool rotate);

}  // namespace vantrel
