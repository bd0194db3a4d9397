// The body headers of the quote protocol and the one bounds-checked reader
// that every reply handler parses its body with.
//
// A reply body lives in the payload of a frame, which a peer controls. Counts,
// lengths and offsets read from it are never trusted: every read here is
// checked against the payload's end, a count times a record size is computed
// without overflow, and a negative length fails. A body whose header promises
// more than the payload holds fails as a whole (a handler then drops it);
// trailing bytes after what the header describes are ignored.
//
// Record bodies (`RBodyHeader`):
//   version u16 | mode u16 | count u16 | record size u16 | extension length X u16
//   | X extension bytes | count x size record bytes
// Text, JSON and block bodies (`RBodyHeaderEx`):
//   version u16 | mode u16 | count u32 | record size u16 | extension length Y u16
//   | Y extension bytes | count x size bytes (for text: size 1, count = text length)
//
// Views handed out point into the payload: valid only while the payload is
// (for a reply handler: while its Deliver runs). Copy what is kept.
// No state beyond the reader itself; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Coding.h"

namespace qa {

// Body modes of both headers.
inline constexpr uint16_t kBodyModePushed = 0;  // data the server pushed
inline constexpr uint16_t kBodyModeAnswer = 1;  // answer to a request of this client
inline constexpr uint16_t kBodyModeUpload = 2;  // upload from the client

// The 10-byte header of record bodies and record uploads.
struct RBodyHeader {
  // version, mode, record count, record size, extension length
  static constexpr size_t kSize = 2 + 2 + 2 + 2 + 2;

  uint16_t Version = 0;
  uint16_t Mode = 0;
  uint16_t Count = 0;
  uint16_t RecordSize = 0;
  uint16_t ExtensionLength = 0;

  void EncodeTo(std::string& out) const;
  // Advances past the header; false (reader failed) on short input.
  [[nodiscard]] bool DecodeFrom(ByteReader& in);
  bool operator==(const RBodyHeader&) const = default;
};
static_assert(RBodyHeader::kSize == 10);

// The 12-byte header of text, JSON and block bodies.
struct RBodyHeaderEx {
  // version, mode, record count (text length), record size, extension length
  static constexpr size_t kSize = 2 + 2 + 4 + 2 + 2;

  uint16_t Version = 0;
  uint16_t Mode = 0;
  uint32_t Count = 0;
  uint16_t RecordSize = 0;
  uint16_t ExtensionLength = 0;

  void EncodeTo(std::string& out) const;
  [[nodiscard]] bool DecodeFrom(ByteReader& in);
  bool operator==(const RBodyHeaderEx&) const = default;
};
static_assert(RBodyHeaderEx::kSize == 12);

// `count` records of `stride` bytes each, lying one after the other inside a
// payload. A record is read through its own view, so a handler that knows
// fewer bytes than the stride reads its prefix and skips the rest.
class RecordSpan {
 public:
  RecordSpan() = default;
  RecordSpan(const uint8_t* data, size_t count, size_t stride)
      : data_(data), count_(count), stride_(stride) {}

  size_t count() const { return count_; }
  size_t stride() const { return stride_; }
  bool empty() const { return count_ == 0; }
  // Record i (i < count()), all stride() bytes of it.
  std::span<const uint8_t> operator[](size_t i) const { return {data_ + i * stride_, stride_}; }
  // All records as one span.
  std::span<const uint8_t> bytes() const { return {data_, count_ * stride_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t count_ = 0;
  size_t stride_ = 0;
};

// A sequential reader over one body (ByteReader's Get* advance and fail on
// short input) with the body-level reads every handler needs, and absolute
// reads at fixed body offsets that leave the cursor alone.
class BodyReader : public ByteReader {
 public:
  BodyReader() = default;
  explicit BodyReader(std::span<const uint8_t> payload) : ByteReader(payload), payload_(payload) {}
  explicit BodyReader(std::string_view payload) : BodyReader(AsBytes(payload)) {}

  std::span<const uint8_t> payload() const { return payload_; }
  size_t size() const { return payload_.size(); }

  [[nodiscard]] bool GetHeader(RBodyHeader& h) { return h.DecodeFrom(*this); }
  [[nodiscard]] bool GetHeader(RBodyHeaderEx& h) { return h.DecodeFrom(*this); }

  // An int32 count or length that must not be negative.
  [[nodiscard]] bool GetCount32(size_t& n);
  // count records of size bytes each. Fails (the reader failed, nothing
  // taken) when count x size exceeds what is left or overflows.
  [[nodiscard]] bool GetRecords(uint64_t count, size_t size, RecordSpan& out);
  // An int32 length (negative fails), then that many bytes.
  [[nodiscard]] bool GetSized32(std::span<const uint8_t>& out);

  // Reads at an absolute body offset; false when the field does not lie
  // wholly inside the payload. The cursor does not move.
  [[nodiscard]] bool U8At(size_t offset, uint8_t& v) const;
  [[nodiscard]] bool U16At(size_t offset, uint16_t& v) const;
  [[nodiscard]] bool I16At(size_t offset, int16_t& v) const;
  [[nodiscard]] bool U32At(size_t offset, uint32_t& v) const;
  [[nodiscard]] bool I32At(size_t offset, int32_t& v) const;
  [[nodiscard]] bool SpanAt(size_t offset, size_t n, std::span<const uint8_t>& out) const;

 private:
  std::span<const uint8_t> payload_;
};

// A record body taken apart. Only the structure is checked here: the header
// and extension are present and the records the header announces lie inside
// the payload. A handler then applies its own tests (Passes).
struct RecordBody {
  RBodyHeader header;
  std::span<const uint8_t> extension;  // X bytes
  RecordSpan records;                  // header.Count records of header.RecordSize

  // The common handler test: version at least min_version, record size at
  // least min_record_size, and at least one record.
  bool Passes(uint16_t min_version, uint16_t min_record_size) const {
    return header.Version >= min_version && header.RecordSize >= min_record_size && header.Count > 0;
  }
};

// Takes a record body apart; false for a short header, a short extension or
// records past the payload's end.
[[nodiscard]] bool ParseRecordBody(std::span<const uint8_t> payload, RecordBody& out);

// A text or block body taken apart (`RBodyHeaderEx`).
struct TextBody {
  RBodyHeaderEx header;
  std::span<const uint8_t> extension;  // Y bytes
  std::span<const uint8_t> data;       // header.Count x header.RecordSize bytes

  std::string_view text() const { return AsChars(data); }
};

// Takes a text or block body apart; false for a short header, a short
// extension or data past the payload's end.
[[nodiscard]] bool ParseTextBody(std::span<const uint8_t> payload, TextBody& out);

// The JSON body: an `RBodyHeaderEx` with an 8-byte extension (int32 subtype,
// int32 format) and the JSON text as count bytes of size 1.
inline constexpr size_t kJsonHeaderSize = RBodyHeaderEx::kSize + 4 + 4;  // 20
inline constexpr int32_t kJsonFormatText = 99;   // a reply that carries JSON text
inline constexpr int32_t kJsonFormatRequest = 1;  // the format a request sends

// The subtype of a JSON body (int32 at offset 12); false when the payload is
// too short to hold it.
[[nodiscard]] bool JsonSubtype(std::span<const uint8_t> payload, int32_t& subtype);

// The JSON acceptance rule: version at least min_version, a text length
// above 0, record size 1, format 99, the given subtype, and the text inside
// the payload. On success text holds the text with leading and trailing
// blanks (and control characters) trimmed.
[[nodiscard]] bool ReadJsonText(std::span<const uint8_t> payload, uint16_t min_version,
                                int32_t subtype, std::string_view& text);

// The text-block test: payload at least 12 bytes and at least min_length,
// the data inside the payload, version at least min_version, record size 1.
[[nodiscard]] bool ReadTextBlock(std::span<const uint8_t> payload, size_t min_length,
                                 uint16_t min_version, TextBody& out);

}  // namespace qa
