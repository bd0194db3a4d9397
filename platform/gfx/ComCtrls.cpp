/*
 * Implements a set of window controls that draw themselves: progress bar, tabbed pages, scroll
 * bar, scrolling container, date and time picker, status bar and numeric edit. Their setters bring
 * a new value into range, ask for a repaint with Invalidate and, in some controls, call a change
 * handler last. Mouse and key input ends in the same setters, so the limits hold for users and for
 * code alike. Paint works the geometry out afresh from the current state, largely through the
 * helpers that hit testing uses, so a changed layout constant moves both. A key handler sets key
 * to 0 once it has used the key.
 */
#include "platform/gfx/ComCtrls.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"

namespace qa {

using conv::DecodeDate;
using conv::DecodeTime;
using conv::EncodeDate;
using conv::FormatDateTime;
using conv::TryEncodeDate;
using conv::TryEncodeTime;

// ============================================================================
// TProgressBar
// ============================================================================

TProgressBar::TProgressBar() { SetBounds(0, 0, 150, 17); }

// A max below min is raised to min, which leaves an empty range that Paint shows as an empty bar.
// Setting the position again clamps it to the new limits. The extra Invalidate is needed because
// the filled share changes even when the position does not.
void TProgressBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(max, min);
  SetPosition(position_);
  Invalidate();
}

void TProgressBar::SetPosition(int p) {
  p = std::clamp(p, min_, max_);
  if (p == position_) return;
  position_ = p;
  Invalidate();
}

// Past the top the bar starts over with the excess: in 0..100 at 95 with a step of 10, 105 becomes
// 5. Landing exactly on max_ stays there, so a full bar shows before the next step wraps. The
// divisor is at least 1, so an empty range does not divide by zero.
void TProgressBar::StepIt() {
  int p = position_ + step_;
  if (p > max_) p = min_ + (p - max_) % std::max(max_ - min_, 1);
  SetPosition(p);
}

void TProgressBar::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  Frame3D(canvas, r, kColorBtnShadow, kColorBtnHighlight, 1);
  canvas.FillRect(r);
  if (max_ <= min_) return;
  // The product is taken in 64 bits because width times position can exceed an int when the range
  // is large. A width of 148 at position 50 of 0..100 gives w = 74.
  int w = static_cast<int>(static_cast<int64_t>(r.Width()) * (position_ - min_) / (max_ - min_));
  canvas.SetBrushColor(kColorHighlight);
  // Blocks of 8 with a gap of 2, as the classic bar draws them.
  for (int x = 0; x < w; x += 10) {
    // The last block is cut at w: with w = 74 the block at x = 70 fills pixels 71 to 73.
    canvas.FillRect({r.left + x + 1, r.top + 1, r.left + std::min(x + 9, w), r.bottom - 1});
  }
}

// ============================================================================
// TTabSheet, TPageControl
// ============================================================================

TTabSheet::TTabSheet() { SetVisible(false); }

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

// The index counts tab sheets only, in control order and including those with a hidden tab, so it
// can differ from the index in Controls. It is -1 without a page control as parent.
int TTabSheet::PageIndex() const {
  TPageControl* pc = PageControl();
  if (pc == nullptr) return -1;
  for (int i = 0; i < pc->PageCount(); ++i) {
    if (pc->Pages(i) == this) return i;
  }
  return -1;
}

// Hides or shows the tab alone. The active page stays the active page even when its tab goes.
void TTabSheet::SetTabVisible(bool on) {
  if (tab_visible_ == on) return;
  tab_visible_ = on;
  if (TPageControl* pc = PageControl()) pc->Invalidate();
}

TPageControl::TPageControl() {
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

// The first page added becomes the active one, which also runs on_change_. Later pages stay
// hidden, as their constructor left them, until they are activated.
TTabSheet& TPageControl::AddPage(std::string caption) {
  auto& sheet = Add<TTabSheet>();
  sheet.SetCaption(std::move(caption));
  sheet.SetAlign(TAlign::kClient);
  if (active_ == nullptr) SetActivePage(&sheet);
  Invalidate();
  return sheet;
}

int TPageControl::PageCount() const {
  int n = 0;
  for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<TTabSheet*>(Controls(i)) != nullptr;
  return n;
}

// Walks the controls and counts index down at each tab sheet, so other children are skipped. An
// index below 0 or past the last page gives nullptr. Each call is a linear search.
TTabSheet* TPageControl::Pages(int index) const {
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* s = dynamic_cast<TTabSheet*>(Controls(i))) {
      if (index-- == 0) return s;
    }
  }
  return nullptr;
}

// Null is accepted and leaves no page active; a page of another parent is ignored. The order
// matters: the new page is shown first, the focus is taken off the old page while that page is
// still visible, and only then is the old one hidden. on_change_ runs last, so a handler sees the
// finished switch. It runs for changes made by code too.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page != nullptr && page->Parent() != this) return;
  if (page == active_) return;
  TTabSheet* old = active_;
  active_ = page;
  if (page != nullptr) {
    page->SetVisible(true);
    ScrollIntoView(page->PageIndex());
  }
  // The focus does not stay on a page that goes: the page control takes it.
  TCustomForm* f = ParentForm();
  if (old != nullptr && f != nullptr && old->ContainsControl(f->ActiveControl())) SetFocus();
  if (old != nullptr) old->SetVisible(false);
  Invalidate();
  if (on_change_) on_change_(*this);
}

// The way in for clicks and keys. Only here can on_changing_ refuse the switch by clearing allow;
// SetActivePage called directly does not ask.
void TPageControl::SelectByUser(TTabSheet* page) {
  if (page == active_ || page == nullptr) return;
  bool allow = true;
  if (on_changing_) on_changing_(*this, allow);
  if (allow) SetActivePage(page);
}

namespace {
constexpr int kTabArrowWidth = 16;  // each of the two scroll arrow buttons
}  // namespace

// The 12 pixels are the room around the caption. page must be a valid index, since the result of
// Pages is used unchecked.
int TPageControl::TabWidth(int page) const { return MeasureText(GetFont(), Pages(page)->Caption()).cx + 12; }

// Empty when all visible tabs fit. The sum starts at 2, the same left margin TabRect uses, and
// ignores first_tab_, so scrolling cannot make the arrows come and go. At a width of 289 the tabs
// may end at 287; beyond that the arrows take x 255 to 287.
TRect TPageControl::ScrollArrowsRect() const {
  int total = 2;
  for (int i = 0; i < PageCount(); ++i) {
    if (Pages(i)->TabVisible()) total += TabWidth(i);
  }
  if (total <= Width() - 2) return {};
  return {Width() - 2 * kTabArrowWidth - 2, 1, Width() - 2, kTabHeight - 1};
}

int TPageControl::TabsRight() const {
  const TRect arrows = ScrollArrowsRect();
  return arrows.IsEmpty() ? Width() - 2 : arrows.left - 2;
}

// The furthest first_tab_ worth scrolling to: tabs are added up from the right end until the next
// would not fit. With a room of 251 and four tabs of 100, the last two use 200 and a third would
// need 300, so the answer is index 2.
int TPageControl::LastFirstTab() const {
  const int room = TabsRight() - 2;
  int used = 0;
  int first = PageCount();
  for (int i = PageCount() - 1; i >= 0; --i) {
    if (!Pages(i)->TabVisible()) continue;
    used += TabWidth(i);
    if (used > room) break;
    first = i;
  }
  // One tab wider than the room still shows, cut.
  if (first == PageCount()) {
    for (int i = PageCount() - 1; i >= 0; --i) {
      if (Pages(i)->TabVisible()) return i;
    }
    return 0;
  }
  return first;
}

// Moves first_tab_ by delta visible tabs, to the right when positive. Hidden tabs are stepped over
// and not counted. When all tabs fit, the row goes back to its start.
void TPageControl::ScrollTabs(int delta) {
  if (ScrollArrowsRect().IsEmpty()) {
    first_tab_ = 0;
    return;
  }
  int first = first_tab_;
  const int step = delta < 0 ? -1 : 1;
  for (int moved = 0; moved != delta;) {
    int j = first + step;
    while (j >= 0 && j < PageCount() && !Pages(j)->TabVisible()) j += step;
    // Stops at either end of the row. To the right it also stops at LastFirstTab, since going on
    // would only leave empty space after the last tab.
    if (j < 0 || j >= PageCount() || (step > 0 && first >= LastFirstTab())) break;
    first = j;
    moved += step;
  }
  if (first == first_tab_) return;
  first_tab_ = first;
  Invalidate();
}

void TPageControl::ScrollIntoView(int page) {
  // A page without a visible tab has nothing to show, so the row stays as it is.
  if (page < 0 || page >= PageCount() || !Pages(page)->TabVisible()) return;
  if (ScrollArrowsRect().IsEmpty()) {
    first_tab_ = 0;
    return;
  }
  // A tab scrolled off to the left simply becomes the first one shown.
  if (page < first_tab_) {
    first_tab_ = page;
    return;
  }
  // Move on until the tab ends before the arrows (or is the first shown).
  while (first_tab_ < page) {
    const TRect r = TabRect(page);
    if (!r.IsEmpty() && r.right <= TabsRight()) break;
    int j = first_tab_ + 1;
    while (j < page && !Pages(j)->TabVisible()) ++j;
    first_tab_ = j;
  }
}

// Adds up the widths of the visible tabs from first_tab_ on until it reaches page. The result is
// empty for a hidden tab, one scrolled off to the left, one that starts beyond the arrows, or a
// bad index. A tab that runs into the arrows is cut there, so painting and hit testing end at the
// same pixel.
TRect TPageControl::TabRect(int page) const {
  int x = 2;
  for (int i = 0; i < PageCount(); ++i) {
    TTabSheet* s = Pages(i);
    if (!s->TabVisible() || i < first_tab_) {
      if (i == page) return {};
      continue;
    }
    int w = TabWidth(i);
    if (i == page) {
      const int right = std::min(x + w, TabsRight());
      return right > x ? TRect{x, 2, right, kTabHeight} : TRect{};
    }
    x += w;
  }
  return {};
}

// The whole strip from the arrows rightwards belongs to no tab, including the pixels above and
// below the buttons. Tabs with an empty rectangle are never hit.
int TPageControl::IndexOfTabAt(TPoint p) const {
  const TRect arrows = ScrollArrowsRect();
  if (!arrows.IsEmpty() && p.x >= arrows.left) return -1;
  for (int i = 0; i < PageCount(); ++i) {
    if (TabRect(i).Contains(p)) return i;
  }
  return -1;
}

// Where pages aligned to the client area go: below the tab row and 4 pixels inside the control,
// which leaves the frame drawn by Paint uncovered.
TRect TPageControl::AlignRect() const { return {4, kTabHeight + 4, Width() - 4, Height() - 4}; }

void TPageControl::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  TRect body{0, kTabHeight, Width(), Height()};
  Frame3D(canvas, body, kColorBtnHighlight, kColor3DDkShadow, 1);
  Frame3D(canvas, body, kColor3DLight, kColorBtnShadow, 1);
  for (int i = 0; i < PageCount(); ++i) {
    TRect t = TabRect(i);
    if (t.IsEmpty()) continue;
    bool active = Pages(i) == active_;
    // The active tab is drawn larger. Its extra bottom row covers the outer highlight line of the
    // body frame, so tab and page look joined; the body must therefore be drawn before the tabs.
    if (active) t = {t.left - 2, t.top - 2, t.right + 2, t.bottom + 1};
    canvas.SetBrushColor(Color());
    canvas.FillRect(t);
    canvas.SetPen(Pen{kColorBtnHighlight});
    canvas.Polyline({TPoint{t.left, t.bottom}, TPoint{t.left, t.top}, TPoint{t.right - 1, t.top}});
    canvas.SetPenColor(kColor3DDkShadow);
    canvas.Polyline({TPoint{t.right - 1, t.top + 1}, TPoint{t.right - 1, t.bottom}});
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.DrawText(Pages(i)->Caption(), t, kDtCenter | kDtVCenter | kDtSingleLine);
    if (active && Focused()) {
      canvas.SetPen(Pen{kColorBlack, 1, PenStyle::kDot, PenMode::kCopy});
      canvas.Rectangle(t.Inflate(-3, -3));
    }
  }
  const TRect arrows = ScrollArrowsRect();
  if (arrows.IsEmpty()) return;
  // The two arrow buttons; one that can move no further is greyed.
  const bool can_left = first_tab_ > 0 && [&] {
    // Hidden tabs before first_tab_ do not count, because ScrollTabs could not stop on any of
    // them.
    for (int i = 0; i < first_tab_; ++i) {
      if (Pages(i)->TabVisible()) return true;
    }
    return false;
  }();
  const bool can_right = first_tab_ < LastFirstTab();
  for (int side = 0; side < 2; ++side) {
    TRect b{arrows.left + side * kTabArrowWidth, arrows.top, arrows.left + (side + 1) * kTabArrowWidth, arrows.bottom};
    canvas.SetBrushColor(kColorBtnFace);
    canvas.FillRect(b);
    TRect frame = b;
    Frame3D(canvas, frame, kColorBtnHighlight, kColor3DDkShadow, 1);
    Frame3D(canvas, frame, kColor3DLight, kColorBtnShadow, 1);
    const bool enabled = side == 0 ? can_left : can_right;
    const TColor glyph = enabled ? kColorBtnText : kColorBtnShadow;
    canvas.SetPen(Pen{glyph});
    canvas.SetBrushColor(glyph);
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    if (side == 0) {
      canvas.Polygon({TPoint{cx + 2, cy - 4}, TPoint{cx + 2, cy + 4}, TPoint{cx - 2, cy}});
    } else {
      canvas.Polygon({TPoint{cx - 2, cy - 4}, TPoint{cx - 2, cy + 4}, TPoint{cx + 2, cy}});
    }
  }
}

void TPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  const TRect arrows = ScrollArrowsRect();
  if (button == TMouseButton::kLeft && arrows.Contains({x, y})) {
    ScrollTabs(x < arrows.left + kTabArrowWidth ? -1 : 1);
  } else if (button == TMouseButton::kLeft) {
    int i = IndexOfTabAt({x, y});
    if (i >= 0) SelectByUser(Pages(i));
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

// Ctrl+Tab and Ctrl+Shift+Tab switch pages while the focus is on this control or anywhere inside
// it. The key counts as used even when no other page has a visible tab.
bool TPageControl::DialogKey(uint16_t key, TShiftState shift) {
  TCustomForm* f = ParentForm();
  if (key == kVkTab && (shift & kSsCtrl) && f != nullptr && ContainsControl(f->ActiveControl())) {
    int n = PageCount();
    int i = ActivePageIndex();
    for (int step = 1; step < n; ++step) {
      // Going back by step is written as going forward by n - step, which keeps the sum from
      // turning negative. With 3 pages and page 0 active, the first step back gives (0 + 2) % 3 =
      // 2.
      int j = (i + ((shift & kSsShift) ? n - step : step)) % n;
      if (Pages(j)->TabVisible()) {
        SelectByUser(Pages(j));
        break;
      }
    }
    return true;
  }
  return TCustomControl::DialogKey(key, shift);
}

// Unlike Ctrl+Tab, the arrows do not wrap at the ends. The base class goes first, and if it
// changes key to 0 nothing more happens here. Left and right are used up even when there is no
// page to move to.
void TPageControl::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (key != kVkLeft && key != kVkRight) return;
  int n = PageCount();
  int i = ActivePageIndex();
  for (int step = 1; step < n; ++step) {
    int j = key == kVkRight ? i + step : i - step;
    if (j < 0 || j >= n) break;
    if (Pages(j)->TabVisible()) {
      SelectByUser(Pages(j));
      break;
    }
  }
  key = 0;
}

// ============================================================================
// TScrollBar
// ============================================================================

TScrollBar::TScrollBar() {
  SetBounds(0, 0, 121, 17);
  SetTabStop(true);
}

// Width and height are swapped, so a bar of 121 by 17 becomes one of 17 by 121 with its top-left
// corner in place.
void TScrollBar::SetKind(TScrollBarKind k) {
  if (k == kind_) return;
  kind_ = k;
  SetBounds(Left(), Top(), Height(), Width());
  Invalidate();
}

void TScrollBar::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(max, min);
  SetPosition(position_);
  Invalidate();
}

// A page can be at most the number of positions, max_ - min_ + 1; 0 means the bar has no page. A
// larger page lowers MaxPos, so the position is clamped again, which may run on_change_.
void TScrollBar::SetPageSize(int p) {
  page_size_ = std::clamp(p, 0, max_ - min_ + 1);
  SetPosition(position_);
  Invalidate();
}

// The last position still shows a full page: 0..99 with a page of 10 ends at 90. Without a page
// the position can reach max_.
int TScrollBar::MaxPos() const { return page_size_ > 0 ? std::max(max_ - page_size_ + 1, min_) : max_; }

void TScrollBar::SetPosition(int p) {
  p = std::clamp(p, min_, MaxPos());
  if (p == position_) return;
  position_ = p;
  Invalidate();
  if (on_change_) on_change_(*this);
}

int TScrollBar::Length() const { return kind_ == TScrollBarKind::kHorizontal ? Width() : Height(); }
int TScrollBar::Thickness() const { return kind_ == TScrollBarKind::kHorizontal ? Height() : Width(); }

// Gives the thumb's start and end along the bar, end excluded. Its length is the page's share of
// the track, at least 8 pixels if the track has them, or the bar's thickness without a page. For a
// bar of 121 by 17, range 0..99 and page 10, the track is 87 and the thumb 8; position 45 puts it
// at 17 + 79 * 45 / 90 = 56. With no room to move (span 0) it rests against the first arrow.
void TScrollBar::ThumbSpan(int* start, int* end) const {
  int arrow = std::min(Thickness(), Length() / 2);
  int track = std::max(Length() - 2 * arrow, 0);
  int range = max_ - min_ + 1;
  int len = page_size_ > 0 ? track * page_size_ / std::max(range, 1) : Thickness();
  len = std::clamp(len, std::min(8, track), track);
  int span = MaxPos() - min_;
  *start = arrow + (span > 0 ? (track - len) * (position_ - min_) / span : 0);
  *end = *start + len;
}

// on_scroll_ runs before the position changes, so a handler that reads the position still finds
// the old one. SetPosition then clamps again and runs on_change_ only for a real change.
void TScrollBar::Scroll(TScrollCode code, int pos) {
  pos = std::clamp(pos, min_, MaxPos());
  if (on_scroll_) on_scroll_(*this, code, pos);
  if (code != TScrollCode::kEndScroll) SetPosition(pos);
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  int along = kind_ == TScrollBarKind::kHorizontal ? x : y;
  // On a bar shorter than two full arrows, each arrow gets half the length, so the two never
  // overlap. MouseMove, ThumbSpan and Paint use the same rule and must change together.
  int arrow = std::min(Thickness(), Length() / 2);
  int ts, te;
  ThumbSpan(&ts, &te);
  if (along < arrow) {
    Scroll(TScrollCode::kLineUp, position_ - small_change_);
  } else if (along >= Length() - arrow) {
    Scroll(TScrollCode::kLineDown, position_ + small_change_);
  } else if (along < ts) {
    Scroll(TScrollCode::kPageUp, position_ - large_change_);
  } else if (along >= te) {
    Scroll(TScrollCode::kPageDown, position_ + large_change_);
  } else {
    tracking_ = true;
    // Remembers where inside the thumb it was grabbed, so that it does not jump to the pointer on
    // the first move.
    track_offset_ = along - ts;
  }
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (!tracking_) return;
  int along = kind_ == TScrollBarKind::kHorizontal ? x : y;
  int arrow = std::min(Thickness(), Length() / 2);
  int ts, te;
  ThumbSpan(&ts, &te);
  int track = std::max(Length() - 2 * arrow - (te - ts), 1);
  int span = MaxPos() - min_;
  // The inverse of ThumbSpan, rounded to the nearest position. With 79 pixels of travel and a span
  // of 90, the far end gives (79 * 90 + 39) / 79 = 90. The product is 64-bit against overflow, and
  // Scroll clamps a pointer dragged beyond the track.
  int pos = min_ + static_cast<int>((static_cast<int64_t>(along - track_offset_ - arrow) * span + track / 2) / track);
  Scroll(TScrollCode::kTrack, pos);
}

// Ending a drag reports kPosition and then kEndScroll. A left release without a drag reports only
// kEndScroll, which closes arrow and page clicks as well.
void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft) {
    if (tracking_) {
      tracking_ = false;
      Scroll(TScrollCode::kPosition, position_);
    }
    int pos = position_;
    if (on_scroll_) on_scroll_(*this, TScrollCode::kEndScroll, pos);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TScrollBar::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case kVkLeft:
    case kVkUp: Scroll(TScrollCode::kLineUp, position_ - small_change_); break;
    case kVkRight:
    case kVkDown: Scroll(TScrollCode::kLineDown, position_ + small_change_); break;
    case kVkPrior: Scroll(TScrollCode::kPageUp, position_ - large_change_); break;
    case kVkNext: Scroll(TScrollCode::kPageDown, position_ + large_change_); break;
    case kVkHome: Scroll(TScrollCode::kTop, min_); break;
    case kVkEnd: Scroll(TScrollCode::kBottom, MaxPos()); break;
    default: return;
  }
  key = 0;
}

void TScrollBar::Paint(Canvas& canvas) {
  bool h = kind_ == TScrollBarKind::kHorizontal;
  canvas.SetBrushColor(kColor3DLight);
  canvas.FillRect(ClientRect());
  int arrow = std::min(Thickness(), Length() / 2);
  auto span_rect = [&](int a, int b) { return h ? TRect{a, 0, b, Height()} : TRect{0, a, Width(), b}; };
  TRect first = span_rect(0, arrow);
  TRect last = span_rect(Length() - arrow, Length());
  DrawButtonFace(canvas, first, false);
  DrawButtonFace(canvas, last, false);
  TColor c = EffectiveEnabled() ? kColorBtnText : kColorGrayText;
  DrawArrow(canvas, first, h ? ArrowDir::kLeft : ArrowDir::kUp, c);
  DrawArrow(canvas, last, h ? ArrowDir::kRight : ArrowDir::kDown, c);
  int ts, te;
  ThumbSpan(&ts, &te);
  if (te > ts) DrawButtonFace(canvas, span_rect(ts, te), false);
}

// ============================================================================
// TScrollBox
// ============================================================================

TScrollBox::TScrollBox() {
  SetBounds(0, 0, 185, 41);
  SetTabStop(false);
}

// Children are moved when the box scrolls, so position_ is added back to get the unscrolled bottom
// edge. Hidden children do not count.
int TScrollBox::VertRange() const {
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    if (Controls(i)->Visible()) bottom = std::max(bottom, Controls(i)->BoundsRect().bottom + position_);
  }
  return bottom;
}

TRect TScrollBox::AlignRect() const {
  TRect r = ClientRect().Inflate(-2, -2);
  if (NeedsBar()) r.right -= kScrollBarSize;
  return r;
}

// The position is clamped before position_ changes, because VertRange needs position_ and the
// children's places to agree. The children then all move by the same dy, with alignment held off
// until the last one is placed. The 4 pixels are the sunken edge, 2 at the top and 2 at the
// bottom.
void TScrollBox::SetVertPosition(int p) {
  p = std::clamp(p, 0, std::max(VertRange() - (Height() - 4), 0));
  if (p == position_) return;
  int dy = position_ - p;
  position_ = p;
  DisableAlign();
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    c->SetBounds(c->Left(), c->Top() + dy, c->Width(), c->Height());
  }
  EnableAlign();
  Invalidate();
}

// Scrolls just far enough, for direct children only. With a view of 37 and position 0, a child
// ending at 60 gives 60 - 2 - 37 = 21, which puts its end on the view's lower edge. A top edge
// above the view is dealt with first.
void TScrollBox::ScrollInView(const TControl* c) {
  if (c == nullptr || c->Parent() != this) return;
  int view = Height() - 4;
  if (c->Top() < 2) {
    SetVertPosition(position_ + c->Top() - 2);
  } else if (c->BoundsRect().bottom > 2 + view) {
    SetVertPosition(position_ + c->BoundsRect().bottom - 2 - view);
  }
}

void TScrollBox::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.FillRect(r);
  if (NeedsBar()) {
    DrawVScrollBar(canvas, {r.right - kScrollBarSize, r.top, r.right, r.bottom}, position_, Height() - 4,
                   VertRange());
  }
}

void TScrollBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft && NeedsBar() && x >= Width() - 2 - kScrollBarSize) {
    // The bar works in pixels, paged by the view's height.
    TRect bar{Width() - 2 - kScrollBarSize, 2, Width() - 2, Height() - 2};
    int view = Height() - 4;
    int np = VScrollBarHit(bar, y - 2, position_, view, VertRange());
    // A hit that moves by a single unit is taken as a line step and widened to 16 pixels; other
    // results are used as they are.
    if (np == position_ + 1) np = position_ + 16;
    if (np == position_ - 1) np = position_ - 16;
    SetVertPosition(np);
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

bool TScrollBox::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  if (!NeedsBar()) return false;
  // A wheel delta of 120 moves the content by 3 lines of 16 pixels, 48 in all; a positive delta
  // goes towards the top.
  SetVertPosition(position_ - delta / 120 * 3 * 16);
  return true;
}

// ============================================================================
// TDateTimePicker
// ============================================================================

TDateTimePicker::TDateTimePicker() {
  SetBounds(0, 0, 186, 21);
  SetColor(kColorWindow);
  SetTabStop(true);
  value_ = EncodeDate(2000, 1, 1);
}

void TDateTimePicker::SetKind(TDateTimeKind k) {
  kind_ = k;
  field_ = 0;
  Invalidate();
}

// Takes the value as given and does not run on_change_; changes through SetFields, from the
// keyboard, do.
void TDateTimePicker::SetDateTime(TDateTime v) {
  if (v == value_) return;
  value_ = v;
  Invalidate();
}

// Selects a field, 0 to 2 from the left, and drops any half-typed number so the next digit starts
// a new one.
void TDateTimePicker::SetField(int f) {
  field_ = std::clamp(f, 0, 2);
  typed_ = 0;
  Invalidate();
}

std::string TDateTimePicker::DisplayText() const {
  return FormatDateTime(kind_ == TDateTimeKind::kDate ? "yyyy-mm-dd" : "hh:nn:ss", value_);
}

void TDateTimePicker::Fields(int* a, int* b, int* c) const {
  if (kind_ == TDateTimeKind::kDate) {
    DecodeDate(value_, *a, *b, *c);
  } else {
    int ms;
    DecodeTime(value_, *a, *b, *c, ms);
  }
}

// Takes year, month, day or hour, minute, second according to kind_, and clamps each to its
// limits. The half of the value not being edited is kept: the time of day for a date, the day for
// a time. Milliseconds become 0 when a time is set.
void TDateTimePicker::SetFields(int a, int b, int c) {
  TDateTime v;
  if (kind_ == TDateTimeKind::kDate) {
    a = std::clamp(a, 1900, 9999);
    b = std::clamp(b, 1, 12);
    // A day past the month's end becomes its last day.
    std::optional<TDateTime> d;
    // Year and month are already in range and every month has a 28th, so counting down is sure to
    // end. For 31 February 2001 it tries 31, 30 and 29, then takes 28.
    for (int day = std::clamp(c, 1, 31); !(d = TryEncodeDate(a, b, day)); --day) {
    }
    double frac = value_ - static_cast<int64_t>(value_);
    v = *d + frac;
  } else {
    std::optional<TDateTime> t = TryEncodeTime(std::clamp(a, 0, 23), std::clamp(b, 0, 59), std::clamp(c, 0, 59), 0);
    v = static_cast<double>(static_cast<int64_t>(value_)) + *t;
  }
  if (v == value_) return;
  value_ = v;
  Invalidate();
  if (on_change_) on_change_(*this);
}

// Changes the selected field alone, with no carry into its neighbours: month 12 plus 1 becomes 1
// in the same year. If the day does not exist in the new month, SetFields lowers it.
void TDateTimePicker::StepField(int delta) {
  int f[3];
  Fields(&f[0], &f[1], &f[2]);
  if (kind_ == TDateTimeKind::kDate) {
    static constexpr int kLow[3] = {1900, 1, 1};
    static constexpr int kHigh[3] = {9999, 12, 31};
    f[field_] += delta;
    if (f[field_] > kHigh[field_]) f[field_] = kLow[field_];
    if (f[field_] < kLow[field_]) f[field_] = kHigh[field_];
  } else {
    static constexpr int kHigh[3] = {23, 59, 59};
    // Adding the full count first keeps the sum from going negative: minute 0 minus 1 gives (0 - 1
    // + 60) % 60 = 59, and hour 23 plus 1 gives 48 % 24 = 0.
    f[field_] = (f[field_] + delta + kHigh[field_] + 1) % (kHigh[field_] + 1);
  }
  SetFields(f[0], f[1], f[2]);
}

void TDateTimePicker::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  switch (key) {
    case kVkLeft: SetField(field_ - 1); break;
    case kVkRight: SetField(field_ + 1); break;
    case kVkUp: StepField(1); typed_ = 0; break;
    case kVkDown: StepField(-1); typed_ = 0; break;
    default: return;
  }
  key = 0;
}

// Collects digits for the selected field. In a month, "1" could still become 10 to 12, so the
// field waits; a following "2" makes 12 and moves on to the day. "4" moves on at once, because 40
// is over 12. In the last field a finished number stays there, and the next digit starts over.
void TDateTimePicker::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  if (key < '0' || key > '9') return;
  int digit = static_cast<int>(key - '0');
  key = 0;
  bool year = kind_ == TDateTimeKind::kDate && field_ == 0;
  int width = year ? 4 : 2;
  int high = kind_ == TDateTimeKind::kDate ? (field_ == 1 ? 12 : 31) : (field_ == 0 ? 23 : 59);
  typed_value_ = typed_ == 0 ? digit : typed_value_ * 10 + digit;
  ++typed_;
  // A field is whole after its digits, or when another digit could only
  // overflow it ("4" in a month).
  bool whole = typed_ >= width || (!year && typed_value_ * 10 > high);
  // A year is stored only once it has four digits, since SetFields would turn a partial one such
  // as 20 into 1900. The other fields take effect with each digit.
  if (!year || whole) {
    int f[3];
    Fields(&f[0], &f[1], &f[2]);
    f[field_] = typed_value_;
    SetFields(f[0], f[1], f[2]);
  }
  if (whole) SetField(std::min(field_ + 1, 2));
  Invalidate();
}

// Measures the text before the field and the field itself, so the result fits the font in use.
// Without a canvas it uses the measuring canvas and sets this control's font on it; a given canvas
// must already have the right font. The 4 is the left margin at which Paint writes the text.
TRect TDateTimePicker::FieldRect(int f, Canvas* canvas) const {
  Canvas& c = canvas != nullptr ? *canvas : MeasureCanvas();
  if (canvas == nullptr) c.SetFont(GetFont());
  std::string text = DisplayText();
  size_t starts[3] = {0, kind_ == TDateTimeKind::kDate ? 5u : 3u, kind_ == TDateTimeKind::kDate ? 8u : 6u};
  size_t lens[3] = {kind_ == TDateTimeKind::kDate ? 4u : 2u, 2, 2};
  int x = 4 + c.TextWidth(std::string_view(text).substr(0, starts[f]));
  int w = c.TextWidth(std::string_view(text).substr(starts[f], lens[f]));
  int h = c.TextHeight("0");
  int y = (Height() - h) / 2;
  return {x, y, x + w, y + h};
}

void TDateTimePicker::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft) {
    // Takes the first field whose right edge, plus 3 pixels for the separator, lies beyond x. A
    // click to the right of the last field keeps the current selection.
    for (int f = 0; f < 3; ++f) {
      TRect r = FieldRect(f, nullptr);
      if (x < r.right + 3) {
        SetField(f);
        break;
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TDateTimePicker::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.SetBrushColor(EffectiveEnabled() ? Color() : kColorBtnFace);
  canvas.FillRect(r);
  std::string text = DisplayText();
  int y = (Height() - canvas.TextHeight(text)) / 2;
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.TextOut(4, y, text);
  if (Focused()) {
    // The selected field is painted over the plain text: a highlight first, then the same
    // characters again in the highlight colour. The start and length below must match those in
    // FieldRect.
    TRect fr = FieldRect(field_, &canvas);
    canvas.SetBrushColor(kColorHighlight);
    canvas.FillRect(fr);
    canvas.SetFontColor(kColorHighlightText);
    canvas.SetBrushStyle(BrushStyle::kClear);
    size_t start = kind_ == TDateTimeKind::kDate ? (field_ == 0 ? 0 : field_ == 1 ? 5 : 8) : field_ * 3;
    size_t len = kind_ == TDateTimeKind::kDate && field_ == 0 ? 4 : 2;
    canvas.TextOut(fr.left, fr.top, std::string_view(text).substr(start, len));
  }
  // The drop-down button of a date (the calendar itself is not offered).
  if (kind_ == TDateTimeKind::kDate) {
    TRect b{Width() - 19, 2, Width() - 2, Height() - 2};
    DrawButtonFace(canvas, b, false);
    DrawArrow(canvas, b, ArrowDir::kDown, kColorBtnText);
  }
}

// ============================================================================
// TStatusBar
// ============================================================================

TStatusBar::TStatusBar() {
  SetBounds(0, 0, 200, 19);
  SetAlign(TAlign::kBottom);
}

void TStatusBar::SetSimplePanel(bool on) {
  simple_panel_ = on;
  Invalidate();
}

void TStatusBar::SetSimpleText(std::string text) {
  simple_text_ = std::move(text);
  Invalidate();
}

// A new panel is left-justified. The reference lets the caller change that, but a change made
// through it does not ask for a repaint by itself.
TStatusPanel& TStatusBar::AddPanel(std::string text, int width) {
  panels_.push_back({std::move(text), width, TAlignment::kLeftJustify});
  Invalidate();
  return panels_.back();
}

// An index out of range or an unchanged text does nothing, so setting the same text repeatedly
// causes no repaint. Otherwise only this panel is redrawn.
void TStatusBar::SetPanelText(int i, std::string text) {
  if (i < 0 || i >= PanelCount() || panels_[i].text == text) return;
  panels_[i].text = std::move(text);
  InvalidateRect(PanelRect(i));
}

void TStatusBar::ClearPanels() {
  panels_.clear();
  Invalidate();
}

// The last panel takes whatever width is left and ignores its own: in a bar 200 wide, panels of
// 50, 60 and 30 give the last one 110 to 200. A bad index gives an empty rectangle.
TRect TStatusBar::PanelRect(int i) const {
  int x = 0;
  for (int k = 0; k < PanelCount(); ++k) {
    int w = k + 1 == PanelCount() ? std::max(Width() - x, 0) : panels_[k].width;
    if (k == i) return {x, 0, x + w, Height()};
    x += w;
  }
  return {};
}

int TStatusBar::PanelAtPos(int x) const {
  if (simple_panel_ || x < 0 || x >= Width()) return -1;
  for (int k = 0; k < PanelCount(); ++k) {
    TRect r = PanelRect(k);
    if (x >= r.left && x < r.right) return k;
  }
  return -1;
}

void TStatusBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  last_x_ = x;
  TCustomControl::MouseDown(button, shift, x, y);
}

// The event carries no position, so the cursor's is used when the form is on a screen, and
// otherwise the x of the last mouse press. The handler gets -1 when no panel is there, as with a
// simple panel.
void TStatusBar::DblClick() {
  TCustomControl::DblClick();
  int x = last_x_;
  if (TCustomForm* f = ParentForm(); f != nullptr && f->Screen() != nullptr) {
    x = ScreenToClient(f->Screen()->CursorPos()).x;
  }
  if (on_panel_dbl_click_) on_panel_dbl_click_(*this, PanelAtPos(x));
}

void TStatusBar::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  canvas.SetBrushStyle(BrushStyle::kClear);
  auto cell = [&](TRect r, const std::string& text, TAlignment a) {
    r = r.Inflate(-1, -1);
    r.right -= 2;
    TRect f = r;
    Frame3D(canvas, f, kColorBtnShadow, kColorBtnHighlight, 1);
    uint32_t align = a == TAlignment::kCenter ? kDtCenter : a == TAlignment::kRightJustify ? kDtRight : kDtLeft;
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.DrawText(text, TRect{f.left + 2, f.top, f.right - 2, f.bottom},
                    kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis | align);
  };
  // A simple panel shows its own text over the full width and hides the others; a bar without
  // panels shows its caption the same way.
  if (simple_panel_ || panels_.empty()) {
    cell(ClientRect(), simple_panel_ ? simple_text_ : Caption(), TAlignment::kLeftJustify);
    return;
  }
  for (int k = 0; k < PanelCount(); ++k) cell(PanelRect(k), panels_[k].text, panels_[k].alignment);
}

// ============================================================================
// TSpinEdit
// ============================================================================

TSpinEdit::TSpinEdit() {
  // The filter looks at single characters only, so a text such as "1-2" can still be typed; Value
  // deals with it.
  SetKeyFilter([](char32_t c) { return (c >= '0' && c <= '9') || c == '-'; });
  SetTextSilently("0");
}

void TSpinEdit::SetRange(int min, int max) {
  min_ = min;
  max_ = std::max(max, min);
  SetValue(Value());
}

// Limits of 0 and 0 mean no limits at all, so v is returned unchanged.
int TSpinEdit::Clamp(int v) const { return min_ == 0 && max_ == 0 ? v : std::clamp(v, min_, max_); }

// The whole text must be one number that fits an int. An empty text, "1-2" or an overflow counts
// as min_, and a readable number is clamped. The text itself is left alone, so a number out of
// range may stay visible while it is being typed.
int TSpinEdit::Value() const {
  int v = min_;
  const std::string& t = Text();
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) v = min_;
  return Clamp(v);
}

// Compares texts and not numbers, so "007" is rewritten as "7", while an equal text is not set
// again.
void TSpinEdit::SetValue(int v) {
  std::string s = std::to_string(Clamp(v));
  if (s != Text()) SetText(s);
}

// Keeps the text clear of the up and down buttons. The 16 pixels plus the 2 of the edge are also
// the zone MouseDown treats as buttons.
TRect TSpinEdit::TextArea() const {
  TRect r = TCustomEdit::TextArea();
  r.right = Width() - 2 - 16;
  return r;
}

void TSpinEdit::Paint(Canvas& canvas) {
  TCustomEdit::Paint(canvas);
  int mid = Height() / 2;
  TRect up{Width() - 2 - 15, 2, Width() - 2, mid};
  TRect down{Width() - 2 - 15, mid, Width() - 2, Height() - 2};
  DrawButtonFace(canvas, up, false);
  DrawButtonFace(canvas, down, false);
  DrawArrow(canvas, up, ArrowDir::kUp, kColorBtnText);
  DrawArrow(canvas, down, ArrowDir::kDown, kColorBtnText);
}

// Up and down change the number, so they go to TControl directly and bypass the edit's own key
// handling. If key comes back as 0 it has been used already, and the number stays as it is.
void TSpinEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == kVkUp || key == kVkDown) {
    TControl::KeyDown(key, shift);
    if (key == 0) return;
    SetValue(Value() + (key == kVkUp ? increment_ : -increment_));
    key = 0;
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

// The upper half of the button strip adds increment_ and the lower half subtracts it; SetValue
// keeps the result within the limits. The edit's own mouse handling is bypassed for these clicks.
void TSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft && x >= Width() - 2 - 16) {
    SetValue(Value() + (y < Height() / 2 ? increment_ : -increment_));
    TControl::MouseDown(button, shift, x, y);
    return;
  }
  TCustomEdit::MouseDown(button, shift, x, y);
}

void TSpinEdit::DoExit() {
  // Leaving puts a clamped number back in place of what was typed.
  SetValue(Value());
  TCustomEdit::DoExit();
}

}  // namespace qa
