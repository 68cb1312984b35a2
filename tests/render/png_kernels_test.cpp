// Every set of the PNG encoder's processor-specific kernels, each file read back
// by two decoders that share no code with it: zlib's inflate on the IDAT stream
// (zlib header, deflate data and Adler-32 checked) and libpng on the whole file
// (every chunk's CRC checked).
#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <png.h>
#include <zlib.h>

#include "model/design/design.h"
#include "model/editor/element_types.h"
#include "model/pattern/tiling.h"
#include "model/recording_surface.h"
#include "render/painter_surface.h"

namespace vantrel {
namespace {

struct KernelCase {
  const char* Name;
  PngKernels Kernels;
};
std::ostream& operator<<(std::ostream& os, const KernelCase& c) { return os << c.Name; }

PngKernels Only(bool PngKernels::*kernel) {
  PngKernels k;
  k.*kernel = true;
  return k;
}

PngKernels Wide() {
  PngKernels k;
  k.Sse2 = k.Avx2 = true;
  return k;
}

PngKernels Every() {
  PngKernels k;
  k.Sse2 = k.Avx2 = k.Bmi2 = k.CarrylessCrc = true;
  return k;
}

/** The kernels asked for that this processor lacks, by name. */
std::string Lacking(const PngKernels& asked) {
  const PngKernels here = PngKernels::ThisCpu();
  std::string lacking;
  const auto note = [&](bool want, bool has, const char* name) {
    if (want && !has) lacking += lacking.empty() ? name : std::string(", ") + name;
  };
  note(asked.Sse2, here.Sse2, "SSE2");
  note(asked.Avx2, here.Avx2, "AVX2");
  note(asked.Bmi2, here.Bmi2, "BMI2");
  note(asked.CarrylessCrc, here.CarrylessCrc, "PCLMUL with SSE4.1");
  return lacking;
}

const KernelCase kKernelCases[] = {
    {"Scalar", PngKernels{}},
    {"Sse2", Only(&PngKernels::Sse2)},
    // The eight-pixel filter with the four-pixel one after it, and alone, with only plain code for the rest of a row.
    {"Avx2", Wide()},
    {"Avx2Alone", Only(&PngKernels::Avx2)},
    {"Bmi2", Only(&PngKernels::Bmi2)},
    {"CarrylessCrc", Only(&PngKernels::CarrylessCrc)},
    {"Every", Every()},
    {"ThisCpu", PngKernels::ThisCpu()},
};

/** Pixels as 0xFFRRGGBB, `Stride` apart, with noise past the width that must not leak into the file. */
struct Picture {
  int Width = 0, Height = 0, Stride = 0;
  std::vector<std::uint32_t> Pixels;
  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride) + static_cast<std::size_t>(x)];
  }
};

template <typename F>
Picture MakePicture(int w, int h, unsigned seed, F&& colour) {
  Picture p{w, h, w + 3, {}};
  std::mt19937 rng(seed);
  p.Pixels.resize(static_cast<std::size_t>(p.Stride) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < p.Stride; ++x)
      p.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Stride) + static_cast<std::size_t>(x)] =
          0xFF000000u | (x < w ? colour(x, y, rng) : rng() & 0xFFFFFFu);
  return p;
}

Picture Noise(int w, int h) {
  return MakePicture(w, h, 11, [](int, int, std::mt19937& rng) { return rng() & 0xFFFFFFu; });
}

Picture OneColour(int w, int h) {
  return MakePicture(w, h, 12, [](int, int, std::mt19937&) { return 0x0CC84Du; });
}

/** Runs of zeros after filtering well past a match's 258 bytes, broken by rare dots. */
Picture LongRuns(int w, int h) {
  return MakePicture(w, h, 13, [](int x, int y, std::mt19937&) {
    return (x * 7 + y * 3) % 1009 == 0 ? 0x202020u : 0xFFFFFFu;
  });
}

/**
 * Each row its own kind: noise, one colour, a copy of the row above, the row
 * above a step brighter, or runs of a repeated pixel of every length: literals,
 * zeros under both filters, repeated pixels and matches cut at the row's end.
 */
Picture Mixed(int w, int h) {
  Picture p = MakePicture(w, h, 14, [](int, int, std::mt19937& rng) { return rng() & 0xFFFFFFu; });
  std::mt19937 rng(15);
  for (int y = 0; y < h; ++y) {
    std::uint32_t* row = p.Pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Stride);
    const std::uint32_t* above = row - p.Stride;
    switch (y == 0 ? 0 : rng() % 5) {
      case 0:
        break;  // noise
      case 1:
        for (int x = 0; x < w; ++x) row[x] = 0xFF3366CCu;
        break;
      case 2:
        std::memcpy(row, above, static_cast<std::size_t>(w) * 4);
        break;
      case 3:
        for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | ((above[x] + 0x010101u) & 0xFFFFFFu);
        break;
      default:
        for (int x = 0, run = 1; x < w; ++run)
          for (int k = 0; k < run && x < w; ++k, ++x) row[x] = 0xFF000000u | ((static_cast<std::uint32_t>(run) * 0x2F1B07u) & 0xFFFFFFu);
        break;
    }
  }
  return p;
}

/** A pattern as the program draws it: type 12's cells, several areas filled in colour. */
Picture Pattern(int w, int h) {
  Design d = StartDesign();
  d.ElementType = 12;
  d.PatternRows = 3;
  d.PatternCols = 4;
  d.Cells = std::vector<bool>(12, true);
  d.BackColor = MakeColor(255, 245, 190);
  for (int a = 0; a < AreaCountOf(d); a += 3)
    d.Fills.push_back({static_cast<std::int16_t>(a), MakeColor(40 * (a % 6), 90, 200 - 10 * (a % 9)), 24});
  ElementState state;
  RecordingSurface designArea(400.0, 400.0);
  ApplyDesign(d, state, designArea);
  ImageSurface surface(w, h, 1.0, 96.0, 96.0);
  surface.SetBackColor(d.BackColor);
  surface.SetScaleModeTwips();
  surface.Cls();
  DrawPattern(state, surface, true, ColorMode::Recorded);
  const QImage& image = surface.Image();
  return MakePicture(w, h, 16, [&](int x, int y, std::mt19937&) { return image.pixel(x, y) & 0xFFFFFFu; });
}

struct PictureCase {
  const char* Name;
  Picture (*Make)(int, int);
  int Width, Height;
  int Threads;
};
std::ostream& operator<<(std::ostream& os, const PictureCase& c) { return os << c.Name; }

const PictureCase kPictureCases[] = {
    {"OnePixel", Mixed, 1, 1, 1},
    // Widths that no step of four or eight pixels divides, each with a few rows of every kind.
    {"Width1", Mixed, 1, 40, 2},
    {"Width3", Mixed, 3, 40, 2},
    {"Width7", Mixed, 7, 40, 2},
    {"Width9", Mixed, 9, 40, 2},
    {"Width15", Mixed, 15, 40, 2},
    {"Width17", Mixed, 17, 40, 2},
    {"Width31", Mixed, 31, 40, 2},
    {"Width33", Mixed, 33, 40, 2},
    {"Width63", Mixed, 63, 40, 2},
    {"Width65", Mixed, 65, 40, 2},
    {"OneRow", Mixed, 1001, 1, 2},
    {"OneRowOfNoise", Noise, 16384, 1, 3},
    {"OneColour", OneColour, 641, 479, 3},
    {"LongRuns", LongRuns, 5003, 61, 3},
    {"Noise", Noise, 997, 613, 4},
    {"Pattern", Pattern, 801, 601, 3},
    // Some 40 strips of about 43 rows each, packed on six threads.
    {"PatternInManyStrips", Pattern, 2000, 1700, 6},
};

/** The IDAT chunks' data joined: the zlib stream. Empty when the chunks do not walk to IEND. */
QByteArray IdatStream(const QByteArray& png) {
  QByteArray stream;
  if (!png.startsWith("\x89PNG\r\n\x1a\n")) return {};
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const auto length = static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + at));
    const QByteArray type = png.mid(at + 4, 4);
    if (at + 12 + length > png.size()) return {};
    if (type == "IDAT") stream += png.mid(at + 8, length);
    at += length + 12;
    if (type == "IEND") return at == png.size() ? stream : QByteArray();
  }
  return {};
}

/** zlib's inflate of the whole stream: the filtered rows, or an error naming what zlib found. */
std::optional<std::vector<std::uint8_t>> Inflate(const QByteArray& stream, std::size_t expected, std::string& error) {
  std::vector<std::uint8_t> raw(expected + 1);  // one byte more than expected, to see a stream that runs long
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    error = "inflateInit failed";
    return std::nullopt;
  }
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = raw.data();
  z.avail_out = static_cast<uInt>(raw.size());
  const int status = inflate(&z, Z_FINISH);
  const std::size_t produced = raw.size() - z.avail_out;
  const uInt left = z.avail_in;
  error = z.msg ? z.msg : "";
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    error = "inflate: " + std::to_string(status) + " " + error;
    return std::nullopt;
  }
  if (left != 0 || produced != expected) {
    error = std::to_string(left) + " bytes after the stream's end, " + std::to_string(produced) + " bytes inflated";
    return std::nullopt;
  }
  raw.resize(produced);
  return raw;
}

/** libpng's reading of the whole file as 8-bit RGB, or its error. */
std::optional<std::vector<std::uint8_t>> ReadWithLibpng(const QByteArray& png, int w, int h, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.constData(), static_cast<std::size_t>(png.size()))) {
    error = image.message;
    return std::nullopt;
  }
  if (static_cast<int>(image.width) != w || static_cast<int>(image.height) != h) {
    png_image_free(&image);
    error = "the size read is " + std::to_string(image.width) + " x " + std::to_string(image.height);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    error = image.message;
    return std::nullopt;
  }
  return rgb;
}

QByteArray Encode(const Picture& p, int threads, const PngKernels& kernels) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  if (!WritePng(buffer, p.Pixels.data(), p.Width, p.Height, p.Stride, 96.0, threads, {}, kernels)) return {};
  return buffer.data();
}

/** The first pixel libpng read differently, as text, or empty when every one matches. */
std::string FirstDifference(const Picture& p, const std::vector<std::uint8_t>& rgb) {
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const std::uint8_t* got = rgb.data() + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.Width) +
                                                  static_cast<std::size_t>(x));
      const std::uint32_t want = p.At(x, y);
      if (got[0] != ((want >> 16) & 0xFFu) || got[1] != ((want >> 8) & 0xFFu) || got[2] != (want & 0xFFu))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    }
  return {};
}

class PngKernelsTest : public ::testing::TestWithParam<std::tuple<KernelCase, PictureCase>> {};

TEST_P(PngKernelsTest, IndependentDecodersReadEveryPixelBackAndTheBytesMatchThePlainCode) {
  const auto& [kernels, picture] = GetParam();
  if (!kernels.Kernels.RunHere()) GTEST_SKIP() << "this processor has no " << Lacking(kernels.Kernels);
  const Picture p = picture.Make(picture.Width, picture.Height);
  const QByteArray png = Encode(p, picture.Threads, kernels.Kernels);
  ASSERT_FALSE(png.isEmpty()) << "the writer failed";

  const QByteArray stream = IdatStream(png);
  ASSERT_FALSE(stream.isEmpty()) << "the chunks do not lead to IEND";
  std::string error;
  const auto raw = Inflate(stream, static_cast<std::size_t>(p.Height) * (3 * static_cast<std::size_t>(p.Width) + 1), error);
  ASSERT_TRUE(raw) << error;

  const auto rgb = ReadWithLibpng(png, p.Width, p.Height, error);
  ASSERT_TRUE(rgb) << "libpng: " << error;
  EXPECT_EQ(FirstDifference(p, *rgb), "");

  // Every kernel is only a quicker way to the same stream.
  EXPECT_TRUE(png == Encode(p, picture.Threads, PngKernels{})) << "differs from the plain code's file";
}

INSTANTIATE_TEST_SUITE_P(Kernels, PngKernelsTest,
                         ::testing::Combine(::testing::ValuesIn(kKernelCases), ::testing::ValuesIn(kPictureCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

TEST(PngKernels, TheDecodersCatchABrokenChecksum) {
  // Without these, the test above could pass on files that readers throw away.
  const Picture p = Mixed(65, 40);
  const QByteArray png = Encode(p, 2, PngKernels::ThisCpu());
  ASSERT_FALSE(png.isEmpty());
  const QByteArray stream = IdatStream(png);
  const std::size_t raw = 40 * (3 * 65 + 1);
  std::string error;
  ASSERT_TRUE(Inflate(stream, raw, error)) << error;
  ASSERT_TRUE(ReadWithLibpng(png, 65, 40, error)) << error;

  QByteArray badAdler = stream;
  badAdler[badAdler.size() - 1] = static_cast<char>(badAdler.back() ^ 1);
  EXPECT_FALSE(Inflate(badAdler, raw, error));
  // The first IDAT chunk follows the signature, IHDR and pHYs; its CRC is the last four bytes of it.
  const qsizetype idat = 8 + 25 + 21;
  ASSERT_EQ(png.mid(idat + 4, 4), "IDAT");
  const qsizetype idatCrc = idat + 8 + static_cast<qsizetype>(qFromBigEndian<quint32>(png.constData() + idat));
  QByteArray badCrc = png;
  badCrc[idatCrc] = static_cast<char>(badCrc[idatCrc] ^ 1);
  EXPECT_FALSE(ReadWithLibpng(badCrc, 65, 40, error));
}

TEST(PngKernels, AKernelThisProcessorLacksIsNeverUsed) {
  const PngKernels here = PngKernels::ThisCpu();
  const PngKernels asked = Every().OnThisCpu();
  EXPECT_EQ(asked.Sse2, here.Sse2);
  EXPECT_EQ(asked.Avx2, here.Avx2);
  EXPECT_EQ(asked.Bmi2, here.Bmi2);
  EXPECT_EQ(asked.CarrylessCrc, here.CarrylessCrc);
  EXPECT_TRUE(here.RunHere());
  EXPECT_EQ(Every().RunHere(), here.Sse2 && here.Avx2 && here.Bmi2 && here.CarrylessCrc);
}

}  // namespace
}  // namespace vantrel
