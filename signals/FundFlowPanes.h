// Fund-flow panes: the money flowing into and out of a stock per day, split
// by order size, from the fund-flow section of the day records (history
// data kind 8, merged by the quote client; the panes ask for nothing):
// - TStockCalculateBST (55, "ＢＳＴ总资金流向"): inflow and outflow columns of
//   all orders with moving averages of the daily net flow;
// - TStockCalculateBSDD (56, "ＢＳＤ大单资金流向"): the same for large and
//   extra-large orders together;
// - TStockCalculateBSLJ (57, "ＢＳＬＪ资金累计流入"): the running net inflow of
//   each of the four order sizes.
// Day period only: on any other period the panes compute nothing, draw no
// curves, give no data titles and a zero range (the pane's own title stays,
// so the user still sees which pane it is). Amounts are drawn in units of
// ten thousand. Bars whose section the server never filled are zero flows.
// GUI thread only, like every pane.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/StockCalculate.h"
#include "core/StockType.h"

namespace qa {

class TPaneDrawItems;

// The five order sizes of the fund-flow section, in stored order.
enum TFlowSize : int { kFlowSmall = 0, kFlowMedium = 1, kFlowLarge = 2, kFlowExtraLarge = 3, kFlowAll = 4 };

// One day's inflow and outflow (yuan).
struct TStockBSDatas {
  double inflow = 0;
  double outflow = 0;
  double NetFlow() const { return inflow - outflow; }
  bool operator==(const TStockBSDatas&) const = default;
};

// The pair of one order size from the section's 80 bytes (five pairs of
// little-endian doubles, inflow first).
TStockBSDatas FlowPairOf(const RDataRecord_STK_DAY& day, TFlowSize size);
// Writes a pair back (the test server and the tests build sections with it).
void SetFlowPair(RDataRecord_STK_DAY& day, TFlowSize size, const TStockBSDatas& pair);

// The N-bar average of the net flows: all 0 when N >= n (or N < 1); else 0
// for the first N - 1 values, then the mean of the last N.
std::vector<double> NetFlowMA(const std::vector<TStockBSDatas>& flows, int32_t days);

class TStockCalculateBS : public TStockCalculate {
 public:
  static constexpr int kLineCount = 21;  // 0 the running sum, 1..20 the averages
  explicit TStockCalculateBS(TPaneHost& chart);

  void Calculate() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void GetLineTitles(int bar, TDataTitles& titles) override;
  double GetLineValue(int bar, int line) override;
  void DrawCurves() override;
  void ScanRange() override;
  void DrawCursorValues(int x) override;

  // Whether the pane computes: the day period with a displayed list.
  bool Computes() const;
  const std::vector<TStockBSDatas>& Flows() const { return flows_; }
  // Line `line` (0..20); empty for an unset line.
  const std::vector<double>& Line(int line) const { return lines_[static_cast<size_t>(line)]; }

 protected:
  // The flow of each displayed bar.
  virtual void FillFlowData(const TDayList& bars, std::vector<TStockBSDatas>& flows) = 0;

 private:
  std::vector<TStockBSDatas> flows_;
  std::array<std::vector<double>, kLineCount> lines_;
  TPaneDrawItems* items_ = nullptr;
};

class TStockCalculateBST : public TStockCalculateBS {
 public:
  using TStockCalculateBS::TStockCalculateBS;
  std::string GetTitle() override;

 protected:
  void FillFlowData(const TDayList& bars, std::vector<TStockBSDatas>& flows) override;
};

class TStockCalculateBSDD : public TStockCalculateBS {
 public:
  using TStockCalculateBS::TStockCalculateBS;
  std::string GetTitle() override;

 protected:
  void FillFlowData(const TDayList& bars, std::vector<TStockBSDatas>& flows) override;
};

class TStockCalculateBSLJ : public TStockCalculate {
 public:
  explicit TStockCalculateBSLJ(TPaneHost& chart);
  void Calculate() override;
  std::string GetTitle() override;
  void GetDataTitles(int bar, TDataTitles& titles) override;
  void DrawCurves() override;
  void ScanRange() override;

  bool Computes() const;
  // Line k: 0 small, 1 medium, 2 large, 3 extra-large.
  const std::vector<double>& Line(int k) const { return lines_[static_cast<size_t>(k)]; }

 private:
  std::array<std::vector<double>, 4> lines_;
};

// Registers the three panes (start-up).
void InstallFundFlowPanes();

}  // namespace qa
