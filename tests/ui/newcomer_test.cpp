// The small frictions a newcomer met, each through the window's real events: Open
// asks about unsaved changes before its file dialog, the PDF page's size follows its
// orientation, Current Color previews on the design's own background in a dark theme,
// the Lines menu marks the count, Ctrl+E exports, Escape closes the help window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "model/design/design.h"
#include "model/recording_surface.h"
#include "ui/app/help_viewer.h"
#include "ui/app/unit_maker.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "ui/export/export_dialog.h"

namespace vantrel {
namespace {

// Works the main window, the export dialog and the help viewer with real clicks, keys and menu
// triggers, and checks what the user would then see. Tests that need the main window call Open(),
// which builds it over the fixture's `state` with callbacks in place of the colour and file
// choosers; the PDF page and help tests build their own objects instead. The callbacks write to
// `questions`, `fileDialogs` and `fileDialogAfterQuestion`, which the tests read afterwards.
// AnswerNextBox() must be called before the action that raises the message box, because that
// action does not return until the box is closed.
class NewcomerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Empties the stored settings, so that values saved by an earlier test or run cannot change
    // what the window starts with.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
  }
  // The window goes first, while the rest of the fixture still exists. `questions` and the
  // counters are declared after `window`, so member destruction alone would remove them before the
  // window whose callbacks write to them.
  void TearDown() override { window.reset(); }

  void Open() {
    UnitMaker::Services services;
    services.ChooseColor = [](const QColor& initial, QWidget*) { return initial; };
    services.EndProgram = [] {};
    // Notes at the moment of the call whether a question has already been recorded, then returns
    // an empty name, so no file is chosen.
    services.ChooseOpenFile = [this](QWidget*, const QString&) {
      fileDialogAfterQuestion = !questions.isEmpty();
      ++fileDialogs;
      return QString();
    };
    window = std::make_unique<UnitMaker>(state, services);
    window->show();
    // An ASSERT in a helper leaves only the helper, so a test goes on after a failure here. The
    // wait matters because the clicks and keys that follow need a window on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  /** Clicks the button named `button` of the next message box and keeps its text. */
  void AnswerNextBox(const QString& button) {
    // The zero timer fires inside the message box's own event loop, while the caller is still
    // blocked in it. It fires once; if no message box is active by then, nothing is recorded and
    // the test's count of questions shows it.
    QTimer::singleShot(0, window.get(), [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      questions << box->text();
      if (auto* b = box->findChild<QPushButton*>(button)) QTest::mouseClick(b, Qt::LeftButton);
    });
  }
  void PressPalette(int c, int r, Qt::MouseButton button) {
    PictureBox* pal = window->ColorSel();
    // Adding a half aims at the middle of a palette cell: column 5, row 1 becomes (5.5, 1.5),
    // which ToWidget() turns into a widget position.
    QTest::mouseClick(pal, button, Qt::NoModifier,
                      pal->ToWidget(static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f).toPoint());
  }
  QStringList MarkedLineCounts() const {
    QStringList marked;
    // Collects every checked entry, so a mark left behind on an old count makes the list longer
    // and fails the comparison.
    for (QAction* a : window->LineTopMenu()->actions())
      if (a->isChecked()) marked << a->text();
    return marked;
  }
  void LinesUp() { QTest::mouseClick(window->SpinButton1()->UpButton(), Qt::LeftButton); }

  ElementState state;
  std::unique_ptr<UnitMaker> window;
  QStringList questions;
  int fileDialogs = 0;
  bool fileDialogAfterQuestion = false;
};

TEST_F(NewcomerTest, OpenAsksAboutUnsavedChangesBeforeItsFileDialog) {
  Open();
  window->TypeMenu(3)->trigger();
  // Taken after the type was changed, so Cancel must leave exactly this changed design in place.
  const Design changed = window->CurrentDesign();
  AnswerNextBox(QStringLiteral("CancelButton"));
  window->OpenMenu()->trigger();
  EXPECT_EQ(questions.size(), 1);
  EXPECT_EQ(fileDialogs, 0) << "Cancel keeps the design without a file dialog";
  EXPECT_EQ(window->CurrentDesign(), changed);

  AnswerNextBox(QStringLiteral("DiscardButton"));
  window->OpenMenu()->trigger();
  EXPECT_EQ(questions.size(), 2) << "asked once, before the dialog, not again after it";
  EXPECT_EQ(fileDialogs, 1);
  EXPECT_TRUE(fileDialogAfterQuestion);
}

TEST_F(NewcomerTest, ThePdfPagesWidthAndHeightFollowItsOrientation) {
  ElementState pattern;
  RecordingSurface area(400.0, 400.0);
  ApplyDesign(StartDesign(), pattern, area);
  ExportDialog dialog(pattern, true, QSize(1920, 1080));
  auto* page = dialog.findChild<QComboBox*>(QStringLiteral("PdfPageBox"));
  auto* orientation = dialog.findChild<QComboBox*>(QStringLiteral("PdfOrientationBox"));
  auto* width = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("PdfWidthBox"));
  auto* height = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("PdfHeightBox"));
  ASSERT_TRUE(page && orientation && width && height);
  // Letter is 8.5 x 11 inches: 8.5 * 25.4 = 215.9 mm and 11 * 25.4 = 279.4 mm. Landscape puts the
  // longer side across.
  page->setCurrentIndex(page->findText(QStringLiteral("Letter")));
  orientation->setCurrentIndex(orientation->findText(QStringLiteral("Landscape")));
  EXPECT_DOUBLE_EQ(width->value(), 279.4);
  EXPECT_DOUBLE_EQ(height->value(), 215.9);
  orientation->setCurrentIndex(orientation->findText(QStringLiteral("Portrait")));
  EXPECT_DOUBLE_EQ(width->value(), 215.9);
  EXPECT_DOUBLE_EQ(height->value(), 279.4);

  // A custom page typed wider than high lies in landscape and is written so.
  page->setCurrentIndex(page->findText(QStringLiteral("Custom")));
  width->setValue(300.0);
  height->setValue(200.0);
  EXPECT_EQ(orientation->currentText(), QStringLiteral("Landscape"));
  const ExportSettings s = dialog.Settings();
  EXPECT_EQ(s.Orientation, QPageLayout::Landscape);
  // QPageLayout exchanges the sides of its page size for Landscape. To come out 300 x 200 here,
  // `s.Page` must therefore hold the upright 200 x 300.
  const QSizeF lying = QPageLayout(s.Page, s.Orientation, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
  EXPECT_NEAR(lying.width(), 300.0, 0.01);
  EXPECT_NEAR(lying.height(), 200.0, 0.01);
  orientation->setCurrentIndex(orientation->findText(QStringLiteral("Portrait")));
  EXPECT_DOUBLE_EQ(width->value(), 200.0);
  EXPECT_DOUBLE_EQ(height->value(), 300.0);
}

TEST_F(NewcomerTest, InADarkThemeCurrentColorShowsTheLineColourOnTheDesignsBackground) {
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Base, QColor(0x3D, 0x3D, 0x3D));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  // Set before Open(), so the window is built under the dark palette.
  QApplication::setPalette(dark);
  Open();
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window), QColor(Qt::white));
  PressPalette(5, 1, Qt::LeftButton);  // fuchsia
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::WindowText), QColor(0xFF, 0x00, 0xFF));
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window), QColor(Qt::white));
  PressPalette(6, 1, Qt::RightButton);  // a yellow background is shown as such
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0x00));
  // The checks above are EXPECTs, so this line is reached even after one fails and the dark
  // palette does not leak into later tests.
  QApplication::setPalette(light);
  window.reset();

  // A light theme keeps the window's own colour there until a background is chosen.
  Open();
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window), light.color(QPalette::Base));
}

TEST_F(NewcomerTest, TheLinesMenuMarksTheCountShown) {
  Open();
  EXPECT_EQ(MarkedLineCounts(), QStringList{QStringLiteral("12")});
  LinesUp();
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("13"));
  EXPECT_EQ(MarkedLineCounts(), QStringList{QStringLiteral("13")});
  // Four more steps from 13 give 17.
  for (int i = 0; i < 4; ++i) LinesUp();
  EXPECT_TRUE(MarkedLineCounts().isEmpty()) << "17 is not in the menu";
  window->LineMenu(20)->trigger();
  EXPECT_EQ(MarkedLineCounts(), QStringList{QStringLiteral("20")});
  // Triggering a checkable action outside an exclusive group flips its check, so a second choice
  // of the same count is where the mark could be lost.
  window->LineMenu(20)->trigger();
  EXPECT_EQ(MarkedLineCounts(), QStringList{QStringLiteral("20")}) << "choosing it again keeps its mark";
}

TEST_F(NewcomerTest, CtrlEOpensTheExportDialog) {
  Open();
  EXPECT_EQ(window->ExportMenu()->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
  QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  // The key click has already returned, so the dialog must be open without holding up its caller.
  auto* dialog = window->findChild<ExportDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->reject();
}

TEST_F(NewcomerTest, EscapeClosesTheHelpWindow) {
  QWidget anchor;
  anchor.show();
  HelpSystem help(&anchor);
  help.SetHelpFilePath(QStringLiteral(VANTREL_SOURCE_DIR "/data/vantrel.hlp"));
  help.ShowHelp(1);
  ASSERT_NE(help.Viewer(), nullptr);
  ASSERT_TRUE(help.Viewer()->isVisible());
  QApplication::setActiveWindow(help.Viewer());
  QTest::keyClick(help.Viewer(), Qt::Key_Escape);
  // Either outcome counts as closed: the viewer no longer exists, or it exists but is hidden.
  EXPECT_FALSE(help.Viewer() && help.Viewer()->isVisible());
}

}  // namespace
}  // namespace vantrel
