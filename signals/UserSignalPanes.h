// Panes that compute everything from the chart's own bars:
// - TStockCalculateZx (34, "我的澜岳中线信号") and TStockCalculateDx (35,
//   "我的澜岳短线信号"): the mid-line and short-line trend panes over sections
//   computed here instead of the server's.
// - TStockMixedSignal (38, " 测试指标 "): marks from five RSI lines and two
//   MACDs (rules 1-9, MixedSignalMarks).
// - TStockClassSignal (39, " 分级指标"): a level 1-8 from eight close and
//   four volume averages (ClassSignalLevel), a digit with Flash on.
// - TStockCostLine (40, " 成本线"): the cost-price line.
// - TStockCalculateWash (41 and 42, " 洗盘周期"): the wash-cycle mark, drawn
//   only by the blink step.
// Marks follow signals/MarkGeometry.h. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "signals/SignalPanes.h"

namespace qa {

// ---- the rules, without a pane ----

// The mid-line section of every bar from the bars alone: 15 bars of warm-up
// (state 5000000, day count 1, 2, ...), then the band of four reference
// prices and the shared state step.
void RecalcZxSection(TDayList& bars);

// RSI3, RSI5, RSI6, RSI7, RSI8 of a bar.
using TRsiSet = std::array<double, 5>;
struct TMacdPoint {
  double dif = 0;
  double dea = 0;
};
struct TMixedInputs {
  TRsiSet rsi{}, rsi_prev{};
  TMacdPoint long_macd, long_prev, short_macd, short_prev;
  int32_t high = 0, high_prev = 0;
  bool first = false;  // no bar before
};
struct TMixedMarks {
  uint8_t upper = 0;    // rule 1, 2 or 3 (exclusive), 0 none
  bool falling = false;  // 3a
  bool top = false;      // 4
  bool buy = false;      // 5
  bool sell = false;     // 6
  bool short_dead = false;  // 7
  bool lower_circle = false;  // 8
  bool lower_square = false;  // 9
  bool operator==(const TMixedMarks&) const = default;
};
TMixedMarks MixedSignalMarks(const TMixedInputs& in);

// MA1, MA3, MA5, MA10, MA20, MA30, MA60, MA120 and V13, V17, V21, V34 of a
// bar and of the bar before; 1..8, 0 for none (the MACD test is the caller's).
using TClassMas = std::array<double, 8>;
using TClassVolumes = std::array<double, 4>;
int ClassSignalLevel(const TClassMas& ma, const TClassMas& ma_prev, const TClassVolumes& v,
                     const TClassVolumes& v_prev);

// Cost of each bar (price x 1000) from volumes and amounts; no value for a
// zero-volume bar while the reference volume is 0.
std::vector<std::optional<int32_t>> CostLineOf(const TDayList& bars);

// Wash sums and marks of each bar.
struct TWashBar {
  double fall = 0;
  double rise = 0;
  bool mark = false;
};
std::vector<TWashBar> WashOf(const TDayList& bars);

// ---- the panes ----

class TStockCalculateZx : public TStockZxTrend {
 public:
  using TStockZxTrend::TStockZxTrend;
  void Calculate() override;
  std::string GetTitle() override;
};

class TStockCalculateDx : public TStockDxTrend {
 public:
  using TStockDxTrend::TStockDxTrend;
  void Calculate() override;
  std::string GetTitle() override;
};

// What the mark panes share: the marks drawn after the candles (phase 0)
// and by the blink step while Flash is on.
class TStockBarMarkPane : public TStockCalculateKLineBase {
 public:
  explicit TStockBarMarkPane(TPaneHost& chart);
  void DrawCurves() override;
  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return true; }

 protected:
  virtual void DrawMarks(Canvas& canvas, bool phase, bool on_parent) = 0;
  void Marks(bool phase, bool on_parent);
  // The list the rules read: the adjusted list when the pane keeps one of
  // the displayed length, else the displayed list.
  const TDayList* RuleBars() const;
};

class TStockMixedSignal : public TStockBarMarkPane {
 public:
  explicit TStockMixedSignal(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  const std::vector<TMixedMarks>& MarksOfBars() const { return marks_; }

 protected:
  void DrawMarks(Canvas& canvas, bool phase, bool on_parent) override;

 private:
  std::vector<TMixedMarks> marks_;
};

class TStockClassSignal : public TStockBarMarkPane {
 public:
  explicit TStockClassSignal(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  const std::vector<int>& Levels() const { return levels_; }

 protected:
  void DrawMarks(Canvas& canvas, bool phase, bool on_parent) override;

 private:
  std::vector<int> levels_;
};

class TStockCostLine : public TStockCalculateKLineBase {
 public:
  explicit TStockCostLine(TPaneHost& chart);
  void Calculate() override;
  void DrawFlash(bool) override {}
  bool DrawsFlash() const override { return false; }
  std::string GetTitle() override;
  void DrawCurves() override;
  void DrawMALines() override {}
  const std::vector<std::optional<int32_t>>& Costs() const { return costs_; }

 private:
  std::vector<std::optional<int32_t>> costs_;
};

class TStockCalculateWash : public TStockCalculateKLineBase {
 public:
  using TStockCalculateKLineBase::TStockCalculateKLineBase;
  void Calculate() override;
  void DrawFlash(bool phase) override;
  bool DrawsFlash() const override { return true; }
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  const std::vector<TWashBar>& Wash() const { return wash_; }

 private:
  std::vector<TWashBar> wash_;
};

// Registers the panes (start-up).
void InstallUserSignalPanes();

}  // namespace qa
