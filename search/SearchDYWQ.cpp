/*
 * Builds two stock-query dialogs and the engines behind them. A dialog's MakeSeek copies its
 * controls into a new engine, and the engine's Test then runs the DYWQ library over one stock's
 * bars, period by period, until the position receiver holds something. The two engines share Test
 * and differ in the kind number, the receiver and the signal flags they pass. The level frame
 * keeps one flag per level and shows a page of them in a fixed set of reused check boxes. Both
 * dialogs live in holders reached through accessors, and the installer registers makers that use
 * those accessors.
 */
#include "search/SearchDYWQ.h"

#include <algorithm>
#include <string>

#include "core/DayList.h"
#include "core/Log.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "search/SearchDialogKit.h"
#include "search/SearchFrames.h"

namespace qa::search {

const char* const kDywqNoteText =
    "注意：\r\n设置条件后，点击“确定”按钮开始进行查询。请下载当日收盘数据后再按“最新数据”查询，否则查询结果可能会出现误差。";

namespace {

// The holder is a function-local static, built at the first call, so the accessor, the form's
// destructor and FreeDywqSearchFrms all reach the same one.
TSearchDialogHolder<TFrmDYWQ_DXCX>& DxcxHolder() {
  static TSearchDialogHolder<TFrmDYWQ_DXCX> holder;
  return holder;
}
TSearchDialogHolder<TFrmDYWQ_QSSS>& QsssHolder() {
  static TSearchDialogHolder<TFrmDYWQ_QSSS> holder;
  return holder;
}

// Entry i belongs to averages_[i]: the constructor names the boxes from this table and MakeSeek
// turns ticked boxes back into day counts with it, so the order must be the same for both.
constexpr int kDywqAverageDays[10] = {2, 3, 5, 8, 13, 21, 34, 55, 89, 144};

// A label whose blanks hold an edit (the edit sits over the label's gap).
TEdit& DywqLabelledEdit(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y,
                        int edit_left) {
  // edit_left counts from the label's left side, not from the parent's. It has to match the gap of
  // blanks in the caption, so a changed caption may need another offset.
  TLabel& label = parent.Add<TLabel>();
  label.SetName("lbl" + name);
  label.SetCaption(caption);
  label.SetBounds(x, y + 3, 260, 14);
  TEdit& edit = parent.Add<TEdit>();
  edit.SetName("edt" + name);
  edit.SetBounds(x + edit_left, y, 34, 20);
  return edit;
}

// Starts with item 0 chosen, which is why the WR groups list their "忽略" choice first. The ZWX
// group has it third and relies on Reset to select it.
TRadioGroup& DywqRadio(TWinControl& parent, const std::string& name, std::vector<std::string> items, int x, int y,
                       int w) {
  TRadioGroup& g = parent.Add<TRadioGroup>();
  g.SetName(name);
  g.SetCaption("");
  g.SetBounds(x, y, w, 70);
  g.SetItems(std::move(items));
  g.SetItemIndex(0);
  return g;
}

}  // namespace

// ---- the engines --------------------------------------------------------------------------

TStockSeek_DYWQ_ZDY::TStockSeek_DYWQ_ZDY() { FillSignalBuffer(flags_, 1); }
TStockSeek_DYWQ_ZDY::~TStockSeek_DYWQ_ZDY() = default;

std::unique_ptr<TCustomSignalPositionData> TStockSeek_DYWQ_ZDY::CreatePositionBuffer() {
  return std::make_unique<TCustomSignalPositionData>();
}

// Made at first use and not in the constructor, because a virtual call there would not reach the
// derived class's CreatePositionBuffer. Once made, the receiver is kept for later stocks.
TCustomSignalPositionData& TStockSeek_DYWQ_ZDY::Buffer() {
  if (buffer_ == nullptr) buffer_ = CreatePositionBuffer();
  return *buffer_;
}

// Sets date, periods and plate range but neither the flags nor the kind, so SetFlags may be called
// before or after it.
void TStockSeek_DYWQ_ZDY::Configure(const TfrmStockDate& date, uint16_t period_set, const TfrmStockPlate& plate,
                                    int32_t custom_days) {
  SetNewest(date.IsNewest());
  SetDate(date.GetDate());
  period_set_ = period_set;
  custom_days_ = custom_days;
  plate.ConfigureSeek(*this);
}

// Tries the chosen periods in the order day, week, month, custom and stops at the first hit, so
// TriedPeriods ends with the period that passed. A period is noted as tried even when its
// conversion gives no bars. The receiver is reused between calls, so one engine must not test two
// stocks at once.
bool TStockSeek_DYWQ_ZDY::Test(TSeekStock& stock) {
  tried_.clear();
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  TDayList dated;
  const TDayList* bars = &days;
  // For a chosen date the history is cut so that its last bar is the one found: index 4 copies 5
  // records, 0 to 4. A failed lookup rejects the stock before a period is tried. The newest case
  // works on the stock's own list without a copy.
  if (!Newest()) {
    int32_t index = -1;
    if (!FindDayByDate(days, Date(), index)) return false;
    CopyDayRecords(days, dated, index + 1);
    bars = &dated;
  }
  TCustomSignalPositionData& buffer = Buffer();
  // Bit i of the set selects period i: a set of 5 (binary 0101) runs i = 0 and i = 2, day and
  // month.
  for (int i = 0; i < 4; ++i) {
    if ((period_set_ & (1u << i)) == 0) continue;
    tried_.push_back(i);
    TDayList converted = MakePeriodBars(*bars, static_cast<uint8_t>(i), i == 3 ? custom_days_ : 1, false,
                                        i > 0 ? 1 : 0);
    if (converted.empty()) continue;
    // The run covers the last ten converted bars by index, both ends included: n = 250 gives 240
    // to 249. These are bars of the period in hand, so for weeks they are ten weekly bars, not ten
    // days.
    const int32_t n = static_cast<int32_t>(converted.size());
    // Emptied before each run, because positions left from an earlier period or stock would make
    // the Count test below pass this one.
    buffer.SetPositionCount(0);
    // The receiver is lent a pointer to a list that dies with this loop pass. It is taken back
    // below, before the return, so the kept receiver never points at a dead list.
    buffer.SetRecords(&converted);
    const TQaDywqDll& dll = GetDywqDll();
    const QaObject data =
        NewCalcData(dll, converted, kDywqQueryKind, i, i == 3 ? custom_days_ : 0, 0, 0, false, false, 0);
    (void)RunCalcPacked(dll, data, kind_, converted, n - 10, n - 1, flags_, &buffer);
    // The calculation object is released on both outcomes, ahead of the hit test; a zero handle is
    // skipped. The run's own result is dropped, since the receiver's count decides.
    if (data != 0) dll.FreeObject(data);
    buffer.SetRecords(nullptr);
    if (buffer.Count() > 0) return true;
  }
  return false;
}

TStockSeek_DYWQ_DXCX::TStockSeek_DYWQ_DXCX() { SetKind(kDywqQueryKind); }

// Supplies the receiver type that holds the query conditions. Query depends on this override.
std::unique_ptr<TCustomSignalPositionData> TStockSeek_DYWQ_DXCX::CreatePositionBuffer() {
  return std::make_unique<TSignalPosition_DYWQ_DXCX>();
}

// The cast holds because the buffer comes solely from CreatePositionBuffer. A class derived from
// this one that overrides it again must still return a TSignalPosition_DYWQ_DXCX or a descendant.
TSignalPosition_DYWQ_DXCX& TStockSeek_DYWQ_DXCX::Query() {
  return static_cast<TSignalPosition_DYWQ_DXCX&>(Buffer());
}

TStockSeek_DYWQ_QSSS::TStockSeek_DYWQ_QSSS() { SetKind(kDywqStrengthKind); }

// Gives each box its own bit, in the order in which Test walks them: day and month ticked give 1 +
// 4 = 5.
uint16_t DywqPeriodSet(bool day, bool week, bool month, bool custom) {
  return static_cast<uint16_t>((day ? 1 : 0) + (week ? 2 : 0) + (month ? 4 : 0) + (custom ? 8 : 0));
}

int32_t DywqCustomDays(const std::string& text) { return conv::StrToIntDef(text, 1); }

// ---- the level frame ---------------------------------------------------------------------------

TFrmDYWQ_Signal::TFrmDYWQ_Signal() : flags_(kShowSignalCount + 1, 0) {
  SetName("FrmDYWQ_Signal");
  SetCaption("");
  SetBevelOuter(TBevelCut::kNone);
  tabs_ = &Add<TPageControl>();
  tabs_->SetName("tbcSignal");
  tabs_->SetBounds(0, 0, 700, 24);
  // All pages share one set of boxes, so a tab change just refills them from the flags of the new
  // page.
  tabs_->SetOnChange([this](TControl&) { ShowPage(tabs_->ActivePageIndex()); });
}

// Stores the shape without touching the boxes; they follow at the next Rebuild. Call it before
// SetLevelCount, which rebuilds. The minimum of 1 keeps the page size above zero, as Rebuild
// divides by it.
void TFrmDYWQ_Signal::SetGrid(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
}

// The upper limit keeps each shown level inside flags_, which has an entry for levels up to
// kShowSignalCount.
void TFrmDYWQ_Signal::SetLevelCount(int count) {
  level_count_ = std::clamp(count, 0, kShowSignalCount);
  Rebuild();
}

// Makes the boxes anew when their number changes, fits the tabs to the level count and returns to
// the first page. The flags are left alone, so ticks outlast a rebuild.
void TFrmDYWQ_Signal::Rebuild() {
  constexpr int kWidth = 65;
  if (static_cast<int>(boxes_.size()) != columns_ * rows_) {
    for (TCheckBox* box : boxes_) (void)box->DeleteLater();
    boxes_.assign(static_cast<size_t>(columns_ * rows_), nullptr);
    for (int k = 0; k < columns_; ++k) {
      for (int i = 0; i < rows_; ++i) {
        // Tags run down a column before moving right: with 10 rows, column 1, row 0 gets tag 11.
        // Box and BoxClicked rely on a box standing at tag - 1.
        const int tag = i + 1 + k * rows_;
        TCheckBox& box = Add<TCheckBox>();
        box.SetName("chkLevel" + std::to_string(tag));
        box.SetTag(tag);
        box.SetBounds(k * (kWidth + 4) + 10, i * 18 + 33, kWidth, 17);
        box.SetOnClick([this, tag](TControl&) { BoxClicked(tag); });
        boxes_[static_cast<size_t>(tag - 1)] = &box;
      }
    }
  }
  // Tabs are never removed: those past the levels' pages lose their tab.
  const int per_page = columns_ * rows_;
  // Rounds up: 7 levels at 10 per page give 16 / 10 = 1 page, 11 levels give 20 / 10 = 2, and no
  // levels give 0.
  const int pages = (level_count_ + per_page - 1) / per_page;
  for (int p = tabs_->PageCount(); p < pages; ++p) (void)tabs_->AddPage("页" + std::to_string(p));
  for (int p = 0; p < tabs_->PageCount(); ++p) tabs_->Pages(p)->SetTabVisible(p < pages);
  if (pages > 0) tabs_->SetActivePageIndex(0);
  // Called directly so that the boxes are refilled even if the active page was already 0.
  ShowPage(0);
}

TCheckBox* TFrmDYWQ_Signal::Box(int tag) const {
  return tag >= 1 && tag <= static_cast<int>(boxes_.size()) ? boxes_[static_cast<size_t>(tag - 1)] : nullptr;
}

// Maps the boxes onto the levels of a page and loads caption and tick from flags_. showing_ is up
// meanwhile, so a click event caused by SetChecked cannot write back into the flags.
void TFrmDYWQ_Signal::ShowPage(int page) {
  if (page < 0) page = 0;
  showing_ = true;
  const int per_page = columns_ * rows_;
  for (int tag = 1; tag <= static_cast<int>(boxes_.size()); ++tag) {
    TCheckBox& box = *boxes_[static_cast<size_t>(tag - 1)];
    // Page 2 with 10 boxes per page and tag 3 is level 23.
    const int level = page * per_page + tag;
    box.SetVisible(level <= level_count_);
    // Must come before the flag is read: on a partly filled last page the level number can run
    // past the end of flags_.
    if (level > level_count_) continue;
    box.SetCaption(std::to_string(level) + " 级");
    box.SetChecked(flags_[static_cast<size_t>(level)] != 0);
  }
  showing_ = false;
}

// Works out the level from the active tab and the box's tag, the reverse of ShowPage, and stores
// the tick at once. flags_ therefore stays current and GetFlags need not look at the boxes.
void TFrmDYWQ_Signal::BoxClicked(int tag) {
  if (showing_) return;
  const int level = columns_ * rows_ * std::max(tabs_->ActivePageIndex(), 0) + tag;
  if (level < 1 || level > level_count_) return;
  flags_[static_cast<size_t>(level)] = Box(tag)->Checked() ? 1 : 0;
}

// Writes the flags directly, which also reaches levels on pages not shown, then redraws the
// current page. With 25 levels, 10 per page and page 2 active, page_only covers 21 to min(30, 25)
// = 25.
void TFrmDYWQ_Signal::SelectLevels(bool value, bool page_only) {
  const int per_page = columns_ * rows_;
  const int page = std::max(tabs_->ActivePageIndex(), 0);
  const int first = page_only ? page * per_page + 1 : 1;
  const int last = page_only ? std::min(page * per_page + per_page, level_count_) : level_count_;
  for (int c = first; c <= last; ++c) flags_[static_cast<size_t>(c)] = value ? 1 : 0;
  ShowPage(page);
}

// Shifts by one: flags_ is indexed by level, with entry 0 unused, while the result starts with
// level 1 at index 0. All kShowSignalCount entries are copied, not just those up to the level
// count.
TShowSignalBuffer TFrmDYWQ_Signal::GetFlags() const {
  TShowSignalBuffer out{};
  for (int c = 1; c <= kShowSignalCount; ++c) out[static_cast<size_t>(c - 1)] = flags_[static_cast<size_t>(c)];
  return out;
}

// ---- the common form -------------------------------------------------------------------------

TDywqSearchForm::TDywqSearchForm(TScreen* screen) : TForm(screen) {
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(760, 560);
  TLabel& note = Add<TLabel>();
  note.SetName("lblNote");
  note.SetAutoSize(false);
  note.SetWordWrap(true);
  note.SetCaption(kDywqNoteText);
  note.SetBounds(8, 6, 744, 30);
  condition_ = &Add<TGroupBox>();
  condition_->SetName("grpCondition");
  condition_->SetCaption("查询条件");
  condition_->SetBounds(8, 40, 744, 260);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(8, 306, 380, 210);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(396, 306, 356, 96);
  TGroupBox& period = Add<TGroupBox>();
  period.SetName("grpPeriod");
  period.SetCaption("周期");
  period.SetBounds(396, 408, 356, 60);
  static constexpr const char* kNames[4] = {"日线", "周线", "月线", "自定义天数"};
  static constexpr int kLefts[4] = {10, 70, 130, 190};
  // The position in periods_ is the period number that Test uses, so the boxes must stay in the
  // order day, week, month, custom.
  for (int i = 0; i < 4; ++i) {
    TCheckBox& box = period.Add<TCheckBox>();
    box.SetName("chkPeriod" + std::to_string(i));
    box.SetCaption(kNames[i]);
    box.SetBounds(kLefts[i], 24, i == 3 ? 90 : 56, 17);
    periods_[static_cast<size_t>(i)] = &box;
  }
  periods_[0]->SetChecked(true);
  days_ = &period.Add<TEdit>();
  days_->SetName("edtDays");
  days_->SetText("2");
  days_->SetBounds(284, 22, 40, 20);
  TButton& ok = Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("查询");
  ok.SetBounds(590, 526, 75, 25);
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  TButton& cancel = Add<TButton>();
  cancel.SetName("btnCancel");
  cancel.SetCaption("取消");
  cancel.SetBounds(674, 526, 75, 25);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  plate_->Init();
}

// The date frame is reset at each showing. The period boxes and the conditions are not touched
// here, so they keep what was set before.
void TDywqSearchForm::DoShow() {
  date_->Reset(true);
  TForm::DoShow();
}

uint16_t TDywqSearchForm::PeriodSet() const {
  return DywqPeriodSet(periods_[0]->Checked(), periods_[1]->Checked(), periods_[2]->Checked(),
                       periods_[3]->Checked());
}

int32_t TDywqSearchForm::CustomDays() const { return DywqCustomDays(days_->Text()); }

void TDywqSearchForm::RunEngine(TStockSeek_DYWQ_ZDY& seek, std::vector<TStock*>& list) {
  (void)ExecuteMarked(seek, list, Caption());
}

// ---- the indicator query ------------------------------------------------------------------------

TFrmDYWQ_DXCX::TFrmDYWQ_DXCX(TScreen* screen) : TDywqSearchForm(screen) {
  SetName("FrmDYWQ_DXCX");
  SetCaption("股票指标多选查询");
  TGroupBox& group = ConditionGroup();
  pages_ = &group.Add<TPageControl>();
  pages_->SetName("pcCondition");
  pages_->SetBounds(6, 16, 732, 236);
  TTabSheet& zwx = pages_->AddPage("子午线");
  TTabSheet& wr = pages_->AddPage("WR曲线");
  TTabSheet& ma = pages_->AddPage("均线");
  TTabSheet& price = pages_->AddPage("股价");
  zwx_ = &DywqRadio(zwx, "rgZWX", {"Z1 — Z15 ＝ 100", "Z1 — Z15 ＝ 0", "忽略"}, 10, 10, 220);
  zwx_->SetCaption("当日");
  zwx_->SetBounds(10, 10, 220, 90);
  wr_pages_ = &wr.Add<TPageControl>();
  wr_pages_->SetName("pcWR");
  wr_pages_->SetBounds(4, 4, 716, 200);
  static constexpr const char* kDays[3] = {"当日", "前一日", "前二日"};
  static constexpr const char* kEditLabels[4] = {"WR2值 ≥      （0——100）", "WR2值 ≤      （0——100）",
                                                 "WR7值 ≥      （0——100）", "WR7值 ≤      （0——100）"};
  for (int d = 0; d < 3; ++d) {
    TTabSheet& sheet = wr_pages_->AddPage(kDays[d]);
    WrDay& day = wr_[static_cast<size_t>(d)];
    // Fills two columns of two: edits 0 and 1 (WR2) on the left, 2 and 3 (WR7) on the right. Edit
    // 3 has its label at x = 270, y = 38. MakeSeek reads them by the same index.
    for (int i = 0; i < 4; ++i) {
      day.edits[static_cast<size_t>(i)] = &DywqLabelledEdit(sheet, "WR" + std::to_string(d) + std::to_string(i),
                                                            kEditLabels[i], 10 + (i / 2) * 260, 10 + (i % 2) * 28,
                                                            48);
    }
    // The item order in these three groups is part of the query: MakeSeek sends index 1 as code 1,
    // index 2 as code 2 and the rest as 0, "忽略".
    const std::string n = std::to_string(d);
    day.groups[0] = &DywqRadio(sheet, "rgWR2Dir" + n, {"忽略", "WR2向上", "WR2向下"}, 10, 76, 200);
    day.groups[1] = &DywqRadio(sheet, "rgWR7Dir" + n, {"忽略", "WR7向上", "WR7向下"}, 220, 76, 200);
    day.groups[2] = &DywqRadio(sheet, "rgWRCmp" + n, {"忽略", "WR2 ≥ WR7", "WR2 ≤ WR7"}, 430, 76, 200);
  }
  TLabel& chain = ma.Add<TLabel>();
  chain.SetName("lblMA");
  chain.SetCaption("MA2 > MA3 > MA5 > MA8 > MA13 > MA21 > MA34 > MA55 > MA89 > MA144");
  chain.SetBounds(10, 10, 600, 14);
  for (int i = 0; i < 10; ++i) {
    TCheckBox& box = ma.Add<TCheckBox>();
    box.SetName("chkMA" + std::to_string(kDywqAverageDays[i]));
    box.SetCaption("MA" + std::to_string(kDywqAverageDays[i]));
    box.SetBounds(10 + i * 68, 36, 64, 17);
    averages_[static_cast<size_t>(i)] = &box;
  }
  prices_[0] = &DywqLabelledEdit(price, "PriceAbove", "股价 > 前1 —      日收盘（2——30）", 10, 10, 76);
  prices_[1] = &DywqLabelledEdit(price, "PriceBelow", "股价 < 前1 —      日收盘（2——30）", 10, 40, 76);
  TButton& reset = Add<TButton>();
  reset.SetName("btnReset");
  reset.SetCaption("重置");
  reset.SetBounds(506, 526, 75, 25);
  reset.SetOnClick([this](TControl&) { Reset(); });
  // Has to stay last, as it goes through all the condition controls made above. It also moves the
  // ZWX group from its initial item 0 to "忽略".
  Reset();
}

// Tells the holder whichever way the form is destroyed, not just through FreeDywqSearchFrms, so
// that it does not keep a pointer to a dead form.
TFrmDYWQ_DXCX::~TFrmDYWQ_DXCX() { DxcxHolder().Forget(this); }

// Returns the conditions to "no restriction chosen": groups on "忽略", boxes unticked, edits empty.
// Periods, date and plate range stay as they are.
void TFrmDYWQ_DXCX::Reset() {
  pages_->SetActivePageIndex(0);
  wr_pages_->SetActivePageIndex(0);
  zwx_->SetItemIndex(2);
  for (WrDay& day : wr_) {
    for (TEdit* e : day.edits) e->SetText("");
    for (TRadioGroup* g : day.groups) g->SetItemIndex(0);
  }
  for (TCheckBox* box : averages_) box->SetChecked(false);
  for (TEdit* e : prices_) e->SetText("");
}

// Builds a new engine per call and copies the controls into it, so later changes in the dialog do
// not affect a search already made. The edit texts go over as typed, without a number check here.
std::unique_ptr<TStockSeek_DYWQ_DXCX> TFrmDYWQ_DXCX::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_DYWQ_DXCX>();
  seek->Configure(DateFrame(), PeriodSet(), PlateFrame(), CustomDays());
  TSignalPosition_DYWQ_DXCX& q = seek->Query();
  const int zwx = zwx_->ItemIndex();
  // Item 0 asks for the value 100 and item 1 for 0; -1 stands for "忽略", because 0 is itself a
  // value that can be asked for.
  q.SetZwxValue(zwx == 0 ? 100 : zwx == 1 ? 0 : -1);
  const auto code = [](int index) -> uint8_t { return index == 1 ? 1 : index == 2 ? 2 : 0; };
  for (int d = 0; d < 3; ++d) {
    const WrDay& day = wr_[static_cast<size_t>(d)];
    RDataRecord_DYWQ_DXCX_WR& row = *q.Row(d);
    row.wr2_min = day.edits[0]->Text();
    row.wr2_max = day.edits[1]->Text();
    row.wr7_min = day.edits[2]->Text();
    row.wr7_max = day.edits[3]->Text();
    row.wr2_direction = code(day.groups[0]->ItemIndex());
    row.wr7_direction = code(day.groups[1]->ItemIndex());
    row.comparison = code(day.groups[2]->ItemIndex());
  }
  // The days are collected in table order, whatever the order of ticking: boxes 1 and 4 give {3,
  // 13}.
  q.AverageCondition().days.clear();
  for (int i = 0; i < 10; ++i) {
    if (averages_[static_cast<size_t>(i)]->Checked()) q.AverageCondition().days.push_back(kDywqAverageDays[i]);
  }
  q.PriceCondition().above = prices_[0]->Text();
  q.PriceCondition().below = prices_[1]->Text();
  return seek;
}

void TFrmDYWQ_DXCX::RunSearch(std::vector<TStock*>& list) {
  std::unique_ptr<TStockSeek_DYWQ_DXCX> seek = MakeSeek();
  RunEngine(*seek, list);
}

// ---- the strength search -------------------------------------------------------------------------

TFrmDYWQ_QSSS::TFrmDYWQ_QSSS(TScreen* screen) : TDywqSearchForm(screen) {
  SetName("FrmDYWQ_QSSS");
  SetCaption("强势搜索");
  TGroupBox& group = ConditionGroup();
  levels_ = &group.Add<TFrmDYWQ_Signal>();
  levels_->SetBounds(6, 16, 732, 190);
  // The shape comes first because SetLevelCount builds the boxes from it. One row of ten with 7
  // levels makes a single page whose last three boxes are hidden.
  levels_->SetGrid(10, 1);
  levels_->SetLevelCount(7);
  TButton& all = group.Add<TButton>();
  all.SetName("btnAll");
  all.SetCaption("全选");
  all.SetBounds(10, 220, 75, 25);
  all.SetOnClick([this](TControl&) { levels_->SelectLevels(true, false); });
  TButton& none = group.Add<TButton>();
  none.SetName("btnClear");
  none.SetCaption("清空");
  none.SetBounds(92, 220, 75, 25);
  none.SetOnClick([this](TControl&) { levels_->SelectLevels(false, false); });
}

TFrmDYWQ_QSSS::~TFrmDYWQ_QSSS() { QsssHolder().Forget(this); }

// The ticked levels replace the flags that the engine's constructor filled with 1. With no level
// ticked, the engine gets zeros for all levels.
std::unique_ptr<TStockSeek_DYWQ_QSSS> TFrmDYWQ_QSSS::MakeSeek() const {
  auto seek = std::make_unique<TStockSeek_DYWQ_QSSS>();
  seek->SetFlags(levels_->GetFlags());
  seek->Configure(DateFrame(), PeriodSet(), PlateFrame(), CustomDays());
  return seek;
}

void TFrmDYWQ_QSSS::RunSearch(std::vector<TStock*>& list) {
  std::unique_ptr<TStockSeek_DYWQ_QSSS> seek = MakeSeek();
  RunEngine(*seek, list);
}

// ---- accessors ------------------------------------------------------------------------------------

TFrmDYWQ_DXCX& GetFrmDYWQ_DXCX() { return DxcxHolder().Get(); }
TFrmDYWQ_QSSS& GetFrmDYWQ_QSSS() { return QsssHolder().Get(); }

void FreeDywqSearchFrms() {
  DxcxHolder().Free();
  QsssHolder().Free();
}

// The makers hold no form: their lambdas capture nothing and go through the accessor at each call.
// FreeDywqSearchFrms can therefore run without leaving a stale reference in them.
void InstallDywqSearches() {
  RegisterResultSearchMaker("TFrmDYWQ_DXCX", [] {
    return MakeHeldSeekResultFrm([]() -> TForm& { return GetFrmDYWQ_DXCX(); },
                                 []() -> std::unique_ptr<TCustomStockSeek> { return GetFrmDYWQ_DXCX().MakeSeek(); });
  });
  RegisterResultSearchMaker("TFrmDYWQ_QSSS", [] {
    return MakeHeldSeekResultFrm([]() -> TForm& { return GetFrmDYWQ_QSSS(); },
                                 []() -> std::unique_ptr<TCustomStockSeek> { return GetFrmDYWQ_QSSS().MakeSeek(); });
  });
}

}  // namespace qa::search
