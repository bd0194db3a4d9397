// Lists of text items: TListBox (single or multiple selection, TopIndex,
// an object per item) and TComboBox (a drop-down list under an edit:
// kDropDown lets the user type, kDropDownList only picks; ItemIndex -1
// when no item is chosen). The open drop-down list is a list box laid over
// the form; it closes when an item is picked, on Escape or when the combo
// box loses the focus. GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"
#include "platform/gfx/Edits.h"

namespace qa {

// Text items, each with an object pointer (the GUI library's TStrings with
// Objects).
class TStringItems {
 public:
  struct Item {
    std::string text;
    void* object = nullptr;
  };
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int i) const { return items_[i].text; }
  void* Object(int i) const { return items_[i].object; }
  int IndexOf(std::string_view text) const;
  const std::vector<Item>& All() const { return items_; }

 private:
  friend class TListBox;
  friend class TComboBox;
  std::vector<Item> items_;
};

class TListBox : public TCustomControl {
 public:
  using DrawItemEvent = std::function<void(TListBox& sender, int index, TRect rect, bool selected, Canvas& canvas)>;

  TListBox();

  const TStringItems& Items() const { return items_; }
  int AddItem(std::string text, void* object = nullptr);
  void InsertItem(int index, std::string text, void* object = nullptr);
  void DeleteItem(int index);
  void SetItems(const std::vector<std::string>& items);
  void Clear();
  // Clear() and then `count` AddItem calls, item i's text and object set by
  // fill(i, text, object), with one invalidation; the items' texts keep
  // their storage, so refilling a list of similar texts allocates nothing.
  void ReplaceItems(int count, const std::function<void(int, std::string&, void*&)>& fill);

  // The focused item (-1: none); single selection: the selected one.
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  bool Selected(int i) const;
  void SetSelected(int i, bool on);
  int SelCount() const;
  int TopIndex() const { return top_index_; }
  void SetTopIndex(int i);
  int ItemHeight() const { return item_height_ > 0 ? item_height_ : DefaultItemHeight(); }
  void SetItemHeight(int px);
  // The item at p (client), -1 when none (existing false: the row count
  // past the last item).
  int ItemAtPos(TPoint p, bool existing = true) const;
  TRect ItemRect(int i) const;
  int VisibleItems() const;
  // Owner-drawn items.
  void SetOnDrawItem(DrawItemEvent h) { on_draw_item_ = std::move(h); }

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  int DefaultItemHeight() const;
  TRect ListRect() const;
  bool NeedsScrollBar() const;
  void MakeVisible(int i);
  void SelectByUser(int i, TShiftState shift);

  TStringItems items_;
  std::vector<bool> selected_;
  int item_index_ = -1;
  int anchor_ = -1;
  int top_index_ = 0;
  int item_height_ = 0;
  bool multi_select_ = false;
  DrawItemEvent on_draw_item_;
};

enum class TComboBoxStyle : uint8_t { kDropDown, kDropDownList };

class TDropDownForm;

class TComboBox : public TCustomEdit {
 public:
  // Owner-drawn items (a colour box draws its colours): the open list draws
  // each item through it, and a kDropDownList box its chosen item. The
  // item's background is filled and the canvas's font colour set (the
  // highlight's when selected) before the call.
  using DrawItemEvent = std::function<void(TComboBox& sender, int index, TRect rect, bool selected, Canvas& canvas)>;

  TComboBox();
  ~TComboBox() override;

  const TStringItems& Items() const { return items_; }
  int AddItem(std::string text, void* object = nullptr);
  void SetItems(const std::vector<std::string>& items);
  void Clear();
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle s);
  // -1: no item (the text of an editable box then is the user's).
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i);
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int n) { drop_down_count_ = std::max(n, 1); }
  bool DroppedDown() const { return drop_list_ != nullptr; }
  void SetDroppedDown(bool on);
  // The open list (nullptr while closed). It sits in a popup form of its
  // own under the box (on the desktop a window of its own, free of the
  // edges of the box's form); a press outside it closes it.
  TListBox* DropList() const { return drop_list_; }

  // The user picked an item (after OnChange).
  void SetOnSelect(TNotifyEvent h) { on_select_ = std::move(h); }
  void SetOnDropDown(TNotifyEvent h) { on_drop_down_ = std::move(h); }
  void SetOnCloseUp(TNotifyEvent h) { on_close_up_ = std::move(h); }
  void SetOnDrawItem(DrawItemEvent h) {
    on_draw_item_ = std::move(h);
    Invalidate();
  }

  bool WantsKey(uint16_t key, TShiftState shift) const override;

 protected:
  TRect TextArea() const override;
  void Paint(Canvas& canvas) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void TextChanged() override;
  void DoExit() override;
  void VisibleChanged() override;

 private:
  friend class TDropDownForm;
  void Pick(int i);  // a user's choice
  TRect ButtonRect() const;

  TStringItems items_;
  TComboBoxStyle style_ = TComboBoxStyle::kDropDown;
  int item_index_ = -1;
  int drop_down_count_ = 8;
  bool setting_ = false;
  TListBox* drop_list_ = nullptr;
  std::unique_ptr<TDropDownForm> drop_form_;  // kept once made: a pick runs inside it
  TNotifyEvent on_select_, on_drop_down_, on_close_up_;
  DrawItemEvent on_draw_item_;
};

}  // namespace qa
