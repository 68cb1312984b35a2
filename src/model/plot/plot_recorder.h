#pragma once
// A surface that takes the lines of a drawing for a plotter: its device is the
// part of a sheet inside the margins, in millimetres, and every line is kept in
// sheet micrometres, by colour, with the families the drawing code announces.

#include "model/line_surface.h"
#include "model/plot/plot_drawing.h"

namespace vantrel {

/** Margins of a sheet in millimetres. */
struct SheetMargins {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;
};

class PlotRecorder : public LineSurface {
 public:
  /** A sheet of `widthMm` x `heightMm`; the drawing fills it inside `margins`. */
  PlotRecorder(double widthMm, double heightMm, SheetMargins margins);

  double WidthTwips() const override { return DeviceWidth() * 1440.0 / 25.4; }
  double HeightTwips() const override { return DeviceHeight() * 1440.0 / 25.4; }
  double DeviceWidth() const override { return width_ - margins_.Left - margins_.Right; }
  double DeviceHeight() const override { return height_ - margins_.Top - margins_.Bottom; }
  void BeginFamily() override { newFamily_ = true; }

  const PlotDrawing& Drawing() const { return drawing_; }
  PlotDrawing TakeDrawing() { return std::move(drawing_); }

 protected:
  void DeviceLine(double x1, double y1, double x2, double y2, Color c) override;

 private:
  PlotPoint ToPlot(double x, double y) const;

  double width_, height_;
  SheetMargins margins_;
  PlotDrawing drawing_;
  int lastLayer_ = -1;
  bool newFamily_ = true;
};

}  // namespace vantrel
