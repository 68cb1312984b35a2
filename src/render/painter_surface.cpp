/*
 * Draws each operation by fetching a painter from the subclass, setting the state the operation
 * depends on, drawing, and calling Done. An image surface opens its painter on demand and closes
 * it in Done, while a document surface keeps one painter throughout, so pens, brushes and hints
 * left by one operation are still there in the next. Operations therefore can't rely on a default
 * state.
 */
#include "render/painter_surface.h"

#include <QFontMetricsF>
#include <QPen>

namespace vantrel {

namespace {
QString ToQString(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

QPen PainterSurface::LinePen(Color c) const {
  QPen pen(ToQColor(c));
  pen.setWidth(0);  // cosmetic: one device pixel on every device
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

void PainterSurface::DeviceClear(Color c) {
  QPainter& p = Painter();
  p.fillRect(QRectF(0, 0, DeviceWidth(), DeviceHeight()), ToQColor(c));
  Done();
}

void PainterSurface::DeviceLine(double x1, double y1, double x2, double y2, Color c) {
  QPainter& p = Painter();
  p.setRenderHint(QPainter::Antialiasing, antialiased_);
  p.setPen(LinePen(c));
  p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  Done();
}

void PainterSurface::DeviceBox(double x1, double y1, double x2, double y2, Color c) {
  QPainter& p = Painter();
  // Boxes ignore the antialiasing setting, so their edges stay sharp; lines and circles set the
  // hint again for themselves.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(LinePen(c));
  // A document's painter may still hold the brush of an earlier filled circle, which would fill
  // this box.
  p.setBrush(Qt::NoBrush);
  // The corners may come in any order: (30,40) and (10,20) give the box from (10,20) to (30,40).
  p.drawRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized());
  Done();
}

void PainterSurface::DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) {
  QPainter& p = Painter();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized(), ToQColor(c));
  Done();
}

void PainterSurface::DeviceCircle(double cx, double cy, double rx, double ry, Color c,
                                  bool filled, Color fill) {
  QPainter& p = Painter();
  p.setRenderHint(QPainter::Antialiasing, antialiased_);
  p.setPen(LinePen(c));
  if (filled)
    p.setBrush(ToQColor(fill));
  else
    p.setBrush(Qt::NoBrush);
  p.drawEllipse(QPointF(cx, cy), rx, ry);
  Done();
}

void PainterSurface::DevicePrint(double x, double y, const std::string& text, Color c) {
  QPainter& p = Painter();
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(QFont(font_, Device()));
  p.setPen(ToQColor(c));
  const QFontMetricsF metrics(font_, Device());
  // y is the top of the text but drawText wants the baseline: with an ascent of 12, y = 100 draws
  // at 112.
  p.drawText(QPointF(x, y + metrics.ascent()), ToQString(text));
  Done();
}

void PainterSurface::DevicePrintSqueezed(double x, double y, const std::string& text, Color c,
                                         double squeeze) {
  if (squeeze >= 1.0) {
    DevicePrint(x, y, text, c);
    return;
  }
  QPainter& p = Painter();
  // Without the save and restore, a document's later drawing would stay shifted and narrowed.
  p.save();
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(QFont(font_, Device()));
  p.setPen(ToQColor(c));
  const QFontMetricsF metrics(font_, Device());
  // Narrowed about its left edge: the glyphs keep their height.
  p.translate(x, y + metrics.ascent());
  // The scale must follow the translation; the other way round, a squeeze of 0.5 would also move x
  // = 100 to 50.
  p.scale(squeeze, 1.0);
  p.drawText(QPointF(0, 0), ToQString(text));
  p.restore();
  Done();
}

double PainterSurface::DeviceTextWidth(const std::string& text) const {
  return QFontMetricsF(font_, Device()).horizontalAdvance(ToQString(text));
}

// The height belongs to the font, so even an empty text has a full line's height.
double PainterSurface::DeviceTextHeight(const std::string&) const {
  return QFontMetricsF(font_, Device()).height();
}

ImageSurface::ImageSurface(int logicalWidth, int logicalHeight, double devicePixelRatio,
                           double logicalDpiX, double logicalDpiY)
    : logicalWidth_(logicalWidth),
      logicalHeight_(logicalHeight),
      dpiX_(logicalDpiX),
      dpiY_(logicalDpiY) {
  // Resize reads the resolution, so dpiX_ and dpiY_ must be set before this call.
  Resize(logicalWidth, logicalHeight, devicePixelRatio);
}

void ImageSurface::Resize(int logicalWidth, int logicalHeight, double devicePixelRatio) {
  logicalWidth_ = std::max(1, logicalWidth);
  logicalHeight_ = std::max(1, logicalHeight);
  image_ = QImage(qRound(logicalWidth_ * devicePixelRatio), qRound(logicalHeight_ * devicePixelRatio),
                  QImage::Format_RGB32);
  image_.setDevicePixelRatio(devicePixelRatio);
  // Converts dots per inch to dots per metre, 96 becoming 3780; fonts sized in points depend on
  // it.
  image_.setDotsPerMeterX(qRound(dpiX_ / 0.0254));
  image_.setDotsPerMeterY(qRound(dpiY_ / 0.0254));
  // A new QImage holds uninitialised pixels, and the old drawing is gone, so the caller has to
  // draw again.
  image_.fill(ToQColor(BackColor()));
}

QPainter& ImageSurface::Painter() {
  if (!painter_.isActive()) painter_.begin(&image_);
  return painter_;
}

void ImageSurface::Done() {
  // The widget repaints from the image between operations, so no painter stays open.
  if (painter_.isActive()) painter_.end();
}

DocumentSurface::DocumentSurface(QPainter& painter, double widthPx, double heightPx, double dpiX,
                                 double dpiY)
    : painter_(painter), width_(widthPx), height_(heightPx), dpiX_(dpiX), dpiY_(dpiY) {}

// A second call returns false, since the painter is no longer active.
bool DocumentSurface::EndDoc() { return painter_.isActive() ? painter_.end() : false; }

}  // namespace vantrel
