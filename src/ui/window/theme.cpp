/*
 * Sets the window's background from the application's palette, does so again when that palette
 * changes, and computes contrast between colours. An event filter on the application object links
 * the first two: it recolours the window before it runs the callback, so the callback finds the
 * new colours in place.
 */
#include "ui/window/theme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cmath>

namespace vantrel {

namespace {
// Undoes the sRGB curve for each channel, then weighs them; the weights add up to 1, so black
// gives 0 and white 1.
double Luminance(const QColor& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
}  // namespace

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::WindowText).lightness() > palette.color(QPalette::Window).lightness();
}

void ApplyWindowTheme(QWidget& window) {
  // Judged by the application's palette, since the window's own may still hold the grey from an
  // earlier call.
  const QPalette system = QApplication::palette();
  QPalette p = window.palette();
  if (IsDarkPalette(system))
    p.setColor(QPalette::Window, system.color(QPalette::Window));
  else
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  window.setPalette(p);
}

namespace {
class PaletteFollower : public QObject {
 public:
  PaletteFollower(QWidget& window, std::function<void()> changed)
      : QObject(&window), window_(window), changed_(std::move(changed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt tells the application object; widgets hear only of their own palette.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
      ApplyWindowTheme(window_);
      if (changed_) changed_();
    }
    // False lets the event travel on to the application and other filters.
    return false;
  }

 private:
  QWidget& window_;
  std::function<void()> changed_;
};
}  // namespace

void FollowPaletteChanges(QWidget& window, std::function<void()> changed) {
  // The window is the filter's parent, so the filter goes with it and never outlives window_.
  qApp->installEventFilter(new PaletteFollower(window, std::move(changed)));
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The 0.05 keeps the divisor above zero: white and black give 1.05 / 0.05 = 21, equal colours 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace vantrel
