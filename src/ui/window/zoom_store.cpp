/*
 * Reads and writes the zoom factor and the maximised flag as text in a per-user INI file, opening
 * the settings anew for each call and checking what it reads before handing it on.
 */
#include "ui/window/zoom_store.h"

#include <QSettings>
#include <cmath>

namespace vantrel {

namespace {
QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
}
const QString kZoomKey = QStringLiteral("StartUp/Zoom");
const QString kMaximizedKey = QStringLiteral("StartUp/Maximized");
}  // namespace

std::optional<double> ZoomStore::Factor() const {
  const QVariant v = Store().value(kZoomKey);
  if (!v.isValid()) return std::nullopt;
  bool ok = false;
  const double f = v.toString().trimmed().toDouble(&ok);
  // A hand-edited or damaged value falls back to the classic size.
  if (!ok || !std::isfinite(f) || f < kMinZoom || f > kMaxZoom) return std::nullopt;
  return f;
}

bool ZoomStore::Maximized() const {
  // A missing key reads as an empty string and so counts as not maximised.
  return Store().value(kMaximizedKey).toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

bool ZoomStore::Save(double factor, bool maximized) {
  QSettings s = Store();
  s.setValue(kZoomKey, QString::number(factor, 'g', 6));
  s.setValue(kMaximizedKey, maximized ? QStringLiteral("true") : QStringLiteral("false"));
  // Writes to disk now, so that status() below reports on this very save.
  s.sync();
  return s.status() == QSettings::NoError && s.isWritable();
}

}  // namespace vantrel
