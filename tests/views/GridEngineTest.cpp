// The grid engine on a form: header sorting and its marks, selection by
// Enter and double-click, table resizing, cell access, scrolling to a row,
// the text export and the result windows' cell helpers.
#include "views/GridEngine.h"

#include <gtest/gtest.h>

#include <ios>
#include <string>
#include <vector>

#include "platform/gfx/RecordingCanvas.h"
#include "quote/GridCells.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"
#include "views/GridDump.h"

namespace qa {
namespace {

using test::GridTest;

// The header caption painted for display column col.
std::string HeaderText(TGrid& grid, int col) {
  RecordingCanvas canvas;
  grid.DrawCell(canvas, col, 0, {0, 0, 100, 24}, kGdFixed);
  // The caption and its sort mark, each drawn in its own place.
  std::string text;
  for (const DrawCall& call : canvas.Calls()) {
    if (call.op == DrawCall::Op::kTextRect) text += call.text;
  }
  return text.empty() ? "<none>" : text;
}

TEST_F(GridTest, HeaderDoubleClickSortsAndShowsTheDirection) {
  Fill({{"600000", "甲", "10.5", "1"}, {"000001", "乙", "abc", "3"}, {"300750", "丙", "-3", "2"}}, 1);
  int sorted = 0;
  grid_.SetOnSorted([&](TGrid_Sort&) { ++sorted; });
  struct Step {
    int col;  // display column double-clicked on the header row
    std::vector<std::string> want3;  // data column 3 afterwards
    std::string caption3, caption4;
  };
  const Step steps[] = {
      {3, {"-3", "abc", "10.5"}, "最新▲", "涨跌幅"},
      {3, {"10.5", "abc", "-3"}, "最新▼", "涨跌幅"},
      {3, {"-3", "abc", "10.5"}, "最新▲", "涨跌幅"},
      {4, {"10.5", "-3", "abc"}, "最新", "涨跌幅▲"},
      {0, {"10.5", "-3", "abc"}, "最新", "涨跌幅▲"},  // the number column never sorts
  };
  for (const Step& s : steps) {
    DoubleClickCell(s.col, 0);
    EXPECT_EQ(Column(3), s.want3) << "column " << s.col;
    EXPECT_EQ(HeaderText(grid_, 3), s.caption3);
    EXPECT_EQ(HeaderText(grid_, 4), s.caption4);
  }
  EXPECT_EQ(sorted, 4);
  EXPECT_TRUE(grid_.HasSortOrder());
  EXPECT_EQ(HeaderText(grid_, 0), "序号");

  // An owner refill keeps the user's order through ReSort.
  Fill({{"a", "", "5", "9"}, {"b", "", "6", "7"}}, 2);
  grid_.GetGridCell(0, 4)->Value = 9;
  grid_.GetGridCell(1, 4)->Value = 7;
  grid_.ReSort();
  EXPECT_EQ(Column(1), (std::vector<std::string>{"b", "a"}));
  // A sort by data column 0 is no sort order.
  grid_.SortBy(0, kSortAscending);
  EXPECT_FALSE(grid_.HasSortOrder());
}

// A sorted column's mark is drawn in a place of its own right of the
// caption (a face may draw it wider than it measures): side by side where
// both fit, and in a narrow column the caption gives way, the mark whole.
TEST_F(GridTest, TheSortMarkHasAPlaceOfItsOwnRightOfTheCaption) {
  Fill({{"600000", "甲", "10.5", "1"}, {"000001", "乙", "abc", "3"}}, 1);
  grid_.SortBy(4, kSortDescending);
  for (int width : {100, 40}) {
    SCOPED_TRACE(width);
    RecordingCanvas canvas;
    grid_.DrawCell(canvas, 4, 0, {0, 0, width, 24}, kGdFixed);
    std::vector<const DrawCall*> texts;
    for (const DrawCall& call : canvas.Calls()) {
      if (call.op == DrawCall::Op::kTextRect) texts.push_back(&call);
    }
    ASSERT_EQ(texts.size(), 2u);
    const DrawCall& caption = *texts[0];
    const DrawCall& mark = *texts[1];
    EXPECT_EQ(caption.text, "涨跌幅");
    EXPECT_EQ(mark.text, "▼");
    EXPECT_LE(mark.points[0].x + canvas.TextWidth("▼"), width) << "the mark whole inside the cell";
    EXPECT_LE(caption.rect.right, mark.points[0].x - 2) << "the caption's place ends before the mark";
    EXPECT_GE(mark.rect.left, caption.rect.right);
    if (width == 100) {
      EXPECT_EQ(caption.points[0].x + canvas.TextWidth("涨跌幅") + 2, mark.points[0].x) << "side by side";
      EXPECT_NEAR(caption.points[0].x - 1, width - (mark.points[0].x + canvas.TextWidth("▼")), 1)
          << "centred together";
    }
  }
}

TEST_F(GridTest, WideHeadersMayBeLeftAligned) {
  grid_.LeftAlignWideHeaders = true;
  grid_.SetColWidth(3, 201);
  grid_.SetColWidth(4, 200);
  struct Case {
    int col;
    std::string text;
    int x;  // the text's left edge in a cell from 0 to 100
  };
  const Case cases[] = {{3, "  最新", 1 + 2}, {4, "涨跌幅", -1}};
  for (const Case& c : cases) {
    RecordingCanvas canvas;
    grid_.DrawCell(canvas, c.col, 0, {0, 0, 100, 24}, kGdFixed);
    const DrawCall* text = nullptr;
    for (const DrawCall& call : canvas.Calls()) {
      if (call.op == DrawCall::Op::kTextRect) text = &call;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.text);
    const int centred = 1 + (99 - canvas.TextWidth(c.text)) / 2;
    EXPECT_EQ(text->points[0].x, c.x < 0 ? centred : c.x) << c.col;
  }
}

class CountingGrid : public TGrid {
 public:
  using TGrid::TGrid;
  int fills = 0;
  void FillData() override { ++fills; }
};

TEST_F(GridTest, RefillOnNotificationOnlyWhileShowing) {
  TSubjectData subject;
  CountingGrid grid(&subject);
  grid.SetParent(&form_);
  int updates = 0;
  grid.on_update_ = [&](TObserver*) { ++updates; };
  subject.Changed();
  EXPECT_EQ(grid.fills, 1);
  grid.SetVisible(false);
  subject.Changed();
  EXPECT_EQ(grid.fills, 1);
  EXPECT_EQ(updates, 0) << "the grid's update fires no OnUpdate";
}

TEST_F(GridTest, TableFollowsRowAndColumnCounts) {
  Fill({{"a", "b"}, {"c", "d"}});
  EXPECT_EQ(grid_.GetRowCount(), 3);
  EXPECT_EQ(grid_.GetGridControl()->FixedRows(), 1);
  EXPECT_EQ(grid_.GetGridCell(0, 1)->FontColor, test::GridColours().GridContentColor);
  grid_.SetRowCount(2);
  EXPECT_EQ(grid_.GetDataRowCount(), 1);
  EXPECT_EQ(grid_.GetGridCell(0, 1)->Text, "") << "every refill starts from blank cells";
  EXPECT_EQ(grid_.AddRow(), 2);
  EXPECT_EQ(grid_.GetRowCount(), 3);
  // Indexes outside the table give no cell.
  EXPECT_EQ(grid_.GetGridCell(2, 0), nullptr);
  EXPECT_EQ(grid_.GetGridCell(0, 5), nullptr);
  EXPECT_EQ(grid_.GetCellData(0, 1), nullptr) << "the header row holds no cells";
  EXPECT_NE(grid_.GetCellData(2, 4), nullptr);
  EXPECT_EQ(grid_.GetCellData(3, 4), nullptr);
  // Header rows become fixed rows only while fewer than the rows.
  grid_.SetRowCount(1);
  EXPECT_EQ(grid_.GetGridControl()->FixedRows(), 0);
  grid_.SetRowCount(4);
  EXPECT_EQ(grid_.GetGridControl()->FixedRows(), 1);
  // A changed column count empties the table.
  grid_.SetHeader({"序号", "代码"});
  EXPECT_EQ(grid_.GetDataRowCount(), 0);
  EXPECT_EQ(grid_.GetColCount(), 2);
}

TEST_F(GridTest, CellTextsFollowTheColumnMap) {
  Fill({{"600000", "甲"}});
  grid_.ColumnMoved(2, 0);
  struct Case {
    int row, col;
    std::string display, data;
  };
  const Case cases[] = {
      {0, 0, "名称", "序号"}, {0, 1, "序号", "代码"}, {1, 0, "甲", ""},
      {1, 2, "600000", "甲"}, {2, 0, "", ""},       {1, 5, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid_.GetCellText(c.row, c.col), c.display) << c.row << "," << c.col;
    EXPECT_EQ(grid_.GetDataCellText(c.row, c.col), c.data) << c.row << "," << c.col;
  }
}

// 30 data rows; 12 rows of 24 pixels fit in 300, the header included: 11
// data rows show at once.
TEST_F(GridTest, ScrollToRowBringsTheRowIntoView) {
  std::vector<std::vector<std::string>> rows(30, {"x"});
  Fill(rows);
  TDrawGridEx& g = *grid_.GetGridControl();
  ASSERT_EQ(g.VisibleRowCount(), 11);
  struct Case {
    int top, row, want_top;
  };
  const Case cases[] = {
      {1, 5, 1},    // shown: nothing moves
      {1, 11, 1},   // the last whole row
      {1, 12, 12},  // below: becomes the top row
      {1, 0, 1},    // header row
      {1, 31, 1},   // beyond the rows
      {15, 14, 4},  // above: becomes the last shown row
      {15, 3, 1},   // above, near the start: the first data row on top
  };
  for (const Case& c : cases) {
    g.SetTopRow(c.top);
    grid_.ScrollToRow(c.row);
    EXPECT_EQ(g.TopRow(), c.want_top) << c.top << " " << c.row;
  }
}

TEST_F(GridTest, ExportWritesCaptionsAndRowsInDataOrder) {
  Fill({{"600000", "甲", "10.5", "1"}, {"000001", "乙", "", "3"}});
  grid_.GetGridCell(1, 0)->Text = "7";
  grid_.ColumnMoved(4, 1);  // the user's order does not change the file
  test::TempDir dir;
  grid_.SaveToTextFile(dir.Sub("out.xls"));
  EXPECT_EQ(dir.Read("out.xls"),
            "序号\t代码\t名称\t最新\t涨跌幅\t\r\n"
            "1\t600000\t甲\t10.5\t1\t\r\n"
            "7\t000001\t乙\t\t3\t\r\n");
  EXPECT_EQ(grid_.GetGridCell(0, 0)->Text, "") << "row numbers are never stored";
  EXPECT_THROW(grid_.SaveToTextFile(dir.Sub("missing/out.xls")), std::ios_base::failure);
}

TEST_F(GridTest, RowNumbersArePaintedNotStored) {
  Fill({{"600000"}, {"000001"}});
  RecordingCanvas canvas;
  grid_.DrawCell(canvas, 0, 2, {0, 24, 40, 48}, kGdFixed);
  std::string text;
  TColor colour = 0;
  for (const DrawCall& call : canvas.Calls()) {
    if (call.op == DrawCall::Op::kTextRect) {
      text = call.text;
      colour = call.font.color;
    }
  }
  EXPECT_EQ(text, "2 ");
  EXPECT_EQ(colour, test::GridColours().GridContentColor);
  form_.Repaint();
  EXPECT_EQ(grid_.GetGridCell(1, 0)->Text, "");
  EXPECT_EQ(grid_.ShownText(2, 0), "2 ");
}

// The result windows' helpers write grid rows; kind is the alignment and the
// format byte the sort kind, so number cells sort by their value.
TEST_F(GridTest, ResultHelpersFillTheGrid) {
  grid_.SetRowCount(4);
  const double numbers[] = {12.5, -1, 3};
  const char* codes[] = {"600000", "000001", "300750"};
  for (int r = 1; r <= 3; ++r) {
    int col = 1;
    AddGridTextCell(grid_, r, col, codes[r - 1]);
    AddGridNumberCell(grid_, r, col, numbers[r - 1]);
    EXPECT_EQ(col, 3);
  }
  const TCellData& n = *grid_.GetCellData(1, 2);
  EXPECT_EQ(n.Text, "12.500");
  EXPECT_EQ(n.Alignment, 1);
  EXPECT_EQ(n.SortKind, 2);
  EXPECT_EQ(n.Value, 12.5);
  EXPECT_EQ(n.FontColor, kGridTextColor);
  EXPECT_EQ(grid_.GetCellData(1, 1)->Alignment, 0);
  int col = 1;
  AddGridTextCell(grid_, 9, col, "outside");  // no such row: nothing written
  grid_.SortBy(2, kSortAscending);
  std::vector<std::string> texts;
  GridColumnTexts(grid_, texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"000001", "300750", "600000"}));
  EXPECT_EQ(grid_.CellText(0, 1), "代码");
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

TEST_F(GridTest, DumpLinesDescribeSortRowsAndColumns) {
  Fill({{"600000", "甲", "1"}, {"000001", "乙", "2"}});
  grid_.SetIniSection("");
  grid_.SortBy(3, kSortDescending);
  grid_.ColumnMoved(4, 3);
  EXPECT_EQ(GridDumpLines(grid_), (std::vector<std::string>{"sort 3 desc", "rows 2", "col 0 0 40 序号",
                                                            "col 1 40 60 代码", "col 2 100 60 名称",
                                                            "col 3 160 64 涨跌幅", "col 4 224 64 最新"}));
}

}  // namespace
}  // namespace qa
