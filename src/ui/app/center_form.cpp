/*
 * Places a window in the middle of its screen. Pixel sizes are turned into twips with the screen's
 * own logical DPI, the offset is worked out there, and the result goes back to pixels for the
 * move.
 */
#include "ui/app/center_form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace vantrel {

int CenterOffsetTwips(double screenTwips, double windowTwips) {
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  const auto whole = static_cast<long long>(std::nearbyint(screenTwips - windowTwips));
  // A difference of 101 gives 50 and one of -101 gives -50, so a window larger than the screen
  // gets a negative offset.
  return static_cast<int>(whole / 2);  // integer division drops the remainder toward zero
}

void CenterForm(QWidget& window) {
  QScreen* screen = nullptr;
  if (QWidget* parent = window.parentWidget()) screen = parent->window()->screen();
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const QRect frame = window.frameGeometry();
  const double dpiX = screen->logicalDotsPerInchX();
  const double dpiY = screen->logicalDotsPerInchY();
  const int leftTwips = CenterOffsetTwips(PixelsToTwips(area.width(), dpiX), PixelsToTwips(frame.width(), dpiX));
  const int topTwips = CenterOffsetTwips(PixelsToTwips(area.height(), dpiY), PixelsToTwips(frame.height(), dpiY));
  window.move(area.left() + TwipsToPixels(leftTwips, dpiX), area.top() + TwipsToPixels(topTwips, dpiY));
}

}  // namespace vantrel
