/*
 * Writes a file under a temporary name and swaps it in when complete, or sends the bytes straight
 * to a pipe, a character device or standard output. Open() picks the route: a QSaveFile for a
 * regular file or a new name, a descriptor for the rest. Data then gathers in `pending_` and
 * leaves through Put() in pieces. Flush() sends the remainder, and Commit() finishes the job. The
 * first fault stays in `fault_`, stops later writes and is what Flush() and Commit() return.
 */
#include "io/safe_write.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("vantrel::SafeWrite", text); }

QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

/** True when the disk holding `path` has no room for another piece. */
bool DiskHasNoRoom(const QString& path) {
  QStorageInfo disk(QFileInfo(path).absolutePath());
  return disk.isValid() && disk.bytesAvailable() < SafeWrite::kPieceBytes;
}

/**
 * SIGPIPE is held back on this thread while it writes, so that a reader that leaves
 * is an EPIPE to report and not the end of the program.
 */
class HeldPipeSignal {
 public:
  // Notes whether a SIGPIPE was already waiting before this write, because that one is not ours to
  // remove.
  HeldPipeSignal() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~HeldPipeSignal() {
    // A SIGPIPE from our own write is still pending and would be delivered as soon as the old mask
    // returns, so it is taken off first. The zero timeout means this does not wait when there is
    // none.
    if (raised_ && !alreadyPending_) {
      const timespec now{};
      while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldPipeSignal(const HeldPipeSignal&) = delete;
  HeldPipeSignal& operator=(const HeldPipeSignal&) = delete;
  void Raised() { raised_ = true; }

 private:
  sigset_t pipe_{};
  sigset_t previous_{};
  bool alreadyPending_ = false;
  bool raised_ = false;
};

}  // namespace

SafeWrite::SafeWrite(const QString& path) : path_(path) {}

SafeWrite::~SafeWrite() {
  if (!committed_) Cancel();
  CloseStream();
}

void SafeWrite::CloseStream() {
  // The reader sees the end only when the last writer closes.
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

QString SafeWrite::DisplayName() const {
  if (path_ == QLatin1String(kStandardOutput)) return Tr("standard output");
  return QDir::toNativeSeparators(QFileInfo(path_).absoluteFilePath());
}

QString SafeWrite::Named(const QString& what) const { return QStringLiteral("%1: %2").arg(DisplayName(), what); }

QString SafeWrite::DiskFullMessage(const QString& path) {
  return QStringLiteral("%1: %2").arg(
      QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
      Tr("the disk is full; make room on it or choose another folder, then try again"));
}

Result SafeWrite::Fault() const { return fault_; }

// `fault_` starts as Written(0), so Ok() means that there is no fault yet. cancelWriting() keeps a
// later commit from replacing the old file. The advice to make room is for files only, as a stream
// has no folder to change.
void SafeWrite::Fail(Result::Fault kind, const QString& what) {
  if (!fault_.Ok()) return;  // the first fault is the one to tell
  fault_ = Result::Failed(kind, kind == Result::Fault::DiskFull && !IsStream() ? DiskFullMessage(path_) : Named(what));
  if (file_) file_->cancelWriting();
}

void SafeWrite::FailFromFile() {
  const bool full = file_->error() == QFileDevice::ResourceError ||
                    file_->errorString() == ErrnoText(ENOSPC) || DiskHasNoRoom(path_);
  Fail(full ? Result::Fault::DiskFull : Result::Fault::CannotWrite,
       file_->error() != QFileDevice::NoError ? file_->errorString() : Tr("the file could not be written"));
}

Result SafeWrite::Open() {
  if (path_ == QLatin1String(kStandardOutput)) {
    fd_ = STDOUT_FILENO;
    stream_ = true;
  } else {
    const QByteArray native = QFile::encodeName(path_);
    struct stat info {};
    // stat() follows symbolic links, so a link is judged by its target. If stat() fails, as it
    // does for a new name, the QSaveFile route is taken and reports any trouble itself.
    if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
      if (S_ISDIR(info.st_mode)) Fail(Result::Fault::CannotWrite, Tr("a folder of that name is in the way"));
      else if (S_ISSOCK(info.st_mode))
        Fail(Result::Fault::CannotWrite, Tr("this is a socket, which Vantrel does not write to; choose another name"));
      else if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        Fail(Result::Fault::CannotWrite,
             Tr("this is a disk or another special file, which Vantrel does not write to; choose another name"));
      if (!fault_.Ok()) return fault_;
      // Not blocking: a FIFO nobody reads is an error now, not a hang.
      const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (fd < 0) {
        const int code = errno;
        Fail(Result::Fault::CannotWrite,
             code == ENXIO ? Tr("nobody reads from this pipe; start the program that reads it, then try again")
                           : ErrnoText(code));
        return fault_;
      }
      // Stored before the check below, so that the destructor closes the descriptor if that check
      // fails.
      fd_ = fd;
      ownsFd_ = true;
      stream_ = true;
      struct stat opened {};
      // The path may have changed hands between stat() and open(), so the type is checked again on
      // the descriptor itself; a regular file here would be overwritten in place.
      if (::fstat(fd, &opened) != 0 || !(S_ISFIFO(opened.st_mode) || S_ISCHR(opened.st_mode))) {
        Fail(Result::Fault::CannotWrite, Tr("the file changed while it was opened; try again"));
        return fault_;
      }
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
  }
  if (!IsStream()) {
    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
      FailFromFile();
      return fault_;
    }
  }
  // Opens this device itself; until then write() takes no data and Flush() reports that the file
  // was not opened.
  open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  return fault_;
}

bool SafeWrite::WriteToStream(const char* data, qint64 size) {
  HeldPipeSignal held;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, static_cast<std::size_t>(std::min(size, kPieceBytes)));
    if (n > 0) {
      data += n;
      size -= n;
      written_ += n;
      continue;
    }
    // A write that takes nothing and gives no error counts as EIO, so the loop cannot spin on it.
    const int code = n < 0 ? errno : EIO;
    if (code == EINTR) continue;
    if (code == EAGAIN || code == EWOULDBLOCK) {  // standard output may be non-blocking
      // Waits without a time limit. If the reader leaves, poll() returns too, and the next write()
      // reports EPIPE.
      pollfd wait{fd_, POLLOUT, 0};
      ::poll(&wait, 1, -1);
      continue;
    }
    if (code == EPIPE) {
      held.Raised();
      Fail(Result::Fault::CannotWrite, Tr("the program reading from this pipe stopped before all was written"));
    } else if (code == ENOSPC) {
      Fail(Result::Fault::DiskFull, Tr("the device is full"));
    } else {
      Fail(Result::Fault::CannotWrite, ErrnoText(code));
    }
    return false;
  }
  return true;
}

bool SafeWrite::Put(const char* data, qint64 size) {
  if (IsStream()) return WriteToStream(data, size);
  while (size > 0) {
    // A short write is tried again; a full disk then fails outright.
    const qint64 n = file_->write(data, std::min(size, kPieceBytes));
    if (n <= 0) {
      FailFromFile();
      return false;
    }
    data += n;
    size -= n;
    written_ += n;
  }
  return true;
}

// Returning `size` means the data was accepted, not that the target has it: a fault in the
// gathered rest shows only in a later write or in Flush().
qint64 SafeWrite::writeData(const char* data, qint64 size) {
  if (cancelled_ || committed_ || !fault_.Ok()) return -1;
  // Small writes (an XML writer's) gather into whole pieces; large ones go straight through.
  qint64 left = size;
  if (!pending_.isEmpty()) {
    const qint64 take = std::min(left, kPieceBytes - pending_.size());
    pending_.append(data, take);
    data += take;
    left -= take;
    if (pending_.size() < kPieceBytes) return size;
    if (!Put(pending_.constData(), pending_.size())) return -1;
    pending_.clear();
  }
  // Between calls `pending_` holds less than one piece. With 10,000 bytes pending and 200,000
  // arriving, 55,536 complete a piece of 65,536; of the other 144,464, two pieces (131,072) go
  // straight out and 13,392 wait.
  const qint64 whole = left - left % kPieceBytes;
  if (whole > 0 && !Put(data, whole)) return -1;
  pending_.append(data + whole, left - whole);
  return size;
}

void SafeWrite::Cancel() {
  if (committed_) return;
  cancelled_ = true;
  // Only bytes not yet sent can be dropped; what a stream has already taken cannot be called back.
  pending_.clear();
  if (file_) file_->cancelWriting();
  CloseStream();
}

Result SafeWrite::Flush() {
  if (!fault_.Ok()) return fault_;
  if (cancelled_) return Result::Cancelled();
  if (!isOpen()) return Result::Failed(Result::Fault::CannotWrite, Named(Tr("the file was not opened")));
  if (!pending_.isEmpty()) {
    if (!Put(pending_.constData(), pending_.size())) return fault_;
    pending_.clear();
  }
  if (IsStream()) return Result::Written(written_);
  if (!file_->flush() || file_->error() != QFileDevice::NoError) {
    FailFromFile();
    return fault_;
  }
  // Compares the size of the temporary file with the count of accepted bytes, so a short file is
  // caught before it can replace the old one.
  if (file_->size() != written_) {
    Fail(DiskHasNoRoom(path_) ? Result::Fault::DiskFull : Result::Fault::CannotWrite,
         Tr("only %1 of %2 bytes reached the disk").arg(file_->size()).arg(written_));
    return fault_;
  }
  return Result::Written(written_);
}

Result SafeWrite::Commit() {
  if (Result flushed = Flush(); !flushed) return flushed;
  if (!IsStream() && !file_->commit()) {
    FailFromFile();
    return fault_;
  }
  // Set only once the file is in place, so after any earlier failure the destructor still cancels.
  committed_ = true;
  CloseStream();
  close();
  return Result::Written(written_);
}

Result SafeWrite::WriteAll(const QString& path, const QByteArray& bytes) {
  SafeWrite out(path);
  if (Result opened = out.Open(); !opened.Ok()) return opened;
  // The result of write() can be ignored, because a fault is kept and Commit() returns it. Empty
  // `bytes` produce an empty file.
  out.write(bytes);
  return out.Commit();
}

}  // namespace vantrel
