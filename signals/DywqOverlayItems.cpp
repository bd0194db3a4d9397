/*
 * Places and paints the marks, pictures and text boxes around the candles of a signal pane so that
 * they keep clear of one another. An item looks for its mark in the pane's shared mark list, works
 * out a free place if there is none, and registers the rectangle it took, so a repaint finds the
 * same place again. Items drawn earlier thus limit where later ones can go. Text boxes are also
 * kept in the hint box item, where they stay valid as long as a mark with the same bar, item and
 * vertical edges exists. The range item adds up the heights the items need and widens the value
 * range to make room for them.
 */
#include "signals/DywqOverlayItems.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <vector>

#include "chart/DrawItemZB.h"
#include "chart/PaneHost.h"
#include "core/DayList.h"
#include "chart/ResultWindowLaunchers.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "quote/TextFit.h"
#include "signals/DywqOverlayPanes.h"

namespace qa {

namespace {

// y grows downward, so moving away from the bar is negative above it and positive below it.
int SignOf(uint8_t side) { return side == kMarkAbove ? -1 : 1; }

// The mark rectangle of a place: [anchor - h, anchor] above the bar,
// [anchor, anchor + h] below it, w wide centred on x (at least the 2 px
// that hit tests of a bar need).
TRect MarkRect(int x, int anchor, int h, int w, uint8_t side) {
  // Width 15 at x 100 gives 93 to 108, and width 1 is raised to 2 and gives 99 to 101.
  const int left = x - std::max(w, 2) / 2;
  const int right = left + std::max(w, 2);
  if (side == kMarkAbove) return {left, anchor - h, right, anchor};
  return {left, anchor, right, anchor + h};
}

// Values stored with a mark: drawn, or registered while it did not fit.
constexpr int32_t kMarkDrawn = 1;
// A hidden mark still answers FindMark, so a repaint leaves it out again without a new search,
// while the collision loop in PlaceMark passes over it.
constexpr int32_t kMarkHidden = 2;

}  // namespace

// ---------------------------------------------------------------------------
// placement

TDrawItem_TXXH& TDrawItem_DYWQ_ZB_A::Marks() const { return Pane().Marks(); }

// False means that the bar offers no position at all. True does not yet mean that the mark may be
// drawn: callers register the place first and then test place.visible.
bool TDrawItem_DYWQ_ZB_A::PlaceMark(int bar, uint8_t side, int h, int w, Place& place) const {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  place = Place{};
  place.x = pane.BarCenterX(bar - pane.FirstIndex());
  TPlacedMark stored;
  if (Marks().FindMark(bar, this, stored)) {
    // The anchor is the edge that faces the bar: the bottom of a mark above it, the top of a mark
    // below it.
    place.anchor = side == kMarkAbove ? stored.Bottom : stored.Top;
    place.visible = stored.Value == kMarkDrawn;
    place.reused = true;
    return true;
  }
  int y = Marks().MarkY(side, bar);
  if (y < 0) return false;
  // Leaves 5 px of air: a position of 200 becomes 195 above the bar and 205 below it.
  y += 5 * SignOf(side);
  // Clear of the drawn marks of other bars that the mark would cover (a
  // label or ring wider than the bar pitch): beyond them, 2 px apart. The
  // anchor only moves away from the bar, so this ends.
  for (bool moved = true; moved;) {
    moved = false;
    const TRect r = MarkRect(place.x, y, h, w, side);
    // r stays fixed during a pass, and a hit forces another pass because the new place may meet a
    // mark already checked. A mark 20 px high anchored above at 195 covers 175 to 195; if it meets
    // one at 180 to 200, its anchor becomes 178 and it covers 158 to 178.
    for (const TPlacedMark& m : Marks().Placed()) {
      if (m.Bar == bar || m.Value != kMarkDrawn) continue;
      if (m.Left >= r.right || r.left >= m.Right || m.Top >= r.bottom || r.top >= m.Bottom) continue;
      y = side == kMarkAbove ? m.Top - 2 : m.Bottom + 2;
      moved = true;
    }
  }
  place.anchor = y;
  // FitsInPlot is given the side, the anchor and the height, so it judges vertical room alone; the
  // other branch checks all four edges.
  if (Stacking) {
    place.visible = Marks().FitsInPlot(side, y, h);
  } else {
    // A stack of marks (the 财富球 balls) may use the pane's margins; a mark
    // pushed past them is left out, never drawn cut.
    const TRect r = MarkRect(place.x, y, h, w, side), room = MarkArea(pane);
    place.visible = r.left >= room.left && r.right <= room.right && r.top >= room.top && r.bottom <= room.bottom;
  }
  return true;
}

// Expects the same side, height and width that PlaceMark was given, because the rectangle is
// rebuilt from them and a later paint reads its anchor back from it. A reused place is already in
// the list, and adding it again would store the mark twice.
void TDrawItem_DYWQ_ZB_A::Register(int bar, const Place& place, uint8_t side, int h, int w) const {
  if (place.reused) return;
  Marks().Add(bar, MarkRect(place.x, place.anchor, h, w, side), this, place.visible ? kMarkDrawn : kMarkHidden,
              nullptr);
}

// ---------------------------------------------------------------------------
// ring

void TDrawItem_DYWQ_FYFH::RingSizes(int body_width, double pitch, int& radius, int& inner) {
  // Without a body width, two thirds of the bar pitch stand in for it: a pitch of 12 gives 8,
  // hence a radius of 4, which is then raised to 5.
  const int w = body_width > 0 ? body_width : static_cast<int>(std::trunc(pitch * 2 / 3));
  radius = w / 2;
  if (radius < 5) {
    radius = 5;
    inner = 3;
  } else {
    // A body 21 px wide gives radius 10 and inner 6; one 40 px wide would give 20, which is capped
    // at 15 with inner 9.
    radius = std::min(radius, 15);
    inner = static_cast<int>(conv::Round(radius * 0.6));
  }
}

// Has to run before Draw, which uses both sizes. They are measured on the first column and shared
// by the rings of all bars.
void TDrawItem_DYWQ_FYFH::Layout() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  RingSizes(pane.BarBodyRight(0) - pane.BarBodyLeft(0), pane.BarPitch(), radius_, inner_);
}

void TDrawItem_DYWQ_FYFH::Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, int phase) {
  // Any side value other than kMarkAbove is treated as below.
  const uint8_t side = record.Side == kMarkAbove ? kMarkAbove : kMarkBelow;
  const int h = 2 * radius_;
  Place place;
  const int w = 2 * radius_ + 1;
  if (!PlaceMark(bar, side, h, w, place)) return;
  // Registered before the visibility test, so that a ring that did not fit is remembered as
  // hidden.
  Register(bar, place, side, h, w);
  if (!place.visible) return;
  const TColor colour = phase == 1 ? Pane().IndicatorParams().DywqFlashColor : static_cast<TColor>(record.Colour);
  const int cx = place.x;
  // The centre lies one radius beyond the anchor: anchor 195 and radius 8 above the bar give 187,
  // so the ring's lower edge rests on the anchor.
  const int cy = place.anchor + radius_ * SignOf(side);
  // One outline: the circle, then the square, joined by a bridge walked
  // twice, so that the even-odd fill leaves the square as a hole.
  std::vector<TPoint> path;
  const int steps = 48;
  // The 49th point repeats the first one at angle 0, so the path leaves the circle at its
  // rightmost point, level with the start of the square. Closing the polygon retraces that same
  // stretch.
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    path.push_back({cx + static_cast<int>(std::lround(radius_ * std::cos(a))),
                    cy + static_cast<int>(std::lround(radius_ * std::sin(a)))});
  }
  if (inner_ > 0) {
    path.push_back({cx + inner_, cy});
    path.push_back({cx + inner_, cy + inner_});
    path.push_back({cx - inner_, cy + inner_});
    path.push_back({cx - inner_, cy - inner_});
    path.push_back({cx + inner_, cy - inner_});
    path.push_back({cx + inner_, cy});
  }
  canvas.Save();
  // The area is filled without a pen first; the circle and the square are then stroked as real
  // shapes over the 48-step approximation.
  canvas.SetPen(Pen{colour, 1, PenStyle::kClear, PenMode::kCopy});
  canvas.SetBrushColor(colour);
  canvas.Polygon(path);
  canvas.SetPen(Pen{colour, 1});
  canvas.SetBrushStyle(BrushStyle::kClear);
  // The extra pixel makes the box 2 * radius_ + 1 wide, the same width that was reserved through
  // PlaceMark.
  canvas.Ellipse({cx - radius_, cy - radius_, cx + radius_ + 1, cy + radius_ + 1});
  if (inner_ > 0) canvas.Rectangle(cx - inner_, cy - inner_, cx + inner_ + 1, cy + inner_ + 1);
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// pictures

int TDrawItem_DYWQ_TXFH::Height(const RDataRecord_KXFH& record) const {
  return record.Picture != nullptr ? record.Picture->Height() + 5 : 0;
}

void TDrawItem_DYWQ_TXFH::Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, int) {
  if (record.Picture == nullptr) return;
  const uint8_t side = record.Side == kMarkAbove ? kMarkAbove : kMarkBelow;
  const int h = record.Picture->Height();
  Place place;
  const int w = record.Picture->Width();
  if (!PlaceMark(bar, side, h, w, place)) return;
  Register(bar, place, side, h, w);
  if (!place.visible) return;
  // Draw wants the upper edge, while the anchor of a mark above the bar is its lower edge.
  const int top = side == kMarkAbove ? place.anchor - h : place.anchor;
  canvas.Draw(place.x - record.Picture->Width() / 2, top, *record.Picture);
}

// Takes the click as its own when the bar under x has a mark of this item at height y. The value
// stored for the bar's date and time then selects the case to show; without a positive value the
// click is reported as not handled.
bool TDrawItem_DYWQ_LSAN::HitCase(int x, int y) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const int bar = pane.BarIndexAtX(x);
  const RDataRecord_STK_DAY* b = pane.GetBar(bar, false);
  if (b == nullptr || !Marks().HitAt(bar, y, this)) return false;
  const int32_t value = pane.Data().ValueAt(DayRecordDate(*b), b->time);
  if (value <= 0) return false;
  SignalResultLaunchers().ShowClassicCase(pane.Data().SignalType(), value);
  return true;
}

// ---------------------------------------------------------------------------
// sequence label

void TDrawItem_DYWQ_ZBXH::Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour) {
  if (record.Label.empty()) return;
  const uint8_t side = record.Side == kMarkAbove ? kMarkAbove : kMarkBelow;
  canvas.Save();
  canvas.SetFontName("MS Sans Serif");
  canvas.SetFontSize(10);
  canvas.SetFontBold(true);
  // The text size depends on the font and decides the place, so the font is set before PlaceMark.
  // That is why the failing path also has to restore the canvas.
  const TSize extent = canvas.TextExtent(record.Label);
  Place place;
  if (!PlaceMark(bar, side, extent.cy, extent.cx + 2, place)) {
    canvas.Restore();
    return;
  }
  Register(bar, place, side, extent.cy, extent.cx + 2);
  if (place.visible) {
    // Matches the left edge of the registered rectangle: a text 14 px wide reserves 16 and starts
    // 8 px left of the bar's centre.
    const int x = place.x - (extent.cx + 2) / 2;
    const int top = side == kMarkAbove ? place.anchor - extent.cy : place.anchor;
    canvas.SetFontColor(colour);
    canvas.SetBrushColor(Pane().IndicatorParams().ImageBackColor);
    canvas.TextOut(x, top, record.Label);
  }
  canvas.Restore();
}

// ---------------------------------------------------------------------------
// period-hint text box

bool TDrawItem_DYWQ_ZBWB::ColumnRect(int bar, uint8_t record_side, int gap, TRect& rect, uint8_t& side) const {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const int column = bar - pane.FirstIndex();
  const int up = Marks().MarkY(kMarkAbove, bar);
  const int down = Marks().MarkY(kMarkBelow, bar);
  if (up < 0 || down < 0) return false;
  // The side with more room wins; on a tie the box goes opposite the record's own side. With the
  // plot from 20 to 320 and marks at 120 and 200, the rooms are 100 and 120, so it goes below; a
  // gap of 5 then gives rows 205 to 314.
  const int room_up = up - pane.PlotTop();
  const int room_down = pane.PlotBottom() - down;
  bool below;
  if (room_up < room_down)
    below = true;
  else if (room_up == room_down)
    below = record_side == kMarkAbove;
  else
    below = false;
  rect.left = pane.BarBodyLeft(column);
  rect.right = pane.BarBodyRight(column) + 1;
  if (below) {
    rect.top = down + gap;
    rect.bottom = pane.PlotBottom() - 1 - gap;
    side = kMarkBelow;
  } else {
    rect.top = pane.PlotTop() + 1 + gap;
    rect.bottom = up - gap;
    side = kMarkAbove;
  }
  // A strip of 5 px or less is refused as too low for text.
  return rect.Height() > 5;
}

void TDrawItem_DYWQ_ZBWB::Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour) {
  const std::string& text = record.BoxTexts[0];
  if (text.empty()) return;
  TRect rect;
  uint8_t side = kMarkAbove;
  TPlacedMark stored;
  const bool reused = Marks().FindMark(bar, this, stored);
  if (reused) {
    TStockSignal_DYWQ_ZB_A& pane = Pane();
    const int column = bar - pane.FirstIndex();
    // The rows come from the stored mark, but the columns are taken afresh from the bar's present
    // position.
    rect = {pane.BarBodyLeft(column), stored.Top, pane.BarBodyRight(column) + 1, stored.Bottom};
  } else if (!ColumnRect(bar, record.Side, 0, rect, side)) {
    return;
  }
  canvas.Save();
  canvas.SetFontName("宋体");
  canvas.SetFontSize(10);
  canvas.SetFontBold(false);
  canvas.SetFontColor(colour);
  canvas.SetBrushStyle(BrushStyle::kClear);
  const int align = side == kMarkAbove ? -1 : 0;
  TRect fitted = rect;
  if (!reused) {
    // The text is a character wide however narrow the bars: one that would
    // run into a box placed before it is left out.
    const int measured = textfit::DrawFittedText(canvas, text, align, false, true, fitted);
    const bool fits = measured == textfit::kFitWhole || measured == textfit::kFitLines;
    if (!fits || Pane().HintBox().FrameTaken(bar, fitted, this)) {
      canvas.Restore();
      return;
    }
    // The measuring call may have changed fitted, so the real drawing starts again from the whole
    // column.
    fitted = rect;
  }
  const int result = textfit::DrawFittedText(canvas, text, align, false, false, fitted);
  canvas.Restore();
  if (!reused && (result == textfit::kFitWhole || result == textfit::kFitLines)) {
    // Mark and box must get the same rectangle, because PruneBoxes drops a box whose top or bottom
    // differs from its mark.
    Marks().Add(bar, fitted, this, kMarkDrawn, nullptr);
    Pane().HintBox().AddBox(bar, side, fitted, this);
  }
}

// ---------------------------------------------------------------------------
// hint box

TColor TDrawItem_DYWQ_XX_A::BackColor() const { return Pane().IndicatorParams().DywqInfoBackColor; }

// Answers from the record rather than from what is on the canvas, so Widen also respects bars not
// yet painted. A period text that is switched on, or a label with a hint, blocks both sides; a
// label alone blocks its own side.
bool TDrawItem_DYWQ_XX_A::HasBoxAt(int32_t date, int32_t time, uint8_t side) {
  RDataRecord_KXFH record;
  if (!Pane().Data().GetRecord(date, time, record)) return false;
  const TInfoItem_DYWQ_ZB& info = Pane().Info();
  if (!record.BoxTexts[0].empty() && info.On(TInfoItem_DYWQ_ZB::kPeriodHint)) return true;
  if (!record.Label.empty() && record.Side == side) return true;
  return !record.Label.empty() && !record.Hint.empty();
}

// Ties the life of a box to its mark: once the mark list is emptied or the mark has moved
// vertically, the box goes too. The queries and insertions below call this first, so they never
// work with stale boxes.
void TDrawItem_DYWQ_XX_A::PruneBoxes() {
  std::erase_if(boxes_, [this](const PlacedBox& b) {
    TPlacedMark mark;
    return !Marks().FindMark(b.bar, b.item, mark) || mark.Top != b.frame.top || mark.Bottom != b.frame.bottom;
  });
}

void TDrawItem_DYWQ_XX_A::AddBox(int bar, uint8_t side, const TRect& frame, const void* item) {
  PruneBoxes();
  boxes_.push_back({bar, side, frame, item});
}

// Tests the column of a bar that Widen wants to take over, using the rows of the box being grown.
// Boxes on the other side are ignored, and so is this item's own box at that bar.
bool TDrawItem_DYWQ_XX_A::ColumnTaken(int bar, uint8_t side, const TRect& box) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const int column = bar - pane.FirstIndex();
  const int left = pane.BarBodyLeft(column), right = pane.BarBodyRight(column) + 1;
  PruneBoxes();
  for (const PlacedBox& b : boxes_) {
    if (b.side != side || (b.bar == bar && b.item == this)) continue;
    const bool across = b.frame.left < right && left < b.frame.right;
    const bool rows = b.frame.top < box.bottom && box.top < b.frame.bottom;
    if (across && rows) return true;
  }
  return false;
}

// Grows the span one bar at a time, left and right in turn, until it has enough columns or both
// directions are blocked. Four columns from bar 50 with free neighbours give 49, 51, 48, hence 48
// to 51. Without visible bars the caller's first and last stay as they were.
void TDrawItem_DYWQ_XX_A::Widen(int bar, uint8_t side, const TRect& box, int columns, int& first, int& last) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  int vis_first = 0, vis_end = 0;
  if (!pane.VisibleBars(vis_first, vis_end)) return;
  first = last = bar;
  bool left_open = true, right_open = true;
  bool try_left = true;
  auto free_at = [&](int b) {
    if (b < vis_first || b >= vis_end) return false;
    const RDataRecord_STK_DAY* d = pane.GetBar(b, false);
    if (d == nullptr) return false;
    const int y = Marks().MarkY(side, b);
    // A bar with a known mark position must leave 5 px between that position and the box; a
    // negative position sets no limit.
    if (y >= 0) {
      if (side == kMarkAbove && box.bottom + 5 > y) return false;
      if (side == kMarkBelow && box.top - 5 < y) return false;
    }
    return !HasBoxAt(DayRecordDate(*d), d->time, side) && !ColumnTaken(b, side, box);
  };
  while (last - first + 1 < columns && (left_open || right_open)) {
    if (try_left && left_open) {
      if (free_at(first - 1))
        --first;
      else
        left_open = false;
    } else if (!try_left && right_open) {
      if (free_at(last + 1))
        ++last;
      else
        right_open = false;
    }
    // Flipped even when a side is closed, so the open side gets its turn on the next round.
    try_left = !try_left;
  }
}

// Measures without painting, and both first paints and repaints go through it. The frame, side and
// fit it hands back are what Draw uses for the background and the text.
bool TDrawItem_DYWQ_XX_A::PlaceBox(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TRect& frame,
                                   uint8_t& side, int& fit) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const int column = bar - pane.FirstIndex();
  // The lower bound of 1 keeps the division for the column count defined.
  const double pitch = std::max(pane.BarPitch(), 1.0);
  const int ch = canvas.TextWidth("中");
  const std::string text = WrapText(Trim(record.Hint), 10);
  TRect rect;
  fit = textfit::kFitNone;
  // With a character 14 px wide, a pitch of 6 leads to the single column and a pitch of 7 to the
  // widened box, since 7 > 7 is false.
  if (ch / 2.0 > pitch) {
    // Bars too narrow for text: the column on the roomier side.
    if (!pane.TextBox().ColumnRect(bar, record.Side, 5, rect, side)) return false;
    TRect fitted = rect;
    fit = textfit::DrawFittedText(canvas, text, side == kMarkAbove ? -1 : 0, false, true, fitted);
    rect = fitted;
  } else {
    const int up = Marks().MarkY(kMarkAbove, bar);
    const int down = Marks().MarkY(kMarkBelow, bar);
    struct Option {
      bool ok = false;
      uint8_t side = kMarkAbove;
      TRect rect;
      int fit = textfit::kFitNone;
    } options[2];
    const int length = static_cast<int>(std::min<size_t>(10, Utf8Length(Trim(record.Hint))));
    // Ten characters of 14 px at a pitch of 20 need 7 columns; three characters need 42 / 20,
    // rounded up to 3.
    const int columns = static_cast<int>(std::ceil(length * ch / pitch));
    for (int i = 0; i < 2; ++i) {
      Option& o = options[i];
      o.side = i == 0 ? kMarkAbove : kMarkBelow;
      if (i == 0) {
        if (up < 0) continue;
        // Left and right are filled in after Widen. The 10 px towards the bar hold the 2 px frame
        // border and the 5 px pointer that Draw adds.
        o.rect = {0, pane.PlotTop() + 5, 0, up - 10};
      } else {
        if (down < 0) continue;
        o.rect = {0, down + 10, 0, pane.PlotBottom() - 5};
      }
      if (o.rect.Height() <= 5) continue;
      int first = bar, last = bar;
      Widen(bar, o.side, o.rect, columns, first, last);
      o.rect.left = pane.BarBodyLeft(first - pane.FirstIndex());
      o.rect.right = pane.BarBodyRight(last - pane.FirstIndex()) + 1;
      TRect fitted = o.rect;
      o.fit = textfit::DrawFittedText(canvas, text, o.side == kMarkAbove ? -1 : 0, true, true, fitted);
      o.rect = fitted;
      o.ok = o.fit == textfit::kFitWhole || o.fit == textfit::kFitLines;
    }
    const Option* pick = nullptr;
    // A text that fits whole beats one broken into lines. Between two whole fits the wider box
    // wins, between two broken ones the taller, and on equal size the record's own side.
    if (options[0].ok && options[1].ok) {
      const bool whole0 = options[0].fit == textfit::kFitWhole, whole1 = options[1].fit == textfit::kFitWhole;
      if (whole0 != whole1) {
        pick = whole0 ? &options[0] : &options[1];
      } else {
        const int a = whole0 ? options[0].rect.Width() : options[0].rect.Height();
        const int b = whole0 ? options[1].rect.Width() : options[1].rect.Height();
        if (a == b)
          pick = record.Side == kMarkAbove ? &options[0] : &options[1];
        else
          pick = a > b ? &options[0] : &options[1];
      }
    } else if (options[0].ok) {
      pick = &options[0];
    } else if (options[1].ok) {
      pick = &options[1];
    }
    if (pick == nullptr) return false;
    rect = pick->rect;
    side = pick->side;
    fit = pick->fit;
  }
  if (fit != textfit::kFitWhole && fit != textfit::kFitLines) return false;
  // Centred on the bar column when it fits there, else against an edge.
  const int col_left = pane.BarBodyLeft(column), col_right = pane.BarBodyRight(column) + 1;
  const int w = rect.Width();
  const int centre = pane.BarCenterX(column);
  int left = centre - w / 2;
  if (left < rect.left) left = rect.left;
  if (left + w > rect.right) left = rect.right - w;
  if (w <= col_right - col_left) left = centre - w / 2;
  rect.left = left;
  rect.right = left + w;
  // The frame adds a 2 px border round the text, which Draw takes off again, and is then kept
  // inside the plot's left and right edges.
  frame = {rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2};
  frame.left = std::max(frame.left, pane.PlotLeft() + 1);
  frame.right = std::min(frame.right, pane.PlotRight() - 1);
  // A box over one placed earlier would hide its text (bars narrower than a
  // character, or a box centred past its columns): it is left out, and the
  // advice stays under the mouse at the small picture below the plot.
  return !FrameTaken(bar, frame, this);
}

// Looks at boxes on both sides, unlike ColumnTaken, and skips the entry of the same bar and item
// so that a box never blocks its own repaint. Frames that merely touch do not overlap: one ending
// at 100 and one starting at 100 can stand together.
bool TDrawItem_DYWQ_XX_A::FrameTaken(int bar, const TRect& frame, const void* item) {
  PruneBoxes();
  for (const PlacedBox& b : boxes_) {
    if (b.bar == bar && b.item == item) continue;
    if (b.frame.left < frame.right && frame.left < b.frame.right && b.frame.top < frame.bottom &&
        frame.top < b.frame.bottom)
      return true;
  }
  return false;
}

const TBitmap* TDrawItem_DYWQ_XX_A::SpeakerPicture() {
  static TBitmap picture;
  // The load is tried once, at the first call; a failure is remembered too, and the box is then
  // drawn without the picture.
  static const bool loaded = LoadResourceBitmap("XiaoLaba", picture);
  return loaded ? &picture : nullptr;
}

void TDrawItem_DYWQ_XX_A::Draw(Canvas& canvas, int bar, const RDataRecord_KXFH& record, TColor colour) {
  if (record.Hint.empty()) return;
  TPlacedMark stored;
  canvas.Save();
  canvas.SetFontName("宋体");
  canvas.SetFontSize(10);
  canvas.SetFontBold(false);
  canvas.SetFontColor(colour);
  canvas.SetBrushStyle(BrushStyle::kClear);
  TRect frame;
  uint8_t side = kMarkAbove;
  int fit = textfit::kFitNone;
  const bool reused = Marks().FindMark(bar, this, stored);
  bool placed = false;
  if (reused) {
    // A repaint computes columns, side and fit anew, since the bars may have shifted, but keeps
    // the stored rows. The box's own entry is ignored in the overlap tests, so it does not push
    // itself out.
    placed = PlaceBox(canvas, bar, record, frame, side, fit);
    frame.top = stored.Top;
    frame.bottom = stored.Bottom;
  } else {
    placed = PlaceBox(canvas, bar, record, frame, side, fit);
  }
  if (!placed) {
    canvas.Restore();
    return;
  }
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const TColor back = BackColor();
  textfit::FillRectAlpha(canvas, frame, back, textfit::kFillRect);
  // The pointer is 10 px wide and 5 px high and faces the bar; a frame under 20 px is too narrow
  // to carry it.
  if (frame.Width() >= 20) {
    const int cx = pane.BarCenterX(bar - pane.FirstIndex());
    if (side == kMarkAbove)
      textfit::FillRectAlpha(canvas, {cx - 5, frame.bottom, cx + 5, frame.bottom + 5}, back, textfit::kFillDown);
    else
      textfit::FillRectAlpha(canvas, {cx - 5, frame.top - 5, cx + 5, frame.top}, back, textfit::kFillUp);
  }
  // Wrapped exactly as in PlaceBox, because the fit measured there holds for this text alone.
  const std::string text = WrapText(Trim(record.Hint), 10);
  const TRect inner{frame.left + 2, frame.top + 2, frame.right - 2, frame.bottom - 2};
  textfit::DrawTextInRect(canvas, text, inner, fit);
  // Two leading spaces in the hint ask for the speaker picture. Trim removes them from the text,
  // so they act purely as a flag.
  if (record.Hint.rfind("  ", 0) == 0) {
    if (const TBitmap* speaker = SpeakerPicture()) canvas.Draw(frame.left + 1, frame.top + 1, *speaker);
  }
  canvas.Restore();
  if (!reused) {
    // Stale boxes go before the new mark is added: an old entry with the same bar, top and bottom
    // would match that mark and survive beside the new one.
    PruneBoxes();
    Marks().Add(bar, frame, this, kMarkDrawn, nullptr);
    boxes_.push_back({bar, side, frame, this});
  }
}

// ---------------------------------------------------------------------------
// small picture under the plot

const TBitmap* TDrawItem_DYWQ_XX_BZ::Picture() {
  TImage* image = GetFrmImage().FindPicture("imgDYWQ_ZBWB_BZ");
  return image != nullptr ? &image->Bitmap() : nullptr;
}

TRect TDrawItem_DYWQ_XX_BZ::PictureRect(int bar) const {
  const TStockSignal_DYWQ_ZB_A& pane = Pane();
  const TBitmap* picture = Picture();
  // The fallback size gives the mark a usable rectangle even when the picture cannot be found.
  const int w = picture != nullptr ? picture->Width() : 9;
  const int h = picture != nullptr ? picture->Height() : 10;
  const int x = pane.BarCenterX(bar - pane.FirstIndex()) - w / 2;
  const int bottom = pane.PaneRect().bottom - 2;
  return {x, bottom - h, x + w, bottom};
}

void TDrawItem_DYWQ_XX_BZ::Draw(Canvas& canvas, int bar) {
  const TRect r = PictureRect(bar);
  if (const TBitmap* picture = Picture()) canvas.Draw(r.left, r.top, *picture);
  TPlacedMark stored;
  if (!Marks().FindMark(bar, this, stored)) Marks().Add(bar, r, this, kMarkDrawn, nullptr);
}

// ---------------------------------------------------------------------------
// range

void TDrawItem_DYWQ_SZFW_A::BarNeed(int, const RDataRecord_KXFH& record, int& up, int& down) {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  const TInfoItem_DYWQ_ZB& info = pane.Info();
  int own = 0, other = 0;
  const bool label = !record.Label.empty();
  if (info.On(TInfoItem_DYWQ_ZB::kSymbol) && label) own += pane.Symbol().Height(record);
  if (info.On(TInfoItem_DYWQ_ZB::kLabel) && label) own += pane.Label().Height();
  if (info.On(TInfoItem_DYWQ_ZB::kCase) && record.Picture != nullptr) own += pane.CaseItem().Height(record);
  if (info.On(TInfoItem_DYWQ_ZB::kPeriodHint) && !record.BoxTexts[0].empty()) other += pane.TextBox().Height();
  if (info.On(TInfoItem_DYWQ_ZB::kHint) && !record.Hint.empty()) other += pane.HintBox().Height();
  if (record.Side == kMarkAbove) {
    up = own;
    down = other;
  } else {
    up = other;
    down = own;
  }
}

void TDrawItem_DYWQ_SZFW_A::WidenRange() {
  TStockSignal_DYWQ_ZB_A& pane = Pane();
  // Without a scale the pixel positions compared below would have no meaning.
  if (pane.Scale() == 0) return;
  int first = 0, end = 0;
  if (!pane.VisibleBars(first, end)) return;
  double high = pane.MaxValue(), low = pane.MinValue();
  int g = 0, f = 0;
  int best_up = 0, best_down = 0;
  bool have_up = false, have_down = false;
  for (int bar = first; bar < end; ++bar) {
    RDataRecord_KXFH record;
    if (!pane.RecordOfBar(bar, record)) continue;
    const RDataRecord_STK_DAY* b = pane.GetBar(bar, false);
    if (b == nullptr) continue;
    int up = 0, down = 0;
    BarNeed(bar, record, up, down);
    if (up > 0 && b->base.high > 0) {
      const int y = pane.ValueToY(b->base.high);
      // Bars whose marks already fit are passed over; of the others, the one reaching furthest up
      // supplies both the price and the pixel need. The lower side works the same way with the
      // furthest reach down.
      if (!pane.Marks().FitsInPlot(kMarkAbove, y, up) && (!have_up || y - up < best_up)) {
        have_up = true;
        best_up = y - up;
        high = b->base.high;
        g = up;
      }
    }
    if (down > 0 && b->base.low > 0) {
      const int y = pane.ValueToY(b->base.low);
      if (!pane.Marks().FitsInPlot(kMarkBelow, y, down) && (!have_down || y + down > best_down)) {
        have_down = true;
        best_down = y + down;
        low = b->base.low;
        f = down;
      }
    }
  }
  if (!have_up && !have_down) return;
  // High and low can come from different bars and end up reversed; the low is then set 2% under
  // the high, such as 98 for 100.
  if (low >= high) low = 0.98 * high;
  // The marks' pixels are taken off the plot before the prices are scaled. A height of 300 with g
  // 40 and f 20 leaves 240; prices 98 to 110 then give 20 px a unit, so the limits become 112 and
  // 97, and 15 units fill the 300 px.
  const int height = pane.PlotHeight() - g - f;
  if (height <= 0 || std::fabs(high - low) < 1e-8) return;
  const double scale = height / (high - low);
  if (scale == 0) return;
  const double new_max = high + g / scale;
  const double new_min = low - f / scale;
  if (new_max <= new_min) return;
  // The limits move outward only, so marks never shrink the range the candles need. The scale is
  // refreshed last, once both limits are set.
  if (new_max > pane.MaxValue()) pane.SetMaxValue(new_max);
  if (new_min < pane.MinValue()) pane.SetMinValue(new_min);
  pane.UpdateScale();
}

}  // namespace qa
