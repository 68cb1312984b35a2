#include "ui/document/document.h"

#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUndoCommand>

#include "io/design_file.h"

namespace vantrel {

/** One step of the history: the whole design before and after it. */
class SnapshotCommand : public QUndoCommand {
 public:
  SnapshotCommand(Document& document, Design before, Design after, const QString& text, int mergeKey, int run)
      : QUndoCommand(text),
        document_(document),
        before_(std::move(before)),
        after_(std::move(after)),
        mergeKey_(mergeKey),
        run_(run) {}

  void undo() override { document_.Restore(before_); }
  void redo() override { document_.Restore(after_); }
  int id() const override { return mergeKey_; }
  bool mergeWith(const QUndoCommand* other) override {
    const auto* next = static_cast<const SnapshotCommand*>(other);
    if (next->run_ != run_) return false;
    after_ = next->after_;
    // Up and down again: nothing is left to undo.
    setObsolete(after_ == before_);
    return true;
  }

 private:
  Document& document_;
  Design before_;
  Design after_;
  int mergeKey_;
  int run_;
};

Document::Document(QObject* parent) : QObject(parent) {
  connect(&stack_, &QUndoStack::cleanChanged, this, &Document::TitleChanged);
}

// The stack tells of its clean state even while it is destroyed; nobody listens by then.
Document::~Document() { stack_.disconnect(this); }

QString Document::DisplayName() const {
  return filePath_.isEmpty() ? tr("Untitled") : QFileInfo(filePath_).fileName();
}

bool Document::Edit(const QString& text, const std::function<Design()>& change, int mergeKey) {
  // An edit made while another runs (a menu it opens) is part of the outer one.
  if (editing_) {
    change();
    return false;
  }
  Design after;
  {
    const QScopedValueRollback<bool> inside(editing_, true);
    after = change();
  }
  if (mergeKey == kNoMerge || mergeKey != lastMergeKey_) ++mergeRun_;
  lastMergeKey_ = mergeKey;
  shown_ = after;
  if (after == current_) return false;
  {
    const QScopedValueRollback<bool> pushing(pushing_, true);
    stack_.push(new SnapshotCommand(*this, current_, after, text, mergeKey, mergeRun_));
  }
  // Told once the stack has taken the step, so that listeners see the modified mark it sets.
  emit Changed();
  return true;
}

void Document::Commit(const Design& after, const QString& text) {
  Edit(text, [&after] { return after; });
}

void Document::Restore(const Design& design) {
  current_ = design;
  if (shown_ != design) {
    shown_ = design;
    emit DesignRestored(current_);
  }
  if (pushing_) return;
  // Undo and redo end a run of merged steps; the push of an edit carries it on.
  EndMergeRun();
  emit Changed();
}

void Document::EndMergeRun() { lastMergeKey_ = kNoMerge; }

void Document::StartFrom(const Design& shown) {
  EndMergeRun();
  current_ = shown;
  shown_ = shown;
  filePath_.clear();
  stack_.clear();
  stack_.setClean();
  emit TitleChanged();
  emit Changed();
}

void Document::Reset(const Design& design, const QString& filePath, bool modified) {
  EndMergeRun();
  current_ = design;
  shown_ = design;
  filePath_ = filePath;
  stack_.clear();
  if (modified)
    stack_.resetClean();
  else
    stack_.setClean();
  emit DesignRestored(current_);
  emit TitleChanged();
  emit Changed();
}

bool Document::SaveAs(const QString& path, QString* error) {
  if (!WriteDesignFile(path, current_, error)) return false;
  filePath_ = path;
  EndMergeRun();
  stack_.setClean();
  emit TitleChanged();
  emit Changed();
  return true;
}

}  // namespace vantrel
