/*
 * Ties the window's menus, title and dropped files to one Document. The window shows the design
 * being edited and the Document records it, so they are kept in step both ways: NoteChange commits
 * what the window shows, and Show puts a given design into the window. OpenFile and NewDesign ask
 * MaybeSave first and stop when it returns false; then they call Show and Document::Reset, which
 * empties the undo history.
 */
#include "document/document_controller.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/unit_maker.h"
#include "document/autosave.h"
#include "editor/element_types.h"
#include "io/design_file.h"

namespace vantrel {
namespace {

QString FileFilter() { return QObject::tr("Vantrel designs (*.vantrel);;All files (*)"); }

/** The first local file among dropped URLs; empty when there is none. */
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  // One drop opens one file: web links are passed over and further local files are ignored.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

// The window is the parent and so deletes this object. A dialog function left empty gets Qt's own
// file dialog; a caller that passes one decides how the path is chosen.
DocumentController::DocumentController(UnitMaker& window, FileDialogs dialogs)
    : QObject(&window), window_(window), dialogs_(std::move(dialogs)) {
  if (!dialogs_.ChooseOpenFile)
    dialogs_.ChooseOpenFile = [](QWidget* parent, const QString& folder) {
      return QFileDialog::getOpenFileName(parent, tr("Open Design"), folder, FileFilter());
    };
  if (!dialogs_.ChooseSaveFile)
    dialogs_.ChooseSaveFile = [](QWidget* parent, const QString& suggested) {
      return QFileDialog::getSaveFileName(parent, tr("Save Design As"), suggested, FileFilter());
    };

  QUndoStack* stack = document_.UndoStack();
  window_.NewMenu()->setEnabled(true);
  window_.OpenMenu()->setEnabled(true);
  window_.SaveMenu()->setEnabled(true);
  window_.SaveAsMenu()->setEnabled(true);
  connect(window_.NewMenu(), &QAction::triggered, this, &DocumentController::NewDesign);
  connect(window_.OpenMenu(), &QAction::triggered, this, [this] {
    const QString path = dialogs_.ChooseOpenFile(&window_, StartFolder());
    if (!path.isEmpty()) OpenFile(path);
  });
  connect(window_.SaveMenu(), &QAction::triggered, this, &DocumentController::Save);
  connect(window_.SaveAsMenu(), &QAction::triggered, this, &DocumentController::SaveAs);
  // Undo and redo go straight to the stack: its command calls Document::Restore, which emits
  // DesignRestored, and that signal runs Show.
  connect(window_.UndoMenu(), &QAction::triggered, stack, &QUndoStack::undo);
  connect(window_.RedoMenu(), &QAction::triggered, stack, &QUndoStack::redo);
  connect(stack, &QUndoStack::canUndoChanged, window_.UndoMenu(), &QAction::setEnabled);
  connect(stack, &QUndoStack::canRedoChanged, window_.RedoMenu(), &QAction::setEnabled);
  connect(stack, &QUndoStack::undoTextChanged, window_.UndoMenu(), &QAction::setStatusTip);
  connect(stack, &QUndoStack::redoTextChanged, window_.RedoMenu(), &QAction::setStatusTip);
  connect(&document_, &Document::DesignRestored, this, &DocumentController::Show);
  // Undo and redo run Show before the stack updates its clean state, so the modified mark is
  // settled by the TitleChanged that follows when that state flips.
  connect(&document_, &Document::TitleChanged, this, &DocumentController::UpdateTitle);
  FillRecentMenu();

  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

void DocumentController::StartFresh() {
  document_.Reset(window_.CurrentDesign(), {});
  UpdateTitle();
}

void DocumentController::NoteChange(const QString& text) {
  document_.Commit(window_.CurrentDesign(), text);
  // Needed even when Commit emits no TitleChanged, which happens only when the modified mark
  // flips: the element type's caption may have changed.
  UpdateTitle();
}

void DocumentController::Show(const Design& design) {
  window_.ApplyDesignToWindow(design);
  UpdateTitle();
}

void DocumentController::UpdateTitle() {
  QString title = QStringLiteral("Vantrel: ") + window_.TypeMenu(window_.State().ElementType)->text();
  // With caption X the title is "Vantrel: X" for an untouched untitled design, "Vantrel: X -
  // Untitled *" once edited, and "Vantrel: X - garden.vantrel" after a save under that name.
  if (!document_.FilePath().isEmpty() || document_.IsModified()) {
    title += QStringLiteral(" - ") + document_.DisplayName();
    if (document_.IsModified()) title += QStringLiteral(" *");
  }
  window_.setWindowTitle(title);
}

// True means the caller may replace the design: nothing was unsaved, the save succeeded, or the
// user chose Discard.
bool DocumentController::MaybeSave() {
  if (!document_.IsModified()) return true;
  QMessageBox box(QMessageBox::Warning, tr("Vantrel"),
                  tr("Do you want to save the changes to %1?").arg(document_.DisplayName()), QMessageBox::NoButton,
                  &window_);
  box.setObjectName(QStringLiteral("UnsavedChangesBox"));
  box.setInformativeText(tr("Your changes are lost if you do not save them."));
  QPushButton* save = box.addButton(tr("&Save"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(tr("Cancel"), QMessageBox::RejectRole);
  save->setObjectName(QStringLiteral("SaveButton"));
  discard->setObjectName(QStringLiteral("DiscardButton"));
  cancel->setObjectName(QStringLiteral("CancelButton"));
  box.setDefaultButton(save);
  // Escape and closing the box count as Cancel, so neither loses changes.
  box.setEscapeButton(cancel);
  box.exec();
  // Save returns false when its file dialog is cancelled or the write fails, and the caller then
  // keeps the design.
  if (box.clickedButton() == save) return Save();
  return box.clickedButton() == discard;
}

bool DocumentController::OpenFile(const QString& path) {
  QString error;
  // Read before asking, so an unreadable file does not make the user decide about changes that
  // stay anyway.
  const std::optional<Design> design = ReadDesignFile(path, &error);
  if (!design) {
    QMessageBox::warning(&window_, tr("Open Design"), tr("The design could not be opened.\n\n%1").arg(error));
    return false;
  }
  if (!MaybeSave()) return false;
  Show(*design);
  // Makes the design just shown the unmodified start of an empty history. The absolute path keeps
  // later saves independent of the working folder.
  document_.Reset(*design, QFileInfo(path).absoluteFilePath());
  recent_.Add(path);
  FillRecentMenu();
  UpdateTitle();
  return true;
}

void DocumentController::NewDesign() {
  if (!MaybeSave()) return;
  const Design fresh = StartDesign();
  Show(fresh);
  // The empty path makes the next Save ask for a name instead of writing over the file that was
  // open before.
  document_.Reset(fresh, {});
  UpdateTitle();
}

bool DocumentController::Save() {
  if (document_.FilePath().isEmpty()) return SaveAs();
  QString error;
  // The document takes the path and becomes unmodified only on success, so after a failure
  // MaybeSave still asks about the changes.
  if (!document_.SaveAs(document_.FilePath(), &error)) {
    QMessageBox::warning(&window_, tr("Save Design"), tr("The design could not be saved.\n\n%1").arg(error));
    return false;
  }
  recent_.Add(document_.FilePath());
  FillRecentMenu();
  return true;
}

bool DocumentController::SaveAs() {
  const QString suggested = document_.FilePath().isEmpty()
                                ? QDir(StartFolder()).filePath(tr("Untitled") + QStringLiteral(".vantrel"))
                                : document_.FilePath();
  QString path = dialogs_.ChooseSaveFile(&window_, suggested);
  if (path.isEmpty()) return false;
  // "plan" becomes "plan.vantrel"; "plan.v2" already has a suffix and stays as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".vantrel");
  QString error;
  if (!document_.SaveAs(QFileInfo(path).absoluteFilePath(), &error)) {
    QMessageBox::warning(&window_, tr("Save Design"), tr("The design could not be saved.\n\n%1").arg(error));
    return false;
  }
  recent_.Add(path);
  FillRecentMenu();
  return true;
}

void DocumentController::OfferRecovery(Recovery& recovery) {
  const QString from = recovery.SourcePath.isEmpty() ? tr("an untitled design")
                                                     : QFileInfo(recovery.SourcePath).fileName();
  QMessageBox box(QMessageBox::Question, tr("Vantrel"),
                  tr("Vantrel ended without saving the changes to %1.").arg(from), QMessageBox::NoButton, &window_);
  box.setObjectName(QStringLiteral("RecoveryBox"));
  box.setInformativeText(tr("The design as it was at %1 can be restored. Restore it?")
                             .arg(QLocale().toString(recovery.Saved, QLocale::ShortFormat)));
  QPushButton* restore = box.addButton(tr("&Restore"), QMessageBox::AcceptRole);
  QPushButton* discard = box.addButton(tr("&Discard"), QMessageBox::DestructiveRole);
  restore->setObjectName(QStringLiteral("RestoreButton"));
  discard->setObjectName(QStringLiteral("DiscardButton"));
  box.setDefaultButton(restore);
  box.exec();
  // If neither button was clicked, the files and the lock in `recovery` stay as they are.
  if (box.clickedButton() == restore) {
    Show(recovery.Design);
    // Marked modified so that MaybeSave asks about the restored design. Save writes back to
    // SourcePath, or asks for a name when it is empty.
    document_.Reset(recovery.Design, recovery.SourcePath, true);
    UpdateTitle();
    RemoveRecovery(recovery);
  } else if (box.clickedButton() == discard) {
    RemoveRecovery(recovery);
  }
}

void DocumentController::FillRecentMenu() {
  QMenu* menu = window_.RecentMenu();
  menu->clear();
  const QStringList files = recent_.Files();
  for (qsizetype i = 0; i < files.size(); ++i) {
    const QString path = files[i];
    // The file name is filled in last, so a "%1" inside it is not taken for a placeholder. Index 0
    // is labelled 1, and kRecentFileCount keeps the shortcut keys within 1 to 8.
    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
    a->setObjectName(QStringLiteral("RecentFile_%1").arg(i));
    a->setToolTip(QDir::toNativeSeparators(path));
    a->setStatusTip(QDir::toNativeSeparators(path));
    // Queued: refilling the menu deletes the action whose signal is running.
    connect(a, &QAction::triggered, this, [this, path] {
      QMetaObject::invokeMethod(this, [this, path] {
        // A file that is gone leaves the list, and OpenFile still runs so that its message tells
        // the user.
        if (!QFileInfo::exists(path)) {
          recent_.Remove(path);
          FillRecentMenu();
        }
        OpenFile(path);
      }, Qt::QueuedConnection);
    });
  }
  if (!files.isEmpty()) {
    menu->addSeparator();
    QAction* clear = menu->addAction(tr("&Clear List"));
    clear->setObjectName(QStringLiteral("ClearRecent"));
    connect(clear, &QAction::triggered, this, [this] {
      // Queued for the same reason as the entries above: FillRecentMenu deletes this very action.
      QMetaObject::invokeMethod(this, [this] {
        recent_.Clear();
        FillRecentMenu();
      }, Qt::QueuedConnection);
    });
  }
  menu->setEnabled(!files.isEmpty());
}

// Tries the open file's folder, then that of the newest recent file, and falls back to home when
// both are lacking.
QString DocumentController::StartFolder() const {
  if (!document_.FilePath().isEmpty()) return QFileInfo(document_.FilePath()).absolutePath();
  const QStringList files = recent_.Files();
  if (!files.isEmpty()) return QFileInfo(files.first()).absolutePath();
  return QDir::homePath();
}

bool DocumentController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::DragEnter) {
    auto* drag = static_cast<QDragEnterEvent*>(event);
    // Qt sends no drop after a drag that was not accepted, so one without a local file is refused
    // here.
    if (!DroppedFile(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
    return true;
  }
  if (watched == &window_ && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return true;
    drop->acceptProposedAction();
    // Opened after the drop has finished, so that no dialog runs inside it.
    QMetaObject::invokeMethod(this, [this, path] { OpenFile(path); }, Qt::QueuedConnection);
    // True ends the event here; the window's own handler does not see it.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
