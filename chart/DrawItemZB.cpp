/*
 * Paints the overlays of a chart pane: ex-rights marks, bar annotations, the line-title strip, the
 * last-group hint, arrows, figures, pictures and signal marks, with their mouse hints. One
 * TPaneDrawItems is built per pane; BeforeSetData loads the data for the pane's stock, and
 * DrawMarks paints the marks that need no caller's value. SignalMarks is the shared state: arrows,
 * figures and stacked pictures ask its Fit for a free rectangle, signal items record theirs with
 * Add, and their hints look there. Data therefore comes first, then drawing, then hints. Free
 * functions at the end word calculation states and advice.
 */
#include "chart/DrawItemZB.h"

#include <algorithm>
#include <cmath>

#include "chart/PaneHost.h"
#include "chart/StockImageProperty.h"
#include "core/Period.h"
#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"

namespace qa {
namespace {

constexpr const char* kMarkFont = "宋体";

// Falls back to the key date for bars that carry no date of their own; FindBar compares the result
// with a signal's report date.
int BarDateOf(const RDataRecord_STK_DAY& bar) { return bar.date > 0 ? bar.date : bar.key_date; }

const TDayList& PeriodBarsOf(const TStockCalculate& pane) { return pane.PeriodBars(); }

// The factory handed to SetPaneOverlaysFactory. DrawItemsOf relies on the object being a
// TPaneDrawItems.
std::unique_ptr<TPaneOverlays> MakeDrawItems(TStockCalculate& pane) {
  return std::make_unique<TPaneDrawItems>(pane);
}

// Text of `font_height` pixels centred on x with its bottom on `bottom`.
void TextCentredAbove(Canvas& canvas, int x, int bottom, std::string_view text, int& top) {
  // The extent depends on the font set at this moment, so the caller sets the size first. The top
  // is handed back so that another text can be stacked above this one.
  const TSize ext = canvas.TextExtent(text);
  top = bottom - ext.cy;
  canvas.TextOut(x - ext.cx / 2, top, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDrawItem_ZB

bool TDrawItem_ZB::VisibleRange(int& first, int& end) const {
  // Gives the half-open range of bars that are on screen and also exist. With a first index of -3,
  // an end index of 120 and 100 displayed bars the result is 0 to 100, so callers can index the
  // bars with it. False means nothing to draw.
  const TStockCalculate& pane = Pane();
  first = pane.FirstIndex();
  end = std::min(pane.EndIndex(), pane.DisplayedCount());
  if (first < 0) first = 0;
  return first < end;
}

// ---------------------------------------------------------------------------
// TDrawItem_FQBZ

void TDrawItem_FQBZ::SetVisible(bool on) {
  // The margin is only ever raised, so a larger one set elsewhere stays, and switching the marks
  // off does not give the room back.
  visible_ = on;
  if (on && Pane().BottomMargin() < kMarkBandHeight) Pane().SetBottomMargin(kMarkBandHeight);
}

// The marks need period bars and a code that is an A share, a B share or a Beijing stock; for
// other codes nothing is drawn.
bool TDrawItem_FQBZ::IsActive() const {
  const TStockCalculate& pane = Pane();
  if (!visible_ || !pane.HasBars() || PeriodBarsOf(pane).empty()) return false;
  const int32_t code = CodeOfText(pane.StockCode());
  return IsAShareCode(code) || IsBShareCode(code) || IsBjStockCode(code);
}

// Compares the close of the bar before with the previous close that this bar carries; a drop of
// more than 0.2% between them counts as ex-rights. With a close of 10000 the limit is 20, so a
// carried value of 9970 is marked and 9985 is not. A carried value above the close never is. Bar 0
// has no predecessor and is refused.
bool TDrawItem_FQBZ::HasExRights(int index) const {
  const TDayList& bars = PeriodBarsOf(Pane());
  if (index <= 0 || index >= static_cast<int>(bars.size())) return false;
  const double before = bars[index - 1]->base.close;
  const double prev_close = bars[index]->base.prev_close;
  return before - prev_close > before * 0.002;
}

void TDrawItem_FQBZ::Draw(Canvas& canvas) {
  if (!IsActive()) return;
  int first = 0;
  int end = 0;
  if (!VisibleRange(first, end)) return;
  TStockCalculate& pane = Pane();
  canvas.Save();
  canvas.SetFontName(kMarkFont);
  canvas.SetFontBold(true);
  canvas.SetFontColor(kColorRed);
  canvas.SetBrushStyle(BrushStyle::kClear);
  const int bottom = pane.PaneRect().bottom;
  for (int i = first; i < end; ++i) {
    if (!HasExRights(i)) continue;
    // BarCenterX wants the position on the screen, not the bar index. The pane's own FirstIndex is
    // subtracted, not the clamped `first`, or the marks would shift whenever the pane starts
    // before bar 0.
    const int x = pane.BarCenterX(i - pane.FirstIndex());
    int s_top = 0;
    canvas.SetFontSize(8);
    TextCentredAbove(canvas, x, bottom, "S", s_top);
    canvas.SetFontSize(4);
    int ignored = 0;
    // The triangle's box overlaps the letter's by two pixels, which closes the gap between them:
    // with the letter's top at 289 its bottom is 291.
    TextCentredAbove(canvas, x, s_top + 2, "▲", ignored);
  }
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// TDrawItem_KXBZ

void TDrawItem_KXBZ::Load(std::string_view code) {
  // Cleared before the service is asked, so that without a service the previous stock's
  // annotations do not stay.
  annotations_.clear();
  const auto& load = ChartServices().LoadBarAnnotations;
  if (load) load(code, annotations_);
}

// Raises the bottom margin to the band's height in the same way as the ex-rights marks, so the two
// share one band.
void TDrawItem_KXBZ::SetVisible(bool on) {
  visible_ = on;
  if (on && Pane().BottomMargin() < kMarkBandHeight) Pane().SetBottomMargin(kMarkBandHeight);
}

// Annotations are matched by day, and they are shown in period 0 only.
bool TDrawItem_KXBZ::IsActive() const {
  const TStockCalculate& pane = Pane();
  return visible_ && pane.Period() == 0 && !annotations_.empty() && pane.IsShowing() && pane.HasBars();
}

// Collects the annotations of one bar in their loaded order; the first of them supplies the badge.
// The pointers lead into annotations_ and become invalid at the next Load. An index outside the
// bars, as a mouse position may give, leaves the list empty.
void TDrawItem_KXBZ::Find(int index, std::vector<const TBarAnnotation*>& out) const {
  out.clear();
  const TDayList* bars = Pane().DisplayedBars();
  if (bars == nullptr || index < 0 || index >= static_cast<int>(bars->size())) return;
  const int32_t key = (*bars)[index]->key_date;
  for (const TBarAnnotation& a : annotations_) {
    if (a.Date == key) out.push_back(&a);
  }
}

void TDrawItem_KXBZ::Draw(Canvas& canvas) {
  if (!IsActive()) return;
  int first = 0;
  int end = 0;
  if (!VisibleRange(first, end)) return;
  TStockCalculate& pane = Pane();
  std::vector<const TBarAnnotation*> found;
  for (int i = first; i < end; ++i) {
    Find(i, found);
    if (found.empty()) continue;
    // The three pixels leave room for the box, which is two pixels larger than the text on every
    // side: with the pane's bottom at 300 the text ends at 297 and the box at 299.
    DrawBadge(canvas, pane.BarCenterX(i - pane.FirstIndex()), pane.PaneRect().bottom - 3, found.size() > 1,
              *found.front());
  }
}

void TDrawItem_KXBZ::DrawBadge(Canvas& canvas, int x, int bottom, bool stacked, const TBarAnnotation& record) {
  canvas.Save();
  canvas.SetFontName(kMarkFont);
  canvas.SetFontSize(8);
  canvas.SetFontBold(false);
  canvas.SetFontColor(kColorWhite);
  canvas.SetPen(Pen{kColorWhite, 1});
  canvas.SetBrushColor(record.Color);
  const TSize ext = canvas.TextExtent(record.Tag);
  const int left = x - ext.cx / 2;
  // The box is the text's rectangle grown by two pixels, which is why the text is later drawn at
  // box.left + 2. A text 10 wide centred on 100 starts at 95, and the box runs from 93 to 107.
  const TRect box = TRect{left, bottom - ext.cy, left + ext.cx, bottom}.Inflate(2, 2);
  // A second box, shifted up and to the right, shows that the bar has more than one annotation. It
  // is painted first so that the front box covers most of it.
  if (stacked) canvas.Rectangle(box.Offset(2, -2));
  canvas.Rectangle(box);
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.TextOut(box.left + 2, box.top + 2, record.Tag);
  canvas.Restore();
}

// Answers only in the lowest 15 pixels of the pane, where the badges stand; horizontally the whole
// column of the bar counts. The titles of several annotations are joined on one line and their
// texts on separate lines.
std::string TDrawItem_KXBZ::Hint(int x, int y) {
  if (!IsActive() || y < Pane().PaneRect().bottom - 15) return {};
  std::vector<const TBarAnnotation*> found;
  Find(Pane().BarIndexAtX(x), found);
  if (found.empty()) return {};
  std::string title = found[0]->Title;
  std::string body = found[0]->Text;
  for (size_t i = 1; i < found.size(); ++i) {
    title = conv::Format("%s  %s", {title, found[i]->Title});
    body = conv::Format("%s%s%s", {body, "\r\n", found[i]->Text});
  }
  if (title.empty() || body.empty()) return {};
  // The stored texts hold line breaks as the four characters \r\n; they become the two control
  // characters here. The search goes on two characters further, just past the replacement.
  auto unescape = [](std::string& s) {
    for (size_t p = s.find("\\r\\n"); p != std::string::npos; p = s.find("\\r\\n", p + 2)) {
      s.replace(p, 4, "\r\n");
    }
  };
  unescape(title);
  unescape(body);
  // Set only once there is a hint to show, so the earlier returns leave the chart's hint kind as
  // it was.
  Pane().Chart().SetHintKind(kHintKindBarAnnotation);
  return conv::Format("%s%s%s", {title, "\r\n", body});
}

// ---------------------------------------------------------------------------
// TDrawItem_JXBT

bool TDrawItem_JXBT::Shown() const { return Pane().Chart().ShowLineTitles(); }

// The six extra pixels for bold text are added only to a strip that has a height: 18 becomes 24,
// but 0 stays 0, which DrawFrame and DrawTitles take as no strip.
int TDrawItem_JXBT::Height() const {
  if (!Shown()) return 0;
  if (StripHeight > 0 && Pane().IndicatorParams().FontBold) return StripHeight + 6;
  return StripHeight;
}

// Places the strip on top of the pane, overlapping the pane's first row by one pixel so that the
// two borders coincide. With a pane top of 100 and a height of 18 it covers 82 to 101. When titles
// are hidden the rectangle collapses to zero height at the pane's top.
void TDrawItem_JXBT::UpdateRect(const TRect& pane_rect) {
  rect_ = pane_rect;
  if (Shown()) {
    rect_.top -= Height();
    rect_.bottom = pane_rect.top + 1;
  } else {
    rect_.bottom = pane_rect.top;
  }
}

void TDrawItem_JXBT::DrawFrame(Canvas& canvas) {
  // A strip of height 0 (the trend panes') has no frame: its one row would
  // stand under the pane's title.
  if (!Shown() || Height() <= 0) return;
  canvas.Save();
  canvas.SetBrushColor(Pane().IndicatorParams().TableLineColor);
  canvas.FrameRect(rect_);
  canvas.Restore();
}

// Paints on the parent's canvas instead of the chart image, so positions are shifted by the image
// origin. Without a parent or its canvas nothing is drawn.
void TDrawItem_JXBT::DrawTitles(int x) {
  TStockCalculate& pane = Pane();
  TPaneHost& chart = pane.Chart();
  if (!Shown() || Height() <= 0 || !chart.HasParent()) return;
  Canvas* canvas = chart.ParentCanvas();
  if (canvas == nullptr) return;
  const int bar = pane.BarIndexAtX(x);
  TDataTitles titles;
  pane.GetLineTitles(bar, titles);
  if (titles.empty()) return;
  const TPoint origin = chart.ImageOrigin();
  const TColor back = pane.IndicatorParams().ImageBackColor;
  // Only the vertical shift is applied here, because left and right are set anew below with the
  // origin's x included.
  TRect r = rect_.Offset(0, origin.y + 1);
  // Several rows, or more than seven titles, need the full width and start at the left margin.
  // Otherwise the titles start behind the pane's own title.
  if (Rows > 1 || titles.size() > 7) {
    r.left = pane.TitleArea().LeftMargin + origin.x + 10;
  } else {
    r.left = origin.x + pane.TitleLeft() + 5;
  }
  // Keeps the right end free for the last-group hint, whose Space is 0 when it is not shown.
  r.right = pane.PlotRight() + origin.x - hint_.Space();
  canvas->Save();
  canvas->SetBrushColor(back);
  size_t next = 0;
  // A strip lower than 15 pixels gets one row whatever Rows says. In the other branch Rows is at
  // least 2, so the division below cannot be by zero.
  if (Rows < 2 || StripHeight < 15) {
    DrawTitleRow(*canvas, r, next, titles, back);
  } else {
    // Integer division may leave a few pixels unused at the bottom: a height of 31 in two rows
    // gives 15 each. The index `next` carries on from row to row, and titles that find no room in
    // the last row are left out.
    const int row_height = r.Height() / Rows;
    for (int row = 0; row < Rows && next < titles.size(); ++row) {
      TRect rr{r.left, r.top + row * row_height, r.right, r.top + (row + 1) * row_height};
      DrawTitleRow(*canvas, rr, next, titles, back);
    }
  }
  canvas->Restore();
}

// Draws titles from `next` on until one does not fit, and moves `next` past those it has dealt
// with so that the following row can continue.
void TDrawItem_JXBT::DrawTitleRow(Canvas& canvas, const TRect& rect, size_t& next, const TDataTitles& titles,
                                  TColor back) {
  const int limit = rect.right - 1;
  int x = rect.left;
  bool first = true;
  constexpr uint32_t kFlags = kDtSingleLine | kDtVCenter | kDtNoPrefix;
  canvas.SetBrushColor(back);
  while (next < titles.size()) {
    const TDataTitle& t = titles[next];
    const int w = canvas.TextWidth(t.Text);
    canvas.SetFontColor(t.Color);
    if (x + w > rect.right) {
      // A later title waits for the next row; a row's first one shows the
      // fields that fit, or is cut at the limit when not even one does.
      if (first) {
        // A title too wide even for an empty row is shortened and counted as done. If it were left
        // for the next row, it would fail there again and hold back the titles behind it.
        const std::string head = TitleFieldsThatFit(canvas, t.Text, limit - x);
        const int right = head.empty() ? limit : x + canvas.TextWidth(head);
        canvas.DrawText(head.empty() ? t.Text : head, TRect{x, rect.top, right, rect.bottom}, kFlags);
        x = right;
        ++next;
      }
      break;
    }
    canvas.DrawText(t.Text, TRect{x, rect.top, x + w, rect.bottom}, kFlags);
    x += w;
    ++next;
    first = false;
  }
  // Fills the rest of the row with the background, which wipes what a longer row of titles left
  // there.
  if (x < limit) canvas.FillRect(TRect{x, rect.top, limit, rect.bottom});
}

// ---------------------------------------------------------------------------
// TDrawItem_ZDYZQTS

void TDrawItem_ZDYZQTS::Update(const TDayList* bars) {
  // Works out how many days the last custom group holds. With groups of 5 days, an offset of 2 and
  // 101 bars, (2 + 101) % 5 gives 3; a result of 0 means that the last group is full. The sum is
  // made in 64 bits. Without bars, or with groups of one day, the result is 0 as well.
  const int32_t days = Pane().CustomDays();
  if (bars != nullptr && !bars->empty() && days > 1) {
    Remainder = static_cast<int>((CustomPeriodOffset(*bars) + static_cast<int64_t>(bars->size())) % days);
  } else {
    Remainder = 0;
  }
}

bool TDrawItem_ZDYZQTS::IsShown() const {
  return Enabled && Width > 0 && Pane().Period() == 3 && Pane().CustomDays() > 1;
}

// The width the title strip must give up, with five pixels of distance. A full last group needs no
// hint and takes no room.
int TDrawItem_ZDYZQTS::Space() const { return IsShown() && Remainder > 0 ? Width + 5 : 0; }

// Turns the remainder into a size: in groups of 5 a remainder of 3 gives 3, and 0 gives 5. It
// fails, leaving n untouched, when there are no custom days or when the remainder is larger than
// the group, as after a change of the day count without an Update.
bool TDrawItem_ZDYZQTS::LastGroupSize(int& n) const {
  const int32_t days = Pane().CustomDays();
  if (days > 0 && days >= Remainder) {
    n = Remainder > 0 ? Remainder : days;
    return true;
  }
  return false;
}

// Uses the right end of the strip, the part that DrawTitles keeps clear through Space, and gives
// up when the strip is too low or too narrow for the text.
void TDrawItem_ZDYZQTS::Draw(Canvas& canvas, const TRect& strip) {
  if (Space() <= 0 || strip.Height() <= 10 || strip.Width() <= Width) return;
  const RDataRecord_ZBCS& params = Pane().IndicatorParams();
  canvas.Save();
  canvas.SetFontName(kMarkFont);
  canvas.SetFontSize(9);
  canvas.SetFontBold(false);
  canvas.SetFontColor(params.DataColor);
  canvas.SetBrushColor(params.ImageBackColor);
  const TRect area{strip.right - Width, strip.top, strip.right, strip.bottom};
  canvas.DrawText(conv::Format("最后周期:包含%d天", {Remainder}), area,
                  kDtLeft | kDtSingleLine | kDtVCenter | kDtNoPrefix);
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// Marks

int MarkSize(const TStockCalculate& pane) {
  // An override is taken as it is, without the cap of 20. Otherwise the size follows the body
  // width, with a larger share as more bars are visible and bodies get thinner: a width of 20
  // gives 12 at 20 bars, 13 at 27 and 15 at 35. From 40 bars on the width is made odd, so 8
  // becomes 9. Very small results are raised by the callers.
  if (pane.MarkSizeOverride() != 0) return pane.MarkSizeOverride();
  const int w = pane.BarBodyRight(0) - pane.BarBodyLeft(0);
  const int32_t count = pane.LayoutObject().VisibleCount();
  int size = 0;
  if (count <= 24) {
    size = w * 3 / 5;
  } else if (count <= 29) {
    size = w * 2 / 3;
  } else if (count <= 39) {
    size = w * 3 / 4;
  } else {
    size = w | 1;
  }
  return std::min(size, 20);
}

// The room in which Fit may place marks: the plot with its margins, clipped to the pane. Right and
// bottom are exclusive.
TRect MarkArea(const TStockCalculate& pane) {
  // The pane's bottom edge is the next pane's; the plot's own bottom row is
  // the lowest value's.
  TRect r{pane.PlotLeft(), pane.PlotTop() - pane.TopMarginField(), pane.PlotRight() + 1,
          std::max(pane.PlotBottom() + 1, pane.PlotBottom() + pane.BottomMargin())};
  const TRect& own = pane.PaneRect();
  r.top = std::max(r.top, own.top);
  r.bottom = std::min(r.bottom, own.bottom);
  // Keeps the rectangle from turning inside out in a very small pane; with zero height Fit simply
  // refuses the mark.
  if (r.bottom < r.top) r.bottom = r.top;
  if (r.right < r.left) r.right = r.left;
  return r;
}

namespace {

// The comparisons are strict, so rectangles that only touch do not overlap. Fit needs this,
// because it moves a mark exactly to the edge of the one in its way.
bool Overlaps(const TRect& a, const TPlacedMark& m) {
  return a.left < m.Right && m.Left < a.right && a.top < m.Bottom && m.Top < a.bottom;
}

bool Inside(const TRect& a, const TRect& area) {
  return a.left >= area.left && a.right <= area.right && a.top >= area.top && a.bottom <= area.bottom;
}

void VLine(Canvas& canvas, int x, int y1, int y2) {
  canvas.MoveTo(x, y1);
  canvas.LineTo(x, y2);
}
void HLine(Canvas& canvas, int y, int x1, int x2) {
  canvas.MoveTo(x1, y);
  canvas.LineTo(x2, y);
}

}  // namespace

// Draws an arrow whose tip is at row a and column b and whose body rises from there; c is the
// highest row allowed, and a negative c means no limit. Each pass adds two shaft columns and one
// wider row of the head. With width 8, h is 4: the shaft covers b - 4 to b + 4, and the head
// widens from row a - 5 to row a - 9.
void DrawArrowDown(Canvas& canvas, int a, int b, int c, int length, int width) {
  const int h = width / 2;
  const bool bounded = c >= 0;
  for (int n = 0; n <= h; ++n) {
    // Once a column would start beyond the limit, the later ones would too, so the loop ends.
    if (bounded && a - n < c) break;
    int end = a - length;
    if (bounded && end < c) end = c;
    VLine(canvas, b - n, a - n, end);
    VLine(canvas, b + n, a - n, end);
    const int hy = a - h - n - 1;
    if (!bounded || hy >= c) HLine(canvas, hy, b - h - n - 1, b + h + n + 2);
  }
}

// The mirror image of DrawArrowDown: the tip is the top row, the body goes down, and c is the
// lowest row allowed. With width 8 the head rows run from a + 5 to a + 9. A change to one of the
// two shapes must be made in both, since DrawAt reserves the same rectangle for either.
void DrawArrowUp(Canvas& canvas, int a, int b, int c, int length, int width) {
  const int h = width / 2;
  const bool bounded = c >= 0;
  for (int n = 0; n <= h; ++n) {
    if (bounded && a + n > c) break;
    int end = a + length;
    if (bounded && end > c) end = c;
    VLine(canvas, b - n, a + n, end);
    VLine(canvas, b + n, a + n, end);
    const int hy = a + h + n + 1;
    if (!bounded || hy <= c) HLine(canvas, hy, b - h - n - 1, b + h + n + 2);
  }
}

// The lower limit keeps arrows visible when bars are very thin; bold lines raise it from 3 to 8.
int TDrawItem_JTFH::ArrowSize() const {
  return std::max(MarkSize(Pane()), Pane().IndicatorParams().LineBold ? 8 : 3);
}

// An up arrow stands below the value and a down arrow above it. The rectangle is worked out and
// recorded in image coordinates; dx and dy are added only while painting, so arrows on the image
// and on the screen share the same record of occupied places.
void TDrawItem_JTFH::DrawAt(Canvas& canvas, int dx, int dy, int bar, TColor color, bool up, double value) {
  TStockCalculate& pane = Pane();
  TPaneDrawItems* items = DrawItemsOf(pane);
  const int s = ArrowSize();
  const int h = s / 2;
  const int x = pane.BarCenterX(bar - pane.FirstIndex());
  const int y = pane.ValueToY(value);
  // The arrow's columns and rows: its head 2h + 2 rows from the tip, the
  // shaft 3s + 5 rows in all; a shaft that leaves the marks' room is
  // shortened down to the head before the arrow moves.
  const TRect area = MarkArea(pane);
  const int head = 2 * h + 3;
  TRect r{x - 2 * h - 1, 0, x + 2 * h + 2, 0};
  if (up) {
    r.top = y + 5;
    // The shaft gives way before the head does. With size 8 and y at 100 the arrow covers 105 to
    // 134; with the room ending at 120 it is cut to 120, and with the room ending at 110 it keeps
    // its 11 head rows to 116 and Fit has to move it.
    r.bottom = std::max(std::min(r.top + 3 * s + 5, area.bottom), r.top + head);
  } else {
    r.bottom = y - 4;
    r.top = std::min(std::max(r.bottom - 3 * s - 5, area.top), r.bottom - head);
  }
  // Fit may change the rectangle, so the painting below uses only r. When there is no free place
  // the arrow is left out.
  if (items != nullptr && !items->SignalMarks.Fit(bar, r, up, this)) return;
  canvas.Save();
  canvas.SetPen(Pen{color, 1});
  canvas.SetBrushColor(pane.IndicatorParams().ImageBackColor);
  const int cx = r.left + 2 * h + 1 + dx;  // the bar's centre, or where the arrow moved
  if (up) {
    // The rectangle's bottom is exclusive, so the limit is one row less: from 105 with a height of
    // 29 the shaft would reach 134 and is stopped at 133.
    DrawArrowUp(canvas, r.top + dy, cx, r.bottom - 1 + dy, r.Height(), s);
  } else {
    DrawArrowDown(canvas, r.bottom - 1 + dy, cx, r.top + dy, r.Height(), s);
  }
  canvas.Restore();
}

void TDrawItem_JTFH::DrawArrow(Canvas& canvas, int bar, TColor color, bool up, double value) {
  DrawAt(canvas, 0, 0, bar, color, up, value);
}

// Paints straight onto the parent's canvas; the image origin becomes the shift that DrawAt applies
// after placing the arrow.
void TDrawItem_JTFH::DrawArrowOnScreen(int bar, TColor color, bool up, double value) {
  Canvas* canvas = Pane().Chart().ParentCanvas();
  if (canvas == nullptr) return;
  const TPoint o = Pane().Chart().ImageOrigin();
  DrawAt(*canvas, o.x, o.y, bar, color, up, value);
}

int TDrawItem_FYFH::HalfSize() const { return std::max(MarkSize(Pane()) / 2, 2); }

// Half the side of the figure, a fifth larger than HalfSize: a mark size of 12 gives 6, then 7.2,
// rounded to 7, so the figure is 14 wide.
int TDrawItem_FYFH::Size() const { return static_cast<int>(conv::Round(HalfSize() * 1.2)); }

// A square stands five pixels below the value and a circle five above, so `square` also tells Fit
// on which side of the bar the mark belongs.
void TDrawItem_FYFH::Draw(Canvas& canvas, int bar, TColor color, bool square, double value) {
  TStockCalculate& pane = Pane();
  const int x = pane.BarCenterX(bar - pane.FirstIndex());
  const int y = pane.ValueToY(value);
  const int d = Size();
  TRect r = square ? TRect{x - d, y + 5, x + d, y + 2 * d + 5} : TRect{x - d, y - 2 * d - 5, x + d, y - 5};
  if (TPaneDrawItems* items = DrawItemsOf(pane); items != nullptr && !items->SignalMarks.Fit(bar, r, square, this)) {
    return;
  }
  canvas.Save();
  canvas.SetPen(Pen{color, 1});
  canvas.SetBrushColor(pane.IndicatorParams().ImageBackColor);
  if (square) {
    canvas.Rectangle(r.left, r.top, r.right, r.bottom);
    // A second outline one pixel further in makes the line two pixels thick; the circle is done
    // likewise.
    canvas.Rectangle(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  } else {
    canvas.Ellipse(r);
    canvas.Ellipse(TRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
  }
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// TDrawItem_TXFH

void TDrawItem_TXFH::DrawPictures(Canvas& canvas, int bar, const TBitmap* picture, int gap, bool below,
                                  const TBitmap* second, double value) {
  if (picture == nullptr) return;
  TStockCalculate& pane = Pane();
  const int x = pane.BarCenterX(bar - pane.FirstIndex());
  const int y = pane.ValueToY(value);
  const int h1 = picture->Height();
  // The extra pixel separates the two pictures; without a second picture nothing is added.
  const int h2 = second != nullptr ? second->Height() + 1 : 0;
  const int w = std::max(picture->Width(), second != nullptr ? second->Width() : 0);
  // The pictures as one mark: the first next to the value, the second
  // beyond it.
  TRect r{x - w / 2, 0, x - w / 2 + w, 0};
  // With y at 200, no gap and pictures 16 and 12 high, the mark below covers 210 to 239: the first
  // picture starts at 210 and the second at 227. Above the value the order is reversed, so that
  // the first stays nearest to the bar.
  if (below) {
    r.top = y + gap + 10;
    r.bottom = r.top + h1 + h2;
  } else {
    r.bottom = y - gap - 10;
    r.top = r.bottom - h1 - h2;
  }
  if (TPaneDrawItems* items = DrawItemsOf(pane); items != nullptr && !items->SignalMarks.Fit(bar, r, below, this)) {
    return;
  }
  const int cx = r.left + w / 2;  // the bar's centre, or where the mark moved it
  if (below) {
    canvas.Draw(cx - picture->Width() / 2, r.top, *picture);
    if (second != nullptr) canvas.Draw(cx - second->Width() / 2, r.top + h1 + 1, *second);
  } else {
    canvas.Draw(cx - picture->Width() / 2, r.bottom - h1, *picture);
    if (second != nullptr) canvas.Draw(cx - second->Width() / 2, r.top, *second);
  }
}

bool TDrawItem_TXFH::DrawPicture(Canvas& canvas, int bar, const TBitmap* picture, TPoint& point, int gap,
                                 bool below, double value) {
  // Draws without asking Fit and without recording the place, so other marks do not avoid this
  // picture. The point returns the bar's centre and the picture's far edge, where a caller can
  // continue stacking.
  if (picture == nullptr) return false;
  TStockCalculate& pane = Pane();
  point.x = pane.BarCenterX(bar - pane.FirstIndex());
  const int y = pane.ValueToY(value);
  const int top = below ? y + gap : y - gap - picture->Height();
  canvas.Draw(point.x - picture->Width() / 2, top, *picture);
  point.y = below ? top + picture->Height() : top;
  return true;
}

void TDrawItem_TXFH::DrawPictureRect(Canvas& canvas, int bar, int y, TRect& rect, int gap, bool below,
                                     const TBitmap* picture) {
  // Takes y as a pixel row, not a price. Without a picture the rectangle is emptied, so that the
  // caller does not keep an old one.
  if (picture == nullptr) {
    rect = {};
    return;
  }
  TStockCalculate& pane = Pane();
  const int x = pane.BarCenterX(bar - pane.FirstIndex());
  const int top = below ? y + gap : y - gap - picture->Height();
  rect = Bounds(x - picture->Width() / 2, top, picture->Width(), picture->Height());
  canvas.Draw(rect.left, rect.top, *picture);
}

// ---------------------------------------------------------------------------
// TDrawItem_TXXH

void TDrawItem_TXXH::Add(int bar, const TRect& rect, const void* item, int32_t value,
                         const RDataRecord_DYWQ_ZB* signal) {
  // Records a rectangle exactly as given, without looking for free room. A nonzero value makes the
  // mark answer to HitAt, and the signal is copied, so a later Reload does not change it.
  TPlacedMark m;
  m.Bar = bar;
  m.Top = rect.top;
  m.Bottom = rect.bottom;
  m.Left = rect.left;
  m.Right = rect.right;
  m.Item = item;
  m.Value = value;
  if (signal != nullptr) m.Signal = *signal;
  placed_.push_back(std::move(m));
}

// Finds a free rectangle for a mark, changes `rect` to it and records it. The same item asking
// again for the same bar and side gets its earlier rectangle back, so repeated drawing neither
// moves the mark nor records it twice. Marks with a nonzero value are left out of that match.
bool TDrawItem_TXXH::Fit(int bar, TRect& rect, bool below, const void* item) {
  for (const TPlacedMark& m : placed_) {
    if (m.Bar == bar && m.Item == item && m.Below == below && m.Value == 0) {
      rect = TRect{m.Left, m.Top, m.Right, m.Bottom};
      return true;
    }
  }
  const TRect area = MarkArea(Pane());
  // Refusing oversized marks first means that the shifts below cannot push the mark out at the
  // opposite edge.
  if (rect.Width() > area.Width() || rect.Height() > area.Height()) return false;
  // Back into the room: sideways at the plot's ends, towards the bar at its
  // top and bottom.
  if (rect.left < area.left) rect = rect.Offset(area.left - rect.left, 0);
  if (rect.right > area.right) rect = rect.Offset(area.right - rect.right, 0);
  if (rect.bottom > area.bottom) rect = rect.Offset(0, area.bottom - rect.bottom);
  if (rect.top < area.top) rect = rect.Offset(0, area.top - rect.top);
  auto first_hit = [&](const TRect& r) -> const TPlacedMark* {
    for (const TPlacedMark& m : placed_) {
      if (Overlaps(r, m)) return &m;
    }
    return nullptr;
  };
  // Past the marks in the way, one direction at a time; each step clears
  // one mark, so a direction ends within as many steps as there are marks.
  const TRect start = rect;
  // Tries the direction away from the bar first, and then the opposite one from the same start.
  // For a mark below the bar that is down, then up; for one above it is up, then down.
  for (const bool away : {true, false}) {
    const bool down = away == below;
    TRect r = start;
    for (size_t step = 0; step <= placed_.size(); ++step) {
      const TPlacedMark* hit = first_hit(r);
      if (hit == nullptr) {
        rect = r;
        TPlacedMark m;
        m.Bar = bar;
        m.Top = r.top;
        m.Bottom = r.bottom;
        m.Left = r.left;
        m.Right = r.right;
        m.Item = item;
        m.Below = below;
        placed_.push_back(m);
        return true;
      }
      // Moves the mark just past the one it hit. Going down, a mark at 105 to 134 that hits one at
      // 110 to 120 is shifted by 15 to 120 to 149, and is then tested again against the whole
      // list.
      r = r.Offset(0, down ? hit->Bottom - r.top : hit->Top - r.bottom);
      // Leaving the room ends this direction only; when both directions fail the caller draws
      // nothing.
      if (!Inside(r, area)) break;
    }
  }
  return false;
}

// Gives a copy of the earliest recorded match; `out` is left unchanged when there is none.
bool TDrawItem_TXXH::FindMark(int bar, const void* item, TPlacedMark& out) const {
  for (const TPlacedMark& m : placed_) {
    if (m.Bar == bar && m.Item == item) {
      out = m;
      return true;
    }
  }
  return false;
}

// Only marks with a nonzero value react to the mouse. The test is by bar and height, so the full
// column of the bar counts, not just the picture's width.
bool TDrawItem_TXXH::HitAt(int bar, int y, const void* item) const {
  for (const TPlacedMark& m : placed_) {
    if (m.Bar == bar && m.Item == item && m.Value != 0 && y >= m.Top && y <= m.Bottom) return true;
  }
  return false;
}

bool TDrawItem_TXXH::HitAtX(int x, int y, const void* item) const {
  return HitAt(Pane().BarIndexAtX(x), y, item);
}

// Decides by the row of the bar's low whether y lies above or below the bar; the low's own row
// counts as below. The high stands in when the low is missing, and with neither price the answer
// is false.
bool TDrawItem_TXXH::Side(int bar, int y, uint8_t& side) const {
  const RDataRecord_STK_DAY* b = Pane().GetBar(bar, false);
  if (b == nullptr) return false;
  int32_t ref = b->base.low;
  if (ref <= 0) ref = b->base.high;
  if (ref <= 0) return false;
  side = y < Pane().ValueToY(ref) ? kMarkAbove : kMarkBelow;
  return true;
}

// The highest row any mark of this bar reaches, whichever side it is on, or -1 when the bar has
// none.
int TDrawItem_TXXH::PlacedTop(int bar) const {
  int top = -1;
  for (const TPlacedMark& m : placed_) {
    if (m.Bar == bar && (top < 0 || m.Top < top)) top = m.Top;
  }
  return top;
}

int TDrawItem_TXXH::PlacedBottom(int bar) const {
  int bottom = -1;
  for (const TPlacedMark& m : placed_) {
    if (m.Bar == bar && m.Bottom > bottom) bottom = m.Bottom;
  }
  return bottom;
}

// Gives the row where the next mark on a side may start: the bar's high or low, or the outer edge
// of marks already there. With the high at row 120 and a mark whose top is 95 the answer is 95; a
// mark under the bar with its top at 180 changes nothing above. A missing bar or price gives -1.
int TDrawItem_TXXH::MarkY(uint8_t side, int bar) const {
  const RDataRecord_STK_DAY* b = Pane().GetBar(bar, false);
  if (b == nullptr) return -1;
  if (side == kMarkAbove) {
    if (b->base.high <= 0) return -1;
    int y = Pane().ValueToY(b->base.high);
    const int top = PlacedTop(bar);
    if (top >= 0 && top < y) y = top;
    return y;
  }
  if (b->base.low <= 0) return -1;
  int y = Pane().ValueToY(b->base.low);
  const int bottom = PlacedBottom(bar);
  if (bottom > y) y = bottom;
  return y;
}

bool TDrawItem_TXXH::FitsInPlot(uint8_t side, int y, int height) const {
  // A negative y is MarkY's answer for no place. Unlike Fit, this test uses the plot alone,
  // without its margins.
  if (y < 0) return false;
  if (side == kMarkAbove) return y - height >= Pane().PlotTop();
  return y + height <= Pane().PlotBottom();
}

// ---------------------------------------------------------------------------
// TDrawItem_DYWQ_ZB_NEW

const TBitmap* TDrawItem_DYWQ_ZB_NEW::Picture() const {
  const auto& picture = ChartServices().SignalPicture;
  return picture ? picture(SignalKind) : nullptr;
}

// The old signal is dropped before the search, so a stock without one does not show the last
// stock's. A disabled item neither searches nor changes its signal.
void TDrawItem_DYWQ_ZB_NEW::Reload(std::string_view code) {
  if (!Enabled) return;
  Signal = RDataRecord_DYWQ_ZB{};
  const auto& find = ChartServices().FindDywqSignal;
  RDataRecord_DYWQ_ZB found;
  if (find && find(SignalKind, Pane().Period(), Pane().CustomDays(), code, found)) Signal = found;
}

bool TDrawItem_DYWQ_ZB_NEW::IsActive() const {
  return Enabled && Signal.DateDays > 0 && Pane().IsShowing() && Pane().HasBars();
}

// Finds the visible bar that carries the signal. A minute period takes the first bar of the report
// date at or after the report time, so a report between two bars goes to the later one. Other
// periods look only at the last visible bar, so the mark is absent when the chart is scrolled to
// other dates.
bool TDrawItem_DYWQ_ZB_NEW::FindBar(int& index) const {
  int first = 0;
  int end = 0;
  if (!VisibleRange(first, end)) return false;
  const TDayList& bars = *Pane().DisplayedBars();
  if (IsMinutePeriod(Pane().Period())) {
    for (int i = first; i < end; ++i) {
      if (BarDateOf(*bars[i]) == Signal.ReportDate && bars[i]->time >= Signal.ReportTime) {
        index = i;
        return true;
      }
    }
    return false;
  }
  if (BarDateOf(*bars[end - 1]) != Signal.ReportDate) return false;
  index = end - 1;
  return true;
}

// A sign of 2 prefers the place above the bar, other signs the one below, and the opposite side is
// tried when the first has no room. The five pixels of distance are part of the height tested:
// with the start at row 40, a picture 16 high and the plot's top at 20, 40 - 21 is 19, so the
// other side is tried.
bool TDrawItem_DYWQ_ZB_NEW::PlaceMark(int index, int& y, bool& below) const {
  const TBitmap* picture = Picture();
  if (picture == nullptr) return false;
  const uint8_t preferred = Signal.SignalSign == 2 ? kMarkAbove : kMarkBelow;
  for (const uint8_t side : {preferred, preferred == kMarkAbove ? kMarkBelow : kMarkAbove}) {
    const int at = marks_.MarkY(side, index);
    if (!marks_.FitsInPlot(side, at, picture->Height() + 5)) continue;
    below = side == kMarkBelow;
    y = below ? at + 5 : at - 5;
    return true;
  }
  return false;
}

void TDrawItem_DYWQ_ZB_NEW::Draw(Canvas& canvas) {
  int index = 0;
  int y = 0;
  bool below = false;
  if (!IsActive() || !FindBar(index) || !PlaceMark(index, y, below)) return;
  TRect rect;
  // The gap is 0 because PlaceMark has already put the distance into y.
  pictures_.DrawPictureRect(canvas, index, y, rect, 0, below, Picture());
  // Recording the mark makes it available to Hint, which needs the nonzero value, and lets the
  // next signal item on the same bar stack beyond it.
  marks_.Add(index, rect, this, std::max<int32_t>(Signal.DateDays, 1), &Signal);
}

// Depends on a Draw that has recorded the mark; before that no position is hit. The hint kind is
// changed only when the service returns a text.
std::string TDrawItem_DYWQ_ZB_NEW::Hint(int x, int y) {
  if (!IsActive() || !marks_.HitAtX(x, y, this)) return {};
  const auto& hint = ChartServices().DywqSignalHintText;
  std::string text = hint ? hint(SignalKind, Signal.DateDays) : std::string();
  if (!text.empty()) Pane().Chart().SetHintKind(kHintKindDywqItem);
  return text;
}

// ---------------------------------------------------------------------------
// TPaneDrawItems

TPaneDrawItems::TPaneDrawItems(TStockCalculate& pane)
    : ExRightsMarks(pane),
      SquareCircleMarks(pane),
      CustomPeriodHint(pane),
      LineTitleStrip(pane, CustomPeriodHint),
      ArrowMarks(pane),
      BarAnnotations(pane),
      PictureMarks(pane),
      SignalMarks(pane),
      Dywq114(pane, 114, PictureMarks, SignalMarks),
      Dywq150(pane, 150, PictureMarks, SignalMarks),
      Dywq141(pane, 141, PictureMarks, SignalMarks),
      Dywq149(pane, 149, PictureMarks, SignalMarks) {}

TPaneDrawItems::~TPaneDrawItems() = default;

// Any other kind, 114 included, gives the 114 item, so the caller gets a valid reference in every
// case.
TDrawItem_DYWQ_ZB_NEW& TPaneDrawItems::ItemOfKind(int kind) {
  switch (kind) {
    case 141: return Dywq141;
    case 149: return Dywq149;
    case 150: return Dywq150;
    default: return Dywq114;
  }
}

// Loads everything that depends on the stock. The pane's code, period and custom days must already
// be the new ones, because the signal items search with them and Update divides by the custom
// days.
void TPaneDrawItems::BeforeSetData(const TDayList* bars) {
  TStockCalculate& pane = ExRightsMarks.Pane();
  BarAnnotations.Load(pane.StockCode());
  CustomPeriodHint.Update(bars);
  for (TDrawItem_DYWQ_ZB_NEW* item : {&Dywq114, &Dywq150, &Dywq141, &Dywq149}) item->Reload(pane.StockCode());
}

void TPaneDrawItems::DrawMarks(Canvas& canvas) {
  ExRightsMarks.Draw(canvas);
  BarAnnotations.Draw(canvas);
  // The order matters on a bar with several signals: the earlier item takes the place next to the
  // bar and later ones stack outside it.
  for (TDrawItem_DYWQ_ZB_NEW* item : {&Dywq114, &Dywq150, &Dywq141, &Dywq149}) item->Draw(canvas);
}

// Null when the pane has overlays of another type; arrows, figures and pictures are then drawn at
// their first position, without avoiding each other.
TPaneDrawItems* DrawItemsOf(TStockCalculate& pane) { return dynamic_cast<TPaneDrawItems*>(&pane.Overlays()); }

// Called for every pane that is made; repeating it only sets the same function again.
void RegisterPaneDrawItems() { SetPaneOverlaysFactory(&MakeDrawItems); }

// ---------------------------------------------------------------------------
// Calculation-state captions

namespace {

// A missing service counts as not connected, in which case the caption functions leave their text
// alone.
bool QuoteConnected() {
  const auto& connected = ChartServices().QuoteConnected;
  return connected && connected();
}

}  // namespace

// The functions below return without touching the caption when they have nothing to say, so a
// reused caption has to be cleared first.
void ClearCalcStateText(RCalcStateText& text) {
  text.Date = 0;
  text.Text.clear();
}

// States 3 and 5 are the ones that CalcStateText words as noon and close. Without a date service
// the record is compared with date 0.
bool IsTodayCloseState(const TCalcStateRecord& record) {
  const auto& today = ChartServices().RealtimeDate;
  const int32_t date = today ? today() : 0;
  return record.Date == date && (record.State == 3 || record.State == 5);
}

// The caption's date is the key date of the last bar; with no bars or no connection it stays as it
// was.
void RealtimeStateText(const TDayList* bars, RCalcStateText& text) {
  if (!QuoteConnected() || bars == nullptr || bars->empty()) return;
  text.Date = bars->back()->key_date;
  text.Text = "实时数据";
}

void CalcStateText(const TCalcStateRecord& record, RCalcStateText& text) {
  if (!QuoteConnected() || record.Date <= 0) return;
  const char* word = nullptr;
  switch (record.State) {
    case 2:
    case 4: word = "实时"; break;
    case 3: word = "中午"; break;
    case 5: word = "收盘"; break;
    default: break;
  }
  // State 5 gives "收盘数据". An unknown state still sets the date but keeps the text that was there.
  if (word != nullptr) text.Text = conv::Format("%s数据", {word});
  text.Date = record.Date;
}

void CalcStateTextOfStock(std::string_view code, int kind, RCalcStateText& text) {
  const auto& state = ChartServices().CalcState;
  TCalcStateRecord record;
  if (state) state(kind, CodeOfText(code), record);
  CalcStateText(record, text);
}

void CalcStateTextOfKind(int kind, RCalcStateText& text) {
  const auto& state = ChartServices().CalcState;
  TCalcStateRecord record;
  // Code 0 asks for the state of the kind as a whole instead of one stock's.
  if (state) state(kind, 0, record);
  CalcStateText(record, text);
}

// ---------------------------------------------------------------------------
// Texts

void LevelAdviceText(int32_t level, int32_t stars, std::string& text) {
  // LevelKind picks one of four wordings; any other kind gets the wait-and-see text, which names
  // neither level nor stars. The text is replaced, not appended to.
  const std::string s = std::to_string(stars);
  switch (LevelKind(level)) {
    case 1:
      text = "该股已进入中短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为" +
             std::to_string(level) + "级，支持度为" + s +
             "星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。";
      break;
    case 2:
      text = "该股中短线仍未摆脱下跌走势，但短线存在一定机会，本系统给出的短线获利级别为" + std::to_string(level) +
             "级，支持度为" + s +
             "星度，系统建议可适量介入，但操作上不要恋战，应该快进快出，密切跟踪系统对该股的卖出提示，再次提醒您卖出要果断。";
      break;
    case 3:
      // In this kind and the next, levels are shown less 10, so 13 reads as 3.
      text = "该股己进入中短线下跌行情区域，后市存在较大下跌空间，短期进入新一波段下跌，系统给出的风险级别为" +
             std::to_string(level - 10) + "级，支持度为" + s +
             "星度，系统建议卖出；如对该股情有独钟，请继续参考本系统的跟踪提示，该股仍有可能不断出现短线买入机会，但只是短线机会。";
      break;
    case 4:
      text = "该股开始进入阶段性调整行情，具有短线风险，调整级别为" + std::to_string(level - 10) + "级，支持度为" + s +
             "星度，为防止较大幅度下跌，建议卖出。需要指出的是该股长期趋势依然向好，后市仍然具有机会，下次买入时本系统会及时提示，请注意跟踪，以免错过下一次补仓机会。";
      break;
    default:
      text = "您所查阅的股票，系统给出的是观望级别，尚未捕捉到明确的安全级别和风险级别，本系统将继续为您效力，对该股进一步运算，一旦方向明朗，系统将在第一时间提醒，请继续跟踪本系统。";
      break;
  }
}

// Pads by GBK byte width, in which a Chinese character counts as two: "收盘" is 4 wide, and padding
// to 6 adds two spaces. A longer text is returned uncut.
std::string PadRight(std::string_view text, size_t n) {
  std::string out(text);
  const size_t width = GbkByteWidth(text);
  if (width < n) out.append(n - width, ' ');
  return out;
}

}  // namespace qa
