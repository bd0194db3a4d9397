// The indicator condition picking of the statistics analysis window: the
// window's own WMS and RSI of one stock's day bars (named apart from the
// chart engine's RSI, which differs), and the test of the last day against
// the chosen bounds, trend boxes and price/indicator divergences, combined
// with "and" or "or".
//
// Pure functions over bars the caller owns: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/StockType.h"

namespace qa::search {

// The choices of the condition dialog.
struct TSelectStockConditions {
  int32_t RsiDays = 10;  // RM1, N
  int32_t WmsDays = 10;  // RM2, M
  bool MaxRsiChecked = false;
  int32_t MaxRsi = 100;  // RSI >= value
  bool MinRsiChecked = false;
  int32_t MinRsi = 0;  // RSI <= value
  bool MaxWmsChecked = false;
  int32_t MaxWms = 100;
  bool MinWmsChecked = false;
  int32_t MinWms = 0;
  bool DownPriceZero = false;  // the last day's ZX down price is 0
  bool SaleTrend = false;      // the last day's ZX signal value > 5000000
  bool BuyTrend = false;       // the last day's ZX signal value < 5000000
  std::array<int32_t, 5> DeviationRsi{};  // bar distances, 0 off
  std::array<int32_t, 5> DeviationWms{};
  bool And = false;  // "and", else "or"
  bool operator==(const TSelectStockConditions&) const = default;
};

// WMS of every bar over m bars: (close - lowest low) / (highest high -
// lowest low) x 100 over bars max(0, i-m+1)..i, 50 for a range below
// 0.000001.
void SelectStockWms(const TDayList& bars, int32_t m, std::vector<double>& out);
// RSI of every bar over n bars on the integer steps close - previous close
// (the bar's own field): 0 everywhere
// when there are no more than n bars; else bars 0..n-2 get 0, bar n-1 the
// first value, later bars a running window; 50 where up + down is 0.
void SelectStockRsi(const TDayList& bars, int32_t n, std::vector<double>& out);

// The last bar's w and r (WMS, RSI) and whether the stock passes. Bars
// oldest first; no bars: w and r 0 and the combination of no condition.
struct TSelectStockResult {
  bool passes = false;
  double w = 0;
  double r = 0;
};
TSelectStockResult TestSelectStock(const TDayList& bars, const TSelectStockConditions& c);

}  // namespace qa::search
