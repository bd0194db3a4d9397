#include "platform/gfx/ToolBars.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Menus.h"

namespace qa {

namespace {

constexpr int kDropArrowWidth = 14;

TDropdownMenuHandler& DropdownHandler() {
  static TDropdownMenuHandler handler;
  return handler;
}

}  // namespace

void SetDropdownMenuHandler(TDropdownMenuHandler handler) { DropdownHandler() = std::move(handler); }

// ============================================================================
// TToolButton
// ============================================================================

TToolButton::TToolButton() { SetBounds(0, 0, 23, 22); }

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle s) {
  if (style_ == s) return;
  style_ = s;
  if (s == TToolButtonStyle::kSeparator || s == TToolButtonStyle::kDivider) SetWidth(8);
  if (TToolBar* bar = ToolBar()) bar->Realign();
  Invalidate();
}

void TToolButton::SetImageIndex(int i) {
  if (image_index_ == i) return;
  image_index_ = i;
  Invalidate();
}

void TToolButton::SetWrap(bool on) {
  if (wrap_ == on) return;
  wrap_ = on;
  if (TToolBar* bar = ToolBar()) bar->Realign();
}

void TToolButton::SetDown(bool on) {
  if (down_ == on) return;
  down_ = on;
  Invalidate();
  if (!on || !grouped_ || style_ != TToolButtonStyle::kCheck) return;
  TToolBar* bar = ToolBar();
  if (bar == nullptr) return;
  // The group: the run of grouped check buttons around this one.
  std::vector<TToolButton*> buttons = bar->Buttons();
  auto it = std::find(buttons.begin(), buttons.end(), this);
  auto in_group = [](TToolButton* b) { return b->grouped_ && b->style_ == TToolButtonStyle::kCheck; };
  for (auto j = it; j != buttons.begin() && in_group(*(j - 1)); --j) (*(j - 1))->SetDown(false);
  for (auto j = it + 1; j != buttons.end() && in_group(*j); ++j) (*j)->SetDown(false);
}

bool TToolButton::OnArrow(int x) const {
  return style_ == TToolButtonStyle::kDropDown && x >= Width() - kDropArrowWidth;
}

void TToolButton::DropDown() {
  if (on_drop_down_) on_drop_down_(*this);
  if (dropdown_menu_ == nullptr) return;
  TPoint p = ClientToScreen({0, Height()});
  if (DropdownHandler()) {
    DropdownHandler()(*dropdown_menu_, p);
  } else {
    TCustomForm* f = ParentForm();
    dropdown_menu_->SetPopupComponent(this);
    dropdown_menu_->Popup(p.x, p.y, f != nullptr ? f->Screen() : nullptr);
  }
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft || !EffectiveEnabled()) return;
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) return;
  arrow_press_ = OnArrow(x);
  if (arrow_press_) {
    DropDown();
    return;
  }
  pressed_ = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::Click() {
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) return;
  // A click that began on the arrow part is the drop-down's, not a click.
  if (arrow_press_) {
    arrow_press_ = false;
    return;
  }
  TAction* action = Action();
  if (style_ == TToolButtonStyle::kCheck && action == nullptr) {
    if (!down_) {
      SetDown(true);
    } else if (!grouped_ || allow_all_up_) {
      SetDown(false);
    }
  }
  TGraphicControl::Click();
  if (action != nullptr) action->Execute();  // the check mark comes back through ActionChanged
}

void TToolButton::ActionChanged(const TAction& a) {
  if (CaptionLinked(Caption(), a)) SetCaption(a.Caption());
  SetHint(a.Hint());
  SetEnabled(a.Enabled());
  SetVisible(a.Visible());
  if (style_ == TToolButtonStyle::kCheck) SetDown(a.Checked());
  if (a.ImageIndex() >= 0) SetImageIndex(a.ImageIndex());
  Invalidate();
}

void TToolButton::MouseEnter() {
  hot_ = true;
  Invalidate();
  TGraphicControl::MouseEnter();
}

void TToolButton::MouseLeave() {
  hot_ = false;
  pressed_ = false;
  Invalidate();
  TGraphicControl::MouseLeave();
}

void TToolButton::VisibleChanged() {
  if (TToolBar* bar = ToolBar()) bar->Realign();
}

void TToolButton::TextChanged() {
  if (TToolBar* bar = ToolBar(); bar != nullptr && bar->show_captions_) bar->Realign();
}

void TToolButton::Paint(Canvas& canvas) {
  TToolBar* bar = ToolBar();
  bool flat = bar != nullptr && bar->flat_;
  TRect r = ClientRect();
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) {
    canvas.FillRect(r);
    if (style_ == TToolButtonStyle::kDivider || flat) {
      int x = r.Width() / 2 - 1;
      canvas.SetPen(Pen{kColorBtnShadow});
      canvas.MoveTo(x, 2);
      canvas.LineTo(x, r.bottom - 2);
      canvas.SetPenColor(kColorBtnHighlight);
      canvas.MoveTo(x + 1, 2);
      canvas.LineTo(x + 1, r.bottom - 2);
    }
    return;
  }
  bool sunken = pressed_ || down_;
  TRect face = r;
  if (style_ == TToolButtonStyle::kDropDown) face.right -= kDropArrowWidth;
  canvas.FillRect(r);
  if (sunken || hot_ || !flat) DrawButtonFace(canvas, face, sunken, flat, hot_);
  if (style_ == TToolButtonStyle::kDropDown) {
    TRect arrow{face.right, 0, r.right, r.bottom};
    if (hot_ || !flat) DrawButtonFace(canvas, arrow, false, flat, hot_);
    DrawArrow(canvas, arrow, ArrowDir::kDown, EffectiveEnabled() ? kColorBtnText : kColorGrayText);
  }
  int off = sunken ? 1 : 0;
  TImageList* images = bar != nullptr ? bar->images_ : nullptr;
  bool captions = bar != nullptr && bar->show_captions_ && !Caption().empty();
  int text_h = captions ? canvas.TextHeight(Caption()) : 0;
  int content_h = (images != nullptr && image_index_ >= 0 ? images->Height() : 0) + text_h;
  int y = std::max((face.Height() - content_h) / 2, 2) + off;
  if (images != nullptr && image_index_ >= 0) {
    images->Draw(canvas, (face.Width() - images->Width()) / 2 + off, y, image_index_, EffectiveEnabled());
    y += images->Height();
  }
  if (captions || (images == nullptr || image_index_ < 0)) {
    if (Caption().empty()) return;
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
    TRect tr{face.left + off, captions ? y : face.top + off, face.right + off, captions ? face.bottom : face.bottom + off};
    canvas.DrawText(Caption(), tr, kDtCenter | kDtSingleLine | (captions ? 0u : kDtVCenter));
  }
}

// ============================================================================
// TToolBar
// ============================================================================

TToolBar::TToolBar() {
  SetBounds(0, 0, 150, 29);
  SetAlign(TAlign::kTop);
}

std::vector<TToolButton*> TToolBar::Buttons() const {
  std::vector<TToolButton*> out;
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) out.push_back(b);
  }
  std::stable_sort(out.begin(), out.end(), [](TToolButton* a, TToolButton* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  return out;
}

TToolButton& TToolBar::AddButton(TToolButtonStyle style, std::string caption, int image_index) {
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    right = std::max(right, Controls(i)->BoundsRect().right);
    bottom = std::max(bottom, Controls(i)->Top());
  }
  auto& b = Add<TToolButton>();
  b.style_ = style;
  if (style == TToolButtonStyle::kSeparator || style == TToolButtonStyle::kDivider) b.SetWidth(8);
  b.SetCaption(std::move(caption));
  b.image_index_ = image_index;
  b.SetBounds(right, bottom, b.Width(), b.Height());  // last in bar order
  Realign();
  return b;
}

void TToolBar::DeleteButton(TToolButton* button) {
  if (button == nullptr || button->Parent() != this) return;
  button->DeleteLater();
  Realign();
}

void TToolBar::SetImages(TImageList* images) {
  images_ = images;
  Realign();
  Invalidate();
}

void TToolBar::SetButtonSize(int width, int height) {
  button_width_ = std::max(width, 0);
  button_height_ = std::max(height, 0);
  Realign();
}

void TToolBar::SetShowCaptions(bool on) {
  show_captions_ = on;
  Realign();
  Invalidate();
}

void TToolBar::SetFlat(bool on) {
  flat_ = on;
  Invalidate();
}

void TToolBar::SetWrapable(bool on) {
  wrapable_ = on;
  Realign();
}

void TToolBar::SetAutoSize(bool on) {
  auto_size_ = on;
  Realign();
}

void TToolBar::SetIndent(int px) {
  indent_ = std::max(px, 0);
  Realign();
}

void TToolBar::AlignControls(TControl* changed, TRect rect) {
  TCustomControl::AlignControls(changed, rect);
  // Every non-aligned control, in bar order (rows, then Left).
  std::vector<TControl*> items;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() == TAlign::kNone && c->Visible()) items.push_back(c);
  }
  std::stable_sort(items.begin(), items.end(), [](TControl* a, TControl* b) {
    return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
  });
  int x = indent_;
  int y = 0;
  int row_h = 0;
  bool wrap_next = false;
  for (TControl* c : items) {
    auto* b = dynamic_cast<TToolButton*>(c);
    int w = c->Width();
    int h = c->Height();
    if (b != nullptr) {
      h = button_height_;
      if (b->style_ != TToolButtonStyle::kSeparator && b->style_ != TToolButtonStyle::kDivider) {
        w = button_width_;
        if (show_captions_ && !b->Caption().empty()) w = std::max(w, MeasureText(b->GetFont(), b->Caption()).cx + 8);
        if (b->style_ == TToolButtonStyle::kDropDown) w += kDropArrowWidth;
      }
    }
    if (wrap_next || (wrapable_ && x > indent_ && x + w > rect.Width())) {
      x = indent_;
      y += row_h;
      row_h = 0;
    }
    c->SetBounds(x, y, w, h);
    x += w;
    row_h = std::max(row_h, h);
    wrap_next = b != nullptr && b->wrap_;
  }
  if (auto_size_) SetHeight(std::max(y + row_h, button_height_));
}

void TToolBar::Paint(Canvas& canvas) { canvas.FillRect(ClientRect()); }

// ============================================================================
// TCoolBand
// ============================================================================

void TCoolBand::SetControl(TWinControl* c) {
  if (c == control_) return;
  if (c != nullptr) {
    if (TCoolBand* other = bar_->FindBand(c)) other->control_ = nullptr;
    if (c->Parent() != bar_) c->SetParent(bar_);
    c->SetAlign(TAlign::kNone);
  }
  control_ = c;
  if (c != nullptr) c->SetVisible(visible_);
  bar_->LayoutBands();
}

void TCoolBand::SetBreak(bool on) {
  if (break_ == on) return;
  break_ = on;
  bar_->LayoutBands();
}

void TCoolBand::SetMinWidth(int px) {
  min_width_ = std::max(px, 0);
  bar_->LayoutBands();
}

void TCoolBand::SetMinHeight(int px) {
  min_height_ = std::max(px, 0);
  bar_->LayoutBands();
}

int TCoolBand::Width() const { return rect_.IsEmpty() ? width_ : rect_.Width(); }

void TCoolBand::SetWidth(int px) {
  width_ = std::max(px, 0);
  rect_ = {};
  bar_->LayoutBands();
}

void TCoolBand::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  if (control_ != nullptr) control_->SetVisible(on);
  if (!on) rect_ = {};
  bar_->LayoutBands();
}

void TCoolBand::SetText(std::string text) {
  text_ = std::move(text);
  bar_->LayoutBands();
}

void TCoolBand::SetFixedSize(bool on) {
  fixed_size_ = on;
  bar_->LayoutBands();
}

int TCoolBand::Index() const {
  for (int i = 0; i < bar_->BandCount(); ++i) {
    if (bar_->Band(i) == this) return i;
  }
  return -1;
}

void TCoolBand::SetIndex(int index) { bar_->MoveBand(this, index); }

// ============================================================================
// TCoolBar
// ============================================================================

TCoolBar::TCoolBar() {
  SetBounds(0, 0, 150, 75);
  SetAlign(TAlign::kTop);
}

TCoolBar::~TCoolBar() = default;

TCoolBand& TCoolBar::AddBand(TWinControl* control) {
  bands_.push_back(std::make_unique<TCoolBand>(this));
  TCoolBand& b = *bands_.back();
  if (control != nullptr) {
    b.SetControl(control);
  } else {
    LayoutBands();
  }
  return b;
}

void TCoolBar::DeleteBand(int index) {
  if (index < 0 || index >= BandCount()) return;
  bands_.erase(bands_.begin() + index);
  LayoutBands();
}

TCoolBand* TCoolBar::FindBand(const TControl* control) const {
  if (control == nullptr) return nullptr;
  for (auto& b : bands_) {
    if (b->control_ == control) return b.get();
  }
  return nullptr;
}

TCoolBand* TCoolBar::BandAtPos(TPoint p) const {
  for (auto& b : bands_) {
    if (b->visible_ && b->rect_.Contains(p)) return b.get();
  }
  return nullptr;
}

void TCoolBar::MoveBand(TCoolBand* band, int index) {
  int from = band->Index();
  if (from < 0) return;
  index = std::clamp(index, 0, BandCount() - 1);
  if (index == from) return;
  auto own = std::move(bands_[from]);
  bands_.erase(bands_.begin() + from);
  bands_.insert(bands_.begin() + index, std::move(own));
  LayoutBands();
}

void TCoolBar::SetAutoSize(bool on) {
  auto_size_ = on;
  LayoutBands();
}

int TCoolBar::BandLeftOverhead(const TCoolBand& b) const {
  int w = b.fixed_size_ ? 2 : kGripWidth;
  if (!b.text_.empty()) w += MeasureText(GetFont(), b.text_).cx + 4;
  return w;
}

void TCoolBar::AlignControls(TControl* changed, TRect rect) {
  TCustomControl::AlignControls(changed, rect);
  LayoutBands();
}

void TCoolBar::ChildResized(TControl& child) {
  if (!laying_out_ && FindBand(&child) != nullptr) LayoutBands();
}

void TCoolBar::ChildVisibleChanged(TControl& child) {
  if (FindBand(&child) != nullptr) LayoutBands();
}

void TCoolBar::LayoutBands() {
  if (laying_out_) return;
  laying_out_ = true;
  int full = ClientWidth();
  // Rows of visible bands.
  std::vector<std::vector<TCoolBand*>> rows;
  for (auto& b : bands_) {
    if (!b->visible_ || (b->control_ != nullptr && (b->control_->Parent() != this || !b->control_->Visible()))) {
      b->rect_ = {};
      continue;
    }
    if (rows.empty() || b->break_) rows.emplace_back();
    rows.back().push_back(b.get());
  }
  int y = 0;
  for (auto& row : rows) {
    int content_h = 0;
    for (TCoolBand* b : row) {
      int ch = b->min_height_;
      if (b->control_ != nullptr) ch = std::max(ch, b->control_->Height());
      content_h = std::max(content_h, ch);
    }
    int row_h = content_h + 2 * kBandBorder;
    // Widths: asked (at least the minimum), the last band takes the rest;
    // when the row is too narrow earlier bands give way down to their minimum.
    std::vector<int> w(row.size());
    int total = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      int min_w = row[i]->min_width_ + BandLeftOverhead(*row[i]);
      w[i] = std::max(row[i]->width_, min_w);
      total += w[i];
    }
    for (size_t i = row.size(); i-- > 0 && total > full;) {
      int min_w = row[i]->min_width_ + BandLeftOverhead(*row[i]);
      int give = std::min(total - full, w[i] - min_w);
      if (give > 0) {
        w[i] -= give;
        total -= give;
      }
    }
    if (total < full) w.back() += full - total;
    int x = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      TCoolBand* b = row[i];
      b->rect_ = Bounds(x, y, w[i], row_h);
      if (b->control_ != nullptr) {
        int left = x + BandLeftOverhead(*b);
        b->control_->SetBounds(left, y + kBandBorder, std::max(w[i] - (left - x) - 2, 0), b->control_->Height());
      }
      x += w[i];
    }
    y += row_h;
  }
  rows_ = static_cast<int>(rows.size());
  laying_out_ = false;
  if (auto_size_ && Height() != y) SetHeight(y);
  Invalidate();
}

void TCoolBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  TCoolBand* b = BandAtPos({x, y});
  if (b == nullptr || b->fixed_size_ || x >= b->rect_.left + kGripWidth) return;
  drag_ = b;
  drag_dx_ = x - b->rect_.left;
  dragged_ = false;
  SetCursor(kCrSizeAll);
}

void TCoolBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (drag_ != nullptr && (shift & kSsLeft)) DragTo(x, y);
}

void TCoolBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::kLeft || drag_ == nullptr) return;
  drag_ = nullptr;
  SetCursor(kCrDefault);
  if (dragged_ && on_change_) on_change_(*this);
}

void TCoolBar::DragTo(int x, int y) {
  int index = drag_->Index();
  if (index < 0) {  // deleted meanwhile
    drag_ = nullptr;
    return;
  }
  const TRect r = drag_->rect_;
  if (y < r.top || y >= r.bottom) {
    // To another row. The rectangles are still those of the last layout.
    auto own = std::move(bands_[index]);
    bands_.erase(bands_.begin() + index);
    // A band that leaves hands its row start on.
    if (own->break_ && index < BandCount()) bands_[index]->break_ = true;
    size_t at = bands_.size();
    bool brk = true;
    if (y < 0) {
      at = 0;
      if (!bands_.empty()) bands_[0]->break_ = true;
    } else if (y < Height()) {
      bool seen = false;  // a band of the row left of x
      for (size_t i = 0; i < bands_.size(); ++i) {
        const TRect& o = bands_[i]->rect_;
        if (!bands_[i]->visible_ || o.IsEmpty() || y < o.top || y >= o.bottom) continue;
        if (o.left <= x) {
          at = i + 1;
          brk = false;
          seen = true;
        } else {
          if (!seen) {  // left of the row's first band: take its place
            at = i;
            bands_[i]->break_ = false;
          }
          break;
        }
      }
    }
    own->break_ = brk;
    bands_.insert(bands_.begin() + static_cast<ptrdiff_t>(at), std::move(own));
    dragged_ = true;
    LayoutBands();
    return;
  }
  // Sideways: the band before it on the row gives or takes the width.
  if (drag_->break_ || index == 0) return;
  TCoolBand* prev = nullptr;
  for (int i = index - 1; i >= 0 && prev == nullptr; --i) {
    if (bands_[i]->visible_ && !bands_[i]->rect_.IsEmpty()) prev = bands_[i].get();
  }
  if (prev == nullptr) return;
  int want = std::max(x - drag_dx_ - prev->rect_.left, prev->min_width_ + BandLeftOverhead(*prev));
  if (want == prev->rect_.Width()) return;
  prev->width_ = want;
  // The dragged band keeps its right edge (the row's last one fills the row anyway).
  drag_->width_ = std::max(r.right - (prev->rect_.left + want), drag_->min_width_ + BandLeftOverhead(*drag_));
  dragged_ = true;
  LayoutBands();
}

void TCoolBar::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  for (auto& b : bands_) {
    if (!b->visible_ || b->rect_.IsEmpty()) continue;
    TRect r = b->rect_;
    if (band_borders_) Frame3D(canvas, r, kColorBtnHighlight, kColorBtnShadow, 1);
    if (!b->fixed_size_) {
      // The grip: two raised bars.
      for (int gx : {r.left + 2, r.left + 5}) {
        TRect g{gx, r.top + 2, gx + 3, r.bottom - 2};
        Frame3D(canvas, g, kColorBtnHighlight, kColorBtnShadow, 1);
      }
    }
    if (!b->text_.empty()) {
      canvas.SetBrushStyle(BrushStyle::kClear);
      int tx = b->rect_.left + (b->fixed_size_ ? 2 : kGripWidth) + 2;
      canvas.DrawText(b->text_, TRect{tx, r.top, r.right, r.bottom}, kDtSingleLine | kDtVCenter);
    }
  }
}

}  // namespace qa
