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
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>

#include "design/design.h"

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

/** The newest recovery file in `folder` that no running program holds and that reads as a design. */
std::optional<Recovery> ClaimRecovery(const QString& folder);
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

 signals:
  /** A recovery file could not be written; `error` names it and says why. Sent once per failure. */
  void WriteFailed(const QString& error);

 private:
  void OnChanged();
  void WriteNow();
  void RemoveFiles();

  Document& document_;
  QString folder_;
  QString designPath_;
  QString sourcePath_;
  std::unique_ptr<QLockFile> lock_;
  QTimer timer_;
  QThreadPool writer_;
  bool finished_ = false;
};

}  // namespace vantrel
