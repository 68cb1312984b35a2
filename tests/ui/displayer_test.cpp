// The full-screen display driven through real Qt events on the offscreen platform.
#include "ui/pattern/displayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <memory>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "render/painter_surface.h"
#include "ui/pattern/display_surface.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"
#include "posted_work.h"

namespace vantrel {
namespace {

// Drives a full-screen pattern window through showings, keys, clicks and activations, and compares
// its pictures with what the model draws from the same state. The display works on `state` itself
// and asks for `stretch` through a callback, so a test changes these members and then has a new
// drawing made. ShowAndWait runs the event loop until the count of finished drawings rises, after
// which Picture() can be inspected. ModelLines gets the expected lines from a recording surface of
// the same size, while ColourNear and PixelsNotOf read the pixels. A parameterised suite derived
// from the fixture changes the state between showing and activation.
class DisplayerTest : public ::testing::Test {
 protected:
  // The state is built before the display is created on it. A failed ASSERT in SetUp makes the
  // test framework skip the test body, so no test runs with a null `displayer`.
  void SetUp() override {
    owner = std::make_unique<QWidget>();
    owner->resize(200, 200);
    owner->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
    Build(0);
    // The lambda reads the member when it is called, so a test can flip `stretch` after this point
    // and the next drawing sees the new value.
    displayer = new Displayer(state, [this] { return stretch; }, owner.get());
  }
  void TearDown() override { owner.reset(); }

  // Lays the element out on a throwaway recording surface, then selects the whole grid. Rows and
  // columns count from 1, so index 0 of PatternCells is not touched here.
  void Build(int type) {
    state.ElementType = static_cast<std::int16_t>(type);
    RecordingSurface designArea(267, 267);
    RebuildElement(state, designArea, 12);
    for (int r = 1; r <= state.PatternRows; ++r)
      for (int c = 1; c <= state.PatternCols; ++c) state.PatternCells[r][c] = kTrue;
  }
  // Colours hold blue in the high byte and red in the low one: 0x0000FF is red, 0xFF0000 blue.
  // LineColor has to be set first, because RecordFill is given no colour of its own.
  void Fill(int area, Color color, int lines) {
    state.LineColor = color;
    RecordFill(state, static_cast<std::int16_t>(area), static_cast<std::int16_t>(lines));
  }
  // The count is taken before the showing, so that an earlier drawing cannot satisfy the wait. A
  // timeout fails the test but returns from this helper alone; the caller's next lines still run.
  void ShowAndWait() {
    const int before = displayer->DrawingsDone();
    displayer->ShowPattern();
    ASSERT_TRUE(QTest::qWaitFor([&] { return displayer->DrawingsDone() > before; }, 5000));
  }
  /** The lines the model puts on a screen of the display's size, in device pixels. */
  std::vector<RecordingSurface::Op> ModelLines() {
    const QImage& img = displayer->Picture();
    const double dpi = displayer->logicalDpiX();
    // Logical dpi times the pixel ratio gives the density of the image's own pixels: 96 dpi at
    // ratio 2 makes 192.
    RecordingSurface screen(img.width(), img.height(), dpi * img.devicePixelRatio());
    // Drawing writes to the state it is given, so the model draws from a copy and the display's
    // state stays as it was.
    ElementState copy = state;
    DrawPattern(copy, screen, stretch, ColorMode::Recorded);
    return screen.Lines();
  }
  // An inch has 1440 twips. At 96 dpi and ratio 1, 960 pixels are 10 inches, or 14400 twips.
  double PixelsToTwipsX(double px) {
    return px / displayer->Picture().devicePixelRatio() * 1440.0 / displayer->logicalDpiX();
  }
  /** Whether the picture has a pixel of `c` (or close to it) within a pixel of (x, y). */
  bool ColourNear(double x, double y, QColor c) {
    // Looks at a block of 3 by 3 pixels, since smoothing and rounding can shift or pale a thin
    // line. The three channel differences are summed: against pure red, (255, 90, 90) differs by
    // 180 and matches, while (255, 128, 128) differs by 256 and does not. Positions outside the
    // image are skipped.
    const QImage& img = displayer->Picture();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
        if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
        const QColor p = img.pixelColor(px, py);
        if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 200)
          return true;
      }
    return false;
  }
  // Counts exact mismatches, so a faintly smoothed edge pixel counts as much as a full one. Zero
  // therefore means a picture of the plain background. The top byte is set on both sides of the
  // comparison, which leaves the colour alone to decide.
  int PixelsNotOf(QColor background) {
    const QImage img = displayer->Picture().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    const QRgb bg = background.rgb() | 0xFF000000u;
    for (int y = 0; y < img.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < img.width(); ++x) n += (row[x] | 0xFF000000u) != bg ? 1 : 0;
    }
    return n;
  }

  ElementState state;
  bool stretch = true;
  std::unique_ptr<QWidget> owner;
  // Not deleted by the fixture itself: it is created with `owner` as its parent widget and goes
  // when TearDown drops that.
  Displayer* displayer = nullptr;
};

TEST_F(DisplayerTest, CoversTheScreenAndDrawsTheModelsLinesWhereTheFitPutsThem) {
  stretch = false;
  Fill(0, 0x0000FF, 12);  // red
  Fill(6, 0xFF0000, 8);   // blue, on top
  ShowAndWait();
  EXPECT_EQ(displayer->geometry(), owner->screen()->geometry());
  const auto lines = ModelLines();
  // The grid has 16 selected cells, and a fill of n lines draws n + 1 of them: 13 for the red fill
  // and 9 for the blue, so 16 * 22 = 352.
  ASSERT_EQ(lines.size(), 16u * (13u + 9u));
  int checked = 0;
  // Every seventh line is enough of a sample: indices 0 to 350 give 51 checks, above the 40 asked
  // for below.
  for (std::size_t i = 0; i < lines.size(); i += 7) {
    const auto& l = lines[i];
    // Sample a point a third of the way along each line, away from crossings at the ends.
    const double x = l.dx1 + (l.dx2 - l.dx1) / 3.0, y = l.dy1 + (l.dy2 - l.dy1) / 3.0;
    EXPECT_TRUE(ColourNear(x, y, ToQColor(l.color))) << "line " << i << " at " << x << "," << y;
    ++checked;
  }
  EXPECT_GT(checked, 40);
  // Nothing but fills: the Sides layout's guide line through (0, -0.5) is not drawn.
  const QImage& img = displayer->Picture();
  const TilingPlan plan = PlanTiling(state, PixelsToTwipsX(img.width()), PixelsToTwipsX(img.height()), stretch);
  const UserScale& cell = plan.Cells.front().Scale;
  // Maps the cell's own units to pixels: take off the left edge, then scale by pixels per unit.
  // With Left -2 and Width 8 on 800 pixels, x = 0 falls on pixel 200.
  const double gx = (0.0 - cell.Left) * img.width() / cell.Width;
  const double gy = (-0.5 - cell.Top) * img.height() / cell.Height;
  EXPECT_FALSE(ColourNear(gx, gy, QColor(Qt::black)));
  EXPECT_EQ(img.pixelColor(static_cast<int>(gx), static_cast<int>(gy)), QColor(Qt::white));
}

TEST_F(DisplayerTest, TheWindowShowsThePictureItDrewPixelForPixel) {
  Fill(0, 0x0000FF, 12);
  Fill(4, 0x00A000, 30);
  Fill(7, 0xC08000, 50);
  state.BackColor = 0x303030;
  ShowAndWait();
  QBackingStore* store = displayer->backingStore();
  ASSERT_NE(store, nullptr);
  QPaintDevice* device = store->paintDevice();
  ASSERT_NE(device, nullptr);
  // The static_cast below is valid only if the window's backing store paints into a QImage, so the
  // device type is checked first.
  ASSERT_EQ(device->devType(), QInternal::Image);
  const QImage window = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
  const QImage picture = displayer->Picture().convertToFormat(QImage::Format_RGB32);
  // The row comparison takes its width and height from `picture`; with unequal sizes it could read
  // past the window's rows. Both images are in a format of 4 bytes per pixel, hence the factor in
  // the byte count.
  ASSERT_EQ(window.size(), picture.size());
  int differ = 0;
  for (int y = 0; y < picture.height(); ++y)
    differ += std::memcmp(window.constScanLine(y), picture.constScanLine(y),
                          static_cast<std::size_t>(picture.width()) * 4) != 0;
  EXPECT_EQ(differ, 0) << "rows of the window that are not the picture's";
  // Two empty images would also agree, so this makes sure that something was drawn.
  EXPECT_GT(PixelsNotOf(QColor(0x30, 0x30, 0x30)), 1000);
}

TEST_F(DisplayerTest, AnUnfilledElementOrADeselectedGridShowsOnlyTheBackground) {
  state.BackColor = 0x008000;
  ShowAndWait();
  EXPECT_EQ(PixelsNotOf(QColor(0, 0x80, 0)), 0);
  Fill(0, 0x0000FF, 12);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 4; ++c) state.PatternCells[r][c] = kFalse;
  // A direct call draws before it returns, so the picture can be read on the next line without
  // waiting.
  displayer->Activate();
  EXPECT_EQ(PixelsNotOf(QColor(0, 0x80, 0)), 0);
}

TEST_F(DisplayerTest, APentagonDrawsOneElementInTheMiddleWhateverTheGrid) {
  Build(13);
  for (int a = 0; a <= 4; ++a) Fill(a, 0, 12);
  // With a grid element this would drop one copy; here the drawing must not depend on the cell.
  state.PatternCells[1][1] = kFalse;
  ShowAndWait();
  const QImage img = displayer->Picture();
  // The pentagon's sides are the families' outer lines; its top corner sits above the middle.
  double minX = img.width(), maxX = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        minX = std::min<double>(minX, x);
        maxX = std::max<double>(maxX, x);
      }
  EXPECT_NEAR((minX + maxX) / 2.0, img.width() / 2.0, 2.0);
  const auto lines = ModelLines();
  // Five fills of 12 lines give 5 * 13 = 65 lines, which is one element; a full grid would repeat
  // them per cell.
  EXPECT_EQ(lines.size(), 5u * 13u);
}

TEST_F(DisplayerTest, AClickHidesAndClearsAKeyHidesAndKeeps) {
  Fill(0, 0, 12);
  ShowAndWait();
  ASSERT_TRUE(displayer->isVisible());
  const int drawn = PixelsNotOf(Qt::white);
  ASSERT_GT(drawn, 0);
  QTest::keyClick(displayer, Qt::Key_A);
  EXPECT_FALSE(displayer->isVisible());
  EXPECT_EQ(PixelsNotOf(Qt::white), drawn) << "a key keeps the picture";
  // Draws again after the key, so that the click has a full picture to clear.
  ShowAndWait();
  QTest::mouseClick(displayer, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
  EXPECT_FALSE(displayer->isVisible());
  EXPECT_EQ(PixelsNotOf(Qt::white), 0) << "a click clears the picture";
}

TEST_F(DisplayerTest, EveryActivationDrawsAfreshFromTheStateAsItStands) {
  ShowAndWait();
  const int first = displayer->DrawingsDone();
  EXPECT_EQ(PixelsNotOf(Qt::white), 0);
  Fill(0, 0x0000FF, 12);
  // ShowPattern is not called again here: the new drawing has to come from the switch of windows
  // alone.
  owner->activateWindow();
  QApplication::setActiveWindow(owner.get());
  QApplication::setActiveWindow(displayer);  // back to the display, as a window switch does
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayer->DrawingsDone() > first; }, 5000));
  EXPECT_GT(PixelsNotOf(Qt::white), 0);
}

TEST_F(DisplayerTest, AnActivationDuringADrawingRedrawsOnceAfterItNeverInsideIt) {
  Fill(0, 0, 12);
  ShowAndWait();
  const int before = displayer->DrawingsDone();
  int nestedSeen = 0;
  // The drawing yields to the event loop after its message; activate again right then.
  QObject::connect(displayer, &Displayer::PatternShown, displayer, [&] {
    if (displayer->IsDrawing()) ++nestedSeen;
  });
  bool injected = false;
  // A timer of 0 ms fires whenever the event loop gets control. Between start and stop, that
  // happens inside the yield of the Activate call below, which is how the second activation lands
  // in the middle of a drawing. `injected` limits it to one.
  auto* timer = new QTimer(displayer);
  QObject::connect(timer, &QTimer::timeout, displayer, [&] {
    if (displayer->IsDrawing() && !injected) {
      injected = true;
      displayer->Activate();  // arrives during the yield
    }
  });
  timer->start(0);
  displayer->Activate();
  timer->stop();
  EXPECT_TRUE(injected);
  // Nothing waits between the call and this check, so the outer Activate must have finished both
  // its own drawing and the postponed one before returning.
  EXPECT_EQ(displayer->DrawingsDone(), before + 2) << "the late activation is drawn once, after the first";
  EXPECT_FALSE(displayer->IsDrawing());
}

TEST_F(DisplayerTest, AnActivationDrawsFromTheEventLoopNotInsideItsEvent) {
  Fill(0, 0, 12);
  ShowAndWait();
  const int before = displayer->DrawingsDone();
  QEvent activate(QEvent::WindowActivate);
  // sendEvent returns after the handler has run, so a count that is still unchanged proves the
  // handler put the drawing off.
  QApplication::sendEvent(displayer, &activate);
  EXPECT_EQ(displayer->DrawingsDone(), before) << "drawn inside the activation";
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayer->DrawingsDone() == before + 1; }, 5000));
  // Lets the remaining queued work run, so that a second drawing from the same activation would
  // show up in the count.
  ASSERT_TRUE(FinishPostedWork());
  EXPECT_EQ(displayer->DrawingsDone(), before + 1) << "one activation, one drawing";
}

TEST_F(DisplayerTest, AfterAKeyTheNextDisplayOpensOnPleaseWaitNotOnTheOldPicture) {
  state.OutlineColor = 0x0000FF;  // red message
  Fill(0, 0x00FF00, 12);          // green lines
  ShowAndWait();
  ASSERT_GT(PixelsNotOf(Qt::white), 0);
  QTest::keyClick(displayer, Qt::Key_Space);
  ASSERT_FALSE(displayer->isVisible());
  displayer->ShowPattern();
  // What the window paints before the drawing has begun.
  ASSERT_EQ(displayer->DrawingsDone(), 1);
  const QImage shown = displayer->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int green = 0, red = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      // The thresholds catch nearly pure colours. A line pixel blended half with white, such as
      // (128, 255, 128), counts as neither green nor red.
      const QColor c = shown.pixelColor(x, y);
      green += c.green() > 100 && c.red() < 100 && c.blue() < 100;
      red += c.red() > 100 && c.green() < 100 && c.blue() < 100;
    }
  EXPECT_EQ(green, 0) << "the old picture is on the screen";
  EXPECT_GT(red, 50) << "no Please Wait";
  const QRect message = displayer->MessageRect().toAlignedRect();
  EXPECT_TRUE(message.contains(shown.rect().center())) << "the message stands in the middle";
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayer->DrawingsDone() == 2; }, 5000));
  EXPECT_GT(PixelsNotOf(Qt::white), 0);
}

TEST_F(DisplayerTest, EachDisplaySignalsItsPhasesOnceAndInOrder) {
  Fill(0, 0, 12);
  QStringList phases;
  std::atomic<int> drawnAhead{0};
  // `phase` is captured by value because the parameter is gone once `note` returns, while the
  // connected lambda lives on; `phases` outlasts the loop and is captured by reference.
  const auto note = [&](const char* phase) { return [&phases, phase] { phases << QLatin1String(phase); }; };
  QObject::connect(displayer, &Displayer::MessageOnScreen, displayer, note("message"));
  QObject::connect(displayer, &Displayer::Activated, displayer, note("activated"));
  QObject::connect(displayer, &Displayer::PaintingPicture, displayer, note("painting"));
  QObject::connect(displayer, &Displayer::PatternShown, displayer, note("shown"));
  // A direct connection runs the lambda in the thread that emits the signal, whichever that is, so
  // the counter is atomic and no QStringList is touched.
  QObject::connect(
      displayer, &Displayer::DrawnAhead, displayer, [&] { drawnAhead.fetch_add(1); }, Qt::DirectConnection);
  const QStringList once = {QStringLiteral("message"), QStringLiteral("activated"), QStringLiteral("painting"),
                            QStringLiteral("shown")};
  for (int display = 1; display <= 2; ++display) {
    phases.clear();
    ShowAndWait();
    ASSERT_TRUE(FinishPostedWork());
    EXPECT_EQ(phases, once) << "display " << display;
    EXPECT_EQ(drawnAhead.load(), display) << "the drawing begun at the showing ends once";
    QTest::keyClick(displayer, Qt::Key_Space);
    ASSERT_FALSE(displayer->isVisible());
  }
}

TEST_F(DisplayerTest, PleaseWaitStandsCentredInTheOutlineColour) {
  state.OutlineColor = 0x7F7F7F;
  ShowAndWait();
  const QRectF r = displayer->MessageRect();
  const QImage& img = displayer->Picture();
  EXPECT_NEAR(r.center().x(), img.width() / img.devicePixelRatio() / 2.0 * img.devicePixelRatio(), 2.0);
  EXPECT_NEAR(r.center().y(), img.height() / 2.0, 2.0);
  EXPECT_GT(r.width(), 100.0) << "30 pt text";
}

// Something the user changes after the showing, before the window is activated.
struct LateChange {
  const char* name;
  // Takes `stretch` as well, because that setting lives in the fixture and not in ElementState.
  std::function<void(ElementState&, bool& stretch)> change;
};

// Found by the test framework when it prints a parameter, so a failure shows the case's name
// instead of raw bytes.
void PrintTo(const LateChange& c, std::ostream* os) { *os << c.name; }

class DisplayerLateChangeTest : public DisplayerTest, public ::testing::WithParamInterface<LateChange> {
 protected:
  /** The pattern drawn afresh from the state as it stands, on a picture like the display's. */
  QImage FreshDrawing(ElementState& drawn) {
    const QImage& shown = displayer->Picture();
    const double ratio = shown.devicePixelRatio();
    DisplaySurface fresh(qRound(shown.width() / ratio), qRound(shown.height() / ratio), ratio,
                         displayer->logicalDpiX(), displayer->logicalDpiY());
    fresh.SetBackColor(drawn.BackColor);
    fresh.SetScaleModeTwips();
    fresh.Cls();
    DrawPattern(drawn, fresh, stretch, ColorMode::Recorded);
    return fresh.Image().copy();
  }
};

TEST_P(DisplayerLateChangeTest, TheDisplayShowsTheStateAtItsActivationNotAtItsShowing) {
  Fill(0, 0x00FF00, 12);
  Fill(3, 0xFF0000, 20);
  stretch = true;
  ShowAndWait();
  QTest::keyClick(displayer, Qt::Key_Space);
  ASSERT_FALSE(displayer->isVisible());
  // The drawing may begin at the showing; the activation comes from the event loop.
  displayer->ShowPattern();
  ASSERT_EQ(displayer->DrawingsDone(), 1);
  GetParam().change(state, stretch);
  // Copied after the change but before the event loop runs again, so it holds the changed state
  // without anything the coming drawing writes.
  ElementState drawn = state;
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayer->DrawingsDone() == 2; }, 5000));
  const QImage expected = FreshDrawing(drawn);
  EXPECT_TRUE(displayer->Picture() == expected) << "the picture is not the state's as it stands";
  // The display wrote what a drawing of that state writes (the fit, the current
  // area), and nothing of the state it was shown with.
  EXPECT_TRUE(state == drawn);
}

// "Nothing" is the control case, in which the state at the showing is still right at the
// activation. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, DisplayerLateChangeTest,
    ::testing::Values(
        LateChange{"Nothing", [](ElementState&, bool&) {}},
        LateChange{"AFillRecoloured",
                   [](ElementState& s, bool&) {
                     s.LineColor = 0x0000FF;
                     RecordFill(s, 0, 12);
                   }},
        LateChange{"AnAreaFilledAnew", [](ElementState& s, bool&) { RecordFill(s, 5, 30); }},
        LateChange{"ACellDeselected", [](ElementState& s, bool&) { s.PatternCells[2][3] = kFalse; }},
        LateChange{"TheBackgroundChanged", [](ElementState& s, bool&) { s.BackColor = 0x202020; }},
        LateChange{"StretchUnticked", [](ElementState&, bool& stretch) { stretch = false; }}),
    [](const ::testing::TestParamInfo<LateChange>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel
