// Intraday helpers over the quote stores: the minute line of several past
// days, the direction and size of each tick, the change of the order book
// between two five-level snapshots, and the after-hours session of STAR and
// ChiNext stocks joined to the regular day.
//
// GUI thread. The tick stores are read through their own locks; the merges
// hold the new copy's lock while they append to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "quote/RealTimeData.h"

namespace qa {

class TTradeTime;
class TStockHqData;
class TStockHqDataEx;
class THqData;

// One point of an intraday minute line.
struct RMinutePoint {
  int32_t date = 0;     // yyyymmdd
  int32_t time = 0;     // hhnnss
  int32_t price = 0;    // thousandths
  int32_t average = 0;  // average price, thousandths; 0 when not computed
  int64_t volume = 0;   // volume of the minute
  double amount = 0;    // amount of the minute
  bool operator==(const RMinutePoint&) const = default;
};

// A minute line and the stock it was made for.
struct TMinuteLine {
  int32_t code = 0;
  std::vector<RMinutePoint> points;
};

// ---- hooks -----------------------------------------------------------------------
// The tick-history cache (past days' ticks kept in files). Without it no past
// day has ticks: the minute line of past days is blank.
struct TTickHistorySource {
  std::function<bool(int32_t code, int32_t date)> Available;
  // Fills the store with the ticks of (code, date); false when there are none.
  std::function<bool(int32_t code, int32_t date, TStockHqData& into)> LoadInto;
};
void SetTickHistorySource(TTickHistorySource source);
const TTickHistorySource& TickHistorySource();

// The average line that a store's extension keeps (funds of other markets);
// false when the extension keeps none. Registered by the other-market code.
using TAverageLineProvider = std::function<bool(const TStockHqDataEx& ext, std::vector<int32_t>& out)>;
void SetAverageLineProvider(TAverageLineProvider provider);

// The after-hours tick store (the data manager's own tick store) and the
// regular one; tests may point them elsewhere. nullptr restores the defaults.
void SetAfterHoursTickStore(THqData* store);
THqData* AfterHoursTickStore();
void SetRegularTickStore(THqData* store);
THqData& RegularTickStore();

// ---- multi-day minute line ---------------------------------------------------------
// The first of 30 dates d, d + step, d + 2 step, ... for which the tick
// history has ticks of the code; otherwise (or for a code not above 0) the
// nearest weekday from d in the step's direction.
TDateTime NearestTickDay(int32_t code, int step, TDateTime d);
// `count` dates before `date` (yyyymmdd; now when not valid) that have ticks,
// the oldest first.
void PreviousTickDays(int32_t code, int32_t date, std::vector<int32_t>& dates, int count);
// One zero point (date and time only) per session point of the clock.
void AddBlankMinuteDay(TMinuteLine& line, int32_t date, const TTradeTime& clock);
// A point from a tick: volume and amount are the differences from `previous`
// (0 when the cumulative value fell), the tick's own without one.
void MinutePointFromTick(const THqDataRecord& tick, const THqDataRecord* previous, int32_t date,
                         RMinutePoint& out, bool with_average);
// Appends one point per tick of the store (see the .cpp for the average line).
void AppendDayMinutePoints(const TStockHqData& store, TMinuteLine& line, bool& with_average);
// The minute line of the `days` trading days before `date`, oldest first.
void BuildMultiDayMinuteLine(TMinuteLine& line, int32_t date, int days, bool with_average,
                             const TTradeTime& clock);

// ---- ticks ----------------------------------------------------------------------------
int32_t TickVolumeDelta(const THqDataRecord& tick, const THqDataRecord* previous);
double TickAmountDelta(const THqDataRecord& tick, const THqDataRecord* previous);
// The trade hit the ask (the side rule of the price-distribution table).
bool TickOnAskSide(const THqDataRecord& tick, const THqDataRecord* previous);
// 1 up, 2 down, 3 after-hours.
int TickTrend(const THqDataRecord& tick, const THqDataRecord* previous);
bool LastTickVolume(const THqData& stores, int32_t code, int64_t& out);
bool LastTickVolumeOf(int32_t code, int64_t& out);

// ---- the order book -------------------------------------------------------------------
// A five-level snapshot of the order book.
struct RBookSnapshot {
  int32_t time = 0;
  RBookLevel bids[5] = {};
  RBookLevel asks[5] = {};
};
// The store of the five-level panel: the current snapshot's time and the
// snapshot before it.
class TBookSnapshotStore {
 public:
  virtual ~TBookSnapshotStore() = default;
  virtual std::string CodeText() const = 0;
  virtual int32_t Date() const = 0;
  virtual int32_t CurrentTime() const = 0;
  virtual bool GetPrevious(RBookSnapshot& out) const = 0;
};
bool IsPreOpenQuote(const RRealTimeRecord& quote, int32_t time);
// Side 1: the ask levels; otherwise the bid levels.
void BookSideLevels(const RRealTimeRecord& quote, int side, RBookLevel (&out)[5]);
int32_t PreviousLevelVolume(const RBookSnapshot& snapshot, int side, int level, int32_t price);
// out[i] = growth of level i + 1 since the previous snapshot (all 0 when the
// snapshots are not comparable).
void LevelVolumeChanges(const TBookSnapshotStore& store, const RRealTimeRecord& quote, int32_t date,
                        int32_t time, int side, int32_t (&out)[5]);

int64_t DateTimeToYmdHm(int32_t date, int32_t time);
bool IsValidMinuteIndex(const TMinuteLine& line, int index);

// ---- after-hours session ----------------------------------------------------------------
bool HasTodayTicks(int32_t code);
bool HasFewDays(int32_t code);
// Loads the stock's local files (under the global data lock) when it holds
// fewer than 2 days.
void EnsureDaysLoaded(int32_t code);
void MergeAfterHoursTick(int kind, const THqDataRecord& tick, const THqDataRecord& base, THqDataRecord& out,
                         bool clamp);
std::unique_ptr<TStockHqData> MergeTodayTicks(const TStockHqData& store, bool flag);
std::unique_ptr<TStockHqData> MergeAfterHoursMinutes(const TStockHqData& store);
// `last` is the last regular point (code, date, time, cumulative values).
void AfterHoursMinutePoints(int kind, const THqDataRecordArray& ticks, const THqDataRecord& last,
                            THqDataRecordArray& out, bool full);

}  // namespace qa
