#pragma once
// One way to write every file the program makes. A regular file (or a new name)
// is written under a temporary name and replaces the old file only when all of it
// is on the disk; on any fault or a cancel the temporary file goes and the old
// file stays byte for byte. A FIFO or a character device that is already there is
// written as a stream and never replaced, and "-" means standard output. A folder,
// a socket or a block device is refused.

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "io/result.h"

namespace vantrel {

class SafeWrite : public QIODevice {
 public:
  /** The name that means standard output. */
  static constexpr char kStandardOutput[] = "-";
  /** Writes go to the disk in pieces of this size. */
  static constexpr qint64 kPieceBytes = 64 * 1024;

  explicit SafeWrite(const QString& path);
  /** Drops the temporary file unless Commit() succeeded. */
  ~SafeWrite() override;
  SafeWrite(const SafeWrite&) = delete;
  SafeWrite& operator=(const SafeWrite&) = delete;

  /** Opens the target for writing; on failure the result says why, naming the file. */
  Result Open();
  /** Checks that everything written is on the disk, without putting the file in place. */
  Result Flush();
  /** Flush(), then puts the file in place. */
  Result Commit();
  /** Drops what was written; later writes fail. */
  void Cancel();
  /** The first fault so far (Ok while there is none). */
  Result Fault() const;
  /** True when the target is a FIFO, a character device or standard output. */
  bool IsStream() const { return stream_; }
  /** The target as messages name it: the absolute path, or "standard output". */
  QString DisplayName() const;
  /** "<the file>: <what>" */
  QString Named(const QString& what) const;

  /** Writes all of `bytes` to `path`, or nothing. */
  static Result WriteAll(const QString& path, const QByteArray& bytes);
  /** The message for a full disk, naming the file. */
  static QString DiskFullMessage(const QString& path);

  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override;

 private:
  void Fail(Result::Fault kind, const QString& what);
  /** The fault of the temporary file, told as a full disk where the disk has no room. */
  void FailFromFile();
  /** Writes to the target now, in pieces. */
  bool Put(const char* data, qint64 size);
  bool WriteToStream(const char* data, qint64 size);
  void CloseStream();

  QString path_;
  std::unique_ptr<QSaveFile> file_;
  int fd_ = -1;
  bool stream_ = false;
  bool ownsFd_ = false;
  bool cancelled_ = false;
  bool committed_ = false;
  /** Written by the caller, not yet by the target: less than one piece. */
  QByteArray pending_;
  /** Bytes the target took. */
  qint64 written_ = 0;
  Result fault_ = Result::Written(0);
};

}  // namespace vantrel
