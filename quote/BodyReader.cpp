/*
 * Encodes and decodes the two body headers and takes whole reply bodies apart with bounds checks.
 * ParseRecordBody and ParseTextBody run one cursor through header, extension and records, in that
 * order, since each length comes from the header read first. ReadJsonText and ReadTextBlock build
 * on ParseTextBody and add their own acceptance tests. The reads at absolute offsets all rest on
 * SpanAt and leave the cursor alone. Output arguments may be partly filled when a parse returns
 * false, so callers must test the result first.
 */
#include "quote/BodyReader.h"

#include <limits>

#include "platform/Text.h"

namespace qa {

void RBodyHeader::EncodeTo(std::string& out) const {
  ByteWriter w(out);
  w.PutU16(Version);
  w.PutU16(Mode);
  w.PutU16(Count);
  w.PutU16(RecordSize);
  w.PutU16(ExtensionLength);
}

bool RBodyHeader::DecodeFrom(ByteReader& in) {
  // The reads stop at the first that fails; fields before it already hold new values. Their order
  // must match EncodeTo.
  return in.GetU16(Version) && in.GetU16(Mode) && in.GetU16(Count) && in.GetU16(RecordSize) &&
         in.GetU16(ExtensionLength);
}

void RBodyHeaderEx::EncodeTo(std::string& out) const {
  ByteWriter w(out);
  w.PutU16(Version);
  w.PutU16(Mode);
  // Count takes four bytes here, not two, which puts the extension at offset 12 instead of 10.
  w.PutU32(Count);
  w.PutU16(RecordSize);
  w.PutU16(ExtensionLength);
}

bool RBodyHeaderEx::DecodeFrom(ByteReader& in) {
  return in.GetU16(Version) && in.GetU16(Mode) && in.GetU32(Count) && in.GetU16(RecordSize) &&
         in.GetU16(ExtensionLength);
}

// --- BodyReader ------------------------------------------------------------------

bool BodyReader::GetCount32(size_t& n) {
  int32_t v = 0;
  if (!GetI32(v)) return false;
  // Tested before the cast: -1 as a size_t would become the largest length there is.
  if (v < 0) {
    (void)Skip(std::numeric_limits<size_t>::max());  // fail the reader
    return false;
  }
  n = static_cast<size_t>(v);
  return true;
}

bool BodyReader::GetRecords(uint64_t count, size_t size, RecordSpan& out) {
  const uint64_t left = remaining();
  // count x size <= left, without forming a product that could overflow.
  const bool fits = size == 0 ? true : count <= left / size;
  // With 10 bytes left and size 4, 10 / 4 gives 2, so two records pass and three fail. Size 0
  // skips the division and accepts any count, taking no bytes.
  if (!ok() || !fits) {
    (void)Skip(std::numeric_limits<size_t>::max());
    return false;
  }
  std::span<const uint8_t> bytes;
  if (!GetSpan(static_cast<size_t>(count * size), bytes)) return false;
  out = RecordSpan(bytes.data(), static_cast<size_t>(count), size);
  return true;
}

bool BodyReader::GetSized32(std::span<const uint8_t>& out) {
  size_t n = 0;
  return GetCount32(n) && GetSpan(n, out);
}

bool BodyReader::SpanAt(size_t offset, size_t n, std::span<const uint8_t>& out) const {
  // Subtracting avoids offset + n, which could wrap round to a small number; the first test keeps
  // the subtraction from going below zero. An empty span exactly at the end is allowed.
  if (offset > payload_.size() || n > payload_.size() - offset) return false;
  out = payload_.subspan(offset, n);
  return true;
}

bool BodyReader::U8At(size_t offset, uint8_t& v) const {
  std::span<const uint8_t> s;
  if (!SpanAt(offset, 1, s)) return false;
  v = s[0];
  return true;
}

bool BodyReader::U16At(size_t offset, uint16_t& v) const {
  std::span<const uint8_t> s;
  if (!SpanAt(offset, 2, s)) return false;
  v = DecodeFixed16(s.data());
  return true;
}

bool BodyReader::I16At(size_t offset, int16_t& v) const {
  uint16_t u = 0;
  if (!U16At(offset, u)) return false;
  // Keeps the bit pattern: 0xFFFF becomes -1.
  v = static_cast<int16_t>(u);
  return true;
}

bool BodyReader::U32At(size_t offset, uint32_t& v) const {
  std::span<const uint8_t> s;
  if (!SpanAt(offset, 4, s)) return false;
  v = DecodeFixed32(s.data());
  return true;
}

bool BodyReader::I32At(size_t offset, int32_t& v) const {
  uint32_t u = 0;
  if (!U32At(offset, u)) return false;
  v = static_cast<int32_t>(u);
  return true;
}

// --- Whole bodies ------------------------------------------------------------------

bool ParseRecordBody(std::span<const uint8_t> payload, RecordBody& out) {
  BodyReader in(payload);
  return in.GetHeader(out.header) && in.GetSpan(out.header.ExtensionLength, out.extension) &&
         in.GetRecords(out.header.Count, out.header.RecordSize, out.records);
}

bool ParseTextBody(std::span<const uint8_t> payload, TextBody& out) {
  BodyReader in(payload);
  RecordSpan data;
  if (!in.GetHeader(out.header) || !in.GetSpan(out.header.ExtensionLength, out.extension) ||
      !in.GetRecords(out.header.Count, out.header.RecordSize, data)) {
    return false;
  }
  out.data = data.bytes();
  return true;
}

bool JsonSubtype(std::span<const uint8_t> payload, int32_t& subtype) {
  // Needs only 16 bytes of payload; neither the header's fields nor the extension length are
  // looked at.
  return BodyReader(payload).I32At(RBodyHeaderEx::kSize, subtype);
}

bool ReadJsonText(std::span<const uint8_t> payload, uint16_t min_version, int32_t subtype,
                  std::string_view& text) {
  TextBody body;
  if (!ParseTextBody(payload, body)) return false;
  if (body.header.Version < min_version || body.header.Count == 0 || body.header.RecordSize != 1) {
    return false;
  }
  // A reader over the extension alone, so one shorter than 8 bytes fails here instead of running
  // on into the text.
  BodyReader ext(body.extension);
  int32_t body_subtype = 0, format = 0;
  if (!ext.GetI32(body_subtype) || !ext.GetI32(format)) return false;
  if (format != kJsonFormatText || body_subtype != subtype) return false;
  // The text starts after the 8 extension bytes the rule reads; a longer
  // extension is skipped as the header says.
  text = Trim(body.text());
  return true;
}

bool ReadTextBlock(std::span<const uint8_t> payload, size_t min_length, uint16_t min_version,
                   TextBody& out) {
  if (payload.size() < RBodyHeaderEx::kSize || payload.size() < min_length) return false;
  if (!ParseTextBody(payload, out)) return false;
  // A count of 0 passes, unlike in ReadJsonText, so callers may get empty data.
  return out.header.Version >= min_version && out.header.RecordSize == 1;
}

}  // namespace qa
