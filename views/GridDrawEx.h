// TDrawGridEx: the draw grid of the grid engine, with dragging a data row
// onto another data row of the same grid.
//
// A row drag is active only while OnRowDrag is assigned. A left press on a
// data row (at or below the fixed rows) arms a drag that starts once the
// mouse has moved by the system's drag threshold; DragRow holds the pressed
// row. The drop target row is the row of the source grid under the point, or
// its last row when the point lies below every row. A drop is accepted on a
// data row other than DragRow and fires OnRowDrag(this grid, source grid,
// DragRow, target row); the grid never moves the row itself, the owner
// reorders its data in the event. DragRow is -1 again after every drop.
//
// Errors raised by the standard handling of a press, drag-over or drop are
// logged to the program log and the drag goes on.
//
// GUI thread only.
#pragma once

#include <functional>

#include "platform/gfx/Grids.h"

namespace qa {

class TDrawGridEx : public TDrawGrid {
 public:
  using TRowDragEvent =
      std::function<void(TDrawGridEx& sender, TControl* source, int source_row, int dest_row)>;

  // The grid row where the current row drag started, -1 when none.
  int DragRow() const { return drag_row_; }
  void SetOnRowDrag(TRowDragEvent h) { on_row_drag_ = std::move(h); }
  bool HasOnRowDrag() const { return static_cast<bool>(on_row_drag_); }

  void DragOver(TControl* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TControl* source, int x, int y) override;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void DoStartDrag() override;

 private:
  // The target row of a drop of `source` at (x, y) of this grid, and
  // whether the drop is allowed there.
  bool DropTarget(TControl* source, int x, int y, int* row) const;

  int drag_row_ = -1;
  TRowDragEvent on_row_drag_;
};

}  // namespace qa
