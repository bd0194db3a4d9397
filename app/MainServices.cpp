// The main window's display-area parts and the services it offers the
// windows above it: the stock tab strip's place, the application's restore
// event, a stock picked elsewhere, the period a result window asks and the
// price-distribution table's enlarge and shrink.
#include <exception>
#include <string>

#include "app/MainFrm.h"
#include "app/PopupMenus.h"
#include "core/Log.h"
#include "core/Period.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Screen.h"
#include "views/BaseView.h"
#include "views/ImageView.h"
#include "views/PriceTableView.h"
#include "views/StockGraph.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

// The modes that show a list: a period asked from outside does not leave
// them for the chart.
bool ShowsAList(int mode) {
  return mode == kModeList || mode == kModeFourCharts || mode == kModeNineCharts || mode == kMode8XRanking ||
         mode == kMode6XRanking || mode == kModeCompare;
}

}  // namespace

// The answer follows the view of the current mode. It is null for a view of neither type below,
// and for a chart whose LeftStrip() is null.
TWinControl* TMainFrm::LeftStripHost() {
  TBaseView* view = ViewFor(view_mode_);
  if (auto* chart = dynamic_cast<TStockView_GP_BM*>(view)) {
    return chart->LeftStrip() != nullptr ? chart->LeftStrip()->GetControl() : nullptr;
  }
  if (auto* profile = dynamic_cast<TWebView_F10*>(view)) return &profile->DisplayPanel();
  return nullptr;
}

void TMainFrm::HideStrayWindows() {
  FormDisplay* display = GetFormDisplay();
  TScreen* screen = Screen();
  if (display == nullptr || screen == nullptr) return;
  for (int i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* f = screen->Forms(i);
    // Leaves only forms whose own state says hidden while the display still shows their window;
    // FormHidden then tells the display again.
    if (f == nullptr || f == this || f->Visible() || !display->WindowShowing(*f)) continue;
    display->FormHidden(*f);
  }
}

void TMainFrm::OnViewSelectStock(TBaseView* sender, const std::string& code) {
  (void)sender;
  if (!code.empty()) StockPicked(code);
}

void TMainFrm::SetChartPeriod(uint8_t period, int days) {
  int current_days = custom_days_;
  // When the K-line stock view is there, its own day count replaces custom_days_ as the current
  // value ResultPeriodStep gets.
  if (auto* chart = dynamic_cast<TBaseImageView*>(View(TMainView::kKlineStock))) current_days = chart->CustomDays();
  const TResultPeriodStep step = ResultPeriodStep(period, days, chart_period_, current_days);
  if (step.kind == TResultPeriodStep::kCustom) {
    custom_days_ = step.value;
    TakeChartPeriod(kPeriodCustom);
  } else if (step.kind == TResultPeriodStep::kPeriod) {
    TakeChartPeriod(static_cast<uint8_t>(step.value));
  }
  // Runs even when the step changed nothing: asked from kModePriceTable, the current stock's chart
  // comes up, while in kModeList the list stays.
  if (!ShowsAList(view_mode_)) ShowStockChart(current_code_);
}

// Makes the view on the first call and keeps it in its views_ slot. When the factory throws or
// gives null, the slot stays empty, so the caller gets null and the next call tries again.
TBaseView* TMainFrm::PriceTableView() {
  auto& slot = views_[static_cast<int>(TMainView::kPriceTable)];
  if (slot) return slot.get();
  const MainViewFactory& make = GetMainViewFactory(TMainView::kPriceTable);
  if (!make) return nullptr;
  try {
    slot = make(*this, display_);
  } catch (const std::exception& e) {
    WriteLog(std::string("TStockView_FJTJ 创建失败:") + e.what());
    return nullptr;
  }
  if (!slot) return nullptr;
  slot->SetServiceThread(thread_);
  slot->SetVisible(false);
  slot->ApplyStyle();
  if (auto* table = dynamic_cast<TStockView_FJTJ*>(slot.get())) {
    table->SetPopupMenu(ChartPopup("pmBigGraph_FJTJ"));
    table->SetOnShrink([this](TStockView_FJTJ&) { ShrinkPriceTable(); });
  }
  return slot.get();
}

void TMainFrm::EnlargePriceTable() {
  auto* table = dynamic_cast<TStockView_FJTJ*>(PriceTableView());
  if (table == nullptr) return;
  // A second enlarge must not record the table's own mode: from kModeMinute, enlarging twice still
  // returns to kModeMinute, where otherwise the shrink would fall to kModeKline.
  if (view_mode_ != kModePriceTable) table->SetReturnMode(view_mode_);
  table->PrepareTable();
  SetViewMode(kModePriceTable);
}

void TMainFrm::ShrinkPriceTable() {
  const auto* table = dynamic_cast<const TStockView_FJTJ*>(View(TMainView::kPriceTable));
  const int back = table != nullptr ? table->ReturnMode() : kModeKline;
  // Only the minute mode is returned to as such; a table enlarged from kModeList shrinks to
  // kModeKline.
  SetViewMode(back == kModeMinute ? kModeMinute : kModeKline);
}

}  // namespace qa::app
