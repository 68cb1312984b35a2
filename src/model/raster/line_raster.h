#pragma once
// A fast antialiased line rasteriser over a 32-bit pixel buffer laid out as
// 0xFFRRGGBB per pixel, rows `Stride()` pixels apart, so that an image class can
// wrap the buffer without copying. Lines are queued and drawn in queue order by
// Flush, over horizontal bands that may run on several threads; the picture is the
// same whatever the thread count, since every pixel's value follows from its line's
// own parameters alone. One thread at a time calls a raster; it starts its own
// helpers, never more than the CPUs the process may run on.

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/surface.h"

namespace vantrel {

class WorkerPool;

class LineRaster {
 public:
  /** An owned buffer of `width` x `height` pixels, painted black. */
  LineRaster(int width, int height);
  /** Wraps a caller's buffer; `stride` counts pixels per row (at least `width`). */
  LineRaster(std::uint32_t* pixels, int width, int height, int stride);
  /**
   * A picture of `width` x `height` pixels that never exists whole: DrawGroups
   * draws it band by band, each thread in a room of a few megabytes of its own,
   * and hands every band to its listener, which must take what it needs before it
   * returns. It needs a fraction of the memory of the whole picture, and each
   * band's rows stay in the core's cache from their painting to the listener.
   * Pixels() is null; the picture is black until a Clear gives it a colour;
   * Flush keeps the lines for the next DrawGroups, which draws them first.
   */
  struct InBands {};
  LineRaster(InBands, int width, int height);

  ~LineRaster();
  LineRaster(const LineRaster&) = delete;
  LineRaster& operator=(const LineRaster&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  /** Pixels from one row to the next. */
  int Stride() const { return stride_; }
  /** Null when the raster draws in bands only. */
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
   * As Clear, but the painting waits for the next Flush or DrawGroups, which
   * paints each band of rows just before it draws that band's lines: one pass
   * over the pixels instead of two, and the rows are in the cache when the lines
   * reach them. Until then the pixels are as they were; a Clear cancels it.
   */
  void ClearWithNextDrawing(Color c);
  /** Whether a ClearWithNextDrawing waits for a drawing. */
  bool ClearWaiting() const { return clearWaiting_; }

  /**
   * Queues a line from (x1, y1) to (x2, y2) in device pixels, pixel (i, j) covering
   * [i, i + 1) x [j, j + 1). Parts outside the buffer are clipped when drawn.
   */
  void AddLine(double x1, double y1, double x2, double y2, Color c) {
    Queue(pending_, x1, y1, x2, y2, c);
  }
  std::size_t PendingLines() const { return pending_.size(); }

  /** Draws every pending line in order, on up to `threads` threads (1: on this one). */
  void Flush(int threads);

  class LineSink;
  /** Queues one group's lines, given its index and where its lines go. */
  using GroupMaker = std::function<void(std::size_t group, LineSink& sink)>;
  /**
   * Takes rows as soon as a drawing has finished them, so that they can be used
   * (packed into a file, say) while the rest are still being drawn.
   */
  class RowsListener {
   public:
    /**
     * Rows [top, bottom) hold their final pixels: row `top` at `rows`, each row
     * `stride` pixels after the one before. Called once for every row of the
     * buffer, on whichever drawing thread finished them, several at once. In a
     * raster without a buffer the rows are gone once the call returns.
     */
    virtual void RowsDrawn(int top, int bottom, const std::uint32_t* rows, int stride) = 0;
    /** What RowsDrawn costs per pixel, against a line's step, so that the threads share it evenly. */
    virtual double WorkPerPixel() const = 0;

   protected:
    ~RowsListener() = default;
  };
  /**
   * Draws the pending lines, then `groups` groups of lines as if each group had
   * been queued after the one before: `make` queues group i's lines into the sink
   * it is given. It may run on any of up to `threads` threads, several groups at
   * once, so it must only read what the groups share. A `listener` is handed the
   * rows as they are finished, the top ones first.
   */
  void DrawGroups(std::size_t groups, const GroupMaker& make, int threads, RowsListener* listener = nullptr);

  /** Starts the helpers that drawing on `threads` threads uses, so that the first drawing finds them ready. */
  void StartThreads(int threads);
  /**
   * How many threads a flush of `lines` lines asked to use `threads` actually
   * uses: no more than the work pays for, so that more CPUs never make a drawing slower.
   */
  int ThreadsFor(std::size_t lines, int threads) const;
  /**
   * When a drawing uses more than one thread: at most `cpus` of them (0: the CPUs
   * the process may run on), one for each `linesPerThread` lines and for each
   * `pixelsPerThread` pixels of the picture. The defaults suit the machine; tests
   * set other limits to draw any picture on many threads.
   */
  void SetThreadLimits(int cpus, std::size_t linesPerThread, std::size_t pixelsPerThread = 1);
  /** The CPUs this process may run on (its affinity mask), at least 1. */
  static int UsableCpus();

  /**
   * Whether shallow lines blend eight steps at once with vector operations, a row
   * of the run at a time, or one step at a time (the default, which measured
   * quicker on the patterns here); the pixels are the same either way.
   */
  void SetVectorBlend(bool on) { vectorBlend_ = on; }

  /** 0x00BBGGRR to the buffer's 0xFFRRGGBB. */
  static constexpr std::uint32_t ToPixel(Color c) {
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  }

 private:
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
  struct QueuedLine {
    float X1, Y1, X2, Y2;
    std::uint32_t Pixel;
  };
  // A caller queues lines one by one while the threads wait, so this is kept short.
  static void Queue(std::vector<QueuedLine>& to, double x1, double y1, double x2, double y2, Color c) {
#if defined(__SSE2__)
    // Both ends at once; a NaN fails the comparison and takes the slow path. The
    // conversion rounds as static_cast<float> does.
    const __m128d first = _mm_set_pd(y1, x1);
    const __m128d second = _mm_set_pd(y2, x2);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d far = _mm_set1_pd(kFarAway);
    const __m128d near = _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(first, magnitude), far),
                                    _mm_cmplt_pd(_mm_and_pd(second, magnitude), far));
    if (_mm_movemask_pd(near) == 3) [[likely]] {
      alignas(16) float ends[4];
      _mm_store_ps(ends, _mm_movelh_ps(_mm_cvtpd_ps(first), _mm_cvtpd_ps(second)));
      to.push_back({ends[0], ends[1], ends[2], ends[3], ToPixel(c)});
      return;
    }
#else
    // Written so that a NaN takes the slow path.
    if (std::abs(x1) < kFarAway && std::abs(y1) < kFarAway && std::abs(x2) < kFarAway &&
        std::abs(y2) < kFarAway) {
      to.push_back({static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                    static_cast<float>(y2), ToPixel(c)});
      return;
    }
#endif
    QueueFar(to, x1, y1, x2, y2, c);
  }
  static void QueueFar(std::vector<QueuedLine>& to, double x1, double y1, double x2, double y2,
                       Color c);
  /** Consecutive spans of one chunk, [Begin, End), and the rows they touch between them. */
  struct Block {
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
    int RowFirst = 0;
    int RowLast = -1;
    // About how long the spans take to draw, in steps.
    std::uint32_t Work = 0;
  };
  /**
   * One share of a parallel drawing: a group's own lines, and the spans of the
   * chunk's lines in their order, in blocks that tell which rows they touch. The
   * vectors keep their room from one drawing to the next.
   */
  struct Chunk {
    std::vector<QueuedLine> Lines;
    std::vector<Span> Spans;
    std::vector<Block> Blocks;
  };
  /**
   * Cuts the rows into bands for `workers` threads by the work the chunks'
   * blocks hold: large bands first, then smaller ones, so that the threads
   * finish together; the tops go to bandTops_, ending with the height. Every
   * row also holds `baseWork` (the painting of a waiting clear, a listener's
   * work). `early`: the first bands are smaller, so that the top rows are
   * finished early. No band is taller than `maxRows`.
   */
  void BandRows(std::size_t chunks, int workers, double baseWork, bool early, int maxRows);
  /** The copy of chunk i that this drawing made first. */
  const Chunk& Made(std::size_t i) const { return *made_[i]; }

  Span MakeSpan(const QueuedLine& line) const;
  /** The first and last row a span touches, clipped to the buffer; first > last when none. */
  void SpanRows(const Span& span, int& first, int& last) const;
  /** Draws the span's steps within rows [top, bottom); `rows` points at row `top`. */
  void DrawSpanInRows(const Span& span, int top, int bottom, std::uint32_t* rows);
  /** The spans of lines [from, to) that reach the buffer, in order and in blocks, into `chunk`. */
  void PrepareChunk(const QueuedLine* from, const QueuedLine* to, Chunk& chunk);
  /** The chunk's spans, in order, clipped to rows [top, bottom). */
  void DrawBand(const Chunk& chunk, int top, int bottom, std::uint32_t* rows);
  struct LineRange {
    const QueuedLine* Begin;
    const QueuedLine* End;
  };
  /** Every line of a range, in order, on this thread. */
  void DrawInOrder(LineRange lines);
  /**
   * Draws `chunks` chunks of lines over bands on `workers` threads, chunk after
   * chunk; `lines(i, own)` gives chunk i's lines (and may make them into `own`,
   * on any thread). `redo`: `lines` may be called again for a chunk, so that a
   * thread without work can make the spans of a chunk whose thread has stalled.
   */
  void DrawChunks(std::size_t chunks, int workers,
                  const std::function<LineRange(std::size_t, std::vector<QueuedLine>&)>& lines,
                  bool redo, RowsListener* listener = nullptr);

  std::vector<std::uint32_t> owned_;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  std::vector<QueuedLine> pending_;
  // Per chunk of lines (a share of the pending ones, or a group): its spans, in
  // a second copy when another thread made them again, and the copy drawn.
  std::vector<Chunk> chunks_;
  std::vector<Chunk> redone_;
  std::vector<const Chunk*> made_;
  // Per chunk: the drawing that took it to make again, and the drawing (times
  // two, plus the copy) whose spans are made.
  struct ChunkState {
    std::atomic<std::uint64_t> Redo{0};
    std::atomic<std::uint64_t> Made{0};
  };
  std::unique_ptr<ChunkState[]> chunkStates_;
  std::size_t chunkStateCount_ = 0;
  std::uint64_t drawing_ = 0;
  // The bands of the drawing under way, and the work per row they were cut by.
  std::vector<int> bandTops_;
  std::vector<double> rowWork_;
  // A clear that waits for the next drawing, and its pixel.
  bool clearWaiting_ = false;
  std::uint32_t clearPixel_ = 0;
  /** Paints every pixel `pixel` on up to `threads` threads; the pending lines stay. */
  void PaintAll(std::uint32_t pixel, int threads);
  /** Paints a waiting clear now, if there is one. */
  void PaintWaitingClear(int threads);
  /** Paints `count` rows from `rows` on. */
  void PaintRows(std::uint32_t pixel, std::uint32_t* rows, int count);
  std::uint32_t* RowAt(int y) { return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride_); }
  /** DrawGroups for a raster without a buffer. */
  void DrawGroupsInBands(std::size_t groups, const GroupMaker& make, int threads, RowsListener* listener);
  /** The tallest band a room holds. */
  int BandRoomRows() const;
  // Without a buffer: the rooms the threads draw their bands in, and for how many threads.
  bool inBands_ = false;
  std::unique_ptr<std::uint32_t[]> bandRooms_;
  int bandRoomsFor_ = 0;
  bool vectorBlend_ = false;
  int cpuLimit_ = 0;
  std::size_t linesPerThread_;
  std::size_t pixelsPerThread_;
  // Threads kept from one flush to the next; started by the first parallel flush.
  std::unique_ptr<WorkerPool> pool_;
};

/** Takes one group's lines, in device pixels as LineRaster::AddLine does. */
class LineRaster::LineSink {
 public:
  void AddLine(double x1, double y1, double x2, double y2, Color c) {
    LineRaster::Queue(*lines_, x1, y1, x2, y2, c);
  }

 private:
  friend class LineRaster;
  explicit LineSink(std::vector<QueuedLine>& lines) : lines_(&lines) {}
  std::vector<QueuedLine>* lines_;
};

}  // namespace vantrel
