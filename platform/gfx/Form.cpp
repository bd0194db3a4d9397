#include "platform/gfx/Form.h"

#include <algorithm>

#include "platform/gfx/Screen.h"

namespace qa {

namespace {

TCustomForm::ModalHook& Hook() {
  static TCustomForm::ModalHook hook;
  return hook;
}

// More separate damaged rectangles than this are merged into one.
constexpr size_t kMaxDamageRects = 8;

bool Covers(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

TCustomForm::TCustomForm(TScreen* screen) : screen_(screen != nullptr ? screen : TScreen::Current()) {
  visible_ = false;
  SetBounds(0, 0, 320, 240);
  if (screen_ != nullptr) screen_->AddForm(this);
}

TCustomForm::~TCustomForm() {
  if (screen_ != nullptr) screen_->RemoveForm(this);
  screen_ = nullptr;
}

void TCustomForm::Show() {
  if (!Visible()) {
    SetVisible(true);  // VisibleChanged brings it to the front
    return;
  }
  if (screen_ != nullptr) screen_->ActivateForm(this);
}

void TCustomForm::VisibleChanged() {
  if (Visible()) {
    DoShow();
    if (screen_ != nullptr && Visible()) screen_->ActivateForm(this);
  } else {
    DoHide();
    if (screen_ != nullptr) screen_->FormHidden(this);
  }
}

void TCustomForm::DoShow() {
  if (on_show_) on_show_(*this);
}

void TCustomForm::DoHide() {
  if (on_hide_) on_hide_(*this);
}

void TCustomForm::Activate() {
  if (on_activate_) on_activate_(*this);
}

void TCustomForm::Deactivate() {
  if (on_deactivate_) on_deactivate_(*this);
}

bool TCustomForm::DoShortCut(uint16_t key, TShiftState shift) {
  bool handled = false;
  if (on_short_cut_) on_short_cut_(*this, key, shift, handled);
  return handled;
}

bool TCustomForm::Active() const { return screen_ != nullptr && screen_->ActiveForm() == this; }

bool TCustomForm::SetActiveControl(TWinControl* c) {
  if (c == active_control_) {
    if (c != nullptr && screen_ != nullptr) screen_->ActivateForm(this);
    return true;
  }
  if (c != nullptr && (c == this || !ContainsControl(c) || !c->CanFocus())) return false;
  TWinControl* old = active_control_;
  active_control_ = c;
  if (old != nullptr) old->DoExit();
  if (c != nullptr && active_control_ == c) {
    c->DoEnter();
    if (screen_ != nullptr) screen_->ActivateForm(this);
  }
  return true;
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
  if (screen_ != nullptr) {
    screen_->SetCapture(nullptr);
    screen_->ClosePopups();  // an open menu would take the dialog's keys
    screen_->PushModal(this);
  }
  Show();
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
  if (action == TCloseAction::kFree) DeleteLater();
  return result;
}

// ---- painting -------------------------------------------------------------------

void TCustomForm::AddDamage(const TRect& r) {
  for (const TRect& d : damage_) {
    if (Covers(d, r)) return;
  }
  std::erase_if(damage_, [&](const TRect& d) { return Covers(r, d); });
  damage_.push_back(r);
  if (damage_.size() > kMaxDamageRects) {
    TRect all = damage_.front();
    for (const TRect& d : damage_) {
      all = {std::min(all.left, d.left), std::min(all.top, d.top), std::max(all.right, d.right),
             std::max(all.bottom, d.bottom)};
    }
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
}

int64_t TCustomForm::WndProc(Message& m) {
  if (m.msg == kWmPaint) {
    paint_posted_ = false;
    UpdateSurface();
    return 0;
  }
  return TWinControl::WndProc(m);
}

}  // namespace qa
