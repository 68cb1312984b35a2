/*
 * Collects drawing calls in memory and writes them out as an SVG in millimetres. Boxes and circles
 * become lines, and lines are grouped by colour into layers, which are cut into paths of limited
 * length; filled boxes go to a separate list. Write puts the rectangles before the layers, so a
 * filled box lies under the lines even if it was drawn after them, and lines of different colours
 * stack by the first use of their colour.
 */
#include "render/svg_surface.h"

#include <QIODevice>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "io/colour_text.h"
#include "render/svg_document.h"

namespace vantrel {
namespace {

constexpr double kUnitsPerMm = 1000.0;
constexpr int kCircleSegments = 72;

// Rounds to whole thousandths of a millimetre, so 12.5 mm becomes 12500. The limit of 2.0e9 lies
// inside the 32-bit range, so the cast cannot overflow.
std::int32_t ToUnits(double mm) {
  // Far-off ends (never on the drawing) are held at a distance that still keeps the direction.
  const double v = std::clamp(mm * kUnitsPerMm, -2.0e9, 2.0e9);
  return static_cast<std::int32_t>(std::lround(v));
}

/** Appends thousandths of a millimetre as the shortest decimal: 12500 -> "12.5". */
void AppendNumber(QString& out, std::int32_t units) {
  // Filled from the end backwards. The longest text, such as -2147483.648, takes 12 characters.
  char buffer[16];
  char* end = buffer + sizeof buffer;
  char* p = end;
  // Widened to 64 bits so that negating the lowest 32-bit value does not overflow.
  std::int64_t v = units;
  const bool negative = v < 0;
  if (negative) v = -v;
  int fraction = static_cast<int>(v % 1000);
  v /= 1000;
  if (fraction != 0) {
    int digits = 3;
    // Drops trailing zeros but keeps count of the places left, so leading zeros survive: 12050 has
    // the fraction 50, which becomes 5 with two places and is written as .05.
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    for (int i = 0; i < digits; ++i) {
      *--p = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--p = '.';
  }
  // Runs at least once, so 500 gives 0.5 and zero gives 0.
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) *--p = '-';
  out.append(QLatin1StringView(p, end - p));
}


}  // namespace

SvgSurface::SvgSurface(double widthMm, double heightMm, double left, double top, double right, double bottom)
    : widthMm_(widthMm), heightMm_(heightMm), left_(left), top_(top), right_(right), bottom_(bottom) {}

// In order of first use, the order in which Write numbers its layers.
std::vector<Color> SvgSurface::LayerColors() const {
  std::vector<Color> colors;
  for (const Layer& layer : layers_) colors.push_back(layer.Colour);
  return colors;
}

void SvgSurface::DeviceClear(Color c) {
  rects_.clear();
  layers_.clear();
  // The index must go with the layers, or the next line would look up a layer that is gone.
  lastLayer_ = -1;
  lineCount_ = 0;
  rects_.push_back({0.0, 0.0, widthMm_, heightMm_, c});
}

// Consecutive lines of one colour skip the search through the layers. A change of colour starts a
// new path even in a layer that already exists, so a layer in use has at least one path start, and
// the length test below can rely on that.
void SvgSurface::DeviceLine(double x1, double y1, double x2, double y2, Color c) {
  if (lastLayer_ < 0 || layers_[static_cast<std::size_t>(lastLayer_)].Colour != c) {
    int found = -1;
    for (std::size_t i = 0; i < layers_.size(); ++i)
      if (layers_[i].Colour == c) found = static_cast<int>(i);
    if (found < 0) {
      layers_.push_back({c, {}, {}});
      found = static_cast<int>(layers_.size()) - 1;
    }
    lastLayer_ = found;
    Layer& layer = layers_[static_cast<std::size_t>(found)];
    layer.PathStarts.push_back(static_cast<std::uint32_t>(layer.Segments.size()));
  } else if (Layer& layer = layers_[static_cast<std::size_t>(lastLayer_)];
             layer.Segments.size() - layer.PathStarts.back() >= kSvgLinesPerPath) {
    layer.PathStarts.push_back(static_cast<std::uint32_t>(layer.Segments.size()));
  }
  // The shift by left_ and top_ happens here, so DeviceBox and DeviceCircle pass their coordinates
  // unshifted.
  layers_[static_cast<std::size_t>(lastLayer_)].Segments.push_back(
      {ToUnits(x1 + left_), ToUnits(y1 + top_), ToUnits(x2 + left_), ToUnits(y2 + top_)});
  ++lineCount_;
}

void SvgSurface::DeviceBox(double x1, double y1, double x2, double y2, Color c) {
  DeviceLine(x1, y1, x2, y1, c);
  DeviceLine(x2, y1, x2, y2, c);
  DeviceLine(x2, y2, x1, y2, c);
  DeviceLine(x1, y2, x1, y1, c);
}

void SvgSurface::DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) {
  // Corners may come in either order, while SVG allows no negative width or height: x from 30 to
  // 10 with left_ at 5 gives X 15 and W 20.
  rects_.push_back({std::min(x1, x2) + left_, std::min(y1, y2) + top_, std::abs(x2 - x1), std::abs(y2 - y1), c});
}

void SvgSurface::DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool, Color) {
  // Kept as an outline of short lines, so that a plotter draws it with the colour's pen.
  double px = cx + rx, py = cy;
  // Steps of 5 degrees, each line starting where the last one ended. The chords stray from a
  // circle by about 0.1 percent of its radius, or 0.01 mm at 10 mm.
  for (int i = 1; i <= kCircleSegments; ++i) {
    const double a = 2.0 * std::numbers::pi * i / kCircleSegments;
    const double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
    DeviceLine(px, py, x, y, c);
    px = x;
    py = y;
  }
}

bool SvgSurface::Write(QIODevice& device, const QString& title,
                       const std::function<bool(double)>& keepGoing) const {
  QXmlStreamWriter xml(&device);
  StartSvgDocument(xml, widthMm_, heightMm_, title);
  for (std::size_t i = 0; i < rects_.size(); ++i) {
    const Rect& r = rects_[i];
    xml.writeEmptyElement(QStringLiteral("rect"));
    // After DeviceClear the first rectangle is the one that covers the whole page.
    if (i == 0) xml.writeAttribute(QStringLiteral("id"), QStringLiteral("background"));
    xml.writeAttribute(QStringLiteral("x"), SvgMillimetres(r.X));
    xml.writeAttribute(QStringLiteral("y"), SvgMillimetres(r.Y));
    xml.writeAttribute(QStringLiteral("width"), SvgMillimetres(r.W));
    xml.writeAttribute(QStringLiteral("height"), SvgMillimetres(r.H));
    xml.writeAttribute(QStringLiteral("fill"), HexColour(r.Colour));
  }

  std::size_t written = 0;
  QString data;
  for (std::size_t l = 0; l < layers_.size(); ++l) {
    const Layer& layer = layers_[l];
    const QString colour = HexColour(layer.Colour);
    xml.writeStartElement(QStringLiteral("g"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("layer-%1").arg(l + 1));
    MarkInkscapeLayer(xml, QStringLiteral("%1 %2").arg(l + 1).arg(colour));
    xml.writeAttribute(QStringLiteral("fill"), QStringLiteral("none"));
    xml.writeAttribute(QStringLiteral("stroke"), colour);
    xml.writeAttribute(QStringLiteral("stroke-width"), SvgMillimetres(kStrokeMm));
    for (std::size_t p = 0; p < layer.PathStarts.size(); ++p) {
      const std::size_t from = layer.PathStarts[p];
      // A path ends where the next one starts, and the last at the end of the segments: starts 0
      // and 3 with five segments give 0 to 2 and 3 to 4.
      const std::size_t to = p + 1 < layer.PathStarts.size() ? layer.PathStarts[p + 1] : layer.Segments.size();
      data.clear();
      for (std::size_t s = from; s < to; ++s) {
        const Segment& seg = layer.Segments[s];
        // Each segment has its own move, so lines that do not touch can share one path.
        data.append(QLatin1Char('M'));
        AppendNumber(data, seg.X1);
        data.append(QLatin1Char(' '));
        AppendNumber(data, seg.Y1);
        data.append(QLatin1Char('L'));
        AppendNumber(data, seg.X2);
        data.append(QLatin1Char(' '));
        AppendNumber(data, seg.Y2);
      }
      xml.writeEmptyElement(QStringLiteral("path"));
      xml.writeAttribute(QStringLiteral("d"), data);
      written += to - from;
      // Asked once per path with the share of lines written. A stop here or an error below leaves
      // an unfinished document on the device.
      if (keepGoing && !keepGoing(lineCount_ ? static_cast<double>(written) / lineCount_ : 1.0))
        return false;
      if (xml.hasError()) return false;
    }
    xml.writeEndElement();
  }
  // Closes the svg element that StartSvgDocument opened.
  xml.writeEndElement();
  xml.writeEndDocument();
  return !xml.hasError();
}

}  // namespace vantrel
