#include "model/raster/line_raster.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vantrel {
namespace {

constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
constexpr std::uint32_t kBlackPixel = 0xFF000000u;
// Outside the picture: whatever the raster writes there is a fault.
constexpr std::uint32_t kGuard = 0x12345678u;

struct Line {
  double X1, Y1, X2, Y2;
  Color Colour;
};

// Lines of every direction and length, some wholly or partly outside a w x h buffer.
std::vector<Line> RandomLines(int w, int h, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-0.3 * w, 1.3 * w), y(-0.3 * h, 1.3 * h);
  std::uniform_real_distribution<double> shortStep(-40.0, 40.0);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    const double x1 = x(rng), y1 = y(rng);
    // Mostly short lines, as the patterns draw them, and some that cross the picture.
    const bool crossing = i % 8 == 0;
    const double x2 = crossing ? x(rng) : x1 + shortStep(rng);
    const double y2 = crossing ? y(rng) : y1 + shortStep(rng);
    lines.push_back({x1, y1, x2, y2, colour(rng)});
  }
  // Axis-parallel, diagonal and zero-length lines, and lines along the edges.
  lines.push_back({0.0, 0.0, static_cast<double>(w), 0.0, 0x0000FF});
  lines.push_back({0.0, h - 0.5, static_cast<double>(w), h - 0.5, 0x00FF00});
  lines.push_back({w - 0.25, -5.0, w - 0.25, h + 5.0, 0xFF0000});
  lines.push_back({-3.0, -3.0, w + 3.0, h + 3.0, 0x808080});
  lines.push_back({w * 0.5, h * 0.5, w * 0.5, h * 0.5, 0x000000});
  return lines;
}

/** A w x h picture in a buffer whose rows are `pad` guard pixels wider, with guard rows around. */
class GuardedBuffer {
 public:
  GuardedBuffer(int w, int h, int pad)
      : w_(w), h_(h), stride_(w + pad), data_(static_cast<std::size_t>(stride_) * (h + 2), kGuard) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) At(x, y) = kWhitePixel;
  }
  std::uint32_t* Picture() { return data_.data() + stride_; }
  int Stride() const { return stride_; }
  std::uint32_t& At(int x, int y) {
    return data_[static_cast<std::size_t>(y + 1) * stride_ + static_cast<std::size_t>(x)];
  }
  /** Every pixel outside the picture still holds the guard. */
  bool GuardsIntact() const {
    for (int y = -1; y <= h_; ++y)
      for (int x = 0; x < stride_; ++x) {
        const bool inside = y >= 0 && y < h_ && x < w_;
        if (!inside && data_[static_cast<std::size_t>(y + 1) * stride_ + x] != kGuard) return false;
      }
    return true;
  }

 private:
  int w_, h_, stride_;
  std::vector<std::uint32_t> data_;
};

// Long shallow and steep lines of every colour, across the whole picture and so
// across every band edge, many of them flat enough for the vector runs.
std::vector<Line> LongLines(int w, int h, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-0.1 * w, 1.1 * w), y(-0.1 * h, 1.1 * h);
  std::uniform_real_distribution<double> slope(-0.6, 0.6);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    const double x1 = x(rng), y1 = y(rng), length = 0.8 * std::max(w, h), s = slope(rng);
    if (i % 3 == 2)
      lines.push_back({x1, y1, x1 + s * length, y1 + length, colour(rng)});
    else
      lines.push_back({x1, y1, x1 + length, y1 + s * length, colour(rng)});
  }
  return lines;
}

// Short lines of 0 to 17 steps in every direction, so that lines begin and end at
// every place within a run of vector steps; many of them hang over an edge of the
// picture or cross from one band to the next.
std::vector<Line> ShortLines(int w, int h, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> x(-12.0, w + 12.0), y(-12.0, h + 12.0);
  std::uniform_real_distribution<double> slope(-1.0, 1.0);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    const double x1 = x(rng), y1 = y(rng), s = slope(rng);
    const double length = (i % 18) + 0.5 * (i % 3);
    const double sign = i % 4 < 2 ? 1.0 : -1.0;
    if (i % 2 == 0)
      lines.push_back({x1, y1, x1 + sign * length, y1 + s * length, colour(rng)});
    else
      lines.push_back({x1, y1, x1 + s * length, y1 + sign * length, colour(rng)});
  }
  return lines;
}

// Short lines packed into a few clusters of different density, as a pattern's
// cells are, with one dense cluster on a row that a cut is likely to fall on;
// the bands cut by work then differ greatly in height.
std::vector<Line> ClusteredLines(int w, int h, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0), step(-6.0, 6.0);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  struct Cluster {
    double X, Y, Size, Share;
  };
  const Cluster clusters[] = {{0.5, 0.5, 0.08, 0.6}, {0.2, 0.1, 0.3, 0.25}, {0.8, 0.9, 0.15, 0.15}};
  std::vector<Line> lines;
  for (const Cluster& c : clusters)
    for (int i = 0; i < static_cast<int>(count * c.Share); ++i) {
      const double x1 = (c.X + c.Size * (unit(rng) - 0.5)) * w;
      const double y1 = (c.Y + c.Size * (unit(rng) - 0.5)) * h;
      lines.push_back({x1, y1, x1 + step(rng), y1 + step(rng), colour(rng)});
    }
  return lines;
}

// Lines between pixel centres with slopes of simple fractions, rising and
// falling: their positions across the line land exactly on row and column edges
// at many steps, so a band's first and last steps are decided on the edge itself.
std::vector<Line> ExactLines(int w, int h, int count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> x(0, std::max(0, w - 1)), y(0, std::max(0, h - 1));
  std::uniform_int_distribution<int> length(1, 40), pick(0, 5), sign(0, 1);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  const int slopes[][2] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {3, 4}, {2, 3}};
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    const auto& s = slopes[pick(rng)];
    const int steps = length(rng) * s[1];
    int major = steps * (sign(rng) ? 1 : -1);
    int minor = steps / s[1] * s[0] * (sign(rng) ? 1 : -1);
    if (sign(rng)) std::swap(major, minor);  // steep as often as shallow
    const double x1 = x(rng) + 0.5, y1 = y(rng) + 0.5;
    lines.push_back({x1, y1, x1 + major, y1 + minor, colour(rng)});
  }
  return lines;
}

/** How the picture is drawn: threads, and whether shallow lines blend in vector runs. */
struct Way {
  int Threads = 1;
  bool Vector = true;
  // Draws the lines in this many groups (0: queued one by one, then flushed).
  std::size_t Groups = 0;
  // Paints the picture kClearColour first: at once, or band by band with the drawing.
  enum { None, First, WithDrawing } Clear = None;
  // No buffer: the bands are handed over one by one and put together here.
  bool InBands = false;
};

constexpr Color kClearColour = 0x336699;

/**
 * Puts the bands handed over together into a picture, and counts how often each
 * row came. It reads only the rows it is given, and only while it is given them.
 */
class BandCollector : public LineRaster::RowsListener {
 public:
  BandCollector(int w, int h) : width_(w), height_(h), picture_(static_cast<std::size_t>(w) * h), times_(h) {}
  void RowsDrawn(int top, int bottom, const std::uint32_t* rows, int stride) override {
    ASSERT_LE(0, top);
    ASSERT_LE(top, bottom);
    ASSERT_LE(bottom, height_);
    ASSERT_GE(stride, width_);
    for (int y = top; y < bottom; ++y) {
      ++times_[static_cast<std::size_t>(y)];
      const std::uint32_t* row = rows + static_cast<std::ptrdiff_t>(y - top) * stride;
      std::copy(row, row + width_, picture_.begin() + static_cast<std::ptrdiff_t>(y) * width_);
    }
  }
  double WorkPerPixel() const override { return 4.0; }
  const std::vector<std::uint32_t>& Picture() const { return picture_; }
  /** Rows handed over other than once. */
  int Miscounted() const {
    return static_cast<int>(std::count_if(times_.begin(), times_.end(), [](const auto& n) { return n != 1; }));
  }

 private:
  int width_, height_;
  std::vector<std::uint32_t> picture_;
  std::vector<std::atomic<int>> times_;
};

std::vector<std::uint32_t> DrawInBands(int w, int h, const std::vector<Line>& lines, Way way) {
  LineRaster raster(LineRaster::InBands{}, w, h);
  EXPECT_EQ(raster.Pixels(), nullptr);
  raster.SetThreadLimits(64, 1);
  raster.SetVectorBlend(way.Vector);
  if (way.Clear == Way::First) raster.Clear(kClearColour, way.Threads);
  if (way.Clear == Way::WithDrawing) raster.ClearWithNextDrawing(kClearColour);
  BandCollector bands(w, h);
  // Queued lines wait for the drawing, which draws them before the groups.
  const std::size_t queued = way.Groups == 0 ? lines.size() : lines.size() / 3;
  for (std::size_t i = 0; i < queued; ++i) raster.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
  raster.Flush(way.Threads);
  EXPECT_EQ(raster.PendingLines(), queued) << "with no buffer to draw in, the lines wait";
  const std::size_t groups = way.Groups;
  const std::size_t per = groups ? (lines.size() - queued + groups - 1) / groups : 0;
  raster.DrawGroups(
      groups,
      [&](std::size_t g, LineRaster::LineSink& sink) {
        for (std::size_t i = queued + g * per; i < std::min(lines.size(), queued + (g + 1) * per); ++i)
          sink.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
      },
      way.Threads, &bands);
  EXPECT_EQ(raster.PendingLines(), 0u);
  EXPECT_EQ(bands.Miscounted(), 0);
  return bands.Picture();
}

std::vector<std::uint32_t> Draw(int w, int h, const std::vector<Line>& lines, Way way) {
  if (way.InBands) return DrawInBands(w, h, lines, way);
  GuardedBuffer buffer(w, h, 3);
  LineRaster raster(buffer.Picture(), w, h, buffer.Stride());
  // Every thread asked for, whatever this machine has and however few the lines.
  raster.SetThreadLimits(64, 1);
  raster.SetVectorBlend(way.Vector);
  if (way.Clear == Way::First) raster.Clear(kClearColour, way.Threads);
  if (way.Clear == Way::WithDrawing) raster.ClearWithNextDrawing(kClearColour);
  if (way.Groups == 0) {
    for (const Line& l : lines) raster.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    raster.Flush(way.Threads);
  } else {
    const std::size_t per = (lines.size() + way.Groups - 1) / way.Groups;
    raster.DrawGroups(
        way.Groups,
        [&](std::size_t g, LineRaster::LineSink& sink) {
          for (std::size_t i = g * per; i < std::min(lines.size(), (g + 1) * per); ++i)
            sink.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
        },
        way.Threads);
  }
  EXPECT_EQ(raster.PendingLines(), 0u);
  EXPECT_FALSE(raster.ClearWaiting());
  EXPECT_TRUE(buffer.GuardsIntact()) << "a pixel outside the picture was written";
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels.push_back(raster.Pixel(x, y));
  return pixels;
}

std::size_t CountDifferent(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

struct SizeCase {
  std::string Name;
  int Width, Height, Lines;
};

class ParallelBands : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ParallelBands, GiveTheSequentialPictureForEveryThreadCount) {
  const SizeCase& c = GetParam();
  for (const auto& lines : {RandomLines(c.Width, c.Height, c.Lines, 7),
                            LongLines(c.Width, c.Height, c.Lines / 20 + 3, 5),
                            ShortLines(c.Width, c.Height, c.Lines, 3),
                            ClusteredLines(c.Width, c.Height, c.Lines, 3),
                            ExactLines(c.Width, c.Height, std::min(c.Lines / 2, 2000), 11)}) {
    // One step at a time on one thread: the blend rule as it stands, pixel by pixel.
    const std::vector<std::uint32_t> sequential = Draw(c.Width, c.Height, lines, {1, false});
    // The lines must actually have drawn something for the comparison to mean anything.
    const std::vector<std::uint32_t> blank(sequential.size(), kWhitePixel);
    ASSERT_GT(CountDifferent(sequential, blank), std::min(sequential.size() / 20, lines.size()));
    // Vector runs or single steps, queued or in groups, on one thread or many.
    const Way ways[] = {{1, true}, {1, true, 5}, {2, true}, {3, false}, {7, true, 13}, {16, true}};
    for (const Way& way : ways)
      EXPECT_EQ(CountDifferent(Draw(c.Width, c.Height, lines, way), sequential), 0u)
          << way.Threads << " threads, " << (way.Vector ? "vector runs, " : "single steps, ")
          << way.Groups << " groups";
    // A clear that waits for the drawing paints each band before its lines: the
    // picture of a clear, then the lines.
    const std::vector<std::uint32_t> cleared =
        Draw(c.Width, c.Height, lines, {1, false, 0, Way::First});
    // Without a buffer, the bands put together: one thread and many, queued
    // lines alone and before groups; at the wider sizes a band room holds fewer
    // rows than the picture, so even one thread draws several bands.
    const Way clearing[] = {{1, true, 0, Way::WithDrawing},
                            {3, false, 0, Way::WithDrawing},
                            {7, true, 13, Way::WithDrawing},
                            {1, false, 0, Way::First, true},
                            {1, true, 4, Way::WithDrawing, true},
                            {3, true, 0, Way::WithDrawing, true},
                            {16, false, 13, Way::First, true}};
    for (const Way& way : clearing)
      EXPECT_EQ(CountDifferent(Draw(c.Width, c.Height, lines, way), cleared), 0u)
          << way.Threads << " threads, " << way.Groups << " groups, the clear with the drawing"
          << (way.InBands ? ", in bands" : "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ParallelBands,
    ::testing::Values(SizeCase{"Tiny", 5, 3, 300}, SizeCase{"Small", 64, 48, 3000},
                      SizeCase{"OddScreen", 1921, 1079, 20000},
                      SizeCase{"OddLargeScreen", 3839, 2161, 8000},
                      SizeCase{"TallNarrow", 7, 1500, 4000},
                      // Rows of a width no vector divides, and one narrower than a run.
                      SizeCase{"OddWidth", 13, 400, 2000}, SizeCase{"NarrowerThanARun", 5, 300, 1500},
                      // Fewer rows than threads, and than the least band.
                      SizeCase{"OneRow", 300, 1, 400}, SizeCase{"TwoRows", 40, 2, 300}),
    [](const auto& info) { return info.param.Name; });

// --- where single lines land -------------------------------------------------------

struct Expected {
  int X, Y;
  std::uint32_t Pixel;
};

struct LineCase {
  std::string Name;
  Line Drawn;
  std::vector<Expected> Pixels;
  /** How many pixels in all the line changes. */
  int Changed;
};

class SingleLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SingleLine, CoversTheExpectedPixels) {
  const LineCase& c = GetParam();
  GuardedBuffer buffer(20, 12, 2);
  LineRaster raster(buffer.Picture(), 20, 12, buffer.Stride());
  raster.AddLine(c.Drawn.X1, c.Drawn.Y1, c.Drawn.X2, c.Drawn.Y2, c.Drawn.Colour);
  raster.Flush(1);
  EXPECT_TRUE(buffer.GuardsIntact());
  for (const Expected& e : c.Pixels)
    EXPECT_EQ(raster.Pixel(e.X, e.Y), e.Pixel) << "pixel " << e.X << ", " << e.Y;
  int changed = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) changed += raster.Pixel(x, y) != kWhitePixel;
  EXPECT_EQ(changed, c.Changed);
}

// Black at half coverage on white: (255 * 128) >> 8.
constexpr std::uint32_t kHalfGrey = 0xFF7F7F7Fu;

std::vector<Expected> Row(int y, int x1, int x2, std::uint32_t pixel) {
  std::vector<Expected> out;
  for (int x = x1; x <= x2; ++x) out.push_back({x, y, pixel});
  return out;
}
std::vector<Expected> Column(int x, int y1, int y2, std::uint32_t pixel) {
  std::vector<Expected> out;
  for (int y = y1; y <= y2; ++y) out.push_back({x, y, pixel});
  return out;
}
std::vector<Expected> Join(std::vector<Expected> a, const std::vector<Expected>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SingleLine,
    ::testing::Values(
        // On a row's centre: that row only, from the pixel of one end to the other's.
        LineCase{"HorizontalOnRowCentre", {2.0, 5.5, 12.0, 5.5, kBlack}, Row(5, 2, 12, kBlackPixel), 11},
        // Between two rows: both at half.
        LineCase{"HorizontalBetweenRows",
                 {2.0, 5.0, 12.9, 5.0, kBlack},
                 Join(Row(4, 2, 12, kHalfGrey), Row(5, 2, 12, kHalfGrey)),
                 22},
        LineCase{"VerticalOnColumnCentre", {7.5, 1.2, 7.5, 9.7, kBlack}, Column(7, 1, 9, kBlackPixel), 9},
        LineCase{"VerticalBetweenColumns",
                 {8.0, 9.0, 8.0, 3.0, kBlack},
                 Join(Column(7, 3, 9, kHalfGrey), Column(8, 3, 9, kHalfGrey)),
                 14},
        LineCase{"DiagonalThroughCentres",
                 {0.5, 0.5, 10.5, 10.5, kBlack},
                 {{0, 0, kBlackPixel}, {5, 5, kBlackPixel}, {10, 10, kBlackPixel}},
                 11},
        // A quarter of the way down from a row's centre: 3/4 there, 1/4 in the next row.
        LineCase{"HorizontalQuarterOff",
                 {0.0, 3.75, 19.99, 3.75, kBlack},
                 Join(Row(3, 0, 19, 0xFF3F3F3Fu), Row(4, 0, 19, 0xFFBFBFBFu)),
                 40},
        // The colour arrives as 0x00BBGGRR and lands as 0xFFRRGGBB.
        LineCase{"ColourIsConverted", {3.0, 2.5, 4.0, 2.5, 0x00336699}, Row(2, 3, 4, 0xFF996633u), 2},
        LineCase{"ZeroLengthOnACentre", {3.5, 4.5, 3.5, 4.5, kBlack}, {{3, 4, kBlackPixel}}, 1},
        LineCase{"ZeroLengthBetweenRows",
                 {3.5, 4.0, 3.5, 4.0, kBlack},
                 {{3, 3, kHalfGrey}, {3, 4, kHalfGrey}},
                 2},
        // Partly outside: only the part inside is drawn, nothing beyond the edges.
        LineCase{"HorizontalThroughBothSides", {-50.0, 6.5, 70.0, 6.5, kBlack}, Row(6, 0, 19, kBlackPixel), 20},
        LineCase{"VerticalThroughTopAndBottom",
                 {19.5, -100.0, 19.5, 100.0, kBlack},
                 Column(19, 0, 11, kBlackPixel),
                 12},
        // Ends a billion pixels away still give the line through the picture.
        LineCase{"FarEndsVertical", {4.5, -1e9, 4.5, 1e12, kBlack}, Column(4, 0, 11, kBlackPixel), 12},
        // Through the pixel centres (m, m), cut off at the bottom.
        LineCase{"FarEndsDiagonal",
                 {-1e9, -1e9, 1e9, 1e9, kBlack},
                 {{0, 0, kBlackPixel}, {5, 5, kBlackPixel}, {11, 11, kBlackPixel}},
                 12},
        // Just outside an edge, with the other pixel of its pair inside.
        LineCase{"HalfAboveTheTop", {2.0, 0.0, 5.0, 0.0, kBlack}, Row(0, 2, 5, kHalfGrey), 4},
        LineCase{"HalfLeftOfTheLeftEdge", {0.0, 2.0, 0.0, 4.0, kBlack}, Column(0, 2, 4, kHalfGrey), 3},
        // Wholly outside, or no line at all: nothing changes.
        LineCase{"WhollyLeft", {-30.0, -5.0, -2.0, 30.0, kBlack}, {}, 0},
        LineCase{"WhollyBelow", {-5.0, 13.5, 40.0, 20.0, kBlack}, {}, 0},
        LineCase{"WhollyRightAndFar", {21.0, 0.0, 1e15, 1e14, kBlack}, {}, 0},
        LineCase{"NotANumber", {std::nan(""), 1.0, 5.0, 5.0, kBlack}, {}, 0},
        LineCase{"NotANumberAtTheOtherEnd", {1.0, 1.0, 5.0, std::nan(""), kBlack}, {}, 0},
        LineCase{"Infinite",
                 {std::numeric_limits<double>::infinity(), 1.0, 5.0, 5.0, kBlack},
                 {},
                 0}),
    [](const auto& info) { return info.param.Name; });

TEST(LineRaster, LaterLinesLieOnTopOfEarlierOnes) {
  for (int threads : {1, 4}) {
    LineRaster raster(30, 20);
    raster.Clear(kWhite);
    raster.AddLine(0.0, 10.5, 30.0, 10.5, 0x0000FF);  // red
    raster.AddLine(15.5, 0.0, 15.5, 20.0, 0xFF0000);  // blue, across the red one
    raster.AddLine(0.0, 10.5, 10.0, 10.5, 0x00FF00);  // green, over the left of the red one
    raster.Flush(threads);
    EXPECT_EQ(raster.Pixel(15, 10), 0xFF0000FFu) << threads;
    EXPECT_EQ(raster.Pixel(5, 10), 0xFF00FF00u) << threads;
    EXPECT_EQ(raster.Pixel(20, 10), 0xFFFF0000u) << threads;
    EXPECT_EQ(raster.Pixel(15, 3), 0xFF0000FFu) << threads;
  }
}

TEST(LineRaster, PartialCoverageBlendsWithWhatIsThere) {
  LineRaster raster(10, 10);
  raster.Clear(0x0000FF);  // red background
  raster.AddLine(0.0, 5.0, 10.0, 5.0, 0xFF0000);  // blue, half on rows 4 and 5
  raster.Flush(1);
  // Half red, half blue: (255 * 128) >> 8 = 127 of each.
  EXPECT_EQ(raster.Pixel(3, 4), 0xFF7F007Fu);
  EXPECT_EQ(raster.Pixel(3, 5), 0xFF7F007Fu);
  EXPECT_EQ(raster.Pixel(3, 6), 0xFFFF0000u);
}

TEST(LineRaster, ClearPaintsEveryPixelAndDropsPendingLines) {
  // Large enough that several threads share the clearing.
  constexpr int kW = 701, kH = 403;
  for (int threads : {1, 6}) {
    GuardedBuffer buffer(kW, kH, 5);
    LineRaster raster(buffer.Picture(), kW, kH, buffer.Stride());
    raster.AddLine(0.0, 1.5, kW, 1.5, kBlack);
    raster.Clear(0x00FF00, threads);
    EXPECT_EQ(raster.PendingLines(), 0u);
    raster.Flush(threads);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) wrong += raster.Pixel(x, y) != 0xFF00FF00u;
    EXPECT_EQ(wrong, 0) << threads << " threads";
    EXPECT_TRUE(buffer.GuardsIntact()) << threads << " threads";
  }
}

TEST(LineRaster, AClearWaitingForTheDrawingIsPaintedByAnyDrawingOrCancelledByAClear) {
  constexpr int kW = 301, kH = 203;
  const std::uint32_t green = LineRaster::ToPixel(0x00FF00);
  auto count = [&](const LineRaster& raster, std::uint32_t pixel) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) n += raster.Pixel(x, y) == pixel;
    return n;
  };
  for (int threads : {1, 6}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    // Lines queued before it are covered by it; a flush with no lines still paints it.
    LineRaster flushed(kW, kH);
    flushed.AddLine(0.0, 1.5, kW, 1.5, kWhite);
    flushed.ClearWithNextDrawing(0x00FF00);
    EXPECT_EQ(flushed.PendingLines(), 0u);
    EXPECT_TRUE(flushed.ClearWaiting());
    EXPECT_EQ(count(flushed, kBlackPixel), kW * kH) << "painted before any drawing";
    flushed.Flush(threads);
    EXPECT_FALSE(flushed.ClearWaiting());
    EXPECT_EQ(count(flushed, green), kW * kH);

    // No groups at all: still painted.
    LineRaster noGroups(kW, kH);
    noGroups.ClearWithNextDrawing(0x00FF00);
    noGroups.DrawGroups(0, [](std::size_t, LineRaster::LineSink&) {}, threads);
    EXPECT_EQ(count(noGroups, green), kW * kH);

    // Groups with no lines in the picture: every pixel painted, on every thread count.
    LineRaster offPicture(kW, kH);
    offPicture.SetThreadLimits(8, 1);
    offPicture.ClearWithNextDrawing(0x00FF00);
    offPicture.DrawGroups(
        9, [](std::size_t, LineRaster::LineSink& sink) { sink.AddLine(-50.0, -5.0, -10.0, -9.0, kWhite); },
        threads);
    EXPECT_EQ(count(offPicture, green), kW * kH);

    // A Clear after it wins, and nothing waits any more.
    LineRaster cancelled(kW, kH);
    cancelled.ClearWithNextDrawing(0x00FF00);
    cancelled.Clear(kWhite, threads);
    EXPECT_FALSE(cancelled.ClearWaiting());
    cancelled.Flush(threads);
    EXPECT_EQ(count(cancelled, kWhitePixel), kW * kH);
  }
}

TEST(LineRaster, OwnedBufferStartsBlackWithRowsOneWidthApart) {
  LineRaster raster(7, 3);
  EXPECT_EQ(raster.Stride(), 7);
  raster.AddLine(0.0, 2.5, 7.0, 2.5, kWhite);
  raster.Flush(1);
  EXPECT_EQ(raster.Pixel(6, 1), kBlackPixel);
  EXPECT_EQ(raster.Pixels()[2 * 7 + 6], kWhitePixel);
}

TEST(LineRaster, RepeatedFlushesKeepDrawingInOrder) {
  // The threads outlive one flush; later flushes, with more or fewer threads than
  // before, must still draw every line in order.
  LineRaster parallel(200, 150);
  LineRaster sequential(200, 150);
  const std::vector<Line> lines = RandomLines(200, 150, 2000, 11);
  const int threads[] = {5, 1, 12, 2};
  for (std::size_t part = 0; part < 4; ++part) {
    for (std::size_t i = part * lines.size() / 4; i < (part + 1) * lines.size() / 4; ++i) {
      const Line& l = lines[i];
      parallel.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
      sequential.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    }
    parallel.Flush(threads[part]);
    sequential.Flush(1);
  }
  int different = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) different += parallel.Pixel(x, y) != sequential.Pixel(x, y);
  EXPECT_EQ(different, 0);
}

TEST(LineRaster, GroupsMadeOnManyThreadsLieInGroupOrder) {
  // Each group draws across the same row; the last group's colour must win.
  LineRaster raster(40, 10);
  raster.SetThreadLimits(8, 1);
  raster.Clear(kWhite);
  raster.AddLine(0.0, 5.5, 40.0, 5.5, 0x00FF00);  // queued before: drawn first
  const Color colours[] = {0x0000FF, 0xFF0000, 0x000000, 0x808080};
  raster.DrawGroups(
      4, [&](std::size_t g, LineRaster::LineSink& sink) { sink.AddLine(0.0, 5.5, 40.0 - g, 5.5, colours[g]); },
      8);
  EXPECT_EQ(raster.PendingLines(), 0u);
  EXPECT_EQ(raster.Pixel(10, 5), LineRaster::ToPixel(0x808080));
  // A line ending at x covers pixel floor(x): group g reaches pixel 39 - g, at least 37.
  EXPECT_EQ(raster.Pixel(38, 5), LineRaster::ToPixel(0x000000)) << "group 3 ends at pixel 37";
  EXPECT_EQ(raster.Pixel(39, 5), LineRaster::ToPixel(0xFF0000)) << "group 2 ends at pixel 38";
}

/**
 * Keeps a copy of each row as it is handed over, so that the copy shows whether
 * the row was final then, and counts how often each row came.
 */
class RowsCopier : public LineRaster::RowsListener {
 public:
  RowsCopier(const LineRaster& raster)
      : raster_(raster), copy_(static_cast<std::size_t>(raster.Width() * raster.Height())), times_(raster.Height()) {}
  void RowsDrawn(int top, int bottom, const std::uint32_t* rows, int stride) override {
    ASSERT_LE(0, top);
    ASSERT_LE(top, bottom);
    ASSERT_LE(bottom, raster_.Height());
    ASSERT_EQ(rows, raster_.Pixels() + static_cast<std::ptrdiff_t>(top) * stride) << "the rows in the buffer";
    ASSERT_EQ(stride, raster_.Stride());
    for (int y = top; y < bottom; ++y) {
      ++times_[static_cast<std::size_t>(y)];
      for (int x = 0; x < raster_.Width(); ++x)
        copy_[static_cast<std::size_t>(y * raster_.Width() + x)] = raster_.Pixel(x, y);
    }
  }
  double WorkPerPixel() const override { return 4.0; }
  const std::vector<std::uint32_t>& Copy() const { return copy_; }
  /** Rows handed over other than once. */
  int Miscounted() const {
    return static_cast<int>(std::count_if(times_.begin(), times_.end(), [](int n) { return n != 1; }));
  }

 private:
  const LineRaster& raster_;
  std::vector<std::uint32_t> copy_;
  std::vector<std::atomic<int>> times_;
};

TEST(LineRaster, AListenerGetsEveryRowOnceAndOnlyWhenItIsFinal) {
  const int w = 300, h = 420;
  const auto lines = RandomLines(w, h, 3000, 21);
  const std::vector<std::uint32_t> sequential = Draw(w, h, lines, {1, false, 0, Way::First});
  struct Case {
    int Threads;
    std::size_t Groups;
  };
  // One thread, and many threads with a waiting clear painted band by band; no groups at all.
  for (const Case c : {Case{1, 4}, Case{3, 7}, Case{8, 30}, Case{8, 0}}) {
    LineRaster raster(w, h);
    raster.SetThreadLimits(64, 1);
    raster.Clear(kBlack);
    raster.ClearWithNextDrawing(kClearColour);
    RowsCopier copier(raster);
    const std::size_t per = c.Groups ? (lines.size() + c.Groups - 1) / c.Groups : 0;
    raster.DrawGroups(
        c.Groups,
        [&](std::size_t g, LineRaster::LineSink& sink) {
          for (std::size_t i = g * per; i < std::min(lines.size(), (g + 1) * per); ++i)
            sink.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
        },
        c.Threads, &copier);
    EXPECT_EQ(copier.Miscounted(), 0) << c.Threads << " threads, " << c.Groups << " groups";
    if (c.Groups == 0) {
      // Nothing drawn: the rows are the waiting clear's.
      EXPECT_EQ(std::count(copier.Copy().begin(), copier.Copy().end(), LineRaster::ToPixel(kClearColour)), w * h);
      continue;
    }
    EXPECT_EQ(CountDifferent(copier.Copy(), sequential), 0u) << c.Threads << " threads, " << c.Groups << " groups";
  }
}

TEST(LineRaster, ARasterWithoutABufferStartsBlackAsAnOwnedBufferDoes) {
  const int w = 120, h = 90;
  const auto lines = RandomLines(w, h, 300, 9);
  LineRaster owned(w, h);
  for (const Line& l : lines) owned.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
  owned.Flush(1);
  for (const int threads : {1, 4}) {
    LineRaster bands(LineRaster::InBands{}, w, h);
    bands.SetThreadLimits(64, 1);
    for (const Line& l : lines) bands.AddLine(l.X1, l.Y1, l.X2, l.Y2, l.Colour);
    BandCollector collected(w, h);
    bands.DrawGroups(0, {}, threads, &collected);
    int different = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        different += collected.Picture()[static_cast<std::size_t>(y * w + x)] != owned.Pixel(x, y);
    EXPECT_EQ(different, 0) << threads << " threads";
  }
}

TEST(LineRaster, AGroupThatFailsOnAnyThreadFailsTheDrawingOnTheCallersThread) {
  const int w = 200, h = 150;
  const auto lines = RandomLines(w, h, 1200, 5);
  const std::vector<std::uint32_t> cleared =
      Draw(w, h, std::vector<Line>(lines.begin(), lines.begin() + 1200), {1, false, 0, Way::First});
  for (const bool inBands : {false, true}) {
    for (const std::size_t failing : {std::size_t{0}, std::size_t{6}, std::size_t{11}}) {
      std::unique_ptr<LineRaster> raster = inBands ? std::make_unique<LineRaster>(LineRaster::InBands{}, w, h)
                                                   : std::make_unique<LineRaster>(w, h);
      raster->SetThreadLimits(64, 1);
      BandCollector bands(w, h);
      const auto make = [&](std::size_t g, LineRaster::LineSink& sink) {
        if (g == failing) throw std::bad_alloc();
        for (std::size_t i = g * 100; i < (g + 1) * 100; ++i)
          sink.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
      };
      // Group 0 is made on the caller's thread; the others on any of eight.
      EXPECT_THROW(raster->DrawGroups(12, make, 8, &bands), std::bad_alloc) << "group " << failing;
      // The raster is still good for the next drawing.
      const auto fine = [&](std::size_t g, LineRaster::LineSink& sink) {
        for (std::size_t i = g * 100; i < (g + 1) * 100; ++i)
          sink.AddLine(lines[i].X1, lines[i].Y1, lines[i].X2, lines[i].Y2, lines[i].Colour);
      };
      raster->ClearWithNextDrawing(kClearColour);
      BandCollector again(w, h);
      raster->DrawGroups(12, fine, 8, &again);
      EXPECT_EQ(again.Miscounted(), 0);
      EXPECT_EQ(CountDifferent(again.Picture(), cleared), 0u) << "group " << failing << (inBands ? ", in bands" : "");
    }
  }
}

// Restores the calling thread's CPU mask when it goes.
class MaskGuard {
 public:
  MaskGuard() { sched_getaffinity(0, sizeof saved_, &saved_); }
  ~MaskGuard() { sched_setaffinity(0, sizeof saved_, &saved_); }
  const cpu_set_t& Saved() const { return saved_; }

 private:
  cpu_set_t saved_;
};

// The threads a drawing's work pays for, where the machine has CPUs enough.
struct WorkCase {
  const char* Name;
  int Width, Height;
  std::size_t Lines;
  int Asked;
  int Threads;
};

class ThreadsForWork : public ::testing::TestWithParam<WorkCase> {};

TEST_P(ThreadsForWork, FollowTheLinesAndThePixelsOfThePicture) {
  const WorkCase& c = GetParam();
  LineRaster raster(LineRaster::InBands{}, c.Width, c.Height);
  EXPECT_EQ(raster.ThreadsFor(c.Lines, c.Asked), std::min(c.Threads, LineRaster::UsableCpus()));
}

INSTANTIATE_TEST_SUITE_P(
    LineRaster, ThreadsForWork,
    ::testing::Values(
        // The largest pattern on a full-HD screen: its pixels pay for 16 threads at most.
        WorkCase{"FullHdOnSixtyFour", 1920, 1080, 214'200, 64, 16},
        WorkCase{"FullHdOnFifteen", 1920, 1080, 214'200, 15, 15},
        WorkCase{"FullHdOnEight", 1920, 1080, 214'200, 8, 8},
        WorkCase{"FullHdOnTwo", 1920, 1080, 214'200, 2, 2},
        WorkCase{"UltraHdOnTwoHundred", 3840, 2160, 214'200, 200, 64},
        WorkCase{"SmallPictureManyLines", 256, 256, 1'000'000, 64, 1},
        WorkCase{"LargePictureFewLines", 16384, 16384, 2'500, 64, 3},
        WorkCase{"NoLines", 1920, 1080, 0, 64, 1}),
    [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.Name); });

TEST(LineRaster, ThreadsFollowTheCpusTheProcessMayUse) {
  MaskGuard guard;
  const int allowed = CPU_COUNT(&guard.Saved());
  EXPECT_EQ(LineRaster::UsableCpus(), allowed);
  // A picture large enough to pay for every CPU, drawn in bands so that it needs no memory.
  LineRaster raster(LineRaster::InBands{}, 16384, 16384);
  EXPECT_EQ(raster.ThreadsFor(1'000'000, 1000), allowed) << "never more threads than CPUs";
  EXPECT_EQ(raster.ThreadsFor(10, 1000), 1) << "a few lines are quicker on one thread";
  // Down to one CPU, then to two where there are two.
  for (int cpus : {1, 2}) {
    if (cpus > allowed) break;
    cpu_set_t set;
    CPU_ZERO(&set);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &guard.Saved())) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(LineRaster::UsableCpus(), cpus);
    EXPECT_EQ(raster.ThreadsFor(1'000'000, 1000), cpus);
    EXPECT_EQ(raster.ThreadsFor(1'000'000, 1), 1);
  }
}

}  // namespace
}  // namespace vantrel
