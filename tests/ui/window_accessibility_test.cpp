// The main window as a screen reader sees it through Qt's accessibility interfaces:
// the areas, colours and cells inside the pictures, Current Color as a button, and
// one name for each control. Actions go through the same path as a click.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <functional>
#include <map>
#include <memory>

#include "model/editor/element_types.h"
#include "ui/app/unit_maker.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"

namespace vantrel {
namespace {

// Drives a shown UnitMaker through Qt's accessible interfaces and checks the outcome against
// ElementState, the object that the window edits and the tests read. SetUp clears the stored
// settings, builds the state and then the window around it. A test gets an interface with Of, acts
// on it with Do, then reads the state and the same interface again, so interfaces held across an
// action must report the new text and flags. Real clicks, keys and Undo are mixed in to show that
// both routes end in the same state.
class AccessibleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
    UnitMaker::Services services;
    // Stands in for the modal colour dialog, which would block the test: it records the colour it
    // was offered and hands it back, so the chosen colour stays as it was.
    services.ChooseColor = [this](const QColor& initial, QWidget*) {
      dialogInitial.push_back(initial);
      return initial;
    };
    services.EndProgram = [] {};
    state = std::make_unique<ElementState>();
    window = std::make_unique<UnitMaker>(*state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The focus checks and key presses need an active window, since Qt gives keyboard focus only
    // inside one.
    QApplication::setActiveWindow(window.get());
  }
  // The window goes before the members it uses. Left to the destructor, dialogInitial would be
  // destroyed first, because it is declared last, while the window still held a callback that
  // writes to it.
  void TearDown() override { window.reset(); }

  // Qt caches and owns the interface it returns, so callers keep the plain pointer and must not
  // delete it.
  static QAccessibleInterface* Of(QWidget* w) { return QAccessible::queryAccessibleInterface(w); }
  // Checks that the item offers the action before running it, as doAction gives no result to test.
  // A failed ASSERT leaves only this helper; the calling test goes on.
  static void Do(QAccessibleInterface* item, const QString& action) {
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->actionInterface(), nullptr) << item->text(QAccessible::Name).toStdString();
    ASSERT_TRUE(item->actionInterface()->actionNames().contains(action)) << action.toStdString();
    item->actionInterface()->doAction(action);
  }
  static QStringList SelectedNames(QAccessibleTableInterface* table) {
    QStringList names;
    for (QAccessibleInterface* c : table->selectedCells()) names << c->text(QAccessible::Name);
    // Sorted, so that the comparisons depend on which cells are selected and not on the order the
    // table lists them in.
    names.sort();
    return names;
  }

  std::unique_ptr<ElementState> state;
  std::unique_ptr<UnitMaker> window;
  std::vector<QColor> dialogInitial;
};

TEST_F(AccessibleWindowTest, TheDesignAreaListsItsAreasAndAPressFillsOneAsOneUndoStep) {
  QAccessibleInterface* area = Of(window->Picture1());
  EXPECT_EQ(area->role(), QAccessible::List);
  ASSERT_EQ(area->childCount(), 16);
  QAccessibleInterface* eight = area->child(8);
  ASSERT_NE(eight, nullptr);
  EXPECT_EQ(eight->role(), QAccessible::ListItem);
  EXPECT_EQ(eight->text(QAccessible::Name), QStringLiteral("area 8"));
  EXPECT_EQ(eight->text(QAccessible::Description), QStringLiteral("empty"));
  EXPECT_TRUE(eight->state().selectable);
  EXPECT_EQ(eight->parent(), area);
  EXPECT_EQ(area->indexOfChild(eight), 8);
  // Its place on the screen is its marker's, and hit-testing there finds it again.
  const QRect box(window->Picture1()->mapToGlobal(QPoint(0, 0)), window->Picture1()->size());
  EXPECT_TRUE(box.contains(eight->rect())) << "inside the design area";
  // Compares pointers: hit-testing must give back the very same interface object, not another one
  // for the same area.
  EXPECT_EQ(area->childAt(eight->rect().center().x(), eight->rect().center().y()), eight);

  Do(eight, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(state->AreaFills[8], (AreaFill{kTrue, kBlack, 12}));
  EXPECT_EQ(eight->text(QAccessible::Description), QStringLiteral("filled, 12 lines, black"));
  window->UndoMenu()->trigger();
  EXPECT_EQ(state->AreaFills[8].Filled, kFalse) << "the press is one step of the history";
  EXPECT_EQ(eight->text(QAccessible::Description), QStringLiteral("empty"));
  // A press recorded as two steps would pass the checks above and still leave Undo enabled here.
  EXPECT_FALSE(window->UndoMenu()->isEnabled()) << "and only one";

  // A real click and the keyboard show in the children too.
  QTest::mouseClick(window->Picture1(), Qt::LeftButton, Qt::NoModifier, window->Picture1()->ToWidget(-0.9f, -0.9f).toPoint());
  EXPECT_EQ(area->child(0)->text(QAccessible::Description), QStringLiteral("filled, 12 lines, black"));
  // Right goes by place, not by number: the neighbour to the right of area 0 is area 8.
  QTest::keyClick(window->Picture1(), Qt::Key_Right);
  EXPECT_TRUE(eight->state().focused);
  EXPECT_TRUE(eight->state().selected);
  EXPECT_FALSE(area->child(0)->state().selected);
  EXPECT_EQ(area->focusChild(), eight);
  // The select action moves the keyboard's place there.
  Do(area->child(3), QAccessibleActionInterface::setFocusAction());
  EXPECT_EQ(window->Picture1()->FocusedTarget(), 3);
  EXPECT_TRUE(area->child(3)->state().selected);

  // The circle's areas are its steps, fewer of them; the old children beyond them go invalid.
  window->TypeMenu(kCircleType)->trigger();
  ASSERT_EQ(area->childCount(), 6);
  EXPECT_EQ(area->child(0)->text(QAccessible::Name), QStringLiteral("step 1"));
  EXPECT_EQ(area->child(5)->text(QAccessible::Name), QStringLiteral("step 6"));
  // Only indexes 0 to 5 exist now, so the interface for index 8 must say it is invalid. The
  // pointer is still used here, so the object has to outlive its area.
  EXPECT_FALSE(eight->isValid());
  EXPECT_EQ(area->child(6), nullptr);
  Do(area->child(1), QAccessibleActionInterface::pressAction());
  // Step names count from 1 but children and AreaFills from 0: child 1 is "step 2" and fills
  // AreaFills[1].
  EXPECT_EQ(state->AreaFills[1].Filled, kTrue);
  EXPECT_EQ(area->child(1)->text(QAccessible::Description), QStringLiteral("filled, 12 lines, black"));
}

TEST_F(AccessibleWindowTest, ThePaletteIsATableOfNamedColoursWithTheLineAndBackgroundSelected) {
  QAccessibleInterface* palette = Of(window->ColorSel());
  EXPECT_EQ(palette->role(), QAccessible::Table);
  QAccessibleTableInterface* table = palette->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->columnCount(), 8);
  QSet<QString> names;
  // Equal names collapse in the set, so 16 entries from 2 rows of 8 mean that no two cells share
  // one.
  for (int i = 0; i < palette->childCount(); ++i) names.insert(palette->child(i)->text(QAccessible::Name));
  EXPECT_EQ(names.size(), 16) << "every colour its own name";
  QAccessibleInterface* red = table->cellAt(1, 4);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->role(), QAccessible::Cell);
  EXPECT_EQ(red->text(QAccessible::Name), QStringLiteral("red"));
  ASSERT_NE(red->tableCellInterface(), nullptr);
  EXPECT_EQ(red->tableCellInterface()->rowIndex(), 1);
  EXPECT_EQ(red->tableCellInterface()->columnIndex(), 4);
  EXPECT_EQ(red->tableCellInterface()->table(), palette);
  EXPECT_EQ(SelectedNames(table), (QStringList{QStringLiteral("black"), QStringLiteral("white")}));
  EXPECT_EQ(table->cellAt(0, 0)->text(QAccessible::Description), QStringLiteral("line colour"));
  EXPECT_EQ(table->cellAt(1, 7)->text(QAccessible::Description), QStringLiteral("background"));

  Do(table->cellAt(0, 4), QAccessibleActionInterface::pressAction());
  // Colours are held with red in the lowest byte: 0x000080 is red 0x80 with no green or blue, and
  // 0x0000FF below is full red.
  EXPECT_EQ(state->LineColor, 0x000080u) << "maroon, as a left click";
  Do(red, QStringLiteral("Set Background"));
  EXPECT_EQ(state->BackColor, 0x0000FFu) << "red, as a right click";
  EXPECT_EQ(SelectedNames(table), (QStringList{QStringLiteral("maroon"), QStringLiteral("red")}));
  EXPECT_EQ(red->text(QAccessible::Description), QStringLiteral("background"));
  // Red is already the background, so this press gives one cell both roles and its description
  // must name both.
  Do(red, QAccessibleActionInterface::pressAction());
  EXPECT_EQ(red->text(QAccessible::Description), QStringLiteral("line colour and background"));
  // One past the last row or column gives null, not a wrapped or clamped cell.
  EXPECT_EQ(table->cellAt(2, 0), nullptr);
  EXPECT_EQ(table->cellAt(0, 8), nullptr);
}

TEST_F(AccessibleWindowTest, ThePatternGridIsATableOfCheckedCellsThatFollowsItsSize) {
  QAccessibleInterface* grid = Of(window->PatternPicker());
  EXPECT_EQ(grid->role(), QAccessible::Table);
  QAccessibleTableInterface* table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 4);
  EXPECT_EQ(table->columnCount(), 4);
  QAccessibleInterface* cell = table->cellAt(1, 2);
  EXPECT_EQ(cell->text(QAccessible::Name), QStringLiteral("row 2, column 3"));
  EXPECT_TRUE(cell->state().checkable);
  EXPECT_TRUE(cell->state().checked);

  Do(cell, QAccessibleActionInterface::pressAction());
  // The table counts from 0 while PatternCells and the spoken names count from 1, so cellAt(1, 2)
  // is PatternCells[2][3].
  EXPECT_EQ(state->PatternCells[2][3], kFalse);
  EXPECT_FALSE(cell->state().checked);
  // A real click on another cell reads back the same way.
  PictureBox* picker = window->PatternPicker();
  // Grid units are one cell wide with x first, so (0.5, 3.5) is the middle of column 0 in row 3.
  QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, picker->ToWidget(0.5f, 3.5f).toPoint());
  EXPECT_FALSE(table->cellAt(3, 0)->state().checked);
  window->UndoMenu()->trigger();
  // The first Undo takes back the mouse click on the last row, the second the press on this cell.
  window->UndoMenu()->trigger();
  EXPECT_TRUE(cell->state().checked) << "each press one step of the history";

  // Three columns and two rows: the table and its names follow.
  QAccessibleValueInterface* width = Of(window->PatternWidth())->valueInterface();
  QAccessibleValueInterface* height = Of(window->PatternHeight())->valueInterface();
  width->setCurrentValue(3);
  height->setCurrentValue(2);
  EXPECT_EQ(table->columnCount(), 3);
  EXPECT_EQ(table->rowCount(), 2);
  ASSERT_EQ(grid->childCount(), 6);
  // Counted row by row, this place was the seventh of 16 cells and is now the sixth of 6, so name
  // and column must come from the current width.
  EXPECT_EQ(table->cellAt(1, 2)->text(QAccessible::Name), QStringLiteral("row 2, column 3"));
  EXPECT_EQ(table->cellAt(1, 2)->tableCellInterface()->columnIndex(), 2);
  EXPECT_EQ(table->cellAt(2, 0), nullptr);
}

TEST_F(AccessibleWindowTest, CurrentColorIsAButtonForTheLineColourAndTheBackground) {
  QAccessibleInterface* current = Of(window->CurrentColors());
  EXPECT_EQ(current->role(), QAccessible::Button);
  EXPECT_EQ(current->text(QAccessible::Name), QStringLiteral("Current color"));
  // Set behind the window's back, so the dialog can only get this colour if it is read from the
  // state when needed.
  state->LineColor = 0x000080u;
  Do(current, QAccessibleActionInterface::pressAction());
  Do(current, QStringLiteral("Choose Background"));
  EXPECT_TRUE(dialogInitial.empty()) << "the dialogs open after the tool's call has returned";
  // Runs the event loop until both postponed dialogs have been asked for; the order of the two
  // presses must survive the delay.
  QTRY_COMPARE(dialogInitial.size(), 2u);
  EXPECT_EQ(dialogInitial[0], QColor(0x80, 0, 0)) << "the line colour first";
  EXPECT_EQ(dialogInitial[1], QColor(Qt::white)) << "then the background";
}

TEST_F(AccessibleWindowTest, NoTwoControlsShareAName) {
  std::map<QString, int> seen;
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* a) {
    for (int i = 0; i < a->childCount(); ++i) {
      QAccessibleInterface* c = a->child(i);
      // An invisible item is skipped with all its children, so hidden controls may reuse a name.
      if (!c || c->state().invisible) continue;
      const QString name = c->text(QAccessible::Name);
      if (!name.isEmpty()) ++seen[name];
      walk(c);
    }
  };
  walk(Of(window->centralWidget()));
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name.toStdString();
  EXPECT_EQ(Of(window->Frame1(1))->text(QAccessible::Name), QStringLiteral("Colors"));
  EXPECT_EQ(Of(window->Frame1(4))->text(QAccessible::Name), QStringLiteral("Pattern Data"));
  // 16 areas, 16 colours and 4 by 4 pattern cells make 48, and the controls' own names come on
  // top. Without this, a walk that stopped early would pass the uniqueness check with little to
  // compare.
  EXPECT_GT(seen.size(), 16u + 16u + 16u) << "the walk reached the pictures' children";
}

}  // namespace
}  // namespace vantrel
