// A stock-list grid on a headless form for the grid engine tests: one header
// row, five columns (the first three fixed), row numbers, and a colour block
// whose grid colours differ from each other.
#pragma once

#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "views/GridEngine.h"

namespace qa::test {

inline RDataRecord_ZBCS GridColours() {
  RDataRecord_ZBCS s{};
  s.GridBackColor = 0x202020;
  s.GridTitleColor = 0x00FFFF;
  s.GridContentColor = 0x00FF00;
  s.GridLineColor = 0x0000C0;
  s.GridSelectBackColor = 0x804000;
  return s;
}

// G: the grid class under test (a TGrid or a level above it).
template <class G>
class GridTestOf : public GuiTest {
 protected:
  GridTestOf() {
    form_.SetBounds(0, 0, 600, 400);
    other_.SetBounds(500, 300, 50, 50);
    other_.SetTabStop(true);
    grid_.SetParent(&form_);
    grid_.SetAlign(TAlign::kNone);
    grid_.GetGridControl()->SetBounds(10, 10, 400, 300);
    grid_.SetHeaderRows(1);
    grid_.SetHeader({"序号", "代码", "名称", "最新", "涨跌幅"});
    grid_.RowNumbers = true;
    grid_.SetStyle(GridColours());
    form_.Show();
  }

  // Refills the data rows: one text per data column after the number
  // column, all of sort kind `kind`.
  void Fill(const std::vector<std::vector<std::string>>& rows, uint8_t kind = 0) {
    grid_.SetRowCount(static_cast<int>(rows.size()) + grid_.GetHeaderRows());
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        TCellData* cell = grid_.GetGridCell(static_cast<int>(r), static_cast<int>(c) + 1);
        cell->Text = rows[r][c];
        cell->SortKind = kind;
      }
    }
    grid_.Redraw();
  }
  // Data column c of every data row, in table order.
  std::vector<std::string> Column(int c) const {
    std::vector<std::string> out;
    for (int r = 0; r < grid_.GetDataRowCount(); ++r) out.push_back(grid_.GetGridCell(r, c)->Text);
    return out;
  }
  TPoint At(int x, int y) const { return grid_.GetGridControl()->ClientToScreen({x, y}); }
  // The centre of a cell, in screen coordinates.
  TPoint CellCentre(int col, int row) const {
    TRect r = grid_.GetGridControl()->CellRect(col, row);
    return At((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void DoubleClickCell(int col, int row) {
    TPoint p = CellCentre(col, row);
    screen_.DoubleClick(p.x, p.y);
  }
  TColor Pixel(int x, int y) {
    form_.Repaint();
    const TDrawGridEx& g = *grid_.GetGridControl();
    return form_.Surface().Pixel(g.Left() + x, g.Top() + y);
  }

  TForm form_;
  CountingPanel& other_ = form_.Add<CountingPanel>();
  G grid_;
};
using GridTest = GridTestOf<TGrid>;

}  // namespace qa::test
