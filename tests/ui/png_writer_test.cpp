// The parallel PNG writer, read back by Qt's PNG reader pixel for pixel.
#include "export/png_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <random>

namespace vantrel {
namespace {

// Encodes generated pictures with WritePng() into memory and decodes them with Qt's own reader, so
// that a second implementation judges the result. Each case gives a size and a thread count, and
// TestPicture() draws the same pixels for the same size on every run. A separate test covers the
// two ways a write ends early: the progress callback says stop, or the device refuses.
struct PictureCase {
  const char* Name;
  int Width, Height;
  int Threads;
};
std::ostream& operator<<(std::ostream& os, const PictureCase& c) { return os << c.Name; }

/** Flat areas, lines, gradients and a band of noise: runs, near matches and literals. */
QImage TestPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(250, 240, 190));
  {
    // The painter lives in a block of its own, so it has finished with the image before pixels are
    // set directly.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
      p.setPen(QColor::fromHsv(i * 9, 255, 200));
      p.drawLine(QPointF(i * w / 40.0, 0), QPointF(w - i * w / 80.0, h));
    }
  }
  // A fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y % 97 < 5 || x % 211 < 3) image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
      else if (y % 50 < 3) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  return image;
}

class PngWriterTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PngWriterTest, QtsReaderGetsEveryPixelBack) {
  const PictureCase& c = GetParam();
  const QImage picture = TestPicture(c.Width, c.Height);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // The row stride is passed in pixels, not bytes: 4 bytes per pixel, hence the division.
  ASSERT_TRUE(WritePng(buffer, reinterpret_cast<const std::uint32_t*>(picture.constBits()), c.Width, c.Height,
                       static_cast<int>(picture.bytesPerLine() / 4), 96.0, c.Threads));
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QImage back = reader.read();
  ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(back.size(), picture.size());
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
  // 96 dots per inch / 0.0254 m = 3779.5, rounded to 3780 per metre.
  EXPECT_EQ(back.dotsPerMeterX(), 3780);
  // Beyond a tiny picture, smaller than the pixels themselves, though the noise cannot pack.
  if (c.Width * c.Height >= 10000) {
    EXPECT_LT(buffer.size(), 3LL * c.Width * c.Height);
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngWriterTest,
                         ::testing::Values(PictureCase{"OnePixel", 1, 1, 1}, PictureCase{"OddWidth", 17, 5, 2},
                                           PictureCase{"ManyStrips", 300, 4000, 8},
                                           PictureCase{"WideOnOneThread", 5000, 60, 1},
                                           PictureCase{"Screen", 1920, 1080, 4}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PngWriter, StopsWhenAskedAndWhenTheDeviceFails) {
  const QImage picture = TestPicture(400, 3000);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constBits());
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  int asked = 0;
  // The callback agrees once and then refuses. A count of exactly 2 shows that the writer asks
  // again during the picture and stops asking after the refusal.
  EXPECT_FALSE(WritePng(buffer, pixels, 400, 3000, 400, 96.0, 1, [&](double) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
  QBuffer closed;  // not open: every write fails
  EXPECT_FALSE(WritePng(closed, pixels, 400, 3000, 400, 96.0, 2));
}

}  // namespace
}  // namespace vantrel
