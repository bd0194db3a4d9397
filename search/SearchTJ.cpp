/*
 * Turns ticked boxes into signal flags for the DYWQ library and lists the stocks on which it
 * reports a hit. Each dialog's MakeSeek copies its flags, kind and period into a new engine, whose
 * Test then judges one stock at a time. Dialog A reads its flags straight from its boxes, while
 * dialog B keeps them in flags_ and uses its boxes only as a window on one page of levels.
 * RunSearch scans on the calling thread; InstallTjSearches offers the same dialogs and engines to
 * the main window through the held-dialog adapter.
 */
#include "search/SearchTJ.h"

#include <algorithm>
#include <string>

#include "chart/SearchHost.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/StdControls.h"
#include "search/SearchDialogKit.h"

namespace qa::search {

// Entry i describes box i of dialog A, which sets flag i, that is signal code i + 1, so the order
// must not change.
const char* const kTjRuleLabels[11] = {
    "前一日\r\n  a ＝ 0\r\n当日a向上，b向下",
    "当日c < a、b、d、e、f、g\r\n前一日\r\n  b < a、c、d、e、f、g\r\n前二日\r\n  a < b — g（a可以为0）\r\nc > 前一日b值 > 前2日a",
    "当日d < a、b、c、e、f、g\r\n前一日\r\n  c < a、b、d、e、f、g\r\n前二日\r\n  b < c — g（注意有两种情况①a、b ＝ 0 ②b ≠ "
    "0；当b ≠ 0时，b < a、c、d、e、f、g）\r\nd > 前一日c值 > 前2日b值",
    "当日e < a、b、c、d、f、g\r\n前一日\r\n  d < a、b、c、e、f、g\r\n前二日\r\n  c < d — g（注意有两种情况①a — c ＝ 0 ②c ≠ "
    "0时，c < a、b、d、e、f、g）\r\ne > 前一日d值 > 前2日c值",
    "当日f < a、b、c、d、e、g\r\n前一日\r\n  e < a、b、c、d、f、g\r\n前二日\r\n  d < e — g（注意有两种情况①d ＝ 0 ②d ≠ "
    "0时，d < a、b、c、e、f、g）\r\nf > 前一日e值 > 前2日d值",
    "当日g < a — f\r\n前一日\r\n  f < a、b、c、d、e、g\r\n前二日\r\n  e < f、g（注意有两种情况①e ＝ 0 ②e ≠ 0时，e < "
    "a、b、c、d、f、g）\r\ng > 前一日f值 > 前2日e值",
    "c < a、b、d、e、f、g\r\n前一日\r\n  b < a、c、d、e、f、g\r\n前二日\r\n  a < b — g\r\nc > 前一日b值",
    "d < a、b、c、e、f、g\r\n前一日\r\n  c < a、b、d、e、f、g\r\n前二日\r\n  b < a、c、d、e、f、g\r\nd > 前一日c值",
    "e < a、b、c、d、f、g\r\n前一日\r\n  d < a、b、c、e、f、g\r\n前二日\r\n  c < a、b、d、e、f、g\r\ne > 前一日d值",
    "f < a、b、c、d、e、g\r\n前一日\r\n  e < a、b、c、d、f、g\r\n前二日\r\n  d < a、b、c、e、f、g\r\nf > 前一日e值",
    "g < a — f\r\n前一日\r\n  f < a、b、c、d、e、g\r\n前二日\r\n  e < a、b、c、d、f、g\r\ng > 前一日f值",
};

namespace {

constexpr const char* kTjBoxNames[11] = {"搜索(一)", "搜索(二)", "搜索(三)", "搜索(四)",  "搜索(五)",  "搜索(六)",
                                         "搜索(七)", "搜索(八)", "搜索(九)", "搜索(十)", "搜索(十一)"};

// A static inside a function is built on the first call, so the holder exists whenever a dialog's
// constructor or destructor path reaches it.
TSearchDialogHolder<TSearchFrm_TJ>& TjAHolder() {
  static TSearchDialogHolder<TSearchFrm_TJ> holder;
  return holder;
}
TSearchDialogHolder<TSearchFrm_TJ_B>& TjBHolder() {
  static TSearchDialogHolder<TSearchFrm_TJ_B> holder;
  return holder;
}

// The item order is what TjPeriodOfIndex decodes: day, week, month.
TRadioGroup& TjPeriodGroup(TWinControl& parent, int x, int y) {
  TRadioGroup& g = parent.Add<TRadioGroup>();
  g.SetName("rgPeriod");
  g.SetCaption("周期");
  g.SetBounds(x, y, 240, 44);
  g.SetColumns(3);
  g.SetItems({"日线", "周线", "月线"});
  g.SetItemIndex(0);
  return g;
}

void TjButtons(TForm& form, int x, int y) {
  TButton& ok = form.Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确定");
  ok.SetBounds(x, y, 75, 25);
  ok.SetDefault(true);
  // kMrOk is the result the held-dialog adapter compares with to decide that the user confirmed.
  ok.SetModalResult(kMrOk);
  TButton& cancel = form.Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetBounds(x + 84, y, 75, 25);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
}

// The search on this thread as the one whole-market scan.
void TjRun(TCustomStockSeek& seek, std::vector<TStock*>& list, const char* caption) {
  (void)ExecuteMarked(seek, list, caption);
}

}  // namespace

// ---- the engine ---------------------------------------------------------------------------

TStockSeek_TJ::TStockSeek_TJ() { flags_.fill(0); }

bool TStockSeek_TJ::Test(TSeekStock& stock) {
  TDayList& days = stock.MutableDays();
  if (days.empty()) return false;
  // A new buffer for each stock, so positions reported for an earlier one cannot make this one
  // pass.
  TCustomSignalPositionData buffer;
  buffer.SetPositionCount(0);
  // Both ends of the range are inclusive record indexes: 200 records give 189 to 199, which is
  // eleven days.
  const int32_t n = static_cast<int32_t>(days.size());
  (void)RunDywqSearchCalculation(kind_, days, period_, 1, flags_, n - 11, n - 1, &buffer);
  return buffer.Count() > 0;
}

void TStockSeek_TJ_Progress::Progress(TStock* /*stock*/) {
  TStockIterator* it = Iterator();
  if (it == nullptr) return;
  // CurrentIndex counts from 0, so the first stock reports 1. A negative answer from the host ends
  // the walk early.
  if (HostStepProgress(it->CurrentIndex() + 1, 0) < 0) it->Stop(true);
}

// Opens the host's progress with the number of stocks to walk, or 0 without an iterator; AfterRun
// closes it.
void TStockSeek_TJ_Progress::BeforeRun() { HostBeginProgress(Iterator() != nullptr ? Iterator()->Count() : 0); }

void TStockSeek_TJ_Progress::AfterRun() { HostEndProgress(); }

uint8_t TjPeriodOfIndex(int item_index) { return item_index == 1 ? 1 : item_index == 2 ? 2 : 0; }

// ---- search A --------------------------------------------------------------------------------

TSearchFrm_TJ::TSearchFrm_TJ(TScreen* screen) : TForm(screen) {
  SetName("SearchFrm_TJ");
  SetCaption("高级云搜索A");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(960, 560);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpCondition");
  group.SetCaption("条件");
  group.SetBounds(8, 8, 944, 490);
  // Four boxes to a row, each with its rule text beneath: i = 10 falls in column 2, row 2, at x =
  // 476, y = 332, and its label ends at 484, inside the group's 490.
  for (int i = 0; i < 11; ++i) {
    const int col = i % 4, row = i / 4;
    const int x = 10 + col * 233, y = 20 + row * 156;
    TCheckBox& box = group.Add<TCheckBox>();
    box.SetName("chkSearch" + std::to_string(i + 1));
    box.SetCaption(kTjBoxNames[i]);
    box.SetBounds(x, y, 100, 17);
    boxes_[static_cast<size_t>(i)] = &box;
    TLabel& rule = group.Add<TLabel>();
    rule.SetName("lblRule" + std::to_string(i + 1));
    rule.SetAutoSize(false);
    rule.SetWordWrap(true);
    rule.SetCaption(kTjRuleLabels[i]);
    rule.SetBounds(x + 16, y + 20, 212, 132);
  }
  period_ = &TjPeriodGroup(*this, 8, 506);
  TjButtons(*this, 790, 522);
}

// Without this the holder would keep pointing at a destroyed dialog and the next Get would return
// it.
TSearchFrm_TJ::~TSearchFrm_TJ() { TjAHolder().Forget(this); }

std::unique_ptr<TStockSeek_TJ> TSearchFrm_TJ::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_TJ_Progress>();
  seek->Flags().fill(0);
  // The engine gets copies, so later clicks in the dialog do not alter a search already built.
  // Entries from 11 on stay 0.
  for (int i = 0; i < 11; ++i) seek->Flags()[static_cast<size_t>(i)] = boxes_[static_cast<size_t>(i)]->Checked() ? 1 : 0;
  seek->SetKind(kTjKindA);
  seek->SetPeriod(TjPeriodOfIndex(period_->ItemIndex()));
  return seek;
}

void TSearchFrm_TJ::RunSearch(std::vector<TStock*>& list) {
  std::unique_ptr<TStockSeek_TJ> seek = MakeSeek();
  TjRun(*seek, list, "高级云搜索A");
}

// ---- search B --------------------------------------------------------------------------------

TSearchFrm_TJ_B::TSearchFrm_TJ_B(TScreen* screen) : TForm(screen), flags_(kShowSignalCount, 0) {
  SetName("SearchFrm_TJ_B");
  SetCaption("高级云搜索B");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(720, 350);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpCondition");
  group.SetCaption("条件");
  group.SetBounds(8, 8, 704, 284);
  // The tab strip and the boxes share one origin: box tops count from the
  // strip's top.
  TPanel& area = group.Add<TPanel>();
  area.SetName("pnlSignal");
  area.SetCaption("");
  area.SetBevelOuter(TBevelCut::kNone);
  area.SetBounds(4, 16, 696, 232);
  tabs_ = &area.Add<TPageControl>();
  tabs_->SetName("tbcSignal");
  tabs_->SetBounds(0, 0, 696, 24);
  // Rounds up to whole pages: (374 + 99) / 100 = 4 tabs, captioned 0 to 3.
  for (int p = 0; p < (kTjLevelCount + 99) / 100; ++p) (void)tabs_->AddPage(std::to_string(p));
  constexpr int kWidth = 65;
  for (int i = 0; i < 10; ++i) {
    for (int j = 1; j <= 10; ++j) {
      // Tags run down each column first: i = 2, j = 3 gives tag 23 at x = 148, y = 82. The last
      // column ends at 631 + 65 = 696, exactly the width of the area.
      const int tag = j + 10 * i;
      TCheckBox& box = area.Add<TCheckBox>();
      box.SetName("chkLevel" + std::to_string(tag));
      box.SetTag(tag);
      box.SetBounds(i * (kWidth + 4) + 10, j * 18 + 28, kWidth, 17);
      box.SetOnClick([this, tag](TControl&) { BoxClicked(tag); });
      boxes_[static_cast<size_t>(tag - 1)] = &box;
    }
  }
  tabs_->SetOnChange([this](TControl&) { ShowPage(tabs_->ActivePageIndex()); });
  auto button = [&](const char* name, const char* caption, int x, bool on, bool page_only) {
    TButton& b = group.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(x, 252, 75, 25);
    // on and page_only are captured by value because the handler outlives this call.
    b.SetOnClick([this, on, page_only](TControl&) { SelectLevels(on, page_only); });
  };
  // The first pair of buttons acts on the shown page, the second pair on all levels, although the
  // captions are the same.
  button("btnPageAll", "全选", 10, true, true);
  button("btnPageClear", "清空", 92, false, true);
  button("btnAll", "全选", 460, true, false);
  button("btnClear", "清空", 542, false, false);
  period_ = &TjPeriodGroup(*this, 8, 298);
  TjButtons(*this, 550, 314);
  tabs_->SetActivePageIndex(0);
  // Fills the boxes directly, so the first page does not depend on a change event from the tab
  // control.
  ShowPage(0);
}

TSearchFrm_TJ_B::~TSearchFrm_TJ_B() { TjBHolder().Forget(this); }

void TSearchFrm_TJ_B::ShowPage(int page) {
  if (page < 0) page = 0;
  // SetChecked below may fire the boxes' click handlers; while this is set, BoxClicked ignores
  // them and flags_ is not written back from a half-updated page.
  showing_ = true;
  for (int b = 1; b <= 100; ++b) {
    TCheckBox& box = *boxes_[static_cast<size_t>(b - 1)];
    // Page 3 shows levels 301 to 374 on boxes 1 to 74 and hides boxes 75 to 100, whose old caption
    // and tick stay untouched.
    const int level = page * 100 + b;
    box.SetVisible(level <= kTjLevelCount);
    if (level > kTjLevelCount) continue;
    box.SetCaption(std::to_string(level) + " 级");
    box.SetChecked(flags_[static_cast<size_t>(level - 1)] != 0);
  }
  showing_ = false;
}

void TSearchFrm_TJ_B::BoxClicked(int tag) {
  if (showing_) return;
  // No active tab counts as page 0, the same reading ShowPage gives a negative page.
  const int page = std::max(tabs_->ActivePageIndex(), 0);
  const int level = page * 100 + tag;
  if (level < 1 || level > kTjLevelCount) return;
  // Page 2 with tag 45 is level 245, stored in entry 244. Storing each click at once is what lets
  // a choice survive a change of tab.
  flags_[static_cast<size_t>(level - 1)] = boxes_[static_cast<size_t>(tag - 1)]->Checked() ? 1 : 0;
}

void TSearchFrm_TJ_B::SelectLevels(bool on, bool page_only) {
  const int page = std::max(tabs_->ActivePageIndex(), 0);
  const int first = page_only ? page * 100 + 1 : 1;
  // The last page is cut at the final level: page 3 covers 301 to 374, not 400.
  const int last = page_only ? std::min(page * 100 + 100, kTjLevelCount) : kTjLevelCount;
  for (int c = first; c <= last; ++c) flags_[static_cast<size_t>(c - 1)] = on ? 1 : 0;
  // Only flags_ was changed above, so the boxes must be redrawn from it.
  ShowPage(page);
}

std::unique_ptr<TStockSeek_TJ> TSearchFrm_TJ_B::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_TJ_Progress>();
  seek->SetKind(kTjKindB);
  seek->SetPeriod(TjPeriodOfIndex(period_->ItemIndex()));
  // Copies the whole vector, not just the 374 used levels, so the engine's buffer must hold at
  // least kShowSignalCount entries.
  for (size_t i = 0; i < flags_.size(); ++i) seek->Flags()[i] = flags_[i];
  return seek;
}

void TSearchFrm_TJ_B::RunSearch(std::vector<TStock*>& list) {
  std::unique_ptr<TStockSeek_TJ> seek = MakeSeek();
  TjRun(*seek, list, "高级云搜索B");
}

// ---- accessors -------------------------------------------------------------------------------

TSearchFrm_TJ& GetSearchFrm_TJ() { return TjAHolder().Get(); }
TSearchFrm_TJ_B& GetSearchFrm_TJ_B() { return TjBHolder().Get(); }

// Dialog B's chosen levels are a member of the dialog, so they last no longer than it does.
void FreeSearchFrmsTJ() {
  TjAHolder().Free();
  TjBHolder().Free();
}

void InstallTjSearches() {
  // Registering creates no dialog. Both callbacks go through the getter at each use, so they reach
  // the same held dialog, and one that has died in between is made anew.
  RegisterResultSearchMaker("TSearchFrm_TJ", [] {
    return MakeHeldSeekResultFrm([]() -> TForm& { return GetSearchFrm_TJ(); },
                                 []() -> std::unique_ptr<TCustomStockSeek> { return GetSearchFrm_TJ().MakeSeek(); });
  });
  RegisterResultSearchMaker("TSearchFrm_TJ_B", [] {
    return MakeHeldSeekResultFrm([]() -> TForm& { return GetSearchFrm_TJ_B(); },
                                 []() -> std::unique_ptr<TCustomStockSeek> { return GetSearchFrm_TJ_B().MakeSeek(); });
  });
}

}  // namespace qa::search
