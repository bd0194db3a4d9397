#include "platform/Text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace qa {
namespace {

// The conversion tables are built once, on first need, from the system's
// iconv (GB18030 two-byte area, which holds all of GBK plus the extensions),
// and are read-only afterwards, so every thread may use them without locks.
// A table lookup per character is far cheaper than an iconv call per text.
constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kTrailCount = 0xFE - kFirstTrail + 1;  // 0x40..0xFE
constexpr char32_t kReplacement = 0xFFFD;
// Code page 936 keeps the euro sign in the single byte 0x80.
constexpr uint8_t kEuroByte = 0x80;
constexpr char32_t kEuro = 0x20AC;

struct GbkTables {
  // decode[(lead - 0x81) * kTrailCount + (trail - 0x40)]: code point, 0 if none.
  std::array<char32_t, (kLastLead - kFirstLead + 1) * kTrailCount> decode{};
  // encode[code point]: 0 none, < 0x100 a single byte, else lead << 8 | trail.
  std::array<uint16_t, 0x10000> encode{};
  // The few pairs that newer tables map beyond the BMP, sorted by code point.
  std::vector<std::pair<char32_t, uint16_t>> encode_supplementary;

  uint16_t Encode(char32_t cp) const {
    if (cp <= 0xFFFF) return encode[cp];
    auto it = std::lower_bound(encode_supplementary.begin(), encode_supplementary.end(),
                               std::make_pair(cp, uint16_t{0}));
    return (it != encode_supplementary.end() && it->first == cp) ? it->second : 0;
  }
};

bool IsLead(uint8_t b) { return b >= kFirstLead && b <= kLastLead; }
bool IsTrail(uint8_t b) { return b >= kFirstTrail && b <= 0xFE && b != 0x7F; }

std::unique_ptr<GbkTables> BuildTables() {
  auto t = std::make_unique<GbkTables>();
  iconv_t cd = iconv_open("UTF-32LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without the converter every non-ASCII character becomes U+FFFD / '?';
    // the program still runs, so say it once and go on.
    std::fprintf(stderr, "GBK text conversion unavailable: iconv GB18030 missing\n");
    return t;
  }
  for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
    for (unsigned trail = kFirstTrail; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char out[8];
      char* ip = in;
      char* op = out;
      size_t il = sizeof in;
      size_t ol = sizeof out;
      size_t r = iconv(cd, &ip, &il, &op, &ol);
      if (r == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 4) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset after an error
        continue;
      }
      uint32_t cp;
      std::memcpy(&cp, out, 4);
      if (cp == 0 || cp > 0x10FFFF) continue;
      t->decode[(lead - kFirstLead) * kTrailCount + (trail - kFirstTrail)] = cp;
      const auto code = static_cast<uint16_t>(lead << 8 | trail);
      if (cp > 0xFFFF) {
        t->encode_supplementary.emplace_back(cp, code);
      } else if (t->encode[cp] == 0) {
        t->encode[cp] = code;
      }
    }
  }
  iconv_close(cd);
  std::sort(t->encode_supplementary.begin(), t->encode_supplementary.end());
  t->encode[kEuro] = kEuroByte;
  return t;
}

const GbkTables& Tables() {
  static const std::unique_ptr<GbkTables> tables = BuildTables();
  return *tables;
}

// Index of the first byte >= 0x80, or s.size(). Eight bytes at a time: most
// texts are ASCII and skip every table.
size_t FirstNonAscii(const char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
  }
  for (; i < n; ++i) {
    if (static_cast<uint8_t>(p[i]) >= 0x80) return i;
  }
  return n;
}

char* PutUtf8(char* out, char32_t cp) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

// Decodes one strict UTF-8 sequence at p[0..n). Returns its length and sets
// cp, or 0 when the bytes are no valid sequence (overlong, surrogate, beyond
// U+10FFFF, truncated or a stray continuation byte).
size_t NextUtf8(const uint8_t* p, size_t n, char32_t& cp) {
  uint8_t b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t len;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// GBK bytes of one UTF-8 sequence at p: sets *consumed and returns the code
// (< 0x100 one byte, else two). Invalid or unrepresentable input gives '?'.
uint16_t EncodeNext(const GbkTables& t, const uint8_t* p, size_t n, size_t* consumed) {
  char32_t cp;
  size_t len = NextUtf8(p, n, cp);
  if (len == 0) {
    *consumed = 1;
    return '?';
  }
  *consumed = len;
  if (cp < 0x80) return static_cast<uint16_t>(cp);
  uint16_t code = t.Encode(cp);
  return code != 0 ? code : '?';
}

bool IsBlank(char c) { return static_cast<uint8_t>(c) <= ' '; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  const size_t n = gbk.size();
  const size_t ascii = FirstNonAscii(gbk.data(), n);
  if (ascii == n) return std::string(gbk);

  const GbkTables& t = Tables();
  // Each input byte gives at most three output bytes (a lone bad byte
  // becomes U+FFFD; a pair becomes one character of at most four bytes).
  std::string out;
  out.resize(ascii + (n - ascii) * 3);
  std::memcpy(out.data(), gbk.data(), ascii);
  char* o = out.data() + ascii;
  const auto* p = reinterpret_cast<const uint8_t*>(gbk.data());
  size_t i = ascii;
  while (i < n) {
    uint8_t b = p[i];
    if (b < 0x80) {
      *o++ = static_cast<char>(b);
      ++i;
    } else if (b == kEuroByte) {
      o = PutUtf8(o, kEuro);
      ++i;
    } else if (IsLead(b) && i + 1 < n && IsTrail(p[i + 1])) {
      char32_t cp = t.decode[(b - kFirstLead) * kTrailCount + (p[i + 1] - kFirstTrail)];
      if (cp != 0) {
        o = PutUtf8(o, cp);
        i += 2;
      } else {
        o = PutUtf8(o, kReplacement);
        // An unknown pair whose second byte is ASCII gives that byte back,
        // so damage never swallows a following letter or digit.
        i += p[i + 1] < 0x80 ? 1 : 2;
      }
    } else {
      o = PutUtf8(o, kReplacement);  // 0xFF, a lone or truncated lead byte
      ++i;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  const size_t n = utf8.size();
  const size_t ascii = FirstNonAscii(utf8.data(), n);
  if (ascii == n) return std::string(utf8);

  const GbkTables& t = Tables();
  // GBK never needs more bytes than the UTF-8 it came from.
  std::string out;
  out.resize(n);
  std::memcpy(out.data(), utf8.data(), ascii);
  char* o = out.data() + ascii;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t i = ascii;
  while (i < n) {
    if (p[i] < 0x80) {
      *o++ = static_cast<char>(p[i++]);
      continue;
    }
    size_t used;
    uint16_t code = EncodeNext(t, p + i, n - i, &used);
    i += used;
    if (code >= 0x100) *o++ = static_cast<char>(code >> 8);
    *o++ = static_cast<char>(code & 0xFF);
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

size_t GbkByteWidth(std::string_view utf8) {
  const size_t n = utf8.size();
  size_t i = FirstNonAscii(utf8.data(), n);
  if (i == n) return n;
  const GbkTables& t = Tables();
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t width = i;
  while (i < n) {
    if (p[i] < 0x80) {
      ++width, ++i;
      continue;
    }
    size_t used;
    width += EncodeNext(t, p + i, n - i, &used) >= 0x100 ? 2 : 1;
    i += used;
  }
  return width;
}

std::string_view CutGbk(std::string_view gbk, size_t max_bytes) {
  if (gbk.size() <= max_bytes) return gbk;
  // Lead and trail bytes overlap, so character boundaries are found only by
  // walking from the start.
  const auto* p = reinterpret_cast<const uint8_t*>(gbk.data());
  size_t i = 0;
  while (i < max_bytes) {
    size_t w = (IsLead(p[i]) && i + 1 < gbk.size() && IsTrail(p[i + 1])) ? 2 : 1;
    if (i + w > max_bytes) break;
    i += w;
  }
  return gbk.substr(0, i);
}

size_t FixedFieldLength(std::span<const uint8_t> field) {
  const void* nul = std::memchr(field.data(), 0, field.size());
  return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - field.data())
             : field.size();
}

std::string ReadFixedField(std::span<const uint8_t> field) {
  // Trimming the raw bytes first is safe: no byte <= ' ' is part of a
  // two-byte character (trail bytes start at 0x40).
  std::string_view raw(reinterpret_cast<const char*>(field.data()), FixedFieldLength(field));
  return GbkToUtf8(Trim(raw));
}

size_t WriteFixedField(std::string_view utf8, std::span<uint8_t> field) {
  const size_t cap = field.size();
  if (cap == 0) return 0;
  const size_t n = utf8.size();
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  // The ASCII prefix is copied as is; the rest is encoded straight into the
  // field, stopping before a character that would not fit whole.
  size_t ascii = FirstNonAscii(utf8.data(), std::min(n, cap));
  std::memcpy(field.data(), p, ascii);
  size_t o = ascii;
  size_t i = ascii;
  if (i < n && o < cap) {
    const GbkTables& t = Tables();
    while (i < n && o < cap) {
      if (p[i] < 0x80) {
        field[o++] = p[i++];
        continue;
      }
      size_t used;
      uint16_t code = EncodeNext(t, p + i, n - i, &used);
      if (code >= 0x100) {
        if (o + 2 > cap) break;
        field[o++] = static_cast<uint8_t>(code >> 8);
      }
      field[o++] = static_cast<uint8_t>(code & 0xFF);
      i += used;
    }
  }
  std::memset(field.data() + o, 0, cap - o);
  return o;
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

int CompareText(std::string_view a, std::string_view b) {
  // Letters compare as upper case, other bytes unsigned.
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    int ca = static_cast<uint8_t>(AsciiUpper(a[i]));
    int cb = static_cast<uint8_t>(AsciiUpper(b[i]));
    if (ca != cb) return ca - cb;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

bool StartsWithText(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiUpper(c);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

size_t Utf8Length(std::string_view utf8) {
  size_t count = 0;
  for (char c : utf8) count += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace qa
