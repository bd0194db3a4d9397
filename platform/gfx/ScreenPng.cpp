// The run coder of screen pictures (ScreenPng.h): "up"-filtered rows as runs
// of equal pixels in one fixed-code deflate block (RFC 1950, 1951), in the
// PNG container (IHDR, PLTE and tRNS for palette pictures, IDAT, IEND).
#include "platform/gfx/ScreenPng.h"

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <wmmintrin.h>
#define QA_PNG_CLMUL 1
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "platform/gfx/Image.h"

namespace qa {

namespace {

// A code as it goes into deflate's least-significant-bit-first stream.
struct Code {
  uint32_t bits;
  uint32_t count;
};

uint32_t Reversed(uint32_t code, uint32_t count) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < count; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// The fixed literal/length code of a symbol (RFC 1951, 3.2.6).
Code FixedCode(int symbol) {
  if (symbol < 144) return {Reversed(0x30 + symbol, 8), 8};
  if (symbol < 256) return {Reversed(0x190 + symbol - 144, 9), 9};
  if (symbol < 280) return {Reversed(symbol - 256, 7), 7};
  return {Reversed(0xC0 + symbol - 280, 8), 8};
}

constexpr int kMaxCopy = 258;

struct Tables {
  std::array<Code, 257> literal;  // 0-255 and the end of block (256)
  // A copy of `length` bytes (3..258) from 3 and from 4 bytes back (one
  // RGB or RGBA pixel): length code, its extra bits and the distance code.
  std::array<Code, kMaxCopy + 1> copy[2];
  // The same from one byte back (one palette pixel); lengths below 3 empty.
  std::array<Code, kMaxCopy + 1> copy_byte;
};

const Tables& FixedTables() {
  static const Tables tables = [] {
    Tables t{};
    for (int i = 0; i <= 256; ++i) t.literal[i] = FixedCode(i);
    static constexpr uint16_t kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr uint8_t kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    for (int length = 3; length <= kMaxCopy; ++length) {
      int i = 28;
      while (kBase[i] > length) --i;
      const Code c = FixedCode(257 + i);
      const uint32_t bits = c.bits | (uint32_t(length - kBase[i]) << c.count);
      const uint32_t count = c.count + kExtra[i];
      // Distance codes are five bits; code d - 1 for distances 1 to 4.
      t.copy_byte[length] = {bits, count + 5};  // code 0: five zero bits
      t.copy[0][length] = {bits | (Reversed(2, 5) << count), count + 5};
      t.copy[1][length] = {bits | (Reversed(3, 5) << count), count + 5};
    }
    return t;
  }();
  return tables;
}

// Where the next bits go: the byte and the bits held back (fewer than 8
// between calls). The palette coder takes one into a local variable for a
// row, so that its fields stay in registers (the byte stores could alias a
// member's).
struct BitCursor {
  uint8_t* at;
  uint64_t acc;
  uint32_t used;

  // REQUIRES: room (at most 5 bytes a call and 8 beyond), c.count <= 32.
  // The whole bytes go out at once, without a branch: eight bytes are
  // stored and the written ones kept.
  void Put(Code c) { Put64(c.bits, c.count); }
  // The same for up to 56 bits (two codes summed): at most 63 are held
  // before the whole bytes go out.
  void Put64(uint64_t bits, uint32_t count) {
    acc |= bits << used;
    used += count;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &acc, 8);
    } else {
      for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(acc >> (8 * i));
    }
    const uint32_t bytes = used >> 3;
    at += bytes;
    acc >>= bytes * 8;  // a shift below 64
    used &= 7;
  }
};

// Bits into a growing byte buffer (not zero-filled: only written bytes are
// kept).
class BitWriter {
 public:
  void Reserve(size_t more) {
    if (size_ + more + 8 <= capacity_) return;
    size_t cap = std::max(capacity_ * 2, size_ + more + 8);
    auto grown = std::make_unique_for_overwrite<uint8_t[]>(cap);
    if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = cap;
  }
  // The writer's place, to be handed back with Commit (nothing reserved
  // in between).
  BitCursor Cursor() { return {data_.get() + size_, acc_, used_}; }
  void Commit(const BitCursor& c) {
    size_ = static_cast<size_t>(c.at - data_.get());
    acc_ = c.acc;
    used_ = c.used;
  }
  // REQUIRES: as BitCursor::Put.
  void Put(Code c) {
    BitCursor k = Cursor();
    k.Put(c);
    Commit(k);
  }
  // Pads the last byte with zero bits.
  void Flush() {
    Reserve(8);
    if (used_ > 0) data_[size_++] = static_cast<uint8_t>(acc_);
    acc_ = 0;
    used_ = 0;
  }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  uint64_t acc_ = 0;
  uint32_t used_ = 0;
};

// Adler-32 of the uncompressed stream (RFC 1950), reduced once a row: a row
// adds at most 4 * 16384 + 1 bytes, far below what 64 bits can sum.
struct Adler {
  uint64_t a = 1;
  uint64_t b = 0;
  void Byte(uint8_t v) {
    a += v;
    b += a;
  }
  // n repeats of a pixel of c bytes whose sum is s and whose weighted sum
  // (c - i) * byte i over its bytes is w: byte k * c + i leaves a at
  // a0 + k * s + (bytes 0..i), summed in closed form. At most 16384 pixels
  // of a row's a (below 2^25): far below what 64 bits hold.
  void Repeats(uint64_t n, uint64_t c, uint64_t s, uint64_t w) {
    b += c * n * a + c * s * (n * (n - 1) / 2) + n * w;
    a += n * s;
  }
  void Reduce() {
    a %= 65521;
    b %= 65521;
  }
  uint32_t Value() {
    Reduce();
    return static_cast<uint32_t>((b << 16) | a);
  }
};

// The zlib header as the first 16 bits of the stream: deflate with a 32K
// window (0x78), the fastest (0x01; (0x78 * 256 + 0x01) % 31 == 0).
constexpr Code kZlibHeader = {0x0178, 16};

// Ends the fixed-code block and the zlib stream (the header went first):
// the end of block, the last byte padded, Adler-32. The whole stream is
// then bits' bytes.
void FinishStream(const Tables& tables, BitWriter& bits, Adler& adler) {
  bits.Reserve(16);
  bits.Put(tables.literal[256]);
  bits.Flush();
  const uint32_t sum = adler.Value();
  for (int s = 24; s >= 0; s -= 8) bits.Put({(sum >> s) & 0xFF, 8});
}

// Each byte of a minus the same byte of b, modulo 256.
inline uint32_t SubtractBytes(uint32_t a, uint32_t b) {
  return ((a | 0x80808080u) - (b & 0x7F7F7F7Fu)) ^ ((a ^ ~b) & 0x80808080u);
}

// A premultiplied pixel as the file's straight R, G, B, A, first byte
// lowest.
uint32_t StraightBytes(uint32_t p) {
  const uint32_t a = p >> 24;
  uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (a != 255 && a != 0) {
    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
  }
  return r | (g << 8) | (b << 16) | (a << 24);
}

class RunCoder {
 public:
  RunCoder(int width, int channels)
      : width_(width), channels_(channels), tables_(FixedTables()), copy_(tables_.copy[channels == 4 ? 1 : 0]),
        chunk_(channels == 4 ? 256 : 258) {
    // A row's worst case: every byte a nine-bit literal.
    row_room_ = (size_t(width) * channels + 1) * 9 / 8 + 16;
    bits_.Reserve(row_room_ * 64);
    bits_.Put(kZlibHeader);
    bits_.Put({3, 3});  // the last block, fixed codes
  }

  // A row whose filtered bytes are all zero (the same as the row above).
  void SameRow() {
    StartRow();
    Run(0, width_);
    adler_.Reduce();
  }

  // A row of filtered pixels, bytes first-lowest.
  void Row(const uint32_t* d) {
    StartRow();
    for (int x = 0; x < width_;) {
      const uint32_t v = d[x];
      const int end = RunEnd(d, x + 1, v);
      Run(v, end - x);
      x = end;
    }
    adler_.Reduce();
  }

  // A row of opaque premultiplied pixels against the row above (zeros for
  // the first), read once: runs of pixels equal to the ones above are zero
  // runs; the others are subtracted where they are met. Every pixel's alpha
  // is folded into `alpha` (AND), so the caller learns whether the picture
  // was opaque after all.
  void OpaqueRow(const uint32_t* src, const uint32_t* up, uint32_t& alpha) {
    StartRow();
    for (int x = 0; x < width_;) {
      alpha &= src[x];
      if (src[x] == up[x]) {
        const int end = SameUntil(src, up, x + 1, alpha);
        Run(0, end - x);
        x = end;
        continue;
      }
      const uint32_t v = SubtractBytes(src[x], up[x]) & 0xFFFFFFu;
      int end = x + 1;
      while (end < width_ && src[end] != up[end] && (SubtractBytes(src[end], up[end]) & 0xFFFFFFu) == v) {
        alpha &= src[end];
        ++end;
      }
      Run(__builtin_bswap32(v) >> 8, end - x);
      x = end;
    }
    FoldAlpha(alpha);
    adler_.Reduce();
  }

  // The zlib stream (header, block, Adler-32), moved to out.
  void Finish(BitWriter& out) {
    FinishStream(tables_, bits_, adler_);
    out = std::move(bits_);
  }

 private:
  void StartRow() {
    bits_.Reserve(row_room_);
    bits_.Put(tables_.literal[2]);  // filter type "up"
    adler_.Byte(2);
  }

  // The first index from x on whose pixel is not v (width_ at the end).
  int RunEnd(const uint32_t* d, int x, uint32_t v) const {
#ifdef __SSE2__
    const __m128i vv = _mm_set1_epi32(static_cast<int>(v));
    while (x + 4 <= width_) {
      const int same = _mm_movemask_epi8(
          _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x)), vv));
      if (same != 0xFFFF) return x + (__builtin_ctz(~static_cast<unsigned>(same)) >> 2);
      x += 4;
    }
#endif
    while (x < width_ && d[x] == v) ++x;
    return x;
  }

  // The first index from x on where a and b differ (width_ at the end);
  // the pixels of a read on the way are folded into alpha.
  int SameUntil(const uint32_t* a, const uint32_t* b, int x, uint32_t& alpha) {
#ifdef __SSE2__
    // Eight pixels a step; the alpha of the blocks read is folded in once
    // a row (FoldAlpha).
    while (x + 8 <= width_) {
      const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
      const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x + 4));
      const __m128i e0 = _mm_cmpeq_epi32(a0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x)));
      const __m128i e1 = _mm_cmpeq_epi32(a1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x + 4)));
      all_ = _mm_and_si128(all_, _mm_and_si128(a0, a1));
      const unsigned same = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(e0))) |
                            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(e1))) << 4;
      if (same != 0xFF) return x + __builtin_ctz(~same);
      x += 8;
    }
#endif
    while (x < width_ && a[x] == b[x]) alpha &= a[x++];
    return x;
  }

  void FoldAlpha(uint32_t& alpha) {
#ifdef __SSE2__
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all_);
    alpha &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
    all_ = _mm_set1_epi32(-1);
#else
    (void)alpha;
#endif
  }

  // k pixels of filtered value v (bytes first-lowest): the first as
  // literals, the rest copied from one pixel back. The checksum takes the
  // k pixels in closed form.
  void Run(uint32_t v, int k) {
    const uint8_t b0 = static_cast<uint8_t>(v), b1 = static_cast<uint8_t>(v >> 8), b2 = static_cast<uint8_t>(v >> 16);
    const Code c0 = tables_.literal[b0], c1 = tables_.literal[b1], c2 = tables_.literal[b2];
    bits_.Put({c0.bits | c1.bits << c0.count | c2.bits << (c0.count + c1.count), c0.count + c1.count + c2.count});
    const uint64_t p0 = b0, p1 = b1, p2 = b2;
    if (channels_ == 4) {
      const uint8_t b3 = static_cast<uint8_t>(v >> 24);
      bits_.Put(tables_.literal[b3]);
      adler_.Repeats(static_cast<uint64_t>(k), 4, p0 + p1 + p2 + b3, 4 * p0 + 3 * p1 + 2 * p2 + b3);
    } else {
      adler_.Repeats(static_cast<uint64_t>(k), 3, p0 + p1 + p2, 3 * p0 + 2 * p1 + p2);
    }
    int rest = (k - 1) * channels_;
    while (rest > 0) {
      const int length = std::min(rest, chunk_);  // whole pixels, so at least 3
      bits_.Put(copy_[length]);
      rest -= length;
    }
  }

  int width_;
  int channels_;
  const Tables& tables_;
  const std::array<Code, kMaxCopy + 1>& copy_;
  int chunk_;  // the longest copy of whole pixels
  size_t row_room_ = 0;
#ifdef __SSE2__
  __m128i all_ = _mm_set1_epi32(-1);  // SameUntil's blocks, ANDed
#endif
  BitWriter bits_;
  Adler adler_;
};

// The colours of a picture with at most 256 of them, each with its palette
// index, in the order met: an open-address table of 1024 slots (at most a
// quarter full). A colour is nearly always found in its first slot, so the
// look-up's branches are ones the processor predicts.
class PaletteIndex {
 public:
  PaletteIndex() { slot_index_.fill(-1); }

  // The index of colour p; -1 when it would be the 257th.
  int Find(uint32_t p) {
    uint32_t h = (p * 0x9E3779B1u) >> (32 - kSlotBits);
    while (slot_index_[h] >= 0) {
      if (slot_colour_[h] == p) return slot_index_[h];
      h = (h + 1) & (kSlots - 1);
    }
    if (count_ == 256) return -1;
    slot_colour_[h] = p;
    slot_index_[h] = static_cast<int16_t>(count_);
    colours_[count_] = p;
    return count_++;
  }

  int Count() const { return count_; }
  uint32_t Colour(int i) const { return colours_[i]; }

 private:
  static constexpr int kSlotBits = 10;
  static constexpr uint32_t kSlots = 1u << kSlotBits;

  std::array<uint32_t, kSlots> slot_colour_;
  std::array<int16_t, kSlots> slot_index_;
  std::array<uint32_t, 256> colours_;
  int count_ = 0;
};

// Bit i of the result: pixel x + i of a differs from the same of b, for
// the n (at most 64) pixels from x on.
inline uint64_t DiffMask(const uint32_t* a, const uint32_t* b, int x, int n) {
  uint64_t same = 0;
  int i = 0;
#ifdef __SSE2__
  // Sixteen pixels' compares packed to bytes, one mask.
  auto equal = [&](int k) {
    return _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x + k)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x + k)));
  };
  for (; i + 16 <= n; i += 16) {
    const __m128i low = _mm_packs_epi32(equal(i), equal(i + 4));
    const __m128i high = _mm_packs_epi32(equal(i + 8), equal(i + 12));
    same |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << i;
  }
  for (; i + 4 <= n; i += 4) same |= uint64_t(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(equal(i))))) << i;
#endif
  for (; i < n; ++i) same |= uint64_t(a[x + i] == b[x + i]) << i;
  const uint64_t all = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  return ~same & all;
}

// Bit i of the result: byte i of p (64 of them) differs from the byte
// before it (p[-1] readable).
inline uint64_t ChangeMask(const uint8_t* p) {
  uint64_t same = 0;
#ifdef __SSE2__
  for (int i = 0; i < 64; i += 16) {
    const __m128i e = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1)));
    same |= uint64_t(static_cast<unsigned>(_mm_movemask_epi8(e))) << i;
  }
#else
  for (int i = 0; i < 64; ++i) same |= uint64_t(p[i] == p[i - 1]) << i;
#endif
  return ~same;
}

// Palette pictures (one byte a pixel): each row "up"-filtered on the
// indices, coded as runs of equal filtered bytes (one literal, the rest
// copied from one byte back). A row goes in words of 64 pixels, each led by
// masks of compares rather than by a branch a pixel or a run: the pixels
// that differ from the ones above are looked up in the palette and their
// filtered bytes set (the others filter to zero), then the places where
// the filtered byte changes end the runs, each coded from two table
// entries without a branch on its length. The checksum takes the row in
// closed form from its non-zero bytes.
class PaletteCoder {
 public:
  PaletteCoder(int width, int height)
      : width_(width), tables_(FixedTables()), index_(static_cast<size_t>(width), 0),
        // from byte 16 on, padded to whole words of 64
        filtered_(16 + (static_cast<size_t>(width) + 63) / 64 * 64, 0) {
    row_room_ = (size_t(width) + 1) * 9 / 8 + 16;
    // A byte for eight pixels: screen pictures come to less (the 1920x1080
    // chart to 0.6 bits a pixel), so the writer seldom grows.
    bits_.Reserve(std::max(row_room_ * 64, size_t(width) * size_t(height) / 8));
    bits_.Put(kZlibHeader);
    bits_.Put({3, 3});  // the last block, fixed codes
    for (size_t v = 0; v < 256; ++v) {
      const Code lit = tables_.literal[v];
      uint64_t* head = &heads_[v * 4];
      head[0] = Packed(lit);
      head[1] = Packed({lit.bits | lit.bits << lit.count, 2 * lit.count});
      head[2] = Packed({lit.bits | lit.bits << lit.count | lit.bits << 2 * lit.count, 3 * lit.count});
      head[3] = head[0];
    }
    for (size_t rest = 3; rest <= kMaxCopy; ++rest) {
      const Code copy = tables_.copy_byte[rest];
      for (uint32_t shift = 8; shift <= 9; ++shift) copies_[rest * 2 + shift - 8] = Packed({copy.bits << shift, copy.count});
    }
  }

  // A row of pixels below `up` (nullptr for the first row, below zeros);
  // false when the picture has more than 256 colours.
  bool Row(const uint32_t* src, const uint32_t* up) {
    const int width = width_;
    uint8_t* f = filtered_.data() + 16;
    uint8_t* index = index_.data();  // the row above's indices, becoming this row's
    // The filtered bytes' sum and their sum weighted by place.
    uint64_t sum = 0, weighted = 0;
    bits_.Reserve(row_room_);
    BitCursor out = bits_.Cursor();
    out.Put(tables_.literal[2]);  // filter type "up"
    int start = 0;                // of the run under way
    if (up == nullptr) {
      for (int x = 0; x < width; ++x) {
        const int i = palette_.Find(src[x]);
        if (i < 0) return false;
        f[x] = index[x] = static_cast<uint8_t>(i);
        sum += uint64_t(i);
        weighted += uint64_t(i) * uint64_t(x);
      }
      for (int x0 = 0; x0 < width; x0 += 64) CodeRuns(f, x0, ChangeMask(f + x0), start, out);
    } else {
      // Word by word, so that the next word's pixels are read while this
      // one's runs are coded. A pixel equal to the one above keeps its
      // index and filters to zero; a word of such pixels (most) is zeros,
      // where only the first byte can start a run.
      std::memset(f, 0, size_t(width));
      for (int x0 = 0; x0 < width; x0 += 64) {
        const uint64_t differs = DiffMask(src, up, x0, std::min(64, width - x0));
        for (uint64_t m = differs; m != 0; m &= m - 1) {
          const int x = x0 + std::countr_zero(m);
          const int i = palette_.Find(src[x]);
          if (i < 0) return false;
          const uint8_t v = static_cast<uint8_t>(i - index[x]);
          index[x] = static_cast<uint8_t>(i);
          sum += v;
          weighted += uint64_t(v) * uint64_t(x);
          f[x] = v;
        }
        CodeRuns(f, x0, differs != 0 ? ChangeMask(f + x0) : uint64_t{f[x0 - 1] != 0}, start, out);
      }
    }
    Run(f[start], width - start, out);
    bits_.Commit(out);
    adler_.Byte(2);
    // Byte x of the row adds to b the sum a holds after it: a before the
    // row, width times, and v times width - x.
    adler_.b += uint64_t(width) * adler_.a + uint64_t(width) * sum - weighted;
    adler_.a += sum;
    adler_.Reduce();
    return true;
  }

  const PaletteIndex& Palette() const { return palette_; }

  // The zlib stream (header, block, Adler-32), moved to out.
  void Finish(BitWriter& out) {
    FinishStream(tables_, bits_, adler_);
    out = std::move(bits_);
  }

 private:
  // The runs that end in the word of 64 bytes of f from x0 on: bit i of
  // `changes` set where byte x0 + i differs from the one before it (f
  // readable from f[-1] to the end of its last word). `start` is where the
  // run under way started.
  void CodeRuns(const uint8_t* f, int x0, uint64_t changes, int& start, BitCursor& out) const {
    if (x0 == 0) changes &= ~uint64_t{1};                                      // the first run starts at 0
    if (width_ - x0 < 64) changes &= (uint64_t{1} << (width_ - x0)) - 1;  // past the row's end
    // Two runs a write (at most 27 bits each): the second's code shifted
    // past the first's.
    while (changes != 0) {
      const int end = x0 + std::countr_zero(changes);
      changes &= changes - 1;
      if (end - start > kMaxCopy + 1 || changes == 0) [[unlikely]] {
        Run(f[start], end - start, out);
        start = end;
        continue;
      }
      const uint64_t first = RunCode(f[start], end - start);
      start = x0 + std::countr_zero(changes);
      changes &= changes - 1;
      if (start - end > kMaxCopy + 1) [[unlikely]] {
        out.Put(Unpacked(first));
        Run(f[end], start - end, out);
        continue;
      }
      const uint64_t second = RunCode(f[end], start - end);
      out.Put64(static_cast<uint32_t>(first) | uint64_t(static_cast<uint32_t>(second)) << (first >> 32),
                static_cast<uint32_t>(first >> 32) + static_cast<uint32_t>(second >> 32));
    }
  }

  // A code as one word: its bits below, their count above, so that two
  // codes that follow each other are summed into one (the second's bits
  // shifted past the first's).
  static uint64_t Packed(Code c) { return uint64_t{c.count} << 32 | c.bits; }

  // k bytes of value v: one literal, then copies of the byte before (each
  // at least 3 long), a last one or two as literals. Runs up to one copy
  // long are the sum of two table entries, without a branch on their
  // length: one to three literals (from three bytes on: one), and the copy
  // past a literal of v's length (none below 3).
  void Run(uint8_t v, int k, BitCursor& out) const {
    int rest = k - 1;
    if (rest > kMaxCopy) [[unlikely]] {
      const Code lit = tables_.literal[v];
      out.Put(lit);
      while (rest >= 3) {
        const int length = rest <= kMaxCopy ? rest : rest - kMaxCopy < 3 ? rest - 3 : kMaxCopy;
        out.Put(tables_.copy_byte[length]);
        rest -= length;
      }
      if (rest > 0) out.Put(Unpacked(heads_[size_t(v) * 4 + size_t(rest - 1)]));
      return;
    }
    out.Put(Unpacked(RunCode(v, k)));
  }

  // The code of Run's k bytes of value v up to one copy long (k at most
  // kMaxCopy + 1), Packed: at most 27 bits.
  uint64_t RunCode(uint8_t v, int k) const {
    const int rest = k - 1;
    return heads_[size_t(v) * 4 + size_t(std::min(rest, 3))] + copies_[size_t(rest) * 2 + (v >= 144)];
  }

  static Code Unpacked(uint64_t c) { return {static_cast<uint32_t>(c), static_cast<uint32_t>(c >> 32)}; }

  int width_;
  const Tables& tables_;
  std::vector<uint8_t> index_;
  std::vector<uint8_t> filtered_;
  // Per byte value: the literal once, twice, three times, and once again
  // (before a copy); Packed.
  std::array<uint64_t, 256 * 4> heads_;
  // Per copy length: the copy shifted past a literal of 8 and of 9 bits
  // (values below 144 and from 144 on); Packed, zero below 3.
  std::array<uint64_t, (kMaxCopy + 1) * 2> copies_{};
  size_t row_room_ = 0;
  PaletteIndex palette_;
  BitWriter bits_;
  Adler adler_;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

#ifdef QA_PNG_CLMUL
// x's 128 bits carried k's distance forward onto next: its low half times
// k's low, its high half times k's high.
[[gnu::target("pclmul")]] inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The CRC-32 (zlib's form) of n bytes, n a multiple of 16 and at least 64,
// by carry-less multiplies: four blocks of 16 bytes folded into the next
// four, then into one, whose CRC from zero is the state after all of them.
[[gnu::target("pclmul")]] uint32_t FoldedCrc(uint32_t crc, const uint8_t* p, size_t n) {
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  // x^(4*128+32) and x^(4*128-32) mod P (bit-reflected), then the same for
  // one block's distance.
  const __m128i k4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    x0 = Fold(x0, k4, load(p));
    x1 = Fold(x1, k4, load(p + 16));
    x2 = Fold(x2, k4, load(p + 32));
    x3 = Fold(x3, k4, load(p + 48));
  }
  x0 = Fold(Fold(Fold(x0, k1, x1), k1, x2), k1, x3);
  for (; n >= 16; n -= 16, p += 16) x0 = Fold(x0, k1, load(p));
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), x0);
  // The CRC from a zero state over that block (zlib's form of a zero
  // state: all ones).
  return static_cast<uint32_t>(crc32_z(0xFFFFFFFFu, last, 16));
}

bool HasClmul() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) != 0;
}
#endif

// zlib's CRC-32 of n bytes after crc; large runs (the picture's stream) by
// carry-less multiplies where the processor has them: zlib's own took 4 %
// of the chart's encoding.
uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
#ifdef QA_PNG_CLMUL
  static const bool clmul = HasClmul();
  if (clmul && n >= 256) {
    const size_t bulk = n & ~size_t{15};
    crc = FoldedCrc(crc, p, bulk);
    p += bulk;
    n -= bulk;
  }
#endif
  return static_cast<uint32_t>(crc32_z(crc, p, n));
}

// A chunk's CRC over its type and data, which end out.
void PutCrc(std::vector<uint8_t>& out, size_t type_at) {
  PutU32(out, Crc32(0, out.data() + type_at, out.size() - type_at));
}

void PutChunkStart(std::vector<uint8_t>& out, uint32_t length, const char* type) {
  PutU32(out, length);
  out.insert(out.end(), type, type + 4);
}

bool AlphaFlagged(std::span<const TBitmap* const> bands) {
  for (const TBitmap* b : bands) {
    if (b != nullptr && !b->Empty() && b->HasAlpha()) return true;
  }
  return false;
}

// The rows of an opaque picture (RGB); false, with nothing kept, when a
// pixel turns out not to be opaque.
bool EncodeOpaque(std::span<const TBitmap* const> bands, int width, BitWriter& stream) {
  RunCoder coder(width, 3);
  const std::vector<uint32_t> zeros(static_cast<size_t>(width), 0);
  const uint32_t* up = zeros.data();
  uint32_t alpha = 0xFFFFFFFFu;
  for (const TBitmap* b : bands) {
    if (b == nullptr || b->Empty()) continue;
    for (int y = 0; y < b->Height(); ++y) {
      const uint32_t* src = b->Bits() + size_t(y) * width;
      coder.OpaqueRow(src, up, alpha);
      up = src;
    }
  }
  if ((alpha >> 24) != 0xFF) return false;
  coder.Finish(stream);
  return true;
}

// The rows of a picture with alpha (RGBA, straight colours).
void EncodeStraight(std::span<const TBitmap* const> bands, int width, BitWriter& stream) {
  RunCoder coder(width, 4);
  const size_t w = static_cast<size_t>(width);
  std::vector<uint32_t> above(w, 0), current(w), filtered(w);
  const uint32_t* above_source = nullptr;
  for (const TBitmap* b : bands) {
    if (b == nullptr || b->Empty()) continue;
    for (int y = 0; y < b->Height(); ++y) {
      const uint32_t* src = b->Bits() + size_t(y) * w;
      if (above_source != nullptr && std::memcmp(src, above_source, w * 4) == 0) {
        coder.SameRow();
      } else {
        for (size_t x = 0; x < w; ++x) current[x] = StraightBytes(src[x]);
        for (size_t x = 0; x < w; ++x) filtered[x] = SubtractBytes(current[x], above[x]);
        coder.Row(filtered.data());
        above.swap(current);
      }
      above_source = src;
    }
  }
  coder.Finish(stream);
}

// The rows of a picture of at most 256 colours (palette); false, with
// `palette` and `stream` to be dropped, when it has more.
bool EncodePalette(std::span<const TBitmap* const> bands, int width, int height, BitWriter& stream,
                   std::vector<uint32_t>& palette) {
  if (width > kMaxImageSide) return false;  // the checksum is reduced once a row
  PaletteCoder coder(width, height);
  const uint32_t* up = nullptr;
  for (const TBitmap* b : bands) {
    if (b == nullptr || b->Empty()) continue;
    for (int y = 0; y < b->Height(); ++y) {
      const uint32_t* src = b->Bits() + size_t(y) * width;
      if (!coder.Row(src, up)) return false;
      up = src;
    }
  }
  coder.Finish(stream);
  const PaletteIndex& p = coder.Palette();
  palette.resize(static_cast<size_t>(p.Count()));
  for (int i = 0; i < p.Count(); ++i) palette[size_t(i)] = p.Colour(i);
  return true;
}

}  // namespace

void EncodeScreenPng(std::span<const TBitmap* const> bands, int width, int height, std::vector<uint8_t>& out) {
  // A palette when the picture has at most 256 colours (screen pictures
  // nearly always: a third of RGB's bytes to code, and a third of the
  // file); else RGB unless a band is flagged as having alpha or a pixel is
  // not opaque (the opaque coder finds out on its way), else RGBA.
  BitWriter stream;
  std::vector<uint32_t> palette;
  uint8_t colour_type = 3;
  if (!EncodePalette(bands, width, height, stream, palette)) {
    stream = BitWriter();
    palette.clear();
    const bool opaque = !AlphaFlagged(bands) && EncodeOpaque(bands, width, stream);
    if (!opaque) EncodeStraight(bands, width, stream);
    colour_type = opaque ? 2 : 6;
  }

  static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
  PutChunkStart(out, 13, "IHDR");
  size_t type_at = out.size() - 4;
  PutU32(out, static_cast<uint32_t>(width));
  PutU32(out, static_cast<uint32_t>(height));
  out.push_back(8);                  // bits per sample (per index)
  out.push_back(colour_type);        // palette, RGB or RGBA
  out.insert(out.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
  PutCrc(out, type_at);

  if (colour_type == 3) {
    // The palette's straight colours; their alphas (tRNS) up to the last
    // entry that is not opaque, when there is one.
    size_t alphas = 0;
    PutChunkStart(out, static_cast<uint32_t>(palette.size() * 3), "PLTE");
    type_at = out.size() - 4;
    for (size_t i = 0; i < palette.size(); ++i) {
      const uint32_t s = StraightBytes(palette[i]);
      out.insert(out.end(), {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s >> 16)});
      if ((s >> 24) != 0xFF) alphas = i + 1;
    }
    PutCrc(out, type_at);
    if (alphas > 0) {
      PutChunkStart(out, static_cast<uint32_t>(alphas), "tRNS");
      type_at = out.size() - 4;
      for (size_t i = 0; i < alphas; ++i) out.push_back(static_cast<uint8_t>(palette[i] >> 24));
      PutCrc(out, type_at);
    }
  }

  // The stream in IDAT chunks of at most 1 GiB (a chunk's length is below
  // 2^31).
  constexpr size_t kMaxChunk = size_t{1} << 30;
  out.reserve(out.size() + stream.size() + 12 * (stream.size() / kMaxChunk + 2));
  for (size_t at = 0; at < stream.size(); at += kMaxChunk) {
    const size_t n = std::min(kMaxChunk, stream.size() - at);
    PutChunkStart(out, static_cast<uint32_t>(n), "IDAT");
    type_at = out.size() - 4;
    out.insert(out.end(), stream.data() + at, stream.data() + at + n);
    PutCrc(out, type_at);
  }
  PutChunkStart(out, 0, "IEND");
  PutCrc(out, out.size() - 4);
}

}  // namespace qa
