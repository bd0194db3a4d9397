/*
 * Carries a row drag from press to drop. MouseDown notes the pressed row in drag_row_ and begins a
 * drag, DragOver asks DropTarget whether the point can take it, and DragDrop asks again before it
 * calls the handler. Each of the three runs the standard handling first and stops there when no
 * handler is set.
 */
#include "views/GridDrawEx.h"

#include <exception>
#include <string>

#include "core/Log.h"

namespace qa {

namespace {

void LogDragError(const char* where, const std::exception& e) {
  WriteLog(std::string("表格拖动出错(") + where + ")：" + e.what());
}

}  // namespace

void TDrawGridEx::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  try {
    TDrawGrid::MouseDown(button, shift, x, y);
  } catch (const std::exception& e) {
    LogDragError("MouseDown", e);
  }
  if (!on_row_drag_) return;
  // Cleared before the tests below, so a right press or a press on a fixed row leaves no row from
  // an earlier press.
  drag_row_ = -1;
  if (button != TMouseButton::kLeft) return;
  // A press that began sizing or moving a column is no row press.
  if (GridState() != TGridState::kNormal && GridState() != TGridState::kSelecting) return;
  int col, row;
  MouseToCell(x, y, col, row);
  if (row >= FixedRows() && row < RowCount()) {
    drag_row_ = row;
    BeginDrag(false);
  }
}

void TDrawGridEx::DoStartDrag() {
  // The press no longer selects: the mouse now belongs to the drag.
  CancelMode();
  TDrawGrid::DoStartDrag();
}

bool TDrawGridEx::DropTarget(TControl* source, int x, int y, int* row) const {
  auto* grid = dynamic_cast<TCustomGrid*>(source);
  if (grid == nullptr) return false;
  int col, r;
  grid->MouseToCell(x, y, col, r);
  // With 10 rows of default height 24, a point at y = 250 is past 240 and counts as row 9. An
  // empty grid gives -1, which the range test refuses.
  if (r < 0 && y > grid->DefaultRowHeight() * grid->RowCount()) r = grid->RowCount() - 1;
  *row = r;
  return r >= grid->FixedRows() && r < grid->RowCount() && r != drag_row_;
}

void TDrawGridEx::DragOver(TControl* source, int x, int y, TDragState state, bool& accept) {
  try {
    TDrawGrid::DragOver(source, x, y, state, accept);
  } catch (const std::exception& e) {
    LogDragError("DragOver", e);
  }
  if (!on_row_drag_) return;
  int row;
  accept = DropTarget(source, x, y, &row);
}

void TDrawGridEx::DragDrop(TControl* source, int x, int y) {
  try {
    TDrawGrid::DragDrop(source, x, y);
  } catch (const std::exception& e) {
    LogDragError("DragDrop", e);
  }
  if (!on_row_drag_) return;
  int row;
  // DropTarget compares with drag_row_, so the field is cleared only after it; the handler gets
  // the copy and already sees DragRow() as -1.
  const int from = drag_row_;
  const bool ok = DropTarget(source, x, y, &row);
  drag_row_ = -1;
  if (!ok) return;
  try {
    on_row_drag_(*this, source, from, row);
  } catch (const std::exception& e) {
    LogDragError("RowDrag", e);
  }
}

}  // namespace qa
