// SafeWrite on the targets a user can name: a file on a nearly full disk, a FIFO
// with and without a reader, a pseudo-terminal, a folder and a socket in the way,
// a block device node of the test's own, and a write cancelled halfway.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "socket_node.h"
#include "block_device_node.h"
#include "io/design_file.h"
#include "io/safe_write.h"
#include "model/design/design.h"
#include "small_disk.h"

namespace vantrel {
namespace {

// Fills the array from a 32-bit linear generator with a fixed seed, so equal sizes give equal
// bytes and a lost or swapped piece shows in a comparison. The state wraps modulo 2^32 and only
// its top byte is kept: after the first step it is 87628868, which gives byte 5.
QByteArray Noise(qsizetype size) {
  QByteArray bytes(size, '\0');
  std::uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// A file that does not open gives a marker text instead of an empty array, so a missing file
// cannot pass for an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// lstat looks at a link itself, not at its target. On failure the result is 0, which has no type
// bits, so the S_IS... checks on it are false.
mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

class SafeWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  // Hidden and System make dot files, sockets and device nodes show up, so a leftover temporary
  // file beside the target would be seen; folders are not listed.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name); }
  // A failed ASSERT here leaves only this helper, not the test that called it. The file is
  // truncated on opening and closed on return, so its content is exactly these four bytes.
  void WriteOld(const QString& path) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    ASSERT_EQ(old.write("OLD\n"), 4);
  }
  QTemporaryDir dir_;
};

TEST_F(SafeWriteTest, AFileIsReplacedWholeAndACancelKeepsTheOldOne) {
  const QString path = Path("p.bin");
  WriteOld(path);
  // Several pieces and a short tail, written in uneven parts.
  const QByteArray bytes = Noise(3 * SafeWrite::kPieceBytes + 123);
  {
    SafeWrite out(path);
    ASSERT_TRUE(out.Open().Ok());
    EXPECT_FALSE(out.IsStream());
    ASSERT_EQ(out.write(bytes.left(1000)), 1000);
    ASSERT_EQ(out.write(bytes.mid(1000)), bytes.size() - 1000);
    EXPECT_EQ(ReadAll(path), QByteArray("OLD\n")) << "nothing is in place before the commit";
    const Result written = out.Commit();
    ASSERT_TRUE(written.Ok()) << written.Error.toStdString();
    EXPECT_EQ(written.Bytes, bytes.size());
  }
  EXPECT_EQ(ReadAll(path), bytes);

  WriteOld(path);
  {
    SafeWrite out(path);
    ASSERT_TRUE(out.Open().Ok());
    ASSERT_EQ(out.write(bytes), bytes.size());
    // All bytes have been accepted by now, so only the missing commit can keep the old file in
    // place.
    out.Cancel();
    EXPECT_EQ(out.write("more"), -1) << "writes after a cancel fail";
    EXPECT_EQ(out.Commit().Outcome, Result::Status::Cancelled);
  }
  EXPECT_EQ(ReadAll(path), QByteArray("OLD\n"));
  {  // dropped without a commit, as when an export throws
    SafeWrite out(path);
    ASSERT_TRUE(out.Open().Ok());
    out.write(bytes);
  }
  EXPECT_EQ(ReadAll(path), QByteArray("OLD\n"));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("p.bin")}) << "no temporary file is left";
}

TEST_F(SafeWriteTest, AFullDiskIsToldAsSuchAndTheOldFileStays) {
  // Declared before the writer, so the writer is destroyed first and holds no file open on the
  // disk when the disk object goes.
  SmallDisk disk(Path("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const QString path = disk.Path(QStringLiteral("old.bin"));
  WriteOld(path);
  SafeWrite out(path);
  ASSERT_TRUE(out.Open().Ok());
  const QByteArray bytes = Noise(2 * SafeWrite::kPieceBytes);
  EXPECT_EQ(out.write(bytes), -1);
  EXPECT_EQ(out.write("x"), -1) << "writes after a fault fail";
  // Commit must still report the first fault, although another failed write came after it.
  const Result result = out.Commit();
  EXPECT_EQ(result.Outcome, Result::Status::Failed);
  EXPECT_EQ(result.Kind, Result::Fault::DiskFull);
  EXPECT_EQ(result.Error, path + QStringLiteral(": the disk is full; make room on it or choose another folder, "
                                                "then try again"));
  EXPECT_EQ(ExitStatusOf(result), kExitCannotWrite);
  EXPECT_EQ(ReadAll(path), QByteArray("OLD\n"));
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("old.bin")});
}

TEST_F(SafeWriteTest, AFifoIsWrittenAsAStreamAndNeverWaitsForAReader) {
  const QString fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  {  // nobody reads: an error at once, not a hang
    SafeWrite out(fifo);
    const Result opened = out.Open();
    EXPECT_EQ(opened.Kind, Result::Fault::CannotWrite);
    EXPECT_EQ(opened.Error, fifo + QStringLiteral(": nobody reads from this pipe; start the program that reads it, then try again"));
  }
  const QByteArray bytes = Noise(5 * SafeWrite::kPieceBytes + 7);
  {  // a reader takes it all
    // Opened non-blocking because a blocking open would wait for a writer that this same thread
    // has yet to open. The flag is cleared straight after, so that the reads below wait for data
    // instead of failing with EAGAIN.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    QByteArray received;
    SafeWrite out(fifo);
    ASSERT_TRUE(out.Open().Ok());
    EXPECT_TRUE(out.IsStream());
    // Started only after Open: reading a FIFO that has no writer returns 0 at once, which would
    // end the loop before any data came.
    std::thread drain([&] {
      char buffer[8192];
      for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
    });
    // Kept in a variable and checked after the join, because leaving the scope with the thread
    // still joinable would end the process through std::terminate.
    const bool all = out.write(bytes) == bytes.size();
    const Result written = out.Commit();
    // The drain loop ends when read returns 0, which needs the write end closed; join could
    // otherwise wait for ever.
    out.close();
    drain.join();
    ::close(reader);
    EXPECT_TRUE(all);
    EXPECT_TRUE(written.Ok()) << written.Error.toStdString();
    EXPECT_EQ(written.Bytes, bytes.size());
    EXPECT_EQ(received, bytes);
  }
  {  // the reader leaves: reported, and this process is not ended by SIGPIPE
    // Open needs a reader, or it is refused as in the first block, so this one is closed only
    // after Open has succeeded.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    SafeWrite out(fifo);
    ASSERT_TRUE(out.Open().Ok());
    ::close(reader);
    // Writing to a FIFO without readers raises SIGPIPE, whose default action ends the process, so
    // reaching the next line is part of the check.
    EXPECT_EQ(out.write(bytes), -1);
    const Result result = out.Commit();
    EXPECT_EQ(result.Kind, Result::Fault::CannotWrite);
    EXPECT_EQ(result.Error, fifo + QStringLiteral(": the program reading from this pipe stopped before all was written"));
  }
  EXPECT_TRUE(S_ISFIFO(ModeOf(fifo))) << "the FIFO is never replaced";
}

TEST_F(SafeWriteTest, APseudoTerminalIsWrittenAsADeviceAndStaysOne) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0) << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const QString terminal = QFile::decodeName(::ptsname(master));
  // Raw, so the line discipline passes every byte as it is.
  const int slave = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Kept open over the whole write: with no open terminal side, reads of the master fail on Linux
  // and the reader thread would stop early.
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
  // Named through a link in the test's folder, as a plotter's port may be.
  const QString link = Path("plotter.hpgl");
  ASSERT_EQ(::symlink(QFile::encodeName(terminal).constData(), QFile::encodeName(link).constData()), 0);
  // 23 bytes of commands and 40000 hex digits, more than a pseudo-terminal on Linux normally
  // buffers, so the write needs the reader thread draining it meanwhile.
  const QByteArray bytes = "IN;SP1;PU0,0;PD100,100;" + Noise(20000).toHex();
  QByteArray received;
  std::thread reader([&] {
    char buffer[4096];
    // Counts bytes, because the master gives no end of file while the terminal side stays open.
    while (received.size() < bytes.size()) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, n);
    }
  });
  const Result written = SafeWrite::WriteAll(link, bytes);
  if (!written) ::write(slave, bytes.constData(), bytes.size());  // lets the reader end
  reader.join();
  EXPECT_TRUE(S_ISLNK(ModeOf(link)));
  EXPECT_TRUE(S_ISCHR(ModeOf(terminal)));  // checked while the terminal is still there
  ::close(slave);
  ::close(master);
  // Asserted only here, after the join and both closes, since an earlier return would skip them.
  ASSERT_TRUE(written.Ok()) << written.Error.toStdString();
  EXPECT_EQ(received, bytes);
}

TEST_F(SafeWriteTest, AFolderOrASocketInTheWayIsRefusedAndLeftAsItIs) {
  const QString folder = Path("folder.svg");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString socketPath = Path("socket.svg");
  const SocketNode socket(socketPath);
  ASSERT_TRUE(socket.Ok()) << "cannot make a socket at " << socketPath.toStdString();
  const std::pair<QString, const char*> cases[] = {{folder, "a folder of that name is in the way"},
                                                   {socketPath, "this is a socket"}};
  for (const auto& [target, says] : cases) {
    const mode_t before = ModeOf(target);
    const Result result = SafeWrite::WriteAll(target, "x");
    EXPECT_EQ(result.Kind, Result::Fault::CannotWrite);
    EXPECT_TRUE(result.Error.startsWith(target + QStringLiteral(": ") + QString::fromLatin1(says))) << result.Error.toStdString();
    // The mode holds type and permissions together, so one comparison covers both.
    EXPECT_EQ(ModeOf(target), before);
  }
  EXPECT_EQ(Files(), QStringList{QStringLiteral("socket.svg")}) << "nothing new beside them";
}

// A disk is never written as a stream nor replaced: the writer and the design file's
// save both refuse it before anything opens it.
TEST_F(SafeWriteTest, ABlockDeviceIsRefusedNamingItAndStaysADevice) {
  const BlockDeviceNode disk(Path("disk.vantrel"));
  if (!disk.Made()) GTEST_SKIP() << disk.SkipReason();
  // One text serves both routes, the writer's Open and the design file's save, so they must agree
  // word for word.
  const QString says = disk.Path() + QStringLiteral(
                                         ": this is a disk or another special file, which Vantrel does not write "
                                         "to; choose another name");
  {
    SafeWrite out(disk.Path());
    const Result opened = out.Open();
    EXPECT_EQ(opened.Kind, Result::Fault::CannotWrite);
    EXPECT_EQ(opened.Error, says);
    EXPECT_EQ(out.write("x"), -1);
    EXPECT_FALSE(out.Commit().Ok());
  }
  const Result saved = WriteDesignFile(disk.Path(), StartDesign());
  EXPECT_EQ(saved.Kind, Result::Fault::CannotWrite);
  EXPECT_EQ(saved.Error, says);
  EXPECT_EQ(ExitStatusOf(saved), kExitCannotWrite);
  EXPECT_TRUE(disk.StillThere());
  EXPECT_EQ(Files(), QStringList{QStringLiteral("disk.vantrel")}) << "no temporary file beside it";
}

}  // namespace
}  // namespace vantrel
