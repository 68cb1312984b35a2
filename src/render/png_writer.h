#pragma once
// A PNG writer for large pictures that compresses horizontal strips on all cores.
// Each strip is a run of deflate blocks that ends on a byte boundary, so the
// strips join into the one zlib stream that a PNG holds, each in its own IDAT
// chunk; every PNG reader reads the result.

#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>

#include "model/raster/line_raster.h"

namespace vantrel {

/**
 * The processor-specific kernels the encoder may use. Each only makes the same
 * file faster, so any choice writes the same bytes; the default is what this
 * processor has, and tests choose each in turn. A kernel the processor lacks is
 * never used, whatever is asked.
 */
struct PngKernels {
  /** 128-bit vectors: filtering four pixels a step, finding runs, the literals' Adler-32. */
  bool Sse2 = false;
  /** 256-bit vectors: filtering eight pixels a step. */
  bool Avx2 = false;
  /** Shifts by a count in any register, for putting the codes. */
  bool Bmi2 = false;
  /** The chunks' CRC-32 by carry-less multiplication (PCLMUL with SSE4.1). */
  bool CarrylessCrc = false;

  /** Every kernel this processor has: what the writer uses unless told otherwise. */
  static PngKernels ThisCpu();
  /** Whether this processor has every kernel these ask for. */
  bool RunHere() const;
  /** These, less what this processor lacks. */
  PngKernels OnThisCpu() const;
};

/**
 * Writes `width` x `height` pixels laid out as 0xFFRRGGBB, rows `stride` pixels
 * apart, as an 8-bit RGB PNG at `dpi`, on up to `threads` threads. `keepGoing`,
 * when given, is told the share of the work done (0 to 1: strips packed and
 * written) between strips, from any thread, and stops the writing when it
 * answers false. False when stopped or when the device fails.
 */
bool WritePng(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
              int threads, const std::function<bool(double done)>& keepGoing = {},
              PngKernels kernels = PngKernels::ThisCpu());

/**
 * A PNG written while its picture is still being drawn: the drawing hands over
 * rows as they are finished and they are packed at once, on the thread that
 * hands them over, while a thread of the stream's own writes the packed strips to
 * the device in order. The pixels and `keepGoing` are as for WritePng; the
 * pixels may be null when every row is handed over with its own pixels.
 */
class PngStream : public LineRaster::RowsListener {
 public:
  /** `kernels` are the ones the packing uses. */
  PngStream(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
            std::function<bool(double done)> keepGoing = {}, PngKernels kernels = PngKernels::ThisCpu());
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
