/*
 * Keeps two single windows, one listing stock picks over a range of dates and one listing the
 * returns of picks with their mean, highest and lowest rate. Both fill their grid from the data
 * manager's caches; a request only goes to the quote line, and a window message or a registered
 * push handler later triggers the refill. Each window loads its own list of display periods when
 * it is made, filters by it at each fill and saves it when destroyed. FreeXyPickWindows therefore
 * has to run while the settings still exist, or the lists are not saved.
 */
#include "results/XyPickWindows.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "chart/IndicatorParams.h"
#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/SysConfigPresence.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "results/FrmXSZQSZ.h"
#include "results/ResultLaunchers.h"
#include "results/SignalRecordCells.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

// A static inside a function is constructed at the first call, so the holder doesn't depend on the
// order in which other files' globals are set up.
TSingleWindow<TFrmXYJG>& XyjgHolder() {
  static TSingleWindow<TFrmXYJG> holder;
  return holder;
}
TSingleWindow<TFrmXYJG_SY>& XyjgSyHolder() {
  static TSingleWindow<TFrmXYJG_SY> holder;
  return holder;
}

// An empty list means no restriction. Otherwise the record's period is turned into its name and
// must equal an entry exactly, so the list has to hold names as GetPeriodName writes them.
bool XyPeriodListed(const std::vector<std::string>& periods, uint8_t period, int32_t days) {
  return periods.empty() ||
         std::find(periods.begin(), periods.end(), TConfigItem_XYJG::GetPeriodName(period, days)) != periods.end();
}

// The display-period dialog on `periods`; true on "确 定".
bool EditXyPeriods(TForm& owner, std::vector<std::string>& periods) {
  // The dialog works on the caller's list through a pointer, so the list must outlive the modal
  // call. The callers refill their grid only when this returns true.
  auto dialog = std::make_unique<TFrmXSZQSZ>(owner.Screen());
  dialog->SetOwner(&owner);
  dialog->SetPeriods(&periods);
  return dialog->ShowModal() == kMrOk;
}

}  // namespace

// ---- TFrmXYJG -----------------------------------------------------------------------------------------

TFrmXYJG::TFrmXYJG(TScreen* screen) : TFrmJG_B(screen) {
  SetName("FrmXYJG");
  SetCaption("XY荐股");
  SetClientSize(881, 406);
  RangeTab().SetTabVisible(false);
  periods_ = GetSysConfig().GetXYJG().LoadList();
  // The display periods are this window's own, written when it goes.
  PeriodsButton().SetOnClick([this](TControl&) { btnPeriodsClick(); });
  DefaultsButton().SetOnClick([this](TControl&) { btnDefaultsClick(); });
  TPanel& buttons = ButtonPanel();
  // Widened to 310 so that the added button, which ends at 204 + 100 = 304, fits inside.
  buttons.SetBounds(buttons.Left(), buttons.Top(), 310, buttons.Height());
  btn_returns_ = &buttons.Add<TButton>();
  btn_returns_->SetName("btnLSSYTJ");
  btn_returns_->SetCaption("历史收益统计");
  btn_returns_->SetBounds(204, 20, 100, 25);
  btn_returns_->SetOnClick([this](TControl&) { btnHistoryReturnsClick(); });
}

// Written when the window goes; not once the settings are gone (a window
// freed after them would make them again at the program's very end).
TFrmXYJG::~TFrmXYJG() {
  if (TConfigFile_Sys* config = SysConfigIfMade()) config->GetXYJG().SaveList(periods_);
}

bool TFrmXYJG::GetAutoShow() { return GetSysConfig().GetZDXS().GetXYJG(); }
void TFrmXYJG::SetAutoShow(bool on) { GetSysConfig().GetZDXS().SetXYJG(on); }

std::unique_ptr<TStockGrid> TFrmXYJG::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  // The titles are columns 0 to 6 and FillGrid writes by these numbers. Columns 5 and 6 are wide
  // because they hold left-aligned descriptions and not short values.
  grid->SetHeader({"序号", "代码", "名称", "日期", "时间", "周期", "获利周期"});
  grid->SetColWidth(5, 350);
  grid->SetColWidth(6, 350);
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

int32_t TFrmXYJG::GetDefaultDate() { return LatestDataDate(DataManager().GetStockData_XYJG()->LastDate()); }

std::vector<RDataRecords_XYJG> TFrmXYJG::GetFilteredRecords() const {
  const TStockData_XYJG& cache = *DataManager().GetStockData_XYJG();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  std::vector<RDataRecords_XYJG> records;
  cache.GetRange(begin, end, records);
  // Works on the copy that GetRange filled, so the cache keeps the records that the period filter
  // drops here.
  std::erase_if(records, [this](const RDataRecords_XYJG& r) { return !XyPeriodListed(periods_, r.kind1, r.kind2); });
  return records;
}

// Only the dates count here. The period filter of GetFilteredRecords is not applied, so a range
// whose records are all filtered away can still give true.
bool TFrmXYJG::HasRows() {
  const TStockData_XYJG& cache = *DataManager().GetStockData_XYJG();
  int32_t begin = 0, end = 0;
  GetDateRange(cache.LastDate(), begin, end);
  return cache.ContainsRange(begin, end);
}

// The date argument is not used; GetFilteredRecords takes the range from GetDateRange.
void TFrmXYJG::FillGrid(int32_t) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const std::vector<RDataRecords_XYJG> records = GetFilteredRecords();
  grid->SetStyle(GlobalIndicatorParams());
  // The count includes the header row, while the cell calls number the data rows from 0. Without
  // records only the header remains.
  grid->SetRowCount(1 + static_cast<int>(records.size()));
  std::string name, code_text;
  for (size_t i = 0; i < records.size(); ++i) {
    const RDataRecords_XYJG& r = records[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    // The cell gets the numeric code as its value and the code text as what it shows.
    grid->SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    grid->SetTextCellC(row, 2, kCellCentre, name);
    grid->SetNumberCellC(row, 3, kCellCentre, std::to_string(r.date));
    grid->SetNumberCellC(row, 4, kCellCentre, HmsText(r.time));
    grid->SetTextCellC(row, 5, kCellLeft, XyPeriodDescription(r.kind1, r.kind2));
    grid->SetTextCellC(row, 6, kCellLeft, XyProfitPeriodText(r.flag));
  }
  grid->Redraw();
}

// True only when a request was sent. A custom date that the cache already covers is not asked for
// again, while the other choices ask every time. The single picker date serves as both ends of the
// requested range, and without a connection nothing is sent.
bool TFrmXYJG::RequestData() {
  const int32_t date = PickerDate();
  const int choice = GetDateChoice();
  if (choice == kDateCustom && DataManager().GetStockData_XYJG()->ContainsRange(date, date)) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().XYJG().Request(Handle(), static_cast<uint8_t>(choice), date, date);
  return true;
}

void TFrmXYJG::btnDefaultsClick() {
  // 最近 again (ResetDate leaves the options ready), all periods shown;
  // the emptied list is written when the window goes.
  ResetDate();
  // Must come before the refill, which filters by this list; an empty list lets all periods
  // through.
  periods_.clear();
  RefillFromPicker();
}

void TFrmXYJG::btnPeriodsClick() {
  if (EditXyPeriods(*this, periods_)) RefillFromPicker();
}

// True makes the returns window ask for data as well as appear.
void TFrmXYJG::btnHistoryReturnsClick() { ShowFrmXYJG_SY(true); }

int64_t TFrmXYJG::WndProc(Message& m) {
  if (m.msg == kMsgXyPicksArrived) {
    DataArrived();
    return 0;
  }
  return TFrmJG_B::WndProc(m);
}

// ---- TFrmXYJG_SY -------------------------------------------------------------------------------------------

TFrmXYJG_SY::TFrmXYJG_SY(TScreen* screen) : TFrmJG(screen) {
  SetName("FrmXYJG_SY");
  SetCaption("XY荐股收益统计");
  SetClientSize(885, 407);
  periods_ = GetSysConfig().GetXYJG_SY().LoadList();
  BarPanel().SetVisible(false);
  TTabSheet& shown = Pages().AddPage("显示股票");
  shown.SetName("tsXSGP");
  rg_gpsz_ = &shown.Add<TRadioGroup>();
  rg_gpsz_->SetName("rgGPSZ");
  rg_gpsz_->SetBounds(4, 2, 330, 36);
  rg_gpsz_->SetColumns(3);
  rg_gpsz_->SetItems(std::vector<std::string>(std::begin(kXyReturnChoices), std::end(kXyReturnChoices)));
  rg_gpsz_->SetItemIndex(0);
  // Attached after the first choice is set, so that setting it can't start a refill while the
  // three labels FillGrid writes to are still null.
  rg_gpsz_->SetOnClick([this](TControl&) { rgGPSZClick(); });
  TButton& periods = ButtonPanel().Add<TButton>();
  periods.SetName("btnXSZQSZ");
  periods.SetCaption("显示周期设置");
  // Under the export and close buttons, whole inside the 66 px option row.
  ExportButton().SetBounds(8, 6, 100, 25);
  CloseButton().SetBounds(116, 6, 80, 25);
  periods.SetBounds(8, 36, 100, 25);
  periods.SetOnClick([this](TControl&) { btnPeriodsClick(); });

  TPanel& bar = ViewPanel().Add<TPanel>();
  bar.SetName("Panel2");
  bar.SetCaption("");
  bar.SetBevelOuter(TBevelCut::kNone);
  bar.SetBounds(0, 0, ViewPanel().Width(), 22);
  bar.SetAlign(TAlign::kBottom);
  // Pointers to the member pointers let one loop make the three labels and store each in its
  // member. They start at 8, 208 and 408, and a width of 190 leaves 10 px between them.
  TLabel** labels[3] = {&lbl_pjsyl_, &lbl_zgsyl_, &lbl_zdsyl_};
  static constexpr const char* kNames[3] = {"lblPJSYL", "lblZGSYL", "lblZDSYL"};
  static constexpr const char* kCaptions[3] = {"平均收益率：", "最高收益率：", "最低收益率："};
  for (int i = 0; i < 3; ++i) {
    TLabel& label = bar.Add<TLabel>();
    label.SetName(kNames[i]);
    label.SetCaption(kCaptions[i]);
    label.SetBounds(8 + i * 200, 4, 190, 16);
    *labels[i] = &label;
  }
  OptionPanel().SetAlign(TAlign::kNone);
  OptionPanel().SetAlign(TAlign::kBottom);
}

TFrmXYJG_SY::~TFrmXYJG_SY() {
  if (TConfigFile_Sys* config = SysConfigIfMade()) config->GetXYJG_SY().SaveList(periods_);
}

std::unique_ptr<TStockGrid> TFrmXYJG_SY::CreateResultGrid(TWinControl* parent) {
  std::unique_ptr<TStockGrid> grid = TFrmJG::CreateResultGrid(parent);
  // Twelve titles for columns 0 to 11; FillGrid writes by these numbers, with 8 to 11 for the
  // sale.
  grid->SetHeader({"序号", "代码", "名称", "周期", "获利周期", "买入日期", "买入时间", "买入价", "卖出日期",
                   "卖出时间", "卖出价", "收益率(%)"});
  grid->SetIniSection(GetGridStyleName());
  return grid;
}

int32_t TFrmXYJG_SY::GetDefaultDate() { return LatestDataDate(DataManager().GetStockData_XYJG_SY()->LastDate()); }

void TFrmXYJG_SY::FillGrid(int32_t date) {
  TStockGrid* grid = Grid();
  if (grid == nullptr) return;
  const TStockData_XYJG_SY& cache = *DataManager().GetStockData_XYJG_SY();
  // A radio group without a selection has the index -1, which is taken as the first choice.
  const int which = std::max(rg_gpsz_->ItemIndex(), 0);
  std::vector<TXyReturn> returns;
  const TStockList_XYJG_SY& list = cache.List();
  for (int i = 0; i < list.Count(); ++i) {
    // Each record is converted before filtering, because the date choice and the period test both
    // work on the converted form. What passes both goes into one vector that feeds the grid and
    // the statistics, so the three labels describe exactly the rows shown.
    const TXyReturn r = XyReturnFromRecord(*list.Items(i));
    if (!XyReturnShownOn(r, date, which)) continue;
    if (!periods_.empty() &&
        std::find(periods_.begin(), periods_.end(), TConfigItem_XYJG::GetPeriodName(r.period, r.days)) ==
            periods_.end()) {
      continue;
    }
    returns.push_back(r);
  }
  grid->SetStyle(GlobalIndicatorParams());
  grid->SetRowCount(1 + static_cast<int>(returns.size()));
  std::string name, code_text;
  for (size_t i = 0; i < returns.size(); ++i) {
    const TXyReturn& r = returns[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    grid->SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    grid->SetTextCellC(row, 2, kCellCentre, name);
    grid->SetTextCellC(row, 3, kCellCentre, XyPeriodText(r.period, r.days));
    grid->SetNumberCellC(row, 4, kCellCentre, std::to_string(r.profit_period));
    grid->SetNumberCellC(row, 5, kCellCentre, std::to_string(r.buy_date));
    grid->SetNumberCellC(row, 6, kCellCentre, HmsText(r.buy_time));
    // The price counts thousandths: 12345 becomes the value 12.345, next to its text from
    // XyPriceText.
    grid->SetValueCellC(row, 7, kCellCentre, r.buy_price / 1000.0, XyPriceText(r.buy_price));
    if (r.Sold()) {
      grid->SetNumberCellC(row, 8, kCellCentre, std::to_string(r.sell_date));
      grid->SetNumberCellC(row, 9, kCellCentre, HmsText(r.sell_time));
      grid->SetValueCellC(row, 10, kCellCentre, r.sell_price / 1000.0, XyPriceText(r.sell_price));
      char rate[32];
      // A rate of 5.25 is shown as 5.250. The size argument makes snprintf cut an extremely long
      // number short instead of writing past the buffer.
      std::snprintf(rate, sizeof rate, "%.3f", static_cast<double>(r.rate));
      grid->SetValueCellC(row, 11, kCellCentre, r.rate, rate);
    } else {
      // A pick that is not sold yet has no sale date, time, price or rate, so these four columns
      // all get the placeholder text.
      for (int col = 8; col <= 11; ++col) grid->SetTextCellC(row, col, kCellCentre, kNoValueText);
    }
  }
  const TXyReturnStats stats = XyReturnStatistics(returns);
  lbl_pjsyl_->SetCaption(stats.mean);
  lbl_zgsyl_->SetCaption(stats.high);
  lbl_zdsyl_->SetCaption(stats.low);
  grid->Redraw();
}

void TFrmXYJG_SY::Query() {
  // Shows what the cache holds at once, then asks for more; the arrival message refills the grid a
  // second time. The result is ignored because the window is already filled either way.
  RefillFromPicker();
  (void)RequestData();
}

bool TFrmXYJG_SY::RequestData() {
  const int32_t date = PickerDate();
  std::vector<RDataRecords_XYJG_SY> held;
  DataManager().GetStockData_XYJG_SY()->GetRecords(date, 1, held);
  // Records already held for the date stop the request unless TodayRequestDue says that it is time
  // to ask again.
  if (!held.empty() && !TodayRequestDue()) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().XYJG_SY().Request(Handle(), date);
  return true;
}

void TFrmXYJG_SY::btnPeriodsClick() {
  if (EditXyPeriods(*this, periods_)) RefillFromPicker();
}

int64_t TFrmXYJG_SY::WndProc(Message& m) {
  if (m.msg == kMsgXyReturnsArrived) {
    // Refills from the cache for the picker's date and sends no new request.
    RefillFromPicker();
    return 0;
  }
  return TFrmJG::WndProc(m);
}

// ---- accessors -----------------------------------------------------------------------------------------------

TFrmXYJG& GetFrmXYJG() { return XyjgHolder().Get(); }
TFrmXYJG* FrmXYJGIfMade() { return XyjgHolder().IfMade(); }
TFrmXYJG_SY& GetFrmXYJG_SY() { return XyjgSyHolder().Get(); }
TFrmXYJG_SY* FrmXYJG_SYIfMade() { return XyjgSyHolder().IfMade(); }

void ShowFrmXYJG_SY(bool request) {
  TFrmXYJG_SY& form = GetFrmXYJG_SY();
  // A window that is already visible is not shown again, but the request below is still made when
  // asked for.
  if (!form.Visible()) form.Show();
  if (request) (void)form.RequestData();
}

void FreeXyPickWindows() {
  // Destroying each window saves its period list.
  XyjgSyHolder().Free();
  XyjgHolder().Free();
}

void RegisterXyPickWindows() {
  TResultWindowClass xyjg;
  // The written return type matters: without it the lambda would return a window by value instead
  // of a reference to the base class. get makes the window when needed, while made gives null if
  // there is none.
  xyjg.get = []() -> TFrmJG& { return GetFrmXYJG(); };
  xyjg.made = []() -> TFrmJG* { return FrmXYJGIfMade(); };
  // Reads the same setting as GetAutoShow but straight from the configuration, so asking doesn't
  // make the window.
  xyjg.auto_show = [] { return GetSysConfig().GetZDXS().GetXYJG(); };
  // The picks reach the main window: an open window shows them at once.
  xyjg.on_push = [] {
    // Arriving picks don't make a window; without one they only stay in the cache.
    if (TFrmXYJG* form = FrmXYJGIfMade()) form->DataArrived();
  };
  RegisterResultWindowClass("TFrmXYJG", std::move(xyjg));
  // No auto_show is assigned for the returns window, unlike for the picks.
  TResultWindowClass returns;
  returns.get = []() -> TFrmJG& { return GetFrmXYJG_SY(); };
  returns.made = []() -> TFrmJG* { return FrmXYJG_SYIfMade(); };
  // The returns reach the main window: an open window refills from them.
  returns.on_push = [] {
    if (TFrmXYJG_SY* form = FrmXYJG_SYIfMade()) form->RefillFromPicker();
  };
  RegisterResultWindowClass("TFrmXYJG_SY", std::move(returns));
}

}  // namespace qa::results
