// The real-time quote lists: the quote columns, the columns an index or a
// missing price leaves at "---", and the request throttle on the fake clock.
#include "views/RealTimeGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/views/GridFixture.h"

namespace qa {
namespace {

RRealTimeRecord Quote(int32_t code, int32_t last) {
  RRealTimeRecord q;
  q.code = code;
  q.prev_close = 10000;
  q.open = 10100;
  q.high = 10600;
  q.low = 9900;
  q.last = last;
  q.bids[0] = {10490, 500};
  q.asks[0] = {10500, 300};
  q.volume = 1234500;
  q.amount = 12900000;
  return q;
}

// Records when each request would leave.
template <class Grid>
class Recording : public Grid {
 public:
  using Grid::Grid;
  void RequestQuotes() override { sent.push_back(TickCountMs()); }
  std::vector<int64_t> sent;
};

class RealTimeGridTest : public test::GuiTest {
 protected:
  ~RealTimeGridTest() override {
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
  TStock stock_{"600000", 0};
  TStock index_{"490001", 0};
  TStock no_price_{"600004", 0};
};

TEST_F(RealTimeGridTest, QuoteColumnsAndTheirGuards) {
  GetRealTimeData().Update(Quote(600000, 10500), false);
  GetRealTimeData().Update(Quote(490001, 10500), false);
  GetRealTimeData().Update(Quote(600004, 0), false);
  TStockPtrList list = {&stock_, &index_, &no_price_, new TStock("000002", 0)};
  std::unique_ptr<TStock> without_quote(list.back());
  TStockRealTimeGrid grid;
  grid.SetStockList(&list);
  ASSERT_EQ(grid.GetDataRowCount(), 4);
  auto text = [&](int row, int col) { return grid.GetGridCell(row, col)->Text; };
  const std::vector<std::pair<int, std::string>> quote = {
      {1, "600000  "}, {3, "10.10"}, {6, "10.50"}, {7, "0.50"},   {8, "5.00"},  {9, "---"}, {10, "12345"},
      {11, "10.49"},   {13, "5"},    {15, "10.45"}, {16, "10.00"}, {18, "7.00"}, {20, "25.00"}, {21, "2"}};
  for (const auto& [col, t] : quote) EXPECT_EQ(text(0, col), t) << col;
  EXPECT_EQ(grid.GetGridCell(0, 10)->Value, 12345);
  // An index: no average price, turnover or order columns.
  for (int col : {15, 19, 20, 21}) EXPECT_EQ(text(1, col), "---") << col;
  EXPECT_EQ(text(1, 6), "10.50");
  // No latest price: no order ratio and difference.
  EXPECT_EQ(text(2, 20), "---");
  EXPECT_EQ(text(2, 21), "---");
  // No quote: code and "---".
  EXPECT_EQ(text(3, 1), "000002  ");
  for (int col = 3; col < 22; ++col) EXPECT_EQ(text(3, col), "---") << col;
}

TEST_F(RealTimeGridTest, RequestsAreThrottled) {
  const TStockPtrList list = {&stock_};
  {
    // Two lists 300 ms apart: one request at once, the second 1.0 to 1.5 s
    // after the second list.
    Recording<TStockRealTimeGrid> grid;
    grid.SetServiceThread(&thread_);
    const int64_t t0 = TickCountMs();
    grid.SetStockList(&list);
    loop_.AdvanceClock(300);
    grid.SetStockList(&list);
    loop_.AdvanceClock(3000);
    ASSERT_EQ(grid.sent.size(), 2u);
    EXPECT_EQ(grid.sent[0], t0);
    EXPECT_GE(grid.sent[1] - (t0 + 300), 1000);
    EXPECT_LE(grid.sent[1] - (t0 + 300), 1500);
  }
  {
    // A continuous burst still sends: 30 asks 100 ms apart.
    Recording<TStockRealTimeGrid> grid;
    grid.SetServiceThread(&thread_);
    for (int i = 0; i < 30; ++i) {
      grid.RequestThrottled();
      loop_.AdvanceClock(100);
    }
    loop_.AdvanceClock(2000);
    EXPECT_GE(grid.sent.size(), 3u);
    for (size_t i = 1; i < grid.sent.size(); ++i) EXPECT_GE(grid.sent[i] - grid.sent[i - 1], 1000);
  }
  {
    // Without a service thread nothing is asked.
    Recording<TStockRealTimeGrid> grid;
    grid.SetStockList(&list);
    loop_.AdvanceClock(2000);
    EXPECT_TRUE(grid.sent.empty());
  }
}

TEST_F(RealTimeGridTest, RankingHasTheFullLengthAndAsksForTheRowsInView) {
  GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  GetRealTimeData().Update(Quote(600000, 10500), false);
  TStockUpSortData& store = *GetStockUpSortData(60);
  store.total_ = 150;
  store.SetCount(1);
  ASSERT_TRUE(store.SetEntry(0, TStockData6x{40, 600000}));
  TForm form;
  form.SetBounds(0, 0, 600, 400);
  Recording<TRealTimeUpSortGrid> grid(&store);
  grid.SetParent(&form);
  grid.SetAlign(TAlign::kClient);
  form.Show();
  grid.SetServiceThread(&thread_);
  grid.SetRankingKind(60);
  grid.Update();
  ASSERT_EQ(grid.GetRowCount(), 151);
  EXPECT_EQ(grid.GetGridCell(40, 1)->Text, "600000  ");
  EXPECT_EQ(grid.GetGridCell(40, 6)->Text, "10.50");
  EXPECT_EQ(grid.GetGridCell(39, 1)->Text, "");

  // The first look asks for the page in view; a scroll that keeps the top
  // row sends nothing; a new top row asks (throttled).
  grid.TopLeftChanged();
  EXPECT_EQ(grid.sent.size(), 1u);
  grid.TopLeftChanged();
  loop_.AdvanceClock(2000);
  EXPECT_EQ(grid.sent.size(), 1u);
  grid.GetGridControl()->SetTopRow(30);
  EXPECT_EQ(grid.sent.size(), 2u);
  grid.TopLeftChanged();
  grid.GetGridControl()->SetTopRow(31);
  loop_.AdvanceClock(2000);
  EXPECT_EQ(grid.sent.size(), 3u);
  // A header click neither sorts nor selects.
  grid.CellClick(6, 0);
  EXPECT_EQ(grid.SortColumn(), -1);
}

}  // namespace
}  // namespace qa
