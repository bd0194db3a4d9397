/*
 * Finds stocks by high or low level code and drives the two dialogs that choose the codes. A flow
 * near the end shows a dialog, turns its choice into a code test, and runs a seek that loads day
 * records from files and asks the test about the chosen periods. Each dialog is reused between
 * runs and must be told the signal kind before it is shown; the basic one also needs its mode set
 * before the kind. Dialog choices are kept in the high/low config, where a side is selected before
 * values are read or written. The last function hands the flows to the search services.
 */
#include "search/HLSignalSearch.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <optional>

#include "chart/SearchServices.h"
#include "chart/SignalSubsystem.h"
#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "search/SearchFrames.h"

namespace qa::search {
namespace {

// The whole trimmed text must be one number: "-3" gives -3, while "", "12a", "+5" and a value too
// large for int give nullopt. Callers choose their own fallback with value_or.
std::optional<int> EditInt(std::string_view text) {
  text = Trim(text);
  int v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

TButton& HLButton(TWinControl& parent, const char* name, const char* caption, int x, int y) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(x, y, 75, 25);
  return b;
}

TLabel& HLLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 14);
  return l;
}

// Both dialogs' creation: 宋体 9 pt, single border, centred on the main form.
void HLFormStyle(TForm& form) {
  form.SetBorderStyle(TFormBorderStyle::kDialog);
  form.SetPosition(TPosition::kMainFormCenter);
  Font f;
  f.name = "宋体";
  f.height = 12;  // 9 pt
  form.SetFont(f);
}

}  // namespace

// ---- the engine --------------------------------------------------------------------------------

bool TStockSeek_HL::Test(TSeekStock& stock) {
  // Without a code test no stock passes, whatever the mode or period set.
  if (check_ == nullptr) return false;
  if (mode_ == 0) {
    for (int i = 0; i < 3; ++i) {
      if ((period_set_ & (1 << i)) == 0) continue;
      int32_t code = 0;
      // In mode 0 a period without a readable code counts as a failure, so a stock with no record
      // for the date drops out here.
      if (!ReadSignalCode(i, stock, code) || !check_->Check(code)) return false;
    }
    // With an empty set the loop rejects nothing and the stock passes in this mode. HLBaseSearch
    // relies on knowing this and returns before seeking when no period is ticked.
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    if ((period_set_ & (1 << i)) == 0) continue;
    int32_t code = 0;
    // A period without a code is skipped here instead of failing the stock, since another period
    // may still match.
    if (ReadSignalCode(i, stock, code) && check_->Check(code)) return true;
  }
  return false;
}

// Reads into a local TStock, so the stock manager's own object is not filled by a search. The
// result is true as soon as one of the four sections was loaded.
bool LoadHLDaysFromFiles(const TSeekStockId& id, TDayList& out) {
  TStock copy(id.code_text, id.market_group);
  bool found = false;
  {
    std::lock_guard lock(GlobalDataLock());
    for (int kind : {day_kind::kRx, day_kind::kGddd, day_kind::kGddw, day_kind::kGddm}) {
      // LoadData stands left of the || so that it runs for each kind; with the operands swapped,
      // the first success would skip the remaining sections and leave their codes unread.
      found = copy.LoadData(kind) || found;
    }
  }
  // The copy is local to this call, so its list can be moved out after the lock is released.
  out = std::move(copy.DayList());
  return found;
}

// Installing the loader here makes stock.Days() deliver the file-based copy that ReadSignalCode
// and Test work on.
TStockSeek_HL_Data::TStockSeek_HL_Data() { SetDayLoader(&LoadHLDaysFromFiles); }

// Each period has a pair of codes in the day record, high first and low second. Kind 1 with period
// index 1, for example, reads gdd_week[0], and another kind reads gdd_week[1]. False means there
// is no record to read, and code is then left unchanged.
bool TStockSeek_HL_Data::ReadSignalCode(int period_index, TSeekStock& stock, int32_t& code) {
  const TDayList& days = stock.Days();
  if (days.empty()) return false;
  const RDataRecord_STK_DAY* day = nullptr;
  if (Newest()) {
    day = days.back().get();
  } else {
    int32_t index = -1;
    // A date the history does not hold leaves day null, and the stock then has no code; no
    // neighbouring day is used instead.
    if (FindDayByDate(days, Date(), index)) day = days[static_cast<size_t>(index)].get();
  }
  if (day == nullptr) return false;
  const int32_t* pair = period_index == 0 ? day->gdd_day : period_index == 1 ? day->gdd_week : day->gdd_month;
  code = SignalKind() == 1 ? pair[0] : pair[1];
  return true;
}

bool TStockSeek_HL_Data::Test(TSeekStock& stock) {
  // The base test runs first, so a rejected stock never has a record added to its shown object.
  if (!TStockSeek_HL::Test(stock)) return false;
  TStock* shown = stock.Stock();
  if (Newest() && shown != nullptr && shown->LastDay() == nullptr && !stock.Days().empty()) {
    std::lock_guard lock(GlobalDataLock());
    // Pushes a copy of the record, because the original stays owned by the list in the seek's
    // stock. The lock covers this change to the shared day list.
    shown->DayList().push_back(std::make_unique<RDataRecord_STK_DAY>(*stock.Days().back()));
  }
  return true;
}

// Index 25 gives "Z", 26 gives "AA" (26/26+64 is 'A', 26%26+65 is 'A') and 239, the last tab,
// gives "IF". Two letters suffice up to index 701, "ZZ".
std::string HLTabName(int i) {
  if (i < 26) return std::string(1, static_cast<char>('A' + i));
  return std::string{static_cast<char>(i / 26 + 64), static_cast<char>(i % 26 + 65)};
}

// Range 0 starts at 70 and rises by 4 for each later span, so span index 2 gives 78. Other ranges
// start lower the wider they are and rise by 5: span index 2 with range 5 gives 10 + 20 = 30, and
// with range 8 gives 10 + 10 = 20.
int32_t HLDefaultMinimum(int span_index, int range) {
  if (range == 0) return 70 + 4 * span_index;
  return 5 * span_index + (range <= 2 ? 50 : range <= 5 ? 20 : range > 8 ? 5 : 10);
}

// ---- THLSignalBaseSearchFrm ----------------------------------------------------------------------

namespace {
// 240 tabs of 100 codes cover exactly kHLCodeCount, 24000. Raising that count needs more tabs
// here.
constexpr int kHLPages = 240;  // tabs made once; those beyond the code count hide
constexpr int kHLGroupTop = 8, kHLTabsLeft = 8, kHLTabsTop = 16;
// The level boxes: ten columns of ten, placed in the tab control's
// coordinates (65 wide, columns 4 apart, from x 10; row j at y 18·j + 28).
constexpr int kHLBoxWidth = 65, kHLBoxHeight = 17;
// Works out to 9 * 69 + 10 + 65 = 696; the group and form widths below are derived from it, so a
// wider box widens the whole dialog.
constexpr int kHLBoxRight = 9 * (kHLBoxWidth + 4) + 10 + kHLBoxWidth;  // last column's right edge
constexpr int kHLBoxBottom = 10 * 18 + 28 + kHLBoxHeight;             // last row's bottom edge
// The tab control holds the boxes with a 4 px margin inside its page
// (the page lies 4 px inside the frame, under the tab strip).
constexpr int kHLTabsWidth = kHLBoxRight + 4 + 4;
constexpr int kHLTabsHeight = kHLBoxBottom + 4 + 4;
constexpr int kHLGroupWidth = kHLTabsLeft + kHLTabsWidth + 8;
constexpr int kHLGroupHeight = kHLTabsTop + kHLTabsHeight + 8;
constexpr int kHLFormWidth = 8 + kHLGroupWidth + 8;
// Below the group: the page buttons, the "周期" group, then the plate and
// date frames with OK and cancel, which follow the form's bottom edge when
// the "周期" group hides.
constexpr int kHLButtonsTop = kHLGroupTop + kHLGroupHeight + 6;
constexpr int kHLPeriodsTop = kHLButtonsTop + 25 + 5;
constexpr int kHLPeriodsHeight = 44;
constexpr int kHLFramesTop = kHLPeriodsTop + kHLPeriodsHeight + 4;
// With the present sizes this is 349 + 185 + 8 = 542, the height with the period group shown.
// SetPeriods takes the group's height off again when it hides it.
constexpr int kHLFormHeight = kHLFramesTop + 185 + 8;
// Comes to 573. The second button of each pair sits 80 further right at 653 and ends at 728, 8
// short of the form's right edge.
constexpr int kHLRightButtons = kHLFormWidth - 8 - 75 - 5 - 75;  // "全选"/"确定" column
}  // namespace

THLSignalBaseSearchFrm::THLSignalBaseSearchFrm(TScreen* screen) : TForm(screen) {
  SetName("HLSignalBaseSearchFrm");
  HLFormStyle(*this);
  SetClientSize(kHLFormWidth, kHLFormHeight);
  // One entry more than there are codes, so a code indexes its own flag directly; entry 0 is
  // unused. All codes start chosen until SetSignalKind fills the flags.
  selection_.assign(kHLCodeCount + 1, 1);
  group_ = &Add<TGroupBox>();
  group_->SetName("grpSignal");
  group_->SetBounds(8, kHLGroupTop, kHLGroupWidth, kHLGroupHeight);
  tabs_ = &group_->Add<TPageControl>();
  tabs_->SetName("tbcSignal");
  tabs_->SetBounds(kHLTabsLeft, kHLTabsTop, kHLTabsWidth, kHLTabsHeight);
  for (int i = 0; i < kHLPages; ++i) (void)tabs_->AddPage(HLTabName(i));
  tabs_->SetOnChange([this](TControl&) { ShowPage(tabs_->ActivePageIndex()); });
  // The boxes sit on the shown page and move with it (ShowPage).
  TTabSheet& first = *tabs_->Pages(0);
  // The box positions are given in the tab control's coordinates, but the boxes are children of a
  // page, so the page's origin is subtracted below.
  const TRect page = tabs_->AlignRect();
  for (int i = 0; i < 10; ++i) {
    for (int j = 1; j <= 10; ++j) {
      // Tags run down the columns: column 2, row 3 is tag 23. The boxes are appended in tag order,
      // which lets ShowPage and LevelBox find tag t at index t - 1.
      const int tag = j + 10 * i;
      TCheckBox& box = first.Add<TCheckBox>();
      box.SetName("chkLevel" + std::to_string(tag));
      box.SetTag(tag);
      box.SetCaption(std::to_string(tag) + " 级");
      box.SetBounds(i * (kHLBoxWidth + 4) + 10 - page.left, j * 18 + 28 - page.top, kHLBoxWidth, kHLBoxHeight);
      box.SetOnClick([this, tag, &box](TControl&) {
        // The box stands for a different code on each tab: tag 5 on tab index 2 is code 205. The
        // click writes straight to selection_, so changing tabs loses nothing.
        const int code = std::max(0, tabs_->ActivePageIndex()) * 100 + tag;
        if (code <= kHLCodeCount) selection_[static_cast<size_t>(code)] = box.Checked() ? 1 : 0;
      });
      boxes_.push_back(&box);
    }
  }
  // The left pair of buttons changes the codes of the shown tab, the right pair those of all tabs
  // in use.
  HLButton(*this, "btnPageAll", "全选", 8, kHLButtonsTop).SetOnClick([this](TControl&) { SelectPage(true); });
  HLButton(*this, "btnPageClear", "清空", 88, kHLButtonsTop).SetOnClick([this](TControl&) { SelectPage(false); });
  HLButton(*this, "btnAll", "全选", kHLRightButtons, kHLButtonsTop).SetOnClick([this](TControl&) { SelectAll(true); });
  HLButton(*this, "btnClear", "清空", kHLRightButtons + 80, kHLButtonsTop).SetOnClick([this](TControl&) {
    SelectAll(false);
  });
  periods_ = &Add<TGroupBox>();
  periods_->SetName("grpPeriod");
  periods_->SetCaption("周期");
  periods_->SetBounds(8, kHLPeriodsTop, kHLGroupWidth, kHLPeriodsHeight);
  day_ = &periods_->Add<TCheckBox>();
  day_->SetName("chkDay");
  day_->SetCaption("日线");
  day_->SetBounds(12, 18, 60, 17);
  week_ = &periods_->Add<TCheckBox>();
  week_->SetName("chkWeek");
  week_->SetCaption("周线");
  week_->SetBounds(82, 18, 60, 17);
  month_ = &periods_->Add<TCheckBox>();
  month_->SetName("chkMonth");
  month_->SetCaption("月线");
  month_->SetBounds(152, 18, 60, 17);
  span_label_ = &HLLabel(*periods_, "lblDays", "涨幅天数:", 240, 20, 60);
  span_edit_ = &periods_->Add<TEdit>();
  span_edit_->SetName("edtDays");
  span_edit_->SetText("3");
  span_edit_->SetBounds(302, 16, 40, 21);
  span_label_->SetVisible(false);
  span_edit_->SetVisible(false);
  // Keeps these controls at a fixed distance from the bottom edge, so they move up into the gap
  // when SetPeriods shortens the form.
  constexpr TAnchors kFollowBottom = kAkLeft | kAkBottom;
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(8, kHLFramesTop, 336, 185);
  plate_->SetAnchors(kFollowBottom);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(352, kHLFramesTop, 356, 60);
  date_->SetAnchors(kFollowBottom);
  TButton& ok = HLButton(*this, "btnOK", "确定", kHLRightButtons, kHLFormHeight - 8 - 25);
  ok.SetDefault(true);
  ok.SetOnClick([this](TControl&) { OkClick(); });
  ok.SetAnchors(kFollowBottom);
  TButton& cancel = HLButton(*this, "btnCancel", "取消", kHLRightButtons + 80, kHLFormHeight - 8 - 25);
  // Cancel closes the dialog without OkClick, so nothing is saved. Ticks changed meanwhile remain
  // in selection_ until the next SetSignalKind replaces them.
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
  cancel.SetAnchors(kFollowBottom);
  plate_->Init();
}

THLSignalBaseSearchFrm::~THLSignalBaseSearchFrm() = default;

void THLSignalBaseSearchFrm::DoShow() {
  date_->Reset(false);
  // Applied after Reset so that the date controls end up disabled in stat mode whatever state
  // Reset leaves them in.
  if (stat_mode_) {
    date_->History().SetEnabled(false);
    date_->Picker().SetEnabled(false);
  }
  TForm::DoShow();
}

// Call this before SetSignalKind, which reads the mode to choose the caption and to decide between
// an empty selection and the saved one.
void THLSignalBaseSearchFrm::SetStatMode(bool on) {
  stat_mode_ = on;
  span_label_->SetVisible(on);
  span_edit_->SetVisible(on);
  date_->History().SetEnabled(!on);
  date_->Picker().SetEnabled(!on && !date_->IsNewest());
}

void THLSignalBaseSearchFrm::RebuildTabs() {
  // Rounds up so that a partly filled last tab is still shown: 16410 codes need 165 tabs and 18779
  // need 188.
  const int pages = code_count_ / 100 + (code_count_ % 100 != 0 ? 1 : 0);
  for (int i = 0; i < tabs_->PageCount(); ++i) tabs_->Pages(i)->SetTabVisible(i < pages);
}

// Switches the dialog to one side: caption, number of codes, visible tabs and selection. The tabs
// and the loading of flags depend on code_count_, so it is set before both.
void THLSignalBaseSearchFrm::SetSignalKind(int kind) {
  kind_ = kind;
  const bool high = kind == 1;
  base_caption_ = stat_mode_ ? (high ? "碧波通宝高点涨跌幅计算" : "碧波通宝低点涨跌幅计算")
                             : (high ? "碧波通宝高点搜索" : "碧波通宝低点搜索");
  SetCaption(base_caption_);
  code_count_ = high ? 16410 : 18779;
  RebuildTabs();
  if (stat_mode_) {
    // The statistics start with nothing chosen and do not touch the saved search choice.
    std::fill(selection_.begin(), selection_.end(), 0);
  } else {
    // Saved flags, entry i for code i + 1; codes the row lacks are chosen.
    std::vector<char> flags(kHLCodeCount, 1);
    TConfigFile_HL& file = GetHLConfig();
    // The side must be selected before the load, or the flags would come from whichever side was
    // used last.
    file.SelectSide(static_cast<uint8_t>(kind));
    file.LoadBaseFlags(reinterpret_cast<bool*>(flags.data()), code_count_);
    for (int c = 1; c <= kHLCodeCount; ++c) selection_[static_cast<size_t>(c)] = flags[static_cast<size_t>(c - 1)] ? 1 : 0;
  }
  tabs_->SetActivePageIndex(0);
  // Called directly so that the boxes take the new flags even if tab 0 was already active and no
  // change event arises.
  ShowPage(0);
}

// Bits 1, 2 and 4 stand for day, week and month. A nonzero set fixes the period and hides the
// group; 0 shows it for the user to tick. If several bits are set the lowest wins, so 6 gives
// week. The caption is built on base_caption_, so SetSignalKind comes first.
void THLSignalBaseSearchFrm::SetPeriods(uint16_t set) {
  period_set_ = set;
  const int h = periods_->Height();
  // The visibility check makes repeated calls harmless: the form shrinks once, from 542 to 498,
  // and grows back once.
  if (set != 0 && periods_->Visible()) {
    periods_->SetVisible(false);
    SetClientSize(ClientWidth(), ClientHeight() - h);
  } else if (set == 0 && !periods_->Visible()) {
    periods_->SetVisible(true);
    SetClientSize(ClientWidth(), ClientHeight() + h);
  }
  std::string suffix;
  if ((set & 1) != 0) {
    suffix = "-日";
    day_->SetChecked(true), week_->SetChecked(false), month_->SetChecked(false);
  } else if ((set & 2) != 0) {
    suffix = "-周";
    day_->SetChecked(false), week_->SetChecked(true), month_->SetChecked(false);
  } else if ((set & 4) != 0) {
    suffix = "-月";
    day_->SetChecked(false), week_->SetChecked(false), month_->SetChecked(true);
  } else {
    // "自定义": the user ticks; only the first ticked box stays.
    bool seen = false;
    // Ticks left from an earlier call are reduced to one, in the order day, week, month. The user
    // may tick more afterwards, and OkClick then takes them all.
    for (TCheckBox* b : {day_, week_, month_}) {
      b->SetEnabled(true);
      if (b->Checked() && seen) b->SetChecked(false);
      seen = seen || b->Checked();
    }
  }
  if (!stat_mode_) SetCaption(base_caption_ + suffix);
}

int THLSignalBaseSearchFrm::GetStatPeriod() const { return week_->Checked() ? 1 : month_->Checked() ? 2 : 0; }

// Text that is not a whole number counts as 3, the value the field starts with.
int THLSignalBaseSearchFrm::DaySpan() const { return EditInt(span_edit_->Text()).value_or(3); }

void THLSignalBaseSearchFrm::SetSelected(int code, bool on) {
  if (code >= 1 && code <= kHLCodeCount) selection_[static_cast<size_t>(code)] = on ? 1 : 0;
}

// The same hundred boxes serve all tabs: they are moved to the active sheet, then captioned and
// ticked for the given page. The page passed should therefore be the active one, and a negative
// index is taken as 0.
void THLSignalBaseSearchFrm::ShowPage(int page) {
  if (page < 0) page = 0;
  if (TTabSheet* sheet = tabs_->ActivePage(); sheet != nullptr) {
    for (TCheckBox* box : boxes_) {
      if (box->Parent() != sheet) (void)box->SetParent(sheet);
    }
  }
  for (int b = 1; b <= 100; ++b) {
    const int code = page * 100 + b;
    TCheckBox& box = *boxes_[static_cast<size_t>(b - 1)];
    // The last tab may be partly filled: with 16410 codes, page 164 shows boxes 1 to 10 and hides
    // the rest. Other pages make them visible again below.
    if (code > code_count_) {
      box.SetVisible(false);
      continue;
    }
    box.SetVisible(true);
    box.SetCaption(HLTabName(page) + std::to_string(b) + " 级");
    box.SetChecked(selection_[static_cast<size_t>(code)] != 0);
  }
  Invalidate();
}

void THLSignalBaseSearchFrm::SelectPage(bool on) {
  const int page = std::max(0, tabs_->ActivePageIndex());
  // Stops at code_count_ so that flags beyond the current side's codes stay as they were.
  for (int code = page * 100 + 1; code <= std::min(page * 100 + 100, code_count_); ++code) SetSelected(code, on);
  ShowPage(page);
}

void THLSignalBaseSearchFrm::SelectAll(bool on) {
  for (int code = 1; code <= code_count_; ++code) SetSelected(code, on);
  ShowPage(tabs_->ActivePageIndex());
}

void THLSignalBaseSearchFrm::OkClick() {
  // Rebuilds the set from the boxes, replacing what SetPeriods stored: day and month together give
  // 5, and no tick gives 0.
  period_set_ = static_cast<uint16_t>((day_->Checked() ? 1 : 0) + (week_->Checked() ? 2 : 0) + (month_->Checked() ? 4 : 0));
  // Choices made for the statistics are not saved, since they would overwrite the selection kept
  // for the searches.
  if (!stat_mode_) {
    std::vector<char> flags(kHLCodeCount, 1);
    for (int c = 1; c <= kHLCodeCount; ++c) flags[static_cast<size_t>(c - 1)] = selection_[static_cast<size_t>(c)] != 0;
    TConfigFile_HL& file = GetHLConfig();
    file.SelectSide(static_cast<uint8_t>(kind_));
    file.SaveBaseFlags(reinterpret_cast<const bool*>(flags.data()), code_count_);
  }
  SetModalResult(kMrOk);
}

// ---- THLSignalSearchFrm ------------------------------------------------------------------------

THLSignalSearchFrm::THLSignalSearchFrm(TScreen* screen) : TForm(screen) {
  SetName("HLSignalSearchFrm");
  HLFormStyle(*this);
  SetClientSize(732, 560);
  TGroupBox& rel = Add<TGroupBox>();
  rel.SetName("grpReliability");
  rel.SetBounds(8, 4, 716, 40);
  HLLabel(rel, "lblReliability", "可信度概率大于", 12, 16, 100);
  reliability_ = &rel.Add<TEdit>();
  reliability_->SetName("edtReliability");
  reliability_->SetText("80");
  reliability_->SetBounds(114, 12, 50, 21);
  HLLabel(rel, "lblReliabilityPercent", "%", 168, 16, 14);
  for (int i = 0; i < 5; ++i) {
    TGroupBox& g = Add<TGroupBox>();
    g.SetName("grpDay" + std::to_string(i + 1));
    // Three groups to a row: group index 4 lands at x 248, y 188, which leaves the sixth cell at x
    // 488 for the note.
    g.SetBounds(8 + (i % 3) * 240, 48 + (i / 3) * 140, 236, 136);
    TCheckBox& c = g.Add<TCheckBox>();
    c.SetName("chkDay" + std::to_string(i + 1));
    c.SetBounds(8, 8, 80, 17);
    c.SetOnClick([this, i](TControl&) {
      // The edits do not exist yet at this point; the handler looks them up on each click and so
      // finds those ShowCondition adds later.
      for (TEdit* e : edits_[static_cast<size_t>(i)]) e->SetEnabled(day_boxes_[static_cast<size_t>(i)]->Checked());
    });
    day_groups_[static_cast<size_t>(i)] = &g;
    day_boxes_[static_cast<size_t>(i)] = &c;
  }
  TGroupBox& note = Add<TGroupBox>();
  note.SetName("grpNote");
  note.SetBounds(488, 188, 236, 136);
  HLLabel(note, "lblNote", "注意:设为0值时忽略条件!", 12, 60, 200);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(8, 330, 336, 185);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(352, 330, 372, 60);
  TButton& ok = HLButton(*this, "btnOK", "确定", 564, 524);
  ok.SetDefault(true);
  ok.SetOnClick([this](TControl&) { OkClick(); });
  TButton& cancel = HLButton(*this, "btnCancel", "取消", 648, 524);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
  plate_->Init();
}

THLSignalSearchFrm::~THLSignalSearchFrm() = default;

void THLSignalSearchFrm::SetSignalKind(int kind) {
  kind_ = kind;
  SetCaption(kind == 1 ? "碧波通宝高点高级搜索" : "碧波通宝低点高级搜索");
  // The text is not passed to a printf function: ShowCondition replaces "%d" and "%%" itself, so
  // both marks must stay in it.
  row_format_ = kind == 1 ? "损益(%d%%)概率大于" : "收益(%d%%)概率大于";
  GetHLConfig().SelectSide(static_cast<uint8_t>(kind));
}

// Gives nullptr for a row that was never made. A row made earlier but now hidden is still
// returned, and span must be 0 to 4.
TEdit* THLSignalSearchFrm::ValueEdit(int span, int row) const {
  const auto& e = edits_[static_cast<size_t>(span)];
  return row >= 0 && row < static_cast<int>(e.size()) ? e[static_cast<size_t>(row)] : nullptr;
}

// Builds the condition in layers: built-in days and ranges, then those of the statistics list if
// it has them, then the saved values. It leaves exactly five rows, which ShowCondition indexes
// without checking.
void THLSignalSearchFrm::BuildCondition() {
  condition_ = {};
  condition_.Reliability = 80;
  std::array<int, 5> days = {1, 2, 3, 4, 5};
  std::vector<int> ranges = {2, 5, 8, 0};
  const TDataList_DYWQ_GLTJ_N* stats = GetDywqStatList().GetList(kind_ == 1 ? 1 : 0);
  std::vector<std::vector<int>> span_ranges(5, ranges);
  // The first record serves as the pattern for days and ranges. It is used only when it has five
  // rows, one for each group on the form; otherwise the built-in pattern stays.
  if (stats != nullptr && stats->Count() > 0 && stats->Items(0).Rows.size() == 5) {
    for (size_t i = 0; i < 5; ++i) {
      const RSignalRecord_DYWQ_GLTJ_1& row = stats->Items(0).Rows[i];
      days[i] = row.DayCount;
      span_ranges[i].clear();
      for (const RSignalRecord_DYWQ_GLTJ_Cell& c : row.Cells) span_ranges[i].push_back(c.RangePercent);
    }
  }
  TConfigFile_HL& file = GetHLConfig();
  file.SelectSide(static_cast<uint8_t>(kind_));
  try {
    // If the config cannot be read, the default of 80 remains and the dialog still opens. The
    // reads below fall back in the same way.
    condition_.Reliability = file.GetReliability(condition_.Reliability);
  } catch (...) {
  }
  for (int i = 0; i < 5; ++i) {
    RSignalRecord_DYWQ_GLTJ_1 span;
    span.DayCount = days[static_cast<size_t>(i)];
    span.RiskLevel = 1;
    try {
      // Saved settings are keyed by the number of days, not by the position of the group, so they
      // follow a span if the pattern changes.
      span.RiskLevel = file.GetDayChecked(span.DayCount) ? 1 : 0;
    } catch (...) {
    }
    for (int r : span_ranges[static_cast<size_t>(i)]) {
      int32_t v = HLDefaultMinimum(i, r);
      try {
        v = file.GetDayValue(span.DayCount, r, v);
      } catch (...) {
      }
      span.Cells.push_back({r, v, 0});
    }
    condition_.Rows.push_back(std::move(span));
  }
}

void THLSignalSearchFrm::ShowCondition() {
  reliability_->SetText(std::to_string(condition_.Reliability));
  for (size_t i = 0; i < 5; ++i) {
    TGroupBox& g = *day_groups_[i];
    const RSignalRecord_DYWQ_GLTJ_1& span = condition_.Rows[i];
    auto& edits = edits_[i];
    // Rows made as needed, then kept; those past the span's ranges hide.
    for (size_t row = edits.size(); row < span.Cells.size(); ++row) {
      // Row 0 lies at 33 and row 3 at 108, below the group's check box.
      const int top = 8 + 25 * static_cast<int>(row + 1);
      TLabel& l = HLLabel(g, "lblRow" + std::to_string(row), "", 4, top, 126);
      l.SetAlignment(TAlignment::kRightJustify);
      TEdit& e = g.Add<TEdit>();
      e.SetName("edtRow" + std::to_string(row));
      e.SetTag(static_cast<int64_t>(row));
      e.SetBounds(140, top - 3, 50, 21);
      row_percents_[i].push_back(&HLLabel(g, "lblRowPercent" + std::to_string(row), "%", 200, top, 14));
      row_labels_[i].push_back(&l);
      edits.push_back(&e);
    }
    // Goes over all rows ever made, not just those of this span, so that rows left from a longer
    // condition are hidden.
    for (size_t row = 0; row < edits.size(); ++row) {
      const bool used = row < span.Cells.size();
      edits[row]->SetVisible(used);
      if (TLabel* l = row_labels_[i][row]) {
        l->SetVisible(used);
        if (used) {
          const int pct = span.Cells[row].RangePercent;
          std::string text = "成功率大于";
          // Range 0 has no percentage to name and gets the plain success label. Range 5 turns
          // "(%d%%)" into "(5%)".
          if (pct != 0) {
            text = row_format_;
            text.replace(text.find("%d"), 2, std::to_string(pct));
            text.replace(text.find("%%"), 2, "%");
          }
          l->SetCaption(text);
        }
      }
      row_percents_[i][row]->SetVisible(used);
      if (used) edits[row]->SetText(std::to_string(span.Cells[row].RiseProbability));
    }
    g.SetTag(static_cast<int64_t>(span.Cells.size()));
    day_boxes_[i]->SetCaption(std::to_string(span.DayCount) + "天");
    day_boxes_[i]->SetChecked(span.RiskLevel != 0);
    // Set here as well as in the click handler, so that newly made edits match their box before
    // any click.
    for (TEdit* e : edits) e->SetEnabled(span.RiskLevel != 0);
  }
}

void THLSignalSearchFrm::DoShow() {
  // Rebuilt on each showing, so numbers typed before a cancel are dropped. The signal kind must be
  // set beforehand because it picks the list and the config side.
  BuildCondition();
  ShowCondition();
  date_->Reset(false);
  TForm::DoShow();
}

void THLSignalSearchFrm::OkClick() {
  // Unreadable reliability text becomes 0, whereas an unreadable probability below keeps the value
  // it had.
  condition_.Reliability = EditInt(reliability_->Text()).value_or(0);
  TConfigFile_HL& file = GetHLConfig();
  file.SelectSide(static_cast<uint8_t>(kind_));
  for (size_t i = 0; i < condition_.Rows.size() && i < 5; ++i) {
    RSignalRecord_DYWQ_GLTJ_1& span = condition_.Rows[i];
    span.RiskLevel = day_boxes_[i]->Checked() ? 1 : 0;
    for (size_t row = 0; row < span.Cells.size() && row < edits_[i].size(); ++row) {
      span.Cells[row].RiseProbability = EditInt(edits_[i][row]->Text()).value_or(span.Cells[row].RiseProbability);
    }
    // condition_ already holds the typed values, so the search uses them even if saving fails. The
    // catch is per span, so one failure does not keep the other spans from being saved.
    try {
      file.SetDayChecked(span.DayCount, span.RiskLevel != 0);
      for (const RSignalRecord_DYWQ_GLTJ_Cell& c : span.Cells) file.SetDayValue(span.DayCount, c.RangePercent, c.RiseProbability);
    } catch (...) {
    }
  }
  try {
    file.SetReliability(condition_.Reliability);
  } catch (...) {
  }
  SetModalResult(kMrOk);
}

// ---- the main menu's flows ----------------------------------------------------------------------

namespace {

// The dialogs keep their settings from one search to the next; each is
// made again when the screen it was made on has gone (it would show on no
// screen, owned by no window, taking no input).
THLSignalBaseSearchFrm& BaseDialog() {
  static std::unique_ptr<THLSignalBaseSearchFrm> form;
  if (!form || form->Screen() != TScreen::Current()) form = std::make_unique<THLSignalBaseSearchFrm>();
  return *form;
}

THLSignalSearchFrm& AdvancedDialog() {
  static std::unique_ptr<THLSignalSearchFrm> form;
  if (!form || form->Screen() != TScreen::Current()) form = std::make_unique<THLSignalSearchFrm>();
  return *form;
}

void RunHLSeek(TStockSeek_HL_Data& seek, TSearchResultList& list) {
  // The caller (the main window's scan) holds the stock manager's busy mark.
  try {
    (void)seek.Execute(&list);
  } catch (const std::exception& e) {
    // A failed seek is logged and not passed on, so the flow still reports that it ran, with
    // whatever the list holds by then.
    WriteLog(std::string("碧波通宝搜索出现错误：") + e.what());
  }
}

bool HLBaseSearch(int kind, int period_set, TSearchResultList& list) {
  THLSignalBaseSearchFrm& frm = BaseDialog();
  // Mode, kind and periods are set in this order because each step reads what the one before it
  // stored.
  frm.SetStatMode(false);
  frm.SetSignalKind(kind);
  frm.SetPeriods(static_cast<uint16_t>(period_set));
  // On cancel the caller's list is left as it was; it is cleared only after OK.
  if (frm.ShowModal() != kMrOk) return false;
  list.clear();
  // No period ticked means an empty result. Going on would let all stocks through, because mode 0
  // accepts an empty set.
  if (frm.PeriodSet() == 0) return true;
  TStockCheck_HL_Base check;
  // Selection is indexed by the code itself, the test's flags by code - 1. The seek keeps a
  // pointer to check, so check has to outlive the run.
  for (int c = 1; c <= kHLCodeCount; ++c) check.Flags()[static_cast<size_t>(c - 1)] = frm.Selection()[static_cast<size_t>(c)];
  TStockSeek_HL_Data seek;
  seek.SetCheck(&check);
  seek.SetSignalKind(static_cast<uint8_t>(kind));
  seek.SetNewest(frm.Date().IsNewest());
  seek.SetDate(frm.Date().GetDate());
  frm.Plate().ConfigureSeek(seek);
  seek.SetPeriodSet(frm.PeriodSet());
  RunHLSeek(seek, list);
  return true;
}

bool HLList(int kind, TSearchResultList& list) {
  list.clear();
  TStockCheck_HL_Base check;
  TStockSeek_HL_Data seek;
  seek.SetCheck(&check);
  seek.SetSignalKind(static_cast<uint8_t>(kind));
  // With all flags at their default of 1, mode 1 and set 7 list each stock whose newest record has
  // a code from 1 to 24000 in at least one period.
  seek.SetMode(1);
  seek.SetNewest(true);
  seek.SetAllStocks(true);
  seek.SetPeriodSet(7);
  RunHLSeek(seek, list);
  return true;
}

// The statistics records of the kind that meet the advanced dialog's
// condition; nullopt when the dialog was cancelled.
std::optional<bool> HLAdvancedSelect(int kind, TDataList_DYWQ_GLTJ_N& filtered) {
  THLSignalSearchFrm& frm = AdvancedDialog();
  frm.SetSignalKind(kind);
  if (frm.ShowModal() != kMrOk) return std::nullopt;
  const TDataList_DYWQ_GLTJ_N* source = GetDywqStatList().FindByKind(kind);
  // Having no statistics for the kind counts as no match, which callers treat differently from a
  // cancel.
  if (source == nullptr) return false;
  return GetDywqStatCalc().SelectRecords(kind, *source, frm.Condition(), filtered);
}

bool HLAdvancedSearch(int kind, TSearchResultList& list) {
  TDataList_DYWQ_GLTJ_N filtered(kind);
  const std::optional<bool> any = HLAdvancedSelect(kind, filtered);
  // This tests whether there is an answer at all, i.e. whether the dialog was confirmed; the
  // answer itself is tested after the list is cleared.
  if (!any) return false;
  list.clear();
  if (!*any) return true;
  THLSignalSearchFrm& frm = AdvancedDialog();
  // The test holds a reference to filtered, which therefore must live until the seek has finished.
  TStockCheck_HL_Advance check(filtered);
  TStockSeek_HL_Data seek;
  seek.SetCheck(&check);
  seek.SetSignalKind(static_cast<uint8_t>(kind));
  seek.SetNewest(frm.Date().IsNewest());
  seek.SetDate(frm.Date().GetDate());
  frm.Plate().ConfigureSeek(seek);
  seek.SetPeriodSet(1);
  RunHLSeek(seek, list);
  return true;
}

bool HLAdvancedExport(int kind) {
  TDataList_DYWQ_GLTJ_N filtered(kind);
  const std::optional<bool> any = HLAdvancedSelect(kind, filtered);
  if (!any) return false;
  const std::string path = ProgramPath(kind == 1 ? "HighAdvanceSeekResult.xls" : "LowAdvanceSeekResult.xls");
  // With no matching record the file of an earlier export is removed, so that it cannot be taken
  // for the present result.
  if (!*any) return DeleteFileAt(path);
  return filtered.SaveData_Excel(path);
}

bool HLLevelCounts(int kind) {
  THLSignalBaseSearchFrm& frm = BaseDialog();
  // Stat mode comes first so that SetSignalKind starts with an empty selection and the statistics
  // caption.
  frm.SetStatMode(true);
  frm.SetSignalKind(kind);
  if (frm.ShowModal() != kMrOk) return false;
  const int days = frm.DaySpan();
  std::vector<bool> signals(kHLCodeCount);
  for (int c = 1; c <= kHLCodeCount; ++c) signals[static_cast<size_t>(c - 1)] = frm.Selection()[static_cast<size_t>(c)] != 0;
  // The day span becomes part of the name: kind 1 with 3 days gives "HighSignalUDCount3".
  const std::string stem = std::string(kind == 1 ? "HighSignalUDCount" : "LowSignalUDCount") + std::to_string(days);
  return GetDywqStatCalc().CalcData(kind, frm.GetStatPeriod(), days, signals, stem);
}

}  // namespace

void InstallHLSignalSearches() {
  // Starts from the services already set and replaces one member, so the other entries survive the
  // call to SetSearchServices.
  TSearchServices services = SearchServices();
  services.HLSignalFlows = {&HLBaseSearch, &HLList, &HLAdvancedSearch, &HLAdvancedExport, &HLLevelCounts};
  SetSearchServices(std::move(services));
}

}  // namespace qa::search
