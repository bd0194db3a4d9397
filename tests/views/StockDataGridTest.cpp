// The day-data list of one stock and the main stock list on the grid styles:
// which record fills which column, the "---" of missing data, the style's
// layout and the region hint.
#include "views/StockDataGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "quote/DataManager.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "tests/support/TempDir.h"
#include "tests/views/GridFixture.h"
#include "views/TextListView.h"

namespace qa {
namespace {

void Bar(TStock& stock, int32_t date, int32_t pc, int32_t close) {
  RDataRecord_STK_DAY* d = stock.AppendDay(stock.Code(), date);
  d->base.prev_close = pc;
  d->base.open = pc;
  d->base.high = std::max(pc, close);
  d->base.low = std::min(pc, close);
  d->base.close = close;
  d->base.volume = 123400;
  d->base.amount = 250000000;
  d->zx[0] = 20240101;
  d->zx[1] = 8000;
  d->zx[4] = 1010101;
  d->zx[5] = 12;
  d->dx[4] = 9010901;
  const char fy[5] = {'d', 0, 0, 0, 0};
  std::memcpy(d->fy_status, fy, 5);
  d->level[0] = 0;   // state
  d->level[1] = 15;  // level
  d->level[2] = 0;   // stars
  d->gdd_day[0] = 101;
}

class StockDataGridTest : public test::GuiTest {
 protected:
  StockDataGridTest() {
    LoadProcessGridStyles(dir_.path(), nullptr);
    stock_.SetName("浦发银行");
    Bar(stock_, 20240627, 10000, 10500);
    Bar(stock_, 20240628, 10500, 10290);
    list_ = {&stock_, &bare_};
  }
  ~StockDataGridTest() override {
    FreeDataManager();
    FreeProcessGridStyles();
  }
  // The text of the column of a kind in a data row.
  std::string Text(const TStockColligateGrid& g, int row, int kind) {
    const int col = g.ColumnOfKind(kind);
    return col < 0 ? "<hidden>" : g.GetGridCell(row, col)->Text;
  }
  // Adds a user style showing these kinds, returns its index.
  int AddStyle(const std::vector<int>& kinds) {
    TGridHeadRecords records;
    InitGridHeadRecords(records);
    int place = 0;
    for (int k : kinds) {
      records[k].Visable = true;
      records[k].DataColIndex = place++;
    }
    TXMLGridStyleNode style = ProcessGridStyles()->AddStyle();
    style.SetName("mine");
    style.SetRecords(records);
    return ProcessGridStyles()->StyleCount() - 1;
  }

  test::TempDir dir_{true};
  TStock stock_{"600000", 0};
  TStock bare_{"000001", 0};
  TStockPtrList list_;
};

TEST_F(StockDataGridTest, DayDataNewestFirst) {
  TStockDataGrid grid;
  grid.SetStyle(test::GridColours());
  grid.SetStock(nullptr);
  EXPECT_EQ(grid.Stock(), nullptr);
  grid.SetStock(&stock_);
  ASSERT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetRowDateText(1), "20240628");
  EXPECT_EQ(grid.GetRowDateText(2), "20240627");
  const std::vector<std::pair<int, std::string>> newest = {
      {0, "1 "}, {1, "浦发银行"}, {3, "10.50"}, {6, "10.29"}, {7, "-0.21"}, {8, "-2.00"}, {9, "123400"},
      {10, "1010101"}, {11, "20240101"}, {12, "8000"}, {13, "12"}, {16, "28.63"}};
  for (const auto& [col, text] : newest) EXPECT_EQ(grid.GetGridCell(0, col)->Text, text) << col;
  EXPECT_EQ(grid.GetGridCell(0, 6)->FontColor, GlobalIndicatorParams().DownFontColor);
}

TEST_F(StockDataGridTest, ColligateColumnsFollowTheStyle) {
  const int style = AddStyle({0, 1, 2, 3, 7, 8, 10, 11, 17, 25, 27, 28, 29, 30, 54, 56});
  // The week's short-term statistics of the stock's newest day.
  DataManager().GetStockData_DX_QS(1)->Put(ToRecord(RShortTermEntry{600000, 20240628, 4, 0.25}));
  TStockColligateGrid grid;
  grid.SetStyle(test::GridColours());
  grid.SetGridStyle(style);
  grid.SetStockList(&list_);
  ASSERT_EQ(grid.GetDataRowCount(), 2);
  const std::vector<std::pair<int, std::string>> row0 = {
      {1, "600000  "}, {2, "浦发银行"}, {3, "※"},   {7, "10.29"}, {8, "-0.21"}, {10, "1234"},
      {11, "1010101"}, {17, "方5"},     {25, "圆1"}, {27, "5"},     {28, "1"},    {29, "安全区"},
      {30, "B1"},      {54, "0.250"},   {56, "2.50亿"}};
  for (const auto& [kind, text] : row0) EXPECT_EQ(Text(grid, 0, kind), text) << kind;
  // A stock without records: code, name, "---" everywhere else; the number
  // columns still sort by value.
  EXPECT_EQ(Text(grid, 1, 1), "000001  ");
  for (int kind : {3, 7, 11, 29, 54, 56}) EXPECT_EQ(Text(grid, 1, kind), "---") << kind;
  EXPECT_EQ(grid.GetGridCell(1, grid.ColumnOfKind(56))->SortKind, 2);

  // A header click on "域状态" keeps the rows where they are.
  grid.SortBy(grid.ColumnOfKind(7), kSortAscending);
  ASSERT_EQ(Text(grid, 0, 1), "000001  ");
  grid.CellClick(grid.ColumnOfKind(29), 0);
  EXPECT_EQ(Text(grid, 0, 1), "000001  ");
  EXPECT_EQ(grid.SortColumn(), grid.ColumnOfKind(29));
}

TEST_F(StockDataGridTest, TheStyleKeepsTheLayout) {
  const int mine = AddStyle({0, 1, 2, 7, 9});
  TStockColligateGrid grid;
  grid.SetGridStyle(mine);
  // The user moves "收盘价" to the end and widens it; then changes the style.
  grid.ColumnMoved(3, 4);
  grid.SetColWidth(4, 123);
  grid.SetGridStyle(0);
  const TGridHeadRecords saved = ProcessGridStyles()->GetStyle(mine).GetRecords();
  EXPECT_EQ(saved[7].DataColIndex, 4);
  EXPECT_EQ(saved[9].DataColIndex, 3);
  // Widths belong to display positions, not to kinds.
  EXPECT_EQ(saved[9].ColWidth, 123);
  grid.SetGridStyle(mine);
  EXPECT_EQ(grid.ColumnMap(), (std::vector<int>{0, 1, 2, 4, 3}));

  // Places of -1, repeated or out of range give record order.
  for (int bad : {-1, 1, 9}) {
    TGridHeadRecords records = saved;
    records[9].DataColIndex = bad;
    ProcessGridStyles()->GetStyle(mine).SetRecords(records);
    grid.SetGridStyle(0);
    ProcessGridStyles()->GetStyle(mine).SetRecords(records);
    grid.SetGridStyle(mine);
    EXPECT_EQ(grid.ColumnMap(), (std::vector<int>{0, 1, 2, 3, 4})) << bad;
  }
}

TEST_F(StockDataGridTest, RegionHintOnTheAdviceColumn) {
  const int style = AddStyle({0, 1, 2, 3, 7});
  TForm form;
  form.SetBounds(0, 0, 600, 400);
  TStockColligateGrid grid;
  grid.SetParent(&form);
  grid.SetAlign(TAlign::kNone);
  grid.GetGridControl()->SetBounds(0, 0, 500, 300);
  grid.SetGridStyle(style);
  grid.SetStockList(&list_);
  form.Show();
  auto release_over = [&](int col, int row) {
    const TRect r = grid.GetGridControl()->CellRect(col, row);
    grid.GridMouseUp(TMouseButton::kLeft, {}, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // The live list (date 0) shows no hint.
  release_over(3, 1);
  EXPECT_EQ(grid.HintRow(), -1);
  grid.SetDate(20240628);
  release_over(3, 1);
  ASSERT_EQ(grid.HintRow(), 1);
  ASSERT_EQ(grid.HintWindow()->Items().Count(), 1);
  const TTextListItem& item = grid.HintWindow()->Items().Items(0);
  EXPECT_EQ(item.TextColor, kColorBlue);
  EXPECT_EQ(item.Text.substr(0, 5), "★\r\n");
  // The stock without a record, or another column, hides it.
  release_over(3, 2);
  EXPECT_EQ(grid.HintRow(), -1);
  release_over(3, 1);
  const TRect other = grid.GetGridControl()->CellRect(4, 1);
  grid.GridMouseMove({}, other.left + 2, other.top + 2);
  EXPECT_EQ(grid.HintRow(), -1);
}

// A window that frees the grid's control frees the hint window on it too;
// the grid lives on without either.
TEST_F(StockDataGridTest, HintWindowGoesWithTheControl) {
  auto form = std::make_unique<TForm>();
  TStockColligateGrid grid;
  grid.SetParent(form.get());
  ASSERT_NE(grid.HintWindow(), nullptr);
  grid.HintWindow()->Items().Add("提示");
  grid.HintWindow()->Show();
  form.reset();
  EXPECT_EQ(grid.GetGridControl(), nullptr);
  EXPECT_EQ(grid.HintWindow(), nullptr);
  grid.SetStockList(&list_);
}

}  // namespace
}  // namespace qa
