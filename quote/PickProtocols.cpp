/*
 * Asks the quote server for pick lists and files its replies in the data manager's caches. Each
 * Request packs its arguments into a small body; the matching Deliver checks version and size,
 * copies the records out, stores them and then tells a window, which gets message parameters and
 * no data. The handlers with a record-body header read dates or kinds back from the extension at
 * the offsets where their request wrote them, so both sides must change together. The helpers at
 * the top carry the shared steps, and the radar handler also watches the real-time store to drop a
 * past day.
 */
#include "quote/PickProtocols.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/Coding.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"

namespace qa {
namespace {

// A request body: the handler's version, the mode, no records, the extension.
std::string RequestBody(uint16_t version, uint16_t mode, const std::string& extension) {
  // Record count and record size are both 0, so the extension is all that follows the header. Its
  // length is narrowed to 16 bits; the extensions built here are 4 to 10 bytes.
  std::string body;
  body.reserve(RBodyHeader::kSize + extension.size());
  RBodyHeader{version, mode, 0, 0, static_cast<uint16_t>(extension.size())}.EncodeTo(body);
  body += extension;
  return body;
}

// Extension kind u8, int32, int32.
std::string KindDates(uint8_t kind, int32_t first, int32_t second) {
  // Gives 9 bytes: the kind at 0, the first date at 1, the second at 5. The Deliver methods of
  // these requests read the echoed dates at offsets 1 and 5, so a change of order or width here
  // must be made there too.
  std::string ext;
  ByteWriter w(ext);
  w.PutU8(kind);
  w.PutI32(first);
  w.PutI32(second);
  return ext;
}

// The first R::kSize bytes of every wire record, taken whole.
template <class R>
std::vector<R> TakeRecords(const RecordSpan& wire) {
  // Records may lie further apart than R::kSize; the extra bytes of each are left out. The caller
  // must have checked the wire record size first, and R::kSize must not exceed the kRecordSize it
  // checked, or the copy would run past a record. R must be a type that can be filled bytewise.
  std::vector<R> out(wire.count());
  for (size_t i = 0; i < wire.count(); ++i) std::memcpy(&out[i], wire[i].data(), R::kSize);
  return out;
}

// The int32 at `offset` of the extension; false when it does not lie in it.
bool ExtI32(const RecordBody& body, size_t offset, int32_t& v) { return BodyReader(body.extension).I32At(offset, v); }

// Steps 2 and 3 of the dated-list step (no records, or an answer of today).
template <class Cache>
void DatedListStep(Cache& cache, const RecordBody& body, int32_t date) {
  // A pushed body says nothing about whether a day is complete, so it neither deletes a date nor
  // marks the cache.
  const bool answer = body.header.Mode == kBodyModeAnswer;
  if (!answer) return;
  const int32_t today = GetRealTimeData().Date();
  // An empty answer for a past day removes what was kept for it. For the current day the list
  // stays, since picks may still arrive by push, and the cache is marked instead. An answer with
  // records for a past day changes nothing here.
  if (body.header.Count == 0 && date != today) cache.DeleteDate(date);
  if (date == today) cache.SetDate(date);
}

// The record body when it takes apart and its version and record size pass
// (a count of 0 is allowed: empty answers count).
bool ParseWith(std::span<const uint8_t> payload, uint16_t min_version, uint16_t min_record_size, RecordBody& body) {
  // The record size is compared only when there are records, so an empty answer with size 0 still
  // gets through to the dated-list step.
  if (!ParseRecordBody(payload, body)) return false;
  if (body.header.Version < min_version) return false;
  return body.header.Count == 0 || body.header.RecordSize >= min_record_size;
}

}  // namespace

// ---- the real-time observer ----------------------------------------------------------------------

TStockProtocol_SSHQ_GXTZ::TStockProtocol_SSHQ_GXTZ(TStockProtocolOwner& owner, const char* class_name,
                                                   uint8_t frame, int32_t code)
    : TStockProtocol_JX(owner, class_name, frame, code), observer_(std::make_unique<TObserver>()) {
  // The callback holds a plain pointer to this handler, which owns the observer. The call is
  // virtual, so a notification reaches the override of the derived handler once that is
  // constructed.
  observer_->on_update_ = [this](TObserver*) { OnRealTimeChanged(); };
  WatchRealTime();
}

TStockProtocol_SSHQ_GXTZ::~TStockProtocol_SSHQ_GXTZ() = default;

void TStockProtocol_SSHQ_GXTZ::WatchRealTime() {
  TRealTimeData& store = GetRealTimeData();
  // The store can be replaced during the run, so the subject is compared by address and set again
  // only when it differs. Repeated calls are therefore cheap and do not attach twice.
  if (observer_->Subject() != &store) observer_->SetSubject(&store);
}

// ---- PZYG -------------------------------------------------------------------------------------------

TStockProtocol_PZYG::TStockProtocol_PZYG(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_PZYG", 188, 1687) {}

// The date fills both ends of the range, so one day is asked for.
void TStockProtocol_PZYG::Request(HWND window, uint8_t kind, int32_t date) {
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModeAnswer, KindDates(kind, date, date)));
}

void TStockProtocol_PZYG::Deliver() {
  RecordBody body;
  int32_t date = 0;
  // The date is the first one of the extension, after the kind byte at 0.
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body) || !ExtI32(body, 1, date)) return;
  TStockData_PZYG& cache = *DataManager().GetStockData_PZYG();
  // Without records no window is told, but the dated-list step below still runs, so an empty
  // answer can delete its day.
  if (body.header.Count > 0) {
    cache.Put(date, TakeRecords<RDataRecords_PZYG>(body.records));
    (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1687, 0, date);
  }
  DatedListStep(cache, body, date);
}

// ---- SSXH -------------------------------------------------------------------------------------------

TStockProtocol_SSXH::TStockProtocol_SSXH(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_SSXH", 193, 1691) {}

void TStockProtocol_SSXH::Request(HWND window, uint8_t kind, int32_t from, int32_t to) {
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModeAnswer, KindDates(kind, from, to)));
}

void TStockProtocol_SSXH::Deliver() {
  RecordBody body;
  int32_t date = 0;
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body) || !ExtI32(body, 1, date)) return;
  TStockData_SSXH& cache = *DataManager().GetStockData_SSXH();
  if (body.header.Count > 0) {
    // The cache is told whether the list is an answer or a push; the PZYG cache takes no such
    // argument.
    cache.Put(date, TakeRecords<RDataRecords_SSXH>(body.records), body.header.Mode == kBodyModeAnswer);
    (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1691, 0, date);
  }
  DatedListStep(cache, body, date);
}

// ---- ZTB --------------------------------------------------------------------------------------------

TStockProtocol_ZTB::TStockProtocol_ZTB(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_ZTB", 217, 1719) {}

// The mode sent is the caller's choice here, while the dated requests of PZYG, SSXH and TS use the
// answer mode throughout.
void TStockProtocol_ZTB::Request(HWND window, uint8_t kind, bool answer, int32_t from, int32_t to) {
  (void)SendRequest(window, RequestBody(kMinVersion, answer ? kBodyModeAnswer : kBodyModePushed,
                                        KindDates(kind, from, to)));
}

void TStockProtocol_ZTB::Deliver() {
  RecordBody body;
  int32_t date = 0;
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body) || !ExtI32(body, 1, date)) return;
  TStockData_ZTB& cache = *DataManager().GetStockData_ZTB();
  const bool answer = body.header.Mode == kBodyModeAnswer;
  if (body.header.Count > 0) cache.Put(date, TakeRecords<RDataRecords_ZTB>(body.records), answer);
  // Runs before the window is told, so after an empty answer for a past day the old records are
  // already gone when the message goes out.
  DatedListStep(cache, body, date);
  // An answer tells its window also when it is empty (the window stops waiting).
  if (answer || body.header.Count > 0) (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1719, 0, date);
}

// ---- TS ---------------------------------------------------------------------------------------------

TStockProtocol_TS::TStockProtocol_TS(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_TS", 190, 1689) {}

void TStockProtocol_TS::Request(HWND window, char letter, uint8_t flag, int32_t date) {
  // The extension is 10 bytes: the letter at 0, the flag at 1 and the same date at 2 and 6. The
  // flag moves the date one byte further than in KindDates, which is why Deliver reads it at 2.
  std::string ext;
  ByteWriter w(ext);
  w.PutU8(static_cast<uint8_t>(letter));
  w.PutU8(flag);
  w.PutI32(date);
  w.PutI32(date);
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModeAnswer, ext));
}

void TStockProtocol_TS::Deliver() {
  RecordBody body;
  uint8_t letter = 0;
  int32_t date = 0;
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body)) return;
  if (!BodyReader(body.extension).U8At(0, letter) || !ExtI32(body, 2, date)) return;
  TDataManager& dm = DataManager();
  // The letter chooses one of three separate caches. With any other letter the whole body is
  // dropped, with no window told.
  TStockData_TS* cache = letter == 'C'   ? dm.GetStockData_TS_C()
                         : letter == 'D' ? dm.GetStockData_TS_D()
                         : letter == 'E' ? dm.GetStockData_TS_E()
                                         : nullptr;
  if (cache == nullptr) return;
  if (body.header.Count > 0) {
    std::vector<RDataRecords_TS> records(body.records.count());
    // The wire record has no date, so the one from the extension is put into each. ParseWith has
    // made sure of 5 bytes per record, which covers the code at 0 to 3 and the byte at 4.
    for (size_t i = 0; i < records.size(); ++i) {
      const uint8_t* p = body.records[i].data();
      records[i] = RDataRecords_TS{date, DecodeInt32(p), p[4]};
    }
    cache->Put(date, records, true);
    (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1689, letter, date);
  }
  DatedListStep(*cache, body, date);
}

// ---- TGHD -------------------------------------------------------------------------------------------

TStockProtocol_TGHD::TStockProtocol_TGHD(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_TGHD", 189, 1688) {}

// The fields lie at fixed offsets and bytes 4 to 7 are not looked at. A text of length 6 needs a
// body of at least 19 bytes, 13 before the text and 6 for it.
void TStockProtocol_TGHD::Deliver() {
  const BodyReader in(Body());
  int32_t version = 0;
  uint8_t kind = 0;
  int32_t length = 0;
  if (!in.I32At(0, version) || version != kVersion) return;
  // A length of 0 or below must be refused before the cast to size_t, where a negative value would
  // become a huge one.
  if (!in.U8At(8, kind) || !in.I32At(9, length) || length <= 0) return;
  std::span<const uint8_t> text;
  if (!in.SpanAt(13, static_cast<size_t>(length), text)) return;
  // The text is stored under its kind as UTF-8, converted once here, so readers of the cache need
  // not know the wire encoding.
  DataManager().GetStockData_TGHD()->SetText(kind, GbkToUtf8(AsChars(text)));
  (void)Post(DefaultWindow(), 1688, 0, 0);
}

// ---- TGHD_SJ ----------------------------------------------------------------------------------------

TStockProtocol_TGHD_SJ::TStockProtocol_TGHD_SJ(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_TGHD_SJ", 192, 1693) {}

// The same 10-byte extension as in the TS request, with a kind in place of the letter, so the date
// is again read back at offset 2.
void TStockProtocol_TGHD_SJ::Request(HWND window, uint8_t kind, uint8_t flag, int32_t date) {
  std::string ext;
  ByteWriter w(ext);
  w.PutU8(kind);
  w.PutU8(flag);
  w.PutI32(date);
  w.PutI32(date);
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModeAnswer, ext));
}

void TStockProtocol_TGHD_SJ::Deliver() {
  RecordBody body;
  uint8_t kind = 0;
  int32_t date = 0;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, kRecordSize)) return;
  if (!BodyReader(body.extension).U8At(0, kind) || !ExtI32(body, 2, date)) return;
  std::vector<int32_t> codes(body.records.count());
  // Each record is a stock code in its first 4 bytes; anything after that in a longer record is
  // skipped.
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = DecodeInt32(body.records[i].data());
  DataManager().GetStockData_TGHD()->PutCodes(kind, date, codes);
  (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1693, kind, date);
}

// ---- XYJG -------------------------------------------------------------------------------------------

TStockProtocol_XYJG::TStockProtocol_XYJG(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_XYJG", 196, 1696) {}

void TStockProtocol_XYJG::Request(HWND window, uint8_t kind, int32_t from, int32_t to) {
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModePushed, KindDates(kind, from, to)));
}

// The cache gets the records without a separate date, and there is no dated-list step: an empty
// answer leaves the cache as it is but still tells the window.
void TStockProtocol_XYJG::Deliver() {
  RecordBody body;
  int32_t last = 0;
  // Offset 5 is the second date of the KindDates extension (the kind at 0, from at 1 to 4, to at 5
  // to 8), so the window learns the end of the range.
  if (!ParseWith(Body(), kMinVersion, kRecordSize, body) || !ExtI32(body, 5, last)) return;
  const bool answer = body.header.Mode == kBodyModeAnswer;
  if (body.header.Count > 0) DataManager().GetStockData_XYJG()->Put(TakeRecords<RDataRecords_XYJG>(body.records));
  if (answer || body.header.Count > 0) (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1696, 0, last);
}

// ---- XYJG_SY ----------------------------------------------------------------------------------------

TStockProtocol_XYJG_SY::TStockProtocol_XYJG_SY(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_XYJG_SY", 199, 1699) {}

void TStockProtocol_XYJG_SY::Request(HWND window, int32_t date) {
  std::string ext;
  ByteWriter(ext).PutI32(date);
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModePushed, ext));
}

void TStockProtocol_XYJG_SY::Deliver() {
  RecordBody body;
  int32_t date = 0;
  // The extension is a bare date without a kind byte, hence offset 0.
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, kRecordSize) || !ExtI32(body, 0, date)) return;
  // The records are stored under the date of the extension. The message carries zeros in both
  // parameters, so the window gets no date from it.
  DataManager().GetStockData_XYJG_SY()->Put(date, TakeRecords<RDataRecords_XYJG_SY>(body.records));
  (void)Notify(body.header.Mode == kBodyModeAnswer ? TNotifyRule::kRequesterWindow : TNotifyRule::kMode,
               body.header.Mode, 1699, 0, 0);
}

// ---- ZNM --------------------------------------------------------------------------------------------

TStockProtocol_ZNM::TStockProtocol_ZNM(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_ZNM", 201, 1702) {}

// The kind comes last here: from at 0, to at 4, kind at 8. Deliver thus finds the last date at 4,
// where XYJG finds it at 5.
void TStockProtocol_ZNM::Request(HWND window, uint8_t kind, int32_t from, int32_t to) {
  std::string ext;
  ByteWriter w(ext);
  w.PutI32(from);
  w.PutI32(to);
  w.PutU8(kind);
  (void)SendRequest(window, RequestBody(kMinVersion, kBodyModePushed, ext));
}

void TStockProtocol_ZNM::Deliver() {
  RecordBody body;
  int32_t last = 0;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, kRecordSize) || !ExtI32(body, 4, last)) return;
  DataManager().GetStockData_ZNM()->Put(TakeRecords<RDataRecords_ZNM>(body.records));
  (void)Notify(TNotifyRule::kModeWithTakeover, body.header.Mode, 1702, 0, last);
}

// ---- SZXM -------------------------------------------------------------------------------------------

TStockProtocol_SZXM::TStockProtocol_SZXM(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_SZXM", 195, 1694) {}

// Four int32 in the order of the reply's own header: version, mode, date, count. Mode and count
// are sent as 0, and the body is 16 bytes.
void TStockProtocol_SZXM::Request(HWND window, int32_t date) {
  std::string body;
  ByteWriter w(body);
  w.PutI32(kVersion);
  w.PutI32(0);
  w.PutI32(date);
  w.PutI32(0);
  (void)SendRequest(window, body);
}

void TStockProtocol_SZXM::Deliver() {
  BodyReader in(Body());
  int32_t version = 0, mode = 0, date = 0;
  size_t n = 0;
  // The reads move through the body one after another, so their order is the wire layout. A body
  // without records ends here, before the cache is touched.
  if (!in.GetI32(version) || version != kVersion || !in.GetI32(mode) || !in.GetI32(date) || !in.GetCount32(n) ||
      n == 0) {
    return;
  }
  RecordSpan wire;
  // This layout has no record size field, so the records are taken as exactly 5 bytes each, back
  // to back.
  if (!in.GetRecords(n, kRecordSize, wire)) return;
  DataManager().GetStockData_SZXM()->Put(date, TakeRecords<RDataRecords_SZXM>(wire));
  // The records are already stored by now; a mode other than these two keeps them without telling
  // a window.
  if (mode == kBodyModePushed) {
    (void)Post(DefaultWindow(), 1694, 0, 0);
  } else if (mode == kBodyModeAnswer) {
    (void)Post(RequesterWindow(), 1694, 0, 0);
  }
}

// ---- SCLD -------------------------------------------------------------------------------------------

TStockProtocol_SCLD::TStockProtocol_SCLD(TStockProtocolOwner& owner)
    : TStockProtocol_SSHQ_GXTZ(owner, "TStockProtocol_SCLD", 191, 1690) {}

void TStockProtocol_SCLD::Request(HWND window, int32_t value, uint8_t kind) {
  std::string body;
  ByteWriter w(body);
  w.PutI32(kVersion);
  w.PutI32(value);
  w.PutU8(kind);
  (void)SendRequest(window, body);
}

void TStockProtocol_SCLD::Deliver() {
  // Comes before any check, so that a store made anew since the last body is watched again even
  // when this body is dropped.
  WatchRealTime();
  BodyReader in(Body());
  int32_t version = 0, mode = 0;
  double date_time = 0;
  size_t n = 0;
  if (!in.GetI32(version) || version != kVersion || !in.GetI32(mode) || !in.GetDouble(date_time) ||
      !in.GetCount32(n) || n == 0) {
    return;
  }
  RecordSpan wire;
  if (!in.GetRecords(n, kRecordSize, wire)) return;
  TStockData_SCLD& cache = *DataManager().GetStockData_SCLD();
  // The date-time stands once in the header and is handed over with each record.
  for (const RDataRecords_SCLD& r : TakeRecords<RDataRecords_SCLD>(wire)) cache.Put(r, date_time);
  // The radar numbers its modes differently from the record-body header: 1 is a push and 2 an
  // answer, where the other lists use 0 and 1. The shared constants would send the messages to the
  // wrong window.
  if (mode == 1) {
    (void)Post(DefaultWindow(), 1690, 0, 0);
  } else if (mode == 2) {
    (void)Post(RequesterWindow(), 1690, 0, 0);
  }
}

// Called at each notification of the real-time store, so the common case must end early: without a
// data manager there is no radar, and with the same day nothing is to be dropped.
void TStockProtocol_SCLD::OnRealTimeChanged() {
  TDataManager* dm = DataManagerIfAny();
  if (dm == nullptr) return;
  TStockData_SCLD& cache = *dm->GetStockData_SCLD();
  if (!cache.HoldsOtherDayThan(GetRealTimeData().Date())) return;
  // The cache is emptied before the message is posted, so the window redraws without the past day.
  cache.Reset();
  (void)Post(DefaultWindow(), 1690, 0, 0);
}

// ---- JSZT -------------------------------------------------------------------------------------------

TStockProtocol_JSZT::TStockProtocol_JSZT(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_JSZT", 197, 1697) {}

void TStockProtocol_JSZT::Request(HWND window) {
  // Starting from zeros leaves just the version to write, into the first 2 of the 11 bytes.
  std::string body(11, '\0');
  EncodeFixed16(reinterpret_cast<uint8_t*>(body.data()), kMinVersion);
  (void)SendRequest(window, body);
}

void TStockProtocol_JSZT::Deliver() {
  RecordBody body;
  // A body without records is dropped here, and the size check guarantees the 9 bytes read from
  // each record below.
  if (!ParseRecordBody(Body(), body) || body.header.Count == 0 || body.header.RecordSize < kRecordSize) return;
  std::vector<RDataRecords_JSZT> records(body.records.count());
  for (size_t i = 0; i < records.size(); ++i) {
    const uint8_t* p = body.records[i].data();
    RDataRecords_JSZT& r = records[i];
    // Clearing first leaves the fields that the wire does not carry at 0; the kind comes from byte
    // 0, the time from 1 to 4 and the value from 5 to 8.
    r = {};
    r.kind = p[0];
    r.value3 = DecodeInt32(p + 1);  // status time
    r.value5 = DecodeInt32(p + 5);  // status value
  }
  DataManager().GetStockData_JSZT()->Update(records, false, 0);
  // The cache is updated in either case; the message is posted only when there is a requester
  // window to take it.
  if (RequesterWindow() > 0) (void)Post(RequesterWindow(), 1697, 0, 0);
}

}  // namespace qa
