/*
 * Turns an ordered plot into G-code text built whole in memory. Sheet sizes and points are whole
 * thousandths of a millimetre, so mirroring and flipping are exact integer subtractions, and
 * decimals appear only as the text is written. Each pen's block pauses for the pen change and then
 * takes its paths in order: travel to the first point, pen down, draw through the rest, pen up.
 */
#include "render/plotter/gcode_writer.h"

#include <cmath>

#include "render/plotter/plot_numbers.h"
#include "io/colour_text.h"

namespace vantrel {
namespace {

QByteArray ColourName(Color c) { return HexColour(c).toLatin1(); }

/** A feed rate in mm/min from mm/s, as a whole number. */
std::int64_t PerMinute(double mmPerSecond) { return std::llround(mmPerSecond * 60.0); }

/** A comment safe to put on one line. */
QByteArray CommentText(const QString& text) {
  QByteArray t = text.toUtf8();
  // A G-code comment ends with its line, so text after a line break in the title would be read as
  // commands.
  t.replace('\n', ' ');
  t.replace('\r', ' ');
  return t;
}

}  // namespace

// The 'g' format drops trailing zeros: 5.0 gives "G0 Z5".
QString ZUpCommand(double upMm) { return QStringLiteral("G0 Z%1").arg(upMm, 0, 'g', 10); }
QString ZDownCommand(double downMm) { return QStringLiteral("G1 Z%1 F600").arg(downMm, 0, 'g', 10); }

QByteArray GcodeOf(const PlotPlan& plan, const std::vector<std::size_t>& pens, const PlotterSettings& s,
                   const QString& title) {
  const auto heightUm = static_cast<std::int64_t>(std::llround(plan.HeightMm * kPlotUnitsPerMm));
  const auto widthUm = static_cast<std::int64_t>(std::llround(plan.WidthMm * kPlotUnitsPerMm));
  const bool lowerLeft = s.Origin == GcodeOrigin::LowerLeft;
  const auto append = [&](QByteArray& out, PlotPoint p) {
    out.append(" X");
    // On a 210 mm wide sheet a mirrored x of 12500 becomes 210000 - 12500 = 197500, written "
    // X197.5".
    AppendThousandths(out, s.Mirror ? widthUm - p.X : p.X);
    out.append(" Y");
    // From the lower-left corner y grows up the sheet; from the upper-left, down it.
    AppendThousandths(out, lowerLeft ? heightUm - p.Y : p.Y);
  };
  const QByteArray up = s.PenUp.trimmed().toUtf8(), down = s.PenDown.trimmed().toUtf8();
  QByteArray travelFeed = "F";
  AppendInteger(travelFeed, PerMinute(s.Speeds.TravelMmPerSecond));
  QByteArray drawFeed = "F";
  AppendInteger(drawFeed, PerMinute(s.Speeds.DrawMmPerSecond));

  QByteArray out;
  std::size_t points = 0;
  for (std::size_t i : pens) points += plan.Pens[i].Points.size();
  out.reserve(static_cast<qsizetype>(points * 24 + 512));
  out.append("; ").append(CommentText(title)).append('\n');
  out.append("; sheet ");
  AppendThousandths(out, widthUm);
  out.append(" x ");
  AppendThousandths(out, heightUm);
  out.append(" mm, origin at its ").append(lowerLeft ? "lower-left" : "upper-left").append(" corner");
  if (s.Mirror) out.append(", mirrored left to right");
  out.append('\n');
  // Units and absolute mode must be set before the first coordinate, and the pen raised before the
  // first travel, or that travel would draw.
  out.append("G21 G90\n").append(up).append('\n');
  for (std::size_t i : pens) {
    const PlotPen& pen = plan.Pens[i];
    out.append("; pen ");
    AppendInteger(out, pen.Number);
    out.append(": ").append(ColourName(pen.Colour)).append('\n');
    out.append("M0 ; put in pen ");
    AppendInteger(out, pen.Number);
    out.append(" (").append(ColourName(pen.Colour)).append("), then resume\n");
    for (std::size_t path = 0; path < pen.PathCount(); ++path) {
      const std::size_t from = pen.PathStarts[path], to = pen.PathEnd(path);
      // An empty path has no point of its own: Points[from] would belong to the next path or lie
      // past the end.
      if (from == to) continue;
      out.append("G0 ").append(travelFeed);
      append(out, pen.Points[from]);
      out.append('\n').append(down).append('\n');
      for (std::size_t k = from + 1; k < to; ++k) {
        out.append("G1");
        // A feed rate stays in force until the next F, so the first G1 of each path must replace
        // the travel feed its G0 set.
        if (k == from + 1) out.append(' ').append(drawFeed);
        append(out, pen.Points[k]);
        out.append('\n');
      }
      out.append(up).append('\n');
    }
  }
  out.append("; end\n");
  return out;
}

}  // namespace vantrel
