// The parallel PNG writer, read back by Qt's PNG reader pixel for pixel.
#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

struct PictureCase {
  const char* Name;
  int Width, Height;
  int Threads;
};
std::ostream& operator<<(std::ostream& os, const PictureCase& c) { return os << c.Name; }

/** The pixels whose colour differs between two pictures of the same size; alpha is not compared. */
int DifferentPixels(const QImage& a, const QImage& b) {
  int different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) different += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
  return different;
}

/** Flat areas, lines, gradients and a band of noise: runs, near matches and literals. */
QImage TestPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(250, 240, 190));
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
      p.setPen(QColor::fromHsv(i * 9, 255, 200));
      p.drawLine(QPointF(i * w / 40.0, 0), QPointF(w - i * w / 80.0, h));
    }
  }
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y % 97 < 5 || x % 211 < 3) image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
      else if (y % 50 < 3) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
  return image;
}

/**
 * The IDAT chunks' zlib stream inflated by Qt's own inflater, which also checks the
 * stream's Adler-32 (the PNG reader does not): its size, or -1 when it fails.
 */
qsizetype InflatedSize(const QByteArray& png, int w, int h) {
  QByteArray stream;
  const qsizetype expected = static_cast<qsizetype>(h) * (3 * static_cast<qsizetype>(w) + 1);
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
    if (png.mid(at + 4, 4) == "IDAT") stream += png.mid(at + 8, length);
    at += length + 12;
  }
  QByteArray sized(4, '\0');
  qToBigEndian(static_cast<quint32>(expected), sized.data());
  const QByteArray raw = qUncompress(sized + stream);
  return raw.isEmpty() ? -1 : raw.size();
}

/** One colour all over: every row after the first is a run of zeros. */
QImage FlatPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(12, 200, 77));
  return image;
}

/** Random pixels everywhere: literals only. */
QImage NoisePicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  std::mt19937 rng(11);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  return image;
}

/**
 * Rows that repeat a pixel, rows that match the row above, rows that step by a
 * constant from the row above, and runs cut off at the row's end: the runs of
 * zeros and the repeats of a pixel, each at every length around a match's limits.
 */
QImage RunsPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    switch (y % 6) {
      case 0:  // runs of 1 to 100 pixels of one colour, each colour differing from the last
        for (int x = 0, run = 1, c = 0; x < w; ++run, ++c)
          for (int k = 0; k < run && x < w; ++k, ++x) row[x] = qRgb((c * 37) % 256, (c * 11 + y) % 256, 0);
        break;
      case 1:  // the same as the row above
        std::copy(row - w, row, row);
        break;
      case 2:  // the row above, one step brighter: Up leaves one difference repeated
        for (int x = 0; x < w; ++x) row[x] = (row - w)[x] + 0x010101u;
        break;
      case 3:  // zeros of every length between single pixels
        for (int x = 0, gap = 0; x < w; gap = (gap + 1) % 90) {
          row[x++] = qRgb(0, 0, 9);
          for (int k = 0; k < gap && x < w; ++k) row[x++] = qRgb(255, 255, 255);
        }
        break;
      default:  // a byte that is zero next to runs, at the run's ends
        for (int x = 0; x < w; ++x) row[x] = x % 173 < 2 ? qRgb(0, 0, 0) : qRgb(255, 0, 255);
        break;
    }
  }
  return image;
}

/**
 * Few inked pixels on white, each with its own colour: most byte values come up
 * once or twice among the literals, so a code made from a sample of them must
 * still cover every one.
 */
QImage RareValuesPicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(255, 255, 255));
  for (int k = 0; k < 256; ++k) {
    const int x = (k * 37) % w, y = (k * 11) % h;
    image.setPixel(x, y, qRgb(k, 255 - k, (k * 7) % 256));
  }
  return image;
}

/** The first `w` x `h` pixels of `picture` packed as a PNG; empty when the writer fails. */
QByteArray PackPng(const QImage& picture, int w, int h, int threads) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!WritePng(buffer, reinterpret_cast<const std::uint32_t*>(picture.constBits()), w, h,
                static_cast<int>(picture.bytesPerLine() / 4), 96.0, threads))
    return {};
  return buffer.data();
}

struct KindCase {
  const char* Name;
  QImage (*Make)(int, int);
  int Width, Height;
  int Threads;
  // The file stays below this share of the pixels' three bytes.
  double MostBytesPerPixelByte;
};
std::ostream& operator<<(std::ostream& os, const KindCase& c) { return os << c.Name; }

class PngWriterKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(PngWriterKindTest, QtsReaderGetsEveryPixelBack) {
  const KindCase& c = GetParam();
  const QImage picture = c.Make(c.Width, c.Height);
  QByteArray png = PackPng(picture, c.Width, c.Height, c.Threads);
  ASSERT_FALSE(png.isEmpty());
  QBuffer buffer(&png);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QImage back = reader.read();
  ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
  ASSERT_EQ(back.size(), picture.size());
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
  EXPECT_LT(static_cast<double>(png.size()), c.MostBytesPerPixelByte * 3.0 * c.Width * c.Height + 200.0);
  EXPECT_EQ(InflatedSize(png, c.Width, c.Height), qsizetype{c.Height} * (3 * qsizetype{c.Width} + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PngWriterKindTest,
    ::testing::Values(
        // A flat picture packs into almost nothing.
        KindCase{"FlatLarge", FlatPicture, 3001, 2003, 6, 0.01}, KindCase{"FlatTiny", FlatPicture, 3, 2, 1, 50.0},
        // Noise cannot pack, but must not grow much either.
        KindCase{"Noise", NoisePicture, 997, 613, 4, 1.02},
        KindCase{"Runs", RunsPicture, 1283, 907, 3, 0.5},
        // Widths that are a multiple of nothing in particular.
        KindCase{"RunsPrimeWidth", RunsPicture, 4099, 37, 5, 0.5}, KindCase{"RunsOnePixelWide", RunsPicture, 1, 300, 2, 50.0},
        // The widest pictures get the fewest rows a strip; 22 rows leave a strip of one row at the end.
        KindCase{"WidestWithOneRowStrip", RunsPicture, 16384, 22, 4, 0.5},
        KindCase{"WidestNoiseOneRow", NoisePicture, 16384, 1, 4, 1.02},
        // Literal values that a sample of the literals misses.
        KindCase{"RareValues", RareValuesPicture, 640, 96, 2, 0.05}),
    [](const auto& info) { return std::string(info.param.Name); });

/** The rows are filtered and searched several pixels a step: every width up to a few steps, and the ends of each. */
class PngWriterWidthTest : public ::testing::TestWithParam<int> {};

TEST_P(PngWriterWidthTest, RunsAndLiteralsComeBackAtEveryWidth) {
  const int w = GetParam(), h = 14;
  for (const QImage& picture : {RunsPicture(w, h), TestPicture(w, h), NoisePicture(w, h)}) {
    // The rows lie in a wider buffer whose pixels past the width are noise, which must not leak in.
    QImage wider = NoisePicture(w + 5, h);
    {
      QPainter p(&wider);
      p.drawImage(0, 0, picture);
    }
    const QByteArray png = PackPng(wider, w, h, 2);
    ASSERT_FALSE(png.isEmpty());
    const QImage back = QImage::fromData(png, "png");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
    EXPECT_EQ(InflatedSize(png, w, h), qsizetype{h} * (3 * qsizetype{w} + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PngWriterWidthTest, ::testing::Range(1, 20));

class PngWriterTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PngWriterTest, QtsReaderGetsEveryPixelBack) {
  const PictureCase& c = GetParam();
  const QImage picture = TestPicture(c.Width, c.Height);
  QByteArray png = PackPng(picture, c.Width, c.Height, c.Threads);
  ASSERT_FALSE(png.isEmpty());
  QBuffer buffer(&png);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QImage back = reader.read();
  ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(back.size(), picture.size());
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
  EXPECT_EQ(back.dotsPerMeterX(), 3780);
  EXPECT_EQ(InflatedSize(buffer.data(), c.Width, c.Height), qsizetype{c.Height} * (3 * qsizetype{c.Width} + 1));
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
  EXPECT_FALSE(WritePng(buffer, pixels, 400, 3000, 400, 96.0, 1, [&](double) { return ++asked < 2; }));
  EXPECT_EQ(asked, 2);
  QBuffer closed;  // not open: every write fails
  EXPECT_FALSE(WritePng(closed, pixels, 400, 3000, 400, 96.0, 2));
}

/** Rows cut into bands of 1 to 60 rows, in a shuffled order. */
std::vector<std::pair<int, int>> ShuffledBands(int height, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::pair<int, int>> bands;
  for (int y = 0; y < height;) {
    const int rows = std::min<int>(height - y, 1 + static_cast<int>(rng() % 60));
    bands.emplace_back(y, y + rows);
    y += rows;
  }
  std::shuffle(bands.begin(), bands.end(), rng);
  return bands;
}

TEST(PngStream, RowsHandedOverInAnyOrderOnManyThreadsGiveThePicture) {
  const int w = 701, h = 905;
  const QImage picture = TestPicture(w, h);
  // The rows are painted band by band just before they are handed over. Until
  // then each row holds the row below it, the best match a row could find above
  // it: packed against that, a row comes back wrong.
  QImage canvas(w, h, QImage::Format_RGB32);
  const auto copyRow = [&](int to, int from) {
    std::memcpy(canvas.scanLine(to), picture.constScanLine(from), static_cast<std::size_t>(w) * 4);
  };
  for (int y = 0; y < h; ++y) copyRow(y, std::min(y + 1, h - 1));
  const auto paint = [&](int top, int bottom) {
    for (int y = std::max(top, 0); y < std::min(bottom, h); ++y) copyRow(y, y);
  };
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(canvas.constBits());
  const int stride = static_cast<int>(canvas.bytesPerLine() / 4);
  std::vector<std::pair<int, int>> bands = ShuffledBands(h, 5);
  // Some rows are never handed over: the stream packs them at the end.
  const auto skipped = bands.back();
  bands.pop_back();

  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  double lastDone = 0.0;
  bool doneWentBack = false;
  std::mutex told;
  PngStream png(buffer, pixels, w, h, stride, 96.0, [&](double done) {
    const std::lock_guard lock(told);
    doneWentBack = doneWentBack || done < lastDone || done > 1.0;
    lastDone = done;
    return true;
  });
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 4; ++t)
    drawers.emplace_back([&] {
      for (std::size_t i = next++; i < bands.size(); i = next++) {
        paint(bands[i].first, bands[i].second);
        png.RowsDrawn(bands[i].first, bands[i].second);
      }
    });
  for (std::thread& t : drawers) t.join();
  // Rows handed over twice, and ranges reaching past the picture, are packed once.
  for (const auto& [top, bottom] : {std::pair{bands[3].first, bands[7].second}, std::pair{-20, 3}, std::pair{h - 2, h + 40}})
    png.RowsDrawn(top, bottom);
  paint(skipped.first, skipped.second);
  ASSERT_TRUE(png.Finish(3));
  EXPECT_FALSE(doneWentBack);
  EXPECT_DOUBLE_EQ(lastDone, 1.0);

  const QByteArray file = buffer.data();
  EXPECT_EQ(InflatedSize(file, w, h), static_cast<qsizetype>(h) * (3 * w + 1));
  QImage back;
  ASSERT_TRUE(back.loadFromData(file, "PNG"));
  ASSERT_EQ(back.size(), picture.size());
  EXPECT_EQ(DifferentPixels(back, picture), 0);
}

TEST(PngStream, WithoutAPictureTakesEachBandFromItsRoomBeforeTheRoomIsReused) {
  const int w = 333, h = 1201;
  const QImage picture = TestPicture(w, h);
  std::vector<std::pair<int, int>> bands = ShuffledBands(h, 9);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  PngStream png(buffer, nullptr, w, h, w, 96.0);
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> drawers;
  for (int t = 0; t < 4; ++t)
    drawers.emplace_back([&] {
      // One room a thread, wider than the rows, scribbled over as soon as the stream has had a band.
      const int stride = w + 5;
      std::vector<std::uint32_t> room;
      for (std::size_t i = next++; i < bands.size(); i = next++) {
        const auto [top, bottom] = bands[i];
        room.assign(static_cast<std::size_t>(bottom - top) * stride, 0xFFFF00FFu);
        for (int y = top; y < bottom; ++y)
          std::memcpy(room.data() + static_cast<std::size_t>(y - top) * stride, picture.constScanLine(y),
                      static_cast<std::size_t>(w) * 4);
        png.RowsDrawn(top, bottom, room.data(), stride);
        std::fill(room.begin(), room.end(), 0xFF00FF00u);
      }
    });
  for (std::thread& t : drawers) t.join();
  ASSERT_TRUE(png.Finish(3));
  QImage back;
  ASSERT_TRUE(back.loadFromData(buffer.data(), "PNG"));
  ASSERT_EQ(back.size(), picture.size());
  EXPECT_EQ(DifferentPixels(back, picture), 0);

  // Rows never handed over, and no picture to take them from: a failure, never a file with holes.
  QBuffer partial;
  partial.open(QIODevice::WriteOnly);
  PngStream holes(partial, nullptr, w, h, w, 96.0);
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * 10, 0xFF123456u);
  holes.RowsDrawn(0, 10, rows.data(), w);
  EXPECT_FALSE(holes.Finish(2));
}

/** Takes every write into memory, but only once it is let go; until then a write waits. */
class HeldDevice : public QIODevice {
 public:
  HeldDevice() { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }
  void LetGo() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    letGo_.notify_all();
  }
  const QByteArray& Bytes() const { return bytes_; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    std::unique_lock lock(mutex_);
    letGo_.wait(lock, [&] { return !held_; });
    bytes_.append(data, size);
    return size;
  }

 private:
  std::mutex mutex_;
  std::condition_variable letGo_;
  bool held_ = true;
  QByteArray bytes_;
};

TEST(PngStream, AWriterThatFallsBehindHoldsThePackersBackRatherThanTheFileInMemory) {
  // Noise packs to about its own size: 60 MB of it, more than the stream keeps waiting.
  const int w = 4000, h = 5000;
  QImage picture(w, h, QImage::Format_RGB32);
  std::mt19937 noise(7);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | (noise() & 0xFFFFFFu);
  }
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constBits());
  HeldDevice device;
  PngStream png(device, nullptr, w, h, w, 96.0);
  std::atomic<int> handed{0};
  std::thread drawer([&] {
    for (int top = 0; top < h; top += 50) {
      const int bottom = std::min(h, top + 50);
      png.RowsDrawn(top, bottom, pixels + static_cast<std::size_t>(top) * w, w);
      handed = bottom;
    }
  });
  // Until the rows stop coming, while the writer cannot write.
  for (int last = -1, i = 0; i < 100 && handed.load() != last; ++i) {
    last = handed.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double waitingMb = handed.load() * (3.0 * w + 1.0) / (1 << 20);
  EXPECT_LT(handed.load(), h) << "every row was packed and kept while the writer could not write";
  EXPECT_LT(waitingMb, 40.0);
  device.LetGo();
  drawer.join();
  ASSERT_TRUE(png.Finish(4));
  QImage back;
  ASSERT_TRUE(back.loadFromData(device.Bytes(), "PNG"));
  ASSERT_EQ(back.size(), picture.size());
  EXPECT_EQ(DifferentPixels(back, picture), 0);
}

TEST(PngStream, StopsWhenAskedWhenTheDeviceFailsAndWhenDroppedUnfinished) {
  const QImage picture = TestPicture(400, 3000);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(picture.constBits());
  {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::atomic<int> asked{0};
    PngStream png(buffer, pixels, 400, 3000, 400, 96.0, [&](double) { return ++asked < 3; });
    png.RowsDrawn(0, 1500);
    EXPECT_FALSE(png.Finish(4));
    EXPECT_EQ(asked.load(), 3) << "asked again after it said stop";
    EXPECT_LT(buffer.size(), 400 * 3000) << "went on writing";
  }
  {
    QBuffer closed;  // not open: every write fails
    PngStream png(closed, pixels, 400, 3000, 400, 96.0);
    png.RowsDrawn(0, 3000);
    EXPECT_FALSE(png.Finish(2));
  }
  {
    // Dropped with rows that the writer waits for: it stops instead of waiting for ever.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PngStream png(buffer, pixels, 400, 3000, 400, 96.0);
    png.RowsDrawn(100, 200);
  }
}

}  // namespace
}  // namespace vantrel
