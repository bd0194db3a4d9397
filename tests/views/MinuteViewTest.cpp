// The intraday views: the day count on Ctrl+Up/Down, the history days asked
// by the weekday rule, the switch between the stock and the index view, the
// trade list's keys and Escape, and the requests each view sends.
#include "views/MinuteView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TradeTime.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Grids.h"
#include "platform/gfx/Screen.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewRequestsFake.h"
#include "views/ExchangeDataGrid.h"
#include "views/MinuteDataBox.h"
#include "views/MinuteGraphs.h"
#include "views/TickList.h"

namespace qa {
namespace {

class MinuteViewTest : public ::testing::Test {
 protected:
  MinuteViewTest() {
    clock.SetMarketNow(*conv::YmdToDate(20240110) + 10.0 / 24);
    GetRealTimeData().SetDate(20240110);
    GetRealTimeData().SetTime(100000);
    MinuteDaysSetting().SetDays(1);
    form.SetBounds(0, 0, 900, 600);
    form.Show();
  }
  ~MinuteViewTest() override {
    SetPastTicksHeldHook(nullptr);
    FreeDataManager();
    FreeQuoteStores();
    FreeGlobalConfigs();
  }

  template <class View>
  std::unique_ptr<View> Make() {
    auto view = CreateView<View>(&form);
    view->SetRequests(&requests);
    view->SetVisible(true);
    return view;
  }

  // One tick a minute from the open for `n` minutes.
  void PutTicks(int32_t code, int n) {
    THqData& hq = GetHqDataStore();
    const TTradeTime& clock_of = GetTradeTime(code);
    int t = clock_of.SessionOpen(1);
    for (int i = 0; i < n; ++i) {
      THqDataRecord tick;
      tick.code = code;
      tick.date = 20240110;
      tick.time = t;
      tick.price = 10000 + i;
      tick.volume = 100 * (i + 1);
      tick.amount = tick.volume * 10;
      (void)hq.Update(tick, 10000, false, false);
      clock_of.NextMinute(t);
    }
  }

  test::TempDir home{true};
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1024, 768};
  TForm form{&screen};
  test::RecordingViewRequests requests;
};

TEST_F(MinuteViewTest, CtrlDownAndUpStepTheDayCountWithinOneToTen) {
  auto view = Make<TStockView_FS_PTGP>();
  view->SetStockCode("600000");
  for (int i = 0; i < 11; ++i) view->KeyDown(kVkDown, kSsCtrl);
  EXPECT_EQ(MinuteDaysSetting().GetDays(), 10);
  EXPECT_EQ(view->Chart().Days(), 10);
  EXPECT_EQ(view->DataBox().Days(), 10);
  for (int i = 0; i < 12; ++i) view->KeyDown(kVkUp, kSsCtrl);
  EXPECT_EQ(MinuteDaysSetting().GetDays(), 1);
  EXPECT_EQ(view->Chart().Days(), 1);

  // The count is shared: the index view takes it with its next code.
  MinuteDaysSetting().SetDays(4);
  auto index = Make<TStockView_FS_GPZS>();
  index->SetStockCode("399006");
  EXPECT_EQ(index->Chart().Days(), 4);
  // A code of another market shows one day and keeps the stored count.
  view->SetStockCode("hk00700");
  EXPECT_EQ(view->Chart().Days(), 1);
  EXPECT_EQ(MinuteDaysSetting().GetDays(), 4);
}

TEST_F(MinuteViewTest, HistoryDaysAskTheFirstMissingWeekdayWithTheDaysBeforeIt) {
  struct Case {
    const char* name;
    int32_t today;
    std::vector<int32_t> held;
    std::vector<std::string> asked;
  };
  const std::vector<Case> cases = {
      {"both held", 20240110, {20240109, 20240108}, {}},
      {"none held", 20240110, {}, {"past 600000 20240109 2"}},
      {"newest held", 20240110, {20240109}, {"past 600000 20240108 1"}},
      {"over the weekend", 20240108, {}, {"past 600000 20240105 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetRealTimeData().SetDate(c.today);
    SetPastTicksHeldHook([held = c.held](int32_t, int32_t day) {
      return std::find(held.begin(), held.end(), day) != held.end();
    });
    MinuteDaysSetting().SetDays(2);
    auto view = Make<TStockView_FS_PTGP>();
    view->SetStockCode("600000");
    requests.lines.clear();
    view->KeyDown(kVkDown, kSsCtrl);  // 3 days
    EXPECT_EQ(requests.With("past"), c.asked);
    // Prefixed codes never ask past days.
    view->SetStockCode("hk00700");
    requests.lines.clear();
    view->RequestHistoryDays("hk00700");
    EXPECT_TRUE(requests.With("past").empty());
  }
}

TEST_F(MinuteViewTest, ACodeOfTheOtherKindSwitchesTheViewAndChangesNothing) {
  struct Case {
    const char* name;
    bool index_view;
    const char* first;
    const char* other;
  };
  const Case cases[] = {{"stock to the index view", true, "399001", "600000"},
                        {"index to the stock view", false, "600000", "490001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TStockView_FS> view;
    if (c.index_view) {
      view = Make<TStockView_FS_GPZS>();
    } else {
      view = Make<TStockView_FS_PTGP>();
    }
    view->SetStockCode(c.first);
    loop.AdvanceClock(100);
    requests.lines.clear();
    std::vector<int> switched;
    view->SetOnSwitchView([&](TBaseView&, int kind) { switched.push_back(kind); });
    view->SetStockCode(c.other);
    loop.AdvanceClock(100);
    EXPECT_EQ(switched, std::vector<int>{kViewModeMinute});
    EXPECT_EQ(view->StockCode(), c.first);
    EXPECT_EQ(view->Chart().Code(), c.first);
    EXPECT_TRUE(requests.lines.empty());
  }
}

TEST_F(MinuteViewTest, EscapeAndPageKeysFollowTheMode) {
  PutTicks(600000, 240);
  auto view = Make<TStockView_FS_PTGP>();
  std::vector<int> steps;
  view->SetOnStepStock([&](TBaseView&, int step, const std::string&) { steps.push_back(step); });
  int mode_changes = 0;
  view->SetOnModeChanged([&](TStockView_FS&) { ++mode_changes; });
  view->SetStockCode("600000");
  mode_changes = 0;
  requests.lines.clear();

  // F2: every tick of the day, the list shows and has the focus.
  view->KeyDown(kVkF1 + 1, 0);
  EXPECT_EQ(requests.With("ticks"), std::vector<std::string>{"ticks 600000 -1"});
  EXPECT_TRUE(view->IsTradeList());
  EXPECT_FALSE(view->Chart().GetVisible());
  EXPECT_EQ(form.ActiveControl(), view->TradeList().GetGridControl());
  EXPECT_EQ(mode_changes, 1);
  // The eight headed columns, the newest trade first.
  TExchangeDataGrid& list = view->TradeList();
  ASSERT_EQ(list.GetColCount(), 8);
  ASSERT_EQ(list.GetRowCount(), 241);
  TDrawGridEx* grid = list.GetGridControl();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(list.GetGridCell(0, 1)->Text, "10.24");  // the 240th tick's 10.239 as shown
  EXPECT_GT(list.GetGridCell(0, 0)->Text, list.GetGridCell(1, 0)->Text);

  // Page Down and Up scroll the list and step no stock.
  const int top = grid->TopRow();
  view->KeyDown(kVkNext, 0);
  EXPECT_GT(grid->TopRow(), top);
  view->KeyDown(kVkPrior, 0);
  EXPECT_EQ(grid->TopRow(), top);
  EXPECT_TRUE(steps.empty());

  // Escape in the list: back to the chart, handled.
  EXPECT_TRUE(view->KeyPress(U'\x1b'));
  EXPECT_TRUE(view->IsMinuteChart());
  EXPECT_TRUE(view->Chart().GetVisible());
  EXPECT_EQ(mode_changes, 2);

  // On the chart Page Down steps to the next stock.
  view->KeyDown(kVkNext, 0);
  view->KeyDown(kVkPrior, 0);
  EXPECT_EQ(steps, (std::vector<int>{1, -1}));

  // Escape with the cursor shown only hides it; without one the real-time
  // subscription ends and the key goes on to the main window.
  requests.lines.clear();
  view->Chart().Redraw();
  view->Chart().MoveCursorTo(10);
  EXPECT_TRUE(view->KeyPress(U'\x1b'));
  EXPECT_TRUE(requests.With("clear").empty());
  EXPECT_FALSE(view->KeyPress(U'\x1b'));
  EXPECT_EQ(requests.With("clear"), std::vector<std::string>{"clear-realtime"});

  // Hiding the view returns it to the chart.
  view->SetMode(kMinuteModeTrades);
  view->SetVisible(false);
  EXPECT_TRUE(view->IsMinuteChart());
}

TEST_F(MinuteViewTest, EachViewSendsItsRequests) {
  MinuteDaysSetting().SetDays(2);
  SetPastTicksHeldHook([](int32_t, int32_t) { return false; });
  auto stock = Make<TStockView_FS_PTGP>();
  stock->SetStockCode("600000");
  // The stock with its benchmark index and that index's unweighted series.
  EXPECT_EQ(requests.lines, (std::vector<std::string>{"quote 600000 trend", "past 600000 20240109 1",
                                                      "realtime 600000\n91490001", "trend-if-stale 490001",
                                                      "trend 91490001"}));

  requests.lines.clear();
  loop.AdvanceClock(100);
  auto index = Make<TStockView_FS_GPZS>();
  index->SetStockCode("399006");
  // The list has no reply window and names each code once, with the
  // index's unweighted series.
  EXPECT_EQ(requests.lines,
            (std::vector<std::string>{
                "quote 399006 trend",
                "list 0 490001,490010,490002,490003,490011,399001,399002,399003,399005,399006,399106,399300,92399006",
                "trend-if-stale 399001", "trend 92399006", "past 399006 20240109 1"}));
  // The benchmark indexes show the rise/fall distribution, the others the
  // up/down count graph.
  EXPECT_FALSE(index->SidePanelGraphs().DistributionShown());
  loop.AdvanceClock(100);
  index->SetStockCode("490001");
  EXPECT_TRUE(index->SidePanelGraphs().DistributionShown());

  // Disconnected: nothing at all.
  requests.connected = false;
  requests.lines.clear();
  loop.AdvanceClock(100);
  stock->SetStockCode("600036");
  stock->KeyDown(kVkF1 + 1, 0);
  EXPECT_TRUE(requests.lines.empty());
}

TEST_F(MinuteViewTest, LayoutHasTheHiddenInformationPanelAtTheBottom) {
  std::vector<std::string> built;
  SetMinuteInfoPanelBuilder([&](InfoPanelMode mode, TCompositeStockGraph& host) {
    built.push_back(std::string(mode == InfoPanelMode::kWeb ? "web" : "list") + " " +
                    std::to_string(host.GetHeight()));
    return std::make_unique<IMinuteInfoPanel>();
  });
  SetMinuteSidePanelBuilder([&](MinuteSideKind kind, TCompositeStockGraph& side) {
    built.push_back(std::string(kind == MinuteSideKind::kIndex ? "index" : "stock") + " " +
                    std::to_string(side.GetWidth()));
    return std::make_unique<IMinuteSidePanel>();
  });
  auto stock = Make<TStockView_FS_PTGP>();
  auto index = Make<TStockView_FS_GPZS>();
  SetMinuteInfoPanelBuilder(nullptr);
  SetMinuteSidePanelBuilder(nullptr);
  EXPECT_EQ(built, (std::vector<std::string>{"web 100", "stock 250", "list 100", "index 250"}));
  EXPECT_NE(stock->InfoContents(), nullptr);
  for (TStockView_FS* v : {static_cast<TStockView_FS*>(stock.get()), static_cast<TStockView_FS*>(index.get())}) {
    EXPECT_EQ(v->ViewKind(), kViewModeMinute);
    EXPECT_FALSE(v->InfoPanel().GetVisible());
    EXPECT_EQ(v->InfoPanel().GetHeight(), kInfoPanelHeight);
    EXPECT_EQ(v->SidePanel()->GetWidth(), kSidePanelWidth);
  }
  EXPECT_EQ(stock->InfoMode(), InfoPanelMode::kWeb);
  EXPECT_EQ(index->InfoMode(), InfoPanelMode::kList);
}

}  // namespace
}  // namespace qa
