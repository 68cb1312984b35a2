#pragma once
// A surface whose device is a drawing in millimetres, written out as SVG: every
// line a vector, the lines of each colour in one layer (for a pen plotter, one pen
// per layer), the layers in the order their colours first appear and each
// layer's lines in drawing order. Filled boxes become rectangles beneath the
// layers (the background); text is not kept.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/surface.h"

class QIODevice;

namespace vantrel {

/**
 * Lines in one SVG path at most: Qt's SVG reader takes a path of more than 32,767
 * parts (each line is a move and a line) for a corrupt file and keeps only its
 * start, so longer runs of one colour go in several paths.
 */
constexpr std::size_t kSvgLinesPerPath = 10000;

class SvgSurface : public Surface {
 public:
  /** A drawing of `widthMm` x `heightMm`, drawn on inside the margins (in mm) given. */
  SvgSurface(double widthMm, double heightMm, double left = 0.0, double top = 0.0, double right = 0.0,
             double bottom = 0.0);

  double WidthTwips() const override { return DeviceWidth() * 1440.0 / 25.4; }
  double HeightTwips() const override { return DeviceHeight() * 1440.0 / 25.4; }
  double DeviceWidth() const override { return widthMm_ - left_ - right_; }
  double DeviceHeight() const override { return heightMm_ - top_ - bottom_; }

  /** Lines drawn since the last Cls. */
  std::size_t LineCount() const { return lineCount_; }
  /** Colours of the layers, in their order. */
  std::vector<Color> LayerColors() const;

  /**
   * Writes the document; `keepGoing`, when given, is asked now and then and
   * stops the writing (returning false) when it answers false. False also when
   * the device fails.
   */
  bool Write(QIODevice& device, const QString& title,
             const std::function<bool(double done)>& keepGoing = {}) const;

  /** The line width, in millimetres. */
  static constexpr double kStrokeMm = 0.1;

 protected:
  void DeviceClear(Color c) override;
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) override;
  void DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool filled,
                    Color fill) override;
  void DevicePrint(double, double, const std::string&, Color) override {}
  double DeviceTextWidth(const std::string&) const override { return 0.0; }
  double DeviceTextHeight(const std::string&) const override { return 0.0; }

 private:
  // Positions in thousandths of a millimetre.
  struct Segment {
    std::int32_t X1, Y1, X2, Y2;
  };
  struct Layer {
    Color Colour;
    std::vector<Segment> Segments;
    // Where a new path begins: the first segment after a line of another colour.
    std::vector<std::uint32_t> PathStarts;
  };
  struct Rect {
    double X, Y, W, H;
    Color Colour;
  };

  double widthMm_;
  double heightMm_;
  double left_, top_, right_, bottom_;
  std::vector<Rect> rects_;
  std::vector<Layer> layers_;
  int lastLayer_ = -1;
  std::size_t lineCount_ = 0;
};

}  // namespace vantrel
