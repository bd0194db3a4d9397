/*
 * Keeps a tree of controls in which a windowed control owns its children and a form can sit at the
 * root. Visible changes become damage rectangles in form coordinates, and PaintTree walks down the
 * tree painting what meets them. A resized windowed control first moves its anchored children,
 * then places the aligned ones, both through ApplyBounds. Input enters at HandleEvent, which calls
 * virtual methods whose base versions fire the handlers. Screens hold pointers to controls, for
 * capture and dragging, so hiding, disabling, removing or destroying a control tells them to
 * forget it.
 */
#include "platform/gfx/Control.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"

namespace qa {

// ============================================================================
// TControl
// ============================================================================

TControl::TControl() = default;

namespace {
// Both counters only go up, so comparing a remembered value with the current one shows whether a
// tree has changed since.
uint64_t g_name_tree_generation = 0;
uint64_t g_menu_tree_generation = 0;
}  // namespace

uint64_t NameTreeGeneration() { return g_name_tree_generation; }
void NameTreeChanged() { ++g_name_tree_generation; }
uint64_t MenuTreeGeneration() { return g_menu_tree_generation; }
// A menu change counts as a name change too, but a name change leaves the menu counter alone.
void MenuTreeChanged() {
  ++g_menu_tree_generation;
  ++g_name_tree_generation;
}

// The second argument of Forget is true only here; hiding, disabling and removing pass false
// because the control lives on.
TControl::~TControl() {
  NameTreeChanged();
  for (TScreen* s : AllScreens()) s->Forget(this, true);
}

// The result is null when the root of the tree is not a form, as for a panel not yet inserted
// anywhere.
TCustomForm* TControl::ParentForm() {
  TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return c->AsForm();
}

// Moves a control between two parents only. One without a parent is refused, since there is no
// owning list to take its unique_ptr from.
bool TControl::SetParent(TWinControl* new_parent) {
  if (parent_ == nullptr || new_parent == nullptr) return false;
  if (new_parent == parent_) return true;
  // Moving a control into its own subtree would make a cycle that owns itself. ContainsControl
  // counts the control itself, so new_parent == this is refused too.
  if (IsWindowed() && static_cast<TWinControl*>(this)->ContainsControl(new_parent)) return false;
  std::unique_ptr<TControl> self = parent_->RemoveControl(this);
  new_parent->InsertControl(std::move(self));
  return true;
}

// Takes the control out of its tree at once but puts off its destruction where a GUI loop or a
// screen exists, so a handler still running on it keeps a live object. Returns false when it has
// neither a parent nor, as a form, a screen to be taken from.
bool TControl::DeleteLater() {
  std::unique_ptr<TControl> own;
  TScreen* screen = nullptr;
  if (parent_ != nullptr) {
    // The screen has to be looked up first: RemoveControl clears parent_, and after that the form
    // can no longer be reached from here.
    if (TCustomForm* f = ParentForm()) screen = f->Screen();
    own = parent_->RemoveControl(this);
  } else if (TCustomForm* f = AsForm(); f != nullptr && f->Screen() != nullptr) {
    screen = f->Screen();
    own = screen->Disown(f);
  }
  if (!own) return false;
  own->SetVisible(false);
  if (MessageLoop* loop = MessageLoop::Current(); loop != nullptr && loop->IsGuiThread()) {
    // A captured unique_ptr would make the task impossible to copy; the shared_ptr avoids that.
    // The control dies with the last copy of the holder, and the lambda is mutable because reset
    // changes its captured copy.
    std::shared_ptr<TControl> holder(std::move(own));
    loop->PostThreadTask([holder]() mutable { holder.reset(); });
    return true;
  }
  if (screen == nullptr && !AllScreens().empty()) screen = AllScreens().front();
  if (screen != nullptr) {
    screen->Bury(std::move(own));
  }
  // Without loop and screen no input can be on its way: own dies here.
  return true;
}

// ---- geometry -----------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
  ConstrainSize(width, height);
  // Negative sizes become 0, so a width of -3 gives a control of width 0.
  TRect r = Bounds(left, top, std::max(width, 0), std::max(height, 0));
  if (r == bounds_) return;
  ApplyBounds(r, false);
  // A new size or place of an aligned control shifts its siblings, and may itself be overruled by
  // the layout.
  if (parent_ != nullptr && align_ != TAlign::kNone && visible_) parent_->RequestAlign(this);
}

// from_layout keeps results of the layout from becoming the new anchor base. A child 50 wide,
// anchored left and right in a parent of 100, shrinks to 0 when the parent goes to 40; back at 100
// it is 50 again, because the base was not overwritten.
void TControl::ApplyBounds(const TRect& r, bool from_layout) {
  if (r == bounds_) {
    if (!from_layout) RememberAnchorBase();
    return;
  }
  TRect old = bounds_;
  // This repaints the place being left; the Invalidate further down covers the new one.
  if (parent_ != nullptr) parent_->InvalidateRect(old);
  bounds_ = r;
  if (!from_layout) RememberAnchorBase();
  bool resized = old.Width() != r.Width() || old.Height() != r.Height();
  // BoundsChanged comes before Resize, so in a windowed control the children are already laid out
  // when the resize handler runs.
  BoundsChanged(old);
  // A root that only moves keeps its picture and needs no repaint.
  if (parent_ != nullptr || resized) Invalidate();
  if (resized) Resize();
  if (resized && !from_layout && parent_ != nullptr) parent_->ChildResized(*this);
}

void TControl::BoundsChanged(const TRect&) {}

void TControl::RememberAnchorBase() {
  // The bounds and the parent's client size must be taken at the same moment, as ApplyAnchors
  // works from the difference between that size and the current one.
  anchor_bounds_ = bounds_;
  anchor_parent_ = parent_ != nullptr ? TSize{parent_->ClientWidth(), parent_->ClientHeight()} : TSize{};
}

void TControl::SetAlign(TAlign align) {
  if (align_ == align) return;
  align_ = align;
  AlignChanged();
  // The request is made for kNone as well, so that the remaining aligned siblings take over the
  // room given up.
  if (parent_ != nullptr) parent_->RequestAlign(this);
}

void TControl::SetAnchors(TAnchors anchors) {
  if (anchors_ == anchors) return;
  anchors_ = anchors;
  RememberAnchorBase();
}

// Adds up the positions through the root, whose own Left and Top count as its place on the screen.
// A button at (10,5) in a panel at (20,30) on a form at (100,100) has its origin at (130,135).
TPoint TControl::ClientOrigin() const {
  TPoint p{Left(), Top()};
  for (const TControl* c = parent_; c != nullptr; c = c->parent_) {
    p.x += c->Left();
    p.y += c->Top();
  }
  return p;
}

TPoint TControl::ClientToScreen(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x + o.x, p.y + o.y};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  TPoint o = ClientOrigin();
  return {p.x - o.x, p.y - o.y};
}

// Stops before adding parent's own position. With null, or a control that is no ancestor, the walk
// runs through the root and gives the same as ClientToScreen.
TPoint TControl::ClientToParent(TPoint p, const TWinControl* parent) const {
  for (const TControl* c = this; c != nullptr && c != parent; c = c->parent_) {
    p.x += c->Left();
    p.y += c->Top();
  }
  return p;
}

// ---- state ----------------------------------------------------------------------

void TControl::SetVisible(bool visible) {
  if (visible_ == visible) return;
  if (!visible && parent_ != nullptr) parent_->InvalidateRect(bounds_);
  visible_ = visible;
  if (visible) {
    Invalidate();
  } else {
    for (TScreen* s : AllScreens()) s->Forget(this, false);
  }
  // When shown, the control is passed on so that it gets precedence in its alignment group; when
  // hidden it takes no room, so null is passed.
  if (parent_ != nullptr && align_ != TAlign::kNone) parent_->RequestAlign(visible ? this : nullptr);
  if (parent_ != nullptr) parent_->ChildVisibleChanged(*this);
  VisibleChanged();
}

// Every control on the way up must be visible and the root must be a form, so a detached tree
// never shows.
bool TControl::Showing() const {
  if (!visible_) return false;
  if (parent_ != nullptr) return parent_->Showing();
  return AsForm() != nullptr;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!enabled) {
    for (TScreen* s : AllScreens()) s->Forget(this, false);
  }
  EnabledChanged();
  Invalidate();
}

bool TControl::EffectiveEnabled() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void TControl::SetCaption(std::string caption) {
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  TextChanged();
  Invalidate();
}

TColor TControl::Color() const {
  return parent_color_ && parent_ != nullptr ? parent_->Color() : color_;
}

void TControl::SetColor(TColor c) {
  // Setting the same color again still matters while the parent's color is followed, because it
  // ends the following.
  if (color_ == c && !parent_color_) return;
  color_ = c;
  parent_color_ = false;
  Invalidate();
}

void TControl::SetParentColor(bool on) {
  if (parent_color_ == on) return;
  parent_color_ = on;
  Invalidate();
}

const Font& TControl::GetFont() const {
  return parent_font_ && parent_ != nullptr ? parent_->GetFont() : font_;
}

void TControl::SetFont(const Font& font) {
  if (font_ == font && !parent_font_) return;
  font_ = font;
  parent_font_ = false;
  PropagateFontChanged();
  Invalidate();
}

void TControl::SetParentFont(bool on) {
  if (parent_font_ == on) return;
  parent_font_ = on;
  PropagateFontChanged();
  Invalidate();
}

// Goes down only through children that follow their parent's font. A child with its own font
// shields its whole subtree, where nothing changes.
void TControl::PropagateFontChanged() {
  FontChanged();
  if (!IsWindowed()) return;
  for (auto& child : static_cast<TWinControl*>(this)->children_) {
    if (child->parent_font_) child->PropagateFontChanged();
  }
}

// ---- z-order --------------------------------------------------------------------

void TControl::BringToFront() {
  // children_ runs from bottom to top, with all graphic controls before all windowed ones. A
  // control therefore moves only within its own part of the list, and a graphic control never
  // rises above a windowed one.
  if (parent_ == nullptr) {
    if (TCustomForm* f = AsForm(); f != nullptr && f->Screen() != nullptr) f->Screen()->BringFormToFront(f);
    return;
  }
  auto& kids = parent_->children_;
  size_t i = parent_->IndexOf(this);
  size_t end = IsWindowed() ? kids.size() : parent_->GraphicCount();
  if (i + 1 == end) return;
  // Shifts the later ones down by one and puts this one last in its part: with graphics g1, g2 and
  // windowed w1, raising g1 has end = 2 and gives g2, g1, w1.
  std::rotate(kids.begin() + i, kids.begin() + i + 1, kids.begin() + end);
  Invalidate();
}

void TControl::SendToBack() {
  if (parent_ == nullptr) return;
  auto& kids = parent_->children_;
  size_t i = parent_->IndexOf(this);
  size_t begin = IsWindowed() ? parent_->GraphicCount() : 0;
  if (i == begin) return;
  // With graphic g and windowed w1, w2, w3, sending w3 back has begin = 1 and gives g, w3, w1, w2.
  std::rotate(kids.begin() + begin, kids.begin() + i, kids.begin() + i + 1);
  // The siblings now on top need painting, so the damage goes to the parent rather than to this
  // control.
  parent_->InvalidateRect(bounds_);
}

// ---- painting -------------------------------------------------------------------

bool TControl::FormPlacement(TCustomForm** form, TPoint* offset, TRect* visible) const {
  // Sums the offsets up to the root, without the root's own position, and cuts the rectangle at
  // each parent. A 40x20 child at (90,10) in a 100x100 form gets offset (90,10) and visible part
  // (90,10)-(100,30). The outputs stay untouched when the control is not showing.
  if (!Showing()) return false;
  TRect vis = ClientRect();
  TPoint off{0, 0};
  const TControl* c = this;
  while (c->parent_ != nullptr) {
    off.x += c->Left();
    off.y += c->Top();
    vis = vis.Offset(c->Left(), c->Top()).Intersect(c->parent_->ClientRect());
    c = c->parent_;
  }
  *form = const_cast<TControl*>(c)->AsForm();
  *offset = off;
  *visible = vis;
  return *form != nullptr;
}

void TControl::Invalidate() { InvalidateRect(ClientRect()); }

// r is in this control's coordinates. Parts that are hidden or cut off by an ancestor add no
// damage, and then no flag is set either.
void TControl::InvalidateRect(const TRect& r) {
  TCustomForm* form = nullptr;
  TPoint off;
  TRect vis;
  if (!FormPlacement(&form, &off, &vis)) return;
  TRect d = r.Offset(off.x, off.y).Intersect(vis);
  if (d.IsEmpty()) return;
  MarkDamaged();
  form->AddDamage(d);
}

// The early stop relies on a rule: when a control has kDamageChildren, its ancestors have it too.
// Code that clears flags must not break this by clearing an ancestor and leaving its descendants
// marked.
void TControl::MarkDamaged() {
  damage_ |= kDamageSelf;
  for (TControl* c = parent_; c != nullptr; c = c->parent_) {
    if (c->damage_ & kDamageChildren) break;  // the rest of the way is marked
    c->damage_ |= kDamageChildren;
  }
}

// Follows only branches marked with kDamageChildren, since a control without that flag has no
// marked descendants.
void TControl::ClearDamage() {
  if (damage_ == 0) return;
  bool children = damage_ & kDamageChildren;
  damage_ = 0;
  if (children && IsWindowed()) {
    for (auto& child : static_cast<TWinControl*>(this)->children_) child->ClearDamage();
  }
}

void TControl::Update() {
  if (TCustomForm* f = ParentForm()) f->UpdateSurface();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::Paint(Canvas&) {}
void TControl::PaintOverlay(Canvas&) {}

// ---- input ----------------------------------------------------------------------

bool TControl::HandleEvent(Event& e) {
  // Only the wheel reports whether the control used it; the other kinds handled here return true
  // even when no handler is set.
  switch (e.type) {
    case EventType::kMouseDown:
      // A click needs a left press here and a release inside the client area. Leaving the control
      // in between clears the flag, so such a press gives no Click.
      if (e.button == TMouseButton::kLeft) clicked_ = true;
      if (e.button == TMouseButton::kLeft && drag_mode_ == TDragMode::kAutomatic) BeginDrag(false);
      MouseDown(e.button, e.shift, e.x, e.y);
      return true;
    case EventType::kDblClick:
      // The second press of a double-click gives DblClick and no Click.
      if (e.button == TMouseButton::kLeft) DblClick();
      MouseDown(e.button, e.shift | kSsDouble, e.x, e.y);
      return true;
    case EventType::kMouseUp: {
      if (e.button == TMouseButton::kLeft && clicked_) {
        // The flag is cleared before Click so that input handled inside the click handler does not
        // find it set. MouseUp still runs on this object afterwards, so a handler must not destroy
        // the control directly; DeleteLater exists for that.
        clicked_ = false;
        if (ClientRect().Contains({e.x, e.y})) Click();
      }
      MouseUp(e.button, e.shift, e.x, e.y);
      return true;
    }
    case EventType::kMouseMove:
      MouseMove(e.shift, e.x, e.y);
      return true;
    case EventType::kMouseWheel:
      return MouseWheel(e.shift, e.wheel_delta, {e.x, e.y});
    case EventType::kMouseEnter:
      MouseEnter();
      return true;
    case EventType::kMouseLeave:
      clicked_ = false;
      MouseLeave();
      return true;
    case EventType::kKeyDown:
    case EventType::kKeyUp: {
      uint16_t key = static_cast<uint16_t>(e.key);
      if (e.type == EventType::kKeyDown) {
        KeyDown(key, e.shift);
      } else {
        KeyUp(key, e.shift);
      }
      // The handlers get the key by reference, and what they leave in it goes back into the event,
      // so the sender of the event sees a changed or zeroed key.
      e.key = key;
      return true;
    }
    case EventType::kKeyPress: {
      char32_t ch = e.key;
      KeyPress(ch);
      e.key = ch;
      return true;
    }
  }
  return false;
}

void TControl::SetMouseCapture(bool on) {
  TCustomForm* f = ParentForm();
  // A control outside any form on a screen falls back to the current screen.
  TScreen* s = f != nullptr && f->Screen() != nullptr ? f->Screen() : TScreen::Current();
  if (s == nullptr) return;
  if (on) {
    // Taking the capture is unconditional, while releasing it works only for the control that
    // holds it, so one control cannot drop another's capture.
    s->SetCapture(this);
  } else if (s->Capture() == this) {
    s->SetCapture(nullptr);
  }
}

bool TControl::MouseCapture() const {
  for (TScreen* s : AllScreens()) {
    if (s->Capture() == this) return true;
  }
  return false;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (on_mouse_down_) on_mouse_down_(*this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (on_mouse_up_) on_mouse_up_(*this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (on_mouse_move_) on_mouse_move_(*this, shift, x, y);
}

void TControl::Click() {
  if (on_click_) on_click_(*this);
}

void TControl::BeginDrag(bool immediate, int threshold) {
  TCustomForm* f = ParentForm();
  TScreen* s = f != nullptr && f->Screen() != nullptr ? f->Screen() : TScreen::Current();
  if (s != nullptr) s->BeginDrag(this, immediate, threshold);
}

bool TControl::Dragging() const {
  for (TScreen* s : AllScreens()) {
    if (s->DragSource() == this && s->DragActive()) return true;
  }
  return false;
}

void TControl::DragOver(TControl* source, int x, int y, TDragState state, bool& accept) {
  accept = false;
  if (on_drag_over_) {
    // With a handler the answer starts as yes and the handler only has to refuse; without one a
    // drop is refused.
    accept = true;
    on_drag_over_(*this, source, x, y, state, accept);
  }
}

void TControl::DragDrop(TControl* source, int x, int y) {
  if (on_drag_drop_) on_drag_drop_(*this, source, x, y);
}

void TControl::DoStartDrag() {
  if (on_start_drag_) on_start_drag_(*this);
}

void TControl::DoEndDrag(TControl* target, int x, int y) {
  if (on_end_drag_) on_end_drag_(*this, target, x, y);
}

bool TControl::DoContextPopup(TPoint client_pos) {
  bool handled = false;
  if (on_context_popup_) on_context_popup_(*this, client_pos, handled);
  return handled;
}

void TControl::DblClick() {
  if (on_dbl_click_) on_dbl_click_(*this);
}

bool TControl::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  bool handled = false;
  if (on_mouse_wheel_) on_mouse_wheel_(*this, shift, delta, pos, handled);
  return handled;
}

void TControl::MouseEnter() {
  if (on_mouse_enter_) on_mouse_enter_(*this);
}

void TControl::MouseLeave() {
  if (on_mouse_leave_) on_mouse_leave_(*this);
}

void TControl::KeyDown(uint16_t& key, TShiftState shift) {
  if (on_key_down_) on_key_down_(*this, key, shift);
}

void TControl::KeyUp(uint16_t& key, TShiftState shift) {
  if (on_key_up_) on_key_up_(*this, key, shift);
}

void TControl::KeyPress(char32_t& key) {
  if (on_key_press_) on_key_press_(*this, key);
}

void TControl::Resize() {
  if (on_resize_) on_resize_(*this);
}

// ============================================================================
// TWinControl
// ============================================================================

TWinControl::TWinControl() = default;

TWinControl::~TWinControl() {
  // Children die first, while this object is still a TWinControl.
  auto kids = std::move(children_);
  // A moved-from vector has no promised contents. Clearing it makes sure that a dying child
  // calling back here finds an empty list.
  children_.clear();
  kids.clear();
  // The registered window procedure captures this object, so the window must be closed with it.
  // The loop is used only when it is the current one of this thread.
  if (handle_ != 0 && handle_loop_ != nullptr && MessageLoop::Current() == handle_loop_) {
    handle_loop_->CloseWindow(handle_);
  }
}

// Relies on graphic controls coming first, so the count is also the index of the first windowed
// child.
size_t TWinControl::GraphicCount() const {
  size_t n = 0;
  while (n < children_.size() && !children_[n]->IsWindowed()) ++n;
  return n;
}

// Returns children_.size() when c is not a child here.
size_t TWinControl::IndexOf(const TControl* c) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == c) return i;
  }
  return children_.size();
}

// Takes ownership and returns a plain pointer for further use. When the child is refused and
// asserts are off, the result is null and the passed control is destroyed on return.
TControl* TWinControl::InsertControl(std::unique_ptr<TControl> child) {
  if (!child || child->parent_ != nullptr || child->AsForm() != nullptr) {
    assert(false && "InsertControl: a form or a control that has a parent");
    return nullptr;
  }
  TControl* c = child.get();
  NameTreeChanged();
  if (c->IsWindowed()) {
    children_.push_back(std::move(child));
  } else {
    // Places it above the other graphic controls but below every windowed one.
    children_.insert(children_.begin() + static_cast<ptrdiff_t>(GraphicCount()), std::move(child));
  }
  c->parent_ = this;
  // parent_ must already be set, since the anchor base records the parent's client size.
  c->RememberAnchorBase();
  if (c->parent_font_) c->PropagateFontChanged();
  if (c->align_ != TAlign::kNone && c->visible_) RequestAlign(c);
  c->Invalidate();
  return c;
}

std::unique_ptr<TControl> TWinControl::RemoveControl(TControl* child) {
  size_t i = IndexOf(child);
  if (i == children_.size()) return nullptr;
  NameTreeChanged();
  if (child->visible_) InvalidateRect(child->bounds_);
  for (TScreen* s : AllScreens()) s->Forget(child, false);
  std::unique_ptr<TControl> own = std::move(children_[i]);
  children_.erase(children_.begin() + static_cast<ptrdiff_t>(i));
  own->parent_ = nullptr;
  // The child no longer belongs here, so the layout runs without a preferred control and hands its
  // room to the others.
  if (own->align_ != TAlign::kNone && own->visible_) RequestAlign(nullptr);
  return own;
}

bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c != nullptr; c = c->parent_) {
    if (c == this) return true;
  }
  return false;
}

// Searches from the topmost child down and does not look into grandchildren; p is in this
// control's coordinates. A disabled child is passed over unless allowed, so one beneath it can be
// found.
TControl* TWinControl::ControlAtPos(TPoint p, bool allow_disabled) const {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    TControl* c = it->get();
    if (c->visible_ && (allow_disabled || c->enabled_) && c->bounds_.Contains(p)) return c;
  }
  return nullptr;
}

// ---- layout ---------------------------------------------------------------------

void TWinControl::Realign() { RequestAlign(nullptr); }

// Only the call that brings the counter back to 0 lays out, and once, however many requests came
// in between. A surplus call does nothing.
void TWinControl::EnableAlign() {
  if (align_disabled_ > 0 && --align_disabled_ == 0 && align_pending_) {
    align_pending_ = false;
    RequestAlign(nullptr);
  }
}

void TWinControl::RequestAlign(TControl* changed) {
  if (align_disabled_ > 0) {
    align_pending_ = true;
    return;
  }
  // Placing children can run resize handlers that ask for a layout of this same parent. Such a
  // request is dropped, not queued, which prevents endless recursion.
  if (aligning_) return;
  aligning_ = true;
  AlignControls(changed, AlignRect());
  aligning_ = false;
}

// Each group in turn takes its strips off rect, and kClient gets what is left. In 100x100, a top
// bar 20 high gets (0,0)-(100,20), a left bar 30 wide gets (0,20)-(30,100), and the client control
// gets (30,20)-(100,100).
void TWinControl::AlignControls(TControl* changed, TRect rect) {
  // Whether c1 goes before c2 within one alignment group.
  auto before = [](const TControl* c1, const TControl* c2, TAlign a) {
    // On equal positions a top or left control goes after those already listed, while a bottom or
    // right one goes before them, nearer to the edge.
    switch (a) {
      case TAlign::kTop: return c1->Top() < c2->Top();
      case TAlign::kBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
      case TAlign::kLeft: return c1->Left() < c2->Left();
      case TAlign::kRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
      default: return false;
    }
  };
  if (changed != nullptr && changed->parent_ != this) changed = nullptr;
  std::vector<TControl*> group;
  for (TAlign a : {TAlign::kTop, TAlign::kBottom, TAlign::kLeft, TAlign::kRight, TAlign::kClient}) {
    group.clear();
    // Listed first, so on a tie at the top or left the control that was just changed wins the
    // place nearer to the edge.
    if (changed != nullptr && changed->align_ == a && changed->visible_) group.push_back(changed);
    for (auto& child : children_) {
      TControl* c = child.get();
      if (c == changed || c->align_ != a || !c->visible_) continue;
      // Position decides the order, so moving a control reorders its group. Of two top bars 20
      // high at 0 and 20, setting the first to Top 25 makes the layout put the second at 0 and the
      // first at 20.
      size_t j = 0;
      while (j < group.size() && !before(c, group[j], a)) ++j;
      group.insert(group.begin() + static_cast<ptrdiff_t>(j), c);
    }
    for (TControl* c : group) {
      // Sizes left over may go negative when the parent is too small; a
      // control then gets size 0 rather than a negative one.
      int w = std::max(rect.Width(), 0);
      int h = std::max(rect.Height(), 0);
      TRect nb;
      switch (a) {
        case TAlign::kTop:
          nb = Bounds(rect.left, rect.top, w, c->Height());
          rect.top += c->Height();
          break;
        case TAlign::kBottom:
          rect.bottom -= c->Height();
          nb = Bounds(rect.left, rect.bottom, w, c->Height());
          break;
        case TAlign::kLeft:
          nb = Bounds(rect.left, rect.top, c->Width(), h);
          rect.left += c->Width();
          break;
        case TAlign::kRight:
          rect.right -= c->Width();
          nb = Bounds(rect.right, rect.top, c->Width(), h);
          break;
        default:
          // rect is not reduced here, so several kClient controls all get the same area and lie on
          // top of each other.
          nb = Bounds(rect.left, rect.top, w, h);
          break;
      }
      c->ApplyBounds(nb, true);
    }
  }
}

void TWinControl::ApplyAnchors() {
  int pw = ClientWidth();
  int ph = ClientHeight();
  for (auto& child : children_) {
    TControl* c = child.get();
    // Left and top anchors alone mean a fixed place, and aligned controls are left to
    // AlignControls.
    if (c->align_ != TAlign::kNone || c->anchors_ == (kAkLeft | kAkTop)) continue;
    const TRect& b = c->anchor_bounds_;
    TSize base = c->anchor_parent_;
    auto place = [](int pos, int size, int base_parent, int parent, bool near, bool far, int* out_pos,
                    int* out_size) {
      *out_pos = pos;
      *out_size = size;
      // For pos 150, size 40 and a parent growing from 200 to 260, delta is 60. Far edge only
      // gives pos 210; both edges give size 100; neither gives centre 170 * 260 / 200 = 221, so
      // pos 201. The product is 64-bit to avoid overflow, and a base size of 0 leaves pos
      // unchanged.
      int delta = parent - base_parent;
      if (near && far) {
        *out_size = std::max(size + delta, 0);
      } else if (far) {
        *out_pos = pos + delta;
      } else if (!near && base_parent > 0) {
        // Neither edge: the centre keeps its fraction of the parent's size.
        *out_pos = static_cast<int>(static_cast<int64_t>(pos + size / 2) * parent / base_parent) - size / 2;
      }
    };
    int l, w, t, h;
    place(b.left, b.Width(), base.cx, pw, c->anchors_ & kAkLeft, c->anchors_ & kAkRight, &l, &w);
    place(b.top, b.Height(), base.cy, ph, c->anchors_ & kAkTop, c->anchors_ & kAkBottom, &t, &h);
    c->ApplyBounds(Bounds(l, t, w, h), true);
  }
}

void TWinControl::BoundsChanged(const TRect& old_bounds) {
  // Children's bounds are relative to this control, so a mere move does not affect them.
  if (old_bounds.Width() == Width() && old_bounds.Height() == Height()) return;
  ApplyAnchors();
  RequestAlign(nullptr);
}

// ---- handle and focus -----------------------------------------------------------------

HWND TWinControl::Handle() {
  // The window is registered on first use and only on the GUI thread; elsewhere the result is 0
  // until that has happened.
  if (handle_ == 0) {
    MessageLoop* loop = MessageLoop::Current();
    if (loop == nullptr || !loop->IsGuiThread()) return 0;
    handle_ = loop->RegisterWindow([this](Message& m) { return WndProc(m); });
    handle_loop_ = loop;
  }
  return handle_;
}

// Runs WndProc directly and returns its result, without the message loop. It does not create a
// handle, so m.window may be 0.
int64_t TWinControl::Perform(uint32_t msg, int64_t wparam, int64_t lparam) {
  Message m;
  m.window = handle_;
  m.msg = msg;
  m.wparam = wparam;
  m.lparam = lparam;
  return WndProc(m);
}

int64_t TWinControl::WndProc(Message&) { return 0; }

void TWinControl::Paint(Canvas& canvas) {
  // The fill uses the brush PaintTree has set to this control's color. PaintTree skips what lies
  // under windowed children, so an override must cover the whole area as well.
  canvas.FillRect(ClientRect());
}

bool TWinControl::CanFocus() const { return Showing() && EffectiveEnabled(); }

bool TWinControl::SetFocus() {
  TCustomForm* f = ParentForm();
  if (f == nullptr || !CanFocus()) return false;
  // A form has no entry as its own active control, so focusing it means activating it on its
  // screen.
  if (f == this) {
    if (f->Screen() != nullptr) f->Screen()->ActivateForm(f);
    return true;
  }
  return f->SetActiveControl(this);
}

bool TWinControl::Focused() const {
  const TCustomForm* f = const_cast<TWinControl*>(this)->ParentForm();
  if (f == nullptr || !f->Active()) return false;
  // The form itself has the focus only while it is active and none of its controls is the active
  // one.
  return f->ActiveControl() == this || (f == this && f->ActiveControl() == nullptr);
}

bool TWinControl::DialogKey(uint16_t key, TShiftState shift) {
  // The first visible child that takes the key ends the search. An index checked against the size
  // each time stays usable when a child's DialogKey changes the list, where an iterator might not.
  for (size_t i = 0; i < children_.size(); ++i) {
    TControl* c = children_[i].get();
    if (c->Visible() && c->DialogKey(key, shift)) return true;
  }
  return false;
}

void TWinControl::DoEnter() {
  if (on_enter_) on_enter_(*this);
}

void TWinControl::DoExit() {
  if (on_exit_) on_exit_(*this);
}

// ============================================================================
// Painting the tree
// ============================================================================

void PaintTree(TControl& c, Canvas& canvas, TPoint origin, const TRect& clip, const std::vector<TRect>& damage) {
  TRect area = Bounds(origin.x, origin.y, c.Width(), c.Height()).Intersect(clip);
  if (area.IsEmpty()) return;
  TRect dirty;
  // dirty is the rectangle around all damage in this control: parts (0,0)-(10,10) and
  // (50,50)-(60,60) give (0,0)-(60,60).
  for (const TRect& d : damage) dirty = Union(dirty, d.Intersect(area));
  if (dirty.IsEmpty()) return;

  TWinControl* win = c.IsWindowed() ? static_cast<TWinControl*>(&c) : nullptr;
  bool paint_self = true;
  if (win != nullptr) {
    // A windowed child is opaque: the parent need not paint what one covers.
    paint_self = false;
    // Painting is skipped only if each damaged part lies wholly under one windowed child. A part
    // shared by two adjoining children counts as uncovered.
    for (const TRect& d : damage) {
      TRect part = d.Intersect(area);
      if (part.IsEmpty()) continue;
      bool covered = false;
      for (auto& child : win->children_) {
        if (!child->IsWindowed() || !child->Visible()) continue;
        TRect cr = child->BoundsRect().Offset(origin.x, origin.y).Intersect(area);
        if (Covers(cr, part)) {
          covered = true;
          break;
        }
      }
      if (!covered) {
        paint_self = true;
        break;
      }
    }
  }

  // Clipping happens after SetOrigin, in the control's own coordinates: with origin (100,50),
  // (110,60)-(120,70) becomes (10,10)-(20,20).
  TRect logical_dirty = dirty.Offset(-origin.x, -origin.y);
  if (paint_self) {
    // Separate damaged parts (a push's changed cells): the control may paint
    // only what meets them (Canvas::RectVisible).
    std::vector<TRect> parts;
    if (damage.size() > 1) {
      for (const TRect& d : damage) {
        const TRect part = d.Intersect(area);
        if (!part.IsEmpty()) parts.push_back(part);
      }
      // A single part is the same as the clip rectangle, so a list would add nothing.
      if (parts.size() < 2) parts.clear();
    }
    canvas.Save();
    canvas.SetOrigin(origin);
    canvas.ResetClip();
    canvas.IntersectClipRect(logical_dirty);
    canvas.SetPen(Pen{});
    canvas.SetBrush(Brush{c.Color(), BrushStyle::kSolid});
    canvas.SetFont(c.GetFont());
    canvas.SetPaintParts(parts);
    c.Paint(canvas);
    canvas.SetPaintParts({});
    canvas.Restore();
  }
  if (win != nullptr) {
    // A control paints the one rectangle around its damage: what it painted
    // over, its children paint again, or their pictures there would be lost.
    const std::vector<TRect> painted{dirty};
    // When this control did not paint, only the original damage goes down, and children it does
    // not touch stay as they are.
    const std::vector<TRect>& below = paint_self ? painted : damage;
    for (auto& child : win->children_) {
      if (!child->Visible()) continue;
      PaintTree(*child, canvas, {origin.x + child->Left(), origin.y + child->Top()}, area, below);
    }
  }
  // The overlay comes after the children so that it lies over them, and it runs even when Paint
  // was skipped. Restore has dropped the earlier settings, so they are made again.
  canvas.Save();
  canvas.SetOrigin(origin);
  canvas.ResetClip();
  canvas.IntersectClipRect(logical_dirty);
  canvas.SetPen(Pen{});
  canvas.SetBrush(Brush{c.Color(), BrushStyle::kSolid});
  canvas.SetFont(c.GetFont());
  c.PaintOverlay(canvas);
  canvas.Restore();
}

// Paints with the whole control as damage and its corner at (0,0). c itself need not be visible or
// on a form, but its hidden children are left out. A control without area leaves the bitmap empty.
void RenderControl(TControl& c, TBitmap& out) {
  out.SetSize(c.Width(), c.Height());
  if (out.Empty()) return;
  Canvas& canvas = out.GetCanvas();
  TRect all{0, 0, c.Width(), c.Height()};
  std::vector<TRect> damage{all};
  PaintTree(c, canvas, {0, 0}, all, damage);
}

bool SaveControlToPng(TControl& c, const std::string& path) {
  TBitmap picture;
  RenderControl(c, picture);
  if (picture.Empty()) return false;
  return picture.SaveToPng(path);
}

// Draws width nested frames and shrinks r to the space inside them. The right and bottom edges are
// exclusive, hence the step back by one before drawing and forward after: (0,0)-(10,10) with width
// 1 draws at 0 and 9 and returns (1,1)-(9,9).
void Frame3D(Canvas& canvas, TRect& r, TColor top, TColor bottom, int width) {
  canvas.SetPenWidth(1);
  canvas.SetPenStyle(PenStyle::kSolid);
  canvas.SetPenMode(PenMode::kCopy);
  --r.bottom;
  --r.right;
  while (width-- > 0) {
    canvas.SetPenColor(top);
    canvas.Polyline({TPoint{r.left, r.bottom}, TPoint{r.left, r.top}, TPoint{r.right, r.top}});
    canvas.SetPenColor(bottom);
    // Ending one pixel past the left edge gives the lower left corner the bottom color.
    canvas.Polyline({TPoint{r.right, r.top}, TPoint{r.right, r.bottom}, TPoint{r.left - 1, r.bottom}});
    r = r.Inflate(-1, -1);
  }
  ++r.bottom;
  ++r.right;
}

}  // namespace qa
