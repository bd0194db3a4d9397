/*
 * Shows limit-up counts for a chosen number of days, read from one shared cache that holds a
 * single answer at a time. A day click or the query button clears the cache and starts a query;
 * the answer is announced by a window message, which is passed to the base window's arrival
 * handling. Filling the grid then reads the cache for the days chosen at that moment. The ST box
 * refills from the cache without asking again.
 */
#include "results/FrmGPZT_CS.h"

#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/files/RecordFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/LogicCaches.h"
#include "quote/StockProtocols.h"
#include "results/OnlineSearchRules.h"
#include "results/SearchButtonBar.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// FillGrid writes columns 1 to 3 by position, so the order here must match it.
constexpr const char* kGpztColumns[] = {"序号", "代码", "名称", "涨停次数"};

TSingleWindow<TFrmGPZT_CS>& GpztHolder() {
  // Built on the first call and kept for the rest of the program.
  static TSingleWindow<TFrmGPZT_CS> holder;
  return holder;
}

TStockData_GPZT_CS& GpztCache() { return *DataManager().GetStockData_GPZT_CS(); }

}  // namespace

TFrmGPZT_CS::TFrmGPZT_CS(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmGPZT_CS");
  SetCaption("股票涨停次数");
  SetClientSize(603, 472);
  Pages().SetVisible(false);
  BarPanel().SetVisible(false);

  TPanel& search = ViewPanel().Add<TPanel>();
  search.SetName("pnlSearch");
  search.SetCaption("");
  search.SetBevelOuter(TBevelCut::kNone);
  days_ = std::make_unique<TSearchButtonBar>(search, "grpCalcDays", "查询周期", "lblCalcDays");
  std::vector<std::string> captions;
  // The captions keep the order of LimitUpDayButtons, since DayCount uses the button's index to
  // look up its value in the same list.
  for (const TSearchDaysButton& b : LimitUpDayButtons()) captions.push_back(b.caption);
  days_->SetButtons(captions, 7, 50, true);
  days_->SetOnClick([this](int i) { DaysClick(i); });
  days_->Box().SetBounds(4, 2, days_->Box().Width(), days_->NeededHeight());
  search.SetBounds(0, 0, ViewPanel().Width(), days_->NeededHeight() + 6);
  search.SetAlign(TAlign::kBottom);

  btn_query_ = &OptionPanel().Add<TButton>();
  btn_query_->SetName("btnQuery");
  btn_query_->SetCaption("查 询");
  btn_query_->SetBounds(8, 20, 80, 25);
  btn_query_->SetOnClick([this](TControl&) { btnQueryClick(); });
  chk_st_ = &OptionPanel().Add<TCheckBox>();
  chk_st_->SetName("chkST");
  chk_st_->SetCaption("显示ST股");
  chk_st_->SetBounds(100, 24, 90, 18);
  chk_st_->SetChecked(true);
  // Attached after the initial tick, so that setting the tick cannot start a refill during
  // construction.
  chk_st_->SetOnClick([this](TControl&) { RefillFromPicker(); });
}

TFrmGPZT_CS::~TFrmGPZT_CS() = default;

std::unique_ptr<TStockGrid> TFrmGPZT_CS::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader(std::vector<std::string>(std::begin(kGpztColumns), std::end(kGpztColumns)));
  return grid;
}

std::string TFrmGPZT_CS::GetGridStyleName() { return "StockGrid_GPZT_CS"; }

int32_t TFrmGPZT_CS::DayCount() const {
  const std::vector<TSearchDaysButton> buttons = LimitUpDayButtons();
  const int i = days_->Current();
  // With no valid button chosen the count falls back to 1 day.
  return i >= 0 && i < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(i)].value : 1;
}

bool TFrmGPZT_CS::HasRows() { return GpztCache().Has(DayCount()); }

bool TFrmGPZT_CS::RequestData() {
  // Returning false means that nothing was sent. When connected, true says only that the request
  // went out; the rows come later by message.
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().GPZT_CS().Request(Handle(), DayCount());
  return true;
}

void TFrmGPZT_CS::UpdateCount(int rows) {
  // The cache's Date() holds a day count here, not a calendar date. The number appears only on the
  // chosen button and only if the cache answers that same count; the other captions are cleared.
  const bool answers = GpztCache().Date() == DayCount() && GpztCache().Date() > 0;
  for (int i = 0; i < days_->Count(); ++i) {
    days_->SetCountText(i, answers && i == days_->Current() ? std::to_string(rows) : "");
  }
}

// The date argument is ignored, as the day buttons take its place.
void TFrmGPZT_CS::FillGrid(int32_t) {
  if (!grid_) return;
  std::vector<RDataRecords_GPZT_CS> rows;
  (void)GpztCache().Get(DayCount(), chk_st_->Checked(), rows);
  // Counted after the ST filter, so the button shows the number of rows in the grid.
  UpdateCount(static_cast<int>(rows.size()));
  grid_->SetStyle(GlobalIndicatorParams());
  // One more for the header: 12 stocks need 13 rows, while the cell calls below count data rows
  // from 0.
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(rows[i].code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, rows[i].code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(rows[i].value));
  }
  grid_->Redraw();
}

void TFrmGPZT_CS::StartQuery() {
  // Asks only when the cache does not already answer the chosen day count.
  if (GpztCache().Date() != DayCount()) Query();
}

void TFrmGPZT_CS::btnQueryClick() {
  btn_query_->SetEnabled(false);
  GpztCache().Clear();
  Query();
  // The button stays disabled for 200 ms, which limits repeated requests.
  AfterPause(200, [this] { btn_query_->SetEnabled(true); });
}

void TFrmGPZT_CS::DaysClick(int) {
  // Clicks are ignored until the window has been shown and for 200 ms after an accepted one. The
  // index is not needed, because DayCount reads the bar itself.
  if (!ready_) return;
  ready_ = false;
  GpztCache().Clear();
  Query();
  AfterPause(200, [this] { ready_ = true; });
}

int64_t TFrmGPZT_CS::WndProc(Message& m) {
  if (m.msg == kMsgLimitUpCountsArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG::WndProc(m);
}

void TFrmGPZT_CS::DoShow() {
  TFrmJG::DoShow();
  // Set last, so a day click raised while the base class shows the window sends no query.
  ready_ = true;
}

TFrmGPZT_CS& GetFrmGPZT_CS() { return GpztHolder().Get(); }
TFrmGPZT_CS* FrmGPZT_CSIfMade() { return GpztHolder().IfMade(); }
void FreeFrmGPZT_CS() { GpztHolder().Free(); }

}  // namespace qa::results
