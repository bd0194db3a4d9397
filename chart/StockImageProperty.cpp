/*
 * Works out which bars a chart shows, how wide a column is and which bar the cursor is on. All
 * paging ends in SetFirstIndex and SetEndIndex, which check the index against the owner's list,
 * refresh the column range and then raise the change event. A move that changes both ends
 * therefore raises the event twice, the first time with only one end updated. After a data change
 * the cursor's bar is found again by date and time, the range is scrolled to it, and only then is
 * the cursor rewritten.
 */
#include "chart/StockImageProperty.h"

#include <algorithm>

#include "chart/ChartScale.h"
#include "chart/PaneHost.h"
#include "platform/Conventions.h"

namespace qa {

namespace {

// The signed count lets it be compared with indexes that may be negative.
int32_t BarsIn(const TDayList& bars) { return static_cast<int32_t>(bars.size()); }

// A bar's date: its date field when positive, else its key date.
int32_t ShownBarDate(const RDataRecord_STK_DAY& bar) { return bar.date > 0 ? bar.date : bar.key_date; }

}  // namespace

TStockImageProperty::TStockImageProperty(TPaneHost* owner) : TDrawItem(owner) { RangeChanged(); }

// ---- columns ------------------------------------------------------------------

int TStockImageProperty::ColumnX(int left, int column) const { return ColumnLeftX(left, bar_pitch_, column); }
int TStockImageProperty::BodyLeft(int left, int column) const { return BodyLeftX(left, bar_pitch_, column); }
int TStockImageProperty::BodyRight(int left, int column) const { return BodyRightX(left, bar_pitch_, column); }
int TStockImageProperty::CenterX(int left, int column) const { return CenterXOf(left, bar_pitch_, column); }

int TStockImageProperty::ColumnAtX(int left, int x) const {
  return ColumnAtXOf(left, bar_pitch_, visible_count_, x);
}

int TStockImageProperty::CursorStep() const {
  if (bar_pitch_ <= 0 || bar_pitch_ > 2) return 1;
  // Narrow bars are stepped over by about six pixels at a time: 3 bars at a pitch of 2, 12 bars at
  // 0.5.
  return static_cast<int>(conv::Round(6 / bar_pitch_));
}

bool TStockImageProperty::CoversList(const TDayList* bars) const {
  if (bars == nullptr) return false;
  const int32_t count = BarsIn(*bars);
  // An empty list is never covered, because the first index cannot be below a count of 0.
  return first_index_ >= 0 && first_index_ < count && count >= end_index_;
}

// ---- count and pitch ------------------------------------------------------------

void TStockImageProperty::SetVisibleCount(const TPaneHost& chart, int32_t n) {
  if (!IsOwner(chart)) return;
  if (n == visible_count_) {
    count_changed_ = false;
    return;
  }
  const int32_t old = visible_count_;
  visible_count_ = std::clamp(n, kMinVisibleCount, kMaxVisibleCount);
  // Compared after clamping, so asking for 10 while 20 are visible counts as no change.
  count_changed_ = visible_count_ != old;
}

void TStockImageProperty::UpdatePitch(const TPaneHost& chart, int plot_width) {
  if (!IsOwner(chart)) return;
  // The cast keeps the fraction: 630 pixels for 100 bars give 6.3 per column.
  if (visible_count_ > 0) bar_pitch_ = static_cast<double>(plot_width) / visible_count_;
}

int32_t TStockImageProperty::ZoomInCount(const TPaneHost& chart) const {
  // Only a proposal; the visible count stays as it is. Multiplying first turns 100 into 66.
  return IsOwner(chart) ? visible_count_ * 2 / 3 : visible_count_;
}

int32_t TStockImageProperty::ZoomOutCount(const TPaneHost& chart) const {
  if (!IsOwner(chart)) return visible_count_;
  const TDayList* bars = chart.PaneBars();
  if (bars == nullptr || BarsIn(*bars) < visible_count_) return visible_count_;
  // 100 bars grow to 125. The fixed step takes over above 1200, so 2000 becomes 2300 and not 2500.
  return std::min(visible_count_ + kMaxKLineNumber, visible_count_ * 5 / 4);
}

// ---- paging ------------------------------------------------------------------------

void TStockImageProperty::RaiseChange(TPaneHost& chart) {
  if (on_change_) on_change_(chart);
}

// Columns count from the left edge and the last one is inclusive: bars 40 to 140 (end excluded)
// give columns 0 to 99. An empty range gives -1.
void TStockImageProperty::RangeChanged() {
  first_column_ = 0;
  last_column_ = end_index_ - first_index_ - 1;
}

void TStockImageProperty::SetFirstIndex(TPaneHost& chart, int32_t i) {
  if (!IsOwner(chart)) return;
  const TDayList* bars = chart.PaneBars();
  const int32_t count = bars == nullptr ? 0 : BarsIn(*bars);
  // An index past the end goes back to 0, not to the last bar.
  if (count == 0 || i < 0 || i >= count) i = 0;
  const bool changed = i != first_index_;
  first_index_ = i;
  RangeChanged();
  if (changed) RaiseChange(chart);
}

void TStockImageProperty::SetEndIndex(TPaneHost& chart, int32_t i) {
  if (!IsOwner(chart)) return;
  const TDayList* bars = chart.PaneBars();
  const int32_t count = bars == nullptr ? 0 : BarsIn(*bars);
  // The end index is exclusive, so the count itself is a valid value.
  i = count == 0 ? 0 : std::clamp(i, 0, count);
  const bool changed = i != end_index_;
  end_index_ = i;
  RangeChanged();
  if (changed) RaiseChange(chart);
}

// The end is set first because the start is derived from its clamped value. With 100 visible, 250
// bars show 150 to 250; with 60 bars the start would be -40 and becomes 0.
void TStockImageProperty::ShowLast(TPaneHost& chart, const TDayList& bars) {
  if (!IsOwner(chart)) return;
  SetEndIndex(chart, BarsIn(bars));
  SetFirstIndex(chart, end_index_ - visible_count_);
}

void TStockImageProperty::ShowLastOfOwner(TPaneHost& chart) {
  if (!IsOwner(chart)) return;
  if (const TDayList* bars = chart.PaneBars()) ShowLast(chart, *bars);
}

void TStockImageProperty::ShowFirst(TPaneHost& chart) {
  SetFirstIndex(chart, 0);
  SetEndIndex(chart, first_index_ + visible_count_);
}

void TStockImageProperty::ResetRange(TPaneHost& chart) {
  SetFirstIndex(chart, 0);
  SetEndIndex(chart, 0);
}

void TStockImageProperty::RepairRange(TPaneHost& chart) {
  if (first_index_ < 0 || end_index_ < 0) ResetRange(chart);
}

// A usable end index is left alone, so a repaint does not undo the user's paging.
void TStockImageProperty::EnsureRange(TPaneHost& chart, const TDayList* bars) {
  if (!IsOwner(chart)) return;
  if (bars == nullptr) {
    ResetRange(chart);
  } else if (end_index_ <= 0 || end_index_ > BarsIn(*bars)) {
    ShowLast(chart, *bars);
  }
}

void TStockImageProperty::ScrollTo(TPaneHost& chart, int32_t index, int32_t column) {
  if (!IsOwner(chart)) return;
  const TDayList* bars = chart.PaneBars();
  if (bars == nullptr) return;
  // Computed in 64 bits so that a large index cannot overflow. Index 200 in column 30 with 100
  // visible gives the range 170 to 270. The end is tested first, so a list shorter than the window
  // goes to ShowLast.
  const int64_t end = int64_t{index} + visible_count_ - column;
  if (end > BarsIn(*bars)) {
    ShowLast(chart, *bars);
  } else if (int64_t{index} - column < 0) {
    ShowFirst(chart);
  } else {
    SetFirstIndex(chart, index - column);
    SetEndIndex(chart, static_cast<int32_t>(end));
  }
}

// The end moves first and the start follows it, which keeps the window full at the edge: from 290
// of 300 bars, a move of 50 stops at 200 to 300.
void TStockImageProperty::MoveRight(TPaneHost& chart, int32_t n) {
  SetEndIndex(chart, end_index_ + n);
  SetFirstIndex(chart, end_index_ - visible_count_);
}

// The mirror of MoveRight, with the start leading. From 30, a move of 50 gives -20, which
// SetFirstIndex turns into 0.
void TStockImageProperty::MoveLeft(TPaneHost& chart, int32_t n) {
  SetFirstIndex(chart, first_index_ - n);
  SetEndIndex(chart, first_index_ + visible_count_);
}

// ---- cursor ------------------------------------------------------------------------

void TStockImageProperty::SetCursor(const TPaneHost& chart, int32_t column, const RDataRecord_STK_DAY* bar) {
  if (!IsOwner(chart)) return;
  if (bar == nullptr) {
    cursor_column_ = cursor_date_ = cursor_time_ = -1;
    return;
  }
  cursor_column_ = column;
  cursor_date_ = ShownBarDate(*bar);
  cursor_time_ = bar->time;
}

// Binary search in which bars below low are earlier than the target and bars above high are later,
// so low ends on the first later bar. For days 2, 4 and 6 and target 5, low moves to 2, high drops
// to 1, and 2 is returned.
int32_t TStockImageProperty::FindBarByTime(const TDayList& bars, int32_t date, int32_t time) {
  int32_t low = 0;
  int32_t high = BarsIn(bars) - 1;
  while (low <= high) {
    const int32_t mid = (low + high) / 2;
    const RDataRecord_STK_DAY& bar = *bars[static_cast<size_t>(mid)];
    const int32_t bar_date = ShownBarDate(bar);
    int order;  // <0: the bar is earlier than the target, >0 later, 0 match
    if (bar_date != date) {
      order = bar_date < date ? -1 : 1;
    } else if (bar.time == 0 || bar.time == time) {
      order = 0;
    } else {
      order = bar.time < time ? -1 : 1;
    }
    if (order == 0) return mid;
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

void TStockImageProperty::RelocateCursor(TPaneHost& chart, bool reset) {
  if (!IsOwner(chart)) return;
  const TDayList* bars = chart.PaneBars();
  if (reset || bars == nullptr) {
    SetCursor(chart, 0, nullptr);
    ResetRange(chart);
    return;
  }
  const int32_t count = BarsIn(*bars);
  if (!HasCursor()) {
    // An index equal to the count always overshoots the end, which makes ScrollTo show the last
    // bars.
    ScrollTo(chart, count, 0);
    return;
  }
  const int32_t i = FindBarByTime(*bars, cursor_date_, cursor_time_);
  if (i >= 0 && i < count) {
    ScrollTo(chart, i, cursor_column_);
    // The column is recomputed because ScrollTo may have stopped at an edge. With 300 bars and 100
    // visible, bar 290 wanted in column 20 ends up in column 90. Change events raised by ScrollTo
    // still see the old cursor.
    SetCursor(chart, i - first_index_, (*bars)[static_cast<size_t>(i)].get());
  } else {
    // Reached when every bar is earlier than the cursor's, so there is no bar left to hold it.
    ScrollTo(chart, count, 0);
    SetCursor(chart, 0, nullptr);
  }
}

// ---- title area ----------------------------------------------------------------------

int32_t TDrawItem_TX_BTQY::TopBandHeight() const {
  // A band of 0 stays 0 even with bold fonts, so a chart without a title strip gains no empty
  // space.
  if (TopBand > 0 && Owner() != nullptr && Owner()->ChartIndicatorParams().FontBold) return TopBand + 10;
  return TopBand;
}

}  // namespace qa
