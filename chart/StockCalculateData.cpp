/*
 * Rebuilds a pane's bars from the chart's raw list and keeps the drawn selection and its
 * calculation in step with the settings. Control runs through SetData, which empties the owned
 * lists, converts or copies, adjusts, appends simulated bars, applies repairs and ends in
 * SelectDisplayed, which picks a list and runs Calculate. Settings that alter the bars go back
 * through SetData, while the adjust flag and the parameter blocks only need SelectDisplayed.
 * TDrawItem_MNSJ holds a reference to its pane: it reads period and raw bars from it and triggers
 * its rebuild, while SetData calls back into Append.
 */
#include "chart/StockCalculateData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/DayList.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "core/files/RecordFile.h"
#include "platform/Conventions.h"
#include "core/HookCensus.h"

namespace qa {

using conv::DayOfWeek;
using conv::IncDay;
using conv::IsValidDate;
using conv::Trunc;
using conv::YmdToDate;

namespace {

// The release store and acquire load form a pair, so whatever the registering thread wrote before
// the store is visible to the thread that then calls the function.
std::atomic<THistoryStatusFn> g_history_status{nullptr};

// Values of a repair mark: they choose whether the bar's close is replaced by its high or its low.
// ApplyRepairMarks skips other values.
constexpr uint8_t kRepairToHigh = 0;
constexpr uint8_t kRepairToLow = 1;

int32_t Count(const TDayList& bars) { return static_cast<int32_t>(bars.size()); }

bool IsWeekend(TDateTime d) {
  // Days are numbered from Sunday = 1 to Saturday = 7. Exchange holidays are not considered, so a
  // simulated bar can fall on one.
  const int dow = DayOfWeek(d);
  return dow == 1 || dow == 7;
}

// The `n`-th weekday after yyyymmdd `ymd`; 0 for an invalid date.
int32_t NextWeekday(int32_t ymd, int32_t n) {
  const std::optional<TDateTime> d0 = YmdToDate(ymd);
  if (!d0) return 0;
  TDateTime d = *d0;
  for (int32_t k = 0; k < n; ++k) {
    do {
      d = IncDay(d, 1);
    } while (IsWeekend(d));
  }
  return DateToYmd(d);
}

int32_t AddDays(int32_t ymd, int32_t days) {
  const std::optional<TDateTime> d = YmdToDate(ymd);
  return d ? DateToYmd(IncDay(*d, days)) : 0;
}

// One month later; a day beyond the new month's end becomes its last day.
int32_t NextMonth(int32_t ymd) {
  // The check comes first because the day is lowered below until it fits: without it an impossible
  // input date could come out as a valid one. 20240131 gives 20240229, and the next call on that
  // gives 20240329, so a shortened day is not restored.
  if (!YmdToDate(ymd)) return 0;
  int year = ymd / 10000;
  int month = ymd / 100 % 100 + 1;
  int day = ymd % 100;
  if (month > 12) {
    month = 1;
    ++year;
  }
  while (day > 28 && !IsValidDate(year, month, day)) --day;
  return IsValidDate(year, month, day) ? year * 10000 + month * 100 + day : 0;
}

// Moves a simulated minute bar to the next bar of the Shanghai/Shenzhen
// clock, or to the first bar of the next weekday after the close.
void NextMinuteBar(RDataRecord_STK_DAY& bar, int32_t minutes) {
  const TTradeTime& clock = TradeTimeShSz();
  int32_t date = bar.date;
  int t = bar.time;
  clock.ClampToBarTime(t);
  // A label below 1 means that the day has no further bar, or that minutes is not positive. In the
  // second case the label stays 0 after the date change too, and key_date becomes 0, which makes
  // AppendTo stop.
  int label = minutes > 0 ? clock.NextBarEndLabel(clock.MinuteIndex(t), minutes) : 0;
  if (label < 1) {
    date = NextWeekday(date, 1);
    label = minutes > 0 ? clock.BarEndLabelAt(0, minutes) : 0;
  }
  if (date <= 0 || label < 1) {
    bar.key_date = 0;
    return;
  }
  bar.date = date;
  bar.time = label;
  // The year is dropped: date 20240315 with label 93500 gives 3150000 + 935 = 3150935.
  bar.key_date = date % 10000 * 10000 + label / 100;  // mmddhhmm
}

}  // namespace

// ---- history status -------------------------------------------------------

void SetHistoryStatusProvider(THistoryStatusFn fn) {
  g_history_status.store(fn, std::memory_order_release);
}

int32_t CustomPeriodOffset(const TDayList& bars) {
  // Loaded once, so the null test and the call use the same pointer even if the provider is
  // replaced in between.
  const THistoryStatusFn fn = g_history_status.load(std::memory_order_acquire);
  if (bars.empty() || fn == nullptr) return 0;
  int32_t first = 0, last = 0, count = 0;
  if (!fn(bars.front()->code, first, last, count)) return 0;
  if (first <= 0 || last <= 0 || count <= 0) return 0;
  if (bars.front()->key_date < first || bars.back()->key_date < last) return 0;
  for (int32_t i = Count(bars) - 1; i >= 0; --i) {
    const int32_t key = bars[static_cast<size_t>(i)]->key_date;
    // Relies on key_date rising through the list: once a key is older than the wanted date, no
    // earlier bar can match.
    if (key < last) break;
    // Makes bar i count as the last of the whole history. With count 100 and the match at i = 39
    // the offset is 60, so bar 39 is grouped as number 99. Requiring i < count keeps the offset
    // from going negative.
    if (key == last) return i < count ? count - i - 1 : 0;
  }
  return 0;
}

// ---- TDrawItem_MNSJ -------------------------------------------------------

void TDrawItem_MNSJ::SetSpecs(const TDataList_MNSJ* specs) {
  specs_ = specs;
  pane_.SetData(pane_.RawBars());
}

void TDrawItem_MNSJ::Reset() {
  appended_ = 0;
  shown_ = 0;
}

bool TDrawItem_MNSJ::IsSimulated(int32_t index, bool& shown) const {
  shown = false;
  const TDayList* bars = pane_.DisplayedBars();
  if (bars == nullptr || appended_ <= 0) return false;
  const int32_t first = Count(*bars) - appended_;
  if (index < first || index >= Count(*bars)) return false;
  // With 100 bars, 5 of them appended and 3 shown, the simulated ones start at 95: index 97 is
  // shown, index 98 is simulated but not shown.
  shown = index - first < shown_;
  return true;
}

int32_t TDrawItem_MNSJ::LastRealIndex() const {
  const TDayList* bars = pane_.DisplayedBars();
  return bars == nullptr ? -1 : Count(*bars) - appended_ - 1;
}

void TDrawItem_MNSJ::Append(TDayList& adjusted, TDayList& period_bars) {
  Reset();
  if (specs_ == nullptr || specs_->Count() == 0) return;
  // Only this count is kept, yet it also serves the period bars. That holds because the number
  // added depends on the entries and the dates, not on prices, so both lists must end on the same
  // key_date, date and time.
  appended_ = AppendTo(adjusted);
  AppendTo(period_bars);
  const int64_t shown = specs_->SumToLastNonZero();
  // AppendTo can stop early at a date it cannot advance, so the sum over the entries may exceed
  // the bars that really exist.
  shown_ = static_cast<int32_t>(std::clamp<int64_t>(shown, 0, appended_));
}

int32_t TDrawItem_MNSJ::AppendTo(TDayList& bars) const {
  if (bars.empty()) return 0;
  const RDataRecord_STK_DAY& last = *bars.back();
  // Only identity and base section of the last bar carry over, flat at its close.
  RDataRecord_STK_DAY start{};
  start.code = last.code;
  start.key_date = last.key_date;
  start.date = last.date;
  start.time = last.time;
  start.base = last.base;
  start.base.prev_close = start.base.open = start.base.high = start.base.low = last.base.close;
  if (start.key_date <= 0) return 0;
  const RDataRecord_STK_DAY* prev = &start;

  const uint8_t period = pane_.Period();
  const int32_t custom_days = std::max(pane_.CustomDays(), 1);
  int32_t added = 0;
  for (int s = 0; s < specs_->Count(); ++s) {
    const RDataRecords_MNSJ& spec = *specs_->Items(s);
    const int32_t n = spec.value;
    if (n < 1) continue;
    // The floor keeps the base of the power at 0.01 or more, so the root stays defined and prices
    // do not change sign.
    const double change = std::max(spec.amount, -99.0);
    // The same ratio for each bar, compounding to the entry's total change. For 10 percent over 2
    // bars the factor is about 1.0488: a close of 1000 becomes 1048, then 1099, as each step is
    // truncated to an integer.
    const double factor = change == 0 ? 1.0 : std::pow(1 + change / 100, 1.0 / n);
    for (int32_t k = 0; k < n; ++k) {
      auto next = std::make_unique<RDataRecord_STK_DAY>(*prev);
      RBaseSection& b = next->base;
      const int32_t price = prev->base.close;
      b.prev_close = b.open = price;
      b.close = factor == 1.0 ? price : static_cast<int32_t>(Trunc(factor * price));
      if (factor > 1) {
        b.high = b.close;
        b.low = b.open;
      } else {
        b.high = b.open;
        b.low = b.close;
      }
      // The copy carries the last real bar's base section along, so its turnover has to be
      // cleared.
      b.volume = 0;
      b.amount = 0;
      switch (period) {
        case kPeriodDay: next->key_date = NextWeekday(next->key_date, 1); break;
        case kPeriodWeek: next->key_date = AddDays(next->key_date, 7); break;
        case kPeriodMonth: next->key_date = NextMonth(next->key_date); break;
        case kPeriodCustom: next->key_date = NextWeekday(next->key_date, custom_days); break;
        default:
          if (IsMinutePeriod(period)) {
            NextMinuteBar(*next, PeriodMinutes(period));
          } else {
            next->key_date = 0;  // quarter and year bars are not simulated
          }
          break;
      }
      // A date that cannot be advanced ends the whole run, not just this entry, since later bars
      // would have to continue from it.
      if (next->key_date <= 0) return added;
      // Points at the record itself, not at its slot in the list, so it stays valid when the list
      // grows.
      prev = next.get();
      bars.push_back(std::move(next));
      ++added;
    }
  }
  return added;
}

// ---- TStockCalculate_Data -------------------------------------------------

TStockCalculate_Data::TStockCalculate_Data()
    : indicator_params_(GlobalIndicatorParams()),
      signal_params_(GlobalSignalParams()),
      simulated_bars_(*this) {}

TStockCalculate_Data::~TStockCalculate_Data() = default;

void TStockCalculate_Data::SetStockCode(std::string_view code) { stock_code_ = code; }

void TStockCalculate_Data::PrepareOutput(bool) {}
void TStockCalculate_Data::Calculate() {}
void TStockCalculate_Data::ParamsChanged() {}

// The list objects survive, so a displayed_ pointing at one of them sees an empty list. The taken
// flags must fall together with the lists, or DisplayedColumns would go on returning columns of
// the old bars.
void TStockCalculate_Data::FreeLists() {
  period_bars_.clear();
  adjusted_bars_.clear();
  period_columns_taken_ = adjusted_columns_taken_ = false;
  simulated_bars_.Reset();
}

void TStockCalculate_Data::SetData(const TDayList* list) {
  FreeLists();
  PrepareOutput(true);
  displayed_ = nullptr;
  has_data_ = false;
  raw_bars_ = list;
  if (list == nullptr || list->empty()) return;

  const bool proportional = adjust_method_ == 1;
  const bool forward = adjust_direction_ == 1;
  if (period_ == kPeriodDay || IsMinutePeriod(period_)) {
    CopyDayRecords(*list, period_bars_, -1);
    AdjustExRights(*list, adjusted_bars_, proportional, forward);
  } else {
    ConvertPeriod(*list, period_bars_);
    TDayList adjusted_days;
    // Adjustment runs on the day bars before merging: an ex-rights date can fall inside a week or
    // month, and a merged bar would already mix prices from both sides of it.
    AdjustExRights(*list, adjusted_days, proportional, forward);
    ConvertPeriod(adjusted_days, adjusted_bars_);
  }
  simulated_bars_.Append(adjusted_bars_, period_bars_);
  // Runs after Append so that the simulated bars are counted. displayed_ is still null here, so an
  // override has to size its output from PeriodBars rather than DisplayedBars.
  PrepareOutput(false);
  ApplyRepairMarks();
  has_data_ = true;
  SelectDisplayed();
}

void TStockCalculate_Data::ConvertPeriod(const TDayList& bars, TDayList& target) const {
  // With one day per group an offset would not move any boundary, so the history status is only
  // consulted above 1.
  if (period_ == kPeriodCustom && custom_days_ > 1) {
    MergeDaysToPeriod(bars, target, kPeriodCustom, CustomPeriodOffset(bars), false, custom_days_);
  } else {
    MergeDaysToPeriodFromStart(bars, target, period_, custom_days_);
  }
}

void TStockCalculate_Data::ApplyRepairMarks() {
  if (repair_marks_ == nullptr || adjusted_bars_.empty() || period_bars_.empty()) return;
  // Marks index the converted bars, simulated ones included, and each is written to both lists, so
  // the shorter one sets the limit. No columns can have been taken yet, because displayed_ stays
  // null until SelectDisplayed.
  const int32_t count = std::min(Count(adjusted_bars_), Count(period_bars_));
  for (int m = 0; m < repair_marks_->Count(); ++m) {
    const RDataRecords_GJXF& mark = *repair_marks_->Items(m);
    if (mark.key < 0 || mark.key >= count) continue;
    if (mark.value != kRepairToHigh && mark.value != kRepairToLow) continue;
    for (TDayList* list : {&adjusted_bars_, &period_bars_}) {
      RBaseSection& b = (*list)[static_cast<size_t>(mark.key)]->base;
      b.close = mark.value == kRepairToHigh ? b.high : b.low;
    }
  }
}

void TStockCalculate_Data::Attach(const TPaneDataSource& chart) {
  SetStockCode(chart.StockCode);
  if (chart.IndicatorParams != nullptr) indicator_params_ = *chart.IndicatorParams;
  if (chart.SignalParams != nullptr) signal_params_ = *chart.SignalParams;
  custom_days_ = std::max(chart.CustomDays, 1);
  period_ = chart.Period;
  adjust_ = chart.Adjust;
  repair_marks_ = chart.RepairMarks;
  // SetSpecs already rebuilds from the raw bars held so far, and SetData then rebuilds from the
  // chart's bars. The settings above are stored first so that both builds use them, and overrides
  // of SetData see two calls.
  simulated_bars_.SetSpecs(chart.SimulationSpecs);
  SetData(chart.Bars);
}

void TStockCalculate_Data::SetPeriod(uint8_t period) {
  if (period == period_) return;
  const uint8_t old = period_;
  period_ = period;
  // A chart of a minute period holds minute bars, which no day-based period
  // can use: the pane waits for the view's day bars.
  if (IsMinutePeriod(old) && IsDayBasedPeriod(period)) {
    // Also clears raw_bars_, so further setting changes leave the pane empty until bars are handed
    // over again.
    SetData(nullptr);
  } else {
    SetData(raw_bars_);
  }
}

void TStockCalculate_Data::SetCustomDays(int32_t n) {
  n = std::max(n, 1);
  if (period_ == kPeriodCustom && custom_days_ == n) return;
  const uint8_t old = period_;
  period_ = kPeriodCustom;
  custom_days_ = n;
  SetData(IsMinutePeriod(old) ? nullptr : raw_bars_);
}

void TStockCalculate_Data::SetAdjust(bool adjust) {
  if (adjust == adjust_) return;
  adjust_ = adjust;
  SelectDisplayed();
}

void TStockCalculate_Data::SetIndicatorParams(const RDataRecord_ZBCS& block) {
  indicator_params_ = block;
  // Comes before SelectDisplayed so that anything an override derives from the block is ready when
  // Calculate runs.
  ParamsChanged();
  SelectDisplayed();
}

void TStockCalculate_Data::SetSignalParams(const RDataRecord_XHCS& block) {
  signal_params_ = block;
  SelectDisplayed();
}

void TStockCalculate_Data::SetRepairMarks(const TDataList_GJXF* marks) {
  repair_marks_ = marks;
  SetData(raw_bars_);
}

void TStockCalculate_Data::SelectDisplayed() {
  displayed_ = has_data_ ? (adjust_ ? &adjusted_bars_ : &period_bars_) : nullptr;
  calc_state_text_ = RCalcStateText{};
  if (displayed_ != nullptr) Calculate();
}

const TBarColumns& TStockCalculate_Data::DisplayedColumns() const {
  static const TBarColumns kNone;
  if (displayed_ == nullptr) return kNone;
  const bool adjusted = displayed_ == &adjusted_bars_;
  TBarColumns& columns = adjusted ? adjusted_columns_ : period_columns_;
  bool& taken = adjusted ? adjusted_columns_taken_ : period_columns_taken_;
  // Later changes to a bar list do not reach columns already taken; only a rebuild through
  // FreeLists makes them be read again.
  if (!taken) {
    TakeBarColumns(*displayed_, columns);
    taken = true;
  }
  return columns;
}

int32_t TStockCalculate_Data::DisplayedCount() const {
  return displayed_ == nullptr ? 0 : Count(*displayed_);
}

int32_t TStockCalculate_Data::BarIndexAtX(int32_t x, const TBarColumnLayout& layout) const {
  if (displayed_ == nullptr) return -1;
  const int32_t count = Count(*displayed_);
  if (x == -1) return count - 1;
  if (x < layout.LeftMargin || layout.BarPitch == 0) return -1;
  // Truncation goes toward zero. With PlotLeft 50, pitch 8 and FirstIndex 10, x = 75 gives 10 + 3
  // = 13, and x = 45, if not left of the margin, still gives 10.
  const int64_t i = layout.FirstIndex + Trunc((x - layout.PlotLeft) / layout.BarPitch);
  return i >= 0 && i < count ? static_cast<int32_t>(i) : -1;
}

std::string TStockCalculate_Data::PeriodCaption() const {
  if (period_ == kPeriodCustom) return PeriodDayName(period_, custom_days_);
  return std::string(PeriodLineName(period_));
}

std::string TStockCalculate_Data::AdjustCaption() const {
  if (!adjust_) return {};
  return adjust_direction_ == 1 ? " 前复权" : " 后复权";
}

std::string TStockCalculate_Data::TitleName() const {
  std::string name;
  std::string display_code;
  if (!GetCodeTextAndName(stock_code_, name, display_code, true)) return {};
  return name.empty() ? display_code : name;
}

std::string TStockCalculate_Data::FullTitle(std::string_view text) const {
  const std::string name = TitleName();
  if (name.empty()) return std::string(text);
  std::string title = name;
  // AdjustCaption brings its own leading space, so an unadjusted title has no gap before the
  // closing bracket.
  title.append("(").append(PeriodCaption()).append(AdjustCaption()).append(")").append(text);
  return title;
}

std::string TStockCalculate_Data::NameTitle(std::string_view text) const {
  const std::string name = TitleName();
  if (name.empty()) return std::string(text);
  std::string title = name;
  title.append(" ").append(text).append(" ");
  return title;
}

std::string_view TStockCalculate_Data::PriceFormat() const {
  return PriceFormatOfCodeText(stock_code_);
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The constant exists so that the registration runs during static initialization. The lambda reads
// the slot when called, so it reports the state at that moment.
[[maybe_unused]] const bool kHookSlotsOfStockCalculateData = RegisterHookSlots({
    {"HistoryStatusProvider", THookOwner::kStartUp, +[] { return (g_history_status.load()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
