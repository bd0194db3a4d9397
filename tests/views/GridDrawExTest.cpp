// The draw grid's two size-changed events and the row drag of TDrawGridEx.
#include "views/GridDrawEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Files.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// A 5 x 10 grid (1 fixed row) of 64 x 24 cells with 1-pixel lines at (10, 10).
class DrawGridExTest : public test::GuiTest {
 protected:
  DrawGridExTest() {
    form_.SetBounds(0, 0, 600, 400);
    grid_.SetBounds(10, 10, 400, 300);
    grid_.SetColCount(5);
    grid_.SetRowCount(10);
    form_.Show();
  }
  TPoint At(int x, int y) const { return grid_.ClientToScreen({x, y}); }
  // A point 10 pixels inside the cell in column 2, clear of the cell borders, where a press could
  // start a resize instead of a row drag.
  TPoint RowPoint(int row) const {
    TRect r = grid_.CellRect(2, row);
    return At(r.left + 10, r.top + 10);
  }

  TForm form_;
  // The form creates the grid, so form_ must be declared before this reference.
  TDrawGridEx& grid_ = form_.Add<TDrawGridEx>();
};

TEST_F(DrawGridExTest, SizeChangedEventsFireOnMouseResizesOnly) {
  // Without these options the mouse cannot resize columns or rows.
  grid_.SetOptions(grid_.Options() | kGoColSizing | kGoRowSizing);
  std::vector<std::string> log;
  grid_.SetOnColSizeChanged([&](TControl&) { log.push_back("col " + std::to_string(grid_.ColWidths(1))); });
  grid_.SetOnRowSizeChanged([&](TControl&) { log.push_back("row " + std::to_string(grid_.RowHeights(1))); });
  grid_.SetColWidths(1, 80);
  grid_.SetRowHeights(1, 30);
  EXPECT_TRUE(log.empty()) << "sizes set in code";
  // Column 0 is 64 wide plus a 1-pixel line, then column 1 at 80, so the border lies at x = 145.
  // Dragging it 20 to the right gives 100.
  const int col_border = 64 + 1 + 80;  // right edge of column 1
  screen_.Drag(At(col_border, 5), At(col_border + 20, 5));
  // A press and release on the border without moving still fires the event, hence "col 100" twice
  // in the log.
  screen_.Drag(At(col_border + 20, 5), At(col_border + 20, 5));  // same width
  // The same sum for heights gives y = 55; dragging up by 10 leaves row 1 at 20.
  const int row_border = 24 + 1 + 30;
  screen_.Drag(At(5, row_border), At(5, row_border - 10));
  EXPECT_EQ(log, (std::vector<std::string>{"col 100", "col 100", "row 20"}));
}

TEST_F(DrawGridExTest, RowDragTable) {
  std::vector<std::string> drops;
  grid_.SetOnRowDrag([&](TDrawGridEx& sender, TControl* source, int from, int to) {
    EXPECT_EQ(&sender, &grid_);
    EXPECT_EQ(source, &grid_);
    drops.push_back(std::to_string(from) + ">" + std::to_string(to));
  });
  struct Case {
    const char* name;
    int from_row;    // pressed row
    TPoint to;       // release point, grid coordinates (-1 x: row centre of to_row)
    int to_row;
    TMouseButton button;
    std::string want;  // "" none
  };
  const TPoint kRow{-1, 0};
  // Row 0 is the header and takes part neither as source nor as target. Ten rows of 24 + 1 pixels
  // end at y = 250, so a release at y = 290 is inside the grid but below its rows, and counts as
  // the last row, 9.
  const Case cases[] = {
      {"onto another row", 2, kRow, 5, TMouseButton::kLeft, "2>5"},
      {"upwards", 7, kRow, 1, TMouseButton::kLeft, "7>1"},
      {"onto itself", 3, kRow, 3, TMouseButton::kLeft, ""},
      {"onto the header row", 3, kRow, 0, TMouseButton::kLeft, ""},
      {"below the last row", 2, {100, 290}, 0, TMouseButton::kLeft, "2>9"},
      {"from the header row", 0, kRow, 4, TMouseButton::kLeft, ""},
      {"right button", 2, kRow, 5, TMouseButton::kRight, ""},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so a drop from the case before cannot pass for this one's.
    drops.clear();
    TPoint to = c.to.x < 0 ? RowPoint(c.to_row) : At(c.to.x, c.to.y);
    screen_.Drag(RowPoint(c.from_row), to, 4, c.button);
    EXPECT_EQ(drops.empty() ? "" : drops[0], c.want) << c.name;
    EXPECT_LE(drops.size(), 1u) << c.name;
  }
  // A drop resets DragRow; a press that never became a drag keeps the row
  // selection working.
  screen_.Drag(RowPoint(2), RowPoint(6));
  // -1 means that no row is being dragged.
  EXPECT_EQ(grid_.DragRow(), -1);
  screen_.Click(RowPoint(4).x, RowPoint(4).y);
  EXPECT_EQ(grid_.Row(), 4);
}

TEST_F(DrawGridExTest, NoRowDragWithoutHandler) {
  TPoint from = RowPoint(2);
  screen_.MouseDown(from.x, from.y);
  // Row 2 starts at y = 50, so the press is at 60 and the move ends at 100, the first pixel of row
  // 4. With no handler set, the selection follows the mouse there.
  screen_.MouseMove(from.x, from.y + 40);
  EXPECT_FALSE(grid_.Dragging());
  screen_.MouseUp(from.x, from.y + 40);
  EXPECT_EQ(grid_.Row(), 4) << "the press selects as usual";
}

TEST_F(DrawGridExTest, DropHandlerErrorsAreLogged) {
  test::TempDir dir(true);
  // The exception must not leave the drag: the row is reset all the same, and the message text
  // goes to the program log.
  grid_.SetOnRowDrag([](TDrawGridEx&, TControl*, int, int) { throw std::runtime_error("boom"); });
  screen_.Drag(RowPoint(2), RowPoint(5));
  EXPECT_EQ(grid_.DragRow(), -1);
  EXPECT_NE(dir.Read(ExtractFileName(ProgramLogPath())).find("boom"), std::string::npos);
}

}  // namespace
}  // namespace qa
