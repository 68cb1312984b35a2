#pragma once
// Autosave and recovery. While the open design has unsaved changes it is written,
// on a worker thread, to this process's own recovery file at most
// kAutosaveDelayMs after the first change since the last write. Each running
// program names its file by its process id and start time and holds a lock on
// it, so no two programs write the same file; a file whose lock no living
// process holds was left by a crash, and the next start offers it back.

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "model/design/design.h"
#include "model/workers/worker_pool.h"

namespace vantrel {

class Document;

/** Milliseconds from a change to its write, at most. */
constexpr int kAutosaveDelayMs = 1500;

/** $XDG_STATE_HOME/Vantrel, or ~/.local/state/Vantrel when that is not set. */
QString RecoveryFolder();

/** A recovery file left by a program that ended without saving, claimed by this process. */
struct Recovery {
  vantrel::Design Design;
  /** The design file the unsaved design came from; empty for an untitled one. */
  QString SourcePath;
  QDateTime Saved;
  QString FilePath;
  /** Held while the design is offered, so that no other start offers it too. */
  std::shared_ptr<QLockFile> Lock;
};

/**
 * The newest recovery file in `folder` that no running program holds and that reads as a
 * design. Locks and sources left by ended programs are removed; recovery files that are
 * not plain files or do not read as designs are moved into the folder's "unreadable"
 * folder and listed in `setAside` (full paths, where they now are), so they are told once.
 */
std::optional<Recovery> ClaimRecovery(const QString& folder, QStringList* setAside = nullptr);
/** Removes a claimed recovery file (restored or discarded) and its lock. */
void RemoveRecovery(Recovery& recovery);

class Autosave : public QObject {
  Q_OBJECT
 public:
  Autosave(Document& document, const QString& folder, QObject* parent = nullptr);
  /** Waits for a write under way; the file stays, as after a crash, unless Finish ran. */
  ~Autosave() override;

  /** This process's recovery file. */
  QString FilePath() const { return designPath_; }
  /** The program ends cleanly: nothing more is written and the file is removed. */
  void Finish();
  /** Blocks until every queued write or removal is done. */
  void WaitForWrites();
  /**
   * The design of `restored` is now the open one: its file stays until this program's own
   * recovery file holds the design, or the design is saved or let go, so a crash meanwhile
   * still finds it.
   */
  void KeepUntilReplaced(Recovery restored);

 signals:
  /** A recovery file could not be written; `error` names it and says why. Sent once per failure. */
  void WriteFailed(const QString& error);

 private:
  void OnChanged();
  void WriteNow();
  void RemoveFiles();
  void LetGoOfRestored();

  Document& document_;
  QString folder_;
  QString designPath_;
  QString sourcePath_;
  std::unique_ptr<QLockFile> lock_;
  QTimer timer_;
  WorkerPool writer_;
  // The write or removal started last; those before it have ended when it has.
  WorkerPool::Job lastWrite_;
  std::optional<Recovery> restored_;
  bool finished_ = false;
};

}  // namespace vantrel
