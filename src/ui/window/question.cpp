/*
 * Builds the file dialogs and the warning box and runs each through Question, so that an answer is
 * read while the box still exists. The asking functions watch their parent with a QPointer, run
 * the box, then check box, parent and result in that order. The file dialogs share one factory,
 * which gives them an icon provider working from names.
 */
#include "ui/window/question.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMessageBox>

namespace vantrel {

namespace {

/** Icons and types from the name: the system's would read each file's first bytes. */
class NameOnlyIcons : public QFileIconProvider {
 public:
  // Two stock icons are enough here: isDir() asks for the entry's kind and opens nothing.
  QIcon icon(const QFileInfo& info) const override {
    return QFileIconProvider::icon(info.isDir() ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QFileIconProvider::type(info);
    // Passing the bare name with MatchExtension settles the type by its ending, so "notes.txt" is
    // described as text without being opened.
    return database_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
  }

 private:
  QMimeDatabase database_;
};

/** Keeps the icons as long as the dialog's model, which is an earlier child of the dialog. */
class IconsHolder : public QObject {
 public:
  explicit IconsHolder(QObject* parent) : QObject(parent) {}
  NameOnlyIcons Icons;
};

}  // namespace

QFileDialog* NewFileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
  auto* dialog = new QFileDialog(parent, title, start, filter);
  // The dialog does not own its icon provider, and a provider is no QObject, so the holder frees
  // it as the dialog's child.
  dialog->setIconProvider(&(new IconsHolder(dialog))->Icons);
  return dialog;
}

QString AskOpenFileUnder(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  const QPointer<QWidget> owner(parent);
  Question<QFileDialog> question(NewFileDialog(parent, title, folder, filter));
  question.Box->setAcceptMode(QFileDialog::AcceptOpen);
  question.Box->setFileMode(QFileDialog::ExistingFile);
  // Ask() must come first: when it is false Box is null, and the short circuit keeps result() from
  // being called on it.
  if (!question.Ask() || (parent && !owner) || question.Box->result() != QDialog::Accepted) return {};
  return question.Box->selectedFiles().value(0);
}

bool WarnUnder(QWidget* parent, const QString& title, const QString& message) {
  const QPointer<QWidget> owner(parent);
  Question<QMessageBox> question(new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, parent));
  // Without a parent, only the box itself has to survive.
  return question.Ask() && (!parent || owner);
}

QString AskSaveFileUnder(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix) {
  const QPointer<QWidget> owner(parent);
  Question<QFileDialog> question(NewFileDialog(parent, title, QString(), QString()));
  QFileDialog& dialog = *question.Box;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The suffix is added before the dialog asks about replacing a file, so it asks about the real name.
  if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QFileInfo start(suggested);
  // QFileInfo gives "." as the path of a bare name: "a.png" keeps the dialog's own starting
  // folder, while "/tmp/a.png" moves it to /tmp.
  if (!start.path().isEmpty() && start.path() != QStringLiteral(".")) dialog.setDirectory(start.absolutePath());
  dialog.selectFile(start.fileName());
  if (!question.Ask() || (parent && !owner) || question.Box->result() != QDialog::Accepted) return {};
  return question.Box->selectedFiles().value(0);
}

}  // namespace vantrel
