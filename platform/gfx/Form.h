// TCustomForm / TForm: a top-level window of the control tree. A form has
// no parent; its bounds are in screen coordinates and, headless, it has no
// frame: the client area is the whole form. It keeps the picture of its
// client area (Surface()), repainted where damaged.
//
// A form registers with the current screen (Screen.h) when it is made and
// leaves it when it dies; the screen routes input to it and keeps the
// stacking order. A form starts hidden.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Control.h"
#include "platform/gfx/Image.h"

namespace qa {

class TScreen;
class TMainMenu;

// What Close does after OnClose (the GUI library's TCloseAction).
enum class TCloseAction : uint8_t { kNone, kHide, kFree, kMinimize };

// Modal results (the GUI library's values).
using TModalResult = int;
constexpr TModalResult kMrNone = 0;
constexpr TModalResult kMrOk = 1;
constexpr TModalResult kMrCancel = 2;
constexpr TModalResult kMrAbort = 3;
constexpr TModalResult kMrRetry = 4;
constexpr TModalResult kMrIgnore = 5;
constexpr TModalResult kMrYes = 6;
constexpr TModalResult kMrNo = 7;
constexpr TModalResult kMrAll = 8;
constexpr TModalResult kMrNoToAll = 9;
constexpr TModalResult kMrYesToAll = 10;
constexpr TModalResult kMrClose = 11;

// The frame a form gets from the desktop (headless forms have none; the
// live display maps it to decorations and resizability).
enum class TFormBorderStyle : uint8_t { kNone, kSingle, kSizeable, kDialog, kToolWindow, kSizeToolWin };
// Where a form places itself each time it is shown.
enum class TPosition : uint8_t {
  kDesigned,         // its own bounds
  kScreenCenter,     // centred on the screen
  kMainFormCenter,   // centred on the screen's main form
  kOwnerFormCenter,  // centred on its owner (on the screen without one)
};
enum class TWindowState : uint8_t { kNormal, kMinimized, kMaximized };

class TCustomForm : public TWinControl {
 public:
  // Registers with screen, or with the current screen when nullptr.
  explicit TCustomForm(TScreen* screen = nullptr);
  ~TCustomForm() override;

  TScreen* Screen() const { return screen_; }
  using TControl::AsForm;
  TCustomForm* AsForm() override { return this; }

  // Shows the form, brings it to the front and makes it the active form
  // (SetVisible(true) does the same). Hiding it makes the next visible form
  // down the active one.
  void Show();
  // Asks OnCloseQuery, then OnClose (action kHide by default): kNone keeps
  // the form, kHide and kMinimize hide it, kFree hides it and deletes it
  // later (when the screen owns it; else it is only hidden). Closing the
  // main form quits the current loop. On a modal form Close only sets
  // ModalResult to kMrCancel; ShowModal does the rest.
  void Close();
  // OnCloseQuery's answer (true without a handler).
  virtual bool CloseQuery();
  // Shows the form modal: the other forms get no input, and a nested loop
  // of the current message loop runs until ModalResult is set (by a handler
  // or Close); then OnCloseQuery and OnClose are asked (a refusal clears
  // ModalResult and the loop goes on), the form is hidden and the result
  // returned. kMrCancel when the loop is asked to quit or there is no loop.
  TModalResult ShowModal();
  // Called by ShowModal once the form shows and whenever its loop would
  // wait for the user: headless drivers answer here (set ModalResult) so a
  // modal form never waits; one left unanswered gets kMrCancel. Without a
  // hook the loop waits for the user.
  using ModalHook = std::function<void(TCustomForm& form)>;
  static void SetModalHook(ModalHook hook);
  static const ModalHook& GetModalHook();
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult r);
  bool Modal() const { return modal_; }
  // Deletes the form later (DeleteLater).
  void Release() { DeleteLater(); }

  // Keys go to the form's handlers before its active control's; a handler
  // that sets the key to 0 keeps it from the control.
  bool KeyPreview() const { return key_preview_; }
  void SetKeyPreview(bool on) { key_preview_ = on; }
  // The control with the focus on this form, or nullptr.
  TWinControl* ActiveControl() const { return active_control_; }
  // Focuses c (a control on this form that can take the focus) or clears
  // the focus (nullptr). False when c cannot take it.
  bool SetActiveControl(TWinControl* c);
  bool Active() const;

  // The form's main menu (TMainMenu::Attach sets it) and the handler that
  // sees key shortcuts before the menu does (sets handled to take a key).
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu) { menu_ = menu; }
  using ShortCutHandler = std::function<void(TCustomForm& sender, uint16_t key, TShiftState shift, bool& handled)>;
  void SetOnShortCut(ShortCutHandler h) { on_short_cut_ = std::move(h); }
  // Runs OnShortCut; true when it took the key.
  bool DoShortCut(uint16_t key, TShiftState shift);

  // Moves the focus to the next (previous) control with TabStop that can
  // take it, in tab order (the order controls were added, depth first),
  // wrapping around. False when there is none.
  bool SelectNext(bool forward = true);
  // Tab and Shift+Tab move the focus; other keys go to the controls.
  bool DialogKey(uint16_t key, TShiftState shift) override;

  // ---- frame and placement ----------------------------------------------------
  TFormBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TFormBorderStyle s) { border_style_ = s; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }
  // The form that owns this one (it stays above its owner and may be
  // centred on it); cleared when the owner dies.
  TCustomForm* Owner() const { return owner_; }
  void SetOwner(TCustomForm* owner) { owner_ = owner != this ? owner : nullptr; }
  // The size the form never goes below (0: no limit).
  int MinWidth() const { return min_width_; }
  int MinHeight() const { return min_height_; }
  void SetMinSize(int width, int height);
  // Maximized takes the whole screen; back to normal restores the bounds
  // the form had before. The screen's main form leaving kMinimized raises
  // the application's OnRestore (Application.h).
  TWindowState WindowState() const { return window_state_; }
  void SetWindowState(TWindowState s);
  // The state as the desktop reports it (the live display): the same rules,
  // without telling the display again.
  void WindowStateFromDesktop(TWindowState s);
  // Translucency (0 = clear .. 255 = opaque), applied by the display while
  // AlphaBlend is on.
  bool AlphaBlend() const { return alpha_blend_; }
  void SetAlphaBlend(bool on) { alpha_blend_ = on; }
  uint8_t AlphaBlendValue() const { return alpha_value_; }
  void SetAlphaBlendValue(uint8_t v) { alpha_value_ = v; }

  // The client area's picture as last painted (Update()).
  const TBitmap& Surface() const { return surface_; }
  // Paints the damaged area into Surface() now (nothing while hidden).
  void UpdateSurface();
  // The damage waiting for the next paint (form client coordinates).
  const std::vector<TRect>& PendingDamage() const { return damage_; }

  void SetOnShow(TNotifyEvent h) { on_show_ = std::move(h); }
  void SetOnHide(TNotifyEvent h) { on_hide_ = std::move(h); }
  void SetOnActivate(TNotifyEvent h) { on_activate_ = std::move(h); }
  void SetOnDeactivate(TNotifyEvent h) { on_deactivate_ = std::move(h); }
  void SetOnCloseQuery(std::function<void(TCustomForm& sender, bool& can_close)> h) {
    on_close_query_ = std::move(h);
  }
  // The handler set (for chaining).
  const std::function<void(TCustomForm& sender, bool& can_close)>& OnCloseQuery() const { return on_close_query_; }
  void SetOnClose(std::function<void(TCustomForm& sender, TCloseAction& action)> h) {
    on_close_ = std::move(h);
  }

 protected:
  int64_t WndProc(Message& m) override;
  void VisibleChanged() override;
  virtual void DoShow();
  virtual void DoHide();
  virtual void Activate();
  virtual void Deactivate();
  // After the window state changed (SetWindowState or the desktop), old
  // being the state before.
  virtual void WindowStateChanged(TWindowState old) { (void)old; }
  // Runs OnClose; returns the action.
  virtual TCloseAction DoClose(TCloseAction action);
  void ConstrainSize(int& width, int& height) const override;
  void BoundsChanged(const TRect& old_bounds) override;

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TScreen;

  void AddDamage(const TRect& r);
  // Runs OnCloseQuery/OnClose and applies the action; false when refused.
  bool CloseWithAction(bool modal_close, TCloseAction* taken);
  void ApplyPosition();
  void ChangeWindowState(TWindowState s, bool tell_display);
  // After a modal run: `was_active` (the form active when it began) active
  // again when it still shows.
  void ReturnActivation(TCustomForm* was_active);

  TScreen* screen_ = nullptr;
  TMainMenu* menu_ = nullptr;
  ShortCutHandler on_short_cut_;
  TWinControl* active_control_ = nullptr;
  TCustomForm* owner_ = nullptr;
  TFormBorderStyle border_style_ = TFormBorderStyle::kSizeable;
  TPosition position_ = TPosition::kDesigned;
  TWindowState window_state_ = TWindowState::kNormal;
  TRect restore_bounds_;
  int min_width_ = 0;
  int min_height_ = 0;
  bool alpha_blend_ = false;
  uint8_t alpha_value_ = 255;
  bool in_exit_ = false;
  uint32_t focus_requests_ = 0;
  TModalResult modal_result_ = kMrNone;
  bool modal_ = false;
  bool key_preview_ = false;
  bool paint_posted_ = false;
  TBitmap surface_;
  std::vector<TRect> damage_;
  TNotifyEvent on_show_, on_hide_, on_activate_, on_deactivate_;
  std::function<void(TCustomForm&, bool&)> on_close_query_;
  std::function<void(TCustomForm&, TCloseAction&)> on_close_;
};

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

}  // namespace qa
