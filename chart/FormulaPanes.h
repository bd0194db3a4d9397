// Formula-line panes: a pane that draws a list of formula outputs (lines,
// text marks, sticks, buy and sell arrows), the array words its subclasses
// code their formulas with (HIGH, REF, EMA, CROSS, COUNT, FORECAST ...), and
// two such panes: the bull/bear divide (type 79) and the average true range
// (type 90). Also three small helpers of the fund-flow panes.
//
// Values of the outputs are in price units (prices / 1000) or plain numbers.
// GUI thread only, like every pane; the array words keep nothing between
// calls.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "chart/StockCalculate.h"
#include "core/Period.h"
#include "core/StockType.h"

namespace qa {

enum class TGsKind : uint8_t { kLine = 0, kText = 2, kStick = 3, kBuyArrow = 4, kSellArrow = 5 };

// One formula output.
struct RDataRecord_GS {
  bool Hidden = false;       // no title in the title strip
  std::string Name;          // title text before the value
  TColor Color = 0;
  int32_t Width = 1;         // line: pen width; sticks: tenths of the bar pitch
  TGsKind Kind = TGsKind::kLine;
  int32_t Style = 0;         // sticks: 0 filled, 1 outline
  TDoubleArray Condition;    // 1 where a mark, stick or arrow is drawn
  TDoubleArray Values[2];    // the line's values; the two ends of a stick
  std::string Text;          // text of the text marks
};
using RDataRecords_GS = std::vector<RDataRecord_GS>;

// The array words. Each returns a new array of the first input's length (an
// empty input gives an empty result); a second array shorter than the first
// reads as 0 beyond its end.
namespace formula {
TDoubleArray High(const TDayList& bars);   // price / 1000
TDoubleArray Low(const TDayList& bars);
TDoubleArray Open(const TDayList& bars);
TDoubleArray Close(const TDayList& bars);
TDoubleArray Volume(const TDayList& bars);  // in lots
TDoubleArray Add(std::initializer_list<const TDoubleArray*> arrays);
TDoubleArray Sub(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray Mul(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray Div(const TDoubleArray& a, const TDoubleArray& b);  // 0 where b is 0
TDoubleArray MulK(const TDoubleArray& a, double k);
TDoubleArray DivK(const TDoubleArray& a, double k);  // 0 for k = 0
TDoubleArray Greater(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray Less(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray AtLeastK(const TDoubleArray& a, double k);
TDoubleArray EqualsK(const TDoubleArray& a, double k);
TDoubleArray NotGreater(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray And(const TDoubleArray& a, const TDoubleArray& b);  // 1 where both are exactly 1
TDoubleArray Max(const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray Abs(const TDoubleArray& a);
// Where cond is exactly 1 the first array, else the second.
TDoubleArray If(const TDoubleArray& cond, const TDoubleArray& a, const TDoubleArray& b);
TDoubleArray IfK(const TDoubleArray& cond, double k, const TDoubleArray& b);
// n <= 0 zeros; n = 1 a copy; else out[i] = (2 a[i] + (n-1) out[i-1]) / (n+1).
TDoubleArray Ema(const TDoubleArray& a, int32_t n);
// n <= 0 zeros; n = 1 a copy; else the mean so far, then the moving mean.
TDoubleArray Ma(const TDoubleArray& a, int32_t n);
// a[max(i - n, 0)] for n > 0, else a copy.
TDoubleArray Ref(const TDoubleArray& a, int32_t n);
// Running total from the start while fewer than n points (always for n < 1
// or a shorter array), then the moving sum of n.
TDoubleArray Sum(const TDoubleArray& a, int32_t n);
// As Sum over the elements that are exactly 1.
TDoubleArray Count(const TDoubleArray& a, int32_t n);
// 1 where a crosses b from below: a[i-1] < b[i-1] and a[i] >= b[i].
TDoubleArray Cross(const TDoubleArray& a, const TDoubleArray& b);
// Least-squares line through the last n points up to i (fewer at the
// start), evaluated at the last point; 0 for a single point; zeros for n <= 0.
TDoubleArray Forecast(const TDoubleArray& a, int32_t n);
}  // namespace formula

// Fund-flow helpers: inflow minus outflow (the first two values of a record;
// 0 for a shorter one), a value in ten thousands, and the valid day counts
// of a line (1..999).
double NetFlow(std::span<const double> record);
double ToTenThousands(double x);
bool IsValidLineDays(int32_t n);

// A pane that draws its formula outputs.
class TStockCalculate_GS : public TStockCalculate {
 public:
  explicit TStockCalculate_GS(TPaneHost& chart);

  RDataRecords_GS& Outputs() { return outputs_; }
  const RDataRecords_GS& Outputs() const { return outputs_; }

  // Empties the outputs when there are no bars; subclasses call it first,
  // then fill the outputs when bars remain.
  void Calculate() override;
  // Grid lines at every fifth of the plot.
  void Layout() override;
  // Lines, then text marks, then sticks, then arrows.
  void DrawCurves() override;
  // Every output's first values (hidden included), a stick's second too.
  void UpdateRange(int bar) override;
  // "%.8d" date padded to 10, then "<name> <value>" padded to 10 for every
  // output that is not hidden.
  void GetDataTitles(int bar, TDataTitles& titles) override;
  // The first values of output `line`.
  double GetLineValue(int bar, int line) override;

 private:
  void DrawLineOutput(const RDataRecord_GS& o, int32_t first, int32_t end);
  void DrawTextOutput(const RDataRecord_GS& o, int32_t first, int32_t end);
  void DrawStickOutput(const RDataRecord_GS& o, int32_t first, int32_t end);
  void DrawArrowOutput(const RDataRecord_GS& o, int32_t first, int32_t end);

  RDataRecords_GS outputs_;
};

// Bull/bear divide (type 79): hold line, watershed, reference line, sticks
// above and below the watershed and buy arrows at the second cross of the 5-
// and 20-bar averages within 60 bars.
class TStockCalculate_NXFJ : public TStockCalculate_GS {
 public:
  explicit TStockCalculate_NXFJ(TPaneHost& chart) : TStockCalculate_GS(chart) {}
  void Calculate() override;
  std::string GetTitle() override;
};

// Average true range (type 90): MTR and its AtrDays average.
class TStockCalculate_ATR : public TStockCalculate_GS {
 public:
  explicit TStockCalculate_ATR(TPaneHost& chart) : TStockCalculate_GS(chart) {}
  void Calculate() override;
  std::string GetTitle() override;
};

// The formula outputs of the two panes, for a bar list.
void CalculateNXFJ(const TDayList& bars, RDataRecords_GS& out);
void CalculateATR(const TDayList& bars, int32_t days, RDataRecords_GS& out);

// Registers the two panes with the pane factory. Idempotent.
void RegisterFormulaPanes();

}  // namespace qa
