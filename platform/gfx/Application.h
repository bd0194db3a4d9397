// TApplication: the program-wide object of the GUI (the GUI library's
// TApplication): the title (the caption of message boxes), the idle and
// message hooks of the loop, and the hint display.
//
// Hint display: when the mouse comes to rest on a control that shows a
// hint (ShowHint and a text; the first such control up its parents), the
// hint window appears HintPause ms later, below the mouse; moving from a
// shown hint to another control uses HintShortPause; the hint hides after
// HintHidePause ms, on any press or key, or when the mouse leaves the
// control, and does not come back until the mouse moves to another control.
// Before it shows, OnShowHint may change the text (empty: nothing shows),
// the colour, the position, the maximum width, the hide time-out and the
// hint-window class (a name looked up in the registry of HintWindow.h).
// Every hint shown is recorded (HintLog) for headless tests. Times come
// from the loop's timers, so a fake clock drives them.
//
// Restore: OnRestore runs each time the screen's main form comes back from
// minimised, whoever restored it: Restore() here, the form's own
// SetWindowState, or the desktop (the live display reports the window
// leaving the iconified state).
//
// One application per screen and loop; the first one made is Current().
// GUI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Control.h"

namespace qa {

class TScreen;
class THintWindow;

// What the hint display is about to show; OnShowHint may change it.
struct THintInfo {
  TControl* hint_control = nullptr;
  std::string hint_window_class = "THintWindow";
  TPoint hint_pos;         // screen top-left of the window
  int hint_max_width = 0;  // the text wraps at this width
  TColor hint_color = kColorInfoBk;
  TRect cursor_rect;       // the control's client rectangle
  TPoint cursor_pos;       // the mouse, control client coordinates
  int hide_timeout = 0;    // ms until the hint hides; 0 or less: it stays
  std::string hint_str;
  const void* hint_data = nullptr;
};

class TApplication {
 public:
  using ShowHintHandler = std::function<void(std::string& hint_str, bool& can_show, THintInfo& info)>;
  using IdleHandler = std::function<void(TApplication& sender, bool& done)>;
  using MessageHandler = std::function<void(Message& msg, bool& handled)>;
  using TNotifyApp = std::function<void(TApplication& sender)>;

  // On screen and loop (the current ones when nullptr).
  explicit TApplication(TScreen* screen = nullptr, MessageLoop* loop = nullptr);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  static TApplication* Current();

  const std::string& Title() const { return title_; }
  void SetTitle(std::string t) { title_ = std::move(t); }
  TScreen* Screen() const { return screen_; }

  // ---- loop -------------------------------------------------------------------------
  // Runs each time the loop runs out of work.
  void SetOnIdle(IdleHandler h) { on_idle_ = std::move(h); }
  // Sees every window message first; handled keeps it from its window.
  void SetOnMessage(MessageHandler h);
  // Runs what is queued and due now, then returns.
  void ProcessMessages();

  // ---- minimise and restore ---------------------------------------------------------
  void SetOnRestore(TNotifyApp h) { on_restore_ = std::move(h); }
  // The main form minimised / back to normal from minimised (nothing
  // without a main form, or when it is not minimised).
  void Minimize();
  void Restore();
  // The main form has left the minimised state: runs OnRestore (called by
  // the form).
  void Restored();

  // ---- hints ------------------------------------------------------------------------
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool on);
  TColor HintColor() const { return hint_color_; }
  void SetHintColor(TColor c) { hint_color_ = c; }
  int HintPause() const { return hint_pause_; }
  void SetHintPause(int ms) { hint_pause_ = std::max(ms, 0); }
  int HintShortPause() const { return hint_short_pause_; }
  void SetHintShortPause(int ms) { hint_short_pause_ = std::max(ms, 0); }
  int HintHidePause() const { return hint_hide_pause_; }
  void SetHintHidePause(int ms) { hint_hide_pause_ = ms; }
  void SetOnShowHint(ShowHintHandler h) { on_show_hint_ = std::move(h); }
  // Shows the hint of the control under the screen point at once.
  void ActivateHint(TPoint screen_pos);
  // Hides the hint and forgets the hinted control (it shows again only
  // after the mouse came to another control).
  void CancelHint();
  // The hint window showing now, or nullptr.
  THintWindow* HintWindow() const;
  struct HintRecord {
    std::string text;
    TRect rect;
    TColor color;
    std::string window_class;
    TControl* control;
  };
  const std::vector<HintRecord>& HintLog() const { return hint_log_; }
  void ClearHintLog() { hint_log_.clear(); }

 private:
  void Observe(EventType type, TControl* hit, TPoint screen_pos);
  TControl* HintControlOf(TControl* c) const;
  void ShowHintFor(TControl* c, TPoint screen_pos);
  void HideHint();

  TScreen* screen_;
  MessageLoop* loop_;
  std::string title_;
  int idle_id_ = 0;
  IdleHandler on_idle_;
  MessageHandler on_message_;
  TNotifyApp on_restore_;
  ShowHintHandler on_show_hint_;
  bool show_hint_ = true;
  TColor hint_color_ = kColorInfoBk;
  int hint_pause_ = 500;
  int hint_short_pause_ = 50;
  int hint_hide_pause_ = 2500;
  TControl* hint_control_ = nullptr;  // the control the mouse rests on
  bool hint_done_ = false;            // shown or cancelled for hint_control_
  std::unique_ptr<THintWindow> window_;
  std::unique_ptr<TTimer> show_timer_, hide_timer_;
  std::vector<HintRecord> hint_log_;
};

}  // namespace qa
