/*
 * Builds menus out of item trees, shows them as popup windows or a bar on a form, and routes
 * shortcuts and context-menu requests to them. A change to an item climbs to the root of its tree,
 * which knows the menu; the menu then closes its windows or lays them out again. Shown windows
 * form a stack, outermost first, and hiding one takes the deeper ones with it and parks them for
 * reuse. A pick by mouse or key closes the menu before the item's handler runs, because that
 * handler may free the menu. A main menu and its bar point to each other, and whichever dies first
 * clears the other's pointer.
 */
#include "platform/gfx/Menus.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {


// The code point at s[i] (UTF-8); i moves past it. Bad bytes read as
// themselves.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  // The lead byte tells how many bytes follow. For E6 96 87 extra is 2 and cp starts as 6, then
  // becomes 0x196 and 0x6587. A stray byte from 0x80 to 0xBF has extra 0 and comes back unchanged.
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
  ++i;
  // The size test ends a sequence cut short by the end of the string, so i stops at s.size() at
  // the latest.
  for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

// Changes ASCII letters only; other code points pass through, so an accelerator such as an
// accented letter must match in the same case.
char32_t Upper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Letter and digit key codes equal their upper-case ASCII characters, so they convert directly. F
// keys count from kVkF1: kVkF1 + 8 gives "F9". A key without a name shows as "#" and its decimal
// code.
std::string KeyName(uint16_t key) {
  if (key >= kVkF1 && key < kVkF1 + 24) return "F" + std::to_string(key - kVkF1 + 1);
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  switch (key) {
    case kVkBack: return "BkSp";
    case kVkTab: return "Tab";
    case kVkReturn: return "Enter";
    case kVkEscape: return "Esc";
    case kVkSpace: return "Space";
    case kVkPrior: return "PgUp";
    case kVkNext: return "PgDn";
    case kVkEnd: return "End";
    case kVkHome: return "Home";
    case kVkLeft: return "Left";
    case kVkUp: return "Up";
    case kVkRight: return "Right";
    case kVkDown: return "Down";
    case kVkInsert: return "Ins";
    case kVkDelete: return "Del";
    default: return "#" + std::to_string(key);
  }
}

// The parts are views into path, so its text must outlive them. There is at least one part, even
// for an empty path, and a trailing slash adds an empty one: "a/b/" gives "a", "b" and "". Callers
// rely on this when they read the first part unchecked.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// A control without a form, or on a form without a screen, falls back to the current screen, which
// may itself be null.
TScreen* ScreenOf(TControl& c) {
  TCustomForm* f = c.ParentForm();
  return f != nullptr && f->Screen() != nullptr ? f->Screen() : TScreen::Current();
}

}  // namespace

// Keeps the key in the low byte and adds the modifiers as flags. The other functions here take the
// key back out with & 0xFF, so key bits above that byte are dropped.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
  TShortCut s = key & 0xFF;
  if (shift & kSsShift) s |= kScShift;
  if (shift & kSsCtrl) s |= kScCtrl;
  if (shift & kSsAlt) s |= kScAlt;
  return s;
}

std::string ShortCutToText(TShortCut s) {
  if ((s & 0xFF) == 0) return {};
  std::string t;
  if (s & kScShift) t += "Shift+";
  if (s & kScCtrl) t += "Ctrl+";
  if (s & kScAlt) t += "Alt+";
  return t + KeyName(s & 0xFF);
}

// The first single "&" decides. Pairs are stepped over, so "A&&B&c" gives 'C', and an "&" at the
// very end marks nothing and gives 0.
char32_t GetHotkey(std::string_view caption) {
  for (size_t i = 0; i < caption.size();) {
    if (caption[i] != '&') {
      NextCodePoint(caption, i);
      continue;
    }
    if (i + 1 >= caption.size()) return 0;
    if (caption[i + 1] == '&') {
      i += 2;
      continue;
    }
    size_t j = i + 1;
    return Upper(NextCodePoint(caption, j));
  }
  return 0;
}

std::string StripHotkey(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&';
      if (i + 1 < caption.size()) ++i;
      // Reached with an "&" here in two cases: the second half of a pair, already written as one
      // "&", or a lone mark at the end, which is dropped. For "&File" i now stands on the F, which
      // is copied below.
      if (caption[i] == '&') continue;
    }
    out += caption[i];
  }
  return out;
}

std::string MenuPathText(std::string_view caption) {
  std::string c(caption);
  size_t open = c.find("(&");
  // Matches exactly one byte between "(&" and ")", hence the four bytes erased. The length test
  // comes before the index reads, and "(&&)" is left alone because it stands for a plain "&" in
  // brackets.
  if (open != std::string::npos && open + 3 < c.size() && c[open + 3] == ')' && c[open + 2] != '&') {
    c.erase(open, 4);
  }
  return StripHotkey(c);
}

// ============================================================================
// TMenuItem
// ============================================================================

TMenuItem::TMenuItem(std::string caption, ClickHandler on_click)
    : caption_(std::move(caption)), on_click_(std::move(on_click)) {}

// Sub-items are destroyed first, so this item's notice goes out when its whole subtree is gone.
// Their destructors send the same notice for themselves.
TMenuItem::~TMenuItem() {
  items_.clear();
  MenuTreeChanged();
}

// Pass true when the set or arrangement of rows changes, which closes a shown menu, and false when
// a new layout and repaint will do. An item whose tree belongs to no menu notifies nobody.
void TMenuItem::Changed(bool structure) {
  if (TMenu* m = GetParentMenu()) m->MenuChanged(structure);
}

void TMenuItem::SetCaption(std::string caption) {
  if (caption == caption_) return;
  // Must be read before the caption is replaced. Turning an item into a separator or back counts
  // as a structure change, while other new captions just need a new layout.
  bool was_line = IsLine();
  caption_ = std::move(caption);
  MenuTreeChanged();  // items are found by caption too
  Changed(was_line != IsLine());
}

// Writes checked_ directly instead of calling SetChecked, so the siblings send no notices of their
// own; one notice from the caller covers the group. A root or detached item has no siblings and
// returns at once.
void TMenuItem::UncheckGroup() {
  if (parent_ == nullptr) return;
  for (auto& sib : parent_->items_) {
    if (sib.get() != this && sib->radio_item_ && sib->group_index_ == group_index_) sib->checked_ = false;
  }
}

void TMenuItem::SetChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  // Runs only when switching on. Unchecking a radio item picks no replacement, so its group can be
  // left with nothing checked.
  if (on && radio_item_) UncheckGroup();
  Changed(false);
}

void TMenuItem::SetRadioItem(bool on) {
  if (on == radio_item_) return;
  radio_item_ = on;
  // An item that was already checked now joins a group as its checked member, so the others must
  // give way here as well.
  if (on && checked_) UncheckGroup();
  Changed(false);
}

void TMenuItem::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Changed(false);
}

void TMenuItem::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  // Windows list just the visible items, so this changes their rows and closes a shown menu.
  Changed(true);
}

void TMenuItem::SetBreak(TMenuBreak b) {
  if (b == break_) return;
  break_ = b;
  Changed(true);
}

void TMenuItem::SetShortCut(TShortCut s) {
  if (s == short_cut_) return;
  short_cut_ = s;
  // The shortcut text is part of a row's width; the notice makes open windows measure their rows
  // again.
  Changed(false);
}

void TMenuItem::SetDefault(bool on) {
  if (on == default_) return;
  default_ = on;
  Changed(false);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

TMenuItem& TMenuItem::Add(std::unique_ptr<TMenuItem> item) { return Insert(Count(), std::move(item)); }

TMenuItem& TMenuItem::Add(std::string caption, ClickHandler on_click) {
  return Add(std::make_unique<TMenuItem>(std::move(caption), std::move(on_click)));
}

// The item must not be null. The index is clamped, so with three items 99 inserts at 3 and -1 at
// 0.
TMenuItem& TMenuItem::Insert(int index, std::unique_ptr<TMenuItem> item) {
  index = std::clamp(index, 0, Count());
  TMenuItem& ref = *item;
  if (ref.parent_ != nullptr) {
    // Taken from another item: that one gives it up first.
    ref.parent_->Remove(&ref).release();
  }
  MenuTreeChanged();
  // Shown windows are closed before the list changes, so none is left showing the old set of rows.
  Changed(true);
  ref.parent_ = this;
  items_.insert(items_.begin() + index, std::move(item));
  // The newcomer wins: if it arrives checked, radio items of the same group already here are
  // unchecked. This needs parent_ to be set, so it comes after the insertion.
  if (ref.checked_ && ref.radio_item_) ref.UncheckGroup();
  return ref;
}

void TMenuItem::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  MenuTreeChanged();
  // Window entries hold raw item pointers, so the windows must close while the item is still
  // alive.
  Changed(true);
  // Held in a local so that the item is destroyed on return, when items_ no longer contains it.
  std::unique_ptr<TMenuItem> dead = std::move(items_[index]);
  items_.erase(items_.begin() + index);
}

std::unique_ptr<TMenuItem> TMenuItem::Remove(TMenuItem* item) {
  int i = IndexOf(item);
  if (i < 0) return nullptr;
  MenuTreeChanged();
  Changed(true);
  std::unique_ptr<TMenuItem> own = std::move(items_[i]);
  items_.erase(items_.begin() + i);
  // Cuts the link upwards; otherwise later changes to the detached item would still reach this
  // menu through GetParentMenu.
  own->parent_ = nullptr;
  return own;
}

void TMenuItem::Clear() {
  if (items_.empty()) return;
  MenuTreeChanged();
  Changed(true);
  // As in Delete, the sub-items die after items_ is already empty, so their destructors run
  // against a consistent tree.
  auto dead = std::move(items_);
  items_.clear();
}

// The first pass over the siblings wins over the second: "打开(&O)" is found as "打开" first, and as
// "打开(O)" only if no sibling has that as its path text. Matching is exact, and among duplicates
// the first one is returned.
TMenuItem* TMenuItem::Find(std::string_view caption) const {
  for (auto& i : items_) {
    if (MenuPathText(i->caption_) == caption) return i.get();
  }
  for (auto& i : items_) {
    if (StripHotkey(i->caption_) == caption) return i.get();
  }
  return nullptr;
}

// Goes down one level per part and stops at the first miss. A caption that itself contains "/"
// cannot be reached, because the path is split there.
TMenuItem* TMenuItem::FindPath(std::string_view path) const {
  const TMenuItem* at = this;
  for (std::string_view part : SplitPath(path)) {
    at = at->Find(part);
    if (at == nullptr) return nullptr;
  }
  return const_cast<TMenuItem*>(at);
}

std::string TMenuItem::Path() const {
  std::string p;
  // Climbs from this item and puts each caption in front. The root has no parent and is left out,
  // so its own path is empty.
  for (const TMenuItem* i = this; i != nullptr && i->parent_ != nullptr; i = i->parent_) {
    p = p.empty() ? MenuPathText(i->caption_) : MenuPathText(i->caption_) + "/" + p;
  }
  return p;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->parent_ != nullptr) i = i->parent_;
  return i->menu_;
}

// Looks at direct sub-items only, and a visible separator counts too.
bool TMenuItem::HasVisibleItems() const {
  return std::any_of(items_.begin(), items_.end(), [](const auto& i) { return i->visible_; });
}

void TMenuItem::Click() {
  TAction* action = Action();
  // When the action is going to run, the check mark is not flipped here; it is copied from the
  // action in ActionChanged. Flipping happens before on_click_, so the handler sees the new state.
  bool action_runs = on_click_ == nullptr && action != nullptr;
  if (auto_check_ && !action_runs) SetChecked(!checked_);
  if (on_click_) {
    // The handler may free this item, so no member is touched after the call.
    on_click_(*this);
  } else if (action != nullptr) {
    action->Execute();
  }
}

// Copies the action's state over the item's, so values set on the item by hand are overwritten.
// The fields are written directly and followed by a single Changed, rather than one notice per
// setter.
void TMenuItem::ActionChanged(const TAction& a) {
  if (CaptionLinked(caption_, a) && caption_ != a.Caption()) {
    caption_ = a.Caption();
    MenuTreeChanged();  // items are found by caption too
  }
  enabled_ = a.Enabled();
  // Compared before visible_ is overwritten, since a change in visibility decides whether the menu
  // must close or merely lay out again.
  bool visible_changed = visible_ != a.Visible();
  visible_ = a.Visible();
  checked_ = a.Checked();
  if (checked_ && radio_item_) UncheckGroup();
  hint_ = a.Hint();
  short_cut_ = a.ShortCut();
  Changed(visible_changed);
}

// ============================================================================
// TMenu
// ============================================================================

TMenu::TMenu() { items_.menu_ = this; }

// Windows refer to the items and to this menu, so they go first. By now the derived part is
// destroyed, and a Closed call from here reaches the empty base version, not the overrides.
TMenu::~TMenu() {
  CloseMenu();
  windows_.clear();
  spent_.clear();
}

void TMenu::MenuChanged(bool structure) {
  if (windows_.empty()) return;
  if (structure) {
    CloseMenu();
    return;
  }
  for (auto& w : windows_) {
    w->Layout();
    w->Invalidate();
  }
}

namespace {

// Searches depth first and takes the first usable match. A match that is hidden or disabled does
// not end the search, so a later item with the same shortcut can still be picked. Sub-menus behind
// a hidden or disabled parent are skipped.
bool FindShortCut(TMenuItem& parent, TShortCut sc, TMenuItem** found) {
  for (int i = 0; i < parent.Count(); ++i) {
    TMenuItem* item = parent.Items(i);
    if (item->ShortCut() == sc) {
      // Only the matching item's action refreshes its state (OnUpdate).
      if (item->Action() != nullptr) item->Action()->Update();
      // Tested after the action's update, which may just have enabled or disabled the item.
      if (item->Visible() && item->Enabled()) {
        *found = item;
        return true;
      }
      continue;
    }
    if (item->Count() > 0 && item->Visible() && item->Enabled() && FindShortCut(*item, sc, found)) return true;
  }
  return false;
}

}  // namespace

bool TMenu::IsShortCut(uint16_t key, TShiftState shift) {
  TShortCut sc = ShortCut(key, shift);
  // Items without a shortcut store 0, so a zero key must be turned away or it would match them.
  if ((sc & 0xFF) == 0) return false;
  TMenuItem* item = nullptr;
  if (!FindShortCut(items_, sc, &item)) return false;
  item->Click();  // may free the menu
  return true;
}

// Hiding the outermost window is enough: its VisibleChanged calls WindowHidden, which hides the
// deeper ones.
void TMenu::CloseMenu() {
  if (!windows_.empty()) windows_.front()->Hide();
}

// Called from a window's own VisibleChanged. With windows 0, 1 and 2 open, hiding 1 also hides 2,
// parks both and leaves 0 showing. Closed runs only when window 0 goes.
void TMenu::WindowHidden(TMenuWindow* w) {
  auto it = std::find_if(windows_.begin(), windows_.end(), [w](const auto& p) { return p.get() == w; });
  if (it == windows_.end()) return;
  bool outermost = it == windows_.begin();
  std::vector<std::unique_ptr<TMenuWindow>> tail;
  for (auto j = it; j != windows_.end(); ++j) tail.push_back(std::move(*j));
  // The windows leave the list before the rest are hidden. Each Hide below calls back into this
  // method, which then finds nothing and returns.
  windows_.erase(it, windows_.end());
  for (auto j = tail.rbegin(); j != tail.rend(); ++j) {
    if ((*j)->Visible()) (*j)->Hide();
  }
  // Parked rather than destroyed, because the window being hidden is still running the code that
  // called this.
  for (auto& t : tail) spent_.push_back(std::move(t));
  if (outermost) Closed();
}

// Finds the window that lists the item and opens one level below it. With windows 0 and 1 open and
// the item listed in 1, the level is 2, and whatever was at 2 is hidden. The root, or an item
// whose parent has no window, closes everything and starts at level 0.
TMenuWindow* TMenu::OpenSubMenu(TMenuItem& item, TPoint screen_pos, TScreen* screen) {
  if (screen == nullptr) screen = TScreen::Current();
  if (screen == nullptr || item.GetParentMenu() != this) return nullptr;
  int level = 0;
  if (&item != &items_) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& w) { return &w->ParentItem() == item.Parent(); });
    if (it != windows_.end()) {
      level = static_cast<int>(it - windows_.begin()) + 1;
      if (level < WindowCount()) {
        if (&windows_[level]->ParentItem() == &item) return windows_[level].get();  // already open
        windows_[level]->Hide();
      }
    } else {
      CloseMenu();
    }
  } else {
    CloseMenu();
  }
  // A parent item hears of its sub-menu opening (to update its entries).
  if (&item != &items_ && item.on_click_ && item.Count() > 0) item.on_click_(item);
  // Checked after the handler, which may have added, shown or hidden entries.
  if (!item.HasVisibleItems()) return nullptr;
  std::unique_ptr<TMenuWindow> w;
  for (auto it = spent_.begin(); it != spent_.end(); ++it) {
    if ((*it)->Screen() == screen && &(*it)->ParentItem() == &item) {
      w = std::move(*it);
      spent_.erase(it);
      break;
    }
  }
  // Hidden windows are kept (one per sub-menu shown) rather than freed:
  // the window a pick came from may still be on the call stack.
  if (w == nullptr) w = std::make_unique<TMenuWindow>(screen, *this, item, level);
  w->Layout();
  // The inner max keeps the upper limit from falling below 0 when the window is wider than the
  // screen, as clamp requires. On an 800 wide screen a 150 wide window asked for at 700 moves to
  // 650.
  int x = std::clamp(screen_pos.x, 0, std::max(0, screen->Width() - w->Width()));
  int y = std::clamp(screen_pos.y, 0, std::max(0, screen->Height() - w->Height()));
  w->SetBounds(x, y, w->Width(), w->Height());
  TMenuWindow* raw = w.get();
  // Listed before it is shown, so that WindowHidden can find it as soon as it can be hidden.
  windows_.push_back(std::move(w));
  std::string what = &item == &items_ ? "popup " + name_ : "menu " + item.Path();
  screen->ShowPopup(raw, what);
  return raw;
}

// ============================================================================
// TPopupMenu, TMainMenu
// ============================================================================

void TPopupMenu::Popup(int x, int y, TScreen* screen) {
  if (on_popup_) on_popup_(*this);
  OpenSubMenu(items_, {x, y}, screen);
}

// A pick closes the menu before it clicks the item, so this handler runs ahead of the item's
// OnClick.
void TPopupMenu::Closed() {
  if (on_close_) on_close_(*this);
}

TMainMenu::~TMainMenu() {
  if (bar_ != nullptr) {
    // The bar can outlive the menu; without this it would keep calling into freed memory. With its
    // pointer cleared it lists no items.
    bar_->MenuGone();
    if (form_ != nullptr && form_->Menu() == this) form_->SetMenu(nullptr);
  }
}

void TMainMenu::Attach(TCustomForm& form) {
  // A menu that already has a bar stays where it is, and a second call changes nothing.
  if (bar_ != nullptr) return;
  form_ = &form;
  form.SetMenu(this);
  bar_ = &form.Add<TMenuBar>(*this);
  bar_->SetAlign(TAlign::kTop);
}

// Called from the bar's destructor. The bar pointer is cleared first so that nothing below reaches
// the dying bar; afterwards the menu can be attached again.
void TMainMenu::BarGone() {
  bar_ = nullptr;
  if (form_ != nullptr && form_->Menu() == this) form_->SetMenu(nullptr);
  form_ = nullptr;
}

void TMainMenu::MenuChanged(bool structure) {
  TMenu::MenuChanged(structure);
  // Needed even with no window open, when the base method returns early. The bar computes its
  // rectangles on demand, so a repaint is enough.
  if (bar_ != nullptr) bar_->Invalidate();
}

void TMainMenu::Closed() {
  if (bar_ != nullptr) bar_->SetHotItem(nullptr);
}

// A top item with nothing visible below it acts as a plain command and is clicked. Otherwise its
// drop-down opens at the item's lower left corner.
bool TMainMenu::OpenTopItem(TMenuItem& item) {
  if (bar_ == nullptr || item.Parent() != &items_ || !item.Visible() || !item.Enabled()) return false;
  for (auto& [i, r] : bar_->ItemRects()) {
    if (i != &item) continue;
    if (!item.HasVisibleItems()) {
      CloseMenu();
      item.Click();
      return true;
    }
    TPoint p = bar_->ClientToScreen({r.left, r.bottom});
    TScreen* screen = form_ != nullptr ? form_->Screen() : nullptr;
    if (OpenSubMenu(item, p, screen) == nullptr) return false;
    // Must follow OpenSubMenu: opening closes the previous drop-down, and Closed then clears the
    // hot item.
    bar_->SetHotItem(&item);
    return true;
  }
  return false;
}

// ============================================================================
// TMenuWindow
// ============================================================================

TMenuWindow::TMenuWindow(TScreen* screen, TMenu& menu, TMenuItem& parent_item, int level)
    : TCustomForm(screen), menu_(menu), parent_item_(parent_item), level_(level) {
  SetColor(kColorMenu);
  SetName("menu");
}

// Rows get their top and bottom as they are added, but left and right only when their column ends
// and its width is known. Rows 100 and 130 wide both span 3 to 133; the next column starts at 133,
// or at 137 after a bar break.
void TMenuWindow::Layout() {
  entries_.clear();
  column_left_.clear();
  const Font& font = GetFont();
  Canvas& mc = MeasureCanvas(font);
  int column = -1;
  int x = kBorder;
  int y = kBorder;
  int col_width = 0;
  int height = 0;
  size_t col_first = 0;
  auto end_column = [&] {
    if (column < 0) return;
    col_width = std::max(col_width, 80);
    for (size_t k = col_first; k < entries_.size(); ++k) {
      entries_[k].rect.left = x;
      entries_[k].rect.right = x + col_width;
    }
    height = std::max(height, y);
    x += col_width;
  };
  for (int i = 0; i < parent_item_.Count(); ++i) {
    TMenuItem* item = parent_item_.Items(i);
    if (!item->Visible()) continue;
    // The first visible item opens column 0 whatever its Break says.
    if (column < 0 || item->Break() != TMenuBreak::kNone) {
      end_column();
      if (column >= 0 && item->Break() == TMenuBreak::kBarBreak) x += 4;  // room for the dividing line
      ++column;
      column_left_.push_back(x);
      col_first = entries_.size();
      col_width = 0;
      y = kBorder;
    }
    int h = item->IsLine() ? kLineHeight : kItemHeight;
    int w = 0;
    if (!item->IsLine()) {
      // The margins of 22 hold the check mark on the left and the sub-menu arrow on the right. A
      // caption 40 wide with a shortcut 50 wide needs 22 + 40 + 22 + 24 + 50 = 158.
      w = 22 + mc.TextWidth(StripHotkey(item->Caption())) + 22;
      if (item->ShortCut() != 0) w += 24 + mc.TextWidth(ShortCutToText(item->ShortCut()));
    }
    col_width = std::max(col_width, w);
    entries_.push_back({item, {0, y, 0, y + h}, column});
    y += h;
  }
  end_column();
  SetBounds(Left(), Top(), x + kBorder, std::max(height, kBorder * 2) + kBorder);
  // A shorter list could leave the selection past the end, where KeyDown would index with it.
  if (selected_ >= static_cast<int>(entries_.size())) selected_ = -1;
}

TRect TMenuWindow::ItemScreenRect(const TMenuItem* item) const {
  for (const Entry& e : entries_) {
    if (e.item == item) return e.rect.Offset(Left(), Top());
  }
  return {};
}

void TMenuWindow::Select(int entry) {
  if (entry == selected_) return;
  // Yields an empty rectangle for -1 or an index out of range, so selecting from or to nothing
  // works the same way.
  auto rect_of = [&](int i) { return i >= 0 && i < static_cast<int>(entries_.size()) ? entries_[i].rect : TRect{}; };
  InvalidateRect(rect_of(selected_));
  selected_ = entry;
  InvalidateRect(rect_of(selected_));
}

int TMenuWindow::EntryAt(int x, int y) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // Separators answer like empty space, so hovering or clicking one does nothing.
    if (entries_[i].rect.Contains({x, y})) return entries_[i].item->IsLine() ? -1 : static_cast<int>(i);
  }
  return -1;
}

void TMenuWindow::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  canvas.SetBrushColor(kColorMenu);
  canvas.FillRect(r);
  Frame3D(canvas, r, kColor3DLight, kColor3DDkShadow, 1);
  Frame3D(canvas, r, kColorBtnHighlight, kColorBtnShadow, 1);
  const Font& font = GetFont();
  for (size_t c = 1; c < column_left_.size(); ++c) {
    // A bar break draws a line between the columns.
    for (const Entry& e : entries_) {
      if (e.column == static_cast<int>(c) && e.item->Break() == TMenuBreak::kBarBreak) {
        // Falls in the 4 pixel gap that Layout leaves before such a column: for a left edge of 137
        // the dark line is at 134 and the light one at 135.
        int lx = column_left_[c] - 3;
        canvas.SetPenColor(kColorBtnShadow);
        canvas.MoveTo(lx, kBorder);
        canvas.LineTo(lx, Height() - kBorder);
        canvas.SetPenColor(kColorBtnHighlight);
        canvas.MoveTo(lx + 1, kBorder);
        canvas.LineTo(lx + 1, Height() - kBorder);
        break;
      }
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const TMenuItem& item = *e.item;
    if (item.IsLine()) {
      int my = (e.rect.top + e.rect.bottom) / 2;
      canvas.SetPenColor(kColorBtnShadow);
      canvas.MoveTo(e.rect.left + 1, my);
      canvas.LineTo(e.rect.right - 1, my);
      canvas.SetPenColor(kColorBtnHighlight);
      canvas.MoveTo(e.rect.left + 1, my + 1);
      canvas.LineTo(e.rect.right - 1, my + 1);
      continue;
    }
    bool hot = static_cast<int>(i) == selected_;
    // Grey wins over the highlight colour, so a disabled row still shows the selection bar but
    // keeps grey text.
    TColor text = !item.Enabled() ? kColorGrayText : hot ? kColorHighlightText : kColorMenuText;
    if (hot) {
      canvas.SetBrushColor(kColorHighlight);
      canvas.FillRect(e.rect);
    }
    if (item.Checked()) {
      int cx = e.rect.left + 11;
      int cy = (e.rect.top + e.rect.bottom) / 2;
      canvas.SetPenColor(text);
      if (item.RadioItem()) {
        canvas.SetBrushColor(text);
        canvas.Ellipse({cx - 3, cy - 3, cx + 3, cy + 3});
      } else {
        // Drawn twice, one pixel apart, to give the tick a thickness of two.
        for (int d = 0; d < 2; ++d) canvas.Polyline({TPoint{cx - 4, cy - 1 + d}, TPoint{cx - 1, cy + 2 + d}, TPoint{cx + 5, cy - 4 + d}});
      }
    }
    Font f = font;
    f.bold = item.Default();
    f.color = text;
    canvas.SetFont(f);
    canvas.SetBrushStyle(BrushStyle::kClear);
    TRect tr{e.rect.left + 22, e.rect.top, e.rect.right - 22, e.rect.bottom};
    canvas.DrawText(item.Caption(), tr, kDtSingleLine | kDtVCenter | kDtLeft);
    // The shortcut text is drawn with kDtNoPrefix, unlike the caption, whose "&" marks the
    // accelerator.
    if (item.ShortCut() != 0) canvas.DrawText(ShortCutToText(item.ShortCut()), tr, kDtSingleLine | kDtVCenter | kDtRight | kDtNoPrefix);
    if (item.HasVisibleItems()) {
      int ax = e.rect.right - 12;
      int ay = (e.rect.top + e.rect.bottom) / 2;
      canvas.SetPenColor(text);
      canvas.SetBrushColor(text);
      canvas.Polygon({TPoint{ax, ay - 4}, TPoint{ax + 4, ay}, TPoint{ax, ay + 4}});
    }
  }
}

void TMenuWindow::MouseMove(TShiftState, int x, int y) {
  int e = EntryAt(x, y);
  if (e < 0) return;
  Select(e);
  TMenuItem* item = entries_[e].item;
  if (item->Enabled() && item->HasVisibleItems()) {
    // Moving within the same row is harmless, because OpenSubMenu returns a nested window that is
    // already open.
    OpenChild(e, false);
  } else if (level_ + 1 < menu_.WindowCount()) {
    menu_.Windows(level_ + 1)->Hide();
  }
}

void TMenuWindow::MouseUp(TMouseButton, TShiftState, int x, int y) {
  int e = EntryAt(x, y);
  if (e >= 0) Pick(e);
}

void TMenuWindow::Pick(int entry) {
  // Copied out because the click below must not depend on this window's entries once the menu has
  // closed.
  TMenuItem* item = entries_[entry].item;
  if (!item->Enabled() || item->IsLine()) return;
  if (item->HasVisibleItems()) {
    OpenChild(entry, true);
    return;
  }
  menu_.CloseMenu();
  item->Click();  // the handler may free the menu and this window: nothing after
}

void TMenuWindow::OpenChild(int entry, bool select_first) {
  TRect r = entries_[entry].rect.Offset(Left(), Top());
  // The child overlaps this window by 2 pixels and is raised by its border, so its first row, 3
  // pixels down, lines up with this row.
  TMenuWindow* w = menu_.OpenSubMenu(*entries_[entry].item, {r.right - 2, r.top - kBorder}, Screen());
  if (w != nullptr && select_first && w->Selected() < 0) w->MoveSelection(1);
}

// Wraps around and skips separators; disabled items can still be selected. With four entries and 3
// selected, a step of 1 gives (3 + 1 + 4) % 4 = 0. With no selection, down starts at the first and
// up at the last. Trying at most n entries ends the loop when there are just separators.
void TMenuWindow::MoveSelection(int step) {
  int n = static_cast<int>(entries_.size());
  if (n == 0) return;
  int i = selected_;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (!entries_[i].item->IsLine()) {
      Select(i);
      return;
    }
  }
}

// A key set to 0 counts as used. Keys not listed keep their value, which leaves accelerator
// letters for KeyPress.
void TMenuWindow::KeyDown(uint16_t& key, TShiftState) {
  switch (key) {
    case kVkUp: MoveSelection(-1); break;
    case kVkDown: MoveSelection(1); break;
    case kVkRight:
      if (selected_ >= 0 && entries_[selected_].item->Enabled() && entries_[selected_].item->HasVisibleItems()) {
        OpenChild(selected_, true);
      } else {
        MoveAlongBar(1);
      }
      break;
    case kVkLeft:
      if (level_ > 0) {
        Hide();
      } else {
        MoveAlongBar(-1);
      }
      break;
    case kVkEscape:
      if (level_ > 0) {
        Hide();
      } else {
        menu_.CloseMenu();
      }
      break;
    case kVkReturn:
      if (selected_ >= 0) {
        // Cleared before Pick and followed by a return, because the picked handler may free this
        // window.
        key = 0;
        Pick(selected_);
        return;
      }
      break;
    default: return;
  }
  key = 0;
}

bool TMenuWindow::MoveAlongBar(int step) {
  // In a main menu's drop-down, Left and Right go to the next top item.
  auto* main = dynamic_cast<TMainMenu*>(&menu_);
  if (main == nullptr || menu_.WindowCount() == 0) return false;
  // Taken from the outermost window, since the key may have come from a deeper sub-menu.
  TMenuItem& top = menu_.Windows(0)->ParentItem();
  TMenuItem& root = main->Items();
  int n = root.Count();
  int i = root.IndexOf(&top);
  if (i < 0) return false;
  for (int k = 1; k < n; ++k) {
    // The remainder of a negative number is negative in C++, hence the second + n: with n 4, i 0
    // and step -1 this is (-1 + 4) % 4 = 3.
    TMenuItem* next = root.Items(((i + step * k) % n + n) % n);
    if (next->Visible() && next->Enabled()) {
      TMainMenu* m = main;
      m->OpenTopItem(*next);  // closes this window: nothing after
      if (m->WindowCount() > 0 && m->Windows(0)->Selected() < 0) m->Windows(0)->MoveSelection(1);
      return true;
    }
  }
  return false;
}

// The first enabled entry with this accelerator is picked at once, so a later duplicate is out of
// reach by letter.
void TMenuWindow::KeyPress(char32_t& key) {
  char32_t want = Upper(key);
  for (size_t i = 0; i < entries_.size(); ++i) {
    TMenuItem* item = entries_[i].item;
    if (!item->IsLine() && item->Enabled() && GetHotkey(item->Caption()) == want) {
      key = 0;
      Select(static_cast<int>(i));
      Pick(static_cast<int>(i));
      return;
    }
  }
}

void TMenuWindow::VisibleChanged() {
  TCustomForm::VisibleChanged();
  if (!Visible()) {
    // Hidden windows are reused, so the old selection must not come back with them.
    selected_ = -1;
    menu_.WindowHidden(this);
  }
}

// ============================================================================
// TMenuBar
// ============================================================================

TMenuBar::TMenuBar(TMainMenu& menu) : menu_(&menu) {
  SetBounds(0, 0, 200, 20);
  SetColor(kColorMenu);
  SetName("menubar");
}

TMenuBar::~TMenuBar() {
  // The pointer is already null when the menu died first.
  if (menu_ != nullptr) menu_->BarGone();
}

// Computed afresh on each call, so it follows changes to captions and visibility. Each item gets
// 16 pixels beyond its text: widths 30 and 40 give 0 to 46 and 46 to 102.
std::vector<std::pair<TMenuItem*, TRect>> TMenuBar::ItemRects() const {
  std::vector<std::pair<TMenuItem*, TRect>> out;
  if (menu_ == nullptr) return out;
  Canvas& mc = MeasureCanvas(GetFont());
  int x = 0;
  TMenuItem& root = menu_->Items();
  for (int i = 0; i < root.Count(); ++i) {
    TMenuItem* item = root.Items(i);
    if (!item->Visible()) continue;
    int w = mc.TextWidth(StripHotkey(item->Caption())) + 16;
    out.push_back({item, {x, 0, x + w, Height()}});
    x += w;
  }
  return out;
}

void TMenuBar::SetHotItem(TMenuItem* item) {
  if (item == hot_) return;
  hot_ = item;
  Invalidate();
}

void TMenuBar::Paint(Canvas& canvas) {
  canvas.SetBrushColor(kColorMenu);
  canvas.FillRect(ClientRect());
  Font f = GetFont();
  for (auto& [item, r] : ItemRects()) {
    bool hot = item == hot_;
    if (hot) {
      canvas.SetBrushColor(kColorHighlight);
      canvas.FillRect(r);
    }
    f.color = !item->Enabled() ? kColorGrayText : hot ? kColorHighlightText : kColorMenuText;
    canvas.SetFont(f);
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.DrawText(item->Caption(), r, kDtSingleLine | kDtVCenter | kDtCenter);
  }
}

void TMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft || menu_ == nullptr) return;
  for (auto& [item, r] : ItemRects()) {
    if (r.Contains({x, y})) {
      menu_->OpenTopItem(*item);
      // Returns at once, because a top item without sub-items runs its handler, which may free the
      // menu.
      return;
    }
  }
}

// ============================================================================
// Routing helpers
// ============================================================================

bool DispatchShortCut(TCustomForm& form, TControl* focused, uint16_t key, TShiftState shift) {
  // A modifier pressed by itself is no shortcut.
  if (key == kVkShift || key == kVkControl || key == kVkMenu || key == 0) return false;
  for (TControl* c = focused; c != nullptr; c = c->Parent()) {
    if (c->PopupMenu() != nullptr && c->PopupMenu()->IsShortCut(key, shift)) return true;
  }
  if (form.DoShortCut(key, shift)) return true;
  TMainMenu* menu = form.Menu();
  if (menu == nullptr) return false;
  if (menu->IsShortCut(key, shift)) return true;
  // Requires Alt alone, so Ctrl+Alt combinations do not open a drop-down. Comparing the key with
  // the accelerator works because letter and digit key codes are the upper-case characters: Alt
  // with key 'F' opens "&File".
  if (shift == kSsAlt) {
    TMenuItem& root = menu->Items();
    for (int i = 0; i < root.Count(); ++i) {
      TMenuItem* item = root.Items(i);
      if (item->Visible() && item->Enabled() && GetHotkey(item->Caption()) == key) {
        menu->OpenTopItem(*item);
        return true;
      }
    }
  }
  return false;
}

// Works outwards one control at a time: its handler, then its own menu, and only then the parent.
// A child's menu therefore comes before a parent's handler.
bool ShowContextMenu(TControl& c, TPoint screen_pos, bool from_keyboard) {
  for (TControl* t = &c; t != nullptr; t = t->Parent()) {
    // A keyboard request has no mouse position, which handlers can tell by -1, -1.
    TPoint local = from_keyboard ? TPoint{-1, -1} : t->ScreenToClient(screen_pos);
    if (t->DoContextPopup(local)) return true;
    TPopupMenu* menu = t->PopupMenu();
    if (menu != nullptr && menu->AutoPopup()) {
      // Set before Popup so that the OnPopup handler can already ask which control it was for.
      menu->SetPopupComponent(t);
      menu->Popup(screen_pos.x, screen_pos.y, ScreenOf(*t));
      return true;
    }
  }
  return false;
}

// Sends mouse events through the screen instead of calling the items, so the normal hover and
// click code runs. A popup menu must already be showing; a main menu is opened from its bar.
bool ClickMenuPath(TMenu& menu, std::string_view path, TScreen* screen) {
  std::vector<std::string_view> parts = SplitPath(path);
  size_t k = 0;
  auto usable = [](TMenuItem* i) { return i != nullptr && i->Visible() && i->Enabled() && !i->IsLine(); };
  if (auto* main = dynamic_cast<TMainMenu*>(&menu)) {
    if (main->Bar() == nullptr) return false;
    if (screen == nullptr) screen = main->Form() != nullptr ? main->Form()->Screen() : TScreen::Current();
    TMenuItem* top = menu.Items().Find(parts[0]);
    if (!usable(top)) return false;
    for (auto& [i, r] : main->Bar()->ItemRects()) {
      if (i != top) continue;
      TPoint p = main->Bar()->ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
      // Clicks only if this drop-down is not already showing, since another press would disturb
      // the open windows.
      if (menu.WindowCount() == 0 || &menu.Windows(0)->ParentItem() != top) screen->Click(p.x, p.y);
    }
    if (parts.size() == 1) return true;
    k = 1;
  }
  if (screen == nullptr) screen = TScreen::Current();
  if (screen == nullptr) return false;
  for (; k < parts.size(); ++k) {
    if (menu.WindowCount() == 0) return false;
    TMenuWindow* w = menu.Windows(menu.WindowCount() - 1);
    // The level that lists this part: the deepest window whose parent item
    // holds it.
    TMenuItem* item = nullptr;
    // Searches from the deepest window outwards, so a caption present on several open levels
    // resolves to the innermost.
    for (int i = menu.WindowCount() - 1; i >= 0 && item == nullptr; --i) {
      item = menu.Windows(i)->ParentItem().Find(parts[k]);
      if (item != nullptr) w = menu.Windows(i);
    }
    if (!usable(item)) return false;
    TRect r = w->ItemScreenRect(item);
    if (r.IsEmpty()) return false;
    TPoint p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Hovering an enabled item with sub-items opens them, which gives the next round its window.
    screen->MouseMove(p.x, p.y);
    if (k + 1 == parts.size() || !item->HasVisibleItems()) {
      screen->Click(p.x, p.y);
      // Uses locals only, because the click may have run a handler that freed the menu.
      return k + 1 == parts.size();
    }
  }
  return true;
}

}  // namespace qa
