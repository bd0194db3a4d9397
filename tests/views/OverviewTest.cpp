// The quote overview strip (tab graphs, requests once per code, the index
// tab) and the price distribution (side form bars, page layout, sorting and
// paging).
#include "views/Overview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chart/StockImage.h"
#include "core/StockManager.h"
#include "platform/gfx/Form.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"
#include "views/MinuteGraphs.h"
#include "views/TickList.h"
#include "views/PriceDistribution.h"

namespace qa {
namespace {

// Feeds the overview strip and the price distribution a few stocks and ticks, then checks tabs,
// requests, levels and painted pixels. The strip passes its code to the graph being shown and asks
// for tick details through a callback that the test records. The distribution groups ticks into
// price levels, which the side form draws as bars and the page lays out in columns. Graphs are
// placed on the fixture's form and taken off again before they are destroyed.
constexpr TColor kOverviewUp = 0x0000FF;
constexpr TColor kOverviewDown = 0x00FF00;

// The two bar colours differ from each other and from the grid, title and content colours, so
// counting exact pixel values tells bought from sold.
RDataRecord_ZBCS OverviewStyle() {
  RDataRecord_ZBCS style{};
  style.ImageBackColor = 0x000000;
  style.MinGridLineColor = 0x0000A0;
  style.UpFontColor = kOverviewUp;
  style.DownFontColor = kOverviewDown;
  style.TitleFontColor1 = 0xC0C0C0;
  style.ContentFontColor1 = 0xC0C0C0;
  return style;
}

// A bought tick at 10.00 (1000 shares), then a sold one at 9.90 (500), then
// another bought one at 10.00 (200).
void AddOverviewTicks(THqData& hq, int32_t code) {
  // Prices are in thousandths and volumes are running totals, so 1000, 1500 and 1700 mean trades
  // of 1000, 500 and 200. The first price equals its ask, the second its bid, and the third
  // (10000) lies above its ask of 9910, which gives bought, sold, bought.
  const struct {
    int32_t time, price, bid, ask;
    int64_t volume;
  } ticks[] = {{93000, 10000, 9990, 10000, 1000}, {93100, 9900, 9900, 9910, 1500}, {93200, 10000, 9900, 9910, 1700}};
  for (const auto& t : ticks) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = 20240105;
    tick.time = t.time;
    tick.price = t.price;
    tick.bid = t.bid;
    tick.ask = t.ask;
    tick.volume = t.volume;
    tick.amount = t.volume * t.price / 1000;
    (void)hq.Update(tick, 9950, false, false);
  }
}

class OverviewTest : public test::GuiTest {
 protected:
  OverviewTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
    GetStockManager().AddStockByCode(600000, "浦发银行", 0);
    // Codes are stored as numbers, so 1 is the stock that the tests name "000001".
    GetStockManager().AddStockByCode(1, "平安银行", 0);
    GetStockManager().AddStockByCode(399001, "深证成指", 0);
  }
  ~OverviewTest() override {
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }
  // Right and bottom are exclusive: {1, 1, 299, 199} on a 300 by 200 image leaves out its
  // outermost pixels.
  int CountColour(const TImage& image, const TRect& r, TColor colour) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += image.Bitmap().Pixel(x, y) == colour ? 1 : 0;
    }
    return n;
  }

  test::TempDir dir_{true};
  TForm form_;
};

TEST_F(OverviewTest, EachTabAsksOncePerCode) {
  std::vector<std::string> asked;
  TOverviewServices services;
  services.RequestTickDetail = [&](std::string_view code, int32_t count) {
    asked.push_back(std::string(code) + " " + std::to_string(count));
  };
  TStockGraph_HQYQ overview(true, services);
  overview.PlaceOn(&form_);
  overview.SetAlign(TAlign::kClient);
  EXPECT_EQ(overview.Tabs().Tabs(), (std::vector<std::string>{"笔", "价", "势", "联", "值"}));
  EXPECT_EQ(overview.Shown(), overview.TickGraph());

  overview.SetCodeAll("600000");
  EXPECT_EQ(overview.TickGraph()->Code(), "600000");
  // Going to tab 1, back to 0 and to 1 again with the same code must leave a single request, so
  // the strip has to remember what it has asked for.
  for (const int tab : {1, 0, 1}) overview.Tabs().SetTabIndex(tab);
  EXPECT_EQ(asked, std::vector<std::string>{"600000 -1"});
  EXPECT_EQ(overview.Shown(), overview.DistributionGraph());
  EXPECT_FALSE(overview.TickGraph()->GetVisible());

  overview.SetCodeAll("000001");
  EXPECT_EQ(overview.DistributionGraph()->Code(), "000001");  // the shown graph follows
  EXPECT_EQ(asked.size(), 1u);                                  // asked on the next switch
  for (const int tab : {0, 1}) overview.Tabs().SetTabIndex(tab);
  EXPECT_EQ(asked, (std::vector<std::string>{"600000 -1", "000001 -1"}));

  // "联" shows the benchmark index of the stock.
  overview.Tabs().SetTabIndex(kOverviewTabIndex);
  ASSERT_NE(overview.IndexTrendGraph(), nullptr);
  // 000001 leads to index 399001, and 600000 to 490001. The second change is made while the tab is
  // open, so the graph has to follow without another switch.
  EXPECT_EQ(overview.IndexTrendGraph()->Code(), "399001");
  EXPECT_TRUE(overview.IndexTrendGraph()->ShowTitle);
  overview.SetCodeAll("600000");
  EXPECT_EQ(overview.IndexTrendGraph()->Code(), "490001");
  // Tabs without a graph of their own show a stand-in.
  overview.Tabs().SetTabIndex(kOverviewTabPivot);
  EXPECT_EQ(overview.Shown(), overview.PivotGraph());
  // The strip is a local and dies before form_, a fixture member, so it is detached first.
  overview.PlaceOn(nullptr);
}

TEST_F(OverviewTest, IntradayViewsChartTabIsAOnePaneKlinePanel) {
  TStockGraph_HQYQ overview(false);
  overview.PlaceOn(&form_);
  overview.SetAlign(TAlign::kClient);
  // With false the third tab reads "日" instead of "势", and opening it makes a K-line graph while
  // TrendGraph stays null.
  EXPECT_EQ(overview.Tabs().Tabs()[2], "日");
  overview.SetCodeAll("600000");
  overview.Tabs().SetTabIndex(kOverviewTabChart);
  ASSERT_NE(overview.KLineGraph(), nullptr);
  TStockGraph_FXTX& panel = overview.KLineGraph()->Panel();
  EXPECT_EQ(panel.PaneCount(), 1);
  EXPECT_EQ(panel.StockItem().GetStockCode(), "600000");
  EXPECT_TRUE(panel.Charts().Get(0)->Framed());
  EXPECT_FALSE(panel.SettingsItem().Enabled());
  EXPECT_EQ(overview.TrendGraph(), nullptr);
  overview.PlaceOn(nullptr);
}

TEST_F(OverviewTest, SideFormBarsShowBoughtAndSoldVolume) {
  // Declared before graph so that it is destroyed after it: the graph is handed the result of a
  // lookup in hq.
  THqData hq;
  AddOverviewTicks(hq, 600000);
  TStockGraph_FJTJ_XT graph;
  graph.PlaceOn(&form_);
  graph.Control()->SetBounds(0, 0, 300, 200);
  graph.SetStyle(OverviewStyle());
  graph.SetCode("600000");
  graph.SetHqData(hq.FindByCode(600000));
  const TDataList_FJTJ& levels = graph.Distribution().List();
  // Three ticks make two levels because both trades at 10.00 share one: 1200 there and 500 at
  // 9.90, 1700 in total.
  ASSERT_EQ(levels.Count(), 2);
  EXPECT_EQ(graph.Distribution().TotalVolume(), 1700);
  EXPECT_EQ(graph.PrevClose(), 9950);

  // Row 0 is the higher price (bought only), row 1 the lower (sold only).
  const int q = 300 / 4;
  struct Case {
    int row;
    bool up, down;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}}) {
    SCOPED_TRACE(c.row);
    const int top = 2 + c.row * graph.RowHeight();
    // With q = 75 the area runs from x = 152 up to 263. Three pixels are cut off the row's top and
    // bottom so that a neighbouring row's bar is not counted.
    const TRect bar{2 * q + 2, top + 3, 300 - 37, top + graph.RowHeight() - 3};
    EXPECT_EQ(CountColour(graph.Image(), bar, kOverviewUp) > 0, c.up);
    EXPECT_EQ(CountColour(graph.Image(), bar, kOverviewDown) > 0, c.down);
  }
  // No ticks: only the frame.
  graph.SetHqData(nullptr);
  EXPECT_EQ(graph.Distribution().List().Count(), 0);
  EXPECT_EQ(CountColour(graph.Image(), {1, 1, 299, 199}, kOverviewUp), 0);
  graph.PlaceOn(nullptr);
}

TEST_F(OverviewTest, PageColumnsSortAndPaging) {
  struct Case {
    int width, height, columns, rows;
  };
  // Width decides the columns and height the rows: 1300 gives a fourth column, while 500 still
  // gives three, and a height of 60 leaves two rows.
  const Case cases[] = {{1000, 300, 3, 12}, {1300, 300, 4, 12}, {500, 60, 3, 2}};
  THqData hq;
  AddOverviewTicks(hq, 600000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // A new page for each size, so no layout carries over from the case before.
    TStockGraph_FJTJ_DT page;
    form_.SetBounds(0, 0, c.width, c.height);
    page.PlaceOn(&form_);
    page.Control()->SetBounds(0, 0, c.width, c.height);
    page.SetStyle(OverviewStyle());
    page.SetCode("600000");
    page.SetHqData(hq.FindByCode(600000));
    EXPECT_EQ(page.ColumnCount(), c.columns);
    EXPECT_EQ(page.RowsPerColumn(), c.rows);
    page.PlaceOn(nullptr);
  }

  // This page is never placed on a form: sorting and paging have to work on the levels alone.
  TStockGraph_FJTJ_DT page;
  page.SetHqData(hq.FindByCode(600000));
  const TDataList_FJTJ& levels = page.Distribution().List();
  EXPECT_EQ(levels.Items(0)->price, 10000u);  // highest price first
  page.SetSortKind(1);
  // levels still refers to the same list, so the sort must show through it. 9.90 has 500 shares
  // against 1200 at 10.00 and moves to the front.
  EXPECT_EQ(levels.Items(0)->price, 9900u);  // smallest volume first
  // Two levels fit one page: paging stays on the first.
  page.PageDown();
  EXPECT_EQ(page.FirstLevel(), 0);
  page.PageUp();
  EXPECT_EQ(page.FirstLevel(), 0);
}

}  // namespace
}  // namespace qa
