// The trade list (buy/sell marks, the first tick's own volume), the
// multi-ranking grid (rows that fit, value texts, index comparison) and the
// news list grids (newest ten, the "more" column, the timed request).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chart/IndicatorParams.h"
#include "core/RecordTypes.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "quote/DataManager.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "tests/views/GridFixture.h"
#include "views/ExchangeDataGrid.h"
#include "views/NewsGrid.h"

namespace qa {
namespace {

// Checks how the trade list, the ranking grid and the news grid turn stored records into rows and
// cell texts. The tests feed records into a store, drive the grid through calls such as SetCode,
// Redraw or CellClicked, and compare what it then shows or reports. Tick and Message build the
// input records. Stores reached through global accessors outlive a single test, so the fixture's
// destructor clears them.
THqDataRecord Tick(int32_t time, int32_t price, int32_t bid, int32_t ask, int64_t volume = 0, int64_t amount = 0) {
  THqDataRecord t;
  t.code = 600000;
  t.date = 20240628;
  t.time = time;
  t.price = price;
  t.bid = bid;
  t.ask = ask;
  t.volume = volume;
  t.amount = amount;
  return t;
}

TEST(TickDirectionTest, AskOrBidMovedDecides) {
  struct Case {
    const char* what;
    THqDataRecord prev;
    THqDataRecord tick;
    bool first;
    bool buy;
  };
  // A first tick is judged by its own bid: 1000 over a bid of 999 counts as a buy although it is
  // still below the ask of 1001, while 1000 at a bid of 1000 is a sell.
  const Case cases[] = {
      {"first below price", {}, Tick(93000, 1000, 999, 1001), true, true},
      {"first at bid", {}, Tick(93000, 1000, 1000, 1001), true, false},
      {"quote still, trade at ask", Tick(0, 0, 990, 1000), Tick(1, 1000, 990, 1000), false, true},
      {"quote still, trade at bid", Tick(0, 0, 990, 1000), Tick(1, 990, 990, 1000), false, false},
      // The bid alone moved: enough for this list's rule (the price-table
      // side rule needs both sides to move).
      {"bid alone moved, old bid below", Tick(0, 0, 990, 1000), Tick(1, 1000, 995, 1000), false, true},
      {"bid alone moved, old bid at price", Tick(0, 0, 1000, 1010), Tick(1, 1000, 995, 1010), false, false},
      {"ask alone moved up", Tick(0, 0, 990, 1000), Tick(1, 995, 990, 1005), false, true},
  };
  for (const Case& c : cases) {
    // A null pointer marks the first tick, which has no earlier quote; the empty prev of those
    // cases is never handed over.
    EXPECT_EQ(TickIsActiveBuy(c.tick, c.first ? nullptr : &c.prev), c.buy) << c.what;
  }
}

class TickRankNewsGridTest : public test::GuiTest {
 protected:
  // Runs after the test body has ended, so the grids, which are locals there, are already
  // destroyed when the stores they read are freed.
  ~TickRankNewsGridTest() override {
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
};

TEST_F(TickRankNewsGridTest, TradeListNewestFirstWithMarks) {
  THqData hq;
  TExchangeDataGrid grid(&hq);
  grid.SetCode("600000");
  EXPECT_EQ(grid.GetRowCount(), 1);  // no store: the header alone
  // The 10000 is the base of the change columns: 10100 - 10000 = 100 thousandths, shown as 0.10
  // and 1.00%. The -1 passed with the next tick does not replace it, as the older row still shows
  // these values.
  hq.Update(Tick(93000, 10100, 10050, 10100, 50000, 505000), 10000, false, false);
  hq.Update(Tick(93003, 10000, 10000, 10050, 80000, 806000), -1, false, false);
  // The code is set again because the first call came before hq held any data for it. Row indexes
  // of GetGridCell leave out the header that GetRowCount includes, so row 0 is the newest tick.
  grid.SetCode("600000");
  ASSERT_EQ(grid.GetRowCount(), 3);
  const RDataRecord_ZBCS& g = GlobalIndicatorParams();
  // Newest first: the second tick sold 300 lots at the bid.
  EXPECT_EQ(grid.GetGridCell(0, 0)->Text, "093003");
  EXPECT_EQ(grid.GetGridCell(0, 1)->Text, "10.00");
  // Volume and amount arrive as running totals, so a row shows the difference to the tick before:
  // 80000 - 50000 = 30000 shares or 300 lots, and 806000 - 505000 = 301000, shown in units of
  // 10000 as 30.10.
  EXPECT_EQ(grid.GetGridCell(0, 4)->Text, "300 ▼");
  EXPECT_EQ(grid.GetGridCell(0, 4)->FontColor, g.DownFontColor);
  EXPECT_EQ(grid.GetGridCell(0, 5)->Text, "30.10");
  // The first tick of the day shows its own volume and amount.
  EXPECT_EQ(grid.GetGridCell(1, 2)->Text, "0.10");
  EXPECT_EQ(grid.GetGridCell(1, 3)->Text, "1.00%");
  EXPECT_EQ(grid.GetGridCell(1, 4)->Text, "500 ▲");
  EXPECT_EQ(grid.GetGridCell(1, 4)->FontColor, g.UpFontColor);
  EXPECT_EQ(grid.GetGridCell(1, 5)->Text, "50.50");
  EXPECT_EQ(grid.GetGridCell(1, 6)->Text, "10.05");
}

TEST_F(TickRankNewsGridTest, RankingRowsValuesAndIndexComparison) {
  // The kind picks sign, scale and suffix for the same raw value: kind 4 negates it, kind 5 drops
  // the percent sign, kind 8 divides by 10000 and drops the fraction, and kind 9 gives no text.
  EXPECT_EQ(RankingValueText(4, 1234), "-12.34%");
  EXPECT_EQ(RankingValueText(0, 1234), "12.34%");
  EXPECT_EQ(RankingValueText(5, 1234), "12.34");
  EXPECT_EQ(RankingValueText(8, 123456), "12");
  EXPECT_EQ(RankingValueText(9, 1234), "");
  struct IndexCase {
    char market;
    int32_t code;
    bool present;
    int32_t index;
  };
  const IndexCase indexes[] = {{'Q', 609001, true, 490046}, {'Q', 609001, false, 490001}, {'Q', 600000, true, 490001},
                               {'R', 600000, true, 490003}, {'S', 300001, true, 399006},  {'S', 300001, false, 399001},
                               {'S', 1, true, 399001},      {'T', 1, true, 399003},       {'X', 1, true, 0}};
  // The callback tells whether an index is available. Where a narrower index is missing, the
  // market's general one is taken: 609001 falls from 490046 back to 490001. An unknown market
  // gives 0.
  for (const IndexCase& c : indexes) {
    EXPECT_EQ(ComparisonIndex(c.market, c.code, [&](int32_t) { return c.present; }), c.index)
        << c.market << c.code << c.present;
  }

  TStockSortData& store = *GetStockSortData(81);
  store.SetEntry(0, 4, TStockSortItem{600000, 10000, 10300, 1234});
  RRealTimeRecord index;
  // Must be the index that market Q gives for 600000, or the comparison column would have no +1%
  // to subtract.
  index.code = 490001;
  index.prev_close = 3000000;
  index.last = 3030000;
  GetRealTimeData().Update(index, false);
  TForm form;
  form.SetBounds(0, 0, 600, 500);
  TStockMultiSortGrid grid(&store);
  grid.SetParent(&form);
  grid.SetAlign(TAlign::kNone);
  grid.IndexMarket = 'Q';
  grid.SetRankingKind(4);
  form.Show();
  // Between the limits the row count follows the height: 150 gives 7 rows, about 21 each. At that
  // size 60 would hold fewer than 5 and 400 more than 10, so these two show the lower and upper
  // limit.
  for (auto [height, rows] : {std::pair{150, 7}, {60, 5}, {400, 10}}) {
    grid.GetGridControl()->SetBounds(0, 0, 300, height);
    grid.Redraw();
    EXPECT_EQ(grid.GetRowCount(), rows) << height;
  }
  EXPECT_EQ(grid.GetGridCell(0, 0)->Text, "600000");
  EXPECT_EQ(grid.GetGridCell(0, 3)->Text, "-12.34%");
  EXPECT_EQ(grid.GetGridCell(0, 4)->Text, "2.00%");  // +3% against the index's +1%
  EXPECT_EQ(grid.GetGridCell(1, 0)->Text, "-");
  std::vector<std::string> chosen;
  grid.SetOnStockSelected([&](TStockMultiSortGrid&, const std::string& code) { chosen.push_back(code); });
  // Row 1 has no ranking entry and shows "-", so selecting it must not reach the callback.
  grid.RowSelected(1);
  grid.RowSelected(0);
  EXPECT_EQ(chosen, (std::vector<std::string>{"600000"}));
}

RStockInfos_STKZX Message(int32_t id, int day, const std::string& title, int32_t category) {
  RStockInfos_STKZX r{};
  r.id = id;
  const std::string gbk = Utf8ToGbk(title);
  // The record was zeroed above, so a title shorter than data is followed by zeros; a longer one
  // is cut at the size of the field.
  std::memcpy(r.data, gbk.data(), std::min(gbk.size(), sizeof r.data));
  // day must lie within 1 to 30, as the converted June date is dereferenced unchecked. The added
  // 0.5 is half a day, noon.
  r.date_time = *conv::YmdToDate(20240600 + day) + 0.5;
  std::memcpy(r.tail, &category, sizeof category);
  return r;
}

TEST_F(TickRankNewsGridTest, NewsListNewestTenMoreColumnAndTimedRequest) {
  std::vector<std::tuple<int, int32_t, std::string>> opened;
  SetNewsWindowOpener([&](int kind, int32_t id, const std::string& title) { opened.emplace_back(kind, id, title); });
  TStockGrid_STKZX_X grid(3);
  ASSERT_EQ(grid.Messages(), DataManager().GetStockData_STKZX(0));
  grid.SetVisible(true);
  grid.SetCode(600000);
  std::vector<RStockInfos_STKZX> records;
  // Message 25 has the latest date and an empty title, which puts it in row 0 and makes its click
  // show the substitute title.
  for (int i = 1; i <= 25; ++i) records.push_back(Message(i, i, i == 25 ? "" : "标题" + std::to_string(i), 4));
  grid.Messages()->Update(records);
  EXPECT_EQ(grid.RowCount(), 10);
  TNewsMessage newest;
  ASSERT_TRUE(grid.MessageOfRow(0, newest));
  EXPECT_EQ(newest.Id, 25);
  EXPECT_EQ(newest.Date, 20240625);

  std::vector<int> more;
  grid.SetOnMoreClick([&](TStockGrid_STKZX_X&, int row) { more.push_back(row); });
  // The arguments are column, then row: column 3 reports "more" for its row, column 2 opens the
  // message.
  grid.CellClicked(3, 1);
  grid.CellClicked(2, 0);
  grid.CellClicked(2, 1);
  grid.CellClicked(2, 25);  // beyond the messages
  EXPECT_EQ(more, (std::vector<int>{1}));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], std::make_tuple(1, 25, std::string("股票最新公告")));
  EXPECT_EQ(opened[1], std::make_tuple(1, 24, std::string("标题24")));

  // A new code asks at the second one-second tick, then every 300 ticks.
  EXPECT_EQ(grid.RefreshPeriod(), 1);
  EXPECT_EQ(grid.RequestSize(), 10);
  // The count has to exceed the period: after one second it is 1 against a period of 1 and nothing
  // is sent; the next tick sends the request, resets the count and sets the period to 300.
  loop_.AdvanceClock(1000);
  EXPECT_EQ(grid.TickCount(), 1);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(grid.RequestSize(), 0);
  EXPECT_EQ(grid.RefreshPeriod(), 300);
  EXPECT_EQ(grid.TickCount(), 0);
  // A hidden grid does not count.
  grid.SetVisible(false);
  loop_.AdvanceClock(5000);
  EXPECT_EQ(grid.TickCount(), 0);
  // The opener holds a reference to the local opened, so it is removed before that goes out of
  // scope.
  SetNewsWindowOpener(nullptr);
}

}  // namespace
}  // namespace qa
