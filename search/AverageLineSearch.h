// 均线搜索 (工具 › 大搜索), 澜岳中线趋势价格查询 (中线列表 › 澜岳中线趋势价格查询列表), 指标智能选股 (工具 › 股票搜索 › 智能选股).
// "均线搜索": the stocks whose up to ten moving averages (of closes or of
// volumes) are stacked in order and all rising, or stacked the other way
// and all falling, on the day, week and/or month chart (AvgLineCalc.h);
// with several periods a stock must pass on each. The dialog keeps ten day
// counts per period in [AverageLineSearch0..2] "DAY1".."DAY10" of the
// settings file.
//
// The two small condition dialogs of the main window's own scans live here
// too: "澜岳中线趋势价格查询" (TDownPriceConditionFrm) and "指标智能选股"
// (TSmartSelectStockFrm).
//
// GUI thread only; the search's pass runs off the window's thread
// (TStatToolRun) while a nested loop keeps the program live.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"
#include "search/AvgLineCalc.h"
#include "search/StockSeek.h"

namespace qa {
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TPageControl;
class TRadioButton;
class TRadioGroup;
}  // namespace qa

namespace qa::search {

class TStatToolRun;

class TAverageLineSearchFrm : public TForm {
 public:
  explicit TAverageLineSearchFrm(TScreen* screen = nullptr);
  ~TAverageLineSearchFrm() override;

  // Bit 0 day, bit 1 week, bit 2 month; 8 lets the user choose.
  void SetMode(uint16_t mode);
  uint16_t Mode() const { return mode_; }
  const std::array<TAvgLineCounts, 3>& Counts() const { return counts_; }
  int32_t ValueKind() const;
  int32_t Direction() const;
  // "确定": validates, saves and closes with OK; false (a box shown, the
  // dialog open) when a count is wrong.
  bool Confirm();

  // The search over every stock of the manager: clears the list and fills
  // it with the stocks that pass on every chosen period, in manager order.
  // progress gets the 1-based position before each stock; false stops the
  // search after it.
  void Run(std::vector<TStock*>& list, const std::function<bool(int position)>& progress);
  // Tests: how the search loads a stock's days.
  void SetDayLoader(TSeekDayLoader loader);

 protected:
  int64_t WndProc(Message& m) override;

 private:
  void Build();
  void LoadCounts();
  void ShowPeriod(int p);
  int SelectedPeriod() const;

  uint16_t mode_ = 0;
  std::array<TAvgLineCounts, 3> counts_{};
  std::array<TEdit*, 10> edits_{};
  std::array<TCheckBox*, 3> periods_{};
  TGroupBox* period_group_ = nullptr;
  TPageControl* tabs_ = nullptr;
  TRadioGroup* kind_ = nullptr;
  TRadioGroup* direction_ = nullptr;
  bool filling_ = false;
  std::unique_ptr<TStatToolRun> run_;
  std::function<bool(int)> progress_;
};

class TDownPriceConditionFrm : public TForm {
 public:
  explicit TDownPriceConditionFrm(TScreen* screen = nullptr);
  // yDays as a number; 1 when it is none.
  int Days() const;
  TComboBox& DaysBox() const { return *days_; }

 protected:
  void DoShow() override;

 private:
  TComboBox* days_ = nullptr;
};

class TSmartSelectStockFrm : public TForm {
 public:
  explicit TSmartSelectStockFrm(TScreen* screen = nullptr);
  ~TSmartSelectStockFrm() override;
  TSmartSelectConditions Conditions() const;

 private:
  std::array<TRadioButton*, 3> macd_{};
  std::array<TRadioButton*, 3> diff_{};
  std::array<TRadioButton*, 4> bar_{};
};

TSmartSelectStockFrm& GetSmartSelectStockFrm();

// The chart services' entries.
std::unique_ptr<qa::TAverageLineSearchFrm> MakeAverageLineSearchService();
std::optional<TSmartSelectConditions> AskSmartSelectStock();
std::optional<int> AskDownPriceDays();

}  // namespace qa::search
