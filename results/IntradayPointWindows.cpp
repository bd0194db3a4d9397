/*
 * Fills two result windows, one for intraday high and low points and one for limit-up candidates,
 * from caches in the data manager. Both follow the same path: the date choice becomes a date
 * range, FillGrid shows the cached records in it, and RequestData asks the server only if the
 * cache does not already cover the choice. The server's answer comes as a window message that
 * WndProc hands to DataArrived. Each window lives in its own holder, made by the Get accessor,
 * while the IfMade accessors only look. Registration gives the launchers callbacks for both.
 */
#include "results/IntradayPointWindows.h"

#include <algorithm>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/JsonProtocols.h"
#include "quote/PickProtocols.h"
#include "quote/RankingStores.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "quote/outside/DywqDll.h"
#include "results/ResultLaunchers.h"
#include "results/SignalRecordCells.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmGDD_FST>& GddHolder() {
  static TSingleWindow<TFrmGDD_FST> holder;
  return holder;
}
TSingleWindow<TFrmZTB>& ZtbHolder() {
  static TSingleWindow<TFrmZTB> holder;
  return holder;
}

// The quote day as a year-month-day number, the form the records and the picker are compared in,
// so a plain d > q means a later day.
int32_t QuoteDateYmd() { return conv::DateToYmd(RealTimeDate()); }

// Shows only the first `shown` date choices.
void KeepDateChoices(TFrmJG_B& form, int shown) {
  // The six date buttons have indexes 0 to 5, so 3 hides 3, 4 and 5. They are hidden, not removed,
  // and DateButton(i) stays valid for each.
  for (int i = shown; i < 6; ++i) form.DateButton(i).SetVisible(false);
}

}  // namespace

// ---- TFrmGDD_FST -------------------------------------------------------------------------------------

TFrmGDD_FST::TFrmGDD_FST(TScreen* screen) : TFrmJG_B(screen) {
  SetName("FrmGDD_FST");
  SetCaption("分时图高低点信号");
  KeepDateChoices(*this, 3);
  RangeTab().SetTabVisible(false);
  DefaultsButton().SetVisible(false);
  PeriodsButton().SetVisible(false);
  TPanel& buttons = ButtonPanel();
  chk_zdzq_ = &buttons.Add<TCheckBox>();
  chk_zdzq_->SetName("chkZDZQ");
  chk_zdzq_->SetCaption("双击信号显示分析图时，自动切换为对应K线周期");
  // The box on one line with its whole caption (a check box does not wrap),
  // the two buttons below it; the panel as wide as the box, the pages
  // beside it take the rest of the row.
  const int box_width = CheckControlWidth(*chk_zdzq_);
  chk_zdzq_->SetBounds(8, 12, box_width, 18);
  chk_zdzq_->SetOnClick([this](TControl&) { chkZDZQClick(); });
  ExportButton().SetBounds(8, 44, 100, 25);
  CloseButton().SetBounds(116, 44, 80, 25);
  // Eight pixels stay free on either side of the box. The minimum of 207 holds the two buttons,
  // which end at 116 + 80 = 196: a box of 180 gives 196 and so 207, a box of 300 gives 316.
  buttons.SetBounds(buttons.Left(), buttons.Top(), std::max(207, box_width + 16), buttons.Height());
}

bool TFrmGDD_FST::GetAutoShow() { return GetSysConfig().GetZDXS().GetGDD_FS(); }
void TFrmGDD_FST::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetGDD_FS(on); }

std::unique_ptr<TStockGrid> TFrmGDD_FST::CreateResultGrid(TWinControl* parent) {
  // Calls TFrmJG directly, so an override in TFrmJG_B would not run. The header order fixes the
  // column numbers used in FillGrid and GetPeriodColumn.
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader({"序号", "代码", "名称", "日期", "时间", "周期", "指标", "标号"});
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

int32_t TFrmGDD_FST::GetDefaultDate() { return LatestDataDate(DataManager().GetData_DYWQ_ZB_C()->LastDate()); }

// Column 5 is 周期. With the box unchecked, -1 names no column, so a point's period is not taken
// from the grid. Read from the box on each call, so a click takes effect at once.
int TFrmGDD_FST::GetPeriodColumn() { return chk_zdzq_->Checked() ? 5 : -1; }

void TFrmGDD_FST::chkZDZQClick() {
  // DoShow sets the box from the settings through SetBoxQuietly; that change must not be written
  // back as if the user had clicked.
  if (Quiet()) return;
  GetSysConfig().GetXTZT().SetZDZQ_GDD_FS(chk_zdzq_->Checked());
}

void TFrmGDD_FST::DoShow() {
  // Loaded at each showing and before the base class runs, so the box already agrees with the
  // settings by then.
  SetBoxQuietly(*chk_zdzq_, GetSysConfig().GetXTZT().GetZDZQ_GDD_FS());
  TFrmJG_B::DoShow();
}

// Uses the same range as FillGrid, from the same GetDateRange call; the two must stay in step, or
// the window would judge other days than it shows.
bool TFrmGDD_FST::HasRows() {
  const TData_DYWQ_ZB_C& cache = *DataManager().GetData_DYWQ_ZB_C();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  return cache.HasDateInRange(begin, end, false);
}

// The date argument is ignored; the range comes from the date choice and the newest day in the
// cache. An empty selection leaves the grid with its one extra row.
void TFrmGDD_FST::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const TData_DYWQ_ZB_C& cache = *DataManager().GetData_DYWQ_ZB_C();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  const std::vector<RDataRecords_DYWQ_ZB_C> points = SelectIntradayPoints(cache.List(), begin, end);
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetRowCount(1 + static_cast<int>(points.size()));
  std::string name, code_text;
  for (size_t i = 0; i < points.size(); ++i) {
    const RDataRecords_DYWQ_ZB_C& p = points[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(p.code, name, code_text, true);
    grid->SetValueCellC(row, 1, kCellCentre, p.code, code_text);
    grid->SetTextCellC(row, 2, kCellCentre, name);
    grid->SetNumberCellC(row, 3, kCellCentre, std::to_string(p.date));
    grid->SetNumberCellC(row, 4, kCellCentre, HmsText(p.time));
    grid->SetTextCellC(row, 5, kCellCentre, PeriodName(p.period, p.days));
    grid->SetTextCellC(row, 6, kCellCentre, std::string(GetSignalName(p.signal_type, true)));
    grid->SetTextCellC(row, 7, kCellCentre, IndexToLetterCode(p.signal_value));
  }
  grid->Redraw();
}

// The newest choice needs no request once the quote day is held, nor does a picked day that is
// held or lies after the quote day. The remaining choice is requested each time, without a look at
// the cache. False covers both "nothing to ask" and "not connected".
bool TFrmGDD_FST::RequestData() {
  const TData_DYWQ_ZB_C& cache = *DataManager().GetData_DYWQ_ZB_C();
  const int32_t q = QuoteDateYmd();
  const int32_t d = PickerDate();
  const int choice = GetDateChoice();
  if (choice == kDateNewest) {
    if (cache.HasDateInRange(q, q, true)) return false;
  } else if (choice == kDateCustom) {
    if (d > q || cache.HasDateInRange(d, d, true)) return false;
  }
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // The choice goes out as text along with the picker's date, whichever choice is set.
  line.Protocols().GDD_FST().Request(Handle(), std::to_string(choice), d, true, 0);
  return true;
}

int64_t TFrmGDD_FST::WndProc(Message& m) {
  if (m.msg == kMsgGddPointsArrived) {
    // A hidden window changes nothing (DataArrived refills only when shown).
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

// ---- TFrmZTB --------------------------------------------------------------------------------------------

TFrmZTB::TFrmZTB(TScreen* screen) : TFrmJG_B(screen) {
  SetName("FrmZTB");
  SetCaption("涨停宝");
  SetClientSize(684, ClientHeight());
  KeepDateChoices(*this, 2);
  PeriodsButton().SetVisible(false);
}

bool TFrmZTB::GetAutoShow() { return GetSysConfig().GetZDXS().GetZTB(); }
void TFrmZTB::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetZTB(on); }

std::unique_ptr<TStockGrid> TFrmZTB::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  grid->SetHeader({"序号", "代码", "名称", "日期", "推荐理由"});
  // Column 4 holds the reason, free text that needs far more room than the other columns.
  grid->SetColWidth(4, 400);
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

int32_t TFrmZTB::GetDefaultDate() { return LatestDataDate(DataManager().GetStockData_ZTB()->LastDate()); }

// Looks at the dates only. The stock range is applied later, in FillGrid, so true here can still
// go with a grid without records.
bool TFrmZTB::HasRows() {
  const TStockData_ZTB& cache = *DataManager().GetStockData_ZTB();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  return cache.Contains(begin, end);
}

void TFrmZTB::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const TStockData_ZTB& cache = *DataManager().GetStockData_ZTB();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  std::vector<RDataRecords_ZTB> records;
  cache.GetRange(begin, end, records);
  // Range 0 means no restriction and skips the filter. Otherwise records whose stock code, key2,
  // falls outside the range are removed before the row count is set, leaving no gaps between rows.
  if (StockRange() != 0) {
    std::erase_if(records, [this](const RDataRecords_ZTB& r) { return !StockPassesRange(StockRange(), r.key2); });
  }
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetRowCount(1 + static_cast<int>(records.size()));
  std::string name, code_text;
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecords_ZTB& r = records[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.key2, name, code_text, true);
    grid->SetValueCellC(row, 1, kCellCentre, r.key2, code_text);
    grid->SetTextCellC(row, 2, kCellCentre, name);
    grid->SetNumberCellC(row, 3, kCellCentre, std::to_string(r.key1));
    grid->SetTextCellC(row, 4, kCellLeft, LimitUpReasonText(r));
  }
  grid->Redraw();
}

// Today's list can change, so holding it is not enough: it must also be fresh. An earlier day is
// final once it is in the cache.
bool TFrmZTB::RequestData() {
  const TStockData_ZTB& cache = *DataManager().GetStockData_ZTB();
  const int32_t q = QuoteDateYmd();
  const int32_t d = PickerDate();
  const int choice = GetDateChoice();
  // The test q > 0 keeps a missing quote date from matching an equally empty cache date.
  const bool current = q > 0 && cache.Date() == q && cache.IsFresh() && cache.HasDate(q);
  // A picked day equal to the quote day is treated like the newest choice. The branch below
  // therefore sees only other days: later ones are refused, earlier ones asked for once.
  if (choice == kDateNewest || (choice == kDateCustom && d == q)) {
    if (current) return false;
  } else if (choice == kDateCustom) {
    if (d > q || cache.HasDate(d)) return false;
  }
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // The same day is passed twice, as both ends of the request.
  line.Protocols().ZTB().Request(Handle(), static_cast<uint8_t>(choice), true, d, d);
  return true;
}

int64_t TFrmZTB::WndProc(Message& m) {
  if (m.msg == kMsgLimitUpArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

// ---- accessors -------------------------------------------------------------------------------------------

TFrmGDD_FST& GetFrmGDD_FST() { return GddHolder().Get(); }
// Null until the window has been made, and asking does not make it; GetFrmGDD_FST does.
TFrmGDD_FST* FrmGDD_FSTIfMade() { return GddHolder().IfMade(); }
TFrmZTB& GetFrmZTB() { return ZtbHolder().Get(); }
TFrmZTB* FrmZTBIfMade() { return ZtbHolder().IfMade(); }

void FreeIntradayPointWindows() {
  GddHolder().Free();
  ZtbHolder().Free();
}

// The made callbacks and the push handler use the IfMade accessors, so neither brings a window
// into being. The auto_show callbacks read the settings directly, since asking the form's
// GetAutoShow would first need a form.
void RegisterIntradayPointWindows() {
  TResultWindowClass ztb;
  ztb.get = [] () -> TFrmJG& { return GetFrmZTB(); };
  ztb.made = [] () -> TFrmJG* { return FrmZTBIfMade(); };
  ztb.auto_show = [] { return GetSysConfig().GetZDXS().GetZTB(); };
  // The list reaches the main window: an open window shows it at once.
  ztb.on_push = [] {
    // With no window made yet the push is dropped here; the launchers decide through auto_show and
    // get whether one should open.
    if (TFrmZTB* form = FrmZTBIfMade()) form->DataArrived();
  };
  RegisterResultWindowClass("TFrmZTB", std::move(ztb));
  TResultWindowClass gdd;
  gdd.get = [] () -> TFrmJG& { return GetFrmGDD_FST(); };
  gdd.made = [] () -> TFrmJG* { return FrmGDD_FSTIfMade(); };
  gdd.auto_show = [] { return GetSysConfig().GetZDXS().GetGDD_FS(); };
  // No on_push is set for this window: its points reach it through the message handled in its
  // WndProc.
  RegisterResultWindowClass("TFrmGDD_FST", std::move(gdd));
}

}  // namespace qa::results
