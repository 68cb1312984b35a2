// File > Open Example: the shipped examples, each opened through its menu entry as a
// new untitled design, with the unsaved-changes question first.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "io/design_file.h"
#include "model/editor/element_types.h"
#include "ui/app/unit_maker.h"
#include "ui/document/document.h"
#include "ui/document/document_controller.h"
#include "ui/examples/example_menu.h"

namespace vantrel {
namespace {

// Copies the example designs into a temporary folder, opens a real main window whose examples
// folder is that copy, and works the menu through its actions. The fixture keeps the bytes of each
// file as copied, so that a test can compare them after a save. The colour, exit and save dialogs
// are replaced by services given to the window. The unsaved-changes question stays a real modal
// box, answered by a timer that is queued before the action raising it. The last test builds the
// menu alone, on a folder that does not exist.
QString SourceExamples() { return QStringLiteral(VANTREL_SOURCE_DIR "/data/examples"); }

class ExampleMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings live in a file that outlasts a test, so it is emptied before the window is
    // built; otherwise what one test stored could change how the next one starts.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
    // The examples are copied, so that a test that wrote to one could be seen doing so.
    const QDir source(SourceExamples());
    // With no matching file the loop does nothing and SetUp still passes; the count of at least 12
    // in the first test is what notices that.
    for (const QString& name : source.entryList({QStringLiteral("*.vantrel")}, QDir::Files)) {
      ASSERT_TRUE(QFile::copy(source.filePath(name), examples.filePath(name)));
      original[name] = ReadAll(examples.filePath(name));
    }
    UnitMaker::Services services;
    services.ChooseColor = [](const QColor& initial, QWidget*) { return initial; };
    services.EndProgram = [] {};
    services.ExamplesFolder = [this] { return examples.path(); };
    // `saveAnswer` is read when the program asks, not here, so a test may set it after the window
    // is built.
    services.ChooseSaveFile = [this](QWidget*, const QString& suggested) {
      saveSuggested = suggested;
      return saveAnswer;
    };
    window = std::make_unique<UnitMaker>(state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  // A file that cannot be opened gives the same empty array as an empty file, so a comparison with
  // `original` fails if a non-empty example has vanished.
  static QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // Finds the entry by its object name, "Example_" plus the file name without its suffix; null
  // when the menu holds no such entry.
  QAction* Entry(const QString& baseName) const {
    return window->ExamplesMenu()->findChild<QAction*>(QStringLiteral("Example_") + baseName);
  }
  /** Clicks the button named `button` of the next message box and keeps its text. */
  void AnswerNextBox(const QString& button) {
    // The box runs its own event loop inside the call that opens it, so the click has to be queued
    // first; the timer then fires within that loop. With no box open it does nothing, and the size
    // of `boxTexts` tells the test so.
    QTimer::singleShot(0, window.get(), [this, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      boxTexts << box->text();
      if (auto* b = box->findChild<QPushButton*>(button)) QTest::mouseClick(b, Qt::LeftButton);
    });
  }

  QTemporaryDir examples;
  QTemporaryDir saves;
  QMap<QString, QByteArray> original;
  ElementState state;
  // Declared after `state` and the folders, so it is destroyed before them.
  std::unique_ptr<UnitMaker> window;
  QString saveSuggested;
  QString saveAnswer;
  QStringList boxTexts;
};

TEST_F(ExampleMenuTest, EveryExampleIsAValidDesignAndTheyCoverEveryKindOfElement) {
  ASSERT_GE(original.size(), 12);
  QSet<int> families;
  bool circle = false;
  for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
    QString error;
    const std::optional<Design> d = ReadDesignFile(examples.filePath(it.key()), &error);
    ASSERT_TRUE(d) << error.toStdString();
    EXPECT_FALSE(d->Fills.empty()) << it.key().toStdString() << " shows no lines";
    families.insert(static_cast<int>(FamilyOf(d->ElementType)));
    circle = circle || d->ElementType == kCircleType;
  }
  EXPECT_EQ(families.size(), 3) << "squares, hexagons and pentagons";
  EXPECT_TRUE(circle);
}

TEST_F(ExampleMenuTest, AnEntryOpensItsExampleAsAnUntitledCopyThatSaveAsksANameFor) {
  QMenu* menu = window->ExamplesMenu();
  ASSERT_EQ(menu->actions().size(), original.size());
  QAction* rose = Entry(QStringLiteral("circle-rose"));
  ASSERT_TRUE(rose);
  EXPECT_EQ(rose->text(), QStringLiteral("Circle rose"));

  rose->trigger();
  QString error;
  const std::optional<Design> expected = ReadDesignFile(examples.filePath(QStringLiteral("circle-rose.vantrel")), &error);
  ASSERT_TRUE(expected) << error.toStdString();
  EXPECT_EQ(window->CurrentDesign(), *expected);
  EXPECT_TRUE(window->Documents()->OpenDocument().FilePath().isEmpty());
  EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("circle-rose")));
  EXPECT_FALSE(window->Documents()->OpenDocument().IsModified());

  // Save asks for a name; the example itself is never written.
  saveAnswer = saves.filePath(QStringLiteral("mine.vantrel"));
  window->SaveMenu()->trigger();
  EXPECT_TRUE(saveSuggested.endsWith(QStringLiteral("Untitled.vantrel"))) << saveSuggested.toStdString();
  // The left side is an optional, so a file that cannot be read compares unequal instead of being
  // dereferenced.
  EXPECT_EQ(ReadDesignFile(saveAnswer, &error), *expected) << error.toStdString();
  for (auto it = original.constBegin(); it != original.constEnd(); ++it)
    EXPECT_EQ(ReadAll(examples.filePath(it.key())), it.value()) << it.key().toStdString();
}

TEST_F(ExampleMenuTest, AnExampleOpenedAsAFileIsAnUntitledCopyToo) {
  ASSERT_TRUE(window->Documents()->OpenFile(examples.filePath(QStringLiteral("hexagon-corners.vantrel"))));
  EXPECT_EQ(window->CurrentDesign().ElementType, 8);
  EXPECT_TRUE(window->Documents()->OpenDocument().FilePath().isEmpty()) << "Save must not write the example";
}

TEST_F(ExampleMenuTest, UnsavedChangesAreAskedAboutBeforeAnExampleReplacesThem) {
  // Changing the element type makes the design differ from the one opened at the start, which
  // gives the next entry something to ask about.
  window->TypeMenu(7)->trigger();
  const Design changed = window->CurrentDesign();
  AnswerNextBox(QStringLiteral("CancelButton"));
  Entry(QStringLiteral("six-star"))->trigger();
  ASSERT_EQ(boxTexts.size(), 1);
  EXPECT_EQ(window->CurrentDesign(), changed);

  // Each call answers one box only, so the second attempt needs its own.
  AnswerNextBox(QStringLiteral("DiscardButton"));
  Entry(QStringLiteral("six-star"))->trigger();
  ASSERT_EQ(boxTexts.size(), 2);
  EXPECT_EQ(window->CurrentDesign().ElementType, 10);
}

TEST_F(ExampleMenuTest, OpeningTheMenuDrawsEachExamplesPicture) {
  QMenu* menu = window->ExamplesMenu();
  EXPECT_TRUE(menu->actions().front()->icon().isNull()) << "drawn only when first needed";
  emit menu->aboutToShow();
  for (QAction* a : menu->actions()) {
    const QImage picture = a->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(picture.isNull()) << a->text().toStdString();
    // Distinct colours are counted: a blank icon would give one, and three are needed to pass.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 2) << a->text().toStdString() << " is not a drawn pattern";
  }
}

TEST(ExampleMenuEmptyTest, AMissingFolderSaysSoInTheMenu) {
  QMenu menu;
  int opened = 0;
  ExampleMenu examples(&menu, QStringLiteral("/nonexistent-vantrel-examples"), [&](const QString&) { ++opened; });
  ASSERT_EQ(menu.actions().size(), 1);
  EXPECT_FALSE(menu.actions().front()->isEnabled());
  EXPECT_TRUE(examples.Examples().isEmpty());
}

}  // namespace
}  // namespace vantrel
