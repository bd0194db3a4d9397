// The day-data list of one stock and the main stock list on the grid styles:
// which record fills which column, the "---" of missing data, the style's
// layout and the region hint.
#include "views/StockDataGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Form.h"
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

// Every cell of a data row as a line: what painting, exports and sorts read.
std::string RowDump(const TStockColligateGrid& g, int row) {
  std::string line;
  for (int col = 0; col < g.Cells.ColCount(); ++col) {
    const TCellData* c = g.GetGridCell(row, col);
    if (c == nullptr) return line + "<none>";
    line += c->Text + "|" + std::to_string(c->Value) + "|" + std::to_string(c->SortKind) + "|" +
            std::to_string(c->Flags) + "|" + std::to_string(c->Alignment) + "|" + std::to_string(c->BackColor) +
            "|" + std::to_string(c->FontColor) + "|" + c->Key + ";";
  }
  return line;
}

// The list fill writes no row: each is written when first read, and a sort
// writes only its column of each. Over a table of column sets, rows read
// later and in any order hold what a fill writing every row at once held,
// and sorts of the unread list by each column (and back after another
// column) give the same rows in the same order as after that fill.
TEST_F(StockDataGridTest, DeferredRowsHoldWhatAWholeFillWrites) {
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  for (int i = 0; i < 40; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "6%05d", 100 + i * 7);
    stocks.push_back(std::make_unique<TStock>(code, 0));
    TStock& s = *stocks.back();
    s.SetName("股票" + std::to_string(i));
    if (i % 9 != 4) {  // some stocks without records
      Bar(s, 20240627, 10000 + i * 37, 10000 + (i * 7919) % 900);
      Bar(s, 20240628, 10000 + (i * 7919) % 900, 9500 + (i * 104729) % 1200);
    }
    list.push_back(&s);
  }
  list.push_back(nullptr);
  DataManager().GetStockData_DX_QS(1)->Put(ToRecord(RShortTermEntry{600107, 20240628, 4, 0.25}));
  std::vector<int> all(kGridColumnKinds);
  for (int k = 0; k < kGridColumnKinds; ++k) all[static_cast<size_t>(k)] = k;
  const std::vector<std::vector<int>> column_sets = {
      all,
      {0, 1, 2, 3, 7, 8, 10, 11, 17, 25, 27, 28, 29, 30, 54, 56},
      {0, 2, 1, 9, 8, 36, 37, 49, 57},
  };
  for (const std::vector<int>& kinds : column_sets) {
    SCOPED_TRACE(kinds.size());
    const int style = AddStyle(kinds);
    auto make = [&] {
      auto g = std::make_unique<TStockColligateGrid>();
      g->SetStyle(test::GridColours());
      g->SetGridStyle(style);
      g->SetStockList(&list);
      return g;
    };
    auto whole = make();
    const int rows = whole->GetDataRowCount();
    ASSERT_EQ(rows, static_cast<int>(list.size()));
    whole->Cells.WriteDeferredRows();  // as the fill writing every row
    auto deferred = make();
    EXPECT_EQ(deferred->Cells.DeferredRowCount(), rows);
    (void)deferred->GetGridCell(rows / 2, 1);  // one row read: that row written
    EXPECT_EQ(deferred->Cells.DeferredRowCount(), rows - 1);
    for (int r = rows - 1; r >= 0; --r) EXPECT_EQ(RowDump(*deferred, r), RowDump(*whole, r)) << r;
    EXPECT_EQ(deferred->Cells.DeferredRowCount(), 0);

    for (int col = 1; col < whole->Cells.ColCount(); ++col) {
      auto unread = make();
      auto read = make();
      read->Cells.WriteDeferredRows();
      const uint8_t direction = col % 2 == 0 ? kSortAscending : kSortDescending;
      unread->SortBy(col, direction);
      read->SortBy(col, direction);
      // The sort wrote its column only: the other rows are still deferred.
      EXPECT_EQ(unread->Cells.DeferredRowCount(), rows) << "column " << col;
      // Sorted again by another column: each row still writes its own stock.
      const int other = col == 1 ? 3 : 1;
      unread->SortBy(other, kSortAscending);
      read->SortBy(other, kSortAscending);
      unread->SortBy(col, direction);
      read->SortBy(col, direction);
      for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(RowDump(*unread, r), RowDump(*read, r)) << "column " << col << " row " << r;
      }
    }
  }
}

// A click on the header of a number column sorts a list whose rows nothing
// has read yet by the numbers their cells would show, without writing their
// texts: the same order as the list whose rows were all written first,
// both ways, with ties (equal records, prices equal once rounded), "---"
// cells, suspended stocks, negative changes and three-decimal prices. The
// page the sort brings up and the last rows scrolled into view show the
// same texts in both.
TEST_F(StockDataGridTest, AHeaderClickSortsUnreadRowsAsTheWrittenList) {
  struct KeptMarks {
    KeptMarks() { SetKeepTextMarks(true); }
    ~KeptMarks() { SetKeepTextMarks(false); }
  } kept_marks;
  struct Day {
    const char* code;
    int32_t pc, open, high, low, close;
    int64_t volume;
    double amount;
    int32_t mid_start, mid_price, short_price, level, stars;
  };
  const Day days[] = {
      {"600001", 10000, 10000, 10050, 9990, 10004, 1200, 1.2e7, 20240101, 9000, 100, 5, 3},
      {"600002", 10000, 10000, 10050, 9990, 10004, 1200, 1.2e7, 20240101, 9000, 100, 5, 3},  // the same
      {"600003", 10000, 9995, 10051, 9994, 10001, 1200, 1.2e7, 20240101, 9004, 104, 15, 0},  // 10.00 once rounded
      {"600004", 10000, 10005, 10055, 9985, 10005, 900, 9e6, 20240102, 9005, 105, 25, -1},   // 10.01
      {"600005", 10000, 0, 0, 0, 0, 0, 0, 20240103, 0, 0, 0, 0},                             // suspended
      {"600006", 0, 5000, 5100, 4900, 5010, 300, 1.5e6, 0, -500, -1, 11, 2},                 // no previous close
      {"000007", 12000, 11900, 12000, 10800, 10800, 88000, 9.5e8, 20231231, 12500, -250, 1, 0},  // down 10 %
      {"000008", 1000000, 999990, 1000001, 999990, 999999, 1, 999.0, 20240104, 1, 2, 20, 5},    // -0.0001 %
      {"900901", 10000, 10004, 10004, 10004, 10004, 1200, 1.2e7, 20240101, 9004, 104, 10, 1},   // three decimals
      {"900902", 10000, 10001, 10001, 10001, 10001, 1200, 1.2e7, 20240101, 9001, 101, 9, 0},
  };
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList list;
  auto add = [&](const char* code, const Day* day) {
    stocks.push_back(std::make_unique<TStock>(code, 0));
    TStock& s = *stocks.back();
    s.SetName(std::string("股") + code);
    if (day != nullptr) {
      RDataRecord_STK_DAY* d = s.AppendDay(s.Code(), 20240628);
      d->base = {};
      d->base.prev_close = day->pc;
      d->base.open = day->open;
      d->base.high = day->high;
      d->base.low = day->low;
      d->base.close = day->close;
      d->base.volume = day->volume;
      d->base.amount = day->amount;
      d->zx[0] = day->mid_start;
      d->zx[1] = day->mid_price;
      d->zx[2] = day->mid_price + 10;
      d->zx[3] = day->mid_price - 10;
      d->zx[4] = day->level % 2 == 0 ? kBuySignalValue : kSellSignalValue;
      d->zx[5] = day->stars;
      d->dx[1] = day->short_price;
      d->dx[2] = -day->short_price;
      d->dx[5] = -day->stars;
      d->level[1] = day->level;
      d->level[2] = day->stars;
    }
    list.push_back(&s);
  };
  for (const Day& d : days) add(d.code, &d);
  add("600009", nullptr);  // no records: "---"
  add("000010", nullptr);
  // Many more in a narrow range, for ties after rounding.
  for (int i = 0; i < 40; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "6%05d", 100 + i);
    Day d = days[0];
    d.close = 9990 + (i * 7) % 23;
    d.open = 10000 - (i * 5) % 17;
    d.low = std::min(d.open, d.close);
    d.volume = 100 * (i % 4);
    d.amount = 1000.0 * (i % 3);
    d.mid_price = -(i % 6) * 3;
    d.level = i % 22;
    d.stars = i % 3;
    add(code, &d);
  }
  // Both lists on one form, the written one below the unread one.
  TForm form;
  form.SetBounds(0, 0, 1000, 740);
  const std::vector<std::vector<int>> column_sets = {
      {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 56},
      {0, 1, 2, 11, 12, 13, 14, 15, 16, 18, 27},
      {0, 1, 2, 19, 21, 22, 23, 24, 26, 28},
  };
  for (const std::vector<int>& kinds : column_sets) {
    SCOPED_TRACE(kinds[3]);
    const int style = AddStyle(kinds);
    TStockColligateGrid unread, written;
    int top = 0;
    for (TStockColligateGrid* g : {&unread, &written}) {
      g->SetStyle(test::GridColours());
      g->SetGridStyle(style);
      g->SetParent(&form);
      g->SetAlign(TAlign::kNone);
      g->GetGridControl()->SetBounds(0, top, 1000, 360);
      g->SetStockList(&list);
      top += 370;
    }
    written.Cells.WriteDeferredRows();
    form.Show();
    loop_.ProcessMessages();
    const int rows = unread.GetDataRowCount();
    // The texts painted in a list's area, at their places in it.
    auto shown = [&form](const TStockColligateGrid& g) {
      const TDrawGridEx& c = *g.GetGridControl();
      std::vector<std::string> out;
      for (const TextMark& m : BitmapTextMarks(form.Surface())) {
        if (m.rect.top < c.Top() || m.rect.top >= c.Top() + c.Height()) continue;
        out.push_back(std::to_string(m.rect.left) + "," + std::to_string(m.rect.top - c.Top()) + " " + m.text);
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    auto codes = [](const TStockColligateGrid& g) {
      std::vector<std::string> out;
      for (int r = 1; r < g.GetRowCount(); ++r) out.push_back(g.GetRowCode(r));
      return out;
    };
    for (int col = 3; col < static_cast<int>(kinds.size()); ++col) {
      SCOPED_TRACE(col);
      for (int click = 0; click < 2; ++click) {  // ascending, then descending
        for (TStockColligateGrid* g : {&unread, &written}) {
          const TDrawGridEx& c = *g->GetGridControl();
          const TRect r = c.CellRect(col, 0);
          const TPoint p = c.ClientToScreen({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
          (void)screen_.Click(p.x, p.y);
        }
        loop_.ProcessMessages();
        ASSERT_EQ(unread.SortColumn(), col);
        ASSERT_EQ(codes(unread), codes(written)) << "click " << click;
        EXPECT_EQ(shown(unread), shown(written)) << "click " << click;
        // Of the rows nothing painted, the sort wrote no text.
        int texts = 0;
        for (int r = 0; r < rows; ++r) texts += !unread.Cells.PeekCell(r, col)->Text.empty();
        EXPECT_EQ(texts, rows - unread.Cells.DeferredRowCount()) << "click " << click;
      }
    }
    // The last rows scrolled into view.
    for (TStockColligateGrid* g : {&unread, &written}) {
      g->SetFocus();
      ASSERT_TRUE(screen_.PressKey(kVkEnd, kSsCtrl));
    }
    loop_.ProcessMessages();
    EXPECT_GT(unread.GetGridControl()->TopRow(), rows / 2);
    EXPECT_EQ(shown(unread), shown(written));
    for (int r = 0; r < rows; ++r) ASSERT_EQ(RowDump(unread, r), RowDump(written, r)) << r;
    form.Hide();
  }
}

// A refill resets of the rows nothing read only the code and name the fill
// wrote ahead. Over a table of changes between two fills, with some rows
// read in between or none, the refilled list holds what a fresh fill of the
// new list holds.
TEST_F(StockDataGridTest, RefilledListHoldsWhatAFreshFillHolds) {
  std::vector<std::unique_ptr<TStock>> stocks;
  TStockPtrList first;
  for (int i = 0; i < 15; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "6%05d", 200 + i * 11);
    stocks.push_back(std::make_unique<TStock>(code, 0));
    TStock& s = *stocks.back();
    s.SetName("股票" + std::to_string(i));
    if (i % 5 != 2) Bar(s, 20240628, 10000 + i * 41, 9800 + (i * 7919) % 700);
    if (i < 12) first.push_back(&s);
  }
  TStockPtrList gone = first;
  gone[3] = nullptr;
  TStockPtrList reversed(first.rbegin(), first.rend());
  TStockPtrList shorter(first.begin(), first.begin() + 5);
  TStockPtrList longer = first;
  for (int i = 12; i < 15; ++i) longer.push_back(stocks[static_cast<size_t>(i)].get());
  RDataRecord_ZBCS recoloured = test::GridColours();
  recoloured.GridContentColor = 0xC0C0C0;
  struct Case {
    const char* name;
    const TStockPtrList* second;
    std::vector<int> read;  // rows read between the fills
    RDataRecord_ZBCS colours;
  };
  const Case cases[] = {
      {"the same list, no row read", &first, {}, test::GridColours()},
      {"the same list, rows read", &first, {0, 6, 11}, test::GridColours()},
      {"a stock gone", &gone, {}, test::GridColours()},
      {"reversed", &reversed, {2}, test::GridColours()},
      {"shorter", &shorter, {}, test::GridColours()},
      {"longer", &longer, {}, test::GridColours()},
      {"another content colour", &first, {}, recoloured},
  };
  const int style = AddStyle({0, 1, 2, 3, 7, 8, 9, 10, 36, 56});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStockColligateGrid refilled;
    refilled.SetStyle(test::GridColours());
    refilled.SetGridStyle(style);
    refilled.SetStockList(&first);
    for (int r : c.read) ASSERT_NE(refilled.GetGridCell(r, 3), nullptr);
    refilled.SetStyle(c.colours);
    refilled.SetStockList(c.second);
    TStockColligateGrid fresh;
    fresh.SetStyle(c.colours);
    fresh.SetGridStyle(style);
    fresh.SetStockList(c.second);
    ASSERT_EQ(refilled.GetDataRowCount(), static_cast<int>(c.second->size()));
    ASSERT_EQ(fresh.GetDataRowCount(), refilled.GetDataRowCount());
    for (int r = 0; r < fresh.GetDataRowCount(); ++r) EXPECT_EQ(RowDump(refilled, r), RowDump(fresh, r)) << r;
  }
}

}  // namespace
}  // namespace qa
