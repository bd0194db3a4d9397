// Minute-bar stores: one TMinData cache per bar length (1, 5, 10, 15, 30, 60,
// 80, 90 and 120 minutes) holding one TStockMinData per stock. A cache
// observes the real-time store and folds every real-time record into its bars
// on each notification; the minute-bar reply puts downloaded bars into them.
//
// Threads: writes come from the GUI thread. Each TStockMinData has one
// critical section held for every read and write of its bars, so GetBars may
// be called from any thread on a store pointer the GUI thread keeps alive.
// TMinData has no lock: its list of stocks belongs to the GUI thread.
//
// Ownership: a cache owns its per-stock stores; a store owns its bars and
// its extension.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "platform/Threads.h"

namespace qa {

class ByteReader;
class ByteWriter;
class TTradeTime;
class TRealTimeData;
struct THqDataRecord;
class TStockMinData;

// One minute bar. The first ten fields (48 bytes) are the layout of a
// downloaded bar.
struct RStockMinData {
  int32_t code = 0;
  int32_t date = 0;        // yyyymmdd
  int32_t time = 0;        // hhnnss of the newest tick or bar folded in
  int32_t prev_close = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t close = 0;
  int64_t volume = 0;      // of the bar
  int64_t amount = 0;      // of the bar
  int32_t first_time = 0;  // earliest time folded in
  int32_t last_time = 0;   // latest time folded in
  int64_t volume_before = 0;  // the day's volume up to the bar before
  int64_t amount_before = 0;
  static constexpr size_t kSize = 8 * 4 + 8 + 8 + 4 + 4 + 8 + 8;
  static constexpr size_t kWireSize = 8 * 4 + 8 + 8;  // the downloaded part
  // The downloaded part only; the other fields are left alone.
  [[nodiscard]] bool DecodeFrom(ByteReader& r);
  void EncodeTo(ByteWriter& w) const;
  bool operator==(const RStockMinData&) const = default;
};
static_assert(sizeof(RStockMinData) == RStockMinData::kSize && RStockMinData::kSize == 72);
static_assert(offsetof(RStockMinData, first_time) == RStockMinData::kWireSize);
using RStockMinDatas = std::vector<RStockMinData>;

// The companion of a minute store of another market; empty in the base.
class TStockMinDataEx {
 public:
  virtual ~TStockMinDataEx() = default;
  virtual void Reset() {}
  virtual void Load() {}
  TStockMinData* Store() const { return store_; }

 private:
  friend class TStockMinData;
  TStockMinData* store_ = nullptr;
};

// The minute bars of one stock for one bar length, ordered by date and time.
class TStockMinData {
 public:
  explicit TStockMinData(int minutes = 1);
  ~TStockMinData();
  TStockMinData(const TStockMinData&) = delete;
  TStockMinData& operator=(const TStockMinData&) = delete;

  int Count() const;
  // Copies the i-th bar; false outside 0..Count-1.
  bool GetBar(int i, RStockMinData& out) const;
  void GetBars(RStockMinDatas& out) const;
  // Frees the bars, then resets the extension.
  void Clear();
  // Code text, code (0 for bad text) and the code's clock.
  void SetCodeText(std::string_view text);
  void SetExtension(std::unique_ptr<TStockMinDataEx> ext);
  TStockMinDataEx* Extension() const { return ext_.get(); }

  // Folds a live tick into its bar (ticks with price, volume or amount 0 are
  // ignored); volumes of a bar are the tick's day values less everything
  // before the bar.
  void AddTick(const THqDataRecord& tick, int32_t prev_close);
  // A downloaded bar that replaces the stored one of its period.
  void PutBar(const RStockMinData& bar);
  // A downloaded bar folded into a longer bar.
  void AddBar(const RStockMinData& bar);

  int32_t Code() const { return code_; }
  const std::string& CodeText() const { return code_text_; }
  int Minutes() const { return minutes_; }

 private:
  // Index of the bar of `date` whose period holds minute index m, or
  // -(insert place) - 1. REQUIRES: lock_ held.
  int Locate(int32_t date, int32_t t, int m) const;
  // Carries the cumulative values from the bar before i when it has the same
  // date (else 0). REQUIRES: lock_ held.
  void CarryBefore(size_t i);

  mutable CriticalSection lock_;
  std::string code_text_;
  std::unique_ptr<TStockMinDataEx> ext_;
  const TTradeTime* clock_;
  int32_t code_ = 0;
  int minutes_;
  RStockMinDatas bars_;
};

// One cache of minute bars of one length for every stock.
class TMinData : public TObserver {
 public:
  // Observes the real-time store (may be null: then Update does nothing).
  explicit TMinData(TRealTimeData* real_time, int minutes = 1);
  ~TMinData() override;

  // Set right after creation.
  void SetMinutes(int minutes) { minutes_ = minutes; }
  int Minutes() const { return minutes_; }

  TStockMinData* GetOrCreate(std::string_view code_text);
  TStockMinData* GetOrCreate(int32_t code);
  TStockMinData* FindByCode(std::string_view code_text) const;
  TStockMinData* FindByIntCode(int32_t code) const;
  int Count() const { return static_cast<int>(list_.size()); }
  TStockMinData* Items(int i) const { return list_[static_cast<size_t>(i)].get(); }
  void Clear() { list_.clear(); }

  // The real-time store notified: every record becomes a tick of the store's
  // date and time folded into its stock's bars. An error ends the pass and
  // is logged ("TMinData.Update错误信息：%s ; Minutes = %d").
  void Update() override;
  // The stock's store (made when missing) takes a downloaded bar: AddBar
  // when `aggregate`, else PutBar.
  void MergeBar(const RStockMinData& bar, bool aggregate);

  // False when the cache holds no store for the code; else the dates of the
  // first and the last bar (0 without bars). With skip_lone and two bars or
  // more, a first bar whose date differs from the second's is passed over.
  static bool GetDateRange(const TMinData& cache, int32_t code, int32_t& first, bool skip_lone,
                           int32_t& last);

 private:
  int Locate(std::string_view text) const;
  TStockMinData* Insert(int place, std::string_view text);

  TRealTimeData* real_time_;
  int minutes_;
  std::vector<std::unique_ptr<TStockMinData>> list_;
  size_t hint_ = 0;  // index after the last store found by code
};

}  // namespace qa
