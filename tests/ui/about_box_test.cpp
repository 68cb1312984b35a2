// The About box: its texts, fixed size, twip layout, centring and keys; CenterForm's arithmetic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <vector>

#include "ui/app/about_box.h"
#include "ui/app/center_form.h"
#include "ui/app/help_topics.h"
#include "ui/app/help_viewer.h"
#include "posted_work.h"

namespace vantrel {
namespace {

// ---- CenterForm's rule in twips ----------------------------------------------------

struct OffsetCase {
  // Becomes the test's suffix through the lambda in the instantiation, so it must be unique in the
  // list and hold no spaces or punctuation.
  const char* Name;
  // Twips along one axis, as a double so that a case can hand in a difference ending in a half.
  double Screen;
  double Window;
  int Offset;
};

class CenterOffset : public ::testing::TestWithParam<OffsetCase> {};

// Two roundings in turn: the difference goes to a whole number with ties to even, then its half
// loses the fraction toward zero. For 0 and 7 the difference is -7 and its half -3.5, giving -3,
// where rounding down would give -4.
TEST_P(CenterOffset, RoundsHalvesToEvenThenHalvesTowardZero) {
  EXPECT_EQ(CenterOffsetTwips(GetParam().Screen, GetParam().Window), GetParam().Offset);
}

INSTANTIATE_TEST_SUITE_P(
    Twips, CenterOffset,
    ::testing::Values(OffsetCase{"AboutBoxOn800Pixels", 12000, 4995, 3502},  // 7005 -> 3502, the half dropped
                      OffsetCase{"MainWindowOn9600", 9600, 7575, 1012},
                      OffsetCase{"EvenDifference", 9000, 2955, 3022},
                      OffsetCase{"HalfRoundsDownToEven", 100.5, 0, 50},  // 100.5 -> 100
                      OffsetCase{"HalfRoundsUpToEven", 101.5, 0, 51},    // 101.5 -> 102
                      OffsetCase{"BelowHalfRoundsDown", 101.4, 0, 50},
                      OffsetCase{"WindowWiderOddTruncatesTowardZero", 0, 7, -3},
                      OffsetCase{"WindowWiderHalfToEven", 0, 7.5, -4},  // -7.5 -> -8
                      OffsetCase{"SameSize", 4995, 4995, 0}),
    [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.Name); });

// An inch is 1440 twips, so 4995 twips at 96 dpi are 4995 * 96 / 1440 = 333 pixels. The results
// toward pixels are whole, those toward twips stay doubles.
TEST(CenterForm, TwipsAndPixelsAtCommonDpi) {
  EXPECT_EQ(TwipsToPixels(4995, 96), 333);
  EXPECT_EQ(TwipsToPixels(3502, 96), 233);  // 233.47
  EXPECT_EQ(TwipsToPixels(3510, 96), 234);  // 234.0
  EXPECT_EQ(TwipsToPixels(4995, 120), 416);  // 416.25
  EXPECT_DOUBLE_EQ(PixelsToTwips(800, 96), 12000);
  EXPECT_DOUBLE_EQ(PixelsToTwips(800, 120), 9600);
}

// ---- the About box -------------------------------------------------------------------

class AboutBoxTest : public ::testing::Test {
 protected:
  // Runs before the suite's first test, so the substitutes are known before a box resolves its
  // fonts. The suites derived from this fixture run it again, which adds nothing new to Qt's
  // table.
  static void SetUpTestSuite() {
    // As at start-up: the dialog's fonts resolve to their metric twin.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }
  // The main window is shown first because the dpi helpers read its screen and each box takes it
  // as parent.
  void SetUp() override {
    main_.setWindowTitle(QStringLiteral("main"));
    // 505 pixels are 7575 twips at 96 dpi, the window width in the MainWindowOn9600 case.
    main_.setGeometry(40, 30, 505, 473);
    main_.show();
  }
  double DpiX() const { return main_.screen()->logicalDotsPerInchX(); }
  double DpiY() const { return main_.screen()->logicalDotsPerInchY(); }
  // Converts each of the four values by itself, so the right edge is the rounded left plus the
  // rounded width, not the rounded sum. Expected geometry thus follows the dpi of the screen the
  // tests run on.
  QRect Twips(int left, int top, int width, int height) const {
    return {TwipsToPixels(left, DpiX()), TwipsToPixels(top, DpiY()), TwipsToPixels(width, DpiX()),
            TwipsToPixels(height, DpiY())};
  }

  // Parent of the boxes that tests keep on the stack. Such a box is destroyed at the end of the
  // test body, before this member, and so leaves the parent's child list in time; the other order
  // would delete it twice.
  QWidget main_;
  std::vector<int> requests_;
  // Stands in for the help call and notes the topic codes. It captures this fixture, which is
  // built anew for each test, so requests_ starts empty.
  std::function<void(int)> record_ = [this](int code) { requests_.push_back(code); };
};

TEST_F(AboutBoxTest, ShowsNameVersionAndContactLines) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About Vantrel"));
  EXPECT_EQ(box.Label1()->text(), QStringLiteral("Vantrel"));
  EXPECT_EQ(box.VersionLabel()->text(), QStringLiteral("Version 2.0"));
  EXPECT_EQ(box.Command2()->text(), QStringLiteral("About the Author"));
  EXPECT_EQ(box.Command1()->text(), QStringLiteral("&OK"));
  EXPECT_TRUE(box.Command1()->isDefault());
  EXPECT_EQ(box.Label4()->text().split(QLatin1Char('\n')), FormAbout::ContactLines());
  EXPECT_TRUE(box.Label4()->text().contains(QStringLiteral("Report problems through the project's issue tracker.")));
  ASSERT_FALSE(box.Image1()->pixmap().isNull()) << "the program icon did not load";
  // Measured in logical pixels, so a 64 x 64 pixmap with a device pixel ratio of 2 passes as well.
  EXPECT_EQ(box.Image1()->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
}

TEST_F(AboutBoxTest, IsAFixedDialogWithoutMinimiseOrMaximise) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  const Qt::WindowFlags flags = box.windowFlags();
  // Compares the whole masked type, since Qt::Dialog shares its Window bit with other window types
  // and a test for single bits would accept more than a dialog.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(box.parentWidget(), &main_) << "a dialog with a parent gets no task-bar entry";
  // Equal limits are what stop the user from resizing the box; the flag above is a hint to the
  // platform.
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  EXPECT_EQ(box.width(), TwipsToPixels(4995, DpiX()));
  // As tall as needed down to the OK button, with a margin below it.
  EXPECT_GT(box.height(), box.Command1()->geometry().bottom());
  EXPECT_GE(box.height(), box.Label4()->geometry().bottom());
  // A font keeps the family it was asked for even when a substitute draws it, so the original name
  // is expected here despite the substitution.
  EXPECT_EQ(box.font().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_DOUBLE_EQ(box.font().pointSizeF(), 8.25);
  EXPECT_TRUE(box.font().bold());
  EXPECT_DOUBLE_EQ(box.Label1()->font().pointSizeF(), 18.0);
}

TEST_F(AboutBoxTest, ControlsStandAtTheirTwipPositions) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  EXPECT_EQ(box.Image1()->geometry(), Twips(240, 120, 480, 480));
  // Position alone is compared, as no width or height in twips is laid down here for the name; the
  // zeros are fillers for the helper.
  EXPECT_EQ(box.Label1()->pos(), Twips(960, 180, 0, 0).topLeft());
  EXPECT_EQ(box.VersionLabel()->geometry(), Twips(960, 600, 3915, 195));
  EXPECT_EQ(box.Command2()->geometry(), Twips(3060, 1620, 1695, 375));
  EXPECT_EQ(box.Label4()->geometry(), Twips(960, 1980, 2775, 975));
  EXPECT_EQ(box.Command1()->geometry(), Twips(3720, 2340, 1035, 375));
  // Literal pixels check the layout without going through TwipsToPixels. At 96 dpi a pixel is 15
  // twips: 3720 / 15 = 248 and 2340 / 15 = 156. The height of 197 is the lower edge of Label4,
  // (1980 + 975) / 15.
  if (DpiX() == 96 && DpiY() == 96) {
    EXPECT_EQ(box.Command1()->geometry(), QRect(248, 156, 69, 25));
    EXPECT_EQ(box.size(), QSize(333, 197));
  }
}

TEST_F(AboutBoxTest, TextsFitTheirLabels) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  const QLabel* contact = box.Label4();
  // Asks how tall the text becomes when wrapped at the label's real width, so a longer contact
  // line or a wider font shows up here.
  EXPECT_LE(contact->heightForWidth(contact->width()), contact->height()) << "contact lines are cut off";
  EXPECT_LE(box.VersionLabel()->sizeHint().width(), box.VersionLabel()->width());
  EXPECT_LE(box.Label1()->geometry().right(), box.width());
  // A button's size hint includes the style's padding around the text, hence the 8 pixels of
  // slack.
  EXPECT_LE(box.Command2()->sizeHint().width(), box.Command2()->width() + 8);
}

// Adds the parameter through WithParamInterface because the base fixture already derives from
// Test.
class AboutBoxPlacement : public AboutBoxTest, public ::testing::WithParamInterface<QPoint> {};

TEST_P(AboutBoxPlacement, IsCentredOnTheScreenWhereverTheMainWindowIs) {
  main_.move(GetParam());
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  box.show();
  // The frame geometry takes in the window manager's decoration, which is not dependable until the
  // window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  const QRect screen = main_.screen()->geometry();
  const QRect frame = box.frameGeometry();
  // One pixel of slack covers the dropped halves, both in the twip arithmetic and in QRect's
  // whole-number centre.
  EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 1);
  EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 1);
  box.close();
}

// The last point has negative coordinates, so the main window's position may lie outside the
// screen while the box must still be centred.
INSTANTIATE_TEST_SUITE_P(MainWindowAt, AboutBoxPlacement,
                         ::testing::Values(QPoint(0, 0), QPoint(40, 30), QPoint(520, 380), QPoint(-200, -150)));

struct CloseKey {
  const char* Name;
  Qt::Key Key;
};

class AboutBoxKeys : public AboutBoxTest, public ::testing::WithParamInterface<CloseKey> {};

TEST_P(AboutBoxKeys, CloseTheBox) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  // Keys go to the focused widget as they would from a keyboard. There is none until the box is
  // active, hence the wait before it.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_EQ(focus, box.Command1());
  QTest::keyClick(focus, GetParam().Key);
  EXPECT_FALSE(box.isVisible());
  EXPECT_TRUE(requests_.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKeys,
                         ::testing::Values(CloseKey{"Escape", Qt::Key_Escape}, CloseKey{"Enter", Qt::Key_Return},
                                           CloseKey{"KeypadEnter", Qt::Key_Enter}),
                         [](const ::testing::TestParamInfo<CloseKey>& info) { return std::string(info.param.Name); });

// The main window handing the focus back to the box is checked under a real window
// manager (e2e); here, that the box never takes the focus from a window it does not block.
TEST_F(AboutBoxTest, LeavesTheFocusToAWindowItDoesNotBlock) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  // The focus passes to the blocked main window on the way, as when the box closes.
  main_.activateWindow();
  // Closing hides the box without destroying it; the same object is shown again below, now beside
  // a window it does not block.
  box.close();
  QWidget viewer;  // as the help viewer, a window of its own
  viewer.setGeometry(600, 30, 200, 150);
  viewer.show();
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  ASSERT_TRUE(FinishPostedWork());  // what the box queued on the focus change has run
  // Focus is compared between native window handles, so it is the viewer's window that counts, not
  // a widget inside it.
  EXPECT_EQ(QGuiApplication::focusWindow(), viewer.windowHandle());
  box.close();
}

TEST_F(AboutBoxTest, AboutTheAuthorAsksForTopic350AndKeepsTheBoxOpen) {
  FormAbout box(QStringLiteral("2.0"), record_, &main_);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(box.Command2(), Qt::LeftButton);
  // Comparing the whole list also proves that one click sends one request.
  EXPECT_EQ(requests_, std::vector<int>{350});
  EXPECT_TRUE(box.isVisible());
  QTest::mouseClick(box.Command1(), Qt::LeftButton);
  EXPECT_FALSE(box.isVisible());
  EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(AboutBoxTest, ModalShowingOpensTheAuthorTopicInTheViewerAndIsMadeAfresh) {
  HelpSystem help(&main_);
  help.SetHelpFilePath(QStringLiteral(VANTREL_SOURCE_DIR "/data/vantrel.hlp"));
  std::vector<QString> versions;
  int round = 0;
  // Runs inside the modal loop: press the author button, check, then OK.
  std::function<void()> drive = [&] {
    // Null until the dialog's modal loop is up; the function then queues itself again after 10 ms
    // rather than failing.
    auto* box = qobject_cast<FormAbout*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      QTimer::singleShot(10, drive);
      return;
    }
    versions.push_back(box->VersionLabel()->text());
    EXPECT_FALSE(box->testAttribute(Qt::WA_DeleteOnClose) && round > 0);
    QTest::mouseClick(box->Command2(), Qt::LeftButton);
    ASSERT_NE(help.Viewer(), nullptr);
    EXPECT_TRUE(help.Viewer()->isVisible());
    EXPECT_EQ(help.Viewer()->CurrentTopic(), help::kAboutTheAuthorTopic);
    EXPECT_TRUE(box->isVisible()) << "the box stays while the viewer opens";
    QTest::mouseClick(box->Command1(), Qt::LeftButton);
  };
  // Must be queued before the call below, which blocks until the box closes; the timer fires from
  // the box's own event loop. The shot fires once, so the second showing needs another.
  QTimer::singleShot(0, drive);
  ShowAboutBox(&main_, QStringLiteral("2.0"), help);
  round = 1;
  QTimer::singleShot(0, drive);
  ShowAboutBox(&main_, QStringLiteral("2.0.1"), help);
  // Two entries in this order show that the checks ran in both rounds and that the second box took
  // the new version text.
  EXPECT_EQ(versions, (std::vector<QString>{QStringLiteral("Version 2.0"), QStringLiteral("Version 2.0.1")}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(main_.findChildren<FormAbout*>().isEmpty()) << "the box is gone once closed";
  help.ShowHelp(help::kCloseViewer);
}

}  // namespace
}  // namespace vantrel
