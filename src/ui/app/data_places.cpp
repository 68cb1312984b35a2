/*
 * Lists candidate paths in order of preference without checking that they exist, so the caller has
 * to try them in turn.
 */
#include "ui/app/data_places.h"

#include <QCoreApplication>
#include <QDir>

namespace vantrel {

QStringList DataPlaces(const QString& name) {
  const QDir programDir(QCoreApplication::applicationDirPath());
  QStringList places{programDir.filePath(name)};
  places.append(QDir::cleanPath(programDir.filePath(QStringLiteral("../share/vantrel/") + name)));
#ifdef VANTREL_DATA_DIR
  places.append(QDir(QStringLiteral(VANTREL_DATA_DIR)).filePath(name));
#endif
  return places;
}

}  // namespace vantrel
