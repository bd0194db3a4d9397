// Little-endian fields and record bodies as byte strings, for the quote
// tests to state the bytes they expect or feed. Written with shifts here, not
// with platform/Coding.h, so that a test's expected bytes never come from the
// encoder the client itself uses. Frames are built by the test server's codec
// (tests/support/QuoteServerCodec.h: EncodeFrame and its broken variants).
// Header only; no dependencies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qa::test {

// The low `n` bytes of v, least significant first.
inline std::string LeBytes(uint64_t v, size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
inline std::string Le16(uint16_t v) { return LeBytes(v, 2); }
inline std::string Le32(uint32_t v) { return LeBytes(v, 4); }
inline std::string LeI32(int32_t v) { return Le32(static_cast<uint32_t>(v)); }
inline std::string LeI64(int64_t v) { return LeBytes(static_cast<uint64_t>(v), 8); }

// Little-endian fields of a received payload at `off`; 0 where the payload
// is too short for the field.
inline uint8_t LeU8At(std::string_view p, size_t off) { return off < p.size() ? static_cast<uint8_t>(p[off]) : 0; }
inline uint16_t LeU16At(std::string_view p, size_t off) {
  return off + 2 <= p.size() ? static_cast<uint16_t>(LeU8At(p, off) | (LeU8At(p, off + 1) << 8)) : 0;
}
inline int32_t LeI32At(std::string_view p, size_t off) {
  if (off + 4 > p.size()) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[off + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// A record body: version, mode, count, record size, extension length,
// extension, records.
inline std::string RecordBodyOf(uint16_t version, uint16_t mode, uint16_t count, uint16_t size,
                                const std::string& extension, const std::string& records) {
  return Le16(version) + Le16(mode) + Le16(count) + Le16(size) + Le16(static_cast<uint16_t>(extension.size())) +
         extension + records;
}

}  // namespace qa::test
