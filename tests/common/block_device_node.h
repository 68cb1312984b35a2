#pragma once
// A block device node of the test's own, in its temporary folder. Its major number is
// one of the local/experimental ones (240-254) that no block driver here serves, as
// /proc/devices tells, so that even a faulty open could not reach a real disk. Making
// it needs root (as CI runs the tests); elsewhere Made() is false and SkipReason() says
// why.

#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vantrel {

class BlockDeviceNode {
 public:
  explicit BlockDeviceNode(const QString& path) : path_(path) {
    if (::geteuid() != 0) {
      reason_ = "only root may make a device node; run the tests as root, as CI does, to test one";
      return;
    }
    const int major = FreeBlockMajor();
    if (major < 0) return;
    if (::mknod(QFile::encodeName(path_).constData(), S_IFBLK | 0600, makedev(major, 0)) != 0) {
      reason_ = std::string("mknod was refused (") + std::strerror(errno) + ")";
      return;
    }
    made_ = true;
  }
  ~BlockDeviceNode() {
    if (made_) ::unlink(QFile::encodeName(path_).constData());
  }
  BlockDeviceNode(const BlockDeviceNode&) = delete;
  BlockDeviceNode& operator=(const BlockDeviceNode&) = delete;

  bool Made() const { return made_; }
  const std::string& SkipReason() const { return reason_; }
  const QString& Path() const { return path_; }
  /** True while the path is still this very node, not a file put in its place. */
  bool StillThere() const {
    struct stat info {};
    return made_ && ::lstat(QFile::encodeName(path_).constData(), &info) == 0 && S_ISBLK(info.st_mode) &&
           info.st_rdev == makedev(major_, 0);
  }

 private:
  /** A major in 240-254 that no block driver has, or -1 with the reason set. */
  int FreeBlockMajor() {
    std::ifstream devices("/proc/devices");
    if (!devices) {
      reason_ = "/proc/devices cannot be read, so no free major number can be told";
      return -1;
    }
    std::set<int> taken;
    bool block = false;
    for (std::string line; std::getline(devices, line);) {
      if (line.rfind("Block devices:", 0) == 0) block = true;
      else if (line.rfind("Character devices:", 0) == 0) block = false;
      else if (block) {
        std::istringstream fields(line);
        if (int major = 0; fields >> major) taken.insert(major);
      }
    }
    for (int major = 240; major <= 254; ++major)
      if (!taken.count(major)) {
        major_ = major;
        return major;
      }
    reason_ = "every block major number from 240 to 254 is taken by a driver here";
    return -1;
  }
  QString path_;
  int major_ = -1;
  bool made_ = false;
  std::string reason_;
};

}  // namespace vantrel
