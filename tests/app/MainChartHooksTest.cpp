// The charts of the main window as the program starts them: the services
// the start-up registers reach the K-line view's real panes (a DYWQ signal
// of the program's cache drawn over its bar, the two-row line titles of the
// settings). The window is shown at 1600 x 1000: under the program's tool
// bands that leaves the price pane a plot of about 80 pixels (at 1200 x 760
// about 30, where a signal picture of 20 pixels and its 5-pixel gap fit
// neither below nor above the bar, so no mark is placed).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "app/Startup.h"
#include "chart/ChartServices.h"
#include "chart/DrawItemZB.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/ImageView.h"

namespace qa::app {
namespace {

constexpr int32_t kToday = 20240628;

class MainChartHooksTest : public ::testing::Test {
 protected:
  void Start(const std::string& ini) {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n" + ini);
    StartUp(false);
    RegisterBuiltInMainViews();
    TStock* stock = GetStockManager().AddOrUpdate("600000", "浦发银行", 1);
    ASSERT_NE(stock, nullptr);
    int32_t date = 20240603;
    for (int i = 0; i < 20; ++i, ++date) {
      RDataRecord_STK_DAY* day = stock->AppendDay(600000, i == 19 ? kToday : date);
      day->base.open = day->base.close = 10000 + i * 10;
      day->base.high = 10100 + i * 10;
      day->base.low = 9900 + i * 10;
      day->base.volume = 1000;
    }
    GetRealTimeData().SetDate(kToday);
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1600, 1000);
    frm_->Show();
    loop_.PumpUntilIdle();
  }
  ~MainChartHooksTest() override {
    frm_.reset();
    SetKeepTextMarks(false);
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    ShutDown();
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  TImageDisplayView& KlineView() {
    frm_->SetViewMode(kModeKline);
    frm_->ShowStockChart("600000");
    auto* view = dynamic_cast<TImageDisplayView*>(frm_->CurrentView());
    EXPECT_NE(view, nullptr);
    return *view;
  }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(kToday) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1680, 1050};
  TServerInfoList servers_;
  std::unique_ptr<TMainFrm> frm_;
};

// A signal of kind 114 in the program's DYWQ cache for today shows its
// picture over today's bar on the K-line view's price pane.
TEST_F(MainChartHooksTest, ADywqSignalOfTheCacheShowsOverItsBar) {
  ASSERT_NO_FATAL_FAILURE(Start(""));
  RDataRecord_DYWQ_ZB signal{};
  signal.StockCode = 600000;
  signal.DateType = 0;
  signal.DateDays = 3;
  signal.ReportDate = kToday;
  signal.ReportTime = 100000;
  signal.SignalSign = 1;
  signal.SignalValue = 1;
  DataManager().GetStockData_DYWQ_ZB(114)->Put(std::span(&signal, 1));
  ASSERT_TRUE(ChartServices().SignalPicture(114) != nullptr);

  TImageDisplayView& view = KlineView();
  TStockImage& chart = view.Chart(0);
  TStockCalculate* pane = chart.Pane();
  ASSERT_NE(pane, nullptr);
  chart.Redraw();
  TPaneDrawItems* items = DrawItemsOf(*pane);
  ASSERT_NE(items, nullptr);
  TDrawItem_DYWQ_ZB_NEW& item = items->ItemOfKind(114);
  ASSERT_TRUE(item.IsActive()) << "the signal did not reach the pane";
  int index = 0;
  ASSERT_TRUE(item.FindBar(index));
  TPlacedMark mark;
  ASSERT_TRUE(items->SignalMarks.FindMark(index, &item, mark));
  // The picture's pixels at the bar's x, between the mark's top and bottom.
  const TBitmap* picture = ChartServices().SignalPicture(114);
  const int x = pane->BarCenterX(index - pane->FirstIndex());
  ASSERT_EQ(mark.Bottom - mark.Top, picture->Height());
  // Every pixel of the picture's middle column, at the bar's x.
  int same = 0;
  for (int y = mark.Top; y < mark.Bottom; ++y) {
    same += chart.Bitmap().Pixel(x, y) == picture->Pixel(picture->Width() / 2, y - mark.Top);
  }
  EXPECT_EQ(same, picture->Height());
  // Its hint is the kind's hint text.
  EXPECT_FALSE(ChartServices().DywqSignalHintText(141, 3).empty());
}

// "双行显示标题" of the moving averages gives the price pane two title rows;
// without it one.
TEST_F(MainChartHooksTest, TwoRowTitlesFollowTheSettings) {
  struct Case {
    const char* ini;
    int rows;
    int height;
  };
  // Twenty averages: more titles than one row of the pane holds.
  std::string lines;
  for (int i = 1; i <= 20; ++i) lines += "Days" + std::to_string(i) + "=" + std::to_string(i + 1) + "\n";
  bool first = true;
  for (const Case& c : {Case{"SHXSBT=1\n", 2, 26}, Case{"SHXSBT=0\n", 1, 13}}) {
    SCOPED_TRACE(c.ini);
    if (!first) {
      frm_.reset();
      ShutDown();
      GetStockManager().ClearStocks();
    }
    first = false;
    SetKeepTextMarks(true);
    ASSERT_NO_FATAL_FAILURE(Start("[AverageLine]\n" + lines + c.ini));
    TImageDisplayView& view = KlineView();
    TStockImage& chart = view.Chart(0);
    TStockCalculate* pane = chart.Pane();
    ASSERT_NE(pane, nullptr);
    TPaneDrawItems* items = DrawItemsOf(*pane);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->LineTitleStrip.Rows, c.rows);
    EXPECT_EQ(items->LineTitleStrip.StripHeight, c.height);
    // The rows the paint wrote the moving-average titles in.
    chart.Redraw();
    std::set<int> tops;
    for (const TextMark& m : BitmapTextMarks(chart.ShownPicture())) {
      if (m.text.rfind("MA", 0) == 0) tops.insert(m.rect.top);
    }
    EXPECT_EQ(static_cast<int>(tops.size()), c.rows);
  }
}

}  // namespace
}  // namespace qa::app
