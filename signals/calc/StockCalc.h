// The signal calculator: computes the program's own signal sections of a
// stock's day records in place, the same fields the quote server delivers,
// so that a chart shows a signal for today's unfinished bar and a whole
// history can be rebuilt locally.
//
// Sections, run by flag in the fixed order up-share (4), mid-line (1),
// short-line (2), then 16, 8 and 32 whatever the order of the bits:
//   - up-share (fy_status bytes 1..5): percentage of up-move among the
//     close-to-previous-close changes of the last 3, 5, 6, 7 and 8 bars;
//   - mid-line (zx) and short-line (dx), six int32 each: start date, start
//     close, upper level, lower level, state code, day count.
// The state code is T * 1000000 + N * 10000 + M * 100 + D: T the trend
// (1 up, 9 down, 5 undecided), N the phase in the trend, M the sub-state
// (1 or 9 confirmed, 5 wavering), D the bars in the sub-state. D and N keep
// two digits: a longer run stays at 99 instead of carrying into the next
// digit, so the code always decodes.
// Flag 8 is the MA-level section (StockCalcLevels.cpp): MACD crossings and
// the alignment level of twelve moving averages in the two state bytes of
// the region-level section. Flag 16 is accepted and computes nothing: the
// MA-level section that always runs with it rewrites every byte it would
// write. Flag 32 is the library section (signals/calc/DywqSection.h).
//
// The work area of each record (kdj: RSV, K, D, J; macd: DIF, DEA, bar) is
// scratch: every section that reads it writes it first.
//
// Threads: no state outside one call; any thread may call, each on a list
// that no other thread touches during the call. Every rounding is the
// half-to-even Round of platform/Conventions.h. Errors are exceptions and reach the caller.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "core/StockType.h"

namespace qa::signals {

inline constexpr int32_t kStateUndecided = 5000000;
inline constexpr int32_t kStateFirstBuy = 1010101;
inline constexpr int32_t kStateFirstSell = 9010901;

// Price fields of BuildPriceSeries (the low seven bits of the selector).
enum TPriceField : uint8_t { kFieldClose = 0, kFieldHigh = 1, kFieldLow = 2, kFieldOpen = 3, kFieldPrevClose = 4 };
// Adjustment modes: none, additive, proportional.
enum TAdjustMode : int { kAdjustNone = 0, kAdjustAdd = 1, kAdjustScale = 2 };

// The up-share window table of the up-share section (bytes 1..7; 0 leaves
// its byte untouched).
inline constexpr int32_t kUpShareWindows[7] = {3, 5, 6, 7, 8, 0, 0};

// One bar's trend state as the state step reads and writes it.
struct TSignalState {
  int32_t code = kStateUndecided;
  int32_t start_date = 0;
  double start_close = 0;
  int32_t day_count = 0;
  bool operator==(const TSignalState&) const = default;
};

// The state step shared by the mid-line and short-line sections: the state
// of a bar closing at `c` against the band (upper, lower) from the state of
// the bar before. `key_date` is this bar's key date (the start of a new
// trend).
TSignalState SignalStateStep(const TSignalState& prev, double c, double band_upper, double band_lower,
                             int32_t key_date);

// The calculator of one call: the stock code and the list it works on (not
// owned). Made for one entry call and dropped at its end.
class TStockCalc {
 public:
  // Takes a flat copy of the bars' base sections: the price series read it
  // instead of walking the records again and again.
  TStockCalc(int32_t code, TDayList& list);

  // One price per bar: the selected field, the close when it is 0, the
  // previous close when that is 0 too; from the second bar on shifted
  // (mode 1) or scaled (mode 2) by every gap between a close and the next
  // bar's previous close since the first bar.
  std::vector<int32_t> BuildPriceSeries(uint8_t field, int mode) const;
  // The same series built once per calculator and shared by the sections of
  // one call (the short-line section, its KDJ and MACD and the up-shares
  // read the same adjusted closes). The reference lives as long as the
  // calculator.
  const std::vector<int32_t>& PriceSeries(uint8_t field, int mode);

  // Work area fillers.
  void CalculateRSVWork(int n, int mode);
  // j_kind 0: J = 3D - 2K; 1: J = 3K - 2D.
  void CalculateKDJWork(int n, int k_days, int j_kind, int mode, int d_days);
  void CalculateMACDWork(int fast, int slow, int mode, int signal);

  // Up-share bytes from a seven-entry window table.
  void CalculateUpShares(const int32_t (&table)[7], int mode);

  void CalculateZx();  // mid-line section
  void CalculateDx();  // short-line section
  // MA-level section: up-shares (mode 0), MACD(49, 50, 13) of the
  // proportional close into the work area, the cross state and the MA level.
  void CalculateMaLevel();

 private:
  int32_t code_;
  TDayList& list_;
  std::vector<RBaseSection> base_;
  struct TCachedSeries {
    uint8_t field;
    int mode;
    std::vector<int32_t> values;
  };
  std::deque<TCachedSeries> series_;  // a deque: references stay valid as it grows
};

// True when one of the triples (a, b, c), (a, b, d), (a, c, d), (b, c, d)
// does not increase.
bool IsMostlyDescending(int32_t a, int32_t b, int32_t c, int32_t d);

// The MA level of a bar from its twelve averages (windows 1, 2, 3, 5, 10,
// 20, 30, 60, 120, 250, 360, 480) on the MACD-up side (DIF above DEA) or
// the down side; 0 when no rule holds.
uint8_t MaLevelRule(bool macd_up, const int32_t (&ma)[12]);

// The two signed state bytes of the region-level section: the cross state
// (1 MACD crossed up, -1 crossed down or a library down run, 1 an up run, 0
// none) and the MA level (1-6 MACD up, 11-16 MACD down, 255 none).
inline constexpr uint8_t kMaLevelNone = 255;
int8_t CrossState(const RDataRecord_STK_DAY& bar);
void SetCrossState(RDataRecord_STK_DAY& bar, int8_t value);
uint8_t MaLevel(const RDataRecord_STK_DAY& bar);
void SetMaLevel(RDataRecord_STK_DAY& bar, uint8_t value);

// Runs the flagged sections over `list` (nullptr: nothing). `only_new` goes
// to the library section (flag 32).
void CalculateStockSections(int32_t code, TDayList* list, uint8_t flags, bool only_new);
// The same with the code given as decimal text (0 when it is no number).
void CalculateStockSectionsByCode(std::string_view code, TDayList* list, uint8_t flags, bool only_new);
// Only the short-line section, over a week or month list made from the days.
void CalculateDxOfList(int32_t code, TDayList& list);

}  // namespace qa::signals
