#include "model/raster/line_raster.h"

#include "model/workers/worker_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstring>
#include <exception>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The per-line steps are inlined into the loops over the lines, and those loops
// are built twice on x86-64: for the processors of the last decade, whose wider
// instruction set makes them about a tenth faster, and for any other.
#if defined(__GNUC__)
#define VANTREL_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VANTREL_ALWAYS_INLINE inline
#endif
// (Not under the sanitizers, whose start-up precedes the choice of clone.)
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VANTREL_TARGET_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VANTREL_TARGET_CLONES
#endif

namespace vantrel {

namespace {

// Fixed point of the minor position: 24 fraction bits keep the drift over a
// 4K-long line far below one coverage level.
constexpr int kFracBits = 24;
constexpr std::int64_t kOneFixed = std::int64_t{1} << kFracBits;
constexpr double kOne = static_cast<double>(kOneFixed);
// The top 8 fraction bits are the coverage of the second pixel of a pair.
constexpr int kCoverageShift = kFracBits - 8;

// A band takes 1 / (kFirstBandShare x threads) of the work left, and at least
// 1 / (kTailBandsPerThread x threads) of all: few bands, so that few lines cross
// from one to the next, and small ones at the end, which even out the threads.
constexpr double kFirstBandShare = 1.0;
// For a listener that waits for the top rows: 1 / (kEarlyBandShare x threads).
constexpr double kEarlyBandShare = 6.0;
constexpr double kTailBandsPerThread = 12.0;
constexpr int kMinBandRows = 4;
// A raster without a buffer draws each band in a room of about this size, so that
// the band's rows stay in the core's cache from their painting to the listener.
constexpr std::size_t kBandRoomBytes = std::size_t{2} << 20;
// The work of a span, in steps: its steps and this much for the span itself.
constexpr std::uint32_t kSpanWork = 8;
// The work of painting one pixel of a waiting clear, against a line's step.
constexpr double kClearWork = 1.0 / 16.0;
// Below this many lines per thread, waking another thread costs more than it saves.
constexpr std::size_t kLinesPerThread = 1024;
// Below this many pixels of the picture per thread, the bands grow so thin that
// the lines crossing them cost more than another thread saves. A full-HD picture
// still pays for 15 threads; twice this many pixels a thread held it to 8, which
// made the display's path about 15 % slower on an idle machine.
constexpr std::size_t kPixelsPerThread = std::size_t{1} << 17;
// Chunks of lines per thread when the lines are prepared, and the most lines in
// one, so that the threads finish making spans close together and the bands
// start soon after.
constexpr std::size_t kChunksPerThread = 8;
constexpr std::size_t kChunkLinesMax = 4096;
// Lines per block of spans whose rows a band looks at as one.
constexpr std::size_t kBlockLines = 256;

// One turn of a wait for another thread: a pause, and now and then a yield, in
// case the thread waited for has no CPU.
inline void SpinPause(int spins) {
  if (spins % 1024 == 0) {
    std::this_thread::yield();
    return;
  }
#if defined(__SSE2__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Every blend is (dst * (256 - w) + src * w) >> 8 per channel, w = 0..256; the
// vector and the scalar paths compute exactly this, so a pixel comes out the same
// whichever path draws it.
inline std::uint32_t BlendChannels(std::uint32_t dst, std::uint32_t src, std::uint32_t w) {
  const std::uint32_t rb = (((dst & 0xFF00FFu) * (256u - w) + (src & 0xFF00FFu) * w) >> 8) &
                           0xFF00FFu;
  const std::uint32_t g = (((dst & 0xFF00u) * (256u - w) + (src & 0xFF00u) * w) >> 8) & 0xFF00u;
  return rb | g | 0xFF000000u;
}

inline void BlendPixel(std::uint32_t* p, std::uint32_t src, std::uint32_t w) {
  *p = BlendChannels(*p, src, w);
}

#if defined(__SSE2__)
// Per coverage c: the weights of the colour and of the old pixel for a pair of
// pixels, the first getting 256 - c of the colour and the second c, as eight
// 16-bit lanes (four channels per pixel).
struct PairWeights {
  alignas(16) std::uint16_t Source[8];
  alignas(16) std::uint16_t Dest[8];
};

constexpr std::array<PairWeights, 256> MakePairWeights() {
  std::array<PairWeights, 256> table{};
  for (std::uint16_t c = 0; c < 256; ++c)
    for (int lane = 0; lane < 8; ++lane) {
      const std::uint16_t first = static_cast<std::uint16_t>(256 - c);
      table[c].Source[lane] = lane < 4 ? first : c;
      table[c].Dest[lane] = lane < 4 ? c : first;
    }
  return table;
}

alignas(64) constexpr std::array<PairWeights, 256> kPairWeights = MakePairWeights();

// Blends the colour into two pixels held as eight 16-bit lanes; returns them packed.
inline __m128i BlendPair(__m128i dst8, __m128i src16, std::uint32_t c) {
  const PairWeights& w = kPairWeights[c];
  const __m128i dst16 = _mm_unpacklo_epi8(dst8, _mm_setzero_si128());
  const __m128i sum =
      _mm_add_epi16(_mm_mullo_epi16(dst16, _mm_load_si128(reinterpret_cast<const __m128i*>(w.Dest))),
                    _mm_mullo_epi16(src16, _mm_load_si128(reinterpret_cast<const __m128i*>(w.Source))));
  const __m128i r = _mm_srli_epi16(sum, 8);
  return _mm_packus_epi16(r, r);
}
#endif

#if defined(__GNUC__)
// Runs of a shallow line: kRun steps, kRun neighbouring columns, blended a row at a
// time across all of them, each lane with its own weight (0 leaves a pixel as it is).
// Written in the compiler's vector types, so that each build of the loops gets the
// widest registers it has.
#define VANTREL_VECTOR_RUNS 1
constexpr int kRun = 8;
using RunInts = std::int32_t __attribute__((vector_size(32)));
using RunPixels = std::uint32_t __attribute__((vector_size(32)));
using RunChannels = std::uint16_t __attribute__((vector_size(32)));
// A line steeper than this crosses so many rows in a run that steps one at a time are quicker.
constexpr std::int64_t kRunSlopeMax = kOneFixed / 2;

// The colour as two channels per pixel in 16-bit lanes: blue and red, green and alpha.
struct RunSource {
  RunChannels BlueRed;
  RunChannels GreenAlpha;
};

inline RunSource MakeRunSource(std::uint32_t src) {
  const RunPixels s = {src, src, src, src, src, src, src, src};
  return {reinterpret_cast<RunChannels>(s & 0x00FF00FFu),
          reinterpret_cast<RunChannels>((s >> 8) & 0x00FF00FFu)};
}

// Blends the colour into the kRun pixels at p, pixel j with weight w[j] of 256:
// the same sums as BlendChannels, two channels to a 32-bit lane.
VANTREL_ALWAYS_INLINE void BlendRun(std::uint32_t* p, const RunSource& src, RunPixels w) {
  RunPixels d;
  std::memcpy(&d, p, sizeof d);
  const auto blueRed = reinterpret_cast<RunChannels>(d & 0x00FF00FFu);
  const auto greenAlpha = reinterpret_cast<RunChannels>((d >> 8) & 0x00FF00FFu);
  const auto weight = reinterpret_cast<RunChannels>(w | (w << 16));
  const RunChannels keep = 256 - weight;
  const RunChannels br = (blueRed * keep + src.BlueRed * weight) >> 8;
  const RunChannels ga = (greenAlpha * keep + src.GreenAlpha * weight) >> 8;
  const RunPixels out = reinterpret_cast<RunPixels>(br) | (reinterpret_cast<RunPixels>(ga) << 8);
  std::memcpy(p, &out, sizeof out);
}

// The kRun steps of a shallow line from `column` on, the first at minor position n
// (the rows of both pixels of every pair lie inside the band).
VANTREL_ALWAYS_INLINE void DrawShallowRun(std::uint32_t* column, std::int64_t n, std::int64_t g,
                                          std::ptrdiff_t stride, const RunSource& src) {
  const std::int64_t nLast = n + (kRun - 1) * g;
  const std::int64_t rowLo = std::min(n, nLast) >> kFracBits;
  const std::int64_t rows = (std::max(n, nLast) >> kFracBits) - rowLo + 2;
  // Positions from the top row's edge fit 32 bits: under kRun + 1 rows.
  const auto base = static_cast<std::int32_t>(n - (rowLo << kFracBits));
  const RunInts lanes = {0, 1, 2, 3, 4, 5, 6, 7};
  const RunInts pos = base + lanes * static_cast<std::int32_t>(g);
  const RunInts row = pos >> kFracBits;
  const auto second = reinterpret_cast<RunPixels>((pos >> kCoverageShift) & 0xFF);
  const RunPixels first = 256 - second;
  std::uint32_t* p = column + rowLo * stride;
  for (std::int32_t t = 0; t < rows; ++t, p += stride)
    BlendRun(p, src,
             (reinterpret_cast<RunPixels>(row == t) & first) |
                 (reinterpret_cast<RunPixels>(row + 1 == t) & second));
}
#endif

// The least k with n0 + k * g >= bound, for g > 0. A line that crosses a band's
// edge asks this for every band it meets, so the quotient is taken in double
// precision, which is quick and within one of the answer, and then made exact.
inline std::int64_t FirstReaching(std::int64_t n0, std::int64_t g, std::int64_t bound) {
  std::int64_t k = static_cast<std::int64_t>(static_cast<double>(bound - n0) / static_cast<double>(g));
  while (n0 + k * g < bound) ++k;
  while (n0 + (k - 1) * g >= bound) --k;
  return k;
}

// The steps k of [from, to] whose pixel index (n0 + k * g) >> kFracBits lies in [lo, hi].
struct StepRange {
  std::int64_t From;
  std::int64_t To;
  bool Empty() const { return From > To; }
};

StepRange StepsWithin(std::int64_t n0, std::int64_t g, std::int64_t from, std::int64_t to,
                      std::int64_t lo, std::int64_t hi) {
  if (lo > hi) return {0, -1};
  const std::int64_t low = lo * kOneFixed;         // n >= low
  const std::int64_t high = (hi + 1) * kOneFixed;  // n < high
  std::int64_t first, last;
  if (g == 0) {
    if (n0 < low || n0 >= high) return {0, -1};
    first = from;
    last = to;
  } else if (g > 0) {
    first = FirstReaching(n0, g, low);
    last = FirstReaching(n0, g, high) - 1;
  } else {
    // n falls: count on -n, which rises.
    first = FirstReaching(-n0, -g, 1 - high);
    last = FirstReaching(-n0, -g, 1 - low) - 1;
  }
  return {std::max(first, from), std::min(last, to)};
}

// floor(x) for x already clamped to a range that fits the integer.
template <typename Real>
inline std::int64_t FloorInt(Real x) {
  const auto i = static_cast<std::int64_t>(x);
  return static_cast<Real>(i) > x ? i - 1 : i;
}

// x rounded to the nearest integer; x fits the integer.
inline std::int64_t RoundInt(double x) {
#if defined(__SSE2__)
  return _mm_cvtsd_si64(_mm_set_sd(x));
#else
  return std::llrint(x);
#endif
}

bool Finite(double v) { return std::isfinite(v); }

// Cuts the line to the square of half side `far` around the origin; false when
// nothing of it is inside or it is not a finite line.
bool ClipToSquare(double& x1, double& y1, double& x2, double& y2, double far) {
  if (!Finite(x1) || !Finite(y1) || !Finite(x2) || !Finite(y2)) return false;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  if (!Finite(dx) || !Finite(dy)) return false;
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + far, far - x1, y1 + far, far - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  if (t0 > t1) return false;
  const double ax = x1 + t0 * dx;
  const double ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = ax;
  y1 = ay;
  return true;
}

}  // namespace

LineRaster::~LineRaster() = default;

LineRaster::LineRaster(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      stride_(std::max(0, width)),
      linesPerThread_(kLinesPerThread),
      pixelsPerThread_(kPixelsPerThread) {
  owned_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                0xFF000000u);
  pixels_ = owned_.data();
}

LineRaster::LineRaster(std::uint32_t* pixels, int width, int height, int stride)
    : pixels_(pixels),
      width_(std::max(0, width)),
      height_(std::max(0, height)),
      stride_(std::max(stride, std::max(0, width))),
      linesPerThread_(kLinesPerThread),
      pixelsPerThread_(kPixelsPerThread) {}

LineRaster::LineRaster(InBands, int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      stride_(std::max(0, width)),
      linesPerThread_(kLinesPerThread),
      pixelsPerThread_(kPixelsPerThread) {
  // Every drawing paints its bands, black until a clear says otherwise.
  inBands_ = true;
  clearWaiting_ = true;
  clearPixel_ = 0xFF000000u;
}

int LineRaster::UsableCpus() { return WorkerPool::UsableCpus(); }

int LineRaster::ThreadsFor(std::size_t lines, int threads) const {
  const std::size_t pixels = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  const std::size_t byWork =
      std::min(lines / linesPerThread_ + 1, (pixels + pixelsPerThread_ - 1) / pixelsPerThread_);
  return std::clamp(threads, 1, std::min(cpuLimit_ > 0 ? cpuLimit_ : UsableCpus(),
                                         static_cast<int>(std::clamp<std::size_t>(byWork, 1, 256))));
}

void LineRaster::SetThreadLimits(int cpus, std::size_t linesPerThread, std::size_t pixelsPerThread) {
  cpuLimit_ = std::max(0, cpus);
  linesPerThread_ = std::max<std::size_t>(1, linesPerThread);
  pixelsPerThread_ = std::max<std::size_t>(1, pixelsPerThread);
}

void LineRaster::StartThreads(int threads) {
  // As many as a drawing of this picture with any number of lines would use.
  const int workers = ThreadsFor(std::size_t{1} << 40, threads);
  if (workers < 2) return;
  if (!pool_) pool_ = std::make_unique<WorkerPool>();
  pool_->StartHelpers(workers - 1);
}

void LineRaster::BandRows(std::size_t chunks, int workers, double baseWork, bool early, int maxRows) {
  // The work of each row: every block's work spread evenly over its rows.
  rowWork_.assign(static_cast<std::size_t>(height_) + 1, 0.0);
  rowWork_[0] = baseWork;
  double total = baseWork * height_;
  for (std::size_t i = 0; i < chunks; ++i)
    for (const Block& block : Made(i).Blocks) {
      const double perRow = block.Work / static_cast<double>(block.RowLast - block.RowFirst + 1);
      rowWork_[static_cast<std::size_t>(block.RowFirst)] += perRow;
      rowWork_[static_cast<std::size_t>(block.RowLast) + 1] -= perRow;
      total += block.Work;
    }
  bandTops_.clear();
  bandTops_.push_back(0);
  if (!(total > 0.0)) {
    for (int y = maxRows; y < height_; y += maxRows) bandTops_.push_back(y);
    bandTops_.push_back(height_);
    return;
  }
  // Each band takes a share of the work left, down to a least share, so that
  // the last bands to be taken are small.
  const double threads = static_cast<double>(workers);
  const double least = total / (kTailBandsPerThread * threads);
  double left = total;
  const double first = early ? kEarlyBandShare : kFirstBandShare;
  auto share = [&] { return std::max(left / (first * threads), least); };
  double target = share();
  double rowWork = 0.0;
  double inBand = 0.0;
  for (int y = 0; y < height_; ++y) {
    rowWork += rowWork_[static_cast<std::size_t>(y)];
    inBand += rowWork;
    const int rows = y + 1 - bandTops_.back();
    if (y + 1 < height_ && ((inBand >= target && rows >= kMinBandRows) || rows >= maxRows)) {
      bandTops_.push_back(y + 1);
      left -= inBand;
      inBand = 0.0;
      target = share();
    }
  }
  bandTops_.push_back(height_);
}

void LineRaster::Clear(Color c, int threads) {
  if (inBands_) {
    ClearWithNextDrawing(c);
    return;
  }
  pending_.clear();
  clearWaiting_ = false;
  PaintAll(ToPixel(c), threads);
}

void LineRaster::ClearWithNextDrawing(Color c) {
  pending_.clear();
  // Without a buffer every drawing paints its bands: the clear never stops waiting.
  clearWaiting_ = true;
  clearPixel_ = ToPixel(c);
}

void LineRaster::PaintWaitingClear(int threads) {
  if (!clearWaiting_ || inBands_) return;
  clearWaiting_ = false;
  PaintAll(clearPixel_, threads);
}

void LineRaster::PaintAll(std::uint32_t pixel, int threads) {
  if (!pixels_) return;
  auto fillRows = [&](int from, int to) { PaintRows(pixel, RowAt(from), to - from); };
  // A screen is several megabytes: more threads move it faster, as many as a
  // drawing of the picture would use, so that a clear wakes no more than that.
  const std::size_t bytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
  const int workers = std::clamp<int>(ThreadsFor(std::size_t{1} << 40, threads), 1, std::max(1, height_ / 64));
  if (workers == 1 || bytes < (std::size_t{1} << 20)) {
    fillRows(0, height_);
    return;
  }
  if (!pool_) pool_ = std::make_unique<WorkerPool>();
  const int pieces = workers * 2;
  std::atomic<int> next{0};
  pool_->Run(workers - 1, [&] {
    for (int i = next++; i < pieces; i = next++)
      fillRows(height_ * i / pieces, height_ * (i + 1) / pieces);
  });
}

void LineRaster::PaintRows(std::uint32_t pixel, std::uint32_t* rows, int count) {
  for (int y = 0; y < count; ++y) {
    std::uint32_t* row = rows + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_);
    std::fill(row, row + width_, pixel);
  }
}

void LineRaster::QueueFar(std::vector<QueuedLine>& to, double x1, double y1, double x2,
                          double y2, Color c) {
  if (ClipToSquare(x1, y1, x2, y2, kFarAway))
    to.push_back({static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                  static_cast<float>(y2), ToPixel(c)});
}

VANTREL_ALWAYS_INLINE LineRaster::Span LineRaster::MakeSpan(const QueuedLine& line) const {
  // The queued ends are finite and within kFarAway, so every value below fits.
  // Single precision keeps a few thousandths of a pixel, as the ends themselves.
  Span span;
  span.Pixel = line.Pixel;
  const bool steep = std::abs(line.Y2 - line.Y1) > std::abs(line.X2 - line.X1);
  span.Steep = steep;
  // Major axis a, minor axis b; a grows from the first end to the second.
  const float p0 = steep ? line.Y1 : line.X1;
  const float q0 = steep ? line.X1 : line.Y1;
  const float p1 = steep ? line.Y2 : line.X2;
  const float q1 = steep ? line.X2 : line.Y2;
  const bool reversed = p0 > p1;
  const float a0 = std::min(p0, p1);
  const float a1 = std::max(p0, p1);
  const float b0 = reversed ? q1 : q0;
  const float b1 = reversed ? q0 : q1;
  const std::int64_t majorLast = (steep ? height_ : width_) - 1;
  const float minorSize = static_cast<float>(steep ? width_ : height_);
  const float da = a1 - a0;
  // |b1 - b0| <= da, so the slope lies in [-1, 1].
  const float slope = da > 0.0f ? (b1 - b0) / da : 0.0f;

  // The major pixels that hold the two ends, within the buffer.
  std::int64_t lo = std::max<std::int64_t>(FloorInt(a0), 0);
  std::int64_t hi = std::min<std::int64_t>(FloorInt(a1), majorLast);
  // Minor position at the centre of major pixel m, less half a pixel, is
  // bBase + m * slope: the first pixel of the pair is its floor.
  const double bBase = static_cast<double>(b0) - 0.5 - (static_cast<double>(a0) - 0.5) * slope;
  if (std::min(b0, b1) < 0.0f || std::max(b0, b1) > minorSize) [[unlikely]] {
    // Keep only the steps whose pair can touch the buffer across the minor axis.
    if (slope != 0.0f) {
      const double mA = (-1.0 - bBase) / slope;
      const double mB = (minorSize - bBase) / slope;
      const double from = std::max(std::min(mA, mB), -2.0);
      const double to = std::min(std::max(mA, mB), static_cast<double>(majorLast) + 2.0);
      lo = std::max(lo, FloorInt(from) - 1);
      hi = std::min(hi, FloorInt(to) + 2);
    } else if (!(b0 >= -0.5f && b0 <= minorSize + 0.5f)) {
      return span;
    }
  }
  if (lo > hi) return span;

  span.First = static_cast<std::int32_t>(lo);
  span.Last = static_cast<std::int32_t>(hi);
  span.Minor0 = RoundInt((bBase + static_cast<double>(lo) * slope) * kOne);
  span.MinorStep = static_cast<std::int32_t>(RoundInt(static_cast<double>(slope) * kOne));

  return span;
}

void LineRaster::SpanRows(const Span& span, int& first, int& last) const {
  if (span.Steep) {
    first = span.First;
    last = span.Last;
    return;
  }
  // The pairs of a shallow line lie between the rows of its two ends' pairs.
  const std::int64_t nLast =
      span.Minor0 + static_cast<std::int64_t>(span.Last - span.First) * span.MinorStep;
  const std::int64_t top = std::min(span.Minor0, nLast) >> kFracBits;
  const std::int64_t bottom = (std::max(span.Minor0, nLast) >> kFracBits) + 1;
  first = static_cast<int>(std::max<std::int64_t>(top, 0));
  last = static_cast<int>(std::min<std::int64_t>(bottom, height_ - 1));
}

VANTREL_ALWAYS_INLINE void LineRaster::DrawSpanInRows(const Span& span, int top, int bottom,
                                                       std::uint32_t* rows) {
  const std::int64_t g = span.MinorStep;
  // Row positions count from the band's top row, the one `rows` points at. A
  // shallow line's minor position is a row: moved by whole rows, its coverage
  // (the fraction) stays the same.
  const std::int64_t n0 = span.Steep ? span.Minor0 : span.Minor0 - (std::int64_t{top} << kFracBits);
  const std::ptrdiff_t stride = stride_;
  // Steps k count from First; the band and the buffer bound them on both axes.
  std::int64_t from = 0;
  std::int64_t to = span.Last - span.First;
  std::int64_t minorLo, minorHi;  // the pixels allowed across the line
  if (span.Steep) {
    from = std::max<std::int64_t>(from, top - span.First);
    to = std::min<std::int64_t>(to, bottom - 1 - span.First);
    minorLo = 0;
    minorHi = width_ - 1;
  } else {
    minorLo = 0;
    minorHi = bottom - 1 - top;
  }
  if (from > to) return;
  // Where both pixels of the pair are allowed, and where at least one is. The
  // position is linear in k, so its ends show whether every step is inside.
  const std::int64_t nFrom = n0 + from * g;
  const std::int64_t nTo = n0 + to * g;
  StepRange inner{from, to};
  StepRange touched{from, to};
  if ((std::min(nFrom, nTo) >> kFracBits) < minorLo ||
      (std::max(nFrom, nTo) >> kFracBits) > minorHi - 1) {
    inner = StepsWithin(n0, g, from, to, minorLo, minorHi - 1);
    touched = StepsWithin(n0, g, from, to, minorLo - 1, minorHi);
    if (touched.Empty()) return;
  }

  // Pixel of step k, pair member 0 or 1, as an offset into the buffer.
  const std::ptrdiff_t majorStride = span.Steep ? stride : 1;
  const std::ptrdiff_t minorStride = span.Steep ? 1 : stride;
  const std::uint32_t src = span.Pixel;
  // Step k's major pixel is origin + k * majorStride pixels from `rows`, inside the band for the steps drawn.
  const std::ptrdiff_t origin = span.Steep ? static_cast<std::ptrdiff_t>(span.First - top) * stride
                                           : static_cast<std::ptrdiff_t>(span.First);

  auto checkedSteps = [&](std::int64_t kFrom, std::int64_t kTo) {
    std::int64_t n = n0 + kFrom * g;
    for (std::int64_t k = kFrom; k <= kTo; ++k, n += g) {
      const std::int64_t ni = n >> kFracBits;
      const auto c = static_cast<std::uint32_t>((n >> kCoverageShift) & 0xFF);
      std::uint32_t* const row = rows + (origin + k * majorStride);
      if (ni >= minorLo && ni <= minorHi) BlendPixel(row + ni * minorStride, src, 256u - c);
      if (ni + 1 >= minorLo && ni + 1 <= minorHi)
        BlendPixel(row + (ni + 1) * minorStride, src, c);
    }
  };

  if (inner.Empty()) {
    checkedSteps(touched.From, touched.To);
    return;
  }
  checkedSteps(touched.From, inner.From - 1);
  checkedSteps(inner.To + 1, touched.To);

  std::int64_t n = n0 + inner.From * g;
  std::uint32_t* major = rows + (origin + inner.From * majorStride);
  const std::int64_t count = inner.To - inner.From + 1;
#if defined(__SSE2__)
  const __m128i src16 =
      _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(src)), _mm_setzero_si128());
  if (span.Steep) {
    // The pair sits side by side in one row. Every step is a new row, but the
    // rows of the cell that the lines cover stay in the core's cache, so nothing
    // is asked for ahead: doing so cost more instructions than it saved.
#pragma GCC unroll 2
    for (std::int64_t i = 0; i < count; ++i, n += g, major += stride) {
      std::uint32_t* p = major + (n >> kFracBits);
      const auto c = static_cast<std::uint32_t>((n >> kCoverageShift) & 0xFF);
      const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(p), BlendPair(d, src16, c));
    }
  } else {
    std::int64_t i = 0;
#if defined(VANTREL_VECTOR_RUNS)
    if (vectorBlend_ && std::abs(g) <= kRunSlopeMax) {
      const RunSource runSource = MakeRunSource(src);
      for (; i + kRun <= count; i += kRun, n += kRun * g, major += kRun)
        DrawShallowRun(major, n, g, stride, runSource);
    }
#endif
    // The pair sits one above the other in one column.
#pragma GCC unroll 2
    for (; i < count; ++i, n += g, ++major) {
      std::uint32_t* p = major + (n >> kFracBits) * stride;
      const auto c = static_cast<std::uint32_t>((n >> kCoverageShift) & 0xFF);
      const __m128i d = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p[0])),
                                           _mm_cvtsi32_si128(static_cast<int>(p[stride])));
      const __m128i r = BlendPair(d, src16, c);
      p[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(r));
      p[stride] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
    }
  }
#else
  for (std::int64_t i = 0; i < count; ++i, n += g, major += majorStride) {
    std::uint32_t* p = major + (n >> kFracBits) * minorStride;
    const auto c = static_cast<std::uint32_t>((n >> kCoverageShift) & 0xFF);
    BlendPixel(p, src, 256u - c);
    BlendPixel(p + minorStride, src, c);
  }
#endif
}

VANTREL_TARGET_CLONES void LineRaster::DrawInOrder(LineRange lines) {
  if (lines.Begin == lines.End) return;
  // Each line's span is made while the line before is drawn: the end of a line's
  // steps is mostly mispredicted, and the next span is then ready rather than
  // started from scratch.
  Span next = MakeSpan(*lines.Begin);
  for (const QueuedLine* line = lines.Begin + 1; line != lines.End; ++line) {
    const Span span = next;
    next = MakeSpan(*line);
    if (span.First <= span.Last) DrawSpanInRows(span, 0, height_, pixels_);
  }
  if (next.First <= next.Last) DrawSpanInRows(next, 0, height_, pixels_);
}

VANTREL_TARGET_CLONES void LineRaster::PrepareChunk(const QueuedLine* from, const QueuedLine* to,
                                                    Chunk& chunk) {
  const auto count = static_cast<std::size_t>(to - from);
  // Grows only: the room stays for the next drawing, and nothing is written twice.
  if (chunk.Spans.size() < count) chunk.Spans.resize(count);
  chunk.Blocks.clear();
  Span* const spans = chunk.Spans.data();
  std::uint32_t made = 0;
  for (const QueuedLine* start = from; start != to;) {
    const QueuedLine* const end =
        static_cast<std::size_t>(to - start) > kBlockLines ? start + kBlockLines : to;
    Block block{made, made, height_, -1, 0};
    for (const QueuedLine* line = start; line != end; ++line) {
      // Made in place, and kept only if it reaches the buffer.
      Span& span = spans[made];
      span = MakeSpan(*line);
      if (span.First > span.Last) continue;
      int rowFirst, rowLast;
      SpanRows(span, rowFirst, rowLast);
      if (rowFirst > rowLast) continue;
      block.RowFirst = std::min(block.RowFirst, rowFirst);
      block.RowLast = std::max(block.RowLast, rowLast);
      block.Work += static_cast<std::uint32_t>(span.Last - span.First) + 1 + kSpanWork;
      ++made;
    }
    block.End = made;
    if (block.End > block.Begin) chunk.Blocks.push_back(block);
    start = end;
  }
}

VANTREL_TARGET_CLONES void LineRaster::DrawBand(const Chunk& chunk, int top, int bottom, std::uint32_t* rows) {
  const Span* const spans = chunk.Spans.data();
  for (const Block& block : chunk.Blocks) {
    if (block.RowLast < top || block.RowFirst >= bottom) continue;
    // A block within the band needs no look at its spans' rows.
    const bool within = block.RowFirst >= top && block.RowLast < bottom;
    for (std::uint32_t i = block.Begin; i != block.End; ++i) {
      const Span& span = spans[i];
      if (!within) {
        int rowFirst, rowLast;
        SpanRows(span, rowFirst, rowLast);
        if (rowLast < top || rowFirst >= bottom) continue;
      }
      DrawSpanInRows(span, top, bottom, rows);
    }
  }
}

void LineRaster::DrawChunks(
    std::size_t chunks, int workers,
    const std::function<LineRange(std::size_t, std::vector<QueuedLine>&)>& lines, bool redo,
    RowsListener* listener) {
  if (chunks == 0) return;
  if (chunks_.size() < chunks) chunks_.resize(chunks);
  if (redo && redone_.size() < chunks) redone_.resize(chunks);
  made_.resize(chunks);
  if (chunkStateCount_ < chunks) {
    chunkStates_ = std::make_unique<ChunkState[]>(chunks);
    chunkStateCount_ = chunks;
    drawing_ = 0;
  }
  if (!pool_) pool_ = std::make_unique<WorkerPool>();
  const std::uint64_t drawing = ++drawing_;
  // A waiting clear paints each band just before its lines.
  const bool clear = clearWaiting_;
  const std::uint32_t clearPixel = clearPixel_;
  if (!inBands_) clearWaiting_ = false;
  // Without a buffer, each thread draws its bands in a room of its own, one band after another.
  const int maxRows = inBands_ ? BandRoomRows() : height_;
  const std::size_t roomPixels = static_cast<std::size_t>(maxRows) * static_cast<std::size_t>(stride_);
  if (inBands_ && bandRoomsFor_ < workers) {
    bandRooms_.reset();  // the old rooms go first, in case the new ones need their memory
    bandRooms_.reset(new std::uint32_t[roomPixels * static_cast<std::size_t>(workers)]);
    bandRoomsFor_ = workers;
  }
  std::atomic<int> nextRoom{0};

  // Each thread makes the spans of chunks nobody has taken; the thread that
  // finishes the last one cuts the bands by their work; then each thread draws
  // bands nobody has taken, every band all chunks in order. Waiting for the
  // last chunks, a thread makes them again where it may: a thread can stall for
  // milliseconds on a busy machine, and then whichever copy is made first counts.
  struct alignas(64) Counter {
    std::atomic<std::size_t> Value{0};
  };
  Counter nextChunk, chunksMade, bandsCut, nextBand;
  auto make = [&](std::size_t i, std::uint64_t copy) {
    Chunk& chunk = copy == 0 ? chunks_[i] : redone_[i];
    const LineRange range = lines(i, chunk.Lines);
    PrepareChunk(range.Begin, range.End, chunk);
    std::atomic<std::uint64_t>& made = chunkStates_[i].Made;
    for (std::uint64_t seen = made.load(std::memory_order_relaxed); (seen >> 1) != drawing;)
      if (made.compare_exchange_weak(seen, drawing << 1 | copy, std::memory_order_acq_rel)) {
        if (chunksMade.Value.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
          for (std::size_t k = 0; k < chunks; ++k)
            made_[k] = (chunkStates_[k].Made.load(std::memory_order_relaxed) & 1) != 0
                           ? &redone_[k]
                           : &chunks_[k];
          const double perRow = ((clear ? kClearWork : 0.0) + (listener ? listener->WorkPerPixel() : 0.0)) * width_;
          BandRows(chunks, workers, perRow, listener != nullptr, maxRows);
          bandsCut.Value.store(1, std::memory_order_release);
        }
        return;
      }
  };
  // A thread that fails (out of memory, say) stops the others instead of leaving them waiting for its work.
  std::atomic<bool> failed{false};
  const auto draw = [&] {
    for (std::size_t i = nextChunk.Value++; i < chunks; i = nextChunk.Value++) make(i, 0);
    for (std::size_t i = 0; redo && i < chunks && bandsCut.Value.load(std::memory_order_acquire) == 0;
         ++i) {
      if ((chunkStates_[i].Made.load(std::memory_order_acquire) >> 1) == drawing) continue;
      std::uint64_t taken = chunkStates_[i].Redo.load(std::memory_order_relaxed);
      if (taken != drawing &&
          chunkStates_[i].Redo.compare_exchange_strong(taken, drawing, std::memory_order_acq_rel))
        make(i, 1);
    }
    for (int spins = 1; bandsCut.Value.load(std::memory_order_acquire) == 0; ++spins) {
      if (failed.load(std::memory_order_acquire)) return;
      SpinPause(spins);
    }
    const std::size_t bands = bandTops_.size() - 1;
    std::uint32_t* const room =
        inBands_ ? bandRooms_.get() + static_cast<std::size_t>(nextRoom++) * roomPixels : nullptr;
    for (std::size_t b = nextBand.Value++; b < bands && !failed.load(std::memory_order_relaxed);
         b = nextBand.Value++) {
      const int top = bandTops_[b];
      const int bottom = bandTops_[b + 1];
      std::uint32_t* const rows = room ? room : RowAt(top);
      if (clear) PaintRows(clearPixel, rows, bottom - top);
      for (std::size_t i = 0; i < chunks; ++i) DrawBand(Made(i), top, bottom, rows);
      if (listener) listener->RowsDrawn(top, bottom, rows, stride_);
    }
  };
  pool_->Run(workers - 1, [&] {
    try {
      draw();
    } catch (...) {
      failed.store(true, std::memory_order_release);
      throw;
    }
  });
}

void LineRaster::Flush(int threads) {
  if (inBands_) return;  // the lines wait for a drawing that has a listener
  if (pending_.empty()) {
    PaintWaitingClear(threads);
    return;
  }
  const std::size_t lineCount = pending_.size();
  const int workers = ThreadsFor(lineCount, threads);
  const QueuedLine* const lines = pending_.data();
  if (workers == 1) {
    PaintWaitingClear(threads);
    DrawInOrder({lines, lines + lineCount});
  } else {
    // Consecutive lines in chunks; each chunk lists its lines per band, in order.
    const std::size_t chunkLines = std::clamp<std::size_t>(
        lineCount / (static_cast<std::size_t>(workers) * kChunksPerThread), kBlockLines,
        kChunkLinesMax);
    const std::size_t chunkCount = (lineCount + chunkLines - 1) / chunkLines;
    DrawChunks(
        chunkCount, workers,
        [&](std::size_t i, std::vector<QueuedLine>&) {
          return LineRange{lines + i * chunkLines, lines + std::min(lineCount, (i + 1) * chunkLines)};
        },
        true);
  }
  pending_.clear();
}

void LineRaster::DrawGroups(std::size_t groups, const GroupMaker& make, int threads, RowsListener* listener) {
  if (inBands_) {
    DrawGroupsInBands(groups, make, threads, listener);
    return;
  }
  if (!pending_.empty() || groups == 0) Flush(threads);
  if (groups == 0) {
    if (listener) listener->RowsDrawn(0, height_, pixels_, stride_);
    return;
  }
  if (chunks_.empty()) chunks_.resize(1);
  // The first group tells how many lines the groups make, and so how many
  // threads pay; it is drawn with the others.
  std::vector<QueuedLine>& first = chunks_[0].Lines;
  first.clear();
  LineSink firstSink(first);
  make(0, firstSink);
  const int workers = ThreadsFor(first.size() * groups, std::min<std::size_t>(
                                                            static_cast<std::size_t>(std::max(threads, 1)), groups));
  if (workers == 1) {
    PaintWaitingClear(threads);
    DrawInOrder({first.data(), first.data() + first.size()});
    for (std::size_t i = 1; i < groups; ++i) {
      first.clear();
      make(i, firstSink);
      DrawInOrder({first.data(), first.data() + first.size()});
    }
    if (listener) listener->RowsDrawn(0, height_, pixels_, stride_);
    return;
  }
  if (chunks_.size() < groups) chunks_.resize(groups);
  // A group's maker runs once per group: it may count what it makes.
  DrawChunks(
      groups, workers,
      [&](std::size_t i, std::vector<QueuedLine>& own) {
        if (i > 0) {
          own.clear();
          LineSink sink(own);
          make(i, sink);
        }
        return LineRange{own.data(), own.data() + own.size()};
      },
      false, listener);
}

void LineRaster::DrawGroupsInBands(std::size_t groups, const GroupMaker& make, int threads,
                                   RowsListener* listener) {
  if (!listener || width_ == 0 || height_ == 0) {
    pending_.clear();  // nobody could see them
    return;
  }
  // The pending lines are drawn first, as a chunk of their own; a drawing with
  // no lines at all still paints every band and hands it over.
  const std::size_t own = pending_.empty() ? 0 : 1;
  const std::size_t chunks = std::max<std::size_t>(own + groups, 1);
  if (chunks_.size() < chunks) chunks_.resize(chunks);
  std::size_t lines = pending_.size();
  if (groups > 0) {
    // The first group tells how many lines the groups make, and so how many threads pay.
    std::vector<QueuedLine>& first = chunks_[own].Lines;
    first.clear();
    LineSink firstSink(first);
    make(0, firstSink);
    lines += first.size() * groups;
  }
  const int workers = ThreadsFor(lines, std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)),
                                                              std::max<std::size_t>(groups, 1)));
  DrawChunks(
      chunks, workers,
      [&](std::size_t i, std::vector<QueuedLine>& mine) {
        if (i < own) return LineRange{pending_.data(), pending_.data() + pending_.size()};
        if (i - own >= groups) return LineRange{nullptr, nullptr};
        if (i > own) {
          mine.clear();
          LineSink sink(mine);
          make(i - own, sink);
        }
        return LineRange{mine.data(), mine.data() + mine.size()};
      },
      false, listener);
  pending_.clear();
}

int LineRaster::BandRoomRows() const {
  const std::size_t rowBytes = static_cast<std::size_t>(std::max(stride_, 1)) * sizeof(std::uint32_t);
  return std::clamp<int>(static_cast<int>(kBandRoomBytes / rowBytes), kMinBandRows, std::max(height_, 1));
}

}  // namespace vantrel
