// Menus: TMenuItem trees, the main menu bar of a form and popup menus (the
// GUI library's TMainMenu, TPopupMenu and TMenuItem).
//
// An item owns its sub-items. A caption "-" makes a separator; "&" marks the
// next character as the item's accelerator ("&&" is a plain "&"). A visible,
// enabled item whose ShortCut matches a key is picked before the focused
// control sees the key (DispatchShortCut). Picking an item flips an
// AutoCheck item, then runs its OnClick, or, without one, executes its
// action. A checked RadioItem unchecks the other radio items of its group
// (same parent, same GroupIndex). An item whose Break is set heads a new
// column of its sub-menu (kBarBreak with a dividing line).
//
// Shown menus are popup forms in the screen's popup layer (Screen.h): a
// press outside every popup closes them, keys go to the topmost one (arrows
// move, Right and Left open and close sub-menus, Enter picks, Esc closes one
// level, a letter picks the item with that accelerator). A sub-menu opens
// when its item is hovered or picked. Adding or deleting items while a menu
// shows closes it.
//
// A control's PopupMenu opens when the right button is released over the
// control (or a parent holding one) and on the Apps key, after
// OnContextPopup had its say.
//
// Lifetimes: a menu must outlive the controls pointing to it (or be unset
// there first). GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Actions.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Form.h"

namespace qa {

class TMenu;
class TMenuWindow;
class TMenuBar;

TShortCut ShortCut(uint16_t key, TShiftState shift);
// "Ctrl+S", "F9", "Shift+Del"; "" for 0.
std::string ShortCutToText(TShortCut s);
// The accelerator of a caption, upper case ("&File" -> 'F'), 0 when none.
char32_t GetHotkey(std::string_view caption);
// The caption without its "&" marks ("&&" becomes "&").
std::string StripHotkey(std::string_view caption);
// The caption as menu paths name it: without "&" marks and without an
// accelerator in brackets ("文件(&F)" -> "文件", "打开(&O)..." -> "打开...").
std::string MenuPathText(std::string_view caption);

enum class TMenuBreak : uint8_t { kNone, kBreak, kBarBreak };

class TMenuItem : public TActionClient {
 public:
  using ClickHandler = std::function<void(TMenuItem& sender)>;

  TMenuItem() = default;
  explicit TMenuItem(std::string caption, ClickHandler on_click = {});
  ~TMenuItem() override;

  // ---- state -------------------------------------------------------------------
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  const std::string& Name() const { return name_; }
  void SetName(std::string name) {
    name_ = std::move(name);
    MenuTreeChanged();
  }
  bool IsLine() const { return caption_ == "-"; }
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  bool RadioItem() const { return radio_item_; }
  void SetRadioItem(bool on);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int g) { group_index_ = g; }
  bool AutoCheck() const { return auto_check_; }
  void SetAutoCheck(bool on) { auto_check_ = on; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  TMenuBreak Break() const { return break_; }
  void SetBreak(TMenuBreak b);
  TShortCut ShortCut() const { return short_cut_; }
  void SetShortCut(TShortCut s);
  bool Default() const { return default_; }  // drawn bold
  void SetDefault(bool on);
  int64_t Tag() const { return tag_; }
  void SetTag(int64_t t) { tag_ = t; }
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string h) { hint_ = std::move(h); }
  void SetOnClick(ClickHandler h) { on_click_ = std::move(h); }

  // ---- tree --------------------------------------------------------------------
  TMenuItem* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int index) const { return items_[index].get(); }
  int IndexOf(const TMenuItem* item) const;
  int MenuIndex() const { return parent_ != nullptr ? parent_->IndexOf(this) : -1; }
  // Adds at the end (Insert: at index, clamped); returns the item.
  TMenuItem& Add(std::unique_ptr<TMenuItem> item);
  TMenuItem& Add(std::string caption, ClickHandler on_click = {});
  TMenuItem& AddSeparator() { return Add("-"); }
  TMenuItem& Insert(int index, std::unique_ptr<TMenuItem> item);
  // Frees the sub-item at index (nothing when out of range).
  void Delete(int index);
  // Gives the sub-item back to the caller; nullptr when it is none of ours.
  std::unique_ptr<TMenuItem> Remove(TMenuItem* item);
  void Clear();
  // The direct sub-item with this caption (its MenuPathText, or the
  // caption without "&" marks).
  TMenuItem* Find(std::string_view caption) const;
  // The item at a path of captions separated by "/", below this one.
  TMenuItem* FindPath(std::string_view path) const;
  // MenuPathText of the captions from the menu's top level down, joined
  // by "/" ("文件/退出").
  std::string Path() const;
  TMenu* GetParentMenu() const;
  // Visible sub-items.
  bool HasVisibleItems() const;

  // Picks the item as a user does (no check of Enabled here).
  virtual void Click();

 protected:
  void ActionChanged(const TAction& action) override;

 private:
  friend class TMenu;
  void Changed(bool structure);
  void UncheckGroup();

  std::string caption_, name_, hint_;
  bool checked_ = false;
  bool radio_item_ = false;
  bool auto_check_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  bool default_ = false;
  int group_index_ = 0;
  TMenuBreak break_ = TMenuBreak::kNone;
  TShortCut short_cut_ = 0;
  int64_t tag_ = 0;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item only
  std::vector<std::unique_ptr<TMenuItem>> items_;
  ClickHandler on_click_;
};

// Common part of main and popup menus: the root item and the shown windows.
class TMenu {
 public:
  TMenu();
  virtual ~TMenu();
  TMenu(const TMenu&) = delete;
  TMenu& operator=(const TMenu&) = delete;

  TMenuItem& Items() { return items_; }
  const TMenuItem& Items() const { return items_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }

  // Picks the visible, enabled item (reached through visible, enabled
  // parents) whose ShortCut is key + shift; linked actions update first.
  // True when one was picked.
  bool IsShortCut(uint16_t key, TShiftState shift);

  // Windows of this menu showing now, outermost first.
  int WindowCount() const { return static_cast<int>(windows_.size()); }
  TMenuWindow* Windows(int i) const { return windows_[i].get(); }
  // Closes every window of the menu.
  void CloseMenu();
  // Opens the sub-menu of item (one of ours) at the screen point, closing
  // windows deeper than its parent's. Returns the window or nullptr.
  TMenuWindow* OpenSubMenu(TMenuItem& item, TPoint screen_pos, TScreen* screen);

 protected:
  friend class TMenuItem;
  friend class TMenuWindow;
  virtual void MenuChanged(bool structure);
  // The windows closed (by the user, a pick or a click outside).
  virtual void Closed() {}
  void WindowHidden(TMenuWindow* w);

  TMenuItem items_;
  std::string name_;
  std::vector<std::unique_ptr<TMenuWindow>> windows_;
  std::vector<std::unique_ptr<TMenuWindow>> spent_;  // hidden, freed on the next open
};

class TPopupMenu : public TMenu {
 public:
  TPopupMenu() = default;
  // Shows the menu with its top-left corner at the screen point (moved to
  // stay on the screen): OnPopup runs first; a menu without visible items
  // shows nothing. Returns at once; the pick comes later through OnClick.
  void Popup(int x, int y, TScreen* screen = nullptr);
  bool AutoPopup() const { return auto_popup_; }
  void SetAutoPopup(bool on) { auto_popup_ = on; }
  // The control whose context menu this was, last time.
  TControl* PopupComponent() const { return popup_component_; }
  void SetPopupComponent(TControl* c) { popup_component_ = c; }
  void SetOnPopup(std::function<void(TPopupMenu& sender)> h) { on_popup_ = std::move(h); }
  void SetOnClose(std::function<void(TPopupMenu& sender)> h) { on_close_ = std::move(h); }

 protected:
  void Closed() override;

 private:
  bool auto_popup_ = true;
  TControl* popup_component_ = nullptr;
  std::function<void(TPopupMenu&)> on_popup_, on_close_;
};

// The menu of a form: Attach puts a menu bar (TMenuBar, aligned to the top)
// on the form and makes the menu the form's Menu for shortcuts and Alt +
// accelerator keys.
class TMainMenu : public TMenu {
 public:
  TMainMenu() = default;
  ~TMainMenu() override;
  void Attach(TCustomForm& form);
  TMenuBar* Bar() const { return bar_; }
  TCustomForm* Form() const { return form_; }
  // Opens the drop-down of a top-level item as the user's click on the bar.
  bool OpenTopItem(TMenuItem& item);

 protected:
  void MenuChanged(bool structure) override;
  void Closed() override;

 private:
  friend class TMenuBar;
  friend class TCustomForm;
  void BarGone();
  void FormGone() { form_ = nullptr; }

  TCustomForm* form_ = nullptr;
  TMenuBar* bar_ = nullptr;
};

// One shown level of a menu: a popup form listing the visible sub-items of
// an item in columns. Made and owned by its menu.
class TMenuWindow : public TCustomForm {
 public:
  TMenuWindow(TScreen* screen, TMenu& menu, TMenuItem& parent_item, int level);

  TMenuItem& ParentItem() const { return parent_item_; }
  TMenu& Menu() const { return menu_; }
  int Level() const { return level_; }
  // The item rectangles in client coordinates, visible items only.
  struct Entry {
    TMenuItem* item;
    TRect rect;
    int column;
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  // Screen rectangle of the visible item, empty when it is not listed.
  TRect ItemScreenRect(const TMenuItem* item) const;
  int Selected() const { return selected_; }
  void Select(int entry);
  // Lays the entries out and sizes the window.
  void Layout();

  static constexpr int kItemHeight = 20;
  static constexpr int kLineHeight = 9;
  static constexpr int kBorder = 3;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void VisibleChanged() override;

 private:
  int EntryAt(int x, int y) const;
  void Pick(int entry);
  void OpenChild(int entry, bool select_first);
  void MoveSelection(int step);
  // Main menus: opens the top item step places along the bar.
  bool MoveAlongBar(int step);

  TMenu& menu_;
  TMenuItem& parent_item_;
  int level_;
  int selected_ = -1;
  std::vector<Entry> entries_;
  std::vector<int> column_left_;
};

// The bar of a main menu, on its form.
class TMenuBar : public TCustomControl {
 public:
  explicit TMenuBar(TMainMenu& menu);
  ~TMenuBar() override;
  // Top-level item rectangles (client coordinates), visible items only.
  std::vector<std::pair<TMenuItem*, TRect>> ItemRects() const;
  TMenuItem* HotItem() const { return hot_; }
  void SetHotItem(TMenuItem* item);

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  friend class TMainMenu;
  void MenuGone() { menu_ = nullptr; }

  TMainMenu* menu_;
  TMenuItem* hot_ = nullptr;
};

// Key shortcuts before KeyDown: the popup menus of the focused control and
// its parents, then the form's OnShortCut, its main menu (items and Alt +
// accelerator of a top-level item). True when the key was used.
bool DispatchShortCut(TCustomForm& form, TControl* focused, uint16_t key, TShiftState shift);
// The context menu of c at a screen point (from the keyboard: c's centre):
// OnContextPopup of c and its parents, then the PopupMenu of the first one
// holding an AutoPopup menu. True when a menu showed or a handler took it.
bool ShowContextMenu(TControl& c, TPoint screen_pos, bool from_keyboard);

// Test and script helper: picks the item at a caption path ("文件/退出")
// as a user does with the mouse: opens each level (the main menu's bar
// item, or the shown popup menu's windows), then clicks the last item.
// False when an item on the path is missing, hidden or disabled.
bool ClickMenuPath(TMenu& menu, std::string_view path, TScreen* screen = nullptr);

}  // namespace qa
