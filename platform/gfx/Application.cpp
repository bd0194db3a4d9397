/*
 * Turns the screen's mouse and key events into timed hint windows, and connects the program's idle
 * and message handlers to the loop. Observe picks the hinted control and arms the show timer,
 * whose callback calls ShowHintFor; that asks the OnShowHint handler, shows the window and arms
 * the hide timer. hint_control_ outlives a hidden hint, which keeps the same hint from coming back
 * while the mouse stays on its control. The callbacks capture this, so the destructor has to
 * disconnect them.
 */
#include "platform/gfx/Application.h"

#include <algorithm>

#include "platform/gfx/Form.h"
#include "platform/gfx/HintWindow.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {

TApplication* g_application = nullptr;

// Compares addresses only and does not dereference s, so it can be asked about a screen that may
// already be destroyed.
bool ScreenAlive(const TScreen* s) {
  const auto& all = AllScreens();
  return s != nullptr && std::find(all.begin(), all.end(), s) != all.end();
}

}  // namespace

TApplication* TApplication::Current() { return g_application; }

TApplication::TApplication(TScreen* screen, MessageLoop* loop)
    : screen_(screen != nullptr ? screen : TScreen::Current()),
      loop_(loop != nullptr ? loop : MessageLoop::Current()) {
  if (g_application == nullptr) g_application = this;
  if (loop_ != nullptr) {
    idle_id_ = loop_->AddIdleHandler([this] {
      bool done = true;
      if (on_idle_) on_idle_(*this, done);
    });
  }
  if (screen_ != nullptr) {
    screen_->SetInputObserver([this](EventType t, TControl* hit, TPoint p) { Observe(t, hit, p); });
  }
  show_timer_ = std::make_unique<TTimer>(loop_);
  show_timer_->SetEnabled(false);
  // Switches itself off first, so one arming gives at most one hint. The control is looked up
  // again because the mouse may have left it, or its hint text been cleared, during the pause.
  show_timer_->SetOnTimer([this] {
    show_timer_->SetEnabled(false);
    if (screen_ == nullptr || hint_done_) return;
    TControl* c = HintControlOf(screen_->HoverControl());
    if (c != nullptr && c == hint_control_) ShowHintFor(c, screen_->CursorPos());
  });
  hide_timer_ = std::make_unique<TTimer>(loop_);
  hide_timer_->SetEnabled(false);
  hide_timer_->SetOnTimer([this] { HideHint(); });
}

TApplication::~TApplication() {
  // The timers go before the window because their callbacks use it.
  show_timer_.reset();
  hide_timer_.reset();
  window_.reset();
  if (ScreenAlive(screen_)) screen_->SetInputObserver(nullptr);
  if (loop_ != nullptr && MessageLoop::Current() == loop_) {
    loop_->RemoveIdleHandler(idle_id_);
    if (on_message_) loop_->SetMessageFilter(nullptr);
  }
  if (g_application == this) g_application = nullptr;
}

void TApplication::SetOnMessage(MessageHandler h) {
  on_message_ = std::move(h);
  if (loop_ == nullptr) return;
  if (on_message_) {
    loop_->SetMessageFilter([this](Message& m) {
      bool handled = false;
      if (on_message_) on_message_(m, handled);
      return handled;
    });
  } else {
    loop_->SetMessageFilter(nullptr);
  }
}

void TApplication::ProcessMessages() {
  if (loop_ != nullptr) loop_->ProcessMessages();
}

// ---- minimise and restore ---------------------------------------------------------------

void TApplication::Minimize() {
  TCustomForm* main = screen_ != nullptr ? screen_->MainForm() : nullptr;
  if (main != nullptr) main->SetWindowState(TWindowState::kMinimized);
}

void TApplication::Restore() {
  TCustomForm* main = screen_ != nullptr ? screen_->MainForm() : nullptr;
  // Only a minimised form is touched, so a maximised one keeps its state.
  if (main != nullptr && main->WindowState() == TWindowState::kMinimized) main->SetWindowState(TWindowState::kNormal);
}

void TApplication::Restored() {
  if (on_restore_) on_restore_(*this);
}

// ---- hints ------------------------------------------------------------------------------

void TApplication::SetShowHint(bool on) {
  show_hint_ = on;
  if (!on) CancelHint();
}

THintWindow* TApplication::HintWindow() const {
  return window_ != nullptr && window_->Visible() ? window_.get() : nullptr;
}

TControl* TApplication::HintControlOf(TControl* c) const {
  for (; c != nullptr; c = c->Parent()) {
    if (c->ShowHint() && !c->Hint().empty()) return c;
  }
  return nullptr;
}

void TApplication::Observe(EventType type, TControl* hit, TPoint screen_pos) {
  if (!show_hint_) return;
  switch (type) {
    case EventType::kMouseMove: {
      TControl* c = HintControlOf(hit);
      // Moves inside the same control change nothing, so the pause counts from entering the
      // control and later moves do not restart it.
      if (c == hint_control_) return;
      // Read before HideHint, after which HintWindow returns nullptr and the short pause could not
      // be chosen. With the defaults, the next hint waits 50 ms instead of 500.
      bool was_shown = HintWindow() != nullptr;
      HideHint();
      show_timer_->SetEnabled(false);
      hint_control_ = c;
      hint_done_ = false;
      if (c == nullptr) return;
      int pause = was_shown ? hint_short_pause_ : hint_pause_;
      if (pause <= 0) {
        ShowHintFor(c, screen_pos);
      } else {
        show_timer_->SetInterval(pause);
        show_timer_->SetEnabled(true);
      }
      return;
    }
    case EventType::kMouseDown:
    case EventType::kDblClick:
    case EventType::kMouseWheel:
    case EventType::kKeyDown:
      CancelHint();
      return;
    default: return;
  }
}

void TApplication::ShowHintFor(TControl* c, TPoint screen_pos) {
  THintInfo info;
  info.hint_control = c;
  info.hint_str = c->Hint();
  info.hint_color = hint_color_;
  info.cursor_rect = c->ClientRect();
  info.cursor_pos = c->ScreenToClient(screen_pos);
  info.hint_pos = {screen_pos.x, screen_pos.y + 20};
  info.hint_max_width = screen_ != nullptr ? screen_->Width() : 1024;
  info.hide_timeout = hint_hide_pause_;
  bool can_show = true;
  // The handler's edits to text decide what is shown; info.hint_str is not read again after this.
  std::string text = info.hint_str;
  if (on_show_hint_) on_show_hint_(text, can_show, info);
  hint_done_ = true;
  if (!can_show || text.empty() || screen_ == nullptr) return;
  window_ = CreateHintWindow(info.hint_window_class, screen_);
  window_->SetColor(info.hint_color);
  TRect r = window_->CalcHintRect(info.hint_max_width, text, info.hint_data);
  // A hint from x 900 to 1100 on a screen 1000 wide moves left by 100; one wider than the screen
  // stops with its left edge at 0.
  r = r.Offset(info.hint_pos.x, info.hint_pos.y);
  // Kept on the screen: left of the right edge, above the mouse when low.
  if (r.right > screen_->Width()) r = r.Offset(std::max(-r.left, screen_->Width() - r.right), 0);
  // With the mouse at y 590 on a screen 600 high, a hint from 610 to 628 moves up by 38 and ends
  // at 590.
  if (r.bottom > screen_->Height()) r = r.Offset(0, screen_pos.y - r.bottom);
  window_->ActivateHint(r, text);
  if (hint_log_.size() >= 512) hint_log_.erase(hint_log_.begin(), hint_log_.begin() + 256);  // recent ones only
  hint_log_.push_back({text, r, info.hint_color, window_->ClassName(), c});
  hide_timer_->SetEnabled(false);
  if (info.hide_timeout > 0) {
    hide_timer_->SetInterval(info.hide_timeout);
    hide_timer_->SetEnabled(true);
  }
}

void TApplication::HideHint() {
  hide_timer_->SetEnabled(false);
  if (window_ != nullptr && window_->Visible()) window_->Hide();
}

// hint_control_ is kept, so Observe ignores further moves over that control.
void TApplication::CancelHint() {
  HideHint();
  show_timer_->SetEnabled(false);
  hint_done_ = true;
}

void TApplication::ActivateHint(TPoint screen_pos) {
  if (screen_ == nullptr) return;
  TControl* c = HintControlOf(screen_->ControlAt(screen_pos));
  if (c == nullptr) return;
  HideHint();
  show_timer_->SetEnabled(false);
  // Recorded so that the next mouse move over this control does not hide the hint and start a new
  // pause.
  hint_control_ = c;
  ShowHintFor(c, screen_pos);
}

}  // namespace qa
