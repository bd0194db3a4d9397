/*
 * Requests and receives signal data and its statistics over five frames. Each Request builds a
 * body and sends it; each Deliver parses the body received, drops it when a required part is
 * missing, and passes the result on. Frames 202 and 212 put signals into the caches of the data
 * manager and post messages to windows, frame 208 replaces the hint table and its file, and frames
 * 247 and 248 hand a version and a statistics kind to callbacks. For 202 and 212 the extension
 * read in Deliver has the byte layout that Request writes, so both sides must change together.
 */
#include "quote/DywqProtocols.h"

#include <atomic>
#include <string>
#include <utility>

#include "core/Log.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "platform/IniFile.h"
#include "quote/DywqStatLists.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/DywqRecords.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "quote/StockListProtocols.h"

namespace qa {

namespace {
// First type that is refused: 155 passes, 156 is dropped.
constexpr uint8_t kSignalTypeLimit = 156;
constexpr uint8_t kIgnoredSignalType = 126;  // '~'
constexpr uint8_t kMainWindowSignalType = 72;  // 'H'
constexpr uint8_t kMultiItemSignalType = 78;   // 'N'
}  // namespace

// ---- frame 202 -----------------------------------------------------------------------------

TStockProtocol_DYWQ_ZB::TStockProtocol_DYWQ_ZB(TStockProtocolOwner& owner)
    : TStockProtocol_JGTJ(owner, "TStockProtocol_DYWQ_ZB", 202, 1703) {}

void TStockProtocol_DYWQ_ZB::Request(HWND window, uint8_t signal_type, bool force, int32_t first_date,
                                     int32_t last_date) {
  std::string body;
  body.reserve(kRequestSize);
  // The 14 is the length of the extension put below: type at 0, first date at 1, last date at 5,
  // force flag at 9, mark at 10. A new field must change it too.
  RBodyHeaderEx{kMinVersion, kBodyModePushed, 0, 0, 14}.EncodeTo(body);
  ByteWriter w(body);
  w.PutU8(signal_type);
  w.PutI32(first_date);
  w.PutI32(last_date);
  w.PutU8(force ? 1 : 0);
  w.PutI32(kDywqJsonMark);
  (void)SendRequest(window, body);
}

void TStockProtocol_DYWQ_ZB::Deliver() {
  TextBody body;
  if (!ParseTextBody(Body(), body)) return;
  const auto& h = body.header;
  BodyReader ext(body.extension);
  uint8_t type = 0;
  int32_t last_date = 0, mark = 0;
  // The type is required because it selects the cache and the window; the last date and the mark
  // may be missing and then stay 0.
  if (h.Version < kMinVersion || h.Count == 0 || !ext.U8At(0, type) || type >= kSignalTypeLimit) return;
  if (type == kIgnoredSignalType) return;
  (void)ext.I32At(5, last_date);
  (void)ext.I32At(10, mark);
  std::vector<RDataRecord_DYWQ_ZB> rows;
  // Rows come in two forms: fixed binary rows, stepped by the record size sent so that longer rows
  // still line up, or JSON text, recognised by record size 1 together with the mark. Other
  // combinations are dropped.
  if (h.RecordSize >= kDywqFixedRowSize) {
    rows.reserve(h.Count);
    for (size_t i = 0; i < h.Count; ++i) {
      rows.push_back(DywqRecordFromFixedRow(body.data.subspan(i * h.RecordSize, h.RecordSize)));
    }
  } else if (h.RecordSize == 1 && mark == kDywqJsonMark) {
    (void)DywqRecordsFromJson(GbkToUtf8(body.text()), type, rows);
  } else {
    return;
  }
  if (rows.empty()) return;
  TStockData_DYWQ_ZB* cache = DataManager().GetStockData_DYWQ_ZB(type);
  // Without a cache for the type the rows are not kept, but the window is still told.
  if (cache != nullptr) cache->Put(rows);
  HWND target = 0;
  // Pushed bodies and type 72 go to the default window. An answer goes to the summary result
  // window if there is one, else to the window of its signal type. For other modes the target
  // stays 0.
  if (type == kMainWindowSignalType || h.Mode == kBodyModePushed) {
    target = DefaultWindow();
  } else if (h.Mode == kBodyModeAnswer) {
    const HWND summary = ResultWindowFor(0);
    target = summary > 0 ? summary : SignalResultWindow(type);
  }
  Post(target, static_cast<uint32_t>(CommandCode()), type, last_date);
}

// ---- frame 212 ------------------------------------------------------------------------------

TStockProtocol_DYWQ_ZB_A::TStockProtocol_DYWQ_ZB_A(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_DYWQ_ZB_A", 212, 1714) {}

void TStockProtocol_DYWQ_ZB_A::Request(HWND window, uint8_t signal_type, uint8_t date_type, int32_t date_days,
                                       int32_t code, int32_t first, int32_t second, int16_t third,
                                       bool all_periods, uint8_t form) {
  std::string body;
  body.reserve(kRequestSize);
  // The 26 counts the extension below: 1 + 1 + 4 + 4 + 4 + 4 + 2 + 4 + 1 + 1. Deliver reads the
  // code at 6, the mark at 20, the all-periods flag at 24 and the form at 25.
  RBodyHeaderEx{kMinVersion, kBodyModeAnswer, 0, 0, 26}.EncodeTo(body);
  ByteWriter w(body);
  w.PutU8(signal_type);
  w.PutU8(date_type);
  w.PutI32(date_days);
  w.PutI32(code);
  w.PutI32(first);
  w.PutI32(second);
  // The cast keeps the bits: -1 goes out as 0xFFFF.
  w.PutU16(static_cast<uint16_t>(third));
  w.PutI32(all_periods ? kDywqJsonMark : 0);
  w.PutU8(all_periods ? 1 : 0);
  w.PutU8(form);
  // Stored before the send, so that the answer finds its window; a later request of form 1
  // replaces it.
  if (form == 1) item_window_.store(window, std::memory_order_release);
  (void)SendRequest(window, body);
}

void TStockProtocol_DYWQ_ZB_A::Deliver() {
  TextBody body;
  if (!ParseTextBody(Body(), body)) return;
  const auto& h = body.header;
  BodyReader ext(body.extension);
  uint8_t type = 0, date_type = 0, all_periods = 0, form = 0;
  int32_t days = 0, code = 0, first = 0, mark = 0;
  if (h.Version < kMinVersion || h.Count == 0 || !ext.U8At(0, type) || type >= kSignalTypeLimit) return;
  // Type, period and code identify the items, so all must be present. The fields after them
  // default to 0, which makes a body without a form byte take the path of form 0.
  if (!ext.U8At(1, date_type) || !ext.I32At(2, days) || !ext.I32At(6, code)) return;
  (void)ext.I32At(10, first);
  (void)ext.I32At(20, mark);
  (void)ext.U8At(24, all_periods);
  (void)ext.U8At(25, form);

  std::vector<RDataRecord_DYWQ_ZB_A> items;
  // A binary row needs 11 bytes: date at 0, time at 4, sign at 8 and a 16-bit value at 9. Rows
  // carry no type or period, so these are filled in from the extension afterwards.
  if (h.RecordSize > 10) {
    items.reserve(h.Count);
    for (size_t i = 0; i < h.Count; ++i) {
      BodyReader row(body.data.subspan(i * h.RecordSize, h.RecordSize));
      RDataRecord_DYWQ_ZB_A item;
      uint8_t sign = 0;
      uint16_t value = 0;
      if (!row.I32At(0, item.ReportDate) || !row.I32At(4, item.ReportTime) || !row.U8At(8, sign) ||
          !row.U16At(9, value))
        continue;
      item.SignalSign = sign;
      item.SignalValue = value;
      items.push_back(std::move(item));
    }
    for (auto& item : items) {
      item.SignalType = type;
      item.DateType = date_type;
      item.DateDays = days;
    }
  } else if (h.RecordSize == 1 && mark == kDywqJsonMark) {
    // Every item starts with the extension's type and period; its columns
    // (the period of each item in the all-periods form) fill the rest.
    RDataRecord_DYWQ_ZB_A fresh;
    fresh.SignalType = type;
    fresh.DateType = date_type;
    fresh.DateDays = days;
    (void)DywqItemsFromJson(GbkToUtf8(body.text()), fresh, items);
  } else {
    return;
  }
  if (items.empty()) return;

  if (form == 0) {
    TDataList_DYWQ_ZB_A& list = DataManager().GetStockData_DYWQ_ZB_A()->ListRef();
    const bool by_code = all_periods != 0;
    // Decides whether the items join the list or replace it. An all-periods answer needs the same
    // type and code; otherwise the period must match too. For example, the same code with DateDays
    // 5 held and 30 received clears the list.
    const bool same = list.SignalType == type && list.StockCode == code &&
                      (by_code || (list.DateType == date_type && list.DateDays == days));
    if (!same) {
      list.Clear();
      list.SignalType = type;
      list.StockCode = code;
      list.DateType = date_type;
      list.DateDays = days;
    }
    list.MultiRecord = by_code || type == kMultiItemSignalType;
    MergeDywqSignalRecords(list, items, false);
    // The file gets the items of this answer, not the merged list. A failed write is logged, and
    // the window is still notified because the list in memory has changed.
    const std::string path =
        GetZnjgFileNameOfCode(code, date_type, days, by_code, h.Mode == kBodyModePushed, type);
    if (!SaveDywqZbAText(path, items, by_code)) WriteLog("DYWQ items: cannot write " + path);
    Post(DefaultWindow(), kMsgStockDataUpdated, 0, 0);
    return;
  }
  if (form != 1) return;
  // Form 1 leaves the shared item list and its file alone: each item becomes a full record in the
  // separate B cache, with the code and period taken from the extension.
  TStockData_DYWQ_ZB* cache = DataManager().GetStockData_DYWQ_ZB_B(type);
  if (cache != nullptr) {
    for (const auto& item : items) {
      RDataRecord_DYWQ_ZB r;
      r.StockCode = code;
      r.DateType = date_type;
      r.DateDays = days;
      r.ReportDate = item.ReportDate;
      r.ReportTime = item.ReportTime;
      r.SignalSign = item.SignalSign;
      r.SignalValue = item.SignalValue;
      r.SignalType = item.SignalType;
      r.SignalTypeA = item.SignalType;
      r.SignalValueA = item.SignalValue;
      cache->List().Update(r);
    }
  }
  // The window stored by the last request of form 1; without one the cache is filled silently.
  const HWND window = ItemAnswerWindow();
  if (window > 0) Post(window, kMsgSignalItems, code, first);
}

// ---- frame 208 ----------------------------------------------------------------------------------

TStockProtocol_DYWQ_XX::TStockProtocol_DYWQ_XX(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_DYWQ_XX", 208, 1709) {}

void TStockProtocol_DYWQ_XX::Request(int32_t held_version) {
  std::string body;
  body.reserve(kRequestSize);
  RBodyHeader{kMinVersion, kBodyModePushed, 0, 0, 4}.EncodeTo(body);
  ByteWriter w(body);
  w.PutI32(held_version);
  (void)SendRequest(0, body);
}

void TStockProtocol_DYWQ_XX::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, RDataRecords_DYWQ_XX::kSize)) return;
  int32_t version = 0;
  if (!BodyReader(body.extension).I32At(0, version)) return;
  TStockData_DYWQ_XX& held = *DataManager().GetStockData_DYWQ_XX();
  // An older table is dropped, an equal version is applied again: with 12 held, 11 is ignored
  // while 12 and 13 are taken.
  if (version < held.Version()) return;
  std::vector<RDataRecords_DYWQ_XX> records;
  records.reserve(body.records.count());
  for (size_t i = 0; i < body.records.count(); ++i) {
    ByteReader r(body.records[i]);
    RDataRecords_DYWQ_XX rec{};
    // A record that fails to decode is left out; the others are still used.
    if (rec.DecodeFrom(r)) records.push_back(rec);
  }
  (void)held.Update(version, records);
  GetSysConfig().GetDYWQ_XX().SetVersion(version);
  if (!SaveDywqXxDat(held.List().SaveToArray())) WriteLog("DYWQ hint table: cannot write the table file");
}

// ---- frames 247 and 248 --------------------------------------------------------------------------

TStockProtocol_DYWQ_GLTJ_Version::TStockProtocol_DYWQ_GLTJ_Version(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_DYWQ_GLTJ_Version", 247, 1671) {}

void TStockProtocol_DYWQ_GLTJ_Version::Request(HWND window) { (void)SendRequest(window, nullptr, 0); }

void TStockProtocol_DYWQ_GLTJ_Version::Deliver() {
  int32_t version = 0;
  // A body too short for the version fires no callback.
  if (!BodyReader(Body()).I32At(0, version)) return;
  if (on_version_) on_version_(version);
}

TStockProtocol_DYWQ_GLTJ::TStockProtocol_DYWQ_GLTJ(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_DYWQ_GLTJ", 248, 1672) {}

void TStockProtocol_DYWQ_GLTJ::Request(HWND window) { (void)SendRequest(window, nullptr, 0); }

void TStockProtocol_DYWQ_GLTJ::Deliver() {
  BodyReader in(Body());
  uint8_t kind = 0;
  int32_t length = 0;
  // The kind is at 0, the image length at 4 and the image itself from 8.
  if (!in.U8At(0, kind) || !in.I32At(4, length)) return;
  std::span<const uint8_t> image;
  // A length reaching past the body drops the frame before any list is touched. With a length of
  // zero or less there is no image to import, but the callback still fires.
  if (length > 0 && !in.SpanAt(8, static_cast<size_t>(length), image)) {
    WriteLog("DYWQ statistics: image length " + std::to_string(length) + " past the body, dropped");
    return;
  }
  if (length > 0) {
    // A kind without a list skips the import and still reaches the callback.
    if (TDataList_DYWQ_GLTJ_N* list = GetDywqStatList().FindByKind(kind)) {
      // A refused image is not news: the list keeps its data and its
      // version, so the owner neither saves nor stamps it as the new one.
      if (!list->ImportData(AsChars(image))) {
        WriteLog("DYWQ statistics: image of kind " + std::to_string(kind) + " refused");
        return;
      }
    }
  }
  if (on_data_) on_data_(kind);
}

}  // namespace qa
