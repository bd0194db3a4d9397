// Arithmetic of the classic indicators over a bar list: moving averages of
// close and volume, RSV and KDJ, MACD, the RSI family, BOLL, OBV, the price
// OBV and the energy value. The oscillators write into the pane's per-bar
// output records (chart/OutputRecord.h), the others into arrays.
//
// Input: a day list (core/StockType.h) oldest first. Prices enter as integers
// in thousandths, so every price-valued result is in thousandths too. The
// previous close of a bar is the bar's own field (after an ex-rights date it
// differs from the close of the bar before).
//
// Bar preparation lives with the day lists (core/DayList.h): AdjustExRights,
// MergeDaysToPeriodFromStart (period conversion) and MakePeriodBars. The RSI
// array with its display mapping is core's CalculateRSIArray
// (core/Period.h), which runs CalculateRSILine once InitChartLibrary
// (chart/ChartLibrary.h) has registered it.
//
// The kernels at the end compute the same values from flat columns of the
// bars (TBarColumns, taken once per data change) into flat arrays: the fast
// form, with no pointer per bar and no 640-byte record per result.
//
// Every function returns at once, writing nothing, for an empty bar list. An
// output span shorter than the bar list limits the bars computed to its
// length. Day counts below 1 never divide: each function says what it does
// with them. Functions keep nothing between calls: any thread, as long as
// different calls work on different lists.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chart/BarColumns.h"
#include "chart/OutputRecord.h"
#include "core/Period.h"
#include "core/StockType.h"

namespace qa {

using TPriceArray = std::vector<int32_t>;  // one integer per bar
using TBargainArray = std::vector<double>;  // one double per bar
using TDoubleArrays = std::vector<TDoubleArray>;

// ---- Moving averages ----
// Bar i < days: sum of bars 0..i / (i + 1); later bars: sum of the last
// `days` bars / days, as a 64-bit division truncated toward zero. `out` gets
// one value per bar; days < 1 gives all zeros (no line).
void CalculateCloseMA(const TDayList& bars, int32_t days, TPriceArray& out);
void CalculateVolumeMA(const TDayList& bars, int32_t days, TBargainArray& out);

// ---- RSV and KDJ ----
// RSV of bar i over bar i and up to days - 1 bars before it:
// (close - lowest low) / (highest high - lowest low) * 100; exactly 50 when
// the range is below 0.000001. False (out cleared) for an empty list or
// days < 1.
bool CalculateRSVArray(const TDayList& bars, int32_t days, TDoubleArray& out);
// CalculateRSVArray into Rsv; nothing for days < 1.
void CalculateRSV(const TDayList& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs);
// Rsv over `days`; bar 0: K = D = J = RSV; then K = K' * (M1 - 1) / M1 +
// RSV / M1 and D = D' * (M2 - 1) / M2 + K / M2 with M1 = k_days and
// M2 = d_days. J = 3D - 2K for variant 0, else 3K - 2D. A day count below 1
// is taken as its default (9, 3, 3).
void CalculateKDJ(const TDayList& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant);

// ---- MACD ----
// EMAs of the close from bar 0's close with weights 2 / (n + 1); DIF = fast -
// slow; DEA = DIF * 2 / (m + 1) + DEA' * (m - 1) / (m + 1); BAR = (DIF - DEA)
// * 2; bar 0 all 0. A day count below 1 is taken as its default (12, 26, 9).
void CalculateMACD(const TDayList& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs);

// ---- RSI ----
// One RSI value per bar into `out`. False (out untouched) for an empty list
// or days < 1. Every value is 50 when days is at least the bar count, and
// bars 0..days-2 are 50 otherwise. With d = close - previous close: plain
// form, U and A the sums of the rises and of the falls over the last `days`
// bars, RSI = U / (U + A) * 100 (50 when U + A is 0); smoothed form, U and A
// moving averages of max(d, 0) and |d| with weight 1 / days from bar 0,
// RSI = U / A * 100 (50 when A is 0). Matches core's TRsiArrayFn.
bool CalculateRSILine(const TDayList& bars, int32_t days, TDoubleArray& out, bool smoothed);
// Line i of `days` (seven day counts) into Rsi[i]; a line whose day count is
// below 1 leaves its value untouched.
void CalculateRSIs(const TDayList& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed);
// high_index + 1 arrays: array k through core's CalculateRSIArray of
// days[k] (mapped unless `raw`); an array stays empty where that fails or
// where `days` holds no day count k.
void CalculateRSIArrays(const TDayList& bars, std::span<const int32_t> days, int32_t high_index,
                        bool raw, bool smoothed, TDoubleArrays& out);

// ---- BOLL ----
// Window of bar i: bar i and up to days - 1 before it (c bars). MB = mean of
// the closes; SD = sqrt(sum of (close - MB)^2 / c); UP = MB + SD * up;
// DOWN = MB - SD * down. days < 1 is taken as the default 20.
void CalculateBoll(const TDayList& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs);

// ---- OBV and energy ----
// Bar 0: Obv = ObvAverage = volume / 10000. Then Obv = Obv' +/- volume /
// 10000 (minus when close < previous close; an unchanged close counts as a
// rise) and ObvAverage = (ObvAverage' * 4 + Obv) / 5.
void CalculateOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs);
// As OBV with Obv = Obv' + volume * ((close - previous close) / 200) / 10000.
void CalculatePriceOBV(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs);
// E = (2 * previous bar's close - close) * volume / 10000 (0 for bar 0);
// EnergyShare = E * 0.05; then each of the up to 60 bars before, oldest
// first, has its EnergyShare multiplied by 0.95 and subtracted from E;
// Energy = E. Valid only as one pass from bar 0, which this is.
void CalculateEnergy(const TDayList& bars, std::span<RDataRecord_ZBZ> outputs);

// ---- The list forms over bar columns ----
// Each gives exactly the values of its day-list form above, reading the
// list's columns (chart/BarColumns.h) where that form walks the list's
// records: a caller that runs several over one list (a pane over its
// DisplayedColumns, taken once per data change) reads the bars once, not
// once per indicator. The columns must be those of the list as it is now.
void CalculateCloseMA(const TBarColumns& bars, int32_t days, TPriceArray& out);
void CalculateVolumeMA(const TBarColumns& bars, int32_t days, TBargainArray& out);
bool CalculateRSVArray(const TBarColumns& bars, int32_t days, TDoubleArray& out);
void CalculateRSV(const TBarColumns& bars, int32_t days, std::span<RDataRecord_ZBZ> outputs);
void CalculateKDJ(const TBarColumns& bars, int32_t days, int32_t k_days, int32_t d_days,
                  std::span<RDataRecord_ZBZ> outputs, int variant);
void CalculateMACD(const TBarColumns& bars, int32_t fast, int32_t slow, int32_t dea_days,
                   std::span<RDataRecord_ZBZ> outputs);
bool CalculateRSILine(const TBarColumns& bars, int32_t days, TDoubleArray& out, bool smoothed);
void CalculateRSIs(const TBarColumns& bars, std::span<const int32_t, kRsiLineCount> days,
                   std::span<RDataRecord_ZBZ> outputs, bool smoothed);
void CalculateBoll(const TBarColumns& bars, int32_t days, double up, double down,
                   std::span<RDataRecord_ZBZ> outputs);
void CalculateOBV(const TBarColumns& bars, std::span<RDataRecord_ZBZ> outputs);
void CalculatePriceOBV(const TBarColumns& bars, std::span<RDataRecord_ZBZ> outputs);

// ---- Kernels over flat columns ----
// Every kernel reads the bar columns (chart/BarColumns.h) and gives exactly
// the values of its list form above (same arithmetic, same order), computes
// min(bars, output) bars and returns at once for none.

// CalculateCloseMA and CalculateVolumeMA over a column.
void CloseMAKernel(std::span<const int32_t> close, int32_t days, std::span<int32_t> out);
void VolumeMAKernel(std::span<const int64_t> volume, int32_t days, std::span<double> out);
// The candle pane's average lines: 0 for bars 0..days-2, then the sum of the
// last `days` closes / days truncated toward zero; all 0 when days reaches
// the bar count; nothing for days < 1.
void CandleMAKernel(std::span<const int32_t> close, int32_t days, std::span<int32_t> out);

// The output lines of the kernels, each at least as long as the bars
// computed (the first line's length limits them).
struct TKdjLines {
  std::span<double> k, d, j, rsv;
};
struct TMacdLines {
  std::span<double> dif, dea, bar;
};
struct TBollLines {
  std::span<double> mid, up, down;
};
struct TObvLines {
  std::span<double> obv, average;
};

// CalculateKDJ (Rsv, KdjK, KdjD, KdjJ).
void KdjKernel(const TBarColumns& bars, int32_t days, int32_t k_days, int32_t d_days, int variant,
               const TKdjLines& out);
// CalculateMACD (MacdDif, MacdDea, MacdBar).
void MacdKernel(std::span<const int32_t> close, int32_t fast, int32_t slow, int32_t dea_days,
                const TMacdLines& out);
// CalculateRSILine: one line; nothing for days < 1.
void RsiKernel(const TBarColumns& bars, int32_t days, bool smoothed, std::span<double> out);
// CalculateBoll (BollMid, BollUp, BollDown).
void BollKernel(std::span<const int32_t> close, int32_t days, double up, double down, const TBollLines& out);
// CalculateRSV (Rsv): nothing for days < 1.
void RsvKernel(const TBarColumns& bars, int32_t days, std::span<double> out);
// CalculateRSIs: line k of `days` into out[k] (a line whose day count is
// below 1, or that has no span, is left as it is).
void RsiLinesKernel(const TBarColumns& bars, std::span<const int32_t, kRsiLineCount> days, bool smoothed,
                    std::span<const std::span<double>, kRsiLineCount> out);
// CalculateOBV (Obv, ObvAverage).
void ObvKernel(const TBarColumns& bars, const TObvLines& out);
// CalculatePriceOBV (Obv, ObvAverage).
void PriceObvKernel(const TBarColumns& bars, const TObvLines& out);

}  // namespace qa
