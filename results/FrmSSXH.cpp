/*
 * Shows one date's records from the life/death cache, filtered by the tab, signal, mark and period
 * controls, and requests a date from the server when the cache rules call for it. Query fills the
 * grid from the cache first and then sends the request; the arrival message refills the grid and
 * updates the hint. The constructor builds the controls, and Create must follow to load the
 * settings and make the grid, as Refill does nothing without one. Two flags hold handlers back:
 * quiet_ while code sets the boxes itself, ready_ until the window has first been shown.
 */
#include "results/FrmSSXH.h"

#include <cmath>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/files/RecordFile.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SignalSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/PickProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/PlainResultParts.h"
#include "results/ResultMainSide.h"
#include "views/StockGrid.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmSSXH>& SsxhHolder() {
  static TSingleWindow<TFrmSSXH> holder;
  return holder;
}

constexpr const char* kSsxhPeriodNames[kSsxhShownPeriods] = {"日", "周", "月"};
constexpr const char* kSsxhTabNames[3] = {"股票", "指数", "大盘"};

TStockData_SSXH& SsxhCache() { return *DataManager().GetStockData_SSXH(); }

// SsxhPeriodFlags takes text, so the stored flags are first written as digits in the order day,
// week, month: day and month on gives "101".
std::array<bool, kSsxhShownPeriods> SsxhStoredFlags() {
  const std::vector<bool> flags = GetSysConfig().GetSSXH_JG().GetFlags(kSsxhShownPeriods);
  std::string text;
  for (bool f : flags) text += f ? '1' : '0';
  return SsxhPeriodFlags(text);
}

}  // namespace

TFrmSSXH::TFrmSSXH(TScreen* screen) : TForm(screen) {
  SetName("FrmSSXH");
  SetCaption("云计算新生死信号荐股");
  SetBorderStyle(TFormBorderStyle::kSizeable);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(779, 447);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  AddResultDescription(*this, "通过大数据云计算推荐买入卖出。");
  TPanel& panel2 = AddPlainResultPanel(*this, "Panel2", TAlign::kBottom, 20);
  chk_auto_show_ = &panel2.Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(panel2.Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  chk_auto_show_->SetChecked(true);
  chk_auto_show_->SetOnClick([this](TControl&) {
    // Create loads the stored value into this box under quiet_, so loading does not write the
    // setting back.
    if (!quiet_) GetSysConfig().GetZDXS().SetSSXH(chk_auto_show_->Checked());
  });
  AddResultDisclaimer(*this);

  TPanel& panel3 = AddPlainResultPanel(*this, "Panel3", TAlign::kBottom, 70);
  rg_signal_ = &panel3.Add<TRadioGroup>();
  rg_signal_->SetName("rgSignal");
  rg_signal_->SetCaption("信号");
  rg_signal_->SetBounds(4, 2, 120, 64);
  rg_signal_->SetColumns(2);
  rg_signal_->SetItems({"全部", "生命", "死亡"});
  rg_signal_->SetItemIndex(0);
  rg_signal_->SetOnClick([this](TControl&) {
    if (!quiet_) Refill();
  });
  TGroupBox& periods = panel3.Add<TGroupBox>();
  periods.SetName("GroupBox2");
  periods.SetCaption("周期");
  periods.SetBounds(128, 2, 120, 64);
  static constexpr const char* kBoxNames[kSsxhShownPeriods] = {"chkDay", "chkWeek", "chkMonth"};
  for (int p = 0; p < kSsxhShownPeriods; ++p) {
    TCheckBox& box = periods.Add<TCheckBox>();
    box.SetName(kBoxNames[p]);
    box.SetCaption(kSsxhPeriodNames[p]);
    box.SetBounds(8 + p * 36, 24, 34, 18);
    box.SetChecked(true);
    // p is captured by value, so each box keeps its own period after the loop ends.
    box.SetOnClick([this, p](TControl&) { PeriodBoxClick(p); });
    period_boxes_[static_cast<size_t>(p)] = &box;
  }
  TGroupBox& history = panel3.Add<TGroupBox>();
  history.SetName("GroupBox1");
  history.SetCaption("历史跟踪");
  history.SetBounds(252, 2, 290, 64);
  rb_date_ = &history.Add<TRadioButton>();
  rb_date_->SetName("rbDate");
  rb_date_->SetCaption("自定义");
  rb_date_->SetBounds(8, 16, 64, 18);
  rb_new_ = &history.Add<TRadioButton>();
  rb_new_->SetName("rbNew");
  rb_new_->SetCaption("最近");
  rb_new_->SetBounds(8, 38, 64, 18);
  dtp_date_ = &history.Add<TDateTimePicker>();
  dtp_date_->SetName("dtpDate");
  dtp_date_->SetBounds(76, 14, 110, 22);
  dtp_date_->SetDateTime(std::floor(Now()));
  btn_history_ = &history.Add<TButton>();
  btn_history_->SetName("btnHistory");
  btn_history_->SetCaption("查询");
  btn_history_->SetBounds(192, 13, 56, 24);
  btn_history_->SetOnClick([this](TControl&) { btnHistoryClick(); });
  chk_auto_query_ = &history.Add<TCheckBox>();
  chk_auto_query_->SetName("chkAutoQuery");
  chk_auto_query_->SetCaption("选择日期后自动查询");
  chk_auto_query_->SetBounds(76, 40, 150, 18);
  chk_auto_query_->SetChecked(true);
  // Checked before the click handlers are attached, so this start value runs none of them; Create
  // later switches to the newest date.
  rb_date_->SetChecked(true);
  rb_date_->SetOnClick([this](TControl&) { rbDateClick(); });
  rb_new_->SetOnClick([this](TControl&) { rbDateClick(); });
  // Setting the date in Create comes before the first show, when ready_ is still false, so it
  // sends no query.
  dtp_date_->SetOnChange([this](TControl&) {
    if (ready_ && chk_auto_query_->Checked()) Query();
  });
  TGroupBox& colour = panel3.Add<TGroupBox>();
  colour.SetName("GroupBox3");
  colour.SetCaption("信号颜色");
  colour.SetBounds(546, 2, 90, 64);
  chk_red_ = &colour.Add<TCheckBox>();
  chk_red_->SetName("chkSignalColor_Red");
  chk_red_->SetCaption("+(红色)");
  chk_red_->SetBounds(8, 24, 76, 18);
  // Has no quiet_ check; a click before Create is harmless because Refill returns while there is
  // no grid.
  chk_red_->SetOnClick([this](TControl&) { Refill(); });
  TButton& exp = panel3.Add<TButton>();
  exp.SetName("btnExportList");
  exp.SetCaption("在列表中显示");
  exp.SetBounds(642, 8, 100, 25);
  exp.SetOnClick([this](TControl&) { btnExportListClick(); });
  TButton& close = panel3.Add<TButton>();
  close.SetName("btClose");
  close.SetCaption("关 闭");
  close.SetBounds(642, 38, 100, 25);
  close.SetOnClick([this](TControl&) { Close(); });

  TPanel& tabs = AddPlainResultPanel(*this, "pnlKind", TAlign::kBottom, 22);
  for (int t = 0; t < 3; ++t) {
    TSpeedButton& b = tabs.Add<TSpeedButton>();
    b.SetName(std::string("tsKind") + std::to_string(t));
    b.SetCaption(kSsxhTabNames[t]);
    b.SetGroupIndex(1);
    b.SetBounds(4 + t * 62, 1, 60, 20);
    b.SetOnClick([this, t](TControl&) { SetTabIndex(t); });
    tabs_[static_cast<size_t>(t)] = &b;
  }
  panel1_ = &AddPlainResultPanel(*this, "Panel1", TAlign::kClient, 0);
  pnl_hint_ = &AddResultHint(*panel1_);
}

TFrmSSXH::~TFrmSSXH() {
  // Runs first, while the grid and controls are still there for the hook to use.
  if (on_destroyed_) on_destroyed_();
  // The period flags go back to [Setting] "SSXHBGZT".
  GetSysConfig().GetSSXH_JG().SetFlags(std::vector<bool>(flags_.begin(), flags_.end()));
  // The pending callback captures this and touches the history button, so it must not fire once
  // the form is going away.
  pause_.Cancel();
  grid_.reset();
}

// The grid doubles as the mark that this has run: a second call returns at once and keeps the
// user's choices.
void TFrmSSXH::Create() {
  if (grid_) return;
  // The picker starts at the newest cached date, or at today when the cache holds none.
  const int32_t newest = SsxhCache().LastDate();
  SetPickerDate(newest > 0 ? newest : TodayYmd());
  // Keeps a click raised by SetChecked from rereading flags_ out of half-loaded boxes. With week
  // alone stored, clearing the day box would otherwise reread the flags as week and month, since
  // the month box is still checked from the constructor, and month would then stay on.
  quiet_ = true;
  chk_auto_show_->SetChecked(GetSysConfig().GetZDXS().GetSSXH());
  flags_ = SsxhStoredFlags();
  grid_ = std::make_unique<TStockGrid>();
  grid_->PlaceOn(panel1_);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetStyle(GlobalIndicatorParams());
  grid_->SetIniFile(&GetSysConfig().IniFile());
  grid_->SetIniSection("StockGrid_MACD_MMXH");
  grid_->SetOnStockSelected([](TStockGrid&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  // Comes before the boxes are loaded because it may turn the day flag on, and the boxes must show
  // the flags as they finally stand.
  SetColumns();
  for (int p = 0; p < kSsxhShownPeriods; ++p) period_boxes_[static_cast<size_t>(p)]->SetChecked(flags_[static_cast<size_t>(p)]);
  // 最近 checked, no query.
  rb_new_->SetChecked(true);
  quiet_ = false;
  // Called with quiet_ off but, before the first show, with ready_ still false: it sets which
  // history controls are enabled and returns without a query.
  rbDateClick();
  CenterResultHint(*pnl_hint_);
}

int32_t TFrmSSXH::PickerDate() const { return conv::DateToYmd(dtp_date_->DateTime()); }

// A number that is no valid date falls back to today; floor drops the time of day.
void TFrmSSXH::SetPickerDate(int32_t ymd) {
  const std::optional<TDateTime> d = conv::YmdToDate(ymd);
  dtp_date_->SetDateTime(d ? *d : std::floor(Now()));
}

// For the newest choice this is the last date in the cache, not today, so it moves on by itself
// when a newer list arrives.
int32_t TFrmSSXH::EffectiveDate() const { return rb_new_->Checked() ? SsxhCache().LastDate() : PickerDate(); }

// The tab number is cast straight to TSsxhTab, so the tab buttons must keep the order of that
// enum. A radio group with no selection, index -1, counts as 0, all signals.
TSsxhFilter TFrmSSXH::Filter() const {
  TSsxhFilter f;
  f.tab = static_cast<TSsxhTab>(tab_);
  f.marked_only = chk_red_->Checked();
  f.signal_index = std::max(rg_signal_->ItemIndex(), 0);
  f.periods = flags_;
  return f;
}

// Keeps at least one period on by falling back to day. Each period that is on adds a signal and a
// time column after the four fixed ones: with day and month on, day takes columns 4 and 5 and
// month 6 and 7. Refill must skip the periods in the same way, so a change of flags_ needs this
// call before the next Refill.
void TFrmSSXH::SetColumns() {
  if (!flags_[0] && !flags_[1] && !flags_[2]) flags_[0] = true;
  std::vector<std::string> header = {"序号", "代码", "名称", "日期"};
  for (int p = 0; p < kSsxhShownPeriods; ++p) {
    if (!flags_[static_cast<size_t>(p)]) continue;
    header.push_back(std::string("信号(") + kSsxhPeriodNames[p] + ")");
    header.push_back(std::string("时间(") + kSsxhPeriodNames[p] + ")");
  }
  grid_->SetHeader(header);
  for (int col = 4; col < static_cast<int>(header.size()); ++col) grid_->SetColWidth(col, 85);
}

// Reads the cache and the controls and requests nothing, so handlers can call it freely. An
// effective date without records leaves the header row alone.
void TFrmSSXH::Refill() {
  if (!grid_) return;
  grid_->SetStyle(GlobalIndicatorParams());
  const std::vector<RDataRecords_SSXH_B> records = SsxhCache().List().RecordsOf(EffectiveDate());
  const std::vector<RDataRecords_SSXH_B> rows = SsxhRows(records, Filter());
  grid_->SetRowCount(1 + static_cast<int>(rows.size()));
  std::string name, code_text;
  for (size_t i = 0; i < rows.size(); ++i) {
    const RDataRecords_SSXH_B& r = rows[i];
    const int row = static_cast<int>(i);
    (void)GetCodeTextAndNameOfInt(r.code, name, code_text, true);
    grid_->SetValueCellC(row, 1, kCellCentre, r.code, code_text);
    grid_->SetTextCellC(row, 2, kCellCentre, name);
    grid_->SetNumberCellC(row, 3, kCellCentre, std::to_string(r.date));
    // Advances only for periods that are on, which keeps the cells under the headers made by
    // SetColumns.
    int col = 4;
    for (int p = 0; p < kSsxhShownPeriods; ++p) {
      if (!flags_[static_cast<size_t>(p)]) continue;
      const RSignalSlot s = r.slots[p];
      grid_->SetTextCellC(row, col++, kCellCentre, SsxhSignalText(s));
      grid_->SetValueCellC(row, col++, kCellCentre, s.time, SsxhTimeText(s));
    }
  }
  grid_->Redraw();
}

// Gathers what the cache holds and leaves the decision to SsxhRequestNeeded. False means that
// nothing was sent, either because no request is needed or because the line is not connected.
bool TFrmSSXH::RequestData() {
  TStockData_SSXH& cache = SsxhCache();
  TSsxhCacheState state;
  state.quote_date = GetRealTimeData().Date();
  state.cache_date = cache.Date();
  state.fresh = cache.IsFresh();
  state.holds_quote_date = cache.HasDate(state.quote_date);
  const bool newest = rb_new_->Checked();
  const int32_t d = PickerDate();
  state.holds_picked_date = cache.HasDate(d);
  if (!SsxhRequestNeeded(newest, d, state)) return false;
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  // The newest choice asks with flag 1 and the quote date, a picked date with flag 0 and that
  // date.
  line.Protocols().SSXH().RequestDate(Handle(), newest ? 1 : 0, newest ? state.quote_date : d);
  return true;
}

// The refill comes first, so cached rows appear without waiting for the server. The loading hint
// is set only after a request was really sent.
void TFrmSSXH::Query() {
  Refill();
  if (RequestData()) {
    ShowHint(kHintLoading);
  } else {
    pnl_hint_->SetVisible(false);
  }
}

// Goes by whether the cache has the date, not by the number of rows: a date whose records are all
// filtered out shows an empty grid and no hint. A call while the window is hidden hides the hint
// as well.
void TFrmSSXH::ShowHint(const std::string& text) {
  const bool show = Visible() && !SsxhCache().HasDate(EffectiveDate());
  pnl_hint_->SetVisible(show);
  if (!show) return;
  pnl_hint_->SetCaption(text);
  pnl_hint_->Invalidate();
  pnl_hint_->BringToFront();
}

bool TFrmSSXH::HintShown() const { return pnl_hint_->Visible(); }

// Out-of-range values go to the nearest tab, so 5 becomes 2 and -1 becomes 0.
void TFrmSSXH::SetTabIndex(int tab) {
  tab_ = std::clamp(tab, 0, 2);
  for (int t = 0; t < 3; ++t) tabs_[static_cast<size_t>(t)]->SetDown(t == tab_);
  Refill();
}

// On return the boxes and flags_ agree and at least one period is on.
void TFrmSSXH::PeriodBoxClick(int period) {
  if (quiet_) return;
  TCheckBox& box = *period_boxes_[static_cast<size_t>(period)];
  bool any = false;
  for (TCheckBox* b : period_boxes_) any = any || b->Checked();
  if (!any) {
    // The last period stays: its box is checked again.
    quiet_ = true;
    box.SetChecked(true);
    quiet_ = false;
    return;
  }
  for (int p = 0; p < kSsxhShownPeriods; ++p) flags_[static_cast<size_t>(p)] = period_boxes_[static_cast<size_t>(p)]->Checked();
  SetColumns();
  Refill();
}

// Serves both radio buttons: the picker, the query button and the auto-query box are usable only
// with a custom date. The enabling is done before the early return, so it also takes effect during
// Create.
void TFrmSSXH::rbDateClick() {
  const bool custom = rb_date_->Checked();
  dtp_date_->SetEnabled(custom);
  btn_history_->SetEnabled(custom);
  chk_auto_query_->SetEnabled(custom);
  if (!ready_ || quiet_) return;
  Query();
  pause_.Start(100, nullptr);
}

void TFrmSSXH::btnHistoryClick() {
  btn_history_->SetEnabled(false);
  Query();
  // The button stays disabled until the pause ends, which holds off repeated clicks. The radio
  // button is read at that moment, not now: if the user has switched to the newest date meanwhile,
  // the button stays disabled.
  pause_.Start(200, [this] { btn_history_->SetEnabled(rb_date_->Checked()); });
}

void TFrmSSXH::btnExportListClick() {
  std::vector<std::string> codes;
  if (grid_) {
    // Starts at 1 because row 0 is the header in this numbering, unlike the cell setters in
    // Refill. Column 1 holds the code text, so the list contains just the stocks that pass the
    // current filter.
    for (int row = 1; row < grid_->GetRowCount(); ++row) codes.push_back(grid_->GetDataCellText(row, 1));
  }
  ResultMainSide().ShowCodeList(codes);
  Close();
}

int64_t TFrmSSXH::WndProc(Message& m) {
  if (m.msg == kMsgSsxhArrived || m.msg == kMsgResultDataChanged) {
    if (Visible()) {
      // The old hint goes first, then the grid is refilled, and the no-data text appears only if
      // the cache still lacks the effective date. A hidden window ignores the message, since
      // DoShow refills from the cache.
      pnl_hint_->SetVisible(false);
      Refill();
      ShowHint(kHintNoData);
    }
    return 0;
  }
  return TForm::WndProc(m);
}

void TFrmSSXH::DoShow() {
  if (grid_) {
    grid_->SetStyle(GlobalIndicatorParams());
    pnl_hint_->SetColor(GlobalIndicatorParams().GridBackColor);
  }
  pnl_hint_->SetVisible(false);
  // Each show starts again on the stock tab; the buttons are set directly rather than through
  // SetTabIndex, and the single Refill below covers the change.
  tab_ = 0;
  for (int t = 0; t < 3; ++t) tabs_[static_cast<size_t>(t)]->SetDown(t == 0);
  Refill();
  TForm::DoShow();
  // Set last, so on the first show the date handlers cannot start a query before the window is
  // filled and shown.
  ready_ = true;
}

void TFrmSSXH::BoundsChanged(const TRect& old_bounds) {
  TForm::BoundsChanged(old_bounds);
  // The constructor sets the client size before it makes the hint, so a bounds change can arrive
  // while the pointer is still null.
  if (pnl_hint_ != nullptr) CenterResultHint(*pnl_hint_);
}

TFrmSSXH& GetFrmSSXH() { return SsxhHolder().Get(); }
TFrmSSXH* FrmSSXHIfMade() { return SsxhHolder().IfMade(); }
void FreeFrmSSXH() { SsxhHolder().Free(); }

}  // namespace qa::results
