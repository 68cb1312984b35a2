#pragma once
// Centring a window on its screen, worked out in twips as the program does for its
// dialogs, so that the result does not depend on where the main window stands.

class QScreen;
class QWidget;

namespace vantrel {

inline constexpr int kTwipsPerInch = 1440;

/** (screen − window) rounded to whole twips, halves to even, then halved toward zero. */
int CenterOffsetTwips(double screenTwips, double windowTwips);

/** Pixels to twips and back at a logical dpi; pixels are rounded to the nearest. */
double PixelsToTwips(double pixels, double dpi);
int TwipsToPixels(double twips, double dpi);

/** Moves the window so that it stands centred on its screen (its parent's, when it has one). */
void CenterForm(QWidget& window);

}  // namespace vantrel
