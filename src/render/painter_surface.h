#pragma once
// Surfaces over QPainter: the backing image of the pictures, a printer page, an
// SVG or PDF file. They all draw the same calls; only the device differs.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "model/surface.h"

namespace vantrel {

/** Converts a 0x00BBGGRR colour to Qt's. */
inline QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
/** Converts Qt's colour to 0x00BBGGRR. */
inline Color FromQColor(const QColor& c) { return MakeColor(c.red(), c.green(), c.blue()); }

/** Draws through a painter that the subclass provides for each operation. */
class PainterSurface : public Surface {
 public:
  void SetFont(const QFont& font) { font_ = font; }
  const QFont& Font() const { return font_; }
  void SetAntialiased(bool on) { antialiased_ = on; }

 protected:
  /** A painter that is active on the device. */
  virtual QPainter& Painter() = 0;
  /** Called after each operation; a per-operation painter ends here. */
  virtual void Done() {}
  /** The paint device, for font metrics. */
  virtual QPaintDevice* Device() const = 0;

  void DeviceClear(Color c) override;
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool filled,
                    Color fill) override;
  void DevicePrint(double x, double y, const std::string& text, Color c) override;
  double DeviceTextWidth(const std::string& text) const override;
  double DeviceTextHeight(const std::string& text) const override;
  void DevicePrintSqueezed(double x, double y, const std::string& text, Color c, double squeeze) override;

 private:
  QPen LinePen(Color c) const;
  QFont font_;
  bool antialiased_ = true;
};

/**
 * A surface over an image that persists its drawing: the picture boxes of the main
 * window repaint from it. Sizes are logical pixels; the image carries the screen's
 * device pixel ratio so that lines stay crisp on high-DPI screens.
 */
class ImageSurface : public PainterSurface {
 public:
  ImageSurface(int logicalWidth, int logicalHeight, double devicePixelRatio, double logicalDpiX,
               double logicalDpiY);
  /** Gives the image a new size, painted in BackColor. */
  void Resize(int logicalWidth, int logicalHeight, double devicePixelRatio);
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }

  double WidthTwips() const override { return logicalWidth_ * 1440.0 / dpiX_; }
  double HeightTwips() const override { return logicalHeight_ * 1440.0 / dpiY_; }
  double DeviceWidth() const override { return logicalWidth_; }
  double DeviceHeight() const override { return logicalHeight_; }

 protected:
  QPainter& Painter() override;
  void Done() override;
  QPaintDevice* Device() const override { return const_cast<QImage*>(&image_); }

 private:
  QImage image_;
  QPainter painter_;
  int logicalWidth_;
  int logicalHeight_;
  double dpiX_;
  double dpiY_;
};

/**
 * A surface over a painter that stays active for a whole document: a printer
 * page, a PDF or an SVG file. `widthPx` x `heightPx` is the drawable in the
 * painter's coordinates, `dpiX`/`dpiY` its resolution.
 */
class DocumentSurface : public PainterSurface {
 public:
  DocumentSurface(QPainter& painter, double widthPx, double heightPx, double dpiX, double dpiY);
  double WidthTwips() const override { return width_ * 1440.0 / dpiX_; }
  double HeightTwips() const override { return height_ * 1440.0 / dpiY_; }
  double DeviceWidth() const override { return width_; }
  double DeviceHeight() const override { return height_; }
  /** Ends the painter, which hands the document over; false when the device failed. */
  bool EndDoc() override;

 protected:
  QPainter& Painter() override { return painter_; }
  QPaintDevice* Device() const override { return painter_.device(); }

 private:
  QPainter& painter_;
  double width_, height_, dpiX_, dpiY_;
};

}  // namespace vantrel
