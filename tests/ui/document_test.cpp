// Files, undo and redo, the unsaved-changes prompt and autosave, driven through
// the main window's real events on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <memory>
#include <random>
#include <utility>

#include "ui/app/unit_maker.h"
#include "ui/document/autosave.h"
#include "ui/document/document.h"
#include "ui/document/document_controller.h"
#include "model/editor/element_types.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "io/design_file.h"
#include "small_disk.h"

namespace vantrel {
namespace {

// Runs the main window against a temporary folder, with its colour, file and exit services
// replaced by lambdas that return the fixture's prepared answers or count calls. Tests click real
// controls and menus, then compare CurrentDesign, the drawn image, the title and the files
// written. Message boxes block the code that opens them, so AnswerNextBox has to be armed before
// the action that asks. The tests outside the fixture use RecentFiles, Document and Autosave
// directly, without a window, and cover the recent list, recovery after a crash and failed writes.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recent files are kept in these settings, so they are emptied before the window is built;
    // otherwise a list from an earlier test would show up in its menu.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
    UnitMaker::Services services;
    services.ChooseColor = [](const QColor& initial, QWidget*) { return initial; };
    services.EndProgram = [this] { ++programEnds; };
    services.ChooseOpenFile = [this](QWidget*, const QString&) {
      // std::exchange empties the member before the old function runs, so it runs once even if the
      // dialog is asked for again, and the function may set a new one.
      if (onOpenDialog) std::exchange(onOpenDialog, nullptr)();
      return openAnswer;
    };
    services.ChooseSaveFile = [this](QWidget*, const QString& suggested) {
      saveSuggested = suggested;
      return saveAnswer;
    };
    window = std::make_unique<UnitMaker>(state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window goes here and not with the members, because the strings, counters and callbacks its
  // services use are declared after it and would be destroyed first.
  void TearDown() override { window.reset(); }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

  // x and y are in the picture's own units; ToWidget turns them into the widget pixels that a
  // mouse event needs.
  void PressDesignArea(float x, float y) {
    const QPoint p = window->Picture1()->ToWidget(x, y).toPoint();
    QTest::mouseClick(window->Picture1(), Qt::LeftButton, Qt::NoModifier, p);
  }
  // Reads the marker's position at the time of the click, since a change of type moves the
  // markers. An index out of range throws from at().
  void FillMarker(int k) {
    const Point m = state.Markers.at(static_cast<std::size_t>(k));
    PressDesignArea(m.x, m.y);
  }
  // A palette cell is one unit wide and high, so adding 0.5 aims at its middle: column 4, row 0 is
  // clicked at (4.5, 0.5).
  void PressPalette(int c, int r, Qt::MouseButton button) {
    PictureBox* pal = window->ColorSel();
    QTest::mouseClick(pal, button, Qt::NoModifier,
                      pal->ToWidget(static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f).toPoint());
  }
  /** Clicks the button named `button` of the next message box; keeps its text. */
  void AnswerNextBox(const char* button) {
    // Returns at once and leaves the answer to this timer, which fires inside the box's own event
    // loop. The window is its parent, so a window that is destroyed takes a waiting timer with it.
    auto* timer = new QTimer(window.get());
    auto tries = std::make_shared<int>(0);
    const QString name = QString::fromLatin1(button);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, tries, name] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Polls every 10 ms and gives up at the 300th try, about 3 seconds. Then nothing is added to
      // boxTexts, so a test that counts the texts notices the box that did not come.
      if (!box && ++*tries < 300) return;
      // Stopped before the click, so this timer cannot also answer a box that opens as a result of
      // it.
      timer->stop();
      timer->deleteLater();
      if (!box) return;
      boxTexts << box->text() + QLatin1Char('\n') + box->informativeText();
      auto* b = box->findChild<QPushButton*>(name);
      // A name that matches no button falls back to OK, which is how plain error boxes are closed.
      if (!b) b = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
      if (b) QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start(10);
  }
  // A deep copy, so later drawing in the design area cannot change an image kept for comparison.
  QImage DesignAreaImage() const { return window->Picture1()->Image().copy(); }

  QTemporaryDir dir;
  ElementState state;
  std::unique_ptr<UnitMaker> window;
  int programEnds = 0;
  QString openAnswer;
  /** Runs once when the file dialog of Open is asked, after any question before it. */
  std::function<void()> onOpenDialog;
  QString saveAnswer;
  QString saveSuggested;
  QStringList boxTexts;
};

// Each kind of edit through its control; every one that changes the design is one
// step (steps of one pair of arrows in a row are one), and undoing them all, then
// redoing them all, gives back the exact designs and pictures.
TEST_F(DocumentTest, RandomEditsUndoneGiveTheStartAndRedoneTheEnd) {
  const Design start = window->CurrentDesign();
  ASSERT_EQ(start, StartDesign());
  const QImage startImage = DesignAreaImage();
  QUndoStack* stack = window->Documents()->OpenDocument().UndoStack();
  EXPECT_FALSE(window->UndoMenu()->isEnabled());

  // The fixed seed repeats the same edits on each run, so a failure at a given step can be
  // reproduced.
  std::mt19937 random(1414);
  // The test's own model of the history: designs[i] is the design after i steps, so the undo stack
  // must hold one entry fewer than this list.
  std::vector<Design> designs{start};
  // The arrows that made the newest step, while their run goes on (0: none).
  int runArrows = 0;
  // True while the last entry of `designs` came from the current run of arrow clicks; a further
  // click of that run may then replace or remove it.
  bool runMadeTheTop = false;
  for (int step = 0; step < 80; ++step) {
    const int type = state.ElementType;
    int arrows = 0;  // which pair of arrows this step clicks
    bool edited = true;
    switch (random() % 11) {
      case 0: case 1: case 2: FillMarker(static_cast<int>(random() % static_cast<unsigned>(state.Markers.size()))); break;
      case 3: PressPalette(static_cast<int>(random() % 8), static_cast<int>(random() % 2), Qt::LeftButton); break;
      case 4: PressPalette(static_cast<int>(random() % 8), static_cast<int>(random() % 2), Qt::RightButton); break;
      case 5:
        arrows = 1;
        QTest::mouseClick(random() % 2 ? window->SpinButton1()->UpButton() : window->SpinButton1()->DownButton(), Qt::LeftButton);
        break;
      case 6: window->TypeMenu(static_cast<int>(random() % 20))->trigger(); break;
      case 7:
        // Clear is clicked in a third of these cases, about once in 33 steps. When nothing is
        // clicked, `edited` is false, so the step does not end a run of arrows.
        edited = random() % 3 == 0;
        if (edited) QTest::mouseClick(window->ClearButton(), Qt::LeftButton);
        break;
      case 8:
        edited = type < 13;
        if (edited) {
          PictureBox* picker = window->PatternPicker();
          QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier,
                            picker->ToWidget(static_cast<float>(random() % static_cast<unsigned>(state.PatternCols)) + 0.5f,
                                             static_cast<float>(random() % static_cast<unsigned>(state.PatternRows)) + 0.5f).toPoint());
        }
        break;
      case 9:
        edited = type < 13;
        if (edited) {
          const bool up = random() % 2;
          arrows = up ? 3 : 2;
          QTest::mouseClick(up ? window->SpinButton3()->UpButton() : window->SpinButton2()->DownButton(), Qt::LeftButton);
        }
        break;
      default:
        // A check box reacts to clicks on its box and label and not on empty space beside them, so
        // the click goes near the left edge at half height.
        if (type < 6 && random() % 2) QTest::mouseClick(window->StretchToFit(), Qt::LeftButton, Qt::NoModifier, QPoint(6, window->StretchToFit()->height() / 2));
        else window->PrintColor()->trigger();
    }
    // Another kind of edit or another pair of arrows ends the run, even if that edit leaves the
    // design as it was.
    if (edited && (arrows == 0 || arrows != runArrows)) {
      runArrows = arrows;
      runMadeTheTop = false;
    }
    const Design now = window->CurrentDesign();
    // Take the list [S] and one pair of arrows. A first click to A gives [S, A], a second to B
    // replaces the top and gives [S, B], one back gives [S, A] again. The next back to S equals
    // the entry below the top, so A is removed and [S] remains; a further click then adds a new
    // step. An edit that changes nothing adds none.
    if (now != designs.back()) {
      if (!runMadeTheTop) {
        designs.push_back(now);
        runMadeTheTop = arrows != 0;
      } else if (now == designs[designs.size() - 2]) {
        // Up and down again: the run leaves no step.
        designs.pop_back();
        runMadeTheTop = false;
      } else {
        designs.back() = now;
      }
    }
    ASSERT_EQ(stack->count(), static_cast<int>(designs.size()) - 1) << "step " << step;
  }
  // Some of the 80 steps change nothing or merge, so this makes sure that the walk back and forth
  // below is still a long one.
  ASSERT_GT(designs.size(), 50u);
  const QImage endImage = DesignAreaImage();
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral(" - Untitled *"))) << window->windowTitle().toStdString();

  for (std::size_t i = designs.size() - 1; i > 0; --i) {
    window->UndoMenu()->trigger();
    ASSERT_EQ(window->CurrentDesign(), designs[i - 1]) << "undo to " << i - 1;
    // The window's controls and the document hold the design separately, so both are compared
    // after each undo.
    ASSERT_EQ(window->Documents()->OpenDocument().Current(), designs[i - 1]);
  }
  EXPECT_FALSE(window->UndoMenu()->isEnabled());
  EXPECT_EQ(DesignAreaImage(), startImage);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Square, Sides, Full Line")) << "back at the start: unmodified";
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("12"));

  for (std::size_t i = 1; i < designs.size(); ++i) {
    // Redo by its second shortcut, as a person presses it.
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(window->CurrentDesign(), designs[i]) << "redo to " << i;
  }
  EXPECT_FALSE(window->RedoMenu()->isEnabled());
  EXPECT_EQ(DesignAreaImage(), endImage);
  const Design& end = designs.back();
  EXPECT_EQ(window->TypeMenu(end.ElementType)->isChecked(), true);
  EXPECT_EQ(window->PrintColor()->isChecked(), end.ColorPrint);
  EXPECT_EQ(window->PatternHeight()->text(), QString::number(end.PatternRows));
}

TEST_F(DocumentTest, UndoingABackgroundBringsTheDiscardedFillsBack) {
  FillMarker(0);
  FillMarker(5);
  const Design filled = window->CurrentDesign();
  const QImage filledImage = DesignAreaImage();
  PressPalette(4, 0, Qt::RightButton);
  EXPECT_TRUE(window->CurrentDesign().Fills.empty());
  QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window->CurrentDesign(), filled);
  // The undo has to reach the shared state that the drawing uses, not just the document's copy.
  EXPECT_EQ(state.BackColor, kWhite);
  EXPECT_EQ(DesignAreaImage(), filledImage);
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window),
            QApplication::palette().color(QPalette::Base));
}

// Exit with unsaved changes: Cancel keeps everything, Save writes the file, Discard ends.
TEST_F(DocumentTest, UnsavedChangesPromptAnswersCancelSaveDiscard) {
  FillMarker(3);
  const Design changed = window->CurrentDesign();
  // Armed first because trigger() does not return until the box is closed.
  AnswerNextBox("CancelButton");
  window->ExitMenu()->trigger();
  EXPECT_EQ(programEnds, 0);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->CurrentDesign(), changed);
  ASSERT_EQ(boxTexts.size(), 1);
  EXPECT_TRUE(boxTexts[0].contains(QStringLiteral("Untitled"))) << boxTexts[0].toStdString();

  AnswerNextBox("CancelButton");
  window->close();
  EXPECT_EQ(programEnds, 0) << "the close box asks too";
  EXPECT_TRUE(window->isVisible());

  // New and Open ask as well; Cancel keeps the design.
  QString error;
  ASSERT_TRUE(WriteDesignFile(Path("other.vantrel"), StartDesign(), &error));
  openAnswer = Path("other.vantrel");
  AnswerNextBox("CancelButton");
  // Cancel must stop Open before the file is read. The file holds the start design, so loading it
  // by mistake would show as a difference from `changed`.
  window->OpenMenu()->trigger();
  AnswerNextBox("CancelButton");
  window->NewMenu()->trigger();
  EXPECT_EQ(boxTexts.size(), 4);
  EXPECT_EQ(window->CurrentDesign(), changed);
  EXPECT_TRUE(window->UndoMenu()->isEnabled()) << "the history is kept";

  // The name has no extension; the file is read back below as kept.vantrel, so saving must add it.
  saveAnswer = Path("kept");
  AnswerNextBox("SaveButton");
  QTest::mouseClick(window->EndButton(), Qt::LeftButton);
  EXPECT_EQ(programEnds, 1);
  EXPECT_EQ(ReadDesignFile(Path("kept.vantrel"), &error), changed) << error.toStdString();

  // A second window: its change is dropped on Discard.
  window.reset();
  ElementState second;
  UnitMaker::Services services;
  int ends = 0;
  // A counter of its own, so the exit of this window is not mixed with the one already counted in
  // programEnds.
  services.EndProgram = [&ends] { ++ends; };
  window = std::make_unique<UnitMaker>(second, services);
  window->show();
  // A menu is used here rather than FillMarker, which looks up markers in the fixture's `state`;
  // this window works on `second`.
  window->TypeMenu(4)->trigger();
  AnswerNextBox("DiscardButton");
  window->ExitMenu()->trigger();
  EXPECT_EQ(ends, 1);
  // One box each for Exit, the close box, Open, New, Save and Discard.
  EXPECT_EQ(boxTexts.size(), 6);
}

TEST_F(DocumentTest, UnmodifiedDesignQuitsAtOnce) {
  FillMarker(1);
  // Undoing the one fill returns to the unmodified start, so Exit has nothing to ask and no answer
  // is armed.
  window->UndoMenu()->trigger();
  window->ExitMenu()->trigger();
  EXPECT_EQ(programEnds, 1);
  EXPECT_TRUE(boxTexts.isEmpty());
}

// Save, open, a bad file, a dropped file, and the title and recent list that follow.
TEST_F(DocumentTest, SaveOpenAndBadFilesKeepTheOpenDesign) {
  window->TypeMenu(11)->trigger();
  FillMarker(2);
  saveAnswer = Path("garden.vantrel");
  window->SaveMenu()->trigger();
  EXPECT_TRUE(saveSuggested.endsWith(QStringLiteral("Untitled.vantrel"))) << saveSuggested.toStdString();
  const Design saved = window->CurrentDesign();
  const QString caption = window->TypeMenu(11)->text();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: %1 - garden.vantrel").arg(caption));
  FillMarker(4);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: %1 - garden.vantrel *").arg(caption));
  window->SaveMenu()->trigger();
  const Design savedAgain = window->CurrentDesign();

  // A bad file is refused with its name and the fault; nothing changes.
  QFile bad(Path("bad.vantrel"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // Starts from a valid file and changes one number, so the line count of 99 is the sole reason
  // for refusing it.
  bad.write(DesignToJson(StartDesign()).replace("\"lineCount\": 12", "\"lineCount\": 99"));
  bad.close();
  // Changes the design after the save, so that Open has something to ask about and the title keeps
  // its asterisk.
  PressPalette(2, 1, Qt::LeftButton);
  const Design before = window->CurrentDesign();
  const QImage beforeImage = DesignAreaImage();
  openAnswer = bad.fileName();
  // Open settles the unsaved changes before its file dialog; Discard lets it go on.
  AnswerNextBox("DiscardButton");
  // The second answer is armed inside the file dialog, after the first box is closed. Armed
  // together, both timers would poll for the same Discard box. "none" matches no button, so the
  // error box is closed with OK.
  onOpenDialog = [this] { AnswerNextBox("none"); };
  window->OpenMenu()->trigger();
  ASSERT_EQ(boxTexts.size(), 2);
  EXPECT_TRUE(boxTexts[1].contains(QStringLiteral("bad.vantrel: lineCount: 99 is outside 4 to 50")))
      << boxTexts[1].toStdString();
  EXPECT_EQ(window->CurrentDesign(), before);
  EXPECT_EQ(DesignAreaImage(), beforeImage);
  // Discard lets Open go on, but the refused file replaces nothing, so the design is still there
  // and still marked as changed.
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("garden.vantrel *")));

  // New asks first (Discard), then shows the start design with a fresh history.
  AnswerNextBox("DiscardButton");
  window->NewMenu()->trigger();
  EXPECT_EQ(window->CurrentDesign(), StartDesign());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Square, Sides, Full Line"));
  EXPECT_FALSE(window->UndoMenu()->isEnabled());

  // The recent list holds the saved file; choosing it opens the design as saved.
  QMenu* recent = window->RecentMenu();
  ASSERT_TRUE(recent->isEnabled());
  ASSERT_FALSE(recent->actions().isEmpty());
  EXPECT_EQ(recent->actions().first()->text(), QStringLiteral("&1 garden.vantrel"));
  // No answer is needed: the design that New has just shown is unmodified.
  recent->actions().first()->trigger();
  // Retries while the event loop runs, since the file need not be open when the click returns.
  QTRY_COMPARE(window->CurrentDesign(), savedAgain);
  // Shows that the comparison above tells the two saves apart; the fill added between them must
  // have been in the file.
  EXPECT_NE(savedAgain, saved);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: %1 - garden.vantrel").arg(caption));
  EXPECT_FALSE(window->UndoMenu()->isEnabled()) << "an opened design starts a fresh history";

  // A file dropped on the window opens the same way.
  Design other = StartDesign();
  other.ElementType = kCircleType;
  other.RimPoints = 20;
  other.Fills = {{3, 0x00FF00, 20}};
  QString error;
  ASSERT_TRUE(WriteDesignFile(Path("dropped.vantrel"), other, &error));
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("dropped.vantrel"))});
  const QPoint at = window->rect().center();
  // A drop follows an accepted drag, so both events are sent, as the platform would send them.
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  QTRY_COMPARE(window->CurrentDesign(), other);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Circle - dropped.vantrel"));
  EXPECT_EQ(window->RecentMenu()->actions().first()->text(), QStringLiteral("&1 dropped.vantrel"));
}

TEST(RecentFilesTest, KeepsTheNewestEightOnceEach) {
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
  RecentFiles recent;
  for (int i = 0; i < 10; ++i) recent.Add(QStringLiteral("/designs/%1.vantrel").arg(i));
  // After ten additions the newest eight are 9 down to 2. Adding 5 again moves it to the front
  // without a second entry: 5, 9, 8, 7, 6, 4, 3, 2.
  recent.Add(QStringLiteral("/designs/5.vantrel"));
  const QStringList files = recent.Files();
  ASSERT_EQ(files.size(), kRecentFileCount);
  EXPECT_EQ(files.first(), QStringLiteral("/designs/5.vantrel"));
  EXPECT_EQ(files.count(QStringLiteral("/designs/5.vantrel")), 1);
  EXPECT_EQ(files.last(), QStringLiteral("/designs/2.vantrel"));
  // Puts a number where the list belongs. The same RecentFiles object must see it, so Files() may
  // not answer from a list remembered earlier.
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"))
      .setValue(QStringLiteral("Recent/Files"), 17);
  EXPECT_TRUE(recent.Files().isEmpty()) << "a corrupt entry reads as no list";
}

// Autosave writes each change within the delay, to a file of its own per program,
// removes it once the design is saved or the program ends, and leaves it for the
// next start otherwise.
TEST(AutosaveTest, WritesChangesToItsOwnFileAndLeavesItOnlyAfterACrash) {
  QTemporaryDir folder;
  Document first, second;
  // Held by pointer so that it can be destroyed in mid-test without Finish, which stands for a
  // crash. Two documents with one folder act as two running programs.
  auto a = std::make_unique<Autosave>(first, folder.path());
  Autosave b(second, folder.path());
  EXPECT_NE(a->FilePath(), b.FilePath());
  EXPECT_FALSE(QFile::exists(a->FilePath())) << "nothing to keep while unmodified";

  Design changed = StartDesign();
  changed.Fills = {{2, 0x0000FF, 20}};
  first.Commit(changed, QStringLiteral("Fill"));
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(a->FilePath()), 2000);
  // The file can appear before the writer is done, so pending writes are waited for before it is
  // read.
  a->WaitForWrites();
  QString error;
  EXPECT_EQ(ReadDesignFile(a->FilePath(), &error), changed) << error.toStdString();
  EXPECT_FALSE(QFile::exists(b.FilePath()));
  EXPECT_FALSE(ClaimRecovery(folder.path()).has_value()) << "a running program's file is not offered";

  // Saved: nothing left to recover.
  ASSERT_TRUE(first.SaveAs(folder.filePath(QStringLiteral("saved.vantrel")), &error));
  a->WaitForWrites();
  EXPECT_FALSE(QFile::exists(a->FilePath()));

  // A change, then the program is gone without Finish: the next start claims it, once.
  changed.LineCount = 30;
  first.Commit(changed, QStringLiteral("Line Count"));
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(a->FilePath()), 2000);
  const QString left = a->FilePath();
  // Ends the autosave without Finish: its file stays, but no running program holds it any more, so
  // it can be claimed.
  a.reset();
  std::optional<Recovery> found = ClaimRecovery(folder.path());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->FilePath, left);
  EXPECT_EQ(found->Design, changed);
  // The recovery also carries the path the design was last saved to, besides the autosave's own
  // path.
  EXPECT_EQ(found->SourcePath, folder.filePath(QStringLiteral("saved.vantrel")));
  // `found` is still alive here and its file still exists, so it is the claim that keeps the file
  // from being offered again.
  EXPECT_FALSE(ClaimRecovery(folder.path()).has_value()) << "a claimed file is not offered twice";
  RemoveRecovery(*found);
  EXPECT_FALSE(QFile::exists(left));

  // A clean end removes the file.
  second.Commit(changed, QStringLiteral("Fill"));
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(b.FilePath()), 2000);
  b.Finish();
  EXPECT_FALSE(QFile::exists(b.FilePath()));
  EXPECT_FALSE(ClaimRecovery(folder.path()).has_value());
}

// A state folder that cannot be made: the failure is reported, not swallowed.
TEST(AutosaveTest, ReportsAFileItCannotWrite) {
  QTemporaryDir scratch;
  // An ordinary file stands at the path given as the folder, so neither the folder nor anything in
  // it can be made.
  const QString blocked = scratch.filePath(QStringLiteral("not-a-folder"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  Document document;
  Autosave autosave(document, blocked);
  // The spy is connected before the change is committed, so a failure reported early is not
  // missed.
  QSignalSpy failed(&autosave, &Autosave::WriteFailed);
  Design changed = StartDesign();
  changed.LineCount = 20;
  document.Commit(changed, QStringLiteral("Line Count"));
  ASSERT_TRUE(failed.wait(3000));
  EXPECT_TRUE(failed.first().first().toString().contains(blocked)) << failed.first().first().toString().toStdString();
}

// A full disk: Save As and the autosave say so, naming the file with its folder; the saved file stays.
TEST(FullDiskDocumentTest, SaveAsAndAutosaveSayTheDiskIsFullAndKeepTheSavedFile) {
  QTemporaryDir scratch;
  SmallDisk disk(scratch.filePath(QStringLiteral("disk")));
  if (!disk.Mounted()) GTEST_SKIP() << disk.SkipReason();
  const QString path = disk.Path(QStringLiteral("kept.vantrel"));
  ASSERT_TRUE(WriteDesignFile(path, StartDesign()));
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray before = saved.readAll();
  saved.close();

  Document document;
  Design changed = StartDesign();
  changed.LineCount = 20;
  document.Commit(changed, QStringLiteral("Line Count"));
  QString error;
  // The target already exists, so this tries to replace a good file without the room to do it.
  EXPECT_FALSE(document.SaveAs(path, &error));
  EXPECT_TRUE(error.startsWith(path + QStringLiteral(": the disk is full"))) << error.toStdString();
  EXPECT_TRUE(document.IsModified());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), before);
  saved.close();
  // A failed save must leave no partial or temporary file beside the old one.
  EXPECT_EQ(disk.Files(), QStringList{QStringLiteral("kept.vantrel")});

  ASSERT_TRUE(saved.remove());  // room for the autosave's lock, not for what it writes
  Autosave autosave(document, disk.Path(QStringLiteral("state")));
  QSignalSpy failed(&autosave, &Autosave::WriteFailed);
  changed.LineCount = 21;
  document.Commit(changed, QStringLiteral("Line Count"));
  // The write happens after Commit has returned; wait() runs the event loop until the failure is
  // signalled or 5 seconds pass.
  ASSERT_TRUE(failed.wait(5000));
  const QString message = failed.first().first().toString();
  EXPECT_TRUE(message.startsWith(disk.Path(QStringLiteral("state/")))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("the disk is full"))) << message.toStdString();
}

}  // namespace
}  // namespace vantrel
