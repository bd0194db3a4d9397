/*
 * Filters stocks by the values of their ZwxLine curves, with three dialogs that gather the
 * settings. A dialog's MakeSeek copies its controls into a new engine, and RunSearch hands that
 * engine to ZwxRunHere, which fills the hit list. For each stock the engine's Test turns the day
 * history into period bars, picks a bar and leaves the comparison to Passes. One line index runs
 * through the check boxes, day counts, directions and positions, and a day count of 0 means that
 * the line is left out. Engines must be fully set up before they run, since Passes reads their
 * settings directly.
 */
#include "search/SearchZWX.h"

#include <algorithm>
#include <string>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "search/ResultSearchMakers.h"
#include "search/SearchFrames.h"
#include "search/SearchZF.h"

namespace qa::search {
namespace {

TButton& ZwxButton(TWinControl& parent, const char* name, const char* caption, TModalResult result, int x, int y) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetModalResult(result);
  b.SetBounds(x, y, 75, 25);
  return b;
}

TLabel& ZwxLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}

// Runs an engine on this thread under the busy mark.
template <class Seek>
void ZwxRunHere(const char* what, std::unique_ptr<Seek> seek, std::vector<TStock*>& list) {
  // Cleared before the null check, so a selection that MakeSeek turns down gives an empty list and
  // not the hits of an earlier search.
  list.clear();
  if (seek == nullptr) return;
  (void)ExecuteMarked(*seek, list, what);
}

const TDayList& ZwxDaysOf(TSeekStock& stock) { return stock.Days(); }

}  // namespace

// ---- 子午线云搜索 ----------------------------------------------------------------------------

bool TStockSeekItem_ZWX_YSS::Passes(const TDayList& stock_days) const {
  // The lines are computed on bars of this condition's own period. The 1 sits where the staircase
  // engine passes its custom day count.
  const TDayList bars = MakePeriodBars(stock_days, period_, 1, false, 0);
  // The index is looked up in the period bars, not in the day list, because it is used below to
  // index lines computed from those bars.
  const int32_t t = SeekDateIndex(bars, owner_->Newest(), owner_->Date());
  if (t < 0) return false;
  bool tested = false;
  TDoubleArray line;
  for (int i = 0; i < kZwxLines; ++i) {
    const int32_t days = days_[static_cast<size_t>(i)];
    if (days == 0) continue;
    // A line may come back shorter than the bars, so its length is checked before t is used; a
    // line that cannot be computed fails the stock.
    if (!ZwxLine(bars, days, line) || static_cast<size_t>(t) >= line.size()) return false;
    if (!ZwxEqual(line[static_cast<size_t>(t)], owner_->Target())) return false;
    tested = true;
  }
  // Without this flag a condition whose day counts are all 0 would pass each stock that has a bar
  // on the search date.
  return tested;
}

void TStockSeek_ZWX_YSS::AddCondition(uint8_t period, const TZwxDays& days) {
  // The item keeps a plain pointer back to this engine and reads Newest, Date and Target at test
  // time. Those may therefore be set after the condition is added, but the engine must stay at its
  // address while its conditions exist.
  conditions_.push_back(std::make_unique<TStockSeekItem_ZWX_YSS>(this, period, days));
}

bool TStockSeek_ZWX_YSS::Test(TSeekStock& stock) {
  const TDayList& days = ZwxDaysOf(stock);
  // With no condition the loop below would reject nothing, so an empty set is turned down here.
  if (days.empty() || conditions_.empty()) return false;
  for (const auto& c : conditions_) {
    // The periods are joined by AND: with a day and a week condition, a stock that fails the week
    // test is out even if its day lines fit.
    if (!c->Passes(days)) return false;
  }
  return true;
}

// ---- 子午线渐次抬高云搜索 ------------------------------------------------------------------------

void ZwxLowestPair(std::span<const double> values, double& lowest, double& second) {
  // The start value stays in both results for an empty span, and in second when no value lies
  // above the lowest, as in 12, 12, 12.
  lowest = 242.68;
  second = 242.68;
  for (double v : values) lowest = std::min(lowest, v);
  // The second pass needs the final lowest. For 30, 12, 12, 20 the first pass gives 12; this one
  // skips both 12s and ends at 20.
  for (double v : values) {
    if (ZwxAbove(v, lowest)) second = std::min(second, v);
  }
}

// Finds the highest tick, then requires all those below it. Ticks 0, 1, 2 give 3; ticks 0 and 2
// give 0 because 1 is open. The scan stops at index 1, so a lone first tick also gives 0.
int ZwxLeadingSelection(const std::array<bool, kZwxLines>& ticks) {
  int highest = -1;
  for (int i = kZwxLines - 1; i >= 1; --i) {
    if (ticks[static_cast<size_t>(i)]) {
      highest = i;
      break;
    }
  }
  if (highest < 1) return 0;
  for (int i = highest; i >= 0; --i) {
    if (!ticks[static_cast<size_t>(i)]) return 0;
  }
  return highest + 1;
}

// Checks in three stages, cheapest first: the rise from line to line, each line's own direction,
// then its rank among all the lines. The first failure ends the test.
bool TStockSeek_ZWX_JCTG::Passes(const TDayList& bars, int32_t t) const {
  std::vector<int> chosen;
  for (int i = 0; i < kZwxLines; ++i) {
    // The line's own index is kept because directions_ and positions_ are indexed by line, while k
    // below is the rank within the selection.
    if (selected_[static_cast<size_t>(i)] != 0) chosen.push_back(i);
  }
  const int m = static_cast<int>(chosen.size());
  // The earliest bar read is t - m, the bar before the first line's own bar. With m = 3 and t = 4
  // the first line stands on bar 2 and its direction test reads bar 1.
  if (m < 2 || t <= m) return false;
  std::vector<TDoubleArray> lines(static_cast<size_t>(m));
  for (int k = 0; k < m; ++k) {
    if (!ZwxLine(bars, selected_[static_cast<size_t>(chosen[static_cast<size_t>(k)])], lines[static_cast<size_t>(k)]) ||
        lines[static_cast<size_t>(k)].size() <= static_cast<size_t>(t)) {
      return false;
    }
  }
  // Line k (0-based) stands on bar t - (m - 1 - k).
  auto bar_of = [&](int k) { return static_cast<size_t>(t - (m - 1 - k)); };
  auto value = [&](int k, size_t b) { return lines[static_cast<size_t>(k)][b]; };
  for (int k = m - 1; k >= 1; --k) {
    if (!ZwxAbove(value(k, bar_of(k)), value(k - 1, bar_of(k - 1)))) return false;
  }
  bool any_position = false;
  for (int k = 0; k < m; ++k) {
    const size_t d = bar_of(k);
    const int dir = directions_[static_cast<size_t>(chosen[static_cast<size_t>(k)])];
    // Direction compares a line with itself one bar earlier, at its own step and not at t. An
    // unchanged value fails both up and down.
    if (dir == 1 && !ZwxAbove(value(k, d), value(k, d - 1))) return false;
    if (dir == 2 && !ZwxAbove(value(k, d - 1), value(k, d))) return false;
    if (positions_[static_cast<size_t>(chosen[static_cast<size_t>(k)])] != 0) any_position = true;
  }
  // The full set of lines is costly to compute, so it is built just for searches that ask for a
  // position.
  if (!any_position) return true;
  // Rank is taken among all the lines with their global day counts, so lines that were not
  // selected can also be the lowest.
  const TZwxDays all = GlobalZwxDays();
  std::vector<TDoubleArray> every(kZwxLines);
  for (int i = 0; i < kZwxLines; ++i) {
    if (!ZwxLine(bars, all[static_cast<size_t>(i)], every[static_cast<size_t>(i)]) ||
        every[static_cast<size_t>(i)].size() <= static_cast<size_t>(t)) {
      return false;
    }
  }
  for (int k = 0; k < m; ++k) {
    const int position = positions_[static_cast<size_t>(chosen[static_cast<size_t>(k)])];
    if (position == 0) continue;
    const size_t d = bar_of(k);
    std::array<double, kZwxLines> at{};
    // The values are taken on the bar of line k's own step, so lines with different steps are
    // ranked on different bars.
    for (int i = 0; i < kZwxLines; ++i) at[static_cast<size_t>(i)] = every[static_cast<size_t>(i)][d];
    double lowest = 0;
    double second = 0;
    ZwxLowestPair(at, lowest, second);
    const double v = value(k, d);
    // Lines that tie for the lowest value all count as lowest; none of them can then be second
    // lowest, as second lies strictly above.
    if (position == kZwxLowest && !ZwxEqual(v, lowest)) return false;
    if (position == kZwxSecondLowest && !ZwxEqual(v, second)) return false;
  }
  return true;
}

bool TStockSeek_ZWX_JCTG::Test(TSeekStock& stock) {
  const TDayList& days = ZwxDaysOf(stock);
  if (days.empty()) return false;
  // Unlike the other two engines this one passes a custom day count, which MakeSeek leaves at 1
  // unless the custom period is chosen.
  const TDayList bars = MakePeriodBars(days, period_, custom_days_, false, 0);
  const int32_t t = SeekDateIndex(bars, Newest(), Date());
  if (t < 0) return false;
  return Passes(bars, t);
}

// ---- 子午线基准值搜索 -----------------------------------------------------------------------------

TStockSeek_ZWX_JZZ::TStockSeek_ZWX_JZZ() { SetAllStocks(true); }

// Looks at the last bar alone and uses no search date. If all day counts are 0, nothing is
// compared and a stock with bars passes.
bool TStockSeek_ZWX_JZZ::Passes(const TDayList& bars) const {
  // Must come before size() - 1, which would wrap round to a huge index on an empty list.
  if (bars.empty()) return false;
  const size_t last = bars.size() - 1;
  TDoubleArray line;
  for (int32_t days : days_) {
    if (days == 0) continue;
    if (!ZwxLine(bars, days, line) || line.size() <= last) return false;
    // The comparison is strict, so a line standing exactly at the base fails the stock.
    if (!ZwxAbove(line[last], base_)) return false;
  }
  return true;
}

bool TStockSeek_ZWX_JZZ::Test(TSeekStock& stock) {
  const TDayList& days = ZwxDaysOf(stock);
  if (days.empty()) return false;
  return Passes(MakePeriodBars(days, period_, 1, false, 0));
}

// ---- TFrmZWX_YSS ------------------------------------------------------------------------------

TFrmZWX_YSS::TFrmZWX_YSS(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_YSS");
  SetCaption("子午线云搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(740, 400);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpZWX");
  group.SetCaption("子午线选项");
  group.SetBounds(8, 8, 724, 140);
  static constexpr const char* kRows[3] = {"日", "周", "月"};
  static constexpr int kTops[3] = {41, 78, 114};
  for (int r = 0; r < 3; ++r) (void)ZwxLabel(group, "lblRow" + std::to_string(r + 1), kRows[r], 12, kTops[r], 24);
  for (int k = 0; k < kZwxLines; ++k) {
    const int x = 42 + 29 * k;
    (void)ZwxLabel(group, "lblZW" + std::to_string(k + 1), std::string(ZwxLineName(k)), x, 22, 28);
    for (int r = 0; r < 3; ++r) {
      TCheckBox& c = group.Add<TCheckBox>();
      c.SetName("chkZW" + std::to_string((r + 1) * 100 + k));
      c.SetTag((r + 1) * 100 + k);
      c.SetBounds(x, kTops[r], 16, 17);
      boxes_[static_cast<size_t>(r)][static_cast<size_t>(k)] = &c;
    }
  }
  condition_ = &Add<TRadioGroup>();
  condition_->SetName("rgCondition");
  condition_->SetCaption("条件");
  condition_->SetBounds(8, 154, 140, 70);
  // The order matters: MakeSeek takes index 1 as the valley and anything else as the peak.
  condition_->SetItems({"峰值", "谷值"});
  condition_->SetItemIndex(0);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(156, 154, 336, 185);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(500, 154, 232, 90);
  TButton& ok = ZwxButton(*this, "btnOK", "确定", kMrOk, 576, 366);
  ok.SetDefault(true);
  TButton& cancel = ZwxButton(*this, "btnCancel", "取消", kMrCancel, 658, 366);
  cancel.SetCancel(true);
  plate_->Init();
}

void TFrmZWX_YSS::DoShow() {
  // The date frame is reset on each showing, before the base class's handling. This override
  // leaves the ticks and the other choices alone.
  date_->Reset(false);
  TForm::DoShow();
}

// Builds one condition per row that has a tick; the row number serves directly as the period code,
// 0 day, 1 week, 2 month.
std::unique_ptr<TStockSeek_ZWX_YSS> TFrmZWX_YSS::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_ZWX_YSS>();
  seek->SetNewest(date_->IsNewest());
  seek->SetDate(date_->GetDate());
  seek->SetTarget(condition_->ItemIndex() == 1 ? ZwxValley() : ZwxPeak());
  plate_->ConfigureSeek(*seek);
  for (int r = 0; r < 3; ++r) {
    TZwxDays days = GlobalZwxDays();
    bool any = false;
    for (int k = 0; k < kZwxLines; ++k) {
      const TCheckBox& box = *boxes_[static_cast<size_t>(r)][static_cast<size_t>(k)];
      const int64_t index = box.Tag() - (r + 1) * 100;
      // Keeps a tag that does not fit its row from indexing outside days.
      if (index < 0 || index >= kZwxLines) continue;
      if (box.Checked()) {
        any = true;
      } else {
        days[static_cast<size_t>(index)] = 0;
      }
    }
    // A row without ticks adds no condition, so its period does not restrict the search.
    if (any) seek->AddCondition(static_cast<uint8_t>(r), days);
  }
  if (seek->Conditions().empty()) return nullptr;
  return seek;
}

void TFrmZWX_YSS::RunSearch(std::vector<TStock*>& list) { ZwxRunHere("子午线云搜索", MakeSeek(), list); }

// ---- TFrmZWX_JCTG -----------------------------------------------------------------------------

TFrmZWX_JCTG::TFrmZWX_JCTG(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_JCTG");
  SetCaption("子午线渐次抬高云搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(740, 520);
  TLabel& note = ZwxLabel(*this, "lblNote",
                          "注意：\n子午线选项必须连选（即选中“午线”，则“端线”、“子线”等前面的项目必须选中）。"
                          "“渐次抬高”是指如果选中“端线”、“子线”、“午线”，则当日“午线” > 前一日“子线” > 前二日“端线”,"
                          "依此类推。",
                          8, 8, 724);
  note.SetWordWrap(true);
  // ZwxLabel fixes the height at 14, so the bounds are set again to make room for the wrapped
  // text.
  note.SetBounds(8, 8, 724, 44);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpZWX");
  group.SetCaption("子午线选项");
  group.SetBounds(8, 56, 724, 210);
  static constexpr const char* kPanelRows[2][3] = {{"向上", "向下", "不限"}, {"最低", "次低", "不限"}};
  // Tags are the codes that Passes compares with, laid out row for row like the captions above.
  // The last row is 0, no restriction.
  static constexpr int kPanelTags[2][3] = {{1, 2, 0}, {kZwxLowest, kZwxSecondLowest, 0}};
  static constexpr int kPanelTops[2] = {62, 136};
  for (int p = 0; p < 2; ++p) {
    TPanel& panel = group.Add<TPanel>();
    panel.SetName(p == 0 ? "pnlDirection" : "pnlPosition");
    panel.SetBounds(6, kPanelTops[p], 712, 66);
    for (int r = 0; r < 3; ++r) {
      (void)ZwxLabel(panel, std::string(p == 0 ? "lblDir" : "lblPos") + std::to_string(r + 1), kPanelRows[p][r], 2,
                     4 + 20 * r, 30);
    }
    for (int k = 0; k < kZwxLines; ++k) {
      // Each line gets a panel of its own because radio buttons exclude one another within their
      // parent; in a shared panel one choice would clear those of the other lines.
      TPanel& col = panel.Add<TPanel>();
      col.SetName(std::string(p == 0 ? "pnlDir" : "pnlPos") + std::to_string(k + 1));
      col.SetTag(k);
      col.SetBounds(36 + 28 * k, 2, 22, 62);
      for (int r = 0; r < 3; ++r) {
        // Radio finds a button by its child index, so the buttons must be added in row order and
        // nothing else may be put in this panel.
        TRadioButton& b = col.Add<TRadioButton>();
        b.SetName(std::string(p == 0 ? "rbDir" : "rbPos") + std::to_string(k + 1) + "_" + std::to_string(r + 1));
        b.SetTag(kPanelTags[p][r]);
        b.SetBounds(3, 2 + 20 * r, 16, 17);
        if (r == 2) b.SetChecked(true);
      }
      columns_[static_cast<size_t>(p)][static_cast<size_t>(k)] = &col;
    }
  }
  for (int k = 0; k < kZwxLines; ++k) {
    const int x = 42 + 28 * k;
    (void)ZwxLabel(group, "lblZW" + std::to_string(k + 1), std::string(ZwxLineName(k)), x, 20, 28);
    TCheckBox& c = group.Add<TCheckBox>();
    c.SetName("chkZW" + std::to_string(k + 1));
    c.SetTag(k);
    c.SetBounds(x + 3, 38, 16, 17);
    boxes_[static_cast<size_t>(k)] = &c;
  }
  periods_ = &Add<TRadioGroup>();
  periods_->SetName("rgPeriod");
  periods_->SetCaption("周期");
  periods_->SetBounds(8, 272, 140, 110);
  // The item index becomes the engine's period code, with 3 for the custom period.
  periods_->SetItems({"日线", "周线", "月线", "自定义"});
  periods_->SetItemIndex(0);
  days_ = &Add<TComboBox>();
  days_->SetName("cbbDays");
  days_->SetStyle(TComboBoxStyle::kDropDownList);
  std::vector<std::string> counts;
  // MakeSeek reads the number back from the text before the day sign, so the items must keep this
  // form.
  for (int d = 2; d <= 10; ++d) counts.push_back(std::to_string(d) + "日");
  days_->SetItems(counts);
  days_->SetItemIndex(0);
  days_->SetBounds(8, 388, 80, 21);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(156, 272, 336, 185);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(500, 272, 232, 90);
  TButton& ok = ZwxButton(*this, "btnOK", "确定", kMrOk, 576, 486);
  ok.SetDefault(true);
  TButton& cancel = ZwxButton(*this, "btnCancel", "取消", kMrCancel, 658, 486);
  cancel.SetCancel(true);
  plate_->Init();
}

TRadioButton& TFrmZWX_JCTG::Radio(int panel, int line, int row) const {
  // The cast is unchecked: it relies on the column panels holding radio buttons alone, in row
  // order, and on the caller passing indices in range.
  return static_cast<TRadioButton&>(*columns_[static_cast<size_t>(panel)][static_cast<size_t>(line)]->Controls(row));
}

void TFrmZWX_JCTG::DoShow() {
  date_->Reset(false);
  TForm::DoShow();
}

// Fills the engine from the controls and drops it again if the ticks are not a leading run, so the
// caller gets either a complete engine or nullptr.
std::unique_ptr<TStockSeek_ZWX_JCTG> TFrmZWX_JCTG::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_ZWX_JCTG>();
  seek->SetNewest(date_->IsNewest());
  seek->SetDate(date_->GetDate());
  const int index = periods_->ItemIndex();
  // No choice (index -1) or an unexpected index falls back to the day period.
  seek->SetPeriod(static_cast<uint8_t>(index >= 0 && index <= 3 ? index : 0));
  int custom = 1;
  if (index == 3) {
    const std::string text = days_->Text();
    // "10日" is cut to "10" and gives 10. Text that is not a number gives 1, and max keeps the
    // count from falling below 1.
    custom = std::max(1, conv::StrToIntDef(text.substr(0, text.find("日")), 1));
  }
  seek->SetCustomDays(custom);
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < kZwxLines; ++k) {
      // Stays 0, no restriction, when no button in the column is checked.
      int tag = 0;
      TPanel& col = *columns_[static_cast<size_t>(p)][static_cast<size_t>(k)];
      for (int r = 0; r < col.ControlCount(); ++r) {
        if (auto* b = dynamic_cast<TRadioButton*>(col.Controls(r)); b != nullptr && b->Checked()) {
          tag = static_cast<int>(b->Tag());
        }
      }
      (p == 0 ? seek->Directions() : seek->Positions())[static_cast<size_t>(k)] = tag;
    }
  }
  plate_->ConfigureSeek(*seek);
  std::array<bool, kZwxLines> ticks{};
  for (int k = 0; k < kZwxLines; ++k) ticks[static_cast<size_t>(k)] = boxes_[static_cast<size_t>(k)]->Checked();
  if (ZwxLeadingSelection(ticks) == 0) return nullptr;
  const TZwxDays all = GlobalZwxDays();
  // Ticks become day counts here, and 0 is how Passes recognises a line that is not selected.
  // Directions and positions of unticked lines are stored too, but Passes skips them.
  for (int k = 0; k < kZwxLines; ++k) seek->Selected()[static_cast<size_t>(k)] = ticks[static_cast<size_t>(k)] ? all[static_cast<size_t>(k)] : 0;
  return seek;
}

void TFrmZWX_JCTG::RunSearch(std::vector<TStock*>& list) { ZwxRunHere("子午线渐次抬高云搜索", MakeSeek(), list); }

// ---- TFrmZWX_JZZ ------------------------------------------------------------------------------

TFrmZWX_JZZ::TFrmZWX_JZZ(TScreen* screen) : TForm(screen) {
  SetName("FrmZWX_JZZ");
  SetCaption("子午线基准值搜索");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(300, 190);
  TLabel& note = ZwxLabel(*this, "lblNote", "注意：\n用于搜索高过基准值的股票。", 12, 8, 276);
  note.SetWordWrap(true);
  note.SetBounds(12, 8, 276, 32);
  (void)ZwxLabel(*this, "lblBase", "基准值：", 12, 52, 56);
  base_ = &Add<TEdit>();
  base_->SetName("edtBase");
  base_->SetText("51.605");
  base_->SetBounds(72, 48, 100, 21);
  periods_ = &Add<TRadioGroup>();
  periods_->SetName("rgPeriod");
  periods_->SetCaption("周期");
  periods_->SetBounds(12, 80, 276, 50);
  periods_->SetColumns(3);
  periods_->SetItems({"日线", "周线", "月线"});
  periods_->SetItemIndex(0);
  TButton& ok = ZwxButton(*this, "btnOK", "确定", kMrOk, 132, 150);
  ok.SetDefault(true);
  TButton& cancel = ZwxButton(*this, "btnCancel", "取消", kMrCancel, 213, 150);
  cancel.SetCancel(true);
}

std::unique_ptr<TStockSeek_ZWX_JZZ> TFrmZWX_JZZ::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_ZWX_JZZ>();
  // This dialog has no line choice, so all the lines take part with their global day counts.
  seek->Days() = GlobalZwxDays();
  const auto base = EditNumber(base_->Text());
  // Text that EditNumber cannot turn into a number does not stop the search; the base then falls
  // back to ZwxMiddle().
  seek->SetBase(base.value_or(ZwxMiddle()));
  const int index = periods_->ItemIndex();
  seek->SetPeriod(static_cast<uint8_t>(index == 1 ? 1 : index == 2 ? 2 : 0));
  return seek;
}

void TFrmZWX_JZZ::RunSearch(std::vector<TStock*>& list) { ZwxRunHere("子午线基准值搜索", MakeSeek(), list); }

// ---- makers -----------------------------------------------------------------------------------

void InstallZwxSearches() {
  // Each dialog is registered under its class name as a string, which must be kept in step if a
  // class is renamed.
  RegisterSeekDialog<TFrmZWX_YSS>("TFrmZWX_YSS");
  RegisterSeekDialog<TFrmZWX_JCTG>("TFrmZWX_JCTG");
  RegisterSeekDialog<TFrmZWX_JZZ>("TFrmZWX_JZZ");
}

}  // namespace qa::search
