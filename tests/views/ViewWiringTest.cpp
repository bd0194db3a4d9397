// The wired panels of the views ask the quote server through the wiring
// host set at the time of each request: the intraday view's quote overview
// (its ticks, its chart and index tabs) and the multi-stock K-line panels
// (their bars). Without a host nothing is asked.
#include "views/ViewWiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "tests/views/ViewRequestsFake.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/Overview.h"

namespace qa {
namespace {

TStockGraph_HQYQ* FindOverview(TCompositeStockGraph& graph) {
  for (TBaseStockGraph* child : graph.Children()) {
    if (auto* overview = dynamic_cast<TStockGraph_HQYQ*>(child)) return overview;
    if (auto* composite = dynamic_cast<TCompositeStockGraph*>(child)) {
      if (TStockGraph_HQYQ* found = FindOverview(*composite)) return found;
    }
  }
  return nullptr;
}

class ViewWiringTest : public ::testing::Test {
 protected:
  ViewWiringTest() {
    clock_.SetMarketNow(*conv::YmdToDate(20240110) + 10.0 / 24);
    GetRealTimeData().SetDate(20240110);
    form_.SetBounds(0, 0, 900, 600);
    form_.Show();
    TStock* stock = GetStockManager().AddStockByCode(600000, "浦发银行", 1);
    for (int i = 0; i < 120; ++i) {
      RDataRecord_STK_DAY* day = stock->AppendDay(600000, 20230101 + i);
      day->base.open = day->base.close = day->base.high = day->base.low = 1000 + i;
      day->base.volume = 1000;
    }
    GetStockManager().AddStockByCode(490001, "上证指数", 0);
    RegisterViewFactories();
  }
  ~ViewWiringTest() override {
    SetViewWiringHost(nullptr);
    UnregisterViewFactories();
    GetStockManager().ClearStocks();
    FreeDataManager();
    FreeQuoteStores();
    FreeGlobalConfigs();
  }

  test::TempDir home_{true};
  FakeClock clock_;
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1024, 768};
  TForm form_{&screen_};
  test::RecordingViewRequests host_;
};

TEST_F(ViewWiringTest, OverviewTabsAskThroughTheHost) {
  auto view = CreateView<TStockView_FS_PTGP>(&form_);
  view->SetVisible(true);
  ASSERT_NE(view->SidePanel(), nullptr);
  TStockGraph_HQYQ* overview = FindOverview(*view->SidePanel());
  ASSERT_NE(overview, nullptr);
  overview->SetCodeAll("600000");

  struct Case {
    int tab;
    const char* line;  // the request the tab's first showing sends
  } cases[] = {
      {kOverviewTabDistribution, "ticks 600000 -1"},
      {kOverviewTabIndex, "trend-if-stale 490001"},
  };
  // The view was made before the host was set: the host of the moment is asked.
  SetViewWiringHost(&host_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    host_.lines.clear();
    overview->Tabs().SetTabIndex(c.tab);
    EXPECT_NE(std::find(host_.lines.begin(), host_.lines.end(), c.line), host_.lines.end());
  }
  // Under the intraday chart the third tab is a K-line chart ("日"), which
  // asks for no intraday trend; under the K-line chart it is the stock's
  // intraday trend ("势").
  EXPECT_EQ(overview->Tabs().Tabs()[kOverviewTabChart], "日");
  host_.lines.clear();
  overview->Tabs().SetTabIndex(kOverviewTabChart);
  EXPECT_NE(overview->KLineGraph(), nullptr);
  EXPECT_EQ(std::find(host_.lines.begin(), host_.lines.end(), "trend 600000"), host_.lines.end());
  auto kline = CreateView<TImageDisplayView>(&form_, 3);
  kline->SetVisible(true);
  ASSERT_NE(kline->SideContent(), nullptr);
  TStockGraph_HQYQ* beside_kline = FindOverview(*kline->SideContent());
  ASSERT_NE(beside_kline, nullptr);
  EXPECT_EQ(beside_kline->Tabs().Tabs()[kOverviewTabChart], "势");
  beside_kline->SetCodeAll("600000");
  host_.lines.clear();
  beside_kline->Tabs().SetTabIndex(kOverviewTabChart);
  EXPECT_NE(std::find(host_.lines.begin(), host_.lines.end(), "trend 600000"), host_.lines.end());
  // Without a host nothing leaves (and nothing breaks).
  SetViewWiringHost(nullptr);
  host_.lines.clear();
  overview->SetCodeAll("000001");
  for (const Case& c : cases) overview->Tabs().SetTabIndex(c.tab);
  EXPECT_TRUE(host_.lines.empty());
}

// The intraday view of an index asks the market's counts by change range
// for its side column's distribution panel on its own, with every code; a
// stock's view has no such panel and asks nothing of the kind.
TEST_F(ViewWiringTest, IndexIntradayColumnAsksTheDistributionItself) {
  SetViewWiringHost(&host_);
  struct Case {
    const char* code;
    bool index_view;
    size_t asked;
  } cases[] = {{"490001", true, 1}, {"399006", true, 1}, {"600000", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::unique_ptr<TStockView_FS> view;
    if (c.index_view) {
      view = CreateView<TStockView_FS_GPZS>(&form_);
    } else {
      view = CreateView<TStockView_FS_PTGP>(&form_);
    }
    view->SetRequests(&host_);
    view->SetVisible(true);
    host_.lines.clear();
    view->SetStockCode(c.code);
    EXPECT_EQ(host_.With("distribution").size(), c.asked);
    // Offline nothing is asked.
    host_.connected = false;
    host_.lines.clear();
    loop_.AdvanceClock(100);
    view->SetStockCode(c.index_view ? "399001" : "600036");
    EXPECT_TRUE(host_.With("distribution").empty());
    host_.connected = true;
  }
}

TEST_F(ViewWiringTest, MultiStockPanelsAskTheirBarsThroughTheHost) {
  std::unique_ptr<IMultiStockPanel> panel = MakeMultiStockPanel(2);
  panel->PlaceOn(&form_);
  panel->SetBounds(0, 0, 400, 500);
  panel->SetVisible(true);

  panel->BindCode("600000");
  EXPECT_TRUE(host_.lines.empty());  // no host yet

  SetViewWiringHost(&host_);
  panel->ScheduleRequest(0);
  ASSERT_FALSE(host_.With("day 600000").empty());
  panel->PlaceOn(nullptr);
}

}  // namespace
}  // namespace qa
