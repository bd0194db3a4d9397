// The quote test server's own frame codec: builders for good and deliberately
// broken frames and compressed envelopes, and a decoder for the frames a
// client sends. Written apart from the client's codec on purpose, so that a
// shared misreading of the wire format shows up as a disagreement with the
// golden fixtures (tests/support/QuoteGolden.h) instead of passing silently.
//
// Wire format: marker 0x77, command byte, int32 LE payload length L, payload,
// uint32 LE byte sum of the payload. Command 0xFE is a zlib-compressed
// envelope whose payload is a body header (u16 version, u16 mode, u32
// compressed length C, u16 record size, u16 extension length E), an extension
// whose first nine bytes are the inner command, the inner payload length R
// (int32) and the inner byte sum (u32), then C bytes of zlib stream.
//
// Everything here is plain functions and one value-type decoder; no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qa::test {

inline constexpr uint8_t kQuoteMarker = 0x77;
inline constexpr uint8_t kEnvelopeCommand = 0xFE;
inline constexpr size_t kQuoteFrameHeader = 1 + 1 + 4;                // marker, command, length
inline constexpr size_t kQuoteFrameOverhead = kQuoteFrameHeader + 4;  // ... and the sum
inline constexpr size_t kEnvelopeHeader = 2 + 2 + 4 + 2 + 2;  // version, mode, C, record size, E
inline constexpr size_t kEnvelopeInnerFields = 1 + 4 + 4;     // inner command, R, inner sum
// Frames announcing a longer payload are garbage to the server's decoder.
inline constexpr size_t kDefaultMaxPayload = size_t{64} << 20;

// Sum of the bytes, each unsigned, in 32-bit arithmetic with wrap-around.
uint32_t PayloadSum(std::string_view payload);

// A well-formed frame.
std::string EncodeFrame(uint8_t command, std::string_view payload);
// A frame with the given stored sum (a wrong one for bad-sum tests).
std::string EncodeFrameWithSum(uint8_t command, std::string_view payload, uint32_t sum);
// A frame whose stored sum is one above the right one.
std::string EncodeBadSumFrame(uint8_t command, std::string_view payload);
// Marker, command and a length field of any value (negative, oversized):
// the caller appends whatever bytes should follow.
std::string EncodeFrameHeader(uint8_t command, int32_t declared_length);
// `n` bytes of filler that never hold 0x77, so a parser resynchronising on
// the marker skips all of it. With markers, it is made of six-byte blocks of
// marker, command and a length that is negative or far above any maximum
// (alternately), which a parser must reject one byte at a time.
std::string MakeGarbage(size_t n, bool with_markers = false);

// How a compressed envelope is built. The defaults give a valid envelope;
// every field can be forced to break one rule a receiver must check.
struct EnvelopeSpec {
  // For the length and sum fields: kReal writes the true value, kRealPlusOne
  // the true value plus one; any other value is written as is (cut to the
  // field's width, so 0xFFFFFFFF is an inner length of -1).
  static constexpr int64_t kReal = -1;
  static constexpr int64_t kRealPlusOne = -2;

  uint16_t version = 1;
  uint16_t mode = 0;
  int64_t compressed_length = kReal;
  uint16_t record_size = 1;
  uint16_t extension_length = kEnvelopeInnerFields;  // > 9: zero bytes follow; < 9: fields cut
  int64_t inner_length = kReal;
  int64_t inner_sum = kReal;
  int level = 6;                   // zlib compression level
  bool truncate_stream = false;    // keep only the first half of the stream
  bool corrupt_stream = false;     // damage the stream's header, so inflating fails
};

// The ways an envelope can be broken, one rule each; kNone is a valid envelope.
enum class EnvelopeFault {
  kNone,
  kVersionZero,            // body version 0 (must be >= 1)
  kCompressedLengthZero,   // C = 0 (must be >= 1)
  kRecordSizeZero,         // record size 0 (must be >= 1)
  kExtensionTooShort,      // E = 8 (must be >= 9)
  kInnerLengthZero,        // R = 0 (must be >= 1)
  kInnerLengthNegative,    // R = -1
  kInnerLengthTooLong,     // R one above what the stream inflates to
  kInnerSumMismatch,       // inner sum one too high
  kCorruptStream,          // zlib header damaged
  kTruncatedStream,        // stream cut in half (C matches the cut stream)
  kCompressedLengthPastPayload,  // C one above the bytes present
};
inline constexpr EnvelopeFault kAllEnvelopeFaults[] = {
    EnvelopeFault::kVersionZero,          EnvelopeFault::kCompressedLengthZero,
    EnvelopeFault::kRecordSizeZero,       EnvelopeFault::kExtensionTooShort,
    EnvelopeFault::kInnerLengthZero,      EnvelopeFault::kInnerLengthNegative,
    EnvelopeFault::kInnerLengthTooLong,   EnvelopeFault::kInnerSumMismatch,
    EnvelopeFault::kCorruptStream,        EnvelopeFault::kTruncatedStream,
    EnvelopeFault::kCompressedLengthPastPayload,
};
const char* EnvelopeFaultName(EnvelopeFault fault);
EnvelopeSpec SpecForFault(EnvelopeFault fault);

// Payload of an envelope carrying (inner_command, inner_payload).
std::string EncodeEnvelopePayload(uint8_t inner_command, std::string_view inner_payload,
                                  const EnvelopeSpec& spec = {});
// A whole 0xFE frame (with a correct outer sum) carrying the inner frame.
std::string EncodeEnvelopeFrame(uint8_t inner_command, std::string_view inner_payload,
                                const EnvelopeSpec& spec = {});
std::string EncodeEnvelopeFrame(uint8_t inner_command, std::string_view inner_payload,
                                EnvelopeFault fault);

// Result of unpacking an envelope payload.
enum class EnvelopeStatus {
  kOk,
  kShortHeader,        // fewer than 12 + E bytes
  kBadVersion,
  kBadExtensionLength,  // E < 9
  kBadCompressedLength,  // C = 0, or C past the end of the payload
  kBadRecordSize,
  kBadInnerLength,     // R < 1 or above the decoder's maximum
  kInflateError,       // zlib refused the stream
  kShortData,          // the stream inflated to fewer than R bytes
  kSumMismatch,
};
const char* EnvelopeStatusName(EnvelopeStatus status);

// Checks the envelope's fields and inflates it. On kOk, inner_command and
// inner_payload hold the carried frame; otherwise they are unspecified.
[[nodiscard]] EnvelopeStatus DecodeEnvelope(std::string_view envelope_payload, uint8_t& inner_command,
                                            std::string& inner_payload,
                                            size_t max_payload = kDefaultMaxPayload);

// One frame taken off the stream.
struct DecodedFrame {
  uint8_t command = 0;
  std::string payload;
  uint32_t stored_sum = 0;
  bool sum_ok = false;
};

// Incremental decoder for the byte stream a client sends. Bytes before a
// marker, and a marker whose length field is negative or above max_payload,
// are skipped one byte at a time and counted. A complete frame with a wrong
// sum is still returned (sum_ok false) and consumed whole: the server is a
// test peer, and a test wants to see each such frame of the client once, not
// a rescan of its payload. Not thread-safe; one per connection.
class ServerFrameDecoder {
 public:
  explicit ServerFrameDecoder(size_t max_payload = kDefaultMaxPayload) : max_payload_(max_payload) {}

  void Append(std::string_view bytes);
  // Takes the next complete frame; false when more bytes are needed.
  [[nodiscard]] bool Next(DecodedFrame& out);

  size_t buffered() const { return buffer_.size() - pos_; }
  // Bytes dropped while looking for a frame start.
  uint64_t skipped() const { return skipped_; }

 private:
  std::string buffer_;
  size_t pos_ = 0;  // consumed prefix of buffer_, compacted lazily
  uint64_t skipped_ = 0;
  size_t max_payload_;
};

}  // namespace qa::test
