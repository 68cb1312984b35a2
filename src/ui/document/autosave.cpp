/*
 * Keeps a crash copy of the unsaved design and finds such copies at a later start.
 * Document::Changed starts or stops a timer, and the timer hands copies of the design to a
 * one-thread pool that does the file work in the order queued. A copy is three files with one
 * stem: the design, the path it came from, and a lock. ClaimRecovery takes over a stem whose lock
 * is free and RemoveRecovery disposes of it; Finish drops this process's own.
 */
#include "document/autosave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

#include "document/document.h"
#include "io/design_file.h"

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

bool WriteText(const QString& path, const QByteArray& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // QSaveFile writes to a temporary file and remembers a failed write, so commit replaces the old
  // file only when the whole text got through.
  file.write(text);
  return file.flush() && file.commit();
}

}  // namespace

QString RecoveryFolder() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || !QDir::isAbsolutePath(state))
    state = QDir::home().filePath(QStringLiteral(".local/state"));
  return QDir(state).filePath(QStringLiteral("Vantrel"));
}

std::optional<Recovery> ClaimRecovery(const QString& folder) {
  QDir dir(folder);
  QFileInfoList files = dir.entryInfoList({kPrefix + QStringLiteral("*.vantrel")}, QDir::Files, QDir::Time);
  for (const QFileInfo& info : files) {
    auto lock = std::make_shared<QLockFile>(SidePath(info.absoluteFilePath(), ".lock"));
    // Only a lock whose process has gone counts as stale, however old a live one is.
    lock->setStaleLockTime(0);
    // Locking before reading keeps two starts from claiming the same file; when the read below
    // fails, leaving the loop body releases the lock.
    if (!lock->tryLock(0)) continue;
    QString error;
    std::optional<Design> design = ReadDesignFile(info.absoluteFilePath(), &error);
    if (!design) continue;  // left in place: never removed unread
    Recovery r;
    r.Design = std::move(*design);
    QFile source(SidePath(info.absoluteFilePath(), ".source"));
    if (source.open(QIODevice::ReadOnly)) r.SourcePath = QString::fromUtf8(source.read(64 * 1024)).trimmed();
    r.Saved = info.lastModified();
    r.FilePath = info.absoluteFilePath();
    r.Lock = std::move(lock);
    return r;
  }
  return std::nullopt;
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
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The process id and start time make the name; the lock makes it this program's
  // alone (a name whose lock is taken gets a number after it).
  const QString base = QDir(folder_).filePath(
      kPrefix + QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(QDateTime::currentMSecsSinceEpoch()));
  QString stem = base;
  for (int n = 1; n <= 100; ++n) {
    lock_ = std::make_unique<QLockFile>(stem + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0);
    // A free lock is not enough: a design left under this name by a crash would be overwritten.
    // The names tried are base, base-1, base-2 and so on.
    if (lock_->tryLock(0) && !QFile::exists(stem + QStringLiteral(".vantrel"))) break;
    lock_->unlock();
    stem = base + QStringLiteral("-%1").arg(n);
  }
  designPath_ = stem + QStringLiteral(".vantrel");
  sourcePath_ = stem + QStringLiteral(".source");
  writer_.setMaxThreadCount(1);  // one worker keeps the writes in order
  timer_.setSingleShot(true);
  timer_.setInterval(kAutosaveDelayMs);
  connect(&timer_, &QTimer::timeout, this, &Autosave::WriteNow);
  connect(&document_, &Document::Changed, this, &Autosave::OnChanged);
  OnChanged();
}

Autosave::~Autosave() {
  timer_.stop();
  writer_.waitForDone();
}

void Autosave::OnChanged() {
  if (finished_) return;
  if (document_.IsModified()) {
    // Not restarted by later changes, so a stream of edits is still written every interval.
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
    RemoveFiles();
  }
}

void Autosave::WriteNow() {
  if (finished_ || !document_.IsModified()) return;
  // Copied here because the worker must not read a document that this thread goes on editing.
  const Design design = document_.Current();
  const QByteArray source = document_.FilePath().toUtf8();
  const QString designPath = designPath_;
  const QString sourcePath = sourcePath_;
  // The worker reports a failure back to this thread; `this` outlives it (the destructor waits).
  writer_.start([this, design, source, designPath, sourcePath] {
    QString error;
    // The source goes first; when it fails, the design file is left as it was.
    bool written = WriteText(sourcePath, source);
    if (!written)
      error = QStringLiteral("%1: %2").arg(sourcePath, tr("cannot be written"));
    else
      written = WriteDesignFile(designPath, design, &error);
    if (written) return;
    QMetaObject::invokeMethod(this, [this, error] { emit WriteFailed(error); }, Qt::QueuedConnection);
  });
}

void Autosave::RemoveFiles() {
  const QString designPath = designPath_;
  const QString sourcePath = sourcePath_;
  // Removal uses the same worker: done directly, it could run ahead of a queued write, which would
  // then bring the files back.
  writer_.start([designPath, sourcePath] {
    QFile::remove(designPath);
    QFile::remove(sourcePath);
  });
}

void Autosave::Finish() {
  if (finished_) return;
  // From here on OnChanged and WriteNow return at once, so the removal is the last task queued.
  // The lock is given up only after it has run.
  finished_ = true;
  timer_.stop();
  RemoveFiles();
  writer_.waitForDone();
  lock_->unlock();
}

void Autosave::WaitForWrites() { writer_.waitForDone(); }

}  // namespace vantrel
