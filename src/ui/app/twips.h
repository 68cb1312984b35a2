#pragma once
// Window measures are given in twips, 1/1440 inch; the screen's logical DPI turns
// them into pixels.

#include <QRect>
#include <QtMath>

namespace vantrel {

constexpr double kTwipsPerInch = 1440.0;

/** Pixels for a measure in twips at `dpi` logical pixels per inch. */
inline int TwipsToPixels(double twips, double dpi) { return qRound(twips * dpi / kTwipsPerInch); }
/** Twips for a measure in logical pixels at `dpi`. */
inline double PixelsToTwips(double pixels, double dpi) { return pixels * kTwipsPerInch / dpi; }

/** A rectangle given in twips (left, top, width, height), in pixels. */
inline QRect TwipsRect(double left, double top, double width, double height, double dpi) {
  return QRect(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi), TwipsToPixels(width, dpi),
               TwipsToPixels(height, dpi));
}

}  // namespace vantrel
