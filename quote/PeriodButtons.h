// The period buttons of the signal result windows and the button grids of
// the search dialogs.
//
// Period buttons: a column of push buttons, one per period a signal list
// holds, each with a label under it showing how many stocks the period has
// ("%d只"). The entries live in a TDataList_ZQKJ; the buttons and labels are
// children of the parent control, made and freed only through these
// functions (ClearPeriodButtons before the parent goes, or the parent frees
// them with itself).
//
// Group buttons: push buttons in a group box, numbered by their tag, laid
// out in a grid.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordList.h"
#include "core/RecordTypes.h"
#include "core/SignalList.h"
#include "platform/gfx/Control.h"

namespace qa {

class TButton;

// A set of period codes: bit (1 << code).
using TPeriodSet = uint32_t;
constexpr TPeriodSet PeriodBit(uint8_t code) { return TPeriodSet{1} << code; }

// Sizes of a period button and its label.
inline constexpr int kPeriodButtonWidth = 50;
inline constexpr int kPeriodButtonHeight = 18;
inline constexpr int kPeriodLabelHeight = 14;
inline constexpr char kAllPeriodsCaption[] = "全部";
// The day-based periods in button order, then the minute periods.
inline constexpr uint8_t kPeriodButtonDayOrder[] = {0, 1, 2, 13, 14};
inline constexpr uint8_t kPeriodButtonMinuteOrder[] = {9, 4, 5, 6, 7, 8, 12, 10, 11};

// ---- period buttons ----------------------------------------------------------------
// Clears the list, then (with a parent) makes in this order: "全部" (period
// 0, days -1) with with_all; day, week, month, quarter and year when in
// periods; the custom periods of 2..custom_max days when custom_max > 1;
// the minute periods 1, 5, 10, 15, 30, 60, 80, 90 and 120 when in periods.
void BuildPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, bool with_all, int custom_max,
                        TPeriodSet periods);
// Clears the list, then one custom-period entry per day count.
void BuildCustomPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, int from_days, int to_days);
// Frees every entry's button and label, then empties the list.
void ClearPeriodButtons(TDataList_ZQKJ& list);
// The entries in `columns` columns filled top to bottom, column by column,
// inside the parent less the margins; each label one pixel under its button.
void LayoutPeriodButtons(TWinControl* parent, TDataList_ZQKJ& list, int columns, int left, int bottom, int right,
                         int top);
// Each caption = format applied to the entry's day count (not for an empty
// format).
void SetPeriodCaptions(TDataList_ZQKJ& list, std::string_view format);
void SetPeriodButtonsHandler(TDataList_ZQKJ& list, const TNotifyEvent& handler);
void SetPeriodButtonsWidth(TDataList_ZQKJ& list, int width);
// Index of the entry, or -1.
int FindPeriodEntry(const TDataList_ZQKJ& list, uint8_t period, int32_t days);
int AllPeriodsButtonIndex(const TDataList_ZQKJ& list);
int FindPeriodButton(const TDataList_ZQKJ& list, const TControl* button);

// The all-periods entry counts every record, the others their period's.
void CountSignalsPerPeriod(TDataList_ZQKJ& list, std::span<const RDataRecord_DYWQ_ZB> records);
// Counts from search groups (one per period and day count): -1 first; with
// groups, each period entry the codes of its group (-1 when missing) and
// the all-periods entry the total, but only when there are at least
// (entries - 1) groups. all_codes counts every code; else only named,
// non-ST stocks.
void CountSignalsFromList(TDataList_ZQKJ& list, const TDataList_GPSSJG_A* groups, bool all_codes);
void ResetPeriodCounts(TDataList_ZQKJ& list);
// clear: every label empty; else "%d只" of the count, or empty for -1.
// A label is set only when its text changes.
void ShowPeriodCounts(TDataList_ZQKJ& list, bool clear);

// ---- group-box button grids ----------------------------------------------------------
inline constexpr int kGroupButtonHeight = 18;
// A push button of that caption, width and height 18 in the box.
TButton* MakeGroupButton(TWinControl& box, std::string_view caption, int width);
// Removes the box's push buttons, then one button per value v from first to
// last, captioned format of (v - offset), with the tag v.
void BuildNumberButtons(TWinControl& box, std::string_view format, int width, int offset, int last, int first);
void RemoveGroupButtons(TWinControl& box);
TButton* FindGroupButton(const TWinControl& box, int64_t tag);
// The box's push buttons, in child order.
std::vector<TButton*> GroupButtons(const TWinControl& box);
// As LayoutPeriodButtons, for the box's push buttons.
void LayoutGroupButtons(TWinControl& box, int columns, int left, int bottom, int right, int top);

}  // namespace qa
