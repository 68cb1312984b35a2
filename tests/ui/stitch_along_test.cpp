// The stitch-along window through real clicks and keys: the caption, steps,
// jumps, play and pause, the drawn current stitch, zoom, Escape, and the position
// kept per file and its design.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>

#include "ui/app/unit_maker.h"
#include "model/design/design.h"
#include "render/painter_surface.h"
#include "ui/stitching/stitch_along.h"
#include "render/template_document.h"

namespace vantrel {
namespace {

// A 2 by 2 pattern with all four cells set and two fills in different colours, so the template
// gets a second family that the drawing test can tell apart by its line colour.
Design TwoColours() {
  Design d = StartDesign();
  d.PatternRows = d.PatternCols = 2;
  d.Cells.assign(4, true);
  d.Fills = {{0, 0x0000FF, 12}, {6, 0x00A000, 10}};
  return d;
}

class StitchAlongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.filePath(QStringLiteral("garden.vantrel"));
    t_ = BuildStitchTemplate(TwoColours(), StitchOptions{});
    window_ = std::make_unique<StitchAlongWindow>();
    window_->ShowDesign(TwoColours(), path_);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  QString CaptionFor(int n) const {
    const Stitch& s = t_.Stitches[static_cast<std::size_t>(n - 1)];
    const StitchFamily& family = t_.Families[static_cast<std::size_t>(s.Family)];
    return QStringLiteral("stitch %1 of %2: hole %3 to hole %4, colour %5 %6")
        .arg(CountText(n), CountText(static_cast<long long>(t_.Stitches.size())), CountText(s.From + 1),
             CountText(s.To + 1))
        .arg(family.ColorIndex + 1)
        .arg(NamedColourText(family.LineColor));
  }
  QTemporaryDir dir_;
  QString path_;
  StitchTemplate t_;
  std::unique_ptr<StitchAlongWindow> window_;
};

TEST_F(StitchAlongTest, StepsJumpsAndSaysWhereTheNeedleGoes) {
  // The expected captions come from t_, so they mean something only if the window built the same
  // number of stitches.
  ASSERT_EQ(window_->StitchCount(), static_cast<int>(t_.Stitches.size()));
  EXPECT_EQ(window_->Position(), 0);
  EXPECT_FALSE(window_->BackButton()->isEnabled());
  QTest::mouseClick(window_->ForwardButton(), Qt::LeftButton);
  EXPECT_EQ(window_->Caption()->text(), CaptionFor(1));
  QTest::keyClick(window_.get(), Qt::Key_Right);
  QTest::keyClick(window_.get(), Qt::Key_Right);
  EXPECT_EQ(window_->Caption()->text(), CaptionFor(3));
  QTest::mouseClick(window_->BackButton(), Qt::LeftButton);
  EXPECT_EQ(window_->Position(), 2);

  window_->JumpBox()->setValue(60);
  QTest::mouseClick(window_->JumpButton(), Qt::LeftButton);
  // Reads Stitches[59], so the design must yield at least 60 stitches.
  EXPECT_EQ(window_->Caption()->text(), CaptionFor(60));
  // Past the end the jump stops at the last stitch.
  window_->JumpBox()->setValue(100000);
  QTest::mouseClick(window_->JumpButton(), Qt::LeftButton);
  EXPECT_EQ(window_->Position(), window_->StitchCount());
  EXPECT_FALSE(window_->ForwardButton()->isEnabled());
}

// The caption names the stitch's colour beside its code, reached by a click and by
// a typed jump, and its one line holds the whole text without taking room from the
// card.
TEST_F(StitchAlongTest, TheCaptionNamesTheColourAndKeepsTheCardsRoom) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const std::map<Color, QString> names{{0x0000FF, QStringLiteral("#FF0000 (red)")},
                                       {0x00A000, QStringLiteral("#00A000 (green)")}};
  QLabel* caption = window_->Caption();
  const int cardHeight = window_->Canvas()->height();
  auto wholeOnItsLine = [&] {
    const QRect room = caption->contentsRect();
    return QFontMetrics(caption->font())
               .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::AlignCenter | Qt::TextWordWrap, caption->text())
               .height() <= room.height();
  };
  QTest::mouseClick(window_->ForwardButton(), Qt::LeftButton);
  const StitchFamily& first = t_.Families[static_cast<std::size_t>(t_.Stitches[0].Family)];
  EXPECT_TRUE(caption->text().endsWith(QStringLiteral("colour %1 %2").arg(first.ColorIndex + 1).arg(names.at(first.LineColor))))
      << caption->text().toStdString();
  EXPECT_TRUE(wholeOnItsLine());

  const StitchFamily& other = t_.Families.back();
  ASSERT_NE(other.LineColor, first.LineColor);
  QLineEdit* typed = window_->JumpBox()->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  QTest::mouseClick(typed, Qt::LeftButton);
  typed->selectAll();
  QTest::keyClicks(typed, QString::number(other.FirstStitch + 1));
  QTest::keyClick(typed, Qt::Key_Return);
  ASSERT_EQ(window_->Position(), other.FirstStitch + 1);
  EXPECT_TRUE(caption->text().endsWith(QStringLiteral("colour %1 %2").arg(other.ColorIndex + 1).arg(names.at(other.LineColor))))
      << caption->text().toStdString();
  QApplication::processEvents();
  EXPECT_TRUE(wholeOnItsLine());
  EXPECT_EQ(window_->Canvas()->height(), cardHeight);

  // The longest captions there are, of the largest pattern, smaller on the same line.
  const QFont large = caption->font();
  window_->ShowDesign(LargestDesign(), dir_.filePath(QStringLiteral("largest.vantrel")));
  window_->GoTo(window_->StitchCount() - 1);
  QApplication::processEvents();
  EXPECT_GT(caption->text().size(), 75) << caption->text().toStdString();
  EXPECT_TRUE(wholeOnItsLine()) << caption->text().toStdString();
  EXPECT_LT(caption->font().pointSize(), large.pointSize());
  EXPECT_EQ(window_->Canvas()->height(), cardHeight);
}

TEST_F(StitchAlongTest, DrawsTheCurrentStitchInItsColour) {
  // A green stitch of the second family, drawn thick over the card.
  const int n = t_.Families[1].FirstStitch + 3;
  // At position n the current stitch is Stitches[n - 1], the one measured below.
  window_->GoTo(n);
  auto* canvas = window_->findChild<StitchCanvas*>();
  ASSERT_NE(canvas, nullptr);
  QApplication::processEvents();
  const QImage shot = canvas->grab().toImage();
  const Stitch& s = t_.Stitches[static_cast<std::size_t>(n - 1)];
  // Where the middle of the stitch lies on the canvas: the card fills it with a 16 px margin.
  const double scale = std::min((canvas->width() - 32.0) / t_.WidthMm, (canvas->height() - 32.0) / t_.HeightMm);
  // The smaller ratio fits the whole card and the spare room is split evenly. A 432 by 332 canvas
  // with a 100 by 100 mm card gives scale min(4, 3) = 3 and origin (66, 16).
  const QPointF origin((canvas->width() - t_.WidthMm * scale) / 2, (canvas->height() - t_.HeightMm * scale) / 2);
  const MmPoint& a = t_.Holes[static_cast<std::size_t>(s.From)];
  const MmPoint& b = t_.Holes[static_cast<std::size_t>(s.To)];
  const QPointF mid = origin + QPointF((a.X + b.X) / 2, (a.Y + b.Y) / 2) * scale;
  // The grabbed image is in device pixels: at a ratio of 2, the point (50, 40) is read at (100,
  // 80).
  const QColor seen = shot.pixelColor((mid * shot.devicePixelRatio()).toPoint());
  EXPECT_EQ(seen, ToQColor(t_.Families[1].LineColor)) << seen.name().toStdString();
}

// Keys go where the focus is, as a person's keys do: whatever was clicked last, the
// arrows step and Space plays, and the slider keeps its speed.
TEST_F(StitchAlongTest, KeysStepWhereverTheLastClickLeftTheFocus) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  const auto press = [](Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
  };
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 2);
  QTest::mouseClick(window_->ForwardButton(), Qt::LeftButton);
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 4);
  QTest::mouseClick(window_->BackButton(), Qt::LeftButton);
  press(Qt::Key_Left);
  EXPECT_EQ(window_->Position(), 2);
  const int speed = window_->SpeedSlider()->value();
  QTest::mouseClick(window_->SpeedSlider(), Qt::LeftButton, {}, QPoint(2, window_->SpeedSlider()->height() / 2));
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 3);
  press(Qt::Key_End);
  EXPECT_EQ(window_->Position(), window_->StitchCount());
  press(Qt::Key_Home);
  EXPECT_EQ(window_->Position(), 0);

  // A number typed in "Stitch:" and Return, or Go to, or Forward after typing:
  // the arrows and End step on from there, and do not move the box's cursor.
  QLineEdit* typed = window_->JumpBox()->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  const auto type = [&](const char* number) {
    QTest::mouseClick(typed, Qt::LeftButton);
    ASSERT_TRUE(window_->JumpBox()->hasFocus());
    typed->selectAll();
    QTest::keyClicks(typed, QString::fromLatin1(number));
  };
  type("40");
  press(Qt::Key_Return);
  EXPECT_EQ(window_->Position(), 40);
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 41);
  press(Qt::Key_Left);
  press(Qt::Key_Left);
  EXPECT_EQ(window_->Position(), 39);
  type("17");
  QTest::mouseClick(window_->JumpButton(), Qt::LeftButton);
  EXPECT_EQ(window_->Position(), 17);
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 18);
  type("5");
  QTest::mouseClick(window_->ForwardButton(), Qt::LeftButton);
  press(Qt::Key_Right);
  EXPECT_EQ(window_->Position(), 20);
  press(Qt::Key_End);
  EXPECT_EQ(window_->Position(), window_->StitchCount());
  press(Qt::Key_Home);
  window_->SpeedSlider()->setValue(speed);
  QTest::mouseClick(window_->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(window_->Playing());
  press(Qt::Key_Space);
  EXPECT_FALSE(window_->Playing());
}

TEST_F(StitchAlongTest, EscapeClosesTheWindowWhereverTheFocusIs) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  window_->GoTo(9);
  QTest::mouseClick(window_->JumpBox()->findChild<QLineEdit*>(), Qt::LeftButton);
  ASSERT_TRUE(window_->JumpBox()->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(window_->isVisible());
  // Closing keeps the place, as the close button does.
  StitchAlongWindow again;
  again.ShowDesign(TwoColours(), path_);
  EXPECT_EQ(again.Position(), 9);
}

// Zoomed in, the view keeps the current stitch, both its holes, on the canvas
// wherever on the card it lies, and numbers the holes round it in boxes of their
// own that cover neither the stitch nor one another.
TEST_F(StitchAlongTest, ZoomFollowsTheCurrentStitchAndNumbersItsHoles) {
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  StitchCanvas* canvas = window_->Canvas();
  const auto spanOf = [&](const Stitch& s) { return QLineF(canvas->At(s.From), canvas->At(s.To)).length(); };
  int shortest = 0;
  int longest = 0;
  for (std::size_t i = 0; i < t_.Stitches.size(); ++i) {
    if (t_.Stitches[i].FrontMm < t_.Stitches[static_cast<std::size_t>(shortest)].FrontMm) shortest = static_cast<int>(i);
    if (t_.Stitches[i].FrontMm > t_.Stitches[static_cast<std::size_t>(longest)].FrontMm) longest = static_cast<int>(i);
  }
  const int stitches[] = {shortest + 1, window_->StitchCount() / 2, longest + 1};
  std::map<int, double> wholeSpan;
  for (int n : stitches) {
    window_->GoTo(n);
    wholeSpan[n] = spanOf(t_.Stitches[static_cast<std::size_t>(n - 1)]);
  }
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
  EXPECT_EQ(canvas->Zoom(), 8.0);
  EXPECT_EQ(window_->ZoomBox()->currentText(), QStringLiteral("8 x"));

  const QRectF view = canvas->rect();
  for (int n : stitches) {
    window_->GoTo(n);
    QApplication::processEvents();
    const Stitch& s = t_.Stitches[static_cast<std::size_t>(n - 1)];
    EXPECT_TRUE(view.contains(canvas->At(s.From))) << "stitch " << n;
    EXPECT_TRUE(view.contains(canvas->At(s.To))) << "stitch " << n;
    // Shown closer by a halving of the zoom chosen: a short stitch close up, the
    // longest drawn back until both its holes are in view.
    const double closer = spanOf(s) / wholeSpan[n];
    EXPECT_TRUE(std::abs(closer - 1) < 1e-6 || std::abs(closer - 2) < 1e-6 || std::abs(closer - 4) < 1e-6 ||
                std::abs(closer - 8) < 1e-6)
        << closer;
    if (n == shortest + 1) { EXPECT_GE(closer, 4.0 - 1e-6) << "stitch " << n; }
    if (n == longest + 1) { EXPECT_LT(closer, 8.0) << "stitch " << n; }
    const QImage shot = canvas->grab().toImage();
    const QPointF mid = (canvas->At(s.From) + canvas->At(s.To)) / 2;
    EXPECT_EQ(shot.pixelColor((mid * shot.devicePixelRatio()).toPoint()),
              ToQColor(t_.Families[static_cast<std::size_t>(s.Family)].LineColor))
        << "stitch " << n;

    const std::vector<StitchCanvas::HoleLabel> labels = canvas->NearLabels();
    ASSERT_GE(labels.size(), 2u) << "stitch " << n;
    EXPECT_EQ(labels[0].Hole, s.From);
    EXPECT_EQ(labels[1].Hole, s.To);
    if (n == shortest + 1) { EXPECT_GT(labels.size(), 2u) << "zoomed in, the neighbours are numbered too"; }
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_TRUE(view.contains(labels[i].Box));
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_FALSE(labels[i].Box.intersects(labels[j].Box)) << labels[i].Hole + 1 << " on " << labels[j].Hole + 1;
      // Something dark is written in each box.
      bool ink = false;
      const QRect box = QRectF(labels[i].Box.topLeft() * shot.devicePixelRatio(),
                               labels[i].Box.size() * shot.devicePixelRatio())
                            .toAlignedRect()
                            .intersected(shot.rect());
      for (int y = box.top(); y <= box.bottom() && !ink; ++y)
        for (int x = box.left(); x <= box.right() && !ink; ++x) ink = shot.pixelColor(x, y).lightness() < 80;
      EXPECT_TRUE(ink) << "no number drawn for hole " << labels[i].Hole + 1;
    }
  }
  // Back to the whole card.
  for (int i = 0; i < 8; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Minus);
  EXPECT_EQ(canvas->Zoom(), 1.0);
  const int n = shortest + 1;
  window_->GoTo(n);
  EXPECT_NEAR(spanOf(t_.Stitches[static_cast<std::size_t>(n - 1)]), wholeSpan[n], 1e-6);
}

TEST_F(StitchAlongTest, PlaysAndPauses) {
  window_->SpeedSlider()->setValue(20);
  QTest::mouseClick(window_->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(window_->Playing());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->Position() >= 3; }, 5000));
  QTest::keyClick(window_.get(), Qt::Key_Space);
  EXPECT_FALSE(window_->Playing());
  const int paused = window_->Position();
  // A timer of the player's own interval comes round four times: a player still
  // running, started before it, would have stepped on by then at any machine speed.
  int rounds = 0;
  QTimer steps;
  steps.setTimerType(Qt::PreciseTimer);
  steps.setInterval(1000 / window_->SpeedSlider()->value());
  QObject::connect(&steps, &QTimer::timeout, [&rounds] { ++rounds; });
  steps.start();
  ASSERT_TRUE(QTest::qWaitFor([&rounds] { return rounds >= 4; }, 10000));
  EXPECT_EQ(window_->Position(), paused);
}

TEST_F(StitchAlongTest, RemembersThePositionPerDesignFileAndItsContent) {
  window_->GoTo(37);
  window_->close();
  window_ = std::make_unique<StitchAlongWindow>();
  window_->ShowDesign(TwoColours(), path_);
  EXPECT_EQ(window_->Position(), 37);
  window_->ShowDesign(TwoColours(), dir_.filePath(QStringLiteral("other.vantrel")));
  EXPECT_EQ(window_->Position(), 0);
  // The file changed under the same name: its old place may lie past its end.
  Design changed = TwoColours();
  changed.Fills.pop_back();
  window_->ShowDesign(changed, path_);
  EXPECT_EQ(window_->Position(), 0);
  window_->GoTo(5);
  window_->ShowDesign(TwoColours(), path_);
  EXPECT_EQ(window_->Position(), 0) << "the place belongs to the changed design now";
  // An untitled design keeps its place only while the window lives.
  window_->ShowDesign(TwoColours(), QString());
  window_->GoTo(12);
  window_->ShowDesign(TwoColours(), QString());
  EXPECT_EQ(window_->Position(), 12);
  StitchAlongWindow fresh;
  fresh.ShowDesign(TwoColours(), QString());
  EXPECT_EQ(fresh.Position(), 0);
}

TEST(StitchAlongMenuTest, ViewStitchAlongOpensTheWindow) {
  ElementState state;
  UnitMaker window(state, UnitMaker::Services{});
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(window.StitchAlongMenu()->isEnabled());
  window.StitchAlongMenu()->trigger();
  // The window is found as a child of the UnitMaker, which therefore owns it; the test only closes
  // it.
  auto* along = window.findChild<StitchAlongWindow*>();
  ASSERT_NE(along, nullptr);
  EXPECT_TRUE(along->isVisible());
  // The menu entry is enabled even for a default state, and the caption then explains the empty
  // window.
  EXPECT_TRUE(along->Caption()->text().contains(QStringLiteral("nothing to stitch")));
  along->close();
}

}  // namespace
}  // namespace vantrel
