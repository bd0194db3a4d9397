// The grid engine: every list of stocks, quotes, ticks, news and results is
// a grid graph built on this chain. A grid keeps its content in its own cell
// table (views/GridData.h), paints every cell itself in the colours of its
// block copy, sorts its rows on a click on a header cell, and keeps
// the user's column widths and column order in its section of the settings
// file it is given.
//
// The chain, each level adding one concern:
//   TGrid_Control   the inner draw grid (views/GridDrawEx.h) and its events
//   TGrid_ColWidth  column widths saved per grid
//   TGrid_Data      the cell table
//   TGrid_Head      header captions and row numbers
//   TGrid_Index     display-to-data column map
//   TGrid_Sort      sorting
//   TGrid_Cell      painting
//   TGrid           refill on notification, text export, the cell interface
//                   of the result windows' helpers (quote/GridCells.h)
//
// Rows: grid rows of the control are the header rows (HeaderRows of them,
// fixed rows) followed by the data rows; data row d is grid row d +
// HeaderRows. Columns: display column i shows data column ColumnMap[i].
//
// Settings: section = IniSection; "Colomn" + i holds the pixel width of
// display column i and "Index" + i the data column shown there (the key
// names are spelled so in existing files). Loaded by SetIniSection, saved
// after every mouse resize of a column and every column move. Column 0 is
// always FirstColWidth (40) and the other fixed columns FixedColWidth (60)
// wide after a load.
//
// Ownership: the grid owns its table, its captions and its inner control.
// The grid is a graph (views/StockGraph.h): placed in a composite graph
// (SetParentGraph) or on another window (SetParent) the control lives in
// that window; the grid takes it back and frees it when freed, and forgets
// it when the window frees it first.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Grids.h"
#include "quote/GridCells.h"
#include "views/GridData.h"
#include "views/GridDrawEx.h"
#include "views/StockGraph.h"

namespace qa {

class TIniFile;
class TPopupMenu;
class TGrid_Cell;
class GridEngineControl;

class TGrid_Control : public TBaseStockGraph {
 public:
  using TRowDragEvent = TDrawGridEx::TRowDragEvent;

  explicit TGrid_Control(TSubjectData* subject1 = nullptr, TSubjectData* subject2 = nullptr);
  ~TGrid_Control() override;

  // The inner draw grid (no graph's control sits on it); nullptr after its
  // window freed it.
  TWinControl* GetControl() override;
  TDrawGridEx* GetGridControl() const;

  // Places the inner control on a window that is no graph (PlaceOn).
  void SetParent(TWinControl* parent);
  void SetPopupMenu(TPopupMenu* menu);
  void SetFocus();
  bool Focused() const;

  // Header rows are applied as the control's fixed rows only while they are
  // fewer than the control's rows.
  void SetHeaderRows(int n);
  int GetHeaderRows() const { return header_rows_; }
  // Rows of the control, header rows included.
  int GetRowCount() const;
  int GetCurrentRow() const;
  void SetCurrentRow(int grid_row);
  void SetTopRow(int grid_row);
  // Makes a data row visible: a row above the shown ones becomes the last
  // shown row, a row below them the top row; header rows and rows beyond
  // the control do nothing.
  void ScrollToRow(int grid_row);
  // 0 <= row < control rows and 0 <= col < control columns.
  bool IsValidCell(int col, int grid_row) const;
  void SetColWidth(int col, int width);
  int GetColWidth(int col) const;
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  int GetColCount() const;

  // Passed through to the inner control; a row drag is active only while
  // this is set.
  void SetOnRowDrag(TRowDragEvent h);
  // Where a mouse button was last released over the control.
  int MouseX() const { return mouse_x_; }
  int MouseY() const { return mouse_y_; }

  // ---- operations the levels override -------------------------------------------------
  virtual void SetRowCount(int grid_rows);
  virtual void SetColCount(int n);
  // Enter on the current row or a click on a row chose it: the levels
  // above act on it (the stock grids choose the row's stock).
  virtual void RowSelected(int grid_row);
  virtual void CellClick(int col, int grid_row);
  virtual void DrawCell(Canvas& canvas, int col, int grid_row, const TRect& rect, TGridDrawState state);
  virtual void KeyPress(char32_t& key);
  virtual void GridMouseMove(TShiftState shift, int x, int y);
  virtual void GridMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void GridDblClick();
  virtual void ColumnMoved(int from, int to);
  virtual void TopLeftChanged();
  virtual void ColSizeChanged();
  virtual void LoadLayout();
  virtual void SaveLayout();
  virtual void FillData();
  virtual void SetHeader(const std::vector<std::string>& captions);
  virtual void Sort();
  virtual bool ShowSelection() const;

 protected:
  // The control's window is freeing the control (and every control on it):
  // a level that put controls of its own on it lets them go here.
  virtual void ControlGone() {}

  int header_rows_ = 0;
  int mouse_x_ = 0;
  int mouse_y_ = 0;

 private:
  friend class GridEngineControl;
  // The control's window freed it.
  void ControlFreed();

  GridEngineControl* grid_ = nullptr;
};

class TGrid_ColWidth : public TGrid_Control {
 public:
  using TGrid_Control::TGrid_Control;

  // The settings file the layout lives in (not owned; may be null: nothing
  // is read or written).
  void SetIniFile(TIniFile* ini) { ini_ = ini; }
  TIniFile* IniFile() const { return ini_; }
  // Names the section, then loads the layout: set the header first.
  void SetIniSection(const std::string& section);
  const std::string& IniSection() const { return ini_section_; }

  void ColSizeChanged() override;
  void LoadLayout() override;
  void SaveLayout() override;
  // The layout store holds a width for display column col (the user's).
  bool HasSavedWidth(int col) const;

  int FirstColWidth = 40;
  int FixedColWidth = 60;

 protected:
  // Whether a section of a settings file is named.
  bool HasLayoutStore() const { return ini_ != nullptr && !ini_section_.empty(); }
  // Writes the layout keys (inside a write bracket of the file).
  virtual void WriteLayout();

 private:
  TIniFile* ini_ = nullptr;
  std::string ini_section_;
};

class TGrid_Data : public TGrid_ColWidth {
 public:
  using TGrid_ColWidth::TGrid_ColWidth;

  // Resizes the table to grid_rows - HeaderRows reset rows and the control
  // to grid_rows rows.
  void SetRowCount(int grid_rows) override;
  void SetColCount(int n) override;
  // Appends one reset data row; returns its grid row.
  int AddRow();
  int GetDataRowCount() const { return Cells.RowCount(); }
  // By data indexes; nullptr outside the table.
  TCellData* GetGridCell(int data_row, int data_col) { return Cells.Cell(data_row, data_col); }
  const TCellData* GetGridCell(int data_row, int data_col) const { return Cells.Cell(data_row, data_col); }
  // By grid row and data column; nullptr outside the table.
  TCellData* GetCellData(int grid_row, int data_col) { return Cells.Cell(grid_row - header_rows_, data_col); }
  const TCellData* GetCellData(int grid_row, int data_col) const {
    return Cells.Cell(grid_row - header_rows_, data_col);
  }

  TGridData Cells;
};

class TGrid_Head : public TGrid_Data {
 public:
  using TGrid_Data::TGrid_Data;

  // Captions and the column count.
  void SetHeader(const std::vector<std::string>& captions) override;
  const std::vector<std::string>& Captions() const { return captions_; }

  bool LeftAlignWideHeaders = false;
  // Data column 0 shows the grid row number (computed when painting and
  // exporting; never stored in the cells).
  bool RowNumbers = false;

 protected:
  std::vector<std::string> captions_;
};

class TGrid_Index : public TGrid_Head {
 public:
  using TGrid_Head::TGrid_Head;

  void SetHeader(const std::vector<std::string>& captions) override;
  void SetColCount(int n) override;
  // Moves the map entry (the user dragged a column), saves the layout.
  void ColumnMoved(int from, int to) override;
  void LoadLayout() override;

  // The data column at display column col, -1 outside the map.
  int DataColumn(int col) const;
  const std::vector<int>& ColumnMap() const { return column_map_; }
  // Text of (grid row, display column): the caption on a header row 0,
  // else the cell's Text; empty for an invalid cell.
  std::string GetCellText(int grid_row, int col) const;
  // The same by data column.
  std::string GetDataCellText(int grid_row, int data_col) const;

 protected:
  void WriteLayout() override;
  void ResetColumnMap();

  std::vector<int> column_map_;
};

class TGrid_Sort : public TGrid_Index {
 public:
  using TGrid_Index::TGrid_Index;

  // A header cell clicked (a press and a release on it) or double-clicked sorts by its column (the number column
  // never sorts); elsewhere the base.
  void CellClick(int col, int grid_row) override;
  // Sorts by SortColumn and SortDirection, then fires OnSorted.
  void Sort() override;
  // Stores both, sorts the table rows, repaints.
  void SortBy(int data_col, uint8_t direction);
  void ReSort() { Sort(); }
  // A sort by a data column above 0 is set.
  bool HasSortOrder() const { return sort_column_ > 0 && sort_direction_ != kSortNone; }
  int SortColumn() const { return sort_column_; }
  uint8_t SortDirection() const { return sort_direction_; }
  void SetOnSorted(std::function<void(TGrid_Sort& sender)> h) { on_sorted_ = std::move(h); }

 protected:
  int sort_column_ = -1;
  uint8_t sort_direction_ = kSortNone;
  std::function<void(TGrid_Sort& sender)> on_sorted_;
};

// What the owner-draw handler of a cell gets: it may draw the cell's text
// itself and set handled, or change text, colour or alignment and let the
// engine draw them. The background is painted already.
struct TDrawCellTextArgs {
  TGrid_Cell& grid;
  Canvas& canvas;
  int data_row;
  int data_col;
  TRect rect;  // the text rectangle (inside the grid lines)
  std::string text;
  TColor font_color;
  int32_t alignment;
  bool handled = false;
};
using TDrawCellTextEvent = std::function<void(TDrawCellTextArgs& args)>;

class TGrid_Cell : public TGrid_Sort {
 public:
  using TGrid_Sort::TGrid_Sort;

  void DrawCell(Canvas& canvas, int col, int grid_row, const TRect& rect, TGridDrawState state) override;
  bool ShowSelection() const override { return true; }
  void SetOnDrawCellText(TDrawCellTextEvent h) { on_draw_cell_text_ = std::move(h); }

  // The text a data cell shows: the row number on the number column, else
  // its Text.
  std::string ShownText(int grid_row, int data_col) const;
  // The font of every caption and cell (宋体 9 points bold).
  static Font CellFont();
  // The narrowest width of display column col that shows its caption (with
  // a sort mark) and every text of its cells whole.
  int TextFitWidth(int col) const;
  // Every column but the number column that holds no width of the user's
  // (HasSavedWidth) takes the width its texts need, at least min_width;
  // the columns' texts are then never cut.
  void FitColumnsToTexts(int min_width = 0);

 protected:
  TDrawCellTextEvent on_draw_cell_text_;

 private:
  void PaintDataCell(Canvas& canvas, int col, int grid_row, const TRect& text_rect, TGridDrawState state);
};

// The grid of the program's lists, and the cell interface of the result
// windows' helpers (rows are grid rows, the header row 0 included; kind is
// the alignment and format the sort kind, as those helpers write them).
class TGrid : public TGrid_Cell, public TGridCells {
 public:
  using TGrid_Cell::TGrid_Cell;

  // While the grid shows: FillData, then Redraw (OnUpdate is not fired).
  void Update() override;
  // The control's colour becomes GridBackColor, then the control repaints.
  void Redraw() override;
  // The same, painted by the window's next paint: changes made in a row
  // (a view switch shows, refreshes and raises the list) paint it once.
  void RedrawLater();
  // Nothing for a header row 0.
  void RowSelected(int grid_row) override;
  // Writes the captions and every data row (data column order) as
  // tab-separated text lines, each field followed by a TAB. Empty number
  // cells get their 1-based data row number in the file. Throws
  // std::ios_base::failure when the file cannot be written.
  void SaveToTextFile(const std::string& path) const;

  // TGridCells
  int RowCount() const override { return GetRowCount(); }
  std::string CellText(int row, int column) const override { return GetDataCellText(row, column); }
  void SetCellText(int row, int column, const std::string& text) override;
  void SetCellColor(int row, int column, uint32_t color) override;
  void SetCellKind(int row, int column, int32_t kind) override;
  void SetCellFormat(int row, int column, uint8_t format) override;
  void SetCellNumber(int row, int column, double number) override;
};

}  // namespace qa
