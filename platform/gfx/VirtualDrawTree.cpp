/*
 * Shows a flat list of rows of varying height under a header of movable, resizable columns, with
 * handlers doing the measuring, drawing and comparing. Changes to rows or header geometry only
 * mark the layout stale; the next question about positions runs LayoutRows, which measures rows,
 * gives them their tops and clamps the scroll offset. Painting, hit testing and scrolling then all
 * use a row's top minus the pixel offset, below the header. Presses in the header leave state in
 * MouseDown that MouseMove and MouseUp turn into a resize, a column move or a click.
 */
#include "platform/gfx/VirtualDrawTree.h"

#include <algorithm>
#include <numeric>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Event.h"

namespace qa {
namespace {

// An edge at x = 100 is caught from 97 to 103, both included.
constexpr int kVdtResizeGrip = 3;   // pixels either side of a column edge
constexpr int kVdtDragThreshold = 5;
constexpr int kVdtWheelStep = 3;    // default row heights a wheel notch

}  // namespace

// ---- TVTHeader -----------------------------------------------------------------------

void TVTHeader::SetHeight(int h) {
  h = std::max(h, 0);
  if (h == height_) return;
  height_ = h;
  tree_->HeaderChanged();
}

void TVTHeader::SetOptions(THeaderOptions o) {
  if (o == options_) return;
  options_ = o;
  tree_->HeaderChanged();
}

// The returned index is the column's place in storage and stays the same when the column is moved;
// position alone holds the display order, and a new column goes last.
int TVTHeader::AddColumn(std::string caption, int width) {
  TVTColumn c;
  c.caption = std::move(caption);
  c.width = std::max(width, 0);
  c.position = ColumnCount();
  columns_.push_back(std::move(c));
  tree_->HeaderChanged();
  return ColumnCount() - 1;
}

// Drops the measured heights as well as the layout, so the measure handler is asked again with the
// new width in place.
void TVTHeader::SetColumnWidth(int i, int width) {
  if (i < 0 || i >= ColumnCount()) return;
  width = std::max(width, Column(i).min_width);
  if (Column(i).width == width) return;
  Column(i).width = width;
  tree_->InvalidateNodeHeights();
}

void TVTHeader::SetColumnVisible(int i, bool on) {
  if (i < 0 || i >= ColumnCount() || Column(i).visible == on) return;
  Column(i).visible = on;
  tree_->InvalidateNodeHeights();
}

// Shifts the columns between the old and new place by one, so that positions stay free of gaps and
// duplicates. Moving position 1 to 3 among four columns turns 2 and 3 into 1 and 2, then the moved
// column takes 3. The strict comparisons with from leave the moved column itself alone in the
// loop.
void TVTHeader::MoveColumn(int i, int pos) {
  if (i < 0 || i >= ColumnCount()) return;
  pos = std::clamp(pos, 0, ColumnCount() - 1);
  const int from = Column(i).position;
  if (from == pos) return;
  for (TVTColumn& c : columns_) {
    if (from < pos && c.position > from && c.position <= pos) --c.position;
    if (pos < from && c.position >= pos && c.position < from) ++c.position;
  }
  Column(i).position = pos;
  tree_->HeaderChanged();
}

// Gives storage indexes in left-to-right order. Hidden columns keep their position and are dropped
// only after the sort, so a column shown again returns to its old place.
std::vector<int> TVTHeader::VisibleColumns() const {
  std::vector<int> order(columns_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return Column(a).position < Column(b).position; });
  std::erase_if(order, [this](int c) { return !Column(c).visible; });
  return order;
}

TRect TVTHeader::ColumnRect(int i) const {
  if (i < 0 || i >= ColumnCount() || !Column(i).visible) return {};
  int x = 0;
  for (int c : VisibleColumns()) {
    if (c == i) return {x, 0, x + Column(c).width, Visible() ? height_ : 0};
    x += Column(c).width;
  }
  return {};
}

// A column owns its left edge but not its right one: with widths 50 and 80, x = 50 is the second
// column and x = 130 is none.
int TVTHeader::ColumnAt(int x) const {
  int left = 0;
  for (int c : VisibleColumns()) {
    if (x >= left && x < left + Column(c).width) return c;
    left += Column(c).width;
  }
  return kNoColumn;
}

int TVTHeader::TotalWidth() const {
  int w = 0;
  for (int c : VisibleColumns()) w += Column(c).width;
  return w;
}

// Only records the column and repaints; the rows keep their order until SortTree is called. An
// index out of range clears the sort column.
void TVTHeader::SetSortColumn(int c) {
  if (c < kNoColumn || c >= ColumnCount()) c = kNoColumn;
  if (c == sort_column_) return;
  sort_column_ = c;
  tree_->Invalidate();
}

void TVTHeader::SetSortDirection(TSortDirection d) {
  if (d == sort_direction_) return;
  sort_direction_ = d;
  tree_->Invalidate();
}

void TVTHeader::SetCheckState(TCheckState s) {
  if (s == check_state_) return;
  check_state_ = s;
  tree_->Invalidate();
}

// ---- TVirtualDrawTree ----------------------------------------------------------------

TVirtualDrawTree::TVirtualDrawTree() {
  SetColor(kColorWhite);
  SetTabStop(true);
}

TVirtualDrawTree::~TVirtualDrawTree() = default;

TVTNode* TVirtualDrawTree::Node(int i) const {
  return i >= 0 && i < RootNodeCount() ? nodes_[static_cast<size_t>(i)].get() : nullptr;
}

// The returned pointer survives later additions and sorting, because the vector moves the owning
// pointers and not the nodes.
TVTNode* TVirtualDrawTree::AddChild(std::any data) {
  auto node = std::make_unique<TVTNode>();
  node->data_ = std::move(data);
  node->index_ = RootNodeCount();
  nodes_.push_back(std::move(node));
  MarkLayoutStale();
  return nodes_.back().get();
}

// Searches by address without reading through the pointer, so a node that is not in this tree is
// ignored. The selection is cleared before the erase destroys the node, and the rest are
// renumbered because RowRect looks nodes up by index_.
void TVirtualDrawTree::DeleteNode(TVTNode* node) {
  if (node == nullptr) return;
  auto it = std::find_if(nodes_.begin(), nodes_.end(), [node](const auto& p) { return p.get() == node; });
  if (it == nodes_.end()) return;
  if (selected_ == node) selected_ = nullptr;
  nodes_.erase(it);
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i);
  MarkLayoutStale();
}

void TVirtualDrawTree::Clear() {
  selected_ = nullptr;
  nodes_.clear();
  offset_y_ = 0;
  MarkLayoutStale();
}

void TVirtualDrawTree::BeginUpdate() { ++update_; }

// Calls nest, and one without a matching BeginUpdate does nothing. Repaints held back during the
// update are made up for here by one full repaint.
void TVirtualDrawTree::EndUpdate() {
  if (update_ > 0 && --update_ == 0) MarkLayoutStale();
}

void TVirtualDrawTree::SetCheckState(TVTNode& node, TCheckState s) {
  if (node.check_state_ == s) return;
  node.check_state_ = s;
  if (!Updating()) InvalidateNode(node);
}

void TVirtualDrawTree::SetAllCheckStates(TCheckState s) {
  for (auto& n : nodes_) {
    if (n->check_type_ == TCheckType::kCheckBox) n->check_state_ = s;
  }
  Invalidate();
}

void TVirtualDrawTree::SetSelected(TVTNode* node) {
  if (node == selected_) return;
  if (selected_ != nullptr) InvalidateNode(*selected_);
  selected_ = node;
  if (node != nullptr) {
    // Scrolling comes first so that the rectangle invalidated next is the row's final place.
    ScrollIntoView(*node);
    InvalidateNode(*node);
  }
}

void TVirtualDrawTree::SetSelectionColors(const TVTSelectionColors& c) {
  selection_ = c;
  Invalidate();
}

void TVirtualDrawTree::SetDefaultNodeHeight(int h) {
  h = std::max(h, 1);
  if (h == default_height_) return;
  default_height_ = h;
  InvalidateNodeHeights();
}

// A negative height_ means not measured yet, so the handler runs once per node until
// InvalidateNodeHeights resets it. The minimum of 1 keeps row tops strictly increasing, which the
// search in GetNodeAt builds on.
int TVirtualDrawTree::NodeHeight(TVTNode& node) {
  if (node.height_ < 0) {
    int h = default_height_;
    if (on_measure_) on_measure_(*this, node, h);
    node.height_ = std::max(h, 1);
  }
  return node.height_;
}

void TVirtualDrawTree::InvalidateNodeHeights() {
  for (auto& n : nodes_) n->height_ = -1;
  MarkLayoutStale();
}

// Skipped during an update, since the last EndUpdate repaints everything. Clipping to the list
// keeps a half-scrolled row from invalidating the header.
void TVirtualDrawTree::InvalidateNode(TVTNode& node) {
  if (Updating()) return;
  TRect r = RowRect(node).Intersect(ListRect());
  if (!r.IsEmpty()) InvalidateRect(r);
}

void TVirtualDrawTree::HeaderChanged() { MarkLayoutStale(); }

void TVirtualDrawTree::MarkLayoutStale() {
  layout_stale_ = true;
  if (!Updating()) Invalidate();
}

// Stacks the rows: heights 20, 30 and 20 give tops 0, 20 and 50 and a total of 70. Tops are
// relative to the list's content, so scrolling does not make them stale.
void TVirtualDrawTree::LayoutRows() {
  if (!layout_stale_) return;
  int y = 0;
  for (auto& n : nodes_) {
    n->top_ = y;
    y += NodeHeight(*n);
  }
  total_height_ = y;
  layout_stale_ = false;
  // Must follow the new total, which MaxOffset reads; it pulls the offset back when the content
  // has become shorter.
  offset_y_ = std::clamp(offset_y_, 0, MaxOffset());
}

int TVirtualDrawTree::TotalHeight() {
  LayoutRows();
  return total_height_;
}

int TVirtualDrawTree::HeaderBottom() const { return header_.Visible() ? header_.Height() : 0; }

bool TVirtualDrawTree::NeedsScrollBar() {
  LayoutRows();
  return total_height_ > std::max(Height() - HeaderBottom(), 0);
}

TRect TVirtualDrawTree::ListRect() const {
  TRect r{0, HeaderBottom(), Width(), Height()};
  // Whether the scroll bar takes space depends on the total height, so even this const query may
  // have to run the pending layout.
  auto* self = const_cast<TVirtualDrawTree*>(this);
  if (self->NeedsScrollBar()) r.right -= kScrollBarSize;
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// With a total of 70 and 50 pixels of list, the offset may reach 20. Reads total_height_ as it
// stands, so a caller that needs a fresh value runs LayoutRows first, as SetOffsetY does.
int TVirtualDrawTree::MaxOffset() {
  const int page = std::max(Height() - HeaderBottom(), 0);
  return std::max(total_height_ - page, 0);
}

void TVirtualDrawTree::SetOffsetY(int y) {
  LayoutRows();
  y = std::clamp(y, 0, MaxOffset());
  if (y == offset_y_) return;
  offset_y_ = y;
  Invalidate();
}

// The result may lie partly or wholly outside the list; callers intersect it with ListRect where
// that matters. With the list at 20, a node top of 50 and an offset of 30, the row starts at 40. A
// node that is not at its index in this tree gets an empty rectangle.
TRect TVirtualDrawTree::RowRect(const TVTNode& node) {
  LayoutRows();
  if (node.index_ < 0 || node.index_ >= RootNodeCount() || nodes_[static_cast<size_t>(node.index_)].get() != &node) {
    return {};
  }
  const TRect list = ListRect();
  const int top = list.top + node.top_ - offset_y_;
  return {list.left, top, list.right, top + node.height_};
}

TRect TVirtualDrawTree::CellRect(const TVTNode& node, int column) {
  TRect row = RowRect(node);
  TRect col = header_.ColumnRect(column);
  if (row.IsEmpty() || col.IsEmpty()) return {};
  return {col.left, row.top, col.right, row.bottom};
}

bool TVirtualDrawTree::IsRowVisible(const TVTNode& node) {
  TRect r = RowRect(node);
  return !r.IsEmpty() && !r.Intersect(ListRect()).IsEmpty();
}

TVTNode* TVirtualDrawTree::GetNodeAt(int x, int y) {
  const TRect list = ListRect();
  if (!list.Contains({x, y})) return nullptr;
  const int yy = y - list.top + offset_y_;
  // Finds the first row that starts below yy; the one before it is the candidate. With tops 0, 20
  // and 50, yy = 35 stops at 50 and yields the row at 20. The height check afterwards rejects
  // points below the last row.
  auto it = std::upper_bound(nodes_.begin(), nodes_.end(), yy, [](int v, const auto& n) { return v < n->top_; });
  if (it == nodes_.begin()) return nullptr;
  TVTNode* n = std::prev(it)->get();
  return yy < n->top_ + n->height_ ? n : nullptr;
}

void TVirtualDrawTree::ScrollIntoView(TVTNode& node) {
  TRect r = RowRect(node);
  if (r.IsEmpty()) return;
  const TRect list = ListRect();
  if (r.top < list.top) {
    SetOffsetY(offset_y_ - (list.top - r.top));
  } else if (r.bottom > list.bottom) {
    // The smaller distance wins, so a row taller than the list is aligned at its top. In a list
    // from 0 to 100, a row at 90 to 130 scrolls by 30, while one at 40 to 200 scrolls by 40 and
    // not 100.
    SetOffsetY(offset_y_ + std::min(r.bottom - list.bottom, r.top - list.top));
  }
}

void TVirtualDrawTree::SortTree(int column, TSortDirection direction) {
  if (!on_compare_ || column == kNoColumn || nodes_.size() < 2) return;
  // Equal rows return false in both directions, as a strict ordering requires, and so keep their
  // present order. The selection follows its node, being held as a pointer.
  std::stable_sort(nodes_.begin(), nodes_.end(), [&](const auto& a, const auto& b) {
    const int c = on_compare_(*this, *a, *b, column);
    return direction == TSortDirection::kAscending ? c < 0 : c > 0;
  });
  for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i);
  MarkLayoutStale();
}

// ---- painting ------------------------------------------------------------------------

void TVirtualDrawTree::PaintHeader(Canvas& canvas) {
  if (!header_.Visible() || header_.Height() <= 0) return;
  const int h = header_.Height();
  // Owner drawing needs both the option and a handler; with either one lacking, the standard
  // header is drawn.
  const bool owner = (header_.Options() & kHoOwnerDraw) != 0 && on_draw_header_;
  int x = 0;
  for (int c : header_.VisibleColumns()) {
    TRect r{x, 0, x + header_.Column(c).width, h};
    x = r.right;
    canvas.Save();
    canvas.IntersectClipRect(r);
    if (owner) {
      on_draw_header_(*this, canvas, c, r);
    } else {
      canvas.SetBrushColor(kColorBtnFace);
      canvas.FillRect(r);
      canvas.SetPenColor(kColorBtnShadow);
      canvas.MoveTo(r.right - 1, r.top);
      canvas.LineTo(r.right - 1, r.bottom);
      canvas.MoveTo(r.left, r.bottom - 1);
      canvas.LineTo(r.right, r.bottom - 1);
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.SetFontColor(kColorBtnText);
      canvas.DrawText(header_.Column(c).caption, r, kDtCenter | kDtVCenter | kDtSingleLine | kDtEndEllipsis);
    }
    canvas.Restore();
  }
  // The strip right of the last column is offered to the same handler with kNoColumn in place of a
  // column.
  if (x < Width()) {
    TRect rest{x, 0, Width(), h};
    canvas.Save();
    canvas.IntersectClipRect(rest);
    if (owner) {
      on_draw_header_(*this, canvas, kNoColumn, rest);
    } else {
      canvas.SetBrushColor(kColorBtnFace);
      canvas.FillRect(rest);
    }
    canvas.Restore();
  }
}

void TVirtualDrawTree::Paint(Canvas& canvas) {
  LayoutRows();
  PaintHeader(canvas);
  const TRect list = ListRect();
  if (NeedsScrollBar()) {
    // The scroll bar counts in pixels of the whole list.
    DrawVScrollBar(canvas, {list.right, list.top, list.right + kScrollBarSize, list.bottom}, offset_y_,
                   list.Height(), total_height_);
  }
  canvas.Save();
  canvas.IntersectClipRect(list);
  const TRect clip = canvas.ClipRect();
  const std::vector<int> columns = header_.VisibleColumns();
  int bottom = list.top;
  const bool focused = Focused();
  for (auto& up : nodes_) {
    TVTNode& n = *up;
    const int top = list.top + n.top_ - offset_y_;
    const TRect row{list.left, top, list.right, top + n.height_};
    // Updated before the skip below, so rows above the clip still count towards where the empty
    // area starts. After an early break it is already past the clip, and the background fill has
    // no visible effect.
    bottom = row.bottom;
    if (row.bottom <= clip.top) continue;
    if (row.top >= clip.bottom) break;
    TColor color = Color();
    if (&n == selected_) color = focused ? selection_.focused : selection_.unfocused;
    // Whatever a handler draws in the row here is covered by the fill that follows;
    // on_after_paint_ runs last and draws over the cells.
    if (on_before_erase_) on_before_erase_(*this, canvas, n, row, color);
    canvas.SetBrushColor(color);
    canvas.FillRect(row);
    int x = list.left;
    for (int c : columns) {
      const TRect cell{x, row.top, x + header_.Column(c).width, row.bottom};
      x = cell.right;
      if (cell.right <= clip.left || cell.left >= clip.right) continue;
      canvas.Save();
      canvas.IntersectClipRect(cell);
      if (on_draw_cell_) {
        on_draw_cell_(*this, TPaintInfo{canvas, n, c, cell});
      } else if (c == 0) {
        canvas.SetBrushStyle(BrushStyle::kClear);
        canvas.SetFontColor(&n == selected_ && focused ? kColorHighlightText : kColorWindowText);
        canvas.DrawText(std::to_string(n.index_ + 1), cell, kDtCenter | kDtVCenter | kDtSingleLine);
      }
      canvas.Restore();
    }
    if (on_after_paint_) on_after_paint_(*this, canvas, n, row);
  }
  if (bottom < list.bottom) {
    const TRect rest{list.left, bottom, list.right, list.bottom};
    bool painted = false;
    if (on_paint_background_) {
      canvas.Save();
      canvas.IntersectClipRect(rest);
      // A true result means the handler has filled the area; otherwise the control's own colour is
      // used.
      painted = on_paint_background_(*this, canvas, rest);
      canvas.Restore();
    }
    if (!painted) {
      canvas.SetBrushColor(Color());
      canvas.FillRect(rest);
    }
  }
  canvas.Restore();
}

// ---- input ---------------------------------------------------------------------------

int TVirtualDrawTree::ResizeEdgeAt(int x) const {
  if ((header_.Options() & kHoColumnResize) == 0) return kNoColumn;
  int right = 0;
  for (int c : header_.VisibleColumns()) {
    right += header_.Column(c).width;
    if (std::abs(x - right) <= kVdtResizeGrip) return c;
  }
  return kNoColumn;
}

// Tries the header first, then the scroll bar, then the rows. A press on a column edge returns
// before pressed_column_ is set, so a resize never ends as a header click or a move.
void TVirtualDrawTree::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (CanFocus()) SetFocus();
  // Kept for DblClick, which receives no coordinates.
  last_click_ = {x, y};
  const TRect list = ListRect();
  if (header_.Visible() && y < header_.Height()) {
    if (button == TMouseButton::kLeft) {
      resizing_column_ = ResizeEdgeAt(x);
      if (resizing_column_ != kNoColumn) {
        resize_start_x_ = x;
        resize_start_width_ = header_.Column(resizing_column_).width;
        return;
      }
    }
    pressed_column_ = header_.ColumnAt(x);
    press_point_ = {x, y};
    press_button_ = button;
    press_shift_ = shift;
    dragging_column_ = false;
    return;
  }
  if (NeedsScrollBar() && x >= list.right && x < list.right + kScrollBarSize && y >= list.top) {
    SetOffsetY(VScrollBarHit({list.right, list.top, list.right + kScrollBarSize, list.bottom}, y - list.top,
                             offset_y_, list.Height(), total_height_));
    return;
  }
  TVTNode* n = GetNodeAt(x, y);
  if (n == nullptr) return;
  if (button == TMouseButton::kLeft || button == TMouseButton::kRight) SetSelected(n);
  // The second press of a double-click still selects but raises no click, leaving that press to
  // on_node_dbl_click_.
  if (button == TMouseButton::kLeft && (shift & kSsDouble) == 0 && on_node_click_) {
    on_node_click_(*this, *n, header_.ColumnAt(x));
  }
}

void TVirtualDrawTree::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  if (resizing_column_ != kNoColumn) {
    // Works from the width at the press, not the last move, so clamping at the minimum width adds
    // up no error. Pressed at x = 100 with width 80, the mouse at 130 gives 110.
    header_.SetColumnWidth(resizing_column_, resize_start_width_ + (x - resize_start_x_));
    return;
  }
  if (pressed_column_ != kNoColumn && (header_.Options() & kHoDrag) != 0 &&
      std::abs(x - press_point_.x) >= kVdtDragThreshold) {
    // Stays set until the button is released, so bringing the mouse back near the press point does
    // not turn the drag into a click.
    dragging_column_ = true;
  }
  if (header_.Visible() && y < header_.Height()) {
    SetCursor(ResizeEdgeAt(x) != kNoColumn ? kCrHSplit : kCrDefault);
  }
}

void TVirtualDrawTree::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (resizing_column_ != kNoColumn) {
    const int c = resizing_column_;
    // Cleared before the handler is called, so the resize is already over if the handler causes
    // more mouse or layout work.
    resizing_column_ = kNoColumn;
    if (on_column_resize_) on_column_resize_(*this, c);
    return;
  }
  const int pressed = pressed_column_;
  pressed_column_ = kNoColumn;
  if (pressed == kNoColumn) return;
  if (dragging_column_) {
    dragging_column_ = false;
    const int target = header_.ColumnAt(x);
    // The dragged column takes the target's position: A dropped on C in A B C gives B C A. Only x
    // counts, so a release below the header still moves it.
    if (target != kNoColumn && target != pressed) header_.MoveColumn(pressed, header_.Column(target).position);
    return;
  }
  // A click needs the release on the same column and inside the header; the button and shift state
  // reported are those of the press.
  if (header_.ColumnAt(x) == pressed && y >= 0 && y < header_.Height() && on_header_click_) {
    on_header_click_(*this, pressed, press_button_, press_shift_);
  }
}

void TVirtualDrawTree::DblClick() {
  TCustomControl::DblClick();
  TVTNode* n = GetNodeAt(last_click_.x, last_click_.y);
  if (n != nullptr && on_node_dbl_click_) on_node_dbl_click_(*this, *n, header_.ColumnAt(last_click_.x));
}

bool TVirtualDrawTree::MouseWheel(TShiftState shift, int delta, TPoint pos) {
  (void)shift;
  (void)pos;
  // A positive delta moves towards the top: 120 with a default height of 18 lowers the offset by
  // 54. SetOffsetY keeps it within range.
  SetOffsetY(offset_y_ - delta / 120 * kVdtWheelStep * default_height_);
  return true;
}

void TVirtualDrawTree::KeyDown(uint16_t& key, TShiftState shift) {
  TCustomControl::KeyDown(key, shift);
  if (nodes_.empty()) return;
  // With nothing selected, -1 makes both Up and Down choose the first row.
  const int cur = selected_ != nullptr ? selected_->index_ : -1;
  int next = cur;
  switch (key) {
    case kVkUp: next = std::max(cur - 1, 0); break;
    case kVkDown: next = std::min(cur + 1, RootNodeCount() - 1); break;
    case kVkHome: next = 0; break;
    case kVkEnd: next = RootNodeCount() - 1; break;
    default: return;
  }
  // Zeroed only for keys handled here, to mark them as used.
  key = 0;
  SetSelected(Node(next));
}

void TVirtualDrawTree::Resize() {
  TCustomControl::Resize();
  // A taller control lowers the largest offset: with a total of 70, growing the list from 50 to 60
  // pixels pulls an offset of 20 back to 10. If the layout is stale, LayoutRows clamps again
  // later.
  offset_y_ = std::clamp(offset_y_, 0, MaxOffset());
}

// Asks the handler on each call and stores nothing; without a handler the text is empty.
std::string TVirtualDrawTree::CellText(const TVTNode& node, int column) const {
  return on_get_text_ ? on_get_text_(*this, node, column) : std::string();
}

}  // namespace qa
