/*
 * Implements a scrolling list box and a combo box that opens such a list in a popup form. The list
 * box keeps items_ and selected_ in step, one flag per item, and derives its geometry from
 * ListRect, ItemHeight and top_index_. Mouse and keyboard choices go through SelectByUser, while
 * SetItemIndex sets the current item directly. The combo box owns its items and copies their texts
 * into the popup's list at each opening; drop_list_ points to that list while it is open and is
 * null otherwise. Choices made by the user end in Pick, which reports them, whereas the combo's
 * SetItemIndex changes the text silently.
 */
#include "platform/gfx/ListControls.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {
constexpr int kListEdge = 2;
}  // namespace

int TStringItems::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].text == text) return static_cast<int>(i);
  }
  return -1;
}

// ============================================================================
// TListBox
// ============================================================================

TListBox::TListBox() {
  SetBounds(0, 0, 121, 97);
  SetColor(kColorWindow);
  SetTabStop(true);
}

int TListBox::DefaultItemHeight() const { return std::max(LineHeight(GetFont()) + 2, 13); }

// The object pointer is stored as given and nothing here frees it, so its owner must outlive its
// use through the list.
int TListBox::AddItem(std::string text, void* object) {
  items_.items_.push_back({std::move(text), object});
  selected_.push_back(false);
  Invalidate();
  return items_.Count() - 1;
}

void TListBox::InsertItem(int index, std::string text, void* object) {
  index = std::clamp(index, 0, items_.Count());
  items_.items_.insert(items_.items_.begin() + index, {std::move(text), object});
  selected_.insert(selected_.begin() + index, false);
  // Keeps the same item current: with item 3 current, an insert at 3 or before moves it to 4. With
  // no current item the index stays -1.
  if (item_index_ >= index) ++item_index_;
  Invalidate();
}

void TListBox::DeleteItem(int index) {
  if (index < 0 || index >= items_.Count()) return;
  items_.items_.erase(items_.items_.begin() + index);
  selected_.erase(selected_.begin() + index);
  if (item_index_ == index) {
    item_index_ = -1;
  } else if (item_index_ > index) {
    --item_index_;
  }
  // Setting the same top again clamps it to the shorter list: with 10 items, 7 visible and top 3,
  // a delete leaves 9 items and the top drops to 2.
  SetTopIndex(top_index_);
  Invalidate();
}

void TListBox::SetItems(const std::vector<std::string>& items) {
  Clear();
  for (const std::string& s : items) AddItem(s);
}

void TListBox::Clear() {
  items_.items_.clear();
  selected_.clear();
  item_index_ = -1;
  anchor_ = -1;
  top_index_ = 0;
  Invalidate();
}

void TListBox::ReplaceItems(int count, const std::function<void(int, std::string&, void*&)>& fill) {
  count = std::max(count, 0);
  items_.items_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Rows that existed before keep their old text here, while the object is reset to null. The
    // callback must therefore assign the text of each row, even when it should be empty.
    TStringItems::Item& item = items_.items_[static_cast<size_t>(i)];
    item.object = nullptr;
    fill(i, item.text, item.object);
  }
  selected_.assign(static_cast<size_t>(count), false);
  item_index_ = -1;
  anchor_ = -1;
  top_index_ = 0;
  Invalidate();
}

// An index out of range means no item. In single selection the flags follow the index; with
// multiple selection only the current item and the anchor move and the flags stay as they are. The
// Click that follows a keyboard move is not raised here.
void TListBox::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  if (!multi_select_) std::fill(selected_.begin(), selected_.end(), false);
  item_index_ = i;
  anchor_ = i;
  if (i >= 0) {
    if (!multi_select_) selected_[i] = true;
    MakeVisible(i);
  }
  Invalidate();
}

void TListBox::SetMultiSelect(bool on) {
  multi_select_ = on;
  std::fill(selected_.begin(), selected_.end(), false);
  if (!on && item_index_ >= 0) selected_[item_index_] = true;
  Invalidate();
}

bool TListBox::Selected(int i) const { return i >= 0 && i < items_.Count() && selected_[i]; }

void TListBox::SetSelected(int i, bool on) {
  if (i < 0 || i >= items_.Count()) return;
  if (!multi_select_) {
    // Switching off the current item clears the choice. Switching off another one changes no
    // selection, because the present index is simply set again.
    SetItemIndex(on ? i : (i == item_index_ ? -1 : item_index_));
    return;
  }
  selected_[i] = on;
  Invalidate();
}

int TListBox::SelCount() const { return static_cast<int>(std::count(selected_.begin(), selected_.end(), true)); }

void TListBox::SetItemHeight(int px) {
  item_height_ = std::max(px, 0);
  Invalidate();
}

bool TListBox::NeedsScrollBar() const {
  // Works from the control's height, not from ListRect, which itself asks this method. At height
  // 97 the inside is 93 pixels: seven rows of 13 take 91 and fit, eight take 104 and need the bar.
  return items_.Count() * ItemHeight() > Height() - 2 * kListEdge;
}

TRect TListBox::ListRect() const {
  TRect r = ClientRect().Inflate(-kListEdge, -kListEdge);
  if (NeedsScrollBar()) r.right -= kScrollBarSize;
  return r;
}

int TListBox::VisibleItems() const { return std::max(ListRect().Height() / ItemHeight(), 1); }

void TListBox::SetTopIndex(int i) {
  int max_top = std::max(items_.Count() - VisibleItems(), 0);
  i = std::clamp(i, 0, max_top);
  if (i == top_index_) return;
  top_index_ = i;
  Invalidate();
}

// Scrolls no further than needed: an item above the view becomes the top row, one below becomes
// the last whole row. With 7 rows visible from 0, item 9 gives top 3.
void TListBox::MakeVisible(int i) {
  if (i < top_index_) SetTopIndex(i);
  if (i >= top_index_ + VisibleItems()) SetTopIndex(i - VisibleItems() + 1);
}

TRect TListBox::ItemRect(int i) const {
  TRect l = ListRect();
  int top = l.top + (i - top_index_) * ItemHeight();
  return {l.left, top, l.right, top + ItemHeight()};
}

int TListBox::ItemAtPos(TPoint p, bool existing) const {
  TRect l = ListRect();
  if (p.x < l.left || p.x >= l.right || p.y < l.top) return -1;
  int i = top_index_ + (p.y - l.top) / ItemHeight();
  // With existing false, the blank space under the last item gives the item count, which a caller
  // can tell apart from -1 for a point outside the list.
  if (i >= items_.Count()) return existing ? -1 : items_.Count();
  return i;
}

void TListBox::SelectByUser(int i, TShiftState shift) {
  if (i < 0 || i >= items_.Count()) return;
  if (!multi_select_) {
    SetItemIndex(i);
    return;
  }
  // Shift selects from the anchor to the item and leaves the anchor in place, so the next Shift
  // click starts from the same end: with anchor 2, clicking 5 selects 2..5 and then clicking 3
  // selects 2..3. Ctrl held as well keeps what was selected before.
  if (shift & kSsShift) {
    int a = anchor_ < 0 ? i : anchor_;
    if (!(shift & kSsCtrl)) std::fill(selected_.begin(), selected_.end(), false);
    for (int k = std::min(a, i); k <= std::max(a, i); ++k) selected_[k] = true;
    item_index_ = i;
  } else if (shift & kSsCtrl) {
    selected_[i] = !selected_[i];
    item_index_ = anchor_ = i;
  } else {
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[i] = true;
    item_index_ = anchor_ = i;
  }
  MakeVisible(i);
  Invalidate();
}

void TListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft && !(shift & kSsDouble)) {
    TRect l = ListRect();
    if (NeedsScrollBar() && x >= l.right && x < l.right + kScrollBarSize) {
      SetTopIndex(VScrollBarHit({l.right, l.top, l.right + kScrollBarSize, l.bottom}, y - l.top, top_index_,
                                VisibleItems(), items_.Count()));
    } else {
      SelectByUser(ItemAtPos({x, y}), shift);
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TListBox::KeyDown(uint16_t& key, TShiftState shift) {
  // The base class goes first because it may set key to 0, which ends the handling here.
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || items_.Count() == 0) return;
  int cur = item_index_;
  // One row less than a full view, so a page move keeps one row in sight: 7 visible rows move by
  // 6.
  int page = std::max(VisibleItems() - 1, 1);
  int to;
  switch (key) {
    case kVkUp: to = cur - 1; break;
    case kVkDown: to = cur + 1; break;
    case kVkHome: to = 0; break;
    case kVkEnd: to = items_.Count() - 1; break;
    case kVkPrior: to = cur - page; break;
    case kVkNext: to = cur + page; break;
    default: return;
  }
  key = 0;
  to = std::clamp(to, 0, items_.Count() - 1);
  if (to == cur) return;
  // Only Shift is passed on. With Ctrl let through, an arrow key would toggle the row it reaches
  // in a multiple selection instead of selecting it.
  SelectByUser(to, shift & kSsShift);
  Click();  // keyboard selection raises OnClick, as a click does
}

bool TListBox::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // One wheel notch is 120 and moves three rows, upwards when positive. The division is in whole
  // numbers, so a delta of 60 moves nothing.
  SetTopIndex(top_index_ - delta / 120 * 3);
  return true;
}

void TListBox::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TListBox::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TListBox::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.SetBrushColor(Color());
  canvas.FillRect(r);
  TRect l = ListRect();
  if (NeedsScrollBar()) {
    DrawVScrollBar(canvas, {l.right, l.top, l.right + kScrollBarSize, l.bottom}, top_index_, VisibleItems(),
                   items_.Count());
  }
  canvas.Save();
  canvas.IntersectClipRect(l);
  bool focused = Focused();
  // One row more than fits whole, so a row cut by the bottom edge is painted too; the clip trims
  // it.
  int last = std::min(items_.Count(), top_index_ + VisibleItems() + 1);
  for (int i = top_index_; i < last; ++i) {
    TRect ir = ItemRect(i);
    bool sel = selected_[i];
    canvas.SetBrushColor(sel ? kColorHighlight : Color());
    canvas.FillRect(ir);
    canvas.SetFontColor(sel ? kColorHighlightText : (EffectiveEnabled() ? GetFont().color : kColorGrayText));
    if (on_draw_item_) {
      on_draw_item_(*this, i, ir, sel, canvas);
    } else {
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.DrawText(items_[i], TRect{ir.left + 2, ir.top, ir.right, ir.bottom},
                      kDtSingleLine | kDtVCenter | kDtNoPrefix);
    }
    if (focused && i == item_index_) {
      canvas.SetPen(Pen{kColorBlack, 1, PenStyle::kDot, PenMode::kCopy});
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.Rectangle(ir);
    }
  }
  canvas.Restore();
}

// ============================================================================
// TComboBox
// ============================================================================

// The open list of a combo box: a popup form holding a list box. Keys go
// to the box (the screen gives an open popup every key); hidden by the
// screen (a press outside), the box closes up.
class TDropDownForm final : public TCustomForm {
 public:
  TDropDownForm(TScreen* screen, TComboBox& combo) : TCustomForm(screen), combo_(combo) {
    SetName("dropdown");
    list_ = &Add<TListBox>();
    list_->SetTabStop(false);
  }
  TListBox& List() { return *list_; }

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override { combo_.KeyDown(key, shift); }
  void KeyPress(char32_t& key) override { combo_.KeyPress(key); }
  void VisibleChanged() override {
    TCustomForm::VisibleChanged();
    // SetDroppedDown(false) clears drop_list_ before it hides the form, so a close started by the
    // box does not come back through here. Only a hide from elsewhere finds the pointer still set.
    if (!Visible() && combo_.drop_list_ != nullptr) combo_.SetDroppedDown(false);
  }

 private:
  TComboBox& combo_;
  TListBox* list_;
};

TComboBox::TComboBox() { SetBounds(0, 0, 145, 21); }

TComboBox::~TComboBox() {
  // Cleared first so that a visibility change raised while the form is destroyed cannot call back
  // into the box that is being destroyed.
  drop_list_ = nullptr;
  drop_form_.reset();
}

int TComboBox::AddItem(std::string text, void* object) {
  items_.items_.push_back({std::move(text), object});
  return items_.Count() - 1;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  Clear();
  for (const std::string& s : items) AddItem(s);
}

void TComboBox::Clear() {
  items_.items_.clear();
  item_index_ = -1;
  setting_ = true;
  SetTextSilently("");
  setting_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle s) {
  style_ = s;
  SetCursor(s == TComboBoxStyle::kDropDownList ? kCrDefault : kCrIBeam);
  Invalidate();
}

void TComboBox::SetItemIndex(int i) {
  if (i < -1 || i >= items_.Count()) i = -1;
  item_index_ = i;
  setting_ = true;
  if (i >= 0) {
    SetTextSilently(items_[i]);
  } else if (style_ == TComboBoxStyle::kDropDownList) {
    // Only a list-only box loses its text when no item is chosen; an editable one keeps what was
    // typed.
    SetTextSilently("");
  }
  setting_ = false;
  if (i >= 0 && style_ == TComboBoxStyle::kDropDown) SelectAll();
  if (drop_list_ != nullptr) drop_list_->SetItemIndex(i);
}

void TComboBox::Pick(int i) {
  if (i < 0 || i >= items_.Count()) return;
  item_index_ = i;
  // The flag stops TextChanged from looking the index up again from the text. With two items of
  // equal text, picking the second would otherwise fall back to the first, as IndexOf returns the
  // first match.
  setting_ = true;
  SetText(items_[i]);  // OnChange
  setting_ = false;
  if (style_ == TComboBoxStyle::kDropDown) SelectAll();
  if (drop_list_ != nullptr) drop_list_->SetItemIndex(i);
  if (on_select_) on_select_(*this);
}

void TComboBox::TextChanged() {
  // An editable box's typed text chooses the item it matches, or none.
  if (!setting_) item_index_ = items_.IndexOf(Text());
  TCustomEdit::TextChanged();
}

void TComboBox::SetDroppedDown(bool on) {
  if (on == DroppedDown()) return;
  if (!on) {
    drop_list_ = nullptr;
    // Hidden, not freed: this may run inside the list's own click handler.
    if (drop_form_ != nullptr && drop_form_->Visible()) drop_form_->SetVisible(false);
    Invalidate();
    if (on_close_up_) on_close_up_(*this);
    return;
  }
  TCustomForm* form = ParentForm();
  // Without a form on a screen, or while the box is not showing, the request is dropped and no
  // handler runs.
  if (form == nullptr || form->Screen() == nullptr || !Showing()) return;
  // Runs before the items are copied below, so a handler can still fill or change them for this
  // opening.
  if (on_drop_down_) on_drop_down_(*this);
  if (drop_form_ == nullptr || drop_form_->Screen() != form->Screen()) {
    drop_form_ = std::make_unique<TDropDownForm>(form->Screen(), *this);
    drop_form_->List().SetOnClick([this](TControl&) {
      if (drop_list_ == nullptr) return;
      // The order matters: the index is read while drop_list_ is still set, then the list closes,
      // and Pick comes last so that its handlers see a closed box.
      int i = drop_list_->ItemIndex();
      SetDroppedDown(false);
      Pick(i);
    });
  }
  TListBox& list = drop_form_->List();
  if (on_draw_item_) {
    list.SetOnDrawItem([this](TListBox&, int i, TRect r, bool selected, Canvas& canvas) {
      on_draw_item_(*this, i, r, selected, canvas);
    });
  } else {
    list.SetOnDrawItem(nullptr);
  }
  list.SetItems([&] {
    std::vector<std::string> v;
    for (const auto& it : items_.All()) v.push_back(it.text);
    return v;
  }());
  const int rows = std::clamp(items_.Count(), 1, drop_down_count_);
  // The 4 pixels are the list's edges, 2 above and 2 below, so three rows of 13 need 43 and show
  // without a scroll bar. An empty box still opens one row high.
  const int height = rows * list.ItemHeight() + 4;
  const TPoint at = ClientToScreen({0, Height()});
  drop_form_->SetBounds(at.x, at.y, Width(), height);
  list.SetBounds(0, 0, Width(), height);
  // Must follow SetItems, which resets the index, and SetBounds, because scrolling the item into
  // view depends on the final height.
  list.SetItemIndex(item_index_);
  drop_list_ = &list;
  form->Screen()->ShowPopup(drop_form_.get(), "dropdown " + Name());
  Invalidate();
}

bool TComboBox::WantsKey(uint16_t key, TShiftState shift) const {
  if (DroppedDown() && (key == kVkReturn || key == kVkEscape)) return true;
  return TCustomEdit::WantsKey(key, shift);
}

TRect TComboBox::ButtonRect() const { return {Width() - 2 - 17, 2, Width() - 2, Height() - 2}; }

TRect TComboBox::TextArea() const {
  TRect r = TCustomEdit::TextArea();
  r.right = ButtonRect().left - 1;
  return r;
}

void TComboBox::Paint(Canvas& canvas) {
  if (on_draw_item_ && style_ == TComboBoxStyle::kDropDownList) {
    // The chosen item drawn by its owner, in place of the edit's text.
    TRect r = ClientRect();
    DrawSunkenEdge(canvas, r);
    canvas.SetBrushColor(EffectiveEnabled() ? Color() : kColorBtnFace);
    canvas.FillRect(r);
    if (item_index_ >= 0 && item_index_ < items_.Count()) {
      const TRect area = TextArea();
      // While the list is open the highlight is shown there, so the box itself is drawn
      // unselected.
      const bool selected = Focused() && !DroppedDown();
      canvas.Save();
      canvas.IntersectClipRect(area);
      if (selected) {
        canvas.SetBrushColor(kColorHighlight);
        canvas.FillRect(area);
      }
      canvas.SetFontColor(selected ? kColorHighlightText : (EffectiveEnabled() ? GetFont().color : kColorGrayText));
      on_draw_item_(*this, item_index_, area, selected, canvas);
      canvas.Restore();
    }
  } else {
    TCustomEdit::Paint(canvas);
  }
  TRect b = ButtonRect();
  DrawButtonFace(canvas, b, DroppedDown());
  DrawArrow(canvas, b, ArrowDir::kDown, EffectiveEnabled() ? kColorBtnText : kColorGrayText);
}

void TComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  bool alt = shift & kSsAlt;
  if (key == kVkF1 + 3 || (alt && (key == kVkDown || key == kVkUp))) {
    SetDroppedDown(!DroppedDown());
    key = 0;
    return;
  }
  if (DroppedDown() && (key == kVkReturn || key == kVkEscape)) {
    // Read before closing, which sets drop_list_ to null. Escape then keeps the old choice, and
    // Return on the item already chosen closes without raising any selection event.
    int i = drop_list_->ItemIndex();
    SetDroppedDown(false);
    if (key == kVkReturn && i != item_index_) Pick(i);
    key = 0;
    return;
  }
  if (key == kVkUp || key == kVkDown || key == kVkPrior || key == kVkNext || key == kVkHome || key == kVkEnd) {
    if (style_ == TComboBoxStyle::kDropDown && (key == kVkHome || key == kVkEnd)) {
      TCustomEdit::KeyDown(key, shift);
      return;
    }
    // Skips the edit's own KeyDown, so these keys change the item and are not also handled as
    // editing keys.
    TControl::KeyDown(key, shift);  // the OnKeyDown handler
    if (key == 0 || items_.Count() == 0) return;
    int page = drop_down_count_ - 1;
    int i = item_index_;
    switch (key) {
      case kVkUp: i = i < 0 ? 0 : i - 1; break;
      case kVkDown: i = i + 1; break;
      case kVkPrior: i -= page; break;
      case kVkNext: i += page; break;
      case kVkHome: i = 0; break;
      default: i = items_.Count() - 1; break;
    }
    i = std::clamp(i, 0, items_.Count() - 1);
    key = 0;
    // In an open list the keys only move the highlight and Return makes the choice; in a closed
    // box each move is a choice at once.
    if (DroppedDown()) {
      drop_list_->SetItemIndex(i);
    } else if (i != item_index_) {
      Pick(i);
    }
    return;
  }
  if (style_ == TComboBoxStyle::kDropDownList) {
    TControl::KeyDown(key, shift);
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TComboBox::KeyPress(char32_t& key) {
  if (style_ == TComboBoxStyle::kDropDown) {
    TCustomEdit::KeyPress(key);
    return;
  }
  TControl::KeyPress(key);
  if (key == 0) return;
  // A list-only box: a character picks the next item starting with it.
  char32_t c = key;
  key = 0;
  if (c < 32) return;
  auto lower = [](char32_t x) { return x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x; };
  int n = items_.Count();
  for (int k = 1; k <= n; ++k) {
    // Starts after the current item and wraps, trying the current one last: from 2 of 5 the order
    // is 3, 4, 0, 1, 2. Adding n keeps the sum from going negative, and from -1 the search starts
    // at 0. An empty box never enters the loop.
    int i = (item_index_ + k + n) % n;
    const std::string& t = items_[i];
    // Only items starting with an ASCII character can match, because a first byte of 0x80 or above
    // is just part of a UTF-8 character.
    if (!t.empty() && static_cast<unsigned char>(t[0]) < 0x80 && lower(static_cast<char32_t>(t[0])) == lower(c)) {
      Pick(i);
      return;
    }
  }
}

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  bool on_button = ButtonRect().Contains({x, y}) || style_ == TComboBoxStyle::kDropDownList;
  if (button == TMouseButton::kLeft && on_button && !(shift & kSsDouble)) {
    SetDroppedDown(!DroppedDown());
    TControl::MouseDown(button, shift, x, y);
    return;
  }
  TCustomEdit::MouseDown(button, shift, x, y);
}

void TComboBox::DoExit() {
  SetDroppedDown(false);
  TCustomEdit::DoExit();
}

void TComboBox::VisibleChanged() {
  // The popup is a form of its own and would stay on screen after the box is hidden.
  if (!Visible()) SetDroppedDown(false);
  TCustomEdit::VisibleChanged();
}

}  // namespace qa
