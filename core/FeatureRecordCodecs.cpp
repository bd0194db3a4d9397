// Codecs of the feature-file records declared in core/RecordTypes.h: each
// record is read and written field by field in its stored order.
#include <cstring>

#include "core/RecordTypes.h"
#include "platform/Coding.h"

namespace qa {

// Reads 24 bytes: two 32-bit fields, then two 64-bit ones.
bool RDataRecords_JHJJ::DecodeFrom(ByteReader& r) {
  // Checking the full length first is what allows the results of the reads below to be ignored. A
  // short input fails here with every member unchanged, so kSize must cover all fields read.
  if (r.remaining() < kSize) return r.Skip(kSize);
  int32_t c = 0, d = 0;
  int64_t open = 0, close = 0;
  (void)r.GetI32(c);
  (void)r.GetI32(d);
  (void)r.GetI64(open);
  (void)r.GetI64(close);
  code = c;
  date = d;
  open_volume = open;
  close_volume = close;
  return true;
}
// The order must mirror DecodeFrom, since nothing in the bytes names a field.
void RDataRecords_JHJJ::EncodeTo(ByteWriter& w) const {
  w.PutI32(code);
  w.PutI32(date);
  w.PutI64(open_volume);
  w.PutI64(close_volume);
}

bool RDataRecords_KXBZ::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  // The byte arrays go straight into the members. After the length check they cannot be left half
  // filled by a short input.
  int32_t d = 0, c = 0;
  (void)r.GetI32(d);
  (void)r.GetU8(kind);
  (void)r.GetBytes(short_text, sizeof short_text);
  (void)r.GetI32(c);
  (void)r.GetBytes(title, sizeof title);
  (void)r.GetBytes(description, sizeof description);
  (void)r.GetBytes(reserved, sizeof reserved);
  date = d;
  color = c;
  return true;
}
void RDataRecords_KXBZ::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutU8(kind);
  w.PutBytes(short_text, sizeof short_text);
  w.PutI32(color);
  // Text fields are written at full array size, with no terminator searched for or added, so every
  // record has the same length.
  w.PutBytes(title, sizeof title);
  w.PutBytes(description, sizeof description);
  // The reserved bytes are carried through, so decoding and encoding again keeps them.
  w.PutBytes(reserved, sizeof reserved);
}

// The stored form is 17 bytes without padding: the 16-bit value follows directly after the
// one-byte type. Copying a normally aligned struct would shift the fields.
bool RDataRecords_DYWQ_ZB_C::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  uint8_t type = 0, period_code = 0, day_count = 0;
  uint16_t value = 0;
  int32_t c = 0, d = 0, t = 0;
  (void)r.GetU8(type);
  (void)r.GetU16(value);
  (void)r.GetI32(c);
  (void)r.GetU8(period_code);
  (void)r.GetU8(day_count);
  (void)r.GetI32(d);
  (void)r.GetI32(t);
  signal_type = type;
  signal_value = value;
  code = c;
  period = period_code;
  days = day_count;
  date = d;
  time = t;
  return true;
}
void RDataRecords_DYWQ_ZB_C::EncodeTo(ByteWriter& w) const {
  w.PutU8(signal_type);
  w.PutU16(signal_value);
  w.PutI32(code);
  w.PutU8(period);
  w.PutU8(days);
  w.PutI32(date);
  w.PutI32(time);
}

// The 16-bit number starts at offset 1, right after the kind byte; `data` is passed on
// uninterpreted.
bool RDataRecords_DYWQ_XX::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  uint16_t n = 0;
  (void)r.GetU8(kind);
  (void)r.GetU16(n);
  number = n;
  (void)r.GetBytes(data, sizeof data);
  return true;
}
void RDataRecords_DYWQ_XX::EncodeTo(ByteWriter& w) const {
  w.PutU8(kind);
  w.PutU16(number);
  w.PutBytes(data, sizeof data);
}

// 22 bytes: the date, the total and eight signed 16-bit counts.
bool RDataRecords_DYWQ_GDDRQ::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  int32_t d = 0;
  uint16_t t = 0;
  (void)r.GetI32(d);
  (void)r.GetU16(t);
  date = d;
  total = t;
  for (int i = 0; i < 8; ++i) {
    int16_t c = 0;
    (void)r.GetI16(c);
    counts[i] = c;
  }
  return true;
}
void RDataRecords_DYWQ_GDDRQ::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutU16(total);
  // The cast keeps the bit pattern: a count of -1 is written as 65535 and GetI16 reads it back as
  // -1.
  for (int i = 0; i < 8; ++i) w.PutU16(static_cast<uint16_t>(counts[i]));
}

// 10 bytes: a 32-bit date and three unsigned 16-bit numbers.
bool RDataRecords_ZXRQ::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  int32_t d = 0;
  uint16_t t = 0, a = 0, b = 0;
  (void)r.GetI32(d);
  (void)r.GetU16(t);
  (void)r.GetU16(a);
  (void)r.GetU16(b);
  date = d;
  total = t;
  first = a;
  second = b;
  return true;
}
void RDataRecords_ZXRQ::EncodeTo(ByteWriter& w) const {
  w.PutI32(date);
  w.PutU16(total);
  w.PutU16(first);
  w.PutU16(second);
}

// The value comes before the fixed-size text; changing the size of `text` changes the record
// length and makes stored files unreadable.
bool RDataRecords_DYWQ_ZQTS::DecodeFrom(ByteReader& r) {
  if (r.remaining() < kSize) return r.Skip(kSize);
  int32_t v = 0;
  (void)r.GetI32(v);
  (void)r.GetBytes(text, sizeof text);
  value = v;
  return true;
}
void RDataRecords_DYWQ_ZQTS::EncodeTo(ByteWriter& w) const {
  w.PutI32(value);
  w.PutBytes(text, sizeof text);
}

}  // namespace qa
