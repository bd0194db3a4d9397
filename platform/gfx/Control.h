// The retained control tree: TControl (bounds, alignment, visibility,
// painting, input), TGraphicControl (drawn on its parent's surface) and
// TWinControl (has children, a window handle and keyboard focus).
//
// Ownership: a TWinControl owns its children (std::unique_ptr). A control
// without a parent belongs to whoever made it; forms (Form.h) are the tree
// roots and may be owned by the screen (Screen.h). Moving a control to
// another parent moves the ownership with it.
//
// Coordinates: a control's bounds are in its parent's client coordinates
// (for a form: screen coordinates); its client area starts at (0, 0) at its
// top-left corner. Rectangles exclude their right and bottom edge.
//
// Painting: setters never paint. They call Invalidate(), which adds the
// control's area to its form's damage and marks the control and its
// ancestors (Damage()); the form repaints only the damaged area, when the
// loop serves the paint message it posted or when Update() is called, and
// then clears the marks. Paint(Canvas&) draws in client coordinates with the
// clip set to the damaged part. Within a parent, graphic controls are drawn
// first (below) and windowed controls over them, each group in z-order.
//
// Input: the screen (Screen.h) turns injected mouse and key input into
// Event values and hands them to HandleEvent of the receiving control, which
// calls the virtual MouseDown, MouseMove, ... functions, which in turn raise
// the assigned OnMouseDown, OnMouseMove, ... handlers.
//
// A control must not be deleted from inside one of its own handlers: call
// DeleteLater(), which detaches it now and lets the loop delete it.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/NameTree.h"

namespace qa {

class TBitmap;
class TPopupMenu;
class TWinControl;
class TCustomForm;

// How a control places itself in its parent's client area (the GUI
// library's TAlign). The parent lays out top, bottom, left, right and client
// controls in this order, each group in order of position.
enum class TAlign : uint8_t { kNone, kTop, kBottom, kLeft, kRight, kClient };

// Edges of the parent a control of TAlign::kNone keeps its distance to when
// the parent is resized. Left and right together stretch the control; none
// of the two keeps its centre at the same fraction of the parent's width.
using TAnchors = uint8_t;
constexpr TAnchors kAkLeft = 0x1;
constexpr TAnchors kAkTop = 0x2;
constexpr TAnchors kAkRight = 0x4;
constexpr TAnchors kAkBottom = 0x8;

// Damage bits (TControl::Damage()).
constexpr uint8_t kDamageSelf = 0x1;      // the control itself needs painting
constexpr uint8_t kDamageChildren = 0x2;  // a descendant needs painting

// The paint message a form posts to its own window when it gets damaged.
constexpr uint32_t kWmPaint = 0x000F;

using TNotifyEvent = std::function<void(class TControl& sender)>;
using TMouseEvent = std::function<void(TControl& sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TControl& sender, TShiftState shift, int x, int y)>;
// Sets handled to stop the wheel from going on to the parent.
using TMouseWheelEvent =
    std::function<void(TControl& sender, TShiftState shift, int delta, TPoint pos, bool& handled)>;
// Setting key to 0 swallows it.
using TKeyEvent = std::function<void(TControl& sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = std::function<void(TControl& sender, char32_t& key)>;

class TControl {
 public:
  TControl();
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // ---- tree ------------------------------------------------------------------
  TWinControl* Parent() const { return parent_; }
  // Moves the control to another parent (with its ownership). REQUIRES: the
  // control has a parent now (a parentless control is added with
  // TWinControl::InsertControl) and new_parent is not null and not inside
  // the control. Returns false (nothing changes) otherwise.
  bool SetParent(TWinControl* new_parent);
  // The form the control sits on (itself for a form), or nullptr.
  TCustomForm* ParentForm();
  virtual bool IsWindowed() const { return false; }
  // This control as a form, or nullptr.
  virtual TCustomForm* AsForm() { return nullptr; }
  const TCustomForm* AsForm() const { return const_cast<TControl*>(this)->AsForm(); }
  // Detaches the control from its parent (or, for a form, from the screen
  // that owns it) and hides it now; the loop deletes it when it next runs
  // (without a loop: when the screen's current input event ends, or with
  // the screen). False when nobody but the caller owns the control; then
  // nothing happens.
  bool DeleteLater();
  const std::string& Name() const { return name_; }
  void SetName(std::string name) {
    name_ = std::move(name);
    NameTreeChanged();
  }

  // ---- geometry ----------------------------------------------------------------
  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }
  const TRect& BoundsRect() const { return bounds_; }
  // Negative sizes count as 0. An aligned control asks its parent to lay
  // out again; the parent may move or size it back.
  void SetBounds(int left, int top, int width, int height);
  void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }
  TRect ClientRect() const { return {0, 0, Width(), Height()}; }

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors anchors);

  // Screen position of the client area's top-left corner.
  TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // p (client coordinates) in the client coordinates of parent, an ancestor.
  TPoint ClientToParent(TPoint p, const TWinControl* parent) const;

  // ---- state ----------------------------------------------------------------
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a visible form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and so are all its parents.
  bool EffectiveEnabled() const;

  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor c) { cursor_ = c; }
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t tag) { tag_ = tag; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint) { hint_ = std::move(hint); }
  bool ShowHint() const { return show_hint_; }
  void SetShowHint(bool on) { show_hint_ = on; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  // Colour and font; with ParentColor / ParentFont set the parent's are used.
  // Setting one clears the matching Parent flag.
  TColor Color() const;
  void SetColor(TColor c);
  bool ParentColor() const { return parent_color_; }
  void SetParentColor(bool on);
  const Font& GetFont() const;
  void SetFont(const Font& font);
  bool ParentFont() const { return parent_font_; }
  void SetParentFont(bool on);

  // ---- z-order --------------------------------------------------------------
  // To the top (bottom) of its group among its siblings: graphic controls
  // always stay below windowed ones.
  void BringToFront();
  void SendToBack();

  // ---- painting ---------------------------------------------------------------
  // Marks the whole control (or r, client coordinates) for repainting.
  // Nothing while the control is not showing.
  void Invalidate();
  void InvalidateRect(const TRect& r);
  // Paints the damaged part of the control's form now.
  void Update();
  // Invalidate, then Update.
  void Repaint();
  void Refresh() { Repaint(); }
  uint8_t Damage() const { return damage_; }

  // ---- input ------------------------------------------------------------------
  // Dispatches one event to the virtual handlers below. True when the
  // control used it: always for mouse and key events, for the wheel when a
  // handler took it. Mouse positions are client coordinates.
  virtual bool HandleEvent(Event& e);
  // A dialog key (Tab, Return, Escape) that the focused control does not
  // want, offered to the form's controls (buttons take Return and Escape);
  // true when one used it.
  virtual bool DialogKey(uint16_t key, TShiftState shift) {
    (void)key;
    (void)shift;
    return false;
  }
  // Holds or releases the mouse capture (screen's).
  void SetMouseCapture(bool on);
  bool MouseCapture() const;

  void SetOnClick(TNotifyEvent h) { on_click_ = std::move(h); }
  void SetOnDblClick(TNotifyEvent h) { on_dbl_click_ = std::move(h); }
  void SetOnMouseDown(TMouseEvent h) { on_mouse_down_ = std::move(h); }
  void SetOnMouseUp(TMouseEvent h) { on_mouse_up_ = std::move(h); }
  void SetOnMouseMove(TMouseMoveEvent h) { on_mouse_move_ = std::move(h); }
  void SetOnMouseWheel(TMouseWheelEvent h) { on_mouse_wheel_ = std::move(h); }
  void SetOnMouseEnter(TNotifyEvent h) { on_mouse_enter_ = std::move(h); }
  void SetOnMouseLeave(TNotifyEvent h) { on_mouse_leave_ = std::move(h); }
  void SetOnResize(TNotifyEvent h) { on_resize_ = std::move(h); }
  void SetOnKeyDown(TKeyEvent h) { on_key_down_ = std::move(h); }
  void SetOnKeyUp(TKeyEvent h) { on_key_up_ = std::move(h); }
  void SetOnKeyPress(TKeyPressEvent h) { on_key_press_ = std::move(h); }

  // ---- context menu (Menus.h) ---------------------------------------------------
  // Opens on the right button's release over the control and on the Apps
  // key. OnContextPopup sees the client point first and may take it.
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }
  using TContextPopupEvent = std::function<void(TControl& sender, TPoint mouse_pos, bool& handled)>;
  void SetOnContextPopup(TContextPopupEvent h) { on_context_popup_ = std::move(h); }
  // Runs OnContextPopup; true when it took the request.
  bool DoContextPopup(TPoint client_pos);

  // ---- drag and drop ---------------------------------------------------------------
  // A drag starts with BeginDrag (on its own with DragMode kAutomatic, at
  // a left press): at once, or once the mouse moved threshold pixels
  // (-1: the system's 5). While it runs, the control under the mouse is
  // asked through DragOver whether it takes the source; the release drops
  // on it (DragDrop) when it did, and the source hears EndDrag with the
  // target (nullptr when nothing took it). Esc or CancelDrag ends it.
  enum class TDragMode : uint8_t { kManual, kAutomatic };
  enum class TDragState : uint8_t { kEnter, kLeave, kMove };
  TDragMode DragMode() const { return drag_mode_; }
  void SetDragMode(TDragMode m) { drag_mode_ = m; }
  void BeginDrag(bool immediate, int threshold = -1);
  bool Dragging() const;
  using TDragOverEvent =
      std::function<void(TControl& sender, TControl* source, int x, int y, TDragState state, bool& accept)>;
  using TDragDropEvent = std::function<void(TControl& sender, TControl* source, int x, int y)>;
  using TEndDragEvent = std::function<void(TControl& sender, TControl* target, int x, int y)>;
  void SetOnDragOver(TDragOverEvent h) { on_drag_over_ = std::move(h); }
  void SetOnDragDrop(TDragDropEvent h) { on_drag_drop_ = std::move(h); }
  void SetOnStartDrag(TNotifyEvent h) { on_start_drag_ = std::move(h); }
  void SetOnEndDrag(TEndDragEvent h) { on_end_drag_ = std::move(h); }
  // Whether the control takes source at (x, y) (client coordinates):
  // OnDragOver's answer, false without one.
  virtual void DragOver(TControl* source, int x, int y, TDragState state, bool& accept);
  virtual void DragDrop(TControl* source, int x, int y);
  virtual void DoStartDrag();
  virtual void DoEndDrag(TControl* target, int x, int y);

 protected:
  // Draws the control in client coordinates. The canvas comes with the
  // control's font and a brush of its colour, the clip set to the part to
  // repaint.
  virtual void Paint(Canvas& canvas);
  // Drawn over the control and its children after they are painted, under
  // the same clip: cursor lines and other marks that come and go without
  // touching the control's own picture. Invalidate the marks' old and new
  // rectangles to move them.
  virtual void PaintOverlay(Canvas& canvas);

  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void Click();
  virtual void DblClick();
  // True when handled (the wheel then stops here).
  virtual bool MouseWheel(TShiftState shift, int delta, TPoint pos);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char32_t& key);
  // The size changed (after the new bounds are in place and the children
  // are laid out).
  virtual void Resize();
  virtual void VisibleChanged() {}
  virtual void AlignChanged() {}
  virtual void EnabledChanged() {}
  virtual void TextChanged() {}
  virtual void FontChanged() {}
  // Called by SetBounds after the bounds changed (before Resize).
  virtual void BoundsChanged(const TRect& old_bounds);
  // Narrows a size SetBounds is about to apply (minimum sizes).
  virtual void ConstrainSize(int& width, int& height) const {
    (void)width;
    (void)height;
  }

 private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class TScreen;
  friend void PaintTree(TControl& c, Canvas& canvas, TPoint origin, const TRect& clip,
                        const std::vector<TRect>& damage);

  void MarkDamaged();
  void ClearDamage();
  void PropagateFontChanged();
  // Where the control sits in its form: the form, the offset of its client
  // origin and its visible part (form coordinates). False when not showing.
  bool FormPlacement(TCustomForm** form, TPoint* offset, TRect* visible) const;
  void ApplyBounds(const TRect& r, bool from_layout);
  void RememberAnchorBase();

  TWinControl* parent_ = nullptr;
  TRect bounds_;
  TAlign align_ = TAlign::kNone;
  TAnchors anchors_ = kAkLeft | kAkTop;
  // Bounds and parent client size when the anchors were last taken.
  TRect anchor_bounds_;
  TSize anchor_parent_;
  bool visible_ = true;
  bool enabled_ = true;
  bool parent_color_ = false;
  bool parent_font_ = true;
  bool show_hint_ = false;
  bool clicked_ = false;  // took the left press, waits for the release
  uint8_t damage_ = 0;
  TCursor cursor_ = kCrDefault;
  TColor color_ = kColorBtnFace;
  int64_t tag_ = 0;
  Font font_;
  std::string name_;
  std::string caption_;
  std::string hint_;

  TNotifyEvent on_click_, on_dbl_click_, on_mouse_enter_, on_mouse_leave_, on_resize_;
  TMouseEvent on_mouse_down_, on_mouse_up_;
  TMouseMoveEvent on_mouse_move_;
  TMouseWheelEvent on_mouse_wheel_;
  TKeyEvent on_key_down_, on_key_up_;
  TKeyPressEvent on_key_press_;
  TPopupMenu* popup_menu_ = nullptr;
  TContextPopupEvent on_context_popup_;
  TDragMode drag_mode_ = TDragMode::kManual;
  TDragOverEvent on_drag_over_;
  TDragDropEvent on_drag_drop_;
  TNotifyEvent on_start_drag_;
  TEndDragEvent on_end_drag_;
};

// A control drawn on its parent's surface: no handle, no focus, no children.
class TGraphicControl : public TControl {
 public:
  TGraphicControl() { SetParentColor(true); }
};

class TWinControl : public TControl {
 public:
  TWinControl();
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }

  // ---- children -------------------------------------------------------------
  // Makes a child owned by this control, on top of its group. T is no form.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto child = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *child;
    InsertControl(std::move(child));
    return ref;
  }
  // Takes a parentless control as child, on top of its group; returns it.
  // A form or a control that already has a parent is a programming error:
  // it is refused (nullptr) and deleted.
  TControl* InsertControl(std::unique_ptr<TControl> child);
  // Gives the child back to the caller, parentless; nullptr when it is no
  // child of this control.
  std::unique_ptr<TControl> RemoveControl(TControl* child);
  // In z-order, graphic controls first.
  int ControlCount() const { return static_cast<int>(children_.size()); }
  TControl* Controls(int index) const { return children_[index].get(); }
  // Whether c is this control or inside it.
  bool ContainsControl(const TControl* c) const;
  // The topmost visible child whose bounds hold p (client coordinates), or
  // nullptr; disabled children only with allow_disabled.
  TControl* ControlAtPos(TPoint p, bool allow_disabled = false) const;

  // ---- layout ---------------------------------------------------------------
  // The area aligned children share (client coordinates); panels take their
  // borders off.
  virtual TRect AlignRect() const { return ClientRect(); }
  // Lays the aligned and anchored children out again.
  void Realign();
  // Batches layout: while disabled, changes only mark the layout stale;
  // the last EnableAlign lays out once.
  void DisableAlign() { ++align_disabled_; }
  void EnableAlign();

  // ---- window handle and focus -------------------------------------------------
  // The control's window in the current loop's handle table, made on first
  // use; 0 without a loop.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != 0; }
  // Sends a message straight to WndProc.
  int64_t Perform(uint32_t msg, int64_t wparam = 0, int64_t lparam = 0);

  bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool on) { tab_stop_ = on; }
  // Whether the control takes key as an ordinary key while it has the focus
  // instead of letting the form use it (Tab moves the focus, Return and
  // Escape press the default and cancel buttons). With WantTabs it claims Tab.
  virtual bool WantsKey(uint16_t key, TShiftState shift) const {
    (void)shift;
    return key == kVkTab && want_tabs_;
  }
  bool WantTabs() const { return want_tabs_; }
  void SetWantTabs(bool on) { want_tabs_ = on; }
  // Offers the key to the children in turn.
  bool DialogKey(uint16_t key, TShiftState shift) override;
  // Showing and enabled on its form.
  bool CanFocus() const;
  // Makes this the active control of its form and the form the active form.
  // False (nothing changes) when it cannot take the focus.
  bool SetFocus();
  bool Focused() const;
  void SetOnEnter(TNotifyEvent h) { on_enter_ = std::move(h); }
  void SetOnExit(TNotifyEvent h) { on_exit_ = std::move(h); }

 protected:
  // Messages to Handle() (posted or sent) and from Perform. 0 by default.
  virtual int64_t WndProc(Message& m);
  void Paint(Canvas& canvas) override;
  void BoundsChanged(const TRect& old_bounds) override;
  virtual void DoEnter();
  virtual void DoExit();
  // Layout of the children (the GUI library's rules).
  virtual void AlignControls(TControl* changed, TRect rect);
  // A child's size changed, other than by a layout (nothing by default;
  // containers that size themselves by their children lay out again).
  virtual void ChildResized(TControl& child) { (void)child; }
  // A child was shown or hidden (nothing by default; containers whose
  // layout skips hidden children lay out again).
  virtual void ChildVisibleChanged(TControl& child) { (void)child; }

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class TScreen;
  friend void PaintTree(TControl& c, Canvas& canvas, TPoint origin, const TRect& clip,
                        const std::vector<TRect>& damage);

  // A child asks for layout (changed wins ties within its alignment group).
  void RequestAlign(TControl* changed);
  void ApplyAnchors();
  size_t GraphicCount() const;
  size_t IndexOf(const TControl* c) const;

  std::vector<std::unique_ptr<TControl>> children_;  // graphic ones first
  int align_disabled_ = 0;
  bool align_pending_ = false;
  bool aligning_ = false;
  bool tab_stop_ = false;
  bool want_tabs_ = false;
  HWND handle_ = 0;
  MessageLoop* handle_loop_ = nullptr;
  TNotifyEvent on_enter_, on_exit_;
};

// A windowed control that paints itself (the GUI library's TCustomControl).
class TCustomControl : public TWinControl {};

// Paints c and its children into the picture (resized to c's size), the
// whole control, whatever its damage. For tests, previews and the PNG dumps.
void RenderControl(TControl& c, TBitmap& out);
// RenderControl into a new picture, written as a PNG file; false on error.
bool SaveControlToPng(TControl& c, const std::string& path);
// Paints c (client origin at origin, device coordinates) and its visible
// children where they meet damage (device coordinates), within clip. A
// windowed control whose damaged part lies under one windowed child is not
// painted itself. Leaves the Damage() bits alone.
void PaintTree(TControl& c, Canvas& canvas, TPoint origin, const TRect& clip, const std::vector<TRect>& damage);

// The GUI library's Frame3D: draws width one-pixel frames inside r, top and
// left edge in top, bottom and right edge in bottom; r shrinks by width.
void Frame3D(Canvas& canvas, TRect& r, TColor top, TColor bottom, int width);

}  // namespace qa
