/*
 * Turns list requests into byte strings and takes the replies apart. A Request writes its
 * arguments in wire order and hands them to SendRequest; when the answer arrives, Deliver reads
 * Body(), checks version, count and sizes, and copies the records out. The result goes to a cache
 * of DataManager(), to the stocks themselves or to a callback. Where a window message follows, it
 * is posted after the data is stored, so the window can refill from it. A reply that fails its
 * checks is dropped without a store or a message, except in TStockProtocol_CLGPC, which posts
 * either way.
 */
#include "quote/ListProtocols.h"

#include <algorithm>
#include <cstring>

#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"

namespace qa {
namespace {

// Field readers that give 0 for a field beyond the payload.
uint8_t U8(const BodyReader& r, size_t offset) {
  // A missing field and a field holding 0 look the same to the caller. Handlers that must tell
  // them apart, such as the KPL_LB one, call the reader's own functions and test the result.
  uint8_t v = 0;
  return r.U8At(offset, v) ? v : 0;
}
uint16_t U16(const BodyReader& r, size_t offset) {
  uint16_t v = 0;
  return r.U16At(offset, v) ? v : 0;
}
int32_t I32(const BodyReader& r, size_t offset) {
  int32_t v = 0;
  return r.I32At(offset, v) ? v : 0;
}

// A record body (RBodyHeader) whose version and record size pass; a count of
// 0 passes whatever its record size.
bool ParseWith(std::span<const uint8_t> payload, uint16_t min_version, uint16_t min_record_size, RecordBody& body) {
  // The size floor protects TakeRecords and Codes, which read a fixed number of bytes from each
  // record. Longer records pass and their extra bytes are ignored. Callers that only want codes
  // ask for 4.
  if (!ParseRecordBody(payload, body)) return false;
  if (body.header.Version < min_version) return false;
  return body.header.Count == 0 || body.header.RecordSize >= min_record_size;
}

// The first int32 of every record.
std::vector<int32_t> Codes(const RecordSpan& records) {
  // Needs records of at least 4 bytes; nothing is checked here, so the handlers test the record
  // size first.
  std::vector<int32_t> out(records.count());
  for (size_t i = 0; i < records.count(); ++i) out[i] = DecodeInt32(records[i].data());
  return out;
}

// n int32 codes at offset; empty when they do not lie in the payload.
std::vector<int32_t> CodesAt(const BodyReader& r, size_t offset, size_t n) {
  std::span<const uint8_t> bytes;
  // Dividing first keeps n * 4 from overflowing and stops a huge count before any allocation. With
  // a payload of 10 bytes, 10 / 4 = 2, so n = 3 is refused at once; SpanAt then checks the exact
  // place.
  if (n > r.size() / 4 || !r.SpanAt(offset, n * 4, bytes)) return {};
  std::vector<int32_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = DecodeInt32(bytes.data() + i * 4);
  return out;
}

// The first R::kSize bytes of every wire record.
template <class R>
std::vector<R> TakeRecords(const RecordSpan& wire) {
  // Copies kSize bytes whatever the length of the wire record, so the record size must already be
  // known to be at least kSize.
  std::vector<R> out(wire.count());
  for (size_t i = 0; i < wire.count(); ++i) std::memcpy(&out[i], wire[i].data(), R::kSize);
  return out;
}

// A record body request: header (version 1, mode 0, count, record size,
// the extension's length), the extension, the records.
std::string RecordRequest(uint16_t count, uint16_t record_size, const std::string& extension,
                          const std::string& records = {}) {
  std::string body;
  body.reserve(RBodyHeader::kSize + extension.size() + records.size());
  // The extension's length is taken from the string itself, so header and content cannot disagree.
  // It is sent as 16 bits, which limits an extension to 65535 bytes.
  RBodyHeader{1, kBodyModePushed, count, record_size, static_cast<uint16_t>(extension.size())}.EncodeTo(body);
  body += extension;
  body += records;
  return body;
}

// A zero-filled GBK field of n bytes, cut on a character boundary.
std::string FixedText(std::string_view utf8, size_t n) {
  // The string has its full length before the text is written, so the fields behind it keep their
  // offsets however short the text is.
  std::string out(n, '\0');
  WriteFixedField(utf8, std::span<uint8_t>(reinterpret_cast<uint8_t*>(out.data()), n));
  return out;
}

// Messages posted to windows once a reply has been handled. Each value equals the last constructor
// argument of the class that posts it, but the two are written out separately.
constexpr uint32_t kMsgKplList = 1686;
constexpr uint32_t kMsgYssPicks = 1683;
constexpr uint32_t kMsgMeridianPicks = 1700;
constexpr uint32_t kMsgOnlineSearch = 1718;
constexpr uint32_t kMsgStockSearch = 1716;
constexpr uint32_t kMsgLimitUpCounts = 1715;
constexpr uint32_t kMsgRangeCodes = 1713;
constexpr uint32_t kMsgStrategyLists = 1705;

}  // namespace

// ---- KPL -------------------------------------------------------------------------------------------

TStockProtocol_KPL::TStockProtocol_KPL(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_KPL", 186, 1685) {}

// An empty code list sends nothing. Otherwise the codes travel as one comma-separated text, not as
// fixed-size records.
void TStockProtocol_KPL::Request(HWND window, std::span<const std::string> codes) {
  if (codes.empty()) return;
  std::string text;
  for (const std::string& c : codes) {
    if (!text.empty()) text += ',';
    text += c;
  }
  std::string body;
  // The header carries the length of the text: two six-digit codes give 6 + 1 + 6 = 13.
  RBodyHeaderEx{1, kBodyModeAnswer, static_cast<uint32_t>(text.size()), 1, 0}.EncodeTo(body);
  body += text;
  (void)SendRequest(window, body);
}

void TStockProtocol_KPL::Deliver() {
  const BodyReader r(Body());
  const int32_t date = I32(r, 0);
  const int32_t n = I32(r, 4);
  // The body must be exactly 8 + n * kWireRecordSize bytes, with nothing missing and nothing left
  // over. The test for 8 has to come before the subtractions, which are unsigned and would wrap on
  // a shorter body.
  if (n <= 0 || r.size() < 8 || (r.size() - 8) % kWireRecordSize != 0 ||
      (r.size() - 8) / kWireRecordSize != static_cast<size_t>(n))
    return;
  TStockManager& stocks = GetStockManager();
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* p = Body().data() + 8 + static_cast<size_t>(i) * kWireRecordSize;
    RDataRecords_KPL rec{};
    rec.code = DecodeInt32(p);
    // The wire record holds only the code and the data; the one date at the front of the body
    // applies to every record.
    rec.date = date;
    // kWireRecordSize must cover 4 + sizeof rec.data, or the copy for the last record would run
    // past the body.
    std::memcpy(rec.data, p + 4, sizeof rec.data);
    // Codes the stock manager does not know are skipped, and the message below is posted even when
    // none was known.
    if (TStock* stock = stocks.FindStockByIntCode(rec.code)) (void)stock->MergeOpeningVolume(rec, 1);
  }
  // The window that asked refills from the day records.
  Post(RequesterWindow(), kMsgOpeningVolumes, 0, 0);
}

// ---- KPL_LB ----------------------------------------------------------------------------------------

TStockProtocol_KPL_LB::TStockProtocol_KPL_LB(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_KPL_LB", 187, 1686) {}

// The body has no RBodyHeader: its 2 + 1 + 2 + 2 = 7 bytes are the bare fields, so their order and
// widths are the format.
void TStockProtocol_KPL_LB::Request(HWND window, uint8_t kind, uint16_t count, uint16_t start) {
  std::string body;
  ByteWriter w(body);
  w.PutU16(kVersion);
  w.PutU8(kind);
  w.PutU16(count);
  w.PutU16(start);
  (void)SendRequest(window, body);
}

void TStockProtocol_KPL_LB::Deliver() {
  const BodyReader r(Body());
  uint16_t version = 0, n = 0;
  // The reader's results are tested directly here, so a body too short for its version or count is
  // refused and not read as 0.
  if (!r.U16At(0, version) || version != kVersion || !r.U16At(7, n) || n == 0) return;
  std::span<const uint8_t> bytes;
  // Proves that all n records lie in the payload before anything is allocated. The single memcpy
  // below also relies on the record taking exactly kSize bytes in memory.
  if (!r.SpanAt(9, size_t{n} * RDataRecords_KPL_3::kSize, bytes)) return;
  std::vector<RDataRecords_KPL_3> records(n);
  std::memcpy(records.data(), bytes.data(), bytes.size());
  DataManager().GetStockData_KPL()->Put(records);
  Post(ResultWindowFor(DefaultWindow()), kMsgKplList, 0, 0);
}

// ---- YSS_LB / YSS_LB_PZ / BZT_LB ------------------------------------------------------------------

TStockProtocol_YSS_LB::TStockProtocol_YSS_LB(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_YSS_LB", 181, 1680) {}

void TStockProtocol_YSS_LB::Request(HWND window, uint8_t kind, int32_t first, int32_t second) {
  std::string body;
  ByteWriter w(body);
  w.PutI32(1);
  w.PutU8(kind);
  w.PutI32(first);
  w.PutI32(second);
  (void)SendRequest(window, body);
}

// The result goes only to the callback, so without one there is no point in parsing. The reply has
// the kind at 0, the count at 1 and the codes from 5.
void TStockProtocol_YSS_LB::Deliver() {
  if (!callback_) return;
  const BodyReader r(Body());
  const int32_t n = I32(r, 1);
  if (n <= 0) return;
  // A count that the body cannot hold gives an empty vector, so a truncated reply is dropped
  // whole: 3 codes need 5 + 12 = 17 bytes.
  std::vector<int32_t> codes = CodesAt(r, 5, static_cast<size_t>(n));
  if (codes.empty()) return;
  callback_(U8(r, 0), codes);
}

TStockProtocol_YSS_LB_PZ::TStockProtocol_YSS_LB_PZ(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_YSS_LB_PZ", 184, 1683) {}

void TStockProtocol_YSS_LB_PZ::Request(HWND window, int32_t value) {
  std::string body;
  ByteWriter w(body);
  // The version takes four bytes here, against two in the KPL_LB request; Deliver reads it with
  // the same width.
  w.PutI32(kVersion);
  w.PutI32(value);
  (void)SendRequest(window, body);
}

void TStockProtocol_YSS_LB_PZ::Deliver() {
  const BodyReader r(Body());
  int32_t version = 0, n = 0;
  if (!r.I32At(0, version) || version != kVersion || !r.I32At(4, n) || n <= 0) return;
  std::span<const uint8_t> bytes;
  // The comparison with the body size is a coarse bound that keeps the multiplication from
  // overflowing; SpanAt makes the exact test.
  if (static_cast<size_t>(n) > r.size() || !r.SpanAt(8, static_cast<size_t>(n) * RStockDatas_YSS_PZ::kSize, bytes))
    return;
  std::vector<RStockDatas_YSS_PZ> records(static_cast<size_t>(n));
  std::memcpy(records.data(), bytes.data(), bytes.size());
  DataManager().GetStockData_YSS_PZ()->Set(records);
  Post(ResultWindowFor(DefaultWindow()), kMsgYssPicks, 0, 0);
}

TStockProtocol_BZT_LB::TStockProtocol_BZT_LB(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_BZT_LB", 252, 1676) {}

void TStockProtocol_BZT_LB::Request(HWND window, uint8_t kind, uint8_t flag, int32_t first, int32_t second) {
  std::string body;
  ByteWriter w(body);
  w.PutU8(kind);
  w.PutU8(flag);
  w.PutI32(first);
  w.PutI32(second);
  (void)SendRequest(window, body);
}

// Works like the YSS_LB handler, but two bytes precede the count, so the codes start at 6. Those
// two bytes are not read, and the callback gets the codes alone.
void TStockProtocol_BZT_LB::Deliver() {
  if (!callback_) return;
  const BodyReader r(Body());
  const int32_t n = I32(r, 2);
  if (n <= 0) return;
  std::vector<int32_t> codes = CodesAt(r, 6, static_cast<size_t>(n));
  if (codes.empty()) return;
  callback_(codes);
}

// ---- ZWX_XG_A -----------------------------------------------------------------------------------------

TStockProtocol_ZWX_XG_A::TStockProtocol_ZWX_XG_A(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_ZWX_XG_A", 200, 1700) {}

// The name travels as the extension and the codes as records of kCodeSize bytes. The count is sent
// as 16 bits, so the list must not exceed 65535 codes.
void TStockProtocol_ZWX_XG_A::Request(HWND window, std::string_view name, std::span<const std::string> codes) {
  std::string records;
  records.reserve(codes.size() * kCodeSize);
  for (const std::string& c : codes) records += FixedText(c, kCodeSize);
  (void)SendRequest(window, RecordRequest(static_cast<uint16_t>(codes.size()), kCodeSize,
                                          FixedText(name, kNameSize), records));
}

void TStockProtocol_ZWX_XG_A::Deliver() {
  RecordBody body;
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body)) return;
  TStockData_ZWX_XG_A& cache = *DataManager().GetStockData_ZWX_XG_A();
  // A reply with no records is a valid answer: it empties the cached list, so that earlier picks
  // do not stay on show.
  if (body.header.Count > 0) {
    cache.ListRef().LoadFromArray(TakeRecords<RDataRecords_ZWX_XG_A>(body.records));
  } else {
    cache.ListRef().Clear();
  }
  const BodyReader r(Body());
  // These offsets count from the start of the whole body, header included, not from the extension.
  // A body too short for them stores 0.
  cache.SetValues(I32(r, 30), I32(r, 34));
  const HWND meridian = VisibleMeridianPickWindow();
  Post(meridian > 0 ? meridian : DefaultWindow(), kMsgMeridianPicks, 0, 0);
}

// ---- ZWX_DLYSS -----------------------------------------------------------------------------------------

std::array<uint8_t, kSearchSlotSize> ConditionToSlot(const TSearchCondition& condition) {
  // The slot starts as zeros, so the bytes after the condition are defined on the wire. The
  // condition must fit in a slot, since its full size is copied.
  std::array<uint8_t, kSearchSlotSize> slot{};
  std::memcpy(slot.data(), condition.data(), condition.size());
  return slot;
}

// Reverses ConditionToSlot for a wire slot of any length: extra bytes are cut off, and a short
// slot leaves the rest of the condition zero.
TSearchCondition SlotToCondition(std::span<const uint8_t> wire) {
  const std::span<const uint8_t> slot = wire.first(std::min(wire.size(), kSearchSlotSize));
  TSearchCondition condition{};
  std::memcpy(condition.data(), slot.data(), std::min(slot.size(), condition.size()));
  return condition;
}

TStockProtocol_ZWX_DLYSS::TStockProtocol_ZWX_DLYSS(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_ZWX_DLYSS", 216, 1718) {}

void TStockProtocol_ZWX_DLYSS::Request(HWND window, const TSearchSettings& settings,
                                       const TSearchConditions& conditions) {
  std::string ext;
  ext.reserve(kRequestSize - RBodyHeader::kSize);
  ByteWriter w(ext);
  w.PutU8(settings.kind);
  w.PutU8(settings.flag);
  w.PutI32(settings.value);
  // The fields up to and including this one take 1 + 1 + 4 + 2 = 8 bytes, so a field added in
  // front changes the value. The block itself is a count byte, a two-byte slot size and then the
  // slots, which start at 8 + 3 = 11.
  w.PutU16(8);  // the condition block's offset in the extension
  w.PutU8(static_cast<uint8_t>(kSearchConditions));
  w.PutU16(static_cast<uint16_t>(kSearchSlotSize));
  for (const TSearchCondition& c : conditions) {
    const auto slot = ConditionToSlot(c);
    ext.append(reinterpret_cast<const char*>(slot.data()), slot.size());
  }
  (void)SendRequest(window, RecordRequest(0, 0, ext));
}

void TStockProtocol_ZWX_DLYSS::Deliver() {
  RecordBody body;
  if (!ParseWith(Body(), kMinVersion, 4, body)) return;
  const BodyReader r(Body());
  // The reply says where its condition block lies, counted from the end of the header, so the
  // place is read and not assumed.
  const size_t block = RBodyHeader::kSize + U16(r, 15);
  const uint8_t count = U8(r, block);
  const uint16_t size = U16(r, block + 1);
  // The result is stored together with its conditions, so a reply without usable ones is dropped.
  if (count == 0 || size < kSearchMinConditionSize) return;
  TStockData_ZWX_DLYSS::Params params{};
  // Reading steps by the reply's slot size, writing by kSearchConditionSize: condition 2 is read
  // at block + 3 + 2 * size and written at 2 * kSearchConditionSize. The cap keeps writes inside
  // params when the reply announces more conditions. A slot beyond the body ends the loop and
  // leaves the remaining conditions zero.
  for (size_t i = 0; i < std::min<size_t>(count, kSearchConditions); ++i) {
    std::span<const uint8_t> wire;
    if (!r.SpanAt(block + 3 + i * size, size, wire)) break;
    const TSearchCondition c = SlotToCondition(wire);
    std::memcpy(params.data() + i * kSearchConditionSize, c.data(), c.size());
  }
  RDataRecord_GPSSJG_A result;
  result.kind = U8(r, 10);
  result.value = I32(r, 11);
  // May be empty, since a count of 0 passes ParseWith; a search that found nothing is stored and
  // announced too.
  result.codes = Codes(body.records);
  DataManager().GetStockData_ZWX_DLYSS()->Store(params, result);
  Post(DefaultWindow(), kMsgOnlineSearch, 0, 0);
}

// ---- ZXSS -----------------------------------------------------------------------------------------------

TStockProtocol_ZXSS::TStockProtocol_ZXSS(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_ZXSS", 214, 1716) {}

void TStockProtocol_ZXSS::Request(HWND window, uint8_t kind, uint8_t flag, int32_t first, int32_t second) {
  // The fields lie at 0, 1, 2 and 6 of the extension, the same offsets at which Deliver reads them
  // back.
  std::string ext;
  ByteWriter w(ext);
  w.PutU8(kind);
  w.PutU8(flag);
  w.PutI32(first);
  w.PutI32(second);
  (void)SendRequest(window, RecordRequest(0, 0, ext));
}

void TStockProtocol_ZXSS::Deliver() {
  RecordBody body;
  if (!ParseWith(Body(), kMinVersion, 4, body)) return;
  // The extension echoes the request: search type, search days (the key of
  // the window's entry and its request id), the period's day count and the
  // period code. The codes form the period's list of that entry.
  const BodyReader e(body.extension);
  const uint8_t kind = U8(e, 0);
  const uint8_t key = U8(e, 1);
  RDataRecord_GPSSJG_A result;
  // Sent as four bytes but kept in one, so only values 0 to 255 come through unchanged.
  result.kind = static_cast<uint8_t>(I32(e, 6));
  result.value = I32(e, 2);
  result.codes = Codes(body.records);
  // The search type selects the cache and also goes out with the message, so the window knows
  // which one changed.
  DataManager().GetStockData_ZXSS(kind)->Update(key, key, result);
  Post(DefaultWindow(), kMsgStockSearch, kind, 0);
}

// ---- GPZT_CS --------------------------------------------------------------------------------------------

TStockProtocol_GPZT_CS::TStockProtocol_GPZT_CS(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_GPZT_CS", 213, 1715) {}

void TStockProtocol_GPZT_CS::Request(HWND window, int32_t date) {
  std::string ext;
  ByteWriter w(ext);
  w.PutI32(date);
  (void)SendRequest(window, RecordRequest(0, 0, ext));
}

void TStockProtocol_GPZT_CS::Deliver() {
  RecordBody body;
  // A reply with no records passes as well, so it still reaches Set and the window is still told.
  if (!ParseWith(Body(), kMinVersion, RDataRecords_GPZT_CS::kSize, body)) return;
  DataManager().GetStockData_GPZT_CS()->Set(I32(BodyReader(body.extension), 0),
                                            TakeRecords<RDataRecords_GPZT_CS>(body.records));
  Post(DefaultWindow(), kMsgLimitUpCounts, 0, 0);
}

// ---- SLTJ_ZDF ------------------------------------------------------------------------------------------

TStockProtocol_SLTJ_ZDF::TStockProtocol_SLTJ_ZDF(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_SLTJ_ZDF", 211, 1713) {}

void TStockProtocol_SLTJ_ZDF::Request(HWND window, uint16_t mode, uint8_t range) {
  std::string body;
  ByteWriter w(body);
  w.PutU16(1);
  w.PutU16(mode);
  // Six zero bytes fill the width of three 16-bit header fields, which puts the range at offset 2
  // + 2 + 6 = 10.
  for (int i = 0; i < 6; ++i) w.PutU8(0);
  w.PutU8(range);
  (void)SendRequest(window, body);
}

void TStockProtocol_SLTJ_ZDF::Deliver() {
  RecordBody body;
  // ParseWith does not fit here, because the record size needed depends on the mode.
  if (!ParseRecordBody(Body(), body) || body.header.Version < kMinVersion) return;
  if (body.header.Mode == 0) {
    // The count is tested before records[0] is touched. Only the first record is used, and this
    // mode posts no message.
    if (body.header.Count == 0 || body.header.RecordSize < RDataRecords_SLTJ_ZDF::kSize) return;
    RDataRecords_SLTJ_ZDF record{};
    std::memcpy(&record, body.records[0].data(), RDataRecords_SLTJ_ZDF::kSize);
    DataManager().GetStockData_SLTJ_ZDF()->Set(record);
  } else if (body.header.Mode == 1) {
    // Unlike in ParseWith, the size is required even when the count is 0, so an empty list has to
    // state a record size of at least 4 to be stored.
    if (body.header.RecordSize < 4) return;
    const BodyReader r(Body());
    const uint8_t range = U8(r, 34);
    DataManager().GetStockData_SLTJ_ZDF_A()->Set(I32(BodyReader(body.extension), 0), range, Codes(body.records));
    Post(DefaultWindow(), kMsgRangeCodes, range, 0);
  }
}

// ---- CLGPC ------------------------------------------------------------------------------------------------

TStockProtocol_CLGPC::TStockProtocol_CLGPC(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_CLGPC", 204, 1705) {}

// Refuses an unknown kind before building anything. The result of SendRequest is passed on, so
// false means either a refused kind or a send that reported failure.
bool TStockProtocol_CLGPC::Request(HWND window, uint16_t kind, int32_t first, int32_t second, int32_t third) {
  if (kind > kMaxListKind) return false;
  std::string body;
  body.reserve(kRequestSize);
  ByteWriter w(body);
  w.PutU16(kVersion);
  w.PutU16(kind);
  for (int i = 0; i < 3; ++i) w.PutU16(0);
  w.PutI32(first);
  w.PutI32(second);
  w.PutI32(third);
  return SendRequest(window, body);
}

void TStockProtocol_CLGPC::Deliver() {
  // Read from the raw body before parsing, because the message at the end carries the kind even
  // when parsing fails. A body too short for the field counts as kind 0.
  const uint16_t kind = U16(BodyReader(Body()), 2);
  RecordBody body;
  // An empty or unreadable list leaves the caches as they are.
  if (ParseRecordBody(Body(), body) && body.header.Version >= 1 && body.header.Count > 0) {
    const int32_t id = I32(BodyReader(body.extension), 0);
    const uint16_t size = body.header.RecordSize;
    TDataManager& dm = DataManager();
    // The kind decides the record type, so the size is checked per case; a reply with records that
    // are too short is not stored. Kind 0 is stored without the id, the other kinds under it.
    switch (kind) {
      case 0:
        if (size >= RDataRecords_CLGPC_XX::kSize)
          dm.GetStockData_CLPGC_XX()->Update(TakeRecords<RDataRecords_CLGPC_XX>(body.records));
        break;
      case 1:
        if (size >= RDataRecords_CLGPC_JZ::kSize)
          dm.GetStockData_CLPGC_JZ()->Put(id, TakeRecords<RDataRecords_CLGPC_JZ>(body.records));
        break;
      case 2:
        if (size >= RDataRecords_CLGPC_CG::kSize)
          dm.GetStockData_CLPGC_CG()->Put(id, TakeRecords<RDataRecords_CLGPC_CG>(body.records));
        break;
      case 3:
        if (size >= RDataRecords_CLGPC_JY::kSize)
          dm.GetStockData_CLPGC_JY()->Put(id, TakeRecords<RDataRecords_CLGPC_JY>(body.records));
        break;
      case 4:
        if (size >= RDataRecords_STK_RX::kSize)
          dm.GetStockData_STK_RX_A()->Put(id, TakeRecords<RDataRecords_STK_RX>(body.records));
        break;
      default:
        break;
    }
  }
  // Stands outside the test above, so the window that asked hears of every reply, including one
  // that changed nothing.
  Post(RequesterWindow(), kMsgStrategyLists, kind, 0);
}

// ---- TPGP ------------------------------------------------------------------------------------------------

TStockProtocol_TPGP::TStockProtocol_TPGP(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_TPGP", 205, 1706) {}

// Stores the list without posting a message, so a window is not prompted to refill by this reply.
void TStockProtocol_TPGP::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, 4)) return;
  // The reply carries the list kind, not a date: the list is today's, so it
  // takes the quote date (today's date before any quote), which the
  // suspension test compares with the quotes' date.
  int32_t date = GetRealTimeData().Date();
  if (date <= 0) date = conv::DateToYmd(Now());
  DataManager().GetStockData_TPGP()->Set(date, Codes(body.records));
}

}  // namespace qa
