// The replies that feed the intraday quote stores: real-time records pushed
// for the subscribed codes (frame 18) or answered on request (206), ticks
// (21 ticks, 19 minute ticks), the four ranking stores (25) and the ticks of
// one stock on past dates for the intraday history view (207).
//
// Bodies (record bodies, quote/BodyReader.h):
// - 18, 206: extension date (int32 yyyymmdd), time (int32 hhnnss); records of
//   at least 160 bytes (`RDataRecords_RT_FJXX`).
// - 19, 21: the extension starts with the tick kind byte; ticks of at least
//   40 bytes (`THqDataRecord`).
// - 25: the extension starts with the ranking kind (int16, 81 to 84); records
//   of at least 22 bytes: list (u8), position (u8), then the 20-byte item.
// - 207: extension code, date, second date (int32 each); records of at least
//   25 bytes (past ticks, kept whole).
//
// The real-time reply also watches for a stall: with [Server] "TimeRemind"
// on, each push during Shanghai/Shenzhen trading hours restarts a 30 s timer;
// when it runs out while the line is up, 1666 (0, 0) goes to the default
// window.
//
// Threads: as every handler (quote/StockProtocol.h). The stall timer and the
// past-tick target belong to the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "quote/RealTimeData.h"
#include "quote/StockProtocol.h"

namespace qa {

class TTimer;
class TData_STK_FJXX;
class TStockManager;
class THqData;
struct RRealTimeRecord;
struct RDataRecords_STK_ORG_K;

// The message of the past-tick reply.
inline constexpr uint32_t kMsgPastTicks = 1708;

// A zeroed base day bar of `date` from a real-time record: code, previous
// close, open, last price as close, high, low, volume and amount.
void RealTimeToDayBar(int32_t date, const RRealTimeRecord& record, RDataRecords_STK_ORG_K& out);

// The real-time store step of frames 18 and 206, on the records of one body
// (stride bytes apart, each at least 160): the after-hours cache, today's day
// bar of every stock with quotes (priority 1) and its after-hours values, the
// real-time store, the after-hours tick store and the global tick store.
// GUI thread.
void StoreRealTimeRecords(int32_t date, int32_t time, std::span<const uint8_t> records, size_t stride);
// Its steps, in that order: the after-hours cache; today's bars (and their
// after-hours values) of the stocks with quotes; the real-time store (a new
// date empties it first; one notification for the batch); the after-hours
// ticks; the ticks (one notification).
void PutFjxxRecords(TData_STK_FJXX& after_hours, int32_t date, int32_t time,
                    std::span<const RDataRecords_RT_FJXX> records);
void PutQuotesIntoDays(TStockManager& manager, int32_t date, int32_t time,
                       std::span<const RDataRecords_RT_FJXX> records);
void PutRealTimeRecords(TRealTimeData& real_time, int32_t date, int32_t time,
                        std::span<const RDataRecords_RT_FJXX> records);
void PutAfterHoursTicks(THqData& after_ticks, int32_t date, int32_t time,
                        std::span<const RDataRecords_RT_FJXX> records);
void PutTicks(THqData& ticks, int32_t date, int32_t time, std::span<const RDataRecords_RT_FJXX> records);

// The pushed real-time records (frame 18), with the stall watch.
class TStockProtocol_RT : public TStockProtocol {
 public:
  static constexpr uint16_t kMinVersion = 4;
  static constexpr int64_t kStallMs = 30000;
  // How long the watch's setting is taken as read: pushes come every
  // second or few, and looking at the settings file costs a file-system
  // call each time. A change takes effect well within the 30 s watched.
  static constexpr int64_t kRemindReadMs = 5000;
  explicit TStockProtocol_RT(TStockProtocolOwner& owner);
  ~TStockProtocol_RT() override;
  void DeliverQueued(std::span<const uint8_t> body) override;
  // The stall timer runs (tests).
  bool StallTimerRunning() const;

 private:
  void StallStep();
  void OnStall();
  std::unique_ptr<TTimer> stall_timer_;  // made on the GUI thread on first use
  // [Server] "TimeRemind" as last read, and when (steady ms; -1: never).
  bool remind_ = false;
  int64_t remind_read_ms_ = -1;
};

// Real-time records on request (frame 206).
class TStockProtocol_RT_A : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 4;
  explicit TStockProtocol_RT_A(TStockProtocolOwner& owner);
  // The codes of the list joined with ","; mode 0.
  void RequestList(HWND window, std::span<const std::string_view> codes);
  // All codes: an empty text, mode 1.
  void RequestAll(HWND window);
  void Deliver() override;
};

// Ticks (frames 19 and 21). The tick kind picks the store: 1 or 2 the data
// manager's (after-hours) tick store, another non-zero kind the global one,
// 0 the global one and then the data manager's store takes its date.
class TStockProtocol_HQ : public TStockProtocol {
 public:
  static constexpr uint16_t kMinVersion = 1;
  TStockProtocol_HQ(TStockProtocolOwner& owner, const char* class_name, uint8_t frame, bool stamp_minutes);
  void Deliver() override;

 private:
  bool stamp_minutes_;
};

class TStockProtocol_HQ_MX : public TStockProtocol_HQ {
 public:
  explicit TStockProtocol_HQ_MX(TStockProtocolOwner& owner);
};

// Minute ticks: the first tick of each stock also stamps the stock's store
// with the time of arrival.
class TStockProtocol_HQ_MIN : public TStockProtocol_HQ {
 public:
  explicit TStockProtocol_HQ_MIN(TStockProtocolOwner& owner);
};

// The four ranking stores (frame 25).
class TStockProtocol_8X : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr size_t kRecordSize = 1 + 1 + 20;  // list, position, item
  explicit TStockProtocol_8X(TStockProtocolOwner& owner);
  // kind: 81 to 84.
  void Request(HWND window, int32_t kind);
  void Deliver() override;
};

// Where the past-tick answer goes when a view asked for it: the view gets
// message 1708 (wParam code, lParam date) directly. Implemented by the
// intraday history view; the handler does not own it. The handler holds the
// target's liveness token, so an answer arriving after the target is gone
// reaches nobody even when the target never called ForgetView.
class TPastTickTarget {
 public:
  TPastTickTarget() = default;
  TPastTickTarget(const TPastTickTarget&) {}
  TPastTickTarget& operator=(const TPastTickTarget&) { return *this; }
  virtual ~TPastTickTarget() = default;
  virtual void OnPastTicks(uint32_t msg, int64_t code, int64_t date) = 0;
  // Expires when the target is destroyed. GUI thread.
  std::weak_ptr<const void> Liveness() const { return alive_; }

 private:
  std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

// The ticks of one stock on past dates (frame 207).
class TStockProtocol_HQ_STK : public TStockProtocol_JX {
 public:
  static constexpr uint16_t kMinVersion = 1;
  static constexpr size_t kRecordSize = 25;
  explicit TStockProtocol_HQ_STK(TStockProtocolOwner& owner);

  // Sends nothing when the held range already covers the request (same code,
  // first not before the held first, last not after the held last).
  // Otherwise sends, with no window, version 1, mode 0, extension code, first,
  // last (int32) and days (int16).
  void Request(int32_t code, int32_t first_date, int32_t last_date, int16_t days);
  // The answer goes to the window as 1708.
  void RequestForWindow(HWND window, int32_t code, int32_t date);
  // The answer goes to the view; nothing for a missing view, a code or date
  // not above 0 or a date that is no valid yyyymmdd. With days above 1 the
  // range starts max(100, 10 days) calendar days before the date.
  void RequestForView(TPastTickTarget* view, int32_t code, int16_t days, int32_t date);
  // A view that goes away calls this, so the handler never reaches a freed
  // view. GUI thread.
  void ForgetView(const TPastTickTarget* view);

  void Deliver() override;

  int32_t HeldCode() const { return held_code_.load(std::memory_order_acquire); }
  int32_t HeldFirst() const { return held_first_.load(std::memory_order_acquire); }
  int32_t HeldLast() const { return held_last_.load(std::memory_order_acquire); }

 private:
  HWND target_window_ = 0;
  TPastTickTarget* target_view_ = nullptr;
  std::weak_ptr<const void> target_alive_;
  // The range of the last answer (Deliver writes; requests read).
  std::atomic<int32_t> held_code_{0};
  std::atomic<int32_t> held_first_{0};
  std::atomic<int32_t> held_last_{0};
};

}  // namespace qa
