// Signal math of the maker's own indicators: the short-line signal (a
// buy/sell phase per bar with two forecast trigger prices), the rainbow band,
// the main-force/retail line and the trend channel. The signal panes call
// these from their Calculate.
//
// Input: a day list oldest first, prices in thousandths. Results go to the
// pane's output records (one per bar; an output span shorter than the list
// limits the bars computed) or to arrays. An empty list writes nothing.
//
// DxState in decimal digits: phase * 1000000 + runs * 10000 + sub-state *
// 100 + run length. Phase 1 buy, 5 none yet, 9 sell; runs counts the returns
// of the sub-state to the phase; the sub-state equals the phase while
// confirmed and is 5 while neutral; the run length counts the bars in the
// current sub-state. Runs and run length stop at 99 so that they never carry
// into the next digits. A new buy phase reads 1010101, a new sell phase
// 9010901, the first bar 5000000.
//
// Functions keep nothing between calls: any thread, different lists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chart/IndicatorParams.h"
#include "chart/OutputRecord.h"
#include "core/Period.h"
#include "core/StockType.h"

namespace qa {

inline constexpr int32_t kDxStateNone = 5000000;
inline constexpr int32_t kDxStateNewBuy = 1010101;
inline constexpr int32_t kDxStateNewSell = 9010901;
inline constexpr int32_t kDxCountCap = 99;

// One phase step: the state after a bar closing at `close` against the
// reference prices, from the state of the bar before. `opens` tells whether
// the bar opened a phase.
int32_t DxNextState(int32_t prev_state, int32_t close, int32_t upper, int32_t lower, bool& opens);

// Close averages over AverageDays 1..3, KDJ (first J variant) and MACD of
// every bar; DxMark 0; the first bar opens no phase: its date and close, both
// prices 0, state 5000000, count 1.
void CalculateDxSignal(const TDayList& bars, const RDataRecord_XHCS& params, std::span<RDataRecord_ZBZ> outputs);

// The forecast prices and the phase state of every bar after the first (the
// first as CalculateDxSignal leaves it; this recomputes what that fills).
// Trigger C: the close at which the next bar's DIF equals this bar's DEA (0
// when the fast and slow day counts are equal). Trigger G: the close at which
// the next bar's K equals this bar's D, over the bar and the N - 2 bars
// before it (the bar alone for N < 2). Upper = max(C, G, support), lower =
// min(C, G) (lowered to the middle average while the buy phase's range is
// small). A bar's close above the previous upper price buys, at or below the
// previous lower price sells (this bar's own prices while the previous upper
// price is 0).
// `triggers`, when given, receives C and G of every bar (0 and 0 for bar 0).
struct TDxTriggers {
  int32_t Macd = 0;  // C
  int32_t Kdj = 0;   // G
};
void CalculateDxSignal2(const TDayList& bars, const RDataRecord_XHCS& params, std::span<RDataRecord_ZBZ> outputs,
                        std::vector<TDxTriggers>* triggers = nullptr);

// Phase close and the two prices computed on bars adjusted from the first bar
// on, back into the prices of the unadjusted `bars`. Nothing unless the
// lengths match.
void ReadjustSignalPrices(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs, bool proportional);

// One factor per bar that folds every ex-rights gap into the older prices:
// 1 for the last bar and for every bar while no gap lies after it. With
// open_fallback a bar whose previous close is 0 takes its open as the
// reference for the bar before it.
TDoubleArray ForwardFactors(const TDayList& bars, bool open_fallback);

// BollUp and BollDown of every bar: the means of six moving averages (day
// counts `days`) of the forward-adjusted highs and of the lows, in unadjusted
// prices (0 where the factor is 0).
void CalculateRainbow(const TDayList& bars, const int32_t (&days)[6], std::span<RDataRecord_ZBZ> outputs);

// Rsi values 1..4: NVI and PVI against their 24-bar averages, their sum and
// its 18-bar average.
void CalculateZhuLiSanHu(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs);

struct RDataRecord_QAQSTD {
  double Upper = 0;
  double Lower = 0;
};
using RDataRecords_QAQSTD = std::vector<RDataRecord_QAQSTD>;

// N-bar averages of the forward-adjusted highs and lows, back in unadjusted
// thousandths. Empty for an empty list.
void CalculateQAQSTD(const TDayList& bars, int32_t days, RDataRecords_QAQSTD& out);

}  // namespace qa
