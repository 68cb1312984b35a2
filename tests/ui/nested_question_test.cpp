// A dialog that deletes itself on close may be closed, and its deferred delete run,
// while a question it asked (a file dialog, a warning) has its own event loop open.
// The test forces that order: once the question shows, its owner is closed and the
// deferred delete is delivered inside the question's loop.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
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

void TypeInto(QAbstractSpinBox* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
}

struct NestedCase {
  const char* Name;
  const char* QuestionClass;
  /** Opens the owner through the window's menu and returns the button that asks the question. */
  std::function<QPushButton*(UnitMaker&, QPointer<QDialog>&)> Prepare;
};

void PrintTo(const NestedCase& c, std::ostream* out) { *out << c.Name; }

class NestedQuestionTest : public ::testing::TestWithParam<NestedCase> {};

TEST_P(NestedQuestionTest, TheOwnerDeletedInsideTheQuestionsLoopTakesTheQuestionAlong) {
  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  ShowWithDesign(window);
  if (HasFatalFailure()) return;
  QPointer<QDialog> owner;
  QPushButton* ask = GetParam().Prepare(window, owner);
  ASSERT_TRUE(owner);
  ASSERT_NE(ask, nullptr);
  ASSERT_TRUE(owner->testAttribute(Qt::WA_DeleteOnClose));

  QPointer<QWidget> question;
  bool deletedInside = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == owner.data() || !modal->inherits(GetParam().QuestionClass)) return;
    watch.stop();
    question = modal;
    owner->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    deletedInside = owner.isNull();
  });
  watch.start(10);
  PostClick(ask);
  EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isNull(); }, 20000));
  EXPECT_TRUE(deletedInside) << "the question did not show, or its owner outlived the close";
  EXPECT_TRUE(question.isNull()) << "the question outlived its owner";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The window goes on working.
  EXPECT_TRUE(window.isVisible());
  window.ExportMenu()->trigger();
  auto* again = window.findChild<ExportDialog*>();
  ASSERT_NE(again, nullptr);
  again->close();
}

QPushButton* OpenExport(UnitMaker& window, QPointer<QDialog>& owner) {
  window.ExportMenu()->trigger();
  auto* dialog = window.findChild<ExportDialog*>();
  owner = dialog;
  return dialog ? dialog->ExportButton() : nullptr;
}

QPushButton* OpenTemplate(UnitMaker& window, QPointer<QDialog>& owner) {
  window.TemplateMenu()->trigger();
  auto* dialog = window.findChild<TemplateDialog*>();
  owner = dialog;
  if (!dialog) return nullptr;
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->text() == TemplateDialog::tr("Save P&DF...")) return button;
  return nullptr;
}

// Closed while its file is asked for, the owner's deferred delete is still pending when the
// file dialog returns a name: nothing may be written, or the delete runs inside the writer's
// own loop (a progress) and frees the owner from under it.
class ClosedOwnerTest : public ::testing::TestWithParam<NestedCase> {};

TEST_P(ClosedOwnerTest, AnOwnerClosedWhileItsFileIsAskedWritesNothingAndGoesAway) {
  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  ShowWithDesign(window);
  if (HasFatalFailure()) return;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("closed.pdf"));
  QPointer<QDialog> owner;
  QPushButton* ask = GetParam().Prepare(window, owner);
  ASSERT_NE(ask, nullptr);
  bool answered = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser) return;
    watch.stop();
    owner->close();
    chooser->selectFile(file);
    QMetaObject::invokeMethod(chooser, "accept");
    answered = true;
  });
  watch.start(10);
  PostClick(ask);
  EXPECT_TRUE(QTest::qWaitFor([&] { return owner.isNull(); }, 20000));
  EXPECT_TRUE(answered) << "the file dialog did not show";
  EXPECT_FALSE(QFileInfo::exists(file)) << "a closed dialog wrote its file";
  EXPECT_TRUE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Owners, ClosedOwnerTest,
                         ::testing::Values(NestedCase{"Export", "QFileDialog", OpenExport},
                                           NestedCase{"Template", "QFileDialog", OpenTemplate}),
                         [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Owners, NestedQuestionTest,
    ::testing::Values(
        NestedCase{"ExportFileDialog", "QFileDialog", OpenExport},
        NestedCase{"ExportWarning", "QMessageBox",
                   [](UnitMaker& window, QPointer<QDialog>& owner) -> QPushButton* {
                     QPushButton* button = OpenExport(window, owner);
                     auto* dialog = qobject_cast<ExportDialog*>(owner.data());
                     if (!dialog) return nullptr;
                     // Margins that leave no page are told before any file is asked for.
                     dialog->FormatBox()->setCurrentIndex(
                         dialog->FormatBox()->findData(static_cast<int>(ExportFormat::Pdf)));
                     TypeInto(dialog->MarginBox(0), QStringLiteral("150"));
                     TypeInto(dialog->MarginBox(2), QStringLiteral("150"));
                     return button;
                   }},
        NestedCase{"TemplateFileDialog", "QFileDialog", OpenTemplate}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vantrel
