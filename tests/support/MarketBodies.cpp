/*
 * Converts market data between structs and the byte bodies of the quote frames, in both
 * directions. The record encoders pack fixed-size records and hand them to EncodeRecordBody, which
 * adds a 10-byte header and an extension; their decoders split the body with DecodeRecordBody and
 * walk the records with ReadRecords. The stock list and the minute bars have headers of their own
 * with 32-bit counts. The functions keep no state, and a decoder that returns false may already
 * have filled part of its outputs.
 */
#include "tests/support/MarketBodies.h"

#include <algorithm>
#include <charconv>

#include "platform/Coding.h"
#include "platform/Text.h"

namespace qa::test {
namespace {

constexpr size_t kNameField = 8;

bool IsSignalKind(uint8_t kind) { return kind == 9 || kind == 12 || kind == 13; }

// Writes exactly eight bytes: the name in GBK, cut if too long and filled up with zeros. A Chinese
// character takes two bytes, so three of them leave two zeros, and a fifth one is dropped.
void PutName(ByteWriter& w, std::string_view utf8) {
  const std::string gbk = Utf8ToGbk(utf8);
  const std::string_view cut = CutGbk(gbk, kNameField);
  w.PutBytes(cut.data(), cut.size());
  w.PutZeros(kNameField - cut.size());
}

bool GetName(ByteReader& r, std::string& utf8) {
  std::span<const uint8_t> field;
  if (!r.GetSpan(kNameField, field)) return false;
  utf8 = GbkToUtf8(std::string_view(reinterpret_cast<const char*>(field.data()), FixedFieldLength(field)));
  return true;
}

// The size only reserves memory; put has to write exactly that many bytes, or the records no
// longer match the record size in the header.
template <class T, class Put>
std::string PackRecords(std::span<const T> items, size_t size, Put put) {
  std::string records;
  records.reserve(items.size() * size);
  ByteWriter w(records);
  for (const T& item : items) put(w, item);
  return records;
}

// Reads `count` records of at least `known` bytes with the body's stride.
template <class T, class Get>
bool ReadRecords(const BodyView& body, size_t known, std::vector<T>& out, Get get) {
  out.clear();
  // An empty body passes whatever its record size, because bodies without records are sent with
  // size 0.
  if (body.count == 0) return true;
  // Longer records are accepted and their unknown tail is skipped, as each record starts at i *
  // record_size: with a size of 50 and 40 known bytes, the second one is read from byte 50.
  if (body.record_size < known) return false;
  out.reserve(body.count);
  for (size_t i = 0; i < body.count; ++i) {
    ByteReader r(body.records.substr(i * body.record_size, body.record_size));
    T item{};
    if (!get(r, item)) return false;
    out.push_back(item);
  }
  return true;
}

// Eight 32-bit and two 64-bit fields make 48 bytes; GetDayBar reads the same order and must change
// with it.
void PutDayBar(ByteWriter& w, const QuoteBar& b) {
  w.PutI32(b.code);
  w.PutI32(b.date);
  w.PutI32(b.prev_close);
  w.PutI32(b.open);
  w.PutI32(b.close);  // the close comes before high and low in this record
  w.PutI32(b.high);
  w.PutI32(b.low);
  w.PutI32(0);  // carried value
  w.PutI64(b.volume);
  w.PutI64(b.amount);
}

bool GetDayBar(ByteReader& r, QuoteBar& b) {
  int32_t carried = 0;
  return r.GetI32(b.code) && r.GetI32(b.date) && r.GetI32(b.prev_close) && r.GetI32(b.open) &&
         r.GetI32(b.close) && r.GetI32(b.high) && r.GetI32(b.low) && r.GetI32(carried) &&
         r.GetI64(b.volume) && r.GetI64(b.amount);
}

// Takes 44 bytes, or 48 with the code in front. Unlike in the day record, the close follows high
// and low here.
void PutMinuteBar(ByteWriter& w, const QuoteBar& b, bool with_code) {
  if (with_code) w.PutI32(b.code);
  w.PutI32(b.date);
  w.PutI32(b.time);
  w.PutI32(b.prev_close);
  w.PutI32(b.open);
  w.PutI32(b.high);
  w.PutI32(b.low);
  w.PutI32(b.close);
  w.PutI64(b.volume);
  w.PutI64(b.amount);
}

bool GetMinuteBar(ByteReader& r, QuoteBar& b, bool with_code) {
  // The && chain reads the fields in wire order and stops at the first one that is cut off.
  // Without a code in the record, b.code is left alone for the caller to fill in.
  return (!with_code || r.GetI32(b.code)) && r.GetI32(b.date) && r.GetI32(b.time) && r.GetI32(b.prev_close) &&
         r.GetI32(b.open) && r.GetI32(b.high) && r.GetI32(b.low) && r.GetI32(b.close) && r.GetI64(b.volume) &&
         r.GetI64(b.amount);
}

void PutTick(ByteWriter& w, const QuoteTick& t) {
  w.PutI32(t.code);
  w.PutI32(t.date);
  w.PutI32(t.time);
  w.PutI32(t.price);
  w.PutI64(t.volume);
  w.PutI64(t.amount);
  w.PutI32(t.bid);
  w.PutI32(t.ask);
}

bool GetTick(ByteReader& r, QuoteTick& t) {
  return r.GetI32(t.code) && r.GetI32(t.date) && r.GetI32(t.time) && r.GetI32(t.price) && r.GetI64(t.volume) &&
         r.GetI64(t.amount) && r.GetI32(t.bid) && r.GetI32(t.ask);
}

void PutRealTime(ByteWriter& w, const QuoteSnapshot& s) {
  w.PutI32(s.code);
  PutName(w, s.name);
  for (int32_t v : {s.prev_close, s.open, s.high, s.low, s.last}) w.PutI32(v);
  for (const QuoteLevel& l : s.bid) {
    w.PutI32(l.price);
    w.PutI32(l.volume);
  }
  for (const QuoteLevel& l : s.ask) {
    w.PutI32(l.price);
    w.PutI32(l.volume);
  }
  for (int64_t v : {s.volume, s.amount, s.inner_volume, s.outer_volume, s.after_volume, s.after_amount}) {
    w.PutI64(v);
  }
}

bool GetRealTime(ByteReader& r, QuoteSnapshot& s) {
  if (!r.GetI32(s.code) || !GetName(r, s.name)) return false;
  for (int32_t* v : {&s.prev_close, &s.open, &s.high, &s.low, &s.last}) {
    if (!r.GetI32(*v)) return false;
  }
  for (QuoteLevel* side : {s.bid, s.ask}) {
    for (int i = 0; i < 5; ++i) {
      if (!r.GetI32(side[i].price) || !r.GetI32(side[i].volume)) return false;
    }
  }
  for (int64_t* v : {&s.volume, &s.amount, &s.inner_volume, &s.outer_volume, &s.after_volume, &s.after_amount}) {
    if (!r.GetI64(*v)) return false;
  }
  return true;
}

void PutSignal(ByteWriter& w, const SignalValue& v) {
  w.PutI32(v.date);
  w.PutU8(v.flag);
  // Three filler bytes put the value at offset 8 of a 12-byte record; GetSignal skips them.
  w.PutZeros(3);
  w.PutI32(v.value);
}

bool GetSignal(ByteReader& r, SignalValue& v) { return r.GetI32(v.date) && r.GetU8(v.flag) && r.Skip(3) && r.GetI32(v.value); }

// Caps a count to what the 16-bit header field can hold: 70000 becomes 65535. The encoders then
// pack only that many records, so that count and bytes agree.
uint16_t Count16(size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); }

}  // namespace

// ---- generic bodies ----------------------------------------------------------

std::string EncodeRecordBody(uint16_t version, uint16_t mode, uint16_t count, uint16_t record_size,
                             std::string_view extension, std::string_view records) {
  std::string out;
  out.reserve(kBodyHeaderSize + extension.size() + records.size());
  ByteWriter w(out);
  w.PutU16(version);
  w.PutU16(mode);
  w.PutU16(count);
  w.PutU16(record_size);
  w.PutU16(static_cast<uint16_t>(extension.size()));
  w.PutBytes(extension.data(), extension.size());
  // Records beyond count are cut off, but absent ones are not made up, so the caller must pass at
  // least count * record_size bytes. The size_t keeps the product from overflowing int, to which
  // two 16-bit factors would be promoted.
  w.PutBytes(records.data(), std::min(records.size(), size_t{count} * record_size));
  return out;
}

bool DecodeRecordBody(std::string_view payload, BodyView& out) {
  ByteReader r(payload);
  uint16_t x = 0;
  if (!r.GetU16(out.version) || !r.GetU16(out.mode) || !r.GetU16(out.count) || !r.GetU16(out.record_size) ||
      !r.GetU16(x)) {
    return false;
  }
  const size_t need = size_t{out.count} * out.record_size;
  // The five reads prove that the header is there, and the second test runs only if the extension
  // fits, so neither subtraction can wrap below zero. With 3 records of 40 bytes and an extension
  // of 1, the payload needs 10 + 1 + 120 = 131 bytes; more is allowed.
  if (payload.size() - kBodyHeaderSize < x || payload.size() - kBodyHeaderSize - x < need) return false;
  out.extension = payload.substr(kBodyHeaderSize, x);
  out.records = payload.substr(kBodyHeaderSize + x, need);
  return true;
}

// The text form has a 12-byte header with a 32-bit length, followed by a 4-byte extension that
// holds 1. The text goes out as it is, so "abc" makes 12 + 4 + 3 = 19 bytes, and any GBK
// conversion is up to the caller.
std::string EncodeTextBody(uint16_t version, uint16_t mode, std::string_view text) {
  std::string out;
  out.reserve(kBodyHeaderExSize + 4 + text.size());
  ByteWriter w(out);
  w.PutU16(version);
  w.PutU16(mode);
  w.PutU32(static_cast<uint32_t>(text.size()));
  w.PutU16(1);
  w.PutU16(4);
  w.PutI32(1);
  w.PutBytes(text.data(), text.size());
  return out;
}

bool DecodeTextBody(std::string_view payload, TextBody& out) {
  ByteReader r(payload);
  uint32_t n = 0;
  uint16_t record_size = 0, y = 0;
  if (!r.GetU16(out.version) || !r.GetU16(out.mode) || !r.GetU32(n) || !r.GetU16(record_size) || !r.GetU16(y)) {
    return false;
  }
  if (payload.size() - kBodyHeaderExSize < y || payload.size() - kBodyHeaderExSize - y < n) return false;
  out.extension = payload.substr(kBodyHeaderExSize, y);
  out.text = payload.substr(kBodyHeaderExSize + y, n);
  return true;
}

// Splits at commas; an item in quotes may contain commas, and a doubled quote inside it stands for
// one quote. The text a,"b,""c""", gives three items: a, then b,"c" and then an empty one. Empty
// text gives no items, while a single comma gives two empty ones. The search can go byte by byte,
// as neither a comma nor a quote is ever the second byte of a GBK character.
std::vector<std::string> SplitDelimited(std::string_view text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t i = 0;
  for (;;) {
    std::string item;
    if (i < text.size() && text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < text.size() && text[i] != ',') item += text[i++];  // text after the closing quote
    } else {
      const size_t end = std::min(text.find(',', i), text.size());
      item.assign(text.substr(i, end - i));
      i = end;
    }
    items.push_back(std::move(item));
    if (i >= text.size()) break;
    ++i;  // the comma
    if (i == text.size()) {
      items.emplace_back();
      break;
    }
  }
  return items;
}

// Accepts one whole decimal number with blanks around it and an optional plus sign, which
// from_chars itself does not skip: " +12 " gives 12. Empty text, trailing characters as in 12a,
// and values beyond 32 bits give def.
int32_t ParseInt(std::string_view text, int32_t def) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int32_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? v : def;
}

// ---- frame 130 -----------------------------------------------------------------

std::string EncodeStockListBody(std::span<const TSampleStock> stocks) {
  std::string out;
  out.reserve(4 + stocks.size() * kStockListEntrySize);
  ByteWriter w(out);
  // There is no common header here but a 32-bit count, then 12 bytes for each stock, so the list
  // isn't limited to 65535 entries.
  w.PutI32(static_cast<int32_t>(stocks.size()));
  for (const TSampleStock& s : stocks) {
    w.PutI32(s.code);
    PutName(w, s.name);
  }
  return out;
}

bool DecodeStockListBody(std::string_view payload, std::vector<TSampleStock>& out) {
  ByteReader r(payload);
  int32_t n = 0;
  // Dividing the remaining bytes avoids an overflow in n * size, and it happens before assign so
  // that a false count can't cause a huge allocation. Three stocks need 36 bytes behind the count.
  if (!r.GetI32(n) || n < 0 || r.remaining() / kStockListEntrySize < static_cast<size_t>(n)) return false;
  out.assign(static_cast<size_t>(n), TSampleStock{});
  for (TSampleStock& s : out) {
    if (!r.GetI32(s.code) || !GetName(r, s.name)) return false;
  }
  return true;
}

// ---- frames 18 and 206 ----------------------------------------------------------

std::string EncodeRealTimeBody(uint16_t mode, int32_t date, int32_t time, std::span<const QuoteSnapshot> records) {
  std::string ext;
  ByteWriter e(ext);
  e.PutI32(date);
  e.PutI32(time);
  const uint16_t count = Count16(records.size());
  const std::string packed =
      PackRecords(records.first(count), kRealTimeWireSize, [](ByteWriter& w, const QuoteSnapshot& s) { PutRealTime(w, s); });
  return EncodeRecordBody(kRealTimeBodyVersion, mode, count, kRealTimeWireSize, ext, packed);
}

bool DecodeRealTimeBody(std::string_view payload, uint16_t& mode, int32_t& date, int32_t& time,
                        std::vector<QuoteSnapshot>& out) {
  BodyView body;
  if (!DecodeRecordBody(payload, body)) return false;
  ByteReader e(body.extension);
  if (!e.GetI32(date) || !e.GetI32(time)) return false;
  mode = body.mode;
  return ReadRecords(body, kRealTimeWireSize, out, [](ByteReader& r, QuoteSnapshot& s) { return GetRealTime(r, s); });
}

// ---- frames 19 and 21 ------------------------------------------------------------

std::string EncodeTickBody(uint16_t mode, uint8_t tick_kind, std::span<const QuoteTick> ticks) {
  const uint16_t count = Count16(ticks.size());
  const std::string packed =
      PackRecords(ticks.first(count), kTickWireSize, [](ByteWriter& w, const QuoteTick& t) { PutTick(w, t); });
  const char ext = static_cast<char>(tick_kind);
  return EncodeRecordBody(kTickBodyVersion, mode, count, kTickWireSize, std::string_view(&ext, 1), packed);
}

bool DecodeTickBody(std::string_view payload, uint8_t& tick_kind, std::vector<QuoteTick>& out) {
  BodyView body;
  if (!DecodeRecordBody(payload, body) || body.extension.empty()) return false;
  tick_kind = static_cast<uint8_t>(body.extension[0]);
  return ReadRecords(body, kTickWireSize, out, [](ByteReader& r, QuoteTick& t) { return GetTick(r, t); });
}

// ---- frame 207 ---------------------------------------------------------------------

std::string EncodePastTickBody(uint16_t mode, int32_t code, int32_t date, int32_t last,
                               std::span<const QuoteTick> ticks) {
  // Code and date appear once in the extension and not in the 25-byte records, so the ticks passed
  // in have to belong to that code and day; their own code and date are ignored.
  const uint16_t count = Count16(ticks.size());
  const std::string packed = PackRecords(ticks.first(count), kPastTickWireSize, [](ByteWriter& w, const QuoteTick& t) {
    w.PutI32(t.time);
    w.PutI32(t.price);
    int64_t volume = std::max<int64_t>(t.volume, 0);
    uint8_t scale = 0;
    // The volume field has 32 bits, so a larger volume is divided by ten, at most five times, and
    // the scale byte tells how often: 12345678901 goes out as 1234567890 with scale 1 and loses
    // its last digit. What is still too large after that is capped.
    while (volume > static_cast<int64_t>(UINT32_MAX) && scale < 5) {
      volume /= 10;
      ++scale;
    }
    w.PutU32(static_cast<uint32_t>(std::min<int64_t>(volume, UINT32_MAX)));
    const float amount = static_cast<float>(t.amount);
    w.PutBytes(&amount, 4);
    w.PutI32(t.bid);
    w.PutI32(t.ask);
    w.PutU8(scale);
  });
  std::string ext;
  ByteWriter e(ext);
  e.PutI32(code);
  e.PutI32(date);
  e.PutI32(last);
  return EncodeRecordBody(kTickBodyVersion, mode, count, kPastTickWireSize, ext, packed);
}

bool DecodePastTickRequest(std::string_view payload, PastTickRequest& out) {
  BodyView body;
  // Three 32-bit fields and one 16-bit field take 14 bytes; a longer extension is accepted and its
  // rest ignored.
  if (!DecodeRecordBody(payload, body) || body.extension.size() < 14) return false;
  ByteReader r(body.extension);
  return r.GetI32(out.code) && r.GetI32(out.first) && r.GetI32(out.last) && r.GetU16(out.days);
}

// ---- frames 81 and 80 --------------------------------------------------------------

std::string EncodeHistoryBody(uint16_t mode, uint8_t kind, std::span<const QuoteBar> bars) {
  const char ext = static_cast<char>(kind);
  // Only kind 1 carries bars; for any other kind the bars passed in are dropped and an empty body
  // names the kind.
  if (kind != 1) return EncodeRecordBody(kHistoryBodyVersion, mode, 0, 0, std::string_view(&ext, 1), {});
  const uint16_t count = Count16(bars.size());
  const std::string packed =
      PackRecords(bars.first(count), kDayBarWireSize, [](ByteWriter& w, const QuoteBar& b) { PutDayBar(w, b); });
  return EncodeRecordBody(kHistoryBodyVersion, mode, count, kDayBarWireSize, std::string_view(&ext, 1), packed);
}

bool DecodeHistoryBody(std::string_view payload, uint16_t& mode, uint8_t& kind, std::vector<QuoteBar>& out) {
  BodyView body;
  if (!DecodeRecordBody(payload, body) || body.extension.empty()) return false;
  mode = body.mode;
  kind = static_cast<uint8_t>(body.extension[0]);
  if (kind != 1) {
    out.clear();
    return body.count == 0;
  }
  return ReadRecords(body, kDayBarWireSize, out, [](ByteReader& r, QuoteBar& b) { return GetDayBar(r, b); });
}

// ---- frame 180 ------------------------------------------------------------------------

std::string EncodeSignalBody(uint16_t mode, uint8_t kind, int32_t code, std::span<const SignalValue> values) {
  std::string ext;
  ByteWriter e(ext);
  // Kind and code form a 5-byte extension, while the margin body below sends the kind alone
  // because each of its records is a code.
  e.PutU8(kind);
  e.PutI32(code);
  const uint16_t count = Count16(values.size());
  const std::string packed =
      PackRecords(values.first(count), kSignalWireSize, [](ByteWriter& w, const SignalValue& v) { PutSignal(w, v); });
  return EncodeRecordBody(kSignalBodyVersion, mode, count, kSignalWireSize, ext, packed);
}

std::string EncodeMarginBody(uint16_t mode, std::span<const int32_t> codes) {
  const char ext = static_cast<char>(kMarginKind);
  const uint16_t count = Count16(codes.size());
  const std::string packed =
      PackRecords(codes.first(count), kMarginCodeWireSize, [](ByteWriter& w, int32_t c) { w.PutI32(c); });
  return EncodeRecordBody(kSignalBodyVersion, mode, count, kMarginCodeWireSize, std::string_view(&ext, 1), packed);
}

std::string EncodeEmptySignalBody(uint16_t mode, uint8_t kind) {
  const char ext = static_cast<char>(kind);
  return EncodeRecordBody(kSignalBodyVersion, mode, 0, 0, std::string_view(&ext, 1), {});
}

bool DecodeSignalBody(std::string_view payload, SignalBody& out) {
  BodyView body;
  if (!DecodeRecordBody(payload, body) || body.extension.empty()) return false;
  out = SignalBody{};
  out.mode = body.mode;
  out.kind = static_cast<uint8_t>(body.extension[0]);
  if (IsSignalKind(out.kind)) {
    ByteReader e(body.extension.substr(1));
    // The signal kinds must bring their code even when there are no records.
    if (!e.GetI32(out.code)) return false;
    return ReadRecords(body, kSignalWireSize, out.values, [](ByteReader& r, SignalValue& v) { return GetSignal(r, v); });
  }
  if (out.kind == kMarginKind) {
    return ReadRecords(body, kMarginCodeWireSize, out.codes, [](ByteReader& r, int32_t& c) { return r.GetI32(c); });
  }
  return body.count == 0;
}

// ---- frame 136 ------------------------------------------------------------------------

std::string EncodeMinuteBody(int32_t minutes, int32_t form, bool with_codes, int32_t code,
                             std::span<const QuoteBar> bars) {
  const size_t size = with_codes ? kCodedMinuteBarWireSize : kMinuteBarWireSize;
  std::string out;
  out.reserve(kMinuteReplyHeader + bars.size() * size);
  ByteWriter w(out);
  w.PutI32(minutes);
  w.PutI32(static_cast<int32_t>(bars.size()));
  w.PutI32(kMinuteBodyVersion);
  w.PutI32(form);
  // A code of 0 tells the decoder that each bar brings its own, so a body without codes needs a
  // positive code here.
  w.PutI32(with_codes ? 0 : code);
  for (const QuoteBar& b : bars) PutMinuteBar(w, b, with_codes);
  return out;
}

bool DecodeMinuteBody(std::string_view payload, MinuteBody& out) {
  ByteReader r(payload);
  int32_t n = 0;
  out = MinuteBody{};
  if (!r.GetI32(out.minutes) || !r.GetI32(n) || !r.GetI32(out.version) || !r.GetI32(out.form) ||
      !r.GetI32(out.code) || n < 0) {
    return false;
  }
  const bool with_codes = out.code <= 0;
  const size_t size = with_codes ? kCodedMinuteBarWireSize : kMinuteBarWireSize;
  // Three bars take 132 bytes without codes and 144 with them. The check also comes before the
  // resize, so a false count can't allocate memory.
  if (r.remaining() != size * static_cast<size_t>(n)) return false;  // the length must match the form exactly
  out.bars.resize(static_cast<size_t>(n));
  for (QuoteBar& b : out.bars) {
    if (!GetMinuteBar(r, b, with_codes)) return false;
    if (!with_codes) b.code = out.code;
  }
  return true;
}

// ---- requests --------------------------------------------------------------------------

std::string EncodeSignalRequest(const SignalRequest& q) {
  std::string ext;
  ByteWriter e(ext);
  e.PutU8(q.kind);
  e.PutI32(q.code);
  e.PutI32(q.first);
  e.PutI32(q.second);
  // The cast keeps the bit pattern: -1 goes out as 0xFFFF, and GetI16 reads it back as -1.
  e.PutU16(static_cast<uint16_t>(q.third));
  return EncodeRecordBody(q.version, q.mode, 0, 0, ext, {});
}

bool DecodeSignalRequest(std::string_view payload, SignalRequest& out) {
  BodyView body;
  if (!DecodeRecordBody(payload, body)) return false;
  out.version = body.version;
  out.mode = body.mode;
  ByteReader e(body.extension);
  return e.GetU8(out.kind) && e.GetI32(out.code) && e.GetI32(out.first) && e.GetI32(out.second) &&
         e.GetI16(out.third);
}

std::string EncodeMinuteRequest(const MinuteRequest& q) {
  std::string out;
  ByteWriter w(out);
  // The order differs from the reply, which puts count, version and form before the code.
  for (int32_t v : {q.minutes, q.code, q.first, q.second, q.version, q.form}) w.PutI32(v);
  return out;
}

bool DecodeMinuteRequest(std::string_view payload, MinuteRequest& out) {
  ByteReader r(payload);
  // The size is tested first, so a payload that is too short leaves the output untouched.
  return payload.size() >= kMinuteRequestSize && r.GetI32(out.minutes) && r.GetI32(out.code) &&
         r.GetI32(out.first) && r.GetI32(out.second) && r.GetI32(out.version) && r.GetI32(out.form);
}

}  // namespace qa::test
