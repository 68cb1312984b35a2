/*
 * Writes an ordered plot as one HPGL byte string. Points are flipped or turned in whole
 * micrometres and only then rounded to plotter units, so rounding happens once for each
 * coordinate. Each pen is selected once and its paths follow in plan order.
 */
#include "render/plotter/hpgl_writer.h"

#include <cmath>

#include "render/plotter/plot_numbers.h"

namespace vantrel {

QByteArray HpglOf(const PlotPlan& plan, bool rotate) {
  const auto heightUm = static_cast<std::int64_t>(std::llround(plan.HeightMm * kPlotUnitsPerMm));
  const auto widthUm = static_cast<std::int64_t>(std::llround(plan.WidthMm * kPlotUnitsPerMm));
  // Plotter units from sheet micrometres: 25 to a unit, y up from the bottom edge.
  const auto units = [](std::int64_t um) { return static_cast<std::int64_t>(std::llround(static_cast<double>(um) / 25.0)); };
  const auto append = [&](QByteArray& out, PlotPoint p) {
    // Turned a quarter clockwise, the sheet's left edge becomes its top.
    const std::int64_t x = rotate ? heightUm - p.Y : p.X;
    // A 297 x 210 mm sheet turned: its top-left point (0, 0) becomes x 210000, y 297000, that is
    // 8400,11880 in units, the top right of the upright sheet.
    const std::int64_t y = rotate ? widthUm - p.X : heightUm - p.Y;
    AppendInteger(out, units(x));
    out.append(',');
    AppendInteger(out, units(y));
  };
  QByteArray out;
  std::size_t points = 0;
  for (const PlotPen& pen : plan.Pens) points += pen.Points.size();
  out.reserve(static_cast<qsizetype>(points * 12 + 64));
  out.append("IN;\n");
  for (const PlotPen& pen : plan.Pens) {
    out.append("SP");
    AppendInteger(out, pen.Number);
    out.append(";\n");
    for (std::size_t path = 0; path < pen.PathCount(); ++path) {
      const std::size_t from = pen.PathStarts[path], to = pen.PathEnd(path);
      if (from == to) continue;
      out.append("PU");
      append(out, pen.Points[from]);
      // A path of one point leaves PD without coordinates, which lowers the pen on the spot.
      out.append(";PD");
      for (std::size_t i = from + 1; i < to; ++i) {
        if (i > from + 1) out.append(',');
        append(out, pen.Points[i]);
      }
      out.append(";\n");
    }
  }
  // The pen is lifted before SP0 puts it away.
  out.append("PU;SP0;\n");
  return out;
}

}  // namespace vantrel
