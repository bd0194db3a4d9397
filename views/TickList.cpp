/*
 * Paints rows of ticks from the view's own copy of the quote store, which SetHqData makes through
 * CopyTicks. Both lists count the whole rows that fit the image, then stretch the row pitch so
 * that they fill its height, and DrawTick formats one tick per row by comparing it with the tick
 * before it. One list stays on the latest ticks; the other keeps a page start moved by the Up and
 * Down keys, where -1 means following the end.
 */
#include "views/TickList.h"

#include <algorithm>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "views/GraphText.h"

namespace qa {

namespace {
constexpr TColor kLargeTickColor = 0xC000C0;
constexpr double kLargeTickLots = 500;
constexpr uint32_t kRowFlags = kDtSingleLine | kDtVCenter | kDtNoPrefix;
}  // namespace

void TStockGraph_HQ_A::SetHqData(TStockHqData* store) {
  // CopyTicks is virtual, so a derived list decides here which ticks its copy holds.
  ReplaceHqData(store != nullptr ? CopyTicks(*store) : nullptr);
  Redraw();
}

std::unique_ptr<TStockHqData> TStockGraph_HQ_A::CopyTicks(const TStockHqData& store) { return store.Clone(true); }

void TStockGraph_FBHQ::DrawTickRow(int row, const std::string& time, const std::string& price,
                                   const std::string& volume, const std::string& mark, const RTickRowColors& colors) {
  Canvas& c = ImageCanvas();
  c.SetFontSize(12);
  c.SetBrushStyle(BrushStyle::kClear);
  c.SetFontColor(style_.TitleFontColor1);
  // The pitch is 0 until a paint has set it; RowHeight stands in until then.
  const double p = row_pitch_ > 0 ? row_pitch_ : RowHeight();
  // Both edges are truncated from multiples of the same pitch, so rows meet without gaps or
  // overlap: at a pitch of 18.75, row 1 runs from 18 to 37 and row 2 starts at 37.
  const int top = static_cast<int>(conv::Trunc(row * p));
  const int bottom = static_cast<int>(conv::Trunc((row + 1) * p));
  const int w = Image().Width();
  // The last 15 pixels are kept for the mark and the rest is split in three. An image 195 wide
  // gives t = 60: time 3 to 60, price 63 to 117, volume 123 to 177, mark 183 to 192.
  const int t = (w - 15) / 3;
  c.SetFontColor(colors.time);
  c.DrawText(time, TRect{3, top, t, bottom}, kRowFlags | kDtLeft);
  c.SetFontColor(colors.price);
  c.DrawText(price, TRect{t + 3, top, 2 * t - 3, bottom}, kRowFlags | kDtRight);
  c.SetFontColor(colors.volume);
  c.DrawText(volume, TRect{2 * t + 3, top, w - 18, bottom}, kRowFlags | kDtRight);
  c.SetFontColor(colors.mark);
  c.DrawText(mark, TRect{w - 12, top, w - 3, bottom}, kRowFlags | kDtRight);
}

void TStockGraph_FBHQ::DrawIndexTickRow(int row, const std::string& time, const std::string& price,
                                        const std::string& amount, const RTickRowColors& colors) {
  Canvas& c = ImageCanvas();
  c.SetFontSize(12);
  c.SetBrushStyle(BrushStyle::kClear);
  const double p = row_pitch_ > 0 ? row_pitch_ : RowHeight();
  const int top = static_cast<int>(conv::Trunc(row * p));
  const int bottom = static_cast<int>(conv::Trunc((row + 1) * p));
  const int w = Image().Width();
  const int t = w / 3;
  c.SetFontColor(colors.time);
  c.DrawText(time, TRect{3, top, t, bottom}, kRowFlags | kDtLeft);
  c.SetFontColor(colors.price);
  c.DrawText(price, TRect{t + 3, top, 2 * t - 3, bottom}, kRowFlags | kDtRight);
  // The amount takes the volume colour; colors.mark has no use in this row.
  c.SetFontColor(colors.volume);
  c.DrawText(amount, TRect{2 * t + 3, top, w - 3, bottom}, kRowFlags | kDtRight);
}

void TStockGraph_FBHQ::DrawTick(int row, const THqDataRecordArray& ticks, int i, bool index_rows) {
  const THqDataRecord& tick = ticks[static_cast<size_t>(i)];
  // Taken from the whole tick array, not the page, so the top row of a page is still compared with
  // the tick just above it. The day's first tick has none and passes null.
  const THqDataRecord* before = i > 0 ? &ticks[static_cast<size_t>(i - 1)] : nullptr;
  const TStockHqData& copy = HqData();
  // A tick that carries no code of its own is formatted by the code of the copy.
  const int32_t code = tick.code != 0 ? tick.code : copy.Code();
  RTickRowColors colors;
  colors.time = style_.TitleFontColor1;
  colors.price = GetUpDownColor(style_, tick.price, copy.PrevClose());
  const std::string time = FormatHourMinute(tick.time);
  const std::string price = FormatScaledValue(copy.PriceFormat(), tick.price);
  if (index_rows) {
    colors.volume = style_.ContentFontColor1;
    DrawIndexTickRow(row, time, price, FormatAmountOfCode(code, true, 0, TickAmountDelta(tick, before)), colors);
    return;
  }
  const int32_t volume = TickVolumeDelta(tick, before);
  // The limit is inclusive: 500 lots already get the large-tick colour.
  colors.volume = VolumeToLots(code, volume) >= kLargeTickLots ? kLargeTickColor : style_.ContentFontColor1;
  std::string mark;
  switch (TickTrend(tick, before)) {
    case 1:
      mark = "B";
      colors.mark = style_.UpFontColor;
      break;
    case 2:
      mark = "S";
      colors.mark = style_.DownFontColor;
      break;
    default:
      mark = "P";
      colors.mark = style_.TitleFontColor1;
      break;
  }
  DrawTickRow(row, time, price, FormatVolumeOfCodeEx(code, true, 0, volume), mark, colors);
}

void TStockGraph_FBHQ::PaintBackground() {
  Canvas& c = ImageCanvas();
  c.SetBrush(Brush{style_.ImageBackColor, BrushStyle::kSolid});
  c.SetPen(Pen{style_.MinGridLineColor, 1, PenStyle::kSolid, PenMode::kCopy});
  // The fill also wipes the rows of the last paint, which matters because the row text is drawn
  // with a clear brush. It must therefore come before the rows.
  c.Rectangle(0, 0, Image().Width(), Image().Height());
}

std::unique_ptr<TStockHqData> TExchangeDataStockGraph::CopyTicks(const TStockHqData& store) {
  if (HasTodayTicks(store.Code())) return MergeTodayTicks(store, true);
  return store.Clone(true);
}

int TStockGraph_FBHQ::TickRowHeight() {
  // A row is at least as high as its text: rows of RowHeight with a taller
  // text drew the last row's text past the list's bottom, into what lies
  // under the list (the tab strip of the side column).
  Canvas& c = ImageCanvas();
  // The same size as in the two row painters, and set before measuring; change them together. The
  // 1 in the maximum keeps the callers' division away from zero.
  c.SetFontSize(12);
  return std::max({1, static_cast<int>(RowHeight()), c.TextHeight("0")});
}

void TExchangeDataStockGraph::Paint() {
  TStockGraph::Paint();
  PaintBackground();
  const int h = Image().Height();
  // A height of 300 with rows of 16 gives 18 rows, and the pitch grows to about 16.67 to use up
  // the rest.
  const int rows = std::max(1, h / TickRowHeight());
  row_pitch_ = static_cast<double>(h) / rows;
  THqDataRecordArray ticks;
  HqData().GetTicks(ticks);
  const int n = static_cast<int>(ticks.size());
  const int k = std::min(n, rows);
  // With 50 ticks and 18 rows this is 32, so ticks 32 to 49 are drawn. With 5 ticks it is 0, and
  // the rows below them stay empty.
  first_shown_ = n - k;
  for (int j = 0; j < k; ++j) DrawTick(j, ticks, first_shown_ + j, false);
}

int TStockGraph_FBHQ_B::FirstShown() const {
  const int s = page_start_ < 0 ? HqData().TickCount() - page_rows_ : page_start_;
  return std::max(0, s);
}

void TStockGraph_FBHQ_B::Paint() {
  TStockGraph::Paint();
  const int h = Image().Height();
  page_rows_ = std::max(1, h / TickRowHeight());
  row_pitch_ = static_cast<double>(h) / page_rows_;
  PaintBackground();
  THqDataRecordArray ticks;
  HqData().GetTicks(ticks);
  const int n = static_cast<int>(ticks.size());
  const int s = page_start_ < 0 ? n - page_rows_ : page_start_;
  const bool index_rows = IsIndexCodeText(Code(), kIndexKindAll);
  for (int i = 0; i < page_rows_; ++i) {
    // Following the end with fewer ticks than rows makes s negative, for example 5 - 18 = -13; the
    // list then starts at tick 0.
    const int t = s < 0 ? i : s + i;
    if (t >= n) break;
    DrawTick(i, ticks, t, index_rows);
  }
}

void TStockGraph_FBHQ_B::PageForward() {
  if (page_start_ < 0) return;
  const int n = HqData().TickCount();
  // True while the next page would end before the last tick. With 50 ticks and 20 rows, start 0
  // goes to 20 (39 < 49); from 20 the test is 59 < 49, so the list returns to following the end
  // and shows 30 to 49.
  if (page_start_ + 2 * page_rows_ - 1 < n - 1) {
    page_start_ += page_rows_;
  } else {
    page_start_ = -1;
  }
}

// From the end, the step is taken from the page on show: with 50 ticks and 20 rows it goes from 30
// to 10, then to 0. The result is never negative, so paging back stops following the end, and new
// ticks no longer move the page.
void TStockGraph_FBHQ_B::PageBack() {
  const int a = page_start_ < 0 ? HqData().TickCount() - page_rows_ : page_start_;
  page_start_ = std::max(0, a - page_rows_);
}

void TStockGraph_FBHQ_B::KeyDown(uint16_t key, TShiftState shift) {
  (void)shift;
  if (key == kVkUp) {
    PageBack();
    Redraw();
  } else if (key == kVkDown) {
    PageForward();
    Redraw();
  }
}

void TStockGraph_FBHQ_B::SetCode(const std::string& code) {
  // Compared before the base call, while Code() still gives the old code. Setting the same code
  // again keeps the page.
  if (code != Code()) page_start_ = -1;
  TStockGraph_FBHQ::SetCode(code);
}

}  // namespace qa
