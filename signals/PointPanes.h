// The low-point and high-point panes: candles with the code of the turning
// point rule a bar meets, from five RSI lines (3, 5, 6, 7, 8 bars) and
// thirteen close averages (1 ... 1000 bars) of the adjusted list.
// - TStockHighLowSignal (47, " 低点指标"): the low-point codes, the text under
//   the candle with Flash on;
// - TStockHighSignal (49, " 高点指标"): the high-point codes, the text over
//   the candle.
// With Flash off both draw a red double ellipse round the whole candle.
// Only bars with index above 2 are examined; every code of the table is
// tested in order and the last that holds is shown. A numbered code N is
// tested only while entry N - 1 of the side's selection table is set (12A
// to 12D: entry 11); the letters and "13B" always are.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/StockFunction.h"
#include "signals/UserSignalPanes.h"

namespace qa {

// What the point rules read, one value per bar.
struct TPointSeries {
  // RSI3, RSI5, RSI6, RSI7, RSI8.
  std::array<TDoubleArray, 5> rsi;
  // MA1, MA3, MA5, MA10, MA20, MA30, MA60, MA120, MA250, MA360, MA480,
  // MA720, MA1000 (thousandths).
  std::array<TPriceArray, 13> ma;
  std::vector<int32_t> close;
};
inline constexpr std::array<int32_t, 13> kPointMaDays = {1, 3, 5, 10, 20, 30, 60, 120, 250, 360, 480, 720, 1000};

// The series of a bar list (the averages by CalculateCloseMA, the RSI lines
// in plain form).
TPointSeries PointSeriesOf(const TDayList& bars);

// The code of bar i, "" for none; `table` holds 24000 selection bytes.
std::string LowPointCode(const TPointSeries& s, int i, const uint8_t* table);
std::string HighPointCode(const TPointSeries& s, int i, const uint8_t* table);

class TStockPointSignal : public TStockBarMarkPane {
 public:
  TStockPointSignal(TPaneHost& chart, bool high);
  void Calculate() override;
  const std::vector<std::string>& Codes() const { return codes_; }

 protected:
  void DrawMarks(Canvas& canvas, bool phase, bool on_parent) override;

 private:
  bool high_;
  std::vector<std::string> codes_;
};

class TStockHighLowSignal : public TStockPointSignal {
 public:
  explicit TStockHighLowSignal(TPaneHost& chart) : TStockPointSignal(chart, false) {}
  std::string GetTitle() override;
};

class TStockHighSignal : public TStockPointSignal {
 public:
  explicit TStockHighSignal(TPaneHost& chart) : TStockPointSignal(chart, true) {}
  std::string GetTitle() override;
};

void InstallPointPanes();

}  // namespace qa
