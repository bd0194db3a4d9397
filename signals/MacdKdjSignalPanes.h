// Two candle panes that put buy and sell arrows on the bars where MACD, KDJ
// and a moving average of the close agree: TStockCalculateMacdSignal (type
// 32, " 澜岳信号图１ ") and TStockCalculateKdjSignal (type 33,
// " 澜岳信号图２ "). Both compute from the displayed bars alone (KDJ, MACD,
// RSI and RSV into the first output list, the close average and the marks
// beside it) and read no server signal, except that the KDJ pane draws no
// arrow on a bar without a mid-line state code.
//
// Marks alternate: a second buy needs a sell in between, and the reverse;
// the first bar is never marked. Arrows are clipped to the pane's plot.
// Drawing: into the chart's bitmap at every paint; while [Signal] Flash is
// on, the framework's tick draws them again onto the chart's parent surface
// (white in phase 1). GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chart/StockCalculateKLineBase.h"

namespace qa {

// Mark bytes: 0 none, 1 buy, 2 sell.
inline constexpr uint8_t kSignalMarkBuy = 1;
inline constexpr uint8_t kSignalMarkSell = 2;

// One bar's inputs of the mark rule.
struct TMarkInputs {
  double bar = 0;     // MACD bar
  double k = 0, d = 0, j = 0;
  double close = 0;   // the bar's close
  double average = 0; // the close average
};

// The alternating marks over the bars (mark 0 for the first bar):
// macd_rule buys with bar >= 0 (the MACD pane), else with bar > 0 (the KDJ
// pane); both sell with bar < 0.
std::vector<uint8_t> AlternatingMarks(std::span<const TMarkInputs> bars, bool macd_rule);

class TStockCalculateSignalArrows : public TStockCalculateKLineBase {
 public:
  TStockCalculateSignalArrows(TPaneHost& chart, bool macd_rule);
  void Calculate() override;
  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return true; }
  void DrawCurves() override;

  const std::vector<uint8_t>& Marks() const { return marks_; }
  const std::vector<int32_t>& Average() const { return average_; }
  // The arrow width of a bar's column: the fixed mark width when set, else
  // the body width made odd; at least 3.
  int ArrowWidth(int column) const;

 protected:
  // Whether the bar may carry an arrow (the KDJ pane needs a mid-line state).
  virtual bool Drawable(const RDataRecord_STK_DAY& bar) const;

 private:
  void DrawMarks(Canvas& canvas, bool phase);
  bool macd_rule_;
  std::vector<uint8_t> marks_;
  std::vector<int32_t> average_;
};

class TStockCalculateMacdSignal : public TStockCalculateSignalArrows {
 public:
  explicit TStockCalculateMacdSignal(TPaneHost& chart) : TStockCalculateSignalArrows(chart, true) {}
  std::string GetTitle() override;
};

class TStockCalculateKdjSignal : public TStockCalculateSignalArrows {
 public:
  explicit TStockCalculateKdjSignal(TPaneHost& chart) : TStockCalculateSignalArrows(chart, false) {}
  std::string GetTitle() override;

 protected:
  bool Drawable(const RDataRecord_STK_DAY& bar) const override;
};

// Registers the two pane classes (start-up).
void InstallMacdKdjSignalPanes();

}  // namespace qa
