/*
 * Provides two stock searches over day records, one by trend code and one by region level,
 * together with their dialogs. A dialog checks its inputs, and its MakeSeek turns the controls
 * into an engine. The engine's Prepare loads the history files it needs and notes the records of
 * the wanted dates, so it has to run before Test, which looks up one record per stock and judges
 * it. The advanced region engine holds a trend engine and puts the same record through both tests.
 * The item order of the combo boxes is part of the logic, since their indexes become engine
 * settings.
 */
#include "search/QaSelect.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/IniFile.h"
#include "chart/SearchHost.h"
#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "core/settings/ConfigFile.h"
#include "search/SearchDialogKit.h"
#include "search/SearchFrames.h"

namespace qa::search {
namespace {

// A function-local static, so the holder comes into being at first use and does not depend on the
// initialization order of other globals.
TSearchDialogHolder<TQaSelectFrm>& QaSelectHolder() {
  static TSearchDialogHolder<TQaSelectFrm> holder;
  return holder;
}
TSearchDialogHolder<TRegionLevelSeekFrm>& RegionHolder() {
  static TSearchDialogHolder<TRegionLevelSeekFrm> holder;
  return holder;
}

// TrendDigit turns these indexes into code digits (0 to 1, 1 to 9, 2 to 5), so the order here and
// the mapping there must change together.
const std::vector<std::string>& QaTrendItems() {
  static const std::vector<std::string> items = {"上升趋势", "下降趋势", "盘整状态"};
  return items;
}
// Gives 21 items whose index is the wave setting: 0 takes any wave, 1 to 19 that exact wave, and
// 20 any wave from 20 up.
const std::vector<std::string>& QaWaveItems() {
  static const std::vector<std::string> items = [] {
    std::vector<std::string> v = {"全部波段"};
    for (int i = 1; i <= 19; ++i) v.push_back("第" + std::to_string(i) + "波段");
    v.push_back("20波段以上");
    return v;
  }();
  return items;
}
// The index is the comparison that TestCode switches on: 0 equal, 1 at least, 2 at most.
const std::vector<std::string>& QaComparisonItems() {
  static const std::vector<std::string> items = {"等于", "大于等于", "小于等于"};
  return items;
}

void QaErrorBox(const std::string& text) {
  const TApplication* app = TApplication::Current();
  (void)MessageBox(text, app != nullptr ? app->Title() : std::string(), kMbOk | kMbIconError);
}

// Digits and backspace only.
void QaDigitsOnly(TEdit& edit) {
  // Setting the key to 0 swallows it; 8 is backspace, which must pass for the text to be editable.
  edit.SetOnKeyPress([](TControl&, char32_t& key) {
    if (key != 8 && (key < U'0' || key > U'9')) key = 0;
  });
}

// A pure drop-down list with its first item chosen, so the user cannot type a value outside the
// items.
TComboBox& QaCombo(TWinControl& parent, const std::string& name, const std::vector<std::string>& items, int x,
                   int y, int w) {
  TComboBox& c = parent.Add<TComboBox>();
  c.SetName(name);
  c.SetStyle(TComboBoxStyle::kDropDownList);
  c.SetItems(items);
  c.SetItemIndex(0);
  c.SetBounds(x, y, w, 21);
  return c;
}

TLabel& QaLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}

// The four condition controls with their labels, at (x, y).
TTrendControls QaTrendControls(TWinControl& parent, int x, int y) {
  // The returned struct holds plain pointers; the controls belong to the parent, so the struct
  // must not be used after the parent is gone.
  TTrendControls t;
  (void)QaLabel(parent, "lblMain", "主趋势", x, y + 3, 60);
  t.main = &QaCombo(parent, "cbMain", QaTrendItems(), x + 64, y, 100);
  (void)QaLabel(parent, "lblWave", "当前波段", x + 180, y + 3, 60);
  t.wave = &QaCombo(parent, "cbWave", QaWaveItems(), x + 244, y, 100);
  (void)QaLabel(parent, "lblCurrent", "当前趋势", x, y + 33, 60);
  t.current = &QaCombo(parent, "cbCurrent", QaTrendItems(), x + 64, y + 30, 100);
  (void)QaLabel(parent, "lblDays", "持续天数", x + 180, y + 33, 60);
  t.comparison = &QaCombo(parent, "cbCompare", QaComparisonItems(), x + 244, y + 30, 80);
  t.days = &parent.Add<TEdit>();
  t.days->SetName("edtDays");
  // The same value ApplyTrendInputs falls back to when the text is no number.
  t.days->SetText("1");
  t.days->SetBounds(x + 330, y + 30, 40, 21);
  QaDigitsOnly(*t.days);
  return t;
}

// Changes the color along with the enabled state, so that locked controls show up as grey.
void QaEnableTrend(const TTrendControls& t, bool on) {
  for (TWinControl* c : std::initializer_list<TWinControl*>{t.main, t.wave, t.current, t.comparison, t.days}) {
    c->SetEnabled(on);
    c->SetColor(on ? kColorWhite : kColorSilver);
  }
}

// Takes a plain snapshot of the controls. Days and code stay text here; ApplyTrendInputs converts
// them.
TTrendInputs QaReadTrend(const TTrendControls& t, uint8_t mode, const TEdit& code) {
  TTrendInputs in;
  in.mode = mode;
  // A combo with nothing selected has index -1; without the max the cast would turn it into 255.
  const auto index = [](const TComboBox* c) { return static_cast<uint8_t>(std::max(c->ItemIndex(), 0)); };
  in.main = index(t.main);
  in.wave = index(t.wave);
  in.current = index(t.current);
  in.comparison = index(t.comparison);
  in.days = t.days->Text();
  in.code = code.Text();
  return in;
}

int32_t QaPickerDate(const TDateTimePicker& picker) { return DateToYmd(picker.DateTime()); }

}  // namespace

// ---- trend codes ------------------------------------------------------------------------------

TTrendParts SplitTrendCode(int32_t code) {
  // Cuts a decimal code into its fields: 9120534 gives main 9, wave 12, current 5 and duration 34.
  // The thousands digit, 0 here, goes into no field and so does not affect a search by conditions.
  TTrendParts p;
  p.main = code / 1000000 % 10;
  p.wave = code / 10000 % 100;
  p.current = code / 100 % 10;
  p.duration = code % 100;
  return p;
}

// Maps a combo index to the digit used in trend codes; an index other than 1 or 2 counts as the
// first item.
int TrendDigit(uint8_t index) { return index == 1 ? 9 : index == 2 ? 5 : 1; }

// ---- the run's history-date records ----------------------------------------------------------------

void TSeekDateRecords::Note(const TStock& stock, const std::vector<int32_t>& dates) {
  // Dates of zero or below stand for no date and are passed over, and a date the stock has no
  // record of leaves no entry, so Find then gives null.
  for (int32_t d : dates) {
    if (d <= 0) continue;
    if (const RDataRecord_STK_DAY* r = stock.DayOfDate(d)) Add(*r);
  }
}

// Stores a copy under code and date, independent of the stock it came from. A second record with
// the same key replaces the first.
void TSeekDateRecords::Add(const RDataRecord_STK_DAY& record) { records_[{record.code, record.key_date}] = record; }

// The result points into the notes, so it is good until they are cleared or that entry is
// overwritten.
const RDataRecord_STK_DAY* TSeekDateRecords::Find(int32_t code, int32_t date) const {
  const auto it = records_.find({code, date});
  return it != records_.end() ? &it->second : nullptr;
}

namespace {

// The record of `date` in the run's notes, else in the stock's run copy.
const RDataRecord_STK_DAY* QaRecordOfDate(const TSeekDateRecords& notes, TSeekStock& stock, int32_t date) {
  // The notes come first because they were taken from the stock itself during Prepare; the run
  // copy is the fallback. The pointer belongs to one of the two and must not outlive it.
  if (const RDataRecord_STK_DAY* r = notes.Find(stock.Code(), date)) return r;
  const TDayList& days = stock.Days();
  int32_t index = -1;
  return FindDayByDate(days, date, index) ? days[static_cast<size_t>(index)].get() : nullptr;
}

// Notes the records of the dates for every stock of the iterator.
void QaNoteDates(TStockIterator* it, TSeekDateRecords& notes, const std::vector<int32_t>& dates) {
  // Clearing first keeps records of an earlier run, perhaps for other dates, from being found in
  // this one.
  notes.Clear();
  if (it == nullptr) return;
  // Walks the whole iterator and leaves it at its end, so whoever uses it next has to start again
  // with First.
  for (it->First(); !it->IsDone(); it->Next()) {
    if (const TStock* s = it->Current()) notes.Note(*s, dates);
  }
}

}  // namespace

// ---- the trend engine -------------------------------------------------------------------------

TQaZxTrendCalc_Stock::TQaZxTrendCalc_Stock() {
  // Starts with all stocks; a dialog with plate choices can narrow this afterwards through
  // ConfigureSeek.
  SetAllStocks(true);
  SetDayLoader(&LoadAllSeekDays);
}

// A run on the newest data needs no notes, since RecordOf then takes the last day of each stock's
// own list.
void TQaZxTrendCalc_Stock::Prepare() {
  if (Newest()) return;
  {
    // The lock covers the loading of the files and is released at the end of this block, before
    // the stocks are walked.
    std::lock_guard lock(GlobalDataLock());
    GetStockManager().LoadDateHistoryFiles(Date());
  }
  QaNoteDates(Iterator(), date_records_, {Date()});
}

// Null means the stock has no day at all, or none on the history date; Test then counts it as no
// hit.
const RDataRecord_STK_DAY* TQaZxTrendCalc_Stock::RecordOf(TSeekStock& stock) {
  if (Newest()) {
    const TDayList& days = stock.Days();
    return days.empty() ? nullptr : days.back().get();
  }
  return QaRecordOfDate(date_records_, stock, Date());
}

// Line kind 0 looks at zx, 1 at dx, and any other value accepts the stock when either of them
// matches.
bool TQaZxTrendCalc_Stock::TestRecord(const RDataRecord_STK_DAY& record) {
  switch (line_kind_) {
    case 0: return TestCode(record.zx[4]);
    case 1: return TestCode(record.dx[4]);
    default: return TestCode(record.zx[4]) || TestCode(record.dx[4]);
  }
}

bool TQaZxTrendCalc_Stock::Test(TSeekStock& stock) {
  const RDataRecord_STK_DAY* record = RecordOf(stock);
  return record != nullptr && TestRecord(*record);
}

// The base class matches no code; the derived classes supply the real comparison.
bool TQaZxTrendCalc_Stock::TestCode(int32_t /*code*/) { return false; }

// Whole-code comparison for mode 1. In another mode it rejects, which leaves the decision to the
// state class.
bool TQaZxTrendCalc_Code::TestCode(int32_t code) { return mode_ == 1 && code == trend_code_; }

// In mode 1 the whole code is compared, otherwise field by field. With main 0, wave 20, current 1,
// comparison 1 and duration 3, the code 1230905 splits into 1, 23, 9 and 5 and passes: 1 and 9 are
// the wanted digits, 23 is at least 20 and 5 at least 3.
bool TQaZxTrendCalc_State::TestCode(int32_t code) {
  if (Mode() == 1) return TQaZxTrendCalc_Code::TestCode(code);
  const TTrendParts p = SplitTrendCode(code);
  if (p.main != TrendDigit(main_)) return false;
  // Setting 0 accepts any wave and 20 is open upwards, so wave 23 passes under 20 but not under
  // 19.
  if (!(wave_ == 0 || (wave_ == 20 && p.wave >= 20) || wave_ == p.wave)) return false;
  if (p.current != TrendDigit(current_)) return false;
  // A comparison other than 1 or 2 is treated as equal.
  switch (comparison_) {
    case 1: return p.duration >= duration_;
    case 2: return p.duration <= duration_;
    default: return p.duration == duration_;
  }
}

// Sets just the fields of the chosen mode and leaves those of the other mode at what the engine
// had. Text that is no number becomes 1 for the duration and 0 for the code.
void ApplyTrendInputs(const TTrendInputs& in, TQaZxTrendCalc& engine) {
  engine.SetMode(in.mode);
  if (in.mode == 0) {
    engine.SetMainTrend(in.main);
    engine.SetWave(in.wave);
    engine.SetCurrentTrend(in.current);
    engine.SetComparison(in.comparison);
    engine.SetDuration(conv::StrToIntDef(in.days, 1));
  } else {
    engine.SetTrendCode(conv::StrToIntDef(in.code, 0));
  }
}

// ---- the region engine ----------------------------------------------------------------------------

TQaRegionLevelCalc_Stock::TQaRegionLevelCalc_Stock() {
  SetAllStocks(true);
  SetDayLoader(&LoadAllSeekDays);
}

// Resolves the newest setting to a real date, so that the rest of the region search can look up
// its records by date in both cases.
int32_t TQaRegionLevelCalc_Stock::SearchDate() const { return Newest() ? HostNewestDataDate() : Date(); }

// Called by Prepare to learn which dates to note; a derived class adds the further dates its
// TestAt needs.
std::vector<int32_t> TQaRegionLevelCalc_Stock::NotedDates() { return {SearchDate()}; }

// Unlike the trend engine this also loads and notes for the newest data, because Test finds its
// record by date there too.
void TQaRegionLevelCalc_Stock::Prepare() {
  {
    std::lock_guard lock(GlobalDataLock());
    GetStockManager().LoadDateHistoryFiles(SearchDate());
  }
  QaNoteDates(Iterator(), date_records_, NotedDates());
}

bool TQaRegionLevelCalc_Stock::Test(TSeekStock& stock) {
  const RDataRecord_STK_DAY* record = QaRecordOfDate(date_records_, stock, SearchDate());
  if (record == nullptr) return false;
  // The pointer may lead into the notes or into the stock's run copy; TestAt gets a copy that
  // depends on neither.
  const RDataRecord_STK_DAY copy = *record;
  return TestAt(stock, copy);
}

bool TQaRegionLevelCalc_Stock::TestAt(TSeekStock&, const RDataRecord_STK_DAY&) { return true; }

// The previous date has to be known before the base Prepare runs, since that calls NotedDates,
// which reads prev_date_.
void TQaRegionLevelCalc_First::Prepare() {
  // Reset first, so a date from an earlier run does not linger when the first-time condition is
  // off or no earlier date exists.
  prev_date_ = 0;
  if (FirstTime()) {
    prev_date_ = GetStockManager().PrevHistoryDate(SearchDate());
    if (prev_date_ > 0) {
      std::lock_guard lock(GlobalDataLock());
      GetStockManager().LoadDateHistoryFiles(prev_date_);
    }
  }
  TQaRegionLevelCalc_Stock::Prepare();
}

std::vector<int32_t> TQaRegionLevelCalc_First::NotedDates() {
  std::vector<int32_t> dates = TQaRegionLevelCalc_Stock::NotedDates();
  // Without an earlier date just the search date is noted, and TestAt falls back to the stock's
  // own history.
  if (prev_date_ > 0) dates.push_back(prev_date_);
  return dates;
}

// With the first-time condition on, a hit is a stock whose record is in the high state on the
// search date and was not in it one record earlier. With it off, each record passes.
bool TQaRegionLevelCalc_First::TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) {
  if (!FirstTime()) return true;
  const auto high = [](const RDataRecord_STK_DAY& r) { return LevelKind(r.level[1]) == kLevelHighSafeUp; };
  if (prev_date_ > 0) {
    // Find is asked directly, not QaRecordOfDate, because a stock lacking this date is to be
    // compared with its own preceding record instead.
    if (const RDataRecord_STK_DAY* before = DateRecords().Find(stock.Code(), prev_date_)) {
      return high(record) && !high(*before);
    }
  }
  // No record of the previous history date: the record before the search
  // date's in the stock's whole history.
  const TDayList& days = stock.Days();
  int32_t d = -1;
  // Index 0 has nothing before it, so a first appearance cannot be shown and the stock is no hit.
  // At index 7 the comparison is with days[6].
  if (!FindDayByDate(days, SearchDate(), d) || d < 1) return false;
  return high(record) && !high(*days[static_cast<size_t>(d - 1)]);
}

// Switching the preset on overwrites direction, minimum level, star and the safe setting;
// switching it off just clears the flag, so the caller has to set its own values after this call,
// as MakeSeek does.
void TQaRegionLevelCalc_Level::SetPreset(bool on) {
  preset_ = on ? 1 : 0;
  if (!on) return;
  SetDirection(0);
  min_level_ = 5;
  min_star_ = 1;
  safe_only_ = 0;
}

// Measures the level from level_base_. A minimum of 0 stands for the range 1 to 4; otherwise the
// range runs from the minimum to 10, so with minimum 5 the distances 5 and 10 pass while 4 and 11
// fail.
bool TQaRegionLevelCalc_Level::LevelPasses(const RDataRecord_STK_DAY& record) const {
  const int32_t d = record.level[1] - level_base_;
  if (min_level_ == 0) {
    if (d < 1 || d > 4) return false;
  } else if (d < min_level_ || d > 10) {
    return false;
  }
  // The preset takes any star and any safety.
  if (preset_ != 0) return true;
  if (record.level[2] < min_star_) return false;
  // With safe_only_ set, a negative level[0] rejects the record.
  return safe_only_ == 0 || record.level[0] >= 0;
}

// The level test goes first because it needs nothing but the record; the first-time test may have
// to search the stock's history.
bool TQaRegionLevelCalc_Level::TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) {
  return LevelPasses(record) && TQaRegionLevelCalc_First::TestAt(stock, record);
}

// The inner trend engine is never run itself: it holds the trend conditions and lends its
// TestRecord.
TAdvancedQaRegionLevelCalc::TAdvancedQaRegionLevelCalc() : trend_(std::make_unique<TQaZxTrendCalc>()) {}

// Passes the setting on to the inner engine and then applies it here, so both agree on the data
// they stand for; SetDate does the same.
TStockSeek_Data& TAdvancedQaRegionLevelCalc::SetNewest(bool newest) {
  trend_->SetNewest(newest);
  return TQaRegionLevelCalc::SetNewest(newest);
}

TStockSeek_Data& TAdvancedQaRegionLevelCalc::SetDate(int32_t ymd) {
  trend_->SetDate(ymd);
  return TQaRegionLevelCalc::SetDate(ymd);
}

// Both conditions are judged on the same record, so region and trend always refer to the same day.
bool TAdvancedQaRegionLevelCalc::TestAt(TSeekStock& stock, const RDataRecord_STK_DAY& record) {
  return TQaRegionLevelCalc::TestAt(stock, record) && trend_->TestRecord(record);
}

// ---- the trend window -----------------------------------------------------------------------------

TQaSelectFrm::TQaSelectFrm(TScreen* screen) : TForm(screen) {
  SetName("QaSelectFrm");
  SetCaption("澜岳趋势状态组合列表");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(440, 330);
  TGroupBox& conditions = Add<TGroupBox>();
  conditions.SetName("grpCondition");
  conditions.SetCaption("澜岳趋势状态组合列表条件");
  conditions.SetBounds(8, 8, 424, 86);
  trend_ = QaTrendControls(conditions, 10, 22);
  TGroupBox& choice = Add<TGroupBox>();
  choice.SetName("grpChoice");
  choice.SetCaption("澜岳趋势状态组合列表条件选择");
  choice.SetBounds(8, 100, 424, 46);
  by_conditions_ = &choice.Add<TRadioButton>();
  by_conditions_->SetName("rbCondition");
  by_conditions_->SetCaption("澜岳趋势条件组合");
  // The tags equal the mode numbers given to SetMode below: 0 for conditions, 1 for code.
  by_conditions_->SetTag(0);
  by_conditions_->SetBounds(10, 20, 150, 17);
  by_code_ = &choice.Add<TRadioButton>();
  by_code_->SetName("rbCode");
  by_code_->SetCaption("澜岳趋势代码");
  by_code_->SetTag(1);
  by_code_->SetBounds(200, 20, 150, 17);
  by_conditions_->SetOnClick([this](TControl&) { SetMode(0); });
  by_code_->SetOnClick([this](TControl&) { SetMode(1); });
  TGroupBox& code = Add<TGroupBox>();
  code.SetName("grpCode");
  code.SetCaption("澜岳趋势状态组合列表趋势代码");
  code.SetBounds(8, 152, 424, 50);
  (void)QaLabel(code, "lblCode", "澜岳趋势代码", 10, 23, 90);
  code_ = &code.Add<TEdit>();
  code_->SetName("edtCode");
  // Seven digits, so the default passes CheckInputs as it stands.
  code_->SetText("1010101");
  code_->SetBounds(104, 20, 100, 21);
  QaDigitsOnly(*code_);
  TGroupBox& date = Add<TGroupBox>();
  date.SetName("grpDate");
  date.SetCaption("查询日期");
  date.SetBounds(8, 208, 424, 50);
  newest_ = &date.Add<TRadioButton>();
  newest_->SetName("rbNewest");
  newest_->SetCaption("最新数据");
  newest_->SetBounds(10, 20, 80, 17);
  history_ = &date.Add<TRadioButton>();
  history_->SetName("rbHistory");
  history_->SetCaption("历史数据");
  history_->SetBounds(100, 20, 80, 17);
  picker_ = &date.Add<TDateTimePicker>();
  picker_->SetName("dtpDate");
  picker_->SetBounds(190, 18, 120, 21);
  // The whole part of the date value is the day and the fraction the time of day; the cast drops
  // the fraction, leaving today at midnight.
  picker_->SetDateTime(static_cast<double>(static_cast<int64_t>(Now())));
  newest_->SetOnClick([this](TControl&) {
    picker_->SetEnabled(false);
    picker_->SetColor(kColorBtnFace);
  });
  history_->SetOnClick([this](TControl&) {
    picker_->SetEnabled(true);
    picker_->SetColor(kColorWhite);
  });
  newest_->SetChecked(true);
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetDefault(true);
  ok.SetBounds(272, 294, 75, 25);
  ok.SetOnClick([this](TControl&) {
    if (CheckInputs()) SetModalResult(kMrOk);
  });
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  cancel.SetBounds(356, 294, 75, 25);
  // Brings back the choice CheckInputs saved last; a stored value other than 1 counts as 0.
  mode_ = GetSysConfig().IniFile().ReadInteger("Setting", "QaCondition", 0) == 1 ? 1 : 0;
}

// Tells the holder, so it does not keep a pointer to a form that no longer exists.
TQaSelectFrm::~TQaSelectFrm() { QaSelectHolder().Forget(this); }

void TQaSelectFrm::DoShow() {
  TForm::DoShow();
  (mode_ == 1 ? by_code_ : by_conditions_)->SetChecked(true);
  // Called explicitly so that enabled state, colors and focus fit the mode whether or not setting
  // the check mark raised a click.
  SetMode(mode_);
}

// Normalizes the mode to 0 or 1 and keeps exactly one of the two input groups enabled. The focus
// moves last, once its target is enabled.
void TQaSelectFrm::SetMode(int mode) {
  mode_ = mode == 1 ? 1 : 0;
  QaEnableTrend(trend_, mode_ == 0);
  code_->SetEnabled(mode_ == 1);
  code_->SetColor(mode_ == 1 ? kColorWhite : kColorSilver);
  if (mode_ == 0) {
    (void)SetActiveControl(trend_.main);
  } else {
    (void)SetActiveControl(code_);
  }
}

// Checks just the inputs of the active mode, so an empty field in the disabled group does not
// block OK. The mode is saved to the settings after the checks have passed, so a cancelled dialog
// leaves the stored choice alone.
bool TQaSelectFrm::CheckInputs() {
  if (mode_ == 0 && trend_.days->Text().empty()) {
    QaErrorBox("请输入持续天数!");
    return false;
  }
  // A trend code has seven digits including leading zeros, so the length of the text is tested and
  // not its value.
  if (mode_ == 1 && code_->Text().size() != 7) {
    QaErrorBox("请输入正确的7位澜岳趋势代码!");
    return false;
  }
  GetSysConfig().IniFile().WriteInteger("Setting", "QaCondition", mode_);
  return true;
}

bool TQaSelectFrm::IsNewest() const { return newest_->Checked(); }

int32_t TQaSelectFrm::GetDate() const { return IsNewest() ? HostNewestDataDate() : QaPickerDate(*picker_); }

// The line kind comes from the caller, as this dialog has no control for it: 0 for zx, 1 for dx,
// another value for either.
std::unique_ptr<TQaZxTrendCalc> TQaSelectFrm::MakeSeek(int line_kind) const {
  auto seek = std::make_unique<TQaZxTrendCalc>();
  seek->SetLineKind(static_cast<uint8_t>(line_kind));
  seek->SetNewest(IsNewest());
  seek->SetDate(GetDate());
  ApplyTrendInputs(QaReadTrend(trend_, static_cast<uint8_t>(mode_), *code_), *seek);
  return seek;
}

// A null list is refused; otherwise old contents are dropped before the run, so they never mix
// with new hits.
bool TQaSelectFrm::RunSearch(std::vector<TStock*>* list, int line_kind) {
  if (list == nullptr) return false;
  list->clear();
  std::unique_ptr<TQaZxTrendCalc> seek = MakeSeek(line_kind);
  // Passes this window's handle to the run; WndProc below answers the kWmSeekProgress messages.
  return seek->ExecuteFor(Handle(), list);
}

bool TQaSelectFrm::AskConditions() { return ShowModal() == kMrOk; }

bool TQaSelectFrm::Search(TSearchResultList& list, int line_kind) { return RunSearch(&list, line_kind); }

// For a progress message wparam is handed to the handler first and lparam as the position. The
// handler may change the position, and the changed value is the message result; without a handler
// it goes back as it came.
int64_t TQaSelectFrm::WndProc(Message& m) {
  if (m.msg == kWmSeekProgress) {
    int position = static_cast<int>(m.lparam);
    if (on_progress_) on_progress_(static_cast<int>(m.wparam), position);
    return position;
  }
  return TForm::WndProc(m);
}

// ---- the region window -----------------------------------------------------------------------------

TRegionLevelSeekFrm::TRegionLevelSeekFrm(TScreen* screen) : TForm(screen) {
  SetName("RegionLevelSeekFrm");
  SetCaption("域加级别搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(460, 250);
  TGroupBox& search = Add<TGroupBox>();
  search.SetName("grpSearch");
  search.SetCaption("搜索");
  search.SetBounds(8, 8, 444, 70);
  preset_ = &search.Add<TRadioButton>();
  preset_->SetName("rbPreset");
  preset_->SetCaption("5级域级别搜索(5级以上域级)");
  preset_->SetBounds(10, 20, 200, 17);
  custom_ = &search.Add<TRadioButton>();
  custom_->SetName("rbCustom");
  custom_->SetCaption("自定义搜索");
  custom_->SetBounds(220, 20, 100, 17);
  first_time_ = &search.Add<TCheckBox>();
  first_time_->SetName("chkFirst");
  first_time_->SetCaption("第一次到5级以上(域级从5级以下到5级以上)");
  first_time_->SetBounds(10, 44, 320, 17);
  first_time_->SetChecked(true);
  custom_group_ = &Add<TGroupBox>();
  custom_group_->SetName("grpCondition");
  custom_group_->SetCaption("域加级别搜索条件");
  custom_group_->SetBounds(8, 84, 444, 80);
  (void)QaLabel(*custom_group_, "lblLevel", "级    别：", 10, 23, 60);
  direction_ = &QaCombo(*custom_group_, "cbDirection", {"上升", "下降"}, 74, 20, 70);
  // Builds seven items: index 0 for levels 1 to 4, indexes 1 to 5 for level 5 to 9 and up, index 6
  // for level 10. MakeSeek relies on this when it adds 4 to the index.
  std::vector<std::string> levels = {"1-4级"};
  for (int l = 5; l <= 9; ++l) levels.push_back(std::to_string(l) + "级以上");
  levels.push_back("10级");
  level_ = &QaCombo(*custom_group_, "cbLevel", levels, 150, 20, 90);
  (void)QaLabel(*custom_group_, "lblStar", "星    度：", 10, 51, 60);
  std::vector<std::string> stars;
  // Star s sits at index s - 1, which MakeSeek undoes by adding 1.
  for (int s = 1; s <= 7; ++s) stars.push_back(std::to_string(s) + "星以上");
  stars.push_back("8星");
  star_ = &QaCombo(*custom_group_, "cbStar", stars, 74, 48, 90);
  (void)QaLabel(*custom_group_, "lblSafe", "安全区域：", 250, 51, 70);
  safe_ = &custom_group_->Add<TCheckBox>();
  safe_->SetName("chkSafe");
  safe_->SetCaption("");
  safe_->SetBounds(322, 50, 20, 17);
  safe_->SetChecked(true);
  TGroupBox& date = Add<TGroupBox>();
  date.SetName("grpDate");
  date.SetCaption("数据时间");
  date.SetBounds(8, 170, 444, 46);
  (void)QaLabel(date, "lblDate", "日期：", 10, 21, 40);
  picker_ = &date.Add<TDateTimePicker>();
  picker_->SetName("dtpDate");
  picker_->SetBounds(54, 18, 120, 21);
  newest_ = &date.Add<TRadioButton>();
  newest_->SetName("rbNewest");
  newest_->SetCaption("最新数据");
  newest_->SetBounds(190, 20, 80, 17);
  history_ = &date.Add<TRadioButton>();
  history_->SetName("rbHistory");
  history_->SetCaption("历史数据");
  history_->SetBounds(280, 20, 80, 17);
  newest_->SetOnClick([this](TControl&) { picker_->SetEnabled(false); });
  history_->SetOnClick([this](TControl&) { picker_->SetEnabled(true); });

  advanced_ = &Add<TPanel>();
  advanced_->SetName("pnlAdvanced");
  advanced_->SetCaption("");
  advanced_->SetBevelOuter(TBevelCut::kNone);
  // The panel lies below the 250 high client area and is hidden at the end of the constructor; its
  // height of 420 is what ToggleAdvanced adds to the form.
  advanced_->SetBounds(0, 250, 460, 420);
  lines_ = &advanced_->Add<TRadioGroup>();
  lines_->SetName("rgLines");
  lines_->SetCaption("选择信号");
  lines_->SetBounds(8, 0, 220, 46);
  lines_->SetColumns(3);
  // This order differs from the engine's line kinds, so MakeSeek translates the index instead of
  // passing it on.
  lines_->SetItems({"中短线", "中线", "短线"});
  lines_->SetItemIndex(0);
  mode_group_ = &advanced_->Add<TRadioGroup>();
  mode_group_->SetName("rgMode");
  mode_group_->SetCaption("条件选择");
  mode_group_->SetBounds(236, 0, 216, 46);
  mode_group_->SetColumns(2);
  mode_group_->SetItems({"澜岳趋势状态", "澜岳趋势代码"});
  mode_group_->SetItemIndex(0);
  for (int i = 0; i < 2; ++i) {
    mode_group_->Button(i)->SetOnClick([this](TControl&) { UpdateModeControls(); });
  }
  state_group_ = &advanced_->Add<TGroupBox>();
  state_group_->SetName("grpState");
  state_group_->SetCaption("澜岳趋势状态");
  state_group_->SetBounds(8, 50, 444, 86);
  trend_ = QaTrendControls(*state_group_, 10, 22);
  code_group_ = &advanced_->Add<TGroupBox>();
  code_group_->SetName("grpCode");
  code_group_->SetCaption("澜岳趋势代码");
  code_group_->SetBounds(8, 140, 444, 48);
  (void)QaLabel(*code_group_, "lblCode", "当前代码", 10, 21, 70);
  code_ = &code_group_->Add<TEdit>();
  code_->SetName("edtCode");
  code_->SetText("1010101");
  code_->SetBounds(84, 18, 100, 21);
  QaDigitsOnly(*code_);
  plate_ = &advanced_->Add<TfrmStockPlate>();
  plate_->SetBounds(8, 194, 444, 210);

  advanced_button_ = &Add<TButton>();
  advanced_button_->SetName("btnAdvanced");
  advanced_button_->SetCaption("高级 >>");
  advanced_button_->SetBounds(8, 222, 75, 25);
  advanced_button_->SetOnClick([this](TControl&) { ToggleAdvanced(); });
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetDefault(true);
  ok.SetBounds(292, 222, 75, 25);
  ok.SetOnClick([this](TControl&) {
    if (CheckInputs()) SetModalResult(kMrOk);
  });
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  cancel.SetBounds(376, 222, 75, 25);
  // The buttons stay at the foot of the form: they move with its height.
  for (TControl* c : std::initializer_list<TControl*>{advanced_button_, &ok, &cancel}) c->SetAnchors(kAkLeft | kAkBottom);

  preset_->SetOnClick([this](TControl&) { UpdatePresetControls(); });
  custom_->SetOnClick([this](TControl&) { UpdatePresetControls(); });
  preset_->SetChecked(true);
  picker_->SetDateTime(static_cast<double>(static_cast<int64_t>(Now())));
  newest_->SetChecked(true);
  picker_->SetEnabled(false);
  // Brings the condition group in line with the preset button explicitly, without relying on a
  // click from SetChecked.
  UpdatePresetControls();
  plate_->Init();
  advanced_->SetVisible(false);
}

TRegionLevelSeekFrm::~TRegionLevelSeekFrm() { RegionHolder().Forget(this); }

// Folds an advanced part left open from the last use, so the dialog appears in its small size; the
// values entered there are kept.
void TRegionLevelSeekFrm::DoShow() {
  if (AdvancedShown()) ToggleAdvanced();
  TForm::DoShow();
}

// The controls are switched one by one as well as their group, so that each shows its own disabled
// state.
void TRegionLevelSeekFrm::UpdatePresetControls() {
  const bool on = custom_->Checked();
  custom_group_->SetEnabled(on);
  for (TWinControl* c : std::initializer_list<TWinControl*>{direction_, level_, star_, safe_}) c->SetEnabled(on);
}

// Anything but item 1 counts as search by state, the same test CheckInputs uses, so the enabled
// fields are the ones checked.
void TRegionLevelSeekFrm::UpdateModeControls() {
  const bool by_state = mode_group_->ItemIndex() != 1;
  QaEnableTrend(trend_, by_state);
  code_->SetEnabled(!by_state);
  code_->SetColor(!by_state ? kColorWhite : kColorSilver);
}

bool TRegionLevelSeekFrm::AdvancedShown() const { return advanced_->Visible(); }

// Grows or shrinks the form by the panel's height, between 250 and 670 in client height. The
// change must be the same both ways, or the form would drift with each click.
void TRegionLevelSeekFrm::ToggleAdvanced() {
  const int h = advanced_->Height();
  if (AdvancedShown()) {
    advanced_->SetVisible(false);
    SetClientSize(ClientWidth(), ClientHeight() - h);
    advanced_button_->SetCaption("高级 >>");
    return;
  }
  // Takes the row the buttons leave: anchored to the bottom, they move from 222 to 642, and the
  // panel fills 220 to 640 above them.
  advanced_->SetTop(220);
  SetClientSize(ClientWidth(), ClientHeight() + h);
  advanced_->SetVisible(true);
  advanced_button_->SetCaption("高级 <<");
  // Sets the trend fields to the chosen mode on each opening, as the constructor does not do it.
  UpdateModeControls();
}

bool TRegionLevelSeekFrm::CheckInputs() {
  // With the panel folded MakeSeek does not read the trend fields, so there is nothing to check.
  if (!AdvancedShown()) return true;
  if (mode_group_->ItemIndex() != 1 && trend_.days->Text().empty()) {
    QaErrorBox("请输入持续天数!");
    return false;
  }
  if (mode_group_->ItemIndex() == 1 && code_->Text().size() != 7) {
    QaErrorBox("请输入正确的7位澜岳趋势代码!");
    return false;
  }
  return true;
}

bool TRegionLevelSeekFrm::IsNewest() const { return newest_->Checked(); }

// The visible state of the panel decides the engine: folded, the trend and plate choices have no
// effect even if they were filled in earlier.
std::unique_ptr<TQaRegionLevelCalc> TRegionLevelSeekFrm::MakeSeek() const {
  const bool advanced = AdvancedShown();
  std::unique_ptr<TQaRegionLevelCalc> seek;
  TAdvancedQaRegionLevelCalc* adv = nullptr;
  if (advanced) {
    auto a = std::make_unique<TAdvancedQaRegionLevelCalc>();
    // A second, non-owning pointer for the trend settings; it stays good after the move because
    // seek then owns the same object.
    adv = a.get();
    seek = std::move(a);
  } else {
    seek = std::make_unique<TQaRegionLevelCalc>();
  }
  seek->SetNewest(IsNewest());
  seek->SetDate(IsNewest() ? HostNewestDataDate() : QaPickerDate(*picker_));
  seek->SetFirstTime(first_time_->Checked());
  if (preset_->Checked()) {
    seek->SetPreset(true);
  } else {
    // Must come before the setters below, which supply the custom values the preset would
    // otherwise fix.
    seek->SetPreset(false);
    seek->SetDirection(direction_->ItemIndex() == 1 ? 1 : 0);
    const int level = std::max(level_->ItemIndex(), 0);
    // Index 0 stays 0, the mark for levels 1 to 4; index 1 becomes 5 and index 6 becomes 10.
    seek->SetMinLevel(static_cast<uint8_t>(level == 0 ? 0 : level + 4));
    seek->SetMinStar(std::max(star_->ItemIndex(), 0) + 1);
    seek->SetSafeOnly(safe_->Checked());
  }
  if (adv != nullptr) {
    const int line = lines_->ItemIndex();
    // Translates the item order to line kinds: item 0 (both lines) gives 2, item 1 gives 0 and
    // item 2 gives 1.
    adv->Trend().SetLineKind(line == 2 ? 1 : line == 1 ? 0 : 2);
    TTrendInputs in = QaReadTrend(trend_, mode_group_->ItemIndex() == 1 ? 1 : 0, *code_);
    ApplyTrendInputs(in, adv->Trend());
    plate_->ConfigureSeek(*seek);
  }
  return seek;
}

// Reads the controls at the moment of the call, so the dialog must still hold the choices
// confirmed with OK.
bool TRegionLevelSeekFrm::RunSearch(std::vector<TStock*>* list) {
  if (list == nullptr) return false;
  list->clear();
  std::unique_ptr<TQaRegionLevelCalc> seek = MakeSeek();
  return seek->Execute(list);
}

bool TRegionLevelSeekFrm::AskConditions() { return ShowModal() == kMrOk; }

bool TRegionLevelSeekFrm::Search(TSearchResultList& list) { return RunSearch(&list); }

// ---- accessors ----------------------------------------------------------------------------------------

TQaSelectFrm& GetQaSelectFrm() { return QaSelectHolder().Get(); }
TRegionLevelSeekFrm& GetRegionLevelSeekFrm() { return RegionHolder().Get(); }

void FreeTrendRegionFrms() {
  QaSelectHolder().Free();
  RegionHolder().Free();
}

void InstallTrendRegionSearches() {
  // Starts from the services already set and replaces two entries, so searches installed by others
  // stay in place.
  TSearchServices services = SearchServices();
  // The lambdas put off the making of the forms until a search is first asked for.
  services.QaSelectFrm = []() -> qa::TQaSelectFrm* { return &GetQaSelectFrm(); };
  services.RegionLevelSeekFrm = []() -> qa::TRegionLevelSeekFrm* { return &GetRegionLevelSeekFrm(); };
  SetSearchServices(std::move(services));
}

}  // namespace qa::search
