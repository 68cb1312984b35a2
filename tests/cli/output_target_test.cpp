// Where the command line's output goes: every writer on a nearly full disk fails
// with status 4 and keeps the old file; a FIFO, a terminal and "-" are written as
// streams; a folder, a socket or a block device in the way is refused.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "socket_node.h"
#include "block_device_node.h"
#include "io/design_file.h"
#include "model/design/design.h"
#include "small_disk.h"
#include "tool_run.h"

namespace vantrel {
namespace {

struct ProgramRun {
  int Status = -1;
  QByteArray Out;
  QString Err;
};

/** Runs the program in `dir`; its standard output goes to `outputFile` when one is named. */
ProgramRun Vantrel(const QStringList& args, const QString& dir, const QString& outputFile = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"}) env.remove(QString::fromLatin1(name));
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir);
  if (!outputFile.isEmpty()) p.setStandardOutputFile(outputFile);
  p.start(QStringLiteral(VANTREL_PROGRAM), args);
  ProgramRun run;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return run;
  }
  run.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.Out = p.readAllStandardOutput();
  run.Err = QString::fromLocal8Bit(p.readAllStandardError());
  return run;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

mode_t ModeOf(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

/** A hexagon star on a 3 x 3 grid: enough lines that every format takes more than a few KB. */
Design StarDesign() {
  Design d = StartDesign();
  d.ElementType = 12;
  d.PatternRows = d.PatternCols = 3;
  d.Cells.assign(9, true);
  for (int a = 0; a < AreaCountOf(d); ++a) d.Fills.push_back({static_cast<std::int16_t>(a), a % 2 ? 0x0000FFu : 0x00A000u, 12});
  return d;
}

/** Reads a descriptor to its end on a thread of its own. */
class Drain {
 public:
  explicit Drain(int fd) : thread_([this, fd] {
      char buffer[16384];
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes_.append(buffer, n);
    }) {}
  QByteArray Finish() {
    thread_.join();
    return bytes_;
  }

 private:
  QByteArray bytes_;
  std::thread thread_;
};

class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    design_ = dir_.filePath(QStringLiteral("star.vantrel"));
    ASSERT_TRUE(WriteDesignFile(design_, StarDesign()));
  }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QTemporaryDir dir_;
  QString design_;
};

// --- a nearly full disk ----------------------------------------------------------------

struct WriterCase {
  const char* Name;
  const char* Option;
  const char* File;
};
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.Name; }

/** A nearly full tmpfs of the test's own; skipped where mounting is not allowed. */
class FullDiskWriterTest : public OutputTargetTest, public ::testing::WithParamInterface<WriterCase> {
 protected:
  void SetUp() override {
    OutputTargetTest::SetUp();
    disk_ = std::make_unique<SmallDisk>(Path("disk"));
    if (!disk_->Mounted()) GTEST_SKIP() << disk_->SkipReason();
  }
  std::unique_ptr<SmallDisk> disk_;
};

TEST_P(FullDiskWriterTest, FailsWithStatus4NamingTheFileAndKeepsTheOldOne) {
  const WriterCase& c = GetParam();
  const QString out = disk_->Path(QString::fromLatin1(c.File));
  {
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("OLD\n");
  }
  const ProgramRun run = Vantrel({QString::fromLatin1(c.Option), out, design_}, dir_.path());
  EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: ") + out + QStringLiteral(": "))) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QStringLiteral("the disk is full"))) << run.Err.toStdString();
  EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
  EXPECT_EQ(ReadAll(out), QByteArray("OLD\n"));
  EXPECT_EQ(disk_->Files(), QStringList{QString::fromLatin1(c.File)}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskWriterTest,
                         ::testing::Values(WriterCase{"ExportSvg", "--export", "old.svg"},
                                           WriterCase{"ExportPdf", "--export", "old.pdf"},
                                           WriterCase{"ExportPng", "--export", "old.png"},
                                           WriterCase{"ExportHpgl", "--export", "old.hpgl"},
                                           WriterCase{"ExportGcode", "--export", "old.gcode"},
                                           WriterCase{"TemplatePdf", "--template", "old.pdf"},
                                           WriterCase{"TemplateSvg", "--template", "old.svg"},
                                           WriterCase{"TemplateCsv", "--template", "old.csv"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// One G-code file per pen: the first fits on the disk and the second does not, and
// neither is put in place, since every file is whole on the disk before the first is.
TEST_F(OutputTargetTest, FilesPerPenOnAFullDiskAreAllOrNothing) {
  Design two = StartDesign();
  two.PatternRows = two.PatternCols = 1;
  two.Cells.assign(1, true);
  two.Fills = {{0, 0xFF0000u, 4}, {1, 0x0000FFu, 4}};
  const QString design = Path("two.vantrel");
  ASSERT_TRUE(WriteDesignFile(design, two));
  const QStringList args{QStringLiteral("--one-file-per-pen"), design};
  ASSERT_EQ(Vantrel(QStringList{QStringLiteral("--export"), Path("p.gcode")} + args, dir_.path()).Status, 0);
  const QStringList made = QDir(dir_.path()).entryList({QStringLiteral("p-pen*.gcode")}, QDir::Files, QDir::Name);
  ASSERT_EQ(made.size(), 2);
  // The disk keeps one 4 KB page free: room for the first pen's file alone.
  ASSERT_LE(QFileInfo(dir_.filePath(made[0])).size(), 4096);

  SmallDisk disk(Path("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const ProgramRun run = Vantrel(QStringList{QStringLiteral("--export"), disk.Path(QStringLiteral("p.gcode"))} + args, dir_.path());
  EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.startsWith(QStringLiteral("vantrel: ") + disk.Path(made[1]) + QStringLiteral(": the disk is full")))
      << run.Err.toStdString();
  EXPECT_TRUE(disk.Files().isEmpty()) << disk.Files().join(QLatin1Char(' ')).toStdString();
}

// Standard output sent to a file on the full disk: the stream's own fault, told as such.
TEST_F(OutputTargetTest, StandardOutputOnAFullDiskIsToldWithStatus4) {
  SmallDisk disk(Path("disk"));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const QString out = disk.Path(QStringLiteral("out"));
  for (const char* option : {"--export", "--template"}) {
    const ProgramRun run = Vantrel({QString::fromLatin1(option), QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("pdf"), design_},
                                   dir_.path(), out);
    EXPECT_EQ(run.Status, 4) << option << ": " << run.Err.toStdString();
    EXPECT_EQ(run.Err, QStringLiteral("vantrel: standard output: the device is full\n")) << option;
    ASSERT_TRUE(QFile::remove(out));
  }
}

// --- streams ----------------------------------------------------------------------------

TEST_F(OutputTargetTest, StandardOutputTakesTheFileWhenTheOutputIsADash) {
  const ProgramRun svg = Vantrel({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("svg"), design_},
                          dir_.path());
  ASSERT_EQ(svg.Status, 0) << svg.Err.toStdString();
  EXPECT_TRUE(svg.Err.isEmpty()) << svg.Err.toStdString();
  EXPECT_TRUE(QSvgRenderer(svg.Out).isValid());

  const ProgramRun png = Vantrel({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--format"), QStringLiteral("png"),
                           QStringLiteral("--size"), QStringLiteral("320x200"), design_},
                          dir_.path());
  ASSERT_EQ(png.Status, 0) << png.Err.toStdString();
  const QImage image = QImage::fromData(png.Out, "PNG");
  EXPECT_EQ(image.size(), QSize(320, 200));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("star.vantrel")})
      << "no file named - or any other";
}

TEST_F(OutputTargetTest, AFifoIsFedAsAStreamAndAReaderThatLeavesEarlyGivesStatus4) {
  const QString fifo = Path("plotter");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // The test holds a writing end of its own while the program runs, so that the
  // reader waits for the program's bytes instead of finding the end before it starts.
  int holder = -1;
  const auto openReader = [&] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    holder = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
  };
  {
    const int reader = openReader();
    ASSERT_GE(reader, 0);
    ASSERT_GE(holder, 0);
    Drain drain(reader);
    const ProgramRun run = Vantrel({QStringLiteral("--export"), fifo, QStringLiteral("--format"), QStringLiteral("pdf"), design_}, dir_.path());
    ::close(holder);
    const QByteArray pdf = drain.Finish();
    ::close(reader);
    ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
    EXPECT_TRUE(pdf.startsWith("%PDF-")) << pdf.left(16).toStdString();
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  }
  {  // nobody reads: said at once rather than waiting
    const ProgramRun run = Vantrel({QStringLiteral("--export"), fifo, QStringLiteral("--format"), QStringLiteral("svg"), design_}, dir_.path());
    EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(fifo + QStringLiteral(": nobody reads from this pipe"))) << run.Err.toStdString();
  }
  {  // the reader takes the first bytes and goes: the program reports it instead of dying of SIGPIPE
    const int reader = openReader();
    ASSERT_GE(reader, 0);
    ASSERT_GE(holder, 0);
    std::thread leave([reader] {
      char first[64];
      (void)!::read(reader, first, sizeof first);
      ::close(reader);
    });
    const ProgramRun run = Vantrel({QStringLiteral("--export"), fifo, QStringLiteral("--format"), QStringLiteral("png"),
                             QStringLiteral("--size"), QStringLiteral("4000x4000"), design_},
                            dir_.path());
    ::close(holder);
    leave.join();
    EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("stopped before all was written"))) << run.Err.toStdString();
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
  }
}

/** The pages pdfinfo reads in a PDF's bytes, written to `path` first; 0 when it cannot read them, -1 without pdfinfo. */
int PdfPages(const QByteArray& pdf, const QString& path) {
  QFile copy(path);
  if (!copy.open(QIODevice::WriteOnly) || copy.write(pdf) != pdf.size()) return 0;
  copy.close();
  const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {path});
  if (info.ExitCode == -1) return -1;
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.Output);
  return info.ExitCode == 0 && pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

// Each template writer streams as an export does: through a pipe and through a FIFO
// named without a suffix, the format from --format, the same template as its file.
TEST_F(OutputTargetTest, EachTemplateGoesToStandardOutputOrAFifoWithItsFormatGiven) {
  const QString fifo = Path("cutter");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const char* format : {"csv", "svg", "pdf"}) {
    SCOPED_TRACE(format);
    const QString file = Path("t.") + QString::fromLatin1(format);
    ASSERT_EQ(Vantrel({QStringLiteral("--template"), file, design_}, dir_.path()).Status, 0);
    const QByteArray expected = ReadAll(file);
    const QStringList asked{QStringLiteral("--format"), QString::fromLatin1(format), design_};

    const ProgramRun piped = Vantrel(QStringList{QStringLiteral("--template"), QStringLiteral("-")} + asked, dir_.path());
    ASSERT_EQ(piped.Status, 0) << piped.Err.toStdString();
    EXPECT_TRUE(piped.Err.isEmpty()) << piped.Err.toStdString();

    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    // Held open by the test as well, so the reader waits for the program instead of ending first.
    const int holder = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    Drain drain(reader);
    const ProgramRun fed = Vantrel(QStringList{QStringLiteral("--template"), fifo} + asked, dir_.path());
    ::close(holder);
    const QByteArray received = drain.Finish();
    ::close(reader);
    ASSERT_EQ(fed.Status, 0) << fed.Err.toStdString();
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));

    if (QByteArray(format) != "pdf") {
      EXPECT_EQ(piped.Out, expected);
      EXPECT_EQ(received, expected);
      continue;
    }
    // A PDF carries the time it was made, so an independent reader compares them.
    const int pages = PdfPages(expected, Path("file.pdf"));
    if (pages == -1) GTEST_SKIP() << "pdfinfo is not installed";
    ASSERT_GT(pages, 0);
    EXPECT_EQ(PdfPages(piped.Out, Path("piped.pdf")), pages);
    EXPECT_EQ(PdfPages(received, Path("fed.pdf")), pages);
  }
}

TEST_F(OutputTargetTest, ATemplateToStandardOutputWithoutAFormatIsRefused) {
  const ProgramRun run = Vantrel({QStringLiteral("--template"), QStringLiteral("-"), design_}, dir_.path());
  EXPECT_EQ(run.Status, 2);
  EXPECT_TRUE(run.Out.isEmpty());
  EXPECT_EQ(run.Err, QStringLiteral("vantrel: Standard output has no name to tell the format by: give --format pdf, svg "
                                    "or csv. Try 'vantrel --help'.\n"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("star.vantrel")});
}

TEST_F(OutputTargetTest, HpglGoesStraightToATerminalThatStaysOne) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0) << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const QString terminal = QFile::decodeName(::ptsname(master));
  const int slave = ::open(QFile::encodeName(terminal).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);

  const QString hpgl = Path("plot.hpgl");
  ASSERT_EQ(Vantrel({QStringLiteral("--export"), hpgl, design_}, dir_.path()).Status, 0);
  const QByteArray expected = ReadAll(hpgl);
  ASSERT_GT(expected.size(), 1000);
  QByteArray received;
  std::thread reader([&] {
    char buffer[16384];
    while (received.size() < expected.size()) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, n);
    }
  });
  const ProgramRun run = Vantrel({QStringLiteral("--export"), terminal, QStringLiteral("--format"), QStringLiteral("hpgl"), design_},
                         dir_.path());
  // Lets a reader that waits for bytes that never come end.
  if (run.Status != 0) (void)!::write(slave, expected.constData(), static_cast<std::size_t>(expected.size()));
  reader.join();
  EXPECT_TRUE(S_ISCHR(ModeOf(terminal)));  // checked while the terminal is still there
  ::close(slave);
  ::close(master);
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  EXPECT_EQ(received, expected);
}

TEST_F(OutputTargetTest, AFolderOrASocketInTheWayIsRefusedWithStatus4) {
  const QString folder = Path("folder.svg");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString socketPath = Path("socket.svg");
  const SocketNode socket(socketPath);
  ASSERT_TRUE(socket.Ok()) << "cannot make a socket at " << socketPath.toStdString();
  for (const QString& target : {folder, socketPath}) {
    const mode_t before = ModeOf(target);
    const ProgramRun run = Vantrel({QStringLiteral("--export"), target, design_}, dir_.path());
    EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(target + QStringLiteral(": "))) << run.Err.toStdString();
    EXPECT_EQ(ModeOf(target), before);
  }
}

struct DeviceCase {
  const char* Name;
  QStringList Args;  // before the output's name
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.Name; }

class BlockDeviceTargetTest : public OutputTargetTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(BlockDeviceTargetTest, IsRefusedWithStatus4NamingItAndStaysADevice) {
  const BlockDeviceNode disk(Path("disk"));
  if (!disk.Made()) GTEST_SKIP() << disk.SkipReason();
  const ProgramRun run = Vantrel(GetParam().Args + QStringList{disk.Path(), design_}, dir_.path());
  EXPECT_EQ(run.Status, 4) << run.Err.toStdString();
  EXPECT_EQ(run.Err, QStringLiteral("vantrel: ") + disk.Path() +
                         QStringLiteral(": this is a disk or another special file, which Vantrel does not write to; "
                                        "choose another name\n"));
  EXPECT_TRUE(disk.StillThere());
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
            (QStringList{QStringLiteral("disk"), QStringLiteral("star.vantrel")}));
}

INSTANTIATE_TEST_SUITE_P(
    Writers, BlockDeviceTargetTest,
    ::testing::Values(DeviceCase{"ExportPdf", {QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--export")}},
                      DeviceCase{"ExportHpgl", {QStringLiteral("--format"), QStringLiteral("hpgl"), QStringLiteral("--export")}},
                      DeviceCase{"TemplateCsv", {QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--template")}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
