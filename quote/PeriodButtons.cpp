/*
 * Builds, places and updates period buttons with count labels, and grids of tagged buttons in a
 * box. A period list holds plain pointers to controls owned by the parent; building fills it, the
 * other period functions work through it, and clearing frees the controls along with the entries.
 * The counting functions write numbers into the entries only, so ShowPeriodCounts must follow to
 * bring them to the labels. Group buttons have no list and are found by scanning the box's
 * children at each call.
 */
#include "quote/PeriodButtons.h"

#include <algorithm>

#include "core/Period.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "quote/DywqRecords.h"
#include "quote/RecordHelpers.h"

namespace qa {

namespace {

// Freeing goes through the parent, so a control without one is left alone.
void FreeChild(TControl* c) {
  if (c == nullptr) return;
  if (TWinControl* parent = c->Parent()) (void)parent->RemoveControl(c);  // frees it
}

void AddEntry(TWinControl& parent, TDataList_ZQKJ& list, uint8_t period, int32_t days, const std::string& caption) {
  RDataRecords_ZQKJ e;
  e.period = period;
  e.days = days;
  e.button = &parent.Add<TButton>();
  e.button->SetBounds(0, 0, kPeriodButtonWidth, kPeriodButtonHeight);
  e.button->SetCaption(caption);
  e.label = &parent.Add<TLabel>();
  e.label->SetAutoSize(false);
  e.label->SetBounds(0, 0, kPeriodButtonWidth, kPeriodLabelHeight);
  e.label->SetLayout(TTextLayout::kTop);
  e.label->SetAlignment(TAlignment::kCenter);
  // -1 means not counted yet, which ShowPeriodCounts shows as an empty label; 0 is a real count.
  e.count = -1;
  list.Add(e);
}

// The grid cell of item i of n: column by column, rows = ceil(n / columns).
struct TGrid {
  int col_width = 0;
  int row_height = 0;
  int rows = 0;
};
// Needs columns and n above 0, which both callers check, as each ends up as a divisor. Seven items
// in 3 columns give (7 + 2) / 3 = 3 rows. The margins come in the order left, bottom, right, top.
// Pixels left over by the division stay unused at the right and bottom.
TGrid GridOf(const TControl& parent, int n, int columns, int left, int bottom, int right, int top) {
  TGrid g;
  g.col_width = (parent.Width() - left - right) / columns;
  g.rows = (n + columns - 1) / columns;
  g.row_height = (parent.Height() - top - bottom) / g.rows;
  return g;
}

template <class Fn>
void ForEachEntry(TDataList_ZQKJ& list, Fn&& fn) {
  for (int i = 0; i < list.Count(); ++i) fn(*list.Items(i));
}

}  // namespace

// ---- period buttons ----------------------------------------------------------------

void BuildPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, bool with_all, int custom_max,
                        TPeriodSet periods) {
  // Runs before the parent test, so a call without a parent still empties the list.
  ClearPeriodButtons(list);
  if (parent == nullptr) return;
  // The day count -1 is what tells this entry from the plain day period, which has the same code
  // with 0 days.
  if (with_all) AddEntry(*parent, list, kPeriodDay, -1, kAllPeriodsCaption);
  for (const uint8_t p : kPeriodButtonDayOrder) {
    if (periods & PeriodBit(p)) AddEntry(*parent, list, p, 0, PeriodName(p, 0));
  }
  for (int n = 2; n <= custom_max; ++n) AddEntry(*parent, list, kPeriodCustom, n, PeriodName(kPeriodCustom, n));
  for (const uint8_t p : kPeriodButtonMinuteOrder) {
    if (periods & PeriodBit(p)) AddEntry(*parent, list, p, 0, PeriodName(p, 0));
  }
}

void BuildCustomPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, int from_days, int to_days) {
  ClearPeriodButtons(list);
  if (parent == nullptr) return;
  for (int n = from_days; n <= to_days; ++n) AddEntry(*parent, list, kPeriodCustom, n, PeriodName(kPeriodCustom, n));
}

void ClearPeriodButtons(TDataList_ZQKJ& list) {
  // The controls go while the entries still point to them; emptying the list first would leave
  // them on the parent with nothing to find them by.
  ForEachEntry(list, [](RDataRecords_ZQKJ& e) {
    FreeChild(e.button);
    FreeChild(e.label);
    e.button = nullptr;
    e.label = nullptr;
  });
  list.Clear();
}

void LayoutPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, int columns, int left, int bottom, int right,
                         int top) {
  if (parent == nullptr || columns <= 0 || list.Count() == 0) return;
  const TGrid g = GridOf(*parent, list.Count(), columns, left, bottom, right, top);
  for (int i = 0; i < list.Count(); ++i) {
    RDataRecords_ZQKJ& e = *list.Items(i);
    // With 3 rows, item 5 lands in column 1, row 2. Cells only set the spacing: controls keep
    // their size, so they overlap when the cells are smaller.
    const int x = left + g.col_width * (i / g.rows);
    const int y = top + g.row_height * (i % g.rows);
    // An entry without a button still uses up its cell, so the others do not move.
    if (e.button == nullptr) continue;
    e.button->SetBounds(x, y, e.button->Width(), e.button->Height());
    if (e.label != nullptr) e.label->SetBounds(x, e.button->Top() + e.button->Height() + 1, e.label->Width(),
                                               e.label->Height());
  }
}

void SetPeriodCaptions(TDataList_ZQKJ& list, std::string_view format) {
  if (format.empty()) return;
  ForEachEntry(list, [format](RDataRecords_ZQKJ& e) {
    // The argument is the entry's day count, which is 0 for the fixed periods and -1 for the
    // all-periods entry.
    if (e.button != nullptr) e.button->SetCaption(conv::Format(format, {e.days}));
  });
}

void SetPeriodButtonsHandler(TDataList_ZQKJ& list, const TNotifyEvent& handler) {
  ForEachEntry(list, [&handler](RDataRecords_ZQKJ& e) {
    if (e.button != nullptr) e.button->SetOnClick(handler);
  });
}

void SetPeriodButtonsWidth(TDataList_ZQKJ& list, int width) {
  ForEachEntry(list, [width](RDataRecords_ZQKJ& e) {
    if (e.button != nullptr) e.button->SetWidth(width);
    if (e.label != nullptr) e.label->SetWidth(width);
  });
}

int FindPeriodEntry(const TDataList_ZQKJ& list, uint8_t period, int32_t days) {
  for (int i = 0; i < list.Count(); ++i) {
    const RDataRecords_ZQKJ& e = *list.Items(i);
    // Both must match, since the custom periods share one code and differ only in days.
    if (e.period == period && e.days == days) return i;
  }
  return -1;
}

int AllPeriodsButtonIndex(const TDataList_ZQKJ& list) { return FindPeriodEntry(list, kPeriodDay, -1); }

int FindPeriodButton(const TDataList_ZQKJ& list, const TControl* button) {
  if (button == nullptr) return -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.Items(i)->button == button) return i;
  }
  return -1;
}

void CountSignalsPerPeriod(TDataList_ZQKJ& list, std::span<const RDataRecord_DYWQ_ZB> records) {
  ForEachEntry(list, [records](RDataRecords_ZQKJ& e) {
    // Takes the size of the whole span, so records of periods that have no button are counted here
    // too.
    e.count = e.period == kPeriodDay && e.days == -1 ? static_cast<int32_t>(records.size())
                                                     : CountDywqRecordsOfPeriod(e.period, e.days, records);
  });
}

void CountSignalsFromList(TDataList_ZQKJ& list, const TDataList_GPSSJG_A* groups, bool all_codes) {
  ResetPeriodCounts(list);
  if (groups == nullptr || groups->Count() == 0) return;
  // One entry is the all-periods one, so 6 entries need 5 groups. With 4 the sum could miss a
  // period, and the total stays at -1 rather than show too low a number.
  const bool total_known = groups->Count() >= list.Count() - 1;
  ForEachEntry(list, [&](RDataRecords_ZQKJ& e) {
    if (e.period == kPeriodDay && e.days == -1) {
      if (total_known) e.count = CountAllGroupCodes(*groups, all_codes);
    } else {
      e.count = CountGroupCodesOf(*groups, e.period, e.days, all_codes);
    }
  });
}

void ResetPeriodCounts(TDataList_ZQKJ& list) {
  ForEachEntry(list, [](RDataRecords_ZQKJ& e) { e.count = -1; });
}

void ShowPeriodCounts(TDataList_ZQKJ& list, bool clear) {
  ForEachEntry(list, [clear](RDataRecords_ZQKJ& e) {
    if (e.label == nullptr) return;
    const std::string text = clear || e.count == -1 ? std::string() : std::to_string(e.count) + "只";
    if (e.label->Caption() != text) e.label->SetCaption(text);
  });
}

// ---- group-box button grids ----------------------------------------------------------

TButton* MakeGroupButton(TWinControl& box, std::string_view caption, int width) {
  TButton& b = box.Add<TButton>();
  b.SetBounds(0, 0, width, kGroupButtonHeight);
  b.SetCaption(std::string(caption));
  return &b;
}

// The tag carries v and the caption v - offset: first 1, last 3 and offset 1 give captions of 0,
// 1, 2 on tags 1, 2, 3. FindGroupButton thus takes v, not the number shown. All buttons start at
// 0, 0 until LayoutGroupButtons places them.
void BuildNumberButtons(TWinControl& box, std::string_view format, int width, int offset, int last, int first) {
  RemoveGroupButtons(box);
  for (int v = first; v <= last; ++v) {
    TButton* b = MakeGroupButton(box, conv::Format(format, {v - offset}), width);
    b->SetTag(v);
  }
}

void RemoveGroupButtons(TWinControl& box) {
  // Walks a separate vector of pointers, so removing a child does not shift the indexes still to
  // be visited.
  for (TButton* b : GroupButtons(box)) (void)box.RemoveControl(b);
}

TButton* FindGroupButton(const TWinControl& box, int64_t tag) {
  for (TButton* b : GroupButtons(box)) {
    if (b->Tag() == tag) return b;
  }
  return nullptr;
}

std::vector<TButton*> GroupButtons(const TWinControl& box) {
  std::vector<TButton*> out;
  for (int i = 0; i < box.ControlCount(); ++i) {
    // The cast also accepts classes derived from TButton; other children are skipped and take no
    // grid cell.
    if (auto* b = dynamic_cast<TButton*>(box.Controls(i))) out.push_back(b);
  }
  return out;
}

void LayoutGroupButtons(TWinControl& box, int columns, int left, int bottom, int right, int top) {
  const std::vector<TButton*> buttons = GroupButtons(box);
  if (columns <= 0 || buttons.empty()) return;
  const TGrid g = GridOf(box, static_cast<int>(buttons.size()), columns, left, bottom, right, top);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const int n = static_cast<int>(i);
    buttons[i]->SetBounds(left + g.col_width * (n / g.rows), top + g.row_height * (n % g.rows), buttons[i]->Width(),
                          buttons[i]->Height());
  }
}

}  // namespace qa
