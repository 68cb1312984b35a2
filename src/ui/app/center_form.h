#pragma once
// Centring a window on its screen, worked out in twips as the program does for its
// dialogs, so that the result does not depend on where the main window stands.

#include "ui/app/twips.h"

class QWidget;

namespace vantrel {

/** (screen − window) rounded to whole twips, halves to even, then halved toward zero. */
int CenterOffsetTwips(double screenTwips, double windowTwips);

/** Moves the window so that it stands centred on its screen (its parent's, when it has one). */
void CenterForm(QWidget& window);

}  // namespace vantrel
