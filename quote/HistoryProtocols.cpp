/*
 * Sends the history-data requests and stores their replies in stocks, caches and files. For the
 * STKDATA_Base classes, StoreStep takes the kind from the first extension byte, StoreKind stores
 * the records, and StoreRange gets the covered dates when the kind reports them.
 * TStockProtocol_STKDATA adds a refresh step before the storing and a search for price gaps after
 * it; its list of codes to refresh is shared by Request and the replies under refresh_mu_.
 * STKDATA2 and STKDATA_MIN check and store their replies by themselves. Charts learn of new data
 * through GetHistoryArrivals or a posted message.
 */
#include "quote/HistoryProtocols.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/Globals.h"
#include "core/RecordTypes.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "quote/BodyReader.h"
#include "core/SignalTypeSets.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RealTimeProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/ReplyHooks.h"
#include "quote/StockServiceThread.h"

namespace qa {
namespace {

constexpr uint16_t kModeExtended = 500;
// Frame 180: the codes open for margin trading (the character '1').
constexpr int kMarginCodesKind = 49;

// Records with EncodeTo/DecodeFrom: each from the first kSize bytes of its
// wire record (the record size was checked against kSize).
template <class R>
void DecodeRecords(const RecordSpan& records, std::vector<R>& out) {
  out.resize(records.count());
  for (size_t i = 0; i < records.count(); ++i) {
    // first() needs a stride of at least kSize, which the callers test beforehand; bytes of a
    // longer wire record beyond kSize are passed over.
    ByteReader r(records[i].first(R::kSize));
    (void)out[i].DecodeFrom(r);
  }
}

// Packed records of the record lists: the bytes are the record.
template <class R>
void CopyRecords(const RecordSpan& records, std::vector<R>& out) {
  out.resize(records.count());
  // R must be trivially copyable and at least kSize bytes large, because memcpy writes straight
  // into it without decoding a field.
  for (size_t i = 0; i < records.count(); ++i) std::memcpy(&out[i], records[i].data(), R::kSize);
}

TStock* FindStock(int32_t code) { return GetStockManager().FindStockByIntCode(code); }

// Kind 76: the last record names the stock (int32) and the signal (a
// 200-byte code text); the others replace that stock's cycle hints.
void StoreZqtsTrailer(const RecordBody& body) {
  const RecordSpan& wire = body.records;
  if (wire.stride() < RDataRecords_DYWQ_ZQTS::kSize || wire.count() < 2) return;
  std::vector<RDataRecords_DYWQ_ZQTS> records;
  DecodeRecords(wire, records);
  // This has to be a copy: a reference into the vector would dangle after pop_back, and the
  // trailer is still needed for the key and the file name.
  const RDataRecords_DYWQ_ZQTS trailer = records.back();
  records.pop_back();
  const char* text = reinterpret_cast<const char*>(trailer.text);
  // The code text may fill its field without a closing zero byte, so the length is bounded by the
  // field size.
  const std::string code_text(text, strnlen(text, sizeof(trailer.text)));
  THLSignalType type{};
  // A code that names no signal drops the whole reply before the cache or the file is touched,
  // since the hints are keyed by signal type as well as by stock.
  if (!FindSignalByCode(code_text, type)) return;
  DataManager().GetData_DYWQ_ZQTS()->Replace(static_cast<uint8_t>(type), trailer.value, records);
  (void)WriteZqtsFile(GetZqtsFileNameOfCode(trailer.value, static_cast<int>(type), body.header.Mode == kBodyModePushed),
                      records);
  // The charts of the stock read its hints again.
  GetHistoryArrivals().Arrived(trailer.value, 76);
}

// Kind 77: the int32 at byte 9 of the last record is the table version.
void StoreDywqLsanTrailer(const RecordBody& body) {
  const RecordSpan& wire = body.records;
  if (wire.stride() < RDataRecords_DYWQ_ZB_C::kSize || wire.count() < 2) return;
  std::vector<RDataRecords_DYWQ_ZB_C> records;
  DecodeRecords(wire, records);
  // The trailer was decoded like the case records, so its version comes out in the field date. It
  // must leave the vector before Merge, or it would be merged as a case.
  const int32_t version = records.back().date;
  records.pop_back();
  // When Merge returns false, the configured version and the file stay as they were and no chart
  // is told.
  if (!DataManager().GetStockData_DYWQ_LSAN()->Merge(version, records)) return;
  GetSysConfig().GetDYWQ_LSAN().SetVersion(version);
  (void)WriteRecordArray<RDataRecords_DYWQ_ZB_C>(GetDywqAlFileName(), records, false);
  // Every chart's overlay marks read the case table again.
  GetHistoryArrivals().Arrived(0, 77);
}

// Kind 78 (mode 500 only): the last record keys the bars: date (0), time
// (4), code (12), period code (16), period parameter (20).
void StoreLsanTrailer(const RecordBody& body) {
  if (body.header.Mode != kModeExtended) return;
  const RecordSpan& wire = body.records;
  if (wire.stride() < RDataRecords_MIN_STK::kSize) return;
  TStockData_HQ_LSAN* cache = DataManager().GetStockData_HQ_LSAN();
  // A reply with the trailer alone stores no bars and writes no file, yet NotifyChanged below
  // still runs for it.
  if (wire.count() >= 2) {
    std::vector<RDataRecords_MIN_STK> records;
    DecodeRecords(wire, records);
    // The key is read from the raw bytes because its layout differs from a bar's. DecodeRecords
    // has also turned the trailer into a bar, which pop_back removes before the cache and the file
    // get the list.
    const uint8_t* t = wire[wire.count() - 1].data();
    const int32_t date = DecodeInt32(t);
    const int32_t time = DecodeInt32(t + 4);
    const int32_t code = DecodeInt32(t + 12);
    const uint8_t period = t[16];
    const int32_t days = DecodeInt32(t + 20);
    records.pop_back();
    cache->Set(code, period, days, time, date, records);
    (void)WriteRecordArray<RDataRecords_MIN_STK>(GetLsanFileName(code, period, days, time, date), records, false);
  }
  cache->NotifyChanged();
}

// The bar kinds: route the records by the reply's shape.
template <class R>
bool StoreBars(int kind, uint8_t per_date_mode, const RecordSpan& wire, TStockRange& range) {
  // The test for an empty span also protects front() and back() further down.
  if (wire.stride() < R::kSize || wire.empty()) return false;
  std::vector<R> records;
  DecodeRecords(wire, records);
  THistoryReplyTargets targets;
  // shown_stock gives null for a stock that is not on show, even if the manager knows it; the
  // stocks lookup has no such limit.
  targets.shown_stock = [](int32_t code) { return IsStockCodeShown(code) ? FindStock(code) : nullptr; };
  targets.stocks = FindStock;
  targets.save_failed = [](const std::string& path, const std::string& cause) {
    if (const auto& hook = GetReplyHooks().save_failed) hook(path, cause);
  };
  (void)RouteHistoryReply<R>(kind, per_date_mode, records, targets);
  // The range is taken from the first and last record as they arrived, without looking for the
  // smallest or largest date, so it relies on the reply's order.
  range = {records.front().code, records.front().date, records.back().date};
  return true;
}

// Returns true only when range has been filled, which makes StoreStep pass it on to StoreRange.
// False is therefore no sign of failure: kinds kept in caches of their own, such as 47 or 79,
// return it after storing their records too.
bool StoreKind(int kind, uint8_t per_date_mode, const RecordBody& body, TStockRange& range) {
  const RecordSpan& wire = body.records;
  switch (kind) {
    case 1:
      return StoreBars<RDataRecords_STK_ORG_K>(kind, per_date_mode, wire, range);
    case 2:
      return StoreBars<RDataRecords_STK_ZX_K>(kind, per_date_mode, wire, range);
    case 3:
      return StoreBars<RDataRecords_STK_DX_K>(kind, per_date_mode, wire, range);
    case 4:
      return StoreBars<RDataRecords_STK_RSI_K>(kind, per_date_mode, wire, range);
    case 5:
      return StoreBars<RDataRecords_STK_LEVEL_K>(kind, per_date_mode, wire, range);
    case 6:
    case 10:
    case 11:
      return StoreBars<RDataRecords_STK_DYWQ_GDD_K>(kind, per_date_mode, wire, range);
    case 8:
      return StoreBars<RDataRecords_STK_BS_K>(kind, per_date_mode, wire, range);
    case 47: {  // market sentiment: replaces the cache
      if (wire.stride() < RStockDatas_SCRQ::kSize) return false;
      std::vector<RStockDatas_SCRQ> records;
      CopyRecords(wire, records);
      DataManager().GetStockData_SCRQ()->Update(records);
      return false;
    }
    case 48: {  // margin trading; the first record carries the stock code
      if (wire.stride() < RStockDatas_RZRQ::kSize || wire.count() < 2) return false;
      std::vector<RStockDatas_RZRQ> records;
      DecodeRecords(wire, records);
      // The first record is a carrier: its date field holds the stock code. Of five records, four
      // are merged, and the range runs from the date of the second to that of the fifth.
      TStock* stock = FindStock(records.front().date);
      if (stock == nullptr) return false;
      for (size_t i = 1; i < records.size(); ++i) (void)stock->MergeMarginRecord(records[i], kSourceServer);
      range = {records.front().date, records[1].date, records.back().date};
      return true;
    }
    case 64: {  // opening volume
      if (wire.stride() < RDataRecords_KPL::kSize) return false;
      std::vector<RDataRecords_KPL> records;
      DecodeRecords(wire, records);
      TStockManager& manager = GetStockManager();
      // Each record is merged by the manager under its own code, while range below names only the
      // code of the first.
      for (const RDataRecords_KPL& r : records) (void)manager.MergeOpeningVolume(r, kSourceServer);
      range = {records.front().code, records.front().date, records.back().date};
      return true;
    }
    case 70: {  // J-value range statistics
      if (wire.stride() < RDataRecords_KDJ2_JZTJ::kSize) return false;
      std::vector<RDataRecords_KDJ2_JZTJ> records;
      CopyRecords(wire, records);
      DataManager().GetStockData_KDJ2_JZTJ()->Update(records);
      return false;
    }
    case 75: {  // after-hours values: 24 bytes on the wire, 32 stored
      // The wire record is code, date, volume and amount, 4 + 4 + 8 + 8 = 24 bytes, so the stored
      // type's own size cannot serve as the stride check here.
      constexpr size_t kWireSize = 24;
      if (wire.stride() < kWireSize) return false;
      std::vector<RDataRecords_STK_FJXX_A> records(wire.count());
      for (size_t i = 0; i < wire.count(); ++i) {
        const uint8_t* p = wire[i].data();
        RDataRecords_STK_FJXX_A& r = records[i];
        // Clears the fields the wire does not carry before the four known ones are set.
        r = {};
        r.code = DecodeInt32(p);
        r.date = DecodeInt32(p + 4);
        r.volume = DecodeInt64(p + 8);
        r.amount = DecodeInt64(p + 16);
      }
      ApplyFjxxRecords(FindStock, records);
      range = {records.front().code, records.front().date, records.back().date};
      return true;
    }
    case 79: {  // call-auction volumes of one stock
      if (wire.stride() < RDataRecords_JHJJ::kSize) return false;
      std::vector<RDataRecords_JHJJ> records;
      DecodeRecords(wire, records);
      // The file is named after the first record's code, so a reply that mixes stocks would end up
      // under the wrong name; it is refused before the cache is set.
      if (!JhjjAllSameCode(records)) return false;
      DataManager().GetData_JHJJ()->Set(records);
      (void)WriteJhjjFile(GetStkKindFileName(79, FormatCode6(records.front().code), false, ""), records);
      MarketStatisticsSource().SetActive(true);
      return false;
    }
    case 72:  // popularity dates of the zxrq file
    case 73: {  // and of the yjrq file
      if (wire.stride() < RDataRecords_ZXRQ::kSize) return false;
      std::vector<RDataRecords_ZXRQ> records;
      DecodeRecords(wire, records);
      TStockData_ZXRQ* cache =
          kind == 72 ? DataManager().GetStockData_ZXRQ_ZXRQ() : DataManager().GetStockData_ZXRQ_YJRQ();
      cache->Update(records);
      // A reply of a single record updates the cache but does not cause a save; two or more
      // records do. The same rule holds for kind 74.
      if (records.size() > 1) (void)cache->Save();
      MarketStatisticsSource().SetActive(true);
      return false;
    }
    case 74: {  // DYWQ high/low popularity dates
      if (wire.stride() < RDataRecords_DYWQ_GDDRQ::kSize) return false;
      std::vector<RDataRecords_DYWQ_GDDRQ> records;
      DecodeRecords(wire, records);
      TStockData_DYWQ_GDDRQ* cache = DataManager().GetStockData_DYWQ_GDDRQ();
      cache->Update(records);
      if (records.size() > 1) (void)cache->Save();
      MarketStatisticsSource().SetActive(true);
      return false;
    }
    case 76:
      StoreZqtsTrailer(body);
      return false;
    case 77:
      StoreDywqLsanTrailer(body);
      return false;
    case 78:
      StoreLsanTrailer(body);
      return false;
    default:
      // Unknown kinds.
      return false;
  }
}

// An empty list gives an empty text, and {4, 0, 7} gives "4,0,7", with no comma at either end.
std::string JoinInts(std::initializer_list<int32_t> values) {
  std::string text;
  for (int32_t v : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(v);
  }
  return text;
}

// The text of a history-data request: "kind,code,values...".
std::string KindCodeText(int32_t kind, std::string_view code, std::initializer_list<int32_t> values) {
  // The code keeps its place even when it is empty: kind 5 with no code and the values 0, 0, 9
  // gives "5,,0,0,9".
  std::string text = std::to_string(kind);
  text += ',';
  text.append(code);
  text += ',';
  text += JoinInts(values);
  return text;
}

}  // namespace

THistoryArrivals& GetHistoryArrivals() {
  static THistoryArrivals arrivals;
  return arrivals;
}

// --- TStockProtocol_STKDATA_Base -----------------------------------------------------

TStockProtocol_STKDATA_Base::TStockProtocol_STKDATA_Base(TStockProtocolOwner& owner, const char* class_name,
                                                         uint8_t frame, int32_t code, uint8_t per_date_mode)
    : TStockProtocol_JX(owner, class_name, frame, code), per_date_mode_(per_date_mode) {}

// By default the range is dropped; TStockProtocol_STKDATA overrides this to record it on the stock
// and tell the charts.
void TStockProtocol_STKDATA_Base::StoreRange(int, const TStockRange&) {}

bool TStockProtocol_STKDATA_Base::StoreStep(const RecordBody& body) {
  // Some kinds in StoreKind call front() and back() without a test of their own, so replies with a
  // Count of 0 have to stop here.
  if (body.header.Version < kMinVersion || body.header.RecordSize == 0 || body.header.Count == 0) return false;
  if (body.extension.empty()) return false;
  const int kind = body.extension[0];
  TStockRange range;
  if (!StoreKind(kind, per_date_mode_, body, range)) return false;
  StoreRange(kind, range);
  return true;
}

void TStockProtocol_STKDATA_Base::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body)) return;
  (void)StoreStep(body);
}

// --- TStockProtocol_STKDATA ----------------------------------------------------------

TStockProtocol_STKDATA::TStockProtocol_STKDATA(TStockProtocolOwner& owner)
    : TStockProtocol_STKDATA_Base(owner, "TStockProtocol_STKDATA", 81, 1625, 0) {}

void TStockProtocol_STKDATA::SendText(HWND window, const std::string& text, uint16_t mode) {
  (void)SendRequest(window, TStockServiceThread::BuildTextBody(kMinVersion, mode, text));
}

void TStockProtocol_STKDATA::Request(HWND window, std::string_view code, int32_t kind, int32_t first,
                                     int32_t second, int32_t third, bool refresh) {
  const std::string text = KindCodeText(kind, code, {first, second, third});
  if (refresh) {
    // The code is listed before the request goes out, so that even a quick reply finds it. The
    // lock ends with this block and is not held while sending. A code already waiting is not added
    // twice, so one matching reply uses it up.
    std::lock_guard<std::mutex> guard(refresh_mu_);
    if (std::find(refresh_.begin(), refresh_.end(), code) == refresh_.end()) refresh_.emplace_back(code);
  }
  SendText(window, text, kBodyModeAnswer);
}

void TStockProtocol_STKDATA::RequestKind(HWND window, int32_t kind, int32_t value) {
  // The empty code and the two zeros keep value in the last position of the text.
  Request(window, {}, kind, 0, 0, value, false);
}

void TStockProtocol_STKDATA::RequestMinute(HWND window, std::string_view code, int32_t kind, int32_t period,
                                           int32_t first, int32_t date, int32_t second, int32_t third,
                                           bool extended) {
  // The date goes out twice, followed by a fixed 50 and the period. With extended the request
  // carries mode 500, the only mode StoreLsanTrailer accepts in a reply.
  SendText(window, KindCodeText(kind, code, {date, date, 50, period, first, second, third}),
           extended ? kModeExtended : kBodyModeAnswer);
}

void TStockProtocol_STKDATA::RequestTrend(HWND window, std::string_view code, int32_t kind, int32_t flag,
                                          int32_t first, int32_t second, int32_t third) {
  // The order on the wire differs from the parameters: flag comes after the three values, and a
  // constant 0 closes the list.
  SendText(window, KindCodeText(kind, code, {first, second, third, flag, 0}), kBodyModeAnswer);
}

bool TStockProtocol_STKDATA::InRefreshList(std::string_view code) const {
  // The answer holds only for the moment of the call, as a reply may remove the code once the lock
  // is released.
  std::lock_guard<std::mutex> guard(refresh_mu_);
  return std::find(refresh_.begin(), refresh_.end(), code) != refresh_.end();
}

void TStockProtocol_STKDATA::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body)) return;
  bool refresh_waiting = false;
  {
    // The lock must be released before RefreshStep, which takes the same non-recursive mutex. The
    // flag only saves the call when nothing waits; RefreshStep looks the code up again under the
    // lock.
    std::lock_guard<std::mutex> guard(refresh_mu_);
    refresh_waiting = !refresh_.empty();
  }
  // The refresh comes first because it clears and reloads the stock. After StoreStep, that
  // clearing would hit the records just merged from this reply.
  if (refresh_waiting) RefreshStep(body);
  (void)StoreStep(body);
  // This step does not depend on what StoreStep returned; it reads the raw records again and makes
  // its own checks of kind and size.
  if (body.header.Count != 0) ExRightsStep(body);
}

void TStockProtocol_STKDATA::StoreRange(int kind, const TStockRange& range) {
  TStock* stock = FindStock(range.code);
  if (stock == nullptr) return;
  // The range is set before the charts are told, so a chart that reads it on the notice finds the
  // new one.
  stock->SetDataRange(kind, range.first, range.last);
  GetHistoryArrivals().Arrived(range.code, kind);
}

void TStockProtocol_STKDATA::RefreshStep(const RecordBody& body) {
  if (body.header.Version < kMinVersion || body.header.Count == 0) return;
  if (body.extension.empty() || body.extension[0] != day_kind::kRx) return;
  if (body.header.RecordSize < RDataRecords_STK_ORG_K::kSize) return;
  // Only the first record is looked at, so the reply refreshes one stock at most.
  const int32_t code = DecodeInt32(body.records[0].data());
  const std::string code_text = FormatCode6(code);
  {
    std::lock_guard<std::mutex> guard(refresh_mu_);
    // The list holds the texts as Request got them, so an entry is found only if it was written
    // the way FormatCode6 writes the code.
    auto it = std::find(refresh_.begin(), refresh_.end(), code_text);
    if (it == refresh_.end()) return;
    // The entry is used up here, before the stock is looked up; a code without a stock does not
    // stay in the list either.
    refresh_.erase(it);
  }
  TStock* stock = GetStockManager().FindStockByCode(code_text);
  if (stock == nullptr) return;
  stock->ClearAllData();
  {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  // Today's bar from the real-time store goes back on top of the files.
  const TRealTimeData& real_time = GetRealTimeData();
  const int32_t today = TodayYmd();
  RRealTimeRecord quote;
  // The store may still hold another day's quotes, which would otherwise be merged as a bar dated
  // today.
  if (real_time.Date() != today || !real_time.GetRecord(code, quote) || !quote.HasQuotes()) return;
  RDataRecords_STK_ORG_K bar;
  RealTimeToDayBar(today, quote, bar);
  (void)stock->MergeOrgRecord(bar, kSourceRealTime);
}

void TStockProtocol_STKDATA::ExRightsStep(const RecordBody& body) {
  constexpr size_t kSize = RDataRecords_STK_ORG_K::kSize;
  if (body.extension.empty() || body.extension[0] != day_kind::kRx || body.header.RecordSize < kSize) return;
  std::vector<RDataRecords_CQCX> found;
  const RecordSpan& wire = body.records;
  // Compares each bar with the one before it, so a single record yields nothing. The offsets read
  // are code 0, date 4, previous close 8 and close 16.
  for (size_t i = 1; i < wire.count(); ++i) {
    const uint8_t* earlier = wire[i - 1].data();
    const uint8_t* later = wire[i].data();
    const int32_t code = DecodeInt32(earlier);
    const int32_t earlier_date = DecodeInt32(earlier + 4);
    const int32_t later_date = DecodeInt32(later + 4);
    // Neighbours of different stocks, or with a date that does not rise, say nothing about a price
    // gap and are skipped.
    if (DecodeInt32(later) != code || later_date <= earlier_date) continue;
    const int32_t earlier_close = DecodeInt32(earlier + 16);
    const int32_t later_prev_close = DecodeInt32(later + 8);
    if (later_prev_close == earlier_close) continue;
    // If a bar closes at 1000 and the next gives 950 as its previous close, the pair is kept with
    // both dates and both prices; with 1000 on each side it is not.
    found.push_back({code, earlier_date, earlier_close, later_date, later_prev_close});
  }
  if (found.empty()) return;
  DataManager().GetStockData_CQCX()->Put(found);
}

// --- TStockProtocol_STKDATA_Day ------------------------------------------------------

TStockProtocol_STKDATA_Day::TStockProtocol_STKDATA_Day(TStockProtocolOwner& owner)
    : TStockProtocol_STKDATA_Base(owner, "TStockProtocol_STKDATA_Day", 80, 1646, 1) {}

void TStockProtocol_STKDATA_Day::Request(HWND window, int32_t kind, int32_t first, int32_t second) {
  (void)SendRequest(window,
                    TStockServiceThread::BuildTextBody(kMinVersion, kBodyModeAnswer, JoinInts({kind, 0, first, second, 0})));
}

// --- TStockProtocol_STKDATA2 ---------------------------------------------------------

TStockProtocol_STKDATA2::TStockProtocol_STKDATA2(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_STKDATA2", 180, 1679) {}

void TStockProtocol_STKDATA2::Request(HWND window, uint8_t kind, int32_t code, int32_t first, int32_t second,
                                      int16_t third) {
  std::string body;
  body.reserve(kRequestSize);
  // The 15 matches the bytes written below, 1 + 4 + 4 + 4 + 2, so a field added or resized here
  // must change it as well.
  RBodyHeader{kMinVersion, kBodyModeAnswer, 0, 0, 15}.EncodeTo(body);
  ByteWriter w(body);
  w.PutU8(kind);
  w.PutI32(code);
  w.PutI32(first);
  w.PutI32(second);
  // The cast keeps the bit pattern of a negative value: -1 goes out as 65535.
  w.PutU16(static_cast<uint16_t>(third));
  (void)SendRequest(window, body);
}

void TStockProtocol_STKDATA2::RequestText(HWND window, uint8_t kind, std::string_view code, int32_t first,
                                          int32_t second, int16_t third) {
  // A code that is no number is still sent, as 0; RequestSignalKinds instead sends nothing for
  // values below 1.
  Request(window, kind, conv::StrToIntDef(code, 0), first, second, third);
}

void TStockProtocol_STKDATA2::RequestSignalKinds(HWND window, std::string_view code, int32_t first,
                                                 int32_t second, int16_t third) {
  const int32_t value = conv::StrToIntDef(code, 0);
  if (value < 1) return;
  // Sends three separate requests, so the replies come back one kind at a time.
  for (uint8_t kind : {9, 12, 13}) Request(window, kind, value, first, second, third);
}

void TStockProtocol_STKDATA2::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body)) return;
  if (body.header.Version < kMinVersion || body.header.RecordSize == 0 || body.extension.empty()) return;
  const int kind = body.extension[0];
  if (kind == kMarginCodesKind) {
    if (body.header.Count == 0 || body.header.RecordSize < 4) return;
    std::vector<int32_t> codes(body.records.count());
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = DecodeInt32(body.records[i].data());
    // The reply is the complete list: codes missing from it are gone from the cache afterwards.
    DataManager().GetStockData_GPDM_RZRQ()->Replace(codes);
    return;
  }
  if (kind != day_kind::kBztd && kind != day_kind::kBztw && kind != day_kind::kBztm) return;
  if (body.header.Count == 0 || body.header.RecordSize < RStockDatas_BZT::kSize) return;
  // These records are stored under the code from the extension, an int32 right behind the kind
  // byte, hence the minimum of 1 + 4 = 5 bytes.
  if (body.extension.size() < 5) return;
  TStock* stock = FindStock(DecodeInt32(body.extension.data() + 1));
  if (stock == nullptr) return;
  std::vector<RStockDatas_BZT> records;
  DecodeRecords(body.records, records);
  for (const RStockDatas_BZT& r : records) (void)stock->MergeBztRecord(kind, r, kSourceServer);
  stock->SetDataRange(kind, records.front().date, records.back().date);
  GetHistoryArrivals().Arrived(stock->Code(), kind);
  // Called last, so the callback sees the merged records and the new range; the early returns
  // above never reach it.
  if (on_stored_) on_stored_();
}

// --- TStockProtocol_STKDATA_MIN ------------------------------------------------------

TStockProtocol_STKDATA_MIN::TStockProtocol_STKDATA_MIN(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_STKDATA_MIN", 136, 1644) {}

void TStockProtocol_STKDATA_MIN::Request(HWND window, std::string_view code, int32_t minutes, int32_t first,
                                         int32_t second, int32_t form) {
  const int32_t value = conv::StrToIntDef(code, 0);
  // The value must be positive because Deliver reads a code above 0 as the mark of the one-stock
  // layout.
  if (minutes < 1 || value <= 0) return;
  std::string body;
  body.reserve(kRequestSize);
  ByteWriter w(body);
  // The body is six int32 values, 24 bytes, in exactly this order and without an RBodyHeader in
  // front.
  for (int32_t v : {minutes, value, first, second, kMinuteBarVersion, form}) w.PutI32(v);
  (void)SendRequest(window, body);
}

void TStockProtocol_STKDATA_MIN::Deliver() {
  const std::span<const uint8_t> payload = Body();
  BodyReader in(payload);
  int32_t minutes = 0, count = 0, version = 0, unused = 0, code = 0;
  if (!in.GetI32(minutes) || !in.GetI32(count) || !in.GetI32(version) || !in.GetI32(unused) ||
      !in.GetI32(code)) {
    return;
  }
  if (version != kMinuteBarVersion || minutes <= 0 || count <= 0) return;
  // A positive code in the header stands for every bar, so the bars leave it out; otherwise each
  // bar brings its own.
  const size_t bar_size = code > 0 ? kBarWithoutCode : kBarWithCode;
  // The count is above 0 and at most 2^31, so the product fits 64 bits.
  if (payload.size() != kReplyHeaderSize + bar_size * static_cast<uint64_t>(count)) return;
  RecordSpan bars;
  if (!in.GetRecords(static_cast<uint64_t>(count), bar_size, bars)) return;

  // Without a cache for this bar length the bars are dropped, but the message at the end is still
  // posted.
  if (TMinData* cache = GetMinDataByMinutes(minutes)) {
    std::vector<RStockMinData> list(bars.count());
    uint8_t wire[kBarWithCode];
    for (size_t i = 0; i < bars.count(); ++i) {
      if (code > 0) {
        // The one-stock layout has no code: put it in front.
        EncodeFixed32(wire, static_cast<uint32_t>(code));
        // Both layouts thus reach DecodeFrom in the same form, with the code in the first four
        // bytes.
        std::memcpy(wire + 4, bars[i].data(), kBarWithoutCode);
      } else {
        std::memcpy(wire, bars[i].data(), kBarWithCode);
      }
      ByteReader r(std::span<const uint8_t>(wire, kBarWithCode));
      (void)list[i].DecodeFrom(r);
    }
    // The bars are decoded in full before merging because the same list is merged again into the
    // longer caches below.
    for (const RStockMinData& bar : list) cache->MergeBar(bar, false);
    // A long five-minute history of one stock also builds the longer bars,
    // cache by cache in this order.
    if (code > 0 && minutes == 5 && count > kFoldAbove) {
      for (int m : {10, 15, 30, 60, 80, 90, 120}) {
        TMinData* longer = GetMinDataByMinutes(m);
        if (longer == nullptr) continue;
        for (const RStockMinData& bar : list) longer->MergeBar(bar, true);
      }
    }
  }
  // Posted once for each accepted reply, after all merging; a reply refused by the checks above
  // posts nothing.
  Post(DefaultWindow(), kMsgMinuteBars, 0, 0);
}

}  // namespace qa
