/*
 * Finds stocks that rose twice in a row by less than a limit, ranks stocks by their rise, and
 * provides a dialog for each search. In both dialogs MakeSeek turns the controls into an engine
 * and RunSearch passes it to ExecuteMarked. The first engine decides in Test; the ranking engine
 * rejects each stock there and collects its rise on the side, so its result has to be fetched with
 * RankedStocks after the run. SeekDateIndex and EditNumber also serve the WR search.
 */
#include "search/SearchZF.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "chart/StockFunction.h"
#include "core/DayList.h"
#include "core/Log.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchFrames.h"
#include "chart/SearchHost.h"

namespace qa::search {
namespace {

std::string Trimmed(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  // A non-blank character is known to exist here, so the second search can't fail. For "  3 " both
  // searches give 2, and the length is 1.
  return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

TButton& AddButton(TWinControl& parent, const char* name, const char* caption, TModalResult result, int x, int y) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetModalResult(result);
  b.SetBounds(x, y, 75, 25);
  return b;
}

TLabel& AddLabel(TWinControl& parent, const char* name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}

}  // namespace

int32_t SeekDateIndex(const TDayList& bars, bool newest, int32_t date) {
  if (bars.empty()) return -1;
  if (newest) return static_cast<int32_t>(bars.size()) - 1;
  int32_t index = -1;
  // index counts only when a match is reported, so a miss gives -1 whatever the call left in it.
  return FindDayByDate(bars, date, index) ? index : -1;
}

int32_t SeekDateIndex(const TPeriodCloses& bars, bool newest, int32_t date) {
  if (bars.size() == 0) return -1;
  if (newest) return static_cast<int32_t>(bars.size()) - 1;
  // The binary search needs key_date in ascending order. It stops at the first key not below the
  // date, so the equality check is what rejects a date between bars: with keys 5 and 12, date 10
  // stops at 12 and gives -1.
  const auto it = std::lower_bound(bars.key_date.begin(), bars.key_date.end(), date);
  return it != bars.key_date.end() && *it == date ? static_cast<int32_t>(it - bars.key_date.begin()) : -1;
}

namespace {

// The n-bar average of the closes at bar k, as CalculateCloseMA gives it:
// over the bars so far while fewer than n, truncated.
int32_t CloseAverageAt(const std::vector<int32_t>& close, int32_t n, int32_t k) {
  // With n = 60, k = 99 starts at bar 40 and averages 60 closes; k = 9 starts at bar 0 and
  // averages 10. The divisor below is the real count, so it is at least 1 for n >= 1.
  const int32_t from = std::max(0, k - n + 1);
  // 64 bits, because a sum of many 32-bit closes can exceed 32 bits.
  int64_t sum = 0;
  for (int32_t j = from; j <= k; ++j) sum += close[static_cast<size_t>(j)];
  return static_cast<int32_t>(sum / static_cast<int64_t>(k - from + 1));
}

}  // namespace

// Returns nullopt instead of 0 for bad text, so each caller picks its own fallback. The whole
// trimmed text has to be the number: "3%" and "3,5" are refused, "1e2" is 100.
std::optional<double> EditNumber(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  double v = 0;
  const char* first = t.data();
  // std::from_chars doesn't accept a leading plus sign.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, t.data() + t.size(), v);
  // std::from_chars also reads "inf" and "nan", hence the finite check.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// ---- continuous rise ------------------------------------------------------------------------

bool TStockSeekItem_ZF::Passes(const TDayList& bars) const {
  // Reduces the bars to their closes so that both overloads apply the same rule.
  TPeriodCloses closes;
  TakePeriodCloses(bars, closes);
  return Passes(closes);
}

bool TStockSeekItem_ZF::Passes(const TPeriodCloses& bars) const {
  // Newest flag and date are read from the owner at test time, so they may be set before or after
  // the condition is added.
  const int32_t i = SeekDateIndex(bars, owner_->Newest(), owner_->Date());
  if (i < 2) return false;
  // Widened to 64 bits so that the differences below can't overflow.
  auto close = [&](int32_t k) { return static_cast<int64_t>(bars.close[static_cast<size_t>(k)]); };
  if (!(close(i - 2) < close(i - 1) && close(i - 1) < close(i))) return false;
  for (int32_t k : {i, i - 1}) {
    // The division needs a positive base; a zero or negative earlier close rejects the stock.
    if (close(k - 1) <= 0) return false;
    const double rise = static_cast<double>(close(k) - close(k - 1)) / static_cast<double>(close(k - 1));
    // A rise equal to the limit fails. With limit 0.03, closes 10000, 10200, 10500 pass (0.02 and
    // about 0.0294), while a step from 10000 to 10300 doesn't. A limit of 0 passes nothing, as the
    // rises here are positive.
    if (!(rise < limit_)) return false;
  }
  return true;
}

// Takes 3 for three percent and stores 0.03. The item keeps a plain pointer to this engine, so the
// engine must stay at its address while it has conditions.
void TStockSeek_ZF::AddCondition(uint8_t period, double percent) {
  conditions_.push_back(std::make_unique<TStockSeekItem_ZF>(this, period, percent / 100.0));
}

bool TStockSeek_ZF::TrendPasses(const TDayList& day_bars) const {
  TPeriodCloses closes;
  TakePeriodCloses(day_bars, closes);
  return TrendPasses(closes);
}

bool TStockSeek_ZF::TrendPasses(const TPeriodCloses& day_bars) const {
  const int32_t i = SeekDateIndex(day_bars, Newest(), Date());
  if (i < 1) return false;
  for (int32_t k : {i, i - 1}) {
    const int32_t close = day_bars.close[static_cast<size_t>(k)];
    // The average includes the bar itself. For bar 0 it equals that bar's own close, so the strict
    // test fails there, and i = 1 can't pass although it gets beyond the check above.
    if (close < 0 || close <= CloseAverageAt(day_bars.close, kTrendDays, k)) return false;
  }
  return true;
}

bool TStockSeek_ZF::Test(TSeekStock& stock) {
  const TDayList& days = stock.Days();
  // Without conditions the stock is refused, not accepted on the trend alone.
  if (days.empty() || conditions_.empty()) return false;
  // Only the closes of the period bars count: they are worked out from the
  // history without copying it bar by bar.
  MakePeriodCloses(days, kPeriodDay, day_closes_);
  // The trend is judged on day bars even when the conditions are weekly or monthly, and one
  // failure saves the other conversions.
  if (!TrendPasses(day_closes_)) return false;
  for (const auto& c : conditions_) {
    if (c->Period() == kPeriodDay) {
      if (!c->Passes(day_closes_)) return false;
    } else {
      // Overwritten for each week or month condition. This buffer and day_closes_ belong to the
      // engine, so calls of Test on one engine must not overlap.
      MakePeriodCloses(days, c->Period(), period_closes_);
      if (!c->Passes(period_closes_)) return false;
    }
  }
  return true;
}

// ---- rise ranking ---------------------------------------------------------------------------

bool TStockSeek_ZFPH::Test(TSeekStock& stock) {
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  TDayList converted;
  // Points at the stock's own list or at converted, which is declared outside the branches so that
  // it outlives the pointer's use.
  const TDayList* bars = &days;  // day bars as stored, without adjustment
  if (period_ == kPeriodWeek || period_ == kPeriodMonth) {
    converted = MakePeriodBars(days, period_, 1, false, 0);
    bars = &converted;
  } else if (period_ == 3 && custom_days_ >= 2) {
    // A custom span of two or more bars compares prices from different days, so it uses the
    // converted bars; a count of 1 or less stays on the stored ones.
    converted = MakePeriodBars(days, kPeriodDay, 1, false, 0);
    bars = &converted;
  }
  const int32_t i = SeekDateIndex(*bars, Newest(), Date());
  if (i < 0) return false;
  const int32_t close = (*bars)[static_cast<size_t>(i)]->base.close;
  // The rise runs from the close before the span to the close of bar i. With i = 9 and 3 days,
  // base is 7, so bars 7 to 9 count. A span longer than the history starts at bar 0: i = 1 with 5
  // days gives -3, raised to 0. Other periods use bar i alone.
  const int32_t base = period_ == 3 && custom_days_ > 0 ? std::max(0, i - custom_days_ + 1) : i;
  const int32_t x = (*bars)[static_cast<size_t>(base)]->base.prev_close;
  if (x > 0) {
    RDataRecords_GPPX r{};
    r.code = stock.Code();
    // Kept as a fraction, not a percentage: 10500 over 10000 gives 0.05.
    r.value = static_cast<float>(static_cast<double>(close - x) / static_cast<double>(x));
    // Entries add up over the run and Test never clears them, so each run needs its own engine, as
    // MakeSeek supplies.
    ranking_.Add(r);
  }
  return false;
}

std::vector<TStock*> TStockSeek_ZFPH::RankedStocks() {
  // Sorts the ranking in place, so call this once Test has finished adding to it. Codes the
  // manager doesn't find are left out, and the rest keep their order.
  ranking_.Sort();
  std::vector<TStock*> out;
  const TStockManager& m = GetStockManager();
  for (int i = 0; i < ranking_.Count(); ++i) {
    if (TStock* s = m.FindStockByIntCode(ranking_.Items(i)->code)) out.push_back(s);
  }
  return out;
}

// ---- TSearchFrm_ZF --------------------------------------------------------------------------

namespace {
// The array index is also the period code: 0 day, 1 week, 2 month.
constexpr const char* kRiseCaptions[3] = {"连续2日上升", "连续2周上升", "连续2月上升"};
constexpr const char* kRiseDefaults[3] = {"3", "5", "10"};
constexpr const char* kRiseNotes[3] = {"，每日升幅 <       % 的搜索", "，每周升幅 <       % 的搜索",
                                       "，每月升幅 <       % 的搜索"};
}  // namespace

TSearchFrm_ZF::TSearchFrm_ZF(TScreen* screen) : TForm(screen) {
  SetName("SearchFrm_ZF");
  SetCaption("股价连续上涨云搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(360, 400);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpCondition");
  group.SetCaption("搜索条件");
  group.SetBounds(12, 8, 336, 100);
  for (int p = 0; p < 3; ++p) {
    const int y = 22 + p * 24;
    TCheckBox& c = group.Add<TCheckBox>();
    c.SetName("chkRise" + std::to_string(p + 1));
    c.SetCaption(kRiseCaptions[p]);
    c.SetBounds(10, y, 100, 17);
    rise_[p] = &c;
    TEdit& e = group.Add<TEdit>();
    e.SetName("edtLimit" + std::to_string(p + 1));
    e.SetText(kRiseDefaults[p]);
    e.SetBounds(112, y - 2, 40, 21);
    limit_[p] = &e;
    (void)AddLabel(group, ("lblRise" + std::to_string(p + 1)).c_str(), kRiseNotes[p], 156, y, 176);
  }
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(12, 114, 336, 185);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(12, 302, 336, 60);
  TButton& ok = AddButton(*this, "btnOK", "确定", kMrOk, 190, 368);
  ok.SetDefault(true);
  TButton& cancel = AddButton(*this, "btnCancel", "取消", kMrCancel, 272, 368);
  cancel.SetCancel(true);
  plate_->Init();
}

void TSearchFrm_ZF::DoShow() {
  date_->Reset(false);
  TForm::DoShow();
}

std::unique_ptr<TStockSeek_ZF> TSearchFrm_ZF::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_ZF>();
  seek->SetNewest(date_->IsNewest());
  seek->SetDate(date_->GetDate());
  plate_->ConfigureSeek(*seek);
  for (int p = 0; p < 3; ++p) {
    if (!rise_[p]->Checked()) continue;
    const auto limit = EditNumber(limit_[p]->Text());
    // The condition is still added, with limit 0, so the search finds nothing. Dropping it would
    // quietly widen the result to stocks meeting the other conditions.
    if (!limit) {
      WriteLog(std::string("股价连续上涨云搜索: ") + kRiseCaptions[p] + "的升幅 \"" + limit_[p]->Text() +
               "\" 不是数字，按 0 计算，没有股票能通过");
    }
    seek->AddCondition(static_cast<uint8_t>(p), limit.value_or(0.0));
  }
  if (seek->Conditions().empty()) return nullptr;
  return seek;
}

void TSearchFrm_ZF::RunSearch(std::vector<TStock*>& list) {
  std::unique_ptr<TStockSeek_ZF> seek = MakeSeek();
  if (seek == nullptr) {
    list.clear();
    return;
  }
  (void)ExecuteMarked(*seek, list, "股价连续上涨云搜索");
}

// ---- TFrmSearch_ZFPH ------------------------------------------------------------------------

TFrmSearch_ZFPH::TFrmSearch_ZFPH(TScreen* screen) : TForm(screen) {
  SetName("FrmSearch_ZFPH");
  SetCaption("股票涨跌排行");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(360, 440);
  TLabel& note = AddLabel(*this, "lblNotice",
                          "注意：\n设置条件后，点击“确定”按钮显示涨幅排行列表。请下载当日收盘数据后再查看当日排行，"
                          "否则排行结果可能会出现误差。",
                          12, 8, 336);
  // AddLabel makes labels one line high, so the wrapped notice gets larger bounds afterwards.
  note.SetWordWrap(true);
  note.SetBounds(12, 8, 336, 56);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpDate");
  group.SetCaption("搜索日期");
  group.SetBounds(12, 68, 336, 64);
  (void)AddLabel(group, "lblDate", "日期：", 10, 24, 40);
  picker_ = &group.Add<TDateTimePicker>();
  picker_->SetName("dtpDate");
  picker_->SetBounds(52, 20, 120, 21);
  note_ = &AddLabel(group, "lblDataNote", "", 10, 44, 300);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(12, 136, 336, 185);
  periods_ = &Add<TRadioGroup>();
  periods_->SetName("rgPeriod");
  periods_->SetCaption("周期");
  periods_->SetBounds(12, 326, 240, 76);
  periods_->SetColumns(2);
  // The item order gives the period codes 0 to 3 that MakeSeek passes on, and code 3 is the one
  // that uses the day count.
  periods_->SetItems({"日线", "周线", "月线", "自定义天数"});
  periods_->SetItemIndex(0);
  days_ = &Add<TEdit>();
  days_->SetName("edtDays");
  days_->SetText("2");
  days_->SetBounds(262, 370, 50, 21);
  TButton& ok = AddButton(*this, "btnOK", "确定", kMrOk, 190, 408);
  ok.SetDefault(true);
  TButton& cancel = AddButton(*this, "btnCancel", "取消", kMrCancel, 272, 408);
  cancel.SetCancel(true);
  plate_->Init();
}

void TFrmSearch_ZFPH::DoShow() {
  const int32_t newest = HostNewestDataDate();
  if (const auto date = conv::YmdToDate(newest)) {
    picker_->SetDateTime(*date);
    note_->SetCaption(LocalDataNote(newest));
  } else {
    // Without a valid data date, today is used; the casts cut off the time of day, so 45000.75
    // becomes 45000.
    picker_->SetDateTime(static_cast<double>(static_cast<int64_t>(Now())));
    note_->SetCaption("");
  }
  TForm::DoShow();
}

std::unique_ptr<TStockSeek_ZFPH> TFrmSearch_ZFPH::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_ZFPH>();
  seek->SetNewest(false);  // always the picked date
  seek->SetDate(conv::DateToYmd(picker_->DateTime()));
  const int index = periods_->ItemIndex();
  seek->SetPeriod(static_cast<uint8_t>(index >= 1 && index <= 3 ? index : 0));
  const auto days = EditNumber(days_->Text());
  // The bound keeps the cast within 32 bits. "2.5" or "abc" gives 1; "-3" is kept, and Test then
  // uses bar i alone.
  seek->SetCustomDays(days && *days == std::floor(*days) && std::fabs(*days) < 1e9 ? static_cast<int32_t>(*days) : 1);
  plate_->ConfigureSeek(*seek);
  return seek;
}

void TFrmSearch_ZFPH::RunSearch(std::vector<TStock*>& list) {
  list.clear();
  std::unique_ptr<TStockSeek_ZFPH> seek = MakeSeek();
  // Test accepts no stock, so the list comes from the ranking, and only when ExecuteMarked returns
  // true.
  if (ExecuteMarked(*seek, list, "股票涨跌排行")) list = seek->RankedStocks();
}

// ---- makers -----------------------------------------------------------------------------------

void InstallRiseSearches() {
  RegisterSeekDialog<TSearchFrm_ZF>("TSearchFrm_ZF");
  // The cast relies on this dialog's MakeSeek creating a TStockSeek_ZFPH. The list passed in is
  // ignored, as the ranking is the result.
  RegisterSeekDialog<TFrmSearch_ZFPH>("TFrmSearch_ZFPH", [](TCustomStockSeek& seek, std::vector<TStock*>) {
    return static_cast<TStockSeek_ZFPH&>(seek).RankedStocks();
  });
}

}  // namespace qa::search
