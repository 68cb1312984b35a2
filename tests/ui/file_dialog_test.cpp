// Every file dialog of the program tells files apart by their names alone. Reading a
// file to find its type blocks the window for good on a file that never answers (in
// /proc, kmsg; a device): a random run that reached / through Save As hung there.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "posted_work.h"
#include "shown_window.h"
#include "model/design/design.h"
#include "ui/app/unit_maker.h"
#include "ui/export/export_dialog.h"
#include "ui/stitching/template_dialog.h"

namespace vantrel {
namespace {

struct DialogCase {
  const char* Name;
  /** Opens the file dialog; it may run the dialog's loop before it returns. */
  std::function<void(UnitMaker&)> Open;
};

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.Name; }

class FileDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(FileDialogTest, TheTypeOfAFileComesFromItsNameNotFromItsBytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // PNG bytes under a name without a suffix: only a dialog that read the file calls it a PNG.
  const QString file = dir.filePath(QStringLiteral("picture"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
  out.close();

  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  ShowWithDesign(window);
  if (HasFatalFailure()) return;
  QString type;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    watch.stop();
    type = chooser->iconProvider() ? chooser->iconProvider()->type(QFileInfo(file)) : QStringLiteral("(none)");
    QMetaObject::invokeMethod(chooser, "reject");
  });
  watch.start(10);
  GetParam().Open(window);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !type.isEmpty(); }, 20000)) << "no file dialog showed";
  EXPECT_FALSE(type.contains(QStringLiteral("PNG"), Qt::CaseInsensitive)) << type.toStdString();
  for (auto* d : window.findChildren<QDialog*>()) d->close();
}

QPushButton* TemplateSavePdf(UnitMaker& window) {
  window.TemplateMenu()->trigger();
  auto* dialog = window.findChild<TemplateDialog*>();
  if (!dialog) return nullptr;
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->text() == TemplateDialog::tr("Save P&DF...")) return button;
  return nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, FileDialogTest,
    ::testing::Values(DialogCase{"Open", [](UnitMaker& w) { w.OpenMenu()->trigger(); }},
                      DialogCase{"SaveAs", [](UnitMaker& w) { w.SaveAsMenu()->trigger(); }},
                      DialogCase{"Export",
                                 [](UnitMaker& w) {
                                   w.ExportMenu()->trigger();
                                   if (auto* dialog = w.findChild<ExportDialog*>()) PostClick(dialog->ExportButton());
                                 }},
                      DialogCase{"Template",
                                 [](UnitMaker& w) {
                                   if (QPushButton* b = TemplateSavePdf(w)) PostClick(b);
                                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
