/*
 * Writes the opening of an SVG document and the attributes that make a group an Inkscape layer.
 * StartSvgDocument leaves the svg element open, so the caller adds the content and then closes the
 * element and the document.
 */
#include "render/svg_document.h"

#include <QXmlStreamWriter>

namespace vantrel {
namespace {

QString InkscapeNamespace() { return QStringLiteral("http://www.inkscape.org/namespaces/inkscape"); }

}  // namespace

QString SvgMillimetres(double mm) { return QString::number(mm, 'g', 10); }

void StartSvgDocument(QXmlStreamWriter& xml, double widthMm, double heightMm, const QString& title) {
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
  // Both namespaces are given before the first element, so the writer declares them on svg and
  // later attributes can use the prefix.
  xml.writeNamespace(InkscapeNamespace(), QStringLiteral("inkscape"));
  xml.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
  xml.writeStartElement(QStringLiteral("svg"));
  xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
  xml.writeAttribute(QStringLiteral("width"), SvgMillimetres(widthMm) + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("height"), SvgMillimetres(heightMm) + QStringLiteral("mm"));
  xml.writeAttribute(QStringLiteral("viewBox"),
                     QStringLiteral("0 0 %1 %2").arg(SvgMillimetres(widthMm), SvgMillimetres(heightMm)));
  xml.writeTextElement(QStringLiteral("title"), title);
}

// Call it straight after the group's start element, because attributes cannot follow child
// content.
void MarkInkscapeLayer(QXmlStreamWriter& xml, const QString& label) {
  xml.writeAttribute(InkscapeNamespace(), QStringLiteral("groupmode"), QStringLiteral("layer"));
  xml.writeAttribute(InkscapeNamespace(), QStringLiteral("label"), label);
}

}  // namespace vantrel
