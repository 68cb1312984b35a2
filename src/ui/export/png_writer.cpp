#include "export/png_writer.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// --- checksums -------------------------------------------------------------------------

struct CrcTable {
  std::array<std::uint32_t, 256> Table{};
  CrcTable() {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      Table[n] = c;
    }
  }
};

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  static const CrcTable table;
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table.Table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

constexpr std::uint32_t kAdlerBase = 65521;

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t a = 1, b = 0;
  while (size > 0) {
    // 5552 bytes is the most that can be summed before the 32-bit sums must be reduced.
    const std::size_t n = std::min<std::size_t>(size, 5552);
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= kAdlerBase;
    b %= kAdlerBase;
    data += n;
    size -= n;
  }
  return (b << 16) | a;
}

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

// --- deflate ------------------------------------------------------------

/** Bits to bytes, the first bit lowest; the caller reserves room for what it writes. */
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out), start_(out.size()) {}
  ~BitWriter() { out_.resize(start_ + written_); }
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  /** Makes room for `bytes` more bytes of output. */
  void Reserve(std::size_t bytes) { out_.resize(start_ + written_ + bytes + 16); }
  void Put(std::uint32_t bits, int count) {
    buffer_ |= static_cast<std::uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      const auto word = static_cast<std::uint32_t>(buffer_);
      std::memcpy(out_.data() + start_ + written_, &word, 4);  // little-endian: the first bits first
      written_ += 4;
      buffer_ >>= 32;
      filled_ -= 32;
    }
  }
  void AlignToByte() {
    while (filled_ > 0) {
      out_[start_ + written_++] = static_cast<std::uint8_t>(buffer_);
      buffer_ >>= 8;
      filled_ = filled_ > 8 ? filled_ - 8 : 0;
    }
  }
  void PutByte(std::uint8_t b) { out_[start_ + written_++] = b; }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t start_;
  std::size_t written_ = 0;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

std::uint32_t Reversed(std::uint32_t code, int length) {
  std::uint32_t r = 0;
  for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kWindow = 32768;
constexpr int kHashBits = 15;

struct FixedCodes {
  // Literal and length symbols 0..287: bits already reversed for the LSB-first stream.
  std::array<std::uint32_t, 288> Code{};
  std::array<std::uint8_t, 288> Length{};
  // Per match length 3..258: the symbol, its extra bits and their value.
  std::array<std::uint16_t, kMaxMatch + 1> LengthSymbol{};
  std::array<std::uint8_t, kMaxMatch + 1> LengthExtraBits{};
  std::array<std::uint16_t, kMaxMatch + 1> LengthExtra{};
  std::array<std::uint32_t, 30> DistanceCode{};

  FixedCodes() {
    for (int s = 0; s < 288; ++s) {
      std::uint32_t code;
      int length;
      if (s < 144) {
        code = 0x30u + static_cast<std::uint32_t>(s);
        length = 8;
      } else if (s < 256) {
        code = 0x190u + static_cast<std::uint32_t>(s - 144);
        length = 9;
      } else if (s < 280) {
        code = static_cast<std::uint32_t>(s - 256);
        length = 7;
      } else {
        code = 0xC0u + static_cast<std::uint32_t>(s - 280);
        length = 8;
      }
      Code[static_cast<std::size_t>(s)] = Reversed(code, length);
      Length[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(length);
    }
    static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int i = 0; i < 29; ++i) {
      const int last = i + 1 < 29 ? base[i + 1] - 1 : 258;
      for (int len = base[i]; len <= std::min(last, kMaxMatch); ++len) {
        LengthSymbol[static_cast<std::size_t>(len)] = static_cast<std::uint16_t>(257 + i);
        LengthExtraBits[static_cast<std::size_t>(len)] = static_cast<std::uint8_t>(extra[i]);
        LengthExtra[static_cast<std::size_t>(len)] = static_cast<std::uint16_t>(len - base[i]);
      }
    }
    // Length 258 has its own symbol, 285, with no extra bits.
    LengthSymbol[kMaxMatch] = 285;
    LengthExtraBits[kMaxMatch] = 0;
    LengthExtra[kMaxMatch] = 0;
    for (std::uint32_t d = 0; d < 30; ++d) DistanceCode[d] = Reversed(d, 5);
  }
};

const FixedCodes& Codes() {
  static const FixedCodes codes;
  return codes;
}

/** The distance symbol of d (1..32768) and the base distance it counts from. */
void DistanceSymbol(int d, int& symbol, int& extraBits, int& extraValue) {
  if (d <= 4) {
    symbol = d - 1;
    extraBits = 0;
    extraValue = 0;
    return;
  }
  const std::uint32_t v = static_cast<std::uint32_t>(d - 1);
  const int n = 31 - __builtin_clz(v);  // the top bit's place, at least 2
  symbol = 2 * n + static_cast<int>((v >> (n - 1)) & 1u);
  extraBits = n - 1;
  const int base = (1 << n) + static_cast<int>(((v >> (n - 1)) & 1u) << (n - 1)) + 1;
  extraValue = d - base;
}

int MatchLength(const std::uint8_t* a, const std::uint8_t* b, int limit) {
  int n = 0;
  while (n + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (x != y) return n + __builtin_ctzll(x ^ y) / 8;
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

/** One parsed piece: a literal byte (Distance 0) or a match of Length bytes Distance back. */
struct Token {
  std::uint16_t Length;
  std::uint16_t Distance;
};

/** Matches and literals for `data`: the pixel to the left, a run, and the last place three bytes stood. */
void Parse(const std::uint8_t* data, int n, std::vector<Token>& tokens) {
  std::vector<std::int32_t> head(std::size_t{1} << kHashBits, -1);
  int i = 0;
  while (i + kMinMatch <= n) {
    std::uint32_t v = 0;
    std::memcpy(&v, data + i, 4 <= n - i ? 4 : 3);
    v &= 0xFFFFFFu;
    const std::uint32_t h = (v * 2654435761u) >> (32 - kHashBits);
    const int candidate = head[h];
    head[h] = i;
    const int limit = std::min(kMaxMatch, n - i);
    int bestLength = 0, bestDistance = 0;
    for (const int c : {i - 3, i - 1, candidate}) {
      if (c < 0 || c >= i || i - c > kWindow || data[c] != data[i] || bestLength == limit) continue;
      const int len = MatchLength(data + c, data + i, limit);
      if (len > bestLength) {
        bestLength = len;
        bestDistance = i - c;
      }
    }
    if (bestLength >= kMinMatch) {
      tokens.push_back({static_cast<std::uint16_t>(bestLength), static_cast<std::uint16_t>(bestDistance)});
      i += bestLength;
    } else {
      tokens.push_back({data[i], 0});
      ++i;
    }
  }
  for (; i < n; ++i) tokens.push_back({data[i], 0});
}

/** Huffman code lengths for the counts, none above `maxLength`; unused symbols get 0. */
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> counts, int maxLength) {
  const int n = static_cast<int>(counts.size());
  std::vector<std::uint8_t> lengths(counts.size(), 0);
  for (;;) {
    std::vector<std::pair<std::uint64_t, int>> heap;  // (weight, node), a min-heap
    std::vector<int> parent(2 * counts.size(), -1);
    for (int k = 0; k < n; ++k)
      if (counts[static_cast<std::size_t>(k)] > 0) heap.push_back({counts[static_cast<std::size_t>(k)], k});
    if (heap.size() < 2) {
      for (const auto& [w, k] : heap) lengths[static_cast<std::size_t>(k)] = 1;
      return lengths;
    }
    const auto greater = [](const auto& x, const auto& y) { return x > y; };
    std::make_heap(heap.begin(), heap.end(), greater);
    int next = n;
    while (heap.size() > 1) {
      std::pop_heap(heap.begin(), heap.end(), greater);
      const auto a = heap.back();
      heap.pop_back();
      std::pop_heap(heap.begin(), heap.end(), greater);
      const auto b = heap.back();
      heap.pop_back();
      parent[static_cast<std::size_t>(a.second)] = next;
      parent[static_cast<std::size_t>(b.second)] = next;
      heap.push_back({a.first + b.first, next++});
      std::push_heap(heap.begin(), heap.end(), greater);
    }
    int longest = 0;
    for (int k = 0; k < n; ++k) {
      if (counts[static_cast<std::size_t>(k)] == 0) continue;
      int depth = 0;
      for (int p = parent[static_cast<std::size_t>(k)]; p >= 0; p = parent[static_cast<std::size_t>(p)]) ++depth;
      lengths[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(depth);
      longest = std::max(longest, depth);
    }
    if (longest <= maxLength) return lengths;
    // Flatter counts give a shallower tree; used symbols stay used.
    for (std::uint32_t& c : counts)
      if (c > 0) c = (c + 1) / 2;
  }
}

/** Canonical codes for the lengths, bit-reversed for the stream. */
std::vector<std::uint32_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint32_t, 16> count{}, next{};
  for (std::uint8_t l : lengths) ++count[l];
  count[0] = 0;
  std::uint32_t code = 0;
  for (int bits = 1; bits < 16; ++bits) {
    code = (code + count[static_cast<std::size_t>(bits - 1)]) << 1;
    next[static_cast<std::size_t>(bits)] = code;
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t k = 0; k < lengths.size(); ++k)
    if (lengths[k] > 0) codes[k] = Reversed(next[lengths[k]]++, lengths[k]);
  return codes;
}

/**
 * Compresses `data` as one block of codes made for it (the last one of the stream
 * when `final`), ending on a byte boundary.
 */
void Deflate(const std::uint8_t* data, std::size_t size, bool final, std::vector<std::uint8_t>& out) {
  const FixedCodes& fixed = Codes();
  std::vector<Token> tokens;
  tokens.reserve(size / 2 + 16);
  Parse(data, static_cast<int>(size), tokens);

  std::vector<std::uint32_t> litCounts(286, 0), distCounts(30, 0);
  for (const Token& t : tokens) {
    if (t.Distance == 0) {
      ++litCounts[t.Length];
    } else {
      ++litCounts[fixed.LengthSymbol[t.Length]];
      int ds, de, dv;
      DistanceSymbol(t.Distance, ds, de, dv);
      ++distCounts[static_cast<std::size_t>(ds)];
    }
  }
  litCounts[256] = 1;  // the end of the block
  // Two codes at least in each tree, so that every tree is complete.
  if (std::count_if(litCounts.begin(), litCounts.end(), [](std::uint32_t c) { return c > 0; }) < 2) ++litCounts[0];
  for (std::size_t k = 0; k < 2; ++k)
    if (std::count_if(distCounts.begin(), distCounts.end(), [](std::uint32_t c) { return c > 0; }) < 2 &&
        distCounts[k] == 0)
      distCounts[k] = 1;
  const std::vector<std::uint8_t> litLengths = CodeLengths(litCounts, 15);
  const std::vector<std::uint8_t> distLengths = CodeLengths(distCounts, 15);
  const std::vector<std::uint32_t> litCodes = CanonicalCodes(litLengths);
  const std::vector<std::uint32_t> distCodes = CanonicalCodes(distLengths);

  int hlit = 286;
  while (hlit > 257 && litLengths[static_cast<std::size_t>(hlit - 1)] == 0) --hlit;
  int hdist = 30;
  while (hdist > 1 && distLengths[static_cast<std::size_t>(hdist - 1)] == 0) --hdist;
  std::vector<std::uint8_t> all(litLengths.begin(), litLengths.begin() + hlit);
  all.insert(all.end(), distLengths.begin(), distLengths.begin() + hdist);

  // The code lengths themselves, with runs folded: 16 repeats the last length, 17 and 18 repeat zero.
  struct LengthToken {
    std::uint8_t Symbol, ExtraBits, Extra;
  };
  std::vector<LengthToken> lengthTokens;
  for (std::size_t i = 0; i < all.size();) {
    const std::uint8_t v = all[i];
    std::size_t run = 1;
    while (i + run < all.size() && all[i + run] == v) ++run;
    i += run;
    if (v == 0) {
      while (run >= 11) {
        const std::size_t r = std::min<std::size_t>(run, 138);
        lengthTokens.push_back({18, 7, static_cast<std::uint8_t>(r - 11)});
        run -= r;
      }
      if (run >= 3) {
        lengthTokens.push_back({17, 3, static_cast<std::uint8_t>(run - 3)});
        run = 0;
      }
      for (; run > 0; --run) lengthTokens.push_back({0, 0, 0});
    } else {
      lengthTokens.push_back({v, 0, 0});
      --run;
      while (run >= 3) {
        const std::size_t r = std::min<std::size_t>(run, 6);
        lengthTokens.push_back({16, 2, static_cast<std::uint8_t>(r - 3)});
        run -= r;
      }
      for (; run > 0; --run) lengthTokens.push_back({v, 0, 0});
    }
  }
  std::vector<std::uint32_t> clCounts(19, 0);
  for (const LengthToken& t : lengthTokens) ++clCounts[t.Symbol];
  for (std::size_t k : {std::size_t{0}, std::size_t{18}})
    if (std::count_if(clCounts.begin(), clCounts.end(), [](std::uint32_t c) { return c > 0; }) < 2 && clCounts[k] == 0)
      clCounts[k] = 1;
  const std::vector<std::uint8_t> clLengths = CodeLengths(clCounts, 7);
  const std::vector<std::uint32_t> clCodes = CanonicalCodes(clLengths);
  static const std::uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  int hclen = 19;
  while (hclen > 4 && clLengths[order[hclen - 1]] == 0) --hclen;

  BitWriter bits(out);
  // Every code is at most 15 bits with at most 13 extra: never more than four bytes a token.
  bits.Reserve(4 * tokens.size() + 4 * lengthTokens.size() + 64);
  bits.Put(final ? 1u : 0u, 1);
  bits.Put(2u, 2);  // codes made for this block
  bits.Put(static_cast<std::uint32_t>(hlit - 257), 5);
  bits.Put(static_cast<std::uint32_t>(hdist - 1), 5);
  bits.Put(static_cast<std::uint32_t>(hclen - 4), 4);
  for (int k = 0; k < hclen; ++k) bits.Put(clLengths[order[k]], 3);
  for (const LengthToken& t : lengthTokens) {
    bits.Put(clCodes[t.Symbol], clLengths[t.Symbol]);
    if (t.ExtraBits > 0) bits.Put(t.Extra, t.ExtraBits);
  }
  for (const Token& t : tokens) {
    if (t.Distance == 0) {
      bits.Put(litCodes[t.Length], litLengths[t.Length]);
      continue;
    }
    const std::size_t symbol = fixed.LengthSymbol[t.Length];
    bits.Put(litCodes[symbol], litLengths[symbol]);
    if (fixed.LengthExtraBits[t.Length] > 0) bits.Put(fixed.LengthExtra[t.Length], fixed.LengthExtraBits[t.Length]);
    int ds, de, dv;
    DistanceSymbol(t.Distance, ds, de, dv);
    bits.Put(distCodes[static_cast<std::size_t>(ds)], distLengths[static_cast<std::size_t>(ds)]);
    if (de > 0) bits.Put(static_cast<std::uint32_t>(dv), de);
  }
  bits.Put(litCodes[256], litLengths[256]);  // end of block
  if (!final) {
    // An empty stored block brings the stream to a byte boundary, so the next strip can follow.
    bits.Put(0u, 3);
    bits.AlignToByte();
    for (std::uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) bits.PutByte(b);
  } else {
    bits.AlignToByte();
  }
}

// --- rows, filtered ----------------------------------------------------------------------------

/** Row y as a filter byte and its filtered RGB bytes: Sub or Up, whichever leaves more zeros. */
void FilterRow(const std::uint32_t* row, const std::uint32_t* above, int width, std::uint8_t* rgb,
               std::uint8_t* sub, std::uint8_t* up, std::vector<std::uint8_t>& out) {
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = row[x];
    rgb[3 * x] = static_cast<std::uint8_t>(p >> 16);
    rgb[3 * x + 1] = static_cast<std::uint8_t>(p >> 8);
    rgb[3 * x + 2] = static_cast<std::uint8_t>(p);
  }
  const int bytes = 3 * width;
  int subZeros = 0, upZeros = 0;
  for (int k = 0; k < bytes; ++k) {
    sub[k] = static_cast<std::uint8_t>(rgb[k] - (k >= 3 ? rgb[k - 3] : 0));
    subZeros += sub[k] == 0;
  }
  if (above) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t q = above[x];
      up[3 * x] = static_cast<std::uint8_t>(rgb[3 * x] - static_cast<std::uint8_t>(q >> 16));
      up[3 * x + 1] = static_cast<std::uint8_t>(rgb[3 * x + 1] - static_cast<std::uint8_t>(q >> 8));
      up[3 * x + 2] = static_cast<std::uint8_t>(rgb[3 * x + 2] - static_cast<std::uint8_t>(q));
    }
    for (int k = 0; k < bytes; ++k) upZeros += up[k] == 0;
  }
  const bool useUp = above && upZeros > subZeros;
  out.push_back(useUp ? 2 : 1);
  const std::uint8_t* chosen = useUp ? up : sub;
  out.insert(out.end(), chosen, chosen + bytes);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

/** A whole chunk: length, type, data and the CRC of type and data. */
std::vector<std::uint8_t> Chunk(const char type[4], const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  chunk.reserve(data.size() + 12);
  PutBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  PutBigEndian(chunk, Crc32(0, chunk.data() + 4, data.size() + 4));
  return chunk;
}

bool WriteAll(QIODevice& device, const std::vector<std::uint8_t>& bytes) {
  return device.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
         static_cast<qint64>(bytes.size());
}

struct Strip {
  int FirstRow = 0, Rows = 0;
  std::uint32_t Adler = 1;
  std::size_t RawBytes = 0;
  std::vector<std::uint8_t> Chunk;
};

}  // namespace

bool WritePng(QIODevice& device, const std::uint32_t* pixels, int width, int height, int stride, double dpi,
              int threads, const std::function<bool(double)>& keepGoing) {
  if (width <= 0 || height <= 0) return false;
  static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> head(signature, signature + 8);
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  for (std::uint8_t b : {8, 2, 0, 0, 0}) header.push_back(b);  // 8 bits, RGB, deflate, filters, not interlaced
  const auto ihdr = Chunk("IHDR", header);
  head.insert(head.end(), ihdr.begin(), ihdr.end());
  std::vector<std::uint8_t> density;
  const auto perMetre = static_cast<std::uint32_t>(dpi / 0.0254 + 0.5);
  PutBigEndian(density, perMetre);
  PutBigEndian(density, perMetre);
  density.push_back(1);  // the unit is the metre
  const auto phys = Chunk("pHYs", density);
  head.insert(head.end(), phys.begin(), phys.end());
  if (!WriteAll(device, head)) return false;

  // Strips of whole rows, a few per thread so that the cores stay busy to the end.
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(width) + 1;
  const int workers = std::max(1, threads);
  const int rowsPerStrip = std::max<int>(8, static_cast<int>((std::size_t{1} << 20) / rowBytes));
  std::vector<Strip> strips;
  for (int y = 0; y < height; y += rowsPerStrip) strips.push_back({y, std::min(rowsPerStrip, height - y), 1, 0, {}});

  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  const auto work = [&] {
    std::vector<std::uint8_t> rgb(3 * static_cast<std::size_t>(width)), sub(rgb.size()), up(rgb.size());
    std::vector<std::uint8_t> raw, packed;
    for (;;) {
      const std::size_t s = next.fetch_add(1);
      if (s >= strips.size() || stopped.load()) return;
      if (keepGoing && !keepGoing(static_cast<double>(s) / static_cast<double>(strips.size()))) {
        stopped = true;
        return;
      }
      Strip& strip = strips[s];
      raw.clear();
      raw.reserve(rowBytes * static_cast<std::size_t>(strip.Rows));
      for (int y = strip.FirstRow; y < strip.FirstRow + strip.Rows; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        FilterRow(row, y > 0 ? row - stride : nullptr, width, rgb.data(), sub.data(), up.data(), raw);
      }
      strip.Adler = Adler32(raw.data(), raw.size());
      strip.RawBytes = raw.size();
      packed.clear();
      if (s == 0) packed = {0x78, 0x01};  // the zlib header: deflate, 32 KB window
      Deflate(raw.data(), raw.size(), s + 1 == strips.size(), packed);
      strip.Chunk = Chunk("IDAT", packed);
    }
  };
  std::vector<std::thread> pool;
  const int started = std::min<int>(workers, static_cast<int>(strips.size())) - 1;
  for (int t = 0; t < started; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  if (stopped) return false;

  std::uint32_t adler = 1;
  for (const Strip& s : strips) {
    adler = CombineAdler(adler, s.Adler, s.RawBytes);
    if (!WriteAll(device, s.Chunk)) return false;
  }
  std::vector<std::uint8_t> tail;
  PutBigEndian(tail, adler);
  auto trailer = Chunk("IDAT", tail);
  const auto iend = Chunk("IEND", {});
  trailer.insert(trailer.end(), iend.begin(), iend.end());
  return WriteAll(device, trailer);
}

}  // namespace vantrel
