// The tick stores: THqData holds one TStockHqData per stock with the ticks
// of the running day, in time order.
//
// Writes come from the reply handlers on the GUI thread. THqData and every
// TStockHqData have one critical section each, held for every read and write
// of their lists and fields. Lock order: the store's lock, then a stock's
// lock, never the other way round; notifications are sent after both are
// released.
//
// Readers on other threads use the copying operations (THqData::CopyTicks,
// CopyMinutePoints, TStockHqData::GetTicks and friends). A TStockHqData
// pointer from THqData stays valid until the store is cleared, which only the
// GUI thread does; so such pointers are for the GUI thread (and for threads
// the GUI thread keeps from clearing).
//
// Ownership: THqData owns its per-stock stores; a per-stock store owns its
// ticks and its extension. Copies (Clone, MinuteCopy) belong to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Observer.h"
#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "quote/RealTimeData.h"
#include "quote/TickBlocks.h"

namespace qa {

class TTradeTime;
class TStockHqData;

// The companion of a tick store of another market. The base does nothing.
class TStockHqDataEx {
 public:
  virtual ~TStockHqDataEx() = default;
  // Called when the store is cleared.
  virtual void Reset() {}
  // kind 0: the full copy of Clone (clone_flag as given); kind 1: the minute
  // copy of MinuteCopy (extend as given). The base returns an empty store.
  virtual std::unique_ptr<TStockHqData> MakeCopy(int kind, bool clone_flag, bool extend);
  TStockHqData* Store() const { return store_; }

 private:
  friend class TStockHqData;
  TStockHqData* store_ = nullptr;  // back reference, set by SetExtension
};

// The ticks of one stock, ordered by time and, within a time, by cumulative
// volume.
class TStockHqData {
 public:
  // Empty store, code 0, the Shanghai/Shenzhen clock.
  TStockHqData();
  ~TStockHqData();
  TStockHqData(const TStockHqData&) = delete;
  TStockHqData& operator=(const TStockHqData&) = delete;

  // Set the code and its text (each from the other: six-digit text, or the
  // text read as an integer with 0 for bad text) and take the code's clock.
  void SetCode(int32_t code);
  void SetCodeText(std::string_view text);

  // Adds one tick (see the .cpp for the order rules). With `count` the inner
  // and outer volumes are brought up to date. A tick of another date empties
  // the store first. True when the tick was stored (or moved an equal tick
  // to an earlier time).
  bool Update(const THqDataRecord& tick, bool count);
  // Empties the ticks, zeroes inner and outer volume, then resets the extension.
  void Clear();
  // Appends records at the end as they are, under the lock (the points of a
  // minute copy joined by another session's points).
  void AppendPoints(const THqDataRecordArray& points);

  int TickCount() const;
  // The heap the ticks hold (their blocks, TickBlocks.h).
  size_t TickHeapBytes() const;
  // Copies the i-th tick; false outside 0..TickCount-1.
  bool GetTick(int i, THqDataRecord& out) const;
  void GetTicks(THqDataRecordArray& out) const;
  // GetTicks with each time moved into the sessions (ClampToSession).
  void GetNormalizedTicks(THqDataRecordArray& out) const;
  // The minute line of the day: one point per minute from the open, minutes
  // without trades carrying the price before them (see MinutePointsOf).
  // Throws std::runtime_error("时间索引定位错误！") when the points reach
  // beyond the day.
  void GetMinutePoints(THqDataRecordArray& out, bool extend) const;
  // The extension's MakeCopy(1, false, extend), else a new store with code,
  // previous close and the minute points. May throw as GetMinutePoints.
  std::unique_ptr<TStockHqData> MinuteCopy(bool extend) const;
  // The extension's MakeCopy(0, flag, false), else a new store with code,
  // previous close, inner and outer volume and the ticks, leaving out a tick
  // equal in volume and price to the one before it. Errors are logged
  // ("TStockHqData.Clone出现错误：") and give nullptr.
  std::unique_ptr<TStockHqData> Clone(bool flag) const;

  void SetMinuteStamp(TDateTime time);
  TDateTime MinuteStamp() const;
  // Frees the old extension, keeps the new one and points it back here.
  void SetExtension(std::unique_ptr<TStockHqDataEx> ext);
  TStockHqDataEx* Extension() const { return ext_.get(); }
  std::string_view PriceFormat() const;

  int32_t Code() const;
  std::string CodeText() const;
  int32_t PrevClose() const;
  void SetPrevClose(int32_t prev_close);
  int32_t Date() const;
  double InnerVolume() const;
  double OuterVolume() const;
  // The date a view shows (set by the views).
  int32_t DisplayDate() const;
  void SetDisplayDate(int32_t date);
  const TTradeTime& Clock() const { return *clock_; }

  // The code's text compared case-insensitively with `text` (-1, 0, 1).
  // Not locked: the code text changes only before the store is shared.
  int CompareCodeText(std::string_view text) const;

  // ---- the algorithms, on arrays (shared with the copies and tests) -------
  // Keeps the last tick of every minute of a time-ordered array; the last
  // tick is always kept. At most PointsPerDay ticks before it (more is logged
  // and ends the scan).
  static void GetMinuteHq(const TTradeTime& clock, const THqDataRecordArray& ticks,
                          THqDataRecordArray& out);
  // The minute line from normalized ticks: one slot per point of the day,
  // the opening point from prev_close when the first minute has no trade,
  // empty slots carrying the slot before them (with their own minute), cut
  // after the last point (the whole day with `extend`). Throws
  // std::runtime_error("时间索引定位错误！") when the points reach beyond the day.
  static void MinutePointsOf(const TTradeTime& clock, const THqDataRecordArray& normalized,
                             int32_t code, int32_t date, int32_t prev_close, bool extend,
                             THqDataRecordArray& out);

 private:
  // REQUIRES: lock_ held.
  bool Append(const THqDataRecord& tick);
  // What InsertInOrder did with a tick.
  enum class TInsert { kRefused, kMovedEarlier, kStored };
  TInsert InsertInOrder(const THqDataRecord& tick);
  void Classify(size_t i);
  void Recount();
  void ClearLocked();

  mutable CriticalSection lock_;
  TTickBlocks ticks_;
  double inner_ = 0;
  double outer_ = 0;
  // inner_ and outer_ are what Recount gives for the ticks as they are: a
  // refused tick then leaves them alone instead of recounting the whole
  // day. False after ticks were stored without counting.
  bool counted_ = true;
  int32_t code_ = 0;
  int32_t prev_close_ = 0;
  int32_t date_ = 0;
  TDateTime minute_stamp_ = 0;
  int32_t display_date_ = 0;
  std::string code_text_;
  std::unique_ptr<TStockHqDataEx> ext_;
  const TTradeTime* clock_;
};

class THqData : public TSubjectData {
 public:
  THqData();
  ~THqData() override;

  // When the date differs from the store's: store it and free every stock's
  // tick store; notifies after the lock when the date changed and `notify`.
  void UpdateDateByHq(int32_t date, bool notify);
  // Adds one tick (date 0 or time 0 is ignored). A tick of another date
  // takes the store to that date (freeing every tick store first). A
  // prev_close other than -1 is written to the stock. Notifies after the
  // locks when `notify`. Errors are logged ("THqData.Update出现错误：").
  // True when the tick was stored.
  bool Update(const THqDataRecord& tick, int32_t prev_close, bool notify, bool count);
  // The tick of a real-time record, with its previous close, notify and count set.
  bool UpdateFromRealTime(int32_t date, int32_t time, const RRealTimeRecord& record);
  // The stock's tick store, made and inserted in order when missing.
  TStockHqData* GetOrCreate(std::string_view code_text);
  TStockHqData* FindByCodeText(std::string_view text) const;
  TStockHqData* FindByCode(int32_t code) const;
  int Count() const;
  TStockHqData* Items(int i) const;
  // Frees every tick store (a failure is logged as "THqData.Clear出现错误："
  // and the loop goes on).
  void Clear();
  void SetMinuteStamp(int32_t code, TDateTime time);
  int32_t Date() const;

  // Copying readers for any thread: the store's lock is held while the stock
  // is copied, so a concurrent Clear cannot free it meanwhile. False when the
  // store holds no such stock.
  bool CopyTicks(int32_t code, THqDataRecordArray& out, int32_t* prev_close = nullptr) const;
  // May throw as TStockHqData::GetMinutePoints.
  bool CopyMinutePoints(int32_t code, bool extend, THqDataRecordArray& out) const;

 private:
  // Index of the text, or -(insert place) - 1. REQUIRES: lock_ held.
  int Locate(std::string_view text) const;
  void ClearLocked();

  mutable CriticalSection lock_;
  int32_t date_ = 0;
  std::vector<std::unique_ptr<TStockHqData>> list_;
  mutable size_t hint_ = 0;  // the place after the last stock found; under lock_
};

// The code text of a code ("%.6d") into a caller's buffer, without allocating.
std::string_view CodeTextOf(int32_t code, char (&buf)[16]);
// ASCII case-insensitive three-way compare.
int CompareTextNoCase(std::string_view a, std::string_view b);

}  // namespace qa
