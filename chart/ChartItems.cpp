/*
 * Draws and operates small tools on a stock chart: pictures that answer a click, and a
 * right-button drag that selects a span of bars. A picture stores the rectangle it last painted,
 * and hit tests use that, so Draw has to run before a click can land. The drag runs from MouseDown
 * through MouseMove to MouseUp, which turns its two end points into a Selection that the owner
 * collects with TakeSelection.
 */
#include "chart/ChartItems.h"

#include <cstdlib>

#include "chart/StockCalculate.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Screen.h"
#include "quote/FrmImage.h"

namespace qa {

// ---------------------------------------------------------------------------
// Clickable pictures

namespace stock_image {

TDrawItem_TXFH::~TDrawItem_TXFH() = default;

// An item without a click handler counts as inactive, so it is neither painted nor hit.
bool TDrawItem_TXFH::IsActive() const {
  const TStockImage& chart = Chart();
  return Enabled && on_click_ && chart.IsShowing() && chart.Pane() != nullptr;
}

bool TDrawItem_TXFH::HitTest(int x, int y) const { return IsActive() && !rect_.IsEmpty() && rect_.Contains({x, y}); }

bool TDrawItem_TXFH::Click(TMouseButton button, int x, int y) {
  if (button != TMouseButton::kLeft || !HitTest(x, y)) return false;
  Action();
  return true;
}

void TDrawItem_TXFH::Action() {
  // Keep the handler alive while it runs: it may replace itself.
  const TStockImage::TChartEvent handler = on_click_;
  if (handler) handler(Chart());
}

}  // namespace stock_image

void TDrawItem_ZBCSSZ::Draw(Canvas& canvas) {
  // Cleared first, so that an early return below leaves no clickable area from an earlier paint.
  rect_ = {};
  if (!IsActive()) return;
  const TBitmap& picture = GetFrmImage().imgZBSZ().Bitmap();
  const TRect pane = Chart().Pane()->PaneRect();
  const int w = picture.Width();
  const int h = picture.Height();
  // The picture stands in the margin left of the pane and is left out when it does not fit. With
  // the pane's left at 60 and bottom at 400, a 40 by 20 picture gets the rectangle 18, 378, 58,
  // 398.
  if (w <= 0 || h <= 0 || h >= pane.Height() - 2 || w >= pane.left - 2) return;
  const int right = pane.left - 2;
  const int bottom = pane.bottom - 2;
  rect_ = {right - w, bottom - h, right, bottom};
  canvas.Draw(rect_.left, rect_.top, picture);
}

void TDrawItem_ZBQH::Draw(Canvas& canvas, const TRect& strip, std::string_view caption) {
  rect_ = {};
  if (!IsActive() || caption.empty() || strip.Width() < ButtonWidth || strip.Height() < ButtonHeight) return;
  const TStockImage& chart = Chart();
  canvas.Save();
  // The background is filled over the strip's whole height, while the button below is only
  // ButtonHeight tall and centred in it.
  const TRect area{strip.right - ButtonWidth, strip.top, strip.right, strip.bottom};
  canvas.SetBrushColor(chart.IndicatorParams().ImageBackColor);
  canvas.FillRect(area);

  const int top = strip.top + (strip.Height() - ButtonHeight) / 2;
  const TRect button{area.left, top, area.right, top + ButtonHeight};
  // A rectangle with its corners cut on a 5-pixel round.
  const int l = button.left, t = button.top, r = button.right - 1, b = button.bottom - 1;
  constexpr int c = kCorner / 2;
  canvas.SetPen({kButtonColor, 1, PenStyle::kSolid, PenMode::kCopy});
  canvas.SetBrushColor(kButtonColor);
  canvas.Polygon({{l + c, t}, {r - c, t}, {r, t + c}, {r, b - c}, {r - c, b}, {l + c, b}, {l, b - c}, {l, t + c}});

  constexpr uint32_t kLine = kDtSingleLine | kDtVCenter | kDtNoPrefix;
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.SetFontName("宋体");
  canvas.SetFontBold(false);
  canvas.SetFontColor(kArrowColor);
  canvas.SetFontSize(6);
  // The arrow takes the rightmost 12 pixels, and the caption is centred in what remains.
  canvas.DrawText("▼", TRect{button.right - 12, button.top + 2, button.right, button.bottom}, kDtLeft | kLine);
  canvas.SetFontSize(9);
  canvas.DrawText(caption, TRect{button.left, button.top, button.right - 12, button.bottom}, kDtCenter | kLine);
  canvas.Restore();
  rect_ = button;
}

void TDrawItem_ZBQH::Action() {
  // Set before the handler runs, so the handler can read the screen position of the button's lower
  // left corner.
  ScreenPoint = Chart().ClientToScreen({rect_.left, rect_.bottom});
  TDrawItem_TXFH::Action();
}

// ---------------------------------------------------------------------------
// Interval selection

TDrawItem_KXQJTJ::~TDrawItem_KXQJTJ() {
  // Destroyed in mid-drag, the item would otherwise leave the cursor confined.
  if (Dragging) {
    if (TScreen* screen = TScreen::Current()) screen->ReleaseCursor();
  }
}

// The right button starts a drag and holds the cursor 5 pixels inside the chart's margins. Another
// button, or a disabled item, cancels a running drag without building a selection.
void TDrawItem_KXQJTJ::MouseDown(TMouseButton button, int x, int y) {
  if (Enabled && button == TMouseButton::kRight) {
    TStockImage& chart = Chart();
    if (TScreen* screen = TScreen::Current()) {
      const TDrawItem_TX_BTQY& area = chart.TitleArea();
      const TPoint top_left = chart.ClientToScreen({area.LeftMargin + 5, area.TopBandHeight() + 5});
      const TPoint bottom_right =
          chart.ClientToScreen({chart.Width() - area.RightMargin - 5, chart.Height() - area.BottomBand - 5});
      screen->ConfineCursor({top_left.x, top_left.y, bottom_right.x, bottom_right.y});
    }
    StartPoint = {x, y};
    // Minus one marks a corner not yet known, so no rectangle is painted until the first move.
    CurrentPoint = {-1, -1};
    Dragging = true;
    return;
  }
  EndDrag();
}

void TDrawItem_KXQJTJ::MouseMove(TShiftState shift, int x, int y) {
  if (!Enabled || (shift & kSsRight) == 0 || !Dragging) return;
  // Both the old and the new rectangle are invalidated: the first to erase, the second to draw.
  InvalidateRubber(CurrentPoint);
  CurrentPoint = {x, y};
  InvalidateRubber(CurrentPoint);
}

void TDrawItem_KXQJTJ::MouseUp(TMouseButton button, int /*x*/, int /*y*/) {
  if (!Enabled || button != TMouseButton::kRight || !Dragging) return;
  // Must come before EndDrag, which resets the two points this reads.
  BuildSelection();
  EndDrag();
}

void TDrawItem_KXQJTJ::EndDrag() {
  const bool was = Dragging;
  Dragging = false;
  StartPoint = {-1, -1};
  CurrentPoint = {-1, -1};
  if (!was) return;  // nothing drawn, nothing held
  if (TScreen* screen = TScreen::Current()) screen->ReleaseCursor();
  Chart().Invalidate();
}

void TDrawItem_KXQJTJ::InvalidateRubber(TPoint corner) {
  if (StartPoint.x <= 0 || StartPoint.y <= 0 || corner.x <= 0 || corner.y <= 0) return;
  // The drag may go in any direction, so the corners are sorted. The extra pixel covers the far
  // edges: from 100, 50 to 80, 90 gives 80, 50, 101, 91.
  const TRect r{std::min(StartPoint.x, corner.x), std::min(StartPoint.y, corner.y),
                std::max(StartPoint.x, corner.x) + 1, std::max(StartPoint.y, corner.y) + 1};
  Chart().InvalidateRect(r);
}

void TDrawItem_KXQJTJ::PaintOverlay(Canvas& canvas) const {
  if (!Dragging || StartPoint.x <= 0 || StartPoint.y <= 0 || CurrentPoint.x <= 0 || CurrentPoint.y <= 0) return;
  canvas.Save();
  // XOR with white inverts what lies beneath, so the outline shows on dark and light ground alike.
  canvas.SetPen({kColorWhite, 1, PenStyle::kSolid, PenMode::kXor});
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.Rectangle(std::min(StartPoint.x, CurrentPoint.x), std::min(StartPoint.y, CurrentPoint.y),
                   std::max(StartPoint.x, CurrentPoint.x), std::max(StartPoint.y, CurrentPoint.y));
  canvas.Restore();
}

void TDrawItem_KXQJTJ::BuildSelection() {
  // Emptied first, so a drag that fails a check below also discards an earlier selection that was
  // not collected.
  Selection = {};
  TStockImage& chart = Chart();
  const TDayList* bars = chart.PaneBars();
  // A horizontal travel of 4 pixels or less is no selection: 100 to 104 stops here, 100 to 105
  // goes on. Vertical travel does not count.
  if (std::abs(StartPoint.x - CurrentPoint.x) <= 4 || bars == nullptr) return;
  int i = chart.BarIndexAtX(StartPoint.x);
  int j = chart.BarIndexAtX(CurrentPoint.x);
  const int count = static_cast<int>(bars->size());
  if (i < 0 || j < 0 || i >= count || j >= count || i == j) return;
  // Dragging right to left gives the same span: bars 40 and 25 become 25 and 40.
  if (i > j) std::swap(i, j);
  const RDataRecord_STK_DAY& first = *(*bars)[static_cast<size_t>(i)];
  const RDataRecord_STK_DAY& last = *(*bars)[static_cast<size_t>(j)];
  // A bar whose date is 0 falls back to its key_date; if the result is still not positive, no
  // selection is made.
  const int32_t start_date = first.date != 0 ? first.date : first.key_date;
  const int32_t end_date = last.date != 0 ? last.date : last.key_date;
  if (start_date <= 0 || end_date <= 0) return;
  RDataRecord_KXQJTJ s;
  s.Chart = &chart;
  s.Code = chart.StockCode();
  s.Period = chart.Period();
  s.CustomDays = chart.Period() == kPeriodCustom ? chart.CustomDays() : 0;
  s.Adjust = chart.Adjust();
  s.StartDate = start_date;
  s.StartTime = first.time;
  s.EndDate = end_date;
  s.EndTime = last.time;
  Selection = std::move(s);
}

bool TDrawItem_KXQJTJ::TakeSelection(RDataRecord_KXQJTJ& out) {
  // An empty Code stands for no selection, and out is then left untouched.
  if (Selection.Code.empty()) return false;
  out = std::move(Selection);
  // A moved-from record need not be empty, so it is reset; a second call then returns false.
  Selection = {};
  return true;
}

}  // namespace qa
