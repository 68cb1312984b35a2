/*
 * Reads the window's last corner as text, turns it into numbers and picks a start position that
 * can be seen, then writes the corner back. The caller reads both texts from PositionStore, passes
 * them through ReadStoredTwips, centres or restores with StartPosition and finally nudges the
 * result with KeepBarsOnScreen. The two placing functions keep no state and work wholly in twips.
 */
#include "ui/app/settings.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
const QString kApplication = QStringLiteral("Vantrel");
const QString kTopKey = QStringLiteral("StartUp/Top");
const QString kLeftKey = QStringLiteral("StartUp/Left");

// An absent key gives nullopt and so differs from a key holding empty text.
std::optional<QString> Read(const QString& key) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  const QVariant v = settings.value(key);
  if (!v.isValid()) return std::nullopt;
  return v.toString();
}
}  // namespace

float ReadStoredTwips(const std::optional<QString>& text) {
  if (!text) return -1.0f;
  bool ok = false;
  const float v = text->trimmed().toFloat(&ok);
  // toFloat also accepts words such as "inf" and "nan", which no later comparison could place on a
  // screen.
  if (!ok || !std::isfinite(v)) return -1.0f;
  return v;
}

QPointF StartPosition(float storedTop, float storedLeft, const QSizeF& screenTwips,
                      const QSizeF& windowTwips, const QList<QRectF>& screensTwips) {
  // A window 7200 wide on a screen 28800 wide starts at (28800 - 7200) / 2 = 10800.
  const double centredTop = (screenTwips.height() - windowTwips.height()) / 2.0;
  const double centredLeft = (screenTwips.width() - windowTwips.width()) / 2.0;
  double top = storedTop < 0 ? centredTop : storedTop;
  double left = storedLeft < 0 ? centredLeft : storedLeft;
  const QRectF window(left, top, windowTwips.width(), windowTwips.height());
  bool visible = false;
  for (const QRectF& screen : screensTwips) visible = visible || screen.intersects(window);
  if (!visible) {
    // A position from a screen that is gone would hide the window for good.
    top = centredTop;
    left = centredLeft;
  }
  return QPointF(left, top);
}

QPointF KeepBarsOnScreen(QPointF positionTwips, const QSizeF& windowTwips,
                         const QList<QRectF>& screensTwips, double barsTwips,
                         double barsWidthTwips) {
  if (screensTwips.isEmpty()) return positionTwips;
  const QRectF window(positionTwips, windowTwips);
  QRectF screen = screensTwips.front();
  // Starting below zero lets the first screen win even with no overlap; the strict comparison
  // keeps the earlier screen on a tie.
  double most = -1.0;
  for (const QRectF& s : screensTwips) {
    const QRectF shared = s.intersected(window);
    const double area = shared.isEmpty() ? 0.0 : shared.width() * shared.height();
    if (area > most) {
      most = area;
      screen = s;
    }
  }
  // The left end of the bars on the screen, and as much of their width as fits.
  const double reach = std::min({barsWidthTwips, windowTwips.width(), screen.width()});
  // std::clamp needs its bounds in order, so max covers a screen too small and the left edge wins.
  const double left = std::clamp(positionTwips.x(), screen.left(),
                                 std::max(screen.left(), screen.right() - reach));
  const double top = std::clamp(positionTwips.y(), screen.top(),
                                std::max(screen.top(), screen.bottom() - barsTwips));
  return QPointF(left, top);
}

PositionStore::PositionStore() = default;

std::optional<QString> PositionStore::Top() const { return Read(kTopKey); }
std::optional<QString> PositionStore::Left() const { return Read(kLeftKey); }

bool PositionStore::Save(float topTwips, float leftTwips) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  // Nine significant digits bring a float back unchanged.
  settings.setValue(kTopKey, QString::number(static_cast<double>(topTwips), 'g', 9));
  settings.setValue(kLeftKey, QString::number(static_cast<double>(leftTwips), 'g', 9));
  // sync writes at once, so that status() can report a failed write.
  settings.sync();
  return settings.status() == QSettings::NoError && settings.isWritable();
}

}  // namespace vantrel
