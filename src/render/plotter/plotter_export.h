#pragma once
// Plotter files of the pattern: its lines taken from the same drawing code as
// every other export, in sheet millimetres inside the margins, put in plotting
// order by the model, reported on, and written as plotter SVG, HPGL or G-code.

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>

#include "model/editor/element_state.h"
#include "model/plot/plot_drawing.h"
#include "model/plot/plot_report.h"
#include "render/export_settings.h"
#include "render/pattern_export.h"

namespace vantrel {

/** The ordered plot and its report. */
struct PlotJob {
  PlotPlan Plan;
  PlotReport Report;
  /** The pens the drawing has, whatever the pen order. */
  std::size_t PenCount = 0;
};

/** The plotter's sheet in mm, as the page, orientation and margins of `settings` lay it out. */
QSizeF PlotterSheetMm(const ExportSettings& settings);

/** The pattern's lines on the plotter's sheet, by colour and family, as the export draws them. */
PlotDrawing RecordPlotLines(const ElementState& state, const ExportSettings& settings);

/** The plot of `state`; nothing and `error` set when the pen order does not fit the drawing. */
std::optional<PlotJob> PlanPlot(const ElementState& state, const ExportSettings& settings, QString* error);

/**
 * The files a plot writes to `fileName`: that one, or for G-code one file per
 * pen, "NAME-pen2-ff0000.gcode" beside it.
 */
QStringList PlotFileNames(const QString& fileName, const ExportSettings& settings, const PlotPlan& plan);

/** Writes the job's file or files; all of them or none. */
ExportResult WritePlot(const PlotJob& job, const ExportSettings& settings, const QString& fileName);

/** PlanPlot, then WritePlot. */
ExportResult ExportPlot(const ElementState& state, const ExportSettings& settings, const QString& fileName,
                        ExportProgress* progress = nullptr);

}  // namespace vantrel
