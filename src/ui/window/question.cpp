#include "ui/window/question.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace vantrel {

bool WarnUnder(QWidget* parent, const QString& title, const QString& message) {
  const QPointer<QWidget> owner(parent);
  Question<QMessageBox> question(new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, parent));
  return question.Ask() && (!parent || owner);
}

QString AskSaveFileUnder(QWidget* parent, const QString& title, const QString& suggested, const QString& filter,
                         const QString& defaultSuffix) {
  const QPointer<QWidget> owner(parent);
  Question<QFileDialog> question(new QFileDialog(parent, title));
  QFileDialog& dialog = *question.Box;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The suffix is added before the dialog asks about replacing a file, so it asks about the real name.
  if (!defaultSuffix.isEmpty()) dialog.setDefaultSuffix(defaultSuffix);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  const QFileInfo start(suggested);
  if (!start.path().isEmpty() && start.path() != QStringLiteral(".")) dialog.setDirectory(start.absolutePath());
  dialog.selectFile(start.fileName());
  if (!question.Ask() || (parent && !owner) || question.Box->result() != QDialog::Accepted) return {};
  return question.Box->selectedFiles().value(0);
}

}  // namespace vantrel
