/*
 * Keeps the forms of a desktop in stacking order and routes mouse, wheel and key input to the
 * control that should receive it. forms_ runs from front to back; menus and hints are in it too,
 * but separate lists mark them as popups. Handlers may free controls while an event is still being
 * dispatched. Controls being served therefore sit on dispatch_stack_, Forget clears pointers to a
 * control that goes away, and buried controls are deleted once that stack is empty. Code that
 * calls a handler has to check its pointers again afterwards.
 */
#include "platform/gfx/Screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Loop.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Menus.h"

namespace qa {

namespace {

TScreen* g_current = nullptr;

// The innermost visible, enabled control of form f at screen point p.
TControl* DeepestAt(TCustomForm* f, TPoint p) {
  TControl* c = f;
  // Turns the screen point into one relative to the form, then to each child in turn. With the
  // form at (100,50), the point (130,90) becomes (30,40), and inside a child at (20,10) it becomes
  // (10,30).
  TPoint local{p.x - f->Left(), p.y - f->Top()};
  // Only windowed controls can hold children, which is also what makes the cast valid.
  while (c->IsWindowed()) {
    TControl* child = static_cast<TWinControl*>(c)->ControlAtPos(local);
    if (child == nullptr) break;
    local.x -= child->Left();
    local.y -= child->Top();
    c = child;
  }
  return c;
}

// Created on first use, so a TScreen constructed during static initialization in another source
// file finds the list ready.
std::vector<TScreen*>& Screens() {
  static std::vector<TScreen*> screens;
  return screens;
}

}  // namespace

const std::vector<TScreen*>& AllScreens() { return Screens(); }

TScreen::TScreen(int width, int height) : width_(width), height_(height), work_area_{0, 0, width, height} {
  Screens().push_back(this);
  if (g_current == nullptr) g_current = this;
}

// The size is set first because DesktopRect depends on it. The work area is then cut to the
// desktop: on 1920 x 1080, a bottom of 1200 becomes 1080. A work area with nothing left falls back
// to the whole desktop.
void TScreen::SetDesktop(int width, int height, const TRect& work_area) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  work_area_ = work_area.Intersect(DesktopRect());
  if (work_area_.IsEmpty()) work_area_ = DesktopRect();
}

TScreen::~TScreen() {
  // The forms move to a local list first, so code that runs while they die finds owned_ empty
  // instead of half cleared.
  auto owned = std::move(owned_);
  owned_.clear();
  owned.clear();  // each form leaves forms_ as it dies
  graveyard_.clear();
  // What remains belongs to other owners and lives on without a screen.
  for (TCustomForm* f : forms_) f->screen_ = nullptr;
  forms_.clear();
  std::erase(Screens(), this);
  // No other screen is promoted: Current returns null until the next TScreen is constructed.
  if (g_current == this) g_current = nullptr;
}

TScreen* TScreen::Current() { return g_current; }

TControl* TScreen::ActiveControl() const {
  return active_form_ != nullptr ? active_form_->ActiveControl() : nullptr;
}

// ---- forms ------------------------------------------------------------------------

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  // Passing false clears pointers to controls anywhere inside the form, not just to the form
  // itself.
  Forget(form, false);
  std::erase(forms_, form);
  std::erase(modal_, form);
  std::erase(popups_, form);
  std::erase(hint_popups_, form);
  if (active_form_ == form) active_form_ = nullptr;
  if (main_form_ == form) main_form_ = nullptr;
}

// Takes ownership, moving the form over from another screen if it was on one. The first form
// adopted while there is no main form becomes the main form.
TCustomForm& TScreen::Adopt(std::unique_ptr<TCustomForm> form) {
  TCustomForm& ref = *form;
  if (form->screen_ != this) {
    if (form->screen_ != nullptr) form->screen_->RemoveForm(form.get());
    form->screen_ = this;
    AddForm(form.get());
  }
  if (main_form_ == nullptr) main_form_ = form.get();
  owned_.push_back(std::move(form));
  return ref;
}

// Gives ownership back to the caller, but the form stays in forms_ and keeps getting input.
// Returns null for a form this screen does not own.
std::unique_ptr<TCustomForm> TScreen::Disown(TCustomForm* form) {
  for (auto it = owned_.begin(); it != owned_.end(); ++it) {
    if (it->get() == form) {
      std::unique_ptr<TCustomForm> own = std::move(*it);
      owned_.erase(it);
      return own;
    }
  }
  return nullptr;
}

void TScreen::BringFormToFront(TCustomForm* form) {
  auto it = std::find(forms_.begin(), forms_.end(), form);
  if (it == forms_.end() || it == forms_.begin()) return;
  // Moves one form to the front and keeps the order of the rest: A B C D with C raised becomes C A
  // B D.
  std::rotate(forms_.begin(), it, it + 1);
}

void TScreen::ActivateForm(TCustomForm* form) {
  // Popups never become the active form, so the form below an open menu stays active.
  if (form == nullptr || !form->Visible() || IsPopup(form)) return;
  BringFormToFront(form);
  // Forms it owns stay above it.
  for (TCustomForm* f : std::vector<TCustomForm*>(forms_)) {
    // The loop walks a copy of the list because raising a form reorders forms_.
    if (f != form && f->Visible() && f->Owner() == form) BringFormToFront(f);
  }
  if (TCustomForm* modal = ModalForm(); modal != nullptr && modal != form) {
    BringFormToFront(modal);  // the modal form stays on top
  }
  // Restacking happens even for the form that is already active, but its handlers must not run
  // again.
  if (form == active_form_) return;
  ReleaseCursor();
  TCustomForm* old = active_form_;
  active_form_ = form;
  // active_form_ is changed before this handler runs, so the handler sees the new state. It may
  // activate yet another form, and the check on the next line then keeps this one from being told
  // it is active.
  if (old != nullptr) old->Deactivate();
  if (active_form_ == form) form->Activate();
}

// Picks the form to activate next: the visible modal form if there is one, otherwise the frontmost
// visible form that is not a popup. The form passed as skip is left out.
TCustomForm* TScreen::FrontForm(const TCustomForm* skip) const {
  if (TCustomForm* modal = ModalForm(); modal != nullptr && modal != skip && modal->Visible()) return modal;
  for (TCustomForm* f : forms_) {
    if (f != skip && f->Visible() && !IsPopup(f)) return f;
  }
  return nullptr;
}

void TScreen::FormHidden(TCustomForm* form) {
  Forget(form, false);
  if (IsPopup(form)) {
    std::erase(popups_, form);
    std::erase(hint_popups_, form);
    return;
  }
  if (active_form_ != form) return;
  ReleaseCursor();
  // Cleared before Deactivate, so that handler does not find a hidden form still marked as active.
  active_form_ = nullptr;
  form->Deactivate();
  if (TCustomForm* next = FrontForm(form)) ActivateForm(next);
}

void TScreen::PopModal(TCustomForm* form) { std::erase(modal_, form); }

void TScreen::UpdateAll() {
  // UpdateSurface may remove forms, so the loop runs over a copy and looks each form up in the
  // live list before using it.
  std::vector<TCustomForm*> forms = forms_;
  for (TCustomForm* f : forms) {
    if (std::find(forms_.begin(), forms_.end(), f) != forms_.end()) f->UpdateSurface();
  }
}

// ---- bookkeeping --------------------------------------------------------------------

void TScreen::Bury(std::unique_ptr<TControl> c) {
  // Takes ownership of a control that may still be running one of its own handlers. It is deleted
  // at once when nothing is being dispatched, otherwise when the outermost dispatch ends.
  graveyard_.push_back(std::move(c));
  if (dispatch_stack_.empty()) FlushGraveyard();
}

void TScreen::FlushGraveyard() {
  // Destructors may bury more controls. Moving the batch out first keeps them from adding to a
  // vector that is being cleared, and the loop picks up what they added.
  while (!graveyard_.empty()) {
    auto dead = std::move(graveyard_);
    graveyard_.clear();
    dead.clear();
  }
}

void TScreen::Forget(const TControl* c, bool destroyed) {
  // Whether t is c or (for a control that lives on) inside it.
  auto inside = [&](const TControl* t) {
    if (t == nullptr) return false;
    if (destroyed) return t == c;
    for (; t != nullptr; t = t->parent_) {
      if (t == c) return true;
    }
    return false;
  };
  if (inside(capture_)) capture_ = nullptr;
  if (inside(hover_)) hover_ = nullptr;
  if (inside(drag_target_)) drag_target_ = nullptr;
  // A source that goes away ends the drag without DoEndDrag; the cursor from before the drag still
  // has to come back.
  if (inside(drag_source_)) {
    drag_source_ = nullptr;
    drag_active_ = false;
    cursor_ = drag_saved_cursor_;
  }
  // The entry is set to null and not erased, because the code that pushed it will pop it and
  // learns from the null that its control is gone.
  if (destroyed) std::replace(dispatch_stack_.begin(), dispatch_stack_.end(), c, static_cast<const TControl*>(nullptr));
  // A hidden form keeps its active control for when it shows again.
  if (c->AsForm() != nullptr && !destroyed) return;
  for (TCustomForm* f : forms_) {
    if (inside(f->active_control_)) f->active_control_ = nullptr;
  }
}

// ---- input ------------------------------------------------------------------------

bool TScreen::Deliver(TControl* c, Event& e, bool* used) {
  // The return value tells whether c survived its handler, not whether it used the event; that
  // goes to used. Callers must not touch c after false.
  dispatch_stack_.push_back(c);
  bool r = c->HandleEvent(e);
  if (used != nullptr) *used = r;
  bool alive = dispatch_stack_.back() == c;
  dispatch_stack_.pop_back();
  // A nested delivery leaves the stack non-empty, so only the outermost one deletes buried
  // controls.
  if (dispatch_stack_.empty()) FlushGraveyard();
  return alive;
}

// ---- popup layer ---------------------------------------------------------------------

TPoint TScreen::PointerPos() const {
  TPoint p;
  if (const FormDisplay* display = GetFormDisplay(); display != nullptr && display->PointerPosition(&p)) return p;
  return mouse_;
}

bool TScreen::IsPopup(const TCustomForm* f) const {
  return std::find(popups_.begin(), popups_.end(), f) != popups_.end() ||
         std::find(hint_popups_.begin(), hint_popups_.end(), f) != hint_popups_.end();
}

// A full log loses its older half in one go, so the costly erase at the front happens rarely.
void TScreen::RecordPopup(std::string what, TRect bounds) {
  // A long-running program keeps only the recent part.
  if (popup_log_.size() >= kPopupLogMax) popup_log_.erase(popup_log_.begin(), popup_log_.begin() + kPopupLogMax / 2);
  popup_log_.push_back({std::move(what), bounds});
}

void TScreen::ShowPopup(TCustomForm* popup, std::string what) {
  if (popup == nullptr || popup->Screen() != this) return;
  // Showing a popup again moves it to the end of the list, which makes it the topmost. It is
  // listed before it becomes visible, so ActivateForm already refuses it if showing it leads
  // there.
  std::erase(popups_, popup);
  popups_.push_back(popup);
  RecordPopup(std::move(what), popup->BoundsRect());
  BringFormToFront(popup);
  popup->SetVisible(true);
}

// Hints have their own list, which ControlAt and DispatchKey do not consult for a target: the
// mouse reaches what lies under a hint, and keys go on as if it were not there.
void TScreen::ShowHintPopup(TCustomForm* hint, std::string what) {
  if (hint == nullptr || hint->Screen() != this) return;
  std::erase(hint_popups_, hint);
  hint_popups_.push_back(hint);
  RecordPopup(std::move(what), hint->BoundsRect());
  BringFormToFront(hint);
  hint->SetVisible(true);
}

void TScreen::ClosePopups(bool hints_too) {
  // The last popup shown closes first. Each leaves the list before it is hidden and the list is
  // read afresh every round, so handlers may close others meanwhile.
  while (!popups_.empty()) {
    TCustomForm* top = popups_.back();
    popups_.pop_back();
    top->SetVisible(false);
  }
  while (hints_too && !hint_popups_.empty()) {
    TCustomForm* top = hint_popups_.back();
    hint_popups_.pop_back();
    top->SetVisible(false);
  }
}

TControl* TScreen::ControlAt(TPoint p) const {
  // Popups lie above every form, the last shown on top; they take input
  // even while a modal form shows.
  for (auto it = popups_.rbegin(); it != popups_.rend(); ++it) {
    TCustomForm* f = *it;
    if (f->Visible() && f->Enabled() && f->BoundsRect().Contains(p)) return DeepestAt(f, p);
  }
  TCustomForm* modal = ModalForm();
  for (TCustomForm* f : forms_) {
    if (!f->Visible() || !f->BoundsRect().Contains(p) || IsPopup(f)) continue;
    // The frontmost form at the point decides. If it is disabled or shut out by a modal form, the
    // result is null and not a control of a form behind it.
    if ((modal != nullptr && f != modal) || !f->Enabled()) return nullptr;
    return DeepestAt(f, p);
  }
  return nullptr;
}

void TScreen::UpdateHover(TControl* now) {
  if (now == hover_) return;
  TControl* old = hover_;
  // Set before the leave event is delivered, so that Forget can clear it if the handler frees the
  // new control. The check before the enter event relies on this.
  hover_ = now;
  if (old != nullptr) {
    Event e{EventType::kMouseLeave};
    Deliver(old, e);
  }
  if (now != nullptr && hover_ == now) {
    TPoint local = now->ScreenToClient(mouse_);
    Event e{EventType::kMouseEnter, local.x, local.y};
    Deliver(now, e);
  }
}

void TScreen::ConfineCursor(const TRect& r) {
  // An empty rectangle would give the clamp in DispatchMouse a lower bound above its upper one. It
  // is ignored, and an earlier confinement stays in force.
  if (r.IsEmpty()) return;
  clip_ = r;
  confined_ = true;
}

// Input may change anything the idle handlers look at: the loop's next
// empty queue runs them (as the display backend notes for live input).
void TScreen::NoteInputToLoop() {
  if (MessageLoop* loop = MessageLoop::Current()) loop->NoteInput();
}

// Handles an event in a fixed order: closing popups, a drag in progress, hover, then the captured
// or hit control. Returns true when one of the first two took the event or the target outlived its
// handler, and false when there was no target or it was lost on the way.
bool TScreen::DispatchMouse(EventType type, int x, int y, TMouseButton button, TShiftState shift) {
  if (confined_) {
    // Right and bottom are exclusive, so a clip from 100 to 200 holds x between 100 and 199. The
    // release of any button ends the confinement, after its own position has been clamped.
    x = std::clamp(x, clip_.left, clip_.right - 1);
    y = std::clamp(y, clip_.top, clip_.bottom - 1);
    if (type == EventType::kMouseUp) confined_ = false;
  }
  mouse_ = {x, y};
  bool press = type == EventType::kMouseDown || type == EventType::kDblClick;
  if (press) held_ |= ButtonFlag(button);
  if (type == EventType::kMouseUp) held_ &= static_cast<TShiftState>(~ButtonFlag(button));
  // The caller's button bits are replaced by the buttons tracked in held_. A move passed with
  // shift 0 while the left button is down still reports that button.
  TShiftState state = static_cast<TShiftState>((shift & ~kSsButtons) | held_);

  TControl* hit = ControlAt(mouse_);
  NoteInputToLoop();
  if (input_observer_) input_observer_(type, hit, mouse_);
  if (press && !popups_.empty()) {
    TCustomForm* f = hit != nullptr ? hit->ParentForm() : nullptr;
    if (f == nullptr || !IsPopup(f)) {
      // A press outside the popups only closes them.
      ClosePopups();
      // The press never reaches a control, so the button must not count as held in later moves.
      held_ &= static_cast<TShiftState>(~ButtonFlag(button));
      return true;
    }
  }
  if (drag_source_ != nullptr && DragMouse(type, hit)) {
    // A release used by the drag skips the normal code below, so capture has to end here.
    if (type == EventType::kMouseUp && held_ == 0) capture_ = nullptr;
    return true;
  }
  if (type == EventType::kMouseMove) {
    UpdateHover(hit);
    // The hover handlers may have deleted the control that was hit.
    if (hit != nullptr && hover_ != hit) hit = ControlAt(mouse_);
  }
  // A captured control gets the event even when the pointer has left it.
  TControl* target = capture_ != nullptr ? capture_ : hit;
  if (target == nullptr) {
    if (held_ == 0) capture_ = nullptr;
    return false;
  }
  if (press) {
    // Set before activation and focus change, so that Forget can clear it if a handler removes the
    // control; the null check below depends on this. Pressing a second button does not move the
    // capture.
    if (capture_ == nullptr) capture_ = target;
    if (TCustomForm* f = target->ParentForm(); f != nullptr && f->Screen() == this) ActivateForm(f);
    if (target->IsWindowed()) {
      auto* w = static_cast<TWinControl*>(target);
      if (w->TabStop() && w->AsForm() == nullptr && w->CanFocus()) w->SetFocus();
    }
    // Activation or focus handlers may have taken the control away.
    if (capture_ == nullptr) return false;
    target = capture_;
  }
  TPoint local = target->ScreenToClient(mouse_);
  Event e{type, local.x, local.y, button, state};
  bool alive = Deliver(target, e);
  // Capture lasts until the last held button is released, not the first.
  if (type == EventType::kMouseUp && held_ == 0) capture_ = nullptr;
  if (alive && type == EventType::kMouseUp && button == TMouseButton::kRight && !IsPopup(target->ParentForm())) {
    // The right button's release opens the context menu.
    ShowContextMenu(*target, mouse_, false);
  }
  return alive;
}

bool TScreen::MouseDown(int x, int y, TMouseButton button, TShiftState shift) {
  return DispatchMouse(EventType::kMouseDown, x, y, button, shift);
}

bool TScreen::MouseDoubleDown(int x, int y, TMouseButton button, TShiftState shift) {
  return DispatchMouse(EventType::kDblClick, x, y, button, shift);
}

bool TScreen::MouseUp(int x, int y, TMouseButton button, TShiftState shift) {
  return DispatchMouse(EventType::kMouseUp, x, y, button, shift);
}

bool TScreen::MouseMove(int x, int y, TShiftState shift) {
  return DispatchMouse(EventType::kMouseMove, x, y, TMouseButton::kLeft, shift);
}

// Offers the wheel to the captured control or the one under the pointer, then to its parents until
// one uses it. It stops if a handler frees the control it was given to. Popups stay open and the
// hover does not change.
bool TScreen::MouseWheel(int x, int y, int delta, TShiftState shift) {
  mouse_ = {x, y};
  NoteInputToLoop();
  TShiftState state = static_cast<TShiftState>((shift & ~kSsButtons) | held_);
  TControl* c = capture_ != nullptr ? capture_ : ControlAt(mouse_);
  while (c != nullptr) {
    TPoint local = c->ScreenToClient(mouse_);
    Event e{EventType::kMouseWheel, local.x, local.y, TMouseButton::kLeft, state, 0, delta};
    TWinControl* parent = c->Parent();
    bool handled = false;
    bool alive = Deliver(c, e, &handled);
    if (handled) return true;
    if (!alive) return false;
    c = parent;
  }
  return false;
}

bool TScreen::Click(int x, int y, TMouseButton button, TShiftState shift) {
  bool down = MouseDown(x, y, button, shift);
  // Sent whatever the press returned, so the button does not stay held.
  bool up = MouseUp(x, y, button, shift);
  return down || up;
}

bool TScreen::DoubleClick(int x, int y, TMouseButton button, TShiftState shift) {
  bool r = Click(x, y, button, shift);
  // The call stands before the "or" so that it runs even when r is already true. The sequence is
  // down, up, double click, up.
  r = MouseDoubleDown(x, y, button, shift) || r;
  r = MouseUp(x, y, button, shift) || r;
  return r;
}

// Returns the result of the press alone. At least one move is made, so the pointer reaches the end
// point before the release.
bool TScreen::Drag(TPoint from, TPoint to, int steps, TMouseButton button, TShiftState shift) {
  steps = std::max(steps, 1);
  MouseMove(from.x, from.y, shift);
  bool r = MouseDown(from.x, from.y, button, shift);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing makes the last step land exactly on the end point: from 0 to 100
    // in 4 steps gives 25, 50, 75 and 100.
    MouseMove(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps, shift);
  }
  MouseUp(to.x, to.y, button, shift);
  return r;
}

// ---- drag and drop ------------------------------------------------------------------

void TScreen::BeginDrag(TControl* source, bool immediate, int threshold) {
  // A second drag is ignored while one is pending or active. A negative threshold selects the
  // default. Unless immediate is set, the drag stays pending until DragMouse sees enough movement.
  if (source == nullptr || drag_source_ != nullptr) return;
  drag_source_ = source;
  drag_target_ = nullptr;
  drag_accepted_ = false;
  drag_active_ = false;
  drag_threshold_ = threshold < 0 ? kDragThreshold : threshold;
  drag_start_ = mouse_;
  drag_saved_cursor_ = cursor_;
  if (immediate) {
    drag_active_ = true;
    source->DoStartDrag();
  }
}

// Returns true when the drag used the event, so that DispatchMouse goes no further. A pending drag
// either starts here or is dropped; an active one sends leave, enter and move notices.
bool TScreen::DragMouse(EventType type, TControl* hit) {
  if (!drag_active_) {
    // Either axis is enough. With a threshold of 5 and a start at (50,50), (55,50) starts the drag
    // and (54,54) does not. The move that starts it also goes on below as the first move over a
    // target.
    if (type == EventType::kMouseMove && held_ != 0 &&
        (std::abs(mouse_.x - drag_start_.x) >= drag_threshold_ ||
         std::abs(mouse_.y - drag_start_.y) >= drag_threshold_)) {
      drag_active_ = true;
      drag_source_->DoStartDrag();
      // The start handler may have cancelled the drag or freed the source.
      if (drag_source_ == nullptr) return true;
    } else if (type == EventType::kMouseUp || (type == EventType::kMouseMove && held_ == 0)) {
      // Released before the threshold: no drag, an ordinary click.
      drag_source_ = nullptr;
      return false;
    } else {
      return type == EventType::kMouseMove;  // the source waits for the threshold
    }
  }
  if (type == EventType::kMouseUp) {
    EndDrag(true);
    return true;
  }
  if (type != EventType::kMouseMove) return true;
  TControl* source = drag_source_;
  if (hit != drag_target_ && drag_target_ != nullptr) {
    TPoint local = drag_target_->ScreenToClient(mouse_);
    bool accept = false;
    drag_target_->DragOver(source, local.x, local.y, TControl::TDragState::kLeave, accept);
  }
  TControl::TDragState state = hit != drag_target_ ? TControl::TDragState::kEnter : TControl::TDragState::kMove;
  // Set before DragOver so that Forget can clear it; the acceptance counts only if the target is
  // still the same afterwards.
  drag_target_ = hit;
  drag_accepted_ = false;
  if (hit != nullptr) {
    TPoint local = hit->ScreenToClient(mouse_);
    bool accept = false;
    hit->DragOver(source, local.x, local.y, state, accept);
    drag_accepted_ = accept && drag_target_ == hit;
  }
  cursor_ = drag_accepted_ ? kCrDrag : kCrNoDrop;
  return true;
}

void TScreen::EndDrag(bool drop) {
  TControl* source = drag_source_;
  // A cancelled drag, or one whose target did not accept, ends with a null target, and that is
  // what the source is told.
  TControl* target = drop && drag_accepted_ ? drag_target_ : nullptr;
  // The state is cleared before any handler runs, so a handler that calls CancelDrag changes
  // nothing and one that calls BeginDrag gets a fresh drag.
  drag_source_ = nullptr;
  drag_target_ = nullptr;
  drag_active_ = false;
  drag_accepted_ = false;
  cursor_ = drag_saved_cursor_;
  TPoint at = mouse_;
  if (target != nullptr) {
    TPoint local = target->ScreenToClient(at);
    // The drop may free the source: keep track of it through the dispatch stack.
    dispatch_stack_.push_back(source);
    target->DragDrop(source, local.x, local.y);
    bool alive = dispatch_stack_.back() == source;
    dispatch_stack_.pop_back();
    if (!alive) source = nullptr;
  }
  if (source != nullptr) {
    TPoint local = source->ScreenToClient(at);
    source->DoEndDrag(target, local.x, local.y);
  }
  // The source was pushed without Deliver, so controls buried during the drop are flushed here.
  if (dispatch_stack_.empty()) FlushGraveyard();
}

void TScreen::CancelDrag() {
  if (drag_source_ == nullptr) return;
  // A pending drag never called DoStartDrag, so it is dropped without DoEndDrag.
  if (!drag_active_) {
    drag_source_ = nullptr;
    return;
  }
  EndDrag(false);
}

TCursor TScreen::CurrentCursor() const {
  // A cursor set on the screen, such as the drag cursors, wins over those of controls. Otherwise
  // the nearest control with its own cursor decides, going up from the captured or hovered one.
  if (cursor_ != kCrDefault) return cursor_;
  for (const TControl* c = capture_ != nullptr ? capture_ : hover_; c != nullptr; c = c->Parent()) {
    if (c->Cursor() != kCrDefault) return c->Cursor();
  }
  return kCrArrow;
}

// ---- keys -------------------------------------------------------------------------

TCustomForm* TScreen::InputForm() const {
  // With a modal form up, keys go to it whichever form is active. If the chosen form is hidden or
  // disabled, no other form is tried.
  TCustomForm* f = ModalForm() != nullptr ? ModalForm() : active_form_;
  if (f == nullptr || !f->Showing() || !f->Enabled()) return nullptr;
  return f;
}

// Tries the uses of a key in order: cancelling a drag, an open popup, shortcuts, dialog keys, the
// form's preview, then the focused control. False means that no form could take input; true does
// not mean that a handler used the key.
bool TScreen::DispatchKey(EventType type, uint32_t key, TShiftState shift) {
  NoteInputToLoop();
  if (input_observer_) input_observer_(type, nullptr, mouse_);
  if (drag_active_ && type == EventType::kKeyDown && key == kVkEscape) {
    CancelDrag();
    return true;
  }
  if (!popups_.empty()) {
    // An open menu takes every key; the character of a key that closed it
    // goes nowhere.
    if (type == EventType::kKeyDown) swallow_press_ = false;
    Event e{type, 0, 0, TMouseButton::kLeft, shift, key};
    Deliver(popups_.back(), e);
    if (type == EventType::kKeyDown && popups_.empty()) swallow_press_ = true;
    return true;
  }
  TCustomForm* form = InputForm();
  if (form == nullptr) return false;
  TControl* target = form;
  if (TWinControl* c = form->ActiveControl(); c != nullptr && c->CanFocus()) target = c;
  if (type == EventType::kKeyPress && swallow_press_) {
    // The character of a key used as a shortcut or a dialog key.
    swallow_press_ = false;
    return true;
  }
  if (type == EventType::kKeyDown) {
    swallow_press_ = false;
    // Shortcuts come first, then dialog keys, then KeyDown (the form's
    // preview, then the control).
    if (DispatchShortCut(*form, target, static_cast<uint16_t>(key), shift)) {
      swallow_press_ = true;
      return true;
    }
    // The shortcut lookup may have changed forms or focus even though it used nothing, so both are
    // read again.
    form = InputForm();
    if (form == nullptr) return true;
    target = form->ActiveControl() != nullptr && form->ActiveControl()->CanFocus() ? form->ActiveControl() : form;
    if (IsDialogKey(form, target, key, shift)) {
      swallow_press_ = true;
      return true;
    }
  }
  Event e{type, 0, 0, TMouseButton::kLeft, shift, key};
  if (form->KeyPreview() && target != form) {
    // A preview handler uses up the key by setting it to 0; the control then never sees it.
    if (!Deliver(form, e) || e.key == 0) return true;
    // The preview handlers may have moved the focus.
    target = form->ActiveControl() != nullptr && form->ActiveControl()->CanFocus() ? form->ActiveControl() : form;
  }
  bool alive = Deliver(target, e);
  // The key is read back from the event, so a handler that zeroed it also prevents the menu.
  if (alive && type == EventType::kKeyDown && e.key == kVkApps && e.shift == 0) {
    // The context-menu key opens the focused control's menu.
    ShowContextMenu(*target, target->ClientToScreen({target->Width() / 2, target->Height() / 2}), true);
  }
  return true;
}

bool TScreen::IsDialogKey(TCustomForm* form, TControl* target, uint32_t key, TShiftState shift) {
  if (key != kVkTab && key != kVkReturn && key != kVkEscape) return false;
  // The focused control may claim the key first, for instance to put Return or Tab to its own use.
  if (target != form && static_cast<TWinControl*>(target)->WantsKey(static_cast<uint16_t>(key), shift)) return false;
  // With the form on the stack, controls buried by DialogKey are not deleted until it has
  // returned.
  dispatch_stack_.push_back(form);
  bool used = form->DialogKey(static_cast<uint16_t>(key), shift);
  dispatch_stack_.pop_back();
  if (dispatch_stack_.empty()) FlushGraveyard();
  return used;
}

bool TScreen::KeyDown(uint16_t key, TShiftState shift) { return DispatchKey(EventType::kKeyDown, key, shift); }

bool TScreen::KeyUp(uint16_t key, TShiftState shift) { return DispatchKey(EventType::kKeyUp, key, shift); }

bool TScreen::KeyPress(char32_t ch) { return DispatchKey(EventType::kKeyPress, ch, 0); }

// Sends key down, the character the key would type if it has one, and key up. Returns the result
// of the key down alone.
bool TScreen::PressKey(uint16_t key, TShiftState shift) {
  bool r = KeyDown(key, shift);
  char32_t ch = 0;
  if (!(shift & kSsAlt)) {
    if (key >= 'A' && key <= 'Z') {
      // For the C key, Ctrl gives character 3, Shift gives 'C' and no modifier gives 'c'. With Alt
      // held no character is sent at all, and a digit with Ctrl or Shift sends none either.
      ch = (shift & kSsCtrl) ? key - 'A' + 1 : (shift & kSsShift) ? key : key - 'A' + 'a';
    } else if (key >= '0' && key <= '9' && !(shift & (kSsCtrl | kSsShift))) {
      ch = key;
    } else if (key >= kVkNumpad0 && key <= kVkNumpad0 + 9 && !(shift & kSsCtrl)) {
      ch = '0' + (key - kVkNumpad0);
    } else if (key == kVkSpace || key == kVkReturn || key == kVkEscape || key == kVkBack) {
      ch = key;
    }
  }
  if (ch != 0) KeyPress(ch);
  KeyUp(key, shift);
  return r;
}

}  // namespace qa
