#include "ui/document/autosave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cstdio>

#include "ui/document/document.h"
#include "io/design_file.h"
#include "io/safe_write.h"

namespace vantrel {
namespace {

const QString kPrefix = QStringLiteral("recovery-");

// `designPath` must end in ".vantrel", since 8 characters are cut off unchecked:
// "/s/recovery-7-9.vantrel" with ".lock" gives "/s/recovery-7-9.lock".
QString SidePath(const QString& designPath, const char* suffix) {
  QString base = designPath;
  base.chop(QStringLiteral(".vantrel").size());
  return base + QLatin1String(suffix);
}

/** A regular file itself, not a link, FIFO or device that would block or redirect a read. */
bool IsPlainFile(const QFileInfo& info) { return !info.isSymLink() && info.isFile(); }

// Moved, never copied: a rename does not open the file, so a FIFO cannot block it.
void SetAside(const QString& folder, const QStringList& paths, QStringList* setAside) {
  const QDir aside(QDir(folder).filePath(QStringLiteral("unreadable")));
  QDir().mkpath(aside.path());
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) continue;
    QString target = aside.filePath(info.fileName());
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
      target = aside.filePath(QStringLiteral("%1-%2").arg(n).arg(info.fileName()));
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) continue;
    if (setAside) setAside->append(target);
  }
}

/** The design file a recovery file came from, when it names a regular file the user may write. */
QString TrustedSource(const QString& sourcePath) {
  const QFileInfo sideFile(sourcePath);
  if (!IsPlainFile(sideFile) || sideFile.size() > 16 * 1024) return {};
  QFile side(sourcePath);
  if (!side.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = side.readAll().trimmed();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString path = utf8.decode(bytes);
  if (utf8.hasError() || path.contains(QLatin1Char('\n')) || path.contains(QChar(0)) || !QDir::isAbsolutePath(path))
    return {};
  const QFileInfo design(path);
  if (!design.isFile() || !design.isWritable()) return {};
  return QDir::cleanPath(path);
}

// Locks (and their sources) whose program ended without writing a design, left by every crash.
void RemoveLeftovers(const QDir& dir, QStringList* setAside) {
  const QFileInfoList locks =
      dir.entryInfoList({kPrefix + QStringLiteral("*.lock")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
  for (const QFileInfo& info : locks) {
    const QString path = info.absoluteFilePath();
    QString stem = path;
    stem.chop(QStringLiteral(".lock").size());
    if (QFileInfo::exists(stem + QStringLiteral(".vantrel"))) continue;
    if (!IsPlainFile(info)) {
      SetAside(dir.path(), {path, stem + QStringLiteral(".source")}, setAside);
      continue;
    }
    QLockFile lock(path);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) continue;  // a running program's
    QFile::remove(stem + QStringLiteral(".source"));
    lock.unlock();
  }
}

}  // namespace

QString RecoveryFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::home().filePath(QStringLiteral(".local/state"));
  return QDir(state).filePath(QStringLiteral("Vantrel"));
}

std::optional<Recovery> ClaimRecovery(const QString& folder, QStringList* setAside) {
  QDir dir(folder);
  // System: a FIFO or device named like a recovery file is listed too, to be set aside unopened.
  const QFileInfoList entries =
      dir.entryInfoList({kPrefix + QStringLiteral("*")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Time);
  std::optional<Recovery> found;
  for (const QFileInfo& info : entries) {
    if (found) break;
    const QString path = info.absoluteFilePath();
    if (!path.endsWith(QStringLiteral(".vantrel"))) continue;
    const QString lockPath = SidePath(path, ".lock");
    const QString sourcePath = SidePath(path, ".source");
    // QLockFile reads a lock it cannot take, so one that is no plain file would hold up the start.
    if (QFileInfo::exists(lockPath) && !IsPlainFile(QFileInfo(lockPath))) {
      SetAside(folder, {path, lockPath, sourcePath}, setAside);
      continue;
    }
    auto lock = std::make_shared<QLockFile>(lockPath);
    // Only a lock whose process has gone counts as stale, however old a live one is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) continue;
    QString error;
    std::optional<Design> design;
    if (IsPlainFile(info)) design = ReadDesignFile(path, &error);
    if (!design) {
      SetAside(folder, {path, sourcePath}, setAside);
      continue;  // the lock goes with `lock`
    }
    Recovery r;
    r.Design = std::move(*design);
    r.SourcePath = TrustedSource(sourcePath);
    r.Saved = info.lastModified();
    r.FilePath = path;
    r.Lock = std::move(lock);
    found = std::move(r);
  }
  RemoveLeftovers(dir, setAside);
  return found;
}

void RemoveRecovery(Recovery& recovery) {
  // The lock goes last, so no other start can claim the files while they are being removed.
  QFile::remove(recovery.FilePath);
  QFile::remove(SidePath(recovery.FilePath, ".source"));
  if (recovery.Lock) recovery.Lock->unlock();
  recovery.Lock.reset();
}

Autosave::Autosave(Document& document, const QString& folder, QObject* parent)
    : QObject(parent), document_(document), folder_(folder) {
  QDir().mkpath(folder_);
  // Through a link the mode would land on whatever folder it points to.
  if (!QFileInfo(folder_).isSymLink())
    QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The process id and start time make the name; the lock makes it this program's
  // alone (a name whose lock is taken gets a number after it).
  const QString base = QDir(folder_).filePath(
      kPrefix + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch()));
  QString stem = base;
  for (int n = 1; n <= 100; ++n) {
    lock_ = std::make_unique<QLockFile>(stem + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0) && !QFile::exists(stem + QStringLiteral(".vantrel"))) break;
    lock_->unlock();
    stem = base + QStringLiteral("-%1").arg(n);
  }
  designPath_ = stem + QStringLiteral(".vantrel");
  sourcePath_ = stem + QStringLiteral(".source");
  timer_.setSingleShot(true);
  timer_.setInterval(kAutosaveDelayMs);
  connect(&timer_, &QTimer::timeout, this, &Autosave::WriteNow);
  connect(&document_, &Document::Changed, this, &Autosave::OnChanged);
  OnChanged();
}

Autosave::~Autosave() {
  timer_.stop();
  WaitForWrites();
}

void Autosave::OnChanged() {
  if (finished_) return;
  if (document_.IsModified()) {
    // Not restarted by later changes, so a stream of edits is still written every interval.
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
    RemoveFiles();
    LetGoOfRestored();
  }
}

void Autosave::WriteNow() {
  if (finished_ || !document_.IsModified()) return;
  const Design design = document_.Current();
  const QByteArray source = document_.FilePath().toUtf8();
  const QString designPath = designPath_;
  const QString sourcePath = sourcePath_;
  const bool replacesRestored = restored_.has_value();
  // The worker reports back to this thread; `this` outlives it (the destructor waits).
  // The pool's background jobs run one after another, so the writes keep their order.
  lastWrite_ = writer_.Start([this, design, source, designPath, sourcePath, replacesRestored] {
    Result written = SafeWrite::WriteAll(sourcePath, source);
    if (written) written = WriteDesignFile(designPath, design);
    if (written) {
      if (replacesRestored) QMetaObject::invokeMethod(this, &Autosave::LetGoOfRestored, Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(this, [this, error = written.Error] { emit WriteFailed(error); }, Qt::QueuedConnection);
  });
}

void Autosave::RemoveFiles() {
  const QString designPath = designPath_;
  const QString sourcePath = sourcePath_;
  lastWrite_ = writer_.Start([designPath, sourcePath] {
    QFile::remove(designPath);
    QFile::remove(sourcePath);
  });
}

void Autosave::Finish() {
  if (finished_) return;
  finished_ = true;
  timer_.stop();
  RemoveFiles();
  WaitForWrites();
  LetGoOfRestored();
  lock_->unlock();
}

void Autosave::WaitForWrites() { lastWrite_.Wait(); }

void Autosave::KeepUntilReplaced(Recovery restored) {
  if (finished_) return;
  restored_ = std::move(restored);
  // Written at once rather than after the delay, so the old file goes as soon as it can.
  timer_.stop();
  if (document_.IsModified())
    WriteNow();
  else
    LetGoOfRestored();
}

void Autosave::LetGoOfRestored() {
  if (!restored_) return;
  RemoveRecovery(*restored_);
  restored_.reset();
}

}  // namespace vantrel
