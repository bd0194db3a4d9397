// The multi-period forecast of the life/death pane: for every signal of a
// minute chart, whether the longer minute periods up to 60 minutes and the
// day period would show the same signal at that moment if their forming bar
// turned the same colour. The answer is a period mask per signal bar (bit p
// for period code p).
//
// Threads: the parameters are prepared on the GUI thread from the pane's
// stock; the calculation runs as a work item on worker 0 of the program's
// thread manager and touches only the item's own calculator and lists; the
// result is posted back to the GUI thread. The pane owns a cancel token
// (TSignalCalc_SSXH_DZQYC): destroying it while the item is queued, running
// or its result is on its way neither crashes nor waits for the GUI thread
// (it waits only for a running calculation step to end).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "signals/CalcSSXH.h"

namespace qa {

#pragma pack(push, 1)
struct RDataRecords_SSXH_DZQ {
  int32_t date;
  int32_t time;
  uint16_t mask;
  uint16_t spare;
};
#pragma pack(pop)
static_assert(sizeof(RDataRecords_SSXH_DZQ) == 4 + 4 + 2 + 2);

// Forecast results sorted by (date, time).
class TDataList_SSXH_DZQ {
 public:
  void InsertOrReplace(int32_t date, int32_t time, uint16_t mask);
  // Bisection; the index found, or the insertion index.
  bool Find(int32_t date, int32_t time, int32_t& index) const;
  // 0 when absent or empty.
  uint16_t Mask(int32_t date, int32_t time) const;
  std::vector<RDataRecords_SSXH_DZQ> ToArray() const { return items_; }
  void Assign(const std::vector<RDataRecords_SSXH_DZQ>& items) { items_ = items; }
  void Clear() { items_.clear(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<RDataRecords_SSXH_DZQ> items_;
};

// Work modes: 0 every signal, 1 nothing to do, 2 the last signal only.
inline constexpr uint8_t kForecastAll = 0;
inline constexpr uint8_t kForecastNothing = 1;
inline constexpr uint8_t kForecastLast = 2;

struct TCalcParam_SSXH_DZQ {
  std::string Code;
  uint8_t Period = 0;
  int32_t AdjustMode = 0;
  TSSXHParams Params = SSXHDefaultParams;
  TSignalTypes_SSXH Kinds;
  TDataRecords_SSXH_C Records;
  TPeriodBarLists Lists;  // only the day list and the longer minute lists
  uint8_t WorkMode = kForecastAll;

  // Copies everything but the work mode; the lists only when asked.
  void CopyFrom(const TCalcParam_SSXH_DZQ& other, bool with_lists);
};

// 0 changed, 1 same, 2 grown by one (see the pane's rules on kinds, records
// and, with lists, each period's bars).
int Compare(const TCalcParam_SSXH_DZQ& stored, const TCalcParam_SSXH_DZQ& fresh, bool with_lists);

// The minute period codes after `period` up to 60 minutes, in display order
// (1, 5, 10, 15, 30, 60 minutes); empty for a period at or past 60 minutes.
std::vector<uint8_t> LongerMinutePeriods(uint8_t period);

// The first bar of that date whose time is 0 or not before `time`; -1 when
// there is none.
int32_t FindBarByDateTime(const TDayList& bars, int32_t date, int32_t time);

class TCalc_SSXH_DZQ {
 public:
  TCalcParam_SSXH_DZQ Param;
  TDataList_SSXH_DZQ Results;

  // The forecast in Param.WorkMode over Param's lists (any thread).
  void Run();
  // The mask of one signal bar.
  uint16_t MaskOf(TSignalType_SSXH kind, int32_t date, int32_t time) const;
};

// The forecast of one pane: the shown results, and the work item with its
// cancel token. GUI thread only, apart from the item itself.
class TSignalCalc_SSXH_DZQYC {
 public:
  // Builds fresh parameters (GUI thread): the pane's state, its bar lists.
  using PrepareFn = std::function<bool(TCalcParam_SSXH_DZQ& fresh)>;
  // The pane's current state without lists (GUI thread).
  using StateFn = std::function<void(TCalcParam_SSXH_DZQ& state)>;
  // Called on the GUI thread after a result was taken in (redraw).
  using ShownFn = std::function<void()>;

  TSignalCalc_SSXH_DZQYC(PrepareFn prepare, StateFn state, ShownFn shown);
  // Cancels: a queued item does nothing, a posted result is dropped, a
  // running calculation is waited for.
  ~TSignalCalc_SSXH_DZQYC();
  TSignalCalc_SSXH_DZQYC(const TSignalCalc_SSXH_DZQYC&) = delete;
  TSignalCalc_SSXH_DZQYC& operator=(const TSignalCalc_SSXH_DZQYC&) = delete;

  // Clears stale shown results and queues the item on worker 0 (once).
  void StartForecast(int32_t adjust_mode);
  // The shown results.
  const TCalc_SSXH_DZQ& Shown() const { return shown_; }
  void ClearShown() { shown_.Results.Clear(); }
  int32_t AdjustMode() const { return adjust_mode_; }

  // The item's result, on the GUI thread: taken in unless the pane's state
  // changed meanwhile; the pane is redrawn unless another run is queued.
  void PublishFromWorker(const TCalcParam_SSXH_DZQ& params, const TDataList_SSXH_DZQ& results);

  struct Job;  // shared by the pane and the queued item

 private:

  PrepareFn prepare_;
  StateFn state_;
  ShownFn shown_fn_;
  int32_t adjust_mode_ = 0;
  TCalc_SSXH_DZQ shown_;
  std::shared_ptr<Job> job_;
};

}  // namespace qa
