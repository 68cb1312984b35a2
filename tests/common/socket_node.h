#pragma once
// A listening Unix socket at a path of the test's own: a file that is neither a
// regular file, a FIFO nor a device, which a writer must refuse.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel {

/** Binds a Unix socket at `path` for as long as it lives; Ok() says whether it is there. */
class SocketNode {
 public:
  explicit SocketNode(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    if (fd_ < 0 || static_cast<std::size_t>(native.size()) >= sizeof(address.sun_path)) return;
    std::memcpy(address.sun_path, native.constData(), static_cast<std::size_t>(native.size()));
    bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~SocketNode() {
    if (fd_ >= 0) ::close(fd_);
  }
  SocketNode(const SocketNode&) = delete;
  SocketNode& operator=(const SocketNode&) = delete;

  bool Ok() const { return bound_; }

 private:
  int fd_;
  bool bound_ = false;
};

}  // namespace vantrel
