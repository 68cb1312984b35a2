/*
 * Moves designs between files and the open document, asking the user before unsaved work is
 * replaced. Opening from the dialog, the recent list or a drop ends in OpenFile, which hands files
 * under the examples folder to OpenExample. Both replace the design with Document::Reset, which
 * empties the undo history, so MaybeSave has to be settled before that call. Saving runs through
 * Document::SaveAs, and a save that is cancelled or fails returns false, which makes MaybeSave
 * stop the action that asked.
 */
#include "ui/document/document_controller.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "io/design_file.h"
#include "ui/document/autosave.h"
#include "ui/window/question.h"

namespace vantrel {
namespace {

QString FileFilter() { return QObject::tr("Vantrel designs (*.vantrel);;All files (*)"); }

/** The first local file among dropped URLs; empty when there is none. */
QString DroppedFile(const QMimeData* data) {
  // No data and data without URLs, such as dragged text, both give an empty path, which
  // eventFilter takes as nothing to open.
  if (!data || !data->hasUrls()) return {};
  // Web links are passed over: a web address followed by a file gives the file, and further files
  // are ignored.
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

}  // namespace

DocumentController::DocumentController(QWidget& window, FileDialogs dialogs)
    : QObject(&window), window_(window), dialogs_(std::move(dialogs)) {
  // Only a dialog the caller left empty gets the standard one, so either can be replaced on its
  // own.
  if (!dialogs_.ChooseOpenFile)
    dialogs_.ChooseOpenFile = [](QWidget* parent, const QString& folder) {
      return AskOpenFileUnder(parent, tr("Open Design"), folder, FileFilter());
    };
  if (!dialogs_.ChooseSaveFile)
    dialogs_.ChooseSaveFile = [](QWidget* parent, const QString& suggested) {
      return AskSaveFileUnder(parent, tr("Save Design As"), suggested, FileFilter());
    };
  window_.setAcceptDrops(true);
  window_.installEventFilter(this);
}

void DocumentController::Open() {
  // Unsaved changes are settled before the file dialog, as New settles them.
  if (!MaybeSave()) return;
  const QString path = dialogs_.ChooseOpenFile(&window_, StartFolder());
  // AlreadyAsked matters after Discard: the document still counts as modified then, and OpenFile
  // would ask a second time.
  if (!path.isEmpty()) OpenFile(path, Ask::AlreadyAsked);
}

void DocumentController::OpenRecent(const QString& path) {
  // A missing file leaves the list but still goes on to OpenFile, whose failed read tells the
  // user.
  if (!QFileInfo::exists(path)) {
    recent_.Remove(path);
    emit RecentFilesChanged();
  }
  OpenFile(path);
}

void DocumentController::ClearRecent() {
  recent_.Clear();
  emit RecentFilesChanged();
}

void DocumentController::AddRecent(const QString& path) {
  recent_.Add(path);
  emit RecentFilesChanged();
}

// Save yields the result of the save itself, so cancelling the file dialog or failing to write
// counts as not settled. Discard returns true but leaves the document modified; replacing it is up
// to the caller.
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
  // Escape and closing the box count as Cancel, so neither gives up the changes.
  box.setEscapeButton(cancel);
  box.exec();
  if (box.clickedButton() == save) return Save();
  return box.clickedButton() == discard;
}

bool DocumentController::OpenFile(const QString& path, Ask ask) {
  if (!examplesFolder_.isEmpty()) {
    // Canonical paths resolve links and "..", so an example reached by another route is still
    // recognised. A folder that does not exist gives an empty string, and the check fails.
    const QString folder = QDir(examplesFolder_).canonicalPath();
    // The added slash keeps neighbours out: with the folder /a/examples, the file
    // /a/examples2/x.vantrel does not match.
    if (!folder.isEmpty() && QFileInfo(path).canonicalFilePath().startsWith(folder + QLatin1Char('/')))
      return OpenExample(path, ask);
  }
  QString error;
  // Read before the question about unsaved changes, so that with Ask::First an unreadable file
  // ends here without one.
  const std::optional<Design> design = ReadDesignFile(path, &error);
  if (!design) {
    QMessageBox::warning(&window_, tr("Open Design"), tr("The design could not be opened.\n\n%1").arg(error));
    return false;
  }
  if (ask == Ask::First && !MaybeSave()) return false;
  // Made absolute so that later saves do not depend on the working directory.
  document_.Reset(*design, QFileInfo(path).absoluteFilePath());
  AddRecent(path);
  return true;
}

bool DocumentController::OpenExample(const QString& path, Ask ask) {
  QString error;
  const std::optional<Design> design = ReadDesignFile(path, &error);
  if (!design) {
    QMessageBox::warning(&window_, tr("Open Example"), tr("The example could not be opened.\n\n%1").arg(error));
    return false;
  }
  if (ask == Ask::First && !MaybeSave()) return false;
  // Neither the path nor the recent list takes up the example, so opening one does not turn
  // StartFolder towards the examples folder.
  document_.Reset(*design, {});
  return true;
}

void DocumentController::NewDesign() {
  if (!MaybeSave()) return;
  document_.Reset(StartDesign(), {});
}

bool DocumentController::Save() {
  if (document_.FilePath().isEmpty()) return SaveAs();
  QString error;
  // The document takes the path and the clean mark only after the write succeeds, so a failure
  // leaves the changes marked as unsaved.
  if (!document_.SaveAs(document_.FilePath(), &error)) {
    QMessageBox::warning(&window_, tr("Save Design"), tr("The design could not be saved.\n\n%1").arg(error));
    return false;
  }
  AddRecent(document_.FilePath());
  return true;
}

bool DocumentController::SaveAs() {
  const QString suggested = document_.FilePath().isEmpty()
                                ? QDir(StartFolder()).filePath(tr("Untitled") + QStringLiteral(".vantrel"))
                                : document_.FilePath();
  QString path = dialogs_.ChooseSaveFile(&window_, suggested);
  if (path.isEmpty()) return false;
  // Only a name without a suffix is completed: "garden" becomes "garden.vantrel", while
  // "garden.txt" stays as it is.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".vantrel");
  QString error;
  if (!document_.SaveAs(QFileInfo(path).absoluteFilePath(), &error)) {
    QMessageBox::warning(&window_, tr("Save Design"), tr("The design could not be saved.\n\n%1").arg(error));
    return false;
  }
  AddRecent(path);
  return true;
}

bool DocumentController::OfferRecovery(Recovery& recovery) {
  // The whole path: the name beside the recovery file is only trusted once the user has seen where it saves.
  const QString from = recovery.SourcePath.isEmpty() ? tr("an untitled design")
                                                     : QDir::toNativeSeparators(recovery.SourcePath);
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
  if (box.clickedButton() == restore) {
    // The last argument marks the design modified although its history is empty, so MaybeSave asks
    // before it is replaced. Save then writes to SourcePath, or asks for a place when that is
    // empty.
    document_.Reset(recovery.Design, recovery.SourcePath, true);
    return true;
  }
  // Without a click on either button the recovery file is left in place.
  if (box.clickedButton() == discard) RemoveRecovery(recovery);
  return false;
}

// Tries the open file's folder, then that of the newest recent file, then home. An untitled design
// with /plans/garden.vantrel first in the list gives /plans.
QString DocumentController::StartFolder() const {
  if (!document_.FilePath().isEmpty()) return QFileInfo(document_.FilePath()).absolutePath();
  const QStringList files = recent_.Files();
  if (!files.isEmpty()) return QFileInfo(files.first()).absolutePath();
  return QDir::homePath();
}

// Returning true ends the event here, so the window's own handlers do not see it. A drag without a
// local file is left unaccepted.
bool DocumentController::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::DragEnter) {
    auto* drag = static_cast<QDragEnterEvent*>(event);
    if (!DroppedFile(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
    return true;
  }
  if (watched == &window_ && event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    // Copied out now, because the mime data belongs to the drag and may be gone when the queued
    // call runs.
    const QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return true;
    drop->acceptProposedAction();
    // Opened after the drop has finished, so that no dialog runs inside it.
    QMetaObject::invokeMethod(this, [this, path] { OpenFile(path); }, Qt::QueuedConnection);
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vantrel
