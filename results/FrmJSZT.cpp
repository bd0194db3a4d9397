/*
 * Lists the server's computation tasks from the data manager's cache, one grid row per cached
 * record, inside the frame that TFrmJG supplies. Create links a listener to the cache, and its
 * callback runs RefillFromPicker; FillGrid then rebuilds the rows from whatever the cache holds.
 * The refresh button only sends a request, so new rows come by way of the cache and not from
 * RequestData itself. The check box drives the alarm monitoring setting here, in place of an
 * auto-show option.
 */
#include "results/FrmJSZT.h"

#include <cstdio>

#include "chart/IndicatorParams.h"
#include "core/Observer.h"
#include "core/SignalList.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/StockProtocols.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmJSZT>& JsztHolder() {
  static TSingleWindow<TFrmJSZT> holder;
  return holder;
}

TStockData_JSZT& JsztCache() { return *DataManager().GetStockData_JSZT(); }

}  // namespace

// The seconds are dropped: 93005 gives 93005 / 10000 = 9 and 930 % 100 = 30, so the text is
// "09:30".
std::string JsztTimeText(int32_t hhnnss) {
  if (hhnnss <= 0) return "---";
  char text[16];
  std::snprintf(text, sizeof text, "%.2d:%.2d", hhnnss / 10000, hhnnss / 100 % 100);
  return text;
}

TFrmJSZT::TFrmJSZT(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmJSZT");
  SetCaption("数据计算状态");
  SetClientSize(544, 377);
  SetMinSize(552, 0);
  Pages().SetVisible(false);
  AutoShowBox().SetCaption("启动报警监测");
  AutoShowBox().SetBounds(BarPanel().Width() - 124, 2, 120, 16);
  ExportButton().SetCaption("刷 新");
  ExportButton().SetOnClick([this](TControl&) { btnRefreshClick(); });
}

TFrmJSZT::~TFrmJSZT() {
  // The listener leaves the cache's links before the form goes.
  listener_.reset();
}

void TFrmJSZT::Create() {
  // A second call would make another listener, so a window that is already created returns at
  // once.
  if (Created()) return;
  TFrmJG::Create();
  listener_ = std::make_unique<TDataSourceE>();
  // The callback is set before the cache is linked, so an update finds it in place. It captures
  // this, which is why the destructor resets the listener first.
  listener_->on_update_ = [this](TDataSourceE*) { RefillFromPicker(); };
  listener_->AddSource(&JsztCache());
  // Cleared without writing the option: creating the window leaves the
  // alarm monitoring as the settings have it.
  SetBoxQuietly(AutoShowBox(), false);
}

bool TFrmJSZT::GetAutoShow() { return GetSysConfig().GetJSZT().GetState(); }

void TFrmJSZT::SetAutoShow(bool on) {
  GetSysConfig().GetJSZT().SetState(on);
  // Switching on also starts the status tasks; switching off only stores the setting here.
  if (on) DataManager().StartStatusTasks();
}

std::unique_ptr<TStockGrid> TFrmJSZT::CreateResultGrid(TWinControl* parent) {
  auto grid = std::make_unique<TStockGrid>();
  grid->PlaceOn(parent);
  grid->SetAlign(TAlign::kClient);
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetHeader({"序号", "名称", "计数", "时间"});
  grid->SetIniFile(&GetSysConfig().IniFile());
  grid->SetIniSection(GetGridStyleName());
  // After the layout: the name column is no fixed column here.
  // Wide enough for the longest name ("碧波通宝高低点涨跌幅概率统计").
  grid->SetColWidth(1, 184);
  return grid;
}

std::string TFrmJSZT::GetGridStyleName() { return "StockGrid_JSZT"; }

void TFrmJSZT::FillGrid(int32_t) {
  if (!grid_) return;
  const TStockList_JSZT& list = JsztCache().List();
  grid_->SetStyle(GlobalIndicatorParams());
  // The extra row is the header; the cells below are addressed by record index, without it. The
  // date parameter plays no part, since the cache is read as one list.
  grid_->SetRowCount(1 + list.Count());
  for (int i = 0; i < list.Count(); ++i) {
    const RDataRecords_JSZT& r = *list.Items(i);
    grid_->SetTextCellC(i, 1, kCellLeft, std::string(CalcStateKindName(r.kind)));
    grid_->SetTextCellC(i, 2, kCellLeft, std::to_string(r.value5));
    grid_->SetTextCellC(i, 3, kCellLeft, JsztTimeText(r.value3));
  }
  grid_->Redraw();
}

bool TFrmJSZT::RequestData() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // True means only that the request went out, not that an answer has come.
  line.Protocols().JSZT().Request(Handle());
  return true;
}

void TFrmJSZT::btnRefreshClick() {
  ExportButton().SetEnabled(false);
  (void)RequestData();
  // The button comes back after the pause whether or not a request was sent, so a missing
  // connection does not leave it disabled.
  AfterPause(500, [this] { ExportButton().SetEnabled(true); });
}

TFrmJSZT& GetFrmJSZT() { return JsztHolder().Get(); }
TFrmJSZT* FrmJSZTIfMade() { return JsztHolder().IfMade(); }
void FreeFrmJSZT() { JsztHolder().Free(); }

}  // namespace qa::results
