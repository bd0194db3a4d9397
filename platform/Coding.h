// The one encoding module for file and wire records: little-endian
// fixed-width integers and doubles over bounds-checked byte spans.
//
// ByteReader::Get* advance and return false on short input (the reader is
// then failed and stays failed, so a chain of Gets can be checked once).
// ByteWriter appends to a std::string or writes into a fixed span.
// Never write a struct's memory to a file or socket: encode it field by field.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace qa {

static_assert(std::endian::native == std::endian::little,
              "records are encoded for little-endian hosts");

inline void EncodeFixed16(uint8_t* dst, uint16_t v) { std::memcpy(dst, &v, 2); }
inline void EncodeFixed32(uint8_t* dst, uint32_t v) { std::memcpy(dst, &v, 4); }
inline void EncodeFixed64(uint8_t* dst, uint64_t v) { std::memcpy(dst, &v, 8); }
inline uint16_t DecodeFixed16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline uint32_t DecodeFixed32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint64_t DecodeFixed64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }
inline int32_t DecodeInt32(const uint8_t* p) { return static_cast<int32_t>(DecodeFixed32(p)); }
inline int64_t DecodeInt64(const uint8_t* p) { return static_cast<int64_t>(DecodeFixed64(p)); }
inline double DecodeDouble(const uint8_t* p) { double v; std::memcpy(&v, p, 8); return v; }
inline void EncodeDouble(uint8_t* dst, double v) { std::memcpy(dst, &v, 8); }

inline std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}
inline std::string_view AsChars(std::span<const uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Sequential, bounds-checked reader.
class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
  explicit ByteReader(std::string_view data) : data_(AsBytes(data)) {}

  size_t remaining() const { return ok_ ? data_.size() - pos_ : 0; }
  size_t position() const { return pos_; }
  bool ok() const { return ok_; }
  bool empty() const { return remaining() == 0; }

  [[nodiscard]] bool GetU8(uint8_t& v) { return Take(1, [&](const uint8_t* p) { v = *p; }); }
  [[nodiscard]] bool GetI8(int8_t& v) { return Take(1, [&](const uint8_t* p) { v = static_cast<int8_t>(*p); }); }
  [[nodiscard]] bool GetU16(uint16_t& v) { return Take(2, [&](const uint8_t* p) { v = DecodeFixed16(p); }); }
  [[nodiscard]] bool GetI16(int16_t& v) { return Take(2, [&](const uint8_t* p) { v = static_cast<int16_t>(DecodeFixed16(p)); }); }
  [[nodiscard]] bool GetU32(uint32_t& v) { return Take(4, [&](const uint8_t* p) { v = DecodeFixed32(p); }); }
  [[nodiscard]] bool GetI32(int32_t& v) { return Take(4, [&](const uint8_t* p) { v = DecodeInt32(p); }); }
  [[nodiscard]] bool GetU64(uint64_t& v) { return Take(8, [&](const uint8_t* p) { v = DecodeFixed64(p); }); }
  [[nodiscard]] bool GetI64(int64_t& v) { return Take(8, [&](const uint8_t* p) { v = DecodeInt64(p); }); }
  [[nodiscard]] bool GetDouble(double& v) { return Take(8, [&](const uint8_t* p) { v = DecodeDouble(p); }); }
  // Copies n bytes into dst.
  [[nodiscard]] bool GetBytes(void* dst, size_t n) {
    return Take(n, [&](const uint8_t* p) { if (n) std::memcpy(dst, p, n); });
  }
  // A view of the next n bytes, advancing past them.
  [[nodiscard]] bool GetSpan(size_t n, std::span<const uint8_t>& out) {
    return Take(n, [&](const uint8_t* p) { out = {p, n}; });
  }
  [[nodiscard]] bool Skip(size_t n) { return Take(n, [](const uint8_t*) {}); }
  // The rest of the input, advancing to its end.
  std::span<const uint8_t> Rest() {
    if (!ok_) return {};
    auto r = data_.subspan(pos_);
    pos_ = data_.size();
    return r;
  }

 private:
  template <typename F>
  bool Take(size_t n, F&& f) {
    if (!ok_ || n > data_.size() - pos_) {
      ok_ = false;
      return false;
    }
    f(data_.data() + pos_);
    pos_ += n;
    return true;
  }
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Appending writer over a std::string buffer.
class ByteWriter {
 public:
  explicit ByteWriter(std::string& out) : out_(out) {}
  void PutU8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void PutU16(uint16_t v) { Put(&v, 2); }
  void PutU32(uint32_t v) { Put(&v, 4); }
  void PutI32(int32_t v) { Put(&v, 4); }
  void PutU64(uint64_t v) { Put(&v, 8); }
  void PutI64(int64_t v) { Put(&v, 8); }
  void PutDouble(double v) { Put(&v, 8); }
  void PutBytes(const void* p, size_t n) { Put(p, n); }
  void PutBytes(std::span<const uint8_t> b) { Put(b.data(), b.size()); }
  void PutZeros(size_t n) { out_.append(n, '\0'); }
  size_t size() const { return out_.size(); }
 private:
  void Put(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string& out_;
};

}  // namespace qa
