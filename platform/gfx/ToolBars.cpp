/*
 * Lays out and paints tool buttons and the movable bands that hold them, and turns mouse input
 * into clicks, drop-down menus and band drags. When a tool bar aligns, PlanItems works out places
 * without moving anything, and LayoutItems applies them and notes how much width the bar needs.
 * The cool bar reads those figures in GiveWayOf, shares out each row in LayoutBands and sizes the
 * controls, which can make a tool bar align again; laying_out_ stops that circle. Drags change
 * only band order, row breaks and asked widths, and LayoutBands derives the rectangles from them.
 */
#include "platform/gfx/ToolBars.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Menus.h"

namespace qa {

namespace {

// PlanItems adds this to a drop-down button's width, Paint takes it off the face and OnArrow tests
// against it, so the three must keep using the same value. A 23 wide button becomes 37 wide, and
// its arrow part starts at x = 23.
constexpr int kDropArrowWidth = 14;

// A button the bar sizes (no separator or divider, which keep their width).
bool SizedButton(const TToolButton* b) {
  // Null counts as not sized, so the result of a failed cast to TToolButton can be passed straight
  // in.
  return b != nullptr && b->Style() != TToolButtonStyle::kSeparator && b->Style() != TToolButtonStyle::kDivider;
}

// Sorts a bar's items into bar order (rows, then Left), keeping the order
// of equals: an insertion sort, as a bar holds a few dozen items (and
// std::stable_sort's buffer is deprecated in the standard library clang
// builds with here).
template <class T, class ControlOf>
void SortInBarOrder(std::vector<T>& items, ControlOf control_of) {
  // Top stands for the row because LayoutItems gives the items of one row the same Top. A control
  // placed by hand at Top 1 therefore sorts behind everything at Top 0, whatever its Left.
  auto before = [&](const T& a, const T& b) {
    const TControl& ca = control_of(a);
    const TControl& cb = control_of(b);
    return ca.Top() != cb.Top() ? ca.Top() < cb.Top() : ca.Left() < cb.Left();
  };
  for (size_t i = 1; i < items.size(); ++i) {
    for (size_t j = i; j > 0 && before(items[j], items[j - 1]); --j) std::swap(items[j], items[j - 1]);
  }
}

// A local static is built on first use, so a handler can be set even while other static objects
// are still being constructed. Left empty, it tests false and the menus open through Popup.
TDropdownMenuHandler& DropdownHandler() {
  static TDropdownMenuHandler handler;
  return handler;
}

}  // namespace

void SetDropdownMenuHandler(TDropdownMenuHandler handler) { DropdownHandler() = std::move(handler); }

// ============================================================================
// TToolButton
// ============================================================================

TToolButton::TToolButton() { SetBounds(0, 0, 23, 22); }

// Null when the button has no parent or sits on something other than a tool bar, so callers test
// the result before using it.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle s) {
  if (style_ == s) return;
  style_ = s;
  // PlanItems keeps the present width of separators and dividers, so the width has to be set here.
  // Changing back to a sized style needs no such step, as the next layout overwrites the width.
  if (s == TToolButtonStyle::kSeparator || s == TToolButtonStyle::kDivider) SetWidth(8);
  if (TToolBar* bar = ToolBar()) bar->Realign();
  Invalidate();
}

void TToolButton::SetImageIndex(int i) {
  if (image_index_ == i) return;
  image_index_ = i;
  Invalidate();
}

void TToolButton::SetWrap(bool on) {
  if (wrap_ == on) return;
  wrap_ = on;
  if (TToolBar* bar = ToolBar()) bar->Realign();
}

// Pressing a grouped check button raises its neighbours. down_ is set before they are visited, and
// their SetDown(false) returns at the !on test, so the calls go one level deep and do not come
// back to this button.
void TToolButton::SetDown(bool on) {
  if (down_ == on) return;
  down_ = on;
  Invalidate();
  if (!on || !grouped_ || style_ != TToolButtonStyle::kCheck) return;
  TToolBar* bar = ToolBar();
  if (bar == nullptr) return;
  // The group: the run of grouped check buttons around this one.
  std::vector<TToolButton*> buttons = bar->Buttons();
  auto it = std::find(buttons.begin(), buttons.end(), this);
  auto in_group = [](TToolButton* b) { return b->grouped_ && b->style_ == TToolButtonStyle::kCheck; };
  // Walks left and then right until a button is outside the group. With grouped checks A, B, C, a
  // separator and then D, pressing B raises A and C, while the separator ends the run and D stays
  // as it is. Hidden buttons are in the list too, so one does not split a group.
  for (auto j = it; j != buttons.begin() && in_group(*(j - 1)); --j) (*(j - 1))->SetDown(false);
  for (auto j = it + 1; j != buttons.end() && in_group(*j); ++j) (*j)->SetDown(false);
}

bool TToolButton::OnArrow(int x) const {
  return style_ == TToolButtonStyle::kDropDown && x >= Width() - kDropArrowWidth;
}

void TToolButton::DropDown() {
  // The handler runs before dropdown_menu_ is read, so it can fill the menu, or assign one, just
  // before it opens.
  if (on_drop_down_) on_drop_down_(*this);
  if (dropdown_menu_ == nullptr) return;
  TPoint p = ClientToScreen({0, Height()});
  if (DropdownHandler()) {
    DropdownHandler()(*dropdown_menu_, p);
  } else {
    TCustomForm* f = ParentForm();
    dropdown_menu_->SetPopupComponent(this);
    dropdown_menu_->Popup(p.x, p.y, f != nullptr ? f->Screen() : nullptr);
  }
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft || !EffectiveEnabled()) return;
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) return;
  // Remembered until Click, which swallows the click belonging to this press. The arrow opens its
  // menu on the press, not the release, and leaves pressed_ alone, so the main face is not drawn
  // sunken.
  arrow_press_ = OnArrow(x);
  if (arrow_press_) {
    DropDown();
    return;
  }
  pressed_ = true;
  Invalidate();
}

void TToolButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (pressed_) {
    // Cleared before the base class handles the release, so whatever runs from there already finds
    // the button up.
    pressed_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TToolButton::Click() {
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) return;
  // A click that began on the arrow part is the drop-down's, not a click.
  if (arrow_press_) {
    arrow_press_ = false;
    return;
  }
  TAction* action = Action();
  // Without an action the button toggles itself, and does so before the base Click so that code
  // run from there sees the new state. A grouped button that is down stays down unless
  // allow_all_up_ is set. With an action the toggle is left out, or the state would be changed
  // here and again by ActionChanged.
  if (style_ == TToolButtonStyle::kCheck && action == nullptr) {
    if (!down_) {
      SetDown(true);
    } else if (!grouped_ || allow_all_up_) {
      SetDown(false);
    }
  }
  TGraphicControl::Click();
  if (action != nullptr) action->Execute();  // the check mark comes back through ActionChanged
}

void TToolButton::ActionChanged(const TAction& a) {
  if (CaptionLinked(Caption(), a)) SetCaption(a.Caption());
  SetHint(a.Hint());
  SetEnabled(a.Enabled());
  SetVisible(a.Visible());
  // Goes through SetDown, so an action that becomes checked also raises the other buttons of the
  // group.
  if (style_ == TToolButtonStyle::kCheck) SetDown(a.Checked());
  // An action with a negative image index leaves the button's own image in place.
  if (a.ImageIndex() >= 0) SetImageIndex(a.ImageIndex());
  Invalidate();
}

void TToolButton::MouseEnter() {
  hot_ = true;
  Invalidate();
  TGraphicControl::MouseEnter();
}

void TToolButton::MouseLeave() {
  hot_ = false;
  // Leaving drops the pressed look for good: MouseEnter sets only hot_, so coming back with the
  // mouse button still held does not sink the face again.
  pressed_ = false;
  Invalidate();
  TGraphicControl::MouseLeave();
}

void TToolButton::VisibleChanged() {
  // PlanItems skips invisible controls, so the items after this one move up or make room.
  if (TToolBar* bar = ToolBar()) bar->Realign();
}

void TToolButton::TextChanged() {
  // The caption affects a button's width only while the bar shows captions; otherwise the layout
  // would come out the same.
  if (TToolBar* bar = ToolBar(); bar != nullptr && bar->show_captions_) bar->Realign();
}

void TToolButton::Paint(Canvas& canvas) {
  TToolBar* bar = ToolBar();
  bool flat = bar != nullptr && bar->flat_;
  TRect r = ClientRect();
  if (style_ == TToolButtonStyle::kSeparator || style_ == TToolButtonStyle::kDivider) {
    canvas.FillRect(r);
    if (style_ == TToolButtonStyle::kDivider || flat) {
      // The shadow line and the highlight beside it straddle the middle: a width of 8 gives x = 3
      // and 4.
      int x = r.Width() / 2 - 1;
      canvas.SetPen(Pen{kColorBtnShadow});
      canvas.MoveTo(x, 2);
      canvas.LineTo(x, r.bottom - 2);
      canvas.SetPenColor(kColorBtnHighlight);
      canvas.MoveTo(x + 1, 2);
      canvas.LineTo(x + 1, r.bottom - 2);
    }
    return;
  }
  bool sunken = pressed_ || down_;
  TRect face = r;
  if (style_ == TToolButtonStyle::kDropDown) face.right -= kDropArrowWidth;
  canvas.FillRect(r);
  // On a flat bar a button that is neither hot, pressed nor down gets no face, only its image and
  // text on the background.
  if (sunken || hot_ || !flat) DrawButtonFace(canvas, face, sunken, flat, hot_);
  if (style_ == TToolButtonStyle::kDropDown) {
    TRect arrow{face.right, 0, r.right, r.bottom};
    if (hot_ || !flat) DrawButtonFace(canvas, arrow, false, flat, hot_);
    DrawArrow(canvas, arrow, ArrowDir::kDown, EffectiveEnabled() ? kColorBtnText : kColorGrayText);
  }
  int off = sunken ? 1 : 0;
  TImageList* images = bar != nullptr ? bar->images_ : nullptr;
  bool captions = bar != nullptr && bar->show_captions_ && !Caption().empty();
  int text_h = captions ? canvas.TextHeight(Caption()) : 0;
  int content_h = (images != nullptr && image_index_ >= 0 ? images->Height() : 0) + text_h;
  // Image and caption are centred as one block, at least 2 pixels from the top, and shift by 1
  // when sunken. On a 22 high face a 16 high image starts at 3; a 20 high one would start at 1 and
  // is moved to 2.
  int y = std::max((face.Height() - content_h) / 2, 2) + off;
  if (images != nullptr && image_index_ >= 0) {
    images->Draw(canvas, (face.Width() - images->Width()) / 2 + off, y, image_index_, EffectiveEnabled());
    y += images->Height();
  }
  // A button without an image shows its caption even when the bar's captions are off, centred on
  // the whole face. With captions on, the text starts at y, which the image has already moved
  // down.
  if (captions || (images == nullptr || image_index_ < 0)) {
    if (Caption().empty()) return;
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.SetFontColor(EffectiveEnabled() ? GetFont().color : kColorGrayText);
    TRect tr{face.left + off, captions ? y : face.top + off, face.right + off, captions ? face.bottom : face.bottom + off};
    canvas.DrawText(Caption(), tr, kDtCenter | kDtSingleLine | (captions ? 0u : kDtVCenter));
  }
}

// ============================================================================
// TToolBar
// ============================================================================

TToolBar::TToolBar() {
  SetBounds(0, 0, 150, 29);
  SetAlign(TAlign::kTop);
}

std::vector<TToolButton*> TToolBar::Buttons() const {
  std::vector<TToolButton*> out;
  for (int i = 0; i < ControlCount(); ++i) {
    if (auto* b = dynamic_cast<TToolButton*>(Controls(i))) out.push_back(b);
  }
  // Hidden and clipped buttons are included. A clipped one has width 0 but keeps its planned Left,
  // so it still sorts into its proper place.
  SortInBarOrder(out, [](const TToolButton* b) -> const TControl& { return *b; });
  return out;
}

TToolButton& TToolBar::AddButton(TToolButtonStyle style, std::string caption, int image_index) {
  // Last in bar order: right of every item (a hidden one stands at width 0
  // where it would be). One layout at the end: a layout of the new button
  // at its first place would move the others.
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    // Counting at least 1 pixel puts the new button strictly right of a clipped item. With the
    // last one clipped at Left 46, the new button goes to 47 and not to 46, where the order would
    // be a tie.
    right = std::max(right, c->Left() + std::max(c->Width(), 1));
    bottom = std::max(bottom, c->Top());
  }
  DisableAlign();
  auto& b = Add<TToolButton>();
  // The fields are set directly because SetStyle would call Realign before the button has its
  // place at the end.
  b.style_ = style;
  if (style == TToolButtonStyle::kSeparator || style == TToolButtonStyle::kDivider) b.SetWidth(8);
  b.SetCaption(std::move(caption));
  b.image_index_ = image_index;
  b.SetBounds(right, bottom, b.Width(), b.Height());
  Realign();
  EnableAlign();
  return b;
}

void TToolBar::DeleteButton(TToolButton* button) {
  if (button == nullptr || button->Parent() != this) return;
  button->DeleteLater();
  Realign();
}

void TToolBar::SetImages(TImageList* images) {
  // Only the pointer is kept, so the list must outlive its use here. Button sizes do not follow
  // the images: PlanItems reads button_width_ and button_height_, so larger images need
  // SetButtonSize as well.
  images_ = images;
  Realign();
  Invalidate();
}

void TToolBar::SetButtonSize(int width, int height) {
  button_width_ = std::max(width, 0);
  button_height_ = std::max(height, 0);
  Realign();
}

void TToolBar::SetShowCaptions(bool on) {
  show_captions_ = on;
  Realign();
  Invalidate();
}

void TToolBar::SetFlat(bool on) {
  flat_ = on;
  Invalidate();
}

void TToolBar::SetWrapable(bool on) {
  wrapable_ = on;
  Realign();
}

void TToolBar::SetAutoSize(bool on) {
  auto_size_ = on;
  Realign();
}

void TToolBar::SetIndent(int px) {
  indent_ = std::max(px, 0);
  Realign();
}

void TToolBar::SetHideClippedButtons(bool on) {
  if (hide_clipped_ == on) return;
  hide_clipped_ = on;
  Realign();
}

std::vector<TToolBar::Placed> TToolBar::PlanItems(int width) const {
  // Every non-aligned control, in bar order (rows, then Left).
  std::vector<Placed> items;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (c->Align() != TAlign::kNone || !c->Visible()) continue;
    auto* b = dynamic_cast<TToolButton*>(c);
    int w = c->Width();
    int h = c->Height();
    // Tool buttons, separators included, take the bar's button height; other controls keep their
    // own.
    if (b != nullptr) h = button_height_;
    if (SizedButton(b)) {
      w = button_width_;
      // A button grows to fit its caption plus 8 pixels but never gets narrower than
      // button_width_. With a button width of 23, a caption measuring 40 gives 48, and a drop-down
      // button then becomes 62 with its arrow.
      if (show_captions_ && !b->Caption().empty()) w = std::max(w, MeasureText(b->GetFont(), b->Caption()).cx + 8);
      if (b->style_ == TToolButtonStyle::kDropDown) w += kDropArrowWidth;
    } else if (w == 0) {
      // A separator or control keeps its own width; hidden, it was noted.
      for (const auto& [hidden, full] : hidden_widths_) {
        if (hidden == c) w = full;
      }
    }
    items.push_back({c, b, 0, 0, w, h});
  }
  SortInBarOrder(items, [](const Placed& p) -> const TControl& { return *p.control; });
  int x = indent_;
  int y = 0;
  int row_h = 0;
  bool wrap_next = false;
  for (Placed& p : items) {
    // An item that would pass the right edge starts a new row unless it is the first there, so one
    // wider than the bar still gets a place. With width 60, no indent and 23 wide, 22 high
    // buttons, the third would end at 69 and goes to x 0, y 22. A button's own wrap_ starts a new
    // row even when wrapable_ is off.
    if (wrap_next || (wrapable_ && x > indent_ && x + p.w > width)) {
      x = indent_;
      y += row_h;
      row_h = 0;
    }
    p.x = x;
    p.y = y;
    x += p.w;
    row_h = std::max(row_h, p.h);
    wrap_next = p.button != nullptr && p.button->wrap_;
  }
  return items;
}

// Uses the figure left by the last LayoutItems and counts sized buttons only, so a separator or
// other control running past the edge does not call for a chevron.
bool TToolBar::HidesButtonsAt(int width) const { return !wrapable_ && buttons_right_ > width; }

void TToolBar::LayoutItems(const TRect& rect) {
  const std::vector<Placed> items = PlanItems(rect.Width());
  const bool clip = hide_clipped_ && !wrapable_;
  std::vector<std::pair<const TControl*, int>> hidden;
  bool cut = false;  // an item of this row was hidden: the rest of the row goes too
  int row_y = 0;
  int bottom = 0;
  ideal_width_ = 0;
  first_button_right_ = 0;
  buttons_right_ = 0;
  for (const Placed& p : items) {
    if (p.y != row_y) {
      row_y = p.y;
      cut = false;
    }
    // Once one item is cut, the rest of its row follows, even a narrow one that would fit. At
    // width 60 with 23 wide buttons, the third ends at 69 and is cut, together with whatever comes
    // after it in that row.
    cut = cut || (clip && p.x + p.w > rect.Width());
    if (p.button != nullptr) p.button->clipped_ = cut;
    // A cut control is set to width 0, so its real width must be noted for the next PlanItems.
    // Sized buttons do not need this, as their width is computed afresh.
    if (cut && p.w != 0 && !SizedButton(p.button)) hidden.emplace_back(p.control, p.w);
    p.control->SetBounds(p.x, p.y, cut ? 0 : p.w, p.h);
    bottom = std::max(bottom, p.y + p.h);
    // What the bar needs: a bar that does not wrap keeps its rows whatever
    // its width.
    ideal_width_ = std::max(ideal_width_, p.x + p.w);
    if (SizedButton(p.button)) {
      if (first_button_right_ == 0) first_button_right_ = p.x + p.w;
      buttons_right_ = std::max(buttons_right_, p.x + p.w);
    }
  }
  // The list is rebuilt by each layout, so a control that fits again drops out of it.
  hidden_widths_ = std::move(hidden);
  // Without items bottom is 0, and the bar keeps the height of one button.
  if (auto_size_) SetHeight(std::max(bottom, button_height_));
}

void TToolBar::AlignControls(TControl* changed, TRect rect) {
  TCustomControl::AlignControls(changed, rect);
  // The old figures are kept to see whether this layout changed what the bar needs. For a bar that
  // does not wrap they do not depend on its width, so being resized by its band does not ask the
  // cool bar for yet another layout.
  const int ideal = ideal_width_, first = first_button_right_, buttons = buttons_right_;
  LayoutItems(rect);
  // A band's widths and chevron follow what the bar needs.
  if (ideal == ideal_width_ && first == first_button_right_ && buttons == buttons_right_) return;
  auto* cool = dynamic_cast<TCoolBar*>(Parent());
  if (cool == nullptr || cool->FindBand(this) == nullptr) return;
  const int width = Width();
  cool->LayoutBands();
  // A new width set while this bar aligns finds its alignment busy.
  if (Width() != width) LayoutItems(AlignRect());
}

void TToolBar::Paint(Canvas& canvas) { canvas.FillRect(ClientRect()); }

// ============================================================================
// TCoolBand
// ============================================================================

void TCoolBand::SetControl(TWinControl* c) {
  if (c == control_) return;
  if (c != nullptr) {
    // A control belongs to one band at a time. The other band's pointer is cleared directly, and
    // the single LayoutBands at the end covers both bands.
    if (TCoolBand* other = bar_->FindBand(c)) other->control_ = nullptr;
    if (c->Parent() != bar_) c->SetParent(bar_);
    // The band places its control itself; an alignment of its own would compete with LayoutBands
    // for the same bounds.
    c->SetAlign(TAlign::kNone);
    // The band hides what it cuts of a tool bar; its chevron offers it.
    if (auto* tools = dynamic_cast<TToolBar*>(c)) tools->SetHideClippedButtons(true);
  }
  control_ = c;
  if (c != nullptr) c->SetVisible(visible_);
  bar_->LayoutBands();
}

void TCoolBand::SetBreak(bool on) {
  if (break_ == on) return;
  break_ = on;
  bar_->LayoutBands();
}

void TCoolBand::SetMinWidth(int px) {
  min_width_ = std::max(px, 0);
  bar_->LayoutBands();
}

void TCoolBand::SetMinHeight(int px) {
  min_height_ = std::max(px, 0);
  bar_->LayoutBands();
}

// The width as laid out, or the asked width while the band has no rectangle, as when it is hidden.
int TCoolBand::Width() const { return rect_.IsEmpty() ? width_ : rect_.Width(); }

void TCoolBand::SetWidth(int px) {
  width_ = std::max(px, 0);
  rect_ = {};
  bar_->LayoutBands();
}

void TCoolBand::SetVisible(bool on) {
  if (visible_ == on) return;
  // Set before the control's own visibility changes, because that change can lead to LayoutBands
  // through ChildVisibleChanged, which must already see the new state.
  visible_ = on;
  if (control_ != nullptr) control_->SetVisible(on);
  if (!on) rect_ = {};
  bar_->LayoutBands();
}

void TCoolBand::SetText(std::string text) {
  text_ = std::move(text);
  bar_->LayoutBands();
}

void TCoolBand::SetFixedSize(bool on) {
  fixed_size_ = on;
  bar_->LayoutBands();
}

int TCoolBand::Index() const {
  for (int i = 0; i < bar_->BandCount(); ++i) {
    if (bar_->Band(i) == this) return i;
  }
  return -1;
}

void TCoolBand::SetIndex(int index) { bar_->MoveBand(this, index); }

// ============================================================================
// TCoolBar
// ============================================================================

TCoolBar::TCoolBar() {
  SetBounds(0, 0, 150, 75);
  SetAlign(TAlign::kTop);
}

TCoolBar::~TCoolBar() = default;

TCoolBand& TCoolBar::AddBand(TWinControl* control) {
  // Bands are held by pointer, so the returned reference stays valid when the vector grows or the
  // bands are reordered.
  bands_.push_back(std::make_unique<TCoolBand>(this));
  TCoolBand& b = *bands_.back();
  if (control != nullptr) {
    // SetControl lays the bands out itself, so only a band without a control needs the call below.
    b.SetControl(control);
  } else {
    LayoutBands();
  }
  return b;
}

void TCoolBar::DeleteBand(int index) {
  if (index < 0 || index >= BandCount()) return;
  if (chevron_down_ == bands_[index].get()) chevron_down_ = nullptr;
  bands_.erase(bands_.begin() + index);
  LayoutBands();
}

TCoolBand* TCoolBar::FindBand(const TControl* control) const {
  if (control == nullptr) return nullptr;
  for (auto& b : bands_) {
    // Only addresses are compared and the argument is never read through, which ClickHiddenButton
    // relies on.
    if (b->control_ == control) return b.get();
  }
  return nullptr;
}

TCoolBand* TCoolBar::BandAtPos(TPoint p) const {
  for (auto& b : bands_) {
    if (b->visible_ && b->rect_.Contains(p)) return b.get();
  }
  return nullptr;
}

void TCoolBar::MoveBand(TCoolBand* band, int index) {
  int from = band->Index();
  if (from < 0) return;
  // The index is the place the band has afterwards. Moving A in A B C D to 2 first leaves B C D
  // and then gives B C A D. The break flag travels with the band, so the rows may divide
  // differently.
  index = std::clamp(index, 0, BandCount() - 1);
  if (index == from) return;
  auto own = std::move(bands_[from]);
  bands_.erase(bands_.begin() + from);
  bands_.insert(bands_.begin() + index, std::move(own));
  LayoutBands();
}

void TCoolBar::SetAutoSize(bool on) {
  auto_size_ = on;
  LayoutBands();
}

int TCoolBar::BandLeftOverhead(const TCoolBand& b) const {
  // The distance from the band's left edge to its control: the grip, or 2 pixels for a fixed band,
  // plus the text and 4 pixels. Paint must start the text to match.
  int w = b.fixed_size_ ? 2 : kGripWidth;
  if (!b.text_.empty()) w += MeasureText(GetFont(), b.text_).cx + 4;
  return w;
}

void TCoolBar::AlignControls(TControl* changed, TRect rect) {
  TCustomControl::AlignControls(changed, rect);
  LayoutBands();
}

void TCoolBar::ChildResized(TControl& child) {
  if (!laying_out_ && FindBand(&child) != nullptr) LayoutBands();
}

void TCoolBar::ChildVisibleChanged(TControl& child) {
  if (FindBand(&child) != nullptr) LayoutBands();
}

// Works out how far a band can be squeezed, step by step, and what it would like to have. If the
// overhead is 9, the chevron 12 and the border 2, a non-wrapping tool bar 200 wide whose first
// button ends at 23 has a floor of 9 + 35 + 2 = 46 and a need of 211. Other controls, and tool
// bars that wrap, have a need of 0 and so claim nothing from their neighbours.
TCoolBar::GiveWay TCoolBar::GiveWayOf(const TCoolBand& b) const {
  const int overhead = BandLeftOverhead(b);
  const int least = b.min_width_ + overhead;
  int floor = least;
  int need = 0;
  if (const auto* tools = dynamic_cast<const TToolBar*>(b.control_)) {
    // Room for the grip, the text, the first button and the chevron (or
    // the whole bar when that is less), and the band's right border.
    if (const int first = tools->FirstButtonRight(); first > 0) {
      floor = overhead + std::min(tools->IdealWidth(), first + kChevronWidth) + kBandBorder;
      if (!tools->Wrapable()) need = overhead + tools->IdealWidth() + kBandBorder;
    }
  }
  return {std::max(least, floor), floor, std::min(floor, overhead), need};
}

void TCoolBar::LayoutBands() {
  // Setting a control's bounds below can come back here through ChildResized or a tool bar's
  // AlignControls; the nested call must not rebuild the rectangles halfway through.
  if (laying_out_) return;
  laying_out_ = true;
  int full = ClientWidth();
  // Rows of visible bands.
  std::vector<std::vector<TCoolBand*>> rows;
  for (auto& b : bands_) {
    b->chevron_ = {};
    // A band whose control is hidden or has moved to another parent takes no space. Its break is
    // not passed on: the next visible band joins the row before unless it has a break of its own.
    if (!b->visible_ || (b->control_ != nullptr && (b->control_->Parent() != this || !b->control_->Visible()))) {
      b->rect_ = {};
      continue;
    }
    if (rows.empty() || b->break_) rows.emplace_back();
    rows.back().push_back(b.get());
  }
  int y = 0;
  std::vector<int> w;
  std::vector<GiveWay> give_way;
  for (auto& row : rows) {
    int content_h = 0;
    for (TCoolBand* b : row) {
      int ch = b->min_height_;
      if (b->control_ != nullptr) ch = std::max(ch, b->control_->Height());
      content_h = std::max(content_h, ch);
    }
    int row_h = content_h + 2 * kBandBorder;
    // Widths: asked (at least the minimum), the last band takes the rest.
    // A row too narrow squeezes its bands, the last band first: to their
    // minimum, then to their floor, then to their grip and text.
    w.assign(row.size(), 0);
    give_way.clear();
    int total = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      give_way.push_back(GiveWayOf(*row[i]));
      // The squeezing below works on w only and leaves width_ alone, so the bands get their asked
      // widths back when the bar grows again.
      w[i] = std::max(row[i]->width_, give_way[i].least_asked);
      total += w[i];
    }
    for (int pass = 0; pass < 3 && total > full; ++pass) {
      for (size_t i = row.size(); i-- > 0 && total > full;) {
        const GiveWay& g = give_way[i];
        const int bound = pass == 0 ? g.least_asked : pass == 1 ? g.floor : g.grip;
        // With 300 available, bands of 200 and 180 whose minimums are 100 and 120 are 80 too wide:
        // the last gives 60 and stops at 120, then the first gives 20 and ends at 180. Later
        // passes run only if the row is still too wide.
        const int give = std::min(total - full, w[i] - bound);
        if (give > 0) {
          w[i] -= give;
          total -= give;
        }
      }
    }
    if (total < full) w.back() += full - total;
    // A band too narrow for its tool bar takes what the other bands of its
    // row do not need (keeping their MinWidth), the last band giving first.
    for (size_t i = 0; i < row.size(); ++i) {
      int short_by = give_way[i].need - w[i];
      for (size_t j = row.size(); j-- > 0 && short_by > 0;) {
        // Width only moves between bands here, so the row's total stays the same. A band at 100
        // that needs 160 takes 60 from a last band at 200 whose limit is 80, leaving 160 and 140.
        const int take = std::min(short_by, w[j] - std::max(give_way[j].need, give_way[j].least_asked));
        if (j == i || take <= 0) continue;
        w[j] -= take;
        w[i] += take;
        short_by -= take;
      }
    }
    int x = 0;
    for (size_t i = 0; i < row.size(); ++i) {
      TCoolBand* b = row[i];
      // Nothing past the bar's right edge (a bar narrower than the grips).
      const int shown = std::clamp(full - x, 0, w[i]);
      b->rect_ = Bounds(x, y, shown, row_h);
      if (b->control_ != nullptr) {
        const int left = x + BandLeftOverhead(*b);
        int room = std::max(shown - (left - x) - kBandBorder, 0);
        // A tool bar that would hide buttons gives the band's right end to
        // the chevron.
        auto* tools = dynamic_cast<TToolBar*>(b->control_);
        // The chevron is offered only if it fits in the room left. Its width then comes off the
        // tool bar, which clips its buttons to the smaller size.
        if (tools != nullptr && room >= kChevronWidth && tools->HidesButtonsAt(room)) {
          room -= kChevronWidth;
          b->chevron_ = {left + room, y + kBandBorder, left + room + kChevronWidth, y + row_h - kBandBorder};
        }
        b->control_->SetBounds(std::min(left, full), y + kBandBorder, room, b->control_->Height());
      }
      x += w[i];
    }
    y += row_h;
  }
  rows_ = static_cast<int>(rows.size());
  laying_out_ = false;
  // laying_out_ is already cleared, so the new height may bring another layout. That one arrives
  // at the same y, finds the height right and stops.
  if (auto_size_ && Height() != y) SetHeight(y);
  Invalidate();
}

void TCoolBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::kLeft) return;
  TCoolBand* b = BandAtPos({x, y});
  // Tested before the grip, so a press on the chevron opens the menu and never starts a drag, on
  // fixed bands as well.
  if (b != nullptr && b->chevron_.Contains({x, y})) {
    ShowChevronMenu(*b);
    return;
  }
  if (b == nullptr || b->fixed_size_ || x >= b->rect_.left + kGripWidth) return;
  drag_ = b;
  // Where in the grip the press fell; DragTo subtracts it so that the band's edge does not jump to
  // the mouse.
  drag_dx_ = x - b->rect_.left;
  dragged_ = false;
  SetCursor(kCrSizeAll);
}

void TCoolBar::ShowChevronMenu(TCoolBand& band) {
  auto* tools = dynamic_cast<TToolBar*>(band.control_);
  if (tools == nullptr) return;
  if (chevron_menu_ == nullptr) {
    chevron_menu_ = std::make_unique<TPopupMenu>();
    chevron_menu_->SetName("CoolBarChevronMenu");
    chevron_menu_->SetOnClose([this](TPopupMenu&) {
      chevron_down_ = nullptr;
      Invalidate();
    });
  }
  TMenuItem& items = chevron_menu_->Items();
  // The menu object is reused, so the entries of the last showing, with the buttons they point to,
  // have to go first.
  items.Clear();
  // The buttons the band hides, in bar order, as they stand.
  for (TToolButton* button : tools->Buttons()) {
    if (!button->Visible() || !button->Clipped() || !SizedButton(button)) continue;
    std::string caption = button->Caption().empty() ? button->Hint() : button->Caption();
    if (caption.empty()) caption = button->Name();
    // "&" is a caption's own character here, not an accelerator mark.
    for (size_t at = caption.find('&'); at != std::string::npos; at = caption.find('&', at + 2)) {
      // Doubles each mark and then searches on behind the pair, otherwise the inserted one would
      // be found again without end. "A&B" becomes "A&&B" and the search goes on at position 3.
      caption.insert(at, 1, '&');
    }
    TMenuItem& item = items.Add(std::move(caption), [this, tools, button](TMenuItem&) {
      ClickHiddenButton(tools, button);
    });
    item.SetEnabled(button->EffectiveEnabled());
    if (button->Style() == TToolButtonStyle::kCheck) item.SetChecked(button->Down());
    if (!button->Hint().empty()) item.SetHint(button->Hint());
  }
  if (!items.HasVisibleItems()) return;
  const TPoint p = ClientToScreen({band.chevron_.left, band.rect_.bottom});
  if (DropdownHandler()) {
    DropdownHandler()(*chevron_menu_, p);
    return;
  }
  TCustomForm* f = ParentForm();
  chevron_menu_->SetPopupComponent(this);
  chevron_menu_->Popup(p.x, p.y, f != nullptr ? f->Screen() : nullptr);
  // The chevron is drawn pressed only if a menu window is open after Popup, since the close
  // handler is what releases it again.
  if (chevron_menu_->WindowCount() > 0) {
    chevron_down_ = &band;
    Invalidate();
  }
}

void TCoolBar::ClickHiddenButton(const TToolBar* bar, TToolButton* button) {
  // The bar or the button may have gone while the menu showed: only one
  // still on a band is clicked, and only while the user could click it.
  if (FindBand(bar) == nullptr) return;
  // Both checks compare addresses, so the bar is used only once a band is found to hold it, and
  // the button only once it is found on that bar.
  const std::vector<TToolButton*> buttons = bar->Buttons();
  if (std::find(buttons.begin(), buttons.end(), button) == buttons.end()) return;
  if (!button->Visible() || !button->EffectiveEnabled()) return;
  button->Click();
}

void TCoolBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (drag_ != nullptr && (shift & kSsLeft)) DragTo(x, y);
}

void TCoolBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::kLeft || drag_ == nullptr) return;
  // The drag ends before the handler runs, so code called from there does not find one in
  // progress. A press on the grip that moved nothing is not reported.
  drag_ = nullptr;
  SetCursor(kCrDefault);
  if (dragged_ && on_change_) on_change_(*this);
}

void TCoolBar::DragTo(int x, int y) {
  int index = drag_->Index();
  if (index < 0) {  // deleted meanwhile
    drag_ = nullptr;
    return;
  }
  const TRect r = drag_->rect_;
  if (y < r.top || y >= r.bottom) {
    // To another row. The rectangles are still those of the last layout.
    auto own = std::move(bands_[index]);
    bands_.erase(bands_.begin() + index);
    // A band that leaves hands its row start on.
    if (own->break_ && index < BandCount()) bands_[index]->break_ = true;
    // The default is a new row at the end, used when the mouse is below the bar or on no row.
    // Above the bar the band becomes the first row, and the former first band gets a break so that
    // it starts the second.
    size_t at = bands_.size();
    bool brk = true;
    if (y < 0) {
      at = 0;
      if (!bands_.empty()) bands_[0]->break_ = true;
    } else if (y < Height()) {
      bool seen = false;  // a band of the row left of x
      for (size_t i = 0; i < bands_.size(); ++i) {
        const TRect& o = bands_[i]->rect_;
        if (!bands_[i]->visible_ || o.IsEmpty() || y < o.top || y >= o.bottom) continue;
        if (o.left <= x) {
          // Moves on with each band that starts at or left of the mouse. With bands at 0, 100 and
          // 200 and x at 150, the dragged band lands between the second and the third.
          at = i + 1;
          brk = false;
          seen = true;
        } else {
          if (!seen) {  // left of the row's first band: take its place
            at = i;
            // The dragged band keeps brk true and starts the row, so the former first band must
            // give up its break or it would be pushed onto a row of its own.
            bands_[i]->break_ = false;
          }
          break;
        }
      }
    }
    own->break_ = brk;
    bands_.insert(bands_.begin() + static_cast<ptrdiff_t>(at), std::move(own));
    dragged_ = true;
    LayoutBands();
    return;
  }
  // Sideways: the band before it on the row gives or takes the width.
  if (drag_->break_ || index == 0) return;
  TCoolBand* prev = nullptr;
  for (int i = index - 1; i >= 0 && prev == nullptr; --i) {
    if (bands_[i]->visible_ && !bands_[i]->rect_.IsEmpty()) prev = bands_[i].get();
  }
  if (prev == nullptr) return;
  // If the previous band starts at 0 and the grip was taken 3 pixels in, x = 153 asks for a width
  // of 150. The previous band's minimum plus its grip and text is the lower limit; once it is
  // reached, the test below saves further layouts.
  int want = std::max(x - drag_dx_ - prev->rect_.left, prev->min_width_ + BandLeftOverhead(*prev));
  if (want == prev->rect_.Width()) return;
  prev->width_ = want;
  // The dragged band keeps its right edge (the row's last one fills the row anyway).
  drag_->width_ = std::max(r.right - (prev->rect_.left + want), drag_->min_width_ + BandLeftOverhead(*drag_));
  dragged_ = true;
  LayoutBands();
}

void TCoolBar::Paint(Canvas& canvas) {
  canvas.FillRect(ClientRect());
  for (auto& b : bands_) {
    if (!b->visible_ || b->rect_.IsEmpty()) continue;
    TRect r = b->rect_;
    if (band_borders_) Frame3D(canvas, r, kColorBtnHighlight, kColorBtnShadow, 1);
    if (!b->fixed_size_) {
      // The grip: two raised bars.
      for (int gx : {r.left + 2, r.left + 5}) {
        TRect g{gx, r.top + 2, gx + 3, r.bottom - 2};
        Frame3D(canvas, g, kColorBtnHighlight, kColorBtnShadow, 1);
      }
    }
    if (!b->text_.empty()) {
      canvas.SetBrushStyle(BrushStyle::kClear);
      // The 2 pixels here are half of the 4 that BandLeftOverhead adds to the text, which leaves
      // the other 2 between the text and the control.
      int tx = b->rect_.left + (b->fixed_size_ ? 2 : kGripWidth) + 2;
      canvas.DrawText(b->text_, TRect{tx, r.top, r.right, r.bottom}, kDtSingleLine | kDtVCenter);
    }
    if (!b->chevron_.IsEmpty()) {
      // Pressed while its menu shows.
      if (chevron_down_ == b.get()) DrawButtonFace(canvas, b->chevron_, true, true, false);
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.SetFontColor(kColorBtnText);
      canvas.DrawText("»", b->chevron_, kDtCenter | kDtVCenter | kDtSingleLine);
    }
  }
}

}  // namespace qa
