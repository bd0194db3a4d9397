// A deterministic synthetic market for the quote test server: a stock list,
// day bars, the day's ticks, minute bars, real-time snapshots and per-day
// signal values, all computed from one seed with integer arithmetic, so the
// same options give the same numbers on every host.
//
// The model:
//   - Trading days are Monday to Friday (no holidays); the last one is the
//     market date (Options::last_date, moved back to a Friday when it falls
//     on a weekend); day_count of them end there.
//   - A day's close is a bounded random walk on the previous close; the day
//     trades in 240 minutes (09:30-11:30, 13:00-15:00), each minute has four
//     ticks at seconds 0, 20, 40 and 59, and every bar (day or minute) is the
//     aggregate of its ticks, so day bars, minute bars, ticks and real-time
//     records always agree.
//   - Every stock that is not an index has one split day (SplitDate): its
//     previous close is half the close of the day before, so exactly one
//     pair of neighbouring day bars disagrees (an ex-rights day).
//   - With Options::end_runs, about one stock in eight (never an index or
//     600000, 688001, 300001) ends in a run: its last 12 trading days all
//     rise (EndRun 1) or all fall (-1) by 2 %, so that short RSI lines
//     reach 100 or 0.
//   - With Options::planted_tops, about one stock in six (never an index,
//     a stock that ends in a run, or 600000, 688001, 300001) has a planted
//     top every kTopCycle trading days, the market date being one: four days
//     rising by 3.5 % each, the top day closing 1 % up with a spike of 6 %
//     of the previous close at mid-day (its high lies at least 3.9 % of its
//     close above its open and close: the top shape of our DYWQ library,
//     which no other bar has), then a day falling 7 to 9 % and four days
//     falling 2 % each. The other days walk as usual.
//   - Market time: the bars of the market date, its ticks and the snapshot
//     see only the ticks at or before a time `now` (hhnnss) that the caller
//     passes; before 09:30 the market date has no trade yet (no day bar, no
//     ticks, a snapshot without quotes). Earlier dates are always complete.
//   - STAR and ChiNext stocks trade after hours once `now` is past 15:00.
//
// Prices are in thousandths (stocks move in steps of 10, indexes of 1);
// volumes are shares, amounts yuan, an index's amounts thousands of yuan (as
// the program keeps them). The program's indexes carry names of their own.
//
// Immutable after construction; every method is const and may be called
// from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/SampleStockList.h"

namespace qa::test {

// A day or minute bar. `time` is 0 for day bars; for a minute bar it is the
// time of its newest tick (hh:nn:59 for a complete minute).
struct QuoteBar {
  int32_t code = 0;
  int32_t date = 0;
  int32_t time = 0;
  int32_t prev_close = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t close = 0;
  int64_t volume = 0;
  int64_t amount = 0;
  bool operator==(const QuoteBar&) const = default;
};

// A tick: the price at a moment and the day's cumulative volume and amount.
struct QuoteTick {
  int32_t code = 0;
  int32_t date = 0;
  int32_t time = 0;
  int32_t price = 0;
  int64_t volume = 0;
  int64_t amount = 0;
  int32_t bid = 0;
  int32_t ask = 0;
  bool operator==(const QuoteTick&) const = default;
};

struct QuoteLevel {
  int32_t price = 0;
  int32_t volume = 0;
  bool operator==(const QuoteLevel&) const = default;
};

// The real-time quote of one stock at a moment of the market date.
struct QuoteSnapshot {
  int32_t code = 0;
  std::string name;  // UTF-8
  int32_t prev_close = 0;
  int32_t open = 0;
  int32_t high = 0;
  int32_t low = 0;
  int32_t last = 0;
  QuoteLevel bid[5];
  QuoteLevel ask[5];
  int64_t volume = 0;
  int64_t amount = 0;
  int64_t inner_volume = 0;
  int64_t outer_volume = 0;
  int64_t after_volume = 0;
  int64_t after_amount = 0;
  bool operator==(const QuoteSnapshot&) const = default;
};

// One per-day signal value (the signal kinds 9, 12 and 13).
struct SignalValue {
  int32_t date = 0;
  uint8_t flag = 0;
  int32_t value = 0;
  bool operator==(const SignalValue&) const = default;
};

class SyntheticQuotes {
 public:
  struct Options {
    uint64_t seed = 1;
    int stock_count = 1200;      // clamped to 2..SampleStockCapacity()
    int32_t last_date = 20240628;  // yyyymmdd, a Friday
    int day_count = 600;         // at least 1
    int minute_days = 1;         // trading days of minute bars, ending at the market date
    // The list also holds the program's twelve index codes (those asked for
    // after login), 600000, a STAR (688001) and a ChiNext (300001) stock,
    // whatever the pick.
    bool program_codes = false;
    // The list also holds the indexes of the ranking views and the index
    // strip: 490001, 490003, 490046, 399001, 399003, 399005, 399006.
    bool view_index_codes = false;
    // The list also holds a Beijing stock (80830001), a B share of each
    // market (900901, 200002) and 600000, which is always on the margin list
    // (MarginCodes), whatever the pick.
    bool panel_codes = false;
    // Some stocks end in runs of rises or falls (EndRun).
    bool end_runs = false;
    // Some stocks have planted tops (TopPhase).
    bool planted_tops = false;
  };
  // The length of a planted-top cycle in trading days.
  static constexpr int kTopCycle = 16;

  SyntheticQuotes();
  explicit SyntheticQuotes(const Options& options);

  const Options& options() const { return options_; }
  // Sorted by code text, the two benchmark indexes among them.
  const std::vector<TSampleStock>& Stocks() const { return stocks_; }
  const TSampleStock* Find(int32_t code) const;
  bool IsIndex(int32_t code) const;
  // 1: the stock's last 12 days rise, -1: they fall, 0: no run (always 0
  // without Options::end_runs).
  int EndRun(int32_t code) const;
  // A stock with planted tops (always false without Options::planted_tops).
  bool HasPlantedTops(int32_t code) const;
  // For such a stock, the day index d's place in its cycle: 0 the top day,
  // 1..4 the rising days before it, kTopCycle - 1 .. kTopCycle - 5 the
  // falling days after a top; -1 for any other stock.
  int TopPhase(int32_t code, int d) const;

  // The trading days, oldest first; the last is the market date.
  const std::vector<int32_t>& TradingDays() const { return days_; }
  int32_t MarketDate() const { return days_.back(); }
  // Index of a date in TradingDays(), -1 when it is not a trading day.
  int DayIndex(int32_t date) const;
  // The date of the stock's split day (its previous close is half the close
  // of the day before); 0 for indexes, unknown codes and short histories.
  int32_t SplitDate(int32_t code) const;

  // The day bar of a code on a trading day; false for an unknown code, a
  // date that is no trading day, or the market date before its first tick.
  [[nodiscard]] bool DayBar(int32_t code, int32_t date, int32_t now, QuoteBar& out) const;
  // Day bars with first <= date <= last (0: open end), oldest first; with
  // count > 0 only the newest `count` of them.
  std::vector<QuoteBar> DayBars(int32_t code, int32_t first, int32_t last, int count, int32_t now) const;
  // The day bar of every stock on one date, in the order of Stocks().
  std::vector<QuoteBar> MarketDay(int32_t date, int32_t now) const;

  // The market date's ticks at or before now (four a minute).
  std::vector<QuoteTick> Ticks(int32_t code, int32_t now) const;
  // The base index of a derived series (index + 91000000 or + 92000000) of
  // a listed index; 0 otherwise.
  int32_t SeriesBase(int32_t code) const;
  // A listed code or the derived series of a listed index: they have ticks.
  bool HasTicks(int32_t code) const { return Find(code) != nullptr || SeriesBase(code) > 0; }
  // The ticks of any trading day (a past day is complete); empty for an
  // unknown code or a date that is no trading day. A derived series follows
  // its index at 1.5 per mille above it, without bid and ask.
  std::vector<QuoteTick> DayTicks(int32_t code, int32_t date, int32_t now) const;
  // The market date's minute trend: the last tick of every minute begun at
  // or before now.
  std::vector<QuoteTick> Trend(int32_t code, int32_t now) const;
  // Bars of `minutes` minutes (1 or more; a bar holds the minute indexes
  // [k*minutes, (k+1)*minutes) of its day) on the minute days with
  // first <= date <= last (0: open end), oldest first.
  std::vector<QuoteBar> MinuteBars(int32_t code, int minutes, int32_t first, int32_t last,
                                   int32_t now) const;
  // The real-time quote of a code at now; false for an unknown code.
  [[nodiscard]] bool Snapshot(int32_t code, int32_t now, QuoteSnapshot& out) const;
  // The quotes of the known codes among `codes`, in their order.
  std::vector<QuoteSnapshot> Snapshots(std::span<const int32_t> codes, int32_t now) const;

  // Values of signal kind 9, 12 or 13 on the trading days with
  // first <= date <= last (0: open end), newest `count` when count > 0. The
  // market date has one once it has traded. Empty for other kinds.
  std::vector<SignalValue> Signals(int32_t code, int kind, int32_t first, int32_t last, int count,
                                   int32_t now) const;
  // Codes open for margin trading: about a third of the stocks that are no
  // index, ascending.
  std::vector<int32_t> MarginCodes() const;

  // Time (hhnnss) of the tick of minute index m (0..239) and second slot j (0..3).
  static int32_t TickTime(int m, int j);
  // Minute indexes of the market date's minutes whose first tick is at or
  // before now: 0..240.
  static int MinutesBegun(int32_t now);

 private:
  struct DayPath;  // the prices and volumes of one stock's day
  struct DayQuote {
    int32_t prev_close = 0;
    int32_t open = 0;
    int32_t close = 0;
  };
  uint64_t Hash(int32_t code, int32_t a, int32_t b = 0, int32_t c = 0) const;
  int32_t Step(int32_t code) const;
  int32_t BasePrice(int32_t code) const;
  int SplitIndex(int32_t code) const;
  // Previous close, open and close of the day indexes 0..upto of a code.
  void Walk(int32_t code, int upto, std::vector<DayQuote>& out) const;
  void MakePath(int32_t code, int d, const DayQuote& quote, DayPath& path) const;
  // Working memory reused across the stocks of one call.
  struct Scratch;
  bool DayBarWith(int32_t code, int d, int32_t now, Scratch& scratch, QuoteBar& out) const;
  bool SnapshotWith(int32_t code, int32_t now, Scratch& scratch, QuoteSnapshot& out) const;
  // The bar of ticks [first_tick, end_tick) of a path.
  QuoteBar Aggregate(const DayPath& path, int first_tick, int end_tick, int32_t prev_close) const;
  int TicksAt(int d, int32_t now) const;

  Options options_;
  std::vector<TSampleStock> stocks_;
  std::unordered_map<int32_t, size_t> index_;  // code -> position in stocks_
  std::vector<int32_t> days_;
};

}  // namespace qa::test
