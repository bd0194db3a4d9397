/*
 * Edits conditions on meridian lines day by day and searches for the stocks that meet them at one
 * bar. The editor keeps a record per day tab while its controls show just the open one: StoreDay
 * copies the controls into the record, ShowDay does the reverse. Its rows are either fixed or
 * built from a list of day counts for another dialog. OK stores the open day, and RunSearch then
 * builds the engine from the records. The flags showing_ and switching_ keep changes made by code
 * from being handled as user input.
 */
#include "search/ZwxQueue.h"

#include <algorithm>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchFrames.h"
#include "search/SearchZF.h"
#include "search/ZwxLines.h"

namespace qa::search {
namespace {

constexpr int kFixedRows = 30;
// StoreDay writes the list index into the record's trend byte and SetAllDirections takes the same
// index, so the order of these texts must not change.
const std::vector<std::string> kDirectionItems = {"不限", "向上", "向上或走平", "向下", "向下或走平", "走平"};
// Index 0 means no comparison; ComparisonPicked and ShowDay both test for it.
const std::vector<std::string> kComparisonItems = {"不限", "大于", "大于或等于", "小于", "小于或等于", "等于"};

// Header columns of the rows: the name (a label, or an edit of the custom
// rows), the order box under "检查顺序", the two lists and the value edit,
// all left of the rows' scroll bar (a box 336 wide keeps 315 beside it).
constexpr int kNameX = 4, kNameWidth = 36;
constexpr int kOrderHeaderX = 44;
constexpr int kOrderX = 50;
constexpr int kDirectionX = 96;
constexpr int kValueX = 180;
constexpr int kListWidth = 80;
// The edit starts at 264 and ends at 308, inside the 315 left beside the scroll bar.
constexpr int kValueEditX = kValueX + kListWidth + 4, kValueEditWidth = 44;

TLabel& QueueLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}

TComboBox& QueueCombo(TWinControl& parent, const std::string& name, const std::vector<std::string>& items, int x,
                      int y, int64_t tag) {
  TComboBox& c = parent.Add<TComboBox>();
  c.SetName(name);
  c.SetStyle(TComboBoxStyle::kDropDownList);
  c.SetItems(items);
  c.SetItemIndex(0);
  c.SetTag(tag);
  c.SetBounds(x, y, kListWidth, 21);
  return c;
}

// The rows scroll in a box under the column headers (y 40, 14 high) and
// "检查本日" beside them; the fixed rows lie 24 px apart in it.
constexpr int kRowsTop = 58;
constexpr int kFixedRowTop = 4, kFixedRowStep = 24;

}  // namespace

// ---- the editor -------------------------------------------------------------------------------

TFrmZWX_DLYSS_CS::TFrmZWX_DLYSS_CS() {
  SetName("FrmZWX_DLYSS_CS");
  BuildCommon(false);
  for (int i = 1; i <= kFixedRows; ++i) AddRow(*scroll_, i, kFixedRowTop + (i - 1) * kFixedRowStep, false, 0);
  for (int r = 0; r < kFixedRows; ++r) {
    Row& row = rows_[static_cast<size_t>(r)];
    if (r < kZwxLines) {
      row.label->SetCaption(std::string(ZwxLineName(r)));
    } else {
      for (TControl* c : std::initializer_list<TControl*>{row.label, row.box, row.direction, row.comparison,
                                                          row.value}) {
        c->SetVisible(false);
      }
    }
  }
  ClearDays(kZwxLines);
}

TFrmZWX_DLYSS_CS::TFrmZWX_DLYSS_CS(TCustomRows) {
  SetName("FrmZWX_ZDY_CS");
  BuildCommon(true);
}

void TFrmZWX_DLYSS_CS::BuildCommon(bool custom) {
  // BuildRows does nothing unless this is set, so the fixed rows cannot be replaced.
  custom_ = custom;
  SetBounds(0, 0, 340, custom ? 330 : 800);
  group_ = &Add<TGroupBox>();
  group_->SetName("grpOptions");
  group_->SetCaption("选项");
  group_->SetAlign(TAlign::kClient);
  tabs_ = &group_->Add<TPageControl>();
  tabs_->SetName("pcDays");
  tabs_->SetBounds(6, 16, 326, 22);
  for (const char* name : kQueueDayNames) (void)tabs_->AddPage(name);
  // Done before the change handler is attached: DayTabChanged would read check_, which is made
  // further down.
  tabs_->SetActivePageIndex(0);
  // Whoever switches the tab (the user or a script), the old day keeps
  // what its controls held.
  tabs_->SetOnChange([this](TControl&) { DayTabChanged(); });
  check_ = &group_->Add<TCheckBox>();
  check_->SetName("chkCheck");
  check_->SetCaption("检查本日");
  check_->SetBounds(250, 40, 84, 17);
  check_->SetOnClick([this](TControl&) {
    // While ShowDay sets the box the caption is left alone; ShowDay refreshes it once at its end.
    if (!showing_) UpdateCaption();
  });
  (void)QueueLabel(*group_, "lblName", "名称", kNameX, 40, kNameWidth);
  (void)QueueLabel(*group_, "lblOrder", "检查顺序", kOrderHeaderX, 40, 50);
  (void)QueueLabel(*group_, "lblDirection", "方向", kDirectionX, 40, 40);
  (void)QueueLabel(*group_, "lblValue", "数值", kValueX, 40, 40);
  scroll_ = &group_->Add<TScrollBox>();
  scroll_->SetName("sbRows");
  if (custom) {
    scroll_->SetBounds(2, kRowsTop, 336, 266);
  } else {
    // The 23 shown rows need more than a dialog's height: the box fills the
    // group below the headers, whatever size the frame is given.
    scroll_->SetBounds(2, kRowsTop, group_->Width() - 4, group_->Height() - kRowsTop - 2);
    scroll_->SetAnchors(kAkLeft | kAkTop | kAkRight | kAkBottom);
  }
}

// i counts from 1 and goes into names and tags; the handlers use r = i - 1. `top` serves the fixed
// rows alone: custom row 1 has its edit at 10 and its box at 12, and each next row lies 25 lower.
void TFrmZWX_DLYSS_CS::AddRow(TWinControl& parent, int i, int top, bool custom, int32_t count) {
  Row row;
  const std::string n = std::to_string(i);
  if (custom) {
    TEdit& e = parent.Add<TEdit>();
    e.SetName("edtZB" + n);
    e.SetText("Z" + std::to_string(count));
    e.SetTag(i);
    e.SetBounds(kNameX, i * 25 - 15, kNameWidth, 21);
    row.name = &e;
  } else {
    row.label = &QueueLabel(parent, "lblZB" + n, "指标" + n, kNameX, top + 3, kNameWidth);
    row.label->SetTag(i);
  }
  const int y = custom ? i * 25 - 13 : top;
  TCheckBox& box = parent.Add<TCheckBox>();
  box.SetName("chkSX" + n);
  box.SetTag(i);
  box.SetBounds(kOrderX, y, 35, 17);
  const int r = i - 1;
  // Captures the row number and not a Row pointer, because rows_ may move its elements as it
  // grows.
  box.SetOnClick([this, r](TControl&) { BoxClicked(r); });
  row.box = &box;
  row.direction = &QueueCombo(parent, "cbbFX" + n, kDirectionItems, kDirectionX, y - 2, i);
  row.comparison = &QueueCombo(parent, "cbbSZ" + n, kComparisonItems, kValueX, y - 2, i);
  row.comparison->SetOnSelect([this, r](TControl&) { ComparisonPicked(r); });
  TEdit& v = parent.Add<TEdit>();
  v.SetName("edtSZ" + n);
  v.SetTag(i);
  v.SetBounds(kValueEditX, y - 2, kValueEditWidth, 21);
  row.value = &v;
  rows_.push_back(row);
}

// Removing the controls leaves rows_ and ticks_ referring to rows that are gone, so both are
// emptied before new rows are added. The day records are blanked too, as a line belongs to a row
// by position. ShowDay must follow to load the new controls.
void TFrmZWX_DLYSS_CS::BuildRows(const std::vector<int32_t>& counts) {
  if (!custom_) return;
  while (scroll_->ControlCount() > 0) (void)scroll_->RemoveControl(scroll_->Controls(scroll_->ControlCount() - 1));
  rows_.clear();
  ticks_.clear();
  for (size_t i = 0; i < counts.size(); ++i) AddRow(*scroll_, static_cast<int>(i) + 1, 0, true, counts[i]);
  ClearDays(counts.size());
}

void TFrmZWX_DLYSS_CS::ClearDays(size_t lines) {
  for (RDataRecord_ZWX_DLYSS_ZDY& d : days_) {
    d.on = false;
    d.lines.assign(lines, RDataRecords_ZWX_DLYSS_A{});
  }
}

// current_ must still name the day being left when StoreDay runs; moving it first would write the
// old controls into the new day's record. No active page (-1) counts as day 0.
void TFrmZWX_DLYSS_CS::DayTabChanged() {
  if (switching_) return;
  StoreDay();
  current_ = std::max(tabs_->ActivePageIndex(), 0);
  ShowDay(current_);
}

// ticks_ holds the ticked rows in the order of ticking, and a row's number is its place there.
// Ticking rows 4, 0 and 7 numbers them 1, 2 and 3; unticking row 0 makes row 7 number 2. Clicks
// during ShowDay are ignored, as it rebuilds ticks_ itself.
void TFrmZWX_DLYSS_CS::BoxClicked(int r) {
  if (showing_) return;
  const auto it = std::find(ticks_.begin(), ticks_.end(), r);
  if (Box(r).Checked()) {
    if (it == ticks_.end()) ticks_.push_back(r);
  } else if (it != ticks_.end()) {
    ticks_.erase(it);
  }
  RefreshBoxCaptions();
}

// The captions are more than display: StoreDay reads the order number back from them.
void TFrmZWX_DLYSS_CS::RefreshBoxCaptions() {
  for (int r = 0; r < RowCount(); ++r) Box(r).SetCaption("");
  for (size_t k = 0; k < ticks_.size(); ++k) Box(ticks_[k]).SetCaption(std::to_string(k + 1));
}

void TFrmZWX_DLYSS_CS::ComparisonPicked(int r) {
  if (Comparison(r).ItemIndex() == 0) Value(r).SetText("");
}

void TFrmZWX_DLYSS_CS::SetAllDirections(int i) {
  for (int r = 0; r < RowCount(); ++r) Direction(r).SetItemIndex(i);
}

void TFrmZWX_DLYSS_CS::StoreDay() {
  RDataRecord_ZWX_DLYSS_ZDY& day = days_[static_cast<size_t>(current_)];
  day.on = check_->Checked();
  day.lines.resize(rows_.size());
  for (int r = 0; r < RowCount(); ++r) {
    RDataRecords_ZWX_DLYSS_A& l = day.lines[static_cast<size_t>(r)];
    l = RDataRecords_ZWX_DLYSS_A{};
    // An unticked row is stored with position 0, which ShowDay reads as not ticked.
    l.position = Box(r).Checked() ? conv::StrToIntDef(Box(r).Caption(), 0) : 0;
    // No selection is index -1, which would become 255 in the byte; it is stored as 0, “不限”.
    l.trend = static_cast<uint8_t>(std::max(Direction(r).ItemIndex(), 0));
    l.comparison = static_cast<uint8_t>(std::max(Comparison(r).ItemIndex(), 0));
    l.threshold = EditNumber(Value(r).Text()).value_or(0.0);
  }
}

void TFrmZWX_DLYSS_CS::ShowDay(int d) {
  if (d < 0 || d >= kConditionGroupCount) return;
  showing_ = true;
  const RDataRecord_ZWX_DLYSS_ZDY& day = days_[static_cast<size_t>(d)];
  check_->SetCaption(std::string("检查") + kQueueDayNames[d]);
  check_->SetChecked(day.on);
  std::vector<std::pair<int32_t, int>> order;
  for (int r = 0; r < RowCount(); ++r) {
    // A record can be shorter than the rows: ClearDays gives the fixed editor 23 lines for its 30
    // rows. Blank lines stand in for the rest.
    const RDataRecords_ZWX_DLYSS_A l =
        static_cast<size_t>(r) < day.lines.size() ? day.lines[static_cast<size_t>(r)] : RDataRecords_ZWX_DLYSS_A{};
    const bool ticked = l.position > 0;
    if (ticked) order.push_back({l.position, r});
    Box(r).SetChecked(ticked);
    Direction(r).SetItemIndex(l.trend < kDirectionItems.size() ? l.trend : 0);
    // Comparison and value are shown for ticked rows only; the direction is shown either way.
    const int comparison = ticked && l.comparison < kComparisonItems.size() ? l.comparison : 0;
    Comparison(r).SetItemIndex(comparison);
    Value(r).SetText(ticked && comparison != 0 ? conv::FloatToStr(l.threshold) : "");
  }
  // Sorting by position restores the ticking order and closes gaps: row 5 at position 2 and row 1
  // at position 4 come back numbered 1 and 2.
  std::sort(order.begin(), order.end());
  ticks_.clear();
  for (const auto& [position, r] : order) ticks_.push_back(r);
  RefreshBoxCaptions();
  showing_ = false;
  UpdateCaption();
}

void TFrmZWX_DLYSS_CS::ShowFirstDay() {
  current_ = 0;
  // Without this flag DayTabChanged could store another day's controls into day 0, which current_
  // already names.
  switching_ = true;
  tabs_->SetActivePageIndex(0);
  switching_ = false;
  ShowDay(0);
}

void TFrmZWX_DLYSS_CS::ResetDefaults() {
  // The fixed editor's records go back to 23 lines, not one for each of its 30 rows. Each day is
  // cleared, not just the open one.
  ClearDays(rows_.size() > 0 && !custom_ ? kZwxLines : rows_.size());
  ShowDay(current_);
}

// Reads the records and not the controls, so StoreDay must have run. A day switched off does not
// count, whatever its lines hold.
bool TFrmZWX_DLYSS_CS::HasCondition() const {
  for (const RDataRecord_ZWX_DLYSS_ZDY& d : days_) {
    if (d.on && AnyConditionLineActive(d.lines, static_cast<int>(d.lines.size()))) return true;
  }
  return false;
}

void TFrmZWX_DLYSS_CS::UpdateCaption() {
  std::string names;
  for (int d = 0; d < kConditionGroupCount; ++d) {
    // The open day's state is taken from the check box, since its record may lag behind until
    // StoreDay.
    const bool on = d == current_ ? check_->Checked() : days_[static_cast<size_t>(d)].on;
    if (!on) continue;
    if (!names.empty()) names += ",";
    names += kQueueDayNames[d];
  }
  group_->SetCaption(names.empty() ? "选项" : "选项（检查：" + names + "）");
}

std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> TFrmZWX_DLYSS_CS::FixedDays() const {
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> out{};
  for (size_t d = 0; d < out.size(); ++d) {
    out[d].on = days_[d].on;
    for (size_t i = 0; i < out[d].lines.size() && i < days_[d].lines.size(); ++i) out[d].lines[i] = days_[d].lines[i];
  }
  return out;
}

// ---- the engine -------------------------------------------------------------------------------

bool TStockSeek_ZWX_DLYSS::Passes(const TDayList& bars, int32_t c) const {
  const TZwxDays counts = GlobalZwxDays();
  TValueSeries series;
  // Takes the index of the last column, 22, not the number of columns.
  if (!CalcIndicatorColumns(bars, counts, kZwxLines - 1, series, false)) return false;
  return FixedConditionGroupsHold(series, c, groups_);
}

bool TStockSeek_ZWX_DLYSS::Test(TSeekStock& stock) {
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  const TDayList bars = MakePeriodBars(days, period_, custom_days_, false, 0);
  const int32_t c = SeekDateIndex(bars, Newest(), Date());
  // A negative index means there is no bar to test, so the stock is left out.
  if (c < 0) return false;
  return Passes(bars, c);
}

// ---- the dialog -------------------------------------------------------------------------------

TFrmZWX_DLYSS::TFrmZWX_DLYSS(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_DLYSS");
  SetCaption("子午线队列云搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  // The editor is wide enough for its rows beside the scroll box's bar.
  constexpr int kEditorWidth = 372, kRight = 8 + kEditorWidth + 8;
  SetClientSize(kRight + 326 + 8, 620);
  editor_ = &Add<TFrmZWX_DLYSS_CS>();
  editor_->SetBounds(8, 8, kEditorWidth, 604);
  period_ = &Add<TFrmPeriod>();
  period_->SetBounds(kRight, 8, 326, 90);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(kRight, 104, 326, 90);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(kRight, 200, 326, 185);
  auto button = [this](const char* name, const char* caption, int x) -> TButton& {
    TButton& b = Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(x, 586, 75, 25);
    return b;
  };
  button("btnDefault", "默认", kRight + 74).SetOnClick([this](TControl&) { editor_->ResetDefaults(); });
  TButton& ok = button("btnOK", "确定", kRight + 164);
  ok.SetDefault(true);
  ok.SetOnClick([this](TControl&) {
    // The records must hold the open day before the dialog closes, because MakeSeek reads them and
    // not the controls.
    editor_->StoreDay();
    SetModalResult(kMrOk);
  });
  TButton& cancel = button("btnCancel", "取消", kRight + 248);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  plate_->Init();
}

void TFrmZWX_DLYSS::DoShow() {
  date_->Reset(false);
  editor_->ShowFirstDay();
  TForm::DoShow();
}

// Returns no engine when no day has an active condition; RunSearch then ends with the list it has
// just emptied.
std::unique_ptr<TStockSeek_ZWX_DLYSS> TFrmZWX_DLYSS::MakeSeek() const {
  if (!editor_->HasCondition()) return nullptr;
  auto seek = std::make_unique<TStockSeek_ZWX_DLYSS>();
  seek->SetNewest(date_->IsNewest());
  seek->SetDate(date_->GetDate());
  seek->SetPeriod(period_->GetPeriod());
  seek->SetCustomDays(period_->GetDays());
  seek->Groups() = editor_->FixedDays();
  plate_->ConfigureSeek(*seek);
  return seek;
}

void TFrmZWX_DLYSS::RunSearch(std::vector<TStock*>& list) {
  list.clear();
  std::unique_ptr<TStockSeek_ZWX_DLYSS> seek = MakeSeek();
  if (seek == nullptr) return;
  (void)ExecuteMarked(*seek, list, "子午线队列云搜索");
}

void InstallZwxQueueSearch() {
  RegisterSeekDialog<TFrmZWX_DLYSS>("TFrmZWX_DLYSS");
}

}  // namespace qa::search
