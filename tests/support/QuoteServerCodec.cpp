/*
 * Encodes and decodes the server's side of the quote framing: marker, command, int32 length,
 * payload and a byte sum. An envelope is a payload of its own that carries a zlib-compressed inner
 * payload with its command, length and sum; EncodeEnvelopePayload builds it from a spec that can
 * falsify single fields, and DecodeEnvelope checks them and names the first failure.
 * ServerFrameDecoder buffers a byte stream through Append and cuts frames from it through Next,
 * resynchronising on the marker after garbage.
 */
#include "tests/support/QuoteServerCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/Coding.h"

namespace qa::test {

// The cast matters where char is signed: byte 0xFF must add 255, not subtract 1. The sum wraps
// modulo 2^32.
uint32_t PayloadSum(std::string_view payload) {
  uint32_t sum = 0;
  for (char c : payload) sum += static_cast<uint8_t>(c);
  return sum;
}

// Writes the length as given, with no payload or sum behind it, so it may be negative or disagree
// with what follows.
std::string EncodeFrameHeader(uint8_t command, int32_t declared_length) {
  std::string out;
  ByteWriter w(out);
  w.PutU8(kQuoteMarker);
  w.PutU8(command);
  w.PutI32(declared_length);
  return out;
}

// The sum goes out as given; it covers the payload alone, not the marker, command or length.
std::string EncodeFrameWithSum(uint8_t command, std::string_view payload, uint32_t sum) {
  std::string out;
  out.reserve(payload.size() + kQuoteFrameOverhead);
  ByteWriter w(out);
  w.PutU8(kQuoteMarker);
  w.PutU8(command);
  w.PutI32(static_cast<int32_t>(payload.size()));
  w.PutBytes(payload.data(), payload.size());
  w.PutU32(sum);
  return out;
}

std::string EncodeFrame(uint8_t command, std::string_view payload) {
  return EncodeFrameWithSum(command, payload, PayloadSum(payload));
}

// Adding 1 gives a different value even when the sum wraps, so the frame's sum is wrong for every
// payload.
std::string EncodeBadSumFrame(uint8_t command, std::string_view payload) {
  return EncodeFrameWithSum(command, payload, PayloadSum(payload) + 1);
}

std::string MakeGarbage(size_t n, bool with_markers) {
  std::string out(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    // The filler runs 11, 48, 85 and so on, modulo 256. A byte that would equal the marker moves
    // up by one, so without with_markers the garbage holds no marker at all.
    uint8_t b = static_cast<uint8_t>(i * 37 + 11);
    out[i] = static_cast<char>(b == kQuoteMarker ? b + 1 : b);
  }
  if (with_markers) {
    // Blocks of six: marker, command, then a length whose top byte makes it
    // negative (0xFF) or far above any maximum (0x7F). A marker is placed only
    // where its whole length field lies inside the garbage, so what follows
    // the garbage never completes a plausible header.
    for (size_t i = 0; i + kQuoteFrameHeader <= n; i += kQuoteFrameHeader) {
      // Even blocks get the negative length and odd ones the huge one. With n = 14, blocks start
      // at 0 and 6, and the last two bytes stay filler.
      bool negative = (i / kQuoteFrameHeader) % 2 == 0;
      const char block[kQuoteFrameHeader] = {static_cast<char>(kQuoteMarker), 0x01, 0x00, 0x00, 0x00,
                                             static_cast<char>(negative ? 0xFF : 0x7F)};
      std::memcpy(out.data() + i, block, sizeof block);
    }
  }
  return out;
}

namespace {

std::string Deflate(std::string_view data, int level) {
  // compressBound gives the worst-case size, so the buffer can't be too small. compress2 then sets
  // size to the bytes really written, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                     reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), level);
  if (rc != Z_OK) return {};
  out.resize(size);
  return out;
}

}  // namespace

const char* EnvelopeFaultName(EnvelopeFault fault) {
  switch (fault) {
    case EnvelopeFault::kNone: return "none";
    case EnvelopeFault::kVersionZero: return "version zero";
    case EnvelopeFault::kCompressedLengthZero: return "compressed length zero";
    case EnvelopeFault::kRecordSizeZero: return "record size zero";
    case EnvelopeFault::kExtensionTooShort: return "extension too short";
    case EnvelopeFault::kInnerLengthZero: return "inner length zero";
    case EnvelopeFault::kInnerLengthNegative: return "inner length negative";
    case EnvelopeFault::kInnerLengthTooLong: return "inner length too long";
    case EnvelopeFault::kInnerSumMismatch: return "inner sum mismatch";
    case EnvelopeFault::kCorruptStream: return "corrupt stream";
    case EnvelopeFault::kTruncatedStream: return "truncated stream";
    case EnvelopeFault::kCompressedLengthPastPayload: return "compressed length past payload";
  }
  return "?";
}

// Starts from a default spec and changes one member per fault, so a decoder's answer can be traced
// to that single field.
EnvelopeSpec SpecForFault(EnvelopeFault fault) {
  EnvelopeSpec spec;
  switch (fault) {
    case EnvelopeFault::kNone: break;
    case EnvelopeFault::kVersionZero: spec.version = 0; break;
    case EnvelopeFault::kCompressedLengthZero: spec.compressed_length = 0; break;
    case EnvelopeFault::kRecordSizeZero: spec.record_size = 0; break;
    // The inner fields take 1 + 4 + 4 = 9 bytes; an extension of 8 loses the last byte of the sum.
    case EnvelopeFault::kExtensionTooShort: spec.extension_length = kEnvelopeInnerFields - 1; break;
    case EnvelopeFault::kInnerLengthZero: spec.inner_length = 0; break;
    case EnvelopeFault::kInnerLengthNegative: spec.inner_length = 0xFFFFFFFF; break;  // -1 as int32
    case EnvelopeFault::kInnerLengthTooLong: spec.inner_length = EnvelopeSpec::kRealPlusOne; break;
    case EnvelopeFault::kInnerSumMismatch: spec.inner_sum = EnvelopeSpec::kRealPlusOne; break;
    case EnvelopeFault::kCorruptStream: spec.corrupt_stream = true; break;
    case EnvelopeFault::kTruncatedStream: spec.truncate_stream = true; break;
    case EnvelopeFault::kCompressedLengthPastPayload: spec.compressed_length = EnvelopeSpec::kRealPlusOne; break;
  }
  return spec;
}

std::string EncodeEnvelopePayload(uint8_t inner_command, std::string_view inner_payload,
                                  const EnvelopeSpec& spec) {
  std::string stream = Deflate(inner_payload, spec.level);
  // Cutting comes before the compressed length is taken, so the header agrees with the bytes sent
  // and only the stream itself is incomplete.
  if (spec.truncate_stream) stream.resize(stream.size() / 2);
  // The second byte belongs to the zlib header, whose two bytes must form a multiple of 31.
  // Flipping its lowest bit changes that number by 1, so inflate rejects the stream at once.
  if (spec.corrupt_stream && stream.size() > 1) stream[1] = static_cast<char>(stream[1] ^ 0x01);

  // Replaces the two markers with the real value or one more: for a 100-byte stream, kReal gives
  // 100 and kRealPlusOne 101. Other values pass through unchanged.
  auto resolve = [](int64_t v, int64_t real) -> int64_t {
    return v == EnvelopeSpec::kRealPlusOne ? real + 1 : v == EnvelopeSpec::kReal ? real : v;
  };
  uint32_t c = static_cast<uint32_t>(resolve(spec.compressed_length, static_cast<int64_t>(stream.size())));
  int32_t r = static_cast<int32_t>(resolve(spec.inner_length, static_cast<int64_t>(inner_payload.size())));
  uint32_t sum = static_cast<uint32_t>(resolve(spec.inner_sum, PayloadSum(inner_payload)));

  std::string fields;
  ByteWriter fw(fields);
  fw.PutU8(inner_command);
  fw.PutI32(r);
  fw.PutU32(sum);
  fields.resize(spec.extension_length, '\0');  // cut below nine, zero-filled above

  std::string out;
  out.reserve(kEnvelopeHeader + fields.size() + stream.size());
  ByteWriter w(out);
  w.PutU16(spec.version);
  w.PutU16(spec.mode);
  w.PutU32(c);
  w.PutU16(spec.record_size);
  w.PutU16(spec.extension_length);
  w.PutBytes(fields.data(), fields.size());
  w.PutBytes(stream.data(), stream.size());
  return out;
}

// The outer sum is computed over the finished envelope, faults included, so the outer frame stays
// valid and the fault shows only when the envelope is decoded.
std::string EncodeEnvelopeFrame(uint8_t inner_command, std::string_view inner_payload,
                                const EnvelopeSpec& spec) {
  return EncodeFrame(kEnvelopeCommand, EncodeEnvelopePayload(inner_command, inner_payload, spec));
}

std::string EncodeEnvelopeFrame(uint8_t inner_command, std::string_view inner_payload,
                                EnvelopeFault fault) {
  return EncodeEnvelopeFrame(inner_command, inner_payload, SpecForFault(fault));
}

const char* EnvelopeStatusName(EnvelopeStatus status) {
  switch (status) {
    case EnvelopeStatus::kOk: return "ok";
    case EnvelopeStatus::kShortHeader: return "short header";
    case EnvelopeStatus::kBadVersion: return "bad version";
    case EnvelopeStatus::kBadExtensionLength: return "bad extension length";
    case EnvelopeStatus::kBadCompressedLength: return "bad compressed length";
    case EnvelopeStatus::kBadRecordSize: return "bad record size";
    case EnvelopeStatus::kBadInnerLength: return "bad inner length";
    case EnvelopeStatus::kInflateError: return "inflate error";
    case EnvelopeStatus::kShortData: return "short data";
    case EnvelopeStatus::kSumMismatch: return "sum mismatch";
  }
  return "?";
}

// Both outputs may already be written when a later check fails, so they mean something only with
// kOk.
EnvelopeStatus DecodeEnvelope(std::string_view envelope_payload, uint8_t& inner_command,
                              std::string& inner_payload, size_t max_payload) {
  ByteReader rd(envelope_payload);
  uint16_t version = 0, mode = 0, record_size = 0, ext_len = 0;
  uint32_t c = 0, sum = 0;
  int32_t r = 0;
  if (!rd.GetU16(version) || !rd.GetU16(mode) || !rd.GetU32(c) || !rd.GetU16(record_size) ||
      !rd.GetU16(ext_len)) {
    return EnvelopeStatus::kShortHeader;
  }
  if (version < 1) return EnvelopeStatus::kBadVersion;
  if (c < 1) return EnvelopeStatus::kBadCompressedLength;
  if (record_size < 1) return EnvelopeStatus::kBadRecordSize;
  // This must precede the Skip below, whose unsigned subtraction would otherwise wrap. A length of
  // 9 skips nothing; 12 skips 3 extra bytes.
  if (ext_len < kEnvelopeInnerFields) return EnvelopeStatus::kBadExtensionLength;
  if (!rd.GetU8(inner_command) || !rd.GetI32(r) || !rd.GetU32(sum) ||
      !rd.Skip(ext_len - kEnvelopeInnerFields)) {
    return EnvelopeStatus::kShortHeader;
  }
  // Checked before the buffer is allocated: a negative length would turn into a huge size, and
  // max_payload bounds the memory a header can ask for.
  if (r < 1 || static_cast<size_t>(r) > max_payload) return EnvelopeStatus::kBadInnerLength;
  std::span<const uint8_t> stream;
  if (!rd.GetSpan(c, stream)) return EnvelopeStatus::kBadCompressedLength;

  inner_payload.assign(static_cast<size_t>(r), '\0');
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return EnvelopeStatus::kInflateError;
  zs.next_in = const_cast<Bytef*>(stream.data());
  zs.avail_in = static_cast<uInt>(stream.size());
  zs.next_out = reinterpret_cast<Bytef*>(inner_payload.data());
  zs.avail_out = static_cast<uInt>(r);
  // The output space is exactly r bytes, so Z_BUF_ERROR can mean either that the stream holds more
  // or that its input ran out. It is therefore not treated as an error below; the count of bytes
  // produced tells the two apart.
  int rc = inflate(&zs, Z_FINISH);
  size_t produced = static_cast<size_t>(r) - zs.avail_out;
  inflateEnd(&zs);
  // Exactly R bytes must come out; a stream that holds more is cut at R, as
  // a reader that asks for R bytes would see it.
  if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR) {
    return EnvelopeStatus::kInflateError;
  }
  if (produced < static_cast<size_t>(r)) return EnvelopeStatus::kShortData;
  if (PayloadSum(inner_payload) != sum) return EnvelopeStatus::kSumMismatch;
  return EnvelopeStatus::kOk;
}

// Drops the consumed bytes only once they make up at least half of the buffer, which saves moving
// the rest on every call. With 100 bytes buffered, pos_ = 40 keeps them and pos_ = 50 erases them.
void ServerFrameDecoder::Append(std::string_view bytes) {
  if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  buffer_.append(bytes.data(), bytes.size());
}

// Gives one frame per call, so call it until it returns false after each Append. False means more
// bytes are needed; an incomplete frame stays buffered.
bool ServerFrameDecoder::Next(DecodedFrame& out) {
  for (;;) {
    size_t avail = buffer_.size() - pos_;
    if (avail == 0) return false;
    const char* head = buffer_.data() + pos_;
    const void* marker = std::memchr(head, kQuoteMarker, avail);
    // No frame can start in these bytes, so all are counted as skipped and dropped.
    if (marker == nullptr) {
      skipped_ += avail;
      buffer_.clear();
      pos_ = 0;
      return false;
    }
    size_t k = static_cast<size_t>(static_cast<const char*>(marker) - head);
    skipped_ += k;
    pos_ += k;
    avail -= k;
    // pos_ now rests on the marker, so the next call resumes here without counting the skipped
    // bytes twice.
    if (avail < kQuoteFrameHeader) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(buffer_.data() + pos_);
    int32_t len = DecodeInt32(p + 2);
    // Only the marker byte is skipped, because a real frame may begin within the bytes just read
    // as a header. Testing for a negative length first keeps the size arithmetic below valid.
    if (len < 0 || static_cast<size_t>(len) > max_payload_) {
      ++skipped_;
      ++pos_;
      continue;
    }
    size_t total = static_cast<size_t>(len) + kQuoteFrameOverhead;
    if (avail < total) return false;
    out.command = p[1];
    out.payload.assign(reinterpret_cast<const char*>(p + kQuoteFrameHeader), static_cast<size_t>(len));
    // With len = 3, the payload lies at bytes 6 to 8 and the sum at 9 to 12.
    out.stored_sum = DecodeFixed32(p + kQuoteFrameHeader + len);
    // A frame with a wrong sum is still consumed and returned; the caller has to look at sum_ok.
    out.sum_ok = PayloadSum(out.payload) == out.stored_sum;
    pos_ += total;
    if (pos_ == buffer_.size()) {
      buffer_.clear();
      pos_ = 0;
    }
    return true;
  }
}

}  // namespace qa::test
