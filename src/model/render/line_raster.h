#pragma once
// A fast antialiased line rasteriser over a 32-bit pixel buffer laid out as
// 0xFFRRGGBB per pixel, rows `Stride()` pixels apart, so that an image class can
// wrap the buffer without copying. Lines are queued and drawn in queue order by
// Flush, over horizontal bands that may run on several threads; the picture is the
// same whatever the thread count, since every pixel's value follows from its line's
// own parameters alone. One thread at a time calls a raster; it starts its own
// helpers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "surface.h"

namespace vantrel {

class LineRaster {
 public:
  /** An owned buffer of `width` x `height` pixels, painted black. */
  LineRaster(int width, int height);
  /** Wraps a caller's buffer; `stride` counts pixels per row (at least `width`). */
  LineRaster(std::uint32_t* pixels, int width, int height, int stride);

  ~LineRaster();
  LineRaster(const LineRaster&) = delete;
  LineRaster& operator=(const LineRaster&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  /** Pixels from one row to the next. */
  int Stride() const { return stride_; }
  std::uint32_t* Pixels() { return pixels_; }
  const std::uint32_t* Pixels() const { return pixels_; }
  /** The pixel at (x, y), 0xFFRRGGBB; (x, y) must lie inside. Pending lines are not in it. */
  std::uint32_t Pixel(int x, int y) const {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_) +
                   static_cast<std::size_t>(x)];
  }

  /**
   * Paints every pixel in `c` (0x00BBGGRR), on up to `threads` threads, and drops
   * the pending lines, which it covers.
   */
  void Clear(Color c, int threads = 1);

  /**
   * Queues a line from (x1, y1) to (x2, y2) in device pixels, pixel (i, j) covering
   * [i, i + 1) x [j, j + 1). Parts outside the buffer are clipped when drawn.
   */
  void AddLine(double x1, double y1, double x2, double y2, Color c) {
    // Written so that a NaN takes the slow path.
    if (std::abs(x1) < kFarAway && std::abs(y1) < kFarAway && std::abs(x2) < kFarAway &&
        std::abs(y2) < kFarAway)
      pending_.push_back({static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                          static_cast<float>(y2), ToPixel(c)});
    else
      AddFarLine(x1, y1, x2, y2, c);
  }
  std::size_t PendingLines() const { return pending_.size(); }

  /** Draws every pending line in order, on up to `threads` threads (1: on this one). */
  void Flush(int threads);

  /** 0x00BBGGRR to the buffer's 0xFFRRGGBB. */
  static constexpr std::uint32_t ToPixel(Color c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }

 private:
  class WorkerPool;
  /**
   * One line ready for drawing. It steps one pixel at a time along its major axis
   * from First to Last (already inside the buffer); the minor position, less half a
   * pixel, is Minor0 + (step - First) * MinorStep in fixed point. The pixel pair at
   * floor(position) and the next one share the coverage.
   */
  struct Span {
    std::int64_t Minor0 = 0;
    std::int32_t MinorStep = 0;
    std::int32_t First = 0;
    std::int32_t Last = -1;
    std::uint32_t Pixel = 0;
    bool Steep = false;
  };

  // Queued ends stay within this distance of the origin, in pixels, so that they
  // keep their direction in single precision.
  static constexpr double kFarAway = 1 << 20;
  /** Queues the part of a line with an end beyond kFarAway (or not finite) that lies within it. */
  void AddFarLine(double x1, double y1, double x2, double y2, Color c);
  struct QueuedLine {
    float X1, Y1, X2, Y2;
    std::uint32_t Pixel;
  };

  Span MakeSpan(const QueuedLine& line) const;
  /** The first and last row a span touches, clipped to the buffer; first > last when none. */
  void SpanRows(const Span& span, int& first, int& last) const;
  void DrawSpanInRows(const Span& span, int top, int bottom);
  /** Every pending line, in order, on this thread. */
  void DrawInOrder();
  /** Spans for pending lines [from, to), listed in bins[band] for each band they meet. */
  void PrepareChunk(std::size_t from, std::size_t to, int bandRows,
                    std::vector<std::uint32_t>* bins);
  /** The listed spans, clipped to rows [top, bottom). */
  void DrawBand(const std::vector<std::uint32_t>& bin, int top, int bottom);

  std::vector<std::uint32_t> owned_;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<QueuedLine> pending_;
  std::vector<Span> spans_;
  // Per chunk of consecutive lines and per band: the chunk's lines that meet the band.
  std::vector<std::vector<std::uint32_t>> bins_;
  // Threads kept from one flush to the next; started by the first parallel flush.
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace vantrel
