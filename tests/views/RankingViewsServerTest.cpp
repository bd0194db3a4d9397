// The list and intraday views against the quote test server on loopback:
// the six-list ranking fills its store with the first 50 rows and the
// total, the eight-list ranking fills its nine lists, and the intraday
// view's trade list asks and receives every tick of the day. The views
// send through the program's requests over a real service thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "core/StockPlate.h"
#include "platform/gfx/Menus.h"
#include "tests/support/MarketScript.h"
#include "tests/support/PlateListScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/RankingScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "quote/RealTimeData.h"
#include "views/DpPanel.h"
#include "views/MinuteView.h"
#include "views/PlateMenu.h"
#include "views/StockGrid.h"
#include "views/ExchangeDataGrid.h"
#include "views/StockGridView.h"
#include "views/ViewWiring.h"

namespace qa {
namespace {

test::SyntheticQuotes::Options RankingMarket() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 80;
  o.day_count = 20;
  o.last_date = 20240110;
  o.view_index_codes = true;
  return o;
}

class RankingViewsServerTest : public test::QuoteServerTest {
 protected:
  RankingViewsServerTest()
      : QuoteServerTest(*conv::YmdToDate(20240110) + 14.0 / 24, {.tcp = true, .udp = false}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetDefaultWindow(rec_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return thread_.IsConnected(); }));
    form_.SetBounds(0, 0, 1000, 700);
    form_.Show();
  }
  void TearDown() override {
    thread_.StopAndJoin();
    server_.Stop();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes market_{RankingMarket()};
  test::MarketScript script_{server_, market_};
  test::RankingScript rankings_{server_, market_, 150000};
  test::PlateListScript plates_{server_, 7, rankings_.Rankable()};
  // The program's reply handlers, which fill the stores.
  TStockServiceThread thread_{std::make_unique<TTcpSocket>(), std::make_unique<TStockProtocols_CLIENT_A>()};
  TScreen screen_{1280, 800};
  TForm form_{&screen_};
};

TEST_F(RankingViewsServerTest, SixListRankingFillsFiftyRowsWithTheTotal) {
  // The program's grids (a ranking grid in the view) over the market's stocks.
  RegisterViewFactories();
  struct Unregister {
    ~Unregister() { UnregisterViewFactories(); }
  } unregister;
  for (const TSampleStock& s : market_.Stocks()) GetStockManager().AddStockByCode(s.code, s.name, 1);
  TStockUpView view(&form_);
  view.SetServiceThread(&thread_);
  view.SetRankKind(60);
  TStockUpSortData* store = GetStockUpSortData(60);
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return store->Count() > 0; }));
  EXPECT_EQ(view.Grid().Subject(), store);
  EXPECT_EQ(store->Count(), kRankRows);
  ASSERT_GT(rankings_.RowCodes(60).size(), static_cast<size_t>(kRankRows));
  EXPECT_EQ(store->total_, static_cast<int32_t>(rankings_.RowCodes(60).size()));
  for (int row : {0, 49}) {
    TStockData6x entry;
    ASSERT_TRUE(store->GetEntry(row, entry));
    // The entry is packed: read its fields by value.
    const int32_t code = entry.code;
    const int row_number = entry.row;
    EXPECT_EQ(code, rankings_.RowCode(60, row));
    EXPECT_EQ(row_number, row);
  }
  // The page's quotes came with it: the rows show prices, not dashes.
  TStockGrid& grid = view.Grid();
  const int first = grid.GetHeaderRows();
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return grid.GetDataCellText(first, 6) != "---"; }));
  const test::QuoteSnapshot served = market_.Snapshots(std::vector<int32_t>{rankings_.RowCode(60, 0)}, 150000)[0];
  EXPECT_EQ(grid.GetRowCode(first), FormatCode6(served.code));
  EXPECT_EQ(grid.GetDataCellText(first, 6), conv::FormatFloat("0.00", served.last / 1000.0));

  // Another kind binds the grid to its own store: its rows, its length.
  view.SetRankKind(63);
  TStockUpSortData* shenzhen = GetStockUpSortData(63);
  EXPECT_EQ(grid.Subject(), shenzhen);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return shenzhen->Count() > 0; }));
  EXPECT_EQ(grid.GetRowCount(), static_cast<int>(rankings_.RowCodes(63).size()) + first);
  EXPECT_EQ(grid.GetRowCode(first), FormatCode6(rankings_.RowCode(63, 0)));
}

TEST_F(RankingViewsServerTest, EightListRankingFillsEveryList) {
  TStockMultiSortView view(&form_);
  view.SetServiceThread(&thread_);
  view.SetRankKind(83);
  TStockSortData* store = GetStockSortData(83);
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return store->GetEntry(9, 8).code != 0; }));
  for (int list : {0, 8}) {
    EXPECT_EQ(store->GetEntry(0, list).code, rankings_.SortCode(83, list, 0));
    EXPECT_EQ(store->GetEntry(9, list).code, rankings_.SortCode(83, list, 9));
  }
  // Each grid shows its own list of the reply, as many rows as fit.
  view.SetVisible(true);
  view.Refresh();
  for (int i = 0; i < kSortGridCount; ++i) {
    SCOPED_TRACE(i);
    TStockMultiSortGrid& grid = view.SortGrid(i);
    EXPECT_EQ(grid.Subject(), store);
    EXPECT_EQ(grid.IndexMarket, 'S');
    const int rows = grid.GetRowCount();
    ASSERT_GE(rows, 5);
    for (int row : {0, rows - 1}) {
      const TStockSortItem entry = store->GetEntry(row, i);
      EXPECT_EQ(grid.RowCode(row), FormatCode6(rankings_.SortCode(83, i, row)));
      EXPECT_EQ(grid.GetDataCellText(row, 3), RankingValueText(i, entry.value));
    }
  }
  // The lists rank what the market shows: the first of 今日涨幅排名 has the
  // largest change of the Shenzhen A shares, its value that change.
  const TStockSortItem top = store->GetEntry(0, 0);
  double best = -1e9;
  for (const test::QuoteSnapshot& q : market_.Snapshots(rankings_.Rankable(), 150000)) {
    if (IsShenzhenACode(q.code) && q.last > 0 && q.prev_close > 0) {
      best = std::max(best, 100.0 * (q.last - q.prev_close) / q.prev_close);
    }
  }
  const int64_t top_value = top.value;  // packed: read by value
  EXPECT_NEAR(static_cast<double>(top_value) / 100, best, 0.01);
  for (int row = 1; row < 10; ++row) {
    const int64_t below = store->GetEntry(row, 0).value;
    const int64_t above = store->GetEntry(row - 1, 0).value;
    EXPECT_LE(below, above) << row;
  }
  // The five index quotes came with it: the index strip draws their lines.
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return GetRealTimeData().FindByCode(490046) != nullptr; }));
  TDpPanel strip;
  EXPECT_EQ(strip.Line(2).Parts().size(), 5u);  // 399005
  EXPECT_TRUE(strip.Line(1).Parts().empty());   // 399001 was not asked
}

TEST_F(RankingViewsServerTest, TradeListReceivesEveryTickOfTheDay) {
  int32_t code = 0;
  for (int32_t c : rankings_.Rankable()) {
    if (market_.HasTicks(c)) {
      code = c;
      break;
    }
  }
  ASSERT_NE(code, 0);
  const std::string code_text = FormatCode6(code);
  auto view = CreateView<TStockView_FS_PTGP>(&form_);
  view->SetServiceThread(&thread_);
  view->SetVisible(true);
  view->SetStockCode(code_text);
  view->SetMode(kMinuteModeTrades);
  const size_t all = market_.Ticks(code, 150000).size();
  ASSERT_GT(all, 25u);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] {
    const TStockHqData* held = GetHqDataStore().FindByCode(code);
    return held != nullptr && static_cast<size_t>(held->TickCount()) >= all;
  }));
  EXPECT_TRUE(view->IsTradeList());
}

TEST_F(RankingViewsServerTest, ServerPlateListFillsTheMenuInColumnsOfThirty) {
  TSysStockPlate sys;
  sys.SetFileName(dir_.Sub("SysKS.dat"));
  TMenuItem root("板块");
  TStockPlateMenu menu(&sys);
  menu.SetMenuItem(&root);
  int32_t version = 0;
  thread_.DataProtocols().GPBK().OnPlates = [&](auto&, int32_t a, int32_t b, std::span<const uint8_t> data) {
    version = a;
    EXPECT_EQ(b, static_cast<int32_t>(plates_.Entries().size()));
    EXPECT_TRUE(sys.ReplaceFromServer(data));
    sys.Notify();
  };
  thread_.RequestStockPlates(rec_.window);
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return version != 0; }));
  EXPECT_EQ(version, 7);
  ASSERT_EQ(root.Count(), 3);
  const TMenuItem& industry = *root.Items(0);
  EXPECT_EQ(industry.Caption(), "行业");
  ASSERT_EQ(industry.Count(), test::PlateListScript::kIndustryPlates);
  EXPECT_EQ(industry.Items(29)->Break(), TMenuBreak::kNone);
  EXPECT_EQ(industry.Items(30)->Break(), TMenuBreak::kBarBreak);
  EXPECT_EQ(industry.Items(30)->Caption(), "行业31");
  EXPECT_EQ(root.Items(2)->Caption(), "自选");
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// Each row ranking holds its own market, sorted by the change at the market
// time, the largest first; the A-share ranking is the two markets' A shares.
TEST(RankingScriptRows, EachKindIsItsOwnMarketSortedByChange) {
  test::SyntheticQuotes::Options o = RankingMarket();
  o.stock_count = 400;
  o.panel_codes = true;  // a B share of each market
  const test::SyntheticQuotes market(o);
  test::QuoteTestServer server;
  const test::RankingScript rankings(server, market, 150000);
  const struct {
    int32_t kind;
    bool (*in)(int32_t);
  } kinds[] = {{60, IsAShareCode}, {61, IsShanghaiACode}, {62, IsShanghaiBCode}, {63, IsShenzhenACode},
               {64, IsShenzhenBCode}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    const std::vector<int32_t>& rows = rankings.RowCodes(k.kind);
    size_t want = 0;
    for (int32_t code : rankings.Rankable()) want += k.in(code) ? 1 : 0;
    EXPECT_EQ(rows.size(), want);
    ASSERT_FALSE(rows.empty());
    double before = 1e9;
    for (int32_t code : rows) {
      EXPECT_TRUE(k.in(code)) << code;
      test::QuoteSnapshot q;
      ASSERT_TRUE(market.Snapshot(code, 150000, q));
      const double change = static_cast<double>(q.last - q.prev_close) / q.prev_close;
      EXPECT_LE(change, before + 1e-12) << code;
      before = change;
    }
  }
  EXPECT_EQ(rankings.RowCodes(60).size(), rankings.RowCodes(61).size() + rankings.RowCodes(63).size());
  EXPECT_TRUE(rankings.RowCodes(65).empty());
}

}  // namespace
}  // namespace qa
