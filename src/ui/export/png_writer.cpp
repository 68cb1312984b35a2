#include "export/png_writer.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <cstring>
#include <thread>
#include <vector>

namespace vantrel {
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

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  static const CrcTables tables;
  const auto& t = tables.Table;
  crc = ~crc;
  for (; size >= 8; size -= 8, data += 8) {
    std::uint32_t low, high;
    std::memcpy(&low, data, 4);  // little-endian
    std::memcpy(&high, data + 4, 4);
    low ^= crc;
    crc = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
          t[3][high & 0xFFu] ^ t[2][(high >> 8) & 0xFFu] ^ t[1][(high >> 16) & 0xFFu] ^ t[0][high >> 24];
  }
  for (; size > 0; --size) crc = t[0][(crc ^ *data++) & 0xFFu] ^ (crc >> 8);
  return ~crc;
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

/** One parsed piece: a literal byte (Distance 0) or a match of Length bytes Distance back. */
struct Token {
  std::uint16_t Length;
  std::uint16_t Distance;
};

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

/** A strip's tokens and how often each symbol comes up in them. */
struct Tokens {
  Token* Data = nullptr;
  std::size_t Size = 0;
  std::vector<std::uint32_t> LitCounts = std::vector<std::uint32_t>(286, 0);
  std::vector<std::uint32_t> DistCounts = std::vector<std::uint32_t>(30, 0);
  // The matches' extra bits, all told.
  std::size_t ExtraBits = 0;
};

/**
 * Writes the tokens as one block of codes made for them (the last one of the
 * stream when `final`), ending on a byte boundary.
 */
void Deflate(const Tokens& parsed, bool final, std::vector<std::uint8_t>& out) {
  const FixedCodes& fixed = Codes();
  std::vector<std::uint32_t> litCounts = parsed.LitCounts, distCounts = parsed.DistCounts;
  const std::size_t extraBits = parsed.ExtraBits;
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
  // The block's exact size in bits, so that the room is made once and only what is written is touched.
  std::size_t blockBits = 17 + 3 * static_cast<std::size_t>(hclen) + extraBits;
  for (const LengthToken& t : lengthTokens) blockBits += clLengths[t.Symbol] + std::size_t{t.ExtraBits};
  for (std::size_t k = 0; k < litCounts.size(); ++k) blockBits += std::size_t{litCounts[k]} * litLengths[k];
  for (std::size_t k = 0; k < distCounts.size(); ++k) blockBits += std::size_t{distCounts[k]} * distLengths[k];
  bits.Reserve(blockBits / 8 + 16);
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
  for (const Token* t = parsed.Data; t != parsed.Data + parsed.Size; ++t) {
    if (t->Distance == 0) {
      bits.Put(litCodes[t->Length], litLengths[t->Length]);
      continue;
    }
    const std::size_t symbol = fixed.LengthSymbol[t->Length];
    bits.Put(litCodes[symbol], litLengths[symbol]);
    if (fixed.LengthExtraBits[t->Length] > 0) bits.Put(fixed.LengthExtra[t->Length], fixed.LengthExtraBits[t->Length]);
    int ds, de, dv;
    DistanceSymbol(t->Distance, ds, de, dv);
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

// --- rows, filtered and parsed in one pass -------------------------------------------

/**
 * The tokens of one strip's filtered bytes, with their Adler-32. The pictures are
 * mostly flat with thin lines, so filtered rows are mostly zeros: runs of zeros
 * become matches one byte back, a filtered pixel repeated becomes a match three
 * bytes back, and everything else a literal. Runs cost one step for the checksum.
 */
class StripParser {
 public:
  /** Tokens go to `parsed`, whose room holds one for each byte of the rows given. */
  explicit StripParser(Tokens& parsed) : parsed_(parsed), codes_(Codes()) {}

  /** Row `row` (`above` the row before it, or null) as its filter byte and filtered pixels. */
  void Row(const std::uint32_t* row, const std::uint32_t* above, int width) {
    // Up or Sub, whichever leaves more pixels unchanged.
    bool up = false;
    if (above) {
      int sameUp = 0, sameLeft = 0;
      for (int x = 0; x < width; ++x) sameUp += ((row[x] ^ above[x]) & kRgb) == 0;
      for (int x = 1; x < width; ++x) sameLeft += ((row[x] ^ row[x - 1]) & kRgb) == 0;
      up = sameUp > sameLeft;
    }
    Literal(up ? 2 : 1);
    if (up)
      Pixels(row, width, [above](int x) { return above[x]; });
    else
      Pixels(row, width, [row](int x) { return x > 0 ? row[x - 1] : 0u; });
  }

  std::uint32_t Adler() {
    Reduce();
    return (b_ << 16) | a_;
  }
  std::size_t Bytes() const { return bytes_; }

 private:
  static constexpr std::uint32_t kRgb = 0xFFFFFFu;

  /** The filtered bytes of p against q, as 0x00RRGGBB. */
  static std::uint32_t Difference(std::uint32_t p, std::uint32_t q) {
    const std::uint32_t r = ((p >> 16) - (q >> 16)) & 0xFFu;
    const std::uint32_t g = ((p >> 8) - (q >> 8)) & 0xFFu;
    const std::uint32_t b = (p - q) & 0xFFu;
    return (r << 16) | (g << 8) | b;
  }

  template <class Reference>
  void Pixels(const std::uint32_t* row, int width, Reference ref) {
    int x = 0;
    while (x < width) {
      const std::uint32_t d = Difference(row[x], ref(x));
      int end = x + 1;
      if (d == 0) {
        while (end < width && ((row[end] ^ ref(end)) & kRgb) == 0) ++end;
        Zeros(3 * static_cast<std::size_t>(end - x));
      } else {
        Literal(static_cast<std::uint8_t>(d >> 16));
        Literal(static_cast<std::uint8_t>(d >> 8));
        Literal(static_cast<std::uint8_t>(d));
        while (end < width && Difference(row[end], ref(end)) == d) ++end;
        if (end > x + 1) Repeats(d, end - x - 1);
      }
      x = end;
    }
  }

  void Literal(std::uint8_t v) {
    parsed_.Data[parsed_.Size++] = {v, 0};
    ++parsed_.LitCounts[v];
    a_ += v;
    b_ += a_;
    ++bytes_;
    lastZero_ = v == 0;
    // 5552 bytes is the most that can be summed before the 32-bit sums must be reduced.
    if (++unreduced_ == 5552) Reduce();
  }

  /** `n` zero bytes: a match one byte back, after a zero. */
  void Zeros(std::size_t n) {
    if (n < (lastZero_ ? 3u : 4u)) {
      for (; n > 0; --n) Literal(0);
      return;
    }
    if (!lastZero_) {
      Literal(0);
      --n;
    }
    Reduce();
    b_ = static_cast<std::uint32_t>((b_ + static_cast<std::uint64_t>(a_) * n) % kAdlerBase);
    bytes_ += n;
    while (n > 0) {
      std::size_t len = std::min<std::size_t>(n, kMaxMatch);
      // Never leave a piece too short to match.
      if (n > len && n - len < kMinMatch) len = n - kMinMatch;
      Match(len, 1);
      n -= len;
    }
  }

  /** The filtered pixel `d` (just written) `count` more times: a match three bytes back. */
  void Repeats(std::uint32_t d, int count) {
    std::size_t n = 3 * static_cast<std::size_t>(count);
    while (n > 0) {
      // 258 is a multiple of 3, so every piece is whole pixels and at least one.
      const std::size_t len = std::min<std::size_t>(n, kMaxMatch);
      Match(len, 3);
      n -= len;
    }
    for (int k = 0; k < count; ++k)
      for (const std::uint32_t v : {(d >> 16) & 0xFFu, (d >> 8) & 0xFFu, d & 0xFFu}) {
        a_ += v;
        b_ += a_;
        if (++unreduced_ == 5552) Reduce();
      }
    bytes_ += 3 * static_cast<std::size_t>(count);
    lastZero_ = (d & 0xFFu) == 0;
  }

  /** A match at distance 1 or 3, which have no extra bits. */
  void Match(std::size_t length, int distance) {
    parsed_.Data[parsed_.Size++] = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(distance)};
    ++parsed_.LitCounts[codes_.LengthSymbol[length]];
    ++parsed_.DistCounts[static_cast<std::size_t>(distance - 1)];
    parsed_.ExtraBits += codes_.LengthExtraBits[length];
  }

  void Reduce() {
    a_ %= kAdlerBase;
    b_ %= kAdlerBase;
    unreduced_ = 0;
  }

  Tokens& parsed_;
  const FixedCodes& codes_;
  std::uint32_t a_ = 1, b_ = 0;
  int unreduced_ = 0;
  std::size_t bytes_ = 0;
  bool lastZero_ = false;
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutBigEndianAt(std::uint8_t* at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) at[k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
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

constexpr std::size_t kChunkHead = 8;  // length and type

/** Turns `chunk`, whose first eight bytes were kept for them, into a whole IDAT chunk. */
void FinishDataChunk(std::vector<std::uint8_t>& chunk) {
  const std::size_t size = chunk.size() - kChunkHead;
  PutBigEndianAt(chunk.data(), static_cast<std::uint32_t>(size));
  std::memcpy(chunk.data() + 4, "IDAT", 4);
  PutBigEndian(chunk, Crc32(0, chunk.data() + 4, size + 4));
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
  bool Done = false;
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
  // A quarter of a megabyte a strip keeps a strip's tokens in the core's own cache.
  const int rowsPerStrip = std::max<int>(8, static_cast<int>((std::size_t{1} << 18) / rowBytes));
  std::vector<Strip> strips;
  for (int y = 0; y < height; y += rowsPerStrip) strips.push_back({y, std::min(rowsPerStrip, height - y), 1, 0, {}, false});

  // The workers pack strips in any order; this thread writes them in order as they come.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex mutex;
  std::condition_variable finished;
  const auto work = [&] {
    std::unique_ptr<Token[]> room;
    std::size_t roomSize = 0;
    for (;;) {
      const std::size_t s = next.fetch_add(1);
      if (s >= strips.size() || stopped.load()) break;
      if (keepGoing && !keepGoing(static_cast<double>(s) / static_cast<double>(strips.size()))) {
        stopped = true;
        break;
      }
      Strip& strip = strips[s];
      // One token at most for each byte of the strip's rows.
      const std::size_t need = rowBytes * static_cast<std::size_t>(strip.Rows);
      if (need > roomSize) {
        room = std::make_unique_for_overwrite<Token[]>(need);
        roomSize = need;
      }
      Tokens parsed;
      parsed.Data = room.get();
      StripParser parser(parsed);
      for (int y = strip.FirstRow; y < strip.FirstRow + strip.Rows; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        parser.Row(row, y > 0 ? row - stride : nullptr, width);
      }
      std::vector<std::uint8_t> chunk(kChunkHead, 0);
      if (s == 0) chunk.insert(chunk.end(), {0x78, 0x01});  // the zlib header: deflate, 32 KB window
      Deflate(parsed, s + 1 == strips.size(), chunk);
      FinishDataChunk(chunk);
      const std::lock_guard lock(mutex);
      strip.Adler = parser.Adler();
      strip.RawBytes = parser.Bytes();
      strip.Chunk = std::move(chunk);
      strip.Done = true;
      finished.notify_all();
    }
    // Wakes the writer, which may wait for a strip that no one will pack now.
    const std::lock_guard lock(mutex);
    finished.notify_all();
  };
  std::vector<std::thread> pool;
  const int started = std::min<int>(workers, static_cast<int>(strips.size()));
  for (int t = 0; t < started; ++t) pool.emplace_back(work);

  std::uint32_t adler = 1;
  bool written = true;
  for (Strip& s : strips) {
    std::vector<std::uint8_t> chunk;
    {
      std::unique_lock lock(mutex);
      finished.wait(lock, [&] { return s.Done || stopped.load(); });
      if (!s.Done) break;
      chunk = std::move(s.Chunk);
    }
    adler = CombineAdler(adler, s.Adler, s.RawBytes);
    if (!WriteAll(device, chunk)) {
      written = false;
      stopped = true;
      break;
    }
  }
  for (std::thread& t : pool) t.join();
  if (stopped || !written) return false;

  std::vector<std::uint8_t> tail;
  PutBigEndian(tail, adler);
  auto trailer = Chunk("IDAT", tail);
  const auto iend = Chunk("IEND", {});
  trailer.insert(trailer.end(), iend.begin(), iend.end());
  return WriteAll(device, trailer);
}

}  // namespace vantrel
