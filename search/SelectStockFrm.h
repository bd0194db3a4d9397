// 股票统计分析 and 指标选股条件: 内部工具 › 指标选股 / 设置指标标记参数 (a hidden menu); the dialog also from 选择条件.
// "指标选股条件" (TSelectStockConditionFrm): the bounds of RM1 (RSI) and RM2
// (WMS), the trend boxes, five divergence distances of each, "and" or "or".
// Number edits take digits only, three at most; a text that is no number
// reads as the control's default (10, 10, 100, 0, 100, 0; distances 0). It
// starts from the program's signal parameters. The main window also uses it
// for "设置指标标记参数" (the chart/SearchServices.h interface).
//
// "股票统计分析" (TSelectStockFrm): "选择条件" shows the condition dialog,
// writes its choices back to the signal parameters and runs the test
// (SelectStockCalc.h) over every stock of the manager off the GUI thread,
// one stock's history loaded, tested and dropped at a time (progress on the
// main window's status bar); the grid (layout "指标选股") lists the stocks
// that pass with the last day's prices, WMS, RSI and trend. "文本输出"
// writes the grid; "退出（刷新主界面股票列表）" closes with the grid's stocks
// for the main window's list. Its geometry is kept in [SelectFrm].
//
// GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chart/SearchServices.h"
#include "platform/gfx/Form.h"
#include "search/SelectStockCalc.h"
#include "search/StockSeek.h"

namespace qa {
class TCheckBox;
class TEdit;
class TRadioButton;
class TStockGrid;
}  // namespace qa

namespace qa::search {

class TSelectStockConditionFrm : public TForm, public qa::TSelectStockConditionFrm {
 public:
  explicit TSelectStockConditionFrm(TScreen* screen = nullptr);

  bool ShowModal() override { return TForm::ShowModal() == kMrOk; }
  TMarkingConditions Conditions() const override;
  // Everything the analysis window tests.
  TSelectStockConditions Selection() const;
  // The controls from a selection (the program's parameters on creation).
  void SetSelection(const TSelectStockConditions& c);

 private:
  TEdit* AddNumber(TWinControl& parent, const std::string& name, int x, int y);
  TEdit* rsi_days_ = nullptr;
  TEdit* wms_days_ = nullptr;
  TCheckBox* max_rsi_checked_ = nullptr;
  TEdit* max_rsi_ = nullptr;
  TCheckBox* min_rsi_checked_ = nullptr;
  TEdit* min_rsi_ = nullptr;
  TCheckBox* max_wms_checked_ = nullptr;
  TEdit* max_wms_ = nullptr;
  TCheckBox* min_wms_checked_ = nullptr;
  TEdit* min_wms_ = nullptr;
  TCheckBox* down_price_zero_ = nullptr;
  TCheckBox* sale_rsi_ = nullptr;
  TCheckBox* buy_rsi_ = nullptr;
  std::array<TEdit*, 5> deviation_rsi_{};
  std::array<TEdit*, 5> deviation_wms_{};
  TRadioButton* and_ = nullptr;
  TRadioButton* or_ = nullptr;
};

// The program's signal parameters as a selection, and back.
TSelectStockConditions SelectionFromParams();
void StoreSelection(const TSelectStockConditions& c);

// One listed stock: its code, the last day (when it has one) and w, r.
struct TSelectStockRow {
  int32_t code = 0;
  std::string code_text;
  std::string name;
  std::string price_format;
  bool has_day = false;
  RDataRecord_STK_DAY day{};
  double w = 0, r = 0;
};

class TSelectStockFrm : public TForm {
 public:
  explicit TSelectStockFrm(TScreen* screen = nullptr);
  ~TSelectStockFrm() override;

  void btnSelectClick();
  void btnTextClick();
  void btnRefreshClick();
  // Runs the test with the selection over every stock of the manager and
  // fills the grid.
  void Run(const TSelectStockConditions& c);
  void Fill(const std::vector<TSelectStockRow>& rows);
  bool RefreshList() const { return refresh_; }
  // The codes of column 1, in row order.
  std::vector<std::string> ListedCodes() const;
  TStockGrid& Grid() const { return *grid_; }
  // How the run loads a stock's days (tests); default the local files.
  void SetDayLoader(TSeekDayLoader loader) { loader_ = std::move(loader); }

 protected:
  bool CloseQuery() override;

 private:
  std::unique_ptr<TStockGrid> grid_;
  TSeekDayLoader loader_;
  bool refresh_ = false;
};

// "TSelectStockFrm" behind the menu, and the condition dialog's maker.
void RegisterSelectStockDialogs(TSearchServices& services);

}  // namespace qa::search
