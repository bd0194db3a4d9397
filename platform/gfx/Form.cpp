#include "platform/gfx/Form.h"

#include <algorithm>
#include <functional>

#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {

FormDisplay* g_display = nullptr;

TCustomForm::ModalHook& Hook() {
  static TCustomForm::ModalHook hook;
  return hook;
}

// More separate damaged rectangles than this are merged into one. A push
// damages a run or two of cells in each row shown; the paint and the copy
// to the screen take only those.
constexpr size_t kMaxDamageRects = 256;

// Two rectangles that make one: side by side (or overlapping) on the same
// rows, or one above the other on the same columns.
bool Joins(const TRect& a, const TRect& b) {
  if (a.top == b.top && a.bottom == b.bottom) return b.left <= a.right && a.left <= b.right;
  if (a.left == b.left && a.right == b.right) return b.top <= a.bottom && a.top <= b.bottom;
  return false;
}

}  // namespace

TCustomForm::TCustomForm(TScreen* screen) : screen_(screen != nullptr ? screen : TScreen::Current()) {
  visible_ = false;
  SetBounds(0, 0, 320, 240);
  if (screen_ != nullptr) screen_->AddForm(this);
}

void SetFormDisplay(FormDisplay* display) { g_display = display; }
FormDisplay* GetFormDisplay() { return g_display; }

TCustomForm::~TCustomForm() {
  if (g_display != nullptr) g_display->FormDestroyed(*this);
  if (menu_ != nullptr) menu_->FormGone();
  if (screen_ != nullptr) {
    for (int i = 0; i < screen_->FormCount(); ++i) {
      if (screen_->Forms(i)->owner_ == this) screen_->Forms(i)->owner_ = nullptr;
    }
    screen_->RemoveForm(this);
  }
  screen_ = nullptr;
}

void TCustomForm::Show() {
  if (!Visible()) {
    SetVisible(true);  // VisibleChanged brings it to the front
    return;
  }
  if (screen_ != nullptr) screen_->ActivateForm(this);
}

bool WouldHide(const TRect& upper, const TRect& lower) {
  return upper.left < lower.left + kReachableStrip && upper.top < lower.top + kReachableStrip &&
         upper.right > lower.right - kReachableStrip && upper.bottom > lower.bottom - kReachableStrip;
}

TCustomForm* StandsAbove(const TCustomForm& form) {
  if (form.Owner() != nullptr) return form.Owner();
  TScreen* screen = form.Screen();
  if (screen == nullptr || screen->IsPopup(&form)) return nullptr;
  TCustomForm* main = screen->MainForm();
  if (main == nullptr || main == &form || !main->Visible() || main->WindowState() == TWindowState::kMinimized) {
    return nullptr;
  }
  return WouldHide(form.BoundsRect(), main->BoundsRect()) ? nullptr : main;
}

void TCustomForm::VisibleChanged() {
  if (Visible()) {
    ApplyPosition();
    DoShow();
    if (g_display != nullptr && Visible()) g_display->FormShown(*this);
    if (screen_ != nullptr && Visible()) screen_->ActivateForm(this);
  } else {
    DoHide();
    if (g_display != nullptr) g_display->FormHidden(*this);
    if (screen_ != nullptr) screen_->FormHidden(this);
  }
}

void TCustomForm::BoundsChanged(const TRect& old_bounds) {
  TWinControl::BoundsChanged(old_bounds);
  if (g_display != nullptr && Visible()) g_display->FormBoundsChanged(*this);
}

void TCustomForm::DoShow() {
  if (on_show_) on_show_(*this);
}

void TCustomForm::DoHide() {
  if (on_hide_) on_hide_(*this);
}

// The control with the keyboard has it only while its form is active: it
// shows the change (a grid's selection, an edit's caret).
void TCustomForm::Activate() {
  if (active_control_ != nullptr) active_control_->Invalidate();
  if (on_activate_) on_activate_(*this);
}

void TCustomForm::Deactivate() {
  if (active_control_ != nullptr) active_control_->Invalidate();
  if (on_deactivate_) on_deactivate_(*this);
}

bool TCustomForm::DoShortCut(uint16_t key, TShiftState shift) {
  bool handled = false;
  if (on_short_cut_) on_short_cut_(*this, key, shift, handled);
  return handled;
}

bool TCustomForm::Active() const { return screen_ != nullptr && screen_->ActiveForm() == this; }

bool TCustomForm::SetActiveControl(TWinControl* c) {
  ++focus_requests_;
  if (c == active_control_) {
    if (c != nullptr && screen_ != nullptr) screen_->ActivateForm(this);
    return true;
  }
  if (c != nullptr && (c == this || !ContainsControl(c) || !c->CanFocus())) return false;
  TWinControl* old = active_control_;
  if (old != nullptr && !in_exit_) {
    // OnExit may keep the focus (or move it elsewhere) by focusing a control.
    uint32_t serial = focus_requests_;
    in_exit_ = true;
    old->DoExit();
    in_exit_ = false;
    if (focus_requests_ != serial) return active_control_ == c;
    if (c != nullptr && !c->CanFocus()) return false;
  }
  active_control_ = c;
  if (c != nullptr && active_control_ == c) {
    c->DoEnter();
    if (screen_ != nullptr) screen_->ActivateForm(this);
  }
  return true;
}

bool TCustomForm::SelectNext(bool forward) {
  std::vector<TWinControl*> order;
  // Depth first, children in the order they were added.
  std::function<void(TWinControl*)> walk = [&](TWinControl* w) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      TControl* c = w->Controls(i);
      if (!c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
      auto* wc = static_cast<TWinControl*>(c);
      if (wc->TabStop()) order.push_back(wc);
      walk(wc);
    }
  };
  walk(this);
  if (order.empty()) return false;
  auto it = std::find(order.begin(), order.end(), active_control_);
  size_t n = order.size();
  size_t start = it == order.end() ? (forward ? n - 1 : 0) : static_cast<size_t>(it - order.begin());
  for (size_t step = 1; step <= n; ++step) {
    size_t i = forward ? (start + step) % n : (start + n - step % n) % n;
    if (order[i]->CanFocus()) return order[i]->SetFocus();
  }
  return false;
}

bool TCustomForm::DialogKey(uint16_t key, TShiftState shift) {
  if (key == kVkTab && !(shift & (kSsCtrl | kSsAlt))) {
    SelectNext(!(shift & kSsShift));
    return true;
  }
  return TWinControl::DialogKey(key, shift);
}

void TCustomForm::SetMinSize(int width, int height) {
  min_width_ = std::max(width, 0);
  min_height_ = std::max(height, 0);
  SetBounds(Left(), Top(), Width(), Height());
}

void TCustomForm::ConstrainSize(int& width, int& height) const {
  width = std::max(width, min_width_);
  height = std::max(height, min_height_);
}

void TCustomForm::SetWindowState(TWindowState s) { ChangeWindowState(s, true); }

void TCustomForm::WindowStateFromDesktop(TWindowState s) { ChangeWindowState(s, false); }

void TCustomForm::ChangeWindowState(TWindowState s, bool tell_display) {
  if (s == window_state_) return;
  TWindowState old = window_state_;
  window_state_ = s;
  if (s == TWindowState::kMaximized) {
    if (old == TWindowState::kNormal) restore_bounds_ = BoundsRect();
    TRect all = screen_ != nullptr ? screen_->WorkArea() : BoundsRect();
    SetBoundsRect(all);
  } else if (s == TWindowState::kNormal && old == TWindowState::kMaximized && !restore_bounds_.IsEmpty()) {
    SetBoundsRect(restore_bounds_);
  } else if (s == TWindowState::kMinimized && old == TWindowState::kNormal) {
    restore_bounds_ = BoundsRect();
  }
  if (tell_display && g_display != nullptr && Visible()) g_display->FormStateChanged(*this);
  if (old == TWindowState::kMinimized && screen_ != nullptr && screen_->MainForm() == this) {
    if (TApplication* app = TApplication::Current()) app->Restored();
  }
  WindowStateChanged(old);
}

void TCustomForm::ApplyPosition() {
  if (position_ == TPosition::kDesigned || window_state_ == TWindowState::kMaximized) return;
  TRect area = screen_ != nullptr ? screen_->DesktopRect() : TRect{};
  const TCustomForm* around = nullptr;
  if (position_ == TPosition::kOwnerFormCenter) around = owner_;
  if (position_ == TPosition::kMainFormCenter && screen_ != nullptr) around = screen_->MainForm();
  if (around == this) around = nullptr;
  if (around != nullptr) area = around->BoundsRect();
  if (area.IsEmpty()) return;
  SetBounds(area.left + (area.Width() - Width()) / 2, area.top + (area.Height() - Height()) / 2, Width(),
            Height());
}

// ---- closing --------------------------------------------------------------------

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (on_close_query_) on_close_query_(*this, can_close);
  return can_close;
}

TCloseAction TCustomForm::DoClose(TCloseAction action) {
  if (on_close_) on_close_(*this, action);
  return action;
}

bool TCustomForm::CloseWithAction(bool modal_close, TCloseAction* taken) {
  *taken = TCloseAction::kNone;
  if (!CloseQuery()) return false;
  TCloseAction action = DoClose(TCloseAction::kHide);
  *taken = action;
  if (action == TCloseAction::kNone) return false;
  if (modal_close) return true;  // ShowModal hides and frees
  if (screen_ != nullptr && screen_->MainForm() == this) {
    // Closing the main form ends the program's loop.
    if (MessageLoop* loop = MessageLoop::Current()) loop->Quit(0);
    return true;
  }
  if (action == TCloseAction::kFree) {
    if (!DeleteLater()) Hide();
  } else {
    Hide();
  }
  return true;
}

void TCustomForm::Close() {
  if (modal_) {
    SetModalResult(kMrCancel);
    return;
  }
  TCloseAction action;
  CloseWithAction(false, &action);
}

void TCustomForm::SetModalResult(TModalResult r) { modal_result_ = r; }

void TCustomForm::SetModalHook(ModalHook hook) { Hook() = std::move(hook); }

const TCustomForm::ModalHook& TCustomForm::GetModalHook() { return Hook(); }

TModalResult TCustomForm::ShowModal() {
  if (modal_) return kMrCancel;
  modal_result_ = kMrNone;
  modal_ = true;
  // A form without an owner is owned, while it shows modal, by the window
  // of the program the user is at (BoxOwner): on a desktop a modal window
  // stands above a window of its program, never loose under it (a click on
  // that window would hide the only window taking input). It keeps the
  // place it was given (centred on the screen, as without an owner).
  TCustomForm* lent = nullptr;
  const TPosition position = position_;
  // The form the user was at: it takes the keyboard back when this one goes.
  TCustomForm* was_active = screen_ != nullptr ? screen_->ActiveForm() : nullptr;
  if (owner_ == nullptr) {
    lent = BoxOwner(screen_);
    if (lent == this) lent = nullptr;
    owner_ = lent;
    if (lent != nullptr && position_ == TPosition::kOwnerFormCenter) position_ = TPosition::kScreenCenter;
  }
  if (screen_ != nullptr) {
    screen_->SetCapture(nullptr);
    screen_->ClosePopups();  // an open menu would take the dialog's keys
    screen_->PushModal(this);
  }
  Show();
  position_ = position;
  MessageLoop* loop = MessageLoop::Current();
  TCloseAction action = TCloseAction::kHide;
  for (;;) {
    bool done = modal_result_ != kMrNone;
    if (!done && Hook()) {
      ModalHook hook = Hook();
      hook(*this);
      if (modal_result_ == kMrNone) {
        // Unanswered: the form ends without asking OnCloseQuery again.
        modal_result_ = kMrCancel;
        action = TCloseAction::kHide;
        break;
      }
      done = true;
    }
    if (!done && loop != nullptr && loop->IsGuiThread()) {
      done = loop->RunUntil([this] { return modal_result_ != kMrNone; });
    }
    if (!done || modal_result_ == kMrNone) {
      // The loop is quitting, or there is no loop to wait in.
      modal_result_ = kMrCancel;
      action = TCloseAction::kHide;
      break;
    }
    if (CloseWithAction(true, &action)) break;
    modal_result_ = kMrNone;
    if (loop == nullptr) {
      modal_result_ = kMrCancel;
      break;
    }
  }
  TModalResult result = modal_result_;
  modal_ = false;
  if (screen_ != nullptr) screen_->PopModal(this);
  SetVisible(false);
  ReturnActivation(was_active);
  if (lent != nullptr && owner_ == lent) owner_ = nullptr;
  if (action == TCloseAction::kFree) DeleteLater();
  return result;
}

// Hiding a form activates the form in front of it, which may be one shown
// while this form was modal (a pushed window kept above the main window):
// the keys the user types next would go there. The form that was active
// when the modal form came up is active again, with the keyboard, if it
// still shows and no other modal form holds the input.
void TCustomForm::ReturnActivation(TCustomForm* was_active) {
  if (screen_ == nullptr || was_active == nullptr || was_active == this) return;
  if (!screen_->HasForm(was_active) || !was_active->Visible() || screen_->IsPopup(was_active)) return;
  if (TCustomForm* modal = screen_->ModalForm(); modal != nullptr && modal != was_active) return;
  screen_->ActivateForm(was_active);
  // Also when it is the active form already: a window manager chooses the
  // window that gets the keyboard when the modal window goes, and may choose
  // a window shown meanwhile.
  if (g_display != nullptr) g_display->BringToFront(*was_active);
}

// ---- painting -------------------------------------------------------------------

void TCustomForm::AddDamage(const TRect& damaged) {
  TRect r = damaged;
  if (!damage_.empty() && Joins(damage_.back(), r)) {
    // The next cell of a run, or the same run a row down.
    r = Union(damage_.back(), r);
    damage_.pop_back();
  }
  for (const TRect& d : damage_) {
    if (Covers(d, r)) return;
  }
  std::erase_if(damage_, [&](const TRect& d) { return Covers(r, d); });
  damage_.push_back(r);
  if (damage_.size() > kMaxDamageRects) {
    TRect all = damage_.front();
    for (const TRect& d : damage_) all = Union(all, d);
    damage_.assign(1, all);
  }
  if (!paint_posted_ && Visible()) {
    HWND h = Handle();
    if (h != 0 && handle_loop_->PostMessage(h, kWmPaint)) paint_posted_ = true;
  }
}

void TCustomForm::UpdateSurface() {
  if (!Visible() || damage_.empty()) return;
  if (surface_.Width() != Width() || surface_.Height() != Height()) surface_.SetSize(Width(), Height());
  std::vector<TRect> damage = std::move(damage_);
  damage_.clear();
  if (!surface_.Empty()) {
    TRect all{0, 0, Width(), Height()};
    PaintTree(*this, surface_.GetCanvas(), {0, 0}, all, damage);
  }
  ClearDamage();
  if (g_display != nullptr) g_display->FormPainted(*this, damage);
}

int64_t TCustomForm::WndProc(Message& m) {
  if (m.msg == kWmPaint) {
    paint_posted_ = false;
    // A paint changes nothing the idle pass's rules read.
    if (handle_loop_ != nullptr) handle_loop_->NoteViewOnlyWork();
    UpdateSurface();
    return 0;
  }
  return TWinControl::WndProc(m);
}

}  // namespace qa
