#pragma once
// The recently opened and saved design files, newest first, kept in the settings
// store under "Recent/Files".

#include <QString>
#include <QStringList>

namespace vantrel {

constexpr int kRecentFileCount = 8;

class RecentFiles {
 public:
  /** The list as stored; anything that is not a list of paths reads as empty. */
  QStringList Files() const;
  /** Puts `path` first, once, and keeps the newest kRecentFileCount. */
  void Add(const QString& path);
  void Remove(const QString& path);
  void Clear();

 private:
  void Store(const QStringList& files);
};

}  // namespace vantrel
