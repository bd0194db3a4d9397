// The grid chain up to sorting: the inner control and its events, column
// widths, the cell table, captions, the column map and the sort.
#include "views/GridEngine.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "core/Log.h"
#include "platform/IniFile.h"
#include "platform/gfx/Control.h"

namespace qa {

// The inner draw grid: hands its events to the grid graph that made it and
// tells the graph when its window frees it.
class GridEngineControl final : public TDrawGridEx {
 public:
  explicit GridEngineControl(TGrid_Control* owner) : owner_(owner) {}
  // Runs with owner_ set only when the control goes before its graph; the graph's destructor
  // clears owner_ first, so a dying graph is not called back.
  ~GridEngineControl() override {
    if (owner_ != nullptr) owner_->ControlFreed();
  }

  // The graph, or nullptr once it is destroyed. The handlers test it after the inherited call,
  // because that call may run code that ends the graph.
  TGrid_Control* owner_;

 protected:
  void DrawCell(Canvas& canvas, int col, int row, const TRect& rect, TGridDrawState state) override {
    TDrawGridEx::DrawCell(canvas, col, row, rect, state);
    if (owner_ != nullptr) owner_->DrawCell(canvas, col, row, rect, state);
  }
  void KeyPress(char32_t& key) override {
    TDrawGridEx::KeyPress(key);
    // A key the inherited handling has set to 0 counts as used up and does not reach the graph.
    if (owner_ != nullptr && key != 0) owner_->KeyPress(key);
  }
  void MouseMove(TShiftState shift, int x, int y) override {
    TDrawGridEx::MouseMove(shift, x, y);
    if (owner_ != nullptr) owner_->GridMouseMove(shift, x, y);
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    // A plain left press on a header cell may become a header click; the
    // press of a double-click is the double-click's.
    header_press_col_ = -1;
    if (owner_ != nullptr && button == TMouseButton::kLeft && !(shift & kSsDouble) && owner_->GetHeaderRows() > 0) {
      int col, row;
      MouseToCell(x, y, col, row);
      // Only row 0 takes header clicks, even with several header rows. The column is noted before
      // the inherited press handling, which then decides whether the press sizes a column instead.
      if (row == 0 && col >= 0) header_press_col_ = col;
    }
    TDrawGridEx::MouseDown(button, shift, x, y);
    // A press on a column border resizes the column: no click.
    if (GridState() == TGridState::kColSizing || GridState() == TGridState::kRowSizing) header_press_col_ = -1;
  }
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    // The pressed column is copied and the field cleared before any other handler runs, so one
    // press gives at most one header click.
    const int pressed = button == TMouseButton::kLeft ? header_press_col_ : -1;
    if (button == TMouseButton::kLeft) header_press_col_ = -1;
    TDrawGridEx::MouseUp(button, shift, x, y);
    if (owner_ == nullptr) return;
    // This call may end the graph and so clear owner_, which is why owner_ is tested again before
    // the click.
    owner_->GridMouseUp(button, shift, x, y);
    // Released over the header cell it was pressed on (a column dragged
    // elsewhere moved instead): a header click.
    if (pressed >= 0 && owner_ != nullptr) {
      int col, row;
      MouseToCell(x, y, col, row);
      if (row == 0 && col == pressed) owner_->CellClick(col, 0);
    }
  }
  void DblClick() override {
    TDrawGridEx::DblClick();
    if (owner_ != nullptr) owner_->GridDblClick();
  }
  void ColumnMoved(int from, int to) override {
    TDrawGridEx::ColumnMoved(from, to);
    if (owner_ != nullptr) owner_->ColumnMoved(from, to);
  }
  void TopLeftChanged() override {
    TDrawGridEx::TopLeftChanged();
    if (owner_ != nullptr) owner_->TopLeftChanged();
  }
  void ColSizeChanged() override {
    TDrawGridEx::ColSizeChanged();
    if (owner_ != nullptr) owner_->ColSizeChanged();
  }

 private:
  int header_press_col_ = -1;  // the header cell a left press went down on
};

// ---- TGrid_Control --------------------------------------------------------------------------

TGrid_Control::TGrid_Control(TSubjectData* subject1, TSubjectData* subject2)
    : TBaseStockGraph(subject1, subject2) {
  auto control = std::make_unique<GridEngineControl>(this);
  // The plain pointer is taken before ownership moves to the base; the methods below use it and
  // test it for nullptr, since the control can go first.
  grid_ = control.get();
  SetControl(std::move(control));
  grid_->SetDefaultRowHeight(24);
  grid_->SetDefaultDrawing(false);
  // No grid lines of its own: the cells draw theirs, so cells lie edge to edge.
  grid_->SetOptions(kGoColSizing | kGoColMoving | kGoRowSelect | kGoThumbTracking);
  grid_->SetGridLineWidth(0);
  grid_->SetAlign(TAlign::kClient);
  grid_->SetColor(kColorBlack);
  // There are no fixed rows while the control has a single row; SetHeaderRows fixes them once the
  // rows outnumber the header rows.
  grid_->SetFixedRows(0);
  grid_->SetRowCount(1);
  grid_->SetFixedCols(3);
  grid_->SetTabStop(true);
}

TGrid_Control::~TGrid_Control() {
  if (grid_ == nullptr) return;
  // Cut the link first: the control may be freed later than this object, and its destructor would
  // otherwise call ControlFreed on a graph that is gone.
  grid_->owner_ = nullptr;
  // The grid may die inside one of its control's handlers: a control on a
  // window goes through the loop; a parentless one the graph base frees.
  if (grid_->Parent() != nullptr && grid_->DeleteLater()) ForgetControl();
  grid_ = nullptr;
}

// Called from the control's destructor when its window frees it before the graph. grid_ is cleared
// first, so code run by ControlGone already finds no control; from then on the getters give their
// empty answers, such as 0 rows and current row -1.
void TGrid_Control::ControlFreed() {
  grid_ = nullptr;
  ControlGone();
  ForgetControl();
}

TWinControl* TGrid_Control::GetControl() { return grid_; }

TDrawGridEx* TGrid_Control::GetGridControl() const { return grid_; }

void TGrid_Control::SetParent(TWinControl* parent) {
  if (grid_ == nullptr || parent == nullptr) return;
  PlaceOn(parent);
}

void TGrid_Control::SetPopupMenu(TPopupMenu* menu) {
  if (grid_ != nullptr) grid_->SetPopupMenu(menu);
}

void TGrid_Control::SetFocus() {
  if (grid_ != nullptr) grid_->SetFocus();
}

bool TGrid_Control::Focused() const { return grid_ != nullptr && grid_->Focused(); }

void TGrid_Control::SetHeaderRows(int n) {
  // The count is kept even when the control has too few rows to fix that many. With one header row
  // and one grid row nothing is fixed yet; SetRowCount and AddRow call this again after they have
  // grown the control.
  header_rows_ = std::max(n, 0);
  if (grid_ != nullptr && header_rows_ < grid_->RowCount()) grid_->SetFixedRows(header_rows_);
}

int TGrid_Control::GetRowCount() const { return grid_ != nullptr ? grid_->RowCount() : 0; }

int TGrid_Control::GetCurrentRow() const { return grid_ != nullptr ? grid_->Row() : -1; }

void TGrid_Control::SetCurrentRow(int grid_row) {
  if (grid_ != nullptr) grid_->SetRow(grid_row);
}

void TGrid_Control::SetTopRow(int grid_row) {
  if (grid_ != nullptr) grid_->SetTopRow(grid_row);
}

void TGrid_Control::ScrollToRow(int grid_row) {
  if (grid_ == nullptr || grid_row < header_rows_ || grid_row >= grid_->RowCount()) return;
  const int top = grid_->TopRow();
  const int visible = grid_->VisibleRowCount();
  if (grid_row < top) {
    // A row above the view becomes its last visible row: with 10 visible rows and the top at 30,
    // row 25 gives top 16. Row 5 would give -4, so the view goes to the first data row instead.
    int t = grid_row - visible + 1;
    if (t < header_rows_ || t >= grid_->RowCount()) t = header_rows_;
    grid_->SetTopRow(t);
  } else if (grid_row > top + visible - 1) {
    // A row below the view becomes the top row. A row already in view scrolls nothing.
    grid_->SetTopRow(grid_row);
  }
}

// Header rows count as valid cells here; a caller that wants data rows only must also compare with
// header_rows_, as GridDblClick does.
bool TGrid_Control::IsValidCell(int col, int grid_row) const {
  return grid_ != nullptr && grid_row >= 0 && grid_row < grid_->RowCount() && col >= 0 && col < grid_->ColCount();
}

void TGrid_Control::SetColWidth(int col, int width) {
  if (grid_ != nullptr && col >= 0 && col < grid_->ColCount()) grid_->SetColWidths(col, width);
}

int TGrid_Control::GetColWidth(int col) const {
  return grid_ != nullptr && col >= 0 && col < grid_->ColCount() ? grid_->ColWidths(col) : 0;
}

void TGrid_Control::SetDefaultColWidth(int width) {
  if (grid_ != nullptr) grid_->SetDefaultColWidth(width);
}

void TGrid_Control::SetDefaultRowHeight(int height) {
  if (grid_ != nullptr) grid_->SetDefaultRowHeight(height);
}

int TGrid_Control::GetColCount() const { return grid_ != nullptr ? grid_->ColCount() : 0; }

void TGrid_Control::SetOnRowDrag(TRowDragEvent h) {
  if (grid_ != nullptr) grid_->SetOnRowDrag(std::move(h));
}

// Nothing at this level: TGrid_Data sizes the control together with its cell table, so that the
// two agree.
void TGrid_Control::SetRowCount(int) {}

void TGrid_Control::SetColCount(int n) {
  if (grid_ != nullptr) grid_->SetColCount(n);
}

void TGrid_Control::RowSelected(int /*grid_row*/) {}

// The click ends in RowSelected unless a derived grid takes it first, as TGrid_Sort does for row
// 0.
void TGrid_Control::CellClick(int, int grid_row) { RowSelected(grid_row); }

void TGrid_Control::DrawCell(Canvas&, int, int, const TRect&, TGridDrawState) {}

void TGrid_Control::KeyPress(char32_t& key) {
  // 13 is Enter. It goes straight to RowSelected, past CellClick, so the key cannot start a header
  // sort.
  if (key == 13 && grid_ != nullptr && IsValidCell(0, grid_->Row())) RowSelected(grid_->Row());
}

void TGrid_Control::GridMouseMove(TShiftState, int, int) {}

void TGrid_Control::GridMouseUp(TMouseButton, TShiftState, int x, int y) {
  // Kept for GridDblClick, which gets no position of its own and looks up the cell under the last
  // release.
  mouse_x_ = x;
  mouse_y_ = y;
}

void TGrid_Control::GridDblClick() {
  if (grid_ == nullptr) return;
  int col, row;
  grid_->MouseToCell(mouse_x_, mouse_y_, col, row);
  // On a header row the first click of the double-click did the click's work.
  if (IsValidCell(col, row) && row >= header_rows_) CellClick(col, row);
}

void TGrid_Control::ColumnMoved(int, int) {}
void TGrid_Control::TopLeftChanged() {}
void TGrid_Control::ColSizeChanged() {}
void TGrid_Control::LoadLayout() {}
void TGrid_Control::SaveLayout() {}
void TGrid_Control::FillData() {}
void TGrid_Control::SetHeader(const std::vector<std::string>&) {}
void TGrid_Control::Sort() {}
bool TGrid_Control::ShowSelection() const { return true; }

// ---- TGrid_ColWidth -------------------------------------------------------------------------

void TGrid_ColWidth::SetIniSection(const std::string& section) {
  // The section must be set before the load, which reads under it. The load covers the columns
  // present now, so the columns are to be set up before this call.
  ini_section_ = section;
  LoadLayout();
}

void TGrid_ColWidth::ColSizeChanged() { SaveLayout(); }

void TGrid_ColWidth::LoadLayout() {
  const int n = GetColCount();
  if (HasLayoutStore()) {
    for (int i = 0; i < n; ++i) {
      // A missing entry keeps the column's present width. The key spelling "Colomn" is shared with
      // HasSavedWidth and WriteLayout; changed in one place only, saved widths would no longer be
      // found.
      SetColWidth(i, ini_->ReadInteger(ini_section_, "Colomn" + std::to_string(i), GetColWidth(i)));
    }
  }
  // Fixed columns keep their widths whatever the file holds.
  const int fixed = GetGridControl() != nullptr ? GetGridControl()->FixedCols() : 0;
  // Runs without a layout store too, and after the loop above, so it overrides saved widths of the
  // fixed columns.
  if (n > 0) SetColWidth(0, FirstColWidth);
  for (int i = 1; i < fixed; ++i) SetColWidth(i, FixedColWidth);
}

bool TGrid_ColWidth::HasSavedWidth(int col) const {
  return HasLayoutStore() && ini_->ValueExists(ini_section_, "Colomn" + std::to_string(col));
}

void TGrid_ColWidth::SaveLayout() {
  if (!HasLayoutStore()) return;
  try {
    // The inner try closes the update when a write throws; the outer one then logs the error, so a
    // failed save does not break the column resize or move that caused it. WriteLayout is extended
    // by TGrid_Index, so widths and column order go into the same update.
    ini_->BeginUpdate();
    try {
      WriteLayout();
    } catch (...) {
      ini_->EndUpdate();
      throw;
    }
    ini_->EndUpdate();
  } catch (const std::exception& e) {
    WriteLog("表格布局保存失败[" + ini_section_ + "]：" + e.what());
  }
}

void TGrid_ColWidth::WriteLayout() {
  for (int i = 0; i < GetColCount(); ++i) ini_->WriteInteger(ini_section_, "Colomn" + std::to_string(i), GetColWidth(i));
}

// ---- TGrid_Data -----------------------------------------------------------------------------

void TGrid_Data::SetRowCount(int grid_rows) {
  // Callers count header rows in, the table does not: 11 grid rows with 1 header row make 10 data
  // rows. Fewer grid rows than header rows make an empty table.
  const int rows = std::max(grid_rows - header_rows_, 0);
  // Set before Resize, which resets the rows with this colour. The column count also comes first,
  // since a changed count empties the table.
  Cells.DefaultFontColor = style_.GridContentColor;
  Cells.SetColCount(GetColCount());
  Cells.Resize(rows);
  if (TDrawGridEx* g = GetGridControl()) {
    g->SetRowCount(rows + header_rows_);
    // Applied again after the control has its new row count, because SetHeaderRows fixes rows only
    // when the control has more rows than that.
    SetHeaderRows(header_rows_);
  }
}

void TGrid_Data::SetColCount(int n) {
  TGrid_ColWidth::SetColCount(n);
  // Reads the count back from the control, so the table is as wide as the control really is, and 0
  // wide without one. A changed count drops the rows.
  Cells.SetColCount(GetColCount());
}

int TGrid_Data::AddRow() {
  Cells.SetColCount(GetColCount());
  const int row = Cells.AddRow();
  if (TDrawGridEx* g = GetGridControl()) {
    g->SetRowCount(Cells.RowCount() + header_rows_);
    SetHeaderRows(header_rows_);
  }
  // Returns a grid row, not a table row: with 1 header row the first row added is table row 0 and
  // grid row 1.
  return row + header_rows_;
}

// ---- TGrid_Head -----------------------------------------------------------------------------

void TGrid_Head::SetHeader(const std::vector<std::string>& captions) {
  captions_ = captions;
  SetColCount(static_cast<int>(captions_.size()));
}

// ---- TGrid_Index ----------------------------------------------------------------------------

void TGrid_Index::ResetColumnMap() {
  column_map_.resize(std::max(GetColCount(), 0));
  // Starts as 0, 1, 2 and so on: each display column shows the data column of the same number.
  std::iota(column_map_.begin(), column_map_.end(), 0);
}

void TGrid_Index::SetHeader(const std::vector<std::string>& captions) {
  TGrid_Head::SetHeader(captions);
  // Needed although SetColCount may reset the map too: that happens only when the count changes,
  // and new captions of the same number must not keep the old order.
  ResetColumnMap();
}

void TGrid_Index::SetColCount(int n) {
  TGrid_Head::SetColCount(n);
  // The map always covers the control's columns.
  if (static_cast<int>(column_map_.size()) != GetColCount()) ResetColumnMap();
}

int TGrid_Index::DataColumn(int col) const {
  // -1 stands for a column outside the map; callers test for it before they index captions or
  // sort.
  return col >= 0 && col < static_cast<int>(column_map_.size()) ? column_map_[col] : -1;
}

void TGrid_Index::ColumnMoved(int from, int to) {
  const int n = static_cast<int>(column_map_.size());
  if (from < 0 || from >= n || to < 0 || to >= n) return;
  const int moved = column_map_[from];
  column_map_.erase(column_map_.begin() + from);
  // The target counts in the list without the moved column. Moving 1 to 3 in 0 1 2 3 leaves 0 2 3
  // after the erase, then gives 0 2 3 1. The map must change before SaveLayout, which writes it.
  column_map_.insert(column_map_.begin() + to, moved);
  SaveLayout();
  if (TDrawGridEx* g = GetGridControl()) {
    g->SetCol(g->ColCount() - 1);
    g->Invalidate();
  }
}

void TGrid_Index::LoadLayout() {
  TGrid_Head::LoadLayout();
  if (!HasLayoutStore()) return;
  const int n = GetColCount();
  // Read into a local map first, so column_map_ is replaced only by a complete order. Without a
  // store the present order stays.
  std::vector<int> map(std::max(n, 0));
  std::vector<bool> seen(map.size(), false);
  bool valid = true;
  for (int i = 0; i < n; ++i) {
    map[i] = IniFile()->ReadInteger(IniSection(), "Index" + std::to_string(i), i);
    // The range test must come first, as it guards the index into seen. With n values in range and
    // none repeated, each data column appears exactly once. A missing entry reads as its own
    // position: of 3 columns with only Index0 = 2 saved, the map reads 2 1 2, and the repeat makes
    // it invalid.
    if (map[i] < 0 || map[i] >= n || seen[map[i]]) {
      valid = false;
    } else {
      seen[map[i]] = true;
    }
  }
  if (valid) {
    column_map_ = std::move(map);
  } else {
    WriteLog("表格列顺序无效[" + IniSection() + "]，使用默认顺序");
    ResetColumnMap();
  }
}

void TGrid_Index::WriteLayout() {
  TGrid_Head::WriteLayout();
  for (int i = 0; i < static_cast<int>(column_map_.size()); ++i) {
    IniFile()->WriteInteger(IniSection(), "Index" + std::to_string(i), column_map_[i]);
  }
}

// Takes a display column and maps it, so the text is what the user sees at that place after
// columns were moved.
std::string TGrid_Index::GetCellText(int grid_row, int col) const {
  if (!IsValidCell(col, grid_row)) return {};
  const int c = DataColumn(col);
  if (grid_row == 0 && header_rows_ > 0) {
    return c >= 0 && c < static_cast<int>(captions_.size()) ? captions_[c] : std::string();
  }
  const TCellData* cell = GetCellData(grid_row, c);
  return cell != nullptr ? cell->Text : std::string();
}

// Takes a data column, so moved columns make no difference. The control's column count can serve
// as its range because the map has one entry per column.
std::string TGrid_Index::GetDataCellText(int grid_row, int data_col) const {
  if (!IsValidCell(data_col, grid_row)) return {};
  if (grid_row == 0 && header_rows_ > 0) {
    return data_col < static_cast<int>(captions_.size()) ? captions_[data_col] : std::string();
  }
  const TCellData* cell = GetCellData(grid_row, data_col);
  return cell != nullptr ? cell->Text : std::string();
}

// ---- TGrid_Sort -----------------------------------------------------------------------------

void TGrid_Sort::CellClick(int col, int grid_row) {
  if (grid_row != 0 || header_rows_ <= 0) {
    TGrid_Index::CellClick(col, grid_row);
    return;
  }
  // The sort is kept by data column, so it stays with its column when the user drags that column
  // elsewhere.
  const int c = DataColumn(col);
  if (c < 0 || (c == 0 && RowNumbers)) return;  // the number column does not sort
  // Clicks on column 3 give ascending, descending, ascending; a click on column 5 then starts
  // ascending again. A click never returns to unsorted.
  sort_direction_ = c == sort_column_ && sort_direction_ == kSortAscending ? kSortDescending : kSortAscending;
  sort_column_ = c;
  Sort();
}

// Sorts again with the stored column and direction and then tells the on_sorted_ handler. SortBy
// alone does not call it.
void TGrid_Sort::Sort() {
  SortBy(sort_column_, sort_direction_);
  if (on_sorted_) on_sorted_(*this);
}

void TGrid_Sort::SortBy(int data_col, uint8_t direction) {
  // Both are stored even when SortRows finds nothing to do, for a column outside the table or
  // fewer than two rows, so a later Sort uses them once rows are there.
  sort_column_ = data_col;
  sort_direction_ = direction;
  Cells.SortRows(data_col, direction);
  if (TDrawGridEx* g = GetGridControl()) g->Invalidate();
}

}  // namespace qa
