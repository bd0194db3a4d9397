// TScreen: the virtual desktop the forms live on. It keeps the forms in
// stacking order, the active form, the mouse capture, the control under the
// mouse and the screen cursor, and it is where mouse and key input enters
// the control tree: tests (and later a display backend) inject input in
// screen coordinates and the screen hands each control an Event in its own
// client coordinates.
//
// Routing rules:
// - Mouse: the topmost visible, enabled control under the point gets it;
//   while a modal form shows, only that form gets input. The control that
//   takes a press keeps the capture (moves and releases go to it, wherever
//   the mouse is) until every button is up. A press activates the form and
//   focuses the control hit when it is a windowed control with TabStop.
//   The wheel goes to the control under the mouse and up its parents until
//   one handles it.
// - Keys go to the active form's active control (the form itself when there
//   is none); with KeyPreview the form's handlers see them first. Before
//   that, Tab, Return and Escape that the control does not want go to the
//   form as dialog keys (focus moves, default and cancel buttons); a key the
//   form used gives no KeyDown and no character.
//
// The first screen made while none exists becomes the current one; forms
// made without a screen register with it. GUI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Event.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TControl;
class TCustomForm;

class TScreen {
 public:
  explicit TScreen(int width = 1920, int height = 1080);
  // Deletes the forms it owns; other forms stay, without a screen.
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  static TScreen* Current();

  int Width() const { return width_; }
  int Height() const { return height_; }
  TRect DesktopRect() const { return {0, 0, width_, height_}; }
  // The part of the desktop that windows use (less the desktop's panels);
  // a maximised form fills it. The whole desktop unless told otherwise.
  TRect WorkArea() const { return work_area_; }
  // The desktop's size and work area (the live display sets them from the
  // monitor); the work area is clipped to the desktop.
  void SetDesktop(int width, int height, const TRect& work_area);

  // ---- forms -------------------------------------------------------------------
  // Forms, front first (hidden ones included).
  int FormCount() const { return static_cast<int>(forms_.size()); }
  TCustomForm* Forms(int index) const { return forms_[index]; }
  // Whether f is one of the screen's forms (not destroyed since).
  bool HasForm(const TCustomForm* f) const { return std::find(forms_.begin(), forms_.end(), f) != forms_.end(); }
  TCustomForm* ActiveForm() const { return active_form_; }
  // The active form's active control.
  TControl* ActiveControl() const;
  // The modal form showing on top, or nullptr.
  TCustomForm* ModalForm() const { return modal_.empty() ? nullptr : modal_.back(); }
  // Closing the main form quits the loop. The first form made through
  // CreateForm becomes the main form.
  TCustomForm* MainForm() const { return main_form_; }
  void SetMainForm(TCustomForm* form) { main_form_ = form; }
  // Makes a form owned by the screen (deleted with it or by Release); T is
  // made as T(this, args...).
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(this, std::forward<Args>(args)...);
    T& ref = *form;
    Adopt(std::move(form));
    return ref;
  }
  // Takes ownership of a form registered with this screen.
  TCustomForm& Adopt(std::unique_ptr<TCustomForm> form);
  // Paints the damaged part of every visible form.
  void UpdateAll();

  // ---- mouse (screen coordinates) ----------------------------------------------
  // Each returns true when a control received the event.
  bool MouseDown(int x, int y, TMouseButton button = TMouseButton::kLeft, TShiftState shift = 0);
  // The second press of a double-click: DblClick, then MouseDown with
  // kSsDouble.
  bool MouseDoubleDown(int x, int y, TMouseButton button = TMouseButton::kLeft, TShiftState shift = 0);
  bool MouseUp(int x, int y, TMouseButton button = TMouseButton::kLeft, TShiftState shift = 0);
  bool MouseMove(int x, int y, TShiftState shift = 0);
  bool MouseWheel(int x, int y, int delta, TShiftState shift = 0);
  // Press and release.
  bool Click(int x, int y, TMouseButton button = TMouseButton::kLeft, TShiftState shift = 0);
  // Press, release, double press, release.
  bool DoubleClick(int x, int y, TMouseButton button = TMouseButton::kLeft, TShiftState shift = 0);
  // Press at from, moves to to in steps, release at to.
  bool Drag(TPoint from, TPoint to, int steps = 4, TMouseButton button = TMouseButton::kLeft,
            TShiftState shift = 0);

  TPoint CursorPos() const { return mouse_; }
  // Where the pointer is now: the desktop's answer where it gives one (a
  // modal window's grab keeps the motion over other windows from the
  // program), else CursorPos.
  TPoint PointerPos() const;
  TShiftState ButtonsHeld() const { return held_; }
  TControl* Capture() const { return capture_; }
  // c takes the mouse capture (nullptr releases it).
  void SetCapture(TControl* c) { capture_ = c; }
  // The control under the mouse at the last move.
  TControl* HoverControl() const { return hover_; }

  // Confines the mouse to r (screen coordinates), as a chart does during a
  // drag: every mouse position that comes in is clamped into r. The
  // confinement ends at the next button release anywhere, when the active
  // form changes and when the program loses the focus (FocusLost), so a
  // release that never arrives cannot leave the mouse trapped.
  void ConfineCursor(const TRect& r);
  void ReleaseCursor() { confined_ = false; }
  bool CursorConfined() const { return confined_; }
  const TRect& CursorClip() const { return clip_; }
  // The display backend reports that the program's windows lost the focus.
  void FocusLost() { ReleaseCursor(); }
  // The control that would get a mouse event at p, or nullptr.
  TControl* ControlAt(TPoint p) const;

  // The cursor forced on the whole screen (kCrDefault: none), as the
  // program sets the hourglass.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c) { cursor_ = c; }
  // The cursor shown now: the forced one, else the first set one of the
  // capturing (or hovered) control and its parents, else the arrow.
  TCursor CurrentCursor() const;

  // ---- popup layer ------------------------------------------------------------------
  // Popups (menus, hints) are forms shown above every other form that never
  // become active. A press outside every popup closes them all and goes
  // nowhere else; while popups show, keys go to the topmost one. Each shown
  // popup is recorded with what (the popup log, for headless tests).
  void ShowPopup(TCustomForm* popup, std::string what);
  // Hides every popup, topmost first (a hint only with hints too).
  void ClosePopups(bool hints_too = false);
  bool IsPopup(const TCustomForm* f) const;
  // Popups showing now, bottom first.
  const std::vector<TCustomForm*>& Popups() const { return popups_; }
  const std::vector<TCustomForm*>& HintPopups() const { return hint_popups_; }
  struct PopupRecord {
    std::string what;
    TRect bounds;
  };
  // The most recent popups (at most kPopupLogMax), oldest first.
  const std::vector<PopupRecord>& PopupLog() const { return popup_log_; }
  static constexpr size_t kPopupLogMax = 512;
  void ClearPopupLog() { popup_log_.clear(); }
  // A hint popup: shown like a popup but it takes no input and a press
  // outside does not swallow the click.
  void ShowHintPopup(TCustomForm* hint, std::string what);

  // Sees every mouse and key event before it is routed (the application's
  // hint timing); the control under the mouse for mouse events.
  using InputObserver = std::function<void(EventType type, TControl* hit, TPoint screen_pos)>;
  void SetInputObserver(InputObserver o) { input_observer_ = std::move(o); }

  // ---- drag and drop (TControl::BeginDrag) ---------------------------------------------
  // source starts a drag: at once, or when the mouse has moved threshold
  // pixels (-1: 5) from where it is now with a button held.
  void BeginDrag(TControl* source, bool immediate, int threshold = -1);
  // Ends a drag without a drop; the source hears EndDrag(nullptr).
  void CancelDrag();
  TControl* DragSource() const { return drag_source_; }
  bool DragActive() const { return drag_active_; }
  // The control that accepted the source at the last move, or nullptr.
  TControl* DragTarget() const { return drag_accepted_ ? drag_target_ : nullptr; }
  static constexpr int kDragThreshold = 5;

  // ---- keys --------------------------------------------------------------------
  bool KeyDown(uint16_t key, TShiftState shift = 0);
  bool KeyUp(uint16_t key, TShiftState shift = 0);
  bool KeyPress(char32_t ch);
  // KeyDown, then KeyPress for keys that type a character (letters, digits,
  // space, return, escape, back space), then KeyUp.
  bool PressKey(uint16_t key, TShiftState shift = 0);

 private:
  friend class TControl;
  friend class TWinControl;
  friend class TCustomForm;

  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void BringFormToFront(TCustomForm* form);
  void ActivateForm(TCustomForm* form);
  // The front visible form (not skip), or nullptr.
  TCustomForm* FrontForm(const TCustomForm* skip) const;
  void FormHidden(TCustomForm* form);
  void PushModal(TCustomForm* form) { modal_.push_back(form); }
  void PopModal(TCustomForm* form);
  // Keeps a control to delete when no input is being dispatched.
  void Bury(std::unique_ptr<TControl> c);
  std::unique_ptr<TCustomForm> Disown(TCustomForm* form);
  void FlushGraveyard();
  // c (and everything inside it) goes away, stops showing or gets disabled:
  // drop it as capture, hover, focus and dispatch target.
  void Forget(const TControl* c, bool destroyed);
  // Delivers e to c with liveness tracking; false when c died on the way.
  // used gets HandleEvent's answer.
  bool Deliver(TControl* c, Event& e, bool* used = nullptr);
  static void NoteInputToLoop();
  bool DispatchMouse(EventType type, int x, int y, TMouseButton button, TShiftState shift);
  bool DispatchKey(EventType type, uint32_t key, TShiftState shift);
  bool IsDialogKey(TCustomForm* form, TControl* target, uint32_t key, TShiftState shift);
  void UpdateHover(TControl* now);
  TCustomForm* InputForm() const;

  int width_;
  int height_;
  TRect work_area_;
  std::vector<TCustomForm*> forms_;  // front first
  std::vector<std::unique_ptr<TCustomForm>> owned_;
  std::vector<TCustomForm*> modal_;
  std::vector<std::unique_ptr<TControl>> graveyard_;
  TCustomForm* active_form_ = nullptr;
  TCustomForm* main_form_ = nullptr;
  TControl* capture_ = nullptr;
  TControl* hover_ = nullptr;
  std::vector<const TControl*> dispatch_stack_;  // controls handling an event now; dead ones null
  // A drag in progress: true when it was handled here.
  bool DragMouse(EventType type, TControl* hit);
  void RecordPopup(std::string what, TRect bounds);
  void EndDrag(bool drop);

  TControl* drag_source_ = nullptr;
  TControl* drag_target_ = nullptr;
  bool drag_active_ = false;
  bool drag_accepted_ = false;
  int drag_threshold_ = kDragThreshold;
  TPoint drag_start_;
  TCursor drag_saved_cursor_ = kCrDefault;
  std::vector<TCustomForm*> popups_;       // bottom first
  std::vector<TCustomForm*> hint_popups_;  // popups that take no input
  std::vector<PopupRecord> popup_log_;
  InputObserver input_observer_;
  TPoint mouse_;
  TShiftState held_ = 0;
  TCursor cursor_ = kCrDefault;
  bool swallow_press_ = false;
  bool confined_ = false;
  TRect clip_;
};

// Every live screen (normally one); a dying control tells each.
const std::vector<TScreen*>& AllScreens();

}  // namespace qa
