/*
 * Streams an ordered plot to a device as SVG, with one group for each pen and one polyline for
 * each path that has points. The pen's look is set once on its group and inherited by the
 * polylines. Points go out as the plan has them, without a flip.
 */
#include "render/plotter/plotter_svg_writer.h"

#include <QIODevice>
#include <QXmlStreamWriter>

#include "render/plotter/plot_numbers.h"
#include "io/colour_text.h"
#include "render/svg_document.h"

namespace vantrel {

QString PenLabel(int number, Color colour) { return QStringLiteral("%1 %2").arg(number).arg(HexColour(colour)); }

bool WritePlotterSvg(const PlotPlan& plan, double penWidthMm, const QString& title, QIODevice& device) {
  QXmlStreamWriter xml(&device);
  StartSvgDocument(xml, plan.WidthMm, plan.HeightMm, title);
  QByteArray data;
  for (const PlotPen& pen : plan.Pens) {
    xml.writeStartElement(QStringLiteral("g"));
    // Attributes can be added only until the group's first child is written, so they all come
    // before the path loop.
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("pen-%1").arg(pen.Number));
    MarkInkscapeLayer(xml, PenLabel(pen.Number, pen.Colour));
    // SVG fills a polyline by default, which would paint over the area it encloses.
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), HexColour(pen.Colour));
    xml.writeAttribute(QStringLiteral("stroke-width"), SvgMillimetres(penWidthMm));
    xml.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
    xml.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
    for (std::size_t path = 0; path < pen.PathCount(); ++path) {
      const std::size_t from = pen.PathStarts[path], to = pen.PathEnd(path);
      if (from == to) continue;
      data.clear();
      for (std::size_t i = from; i < to; ++i) {
        if (i > from) data.append(' ');
        // Thousandths become millimetres here: the point (12500, 30000) is written "12.5,30".
        AppendThousandths(data, pen.Points[i].X);
        data.append(',');
        AppendThousandths(data, pen.Points[i].Y);
      }
      xml.writeEmptyElement(QStringLiteral("polyline"));
      xml.writeAttribute(QStringLiteral("points"), QString::fromLatin1(data));
    }
    xml.writeEndElement();
    // Looked at after each pen, so a failed device ends the work early.
    if (xml.hasError()) return false;
  }
  xml.writeEndElement();
  xml.writeEndDocument();
  return !xml.hasError();
}

}  // namespace vantrel
