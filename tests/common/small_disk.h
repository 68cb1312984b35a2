#pragma once
// A nearly full disk of the test's own: a 64 KB tmpfs mounted on a folder inside
// the test's temporary folder with all but one 4 KB page taken (room for the old
// file a test keeps there), unmounted when it goes. Mounting needs root (as CI runs
// the tests); elsewhere Mounted() is false and SkipReason() says why.

#include <QDir>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

namespace vantrel {

class SmallDisk {
 public:
  /** Mounts on `folder`, which is made if it is not there. */
  explicit SmallDisk(const QString& folder) : folder_(folder) {
    QDir().mkpath(folder_);
    if (::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
      reason_ = std::string("cannot mount a small tmpfs here (") + std::strerror(errno) +
                "); run the tests as root, as CI does, to test a full disk";
      return;
    }
    mounted_ = true;
    QFile filler(Path(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(15 * 4096, 'f')) != 15 * 4096)
      reason_ = "the small tmpfs could not be filled";
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_ && reason_.empty(); }
  const std::string& SkipReason() const { return reason_; }
  QString Path(const QString& name) const { return QDir(folder_).filePath(name); }
  /** The files on the disk other than the filler. */
  QStringList Files() const {
    QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    files.removeAll(QStringLiteral("filler"));
    return files;
  }

 private:
  QString folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace vantrel
