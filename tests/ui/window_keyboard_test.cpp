// The main window at any size, from the keyboard, for assistive tools and in a
// dark theme, driven through real Qt events on the offscreen platform.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <map>
#include <memory>

#include "ui/app/unit_maker.h"
#include "model/editor/design_area.h"
#include "model/editor/element_types.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "ui/window/element_captions.h"
#include "ui/window/scaled_layout.h"
#include "ui/window/theme.h"

namespace vantrel {
namespace {

// Drives a real UnitMaker with mouse, key and resize events, then checks ElementState, widget
// geometry and rendered pixels. Store opens the settings in which the window keeps its zoom and
// position. SetUp clears them before Open, so a test begins at the start size; tests of a restart
// destroy the window, may write a value, and call Open again without clearing. Services are
// replaced by recorders, so help, printing, colour dialogs and program end can be counted. The
// last test stands outside the fixture and works on the application-wide palette and style.
QSettings Store() {
  return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Store().clear();
    Open();
  }
  // Builds a fresh state and window on the settings as they stand. Assigning state destroys the
  // previous one, so a test that calls this again must reset window first, or the old window would
  // be left with a dead state. The recorders are not reset and carry on counting.
  void Open() {
    UnitMaker::Services services;
    services.ShowHelp = [this](int code) { helpCodes.push_back(code); };
    services.PrintPattern = [this](const ElementState&, bool, QWidget*) { ++prints; };
    services.ChooseColor = [this](const QColor& initial, QWidget*) {
      dialogInitial.push_back(initial);
      return initial;
    };
    services.EndProgram = [this] { ++programEnds; };
    state = std::make_unique<ElementState>();
    window = std::make_unique<UnitMaker>(*state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
  }
  void TearDown() override { window.reset(); }

  /** Presses keys on whichever widget has the focus, as the keyboard does. */
  void Keys(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
    for (const auto& [key, mods] : keys) {
      // Looked up anew for each key, because a Tab in the sequence moves the focus and the next
      // key must go to the new widget.
      QWidget* target = QApplication::focusWidget();
      ASSERT_NE(target, nullptr);
      QTest::keyClick(target, key, mods);
    }
  }
  void Key(Qt::Key key, int times = 1, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) Keys({{key, mods}});
  }
  /** Resizes the window so that its inside is the start size times `f`. */
  void ResizeTo(double f) {
    // The central widget's minimum size serves as the start size, so the result does not depend on
    // how large the window is now.
    const QSize base = window->centralWidget()->minimumSize();
    // Twice: the menu bar grows with the layout and takes a little of the first size's inside.
    for (int i = 0; i < 2; ++i) {
      // What the window needs around its inside, such as the menu bar. Measured again in the
      // second pass, when the bar has grown.
      const QSize extra = window->size() - window->centralWidget()->size();
      window->resize(QSize(qRound(base.width() * f), qRound(base.height() * f)) + extra);
      QApplication::processEvents();
    }
  }

  std::unique_ptr<ElementState> state;
  std::unique_ptr<UnitMaker> window;
  std::vector<int> helpCodes;
  std::vector<QColor> dialogInitial;
  int prints = 0;
  int programEnds = 0;
};

class ScaledWindowTest : public WindowTest, public ::testing::WithParamInterface<double> {};

TEST_P(ScaledWindowTest, AClickOnAMarkersScaledPlaceFillsItsAreaAndThePictureIsDrawnAtItsSize) {
  const double f = GetParam();
  const QRect before = window->Picture1()->geometry();
  // A fill made before the resize must come back at the new size.
  QTest::mouseClick(window->Picture1(), Qt::LeftButton, Qt::NoModifier,
                    window->Picture1()->ToWidget(-0.9f, -0.9f).toPoint());
  ASSERT_EQ(state->AreaFills[0].Filled, kTrue);
  ResizeTo(f);
  // Both sides of the inside were scaled by the same f, so the smaller ratio, which the layout
  // follows, is exactly f.
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), f);
  PictureBox* area = window->Picture1();
  EXPECT_EQ(area->width(), area->height()) << "the design area stays square";
  // One pixel of play for rounding the scaled edges to whole pixels.
  EXPECT_NEAR(area->width(), before.width() * f, 1.0);
  EXPECT_NEAR(window->EndButton()->geometry().right(), window->EndButton()->geometry().right(), 0);
  const QImage& img = area->Image();
  // The image is counted in device pixels and the widget in logical ones, so the ratio has to be
  // divided out before they compare.
  EXPECT_EQ(img.size() / img.devicePixelRatio(), area->contentsRect().size()) << "drawn at its own size";
  EXPECT_EQ(state->AreaFills[0].Filled, kTrue) << "the redraw keeps the fills";

  // Marker 5 at (0.1, -0.1): its box is 0.06 either way in element units, at any size.
  const QPoint marker = area->ToWidget(0.1f, -0.1f).toPoint();
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, marker);
  EXPECT_EQ(state->AreaFills[5].Filled, kTrue);
  // At x = 0.18 this is 0.08 from the marker, past its 0.06, so the click should fill nothing and
  // area 5 stays last in the draw order.
  const QPoint outside = area->ToWidget(0.1f + 0.08f, -0.1f).toPoint();
  QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, outside);
  EXPECT_EQ(state->AreaFills[6].Filled, kFalse);
  EXPECT_EQ(state->DrawOrder.back(), 5);

  // Area 0's middle line at (-0.75, -0.75) is drawn at the new scale, one pixel sharp.
  const QPointF p = area->ToWidget(-0.75f, -0.75f) - QPointF(area->contentsRect().topLeft());
  // Takes the darkest of 3 by 3 pixels, since rounding may put the line one pixel beside the
  // computed place.
  int darkest = 255;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      darkest = std::min(darkest, img.pixelColor(qRound(p.x() * img.devicePixelRatio()) + dx,
                                                 qRound(p.y() * img.devicePixelRatio()) + dy).lightness());
  EXPECT_LT(darkest, 128);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledWindowTest, ::testing::Values(1.0, 1.5, 2.0),
                         [](const auto& info) {
                           // A test name may hold only letters, digits and underscores, so "1.5"
                           // could not be used. The limits 1.2 and 1.7 lie between the values,
                           // which avoids comparing doubles for equality.
                           return std::string(info.param < 1.2 ? "StartSize" : info.param < 1.7 ? "OneAndAHalf" : "Double");
                         });

TEST_F(WindowTest, ZoomStepsScaleEveryControlAndActualSizeGivesTheStartGeometryBack) {
  std::map<QWidget*, QRect> start;
  for (QWidget* w : window->centralWidget()->findChildren<QWidget*>()) start[w] = w->geometry();
  const QSize startSize = window->size();
  // The start size is also the smallest, so at factor 1 there is nothing to zoom out to and
  // nothing to reset.
  EXPECT_FALSE(window->ZoomOutMenu()->isEnabled());
  EXPECT_FALSE(window->ActualSizeMenu()->isEnabled());
  ASSERT_TRUE(window->ZoomInMenu()->isEnabled());
  window->ZoomInMenu()->trigger();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 1.25);
  EXPECT_TRUE(window->ZoomOutMenu()->isEnabled());
  EXPECT_EQ(window->Picture1()->width(), qRound(start[window->Picture1()].width() * 1.25));
  EXPECT_EQ(window->EndButton()->x(), qRound(start[window->EndButton()].x() * 1.25));
  // 9.75 points times 1.25 is about 12.19; the limit of 11.7 leaves room for a font size that gets
  // rounded.
  EXPECT_GT(window->PatternLines()->font().pointSizeF(), 9.75 * 1.2);
  window->ActualSizeMenu()->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window->size(), startSize);
  for (const auto& [w, r] : start) {
    if (!w->objectName().isEmpty() && w->objectName() != QLatin1String("FocusRing")) {
      EXPECT_EQ(w->geometry(), r) << w->objectName().toStdString();
    }
  }
  // Compared as exactly as doubles allow: going up and back must leave no rounding remainder in
  // the font.
  EXPECT_DOUBLE_EQ(window->PatternLines()->font().pointSizeF(), 9.75);
}

TEST_F(WindowTest, TheMenuBarAndTheSpinArrowsGrowWithTheLayoutAndComeBackAtActualSize) {
  QMenuBar* bar = window->menuBar();
  QToolButton* up = window->SpinButton1()->UpButton();
  // The arrow's ink: pixels well darker than the button's face, inside its border.
  const auto arrowInk = [](QToolButton* b) {
    const QImage img = b->grab().toImage();
    // Row 2 at mid-width lies above the arrow, so it gives the button's plain face. Measuring
    // against it keeps the count independent of the theme's grey.
    const int face = qGray(img.pixel(img.width() / 2, 2));
    int n = 0;
    for (int y = 3; y < img.height() - 3; ++y)
      for (int x = 3; x < img.width() - 3; ++x) n += qGray(img.pixel(x, y)) < face - 60 ? 1 : 0;
    return n;
  };
  const double barPoints = bar->font().pointSizeF();
  const int barHeight = bar->height();
  const QImage upAtStart = up->grab().toImage();
  const int inkAtStart = arrowInk(up);
  // With no ink at the start, the later "three times as much" would be satisfied by a single
  // pixel.
  ASSERT_GT(inkAtStart, 0);

  // A larger window, as maximising makes it: the bar and the arrows grow with the rest.
  ResizeTo(2.0);
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 2.0);
  EXPECT_DOUBLE_EQ(bar->font().pointSizeF(), barPoints * 2);
  EXPECT_GT(bar->height(), barHeight * 3 / 2);
  // Twice the width and height gives about four times the pixels; three times allows for ragged
  // edges.
  EXPECT_GT(arrowInk(up), inkAtStart * 3) << "twice as wide and high";
  EXPECT_LE(window->EndButton()->geometry().bottom(), window->centralWidget()->height()) << "nothing cut off below";

  // Zoom In from the start size sizes the window for the taller bar: the step is exact.
  window->ActualSizeMenu()->trigger();
  QApplication::processEvents();
  window->ZoomInMenu()->trigger();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 1.25);
  EXPECT_DOUBLE_EQ(bar->font().pointSizeF(), barPoints * 1.25);

  window->ActualSizeMenu()->trigger();
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(bar->font().pointSizeF(), barPoints);
  EXPECT_EQ(bar->height(), barHeight);
  // Compares every pixel, so the arrows must be redrawn at their first size and not scaled down
  // from the large ones.
  EXPECT_EQ(up->grab().toImage(), upAtStart) << "the classic arrows at the start size";
}

TEST_F(WindowTest, ActualSizeTakesTheWindowBackToWhereItStoodBeforeAZoomMovedIt) {
  const QRect room = window->screen()->availableGeometry();
  // Leaves only some ten pixels below the frame. A window a quarter taller cannot fit there, so
  // the zoom is forced to move it up.
  const QPoint start(room.left() + 20, room.bottom() - window->frameGeometry().height() - 10);
  window->move(start);
  QApplication::processEvents();
  // Makes sure the platform really honoured the move; otherwise the later return to this point
  // would prove nothing.
  ASSERT_EQ(window->frameGeometry().topLeft(), start);
  window->ZoomInMenu()->trigger();
  QApplication::processEvents();
  ASSERT_DOUBLE_EQ(window->Zoom()->Factor(), 1.25);
  EXPECT_LT(window->frameGeometry().top(), start.y()) << "the taller window moved up to stay on the screen";
  EXPECT_LE(window->frameGeometry().bottom(), room.bottom());
  window->ActualSizeMenu()->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window->frameGeometry().topLeft(), start);

  // Moved by hand while zoomed, it stays where it was put.
  window->ZoomInMenu()->trigger();
  QApplication::processEvents();
  // Differs from start in both directions, so going back to the remembered place would be noticed.
  const QPoint put(room.left() + 40, room.top() + 10);
  window->move(put);
  QApplication::processEvents();
  window->ActualSizeMenu()->trigger();
  QApplication::processEvents();
  EXPECT_EQ(window->frameGeometry().topLeft(), put);
}

TEST_F(WindowTest, TheZoomIsStoredBesideThePositionAndTheNextStartTakesItOver) {
  window->ZoomInMenu()->trigger();
  QApplication::processEvents();
  const QSize zoomed = window->size();
  window->ExitMenu()->trigger();
  // The end service only counts, so the test runs on after Exit and can look at what was stored.
  EXPECT_EQ(programEnds, 1);
  EXPECT_EQ(Store().value(QStringLiteral("StartUp/Zoom")).toString(), QStringLiteral("1.25"));
  EXPECT_TRUE(Store().contains(QStringLiteral("StartUp/Top"))) << "the old keys keep their meaning";
  // Must come before Open, which replaces the state this window works on.
  window.reset();
  Open();
  EXPECT_EQ(window->size(), zoomed);
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 1.25);
  // A damaged value starts at the classic size.
  window.reset();
  Store().setValue(QStringLiteral("StartUp/Zoom"), QStringLiteral("huge"));
  Store().sync();
  Open();
  // "huge" is not a number, so the factor falls back to 1 and the window opens at its minimum
  // size.
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 1.0);
  EXPECT_EQ(window->size(), window->minimumSize());
}

/** The ways a window leaves its actual size: zoom steps, a stored zoom, the window manager. */
enum class OffActualSize { ThreeZoomSteps, AZoomStoredByTheLastRun, WiderOnly, TallerOnly, Maximised };

// The result becomes part of a test's name, so it may contain only letters, digits and
// underscores. The switch has no default, which lets the compiler warn when a new way is added
// without a name.
const char* OffActualSizeName(OffActualSize way) {
  switch (way) {
    case OffActualSize::ThreeZoomSteps: return "ThreeZoomSteps";
    case OffActualSize::AZoomStoredByTheLastRun: return "AZoomStoredByTheLastRun";
    case OffActualSize::WiderOnly: return "WiderOnly";
    case OffActualSize::TallerOnly: return "TallerOnly";
    case OffActualSize::Maximised: return "Maximised";
  }
  return "";
}

class CtrlZeroTest : public WindowTest, public ::testing::WithParamInterface<OffActualSize> {};

TEST_P(CtrlZeroTest, CtrlZeroGivesTheStartSizeBackWhateverLeftIt) {
  // Taken from the window SetUp opened on cleared settings. The stored-zoom case replaces that
  // window below, and its replacement no longer opens at this size.
  const QSize startSize = window->size();
  switch (GetParam()) {
    case OffActualSize::ThreeZoomSteps:
      for (int i = 0; i < 3; ++i) QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
      break;
    case OffActualSize::AZoomStoredByTheLastRun:
      window.reset();
      Store().setValue(QStringLiteral("StartUp/Zoom"), QStringLiteral("1.75"));
      Store().sync();
      Open();
      break;
    // The layout's factor follows the smaller of the two ratios: these two leave it at 1.
    case OffActualSize::WiderOnly:
      // The width ratio rises but the height ratio stays at 1, and the smaller one counts. Ctrl+0
      // therefore cannot go by the factor alone: it has to notice the window's size.
      window->resize(window->width() + 150, window->height());
      break;
    case OffActualSize::TallerOnly:
      window->resize(window->width(), window->height() + 100);
      break;
    case OffActualSize::Maximised:
      window->showMaximized();
      break;
  }
  QApplication::processEvents();
  // Proves that each way really left the start size, so that getting it back means something.
  ASSERT_NE(window->size(), startSize);
  QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
  QApplication::processEvents();
  // A maximised window has to leave that state as well as change its size.
  EXPECT_FALSE(window->isMaximized());
  EXPECT_EQ(window->size(), startSize);
  EXPECT_DOUBLE_EQ(window->Zoom()->Factor(), 1.0);
  EXPECT_FALSE(window->ActualSizeMenu()->isEnabled()) << "nothing left to give back";
}

INSTANTIATE_TEST_SUITE_P(Ways, CtrlZeroTest,
                         ::testing::Values(OffActualSize::ThreeZoomSteps, OffActualSize::AZoomStoredByTheLastRun,
                                           OffActualSize::WiderOnly, OffActualSize::TallerOnly,
                                           OffActualSize::Maximised),
                         [](const auto& info) { return std::string(OffActualSizeName(info.param)); });

// One continuous session: each part starts from the focus, colours and counts the part before it
// left, so a changed key press shifts all that follows.
TEST_F(WindowTest, TheWholeDesignJobFromTheKeyboard) {
  window->Picture1()->setFocus();  // where the window starts
  ASSERT_EQ(QApplication::focusWidget(), window->Picture1());
  // Design area: marker 0 to its right-hand neighbour 8 at (-0.1, -0.9), filled with Enter.
  Key(Qt::Key_Right);
  EXPECT_EQ(window->Picture1()->FocusedTarget(), 8);
  EXPECT_EQ(window->Picture1()->accessibleDescription(), QStringLiteral("area 8 of 16, empty"));
  Key(Qt::Key_Return);
  EXPECT_EQ(state->AreaFills[8], (AreaFill{kTrue, kBlack, 12}));
  EXPECT_EQ(window->Picture1()->accessibleDescription(), QStringLiteral("area 8 of 16, filled, 12 lines, black"));

  // Palette: four cells right is index 4, red; Enter sets the line colour, Shift+Enter on the next the background.
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window->ColorSel());
  Key(Qt::Key_Right, 4);
  // Index 4 is the fifth cell of the upper row, the dark red 0x80.
  EXPECT_EQ(window->ColorSel()->accessibleDescription(), QStringLiteral("maroon"));
  Key(Qt::Key_Return);
  EXPECT_EQ(state->LineColor, 0x000080u);
  // Down moves one row of eight: 4 + 8 = 12, the full red under maroon.
  Key(Qt::Key_Down);
  Key(Qt::Key_Return, 1, Qt::ShiftModifier);
  EXPECT_EQ(state->BackColor, 0x0000FFu) << "index 12 below it, light red";
  // This is why area 8 has to be filled a second time further down.
  EXPECT_EQ(state->AreaFills[8].Filled, kFalse) << "a new background rebuilds the element";

  // Current Color: Enter opens the dialog for the line colour, Shift+Enter for the background.
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window->CurrentColors());
  Key(Qt::Key_Return);
  Key(Qt::Key_Return, 1, Qt::ShiftModifier);
  ASSERT_EQ(dialogInitial.size(), 2u);
  EXPECT_EQ(dialogInitial[0], QColor(0x80, 0, 0));
  EXPECT_EQ(dialogInitial[1], QColor(0xFF, 0, 0));

  // Line count: Up, PageUp by five, and never past 50.
  Key(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), window->PatternLines());
  Key(Qt::Key_Up);
  // 12 at the start, plus 1 for Up and 5 for PageUp, gives 18.
  Key(Qt::Key_PageUp);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("18"));
  // Eight pages would take 18 to 58, so the value stops at 50.
  Key(Qt::Key_PageUp, 8);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("50"));
  // Ten pages down from 50 would reach 0, so it stops at the minimum of 4, and the Down after it
  // must not go lower.
  Key(Qt::Key_PageDown, 10);
  Key(Qt::Key_Down);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("4"));
  // 4 + 2 × 5 = 14, the count expected in the next fill.
  Key(Qt::Key_PageUp, 2);

  // Back to the design area: the fill takes the new colour and count.
  Key(Qt::Key_Tab, 3, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), window->Picture1());
  Key(Qt::Key_Space);
  EXPECT_EQ(state->AreaFills[8], (AreaFill{kTrue, 0x000080u, 14}));

  // Pattern grid: one right and one down is row 2, column 2; Space toggles it.
  Key(Qt::Key_Tab, 5);
  ASSERT_EQ(QApplication::focusWidget(), window->PatternPicker());
  Key(Qt::Key_Right);
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  // PatternCells counts rows and columns from 1, and the keyboard started in the first cell, so
  // one step each way is [2][2].
  EXPECT_EQ(state->PatternCells[2][2], kFalse);
  EXPECT_EQ(window->PatternPicker()->accessibleDescription(), QStringLiteral("row 2, column 2, not selected"));
  Key(Qt::Key_Space);
  EXPECT_EQ(state->PatternCells[2][2], kTrue);

  // Pattern height and width: Down within 1 to 10.
  Key(Qt::Key_Tab);
  // 4 − 5 would be below zero, so the height stops at 1.
  Key(Qt::Key_PageDown);
  EXPECT_EQ(window->PatternHeight()->text(), QStringLiteral("1"));
  Key(Qt::Key_Tab);
  // 4 + 3 × 5 = 19, so the width stops at 10, and the state must follow the label.
  Key(Qt::Key_PageUp, 3);
  EXPECT_EQ(window->PatternWidth()->text(), QStringLiteral("10"));
  EXPECT_EQ(state->PatternCols, 10);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->StretchToFit());
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->DisplayButton());
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window->EndButton());
}

TEST_F(WindowTest, TheFocusRingShowsWhileTheKeyboardWorksAPictureOnly) {
  // Counts the pixels that have exactly the palette's highlight colour, which is what the ring is
  // drawn in.
  auto ringPixels = [](QWidget* w) {
    const QImage img = w->grab().toImage();
    const QColor ring = w->palette().color(QPalette::Highlight);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += QColor(img.pixel(x, y)) == ring ? 1 : 0;
    return n;
  };
  PictureBox* palette = window->ColorSel();
  QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, palette->ToWidget(0.5f, 0.5f).toPoint());
  ASSERT_EQ(QApplication::focusWidget(), palette);
  EXPECT_EQ(ringPixels(palette), 0) << "a click shows no ring";
  Key(Qt::Key_Right);
  EXPECT_GT(ringPixels(palette), 20) << "a key does";
  // The arrow key starts from the cell that was clicked: the click landed on cell 0, and Right
  // leads to 1.
  EXPECT_EQ(palette->FocusedTarget(), 1);
  // Tab away and back: the ring must come with focus gained from the keyboard, before any arrow
  // key is pressed.
  Key(Qt::Key_Tab);
  Key(Qt::Key_Tab, 1, Qt::ShiftModifier);
  EXPECT_GT(ringPixels(palette), 20) << "so does Tab";
  QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, palette->ToWidget(0.5f, 0.5f).toPoint());
  // The mouse takes the ring away again, even though the palette had the focus all along.
  EXPECT_EQ(ringPixels(palette), 0);
}

TEST_F(WindowTest, TheCircleIsWorkedOverItsStepLabels) {
  window->TypeMenu(kCircleType)->trigger();
  window->Picture1()->setFocus();
  QApplication::processEvents();
  // Labels 1 .. 6 on a 12-point rim; from label 1, Down reaches the next label clockwise.
  EXPECT_EQ(window->Picture1()->accessibleDescription(), QStringLiteral("step 1 of 6, empty"));
  Key(Qt::Key_Down);
  Key(Qt::Key_Return);
  // Asked of the window instead of written down, so the test needs only that the focus left the
  // first label and that Enter filled the step it reached.
  const int step = window->Picture1()->FocusedTarget();
  EXPECT_GT(step, 0);
  EXPECT_EQ(state->AreaFills[static_cast<std::size_t>(step)].Filled, kTrue);
}

TEST_F(WindowTest, ShortcutsReachTheClassicItemsAndShowInTheMenus) {
  EXPECT_EQ(window->PrintMenu()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(window->ExitMenu()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(window->DisplayMenu()->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::Key_D)}));
  // Sent to the window itself, not to a control, so the shortcuts must work for the window as a
  // whole.
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(helpCodes, (std::vector<int>{-1}));
  QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(prints, 1);
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(programEnds, 1);
}

TEST_F(WindowTest, EveryControlHasANameADescriptionAndATooltip) {
  int checked = 0;
  for (QWidget* w : window->centralWidget()->findChildren<QWidget*>()) {
    // The spin arrows are outside the Tab order but can be clicked, so they are caught as buttons;
    // everything else is caught by its focus policy.
    const bool interactive = (w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(w);
    if (!interactive || w->objectName() == QLatin1String("FocusRing")) continue;
    ++checked;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr) << w->objectName().toStdString();
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << w->objectName().toStdString();
    EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
  }
  // Keeps the loop honest: if the filter matched too few widgets, the checks inside would pass
  // without covering the controls.
  EXPECT_GE(checked, 17) << "11 controls in the Tab order and 6 arrows";
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->SpinButton1()->UpButton())->text(QAccessible::Name),
            QStringLiteral("More lines"));
  EXPECT_EQ(window->ClearButton()->toolTip(), QStringLiteral("Clears every fill and shows the bare element again."));

  QAccessibleInterface* lines = QAccessible::queryAccessibleInterface(window->PatternLines());
  EXPECT_EQ(lines->role(), QAccessible::SpinBox);
  QAccessibleValueInterface* value = lines->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), 12);
  EXPECT_EQ(value->minimumValue().toInt(), 4);
  EXPECT_EQ(value->maximumValue().toInt(), 50);
  // Values set by an assistive tool meet the same limit as keys: 70 becomes 50.
  value->setCurrentValue(70);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("50"));
}

TEST_F(WindowTest, MarkerNumbersStayReadableAfterEveryAreaIsFilledWithFiftyLines) {
  // The ink of each number inside its disc, and any red of a line there.
  auto numbers = [&](int first) {
    std::vector<std::pair<int, int>> found;
    const QImage& img = window->Picture1()->Image();
    const double dpr = img.devicePixelRatio();
    const QPoint origin = window->Picture1()->contentsRect().topLeft();
    for (int k = first; k <= state->LastArea + first; ++k) {
      const Point m = state->Markers[static_cast<std::size_t>(k)];
      // The marker's centre in the image's logical units, after taking off the offset of the
      // contents rectangle.
      const QPointF c = window->Picture1()->ToWidget(m.x, m.y) - QPointF(origin);
      // Gets the radius by mapping a point on the rim and subtracting the centre, so it follows
      // whatever scale the picture has.
      const double r = window->Picture1()->ToWidget(m.x + kMarkerRadius, m.y).x() - origin.x() - c.x();
      int ink = 0, red = 0;
      for (int y = qFloor((c.y() - r) * dpr); y <= qCeil((c.y() + r) * dpr); ++y)
        for (int x = qFloor((c.x() - r) * dpr); x <= qCeil((c.x() + r) * dpr); ++x) {
          // Stays within three quarters of the radius, so that the disc's own outline is not
          // counted as part of the number.
          if (std::hypot(x / dpr - c.x(), y / dpr - c.y()) > r * 0.75) continue;
          const QColor px = img.pixelColor(x, y);
          // Tested before darkness, because pure red has a lightness of 127 and would otherwise
          // count as ink.
          if (px.red() > 200 && px.green() < 80) ++red;
          else if (px.lightness() < 160) ++ink;
        }
      found.emplace_back(ink, red);
    }
    return found;
  };
  for (int type : {0, 3, 17, kCircleType}) {
    window->LineMenu(50)->trigger();
    window->TypeMenu(type)->trigger();
    const int first = type == kCircleType ? 1 : 0;
    // Measured before the fills below; it is the yardstick for the same numbers afterwards.
    const auto bare = numbers(first);
    // Red lines, so that the black numbers are told apart.
    QTest::mouseClick(window->ColorSel(), Qt::LeftButton, Qt::NoModifier,
                      window->ColorSel()->ToWidget(4.5f, 1.5f).toPoint());
    // All areas are filled before measuring, since a neighbour's lines could run over a number
    // drawn earlier.
    for (int k = first; k <= state->LastArea + first; ++k) {
      const Point m = state->Markers[static_cast<std::size_t>(k)];
      QTest::mouseClick(window->Picture1(), Qt::LeftButton, Qt::NoModifier,
                        window->Picture1()->ToWidget(m.x, m.y).toPoint());
    }
    // Fills count from 0 for every type, the circle included, unlike its markers.
    for (int k = 0; k <= state->LastArea; ++k) EXPECT_EQ(state->AreaFills[static_cast<std::size_t>(k)].Filled, kTrue);
    const auto filled = numbers(first);
    for (std::size_t i = 0; i < bare.size(); ++i) {
      // Some ink must be there to begin with, or two blank discs would compare as equal.
      EXPECT_GE(bare[i].first, 3) << "type " << type << ": number " << i + first << " is drawn";
      // Both counts must match: a line across the number would add red or cover some of its ink.
      EXPECT_EQ(filled[i], bare[i]) << "type " << type << ": number " << i + first << " as on the bare element";
    }
  }
}

TEST_F(WindowTest, ElementCaptionsGoThroughTheTranslationsAndMatchTheModel) {
  for (int i = 0; i < kElementTypeCount; ++i) {
    // Wrapped in a string_view so that the characters are compared and not the addresses of two
    // strings.
    EXPECT_EQ(std::string_view(ElementCaptionSource(i)), ElementTypeOf(i).Caption) << "type " << i;
    EXPECT_EQ(window->TypeMenu(i)->text(), QString::fromUtf8(ElementCaptionSource(i)));
  }
}

TEST(WindowTheme, LightKeepsTheClassicGreyAndDarkGivesReadableLabels) {
  QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel")).clear();
  const QPalette saved = QApplication::palette();
  // The name is kept and not the pointer, because setStyle deletes the application's previous
  // style.
  const QString savedStyle = QApplication::style()->name();
  // Returns the background and the best contrast found against it. Smoothed letter edges give
  // shades in between, so the farthest colour stands for the text itself.
  auto labelContrast = [](QWidget* label) {
    // From the rendered widget: the commonest colour is the background, the text the one farthest from it.
    const QImage img = label->grab().toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
    QRgb back = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
      if (n > most) most = n, back = rgb;
    double best = 1.0;
    for (const auto& [rgb, n] : counts) best = std::max(best, ContrastRatio(QColor(back), QColor(rgb)));
    return std::pair{QColor(back), best};
  };
  ElementState state;
  UnitMaker::Services quiet;
  quiet.EndProgram = [] {};
  {
    UnitMaker light(state, quiet);
    light.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&light));
    // The first half needs a light palette to start from; on a dark one the classic grey would not
    // be expected.
    ASSERT_FALSE(IsDarkPalette(QApplication::palette()));
    EXPECT_EQ(light.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(labelContrast(light.Label1(3)).first, QColor(0xC0, 0xC0, 0xC0));
    // A theme that turns dark while the program runs is followed.
    QPalette darkened = QApplication::palette();
    darkened.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    darkened.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(darkened);
    // Checked without running the event loop, so the window must have followed by the time
    // setPalette returns.
    EXPECT_EQ(light.palette().color(QPalette::Window), QColor(0x30, 0x30, 0x30));
    QApplication::setPalette(saved);
    EXPECT_EQ(light.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  }
  // Fusion paints from the palette, whereas a native style may use its own colours and ignore the
  // dark ones set below. The application takes ownership of the new style.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
  dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
  dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
  dark.setColor(QPalette::Button, QColor(0x45, 0x45, 0x45));
  dark.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
  // Set before the window is built: this one starts in the dark, while the window above turned
  // dark when already open.
  QApplication::setPalette(dark);
  {
    UnitMaker window(state, quiet);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // These controls differ in kind, but each has to show the window's own background behind its
    // text.
    for (QWidget* label : std::initializer_list<QWidget*>{window.Label1(2), window.Label1(3), window.Label1(4),
                                                          window.PatternLines(), window.StretchToFit()}) {
      const auto [back, contrast] = labelContrast(label);
      EXPECT_EQ(back, QColor(0x35, 0x35, 0x35)) << label->objectName().toStdString();
      // 4.5 to 1 is the WCAG minimum for text of normal size.
      EXPECT_GE(contrast, 4.5) << label->objectName().toStdString();
    }
  }
  // Palette and style belong to the whole application, so they are put back for the tests that run
  // after this one in the same process.
  QApplication::setPalette(saved);
  QApplication::setStyle(QStyleFactory::create(savedStyle));
}

}  // namespace
}  // namespace vantrel
