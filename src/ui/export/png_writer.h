#pragma once
// A PNG writer for large pictures that compresses horizontal strips on all cores.
// Each strip is a run of deflate blocks that ends on a byte boundary, so the
// strips join into the one zlib stream that a PNG holds, each in its own IDAT
// chunk; every PNG reader reads the result.

#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>

#include "render/line_raster.h"

namespace vantrel {

/**
 * Writes `width` x `height` pixels laid out as 0xFFRRGGBB, rows `stride` pixels
 * apart, as an 8-bit RGB PNG at `dpi`, on up to `threads` threads. `keepGoing`,
 * when given, is told the share of the work done (0 to 1: strips packed and
 * written) between strips, from any thread, and stops the writing when it
 * answers false. False when stopped or when the device fails.
 */
bool WritePng(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
              int threads, const std::function<bool(double done)>& keepGoing = {});

/**
 * A PNG written while its picture is still being drawn: the drawing hands over
 * rows as they are finished and they are packed at once, on the thread that
 * hands them over, while a thread of the stream's own writes the packed strips to
 * the device in order. The pixels and `keepGoing` are as for WritePng; the
 * pixels may be null when every row is handed over with its own pixels.
 */
class PngStream : public LineRaster::RowsListener {
 public:
  /**
   * `idle`, if given, runs on the writer's thread while it waits for the next
   * rows: it may ready the device for what comes (take room ahead, say), and
   * says whether it has more to do; once it says no, the writer just waits.
   */
  PngStream(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
            std::function<bool(double done)> keepGoing = {}, std::function<bool()> idle = {});
  /** Stops the writing if Finish did not end it. */
  ~PngStream();
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  /**
   * Rows [top, bottom) are finished, row `top` at `rows` and each `stride`
   * pixels after the one before: packs them, on this thread, before it returns.
   * Rows handed over twice are packed once.
   */
  void RowsDrawn(int top, int bottom, const std::uint32_t* rows, int stride) override;
  /** As above, the rows taken from the picture the stream was given. */
  void RowsDrawn(int top, int bottom);
  double WorkPerPixel() const override;
  /**
   * Packs the rows not handed over, on up to `threads` threads, waits for the
   * writing and ends the file. False when stopped, when the device failed, or
   * when rows were left and the stream was given no picture to take them from.
   */
  bool Finish(int threads);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vantrel
