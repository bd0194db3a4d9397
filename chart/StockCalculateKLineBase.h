// The candle pane: candles of the displayed bars, up to twenty moving
// averages of the close with their values in the line-title strip, the bar's
// prices in the title strip while the cursor moves, ex-rights marks, bar
// annotations and the custom-period hint.
//
// TStockCalculateKLineBase is the base of the candle pane and of the signal
// panes that draw their marks over candles; TStockKLine (pane type 0, the
// factory's default) adds its title and the four DYWQ signal items.
//
// Moving-average line i (0-based) writes PriceMA[i] of the output records;
// lines with a day count of 0 or less are neither computed nor drawn.
//
// GUI thread only, like every pane.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/StockCalculate.h"

namespace qa {

class TPaneDrawItems;

// Whether the price moving-average titles take two rows (the "SHXSBT" flag of
// the moving-average settings). Read when a candle pane is made; start-up
// sets it from the settings. GUI thread only.
void SetPriceLineTitlesTwoRows(bool on);
bool PriceLineTitlesTwoRows();

class TStockCalculateKLineBase : public TStockCalculateEx {
 public:
  explicit TStockCalculateKLineBase(TPaneHost& chart);

  // The stock's floating share capital (shares); 0 when unknown.
  double FloatShares() const { return float_shares_; }

  // The framework's hint, else the DYWQ items' (114, 141, 149, 150), else
  // the bar annotations'.
  std::string GetHint(int x, int y) override;
  // Also takes the code's price format and the stock's float shares.
  void SetStockCode(std::string_view code) override;
  // The moving averages (truncating 64-bit running sums).
  void Calculate() override;
  // One title in DataColor: date, open, high, low, close, change, range,
  // volume, turnover and after-hours volume.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  // "MA<N> <value> " padded to 14 bytes per line with a day count.
  void GetLineTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  // Candles, moving averages, the strip's frame and the custom-period hint.
  void DrawCurves() override;
  void UpdateRange(int bar) override;
  // The data titles, then the line titles.
  void DrawCursorValues(int x) override;
  // Lines with a day count of 1..999.
  virtual void DrawMALines();

  // Appends the calculation-state caption to the first title when the bar is
  // dated on the caption's date (signal panes call it).
  void AppendCalcState(int bar, TDataTitles& titles) const;
  // When the last bar lacks a price, clears its computed signal sections
  // (signal panes call it before they compute).
  static void ClearLastBarSignals(TDayList& bars);

 protected:
  // The pane's draw items; null on a pane made without them.
  TPaneDrawItems* Items() const { return items_; }

 private:
  double float_shares_ = 0;
  TPaneDrawItems* items_ = nullptr;
  std::vector<int32_t> ma_line_;  // one average line, before it goes to the records
};

class TStockKLine : public TStockCalculateKLineBase {
 public:
  explicit TStockKLine(TPaneHost& chart);
  // The stock's name with the period and adjustment.
  std::string GetTitle() override;
};

}  // namespace qa
