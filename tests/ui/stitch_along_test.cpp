// The stitch-along window through real clicks and keys: the caption, steps,
// jumps, play and pause, the drawn current stitch, and the position kept per file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "ui/app/unit_maker.h"
#include "model/design/design.h"
#include "render/painter_surface.h"
#include "ui/stitching/stitch_along.h"
#include "render/template_document.h"

namespace vantrel {
namespace {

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
    return QStringLiteral("stitch %1 of %2: hole %3 to hole %4, colour %5")
        .arg(CountText(n), CountText(static_cast<long long>(t_.Stitches.size())), CountText(s.From + 1),
             CountText(s.To + 1))
        .arg(t_.Families[static_cast<std::size_t>(s.Family)].ColorIndex + 1);
  }
  QTemporaryDir dir_;
  QString path_;
  StitchTemplate t_;
  std::unique_ptr<StitchAlongWindow> window_;
};

TEST_F(StitchAlongTest, StepsJumpsAndSaysWhereTheNeedleGoes) {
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
  EXPECT_EQ(window_->Caption()->text(), CaptionFor(60));
  // Past the end the jump stops at the last stitch.
  window_->JumpBox()->setValue(100000);
  QTest::mouseClick(window_->JumpButton(), Qt::LeftButton);
  EXPECT_EQ(window_->Position(), window_->StitchCount());
  EXPECT_FALSE(window_->ForwardButton()->isEnabled());
}

TEST_F(StitchAlongTest, DrawsTheCurrentStitchInItsColour) {
  // A green stitch of the second family, drawn thick over the card.
  const int n = t_.Families[1].FirstStitch + 3;
  window_->GoTo(n);
  auto* canvas = window_->findChild<StitchCanvas*>();
  ASSERT_NE(canvas, nullptr);
  QApplication::processEvents();
  const QImage shot = canvas->grab().toImage();
  const Stitch& s = t_.Stitches[static_cast<std::size_t>(n - 1)];
  // Where the middle of the stitch lies on the canvas: the card fills it with a 16 px margin.
  const double scale = std::min((canvas->width() - 32.0) / t_.WidthMm, (canvas->height() - 32.0) / t_.HeightMm);
  const QPointF origin((canvas->width() - t_.WidthMm * scale) / 2, (canvas->height() - t_.HeightMm * scale) / 2);
  const MmPoint& a = t_.Holes[static_cast<std::size_t>(s.From)];
  const MmPoint& b = t_.Holes[static_cast<std::size_t>(s.To)];
  const QPointF mid = origin + QPointF((a.X + b.X) / 2, (a.Y + b.Y) / 2) * scale;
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
  window_->SpeedSlider()->setValue(speed);
  QTest::mouseClick(window_->PlayButton(), Qt::LeftButton);
  EXPECT_TRUE(window_->Playing());
  press(Qt::Key_Space);
  EXPECT_FALSE(window_->Playing());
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

TEST_F(StitchAlongTest, RemembersThePositionPerDesignFile) {
  window_->GoTo(37);
  window_->close();
  window_ = std::make_unique<StitchAlongWindow>();
  window_->ShowDesign(TwoColours(), path_);
  EXPECT_EQ(window_->Position(), 37);
  window_->ShowDesign(TwoColours(), dir_.filePath(QStringLiteral("other.vantrel")));
  EXPECT_EQ(window_->Position(), 0);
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
  auto* along = window.findChild<StitchAlongWindow*>();
  ASSERT_NE(along, nullptr);
  EXPECT_TRUE(along->isVisible());
  EXPECT_TRUE(along->Caption()->text().contains(QStringLiteral("nothing to stitch")));
  along->close();
}

}  // namespace
}  // namespace vantrel
