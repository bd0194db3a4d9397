// The data level of a chart pane (TStockCalculate_Data): turns the chart's
// raw bars into the bars the pane shows, and the simulated future bars that
// extend them (TDrawItem_MNSJ).
//
// SetData builds two owned lists from the raw bars: the period bars
// (converted to the pane's period, unadjusted) and the adjusted bars (the
// same after the ex-rights adjustment). Both get the simulated bars appended
// and the repair marks applied; the displayed bars are one of them, by the
// adjust flag. Every drawing and calculation of a pane reads only the
// displayed bars. The lists are rebuilt completely by every SetData.
//
// The pane framework derives from this class and overrides the hooks
// (SetStockCode, SetData, PrepareOutput, Calculate, ParamsChanged); panes
// with per-bar results hold a TOutputLists (chart/OutputRecord.h) and fill it
// in PrepareOutput.
//
// Ownership: the raw bars, repair marks and simulation specs belong to the
// chart and its view, which replace them only on the GUI thread and then hand
// them over again. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "chart/BarColumns.h"
#include "chart/IndicatorParams.h"
#include "core/StockType.h"

namespace qa {

class TDataList_GJXF;
class TDataList_MNSJ;
class TStockCalculate_Data;

// The calculation-state caption of the data a pane shows.
struct RCalcStateText {
  int32_t Date = 0;
  std::string Text;
  bool operator==(const RCalcStateText&) const = default;
};

// Simulated future bars of a pane: appended to both bar lists by SetData
// from the chart's simulation entries (bar count, total change in percent).
class TDrawItem_MNSJ {
 public:
  explicit TDrawItem_MNSJ(TStockCalculate_Data& pane) : pane_(pane) {}
  TDrawItem_MNSJ(const TDrawItem_MNSJ&) = delete;
  TDrawItem_MNSJ& operator=(const TDrawItem_MNSJ&) = delete;

  // Takes the simulation entries (not owned; null for none), then rebuilds the
  // pane from its raw bars.
  void SetSpecs(const TDataList_MNSJ* specs);
  const TDataList_MNSJ* Specs() const { return specs_; }

  // Simulated bars added to the adjusted bars by the last SetData.
  int32_t AppendedCount() const { return appended_; }
  // How many of them are drawn: the bars of the entries up to the
  // last one with a non-zero change, at most AppendedCount.
  int32_t ShownCount() const { return shown_; }

  // Whether displayed bar `index` is a simulated one; `shown` tells whether
  // it is among the ShownCount first of them.
  bool IsSimulated(int32_t index, bool& shown) const;
  // Index of the last displayed bar that is not simulated; -1 without bars.
  int32_t LastRealIndex() const;

  // Appends the simulated bars to `adjusted` and then `period_bars` (run by
  // SetData). Nothing without entries or for an empty list.
  void Append(TDayList& adjusted, TDayList& period_bars);
  // Forgets the counts (run when the lists are freed).
  void Reset();

 private:
  // Appends to one list; the number of bars added.
  int32_t AppendTo(TDayList& bars) const;

  TStockCalculate_Data& pane_;
  const TDataList_MNSJ* specs_ = nullptr;
  int32_t appended_ = 0;
  int32_t shown_ = 0;
};

// What a pane takes from its chart when it is attached.
struct TPaneDataSource {
  std::string_view StockCode;
  const RDataRecord_ZBCS* IndicatorParams = nullptr;  // null: keep the pane's
  const RDataRecord_XHCS* SignalParams = nullptr;     // null: keep the pane's
  int32_t CustomDays = 10;
  uint8_t Period = 0;
  bool Adjust = false;
  const TDataList_GJXF* RepairMarks = nullptr;
  const TDataList_MNSJ* SimulationSpecs = nullptr;
  const TDayList* Bars = nullptr;
};

// Where a bar column lies on screen, for BarIndexAtX.
struct TBarColumnLayout {
  int32_t LeftMargin = 0;  // left edge of the title area's plot
  int32_t PlotLeft = 0;    // x of the first visible column
  double BarPitch = 0;     // pixels per bar
  int32_t FirstIndex = 0;  // first visible bar
};

// The history status a custom N-day grouping aligns with: first date, last
// date and bar count of the stock's whole day history (all positive when
// known). The stock model registers the provider; without one, or when it
// answers false, groups count from the first bar handed over.
using THistoryStatusFn = bool (*)(int32_t code, int32_t& first_date, int32_t& last_date,
                                  int32_t& bar_count);
void SetHistoryStatusProvider(THistoryStatusFn fn);

// The offset of custom N-day groups for `bars` (bar i belongs to group
// (i + offset) div N): K - i - 1 when the history status (S, R, K) of the
// first bar's stock is known, the first bar is not before S, the last bar
// not before R, and the bar dated R is found at index i < K searching back
// from the end; otherwise 0.
int32_t CustomPeriodOffset(const TDayList& bars);

class TStockCalculate_Data {
 public:
  TStockCalculate_Data();
  virtual ~TStockCalculate_Data();
  TStockCalculate_Data(const TStockCalculate_Data&) = delete;
  TStockCalculate_Data& operator=(const TStockCalculate_Data&) = delete;

  // ---- hooks of the pane framework ----
  virtual void SetStockCode(std::string_view code);
  // Rebuilds every list from `list` (not owned; null or empty: no data).
  virtual void SetData(const TDayList* list);
  // release: free the output records; else allocate one per period bar.
  // Nothing here.
  virtual void PrepareOutput(bool release);
  // Computes the pane's results over DisplayedBars. Nothing here.
  virtual void Calculate();
  // Runs after the indicator block was replaced. Nothing here.
  virtual void ParamsChanged();

  // Takes code, parameter blocks, period, custom days, adjust flag, repair
  // marks and simulation specs from the chart, then its bars.
  void Attach(const TPaneDataSource& chart);

  // ---- settings ----
  void SetPeriod(uint8_t period);
  // Custom period of n days. n below 1 is taken as 1.
  void SetCustomDays(int32_t n);
  void SetAdjust(bool adjust);
  void SetIndicatorParams(const RDataRecord_ZBCS& block);
  void SetSignalParams(const RDataRecord_XHCS& block);
  void SetRepairMarks(const TDataList_GJXF* marks);
  // DisplayedBars by the adjust flag, caption cleared, Calculate when there
  // are bars.
  void SelectDisplayed();

  const std::string& StockCode() const { return stock_code_; }
  uint8_t Period() const { return period_; }
  int32_t CustomDays() const { return custom_days_; }
  bool Adjust() const { return adjust_; }
  int32_t AdjustMethod() const { return adjust_method_; }        // 1 proportional
  int32_t AdjustDirection() const { return adjust_direction_; }  // 1 forward
  const RDataRecord_ZBCS& IndicatorParams() const { return indicator_params_; }
  const RDataRecord_XHCS& SignalParams() const { return signal_params_; }
  const TDataList_GJXF* RepairMarks() const { return repair_marks_; }
  RCalcStateText& CalcStateText() { return calc_state_text_; }
  const RCalcStateText& CalcStateText() const { return calc_state_text_; }
  TDrawItem_MNSJ& SimulatedBars() { return simulated_bars_; }
  const TDrawItem_MNSJ& SimulatedBars() const { return simulated_bars_; }

  // ---- bar lists ----
  const TDayList* RawBars() const { return raw_bars_; }
  const TDayList& PeriodBars() const { return period_bars_; }
  const TDayList& AdjustedBars() const { return adjusted_bars_; }
  // Null while the pane has no data.
  const TDayList* DisplayedBars() const { return displayed_; }
  int32_t DisplayedCount() const;
  bool HasBars() const { return DisplayedCount() > 0; }
  // The displayed bars as flat columns for the indicator kernels: taken on
  // the first call after the lists were rebuilt, then kept (one set for the
  // period bars, one for the adjusted bars), so every line of the pane and
  // every later calculation reads the same columns. Empty without data.
  const TBarColumns& DisplayedColumns() const;

  // Displayed bar under x: -1 without bars; x = -1 gives the last bar; -1
  // left of the margin or with no pitch; else FirstIndex + Trunc((x -
  // PlotLeft) / BarPitch) while that is inside the list, else -1.
  int32_t BarIndexAtX(int32_t x, const TBarColumnLayout& layout) const;

  // ---- captions ----
  // "日线", "周线", ...; the custom period as N followed by "天".
  std::string PeriodCaption() const;
  // "" without adjustment, " 前复权" forward, " 后复权" otherwise.
  std::string AdjustCaption() const;
  // "name(period adjust)text" with the stock's name (its display code when it
  // has none); `text` alone when both are empty.
  std::string FullTitle(std::string_view text) const;
  // "name text " likewise.
  std::string NameTitle(std::string_view text) const;
  // The price format of the stock's code ("%.2f" or "%.3f").
  std::string_view PriceFormat() const;

 private:
  // The stock's name, or its display code when it has none.
  std::string TitleName() const;
  // Period conversion of `bars` into `target`.
  void ConvertPeriod(const TDayList& bars, TDayList& target) const;
  void ApplyRepairMarks();
  void FreeLists();

  const TDataList_GJXF* repair_marks_ = nullptr;
  const TDayList* raw_bars_ = nullptr;
  TDayList period_bars_;
  TDayList adjusted_bars_;
  const TDayList* displayed_ = nullptr;
  // The columns of period_bars_ and adjusted_bars_, taken on demand.
  mutable TBarColumns period_columns_;
  mutable TBarColumns adjusted_columns_;
  mutable bool period_columns_taken_ = false;
  mutable bool adjusted_columns_taken_ = false;
  bool has_data_ = false;  // the last SetData got bars
  std::string stock_code_;
  uint8_t period_ = 0;
  int32_t custom_days_ = 10;
  bool adjust_ = false;
  int32_t adjust_method_ = 1;
  int32_t adjust_direction_ = 1;
  RDataRecord_ZBCS indicator_params_;
  RDataRecord_XHCS signal_params_;
  RCalcStateText calc_state_text_;
  TDrawItem_MNSJ simulated_bars_;
};

}  // namespace qa
