// TListView in report style: a header of columns over rows of items, each
// with a caption (first column), sub-items (the next columns), an optional
// check box, a picture and a data pointer. Rows are selected by click (Ctrl
// toggles and Shift extends with MultiSelect) and by the arrows, Home, End
// and the page keys; Space or a click on the box toggles the check. With
// RowSelect the whole row shows selected, else the caption alone. A
// column's right border in the header drags its width (the sizing cursor
// shows over it).
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"
#include "platform/gfx/StdControls.h"

namespace qa {

class TImageList;
class TListView;

struct TListColumn {
  std::string caption;
  int width = 50;
  TAlignment alignment = TAlignment::kLeftJustify;
};

class TListItem {
 public:
  explicit TListItem(TListView* view) : view_(view) {}
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string c);
  std::vector<std::string>& SubItems() { return sub_items_; }
  const std::vector<std::string>& SubItems() const { return sub_items_; }
  // After changing SubItems().
  void Changed();
  bool Checked() const { return checked_; }
  void SetChecked(bool on);
  bool Selected() const { return selected_; }
  void SetSelected(bool on);
  void* Data() const { return data_; }
  void SetData(void* d) { data_ = d; }
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int i);
  int Index() const;

 private:
  friend class TListView;
  TListView* view_;
  std::string caption_;
  std::vector<std::string> sub_items_;
  void* data_ = nullptr;
  int image_index_ = -1;
  bool checked_ = false;
  bool selected_ = false;
};

class TListView : public TCustomControl {
 public:
  using SelectItemEvent = std::function<void(TListView& sender, TListItem* item, bool selected)>;

  TListView();
  ~TListView() override;

  TListColumn& AddColumn(std::string caption, int width, TAlignment a = TAlignment::kLeftJustify);
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  TListColumn& Column(int i) { return columns_[i]; }

  TListItem* AddItem(std::string caption, std::vector<std::string> sub_items = {});
  int ItemCount() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int i) const { return i >= 0 && i < ItemCount() ? items_[i].get() : nullptr; }
  void DeleteItem(int i);
  void Clear();
  void BeginUpdate() { ++update_; }
  void EndUpdate();

  bool Checkboxes() const { return checkboxes_; }
  void SetCheckboxes(bool on);
  bool RowSelect() const { return row_select_; }
  void SetRowSelect(bool on);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool on);
  TImageList* SmallImages() const { return images_; }
  // A small-image list also sets the rows' height: at least the pictures'
  // height + 1.
  void SetSmallImages(TImageList* images);
  // Without column headers the rows start at the top edge.
  bool ShowColumnHeaders() const { return show_headers_; }
  void SetShowColumnHeaders(bool on);
  int HeaderHeight() const { return show_headers_ ? kHeaderHeight : 0; }
  // Silver lines between the rows and the columns.
  bool GridLines() const { return grid_lines_; }
  void SetGridLines(bool on);

  // The first selected item, or nullptr; setting selects it alone.
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  int SelCount() const;
  TListItem* ItemFocused() const { return Item(focused_); }
  int TopIndex() const { return top_; }
  void SetTopIndex(int i);
  int RowHeight() const;
  int VisibleRows() const;
  TListItem* GetItemAt(int x, int y) const;
  TRect ItemRect(int i) const;

  // A selection change of one item (the user's or the program's).
  void SetOnSelectItem(SelectItemEvent h) { on_select_item_ = std::move(h); }
  // The user toggled a check box.
  void SetOnItemChecked(std::function<void(TListView&, TListItem*)> h) { on_item_checked_ = std::move(h); }
  void SetOnColumnClick(std::function<void(TListView&, int column)> h) { on_column_click_ = std::move(h); }
  // After the user dragged a column's width.
  void SetOnColumnResized(std::function<void(TListView&, int column)> h) { on_column_resized_ = std::move(h); }
  // The column whose right border is within 3 pixels of x in the header, or -1.
  int ColumnBorderAt(int x, int y) const;

  static constexpr int kHeaderHeight = 17;

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void DoEnter() override { Invalidate(); TCustomControl::DoEnter(); }
  void DoExit() override { Invalidate(); TCustomControl::DoExit(); }

 private:
  friend class TListItem;
  TRect RowsRect() const;
  bool NeedsBar() const;
  void SelectOne(int i, bool on);
  void SelectByUser(int i, TShiftState shift);
  void MakeVisible(int i);
  void ItemChanged(TListItem* item);
  void ToggleCheck(TListItem* item);

  std::vector<TListColumn> columns_;
  std::vector<std::unique_ptr<TListItem>> items_;
  TImageList* images_ = nullptr;
  int top_ = 0;
  int focused_ = -1;
  int anchor_ = -1;
  int update_ = 0;
  bool checkboxes_ = false;
  bool row_select_ = false;
  bool multi_select_ = false;
  bool show_headers_ = true;
  bool grid_lines_ = false;
  SelectItemEvent on_select_item_;
  std::function<void(TListView&, TListItem*)> on_item_checked_;
  std::function<void(TListView&, int)> on_column_click_, on_column_resized_;
  int sizing_ = -1;  // the column being sized
  int sizing_from_ = 0;
  int sizing_width_ = 0;
};

}  // namespace qa
