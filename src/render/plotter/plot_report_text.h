#pragma once
// The plot report as people read it (the export dialog, --stats) and as JSON
// (--stats=json).

#include <QByteArray>
#include <QString>

#include "model/plot/plot_report.h"

namespace vantrel {

/** A time as "1:02:03" or "2:03" (minutes and seconds). */
QString DurationText(double seconds);
/** One line per pen and one for all: lengths in metres, lifts and time. */
QString PlotReportText(const PlotReport& report);
/** {"pens": [{"pen", "colour", "downMm", "upMm", "lifts", "seconds"}...], "total": {...}}. */
QByteArray PlotReportJson(const PlotReport& report);

}  // namespace vantrel
