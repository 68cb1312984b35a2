#pragma once
// What every SVG we write starts with, and its Inkscape layers: the pattern's
// export, the plotter's SVG and the template's hole sheet read alike in an editor.

#include <QString>

class QXmlStreamWriter;

namespace vantrel {

/** A length in mm as the SVG files write it: up to ten significant digits. */
QString SvgMillimetres(double mm);

/** The document, its `svg` element of widthMm x heightMm (user units are mm from the top-left) and its title. */
void StartSvgDocument(QXmlStreamWriter& xml, double widthMm, double heightMm, const QString& title);

/** Makes the group just started an Inkscape layer named `label`, shown, hidden or locked on its own. */
void MarkInkscapeLayer(QXmlStreamWriter& xml, const QString& label);

}  // namespace vantrel
