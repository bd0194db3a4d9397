/*
 * Implements the push, bitmap and speed buttons, check boxes, radio buttons and group boxes: input
 * changes a state field, Invalidate asks for a repaint, and Paint draws from the fields. For check
 * boxes and radio buttons the inherited Click serves as the change event: their own Click only
 * changes the state, and the state setter then calls the inherited one. Radio and grouped speed
 * buttons find their peers among the children of the same parent. TRadioGroup builds its radio
 * buttons from its items and uses updating_ to tell its own changes from the user's.
 */
#include "platform/gfx/Buttons.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qa {

namespace {

// Puts the default pen back afterwards but leaves the brush clear, so a caller that fills next has
// to set its brush again.
void DrawFocusRect(Canvas& canvas, const TRect& r) {
  canvas.SetPen(Pen{kColorBlack, 1, PenStyle::kDot, PenMode::kCopy});
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.Rectangle(r);
  canvas.SetPen(Pen{});
}

// Caption of a check control right of its 13-pixel mark.
void PaintCheckCaption(Canvas& canvas, const TControl& c, bool focused) {
  TRect tr{17, 0, c.Width(), c.Height()};
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.SetFontColor(c.EffectiveEnabled() ? c.GetFont().color : kColorGrayText);
  canvas.DrawText(c.Caption(), tr, kDtSingleLine | kDtVCenter);
  if (focused && !c.Caption().empty()) {
    TSize ext = canvas.TextExtent(c.Caption());
    // The frame is one pixel larger than the text above and below: in a control 17 high with text
    // 13 high, top is 2 and the frame runs from 1 to 16.
    int top = (c.Height() - ext.cy) / 2;
    DrawFocusRect(canvas, {16, top - 1, 17 + ext.cx + 1, top + ext.cy + 1});
  }
}

}  // namespace

// ============================================================================
// TButton
// ============================================================================

TButton::TButton() {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::SetDefault(bool on) {
  default_ = on;
  Invalidate();
}

// Returns true when the key was used. Enter belongs to the focused button, and to the default
// button only while no TButton has the focus, so a focused Cancel is not overruled by a default
// OK. Escape belongs to the button with cancel_ set. Ctrl or Alt rules out both.
bool TButton::DialogKey(uint16_t key, TShiftState shift) {
  if ((shift & (kSsCtrl | kSsAlt)) || !CanFocus()) return false;
  if (key == kVkReturn) {
    TCustomForm* f = ParentForm();
    TWinControl* focus = f != nullptr ? f->ActiveControl() : nullptr;
    bool active = focus == this || (default_ && dynamic_cast<TButton*>(focus) == nullptr);
    if (!active) return false;
  } else if (key != kVkEscape || !cancel_) {
    return false;
  }
  Click();
  return true;
}

void TButton::Click() {
  // Set before the inherited Click, so code that runs there already finds the form's result and
  // can still replace it.
  if (modal_result_ != kMrNone) {
    if (TCustomForm* f = ParentForm()) f->SetModalResult(modal_result_);
  }
  TCustomControl::Click();
}

void TButton::KeyPress(char32_t& key) {
  // The inherited handler comes first and may change key through the reference; the test below
  // uses what it left. Setting key to 0 marks the space as used.
  TCustomControl::KeyPress(key);
  if (key == U' ') {
    key = 0;
    Click();
  }
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft) {
    pressed_ = true;
    Invalidate();
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// Focus decides both the dotted frame and the default border, so gaining or losing it needs a
// repaint.
void TButton::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

void TButton::DoExit() {
  Invalidate();
  TCustomControl::DoExit();
}

void TButton::Paint(Canvas& canvas) {
  TCustomForm* f = ParentForm();
  TWinControl* focus = f != nullptr ? f->ActiveControl() : nullptr;
  bool focused = Focused();
  // The same rule as for Enter in DialogKey, so the heavier border marks the button that Enter
  // would press.
  bool shows_default = focused || (default_ && dynamic_cast<TButton*>(focus) == nullptr);
  DrawButtonFace(canvas, ClientRect(), pressed_, false, false, shows_default);
  TRect r = ClientRect().Inflate(-4, -4);
  // The content moves with the pressed face; the focus frame below stays where it is.
  if (pressed_) r = r.Offset(1, 1);
  PaintContent(canvas, r);
  if (focused) DrawFocusRect(canvas, ClientRect().Inflate(-4, -4));
}

namespace {

// A caption spread out with ideographic spaces ("确　　　定") that is wider
// than the room loses spaces, from its longest run first, until it fits, so
// no glyph is cut at the button's edge.
std::string FittedCaption(Canvas& canvas, const std::string& caption, int room) {
  static constexpr std::string_view kWideSpace = "\u3000";
  if (caption.find(kWideSpace) == std::string::npos) return caption;
  std::string text = caption;
  auto width = [&] {
    // A fresh rectangle for each measurement, since kDtCalcRect writes the measured size into it.
    TRect r{0, 0, room, 100};
    (void)canvas.DrawText(text, r, kDtCalcRect | kDtSingleLine);
    return r.Width();
  };
  // Each round removes one wide space, so the loop ends either when the text fits or when no such
  // space is left. Runs of three and two become two and two, then one and two, then one and one.
  while (width() > room) {
    size_t best = std::string::npos, best_len = 0;
    for (size_t at = text.find(kWideSpace); at != std::string::npos;) {
      size_t end = at;
      while (text.compare(end, kWideSpace.size(), kWideSpace) == 0) end += kWideSpace.size();
      // A strict comparison, so of several equally long runs the leftmost one shrinks first.
      if (end - at > best_len) {
        best = at;
        best_len = end - at;
      }
      at = text.find(kWideSpace, end);
    }
    // Without wide spaces nothing more can be removed, and the text is returned even though it is
    // still too wide.
    if (best == std::string::npos) break;
    text.erase(best, kWideSpace.size());
  }
  return text;
}

}  // namespace

void TButton::PaintContent(Canvas& canvas, TRect r) {
  canvas.SetBrushStyle(BrushStyle::kClear);
  const std::string caption = FittedCaption(canvas, Caption(), r.Width());
  if (EffectiveEnabled()) {
    canvas.DrawText(caption, r, kDtCenter | kDtVCenter | kDtSingleLine);
    return;
  }
  // A disabled caption is drawn twice for an engraved look: first the highlight one pixel down and
  // right, then the grey text over it. The reverse order would cover the grey.
  canvas.SetFontColor(kColorBtnHighlight);
  canvas.DrawText(caption, r.Offset(1, 1), kDtCenter | kDtVCenter | kDtSingleLine);
  canvas.SetFontColor(kColorGrayText);
  canvas.DrawText(caption, r, kDtCenter | kDtVCenter | kDtSingleLine);
}

// ============================================================================
// TBitBtn
// ============================================================================

void TBitBtn::SetKind(TBitBtnKind k) {
  kind_ = k;
  // Indexed by the numeric value of the kind, so the entries must stay in the order of
  // TBitBtnKind, and a new kind needs an entry here.
  static constexpr TModalResult kResults[] = {kMrNone, kMrOk,    kMrCancel, kMrYes,    kMrNo,  kMrNone,
                                              kMrNone, kMrAbort, kMrRetry,  kMrIgnore, kMrAll};
  SetModalResult(kResults[static_cast<int>(k)]);
  if (k == TBitBtnKind::kOK) SetDefault(true);
  if (k == TBitBtnKind::kCancel) SetCancel(true);
  Invalidate();
}

void TBitBtn::PaintContent(Canvas& canvas, TRect r) {
  if (glyph_.Empty()) {
    TButton::PaintContent(canvas, r);
    return;
  }
  // tw includes the gap of 4 between glyph and text. With 67 pixels of room from r.left 4, a glyph
  // 16 wide and text 30 wide, tw is 34, x is 4 + 17 / 2 = 12, and the caption's rectangle runs
  // from 32 to 66.
  int tw = Caption().empty() ? 0 : canvas.TextWidth(Caption()) + 4;
  int x = r.left + (r.Width() - glyph_.Width() - tw) / 2;
  canvas.Draw(x, r.top + (r.Height() - glyph_.Height()) / 2, glyph_, EffectiveEnabled() ? 255 : 96);
  TButton::PaintContent(canvas, {x + glyph_.Width() + 4, r.top, x + glyph_.Width() + 4 + tw, r.bottom});
}

// ============================================================================
// TSpeedButton
// ============================================================================

TSpeedButton::TSpeedButton() { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetDown(bool on) {
  if (down_ == on) return;
  // In a group that does not allow all buttons up, a button that is down can only be released by
  // pressing another one.
  if (!on && group_index_ != 0 && !allow_all_up_) return;
  down_ = on;
  Invalidate();
  if (!on || group_index_ == 0 || Parent() == nullptr) return;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
    if (other != nullptr && other != this && other->group_index_ == group_index_ && other->down_) {
      // Written directly, because SetDown(false) would refuse in a group that does not allow all
      // buttons up.
      other->down_ = false;
      other->Invalidate();
    }
  }
}

void TSpeedButton::SetFlat(bool on) {
  flat_ = on;
  Invalidate();
}

void TSpeedButton::Click() {
  // Toggled before the inherited Click, so code that runs there sees the new state. Clicking the
  // button that is already down leaves it down unless allow_all_up_ is set, but the click still
  // goes through.
  if (group_index_ != 0) SetDown(!down_);
  TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft && EffectiveEnabled()) {
    pressed_ = true;
    Invalidate();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pressed_) {
    pressed_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::MouseEnter() {
  hot_ = true;
  Invalidate();
  TGraphicControl::MouseEnter();
}

void TSpeedButton::MouseLeave() {
  hot_ = false;
  Invalidate();
  TGraphicControl::MouseLeave();
}

void TSpeedButton::Paint(Canvas& canvas) {
  bool sunken = pressed_ || down_;
  canvas.FillRect(ClientRect());
  // A flat button has a face only while it is sunken or under the mouse; otherwise just the
  // background filled above shows.
  if (!flat_ || sunken || hot_) DrawButtonFace(canvas, ClientRect(), sunken, flat_, hot_);
  TRect r = ClientRect().Inflate(-2, -2);
  if (sunken) r = r.Offset(1, 1);
  int gw = glyph_.Empty() ? 0 : glyph_.Width();
  int tw = Caption().empty() ? 0 : canvas.TextWidth(Caption());
  // Centres glyph and text as one block, with the gap of 4 counted only when both are there. In 80
  // pixels of room, a glyph 16 wide and text 40 wide leave 20, so the block starts 10 from the
  // left.
  int x = r.left + (r.Width() - gw - (gw > 0 && tw > 0 ? 4 : 0) - tw) / 2;
  if (gw > 0) {
    canvas.Draw(x, r.top + (r.Height() - glyph_.Height()) / 2, glyph_, EffectiveEnabled() ? 255 : 96);
    x += gw + (tw > 0 ? 4 : 0);
  }
  if (tw > 0) {
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
    canvas.DrawText(Caption(), TRect{x, r.top, x + tw, r.bottom}, kDtSingleLine | kDtVCenter);
  }
}

// ============================================================================
// TCheckBox
// ============================================================================

TCheckBox::TCheckBox() {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetParentColor(true);
}

void TCheckBox::SetState(TCheckBoxState s) {
  if (state_ == s) return;
  state_ = s;
  Invalidate();
  // Calls the inherited Click, not this class's, which would toggle again. The event therefore
  // follows changes made by code as well as by the user, and setting the current state raises
  // none.
  TCustomControl::Click();
}

// With allow_grayed_ the cycle is unchecked, checked, grayed, unchecked; without it, a grayed box
// set by code still goes to unchecked.
void TCheckBox::Toggle() {
  switch (state_) {
    case TCheckBoxState::kUnchecked: SetState(TCheckBoxState::kChecked); break;
    case TCheckBoxState::kChecked:
      SetState(allow_grayed_ ? TCheckBoxState::kGrayed : TCheckBoxState::kUnchecked);
      break;
    case TCheckBoxState::kGrayed: SetState(TCheckBoxState::kUnchecked); break;
  }
}

// Does not call the inherited Click here, since SetState does so once the state has changed;
// calling it twice would double the event.
void TCheckBox::Click() { Toggle(); }

void TCheckBox::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  if (key == U' ') {
    key = 0;
    Toggle();
  }
}

void TCheckBox::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  DrawCheckBox(canvas, 0, (Height() - 13) / 2, state_, EffectiveEnabled());
  PaintCheckCaption(canvas, *this, Focused());
}

// ============================================================================
// TRadioButton
// ============================================================================

TRadioButton::TRadioButton() {
  SetBounds(0, 0, 113, 17);
  SetTabStop(true);
  SetParentColor(true);
}

// Checking a button unchecks its siblings first and then raises one event, so code that runs there
// finds at most this button checked. Unchecking raises no event, which TRadioGroup relies on.
void TRadioButton::SetChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  Invalidate();
  if (!on) return;
  if (TWinControl* p = Parent()) {
    for (int i = 0; i < p->ControlCount(); ++i) {
      auto* r = dynamic_cast<TRadioButton*>(p->Controls(i));
      if (r != nullptr && r != this && r->checked_) {
        // The field is written directly, as the sibling only needs its mark cleared and repainted.
        r->checked_ = false;
        r->Invalidate();
      }
    }
  }
  TCustomControl::Click();
}

void TRadioButton::Click() {
  // A click focuses it even when it is no tab stop (radio groups keep one).
  SetFocus();
  // Raises the event only if the button was not checked yet, so clicking a checked button just
  // focuses it.
  SetChecked(true);
}

void TRadioButton::KeyPress(char32_t& key) {
  TCustomControl::KeyPress(key);
  if (key == U' ') {
    key = 0;
    SetChecked(true);
  }
}

void TRadioButton::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  bool back = key == kVkUp || key == kVkLeft;
  if ((!back && key != kVkDown && key != kVkRight) || Parent() == nullptr) return;
  std::vector<TRadioButton*> group;
  for (int i = 0; i < Parent()->ControlCount(); ++i) {
    auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
    // Buttons that cannot take the focus are left out, so the arrow keys step over them.
    if (r != nullptr && r->CanFocus()) group.push_back(r);
  }
  auto it = std::find(group.begin(), group.end(), this);
  if (it == group.end() || group.size() < 2) return;
  size_t i = static_cast<size_t>(it - group.begin());
  // Adding size - 1 steps back without going below zero in unsigned arithmetic. With three
  // buttons, back from 0 gives (0 + 2) % 3 = 2, and forward from 2 gives 3 % 3 = 0.
  TRadioButton* next = group[(i + (back ? group.size() - 1 : 1)) % group.size()];
  key = 0;
  // The check follows the focus: if the focus cannot move, the selection stays as well.
  if (next->SetFocus()) next->SetChecked(true);
}

void TRadioButton::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  DrawRadioButton(canvas, 0, (Height() - 12) / 2, checked_, EffectiveEnabled());
  PaintCheckCaption(canvas, *this, Focused());
}

// ============================================================================
// TGroupBox, TRadioGroup
// ============================================================================

TGroupBox::TGroupBox() {
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

// Leaves one text line free at the top for the caption; TRadioGroup lays its buttons out inside
// this area.
TRect TGroupBox::AlignRect() const {
  int top = LineHeight(GetFont());
  return {2, top, Width() - 2, Height() - 2};
}

void TGroupBox::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  int th = canvas.TextHeight("Wg");
  // The frame starts at half the text height, so its top edge runs through the middle of the
  // caption.
  TRect frame{0, th / 2, Width(), Height()};
  Frame3D(canvas, frame, kColorBtnShadow, kColorBtnHighlight, 1);
  Frame3D(canvas, frame, kColorBtnHighlight, kColorBtnShadow, 1);
  if (Caption().empty()) return;
  int tw = canvas.TextWidth(Caption());
  canvas.SetBrushColor(Color());
  // Clears the frame behind the caption with 2 pixels to spare on both sides: text 40 wide is
  // drawn from 8 to 48, and the strip runs from 6 to 50. It has to come after the frame and before
  // the text.
  canvas.FillRect({6, 0, 8 + tw + 2, th});
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
  canvas.TextOut(8, 0, Caption());
}

TRadioGroup::TRadioGroup() = default;

void TRadioGroup::SetItems(std::vector<std::string> items) {
  items_ = std::move(items);
  // A selection past the end of the new list is dropped without an event; one still in range stays
  // and now means the item at that position.
  if (item_index_ >= static_cast<int>(items_.size())) item_index_ = -1;
  Rebuild();
}

void TRadioGroup::AddItem(std::string item) {
  items_.push_back(std::move(item));
  Rebuild();
}

void TRadioGroup::SetColumns(int n) {
  // At least 1, because ArrangeButtons divides by it.
  columns_ = std::clamp(n, 1, 16);
  ArrangeButtons();
}

// Anything out of range selects nothing (-1). A user's click also ends up here: the button checks
// itself, and its OnClick passes its index on.
void TRadioGroup::SetItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == item_index_) return;
  item_index_ = i;
  // Checking a button below raises its OnClick, which would call back into this method; the flag
  // makes that handler do nothing.
  updating_ = true;
  for (size_t k = 0; k < buttons_.size(); ++k) {
    if (static_cast<int>(k) == i) {
      buttons_[k]->SetChecked(true);
    } else if (buttons_[k]->Checked()) {
      // Unchecks without an event (SetChecked(false) raises none).
      buttons_[k]->SetChecked(false);
    }
  }
  updating_ = false;
  // Tab reaches the group through its checked button.
  for (size_t k = 0; k < buttons_.size(); ++k) buttons_[k]->SetTabStop(static_cast<int>(k) == std::max(i, 0));
  // The group's own event, raised once per change, after the index, check marks and tab stops
  // agree.
  TCustomControl::Click();
}

// Replaces all the buttons, so pointers to the old ones do not survive a change of items.
void TRadioGroup::Rebuild() {
  for (TRadioButton* b : buttons_) RemoveControl(b);  // frees them
  buttons_.clear();
  for (size_t k = 0; k < items_.size(); ++k) {
    auto& b = Add<TRadioButton>();
    b.SetCaption(items_[k]);
    // With nothing selected the first button takes the tab stop, so the group can still be reached
    // by keyboard.
    b.SetTabStop(static_cast<int>(k) == std::max(item_index_, 0));
    if (static_cast<int>(k) == item_index_) {
      updating_ = true;
      b.SetChecked(true);
      updating_ = false;
    }
    // Captured by value. It stays right because each change of the items goes through this method
    // and makes the buttons anew.
    int index = static_cast<int>(k);
    b.SetOnClick([this, index](TControl&) {
      if (!updating_) SetItemIndex(index);
    });
    buttons_.push_back(&b);
  }
  ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
  if (buttons_.empty()) return;
  TRect area = AlignRect().Inflate(-6, -2);
  int n = static_cast<int>(buttons_.size());
  // Rounded up, and filled column by column: 5 items in 2 columns give 6 / 2 = 3 rows, with items
  // 0 to 2 in the first column and 3 and 4 in the second.
  int rows = (n + columns_ - 1) / columns_;
  int col_w = area.Width() / columns_;
  // At least one pixel, so a group too small for its items still gives its buttons a positive
  // height.
  int row_h = std::max(area.Height() / std::max(rows, 1), 1);
  for (int k = 0; k < n; ++k) {
    int col = k / rows;
    int row = k % rows;
    // A button is at most 17 high and centred in its row: a row of 30 leaves (30 - 17) / 2 = 6
    // above it.
    int h = std::min(row_h, 17);
    buttons_[k]->SetBounds(area.left + col * col_w, area.top + row * row_h + (row_h - h) / 2, col_w, h);
  }
}

void TRadioGroup::Resize() {
  ArrangeButtons();
  TGroupBox::Resize();
}

}  // namespace qa
