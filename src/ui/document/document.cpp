#include "document/document.h"

#include <QFileInfo>
#include <QUndoCommand>

#include "io/design_file.h"

namespace vantrel {

/** One step of the history: the whole design before and after it. */
class SnapshotCommand : public QUndoCommand {
 public:
  SnapshotCommand(Document& document, Design before, Design after, const QString& text)
      : QUndoCommand(text), document_(document), before_(std::move(before)), after_(std::move(after)) {}

  void undo() override { document_.Restore(before_); }
  void redo() override {
    // The window made the change before it was pushed; only a later redo shows it.
    if (firstRedo_) {
      firstRedo_ = false;
      return;
    }
    document_.Restore(after_);
  }

 private:
  Document& document_;
  Design before_;
  Design after_;
  bool firstRedo_ = true;
};

Document::Document(QObject* parent) : QObject(parent) {
  connect(&stack_, &QUndoStack::cleanChanged, this, &Document::TitleChanged);
}

// The stack tells of its clean state even while it is destroyed; nobody listens by then.
Document::~Document() { stack_.disconnect(this); }

QString Document::DisplayName() const {
  return filePath_.isEmpty() ? tr("Untitled") : QFileInfo(filePath_).fileName();
}

void Document::Commit(const Design& after, const QString& text) {
  if (after == current_) return;
  Design before = current_;
  current_ = after;
  stack_.push(new SnapshotCommand(*this, std::move(before), after, text));
  emit Changed();
}

void Document::Restore(const Design& design) {
  current_ = design;
  emit DesignRestored(current_);
  emit Changed();
}

void Document::Reset(const Design& design, const QString& filePath, bool modified) {
  current_ = design;
  filePath_ = filePath;
  stack_.clear();
  if (modified)
    stack_.resetClean();
  else
    stack_.setClean();
  emit TitleChanged();
  emit Changed();
}

bool Document::SaveAs(const QString& path, QString* error) {
  if (!WriteDesignFile(path, current_, error)) return false;
  filePath_ = path;
  stack_.setClean();
  emit TitleChanged();
  emit Changed();
  return true;
}

}  // namespace vantrel
