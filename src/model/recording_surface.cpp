/*
 * Appends one record per drawing call instead of painting pixels. The drawing calls build on
 * MakeOp for the shared fields, then circles and text add their own. Text is measured from a fixed
 * character size, so no font is involved.
 */
#include "model/recording_surface.h"

namespace vantrel {

RecordingSurface::RecordingSurface(double widthPx, double heightPx, double pixelsPerInch,
                                   double charWidthPx, double charHeightPx)
    : width_(widthPx),
      height_(heightPx),
      ppi_(pixelsPerInch),
      charWidth_(charWidthPx),
      charHeight_(charHeightPx) {}

RecordingSurface::Op RecordingSurface::MakeOp(Kind kind, double x1, double y1, double x2,
                                              double y2, Color c) const {
  Op op{};
  op.kind = kind;
  op.color = c;
  op.dx1 = x1;
  op.dy1 = y1;
  op.dx2 = x2;
  op.dy2 = y2;
  // Converted now because a later change of user system must not alter what was recorded.
  op.x1 = FromDeviceX(x1);
  op.y1 = FromDeviceY(y1);
  op.x2 = FromDeviceX(x2);
  op.y2 = FromDeviceY(y2);
  return op;
}

// Returns copies, which stay valid after a Reset.
std::vector<RecordingSurface::Op> RecordingSurface::Lines() const {
  std::vector<Op> lines;
  for (const Op& op : ops_)
    if (op.kind == Kind::Line) lines.push_back(op);
  return lines;
}

// Earlier records stay in the list; only Reset drops them.
void RecordingSurface::DeviceClear(Color c) { ops_.push_back(MakeOp(Kind::Clear, 0, 0, 0, 0, c)); }

void RecordingSurface::DeviceLine(double x1, double y1, double x2, double y2, Color c) {
  ops_.push_back(MakeOp(Kind::Line, x1, y1, x2, y2, c));
}

void RecordingSurface::DeviceBox(double x1, double y1, double x2, double y2, Color c) {
  ops_.push_back(MakeOp(Kind::Box, x1, y1, x2, y2, c));
}

void RecordingSurface::DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) {
  ops_.push_back(MakeOp(Kind::FilledBox, x1, y1, x2, y2, c));
}

void RecordingSurface::DeviceCircle(double cx, double cy, double rx, double ry, Color c,
                                    bool filled, Color fill) {
  // The second point is centre plus radii: centre (50, 40) with radii 10 and 5 stores (60, 45), so
  // subtracting the centre gives the radii back.
  Op op = MakeOp(Kind::Circle, cx, cy, cx + rx, cy + ry, c);
  op.filled = filled;
  op.fillColor = fill;
  ops_.push_back(op);
}

void RecordingSurface::DevicePrint(double x, double y, const std::string& text, Color c) {
  Op op = MakeOp(Kind::Text, x, y, x, y, c);
  op.text = text;
  ops_.push_back(op);
}

void RecordingSurface::DevicePrintSqueezed(double x, double y, const std::string& text, Color c,
                                           double squeeze) {
  DevicePrint(x, y, text, c);
  // Relies on DevicePrint having just appended this text's record as the last one.
  ops_.back().squeeze = squeeze;
}

double RecordingSurface::DeviceTextWidth(const std::string& text) const {
  // Counts bytes, not characters: "abc" at 6 pixels gives 18, while a multi-byte UTF-8 character
  // counts more than once.
  return charWidth_ * static_cast<double>(text.size());
}

double RecordingSurface::DeviceTextHeight(const std::string&) const { return charHeight_; }

}  // namespace vantrel
