/*
 * Tests stocks against conditions on two Williams %R lines over a few consecutive bars, and
 * provides the dialog that edits those conditions. The dialog holds one record per day in days_
 * but has a single set of controls, so the controls have to be stored before another day is shown
 * and before the records are read. MakeSeek copies the records and the frame settings into an
 * engine; its Test converts a stock's history to period bars, finds the search bar and leaves the
 * decision to Passes.
 */
#include "search/SearchWR.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/IndicatorArrays.h"
#include "core/DayList.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchFrames.h"
#include "search/SearchZF.h"
#include "search/ZwxQueue.h"

namespace qa::search {

// Equality is exact, with no tolerance. A code above 5 passes like 0, whereas WrDirection rejects
// an unknown code.
bool WrCompare(uint8_t comparison, double a, double b) {
  switch (comparison) {
    case 1: return a > b;
    case 2: return a >= b;
    case 3: return a < b;
    case 4: return a <= b;
    case 5: return a == b;
    default: return true;
  }
}

// Code 0 is answered before the index check, so an unrestricted line still passes on bar 0, where
// there is no earlier value to compare.
bool WrDirection(uint8_t direction, const std::vector<double>& line, int32_t c) {
  if (direction == 0) return true;
  if (c < 1 || static_cast<size_t>(c) >= line.size()) return false;
  const double now = line[static_cast<size_t>(c)];
  const double before = line[static_cast<size_t>(c - 1)];
  switch (direction) {
    case 1: return now > before;
    case 2: return now >= before;
    case 3: return now < before;
    case 4: return now <= before;
    case 5: return now == before;
    default: return false;
  }
}

// Each checked day must hold in full, and one failure rejects the stock. Record d looks at bar t -
// d: with t = 10, the last record reads bar 7.
bool TStockSeek_WR_ZDYSS::Passes(const TDayList& bars, int32_t t) const {
  bool any = false;
  for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
    const RDataRecord_WR_ZDYSS& day = days_[static_cast<size_t>(d)];
    if (!day.on) continue;
    any = true;
    const int32_t c = t - d;
    // A checked day that reaches before the first bar rejects the stock rather than being skipped:
    // t = 2 and d = 3 give c = -1. Unchecked days never get this far, so they don't demand a
    // longer history.
    if (day.x.days <= 0 || day.y.days <= 0 || c < 0 || static_cast<size_t>(c) >= bars.size()) return false;
    TDoubleArray x;
    TDoubleArray y;
    CalculateWR(bars, day.x.days, x);
    CalculateWR(bars, day.y.days, y);
    // c was checked against the number of bars only, so this read relies on CalculateWR giving one
    // value per bar.
    const double xv = x[static_cast<size_t>(c)];
    const double yv = y[static_cast<size_t>(c)];
    if (!WrDirection(day.x.direction, x, c) || !WrCompare(day.x.comparison, xv, day.x.value)) return false;
    if (!WrDirection(day.y.direction, y, c) || !WrCompare(day.y.comparison, yv, day.y.value)) return false;
    // The distance has no sign; which line is higher is left to the relation below. With x = 20
    // and y = 35 the distance is 15, so "< 20" passes here, but relation 1 (x > y) then fails.
    if (!WrCompare(day.difference_comparison, std::fabs(xv - yv), day.difference)) return false;
    if (!WrCompare(day.relation, xv, yv)) return false;
  }
  // With no day checked this is false, so an engine without conditions accepts no stock.
  return any;
}

bool TStockSeek_WR_ZDYSS::Test(TSeekStock& stock) {
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  // The day records step back over these converted bars, so with longer periods one step is a
  // whole period, not a calendar day.
  const TDayList bars = MakePeriodBars(days, period_, custom_days_, false, 0);
  const int32_t t = SeekDateIndex(bars, Newest(), Date());
  if (t < 0) return false;
  return Passes(bars, t);
}

// ---- the dialog -------------------------------------------------------------------------------

namespace {
// The position of an item is its code: StoreDay saves the item index unchanged, and WrDirection
// (this list) or WrCompare (the next two) switches on it. Reordering a list changes what the
// search does.
const std::vector<std::string> kWrDirections = {"不限", "向上", "向上或走平", "向下", "向下或走平", "走平"};
// The fourth item of the level and difference lists reads "小于或走平" and
// means "小于或等于".
const std::vector<std::string> kWrLevels = {"不限", "大于", "大于或等于", "小于", "小于或走平", "等于"};
const std::vector<std::string> kWrRelations = {"不限", "大于", "大于或等于", "小于", "小于或等于", "等于"};

TComboBox& WrCombo(TWinControl& parent, const std::string& name, const std::vector<std::string>& items, int x,
                   int y) {
  TComboBox& c = parent.Add<TComboBox>();
  c.SetName(name);
  c.SetStyle(TComboBoxStyle::kDropDownList);
  c.SetItems(items);
  // Index 0 is the unrestricted choice, so a new combo box filters nothing.
  c.SetItemIndex(0);
  c.SetBounds(x, y, 96, 21);
  return c;
}

TLabel& WrLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}
}  // namespace

TFrmWR_ZDYSS::TFrmWR_ZDYSS(TScreen* screen) : TForm(screen) {
  SetName("FrmWR_ZDYSS");
  SetCaption("WR自定义搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(700, 440);
  group_ = &Add<TGroupBox>();
  group_->SetName("grpCondition");
  group_->SetCaption("查询条件");
  group_->SetBounds(8, 8, 684, 180);
  tabs_ = &group_->Add<TPageControl>();
  tabs_->SetName("pcDays");
  tabs_->SetBounds(6, 16, 560, 22);
  for (const char* name : kQueueDayNames) (void)tabs_->AddPage(name);
  tabs_->SetActivePageIndex(0);
  // Attached after the first page is selected, because DayTabChanged leads to StoreDay, which
  // reads controls that are still null at this point.
  tabs_->SetOnChange([this](TControl&) { DayTabChanged(); });
  check_ = &group_->Add<TCheckBox>();
  check_->SetName("chkCheck");
  check_->SetCaption("检查本日");
  check_->SetBounds(576, 18, 100, 17);
  check_->SetOnClick([this](TControl&) {
    if (!showing_) UpdateCaption();
  });
  (void)WrLabel(*group_, "lblIndicator", "指标", 8, 46, 60);
  (void)WrLabel(*group_, "lblState", "状态", 250, 46, 60);
  (void)WrLabel(*group_, "lblNumber", "数值", 360, 46, 60);
  static constexpr const char* kLineNames[2] = {"WR（x）：", "WR（y）："};
  // The same day counts as the initial x and y in RDataRecord_WR_ZDYSS, so the controls and a
  // fresh record agree.
  static constexpr int kDefaults[2] = {2, 7};
  for (int l = 0; l < 2; ++l) {
    const int y = 66 + l * 28;
    const std::string n = l == 0 ? "X" : "Y";
    (void)WrLabel(*group_, "lblWR" + n, kLineNames[l], 8, y + 3, 70);
    LineControls& c = lines_[static_cast<size_t>(l)];
    c.days = &group_->Add<TSpinEdit>();
    c.days->SetName("seDays" + n);
    c.days->SetRange(1, 100);
    c.days->SetValue(kDefaults[l]);
    c.days->SetBounds(80, y, 60, 21);
    c.direction = &WrCombo(*group_, "cbbFX" + n, kWrDirections, 150, y);
    c.comparison = &WrCombo(*group_, "cbbSZ" + n, kWrLevels, 250, y);
    c.value = &group_->Add<TEdit>();
    c.value->SetName("edtSZ" + n);
    c.value->SetText("0");
    c.value->SetBounds(360, y, 70, 21);
  }
  (void)WrLabel(*group_, "lblDifference", "WR（x）与WR（y）差值：", 8, 125, 170);
  difference_cmp_ = &WrCombo(*group_, "cbbCZ", kWrLevels, 250, 122);
  difference_ = &group_->Add<TEdit>();
  difference_->SetName("edtCZ");
  difference_->SetText("0");
  difference_->SetBounds(360, 122, 70, 21);
  (void)WrLabel(*group_, "lblRelation", "WR（x）与WR（y）关系：", 8, 153, 170);
  relation_ = &WrCombo(*group_, "cbbGX", kWrRelations, 250, 150);
  period_ = &Add<TFrmPeriod>();
  period_->SetBounds(8, 196, 230, 90);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(8, 292, 230, 90);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(246, 196, 336, 185);
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("查询");
  ok.SetBounds(530, 406, 75, 25);
  ok.SetDefault(true);
  // Edits on the visible tab exist only in the controls until stored, and MakeSeek reads days_, so
  // StoreDay has to run before the dialog closes.
  ok.SetOnClick([this](TControl&) {
    StoreDay();
    SetModalResult(kMrOk);
  });
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetBounds(614, 406, 75, 25);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  TButton& defaults = Add<TButton>();
  defaults.SetName("btnDefault");
  defaults.SetCaption("默认");
  defaults.SetBounds(446, 406, 75, 25);
  defaults.SetOnClick([this](TControl&) { ResetDefaults(); });
  plate_->Init();
  days_ = TWrDays{};
}

// The records in days_ are kept and shown again from the first day; only the date frame is reset.
void TFrmWR_ZDYSS::DoShow() {
  date_->Reset(true);
  current_ = 0;
  // current_ is already 0 here, so a change event would store controls that may still show another
  // day into the first record.
  switching_ = true;
  tabs_->SetActivePageIndex(0);
  switching_ = false;
  ShowDay(0);
  TForm::DoShow();
}

void TFrmWR_ZDYSS::DayTabChanged() {
  if (switching_) return;
  // StoreDay writes to the record at current_, so it must run before current_ moves to the new
  // tab.
  StoreDay();
  current_ = std::max(tabs_->ActivePageIndex(), 0);
  ShowDay(current_);
}

// Resets all the day records, not just the visible one, and leaves period, date and plate alone.
// The controls are refilled so that the next StoreDay doesn't write the old values back.
void TFrmWR_ZDYSS::ResetDefaults() {
  days_ = TWrDays{};
  ShowDay(current_);
}

void TFrmWR_ZDYSS::StoreDay() {
  RDataRecord_WR_ZDYSS& d = days_[static_cast<size_t>(current_)];
  d.on = check_->Checked();
  for (int l = 0; l < 2; ++l) {
    const LineControls& c = lines_[static_cast<size_t>(l)];
    RWrLineCondition& w = l == 0 ? d.x : d.y;
    w.days = c.days->Value();
    // An index of -1 would turn into code 255 in the cast; raised to 0 it means unrestricted.
    w.direction = static_cast<uint8_t>(std::max(c.direction->ItemIndex(), 0));
    w.comparison = static_cast<uint8_t>(std::max(c.comparison->ItemIndex(), 0));
    // Text that is no number counts as 0 while the comparison stays in force, so "abc" with code 1
    // tests for > 0.
    w.value = EditNumber(c.value->Text()).value_or(0.0);
  }
  d.difference_comparison = static_cast<uint8_t>(std::max(difference_cmp_->ItemIndex(), 0));
  d.difference = EditNumber(difference_->Text()).value_or(0.0);
  d.relation = static_cast<uint8_t>(std::max(relation_->ItemIndex(), 0));
}

// d should equal current_, since UpdateCaption takes the check box as the state of current_.
void TFrmWR_ZDYSS::ShowDay(int d) {
  if (d < 0 || d >= static_cast<int>(days_.size())) return;
  // Keeps the check box's click handler from rebuilding the caption while the controls are half
  // filled; it is rebuilt once at the end.
  showing_ = true;
  const RDataRecord_WR_ZDYSS& day = days_[static_cast<size_t>(d)];
  check_->SetCaption(std::string("检查") + kQueueDayNames[d]);
  check_->SetChecked(day.on);
  for (int l = 0; l < 2; ++l) {
    const LineControls& c = lines_[static_cast<size_t>(l)];
    const RWrLineCondition& w = l == 0 ? day.x : day.y;
    c.days->SetValue(w.days);
    c.direction->SetItemIndex(w.direction);
    c.comparison->SetItemIndex(w.comparison);
    c.value->SetText(conv::FloatToStr(w.value));
  }
  difference_cmp_->SetItemIndex(day.difference_comparison);
  difference_->SetText(conv::FloatToStr(day.difference));
  relation_->SetItemIndex(day.relation);
  showing_ = false;
  UpdateCaption();
}

void TFrmWR_ZDYSS::UpdateCaption() {
  std::string names;
  for (int d = 0; d < static_cast<int>(days_.size()); ++d) {
    // The record of the visible day is out of date until StoreDay runs, so its state comes from
    // the check box.
    const bool on = d == current_ ? check_->Checked() : days_[static_cast<size_t>(d)].on;
    if (!on) continue;
    if (!names.empty()) names += ",";
    names += kQueueDayNames[d];
  }
  group_->SetCaption(names.empty() ? "选项" : "选项（检查：" + names + "）");
}

// Reads days_, not the controls, so unsaved edits on the visible tab are missing unless StoreDay
// ran first. The engine gets its own copy of the records.
std::unique_ptr<TStockSeek_WR_ZDYSS> TFrmWR_ZDYSS::MakeSeek() const {
  const bool any = std::any_of(days_.begin(), days_.end(), [](const RDataRecord_WR_ZDYSS& d) { return d.on; });
  if (!any) return nullptr;
  auto seek = std::make_unique<TStockSeek_WR_ZDYSS>();
  seek->SetNewest(date_->IsNewest());
  seek->SetDate(date_->GetDate());
  seek->SetPeriod(period_->GetPeriod());
  seek->SetCustomDays(period_->GetDays());
  seek->Days() = days_;
  plate_->ConfigureSeek(*seek);
  return seek;
}

void TFrmWR_ZDYSS::RunSearch(std::vector<TStock*>& list) {
  // Cleared first, so a run without a checked day leaves an empty list and not earlier hits.
  list.clear();
  std::unique_ptr<TStockSeek_WR_ZDYSS> seek = MakeSeek();
  if (seek == nullptr) return;
  (void)ExecuteMarked(*seek, list, "WR自定义搜索");
}

void InstallWrSearch() {
  RegisterSeekDialog<TFrmWR_ZDYSS>("TFrmWR_ZDYSS");
}

}  // namespace qa::search
