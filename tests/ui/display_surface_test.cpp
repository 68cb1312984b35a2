// The display surface through the Surface calls the drawing code makes.
#include "ui/pattern/display_surface.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <random>

#include "model/editor/design_area.h"
#include "model/editor/line_family.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"

namespace vantrel {
namespace {

constexpr QRgb kWhiteRgb = 0xFFFFFFFFu;

class DisplaySurfaceTest : public ::testing::Test {
 protected:
  // 300 x 200 pixels at 96 dpi, showing 0 .. 3 by 0 .. 2 user units.
  DisplaySurfaceTest() : surface(300, 200, 96.0, 96.0) {
    surface.SetScale(0.0f, 0.0f, 3.0f, 2.0f);
    surface.SetBackColor(kWhite);
    surface.Cls();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    surface.SetFont(font);
  }
  QRgb At(int x, int y) { return surface.Image().pixel(x, y); }
  /** The text's box in device pixels when printed at user (x, y). */
  QRect TextBox(float x, float y, const std::string& text) {
    const int left = static_cast<int>(surface.ToDeviceX(x));
    const int top = static_cast<int>(surface.ToDeviceY(y));
    const int w = static_cast<int>(surface.TextWidth(text) / 3.0f * 300.0f);
    const int h = static_cast<int>(surface.TextHeight(text) / 2.0f * 200.0f);
    return QRect(left, top, w, h);
  }
  int CountInRow(int y, const QRect& box, QRgb rgb) {
    int n = 0;
    for (int x = box.left(); x <= box.right(); ++x) n += At(x, y) == rgb;
    return n;
  }
  int CountInBox(const QRect& box, QRgb rgb) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) n += CountInRow(y, box, rgb);
    return n;
  }

  DisplaySurface surface;
};

TEST_F(DisplaySurfaceTest, ClsPaintsTheWholePictureInBackColor) {
  surface.Line(0.0f, 0.0f, 3.0f, 2.0f, kBlack);
  surface.SetBackColor(0x00336699);  // 0x00BBGGRR
  surface.Cls();
  const QImage& image = surface.Image();
  ASSERT_EQ(image.size(), QSize(300, 200));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(0x99, 0x66, 0x33)) << x << ", " << y;
  EXPECT_EQ(surface.CurrentX(), 0.0f);
  EXPECT_EQ(surface.CurrentY(), 0.0f);
}

TEST_F(DisplaySurfaceTest, LinesLandWhereTheUserScaleSays) {
  // User y 0.505 is device row 50.5, the centre of row 50; x 0.5 .. 2.5 is columns 50 .. 250.
  surface.Line(0.5f, 0.505f, 2.5f, 0.505f, 0x0000FF);
  EXPECT_EQ(At(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(At(150, 50), qRgb(255, 0, 0));
  EXPECT_EQ(At(249, 50), qRgb(255, 0, 0));
  EXPECT_EQ(At(150, 49), kWhiteRgb);
  EXPECT_EQ(At(150, 51), kWhiteRgb);
  EXPECT_EQ(At(45, 50), kWhiteRgb);
  EXPECT_EQ(At(255, 50), kWhiteRgb);

  // A new user system moves the same call elsewhere: 0 .. 1 over the whole picture.
  surface.SetScale(0.0f, 0.0f, 1.0f, 1.0f);
  surface.Line(0.5f, 0.1f, 0.5f, 0.9f, 0x00FF00);  // device x 150, between columns 149 and 150
  EXPECT_EQ(qGreen(At(149, 100)), 255);
  EXPECT_NEAR(qRed(At(149, 100)), 127, 1);
  EXPECT_NEAR(qRed(At(150, 100)), 127, 1);
  EXPECT_EQ(At(148, 100), kWhiteRgb);
  EXPECT_EQ(At(151, 100), kWhiteRgb);
}

TEST_F(DisplaySurfaceTest, MeasuresInTwipsByTheGivenDpi) {
  EXPECT_DOUBLE_EQ(surface.WidthTwips(), 300 * 1440.0 / 96.0);
  EXPECT_DOUBLE_EQ(surface.HeightTwips(), 200 * 1440.0 / 96.0);
  DisplaySurface wide(1920, 1080, 120.0, 96.0);
  EXPECT_DOUBLE_EQ(wide.WidthTwips(), 1920 * 1440.0 / 120.0);
  EXPECT_DOUBLE_EQ(wide.HeightTwips(), 1080 * 1440.0 / 96.0);
  wide.SetScaleModeTwips();
  EXPECT_FLOAT_EQ(wide.ScaleWidth(), 23040.0f);
}

TEST(DisplaySurface, AHighDpiScreenDrawsInDevicePixelsAndMeasuresInLogicalOnes) {
  // 200 x 100 logical pixels at twice the density: a 400 x 200 picture.
  DisplaySurface surface(200, 100, 2.0, 96.0, 96.0);
  EXPECT_EQ(surface.Image().size(), QSize(400, 200));
  EXPECT_DOUBLE_EQ(surface.Image().devicePixelRatio(), 2.0);
  EXPECT_DOUBLE_EQ(surface.DeviceWidth(), 400.0);
  EXPECT_DOUBLE_EQ(surface.WidthTwips(), 200 * 1440.0 / 96.0);
  surface.SetScale(0.0f, 0.0f, 1.0f, 1.0f);
  surface.Line(0.0f, 0.5025f, 1.0f, 0.5025f, 0x0000FF);  // device row 100.5
  EXPECT_EQ(surface.Image().pixel(399, 100), qRgb(255, 0, 0));
  // Text keeps its size in points: twice the pixels of the same font at 1x.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPointSize(20);
  surface.SetFont(font);
  DisplaySurface single(200, 100, 96.0, 96.0);
  single.SetFont(font);
  single.SetScale(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_NEAR(surface.TextWidth("Wait"), single.TextWidth("Wait"), 0.02f);
}

TEST_F(DisplaySurfaceTest, TextAppearsInForeColorAtTheTextPosition) {
  surface.SetForeColor(0x000080);  // dark red
  surface.SetCurrentX(0.5f);
  surface.SetCurrentY(0.5f);
  const QRect box = TextBox(0.5f, 0.5f, "Please Wait");
  surface.Print("Please Wait");
  int dark = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) dark += qRed(At(x, y)) < 160 && qBlue(At(x, y)) < 60;
  EXPECT_GT(dark, 100);
  // Nothing outside the text's box.
  EXPECT_EQ(CountInBox(QRect(0, 0, 300, box.top() - 2), kWhiteRgb), 300 * (box.top() - 2));
}

TEST_F(DisplaySurfaceTest, LinesAndTextKeepTheirDrawingOrder) {
  surface.SetForeColor(kBlack);
  const std::string text = "MMMM";
  const QRect box = TextBox(0.2f, 0.5f, text);
  const int row = box.center().y();
  const float userRow = static_cast<float>((row + 0.5) * 2.0 / 200.0);

  // Text first, then a red line across it: the line's row is all red inside the box.
  surface.SetCurrentX(0.2f);
  surface.SetCurrentY(0.5f);
  surface.Print(text);
  surface.Line(0.0f, userRow, 3.0f, userRow, 0x0000FF);
  EXPECT_EQ(CountInRow(row, box, qRgb(255, 0, 0)), box.width());

  // A red line first, then the text over it: the glyphs cover part of the line.
  surface.Cls();
  surface.Line(0.0f, userRow, 3.0f, userRow, 0x0000FF);
  surface.SetCurrentX(0.2f);
  surface.SetCurrentY(0.5f);
  surface.Print(text);
  const int red = CountInRow(row, box, qRgb(255, 0, 0));
  EXPECT_LT(red, box.width() - 10);
  EXPECT_GT(red, 0);
}

TEST_F(DisplaySurfaceTest, BoxesAndCirclesGoThroughThePainterInOrder) {
  surface.Line(0.0f, 1.005f, 3.0f, 1.005f, 0x0000FF);           // red along row 100
  surface.FilledBox(1.0f, 0.5f, 2.0f, 1.5f, 0x00FF00);            // green over its middle
  EXPECT_EQ(At(50, 100), qRgb(255, 0, 0));
  EXPECT_EQ(At(150, 100), qRgb(0, 255, 0));
  surface.SetFillStyle(FillStyle::Solid);
  surface.SetFillColor(0xFF0000);
  surface.Circle(1.5f, 1.0f, 0.1f, 0xFF0000);                    // blue disc over the box
  EXPECT_EQ(At(150, 100), qRgb(0, 0, 255));
  surface.Line(0.0f, 1.005f, 3.0f, 1.005f, 0x000000);           // and a black line over all
  EXPECT_EQ(At(150, 100), qRgb(0, 0, 0));
}

TEST_F(DisplaySurfaceTest, APictureHeldElsewhereStillShowsLaterDrawing) {
  // The window keeps a copy of the image; painting must not detach from the pixels.
  const QImage held = surface.Image();
  surface.FilledBox(0.0f, 0.0f, 1.0f, 1.0f, 0x0000FF);
  surface.Line(0.0f, 1.505f, 3.0f, 1.505f, 0x00FF00);
  EXPECT_EQ(surface.Image().pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(surface.Image().pixel(200, 150), qRgb(0, 255, 0));
  EXPECT_EQ(surface.Image().constBits(), held.constBits());
}

TEST_F(DisplaySurfaceTest, OneThreadAndAllThreadsDrawTheSamePicture) {
  DisplaySurface sequential(640, 480, 96.0, 96.0);
  DisplaySurface parallel(640, 480, 96.0, 96.0);
  sequential.SetThreads(1);
  parallel.SetThreads(8);
  EXPECT_GE(DisplaySurface(10, 10, 96.0, 96.0).Threads(), 1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-0.2f, 1.2f);
  for (DisplaySurface* s : {&sequential, &parallel}) {
    s->SetScale(0.0f, 0.0f, 1.0f, 1.0f);
    s->SetBackColor(kWhite);
    s->Cls();
  }
  for (int i = 0; i < 5000; ++i) {
    const float x1 = u(rng), y1 = u(rng), x2 = u(rng), y2 = u(rng);
    const Color c = static_cast<Color>(rng() & 0xFFFFFF);
    sequential.Line(x1, y1, x2, y2, c);
    parallel.Line(x1, y1, x2, y2, c);
  }
  EXPECT_EQ(parallel.PendingLines(), 5000u);
  const QImage& a = sequential.Image();
  const QImage& b = parallel.Image();
  EXPECT_EQ(parallel.PendingLines(), 0u);
  EXPECT_EQ(a, b);
  int drawn = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) drawn += a.pixel(x, y) != kWhiteRgb;
  EXPECT_GT(drawn, 640 * 480 / 4);
}

// A filled element over a grid of cells: types of each tiling family.
ElementState FilledPattern(int type, int rows, int cols) {
  ElementState state;
  state.ElementType = static_cast<std::int16_t>(type);
  RecordingSurface designArea(300, 300);
  RebuildElement(state, designArea, 9);
  for (int a = 0; a <= state.LastArea; ++a) {
    state.LineColor = static_cast<Color>(0x1F3F7F * (a + 1)) & 0xFFFFFF;
    RecordFill(state, static_cast<std::int16_t>(a), static_cast<std::int16_t>(5 + a % 7));
  }
  state.PatternRows = static_cast<std::int16_t>(rows);
  state.PatternCols = static_cast<std::int16_t>(cols);
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) state.PatternCells[r][c] = (r + c) % 5 ? kTrue : kFalse;
  return state;
}

TEST(DisplaySurface, TilingOnTheDrawingThreadsGivesTheCellByCellPicture) {
  for (int type : {0, 5, 12, 19}) {
    ElementState drawn = FilledPattern(type, 6, 7);
    DisplaySurface reference(701, 455, 96.0, 96.0);
    reference.SetThreads(1);
    reference.SetScaleModeTwips();
    reference.Line(0.0f, 0.0f, 5000.0f, 5000.0f, 0x00FF00);  // queued before: lies below
    const TilingPlan drawnPlan = DrawPattern(drawn, reference, true, ColorMode::Recorded);
    const QImage expected = reference.Image().copy();
    for (int threads : {1, 3, 8}) {
      const ElementState tiled = FilledPattern(type, 6, 7);
      DisplaySurface surface(701, 455, 96.0, 96.0);
      surface.SetThreads(threads);
      surface.SetScaleModeTwips();
      surface.Line(0.0f, 0.0f, 5000.0f, 5000.0f, 0x00FF00);
      const TilingPlan plan = surface.TilePattern(tiled, true, ColorMode::Recorded);
      EXPECT_EQ(surface.Image(), expected) << "type " << type << ", " << threads << " threads";
      // The fit is the same plan's, and the user system is left as drawing cell after cell leaves it.
      EXPECT_EQ(plan.Fit, drawnPlan.Fit) << type;
      EXPECT_EQ(plan.Cells.size(), drawnPlan.Cells.size()) << type;
      EXPECT_EQ(surface.ScaleLeft(), reference.ScaleLeft()) << type;
      EXPECT_EQ(surface.ScaleWidth(), reference.ScaleWidth()) << type;
    }
    int changed = 0;
    for (int y = 0; y < expected.height(); ++y)
      for (int x = 0; x < expected.width(); ++x) changed += expected.pixel(x, y) != kWhiteRgb;
    EXPECT_GT(changed, 701 * 455 / 50) << "type " << type << " drew too little to compare";
  }
}

}  // namespace
}  // namespace vantrel
