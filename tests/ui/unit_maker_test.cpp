// The main window driven through real Qt events on the offscreen platform.
#include "ui/app/unit_maker.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "ui/app/settings.h"
#include "ui/app/twips.h"
#include "model/editor/design_area.h"
#include "ui/editor/number_label.h"
#include "ui/editor/picture_box.h"
#include "ui/editor/spin_button.h"
#include "render/painter_surface.h"

namespace vantrel {
namespace {

// Wipes every key of the user's ini file for this application, not only the window position. The
// sync writes the empty store out at once, so a window built afterwards starts from its default
// place.
void ClearStoredPosition() {
  QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"), QStringLiteral("Vantrel"));
  s.clear();
  s.sync();
}

// Fixture that owns one live window together with the state it edits and a recorder for each
// outside service. Tests act through mouse events, menu triggers or the odd direct write to the
// state, then read the result from the state, the widgets or the drawn images.
class UnitMakerTest : public ::testing::Test {
 protected:
  // The store has to be cleared before the window is built, because the constructor itself picks
  // up the stored position. A failed exposure is fatal here, so no test body runs against a window
  // that isn't on screen.
  void SetUp() override {
    ClearStoredPosition();
    UnitMaker::Services services;
    services.ShowHelp = [this](int code) { helpCodes.push_back(code); };
    // Stands in for the modal colour dialog. An invalid dialogAnswer plays the cancelled dialog by
    // returning the initial colour; a valid one is returned as the user's choice.
    services.ChooseColor = [this](const QColor& initial, QWidget*) {
      dialogInitial = initial;
      return dialogAnswer.isValid() ? dialogAnswer : initial;
    };
    services.EndProgram = [this] { ++programEnds; };
    window = std::make_unique<UnitMaker>(state, services);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // The window goes first, while the recorders its callbacks write to are still alive. Left to
  // member destruction, helpCodes and the dialog colours, declared after the window, would be
  // destroyed before it.
  void TearDown() override { window.reset(); }

  /** Presses a mouse button on the design area at a point in element units. */
  void PressDesignArea(float x, float y, Qt::MouseButton button = Qt::LeftButton) {
    // Converting through ToWidget keeps the tests in element units, so the same point hits the
    // same spot at whatever size and dpi the picture has.
    const QPoint p = window->Picture1()->ToWidget(x, y).toPoint();
    QTest::mousePress(window->Picture1(), button, Qt::NoModifier, p);
    QTest::mouseRelease(window->Picture1(), button, Qt::NoModifier, p);
  }
  /** Presses the palette cell in column c, row r. */
  void PressPalette(int c, int r, Qt::MouseButton button) {
    PictureBox* pal = window->ColorSel();
    // The palette's units are one per cell, so adding a half aims at the centre: column 4, row 0
    // is pressed at (4.5, 0.5).
    const QPoint p = pal->ToWidget(static_cast<float>(c) + 0.5f, static_cast<float>(r) + 0.5f).toPoint();
    QTest::mouseClick(pal, button, Qt::NoModifier, p);
  }
  /** The darkest pixel of the design area within a pixel of a point (lines are antialiased). */
  QColor DarkestNear(float x, float y) {
    const QImage& img = window->Picture1()->Image();
    // The image covers only the contents area, so the offset of the contents rectangle is taken
    // off the widget position. Multiplying by the device pixel ratio below then gives real image
    // pixels.
    const QPointF p = window->Picture1()->ToWidget(x, y) - QPointF(window->Picture1()->contentsRect().topLeft());
    const double dpr = img.devicePixelRatio();
    // White is the starting value and only a strictly darker pixel replaces it, so an undrawn spot
    // on a white background compares equal to QColor(Qt::white).
    QColor best(Qt::white);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = img.pixelColor(qRound(p.x() * dpr) + dx, qRound(p.y() * dpr) + dy);
        if (c.lightness() < best.lightness()) best = c;
      }
    return best;
  }
  /** Runs `check` on the popup that opens next, then closes it. */
  void OnNextPopup(std::function<void(QWidget*)> check) {
    // Polls until the popup is up (its nested event loop runs the timer), then closes it.
    auto* timer = new QTimer(window.get());
    // The counter is shared because the timer's lambda goes on running after this method has
    // returned, when a local variable would be gone. Call this method before the press that opens
    // the popup: that press doesn't return until the popup closes.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, check] {
      QWidget* popup = QApplication::activePopupWidget();
      // Gives up on the 200th tick, about two seconds at 10 ms each. The check then receives a
      // null popup, so each check has to cope with null.
      if (!popup && ++*tries < 200) return;
      // Stopped before the check runs, since a check may send events of its own and the timer must
      // not fire a second time meanwhile.
      timer->stop();
      timer->deleteLater();
      check(popup);
      // Closing the popup ends its nested event loop, which lets the mouse press that opened it
      // return to the test.
      if (popup) popup->close();
    });
    timer->start(10);
  }

  // The window works on this object by reference, so it is declared ahead of the window and
  // outlives it. Tests read it directly to see what an event changed.
  ElementState state;
  std::unique_ptr<UnitMaker> window;
  std::vector<int> helpCodes;
  QColor dialogInitial;
  // Invalid by default, which means a cancelled dialog until a test sets a colour.
  QColor dialogAnswer;
  int programEnds = 0;
};

TEST_F(UnitMakerTest, StartsWithTheTitleDefaultsAndClassicSize) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Square, Sides, Full Line"));
  EXPECT_EQ(window->size(), window->minimumSize()) << "the start size is the smallest";
  EXPECT_GT(window->maximumWidth(), window->minimumWidth()) << "the window can be resized";
  const double dpi = window->logicalDpiX();
  EXPECT_EQ(window->centralWidget()->width(), TwipsToPixels(kUnitMakerClientWidthTwips, dpi));
  // There are 1440 twips to the inch, so at 96 dpi a pixel is 15 twips: the picture's corner at
  // (135, 315) lies at pixel (9, 21), and the End button's 1035 x 405 twips make 69 x 27 pixels.
  EXPECT_EQ(window->Picture1()->width(), TwipsToPixels(4000, dpi));
  EXPECT_EQ(window->Picture1()->geometry().topLeft(), QPoint(TwipsToPixels(135, dpi), TwipsToPixels(315, dpi)));
  EXPECT_EQ(window->EndButton()->geometry(), TwipsRect(5520, 5445, 1035, 405, dpi));
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("12"));
  EXPECT_EQ(window->PatternHeight()->text(), QStringLiteral("4"));
  EXPECT_EQ(window->StretchToFit()->text(), QStringLiteral("Strech to Fit?"));
  EXPECT_TRUE(window->StretchToFit()->isChecked());
  EXPECT_EQ(state.ElementType, 0);
  EXPECT_EQ(state.LastArea, 15);
  EXPECT_EQ(state.ColorPrint, kTrue);
  EXPECT_EQ(state.BackColor, kWhite);
  EXPECT_EQ(state.OutlineColor, kBlack);
  EXPECT_EQ(state.LineColor, kBlack);
  // Pattern cells are counted from 1, so indices 1 to 4 cover the whole starting pattern of four
  // by four.
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(state.PatternCells[r][c], kTrue);
}

TEST_F(UnitMakerTest, MenusStandInOrderWithTheirItems) {
  // One menu bar: Help follows a separator, which puts it at the right end.
  QMenuBar* menuBar = window->menuBar();
  const QList<QAction*> bar = menuBar->actions();
  QStringList barTexts;
  for (QAction* a : bar) barTexts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(barTexts, (QStringList{QStringLiteral("&File"), QStringLiteral("E&dit"), QStringLiteral("&View"),
                                   QStringLiteral("&Element"), QStringLiteral("&Lines"), QStringLiteral("-"),
                                   QStringLiteral("&Help")}));
  EXPECT_EQ(menuBar->cornerWidget(Qt::TopRightCorner), nullptr);
  // Fatal, because the items are picked by index below and a shorter bar would be read past its
  // end.
  ASSERT_EQ(bar.size(), 7);
  const QRect linesItem = menuBar->actionGeometry(bar[4]);
  const QRect helpItem = menuBar->actionGeometry(bar[6]);
  EXPECT_EQ(helpItem.top(), linesItem.top()) << "Help sits on the same row";
  // The gap is measured from the right edge of Lines to the left edge of Help. More than a third
  // of the window's width can't be ordinary item spacing, so this shows that the separator really
  // pushes Help away.
  EXPECT_GT(helpItem.left() - linesItem.right(), window->width() / 3) << "Help stands apart, at the right end";
  // Allows the style a margin of a few pixels at the right edge, while the next check keeps the
  // item inside the bar.
  EXPECT_GE(helpItem.right(), menuBar->width() - 8);
  EXPECT_LT(helpItem.right(), menuBar->width());
  QStringList file;
  for (QAction* a : window->ShowMenu()->actions()) file << (a->isSeparator() ? QStringLiteral("-") : a->text());
  // The document and output items come first; the classic items keep their order and keys.
  EXPECT_EQ(file, (QStringList{QStringLiteral("&New"), QStringLiteral("&Open..."), QStringLiteral("Open &Recent"),
                               QStringLiteral("Open Exa&mple"),
                               QStringLiteral("&Save"), QStringLiteral("Save &As..."), QStringLiteral("-"),
                               QStringLiteral("&Export..."), QStringLiteral("Stitching &Template..."),
                               QStringLiteral("-"), QStringLiteral("&Display"), QStringLiteral("-"), QStringLiteral("&Print"),
                               QStringLiteral("&Color Print"), QStringLiteral("-"), QStringLiteral("E&xit")}));
  EXPECT_TRUE(window->PrintColor()->isChecked());
  QStringList lines;
  for (QAction* a : window->LineTopMenu()->actions()) lines << a->text();
  // The menu runs in steps of one from 4 to 16 and in steps of five from 20 to 50, which makes 20
  // entries. Counts between them, such as 17, can be reached with the spin arrows.
  EXPECT_EQ(lines.join(QLatin1Char(' ')), QStringLiteral("4 5 6 7 8 9 10 11 12 13 14 15 16 20 25 30 35 40 45 50"));
  EXPECT_EQ(window->ElementMenu()->actions().size(), 20);
  EXPECT_TRUE(window->TypeMenu(0)->isChecked());
  EXPECT_EQ(window->TypeMenu(19)->text(), QStringLiteral("Penta Star, Full Line"));
  EXPECT_EQ(window->PatternTopMenu()->actions().size(), 10);
  QStringList help;
  for (QAction* a : window->HelpTopMenu()->actions()) help << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(help, (QStringList{QStringLiteral("&Contents"), QStringLiteral("&What Is?"), QStringLiteral("&Search"),
                               QStringLiteral("&Help on Help"), QStringLiteral("-"), QStringLiteral("&About")}));
}

TEST_F(UnitMakerTest, AClickOnAMarkerFillsItsAreaAndAClickBesideItDoesNothing) {
  // Area 0's family runs from the left side to the top side; its middle line passes (-0.75, -0.75).
  EXPECT_EQ(DarkestNear(-0.75f, -0.75f), QColor(Qt::white));
  PressDesignArea(-0.83f, -0.9f);  // 0.07 from marker 0: outside its box
  EXPECT_EQ(state.AreaFills[0].Filled, kFalse);
  EXPECT_EQ(DarkestNear(-0.75f, -0.75f), QColor(Qt::white));
  // Hits marker 0 squarely. The fill records the settings in force at the click, here the starting
  // black and 12 lines, and the area goes to the end of the draw order.
  PressDesignArea(-0.9f, -0.9f);
  EXPECT_EQ(state.AreaFills[0], (AreaFill{kTrue, kBlack, 12}));
  EXPECT_EQ(state.DrawOrder.back(), 0);
  // Antialiasing blends the line with the white around it, so the test asks for a dark pixel and
  // not for pure black.
  EXPECT_LT(DarkestNear(-0.75f, -0.75f).lightness(), 128) << "the family's middle line is drawn";
}

TEST_F(UnitMakerTest, RightButtonOnTheDesignAreaOpensTheElementMenuAndFillsNothing) {
  QMenu* seen = nullptr;
  // The timer is set up before the press because the menu runs its own event loop inside the
  // press. If no popup opens, the cast of null leaves seen null and the comparison below fails.
  OnNextPopup([&](QWidget* popup) { seen = qobject_cast<QMenu*>(popup); });
  PressDesignArea(-0.9f, -0.9f, Qt::RightButton);
  EXPECT_EQ(seen, window->ElementMenu());
  EXPECT_EQ(state.AreaFills[0].Filled, kFalse);
}

TEST_F(UnitMakerTest, PopupItemsAnswerTheRightButtonToo) {
  OnNextPopup([](QWidget* popup) {
    auto* menu = qobject_cast<QMenu*>(popup);
    // A fatal failure leaves only this lambda. The test goes on and then also fails on the element
    // type, which stays 0.
    ASSERT_NE(menu, nullptr);
    // Index 3 is the fourth entry of the element menu, and the entries stand in type order, so
    // choosing it must give element type 3.
    const QPoint item = menu->actionGeometry(menu->actions().at(3)).center();
    QTest::mouseClick(menu, Qt::RightButton, Qt::NoModifier, item);
  });
  PressDesignArea(0.5f, 0.5f, Qt::RightButton);
  EXPECT_EQ(state.ElementType, 3);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Square, All, Half Line - Untitled *"));
}

TEST_F(UnitMakerTest, ClearAfterFillsShowsTheBareElementAndKeepsTheSettings) {
  PressPalette(4, 0, Qt::LeftButton);
  PressDesignArea(-0.9f, -0.9f);
  PressDesignArea(0.1f, 0.1f);
  // Moves the line count from 12 to 13, so that the last check can tell a kept setting from one
  // put back to its default.
  QTest::mouseClick(window->SpinButton1()->UpButton(), Qt::LeftButton);
  QTest::mouseClick(window->ClearButton(), Qt::LeftButton);
  // Compares whole records with a default AreaFill, so a leftover colour or line count would fail
  // as well as a leftover Filled flag.
  for (const AreaFill& f : state.AreaFills) EXPECT_EQ(f, AreaFill{});
  EXPECT_EQ(DarkestNear(-0.75f, -0.75f), QColor(Qt::white));
  EXPECT_EQ(state.LineColor, 0x000080u);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("13"));
}

TEST_F(UnitMakerTest, ChoosingATypeSetsTitleCheckMarkAndVisibility) {
  // Type 13 takes no pattern, so the pattern frame, the picker and the stretch box disappear
  // together. Type 5 below brings them back, while type 6 shows the picker but not the stretch
  // box: the two are decided separately.
  window->TypeMenu(13)->trigger();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantrel: Pentagon - Untitled *"));
  EXPECT_EQ(state.ElementType, 13);
  int checked = 0;
  // Counting over all 20 entries catches an old check mark left standing beside the new one, which
  // looking at entry 13 alone would miss.
  for (int i = 0; i < 20; ++i) checked += window->TypeMenu(i)->isChecked() ? 1 : 0;
  EXPECT_EQ(checked, 1);
  EXPECT_TRUE(window->TypeMenu(13)->isChecked());
  EXPECT_FALSE(window->Frame1(4)->isVisible());
  EXPECT_FALSE(window->PatternPicker()->isVisible());
  EXPECT_FALSE(window->Label1(2)->isVisible());
  EXPECT_FALSE(window->StretchToFit()->isVisible());
  window->TypeMenu(5)->trigger();
  EXPECT_TRUE(window->Frame1(4)->isVisible());
  EXPECT_TRUE(window->PatternPicker()->isVisible());
  EXPECT_TRUE(window->StretchToFit()->isVisible());
  window->TypeMenu(6)->trigger();
  EXPECT_FALSE(window->StretchToFit()->isVisible());
  EXPECT_TRUE(window->PatternPicker()->isVisible());
}

TEST_F(UnitMakerTest, ChoosingTheCurrentTypeAgainDiscardsItsFills) {
  PressDesignArea(-0.9f, -0.9f);
  ASSERT_EQ(state.AreaFills[0].Filled, kTrue);
  // Type 0 is already current. Triggering it must rebuild the element and leave the check mark on;
  // a plain toggle would clear the mark.
  window->TypeMenu(0)->trigger();
  EXPECT_EQ(state.AreaFills[0].Filled, kFalse);
  EXPECT_TRUE(window->TypeMenu(0)->isChecked());
}

TEST_F(UnitMakerTest, SpinArrowsKeepTheLineCountWithinFourToFifty) {
  QToolButton* up = window->SpinButton1()->UpButton();
  QToolButton* down = window->SpinButton1()->DownButton();
  // LineMenu is addressed by line count, not by position, so LineMenu(4) is the entry "4" and a
  // count without an entry gives null. Starting on each limit shows that one more step is held
  // there.
  window->LineMenu(4)->trigger();
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("4"));
  window->LineMenu(50)->trigger();
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("50"));
  window->LineMenu(16)->trigger();
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("17"));
  EXPECT_EQ(window->LineMenu(17), nullptr) << "17 is not listed in the Lines menu";
  // From 25 the arrow goes to 24, a count with no menu entry, so the arrows step by one and don't
  // jump between the listed values.
  window->LineMenu(25)->trigger();
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(window->PatternLines()->text(), QStringLiteral("24"));
  PressDesignArea(0.9f, 0.9f);
  EXPECT_EQ(state.AreaFills[2].Lines, 24) << "the next fill takes the count from the label";
}

TEST_F(UnitMakerTest, RightButtonOnTheLineCountPopsUpTheLinesMenu) {
  QMenu* seen = nullptr;
  OnNextPopup([&](QWidget* popup) { seen = qobject_cast<QMenu*>(popup); });
  QTest::mouseClick(window->PatternLines(), Qt::RightButton);
  EXPECT_EQ(seen, window->LineTopMenu());
}

TEST_F(UnitMakerTest, PaletteLeftButtonSetsTheLineColourOnly) {
  PressPalette(4, 0, Qt::LeftButton);
  // Color keeps red in its lowest byte and blue in its highest: 0x000080 is red 0x80, which Qt
  // writes as QColor(0x80, 0, 0).
  EXPECT_EQ(state.LineColor, 0x000080u);
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
  EXPECT_EQ(state.BackColor, kWhite);
  EXPECT_EQ(state.OutlineColor, kBlack);
  PressDesignArea(-0.9f, -0.9f);
  EXPECT_EQ(state.AreaFills[0].Color, 0x000080u);
  const QColor middle = DarkestNear(-0.75f, -0.75f);
  // On white, black or grey, red equals blue and the difference is 0. A lead of more than 60
  // therefore shows the red line even where antialiasing has paled it.
  EXPECT_GT(middle.red(), middle.blue() + 60) << "the family's middle line is drawn in red";
}

TEST_F(UnitMakerTest, CurrentColorKeepsItsBorderWhenWhiteLinesStandOnWhite) {
  QLabel* label = window->CurrentColors();
  // Taken with the starting colours, as the reference each border pixel is compared with after
  // both colours have become white.
  const QImage before = label->grab().toImage();
  PressPalette(7, 1, Qt::LeftButton);   // white lines
  PressPalette(7, 1, Qt::RightButton);  // on white
  ASSERT_EQ(state.LineColor, kWhite);
  ASSERT_EQ(state.BackColor, kWhite);
  const QImage after = label->grab().toImage();
  ASSERT_EQ(after.size(), before.size());
  // The frame colour comes from the window's palette, because the label's own WindowText now holds
  // the line colour, which is white.
  const QColor frame = window->palette().color(QPalette::WindowText);
  int ring = 0;
  for (int x = 0; x < after.width(); ++x)
    for (int y = 0; y < after.height(); ++y) {
      const bool onBorder = x == 0 || y == 0 || x == after.width() - 1 || y == after.height() - 1;
      if (onBorder) {
        ++ring;
        ASSERT_EQ(after.pixelColor(x, y), before.pixelColor(x, y)) << "border pixel " << x << "," << y;
        ASSERT_EQ(after.pixelColor(x, y), frame) << "border pixel " << x << "," << y;
      } else {
        // Text and background both white now: everything inside is white.
        ASSERT_EQ(after.pixelColor(x, y), QColor(Qt::white)) << "inside pixel " << x << "," << y;
      }
    }
  // Guards against a pass on an empty or tiny grab, where the loops would check next to nothing. A
  // ring has 2 x (width + height) - 4 pixels, so 40 x 20 would give 116.
  EXPECT_GT(ring, 100);
}

TEST_F(UnitMakerTest, PaletteRightButtonOnTheLastCellSetsAWhiteBackgroundWithGreyOutlines) {
  PressDesignArea(-0.9f, -0.9f);
  // The background was white already, yet choosing it again switches the outlines from black to
  // grey and drops the fill: the right button applies its colour without asking whether it
  // differs.
  PressPalette(7, 1, Qt::RightButton);
  EXPECT_EQ(state.BackColor, kWhite);
  EXPECT_EQ(state.OutlineColor, 0x7F7F7Fu);
  EXPECT_EQ(state.AreaFills[0].Filled, kFalse) << "a new background rebuilds the element";
  EXPECT_EQ(window->CurrentColors()->palette().color(QPalette::Window), QColor(Qt::white));
  // The guide line through the centre is now drawn in mid-grey.
  const QColor guide = DarkestNear(0.0f, 0.5f);
  EXPECT_EQ(guide.red(), guide.green());
  EXPECT_EQ(guide.green(), guide.blue());
  // Blending with white can only lighten the line, so its darkest pixel is no darker than 0x7F. A
  // black line would fall below that, and a missing one would stay at 0xFF and fail the upper
  // limit.
  EXPECT_GE(guide.red(), 0x7F);
  EXPECT_LT(guide.red(), 0xD0) << "grey, not the black of the first build";
}

TEST_F(UnitMakerTest, PaletteCellsMapToTheirColours) {
  // The cells cover both rows. The values have blue in the high byte, so 0x800000 in column 1 is
  // dark blue and 0x0000FF in column 4 of row 1 is light red.
  const struct {
    int c, r;
    Color color;
  } cases[] = {{0, 0, 0x000000}, {1, 0, 0x800000}, {3, 0, 0x808000}, {7, 0, 0xC0C0C0},
               {0, 1, 0x808080}, {4, 1, 0x0000FF}, {6, 1, 0x00FFFF}, {7, 1, 0xFFFFFF}};
  for (const auto& k : cases) {
    // The middle button sets the line colour too; only the right button is used for the
    // background.
    PressPalette(k.c, k.r, Qt::MiddleButton);
    EXPECT_EQ(state.LineColor, k.color) << "column " << k.c << " row " << k.r;
  }
  // The palette's picture shows the colour of index 12, light red, in its cell.
  const QImage& img = window->ColorSel()->Image();
  // Index 12 lies at column 4 of row 1, with eight cells to a row (8 x 1 + 4), and (4.5, 1.5) is
  // its centre.
  const QPointF p = window->ColorSel()->ToWidget(4.5f, 1.5f) - QPointF(window->ColorSel()->contentsRect().topLeft());
  EXPECT_EQ(img.pixelColor(qRound(p.x() * img.devicePixelRatio()), qRound(p.y() * img.devicePixelRatio())),
            QColor(0xFF, 0, 0));
}

TEST_F(UnitMakerTest, ColourDialogOnThePreviewRightButtonRebuildsEvenWhenCancelled) {
  PressDesignArea(-0.9f, -0.9f);
  PressPalette(2, 0, Qt::RightButton);  // green background
  // The new background has just discarded the first fill, so the area is filled again. Without
  // this, the check after the cancelled dialog would pass even if nothing had been rebuilt.
  PressDesignArea(-0.9f, -0.9f);
  dialogAnswer = QColor();  // cancel: the dialog hands back its initial colour
  QTest::mouseClick(window->CurrentColors(), Qt::RightButton);
  // The dialog opens on the colour it is about to change: the background for the right button, and
  // the line colour, still black, for the left one further down.
  EXPECT_EQ(dialogInitial, QColor(0, 0x80, 0));
  EXPECT_EQ(state.BackColor, 0x008000u);
  EXPECT_EQ(state.AreaFills[0].Filled, kFalse);
  dialogAnswer = QColor(0x12, 0x34, 0x56);
  QTest::mouseClick(window->CurrentColors(), Qt::LeftButton);
  EXPECT_EQ(dialogInitial, QColor(0, 0, 0));
  EXPECT_EQ(state.LineColor, MakeColor(0x12, 0x34, 0x56));
  EXPECT_EQ(state.BackColor, 0x008000u);
}

TEST_F(UnitMakerTest, ColorPrintTogglesItsCheckMarkAndFlag) {
  // The state's flag and the menu's check mark are held separately, so both are checked after each
  // trigger to see that they change together.
  window->PrintColor()->trigger();
  EXPECT_EQ(state.ColorPrint, kFalse);
  EXPECT_FALSE(window->PrintColor()->isChecked());
  window->PrintColor()->trigger();
  EXPECT_EQ(state.ColorPrint, kTrue);
  EXPECT_TRUE(window->PrintColor()->isChecked());
}

TEST_F(UnitMakerTest, HelpMenuItemsSendTheirCodes) {
  // Entries are numbered by their place in the Help menu while the codes have their own order:
  // Contents is 0 and sends -1, Search is 2 and sends -2, Help on Help is 3 and sends -3.
  window->HelpMenu(0)->trigger();
  window->HelpMenu(2)->trigger();
  window->HelpMenu(3)->trigger();
  EXPECT_EQ(helpCodes, (std::vector<int>{-1, -2, -3}));
}

TEST_F(UnitMakerTest, EveryControlExplainsItselfInWhatsThisMode) {
  // The checks are not fatal, so a single run reports by object name each control that lacks its
  // text.
  for (QWidget* w : std::initializer_list<QWidget*>{
           window->Picture1(), window->ColorSel(), window->CurrentColors(), window->PatternLines(),
           window->SpinButton1(), window->ClearButton(), window->PatternPicker(), window->PatternHeight(),
           window->PatternWidth(), window->SpinButton2(), window->SpinButton3(), window->StretchToFit(),
           window->DisplayButton(), window->EndButton()})
    EXPECT_FALSE(w->whatsThis().isEmpty()) << w->objectName().toStdString();
}

TEST_F(UnitMakerTest, EndStoresTopThenLeftAndTheNextStartRestoresThePosition) {
  window->move(123, 77);
  QTest::mouseClick(window->EndButton(), Qt::LeftButton);
  EXPECT_EQ(helpCodes, (std::vector<int>{-4})) << "the help viewer is told to close";
  EXPECT_EQ(programEnds, 1);
  EXPECT_FALSE(window->isVisible());
  PositionStore store;
  const double dpi = window->logicalDpiX();
  // Fatal, because the optional is dereferenced on the next line.
  ASSERT_TRUE(store.Top().has_value());
  // The store holds twips, not pixels. At 96 dpi one pixel is 15 twips, so a tolerance of 0.01
  // lets rounding pass but not an error of a single pixel.
  EXPECT_NEAR(store.Top()->toDouble(), PixelsToTwips(window->y(), dpi), 0.01);
  EXPECT_NEAR(store.Left()->toDouble(), PixelsToTwips(window->x(), dpi), 0.01);
  const QPoint before = window->pos();
  window.reset();
  ElementState second;
  UnitMaker::Services quiet;
  // Replaces only the end of the program; the other services stay unset because this window is
  // given no event that needs them.
  quiet.EndProgram = [] {};
  UnitMaker again(second, quiet);
  // The second window is not shown: the position must already be in place when the constructor
  // returns.
  EXPECT_EQ(again.pos(), before);
}


TEST_F(UnitMakerTest, PatternCellsToggleWithAnyButtonAndShowTheirX) {
  PictureBox* picker = window->PatternPicker();
  // Cells count from 1 while the picker's units start at 0, so half a unit is taken off to reach
  // the centre: row 2, column 3 is pressed at x 2.5, y 1.5.
  auto pressCell = [&](int r, int c, Qt::MouseButton b) {
    QTest::mouseClick(picker, b, Qt::NoModifier,
                      picker->ToWidget(static_cast<float>(c) - 0.5f, static_cast<float>(r) - 0.5f).toPoint());
  };
  // Looks at the middle 60 percent of a cell in each direction, from 2.2 to 2.8 across for column
  // 3, so the grid lines on its edges aren't counted as part of the X.
  auto darkPixelsInCell = [&](int r, int c) {
    const QImage& img = picker->Image();
    const QPointF a = picker->ToWidget(static_cast<float>(c) - 0.8f, static_cast<float>(r) - 0.8f) -
                      QPointF(picker->contentsRect().topLeft());
    const QPointF b = picker->ToWidget(static_cast<float>(c) - 0.2f, static_cast<float>(r) - 0.2f) -
                      QPointF(picker->contentsRect().topLeft());
    int dark = 0;
    for (int y = qRound(a.y()); y < qRound(b.y()); ++y)
      for (int x = qRound(a.x()); x < qRound(b.x()); ++x) dark += img.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    return dark;
  };
  EXPECT_GT(darkPixelsInCell(2, 3), 0) << "a selected cell shows its X";
  pressCell(2, 3, Qt::LeftButton);
  EXPECT_EQ(state.PatternCells[2][3], kFalse);
  EXPECT_EQ(darkPixelsInCell(2, 3), 0);
  pressCell(2, 3, Qt::RightButton);
  EXPECT_EQ(state.PatternCells[2][3], kTrue);
  EXPECT_GT(darkPixelsInCell(2, 3), 0);
  pressCell(4, 4, Qt::MiddleButton);
  EXPECT_EQ(state.PatternCells[4][4], kFalse);
}

TEST_F(UnitMakerTest, PatternSizeSpinsStayWithinOneToTenAndANewSizeSelectsEveryCell) {
  // Written straight into the state so that one cell is off before the size changes; the loop
  // below would otherwise prove nothing about cells being selected again.
  state.PatternCells[1][1] = kFalse;
  QTest::mouseClick(window->SpinButton2()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(window->PatternHeight()->text(), QStringLiteral("5"));
  EXPECT_EQ(state.PatternRows, 5);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(state.PatternCells[r][c], kTrue) << r << "," << c;
  // Six steps up from 5 would reach 11, so the last click must be held at 10. Likewise four steps
  // down from a width of 4 would reach 0 and must stop at 1.
  for (int i = 0; i < 6; ++i) QTest::mouseClick(window->SpinButton2()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(window->PatternHeight()->text(), QStringLiteral("10"));
  for (int i = 0; i < 4; ++i) QTest::mouseClick(window->SpinButton3()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(window->PatternWidth()->text(), QStringLiteral("1"));
  EXPECT_EQ(state.PatternCols, 1);
}

TEST_F(UnitMakerTest, PatternSizePopupSetsTheLabelThatOpenedItAndTheSameValueKeepsTheSelection) {
  QMenu* seen = nullptr;
  OnNextPopup([&](QWidget* popup) {
    seen = qobject_cast<QMenu*>(popup);
    // Entries run from 1 to 10, so index 6 is "7". The same menu serves both labels, and
    // PatternDataTarget records which of them opened it, so only the width may change.
    if (seen) seen->actions().value(6)->trigger();  // "7"
  });
  QTest::mouseClick(window->PatternWidth(), Qt::RightButton);
  EXPECT_EQ(seen, window->PatternTopMenu());
  EXPECT_EQ(state.PatternDataTarget, "Width");
  EXPECT_EQ(window->PatternWidth()->text(), QStringLiteral("7"));
  EXPECT_EQ(state.PatternCols, 7);
  EXPECT_EQ(window->PatternHeight()->text(), QStringLiteral("4"));
  // Cleared by hand as a marker: a rebuild of the pattern would select the cell again, so its
  // staying off shows that choosing the current height did nothing.
  state.PatternCells[2][2] = kFalse;
  OnNextPopup([&](QWidget* popup) {
    if (auto* m = qobject_cast<QMenu*>(popup)) m->actions().value(3)->trigger();  // "4", as shown
  });
  QTest::mouseClick(window->PatternHeight(), Qt::RightButton);
  EXPECT_EQ(state.PatternDataTarget, "Height");
  EXPECT_EQ(state.PatternCells[2][2], kFalse) << "choosing the value shown keeps the selection";
}

TEST_F(UnitMakerTest, ExitMenuAndTheCloseBoxEndTheProgramAndStoreThePosition) {
  window->ExitMenu()->trigger();
  EXPECT_EQ(programEnds, 1);
  EXPECT_TRUE(PositionStore().Left().has_value());
  // Removes what the first window stored, so the last check can only be met by the second window's
  // own close.
  ClearStoredPosition();
  ElementState second;
  UnitMaker::Services services;
  int ends = 0;
  services.EndProgram = [&ends] { ++ends; };
  UnitMaker other(second, services);
  other.show();
  other.close();
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(PositionStore().Top().has_value());
}

// One stored pair and the corner it should lead to, in twips. An empty optional stands for a key
// that is absent, as distinct from one holding unusable text.
struct PositionCase {
  const char* name;
  std::optional<QString> top, left;
  double wantTop, wantLeft;
};

// GoogleTest finds this by argument lookup, so it has to be in the namespace of the type. Without
// it, a failure would print the parameter as raw bytes.
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class StartPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(StartPositionTest, FollowsTheStoredValuesOrCentres) {
  const PositionCase& c = GetParam();
  const QSizeF screen(9600, 7200);
  // Runs the text through parsing and placement together. The centred corner is half the space
  // left over: (9600 - 7575) / 2 = 1012.5 across and (7200 - 7095) / 2 = 52.5 down. Top is passed
  // before left, but comes back as y.
  const QPointF p = StartPosition(ReadStoredTwips(c.top), ReadStoredTwips(c.left), screen, QSizeF(7575, 7095),
                                  {QRectF(QPointF(0, 0), screen)});
  EXPECT_DOUBLE_EQ(p.y(), c.wantTop);
  EXPECT_DOUBLE_EQ(p.x(), c.wantLeft);
}

// A negative value centres its own axis only, whereas a window lying off every screen is centred
// on both. At 7000 down and 9000 across, the corner is still inside 7200 by 9600, so that position
// is kept. The case names become part of the test names, so they must be unique and use only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartPositionTest,
    ::testing::Values(PositionCase{"Absent", std::nullopt, std::nullopt, 52.5, 1012.5},
                      PositionCase{"TopZeroIsKept", QStringLiteral("0"), QStringLiteral("300"), 0, 300},
                      PositionCase{"NegativeLeftCentresOnlyThatAxis", QStringLiteral("450"), QStringLiteral("-15"),
                                   450, 1012.5},
                      PositionCase{"NotANumberCentres", QStringLiteral("abc"), QStringLiteral("12x"), 52.5, 1012.5},
                      // toFloat reads both, and nan passes every comparison.
                      PositionCase{"NotFiniteCentres", QStringLiteral("nan"), QStringLiteral("inf"), 52.5, 1012.5},
                      PositionCase{"FractionsAreKept", QStringLiteral("10.5"), QStringLiteral("20.25"), 10.5, 20.25},
                      PositionCase{"WhollyOffEveryScreenCentres", QStringLiteral("50000"), QStringLiteral("60000"),
                                   52.5, 1012.5},
                      PositionCase{"PartlyOffTheScreenIsKept", QStringLiteral("7000"), QStringLiteral("9000"), 7000,
                                   9000}),
    [](const auto& info) { return std::string(info.param.name); });

// A proposed corner, the screens present and the corner expected after correction, all in twips.
struct BarsCase {
  const char* name;
  QPointF start;
  QList<QRectF> screens;
  QPointF want;
};

void PrintTo(const BarsCase& c, std::ostream* os) { *os << c.name; }

class KeepBarsOnScreenTest : public ::testing::TestWithParam<BarsCase> {};

// The window of 7575 x 7095 twips; bars 600 twips high and 3000 wide.
TEST_P(KeepBarsOnScreenTest, MovesTheWindowJustEnoughForItsBarsToStartOnAScreen) {
  const BarsCase& c = GetParam();
  // The two last arguments are the height and the width of the bars, the part of the window that
  // must remain reachable.
  const QPointF p = KeepBarsOnScreen(c.start, QSizeF(7575, 7095), c.screens, 600, 3000);
  EXPECT_DOUBLE_EQ(p.x(), c.want.x());
  EXPECT_DOUBLE_EQ(p.y(), c.want.y());
}

// 640 x 480 pixels at 96 dpi, 15 twips to the pixel.
const QRectF kScreen(0, 0, 9600, 7200);
// 640 x 480 pixels at 192 dpi.
const QRectF kSmallScreen(0, 0, 4800, 3600);

// The bars fit while the corner is at most 9600 - 3000 = 6600 across and 7200 - 600 = 6600 down,
// so (9400, 7100) comes back to (6600, 6600) and (5000, 6000) stays. Centring on the small screen
// gives (4800 - 7575) / 2 = -1387.5 and (3600 - 7095) / 2 = -1747.5, which are raised to 0. In the
// last case the window lies over the second screen, so x stays at 10000 and only y is corrected.
INSTANTIATE_TEST_SUITE_P(
    Settings, KeepBarsOnScreenTest,
    ::testing::Values(
        BarsCase{"ShownWholeStays", {1012.5, 52.5}, {kScreen}, {1012.5, 52.5}},
        BarsCase{"PartlyOffWithTheBarsShownStays", {5000, 6000}, {kScreen}, {5000, 6000}},
        BarsCase{"CentredOnASmallScreenMovesToItsCorner", {-1387.5, -1747.5}, {kSmallScreen}, {0, 0}},
        BarsCase{"NearTheFarCornerComesBackJustEnough", {9400, 7100}, {kScreen}, {6600, 6600}},
        BarsCase{"AboveTheTopComesDown", {2000, -300}, {kScreen}, {2000, 0}},
        BarsCase{"TheScreenItMostlyCoversHoldsIt",
                 {10000, -500},
                 {kScreen, QRectF(9600, 0, 9600, 7200)},
                 {10000, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
