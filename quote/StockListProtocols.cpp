/*
 * Turns the reply bodies for the stock list, company values, annotations, data state and
 * statistics into calls on the stores, and builds the requests for some of them. A Deliver tests
 * the size or version of the body first and returns without storing or posting when the test
 * fails. What passes is decoded into records, handed to the stock manager, a cache or a file, and
 * announced last by a window message or a callback, so that a receiver finds the new data in
 * place. Requests go through SendRequest, which queues them for the connection.
 */
#include "quote/StockListProtocols.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/FyStats.h"
#include "core/RecordTypes.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "quote/HistoryProtocols.h"
#include "core/files/FeatureFiles.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"

namespace qa {
namespace {

// Requests whose body is one int32 1.
std::string OneWordBody() {
  // The body is the four bytes 01 00 00 00.
  std::string body;
  ByteWriter(body).PutI32(1);
  return body;
}

}  // namespace

// --- TStockProtocol_STKCODE ----------------------------------------------------------

TStockProtocol_STKCODE::TStockProtocol_STKCODE(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_STKCODE", 130, kNoCommand) {}

// The body is tested before the first progress message, so a damaged list posts neither of the
// two. A record that fails to decode is skipped and the rest are still added.
void TStockProtocol_STKCODE::Deliver() {
  BodyReader in(Body());
  size_t n = 0;
  RecordSpan records;
  if (!in.GetCount32(n) || !in.GetRecords(n, RDataRecords_GPDM_A::kSize, records)) return;
  // Exactly 1000 codes stay silent; 1001 are announced.
  const bool announce = n > static_cast<size_t>(kAnnounceAbove);
  if (announce) Post(DefaultWindow(), kMsgStockListProgress, 4, 0);
  TStockManager& manager = GetStockManager();
  for (size_t i = 0; i < records.count(); ++i) {
    ByteReader r(records[i]);
    RDataRecords_GPDM_A entry;
    if (entry.DecodeFrom(r)) (void)manager.AddStockFromRecord(entry, 0);
  }
  if (announce) Post(DefaultWindow(), kMsgStockListProgress, 5, static_cast<int64_t>(n));
  // A list of one code is an update of that stock, not a new download.
  if (n > 1) GetSysConfig().GetQT().SetGPDMXZRQ(TodayYmd());
}

// --- TStockProtocol_F10 / F10_Version --------------------------------------------------

TStockProtocol_F10::TStockProtocol_F10(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_F10", 249, 1673) {}

// The reply arrives later through Deliver, so the result here concerns the queuing alone and is
// dropped.
void TStockProtocol_F10::Request(HWND window) { (void)SendRequest(window, OneWordBody()); }

void TStockProtocol_F10::Deliver() {
  BodyReader in(Body());
  size_t n = 0;
  RecordSpan records;
  // An empty list is refused here, so it neither reaches the stock manager nor runs the callback.
  if (!in.GetCount32(n) || n == 0 || !in.GetRecords(n, kRecordSize, records)) return;
  // The reply is exactly the count and its records; anything else is a
  // damaged body.
  if (in.remaining() != 0) return;
  // All records are decoded into this list before the stock manager sees the first one. One bad
  // record thus rejects the whole reply and leaves the old values untouched.
  std::vector<RDatarecords_F10> list(n);
  for (size_t i = 0; i < n; ++i) {
    ByteReader r(records[i]);
    if (!list[i].DecodeFrom(r)) return;
  }
  GetStockManager().ApplyBasicDataRecords(list);
  // The quote lists show turnover and company figures from these: their
  // rows are written again at the next push, quotes alike or not.
  GetRealTimeData().MarkNextWrittenChanged();
  if (on_received_) on_received_();
}

TStockProtocol_F10_Version::TStockProtocol_F10_Version(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_F10_Version", 250, 1674) {}

// This request has no body: a null pointer with length 0 leaves the command's data empty.
void TStockProtocol_F10_Version::Request(HWND window) { (void)SendRequest(window, nullptr, 0); }

void TStockProtocol_F10_Version::Deliver() {
  int32_t version = 0;
  // A body too short for the version leaves the callback uncalled, so no made-up version 0 is
  // passed on.
  if (!BodyReader(Body()).I32At(0, version)) return;
  if (on_version_) on_version_(version);
}

// --- TStockProtocol_GPGX -------------------------------------------------------------

TStockProtocol_GPGX::TStockProtocol_GPGX(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_GPGX", 129, static_cast<int32_t>(kMsgStockDataUpdated)) {}

// Uses no reply body, so other handlers can call it outside a delivery of this one.
void TStockProtocol_GPGX::RaiseUpdated() const { Post(DefaultWindow(), kMsgStockDataUpdated, 0, 0); }

// --- TStockProtocol_KXBZ -------------------------------------------------------------

TStockProtocol_KXBZ::TStockProtocol_KXBZ(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_KXBZ", 209, 1711) {}

void TStockProtocol_KXBZ::Deliver() {
  RecordBody body;
  // Must stay ahead of the decoding loop: first() there needs records of at least kKxbzRecordSize
  // bytes.
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, kKxbzRecordSize)) return;
  int32_t code = 0;
  // The code takes the first four bytes of the extension; a shorter one names no stock, and the
  // reply is dropped.
  if (body.extension.size() < 4) return;
  code = DecodeInt32(body.extension.data());
  const RecordSpan& records = body.records;
  std::vector<RDataRecords_KXBZ> marks(records.count());
  for (size_t i = 0; i < records.count(); ++i) {
    // Records may be longer than one annotation. For a record of 200 bytes the first 193 are
    // decoded and the last 7 ignored.
    ByteReader r(records[i].first(kKxbzRecordSize));
    (void)marks[i].DecodeFrom(r);
  }
  // Pushed marks go to the cache and requested ones to the file. Another mode stores nothing, yet
  // the message below is still posted.
  if (body.header.Mode == kBodyModePushed) {
    DataManager().GetStockData_KXBZ()->Put(code, marks);
  } else if (body.header.Mode == kBodyModeAnswer) {
    // The whole reply replaces the stock's mark file.
    (void)WriteKxbzFile(GetKxbzFileName(code), marks);
  }
  // As the stock-data-updated notice does.
  Post(DefaultWindow(), kMsgStockDataUpdated, 0, 0);
}

// --- TStockProtocol_GPSJZT -----------------------------------------------------------

TStockProtocol_GPSJZT::TStockProtocol_GPSJZT(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_GPSJZT", 194, static_cast<int32_t>(kMsgDataState)) {}

void TStockProtocol_GPSJZT::Request(HWND window) { (void)SendRequest(window, OneWordBody()); }

void TStockProtocol_GPSJZT::Deliver() {
  const BodyReader in(Body());
  int32_t version = 0;
  uint8_t status = 0;
  // The status byte follows the four bytes of the version, hence offset 4. Another version is
  // ignored, as its layout may differ.
  if (!in.I32At(0, version) || version != kVersion || !in.U8At(4, status)) return;
  // Any non-zero status becomes 1, so a status of 3 arrives as wParam 1.
  Post(DefaultWindow(), kMsgDataState, status != 0 ? 1 : 0, 0);
}

// --- TStockProtocol_FYTJ -------------------------------------------------------------

TStockProtocol_FYTJ::TStockProtocol_FYTJ(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_FYTJ", 112, 1650) {}

void TStockProtocol_FYTJ::Request(HWND window, uint8_t table, uint8_t flag, int32_t value,
                                  int32_t second_value) {
  std::string body;
  // The 14 is the length of the extension written below: 1 + 1 + 4 + 4 + 4 bytes. It must change
  // together with those fields.
  RBodyHeader{1, kBodyModePushed, 0, 0, 14}.EncodeTo(body);
  ByteWriter w(body);
  w.PutU8(table);
  w.PutU8(flag);
  w.PutI32(0);
  w.PutI32(value);
  w.PutI32(second_value);
  (void)SendRequest(window, body);
}

void TStockProtocol_FYTJ::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body)) return;
  if (body.header.Version < kMinVersion || body.header.RecordSize < TFyStatRecord::kSize) return;
  // A missing table byte becomes -1, which no real byte (0 to 255) can equal.
  const int table = body.extension.empty() ? -1 : body.extension[0];
  TFyStatistic* stats = GetFyStatistic(table);
  // An unknown table or a reply without records skips the merge, the saving and the arrival
  // notice, but not the callback at the end.
  if (stats != nullptr && !body.records.empty()) {
    std::vector<TFyStatRecord> list(body.records.count());
    for (size_t i = 0; i < list.size(); ++i) {
      ByteReader r(body.records[i]);
      (void)list[i].DecodeFrom(r);  // the record size was checked
    }
    // Merging comes before saving, so the file gets the combined table and not just this reply.
    stats->MergeRecords(list, true);
    (void)SaveFyTable(table);
    // Told after the merge, so whoever waits for the data finds it in the table. A failed save
    // does not hold this back.
    GetHistoryArrivals().Arrived(0, FrameCommand());
  }
  if (on_received_) on_received_();
}

// --- TStockProtocol_ZXJSSJ -----------------------------------------------------------

TStockProtocol_ZXJSSJ::TStockProtocol_ZXJSSJ(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_ZXJSSJ", 215, 1717) {}

}  // namespace qa
