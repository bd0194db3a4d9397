// Pixels of a painted grid: its own grid lines, backgrounds of plain,
// own-coloured and selected cells with and without the focus, and painting
// that goes on past a failing cell.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"

namespace qa {
namespace {

class GridPaintTest : public test::GridTest {
 protected:
  GridPaintTest() {
    Fill({{"600000", "甲"}, {"000001", "乙"}, {"300750", "丙"}});
    grid_.SetIniSection("");  // fixed widths: 40, 60, 60, then 64
  }
  TRect Cell(int col, int row) const { return grid_.GetGridControl()->CellRect(col, row); }
  const RDataRecord_ZBCS colours_ = test::GridColours();
};

TEST_F(GridPaintTest, GridLinesAreDrawnByTheCells) {
  const TRect h = Cell(3, 0);  // a header cell
  const TRect d = Cell(3, 2);  // a data cell
  const TRect last = Cell(4, 2);
  ASSERT_EQ(h, (TRect{160, 0, 224, 24}));
  struct Probe {
    const char* name;
    int x, y;
    TColor want;
  };
  const Probe probes[] = {
      {"left edge", d.left, d.top + 5, colours_.GridLineColor},
      {"bottom line", d.left + 20, d.bottom - 1, colours_.GridLineColor},
      {"header top line", h.left + 20, h.top, colours_.GridLineColor},
      {"header bottom line", h.left + 20, h.bottom - 1, colours_.GridLineColor},
      {"last column's right edge", last.right - 1, last.top + 5, colours_.GridLineColor},
      {"data cell inside", d.left + 1, d.top + 1, colours_.GridBackColor},
      {"header inside", h.left + 1, h.top + 1, colours_.GridBackColor},
      {"no line on a data row's top", d.left + 20, d.top, colours_.GridBackColor},
      {"under the rows", d.left + 20, 200, colours_.GridBackColor},
  };
  for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.want) << p.name;
}

TEST_F(GridPaintTest, SelectedRowShowsOnlyWithTheFocus) {
  TCellData& own = *grid_.GetGridCell(2, 3);
  own.Flags = kCellOwnBackColor;
  own.BackColor = 0x0000FF;
  grid_.SetCurrentRow(2);
  const TRect sel = Cell(3, 2), fixed = Cell(1, 2), plain = Cell(3, 1), flagged = Cell(3, 3);
  struct Probe {
    const char* name;
    bool focus;
    TRect cell;
    TColor want;
  };
  const Probe probes[] = {
      {"selected, focused", true, sel, colours_.GridSelectBackColor},
      {"fixed column of the selected row", true, fixed, colours_.GridBackColor},
      {"other row", true, plain, colours_.GridBackColor},
      {"own background", true, flagged, 0x0000FF},
      {"selected, no focus", false, sel, colours_.GridBackColor},
  };
  for (const Probe& p : probes) {
    if (p.focus) {
      grid_.SetFocus();
    } else {
      other_.SetFocus();
    }
    ASSERT_EQ(grid_.Focused(), p.focus);
    EXPECT_EQ(Pixel(p.cell.left + 1, p.cell.top + 1), p.want) << p.name;
  }
}

TEST_F(GridPaintTest, FailingCellsAreLoggedAndTheRestIsPainted) {
  test::TempDir dir(true);
  grid_.SetOnDrawCellText([](TDrawCellTextArgs& a) {
    if (a.data_row == 0 && a.data_col == 3) throw std::runtime_error("bad cell");
    if (a.data_row == 1 && a.data_col == 3) {
      a.canvas.SetBrushColor(0x00FF00);
      a.canvas.FillRect(a.rect);
      a.handled = true;
    }
  });
  const TRect other = Cell(4, 1), handled = Cell(3, 2);
  EXPECT_EQ(Pixel(other.left + 1, other.top + 1), colours_.GridBackColor);
  EXPECT_EQ(Pixel(handled.left + 5, handled.top + 5), 0x00FF00u);
  EXPECT_NE(dir.Read(ExtractFileName(ProgramLogPath())).find("bad cell"), std::string::npos);
}

// A header click sorts the rows, and the window's paint of what the click
// damaged draws each cell over what it showed before: its own row's
// background (an own colour moves with its row, an empty text still shows
// its cell's background), text and grid lines, pixel for pixel as a
// picture of the window drawn afresh.
TEST_F(GridPaintTest, AHeaderClickPaintsTheSortedRowsOverTheOldOnes) {
  for (int c = 1; c <= 4; ++c) {
    TCellData& cell = *grid_.GetGridCell(0, c);  // 600000 甲: red
    cell.Flags = kCellOwnBackColor;
    cell.BackColor = 0x0000FF;
  }
  grid_.GetGridCell(1, 2)->Text.clear();  // 000001: no name
  grid_.GetGridCell(2, 3)->Text = "12.50";
  form_.Repaint();
  const TPoint header = CellCentre(1, 0);  // 代码: ascending
  (void)screen_.Click(header.x, header.y);
  loop_.ProcessMessages();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"000001", "300750", "600000"}));
  const TDrawGridEx& g = *grid_.GetGridControl();
  const TBitmap& shown = form_.Surface();
  auto back = [&](int col, int row) {
    const TRect r = Cell(col, row);
    return shown.Pixel(g.Left() + r.left + 1, g.Top() + r.top + 1);
  };
  // The click focused the grid: its current row (the first) shows selected
  // beyond the fixed columns.
  ASSERT_TRUE(grid_.Focused());
  for (int col = 1; col <= 4; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(back(col, 1), col < g.FixedCols() ? colours_.GridBackColor : colours_.GridSelectBackColor);
    EXPECT_EQ(back(col, 2), colours_.GridBackColor);
    EXPECT_EQ(back(col, 3), 0x0000FFu);
  }
  TBitmap fresh;
  RenderControl(form_, fresh);
  ASSERT_EQ(fresh.Width(), shown.Width());
  ASSERT_EQ(fresh.Height(), shown.Height());
  int differ = 0;
  for (int y = 0; y < shown.Height(); ++y) {
    for (int x = 0; x < shown.Width(); ++x) differ += shown.Pixel(x, y) != fresh.Pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace qa
