#pragma once
// The open document: the design, the file it came from, whether it has unsaved
// changes, and its history. Every change is one snapshot command on the undo
// stack holding the design before and after it; undo and redo hand the window a
// whole design to show, so they can never drift apart.

#include <QObject>
#include <QString>
#include <QUndoStack>

#include "design/design.h"

namespace vantrel {

class Document : public QObject {
  Q_OBJECT
 public:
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
   * Records a change the window has already made as one undoable step from the
   * current design to `after`; nothing happens when the two are equal.
   */
  void Commit(const Design& after, const QString& text);

  /** Starts afresh with `design` (a new, opened or restored design): an empty history. */
  void Reset(const Design& design, const QString& filePath, bool modified = false);

  /** Writes the design to `path`; on success that becomes the file and the design is unmodified. */
  bool SaveAs(const QString& path, QString* error);

 signals:
  /** Undo or redo made `design` the current one: the window shows it. */
  void DesignRestored(const Design& design);
  /** The design changed in any way (an edit, undo, redo, a reset). */
  void Changed();
  /** The file path or the modified mark changed. */
  void TitleChanged();

 private:
  friend class SnapshotCommand;
  void Restore(const Design& design);

  Design current_ = StartDesign();
  QString filePath_;
  QUndoStack stack_;
};

}  // namespace vantrel
