#pragma once
// The drawing target that every picture of the program goes through: the design
// area, the palette, the pattern picker, the full-screen display and the printer
// page. Coordinates are user units: (ScaleLeft, ScaleTop) is the top-left corner of
// the drawable inside, (ScaleLeft + ScaleWidth, ScaleTop + ScaleHeight) its
// bottom-right corner. Subclasses draw in device pixels; this base maps for them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

/** A colour laid out as 0x00BBGGRR. */
using Color = std::uint32_t;

constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

/** Red, green and blue parts of a 0x00BBGGRR colour. */
constexpr int RedOf(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr Color MakeColor(int r, int g, int b) {
  return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

/** One position in element or user units. */
struct Point {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class FillStyle { Solid = 0, Transparent = 1 };

class Surface {
 public:
  virtual ~Surface() = default;

  // --- user coordinate system -------------------------------------------------
  float ScaleLeft() const { return scaleLeft_; }
  float ScaleTop() const { return scaleTop_; }
  float ScaleWidth() const { return scaleWidth_; }
  float ScaleHeight() const { return scaleHeight_; }
  void SetScaleLeft(float v) { scaleLeft_ = v; }
  void SetScaleTop(float v) { scaleTop_ = v; }
  void SetScaleWidth(float v) { scaleWidth_ = v; }
  void SetScaleHeight(float v) { scaleHeight_ = v; }
  /** Sets all four at once: left, top, width, height. */
  void SetScale(float left, float top, float width, float height) {
    scaleLeft_ = left;
    scaleTop_ = top;
    scaleWidth_ = width;
    scaleHeight_ = height;
  }
  /** Resets the user system to twips with the origin at the top-left corner. */
  void SetScaleModeTwips() {
    SetScale(0.0f, 0.0f, static_cast<float>(WidthTwips()), static_cast<float>(HeightTwips()));
  }

  /** Inside size of the drawable, in twips (1/1440 inch). */
  virtual double WidthTwips() const = 0;
  virtual double HeightTwips() const = 0;
  /** Inside size of the drawable, in device pixels. */
  virtual double DeviceWidth() const = 0;
  virtual double DeviceHeight() const = 0;

  // --- colours and fill --------------------------------------------------------
  Color BackColor() const { return backColor_; }
  Color ForeColor() const { return foreColor_; }
  vantrel::FillStyle FillStyle() const { return fillStyle_; }
  Color FillColor() const { return fillColor_; }
  void SetBackColor(Color c) { backColor_ = c; }
  void SetForeColor(Color c) { foreColor_ = c; }
  void SetFillStyle(vantrel::FillStyle s) { fillStyle_ = s; }
  void SetFillColor(Color c) { fillColor_ = c; }

  // --- text position -------------------------------------------------------------
  float CurrentX() const { return currentX_; }
  float CurrentY() const { return currentY_; }
  void SetCurrentX(float v) { currentX_ = v; }
  void SetCurrentY(float v) { currentY_ = v; }

  // --- drawing ----------------------------------------------------------------------
  /** Paints the whole surface in BackColor and puts the text position at 0, 0. */
  void Cls() {
    DeviceClear(backColor_);
    currentX_ = 0.0f;
    currentY_ = 0.0f;
  }
  /** A straight line from (x1, y1) to (x2, y2), one device pixel wide. */
  void Line(float x1, float y1, float x2, float y2, Color c) {
    DeviceLine(ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2), c);
  }
  /** The most lines that LineBatch takes at once. */
  static constexpr std::size_t kLineBatch = 64;
  /**
   * `count` lines (at most kLineBatch) in one colour, line i from (ends[4i],
   * ends[4i + 1]) to (ends[4i + 2], ends[4i + 3]): the same as Line for each in
   * turn, with the device size looked up once for them all.
   */
  void LineBatch(const float* ends, std::size_t count, Color c) {
    if (count > kLineBatch) count = kLineBatch;
    const double width = DeviceWidth(), height = DeviceHeight();
    for (const float* e = ends; e != ends + 4 * count; e += 4)
      DeviceLine(Map(e[0], scaleLeft_, width, scaleWidth_), Map(e[1], scaleTop_, height, scaleHeight_),
                 Map(e[2], scaleLeft_, width, scaleWidth_), Map(e[3], scaleTop_, height, scaleHeight_), c);
  }
  /** The outline of the rectangle with (x1, y1) and (x2, y2) as opposite corners. */
  void Box(float x1, float y1, float x2, float y2, Color c) {
    DeviceBox(ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2), c);
  }
  /** That rectangle painted solid. */
  void FilledBox(float x1, float y1, float x2, float y2, Color c) {
    DeviceFilledBox(ToDeviceX(x1), ToDeviceY(y1), ToDeviceX(x2), ToDeviceY(y2), c);
  }
  /** A circle of radius r in horizontal user units, inside painted by FillStyle. */
  void Circle(float x, float y, float r, Color c) {
    // The radius counts in horizontal units and the circle stays round on the device.
    const double rx = static_cast<double>(r) * DeviceWidth() / scaleWidth_;
    const double ry = rx;
    const bool filled = fillStyle_ == vantrel::FillStyle::Solid;
    DeviceCircle(ToDeviceX(x), ToDeviceY(y), rx, ry, c, filled, fillColor_);
    currentX_ = x;
    currentY_ = y;
  }
  /** Draws text in ForeColor with its top-left corner at the text position. */
  void Print(const std::string& text) {
    DevicePrint(ToDeviceX(currentX_), ToDeviceY(currentY_), text, foreColor_);
  }
  /**
   * Draws text like Print, narrowed to `maxWidth` user units when it is wider;
   * the height stays.
   */
  void PrintFitted(const std::string& text, float maxWidth) {
    const float width = TextWidth(text);
    const double squeeze = width > maxWidth && width > 0.0f ? maxWidth / width : 1.0;
    DevicePrintSqueezed(ToDeviceX(currentX_), ToDeviceY(currentY_), text, foreColor_, squeeze);
  }
  /** Width and height of a text in the surface's font, in user units. */
  float TextWidth(const std::string& text) const {
    return static_cast<float>(DeviceTextWidth(text) * scaleWidth_ / DeviceWidth());
  }
  float TextHeight(const std::string& text) const {
    return static_cast<float>(DeviceTextHeight(text) * scaleHeight_ / DeviceHeight());
  }
  /** Printer only: ends the document and hands it to the printer. */
  virtual bool EndDoc() { return true; }
  /**
   * Drawing code says so before each family of lines (an area's fill, a circle
   * step): a plotter draws a family as one zigzag, whatever came before it.
   */
  virtual void BeginFamily() {}

  /** Device x of a user x: left edge 0, right edge DeviceWidth(). */
  double ToDeviceX(float x) const { return Map(x, scaleLeft_, DeviceWidth(), scaleWidth_); }
  double ToDeviceY(float y) const { return Map(y, scaleTop_, DeviceHeight(), scaleHeight_); }
  /** User coordinates of a device position (for mouse positions). */
  float FromDeviceX(double px) const {
    return static_cast<float>(scaleLeft_ + px * scaleWidth_ / DeviceWidth());
  }
  float FromDeviceY(double py) const {
    return static_cast<float>(scaleTop_ + py * scaleHeight_ / DeviceHeight());
  }

 protected:
  // Device operations, in device pixels (0, 0 at the top-left corner).
  virtual void DeviceClear(Color c) = 0;
  virtual void DeviceLine(double x1, double y1, double x2, double y2, Color c) = 0;
  virtual void DeviceBox(double x1, double y1, double x2, double y2, Color c) = 0;
  virtual void DeviceFilledBox(double x1, double y1, double x2, double y2, Color c) = 0;
  virtual void DeviceCircle(double cx, double cy, double rx, double ry, Color c, bool filled,
                            Color fill) = 0;
  virtual void DevicePrint(double x, double y, const std::string& text, Color c) = 0;
  virtual double DeviceTextWidth(const std::string& text) const = 0;
  virtual double DeviceTextHeight(const std::string& text) const = 0;
  /** Text whose width is `squeeze` (0 to 1) times its natural width; devices that cannot narrow print it whole. */
  virtual void DevicePrintSqueezed(double x, double y, const std::string& text, Color c, double squeeze) {
    (void)squeeze;
    DevicePrint(x, y, text, c);
  }

 private:
  /** A user position on one axis to device pixels: the one rule of Line, LineBatch and ToDevice. */
  static double Map(float v, float origin, double deviceSize, float scaleSize) {
    return (static_cast<double>(v) - origin) * deviceSize / scaleSize;
  }

  float scaleLeft_ = 0.0f;
  float scaleTop_ = 0.0f;
  float scaleWidth_ = 1.0f;
  float scaleHeight_ = 1.0f;
  Color backColor_ = kWhite;
  Color foreColor_ = kBlack;
  vantrel::FillStyle fillStyle_ = vantrel::FillStyle::Transparent;
  Color fillColor_ = kBlack;
  float currentX_ = 0.0f;
  float currentY_ = 0.0f;
};

}  // namespace vantrel
