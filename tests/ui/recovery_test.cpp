// The recovery folder after crashes: a restored design's file stays until the design is
// safe again; what ended programs leave behind is cleaned; files that cannot be read are
// told once and moved aside without ever being opened blocking; the file named beside a
// recovery file is trusted only when it is a regular file the user may write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <random>

#include "io/design_file.h"
#include "model/design/design.h"
#include "ui/app/unit_maker.h"
#include "ui/document/autosave.h"
#include "ui/document/document.h"
#include "ui/document/document_controller.h"

namespace vantrel {
namespace {

Design Changed() {
  Design d = StartDesign();
  d.Fills = {{1, 0x00AA00, 17}};
  return d;
}

bool Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** A recovery file left by a crash: its program wrote it and died without ending. */
QString LeaveRecovery(const QString& folder, const Design& design, const QString& source = {}) {
  Document document;
  auto autosave = std::make_unique<Autosave>(document, folder);
  document.Reset(design, source, true);
  if (!QTest::qWaitFor([&] { return QFile::exists(autosave->FilePath()); }, 5000)) return {};
  autosave->WaitForWrites();
  const QString path = autosave->FilePath();
  autosave.reset();
  return path;
}

/** A lock as a killed program leaves it: it names a process that no longer runs. */
void LeaveStaleLock(const QString& path) {
  QProcess gone;
  qint64 pid = 0;
  QObject::connect(&gone, &QProcess::started, [&] { pid = gone.processId(); });
  gone.start(QStringLiteral("true"), {});
  ASSERT_TRUE(gone.waitForFinished(5000));
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(Write(path, QByteArray::number(pid) + "\nvantrel\n\n"));
}

// Restore used to remove the file at once: a crash before the next autosave lost the work.
TEST(RecoveryRestoreTest, TheRestoredFileStaysUntilTheDesignIsInTheNewRecoveryFile) {
  QTemporaryDir folder;
  const QString designFile = folder.filePath(QStringLiteral("garden.vantrel"));
  QString error;
  ASSERT_TRUE(WriteDesignFile(designFile, StartDesign(), &error)) << error.toStdString();
  const QString left = LeaveRecovery(folder.path(), Changed(), designFile);
  ASSERT_TRUE(QFile::exists(left));

  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  std::optional<Recovery> found = ClaimRecovery(folder.path());
  ASSERT_TRUE(found.has_value());
  QString prompt;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box->objectName() != QStringLiteral("RecoveryBox")) return;
    watch.stop();
    prompt = box->text();
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("RestoreButton")), Qt::LeftButton);
  });
  watch.start(10);
  ASSERT_TRUE(window.Documents()->OfferRecovery(*found));
  EXPECT_TRUE(prompt.contains(QDir::toNativeSeparators(designFile))) << prompt.toStdString();
  EXPECT_EQ(window.Documents()->OpenDocument().Current(), Changed());
  EXPECT_TRUE(QFile::exists(left)) << "the only copy of the restored work went with Restore";

  // Killed right after Restore: the next start finds the same work again.
  {
    Recovery dropped = *found;
    found.reset();
    dropped.Lock.reset();
    std::optional<Recovery> again = ClaimRecovery(folder.path());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->FilePath, left);
    found = std::move(again);
  }

  // Once this program's own recovery file holds the design, the old one goes.
  Autosave autosave(window.Documents()->OpenDocument(), folder.path());
  autosave.KeepUntilReplaced(std::move(*found));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(left); }, 5000));
  autosave.WaitForWrites();
  EXPECT_EQ(ReadDesignFile(autosave.FilePath(), &error), Changed()) << error.toStdString();
  EXPECT_FALSE(QFile::exists(left.chopped(8) + QStringLiteral(".lock")));
  autosave.Finish();
}

// Saved before the first autosave: the old file goes with the save.
TEST(RecoveryRestoreTest, SavingTheRestoredDesignLetsTheOldFileGo) {
  QTemporaryDir folder;
  const QString left = LeaveRecovery(folder.path(), Changed());
  std::optional<Recovery> found = ClaimRecovery(folder.path());
  ASSERT_TRUE(found.has_value());
  Document document;
  document.Reset(found->Design, QString(), true);
  auto autosave = std::make_unique<Autosave>(document, QDir(folder.path()).filePath(QStringLiteral("other")));
  QString error;
  ASSERT_TRUE(document.SaveAs(folder.filePath(QStringLiteral("kept.vantrel")), &error));
  autosave->KeepUntilReplaced(std::move(*found));
  EXPECT_FALSE(QFile::exists(left));
  autosave->Finish();
}

struct BadFile {
  const char* Name;
  /** Makes the bad recovery file at `path`. */
  std::function<bool(const QString& path)> Make;
};

void PrintTo(const BadFile& b, std::ostream* out) { *out << b.Name; }

class UnreadableRecoveryTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(UnreadableRecoveryTest, IsToldOnceAndMovedAsideUnopened) {
  QTemporaryDir folder;
  // A good file, older than the bad one, is still found behind it.
  const QString good = LeaveRecovery(folder.path(), Changed());
  QFile(good).setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  const QString bad = folder.filePath(QStringLiteral("recovery-1-2.vantrel"));
  ASSERT_TRUE(GetParam().Make(bad));
  ASSERT_TRUE(Write(folder.filePath(QStringLiteral("recovery-1-2.source")), "/nowhere.vantrel\n"));

  QStringList setAside;
  std::optional<Recovery> found = ClaimRecovery(folder.path(), &setAside);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->FilePath, good);
  const QString moved = QDir(folder.filePath(QStringLiteral("unreadable"))).filePath(QStringLiteral("recovery-1-2.vantrel"));
  EXPECT_TRUE(setAside.contains(moved)) << setAside.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(QFileInfo(bad).exists() || QFileInfo(bad).isSymLink());
  EXPECT_TRUE(QFileInfo(moved).exists() || QFileInfo(moved).isSymLink()) << "set aside, never removed unread";
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("recovery-1-2.source"))));
  RemoveRecovery(*found);

  setAside.clear();
  EXPECT_FALSE(ClaimRecovery(folder.path(), &setAside).has_value());
  EXPECT_TRUE(setAside.isEmpty()) << "told again: " << setAside.join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableRecoveryTest,
    ::testing::Values(
        BadFile{"Malformed", [](const QString& p) { return Write(p, "{\"version\": 3, \"fills\": [{\"area\": "); }},
        BadFile{"Random",
                [](const QString& p) {
                  std::mt19937 random(31);
                  QByteArray bytes(4096, '\0');
                  for (char& c : bytes) c = static_cast<char>(random());
                  return Write(p, bytes);
                }},
        BadFile{"Fifo", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        BadFile{"LinkToADesign",
                [](const QString& p) {
                  const QString target = QFileInfo(p).dir().filePath(QStringLiteral("elsewhere.vantrel"));
                  QString error;
                  return WriteDesignFile(target, Changed(), &error) && QFile::link(target, p);
                }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A lock named like a FIFO would hold the start in QLockFile's read; it is moved aside too.
TEST(RecoveryFolderTest, StaleLocksGoAndALiveProgramsStay) {
  QTemporaryDir folder;
  Document live;
  Autosave running(live, folder.path());  // holds its lock, has written nothing yet
  const QString runningLock = running.FilePath().chopped(8) + QStringLiteral(".lock");
  ASSERT_TRUE(QFile::exists(runningLock));
  for (int i = 0; i < 3; ++i) {
    LeaveStaleLock(folder.filePath(QStringLiteral("recovery-9%1-1.lock").arg(i)));
    ASSERT_TRUE(Write(folder.filePath(QStringLiteral("recovery-9%1-1.source").arg(i)), "/a.vantrel\n"));
  }
  const QString fifoLock = folder.filePath(QStringLiteral("recovery-80-1.lock"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifoLock).constData(), 0600), 0);
  QStringList setAside;
  EXPECT_FALSE(ClaimRecovery(folder.path(), &setAside).has_value());
  QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
  EXPECT_EQ(left, QStringList{QFileInfo(runningLock).fileName()});
  EXPECT_EQ(setAside.size(), 1);
  running.Finish();
}

struct SourceCase {
  const char* Name;
  /** Writes what the .source file names, under `folder`; returns what it should hold. */
  std::function<QByteArray(const QString& folder)> Make;
  bool Trusted;
};

void PrintTo(const SourceCase& c, std::ostream* out) { *out << c.Name; }

class RecoverySourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(RecoverySourceTest, IsTrustedOnlyForARegularFileTheUserMayWrite) {
  QTemporaryDir folder;
  const QString left = LeaveRecovery(folder.path(), Changed());
  const QByteArray named = GetParam().Make(folder.path());
  ASSERT_TRUE(Write(left.chopped(8) + QStringLiteral(".source"), named + "\n"));
  std::optional<Recovery> found = ClaimRecovery(folder.path());
  ASSERT_TRUE(found.has_value()) << "the design itself reads";
  EXPECT_EQ(found->Design, Changed());
  EXPECT_EQ(found->SourcePath, GetParam().Trusted ? QString::fromUtf8(named) : QString());
  RemoveRecovery(*found);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RecoverySourceTest,
    ::testing::Values(
        SourceCase{"ADesignFile",
                   [](const QString& f) {
                     const QString p = QDir(f).filePath(QStringLiteral("mine.vantrel"));
                     Write(p, "x");
                     return p.toUtf8();
                   },
                   true},
        SourceCase{"AFifo",
                   [](const QString& f) {
                     const QString p = QDir(f).filePath(QStringLiteral("pipe.vantrel"));
                     ::mkfifo(QFile::encodeName(p).constData(), 0600);
                     return p.toUtf8();
                   },
                   false},
        SourceCase{"AFolder", [](const QString& f) { return QDir(f).filePath(QStringLiteral("unreadable")).toUtf8(); },
                   false},
        SourceCase{"AMissingFile", [](const QString& f) { return QDir(f).filePath(QStringLiteral("gone.vantrel")).toUtf8(); },
                   false},
        SourceCase{"ARelativePath", [](const QString&) { return QByteArray("mine.vantrel"); }, false},
        SourceCase{"NotUtf8", [](const QString& f) { return QDir(f).filePath(QStringLiteral("a")).toUtf8() + "\xff.vantrel"; },
                   false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(RecoveryFolderTest, AStateFolderThatIsALinkKeepsItsTargetsMode) {
  QTemporaryDir scratch;
  const QString target = scratch.filePath(QStringLiteral("shared"));
  ASSERT_TRUE(QDir().mkpath(target));
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0755), 0);
  const QString link = scratch.filePath(QStringLiteral("state"));
  ASSERT_TRUE(QFile::link(target, link));
  Document document;
  Autosave autosave(document, link);
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0755u);
  // A folder of its own still gets the private mode.
  const QString own = scratch.filePath(QStringLiteral("own"));
  Autosave second(document, own);
  ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0700u);
  autosave.Finish();
  second.Finish();
}

}  // namespace
}  // namespace vantrel
