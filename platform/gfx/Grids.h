// The owner-drawn grid (the GUI library's TCustomGrid > TCustomDrawGrid >
// TDrawGrid), the base the program's grid engine draws into.
//
// Behaviour (each line is covered by GridsTest):
//  1. Cells: ColCount x RowCount (5 x 5 at first); the first FixedCols
//     columns and FixedRows rows (1 and 1) are fixed: they never scroll and
//     never take the selection. Sizes come from DefaultColWidth (64) and
//     DefaultRowHeight (24) until ColWidths / RowHeights set one; a grid
//     line of GridLineWidth (1) follows every cell.
//  2. Scrolling: TopRow and LeftCol are the first non-fixed row and column
//     shown; they stay within [fixed, the last start that still shows the
//     last row or column whole]. Any change fires OnTopLeftChanged once.
//  3. Scroll bars (ScrollBars) appear along the right and bottom edge, 17
//     pixels wide, only when the rows or columns do not fit. Arrows step
//     one, the track pages, the thumb drags (the grid follows at once with
//     goThumbTracking, else at the release).
//  4. Current cell Col/Row: always a non-fixed cell; OnSelectCell may refuse
//     a new one. Setting it scrolls it into view. The selection is the
//     range from the anchor to the current cell (goRangeSelect: Shift+keys,
//     Shift+click and a drag extend it); with goRowSelect it spans the row.
//  5. Painting: each visible cell gets DrawCell (OnDrawCell) with its state:
//     kGdFixed, kGdSelected (inside the selection), kGdFocused (the current
//     cell while the grid has the focus). With DefaultDrawing fixed cells
//     are FixedColor with a raised edge; selected cells are highlighted,
//     except the focused cell unless goDrawFocusSelected or goRowSelect;
//     the focused cell (row with goRowSelect) gets a dotted focus frame.
//     Without the focus the current cell is highlighted like the rest of
//     the selection. Grid lines follow goFixed*Line / goVertLine /
//     goHorzLine.
//  6. Mouse: a left press on a data cell makes it current (Shift extends);
//     MouseToCell / MouseCoord / CellRect convert between pixels and cells
//     (-1 and an empty rectangle outside the shown cells).
//  7. Keys: arrows move one cell, PageUp/PageDown a page, Home/End the row
//     (Ctrl: the whole grid), Tab/Shift+Tab with goTabs walk the cells.
//     The wheel moves the current row one per notch.
//  8. Column sizing (goColSizing): within 2 pixels of a column's right
//     border inside the fixed rows the cursor is the sizing cursor; a press
//     there captures the mouse and a tracking line follows it; the release
//     applies the width when above 1 pixel and then always calls
//     ColSizeChanged (the draw grid's OnColSizeChanged). Row sizing
//     (goRowSizing) is the same in the fixed columns, with RowSizeChanged
//     (OnRowSizeChanged).
//  9. Column moving (goColMoving): a press on a fixed-row cell of a
//     non-fixed column and a release over another column moves the column
//     there (never into the fixed columns), then ColumnMoved (OnColumnMoved)
//     fires. Rows likewise with goRowMoving (RowMoved, OnRowMoved).
//
// GUI thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

using TGridOptions = uint32_t;
constexpr TGridOptions kGoFixedVertLine = 0x1;
constexpr TGridOptions kGoFixedHorzLine = 0x2;
constexpr TGridOptions kGoVertLine = 0x4;
constexpr TGridOptions kGoHorzLine = 0x8;
constexpr TGridOptions kGoRangeSelect = 0x10;
constexpr TGridOptions kGoDrawFocusSelected = 0x20;
constexpr TGridOptions kGoRowSizing = 0x40;
constexpr TGridOptions kGoColSizing = 0x80;
constexpr TGridOptions kGoRowMoving = 0x100;
constexpr TGridOptions kGoColMoving = 0x200;
constexpr TGridOptions kGoEditing = 0x400;
constexpr TGridOptions kGoTabs = 0x800;
constexpr TGridOptions kGoRowSelect = 0x1000;
constexpr TGridOptions kGoAlwaysShowEditor = 0x2000;
constexpr TGridOptions kGoThumbTracking = 0x4000;
constexpr TGridOptions kGoDefaultOptions =
    kGoFixedVertLine | kGoFixedHorzLine | kGoVertLine | kGoHorzLine | kGoRangeSelect;

using TGridDrawState = uint8_t;
constexpr TGridDrawState kGdSelected = 0x1;
constexpr TGridDrawState kGdFocused = 0x2;
constexpr TGridDrawState kGdFixed = 0x4;

struct TGridCoord {
  int x = 0;  // column
  int y = 0;  // row
  bool operator==(const TGridCoord&) const = default;
};

// Cells left..right, top..bottom, both ends included.
struct TGridRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
  bool operator==(const TGridRect&) const = default;
};

enum class TScrollStyle : uint8_t { kNone, kHorizontal, kVertical, kBoth };
enum class TGridState : uint8_t { kNormal, kSelecting, kRowSizing, kColSizing, kRowMoving, kColMoving };

class TCustomGrid : public TCustomControl {
 public:
  static constexpr int kScrollBarSize = 17;

  TCustomGrid();

  // ---- cells ------------------------------------------------------------------------
  int ColCount() const { return count_[0]; }
  void SetColCount(int n) { SetCount(0, n); }
  int RowCount() const { return count_[1]; }
  void SetRowCount(int n) { SetCount(1, n); }
  // At most count - 1 (a grid keeps one non-fixed column and row).
  int FixedCols() const { return fixed_[0]; }
  void SetFixedCols(int n) { SetFixed(0, n); }
  int FixedRows() const { return fixed_[1]; }
  void SetFixedRows(int n) { SetFixed(1, n); }
  int DefaultColWidth() const { return default_size_[0]; }
  void SetDefaultColWidth(int w) { SetDefaultSize(0, w); }
  int DefaultRowHeight() const { return default_size_[1]; }
  void SetDefaultRowHeight(int h) { SetDefaultSize(1, h); }
  int ColWidths(int col) const { return SizeOf(0, col); }
  void SetColWidths(int col, int w) { SetSize(0, col, w); }
  int RowHeights(int row) const { return SizeOf(1, row); }
  void SetRowHeights(int row, int h) { SetSize(1, row, h); }
  int GridLineWidth() const { return line_width_; }
  void SetGridLineWidth(int w);
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions o);
  TColor FixedColor() const { return fixed_color_; }
  void SetFixedColor(TColor c);
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle s);
  bool DefaultDrawing() const { return default_drawing_; }
  void SetDefaultDrawing(bool on);

  // ---- current cell, selection, scrolling -----------------------------------------------
  int Col() const { return cur_.x; }
  void SetCol(int col) { FocusCell(col, cur_.y, true); }
  int Row() const { return cur_.y; }
  void SetRow(int row) { FocusCell(cur_.x, row, true); }
  // Makes (col, row) current (clamped to the non-fixed cells) when
  // OnSelectCell allows, scrolling it into view; move_anchor false extends
  // the selection from the anchor. False when refused.
  bool FocusCell(int col, int row, bool move_anchor);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& r);
  int TopRow() const { return first_[1]; }
  void SetTopRow(int row) { SetTopLeft(first_[0], row); }
  int LeftCol() const { return first_[0]; }
  void SetLeftCol(int col) { SetTopLeft(col, first_[1]); }
  // Whole non-fixed columns and rows that fit in the cell area now.
  int VisibleColCount() const { return VisibleCount(0); }
  int VisibleRowCount() const { return VisibleCount(1); }

  // ---- geometry ------------------------------------------------------------------------
  void MouseToCell(int x, int y, int& col, int& row) const;
  TGridCoord MouseCoord(int x, int y) const;
  // The cell's rectangle (grid line excluded, client coordinates); empty
  // when the cell is not shown.
  TRect CellRect(int col, int row) const;
  // The edges CellRect gives lines first..last-1 of axis (0: left and
  // right of columns, 1: top and bottom of rows) where the line `cross` of
  // the other axis shows, in one pass; {0, 0} for a line not shown.
  // edges[k] is line first + k.
  void LineEdges(int axis, int cross, int first, int last, std::vector<std::pair<int, int>>& edges) const;
  // The part of the client area the cells use (scroll bars excluded).
  TRect CellArea() const;
  // Scroll bar rectangles, empty when the bar is not shown.
  TRect VertScrollBarRect() const;
  TRect HorzScrollBarRect() const;
  TGridState GridState() const { return state_; }
  // Ends a sizing, moving or selecting press without applying it (the
  // grid loses the mouse, as when a drag of the grid itself starts).
  void CancelMode();

  // ---- moving ----------------------------------------------------------------------------
  // Moves a column (row) with its size to another index; fires
  // ColumnMoved (RowMoved). Out-of-range or fixed indices do nothing.
  void MoveColumn(int from, int to) { MoveLine(0, from, to); }
  void MoveRow(int from, int to) { MoveLine(1, from, to); }

  void SetOnTopLeftChanged(TNotifyEvent h) { on_top_left_changed_ = std::move(h); }
  using TMovedEvent = std::function<void(TCustomGrid& sender, int from, int to)>;
  void SetOnColumnMoved(TMovedEvent h) { on_column_moved_ = std::move(h); }
  void SetOnRowMoved(TMovedEvent h) { on_row_moved_ = std::move(h); }

 protected:
  // Draws one cell's content over the default background.
  virtual void DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state);
  // Whether (col, row) may become current.
  virtual bool SelectCell(int col, int row);
  virtual void TopLeftChanged();
  virtual void ColumnMoved(int from, int to);
  virtual void RowMoved(int from, int to);
  // The end of a mouse resize (every release in the sizing state).
  virtual void ColSizeChanged() {}
  virtual void RowSizeChanged() {}

  void Paint(Canvas& canvas) override;
  void PaintOverlay(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  void Resize() override;
  // With goTabs the grid claims Tab and Shift+Tab to walk its cells.
  bool WantsKey(uint16_t key, TShiftState shift) const override;

 private:
  // axis 0: columns (x), 1: rows (y).
  void SetCount(int axis, int n);
  void SetFixed(int axis, int n);
  void SetDefaultSize(int axis, int v);
  int SizeOf(int axis, int i) const;
  void SetSize(int axis, int i, int v);
  void SetTopLeft(int col, int row);
  void MoveLine(int axis, int from, int to);
  int VisibleCount(int axis) const;
  // Total pixels of the fixed lines (with their grid lines).
  int FixedExtent(int axis) const;
  // Whether the axis' scroll bar shows.
  bool BarShown(int axis) const;
  void BarsNeeded(bool& vert, bool& horz) const;
  int MaxFirst(int axis) const;
  int CellAreaExtent(int axis) const;
  // The line at pixel p along axis, -1 when none; its start in start.
  int LineAt(int axis, int p, int* start) const;
  // Start pixel of a shown line, -1 when it is not shown.
  int LineStart(int axis, int i) const;
  void ScrollIntoView(int col, int row);
  void ClampAll();
  // Scroll bar geometry along axis: the track (between the arrows) and the thumb.
  void BarParts(int axis, TRect* bar, TRect* track, TRect* thumb) const;
  bool BarMouseDown(int x, int y);
  int SizingLineAt(int axis, int x, int y, int* border) const;
  void PaintBar(Canvas& canvas, int axis);
  void ExtendOrMove(int dcol, int drow, TShiftState shift);

  int count_[2] = {5, 5};
  int fixed_[2] = {1, 1};
  int default_size_[2] = {64, 24};
  std::vector<int> sizes_[2];  // empty: every line has the default size
  int first_[2] = {1, 1};      // LeftCol, TopRow
  TGridCoord cur_{1, 1};
  TGridCoord anchor_{1, 1};
  int line_width_ = 1;
  TGridOptions options_ = kGoDefaultOptions;
  TColor fixed_color_ = kColorBtnFace;
  TScrollStyle scroll_bars_ = TScrollStyle::kBoth;
  bool default_drawing_ = true;

  TGridState state_ = TGridState::kNormal;
  int sizing_index_ = -1;
  int sizing_pos_ = 0;  // tracking line position (pixels along the axis)
  int sizing_ofs_ = 0;  // press point minus the border
  int move_index_ = -1;
  int move_pos_ = -1;
  int bar_drag_axis_ = -1;  // the scroll bar whose thumb is dragged
  int bar_drag_ofs_ = 0;
  int bar_drag_first_ = 0;  // first line the thumb shows while dragged

  TNotifyEvent on_top_left_changed_;
  TMovedEvent on_column_moved_, on_row_moved_;
};

class TCustomDrawGrid : public TCustomGrid {
 public:
  using TDrawCellEvent =
      std::function<void(TCustomDrawGrid& sender, Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state)>;
  using TSelectCellEvent = std::function<void(TCustomDrawGrid& sender, int col, int row, bool& can_select)>;
  void SetOnDrawCell(TDrawCellEvent h) { on_draw_cell_ = std::move(h); }
  void SetOnSelectCell(TSelectCellEvent h) { on_select_cell_ = std::move(h); }
  // The user finished resizing a column (row) with the mouse: every release
  // of a sizing press, also at an unchanged size. Sizes set in code fire
  // nothing.
  void SetOnColSizeChanged(TNotifyEvent h) { on_col_size_changed_ = std::move(h); }
  void SetOnRowSizeChanged(TNotifyEvent h) { on_row_size_changed_ = std::move(h); }

 protected:
  void DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) override;
  bool SelectCell(int col, int row) override;
  void ColSizeChanged() override;
  void RowSizeChanged() override;

 private:
  TDrawCellEvent on_draw_cell_;
  TSelectCellEvent on_select_cell_;
  TNotifyEvent on_col_size_changed_, on_row_size_changed_;
};

class TDrawGrid : public TCustomDrawGrid {};

}  // namespace qa
