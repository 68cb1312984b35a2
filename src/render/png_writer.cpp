#include "render/png_writer.h"

#include "model/workers/worker_pool.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace vantrel {

PngKernels PngKernels::ThisCpu() {
  PngKernels k;
#if defined(__SSE2__)
  k.Sse2 = true;
#endif
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();  // so that this may run before the program's constructors
  k.Avx2 = __builtin_cpu_supports("avx2");
  k.Bmi2 = __builtin_cpu_supports("bmi2");
  k.CarrylessCrc = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#endif
  return k;
}

bool PngKernels::RunHere() const {
  const PngKernels here = ThisCpu();
  return (!Sse2 || here.Sse2) && (!Avx2 || here.Avx2) && (!Bmi2 || here.Bmi2) &&
         (!CarrylessCrc || here.CarrylessCrc);
}

PngKernels PngKernels::OnThisCpu() const {
  const PngKernels here = ThisCpu();
  PngKernels k;
  k.Sse2 = Sse2 && here.Sse2;
  k.Avx2 = Avx2 && here.Avx2;
  k.Bmi2 = Bmi2 && here.Bmi2;
  k.CarrylessCrc = CarrylessCrc && here.CarrylessCrc;
  return k;
}

namespace {

// --- checksums -------------------------------------------------------------------------

// Eight tables, so that the CRC takes eight bytes a step.
struct CrcTables {
  std::array<std::array<std::uint32_t, 256>, 8> Table{};
  CrcTables() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      Table[0][n] = c;
    }
    for (std::size_t t = 1; t < 8; ++t)
      for (std::size_t n = 0; n < 256; ++n) Table[t][n] = (Table[t - 1][n] >> 8) ^ Table[0][Table[t - 1][n] & 0xFFu];
  }
};

/** The CRC register (not inverted) after `size` more bytes, eight at a time. */
std::uint32_t CrcByTables(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  static const CrcTables tables;
  const auto& t = tables.Table;
  for (; size >= 8; size -= 8, data += 8) {
    const std::uint32_t low = (std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 | std::uint32_t{data[2]} << 16 |
                               std::uint32_t{data[3]} << 24) ^
                              crc;
    const std::uint32_t high = std::uint32_t{data[4]} | std::uint32_t{data[5]} << 8 | std::uint32_t{data[6]} << 16 |
                               std::uint32_t{data[7]} << 24;
    crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
          t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
  }
  for (; size > 0; --size) crc = t[0][(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__) && defined(__GNUC__)
/** x carried 128 bits forward by the constants k, and the next 16 bytes added. */
[[gnu::target("pclmul,sse4.1")]] inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

/**
 * The CRC register after a multiple of 16 bytes, at least 64, by carry-less
 * multiplication: four lanes of 128 bits are folded 64 bytes forward at a
 * time, then into one, which a Barrett reduction brings to 32 bits. The
 * constants are powers of x modulo the CRC's polynomial, bit-reflected.
 */
[[gnu::target("pclmul,sse4.1")]] std::uint32_t CrcByFolding(std::uint32_t crc, const std::uint8_t* data,
                                                             std::size_t size) {
  const auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const auto fold = Fold;
  __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
  data += 64;
  size -= 64;
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  for (; size >= 64; size -= 64, data += 64) {
    x1 = fold(x1, k1k2, load(data));
    x2 = fold(x2, k1k2, load(data + 16));
    x3 = fold(x3, k1k2, load(data + 32));
    x4 = fold(x4, k1k2, load(data + 48));
  }
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  x1 = fold(x1, k3k4, x2);
  x1 = fold(x1, k3k4, x3);
  x1 = fold(x1, k3k4, x4);
  for (; size >= 16; size -= 16, data += 16) x1 = fold(x1, k3k4, load(data));
  // 128 bits to 64, then to 32 with a Barrett reduction.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
  const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  __m128i x2r = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  x2r = _mm_clmulepi64_si128(_mm_and_si128(x2r, low32), poly, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, x2r), 1));
}
#endif

/**
 * The CRC-32 of PNG chunks: `crc` so far (0 at first) continued over `size`
 * bytes, by folding when `carryless` says the processor can.
 */
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size, bool carryless) {
  crc = ~crc;
#if defined(__x86_64__) && defined(__GNUC__)
  if (carryless && size >= 64) {
    const std::size_t whole = size & ~std::size_t{15};
    crc = CrcByFolding(crc, data, whole);
    data += whole;
    size -= whole;
  }
#else
  (void)carryless;
#endif
  return ~CrcByTables(crc, data, size);
}

constexpr std::uint32_t kAdlerBase = 65521;

/** The Adler-32 of two pieces joined, from theirs and the second one's length. */
std::uint32_t CombineAdler(std::uint32_t first, std::uint32_t second, std::size_t secondLength) {
  const std::uint32_t rem = static_cast<std::uint32_t>(secondLength % kAdlerBase);
  std::uint32_t sum1 = first & 0xFFFFu;
  std::uint32_t sum2 = static_cast<std::uint32_t>((static_cast<std::uint64_t>(rem) * sum1) % kAdlerBase);
  sum1 += (second & 0xFFFFu) + kAdlerBase - 1;
  sum2 += (first >> 16) + (second >> 16) + kAdlerBase - rem;
  if (sum1 >= kAdlerBase) sum1 -= kAdlerBase;
  if (sum1 >= kAdlerBase) sum1 -= kAdlerBase;
  if (sum2 >= 2 * kAdlerBase) sum2 -= 2 * kAdlerBase;
  if (sum2 >= kAdlerBase) sum2 -= kAdlerBase;
  return sum1 | (sum2 << 16);
}

// --- deflate codes ------------------------------------------------------------

std::uint32_t Reversed(std::uint32_t code, int length) {
  std::uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kLitLenSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kEndOfBlock = 256;
// Four codes of this length and the seven bits left over fit the 64-bit bit buffer.
constexpr int kLongestCode = 14;

/** Per match length 3..258: its symbol, extra bits and their value. */
struct LengthCodes {
  std::array<std::uint16_t, kMaxMatch + 1> Symbol{};
  std::array<std::uint8_t, kMaxMatch + 1> ExtraBits{};
  std::array<std::uint16_t, kMaxMatch + 1> Extra{};

  LengthCodes() {
    static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int i = 0; i < 29; ++i) {
      const int last = i + 1 < 29 ? base[i + 1] - 1 : kMaxMatch;
      for (int len = base[i]; len <= last; ++len) {
        Symbol[static_cast<std::size_t>(len)] = static_cast<std::uint16_t>(257 + i);
        ExtraBits[static_cast<std::size_t>(len)] = static_cast<std::uint8_t>(extra[i]);
        Extra[static_cast<std::size_t>(len)] = static_cast<std::uint16_t>(len - base[i]);
      }
    }
    // Length 258 has its own symbol, 285, with no extra bits.
    Symbol[kMaxMatch] = 285;
    ExtraBits[kMaxMatch] = 0;
    Extra[kMaxMatch] = 0;
  }
};

const LengthCodes& Lengths() {
  static const LengthCodes codes;
  return codes;
}

/**
 * Huffman code lengths for `counts[0..n)`, none above `maxLength`; unused symbols
 * get 0. Two queues over the counts in order build the tree without a heap.
 */
void CodeLengths(const std::uint32_t* counts, int n, int maxLength, std::uint8_t* lengths) {
  std::fill(lengths, lengths + n, std::uint8_t{0});
  std::array<int, kLitLenSymbols> order{};
  int used = 0;
  for (int k = 0; k < n; ++k)
    if (counts[k] > 0) order[static_cast<std::size_t>(used++)] = k;
  if (used < 2) {
    for (int i = 0; i < used; ++i) lengths[order[static_cast<std::size_t>(i)]] = 1;
    return;
  }
  // Halving the counts below keeps this order, so one sort serves every try.
  std::sort(order.begin(), order.begin() + used, [&](int a, int b) { return counts[a] < counts[b]; });
  // Nodes 0..used-1 are the leaves in order of weight; from used on, the joined ones, made in order of weight too.
  std::array<std::uint64_t, 2 * kLitLenSymbols> weight{};
  std::array<int, 2 * kLitLenSymbols> parent{};
  std::array<int, 2 * kLitLenSymbols> depth{};
  for (int i = 0; i < used; ++i) weight[static_cast<std::size_t>(i)] = counts[order[static_cast<std::size_t>(i)]];
  for (;;) {
    int leaf = 0, joined = used, made = used;
    const auto take = [&] {
      if (leaf < used && (joined >= made || weight[static_cast<std::size_t>(leaf)] <= weight[static_cast<std::size_t>(joined)]))
        return leaf++;
      return joined++;
    };
    while (made < 2 * used - 1) {
      const int a = take();
      const int b = take();
      weight[static_cast<std::size_t>(made)] = weight[static_cast<std::size_t>(a)] + weight[static_cast<std::size_t>(b)];
      parent[static_cast<std::size_t>(a)] = made;
      parent[static_cast<std::size_t>(b)] = made;
      ++made;
    }
    // Parents come after their children: depths from the root down.
    depth[static_cast<std::size_t>(made - 1)] = 0;
    for (int i = made - 2; i >= 0; --i)
      depth[static_cast<std::size_t>(i)] = depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])] + 1;
    int longest = 0;
    for (int i = 0; i < used; ++i) longest = std::max(longest, depth[static_cast<std::size_t>(i)]);
    if (longest <= maxLength) break;
    // Flatter counts give a shallower tree; used symbols stay used.
    for (int i = 0; i < used; ++i) weight[static_cast<std::size_t>(i)] = (weight[static_cast<std::size_t>(i)] + 1) / 2;
  }
  for (int i = 0; i < used; ++i)
    lengths[order[static_cast<std::size_t>(i)]] = static_cast<std::uint8_t>(depth[static_cast<std::size_t>(i)]);
}

/** Canonical codes for the lengths, bit-reversed for the stream. */
void CanonicalCodes(const std::uint8_t* lengths, int n, std::uint32_t* codes) {
  std::array<std::uint32_t, 16> count{}, next{};
  for (int k = 0; k < n; ++k) ++count[lengths[k]];
  count[0] = 0;
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[static_cast<std::size_t>(bits - 1)]) << 1;
    next[static_cast<std::size_t>(bits)] = code;
  }
  for (int k = 0; k < n; ++k) codes[k] = lengths[k] > 0 ? Reversed(next[lengths[k]]++, lengths[k]) : 0;
}

/**
 * Bits to bytes, the first bit lowest, through a 64-bit buffer that is stored
 * whole after every few codes: `Flush` keeps fewer than eight bits, so codes of
 * up to 56 bits may be put between flushes. The caller makes room for eight bytes
 * beyond what it writes.
 */
struct BitSink {
  std::uint8_t* Out;
  std::uint64_t Buffer = 0;
  unsigned Filled = 0;

  void Put(std::uint64_t bits, unsigned count) {
    Buffer |= bits << Filled;
    Filled += count;
  }
  void Flush() {
    for (unsigned k = 0; k < 8; ++k) Out[k] = static_cast<std::uint8_t>(Buffer >> (8 * k));
    Out += Filled >> 3;
    Buffer >>= Filled & ~7u;
    Filled &= 7u;
  }
  /** Writes the last bits, padded with zeros to a whole byte. */
  void AlignToByte() {
    Flush();
    if (Filled > 0) {
      *Out++ = static_cast<std::uint8_t>(Buffer);
      Buffer = 0;
      Filled = 0;
    }
  }
};

// --- rows, filtered and parsed in one pass -------------------------------------------

/**
 * A match of Length bytes Distance back (1 or 3), after Literals literal bytes
 * (which the parse keeps apart, in order).
 */
struct Match {
  std::uint32_t Literals;
  std::uint16_t Length;
  std::uint16_t Distance;
};

constexpr std::uint32_t kRgb = 0xFFFFFFu;
// No filtered pixel has this value, so it equals none of them.
constexpr std::uint32_t kNoPixel = 0xFFFFFFFFu;

/** The filtered bytes of p against q, byte by byte modulo 256, as 0x00RRGGBB. */
inline std::uint32_t Difference(std::uint32_t p, std::uint32_t q) {
  constexpr std::uint32_t kHigh = 0x80808080u;
  return ((((p | kHigh) - (q & ~kHigh)) ^ ((p ^ ~q) & kHigh))) & kRgb;
}

/** How many of the pixels of each filtered row are zero. */
struct FilterZeros {
  int Sub = 0, Up = 0;
};

#if defined(__GNUC__)
/**
 * FilterRow's pixels from x = `from` on, as many at a time as `Words` holds
 * while that many are left; the next x. Written in the compiler's vector types, so that each variant
 * below gets the widest registers its processor has.
 */
typedef std::uint32_t FourWords __attribute__((vector_size(16)));
typedef std::uint8_t FourWordsBytes __attribute__((vector_size(16)));
typedef std::uint32_t EightWords __attribute__((vector_size(32)));
typedef std::uint8_t EightWordsBytes __attribute__((vector_size(32)));

template <typename Words, typename Bytes>
[[gnu::always_inline]] inline int FilterRowLanes(const std::uint32_t* row, const std::uint32_t* above, int from,
                                                 int n, std::uint32_t* sub, std::uint32_t* up, FilterZeros& zeros) {
  constexpr int kLanes = sizeof(Words) / sizeof(std::uint32_t);
  Words subZeros{}, upZeros{};  // less one for every zero: a true compare is all ones
  int x = from;
  for (; x + kLanes <= n; x += kLanes) {
    Words p, left;
    std::memcpy(&p, row + x, sizeof p);
    std::memcpy(&left, row + x - 1, sizeof left);
    // Byte by byte, modulo 256, the fourth byte dropped.
    const Words s = reinterpret_cast<Words>(reinterpret_cast<Bytes>(p) - reinterpret_cast<Bytes>(left)) & kRgb;
    std::memcpy(sub + x, &s, sizeof s);
    subZeros += reinterpret_cast<Words>(s == 0);
    if (above) {
      Words q;
      std::memcpy(&q, above + x, sizeof q);
      const Words u = reinterpret_cast<Words>(reinterpret_cast<Bytes>(p) - reinterpret_cast<Bytes>(q)) & kRgb;
      std::memcpy(up + x, &u, sizeof u);
      upZeros += reinterpret_cast<Words>(u == 0);
    }
  }
  std::uint32_t subCount = 0, upCount = 0;
  for (int k = 0; k < kLanes; ++k) {
    subCount -= subZeros[k];
    upCount -= upZeros[k];
  }
  zeros.Sub += static_cast<int>(subCount);
  zeros.Up += static_cast<int>(upCount);
  return x;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
/** Eight pixels a step. */
[[gnu::target("avx2")]] int FilterRowWide(const std::uint32_t* row, const std::uint32_t* above, int from, int n,
                                          std::uint32_t* sub, std::uint32_t* up, FilterZeros& zeros) {
  return FilterRowLanes<EightWords, EightWordsBytes>(row, above, from, n, sub, up, zeros);
}
#endif

/**
 * The row filtered both ways in one pass: sub[x] = Difference(row[x], row[x - 1])
 * (the left of the first pixel counting as black) and, when there is a row
 * `above`, up[x] = Difference(row[x], above[x]); how many of each are zero.
 * Eight pixels a step with the wide vectors, four with the narrow ones.
 */
FilterZeros FilterRow(const std::uint32_t* row, const std::uint32_t* above, int n, std::uint32_t* sub,
                      std::uint32_t* up, const PngKernels& kernels) {
  FilterZeros zeros;
  if (n <= 0) return zeros;
  sub[0] = row[0] & kRgb;
  zeros.Sub = sub[0] == 0;
  if (above) {
    up[0] = Difference(row[0], above[0]);
    zeros.Up = up[0] == 0;
  }
  int x = 1;
#if defined(__x86_64__) && defined(__GNUC__)
  if (kernels.Avx2) x = FilterRowWide(row, above, x, n, sub, up, zeros);
#endif
#if defined(__GNUC__)
  if (kernels.Sse2) x = FilterRowLanes<FourWords, FourWordsBytes>(row, above, x, n, sub, up, zeros);
#endif
  for (; x < n; ++x) {
    sub[x] = Difference(row[x], row[x - 1]);
    zeros.Sub += sub[x] == 0;
    if (above) {
      up[x] = Difference(row[x], above[x]);
      zeros.Up += up[x] == 0;
    }
  }
  return zeros;
}

/**
 * The first x in [from, width) where the filtered pixel f[x] is zero or repeats
 * f[x - 1] (f[-1] must be readable), or width; four pixels a step with `sse2`.
 */
int NextRunStart(const std::uint32_t* f, int from, int width, bool sse2) {
  int x = from;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; sse2 && x + 4 <= width; x += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x - 1));
    const int found =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(_mm_cmpeq_epi32(v, zero), _mm_cmpeq_epi32(v, before))));
    if (found != 0) return x + __builtin_ctz(static_cast<unsigned>(found));
  }
#else
  (void)sse2;
#endif
  for (; x < width; ++x)
    if (f[x] == 0 || f[x] == f[x - 1]) return x;
  return width;
}

/** The first x in [from, width) where f[x] is not zero, or width; eight pixels a step with `sse2`. */
int ZerosEnd(const std::uint32_t* f, int from, int width, bool sse2) {
  int x = from;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; sse2 && x + 8 <= width; x += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + x + 4));
    const int zeros = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, zero))) |
                      (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(w, zero))) << 4);
    if (zeros != 0xFF) return x + __builtin_ctz(~static_cast<unsigned>(zeros));
  }
#else
  (void)sse2;
#endif
  for (; x < width; ++x)
    if (f[x] != 0) return x;
  return width;
}

/**
 * One strip's filtered bytes as literals and matches, with the symbol counts and
 * the Adler-32. The pictures are mostly flat with thin lines, so filtered rows are
 * mostly zeros: a run of zeros becomes a match one byte back, a filtered pixel
 * repeated a match three bytes back, and everything else literals. Each row is
 * filtered whole, with vectors; the walk then finds the runs with vectors too and
 * handles the literal pixels between them in a tight loop. Runs cost one step
 * each, also for the checksum.
 */
class StripParser {
 public:
  /**
   * Room: `literals` for every byte of the rows given and eight more, `matches` for
   * a third of them and one more a row, `rows` for two rows of `width` + 8 filtered pixels.
   */
  StripParser(std::uint8_t* literals, Match* matches, std::uint32_t* rows, int width, const PngKernels& kernels)
      : kernels_(kernels),
        literals_(literals),
        lit_(literals),
        matches_(matches),
        up_(rows + 1),
        sub_(rows + width + 9) {
    // Before the first pixel: a value no filtered pixel has, so that nothing repeats it.
    up_[-1] = sub_[-1] = kNoPixel;
  }

  /** Row `row` (`above` the row before it, or null) as its filter byte and filtered pixels. */
  void Row(const std::uint32_t* row, const std::uint32_t* above, int width) {
    // Sub, the left of the first pixel counting as black; or Up, when it leaves more pixels unchanged.
    const FilterZeros zeros = FilterRow(row, above, width, sub_, up_, kernels_);
    const bool up = above && zeros.Up > zeros.Sub;
    const std::uint8_t filter = up ? 2 : 1;
    *lit_++ = filter;
    a_ += filter;
    b_ += a_;
    Pixels(up ? up_ : sub_, width);
    a_ %= kAdlerBase;
    b_ %= kAdlerBase;
    bytes_ += 1 + 3 * static_cast<std::size_t>(width);
  }

  /** The literals after the last match. */
  std::uint32_t TrailingLiterals() const { return static_cast<std::uint32_t>(lit_ - literals_) - litBefore_; }
  std::size_t MatchCount() const { return static_cast<std::size_t>(match_ - matches_); }
  std::uint32_t LiteralCount() const { return static_cast<std::uint32_t>(lit_ - literals_); }
  std::uint32_t Adler() const { return static_cast<std::uint32_t>((b_ << 16) | a_); }
  std::size_t Bytes() const { return bytes_; }

  /** The literal and length symbols' counts, and the matches' extra bits, all told. */
  void LitLenCounts(std::uint32_t* counts, std::uint64_t& extraBits) const {
    const LengthCodes& lengths = Lengths();
    // The literals' counts from every fourth literal, each value counted at least once:
    // close enough for their codes, and every value that may come up has one.
    std::array<std::array<std::uint32_t, 256>, 2> sampled{};
    const auto n = static_cast<std::size_t>(lit_ - literals_);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      ++sampled[0][literals_[i]];
      ++sampled[1][literals_[i + 4]];
    }
    for (; i < n; i += 4) ++sampled[0][literals_[i]];
    for (int v = 0; v < 256; ++v) {
      const auto k = static_cast<std::size_t>(v);
      counts[v] = 4 * (sampled[0][k] + sampled[1][k]) + 1;
    }
    for (int s = 256; s < kLitLenSymbols; ++s) counts[s] = 0;
    extraBits = 0;
    for (int len = kMinMatch; len <= kMaxMatch; ++len) {
      const auto k = static_cast<std::size_t>(len);
      counts[lengths.Symbol[k]] += lengthCounts_[k];
      extraBits += std::uint64_t{lengthCounts_[k]} * lengths.ExtraBits[k];
    }
  }
  std::uint32_t DistanceCount(int distance) const { return distanceCounts_[distance == 1 ? 0 : 1]; }

 private:
  /** Walks the filtered row `f` (f[-1] none). */
  void Pixels(const std::uint32_t* f, int width) {
    for (int x = 0; x < width;) {
      const int run = NextRunStart(f, x, width, kernels_.Sse2);
      Literals(f + x, run - x);
      x = run;
      if (x == width) break;
      const std::uint32_t d = f[x];
      if (d == 0) {
        // The pixel and the zeros after it.
        const int end = ZerosEnd(f, x + 1, width, kernels_.Sse2);
        std::size_t zeros = 3 * static_cast<std::size_t>(end - x);
        const bool afterZero = (f[x - 1] & 0xFFu) == 0;
        if (!afterZero) {
          if (end - x == 1) {
            // One lone zero pixel: cheaper as three literals.
            Literals(f + x, 1);
            ++x;
            continue;
          }
          // A zero first, for the match to copy.
          *lit_++ = 0;
          --zeros;
        }
        b_ += static_cast<std::uint64_t>(zeros + (afterZero ? 0 : 1)) * a_;
        Matches(zeros, 1);
        x = end;
        continue;
      }
      // d repeats the pixel before it: a match three bytes back for the run.
      int end = x + 1;
      while (end < width && f[end] == d) ++end;
      const auto count = static_cast<std::uint64_t>(end - x);
      const std::uint64_t r = d >> 16, g = (d >> 8) & 0xFFu, bl = d & 0xFFu;
      const std::uint64_t sum = r + g + bl;
      // Each copy adds 3a + 3r + 2g + b to b, a growing by the pixel's sum each time.
      b_ += count * (3 * a_ + 3 * r + 2 * g + bl) + 3 * sum * (count * (count - 1) / 2);
      a_ += count * sum;
      Matches(3 * static_cast<std::size_t>(count), 3);
      x = end;
    }
  }

  /** `n` filtered pixels from `f` on as literals. */
  void Literals(const std::uint32_t* f, int n) {
    std::uint64_t a = a_, b = b_;
    std::uint8_t* out = lit_;
    const auto one = [&](std::uint32_t d) {
      // Red, green and blue in that order, and a fourth byte that the next pixel overwrites.
      const std::uint32_t bytes = InOrder(d);
      std::memcpy(out, &bytes, 4);
      out += 3;
      const std::uint32_t r = d >> 16, g = (d >> 8) & 0xFFu, bl = d & 0xFFu;
      b += 3 * a + 3 * r + 2 * g + bl;
      a += r + g + bl;
    };
    int i = 0;
#if defined(__SSE2__) && Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    if (kernels_.Sse2 && n >= 8) {
      // Four pixels (twelve bytes) a step. Over g steps from sums a and b: a grows
      // by the bytes' sum S, and b by 12a + W each step, W weighing each byte by
      // its distance from the step's end (a pixel's bytes lie as blue, green, red
      // and a zero in its word); the 12a terms add up to 12(g a + the running sums of S).
      const __m128i zero = _mm_setzero_si128();
      const __m128i firstTwo = _mm_setr_epi16(10, 11, 12, 0, 7, 8, 9, 0);
      const __m128i lastTwo = _mm_setr_epi16(4, 5, 6, 0, 1, 2, 3, 0);
      __m128i sums = zero, running = zero, weighted = zero;
      const int steps = n / 4;
      for (int g = 0; g < steps; ++g, i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + i));
        running = _mm_add_epi64(running, sums);
        sums = _mm_add_epi64(sums, _mm_sad_epu8(v, zero));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), firstTwo));
        weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), lastTwo));
        for (int k = 0; k < 4; ++k) {
          const std::uint32_t bytes = InOrder(f[i + k]);
          std::memcpy(out + 3 * k, &bytes, 4);
        }
        out += 12;
      }
      alignas(16) std::uint64_t s[2], r[2];
      alignas(16) std::uint32_t w[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
      _mm_store_si128(reinterpret_cast<__m128i*>(r), running);
      _mm_store_si128(reinterpret_cast<__m128i*>(w), weighted);
      b += 12 * (static_cast<std::uint64_t>(steps) * a + r[0] + r[1]) + w[0] + w[1] + w[2] + w[3];
      a += s[0] + s[1];
    }
#endif
    for (; i < n; ++i) one(f[i]);
    lit_ = out;
    a_ = a;
    b_ = b;
  }

  /** 0x00RRGGBB as a word whose bytes in memory are RR, GG, BB and 00. */
  static std::uint32_t InOrder(std::uint32_t d) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return __builtin_bswap32(d << 8);
#else
    return d << 8;
#endif
  }

  /** `n` bytes (at least three) copied from `distance` back, in pieces a match can take. */
  void Matches(std::size_t n, int distance) {
    const auto literals = static_cast<std::uint32_t>(lit_ - literals_);
    std::uint32_t before = literals - litBefore_;
    litBefore_ = literals;
    while (n > 0) {
      std::size_t len = std::min<std::size_t>(n, kMaxMatch);
      // Never leave a piece too short to match; 258 is a multiple of 3, so repeats stay whole pixels.
      if (n > len && n - len < kMinMatch) len = n - kMinMatch;
      *match_++ = {before, static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(distance)};
      ++lengthCounts_[len];
      ++distanceCounts_[distance == 1 ? 0 : 1];
      before = 0;
      n -= len;
    }
  }

  const PngKernels kernels_;
  std::uint8_t* literals_;
  std::uint8_t* lit_;
  Match* matches_;
  Match* match_ = matches_;
  std::uint32_t* up_;
  std::uint32_t* sub_;
  std::uint32_t litBefore_ = 0;
  std::array<std::uint32_t, kMaxMatch + 1> lengthCounts_{};
  std::array<std::uint32_t, 2> distanceCounts_{};
  std::uint64_t a_ = 1, b_ = 0;
  std::size_t bytes_ = 0;
};

/** A strip's parse: where its literals and matches are and how often each symbol comes up. */
struct Parsed {
  const std::uint8_t* Literals;
  const Match* Matches;
  std::size_t MatchCount;
  std::uint32_t TrailingLiterals;
};

/** A code and its length, for one put. */
struct Code {
  std::uint64_t Bits;
  std::uint32_t Count;
};

/**
 * The block's codes, made for the counts, with its header: everything but the
 * data, and the data's exact size in bits.
 */
class BlockCodes {
 public:
  explicit BlockCodes(const StripParser& parser) {
    const LengthCodes& lengths = Lengths();
    std::uint64_t extraBits = 0;
    parser.LitLenCounts(litCounts_.data(), extraBits);
    litCounts_[kEndOfBlock] = 1;
    // Two codes at least in each tree, so that every tree is complete.
    if (std::count_if(litCounts_.begin(), litCounts_.end(), [](std::uint32_t c) { return c > 0; }) < 2) ++litCounts_[0];
    distCounts_[0] = parser.DistanceCount(1);
    distCounts_[2] = parser.DistanceCount(3);
    if (distCounts_[0] == 0) distCounts_[0] = 1;
    if (distCounts_[2] == 0) distCounts_[2] = 1;
    CodeLengths(litCounts_.data(), kLitLenSymbols, kLongestCode, litLengths_.data());
    CodeLengths(distCounts_.data(), kDistanceSymbols, kLongestCode, distLengths_.data());
    std::array<std::uint32_t, kLitLenSymbols> litCodes{};
    std::array<std::uint32_t, kDistanceSymbols> distCodes{};
    CanonicalCodes(litLengths_.data(), kLitLenSymbols, litCodes.data());
    CanonicalCodes(distLengths_.data(), kDistanceSymbols, distCodes.data());

    // At most this many bits: the literals were counted from a sample, so each counts as the longest.
    const std::uint8_t longestLiteral = *std::max_element(litLengths_.begin(), litLengths_.begin() + 256);
    dataBits_ = extraBits + std::uint64_t{parser.LiteralCount()} * longestLiteral;
    // The lengths and the end of the block, once.
    for (int k = kEndOfBlock; k < kLitLenSymbols; ++k) dataBits_ += std::uint64_t{litCounts_[static_cast<std::size_t>(k)]} * litLengths_[static_cast<std::size_t>(k)];
    for (int k = 0; k < kDistanceSymbols; ++k) dataBits_ += std::uint64_t{distCounts_[static_cast<std::size_t>(k)]} * distLengths_[static_cast<std::size_t>(k)];

    for (int v = 0; v < 256; ++v) {
      const auto k = static_cast<std::size_t>(v);
      literal_[k] = {litCodes[k], litLengths_[k]};
    }
    endOfBlock_ = {litCodes[kEndOfBlock], litLengths_[kEndOfBlock]};
    // A match's length code, its extra bits and its distance's code, in one put.
    for (int slot = 0; slot < 2; ++slot) {
      const int ds = slot == 0 ? 0 : 2;  // distances 1 and 3
      const std::uint64_t dCode = distCodes[static_cast<std::size_t>(ds)];
      const std::uint32_t dLength = distLengths_[static_cast<std::size_t>(ds)];
      for (int len = kMinMatch; len <= kMaxMatch; ++len) {
        const auto k = static_cast<std::size_t>(len);
        const std::size_t s = lengths.Symbol[k];
        std::uint64_t bits = litCodes[s];
        std::uint32_t count = litLengths_[s];
        bits |= std::uint64_t{lengths.Extra[k]} << count;
        count += lengths.ExtraBits[k];
        bits |= dCode << count;
        count += dLength;
        match_[static_cast<std::size_t>(slot)][k] = {bits, count};
      }
    }
    MakeHeader();
  }

  /** The most bits the block takes: the header, the data and the end of the block. */
  std::uint64_t Bits() const { return 17 + headerBits_ + dataBits_; }

  /** Writes the block, the last of the stream when `final`, its data with the BMI2 kernel when `bmi2`. */
  void Write(BitSink& bits, const Parsed& parsed, bool final, bool bmi2) const {
    bits.Put(final ? 1u : 0u, 1);
    bits.Put(2u, 2);  // codes made for this block
    bits.Put(static_cast<std::uint32_t>(hlit_ - 257), 5);
    bits.Put(static_cast<std::uint32_t>(hdist_ - 1), 5);
    bits.Put(static_cast<std::uint32_t>(hclen_ - 4), 4);
    bits.Flush();
    for (const Code& c : header_) {
      bits.Put(c.Bits, c.Count);
      bits.Flush();
    }
    WriteData(*this, bits, parsed, bmi2);
  }

 private:
  /**
   * The data and the end of the block, the bit buffer in registers: four literals
   * a flush. Inlined into each of the variants below, so that it is compiled for
   * each processor they are made for.
   */
  [[gnu::always_inline]] static inline void WriteDataBody(const BlockCodes& codes, BitSink& bits,
                                                          const Parsed& parsed) {
    std::uint8_t* out = bits.Out;
    std::uint64_t buffer = bits.Buffer;
    unsigned filled = bits.Filled;
    const auto flush = [&] {
      const std::uint64_t word = qToLittleEndian(buffer);  // the first bits first
      std::memcpy(out, &word, 8);
      out += filled >> 3;
      buffer >>= filled & ~7u;
      filled &= 7u;
    };
    const auto put = [&](const Code& c) {
      buffer |= c.Bits << filled;
      filled += c.Count;
    };
    const Code* literal = codes.literal_.data();
    const std::uint8_t* lit = parsed.Literals;
    const auto literals = [&](std::uint32_t count) {
      const std::uint8_t* end = lit + count;
      for (; lit + 4 <= end; lit += 4) {
        // The four codes joined in pairs first, so that only one step waits on the buffer.
        const Code& c0 = literal[lit[0]];
        const Code& c1 = literal[lit[1]];
        const Code& c2 = literal[lit[2]];
        const Code& c3 = literal[lit[3]];
        const std::uint64_t low = c0.Bits | (c1.Bits << c0.Count);
        const std::uint64_t high = c2.Bits | (c3.Bits << c2.Count);
        const unsigned lowCount = c0.Count + c1.Count;
        buffer |= (low | (high << lowCount)) << filled;
        filled += lowCount + c2.Count + c3.Count;
        flush();
      }
      for (; lit < end; ++lit) put(literal[*lit]);
      flush();
    };
    for (const Match* m = parsed.Matches; m != parsed.Matches + parsed.MatchCount; ++m) {
      if (m->Literals > 0) literals(m->Literals);
      put(codes.match_[m->Distance == 1 ? 0 : 1][m->Length]);
      flush();
    }
    literals(parsed.TrailingLiterals);
    put(codes.endOfBlock_);
    flush();
    bits.Out = out;
    bits.Buffer = buffer;
    bits.Filled = filled;
  }

  static void WriteDataPlain(const BlockCodes& codes, BitSink& bits, const Parsed& parsed) {
    WriteDataBody(codes, bits, parsed);
  }

#if defined(__x86_64__) && defined(__GNUC__)
  // Shifts by a count in any register, one step each: most of the work of putting a code.
  [[gnu::target("bmi2")]] static void WriteDataBmi2(const BlockCodes& codes, BitSink& bits, const Parsed& parsed) {
    WriteDataBody(codes, bits, parsed);
  }
#endif

  static void WriteData(const BlockCodes& codes, BitSink& bits, const Parsed& parsed, bool bmi2) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (bmi2) {
      WriteDataBmi2(codes, bits, parsed);
      return;
    }
#else
    (void)bmi2;
#endif
    WriteDataPlain(codes, bits, parsed);
  }

  void MakeHeader() {
    hlit_ = kLitLenSymbols;
    while (hlit_ > 257 && litLengths_[static_cast<std::size_t>(hlit_ - 1)] == 0) --hlit_;
    hdist_ = kDistanceSymbols;
    while (hdist_ > 1 && distLengths_[static_cast<std::size_t>(hdist_ - 1)] == 0) --hdist_;
    std::array<std::uint8_t, kLitLenSymbols + kDistanceSymbols> all{};
    std::copy(litLengths_.begin(), litLengths_.begin() + hlit_, all.begin());
    std::copy(distLengths_.begin(), distLengths_.begin() + hdist_, all.begin() + hlit_);
    const std::size_t total = static_cast<std::size_t>(hlit_ + hdist_);

    // The code lengths themselves, with runs folded: 16 repeats the last length, 17 and 18 repeat zero.
    struct LengthToken {
      std::uint8_t Symbol, ExtraBits, Extra;
    };
    std::vector<LengthToken> tokens;
    tokens.reserve(total);
    for (std::size_t i = 0; i < total;) {
      const std::uint8_t v = all[i];
      std::size_t run = 1;
      while (i + run < total && all[i + run] == v) ++run;
      i += run;
      if (v == 0) {
        while (run >= 11) {
          const std::size_t r = std::min<std::size_t>(run, 138);
          tokens.push_back({18, 7, static_cast<std::uint8_t>(r - 11)});
          run -= r;
        }
        if (run >= 3) {
          tokens.push_back({17, 3, static_cast<std::uint8_t>(run - 3)});
          run = 0;
        }
        for (; run > 0; --run) tokens.push_back({0, 0, 0});
      } else {
        tokens.push_back({v, 0, 0});
        --run;
        while (run >= 3) {
          const std::size_t r = std::min<std::size_t>(run, 6);
          tokens.push_back({16, 2, static_cast<std::uint8_t>(r - 3)});
          run -= r;
        }
        for (; run > 0; --run) tokens.push_back({v, 0, 0});
      }
    }
    std::array<std::uint32_t, 19> clCounts{};
    for (const LengthToken& t : tokens) ++clCounts[t.Symbol];
    for (std::size_t k : {std::size_t{0}, std::size_t{18}})
      if (std::count_if(clCounts.begin(), clCounts.end(), [](std::uint32_t c) { return c > 0; }) < 2 && clCounts[k] == 0)
        clCounts[k] = 1;
    std::array<std::uint8_t, 19> clLengths{};
    std::array<std::uint32_t, 19> clCodes{};
    CodeLengths(clCounts.data(), 19, 7, clLengths.data());
    CanonicalCodes(clLengths.data(), 19, clCodes.data());
    static const std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    hclen_ = 19;
    while (hclen_ > 4 && clLengths[order[hclen_ - 1]] == 0) --hclen_;
    for (int k = 0; k < hclen_; ++k) header_.push_back({clLengths[order[k]], 3});
    for (const LengthToken& t : tokens)
      header_.push_back({clCodes[t.Symbol] | (std::uint64_t{t.Extra} << clLengths[t.Symbol]),
                         clLengths[t.Symbol] + std::uint32_t{t.ExtraBits}});
    headerBits_ = 0;
    for (const Code& c : header_) headerBits_ += c.Count;
  }

  std::array<std::uint32_t, kLitLenSymbols> litCounts_{};
  std::array<std::uint32_t, kDistanceSymbols> distCounts_{};
  std::array<std::uint8_t, kLitLenSymbols> litLengths_{};
  std::array<std::uint8_t, kDistanceSymbols> distLengths_{};
  std::array<Code, 256> literal_{};
  std::array<std::array<Code, kMaxMatch + 1>, 2> match_{};
  Code endOfBlock_{};
  std::vector<Code> header_;
  int hlit_ = 0, hdist_ = 0, hclen_ = 0;
  std::uint64_t headerBits_ = 0;
  std::uint64_t dataBits_ = 0;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutBigEndianAt(std::uint8_t* at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
}

/** A whole chunk: length, type, data and the CRC of type and data. */
std::vector<std::uint8_t> Chunk(const char type[4], const std::vector<std::uint8_t>& data, const PngKernels& kernels) {
  std::vector<std::uint8_t> chunk;
  chunk.reserve(data.size() + 12);
  PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  PutBigEndian(chunk, Crc32(0, chunk.data() + 4, data.size() + 4, kernels.CarrylessCrc));
  return chunk;
}

constexpr std::size_t kChunkHead = 8;  // length and type

bool WriteAll(QIODevice& device, const std::uint8_t* bytes, std::size_t size) {
  return device.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(size)) == static_cast<qint64>(size);
}

/** Room for a chunk, kept for the next strip once it is written. */
struct ChunkRoom {
  std::unique_ptr<std::uint8_t[]> Data;
  std::size_t Capacity = 0;
};

/** A strip's whole IDAT chunk, made by a packer, and its share of the checksum. */
struct Strip {
  int FirstRow = 0, Rows = 0;
  std::uint32_t Adler = 1;
  std::size_t RawBytes = 0;
  ChunkRoom Chunk;
  std::size_t ChunkSize = 0;
};

/** A packer's room for the parse of one strip. */
struct ParseRoom {
  ParseRoom(int width, int rowsPerStrip) {
    const std::size_t rawBytes = (3 * static_cast<std::size_t>(width) + 1) * static_cast<std::size_t>(rowsPerStrip);
    Literals = std::make_unique_for_overwrite<std::uint8_t[]>(rawBytes + 8);
    Matches = std::make_unique_for_overwrite<Match[]>(rawBytes / 3 + static_cast<std::size_t>(rowsPerStrip) + 1);
    Rows = std::make_unique_for_overwrite<std::uint32_t[]>(2 * (static_cast<std::size_t>(width) + 8));
  }
  std::unique_ptr<std::uint8_t[]> Literals;
  std::unique_ptr<Match[]> Matches;
  std::unique_ptr<std::uint32_t[]> Rows;
};

/**
 * Packs the strip's rows into its IDAT chunk, in `room`, grown when the chunk
 * needs more. The first row is filtered against the row above only when
 * `aboveFinal` says that row is finished.
 */
void PackStrip(Strip& strip, ChunkRoom room, const std::uint32_t* rows, int width, int stride, bool first,
               bool last, bool aboveFinal, ParseRoom& parse, const PngKernels& kernels) {
  // `rows` points at the strip's first row; the one above it, when it is used, lies a stride before.
  StripParser parser(parse.Literals.get(), parse.Matches.get(), parse.Rows.get(), width, kernels);
  for (int i = 0; i < strip.Rows; ++i) {
    const std::uint32_t* row = rows + static_cast<std::size_t>(i) * static_cast<std::size_t>(stride);
    const bool above = i > 0 || (strip.FirstRow > 0 && aboveFinal);
    parser.Row(row, above ? row - stride : nullptr, width);
  }
  const BlockCodes codes(parser);
  // The block, then (but for the last) an empty stored block that brings the stream
  // to a byte boundary so that the next strip can follow.
  const std::size_t deflateBytes = (codes.Bits() + 3 + 7) / 8 + (last ? 0 : 4);
  // Room for the bit sink's whole-word stores past the end too.
  const std::size_t need = kChunkHead + (first ? 2 : 0) + deflateBytes + 4 + 8;
  if (room.Capacity < need) {
    // A little more than this one needs, so that the room suits most strips after it.
    room.Capacity = need + need / 4;
    room.Data = std::make_unique_for_overwrite<std::uint8_t[]>(room.Capacity);
  }
  std::uint8_t* const chunk = room.Data.get();
  std::uint8_t* at = chunk + kChunkHead;
  if (first) {
    *at++ = 0x78;  // the zlib header: deflate, 32 KB window
    *at++ = 0x01;
  }
  BitSink bits{at};
  const Parsed parsed{parse.Literals.get(), parse.Matches.get(), parser.MatchCount(), parser.TrailingLiterals()};
  codes.Write(bits, parsed, last, kernels.Bmi2);
  if (!last) {
    bits.Put(0u, 3);
    bits.AlignToByte();
    for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) *bits.Out++ = b;
  } else {
    bits.AlignToByte();
  }
  const auto dataSize = static_cast<std::size_t>(bits.Out - (chunk + kChunkHead));
  PutBigEndianAt(chunk, static_cast<std::uint32_t>(dataSize));
  std::memcpy(chunk + 4, "IDAT", 4);
  PutBigEndianAt(chunk + kChunkHead + dataSize, Crc32(0, chunk + 4, dataSize + 4, kernels.CarrylessCrc));
  strip.Adler = parser.Adler();
  strip.RawBytes = parser.Bytes();
  strip.ChunkSize = kChunkHead + dataSize + 4;
  strip.Chunk = std::move(room);
}

/** The signature and the chunks before the pixels. */
std::vector<std::uint8_t> PngHead(int width, int height, double dpi, const PngKernels& kernels) {
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> head(signature, signature + 8);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  for (std::uint8_t b : {8, 2, 0, 0, 0}) header.push_back(b);  // 8 bits, RGB, deflate, filters, not interlaced
  const auto ihdr = Chunk("IHDR", header, kernels);
  head.insert(head.end(), ihdr.begin(), ihdr.end());
  std::vector<std::uint8_t> density;
  const auto perMetre = static_cast<std::uint32_t>(dpi / 0.0254 + 0.5);
  PutBigEndian(density, perMetre);
  PutBigEndian(density, perMetre);
  density.push_back(1);  // the unit is the metre
  const auto phys = Chunk("pHYs", density, kernels);
  head.insert(head.end(), phys.begin(), phys.end());
  return head;
}

}  // namespace

struct PngStream::State {
  State(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
        std::function<bool(double)> keepGoing, PngKernels kernels)
      : Device(device),
        Pixels(pixels),
        Width(width),
        Height(height),
        Stride(stride),
        Dpi(dpi),
        KeepGoing(std::move(keepGoing)),
        Kernels(kernels.OnThisCpu()),
        RowsPerStrip(std::max<int>(8, static_cast<int>(kStripBytes / (3 * static_cast<std::size_t>(width) + 1)))),
        ByRow(static_cast<std::size_t>(height)),
        Given(static_cast<std::size_t>(height), false) {}

  // A quarter of a megabyte a strip keeps a strip's parse in the core's own cache.
  static constexpr std::size_t kStripBytes = std::size_t{1} << 18;

  QIODevice& Device;
  const std::uint32_t* const Pixels;
  const int Width, Height, Stride;
  const double Dpi;
  const std::function<bool(double)> KeepGoing;
  const PngKernels Kernels;
  const int RowsPerStrip;

  std::mutex Mutex;
  std::mutex AskMutex;
  std::condition_variable Packed;
  // The packed strips by their first row, until the writer takes them.
  std::vector<std::unique_ptr<Strip>> ByRow;
  std::vector<ChunkRoom> SpareChunks;
  std::vector<std::unique_ptr<ParseRoom>> SpareParses;
  // Rows handed over to be packed; under Mutex.
  std::vector<bool> Given;
  std::atomic<std::size_t> RowsBegun{0};
  std::atomic<std::size_t> RowsWritten{0};
  std::atomic<bool> Stopped{false};
  bool Written = false;  // the whole file is written; under Mutex
  // The writer runs in the pool's background; the packers of the rows left at the end are its helpers.
  WorkerPool::Job Writer;
  // Packed strips wait for the writer in memory; past this many bytes of them, a
  // packer waits for the writer unless its strip is the one the writer needs next,
  // so that a writer slower than the packers never makes the file pile up in memory.
  static constexpr std::size_t kWaitingBytesMax = std::size_t{32} << 20;
  std::size_t WaitingBytes = 0;  // under Mutex
  int WriterRow = 0;             // the first row not yet written; under Mutex
  std::condition_variable WrittenSome;
  // Last, so that it ends first: its threads use everything above.
  WorkerPool Workers;

  /**
   * Packs the strip of rows [first, first + rows), the first at `at` and each
   * `stride` pixels after the one before, on this thread, and hands it to the writer.
   */
  void Pack(int first, int rows, bool aboveFinal, const std::uint32_t* at, int stride) {
    if (Stopped.load(std::memory_order_relaxed)) return;
    RowsBegun.fetch_add(static_cast<std::size_t>(rows), std::memory_order_relaxed);
    if (!GoOn()) return;
    ChunkRoom room;
    std::unique_ptr<ParseRoom> parse;
    {
      std::unique_lock lock(Mutex);
      WrittenSome.wait(lock, [&] {
        return WaitingBytes < kWaitingBytesMax || first == WriterRow || Stopped.load();
      });
      if (Stopped.load()) return;
      if (!SpareChunks.empty()) {
        room = std::move(SpareChunks.back());
        SpareChunks.pop_back();
      }
      if (!SpareParses.empty()) {
        parse = std::move(SpareParses.back());
        SpareParses.pop_back();
      }
    }
    if (!parse) parse = std::make_unique<ParseRoom>(Width, RowsPerStrip);
    auto strip = std::make_unique<Strip>();
    strip->FirstRow = first;
    strip->Rows = rows;
    PackStrip(*strip, std::move(room), at, Width, stride, first == 0, first + rows == Height, aboveFinal, *parse, Kernels);
    const std::lock_guard lock(Mutex);
    SpareParses.push_back(std::move(parse));
    WaitingBytes += strip->ChunkSize;
    ByRow[static_cast<std::size_t>(first)] = std::move(strip);
    Packed.notify_one();  // the writer is the only one waiting
  }

  /** The ranges of rows within [top, bottom) not handed over before, as (first, rows), now handed over. */
  std::vector<std::pair<int, int>> Take(int top, int bottom) {
    top = std::max(top, 0);
    bottom = std::min(bottom, Height);
    std::vector<std::pair<int, int>> ranges;
    const std::lock_guard lock(Mutex);
    for (int y = top; y < bottom;) {
      if (Given[static_cast<std::size_t>(y)]) {
        ++y;
        continue;
      }
      const int first = y;
      for (; y < bottom && !Given[static_cast<std::size_t>(y)]; ++y) Given[static_cast<std::size_t>(y)] = true;
      ranges.emplace_back(first, y - first);
    }
    return ranges;
  }

  /** Rows [top, bottom) in strips of about the same size, each at most RowsPerStrip rows. */
  template <typename F>
  void Strips(int top, int bottom, F&& strip) const {
    const int rows = bottom - top;
    if (rows <= 0) return;
    const int count = (rows + RowsPerStrip - 1) / RowsPerStrip;
    for (int k = 0, y = top; k < count; ++k) {
      const int next = top + static_cast<int>(static_cast<long long>(rows) * (k + 1) / count);
      strip(y, next - y);
      y = next;
    }
  }

  const std::uint32_t* RowAt(int y) const {
    return Pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(Stride);
  }

  /** Packs the rows not handed over, on up to `threads` threads; stops when there is no picture to take them from. */
  void PackRest(int threads);

  /** Tells KeepGoing how far the packing and the writing are; stops when it says so. */
  bool GoOn() {
    if (!KeepGoing) return !Stopped.load();
    // One at a time, and never again once it said stop.
    const std::lock_guard lock(AskMutex);
    if (Stopped.load()) return false;
    const double done = static_cast<double>(RowsBegun.load(std::memory_order_relaxed) +
                                            RowsWritten.load(std::memory_order_relaxed)) /
                        (2.0 * static_cast<double>(Height));
    if (KeepGoing(done)) return true;
    Stop();
    return false;
  }

  void Stop() {
    Stopped.store(true);
    const std::lock_guard lock(Mutex);
    Packed.notify_all();
    WrittenSome.notify_all();
  }

  /** The writer's thread: the head, the strips in order as they come, and the end. */
  void Write() {
    const std::vector<std::uint8_t> head = PngHead(Width, Height, Dpi, Kernels);
    bool ok = WriteAll(Device, head.data(), head.size());
    std::uint32_t adler = 1;
    for (int row = 0; ok && row < Height;) {
      std::unique_ptr<Strip> strip;
      {
        std::unique_lock lock(Mutex);
        const auto ready = [&] { return ByRow[static_cast<std::size_t>(row)] || Stopped.load(); };
        Packed.wait(lock, ready);
        if (Stopped.load()) return;
        strip = std::move(ByRow[static_cast<std::size_t>(row)]);
      }
      adler = CombineAdler(adler, strip->Adler, strip->RawBytes);
      ok = WriteAll(Device, strip->Chunk.Data.get(), strip->ChunkSize);
      row += strip->Rows;
      RowsWritten.fetch_add(static_cast<std::size_t>(strip->Rows), std::memory_order_relaxed);
      if (ok && !GoOn()) return;
      const std::lock_guard lock(Mutex);
      WaitingBytes -= strip->ChunkSize;
      WriterRow = row;
      SpareChunks.push_back(std::move(strip->Chunk));
      WrittenSome.notify_all();
    }
    if (ok) {
      std::vector<std::uint8_t> tail;
      PutBigEndian(tail, adler);
      auto trailer = Chunk("IDAT", tail, Kernels);
      const auto iend = Chunk("IEND", {}, Kernels);
      trailer.insert(trailer.end(), iend.begin(), iend.end());
      ok = WriteAll(Device, trailer.data(), trailer.size());
    }
    if (!ok) {
      Stop();
      return;
    }
    const std::lock_guard lock(Mutex);
    Written = true;
  }
};

PngStream::PngStream(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
                     std::function<bool(double)> keepGoing, PngKernels kernels) {
  if (width <= 0 || height <= 0) return;
  state_ = std::make_unique<State>(device, pixels, width, height, stride, dpi, std::move(keepGoing), kernels);
  state_->Writer = state_->Workers.Start([s = state_.get()] {
    try {
      s->Write();
    } catch (...) {
      s->Stop();  // short of memory, say: the file is not finished, and Finish says so
    }
  });
}

PngStream::~PngStream() {
  if (!state_) return;
  if (!state_->Writer.Done()) state_->Stop();
  state_->Writer.Wait();
}

void PngStream::RowsDrawn(int top, int bottom, const std::uint32_t* rows, int stride) {
  if (!state_) return;
  try {
    // The row above the first may still be drawn, or be gone: each range's first row is filtered on its own.
    for (const auto& [first, count] : state_->Take(top, bottom))
      state_->Strips(first, first + count, [&](int y, int n) {
        state_->Pack(y, n, y > first, rows + static_cast<std::ptrdiff_t>(y - top) * stride, stride);
      });
  } catch (...) {
    // These rows are lost, so the file cannot be finished: nobody waits for them.
    state_->Stop();
    throw;
  }
}

void PngStream::RowsDrawn(int top, int bottom) {
  if (!state_ || !state_->Pixels) return;
  top = std::max(top, 0);
  RowsDrawn(top, bottom, state_->RowAt(top), state_->Stride);
}

double PngStream::WorkPerPixel() const {
  // Packing a pixel costs about as much as four steps of a line.
  return 4.0;
}

void PngStream::State::PackRest(int threads) {
  // Every row is finished now: the ones nobody handed over go to the packers, in strips.
  std::vector<std::pair<int, int>> strips;
  for (const auto& [first, rows] : Take(0, Height))
    Strips(first, first + rows, [&](int y, int n) { strips.emplace_back(y, n); });
  if (!strips.empty() && !Pixels) {
    // Rows that were never handed over, and no picture to take them from.
    Stop();
    return;
  }
  // The writer has a core of its own.
  Workers.ForEach(strips.size(), std::max(1, threads - 1), [&](std::size_t i) {
    try {
      Pack(strips[i].first, strips[i].second, true, RowAt(strips[i].first), Stride);
    } catch (const std::bad_alloc&) {
      Stop();  // short of memory: Finish says the file is not written
    }
  });
}

bool PngStream::Finish(int threads) {
  if (!state_) return false;
  state_->PackRest(threads);
  State& s = *state_;
  s.Writer.Wait();
  const std::lock_guard lock(s.Mutex);
  return s.Written && !s.Stopped.load();
}

bool WritePng(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
              int threads, const std::function<bool(double)>& keepGoing, PngKernels kernels) {
  if (width <= 0 || height <= 0) return false;
  PngStream png(device, pixels, width, height, stride, dpi, keepGoing, kernels);
  return png.Finish(threads);
}

}  // namespace vantrel
