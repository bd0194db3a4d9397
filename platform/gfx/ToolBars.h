// Tool bars and the cool bar.
//
// TToolBar lays its controls out in a row in order of their Left (wrapping
// to new rows when Wrapable), each tool button ButtonWidth x ButtonHeight,
// other controls at their own size. TToolButton: a push, check (Grouped
// check buttons next to each other form one exclusive group), drop-down
// (the arrow part raises OnDropDown and pops its DropdownMenu up under the
// button), separator or divider button showing a picture of the bar's
// image list and, with ShowCaptions, its caption. Buttons may be made and
// freed at run time (AddButton, DeleteButton). A bar that does not wrap and
// hides clipped buttons (a cool band's tool bar) lays a button or control
// that would end past its right edge, and every one after it on the row,
// out at width 0 where it would stand: nothing is drawn cut, and the
// hidden buttons are Clipped.
//
// TCoolBar holds bands in rows: a band with Break starts a new row; each
// band shows a grip, its text and its Control, as wide as the band (its
// height stays; the row is as high as its highest control). Bands keep
// their MinHeight and, while the row has room, their MinWidth; the last
// band of a row takes the rest of the row. A row too narrow for its bands
// squeezes them, the last band first: down to MinWidth, then down to a
// floor that keeps the grip, the text, the first button and the chevron of
// a tool bar's band, then (a bar narrower still) down to the grip and
// text: every band starts inside the bar and nothing reaches past its right
// edge (rows never wrap: the bar keeps its height). A band too narrow for
// its tool bar's buttons takes the width the other bands of its row do not
// need for theirs (down to their MinWidth). A band still too narrow for
// the buttons of its tool bar shows a chevron ("»") at its right end; a
// press on it pops up a menu of the buttons the band hides (checked and
// enabled as they are), and an entry picked clicks its button. Other
// controls the band cannot show are hidden with no entry. With AutoSize
// the bar's height follows its rows. The user drags a band by its grip:
// sideways the band before it on the row gives or takes the width, up or
// down the band moves to the row there (above the first or below the last
// row: a row of its own).
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Actions.h"
#include "platform/gfx/Control.h"

namespace qa {

class TImageList;
class TPopupMenu;  // Menus.h
class TToolBar;

enum class TToolButtonStyle : uint8_t { kButton, kCheck, kDropDown, kSeparator, kDivider };

// Pops a drop-down button's menu (and a cool band's chevron menu) up at a
// screen point in place of the menu's own Popup; without one (the
// program's case) the menu pops up itself. A test seam: tests record the
// menu and the point instead.
using TDropdownMenuHandler = std::function<void(TPopupMenu& menu, TPoint screen)>;
void SetDropdownMenuHandler(TDropdownMenuHandler handler);

// Linked to an action (SetAction), the button shows the action's caption,
// hint, enabled, visible and (check buttons) checked state and image, and a
// click executes the action after OnClick.
class TToolButton : public TGraphicControl, public TActionClient {
 public:
  TToolButton();

  TToolBar* ToolBar() const;
  TToolButtonStyle Style() const { return style_; }
  void SetStyle(TToolButtonStyle s);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  // Check buttons: pressed state. Setting Down on a grouped button releases
  // the others of its group.
  bool Down() const { return down_; }
  void SetDown(bool on);
  bool Grouped() const { return grouped_; }
  void SetGrouped(bool on) { grouped_ = on; }
  // A grouped button may be released by a click when all may be up.
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool on) { allow_all_up_ = on; }
  // Starts a new row after this button (Wrapable bars).
  bool Wrap() const { return wrap_; }
  void SetWrap(bool on);
  TPopupMenu* DropdownMenu() const { return dropdown_menu_; }
  void SetDropdownMenu(TPopupMenu* menu) { dropdown_menu_ = menu; }
  // The arrow part of a drop-down button was pressed (before its menu).
  void SetOnDropDown(TNotifyEvent h) { on_drop_down_ = std::move(h); }
  // Presses the arrow part.
  void DropDown();
  // Whether x (client) falls on the arrow part.
  bool OnArrow(int x) const;
  // Hidden because its bar (one that hides clipped buttons) is too narrow
  // for it; its band's chevron menu offers it.
  bool Clipped() const { return clipped_; }

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Click() override;
  void VisibleChanged() override;
  void TextChanged() override;
  void ActionChanged(const TAction& action) override;

 private:
  friend class TToolBar;
  friend class TCoolBar;  // a chevron menu's entry clicks its button
  TToolButtonStyle style_ = TToolButtonStyle::kButton;
  int image_index_ = -1;
  bool down_ = false;
  bool grouped_ = false;
  bool allow_all_up_ = false;
  bool wrap_ = false;
  bool pressed_ = false;  // mouse held on the button part
  bool arrow_press_ = false;
  bool clipped_ = false;
  bool hot_ = false;
  TPopupMenu* dropdown_menu_ = nullptr;
  TNotifyEvent on_drop_down_;
};

class TToolBar : public TCustomControl {
 public:
  TToolBar();

  // A new button at the end of the bar.
  TToolButton& AddButton(TToolButtonStyle style = TToolButtonStyle::kButton, std::string caption = {},
                         int image_index = -1);
  // Removes and frees a button (from inside its own handler too).
  void DeleteButton(TToolButton* button);
  // Tool buttons in bar order.
  std::vector<TToolButton*> Buttons() const;
  int ButtonCount() const { return static_cast<int>(Buttons().size()); }

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);
  int ButtonWidth() const { return button_width_; }
  int ButtonHeight() const { return button_height_; }
  void SetButtonSize(int width, int height);
  bool ShowCaptions() const { return show_captions_; }
  void SetShowCaptions(bool on);
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  bool Wrapable() const { return wrapable_; }
  void SetWrapable(bool on);
  // The bar's height follows its rows.
  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  int Indent() const { return indent_; }
  void SetIndent(int px);
  // Lays the buttons out again (after changing controls' order or size).
  void LayoutButtons() { Realign(); }
  // Buttons and controls that do not fit a bar that does not wrap are
  // hidden rather than cut (a cool band turns it on for its tool bar).
  bool HideClippedButtons() const { return hide_clipped_; }
  void SetHideClippedButtons(bool on);
  // As of the last layout: the width the bar needs to show every button
  // and control at full size (the indent included; with wrapping, its
  // widest row), and the right edge of its first button (no separator; 0
  // without one).
  int IdealWidth() const { return ideal_width_; }
  int FirstButtonRight() const { return first_button_right_; }
  // Whether a bar this wide hides a button (one that does not wrap).
  bool HidesButtonsAt(int width) const;

 protected:
  void Paint(Canvas& canvas) override;
  void AlignControls(TControl* changed, TRect rect) override;

 private:
  friend class TToolButton;
  // An item at its full size where the layout puts it.
  struct Placed {
    TControl* control;
    TToolButton* button;  // nullptr for other controls
    int x, y, w, h;
  };
  std::vector<Placed> PlanItems(int width) const;
  void LayoutItems(const TRect& rect);
  TImageList* images_ = nullptr;
  int button_width_ = 23;
  int button_height_ = 22;
  int indent_ = 0;
  bool show_captions_ = false;
  bool flat_ = false;
  bool wrapable_ = true;
  bool auto_size_ = false;
  bool hide_clipped_ = false;
  int ideal_width_ = 0;
  int first_button_right_ = 0;
  int buttons_right_ = 0;  // the right edge of the button ending last
  // The full widths of the other controls hidden at width 0.
  std::vector<std::pair<const TControl*, int>> hidden_widths_;
};

class TCoolBar;

class TCoolBand {
 public:
  explicit TCoolBand(TCoolBar* bar) : bar_(bar) {}

  TWinControl* Control() const { return control_; }
  // The control shown on the band: a child of the cool bar (one on another
  // parent is moved there). nullptr empties the band.
  void SetControl(TWinControl* c);
  // Starts a new row (the first band always does).
  bool Break() const { return break_; }
  void SetBreak(bool on);
  int MinWidth() const { return min_width_; }
  void SetMinWidth(int px);
  int MinHeight() const { return min_height_; }
  void SetMinHeight(int px);
  // The band's width as laid out (as asked before the first layout).
  int Width() const;
  void SetWidth(int px);
  int Height() const { return rect_.Height(); }
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  bool FixedSize() const { return fixed_size_; }
  void SetFixedSize(bool on);
  // Position among the bands; setting it moves the band.
  int Index() const;
  void SetIndex(int index);
  // The band's rectangle in the bar (empty while hidden).
  const TRect& BandRect() const { return rect_; }
  // The chevron's rectangle in the bar, empty while the band's tool bar
  // fits.
  const TRect& ChevronRect() const { return chevron_; }

 private:
  friend class TCoolBar;
  TCoolBar* bar_;
  TWinControl* control_ = nullptr;
  bool break_ = true;
  bool visible_ = true;
  bool fixed_size_ = false;
  int min_width_ = 0;
  int min_height_ = 25;
  int width_ = 0;  // asked
  std::string text_;
  TRect rect_;
  TRect chevron_;
};

class TCoolBar : public TCustomControl {
 public:
  TCoolBar();
  ~TCoolBar() override;

  int BandCount() const { return static_cast<int>(bands_.size()); }
  TCoolBand* Band(int i) const { return i >= 0 && i < BandCount() ? bands_[i].get() : nullptr; }
  // A new last band (for control, when given).
  TCoolBand& AddBand(TWinControl* control = nullptr);
  void DeleteBand(int index);
  // The band showing control, or nullptr.
  TCoolBand* FindBand(const TControl* control) const;
  // The band at a client point, or nullptr.
  TCoolBand* BandAtPos(TPoint p) const;
  int RowCount() const { return rows_; }

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool on);
  bool BandBorderStyle() const { return band_borders_; }
  void SetBandBorderStyle(bool single) { band_borders_ = single; LayoutBands(); }
  // Lays the bands out again (called by every change).
  void LayoutBands();
  // The user moved or sized a band.
  void SetOnChange(TNotifyEvent h) { on_change_ = std::move(h); }

  // Size of the band's frame around its control: grip plus text at the left,
  // a 2-pixel border at the top, bottom and right.
  int BandLeftOverhead(const TCoolBand& b) const;
  static constexpr int kGripWidth = 10;
  static constexpr int kBandBorder = 2;
  static constexpr int kChevronWidth = 14;
  // The menu a chevron pops up (its entries those of the last press).
  TPopupMenu* ChevronMenu() const { return chevron_menu_.get(); }

 protected:
  void Paint(Canvas& canvas) override;
  void AlignControls(TControl* changed, TRect rect) override;
  // A band's control grew or shrank: its row (and, with AutoSize, the bar)
  // follows.
  void ChildResized(TControl& child) override;
  // A band's control shown or hidden lays the bands out again: a band
  // whose control is hidden takes no room, so a hidden tool bar leaves no
  // empty row behind (the band's own flag is left as it is).
  void ChildVisibleChanged(TControl& child) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  friend class TCoolBand;
  // How far a band gives way when its row is too narrow: its MinWidth (or
  // its floor, when that is more), the floor (grip, text, the first button
  // and the chevron of a tool bar), and the grip and text; and the width
  // its tool bar needs to show every button (0: no such need).
  struct GiveWay {
    int least_asked, floor, grip, need;
  };
  GiveWay GiveWayOf(const TCoolBand& b) const;
  void ShowChevronMenu(TCoolBand& band);
  void ClickHiddenButton(const TToolBar* bar, TToolButton* button);
  void MoveBand(TCoolBand* band, int index);
  void DragTo(int x, int y);
  TCoolBand* drag_ = nullptr;
  int drag_dx_ = 0;  // mouse x within the band at the press
  bool dragged_ = false;
  TNotifyEvent on_change_;
  std::unique_ptr<TPopupMenu> chevron_menu_;
  const TCoolBand* chevron_down_ = nullptr;  // its menu shows

  std::vector<std::unique_ptr<TCoolBand>> bands_;
  int rows_ = 0;
  bool auto_size_ = false;
  bool band_borders_ = true;
  bool laying_out_ = false;
};

}  // namespace qa
