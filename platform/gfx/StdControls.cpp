/*
 * Implements simple drawn controls: a bevelled panel, a text label, a picture, a box painted by a
 * callback, and a bar dragged to resize its neighbour. Property setters return early on an
 * unchanged value, then either repaint or first recompute the layout or size that depends on the
 * property. Paint methods work from the current fields and bounds. The splitter alone carries
 * state between calls: a left press picks the target and records the start, moves resize it, and
 * release ends the drag and reports it.
 */
#include "platform/gfx/StdControls.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Image.h"

namespace qa {

namespace {

uint32_t AlignmentFlag(TAlignment a) {
  switch (a) {
    case TAlignment::kRightJustify: return kDtRight;
    case TAlignment::kCenter: return kDtCenter;
    default: return kDtLeft;
  }
}


}  // namespace

// ============================================================================
// TPanel
// ============================================================================

TPanel::TPanel() {
  SetBounds(0, 0, 185, 41);
  SetParentColor(false);
}

void TPanel::SetBevelOuter(TBevelCut b) {
  if (bevel_outer_ == b) return;
  bevel_outer_ = b;
  BordersChanged();
}

void TPanel::SetBevelInner(TBevelCut b) {
  if (bevel_inner_ == b) return;
  bevel_inner_ = b;
  BordersChanged();
}

// Widths below 1 become 1, so a bevel is removed by setting its cut to kNone, not by a zero width.
void TPanel::SetBevelWidth(int w) {
  w = std::max(w, 1);
  if (bevel_width_ == w) return;
  bevel_width_ = w;
  BordersChanged();
}

void TPanel::SetBorderWidth(int w) {
  w = std::max(w, 0);
  if (border_width_ == w) return;
  border_width_ = w;
  BordersChanged();
}

// Alignment moves only the caption, not the area left for children, so a repaint is enough and no
// realign is done.
void TPanel::SetAlignment(TAlignment a) {
  if (alignment_ == a) return;
  alignment_ = a;
  Invalidate();
}

void TPanel::BordersChanged() {
  Realign();
  Invalidate();
}

// The inset must match what Paint draws, or aligned children would cover the frame. With a border
// of 2, a bevel width of 1 and both cuts set, it is 2 + 1 + 1 = 4 on each side. kSpace counts too,
// since it takes up room although it shows no edge.
TRect TPanel::AlignRect() const {
  int inset = border_width_;
  if (bevel_outer_ != TBevelCut::kNone) inset += bevel_width_;
  if (bevel_inner_ != TBevelCut::kNone) inset += bevel_width_;
  return ClientRect().Inflate(-inset, -inset);
}

void TPanel::Paint(Canvas& canvas) {
  TColor face = Color();
  // Takes r by reference so that successive frames nest: outer bevel, border, inner bevel, and
  // then the fill and caption use what is left.
  auto bevel = [&](TRect& r, TBevelCut cut) {
    if (cut == TBevelCut::kNone) return;
    TColor top = kColorBtnHighlight;
    TColor bottom = kColorBtnShadow;
    if (cut == TBevelCut::kLowered) std::swap(top, bottom);
    if (cut == TBevelCut::kSpace) top = bottom = face;
    Frame3D(canvas, r, top, bottom, bevel_width_);
  };
  TRect r = ClientRect();
  bevel(r, bevel_outer_);
  Frame3D(canvas, r, face, face, border_width_);
  bevel(r, bevel_inner_);
  canvas.SetBrushColor(face);
  canvas.FillRect(r);
  if (!Caption().empty()) {
    // A clear brush keeps the text output from painting a background box over the face.
    canvas.SetBrushStyle(BrushStyle::kClear);
    if (!EffectiveEnabled()) canvas.SetFontColor(kColorGrayText);
    canvas.DrawText(Caption(), r, kDtExpandTabs | kDtSingleLine | kDtVCenter | AlignmentFlag(alignment_));
  }
}

// ============================================================================
// TLabel
// ============================================================================

TLabel::TLabel() {
  SetBounds(0, 0, 65, 17);
  AdjustBounds();
}

uint32_t TLabel::TextFlags() const {
  uint32_t flags = kDtExpandTabs | AlignmentFlag(alignment_);
  if (word_wrap_) flags |= kDtWordBreak;
  if (!show_accel_char_) flags |= kDtNoPrefix;
  return flags;
}

void TLabel::AdjustBounds() {
  if (!auto_size_) return;
  // Measuring needs the label's own font, so it is set on the measuring canvas before the text is
  // measured.
  Canvas& canvas = MeasureCanvas();
  canvas.SetFont(GetFont());
  TRect r = ClientRect();
  // An empty text still takes one line.
  std::string_view text = Caption().empty() ? std::string_view(" ") : std::string_view(Caption());
  // The horizontal flags are masked out so that r.right comes back as the text width measured from
  // the left edge. With word wrap on, the current width is the wrapping limit.
  canvas.DrawText(text, r, (TextFlags() & ~(kDtCenter | kDtRight)) | kDtCalcRect);
  int x = Left();
  // Keeps the right edge in place. At Left 100 and Width 65, a text 40 wide moves the label to
  // 125, so it still ends at 165.
  if (alignment_ == TAlignment::kRightJustify) x += Width() - r.right;
  SetBounds(x, Top(), r.right, r.bottom);
}

void TLabel::SetAutoSize(bool on) {
  if (auto_size_ == on) return;
  auto_size_ = on;
  AdjustBounds();
}

void TLabel::SetAlignment(TAlignment a) {
  if (alignment_ == a) return;
  alignment_ = a;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout l) {
  if (layout_ == l) return;
  layout_ = l;
  Invalidate();
}

void TLabel::SetWordWrap(bool on) {
  if (word_wrap_ == on) return;
  word_wrap_ = on;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetTransparent(bool on) {
  if (transparent_ == on) return;
  transparent_ = on;
  Invalidate();
}

// Whether an ampersand is a prefix or a printed character changes the text width, so the size is
// measured again before the repaint.
void TLabel::SetShowAccelChar(bool on) {
  if (show_accel_char_ == on) return;
  show_accel_char_ = on;
  AdjustBounds();
  Invalidate();
}

void TLabel::Paint(Canvas& canvas) {
  if (!transparent_) canvas.FillRect(ClientRect());
  canvas.SetBrushStyle(BrushStyle::kClear);
  uint32_t flags = TextFlags();
  TRect r = ClientRect();
  if (layout_ != TTextLayout::kTop) {
    TRect calc = r;
    canvas.DrawText(Caption(), calc, flags | kDtCalcRect);
    // Spare height below the measured text. With a height of 41 and text 17 high it is 24, so
    // centred text moves down 12 and bottom text 24. Text taller than the label gives a negative
    // value and moves up.
    int free = Height() - calc.bottom;
    r = r.Offset(0, layout_ == TTextLayout::kBottom ? free : free / 2);
  }
  if (EffectiveEnabled()) {
    canvas.DrawText(Caption(), r, flags);
    return;
  }
  // Disabled: the etched look, a light copy under a shadow copy.
  canvas.SetFontColor(kColorBtnHighlight);
  canvas.DrawText(Caption(), r.Offset(1, 1), flags);
  canvas.SetFontColor(kColorBtnShadow);
  canvas.DrawText(Caption(), r, flags);
}

// ============================================================================
// TImage
// ============================================================================

TImage::TImage() { SetBounds(0, 0, 105, 105); }

void TImage::PictureChanged() {
  // An empty bitmap leaves the bounds alone, so the control does not collapse to nothing.
  if (auto_size_ && !bitmap_.Empty()) SetBounds(Left(), Top(), bitmap_.Width(), bitmap_.Height());
  Invalidate();
}

void TImage::SetStretch(bool on) {
  if (stretch_ == on) return;
  stretch_ = on;
  Invalidate();
}

void TImage::SetCenter(bool on) {
  if (center_ == on) return;
  center_ = on;
  Invalidate();
}

void TImage::SetAutoSize(bool on) {
  if (auto_size_ == on) return;
  auto_size_ = on;
  PictureChanged();
}

void TImage::Paint(Canvas& canvas) {
  if (bitmap_.Empty()) return;
  if (stretch_) {
    canvas.StretchDraw(ClientRect(), bitmap_);
    return;
  }
  int x = 0;
  int y = 0;
  if (center_) {
    // A bitmap larger than the control gives a negative offset, which crops both sides about
    // equally: (105 - 125) / 2 = -10.
    x = (Width() - bitmap_.Width()) / 2;
    y = (Height() - bitmap_.Height()) / 2;
  }
  canvas.Draw(x, y, bitmap_);
}

// ============================================================================
// TPaintBox
// ============================================================================

TPaintBox::TPaintBox() { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint(Canvas& canvas) {
  if (on_paint_) on_paint_(*this, canvas);
}

// ============================================================================
// TSplitter
// ============================================================================

TSplitter::TSplitter() {
  SetBounds(0, 0, 3, 100);
  SetAlign(TAlign::kLeft);
}

void TSplitter::AlignChanged() {
  SetCursor(Align() == TAlign::kTop || Align() == TAlign::kBottom ? kCrVSplit : kCrHSplit);
}

// Refers to the bar itself: a vertical bar changes the target's width, a horizontal one its
// height.
bool TSplitter::Vertical() const { return Align() == TAlign::kLeft || Align() == TAlign::kRight; }

// Probes a point just outside the bar, on the side it is aligned to. A left-aligned bar at 120
// tests x = 119, the last column of a neighbour ending at 120. Returns null without a parent, with
// another alignment, or when no visible, enabled control is there.
TControl* TSplitter::FindControl() const {
  TWinControl* parent = Parent();
  if (parent == nullptr) return nullptr;
  TPoint p{Left(), Top()};
  switch (Align()) {
    case TAlign::kLeft: --p.x; break;
    case TAlign::kRight: p.x += Width(); break;
    case TAlign::kTop: --p.y; break;
    case TAlign::kBottom: p.y += Height(); break;
    default: return nullptr;
  }
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (c == this || !c->Visible() || !c->Enabled()) continue;
    TRect r = c->BoundsRect();
    // A control squeezed to nothing can still be pulled open.
    if (r.Width() == 0) (Align() == TAlign::kLeft || Align() == TAlign::kTop) ? --r.left : ++r.right;
    if (r.Height() == 0) (Align() == TAlign::kLeft || Align() == TAlign::kTop) ? --r.top : ++r.bottom;
    if (r.Contains(p)) return c;
  }
  return nullptr;
}

// Largest target size that still leaves min_size_ free in the parent. The loop subtracts the
// target as well, so its size is added back. With an area of 600, a minimum of 30, a target of 150
// and a bar of 3: 600 - 30 - 150 - 3 + 150 = 567. Needs a parent and a non-null target_.
int TSplitter::MaxSize() const {
  TWinControl* parent = Parent();
  TRect area = parent->AlignRect();
  bool vertical = Vertical();
  int max = (vertical ? area.Width() : area.Height()) - min_size_;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (!c->Visible()) continue;
    if (vertical && (c->Align() == TAlign::kLeft || c->Align() == TAlign::kRight)) max -= c->Width();
    if (!vertical && (c->Align() == TAlign::kTop || c->Align() == TAlign::kBottom)) max -= c->Height();
  }
  return max + (vertical ? target_->Width() : target_->Height());
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  target_ = FindControl();
  moved_ = false;
  if (target_ == nullptr) return;
  // Kept in the parent's coordinates, because x and y are relative to the bar, which itself moves
  // as the target is resized.
  start_pos_ = Vertical() ? Left() + x : Top() + y;
  start_size_ = Vertical() ? target_->Width() : target_->Height();
}

void TSplitter::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  TWinControl* parent = Parent();
  if (target_ == nullptr || parent == nullptr || !(shift & kSsLeft)) return;
  // The control may have gone away during the drag.
  bool present = false;
  // Compares pointers without dereferencing target_, so this must stay ahead of any use of it.
  for (int i = 0; i < parent->ControlCount() && !present; ++i) present = parent->Controls(i) == target_;
  if (!present) {
    target_ = nullptr;
    return;
  }
  int delta = (Vertical() ? Left() + x : Top() + y) - start_pos_;
  // A target at the right or bottom grows as the mouse moves left or up.
  if (Align() == TAlign::kRight || Align() == TAlign::kBottom) delta = -delta;
  // The size is worked out from the start of the drag, not from the last move, so overshooting a
  // limit adds no drift. The inner max keeps the upper bound from falling below min_size_, which
  // std::clamp requires.
  int size = std::clamp(start_size_ + delta, min_size_, std::max(MaxSize(), min_size_));
  int now = Vertical() ? target_->Width() : target_->Height();
  if (size == now) return;
  moved_ = true;
  if (Vertical()) {
    target_->SetWidth(size);
  } else {
    target_->SetHeight(size);
  }
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  bool moved = moved_ && target_ != nullptr;
  // The drag state is cleared before the callback runs, so a handler sees the drag as finished. A
  // click without a size change does not call it.
  target_ = nullptr;
  moved_ = false;
  if (moved && on_moved_) on_moved_(*this);
}

void TSplitter::Paint(Canvas& canvas) { canvas.FillRect(ClientRect()); }

}  // namespace qa
