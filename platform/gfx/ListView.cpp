/*
 * Keeps rows of items under a header of columns, paints them, and turns mouse and keyboard input
 * into scrolling, selection, checks and column widths. Geometry starts at RowHeight, NeedsBar and
 * RowsRect, which painting and hit tests share, so a change there moves both together. User
 * selection goes through SelectByUser to SelectOne, which sets the flag, repaints the row and
 * tells the handler. Items keep a pointer back to their view and report changes through
 * ItemChanged. Between BeginUpdate and EndUpdate those row repaints are held back, and the last
 * EndUpdate repaints the whole view.
 */
#include "platform/gfx/ListView.h"

#include <algorithm>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/ImageList.h"

namespace qa {

namespace {
// Border thickness on each side. The header, the rows and the hit tests all start from it, so they
// must keep using the same value.
constexpr int kViewEdge = 2;
// Width set aside for the check box in the first column. Paint shifts the picture and text by it,
// and MouseDown takes a press inside it as a toggle.
constexpr int kListCheckWidth = 18;
}  // namespace

// ============================================================================
// TListItem
// ============================================================================

void TListItem::SetCaption(std::string c) {
  caption_ = std::move(c);
  Changed();
}

void TListItem::Changed() { view_->ItemChanged(this); }

// Changes and repaints the box without calling the OnItemChecked handler; ToggleCheck is the path
// that reports.
void TListItem::SetChecked(bool on) {
  if (checked_ == on) return;
  checked_ = on;
  Changed();
}

// With MultiSelect this adds to the selection, whereas TListView::SetSelected also deselects the
// other items.
void TListItem::SetSelected(bool on) { view_->SelectOne(Index(), on); }

void TListItem::SetImageIndex(int i) {
  image_index_ = i;
  Changed();
}

// Searches the view from the start, so the cost grows with the item's position. No index is
// stored, which means insertions and deletions have nothing to renumber.
int TListItem::Index() const {
  for (int i = 0; i < view_->ItemCount(); ++i) {
    if (view_->Item(i) == this) return i;
  }
  return -1;
}

// ============================================================================
// TListView
// ============================================================================

TListView::TListView() {
  SetBounds(0, 0, 250, 150);
  SetColor(kColorWindow);
  SetTabStop(true);
}

TListView::~TListView() = default;

// The returned reference points into a vector, so adding another column may invalidate it.
TListColumn& TListView::AddColumn(std::string caption, int width, TAlignment a) {
  columns_.push_back({std::move(caption), width, a});
  Invalidate();
  return columns_.back();
}

// The view owns the item. Each one is allocated separately, so the returned pointer stays valid
// while the list grows, until DeleteItem or Clear destroys the item.
TListItem* TListView::AddItem(std::string caption, std::vector<std::string> sub_items) {
  auto item = std::make_unique<TListItem>(this);
  item->caption_ = std::move(caption);
  item->sub_items_ = std::move(sub_items);
  items_.push_back(std::move(item));
  if (update_ == 0) Invalidate();
  return items_.back().get();
}

void TListView::DeleteItem(int i) {
  if (i < 0 || i >= ItemCount()) return;
  items_.erase(items_.begin() + i);
  // Deleting the last of three rows while it has the focus moves focused_ from 2 to 1; deleting
  // the only row leaves -1, meaning none.
  if (focused_ >= ItemCount()) focused_ = ItemCount() - 1;
  anchor_ = std::min(anchor_, ItemCount() - 1);
  // Setting the same index again clamps it to the shorter list, so the view does not stay scrolled
  // past the end.
  SetTopIndex(top_);
  Invalidate();
}

void TListView::Clear() {
  items_.clear();
  top_ = 0;
  focused_ = anchor_ = -1;
  Invalidate();
}

void TListView::EndUpdate() {
  // Calls nest, and only the one that brings the count back to zero refreshes. An extra call at
  // zero does nothing.
  if (update_ > 0 && --update_ == 0) {
    SetTopIndex(top_);
    Invalidate();
  }
}

void TListView::SetCheckboxes(bool on) {
  checkboxes_ = on;
  Invalidate();
}

void TListView::SetRowSelect(bool on) {
  row_select_ = on;
  Invalidate();
}

void TListView::SetGridLines(bool on) {
  if (grid_lines_ == on) return;
  grid_lines_ = on;
  Invalidate();
}

void TListView::SetShowColumnHeaders(bool on) {
  if (show_headers_ == on) return;
  show_headers_ = on;
  Invalidate();
}

void TListView::SetMultiSelect(bool on) {
  multi_select_ = on;
  Invalidate();
}

void TListView::SetSmallImages(TImageList* images) {
  // Only the pointer is kept and the view never deletes the list, so it must stay alive until
  // replaced here or set to null.
  images_ = images;
  Invalidate();
}

void TListView::ItemChanged(TListItem* item) {
  // Tested before Index(), which also saves the linear search for each change in a bulk update.
  if (update_ > 0) return;
  int i = item->Index();
  // The extra row covers one cut off at the bottom edge, which VisibleRows does not count.
  if (i >= top_ && i < top_ + VisibleRows() + 1) InvalidateRect(ItemRect(i));
}

TListItem* TListView::Selected() const {
  for (auto& it : items_) {
    if (it->selected_) return it.get();
  }
  return nullptr;
}

int TListView::SelCount() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](auto& it) { return it->selected_; }));
}

// The single place where selected_ changes. In single selection the other rows are cleared first,
// so the handler hears of the deselections before the new selection. An index out of range is
// ignored.
void TListView::SelectOne(int i, bool on) {
  TListItem* item = Item(i);
  if (item == nullptr) return;
  if (on && !multi_select_) {
    for (int k = 0; k < ItemCount(); ++k) {
      if (k != i && items_[k]->selected_) SelectOne(k, false);
    }
  }
  // An unchanged state ends here, so the handler hears real changes only and callers may loop over
  // every row freely.
  if (item->selected_ == on) return;
  item->selected_ = on;
  if (on) focused_ = i;
  ItemChanged(item);
  if (on_select_item_) on_select_item_(*this, item, on);
}

// Null just clears the selection and leaves the focus where it was.
void TListView::SetSelected(TListItem* item) {
  for (int k = 0; k < ItemCount(); ++k) {
    if (items_[k].get() != item && items_[k]->selected_) SelectOne(k, false);
  }
  if (item != nullptr) {
    int i = item->Index();
    SelectOne(i, true);
    focused_ = anchor_ = i;
    MakeVisible(i);
  }
}

void TListView::SelectByUser(int i, TShiftState shift) {
  if (i < 0 || i >= ItemCount()) return;
  if (multi_select_ && (shift & kSsCtrl)) {
    SelectOne(i, !items_[i]->selected_);
    anchor_ = i;
  } else if (multi_select_ && (shift & kSsShift)) {
    // The range runs from the anchor, which stays put so that the next Shift click measures from
    // the same row. With anchor 2, a click on 5 selects 2 to 5, and then a click on 1 selects 1 to
    // 2.
    int a = anchor_ < 0 ? i : anchor_;
    for (int k = 0; k < ItemCount(); ++k) SelectOne(k, k >= std::min(a, i) && k <= std::max(a, i));
  } else {
    for (int k = 0; k < ItemCount(); ++k) {
      if (k != i) SelectOne(k, false);
    }
    SelectOne(i, true);
    anchor_ = i;
  }
  // Set again after the loops because SelectOne moves the focus to each row it newly selects,
  // which in a range need not be row i.
  focused_ = i;
  MakeVisible(i);
  Invalidate();
}

int TListView::RowHeight() const {
  int h = std::max(LineHeight(GetFont()) + 3, 16);
  if (images_ != nullptr) h = std::max(h, images_->Height() + 1);
  return h;
}

// Measures from the control's own height and not from RowsRect, which itself calls this and would
// recurse without end.
bool TListView::NeedsBar() const { return ItemCount() * RowHeight() > Height() - 2 * kViewEdge - HeaderHeight(); }

TRect TListView::RowsRect() const {
  TRect r{kViewEdge, kViewEdge + HeaderHeight(), Width() - kViewEdge, Height() - kViewEdge};
  if (NeedsBar()) r.right -= kScrollBarSize;
  return r;
}

// Counts whole rows and returns at least 1, so paging and scrolling still work in a very low
// control.
int TListView::VisibleRows() const { return std::max(RowsRect().Height() / RowHeight(), 1); }

void TListView::SetTopIndex(int i) {
  // The last allowed top puts the final row at the bottom: 20 items with 8 visible give 0 to 12. A
  // list that fits stays at 0.
  i = std::clamp(i, 0, std::max(ItemCount() - VisibleRows(), 0));
  if (i == top_) return;
  top_ = i;
  Invalidate();
}

void TListView::MakeVisible(int i) {
  if (i < top_) SetTopIndex(i);
  // Scrolls just far enough: with top 0 and 8 visible rows, row 10 gives top 3, showing rows 3 to
  // 10.
  if (i >= top_ + VisibleRows()) SetTopIndex(i - VisibleRows() + 1);
}

TRect TListView::ItemRect(int i) const {
  TRect r = RowsRect();
  int top = r.top + (i - top_) * RowHeight();
  return {r.left, top, r.right, top + RowHeight()};
}

TListItem* TListView::GetItemAt(int x, int y) const {
  TRect r = RowsRect();
  if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) return nullptr;
  return Item(top_ + (y - r.top) / RowHeight());
}

void TListView::ToggleCheck(TListItem* item) {
  item->SetChecked(!item->checked_);
  if (on_item_checked_) on_item_checked_(*this, item);
}

int TListView::ColumnBorderAt(int x, int y) const {
  if (y < kViewEdge || y >= kViewEdge + HeaderHeight()) return -1;
  int right = kViewEdge;
  for (int c = 0; c < ColumnCount(); ++c) {
    right += columns_[c].width;
    // With widths 50 and 80 the borders lie at 52 and 132, so x from 129 to 135 gives column 1.
    // Where two borders are close, the left one wins.
    if (x >= right - 3 && x <= right + 3) return c;
  }
  return -1;
}

void TListView::MouseMove(TShiftState shift, int x, int y) {
  if (sizing_ >= 0 && (shift & kSsLeft)) {
    // Works from the width and position stored at the press, not from the last move, so rounding
    // at the zero limit never adds up. Pressed at 51 with width 50, the mouse at 71 gives 70.
    int w = std::max(sizing_width_ + x - sizing_from_, 0);
    if (w != columns_[sizing_].width) {
      columns_[sizing_].width = w;
      Invalidate();
    }
  } else if (sizing_ < 0) {
    SetCursor(ColumnBorderAt(x, y) >= 0 ? kCrSizeWE : kCrDefault);
  }
  TCustomControl::MouseMove(shift, x, y);
}

void TListView::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::kLeft && sizing_ >= 0) {
    int c = sizing_;
    // Cleared before the handler runs, so the drag is already over if the handler calls back into
    // the view.
    sizing_ = -1;
    SetCursor(kCrDefault);
    if (on_column_resized_) on_column_resized_(*this, c);
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Tested before the header click, so a press near a border starts sizing and does not count as a
  // click on the column.
  if (button == TMouseButton::kLeft && !(shift & kSsDouble) && ColumnBorderAt(x, y) >= 0) {
    sizing_ = ColumnBorderAt(x, y);
    sizing_from_ = x;
    sizing_width_ = columns_[sizing_].width;
    SetCursor(kCrSizeWE);
  } else if (button == TMouseButton::kLeft && !(shift & kSsDouble)) {
    TRect rows = RowsRect();
    if (y >= kViewEdge && y < kViewEdge + HeaderHeight()) {
      int cx = kViewEdge;
      for (int c = 0; c < ColumnCount(); ++c) {
        if (x >= cx && x < cx + columns_[c].width) {
          if (on_column_click_) on_column_click_(*this, c);
          break;
        }
        cx += columns_[c].width;
      }
    } else if (NeedsBar() && x >= rows.right && x < rows.right + kScrollBarSize) {
      SetTopIndex(VScrollBarHit({rows.right, rows.top, rows.right + kScrollBarSize, rows.bottom}, y - rows.top, top_,
                                VisibleRows(), ItemCount()));
    } else if (TListItem* item = GetItemAt(x, y)) {
      if (checkboxes_ && x < rows.left + kListCheckWidth) {
        ToggleCheck(item);
      } else {
        SelectByUser(item->Index(), shift);
      }
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TListView::KeyDown(uint16_t& key, TShiftState shift) {
  // The base class goes first and may use up the key by setting it to 0, in which case the list
  // does not move.
  TCustomControl::KeyDown(key, shift);
  if (key == 0 || ItemCount() == 0) return;
  // One row less than a page, so a row of the old page stays in view.
  int page = std::max(VisibleRows() - 1, 1);
  int to;
  switch (key) {
    case kVkUp: to = focused_ - 1; break;
    case kVkDown: to = focused_ + 1; break;
    case kVkHome: to = 0; break;
    case kVkEnd: to = ItemCount() - 1; break;
    case kVkPrior: to = focused_ - page; break;
    case kVkNext: to = focused_ + page; break;
    case kVkSpace:
      if (checkboxes_ && ItemFocused() != nullptr) ToggleCheck(ItemFocused());
      key = 0;
      return;
    default: return;
  }
  key = 0;
  // Only Shift is passed on, so Ctrl with an arrow selects like the plain arrow. The clamp also
  // handles no focus: from -1, both Up and Down land on row 0.
  SelectByUser(std::clamp(to, 0, ItemCount() - 1), shift & kSsShift);
}

bool TListView::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  if (TCustomControl::MouseWheel(shift, delta, pos)) return true;
  // One wheel notch is 120 and moves three rows; a positive delta scrolls towards the start.
  SetTopIndex(top_ - delta / 120 * 3);
  return true;
}

void TListView::Paint(Canvas& canvas) {
  TRect r = ClientRect();
  DrawSunkenEdge(canvas, r);
  canvas.SetBrushColor(Color());
  canvas.FillRect(r);
  // The header.
  int x = kViewEdge;
  for (const TListColumn& c : columns_) {
    if (!show_headers_) break;
    TRect h{x, kViewEdge, x + c.width, kViewEdge + kHeaderHeight};
    DrawButtonFace(canvas, h, false);
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.SetFontColor(kColorBtnText);
    canvas.DrawText(c.caption, TRect{h.left + 4, h.top, h.right - 4, h.bottom},
                    kDtSingleLine | kDtVCenter | kDtEndEllipsis | kDtNoPrefix);
    x += c.width;
  }
  if (show_headers_ && x < Width() - kViewEdge) {
    DrawButtonFace(canvas, {x, kViewEdge, Width() - kViewEdge, kViewEdge + kHeaderHeight}, false);
  }
  TRect rows = RowsRect();
  if (NeedsBar()) {
    DrawVScrollBar(canvas, {rows.right, rows.top, rows.right + kScrollBarSize, rows.bottom}, top_, VisibleRows(),
                   ItemCount());
  }
  canvas.Save();
  // Keeps the cut-off last row and columns wider than the view from drawing over the border and
  // the scroll bar.
  canvas.IntersectClipRect(rows);
  bool focused = Focused();
  int last = std::min(ItemCount(), top_ + VisibleRows() + 1);
  for (int i = top_; i < last; ++i) {
    TListItem& item = *items_[i];
    TRect ir = ItemRect(i);
    int cx = ir.left;
    if (checkboxes_) {
      DrawCheckBox(canvas, cx + 2, ir.top + (ir.Height() - 13) / 2,
                   item.checked_ ? TCheckBoxState::kChecked : TCheckBoxState::kUnchecked, EffectiveEnabled());
    }
    // Without any columns one pass still runs, showing the caption across the full width.
    for (int c = 0; c < std::max(ColumnCount(), 1); ++c) {
      int w = ColumnCount() > 0 ? columns_[c].width : ir.Width();
      TRect cell{cx, ir.top, cx + w, ir.bottom};
      cx += w;
      // Column c shows sub-item c - 1. An item with fewer sub-items gives null, an empty cell.
      const std::string* text = c == 0 ? &item.caption_
                                       : (c - 1 < static_cast<int>(item.sub_items_.size()) ? &item.sub_items_[c - 1]
                                                                                           : nullptr);
      int tl = cell.left + 2;
      if (c == 0) {
        if (checkboxes_) tl += kListCheckWidth;
        if (images_ != nullptr) {
          images_->Draw(canvas, tl, ir.top + (ir.Height() - images_->Height()) / 2, item.image_index_);
          tl += images_->Width() + 2;
        }
      }
      bool sel = item.selected_ && (c == 0 || row_select_);
      TRect tr{tl, cell.top, cell.right - 2, cell.bottom};
      if (sel) {
        int right = row_select_ ? cell.right
                                : std::min(cell.right, tl + canvas.TextWidth(text != nullptr ? *text : "") + 4);
        canvas.SetBrushColor(focused ? kColorHighlight : kColorBtnFace);
        canvas.FillRect({tl - 2, cell.top, right, cell.bottom});
      }
      // Comes after the highlight, so with RowSelect the empty cells of a selected row are filled
      // too.
      if (text == nullptr) continue;
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.SetFontColor(sel && focused ? kColorHighlightText : GetFont().color);
      TAlignment a = ColumnCount() > 0 ? columns_[c].alignment : TAlignment::kLeftJustify;
      uint32_t align = a == TAlignment::kCenter ? kDtCenter : a == TAlignment::kRightJustify ? kDtRight : kDtLeft;
      canvas.DrawText(*text, tr, kDtSingleLine | kDtVCenter | kDtEndEllipsis | kDtNoPrefix | align);
    }
    if (focused && i == focused_) {
      canvas.SetPen(Pen{kColorBlack, 1, PenStyle::kDot, PenMode::kCopy});
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.Rectangle(ir);
    }
  }
  if (grid_lines_) {
    // A line under every shown row and at the right of every column.
    canvas.SetPen(Pen{kColorSilver, 1, PenStyle::kSolid, PenMode::kCopy});
    // Column lines stop at the last drawn row; with no rows they have no length.
    const int bottom = last > top_ ? ItemRect(last - 1).bottom : rows.top;
    for (int i = top_; i < last; ++i) {
      const int y = ItemRect(i).bottom - 1;
      canvas.MoveTo(rows.left, y);
      canvas.LineTo(rows.right, y);
    }
    int x = rows.left;
    for (const TListColumn& c : columns_) {
      x += c.width;
      canvas.MoveTo(x - 1, rows.top);
      canvas.LineTo(x - 1, bottom);
    }
  }
  canvas.Restore();
}

}  // namespace qa
