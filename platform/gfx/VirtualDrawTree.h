// TVirtualDrawTree: an owner-drawn grid of rows under a header of columns,
// the list control of the stock-pool and strategy windows. The control owns
// the rows (TVTNode, each with user data of any type, a check state and a
// height) and the columns; it lays them out, scrolls, hit-tests, sorts and
// routes clicks, and leaves every pixel of a cell, of the header and of the
// empty background to its owner's events. Without the events it draws plain
// captions and the selection colour, so a bare tree is still readable.
//
// Rows are top-level nodes (the windows list flat records). A row's height
// is asked of OnMeasureItem the first time the row is laid out and kept
// until InvalidateNodeHeights (a column resize does that by itself);
// without the event rows take DefaultNodeHeight.
//
// Columns have a width, a visible flag and a position; the user resizes
// them by dragging a header edge (hoColumnResize) and moves them by
// dragging a caption onto another (hoDrag). Hidden columns take no room.
//
// Sorting: SortTree with a column and direction orders the rows by
// OnCompareNodes (stable: equal rows keep their order). The header keeps
// the sort column and direction; the owner decides when to sort.
//
// GUI thread only.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Control.h"

namespace qa {

class TVirtualDrawTree;

enum class TCheckState : uint8_t { kUnchecked, kChecked };
enum class TCheckType : uint8_t { kNone, kCheckBox };
enum class TSortDirection : uint8_t { kAscending, kDescending };

// Header options (a set).
using THeaderOptions = uint16_t;
constexpr THeaderOptions kHoVisible = 0x1;        // the header is shown
constexpr THeaderOptions kHoOwnerDraw = 0x2;      // OnDrawHeader paints it
constexpr THeaderOptions kHoColumnResize = 0x4;   // edges can be dragged
constexpr THeaderOptions kHoDrag = 0x8;           // captions can be moved
constexpr THeaderOptions kHoShowSortGlyphs = 0x10;

// Nothing is sorted.
constexpr int kNoColumn = -1;

class TVTNode {
 public:
  // The row's user data: any copyable value the owner puts in.
  std::any& Data() { return data_; }
  const std::any& Data() const { return data_; }
  template <class T>
  T* DataAs() { return std::any_cast<T>(&data_); }
  template <class T>
  const T* DataAs() const { return std::any_cast<T>(&data_); }

  TCheckState CheckState() const { return check_state_; }
  TCheckType CheckType() const { return check_type_; }
  void SetCheckType(TCheckType t) { check_type_ = t; }
  // Position among the rows (valid until the rows change).
  int Index() const { return index_; }

 private:
  friend class TVirtualDrawTree;
  std::any data_;
  TCheckState check_state_ = TCheckState::kUnchecked;
  TCheckType check_type_ = TCheckType::kNone;
  int index_ = 0;
  int height_ = -1;  // -1: not measured
  int top_ = 0;      // y of the row in the whole list (valid when the layout is fresh)
};

struct TVTColumn {
  std::string caption;
  int width = 80;
  int min_width = 10;
  bool visible = true;
  int position = 0;  // place from the left among all columns
};

struct TVTSelectionColors {
  TColor focused = 0xFF00000D;  // kColorHighlight
  TColor unfocused = 0xFF00000F;  // kColorBtnFace
  TColor focused_border = 0xFF00000D;
  TColor unfocused_border = 0xFF00000F;
  TColor rect_blend = 0xFF00000D;
  TColor rect_border = 0xFF00000D;
};

class TVTHeader {
 public:
  explicit TVTHeader(TVirtualDrawTree* tree) : tree_(tree) {}

  int Height() const { return height_; }
  void SetHeight(int h);
  THeaderOptions Options() const { return options_; }
  void SetOptions(THeaderOptions o);
  bool Visible() const { return (options_ & kHoVisible) != 0; }

  // ---- columns ----
  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  // Appends a column at the last position; returns its index.
  int AddColumn(std::string caption, int width);
  TVTColumn& Column(int i) { return columns_[static_cast<size_t>(i)]; }
  const TVTColumn& Column(int i) const { return columns_[static_cast<size_t>(i)]; }
  void SetColumnWidth(int i, int width);
  void SetColumnVisible(int i, bool on);
  // Moves column i to position pos (the others shift).
  void MoveColumn(int i, int pos);
  // Visible column indexes from left to right.
  std::vector<int> VisibleColumns() const;
  // The column's rectangle in tree client coordinates (header row for
  // the header, list rows use TVirtualDrawTree::CellRect); empty when hidden.
  TRect ColumnRect(int i) const;
  // The column under client x (kNoColumn when none).
  int ColumnAt(int x) const;
  int TotalWidth() const;

  // ---- sort ----
  int SortColumn() const { return sort_column_; }
  void SetSortColumn(int c);
  TSortDirection SortDirection() const { return sort_direction_; }
  void SetSortDirection(TSortDirection d);

  // ---- the header's check box (drawn by the owner in column 0) ----
  TCheckState CheckState() const { return check_state_; }
  void SetCheckState(TCheckState s);

 private:
  friend class TVirtualDrawTree;
  TVirtualDrawTree* tree_;
  std::vector<TVTColumn> columns_;
  int height_ = 20;
  THeaderOptions options_ = kHoVisible;
  int sort_column_ = kNoColumn;
  TSortDirection sort_direction_ = TSortDirection::kAscending;
  TCheckState check_state_ = TCheckState::kUnchecked;
};

class TVirtualDrawTree : public TCustomControl {
 public:
  // A cell to paint: the canvas is clipped to cell_rect (client coordinates).
  struct TPaintInfo {
    Canvas& canvas;
    TVTNode& node;
    int column;
    TRect cell_rect;
  };
  using TDrawCellEvent = std::function<void(TVirtualDrawTree&, const TPaintInfo&)>;
  // column is kNoColumn for the space right of the last column.
  using TDrawHeaderEvent = std::function<void(TVirtualDrawTree&, Canvas&, int column, const TRect& r)>;
  // Before the row's cells: the colour the row is erased with (preset to the
  // tree's colour, or the selection colour for the selected row).
  using TBeforeItemEraseEvent =
      std::function<void(TVirtualDrawTree&, Canvas&, TVTNode&, const TRect& row_rect, TColor& color)>;
  using TAfterItemPaintEvent = std::function<void(TVirtualDrawTree&, Canvas&, TVTNode&, const TRect& row_rect)>;
  // The area below the last row (all of the list when there is none); true
  // when the owner painted it.
  using TPaintBackgroundEvent = std::function<bool(TVirtualDrawTree&, Canvas&, const TRect& r)>;
  using TMeasureItemEvent = std::function<void(TVirtualDrawTree&, TVTNode&, int& height)>;
  // <0, 0, >0 for ascending order of a before b in column.
  using TCompareEvent = std::function<int(TVirtualDrawTree&, const TVTNode& a, const TVTNode& b, int column)>;
  using THeaderClickEvent = std::function<void(TVirtualDrawTree&, int column, TMouseButton, TShiftState)>;
  using TNodeClickEvent = std::function<void(TVirtualDrawTree&, TVTNode&, int column)>;
  using TNodeEvent = std::function<void(TVirtualDrawTree&, TVTNode&)>;
  // A cell's text as the owner draws it (dumps and exports read it).
  using TGetTextEvent = std::function<std::string(const TVirtualDrawTree&, const TVTNode&, int column)>;

  TVirtualDrawTree();
  ~TVirtualDrawTree() override;

  TVTHeader& Header() { return header_; }
  const TVTHeader& Header() const { return header_; }

  // ---- rows ----
  int RootNodeCount() const { return static_cast<int>(nodes_.size()); }
  TVTNode* Node(int i) const;
  TVTNode* AddChild(std::any data);
  void DeleteNode(TVTNode* node);
  void Clear();
  // Changes inside are laid out and painted once, at the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return update_ > 0; }

  void SetCheckState(TVTNode& node, TCheckState s);
  // Every row with a check box to s; one repaint.
  void SetAllCheckStates(TCheckState s);

  TVTNode* Selected() const { return selected_; }
  void SetSelected(TVTNode* node);
  const TVTSelectionColors& SelectionColors() const { return selection_; }
  void SetSelectionColors(const TVTSelectionColors& c);

  // ---- heights ----
  int DefaultNodeHeight() const { return default_height_; }
  void SetDefaultNodeHeight(int h);
  int NodeHeight(TVTNode& node);
  // Every row is measured again when next laid out.
  void InvalidateNodeHeights();
  void InvalidateNode(TVTNode& node);

  // ---- geometry (client coordinates) ----
  // The rows' area: under the header, left of the scroll bar.
  TRect ListRect() const;
  // The row's rectangle across the list; empty while the tree has no such row.
  TRect RowRect(const TVTNode& node);
  TRect CellRect(const TVTNode& node, int column);
  // Whether the row's rectangle lies within the list area (wholly or partly).
  bool IsRowVisible(const TVTNode& node);
  TVTNode* GetNodeAt(int x, int y);
  int OffsetY() const { return offset_y_; }
  void SetOffsetY(int y);
  int TotalHeight();
  void ScrollIntoView(TVTNode& node);

  // ---- sort ----
  // Orders the rows by OnCompareNodes in column (stable); nothing without
  // the event or for kNoColumn.
  void SortTree(int column, TSortDirection direction);

  // ---- events ----
  void SetOnDrawCell(TDrawCellEvent h) { on_draw_cell_ = std::move(h); }
  void SetOnDrawHeader(TDrawHeaderEvent h) { on_draw_header_ = std::move(h); }
  void SetOnBeforeItemErase(TBeforeItemEraseEvent h) { on_before_erase_ = std::move(h); }
  void SetOnAfterItemPaint(TAfterItemPaintEvent h) { on_after_paint_ = std::move(h); }
  void SetOnPaintBackground(TPaintBackgroundEvent h) { on_paint_background_ = std::move(h); }
  void SetOnMeasureItem(TMeasureItemEvent h) { on_measure_ = std::move(h); }
  void SetOnCompareNodes(TCompareEvent h) { on_compare_ = std::move(h); }
  void SetOnHeaderClick(THeaderClickEvent h) { on_header_click_ = std::move(h); }
  void SetOnNodeClick(TNodeClickEvent h) { on_node_click_ = std::move(h); }
  void SetOnNodeDblClick(TNodeClickEvent h) { on_node_dbl_click_ = std::move(h); }
  void SetOnChecked(TNodeEvent h) { on_checked_ = std::move(h); }
  void SetOnGetText(TGetTextEvent h) { on_get_text_ = std::move(h); }
  bool HasGetText() const { return static_cast<bool>(on_get_text_); }
  // The owner's text of a cell (of hidden columns too); empty without the
  // event.
  std::string CellText(const TVTNode& node, int column) const;
  // After a column's width changed by the user's drag.
  void SetOnColumnResize(std::function<void(TVirtualDrawTree&, int column)> h) { on_column_resize_ = std::move(h); }

  // Called by the header when columns or heights change.
  void HeaderChanged();

 protected:
  void Paint(Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  bool MouseWheel(TShiftState shift, int delta, TPoint pos) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void Resize() override;

 private:
  void LayoutRows();
  void MarkLayoutStale();
  bool NeedsScrollBar();
  int MaxOffset();
  int HeaderBottom() const;
  void PaintHeader(Canvas& canvas);
  // The column whose right edge lies within 3 pixels of x, or kNoColumn.
  int ResizeEdgeAt(int x) const;

  TVTHeader header_{this};
  std::vector<std::unique_ptr<TVTNode>> nodes_;
  TVTNode* selected_ = nullptr;
  TVTSelectionColors selection_;
  int default_height_ = 18;
  int offset_y_ = 0;
  int update_ = 0;
  bool layout_stale_ = true;
  int total_height_ = 0;
  // Mouse state of a header drag.
  int resizing_column_ = kNoColumn;
  int resize_start_x_ = 0;
  int resize_start_width_ = 0;
  int pressed_column_ = kNoColumn;
  TPoint press_point_{};
  bool dragging_column_ = false;
  TMouseButton press_button_ = TMouseButton::kLeft;
  TShiftState press_shift_ = 0;
  TPoint last_click_{};

  TDrawCellEvent on_draw_cell_;
  TDrawHeaderEvent on_draw_header_;
  TBeforeItemEraseEvent on_before_erase_;
  TAfterItemPaintEvent on_after_paint_;
  TPaintBackgroundEvent on_paint_background_;
  TMeasureItemEvent on_measure_;
  TCompareEvent on_compare_;
  THeaderClickEvent on_header_click_;
  TNodeClickEvent on_node_click_, on_node_dbl_click_;
  TNodeEvent on_checked_;
  TGetTextEvent on_get_text_;
  std::function<void(TVirtualDrawTree&, int)> on_column_resize_;
};

}  // namespace qa
