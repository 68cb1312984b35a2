/*
 * Reads the list from the settings store on each call and writes it back whole, keeping no copy in
 * memory, so Add and Remove start from what is stored.
 */
#include "ui/document/recent_files.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariant>

namespace vantrel {
namespace {

const QString kKey = QStringLiteral("Recent/Files");

const QString kApplication = QStringLiteral("Vantrel");

}  // namespace

QStringList RecentFiles::Files() const {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  const QVariant value = settings.value(kKey);
  QStringList files;
  // The INI format gives a one-entry list back as a plain string, so both types are accepted.
  if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString)
    files = value.toStringList();
  files.removeAll(QString());
  files.removeDuplicates();
  return files.mid(0, kRecentFileCount);
}

void RecentFiles::Add(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = Files();
  // Removing first moves a known path up: A, B, C with C added gives C, A, B.
  files.removeAll(absolute);
  files.prepend(absolute);
  Store(files.mid(0, kRecentFileCount));
}

void RecentFiles::Remove(const QString& path) {
  QStringList files = Files();
  files.removeAll(path);
  Store(files);
}

void RecentFiles::Clear() { Store({}); }

void RecentFiles::Store(const QStringList& files) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, kApplication, kApplication);
  settings.setValue(kKey, files);
  settings.sync();
}

}  // namespace vantrel
