/*
 * Checks the bodies of quote, tick, ranking and past-tick replies and feeds their records to the
 * stores. Frames 18 and 206 share DeliverRealTime, which passes date, time and records to
 * StoreRealTimeRecords and its five Put steps. OneNotification groups the writes of a batch, so a
 * store's observers run after the whole batch and not per record. Past ticks take another path:
 * the cache and file are filled first, then the window or view that asked is told. Frame 18 also
 * restarts a timer that reports when pushes stop coming.
 */
#include "quote/RealTimeProtocols.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/StockManager.h"
#include "core/TradeTime.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "quote/BodyReader.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/StockServiceThread.h"

namespace qa {
namespace {

// Runs `change` with the subject's notifications held back, then notifies
// once (also when `change` throws).
template <class F>
void OneNotification(TSubjectData& subject, F&& change) {
  subject.SetActive(false);
  try {
    change();
  } catch (...) {
    // Switched on again here too, or one exception would leave the subject silent.
    subject.SetActive(true);
    throw;
  }
  subject.SetActive(true);
}

// The decoded records of the body being stored. GUI thread only; kept
// between replies so a push of thousands of records allocates nothing.
std::vector<RDataRecords_RT_FJXX>& RealTimeScratch() {
  // The next body overwrites these records, so a span into them must not outlive the store step
  // that filled them.
  static std::vector<RDataRecords_RT_FJXX> records;
  return records;
}

// The real-time body test of frames 18 and 206 and the store step; false
// when the body was refused.
bool DeliverRealTime(std::span<const uint8_t> payload, uint16_t min_version) {
  RecordBody body;
  if (!ParseRecordBody(payload, body) || !body.Passes(min_version, RDataRecords_RT_FJXX::kSize)) return false;
  int32_t date = 0, time = 0;
  // The extension holds the date at byte 0 and the time at byte 4, so both reads need 8 bytes.
  if (body.extension.size() < 8) return false;
  date = DecodeInt32(body.extension.data());
  time = DecodeInt32(body.extension.data() + 4);
  // The stride goes along because a wire record may be longer than the part decoded here.
  StoreRealTimeRecords(date, time, body.records.bytes(), body.records.stride());
  return true;
}

}  // namespace

void RealTimeToDayBar(int32_t date, const RRealTimeRecord& record, RDataRecords_STK_ORG_K& out) {
  // PutQuotesIntoDays reuses one bar for many stocks; the reset keeps fields not set below from
  // carrying over.
  out = {};
  out.code = record.code;
  out.date = date;
  out.base.prev_close = record.prev_close;
  out.base.open = record.open;
  out.base.close = record.last;
  out.base.high = record.high;
  out.base.low = record.low;
  out.base.volume = record.volume;
  out.base.amount = record.amount;
}

void PutFjxxRecords(TData_STK_FJXX& after_hours, int32_t date, int32_t time,
                    std::span<const RDataRecords_RT_FJXX> records) {
  for (const RDataRecords_RT_FJXX& r : records) {
    after_hours.Put({r.quote.code, date, time, 0, r.after_hours_volume, r.after_hours_amount});
  }
}

void PutQuotesIntoDays(TStockManager& manager, int32_t date, int32_t time,
                       std::span<const RDataRecords_RT_FJXX> records) {
  std::vector<RDataRecords_STK_FJXX_A> fjxx;
  RDataRecords_STK_ORG_K bar;
  for (const RDataRecords_RT_FJXX& r : records) {
    // Without a last price, bid 1 or ask 1 no bar is merged, and the record's after-hours values
    // are passed over here too.
    if (!r.quote.HasQuotes()) continue;
    RealTimeToDayBar(date, r.quote, bar);
    (void)manager.MergeOrgRecord(bar, kSourceRealTime);
    if (r.after_hours_volume > 0) {
      fjxx.push_back({r.quote.code, date, time, 0, r.after_hours_volume, r.after_hours_amount});
    }
  }
  // Applied in one call after the loop, when the day bars of the whole batch have been merged.
  if (!fjxx.empty()) {
    ApplyFjxxRecords([&manager](int32_t code) { return manager.FindStockByIntCode(code); }, fjxx);
  }
}

void PutRealTimeRecords(TRealTimeData& real_time, int32_t date, int32_t time,
                        std::span<const RDataRecords_RT_FJXX> records) {
  OneNotification(real_time, [&] {
    // Compared before SetDate overwrites the old date. Clearing drops the former day's quotes, so
    // stocks absent from this batch do not keep them.
    if (real_time.Date() != date) real_time.Clear();
    real_time.SetDate(date);
    real_time.SetTime(time);
    for (const RDataRecords_RT_FJXX& r : records) real_time.Update(r.quote, false);
  });
}

void PutAfterHoursTicks(THqData& after_ticks, int32_t date, int32_t time,
                        std::span<const RDataRecords_RT_FJXX> records) {
  after_ticks.UpdateDateByHq(date, false);
  bool stored = false;
  for (const RDataRecords_RT_FJXX& r : records) {
    if (r.after_hours_volume <= 0) continue;
    THqDataRecord tick = RealTimeToTick(r.quote, date, time);
    // The day totals set by RealTimeToTick give way to the after-hours ones; price, bid and ask
    // stay those of the quote.
    tick.volume = r.after_hours_volume;
    tick.amount = r.after_hours_amount;
    // Update must stand left of ||: with stored first, short-circuiting would skip every record
    // after the first one stored.
    stored = after_ticks.Update(tick, r.quote.prev_close, false, true) || stored;
  }
  if (stored) after_ticks.Changed();
}

void PutTicks(THqData& ticks, int32_t date, int32_t time, std::span<const RDataRecords_RT_FJXX> records) {
  OneNotification(ticks, [&] {
    for (const RDataRecords_RT_FJXX& r : records) (void)ticks.UpdateFromRealTime(date, time, r.quote);
  });
}

void StoreRealTimeRecords(int32_t date, int32_t time, std::span<const uint8_t> bytes, size_t stride) {
  // Also rules out a stride of 0 before the division below.
  if (stride < RDataRecords_RT_FJXX::kSize) return;
  std::vector<RDataRecords_RT_FJXX>& records = RealTimeScratch();
  // Counts whole records: 500 bytes at stride 160 give n = 3 and leave 20 bytes unread. At stride
  // 176, record 1 starts at byte 176 and its last 16 bytes are skipped.
  const size_t n = bytes.size() / stride;
  records.resize(n);
  for (size_t i = 0; i < n; ++i) {
    ByteReader r(bytes.subspan(i * stride, RDataRecords_RT_FJXX::kSize));
    (void)records[i].DecodeFrom(r);  // the stride was checked
  }
  // 1. The after-hours values of every record. 2. Today's bar of every stock
  // that has quotes, with its after-hours values. 3. The real-time store,
  // cleared on a new date. 4. The after-hours tick store: one notification,
  // and only when a tick was stored (a new date alone, or a push repeating
  // stored ticks, tells nobody). 5. The global tick store.
  PutFjxxRecords(*DataManager().GetData_STK_FJXX(), date, time, records);
  PutQuotesIntoDays(GetStockManager(), date, time, records);
  PutRealTimeRecords(GetRealTimeData(), date, time, records);
  PutAfterHoursTicks(*DataManager().GetHqData(), date, time, records);
  PutTicks(GetHqDataStore(), date, time, records);
}

// --- TStockProtocol_RT ---------------------------------------------------------------

TStockProtocol_RT::TStockProtocol_RT(TStockProtocolOwner& owner)
    : TStockProtocol(owner, "TStockProtocol_RT", 18, kNoCommand) {
  // A push every few seconds: the service thread reads on while it is stored.
  SetQueued(true);
}

TStockProtocol_RT::~TStockProtocol_RT() = default;

void TStockProtocol_RT::DeliverQueued(std::span<const uint8_t> body) {
  // Pushed quotes change shown data only: the main window's menu and button
  // rules need not run again for them.
  if (MessageLoop* loop = MessageLoop::Current()) loop->NoteViewOnlyWork();
  // A refused body does not restart the stall timer.
  if (!DeliverRealTime(body, kMinVersion)) return;
  StallStep();
}

// The timer is made by StallStep when first needed, so a null pointer counts as not running.
bool TStockProtocol_RT::StallTimerRunning() const { return stall_timer_ && stall_timer_->Running(); }

void TStockProtocol_RT::StallStep() {
  const int64_t now = TickCountMs();
  // Rereads the setting when it has not been read yet, when the clock stands before the last read,
  // or when the value is kRemindReadMs old. Pushes in between use the kept value.
  if (remind_read_ms_ < 0 || now < remind_read_ms_ || now - remind_read_ms_ >= kRemindReadMs) {
    remind_ = GetSysConfig().IniFile().ReadBool("Server", "TimeRemind", false);
    remind_read_ms_ = now;
  }
  if (!remind_) return;
  if (!Owner().FrameLayer().IsConnected() || !TradeTimeShSz().IsTradingNow()) return;
  if (!stall_timer_) {
    // Made here, on the GUI thread, so it ticks on the GUI thread's loop.
    stall_timer_ = std::make_unique<TTimer>();
    stall_timer_->SetEnabled(false);
    stall_timer_->SetInterval(kStallMs);
    stall_timer_->SetOnTimer([this] { OnStall(); });
  }
  // Off then on starts the interval afresh, so the wait is measured from the latest push and not
  // from the first.
  stall_timer_->SetEnabled(false);
  stall_timer_->SetEnabled(true);
}

void TStockProtocol_RT::OnStall() {
  // Stopped first, so one silence posts at most one message; a later push can arm the timer again.
  stall_timer_->SetEnabled(false);
  if (Owner().FrameLayer().IsConnected()) Post(DefaultWindow(), kMsgQuotesStalled, 0, 0);
}

// --- TStockProtocol_RT_A -------------------------------------------------------------

TStockProtocol_RT_A::TStockProtocol_RT_A(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_RT_A", 206, 1707) {}

void TStockProtocol_RT_A::RequestList(HWND window, std::span<const std::string_view> codes) {
  std::string text;
  for (std::string_view code : codes) {
    // The comma goes before each code but the first: 490001 and 399001 become "490001,399001", and
    // an empty list gives an empty text.
    if (!text.empty()) text += ',';
    text.append(code);
  }
  (void)SendRequest(window, TStockServiceThread::BuildTextBody(4, kBodyModePushed, text));
}

void TStockProtocol_RT_A::RequestAll(HWND window) {
  (void)SendRequest(window, TStockServiceThread::BuildTextBody(4, kBodyModeAnswer, {}));
}

void TStockProtocol_RT_A::Deliver() { (void)DeliverRealTime(Body(), kMinVersion); }

// --- TStockProtocol_HQ ---------------------------------------------------------------

TStockProtocol_HQ::TStockProtocol_HQ(TStockProtocolOwner& owner, const char* class_name, uint8_t frame,
                                     bool stamp_minutes)
    : TStockProtocol(owner, class_name, frame, kNoCommand), stamp_minutes_(stamp_minutes) {}

void TStockProtocol_HQ::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, THqDataRecord::kSize)) return;
  // An empty extension reads as kind 0. Kinds 1 and 2 go to the store that PutAfterHoursTicks
  // fills, other kinds to the global one.
  const uint8_t kind = body.extension.empty() ? 0 : body.extension[0];
  THqData& global = GetHqDataStore();
  THqData& store = (kind == 1 || kind == 2) ? *DataManager().GetHqData() : global;
  // Read once, so the codes of one reply share the same stamp.
  const TDateTime stamp = stamp_minutes_ ? Now() : 0;
  OneNotification(store, [&] {
    int32_t last_code = 0;
    bool first = true;
    for (size_t i = 0; i < body.records.count(); ++i) {
      ByteReader r(body.records[i]);
      THqDataRecord tick;
      if (!tick.DecodeFrom(r)) continue;
      (void)store.Update(tick, -1, true, true);
      // Stamps once per run of equal codes: 5, 5, 7 stamps twice. The first flag is needed because
      // a leading code 0 would equal the starting last_code.
      if (stamp_minutes_ && (first || tick.code != last_code)) store.SetMinuteStamp(tick.code, stamp);
      first = false;
      last_code = tick.code;
    }
  });
  // Runs after the batch, so the date passed on is the one the global store has with the new ticks
  // in.
  if (kind == 0) DataManager().GetHqData()->UpdateDateByHq(global.Date(), true);
}

TStockProtocol_HQ_MX::TStockProtocol_HQ_MX(TStockProtocolOwner& owner)
    : TStockProtocol_HQ(owner, "TStockProtocol_HQ_MX", 21, false) {}

TStockProtocol_HQ_MIN::TStockProtocol_HQ_MIN(TStockProtocolOwner& owner)
    : TStockProtocol_HQ(owner, "TStockProtocol_HQ_MIN", 19, true) {}

// --- TStockProtocol_8X ---------------------------------------------------------------

TStockProtocol_8X::TStockProtocol_8X(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_8X", 25, 1632) {}

void TStockProtocol_8X::Request(HWND window, int32_t kind) {
  std::string body;
  ByteWriter(body).PutI32(kind);
  (void)SendRequest(window, body);
}

void TStockProtocol_8X::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body) || !body.Passes(kMinVersion, kRecordSize)) return;
  if (body.extension.size() < 2) return;
  const int16_t kind = static_cast<int16_t>(DecodeFixed16(body.extension.data()));
  // The kind comes off the wire, so its range is tested before the lookup: 84 asks for a store, 85
  // ends the call with nothing written.
  TStockSortData* store = (kind >= 81 && kind <= 84) ? GetStockSortData(kind) : nullptr;
  if (store == nullptr) return;
  OneNotification(*store, [&] {
    for (size_t i = 0; i < body.records.count(); ++i) {
      ByteReader r(body.records[i]);
      uint8_t list = 0, position = 0;
      TStockSortItem item;
      // On the wire the list number precedes the position, while SetEntry takes the position
      // first.
      if (!r.GetU8(list) || !r.GetU8(position) || !item.DecodeFrom(r)) continue;
      try {
        store->SetEntry(position, list, item);
      } catch (const std::exception&) {
        // A position or list outside the store: that entry is lost.
      }
    }
  });
}

// --- TStockProtocol_HQ_STK -----------------------------------------------------------

TStockProtocol_HQ_STK::TStockProtocol_HQ_STK(TStockProtocolOwner& owner)
    : TStockProtocol_JX(owner, "TStockProtocol_HQ_STK", 207, static_cast<int32_t>(kMsgPastTicks)) {}

void TStockProtocol_HQ_STK::Request(int32_t code, int32_t first_date, int32_t last_date, int16_t days) {
  // Sends nothing when the last answer covers the whole range. With days 10 to 20 held, 12 to 15
  // is skipped, but 12 to 21 is requested in full. Dates as yyyymmdd numbers compare in calendar
  // order.
  if (code == HeldCode() && first_date >= HeldFirst() && last_date <= HeldLast()) return;
  std::string body;
  // The 14 equals the length of the fields appended below, 3 * 4 + 2 bytes, so the two must change
  // together.
  RBodyHeader{1, kBodyModePushed, 0, 0, 14}.EncodeTo(body);
  ByteWriter w(body);
  w.PutI32(code);
  w.PutI32(first_date);
  w.PutI32(last_date);
  w.PutU16(static_cast<uint16_t>(days));
  (void)SendRequest(0, body);
}

void TStockProtocol_HQ_STK::RequestForWindow(HWND window, int32_t code, int32_t date) {
  // Setting one kind of target drops the other, so an answer goes to whoever asked last.
  target_window_ = window;
  target_view_ = nullptr;
  Request(code, date, date, 0);
}

void TStockProtocol_HQ_STK::RequestForView(TPastTickTarget* view, int32_t code, int16_t days, int32_t date) {
  // Bad arguments return before the targets are touched, which leaves an earlier request's target
  // in place.
  if (view == nullptr || code <= 0 || date <= 0) return;
  const std::optional<TDateTime> day = conv::YmdToDate(date);
  if (!day) return;
  target_window_ = 0;
  target_view_ = view;
  // Kept beside the raw pointer because the view may be gone when the answer arrives; Deliver
  // tests it.
  target_alive_ = view->Liveness();
  if (days > 1) {
    // Reaches back further in calendar days than the count asked for: 5 gives max(100, 50) = 100,
    // and 20 gives max(100, 200) = 200.
    const int back = std::max(100, 10 * static_cast<int>(days));
    Request(code, conv::DateToYmd(conv::IncDay(*day, -back)), date, days);
  } else {
    Request(code, date, date, 0);
  }
}

void TStockProtocol_HQ_STK::ForgetView(const TPastTickTarget* view) {
  // The comparison keeps a closing view from cancelling the request of another.
  if (target_view_ == view) target_view_ = nullptr;
}

void TStockProtocol_HQ_STK::Deliver() {
  RecordBody body;
  if (!ParseRecordBody(Body(), body)) return;
  // The loop below cuts kRecordSize bytes from each record, so a smaller record size must be
  // refused here.
  if (body.header.Version < kMinVersion || body.header.RecordSize < kRecordSize) return;
  if (body.extension.size() < 12) return;
  const int32_t code = DecodeInt32(body.extension.data());
  const int32_t date = DecodeInt32(body.extension.data() + 4);
  const int32_t last = DecodeInt32(body.extension.data() + 8);
  // The tick-history cache and the past-quote file (25-byte records, packed)
  // are filled before anyone hears of the answer, so a receiver finds the
  // new ticks in either.
  std::vector<RDataRecords_HQ_STK> records(body.records.count());
  std::string bytes;
  bytes.reserve(body.records.count() * kRecordSize);
  for (size_t i = 0; i < body.records.count(); ++i) {
    // Drops whatever a longer wire record holds past the known fields, which keeps the file
    // packed: 4 records make 100 bytes.
    const std::span<const uint8_t> wire = body.records[i].first(kRecordSize);
    ByteReader r(wire);
    (void)records[i].DecodeFrom(r);
    bytes.append(AsChars(wire));
  }
  DataManager().GetStockData_HQ_STK()->Set(code, date, records);
  // An empty answer writes no file, yet the cache and the held range are still set, so Request
  // does not ask for that range again while it is held.
  if (!records.empty()) (void)WriteFileBuffer(GetHisHqFileName(code, date), AsBytes(bytes), false);
  // Set after the cache is filled; recorded earlier, the range could make Request skip ticks that
  // are not there yet.
  held_code_.store(code, std::memory_order_release);
  held_first_.store(date, std::memory_order_release);
  held_last_.store(last, std::memory_order_release);
  if (target_window_ > 0) Post(target_window_, kMsgPastTicks, code, date);
  // The expiry test comes before the call through the raw pointer. The target stays set, so a
  // later answer reaches it too.
  if (target_view_ != nullptr && !target_alive_.expired()) target_view_->OnPastTicks(kMsgPastTicks, code, date);
}

}  // namespace qa
