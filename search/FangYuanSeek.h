// The fang-yuan (方圆) chart search: the stocks whose bar of the newest or a
// chosen date shows a square (level byte 0) or a circle (100 or more) on a
// chosen level, optionally on N consecutive bars, filtered by the mid- or
// short-term signal's trend. The engine chain sits on the search engine
// (StockSeek.h): the range (all stocks but the excluded code ranges, or the
// plates), the trend test, the view test.
//
// The tested bar's level bytes are normalised on a copy: a circle or square
// on a higher level makes every lower level neutral (50) for the test; the
// stored bytes are never changed, so charts keep drawing what the server
// sent.
//
// Threads as StockSeek.h: Test may run on the run's worker.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "search/StockSeek.h"

namespace qa::search {

// Level bytes 1..5 of a bar (the FY section's five status bytes).
using TFyLevels = std::array<uint8_t, 5>;
TFyLevels FyLevelsOf(const RDataRecord_STK_DAY& bar);
// Looking from level 5 down to level 2, at the first level that shows a
// square or a circle every lower level becomes 50.
void NormaliseFyLevels(TFyLevels& levels);
// Codes left out of the all-stocks range: 9000-199999, 360000-398999,
// 511000-579999, 582000-582999, 938000-939999.
bool FyExcludedCode(int32_t code);

class TQaFangYuanCalc_Stock : public TStockSeek {
 public:
  std::unique_ptr<TStockIterator> CreateIterator() override;
  // Not newest: the date's history files; with N > 1 also those of the
  // N - 1 earlier dates that have one ("History/<date>.org"), looking back
  // at most 2N + 11 calendar days.
  void Prepare() override;
  bool Test(TSeekStock& stock) override;

  int32_t RunDays = 1;  // N, 1..9

 protected:
  virtual bool TestBar(const TDayList& bars, int32_t index) = 0;
};

class TQaFangYuanCalc_Trend : public TQaFangYuanCalc_Stock {
 public:
  uint8_t SignalLine = 0;  // 0 ZX, 1 DX, 2 either
  uint8_t Trend = 0;       // 1 rising (< 5000000), 2 falling (> 5000000), 0 any
  bool TrendPasses(const RDataRecord_STK_DAY& bar) const;
};

class TQaFangYuanCalc_View : public TQaFangYuanCalc_Trend {
 public:
  uint8_t ChartKind = 0;  // 0 square, 1 circle, 2 square then circle
  std::array<bool, 5> Levels{};
  bool ViewPasses(const TDayList& bars, int32_t index) const;

 private:
  bool ShapePasses(const TDayList& bars, int32_t index, const TFyLevels& levels, bool circle) const;
};

class TQaFangYuanCalc : public TQaFangYuanCalc_View {
 protected:
  bool TestBar(const TDayList& bars, int32_t index) override;
};

}  // namespace qa::search
