#pragma once
// The open document: the design, the file it came from, whether it has unsaved
// changes, and its history. Every edit goes through Edit, which runs the change
// and records it as one snapshot command holding the design before and after it;
// undo and redo hand the window a whole design to show, so they can never drift
// apart. The document knows nothing of the window that shows it.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>

#include "model/design/design.h"

namespace vantrel {

class Document : public QObject {
  Q_OBJECT
 public:
  /** Edits with this key are never merged with the step before them. */
  static constexpr int kNoMerge = -1;

  explicit Document(QObject* parent = nullptr);
  ~Document() override;

  const Design& Current() const { return current_; }
  /** The design file's path; empty while the design is untitled. */
  QString FilePath() const { return filePath_; }
  /** "garden.vantrel", or "Untitled". */
  QString DisplayName() const;
  bool IsModified() const { return !stack_.isClean(); }
  QUndoStack* UndoStack() { return &stack_; }

  /**
   * Runs `change`, which edits the shown design and returns it as it then is. A
   * design that differs from the current one becomes one undoable step named
   * `text`; edits in a row with the same `mergeKey` (not kNoMerge) make one step,
   * and none when they end where they began. Returns whether the design changed.
   */
  bool Edit(const QString& text, const std::function<Design()>& change, int mergeKey = kNoMerge);

  /** Records `after`, which the window already shows, as one undoable step. */
  void Commit(const Design& after, const QString& text);

  /** Starts afresh with `design` (a new, opened or restored design) and shows it: an empty history. */
  void Reset(const Design& design, const QString& filePath, bool modified = false);
  /** The design the window shows now becomes the start of an empty history. */
  void StartFrom(const Design& shown);

  /** Writes the design to `path`; on success that becomes the file and the design is unmodified. */
  bool SaveAs(const QString& path, QString* error);

 signals:
  /** `design` is to be shown in place of what the window shows (undo, redo, a reset). */
  void DesignRestored(const Design& design);
  /** The design changed in any way (an edit, undo, redo, a reset). */
  void Changed();
  /** The file path or the modified mark changed. */
  void TitleChanged();

 private:
  friend class SnapshotCommand;
  /** Makes `design` current; the window is asked to show it unless it already does. */
  void Restore(const Design& design);
  void EndMergeRun();

  Design current_ = StartDesign();
  /** What the window shows: the current design, except inside an edit. */
  Design shown_ = current_;
  QString filePath_;
  QUndoStack stack_;
  bool editing_ = false;
  bool pushing_ = false;
  /** Consecutive edits with one merge key share a run; anything else starts a new one. */
  int lastMergeKey_ = kNoMerge;
  int mergeRun_ = 0;
};

}  // namespace vantrel
