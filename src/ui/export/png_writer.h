#pragma once
// A PNG writer for large pictures that compresses horizontal strips on all cores.
// Each strip is a run of deflate blocks that ends on a byte boundary, so the
// strips join into the one zlib stream that a PNG holds, each in its own IDAT
// chunk; every PNG reader reads the result.

#include <QIODevice>
#include <cstdint>
#include <functional>

namespace vantrel {

/**
 * Writes `width` x `height` pixels laid out as 0xFFRRGGBB, rows `stride` pixels
 * apart, as an 8-bit RGB PNG at `dpi`, on up to `threads` threads. `keepGoing`,
 * when given, is told the share of the work begun (0 to 1) between strips, from
 * any thread, and stops the writing when it answers false. False when stopped or
 * when the device fails.
 */
bool WritePng(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
              int threads, const std::function<bool(double done)>& keepGoing = {});

}  // namespace vantrel
