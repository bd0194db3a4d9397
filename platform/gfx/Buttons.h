// Buttons and check controls: TButton (Default takes Return, Cancel takes
// Escape, ModalResult ends the form's ShowModal), TBitBtn (a button with a
// picture and a kind), TSpeedButton (a flat graphic button; buttons of one
// GroupIndex are exclusive), TCheckBox, TRadioButton (exclusive among its
// siblings), TGroupBox (a captioned frame) and TRadioGroup (a group box of
// radio buttons made from Items). As in the GUI library, setting Checked
// (or ItemIndex) by code raises OnClick too. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Control.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"

namespace qa {

class TButton : public TCustomControl {
 public:
  TButton();

  // Return presses the button while no other button has the focus.
  bool Default() const { return default_; }
  void SetDefault(bool on);
  // Escape presses the button.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool on) { cancel_ = on; }
  // Given to the form when the button is pressed (kMrNone: nothing).
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult r) { modal_result_ = r; }
  // Presses the button (as a click).
  void Press() { Click(); }

  bool DialogKey(uint16_t key, TShiftState shift) override;

 protected:
  void Paint(Canvas& canvas) override;
  void Click() override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;
  // Draws the face's content (caption) in r.
  virtual void PaintContent(Canvas& canvas, TRect r);
  bool pressed_ = false;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modal_result_ = kMrNone;
};

enum class TBitBtnKind : uint8_t { kCustom, kOK, kCancel, kYes, kNo, kClose, kHelp, kAbort, kRetry, kIgnore, kAll };

class TBitBtn : public TButton {
 public:
  TBitBtn() = default;
  // A kind sets the modal result and, for OK/Cancel, Default/Cancel.
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind k);
  TBitmap& Glyph() { return glyph_; }
  void GlyphChanged() { Invalidate(); }

 protected:
  void PaintContent(Canvas& canvas, TRect r) override;

 private:
  TBitBtnKind kind_ = TBitBtnKind::kCustom;
  TBitmap glyph_;
};

class TSpeedButton : public TGraphicControl {
 public:
  TSpeedButton();

  // Buttons of the same non-zero GroupIndex on one parent: one is down.
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int g) { group_index_ = g; }
  bool Down() const { return down_; }
  void SetDown(bool on);
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool on) { allow_all_up_ = on; }
  bool Flat() const { return flat_; }
  void SetFlat(bool on);
  TBitmap& Glyph() { return glyph_; }

 protected:
  void Paint(Canvas& canvas) override;
  void Click() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseLeave() override;

 private:
  int group_index_ = 0;
  bool down_ = false;
  bool allow_all_up_ = false;
  bool flat_ = false;
  bool pressed_ = false;
  bool hot_ = false;
  TBitmap glyph_;
};

class TCheckBox : public TCustomControl {
 public:
  TCheckBox();

  bool Checked() const { return state_ == TCheckBoxState::kChecked; }
  void SetChecked(bool on) { SetState(on ? TCheckBoxState::kChecked : TCheckBoxState::kUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState s);
  // A click goes unchecked -> checked -> grayed -> unchecked.
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool on) { allow_grayed_ = on; }

 protected:
  void Paint(Canvas& canvas) override;
  void Click() override;
  void KeyPress(char32_t& key) override;
  void DoEnter() override { Invalidate(); TCustomControl::DoEnter(); }
  void DoExit() override { Invalidate(); TCustomControl::DoExit(); }

 private:
  void Toggle();
  TCheckBoxState state_ = TCheckBoxState::kUnchecked;
  bool allow_grayed_ = false;
};

class TRadioButton : public TCustomControl {
 public:
  TRadioButton();

  bool Checked() const { return checked_; }
  // Checking turns the sibling radio buttons off and raises OnClick.
  void SetChecked(bool on);

 protected:
  void Paint(Canvas& canvas) override;
  void Click() override;
  void KeyPress(char32_t& key) override;
  // The arrows check and focus the next (previous) radio button of the group.
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override { Invalidate(); TCustomControl::DoEnter(); }
  void DoExit() override { Invalidate(); TCustomControl::DoExit(); }

 private:
  bool checked_ = false;
};

class TGroupBox : public TCustomControl {
 public:
  TGroupBox();
  TRect AlignRect() const override;

 protected:
  void Paint(Canvas& canvas) override;
};

class TRadioGroup : public TGroupBox {
 public:
  TRadioGroup();

  const std::vector<std::string>& Items() const { return items_; }
  void SetItems(std::vector<std::string> items);
  void AddItem(std::string item);
  // -1: none checked.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i);
  int Columns() const { return columns_; }
  void SetColumns(int n);
  TRadioButton* Button(int i) const { return i >= 0 && i < static_cast<int>(buttons_.size()) ? buttons_[i] : nullptr; }

 protected:
  void Resize() override;

 private:
  void Rebuild();
  void ArrangeButtons();
  std::vector<std::string> items_;
  std::vector<TRadioButton*> buttons_;
  int item_index_ = -1;
  int columns_ = 1;
  bool updating_ = false;
};

}  // namespace qa
