/*
 * Shows the results of a finished search in a single shared window. The search calls the
 * registered ShowZwxResults, which stores a copy of the rows in the window and then refills or
 * shows it. FillGrid decodes the stored records each time it runs and makes no request.
 */
#include "results/FrmZWX_SSJG.h"

#include <string>

#include "chart/IndicatorParams.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "search/ZwxCustomQueue.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmZWX_SSJG>& ZwxResultsHolder() {
  static TSingleWindow<TFrmZWX_SSJG> holder;
  return holder;
}

}  // namespace

TFrmZWX_SSJG::TFrmZWX_SSJG(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmZWX_SSJG");
  SetCaption("子午线搜索结果");
}

TFrmZWX_SSJG::~TFrmZWX_SSJG() = default;

std::unique_ptr<TStockGrid> TFrmZWX_SSJG::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader({"序号", "代码", "名称", "日期", "周期"});
  grid->SetColWidth(3, 120);
  return grid;
}

std::string TFrmZWX_SSJG::GetGridStyleName() { return "StockGrid_ZWX_SSJG"; }

// The date is ignored, so a refill for another date lists the same rows.
void TFrmZWX_SSJG::FillGrid(int32_t /*date*/) {
  if (!grid_) return;
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetRowCount(1 + static_cast<int>(results_.size()));
  std::string name;
  std::string code_text;
  for (size_t i = 0; i < results_.size(); ++i) {
    const search::TZwxResult r = search::DecodeZwxResult(results_[i]);
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(r.date));
    grid_->SetTextCellC(row, 4, kCellCentre, PeriodName(r.period, r.days));
  }
  // Skipped for an empty result, when the grid has only its header row 0.
  if (!results_.empty()) grid_->SetCurrentRow(1);
  grid_->Redraw();
}

TFrmZWX_SSJG& GetFrmZWX_SSJG() { return ZwxResultsHolder().Get(); }
TFrmZWX_SSJG* FrmZWX_SSJGIfMade() { return ZwxResultsHolder().IfMade(); }
void FreeFrmZWX_SSJG() { ZwxResultsHolder().Free(); }

// The rows are stored before the window is refilled or shown, so neither path can draw the
// previous search's rows.
void ShowZwxResults(const std::vector<RDataRecords_ZWX_SSJG>& results) {
  TFrmZWX_SSJG& frm = GetFrmZWX_SSJG();
  frm.SetResults(results);
  if (frm.Visible()) {
    frm.RefillFromPicker();
  } else {
    frm.Show();
  }
}

// Only hands over the function; the window itself is made when results first arrive.
void RegisterZwxResultsWindow() { search::SetZwxResultsShower(&ShowZwxResults); }

}  // namespace qa::results
