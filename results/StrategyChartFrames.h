// The net-value chart ("单位净值" growth of a strategy against the CSI 300
// index 399300 over the last year, with a hover line that names the day)
// and the summary ("单位净值", growth against the day before, six returns)
// of one strategy stock pool, read from the quote client's strategy caches
// by strategy key. The strategy frame (FrmDYWQ_ZB_SY.h) drives both.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/RecordList.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/StdControls.h"

namespace qa {
class TLineChart;
}

namespace qa::results {

inline constexpr const char* kClgpcIndexTitle = "沪深300指数";
inline constexpr const char* kClgpcChartNote = "*仅显示近一年的单位净值走势";
// The strategy series' colour, and the index series'.
inline constexpr TColor kClgpcStrategyColor = kColorRed;
inline constexpr TColor kClgpcIndexColor = kColorWhite;
inline constexpr TColor kClgpcBandColor = Rgb(235, 97, 48);
// A net-value record's int32 counts ten-thousandths of the unit net value.
inline constexpr double kClgpcNetValueScale = 10000.0;

// The growth in percent of each value from the first, rounded to 4
// decimals of the fraction; empty when the first value is 0.
std::vector<double> GrowthPercents(std::span<const double> values);
// The left axis over the growth values: the ends widened by 5 %, the upper
// one rounded up and the lower one down, then both cut toward zero to whole
// percents; 1 and -1 where that gives 0.
void FitGrowthAxis(double low, double high, int& axis_low, int& axis_high);
// Red for a value at or above `pivot`, lime below it.
TColor ClgpcValueColor(double v, double pivot);

// The summary's copy of a strategy information record.
struct RDataRecord_CLGPC_XX_A {
  int32_t key = 0;
  std::string name;
  int32_t date = 0;
  double net_value = 0;
  double growth = 0;
  double returns[8] = {};
};
// The 78-byte record; the 30-byte name may lack its zero.
RDataRecord_CLGPC_XX_A StrategyInfoOf(const RDataRecords_CLGPC_XX& record);
// The record of the key from the strategy list; false (and `out` all zero)
// when none has it.
bool FindStrategyInfo(int32_t key, RDataRecord_CLGPC_XX_A& out);

class TFrmCLGPC_SYT : public TPanel {
 public:
  TFrmCLGPC_SYT();
  ~TFrmCLGPC_SYT() override;
  void SetStrategy(int32_t key);
  void Reload();
  int32_t StrategyKey() const { return key_; }
  TLineChart& Chart() const { return *chart_; }
  TLabel& ValueLabel() const { return *lbl_cljz_; }
  TPaintBox& TitleBox() const { return *img_title_; }
  // The rows (date, net value, index close) of the shown series.
  const TDataList_CLGPC_JZ_B& Rows() const { return rows_; }
  // The mouse over the chart (chart client coordinates).
  void ChartMouseMove(int x, int y);
  void ChartMouseLeave();
  // The hover text of row i.
  std::string RowText(int i) const;

 private:
  void ClearChart();
  void LoadSeries();
  void PaintTitle(Canvas& canvas);

  int32_t key_ = 0;
  TDataList_CLGPC_JZ_B rows_;
  TLineChart* chart_ = nullptr;
  TLabel* lbl_cljz_ = nullptr;
  TPaintBox* img_title_ = nullptr;
};

// The summary painting.
class TStockGraph_CLJZ : public TCustomControl {
 public:
  TStockGraph_CLJZ();
  // Not owned; null shows the band only.
  void SetRecord(const RDataRecord_CLGPC_XX_A* record);

 protected:
  void Paint(Canvas& canvas) override;

 private:
  const RDataRecord_CLGPC_XX_A* record_ = nullptr;
};

class TFrmCLGPC_JZ : public TPanel {
 public:
  TFrmCLGPC_JZ();
  void SetStrategy(int32_t key);
  void Reload();
  int32_t StrategyKey() const { return key_; }
  const RDataRecord_CLGPC_XX_A& Summary() const { return summary_; }
  TStockGraph_CLJZ& Graph() const { return *graph_; }

 private:
  int32_t key_ = 0;
  RDataRecord_CLGPC_XX_A summary_;
  TStockGraph_CLJZ* graph_ = nullptr;
};

}  // namespace qa::results
