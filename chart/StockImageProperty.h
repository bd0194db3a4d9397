// The layout object of a chart (TStockImageProperty) and its title area
// (TDrawItem_TX_BTQY).
//
// The layout object holds what every chart of a stacked K-line panel shares:
// how many bar columns are visible, the pixel pitch of a column, which bars
// are visible (first and end index into the displayed bar list) and where
// the cursor is (its column, and the date and time of its bar, which keep it
// on the same bar across paging, period and adjustment changes). A chart
// makes its own layout object; a panel gives every further chart the first
// chart's object, so paging, zoom and the cursor move all charts in step.
//
// Owner rule: every operation that changes the object takes the calling
// chart and does nothing unless that chart is the Owner (the chart that made
// it). The paging functions work on the Owner's displayed bar list
// (TPaneHost::PaneBars). The Owner frees the object; a chart that borrows it
// must be destroyed first or be given another object.
//
// The title area frames one chart's pane: the bands above, below, left and
// right of it. Each chart has its own; the chart and the panel write its four
// fields directly.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "core/StockType.h"

namespace qa {

class TPaneHost;

// Base of the drawing helpers a chart owns.
class TDrawItem {
 public:
  explicit TDrawItem(TPaneHost* owner) : owner_(owner) {}
  virtual ~TDrawItem() = default;
  TDrawItem(const TDrawItem&) = delete;
  TDrawItem& operator=(const TDrawItem&) = delete;

  // The chart that made the item; never changes.
  TPaneHost* Owner() const { return owner_; }

 private:
  TPaneHost* owner_;
};

// Visible-bar limits of a chart.
inline constexpr int32_t kMinVisibleCount = 20;
inline constexpr int32_t kMaxVisibleCount = 10000;
inline constexpr int32_t kDefaultVisibleCount = 100;
// kMaxKLineNumber (core/StockType.h): the largest visible-bar setting.

class TStockImageProperty : public TDrawItem {
 public:
  // Raised with the calling chart whenever FirstIndex or EndIndex takes a new
  // value.
  using TChangeEvent = std::function<void(TPaneHost& sender)>;

  explicit TStockImageProperty(TPaneHost* owner);

  bool IsOwner(const TPaneHost& chart) const { return Owner() == &chart; }

  // ---- columns (left: x of the pane's plot area) ----
  int32_t VisibleCount() const { return visible_count_; }
  // Whether the last SetVisibleCount changed VisibleCount.
  bool CountChanged() const { return count_changed_; }
  // Pixels per column; recomputed by every layout of the Owner's pane.
  double BarPitch() const { return bar_pitch_; }

  int ColumnX(int left, int column) const;
  int BodyLeft(int left, int column) const;
  int BodyRight(int left, int column) const;
  int CenterX(int left, int column) const;
  // Trunc((x - left) / BarPitch), at most VisibleCount - 1; -1 without pitch.
  int ColumnAtX(int left, int x) const;
  // Bars per cursor key step: 1 above 2 pixels per bar (or without pitch),
  // else Round(6 / BarPitch).
  int CursorStep() const;
  // The list exists, 0 <= FirstIndex < its count and EndIndex <= its count:
  // a pane draws its curves only then.
  bool CoversList(const TDayList* bars) const;

  // ---- count and pitch (Owner only) ----
  // n clamped into 20..10000 when it differs from VisibleCount.
  void SetVisibleCount(const TPaneHost& chart, int32_t n);
  void UpdatePitch(const TPaneHost& chart, int plot_width);
  // Two thirds of VisibleCount for the Owner; VisibleCount for others.
  int32_t ZoomInCount(const TPaneHost& chart) const;
  // For the Owner with at least VisibleCount bars: the smaller of
  // VisibleCount + 300 and VisibleCount * 5 / 4; else VisibleCount.
  int32_t ZoomOutCount(const TPaneHost& chart) const;

  // ---- paging (Owner only) ----
  int32_t FirstIndex() const { return first_index_; }
  int32_t EndIndex() const { return end_index_; }
  void SetOnChange(TChangeEvent handler) { on_change_ = std::move(handler); }

  // i, or 0 without bars or outside 0..count-1.
  void SetFirstIndex(TPaneHost& chart, int32_t i);
  // i clamped into 0..count; 0 without bars.
  void SetEndIndex(TPaneHost& chart, int32_t i);
  // The newest VisibleCount bars of `bars`.
  void ShowLast(TPaneHost& chart, const TDayList& bars);
  void ShowLastOfOwner(TPaneHost& chart);
  void ShowFirst(TPaneHost& chart);
  void ResetRange(TPaneHost& chart);
  // ResetRange when an index is negative (start of every pane paint).
  void RepairRange(TPaneHost& chart);
  // With a list: ShowLast when EndIndex is not inside 1..count; without:
  // ResetRange. Run before every pane paint.
  void EnsureRange(TPaneHost& chart, const TDayList* bars);
  // Puts the bar at `index` into `column` when the data allow, else shows
  // the first or the last bars.
  void ScrollTo(TPaneHost& chart, int32_t index, int32_t column);
  void MoveRight(TPaneHost& chart, int32_t n);
  void PageRight(TPaneHost& chart) { MoveRight(chart, visible_count_ / 2); }
  void MoveLeft(TPaneHost& chart, int32_t n);
  void PageLeft(TPaneHost& chart) { MoveLeft(chart, visible_count_ / 2); }
  int32_t LastVisibleColumn() const { return end_index_ - first_index_ - 1; }

  // ---- cursor ----
  int32_t FirstColumn() const { return first_column_; }
  int32_t LastColumn() const { return last_column_; }
  int32_t CursorColumn() const { return cursor_column_; }
  int32_t CursorDate() const { return cursor_date_; }
  int32_t CursorTime() const { return cursor_time_; }
  bool HasCursor() const { return cursor_column_ >= 0; }
  // Owner only. With a bar: the column and the bar's date (its date field
  // when positive, else its key date) and time; null clears all three (-1).
  void SetCursor(const TPaneHost& chart, int32_t column, const RDataRecord_STK_DAY* bar);
  // The index of the bar at (date, time) in a list sorted by date and time
  // (a bar with time 0 matches any time of its date); when none matches,
  // the index of the first later bar (count when every bar is earlier).
  static int32_t FindBarByTime(const TDayList& bars, int32_t date, int32_t time);
  // Owner only: after the data changed, keeps the cursor on the same bar (or
  // the first one after it) in the same column when the data allow; with
  // `reset` or without bars clears it and the range.
  void RelocateCursor(TPaneHost& chart, bool reset);

 private:
  void RangeChanged();
  void RaiseChange(TPaneHost& chart);

  int32_t visible_count_ = kDefaultVisibleCount;
  bool count_changed_ = false;
  double bar_pitch_ = 1.0;
  int32_t first_index_ = 0;
  int32_t end_index_ = 0;
  TChangeEvent on_change_;
  int32_t first_column_ = 0;
  int32_t last_column_ = -1;
  int32_t cursor_column_ = -1;
  int32_t cursor_date_ = -1;
  int32_t cursor_time_ = -1;
};

// The title area of one chart: bands round the pane. Plain fields written
// directly by the chart and the stacked panel.
class TDrawItem_TX_BTQY : public TDrawItem {
 public:
  explicit TDrawItem_TX_BTQY(TPaneHost* owner) : TDrawItem(owner) {}

  int32_t BottomBand = 0;    // date-axis band under the pane (20 while shown)
  int32_t LeftMargin = 70;   // value labels left of the pane
  int32_t RightMargin = 30;  // band right of the pane
  int32_t TopBand = 20;      // title strip above the pane

  // The title strip's height used by all layout: TopBand + 10 when TopBand
  // is positive and the owner chart's indicator block asks for bold fonts,
  // else TopBand.
  int32_t TopBandHeight() const;
};

}  // namespace qa
