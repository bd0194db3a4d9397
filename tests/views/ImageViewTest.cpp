// The K-line analysis views: period steps, pane layouts and pane zoom in
// the settings file, cursor keys over the shared layout, the request modes
// on the fake clock with a fake service, and the stock / index split.
#include "views/HighLowGraph.h"
#include "views/ImageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockDataStore.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/ChartRequests.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/support/TempDir.h"
#include "views/KlinePanelSchedule.h"
#include "views/StockGraph.h"
#include "views/TextListView.h"

namespace qa {
namespace {

// ---- period steps ----

TEST(ImageViewPeriodTest, StepsFollowTheOrderAndTheCustomRules) {
  using K = TPeriodStep;
  struct Case {
    const char* name;
    uint8_t period;
    int32_t days;
    bool up;
    TPeriodStep want;
  };
  const std::vector<Case> cases = {
      {"+ on day: 2-day custom", kPeriodDay, 10, true, {K::kCustom, 0, 2}},
      {"- on 2 days: day", kPeriodCustom, 2, false, {K::kPeriod, kPeriodDay, 0}},
      {"+ on 2 days", kPeriodCustom, 2, true, {K::kCustom, 0, 3}},
      {"+ at 99 days: nothing", kPeriodCustom, 99, true, {}},
      {"- on day: 120 minutes", kPeriodDay, 10, false, {K::kPeriod, 11, 0}},
      {"+ on year: 2-day custom", 14, 10, true, {K::kCustom, 0, 2}},
      {"- on 1 minute: nothing", 9, 10, false, {}},
      {"- on week: day", kPeriodWeek, 10, false, {K::kPeriod, kPeriodDay, 0}},
      {"+ on month: quarter", kPeriodMonth, 10, true, {K::kPeriod, 13, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StepPeriod(c.period, c.days, c.up), c.want);
  }
  // "-" walks the whole order back from the year.
  const std::vector<uint8_t> order = {9, 4, 5, 6, 7, 8, 12, 10, 11, 0, 1, 2, 13, 14};
  for (size_t i = order.size() - 1; i > 0; --i) {
    EXPECT_EQ(StepPeriod(order[i], 10, false), (TPeriodStep{K::kPeriod, order[i - 1], 0})) << int(order[i]);
  }
  // "+" from 1 minute to day.
  for (size_t i = 0; i + 1 < 10; ++i) {
    EXPECT_EQ(StepPeriod(order[i], 10, true), (TPeriodStep{K::kPeriod, order[i + 1], 0})) << int(order[i]);
  }
}

// ---- views over a fake service ----

class RecordingSink final : public IChartRequestSink {
 public:
  bool IsConnected() override { return true; }
  HWND MainWindow() override { return 0; }
  void RequestDayData(HWND, std::string_view, int32_t kind, int32_t, int32_t, int32_t) override {
    day_kinds.push_back(kind);
  }
  void RequestMinuteBarsSince(HWND, std::string_view, bool, uint8_t) override { ++minute_requests; }
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND, uint16_t, int32_t, int32_t, int32_t) override {}
  std::vector<int32_t> day_kinds;
  int minute_requests = 0;
};

class FakeService final : public IImageViewService {
 public:
  bool Connected() override { return connected; }
  void RequestQuote(const std::string& code) override { quotes.push_back(code); }
  void RequestDistribution() override { ++distributions; }
  void RequestRealTimeList(const std::string& codes) override { lists.push_back(codes); }
  IChartRequestSink& Sink() override { return sink; }
  bool connected = true;
  std::vector<std::string> quotes;
  std::vector<std::string> lists;
  int distributions = 0;
  RecordingSink sink;
};

void AddStock(int32_t code, const char* name, int bars) {
  TStock* stock = GetStockManager().AddStockByCode(code, name, 1);
  int32_t close = 10000;
  for (int i = 0; i < bars; ++i) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = r->date = (2000 + i / 300) * 10000 + (1 + (i % 300) / 25) * 100 + 1 + i % 25;
    r->base.prev_close = close;
    r->base.open = close;
    close += (i * 37 % 11) - 5;
    r->base.close = close;
    r->base.high = close + 20;
    r->base.low = close - 20;
    r->base.volume = 1000 + i;
    r->base.amount = r->base.volume * close;
    stock->DayList().push_back(std::move(r));
  }
}

class ImageViewTest : public ::testing::Test {
 protected:
  ImageViewTest() {
    FreeGlobalConfigs();  // the settings of this test's program folder
    clock.SetMarketNow(*conv::YmdToDate(20240102) + 10.0 / 24);
    form.SetBounds(0, 0, 1280, 800);
    form.Show();
    AddStock(600000, "浦发银行", 400);
    AddStock(399001, "深证成指", 400);
    AddStock(600001, "邯郸钢铁", 60);
  }
  ~ImageViewTest() override {
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
    FreeDataManager();
    FreeQuoteStores();
  }

  template <class View>
  std::unique_ptr<View> Make(int panes = 3) {
    auto v = CreateView<View>(&form, panes);
    v->SetService(&service);
    v->SetVisible(true);
    loop.PumpUntilIdle();
    return v;
  }

  test::TempDir dir{true};
  FakeClock clock;
  ScopedClock scoped{clock};
  MessageLoop loop;
  TScreen screen{1280, 800};
  TForm form{&screen};
  FakeService service;
};

// Chart tops and heights in the chart area.
std::vector<std::pair<int, int>> PaneBoxes(const TBaseImageView& v) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < v.PaneCount(); ++i) out.emplace_back(v.Chart(i).Top(), v.Chart(i).Height());
  return out;
}

TEST_F(ImageViewTest, SavedLayoutIsUsedOnlyWhenEveryPaneKeepsHalfItsShare) {
  {
    auto v = Make<TImageDisplayView>();
    // Defaults 150 and 300 leave every pane enough room.
    EXPECT_EQ(v->SplitterPos(0), 150);
    EXPECT_EQ(v->SplitterPos(1), 300);
    EXPECT_EQ(v->Chart(0).Height(), 150);
    EXPECT_EQ(v->Chart(1).Top(), 153);
    EXPECT_EQ(v->PaneSplitter(0).Top(), 150);
    EXPECT_TRUE(v->Chart(2).Visible());
    EXPECT_FALSE(v->Chart(3).Visible());
  }
  GetSysConfig().IniFile().WriteInteger("StockImageView3", "SplitterPos0", 40);
  GetSysConfig().IniFile().WriteInteger("StockImageView3", "SplitterPos1", 80);
  auto v = Make<TImageDisplayView>();
  const int h = v->Chart(2).Top() + v->Chart(2).Height();
  const int share = h / 3;
  EXPECT_EQ(v->PaneSplitter(0).Top(), share);
  EXPECT_EQ(v->PaneSplitter(1).Top(), share * 2);
  EXPECT_EQ(v->Chart(1).Top(), share + 3);
  // The saved positions stay as they were (a later, taller area may take
  // them).
  EXPECT_EQ(v->SplitterPos(0), 40);

  // Pane counts outside 1..5 change nothing.
  const auto before = PaneBoxes(*v);
  for (int n : {0, 6}) {
    v->SetPaneCount(n);
    EXPECT_EQ(v->PaneCount(), 3);
    EXPECT_EQ(PaneBoxes(*v), before);
  }
  v->SetPaneCount(1);
  EXPECT_EQ(v->Chart(0).Top(), 0);
  EXPECT_EQ(v->Chart(0).Height(), h);
  EXPECT_FALSE(v->PaneSplitter(0).Visible());
}

TEST_F(ImageViewTest, DoubleClickZoomsAPaneAndBackWithTheLayoutsSaved) {
  auto stock_view = Make<TImageDisplayView>();
  auto index_view = Make<TImageDisplayZsView>();
  index_view->SetVisible(false);
  stock_view->SetOnPaneZoom([&](TBaseImageView& sender, int i) {
    TBaseImageView::ApplyPaneZoom(sender, i, index_view.get());
  });
  TIniFile& ini = GetSysConfig().IniFile();
  ASSERT_EQ(stock_view->Chart(2).PaneType(), 3);  // MACD

  // A real double-click on pane 2 (no cursor: no history window).
  const TPoint p = stock_view->Chart(2).ClientToScreen({300, 40});
  screen.DoubleClick(p.x, p.y);
  loop.PumpUntilIdle();
  ASSERT_EQ(stock_view->PaneCount(), 2);
  EXPECT_EQ(index_view->PaneCount(), 2);
  EXPECT_EQ(stock_view->Chart(0).PaneType(), 0);
  EXPECT_EQ(stock_view->Chart(1).PaneType(), 3);
  EXPECT_EQ(index_view->Chart(1).PaneType(), 3);
  EXPECT_EQ(ini.ReadInteger("StockImageView2", "ImageType0", -1), 0);
  EXPECT_EQ(ini.ReadInteger("StockImageView2", "ImageType1", -1), 3);
  EXPECT_EQ(stock_view->ActiveIndex(), 1);
  EXPECT_EQ(stock_view->ZoomIndex(), 2);
  EXPECT_EQ(stock_view->ZoomCount(), 3);

  // The indicator changes while zoomed, then pane 1 goes back to 3 panes.
  stock_view->Chart(1).SetPaneType(6);  // KDJ
  const TPoint q = stock_view->Chart(1).ClientToScreen({300, 40});
  screen.DoubleClick(q.x, q.y);
  loop.PumpUntilIdle();
  ASSERT_EQ(stock_view->PaneCount(), 3);
  EXPECT_EQ(index_view->PaneCount(), 3);
  EXPECT_EQ(stock_view->Chart(2).PaneType(), 6);
  EXPECT_EQ(ini.ReadInteger("StockImageView3", "ImageType2", -1), 6);
  EXPECT_EQ(ini.ReadInteger("StockImageView3", "ImageType1", -1), 2);
  EXPECT_EQ(stock_view->ActiveIndex(), 2);
  EXPECT_EQ(stock_view->ZoomIndex(), -1);

  // A single pane and pane 0 are never zoomed.
  stock_view->SetPaneCount(1);
  TBaseImageView::ApplyPaneZoom(*stock_view, 0, nullptr);
  EXPECT_EQ(stock_view->PaneCount(), 1);
}

TEST_F(ImageViewTest, SlashAndStarCycleTheLastPaneAndSave) {
  auto v = Make<TImageDisplayView>();
  EXPECT_TRUE(v->KeyPress(U'*'));
  EXPECT_EQ(v->Chart(2).PaneType(), 4);
  v->Chart(2).SetPaneType(0);
  EXPECT_TRUE(v->KeyPress(U'/'));
  EXPECT_EQ(v->Chart(2).PaneType(), 30);
  EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("StockImageView3", "ImageType2", -1), 30);
}

TEST_F(ImageViewTest, CursorKeysStepOverTheSharedLayout) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(200);
  TStockImage& lead = v->Chart(0);
  ASSERT_TRUE(lead.AtLastBar());
  ASSERT_EQ(lead.CursorStep(), 1);

  v->KeyDown(kVkEnd, 0);
  ASSERT_TRUE(lead.HasCursor());
  const int last = lead.LastColumn();
  EXPECT_EQ(lead.CursorColumn(), last);
  // Holding Right at the end stays on the last bar.
  for (int i = 0; i < 5; ++i) v->KeyDown(kVkRight, 0);
  EXPECT_EQ(lead.CursorColumn(), last);
  EXPECT_TRUE(lead.AtLastBar());

  v->KeyDown(kVkLeft, 0);
  EXPECT_EQ(lead.CursorColumn(), last - 1);
  v->KeyDown(kVkLeft, kSsCtrl);
  EXPECT_EQ(lead.CursorColumn(), last - 21);
  // Every shown chart draws the crosshair on the same column.
  EXPECT_TRUE(v->Chart(2).CrosshairShown());
  EXPECT_EQ(v->Chart(2).CrossX(), lead.CrossX());

  // Home, then Left at the first bar of the data stays there.
  v->KeyDown(kVkHome, kSsCtrl);
  EXPECT_TRUE(lead.AtFirstBar());
  EXPECT_EQ(lead.CursorColumn(), lead.FirstColumn());
  v->KeyDown(kVkLeft, 0);
  EXPECT_EQ(lead.CursorColumn(), lead.FirstColumn());

  // Escape hides the cursor and is handled once.
  EXPECT_TRUE(v->KeyPress(27));
  EXPECT_FALSE(lead.HasCursor());
  EXPECT_FALSE(v->KeyPress(27));
}

TEST_F(ImageViewTest, PlusAndMinusStepThePeriodAndReload) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(200);
  v->KeyPress(U'+');
  EXPECT_EQ(v->Period(), kPeriodCustom);
  EXPECT_EQ(v->CustomDays(), 2);
  EXPECT_EQ(v->Chart(2).Period(), kPeriodCustom);
  v->KeyPress(U'-');
  EXPECT_EQ(v->Period(), kPeriodDay);
  EXPECT_EQ(v->Chart(0).Period(), kPeriodDay);
  v->SetCustomPeriod(99);
  v->KeyPress(U'+');
  EXPECT_EQ(v->CustomDays(), 99);
}

TEST_F(ImageViewTest, RequestModesRunOnTheFakeClock) {
  auto v = Make<TImageDisplayView>();
  // A code change asks at once.
  v->SetStockCode("600000");
  EXPECT_EQ(v->ModesRun(), std::vector<int>{0});
  EXPECT_EQ(service.quotes, std::vector<std::string>{"600000"});
  EXPECT_FALSE(service.sink.day_kinds.empty());
  loop.AdvanceClock(500);
  v->ClearModesRun();

  // Paging every 10 ms for 300 ms: one older-history run at once, then at
  // most one per tick of the 100 ms timer.
  for (int i = 0; i < 30; ++i) {
    v->PageBack();
    v->PageForward();
    loop.AdvanceClock(10);
  }
  loop.AdvanceClock(200);
  for (int m : v->ModesRun()) EXPECT_EQ(m, 2);
  EXPECT_GE(v->ModesRun().size(), 3u);
  EXPECT_LE(v->ModesRun().size(), 4u);

  // Pending modes run as 0, 2, 1 (a short history: chart 0 wants more bars).
  v->SetStockCode("600001");
  loop.AdvanceClock(500);
  v->ClearModesRun();
  v->ScheduleRequest(2);  // at once: the last schedule is old
  v->ScheduleRequest(1);
  v->ScheduleRequest(2);
  v->ScheduleRequest(0);
  EXPECT_EQ(v->ModesRun(), (std::vector<int>{2, 0, 2, 1}));

  // A pane type change asks modes 0 and 2 for the active chart at once.
  v->ClearModesRun();
  v->SetActiveChart(1);
  v->SetImageType(6);
  EXPECT_EQ(v->ModesRun(), (std::vector<int>{0, 2}));
  EXPECT_EQ(v->Chart(1).PaneType(), 6);

  // Minute periods skip the older-history mode.
  v->SetPeriod(4);
  v->ClearModesRun();
  loop.AdvanceClock(500);
  v->ScheduleRequest(2);
  v->ScheduleRequest(0);
  EXPECT_EQ(v->ModesRun(), std::vector<int>{0});
  EXPECT_GT(service.sink.minute_requests, 0);

  // Nothing is asked while disconnected.
  service.connected = false;
  service.quotes.clear();
  loop.AdvanceClock(500);
  v->SetStockCode("399001");
  EXPECT_TRUE(service.quotes.empty());
}

TEST_F(ImageViewTest, StockAndIndexViewsSplitCodes) {
  auto stock_view = Make<TImageDisplayView>();
  stock_view->SetStockCode("399001");
  EXPECT_EQ(stock_view->Chart(0).StockCode(), "399001");
  ASSERT_NE(stock_view->Chart(0).Bars(), nullptr);
  // Hidden charts hold no bars; a chart shown later takes them.
  EXPECT_EQ(stock_view->Chart(3).Bars(), nullptr);
  stock_view->SetPaneCount(4);
  EXPECT_EQ(stock_view->Chart(3).Bars(), stock_view->Chart(0).Bars());
  EXPECT_EQ(stock_view->Chart(3).StockCode(), "399001");
  stock_view->SetPaneCount(2);
  EXPECT_EQ(stock_view->Chart(3).Bars(), nullptr);

  auto index_view = Make<TImageDisplayZsView>();
  std::vector<int> switched;
  // Unassigned: a stock code is shown.
  index_view->SetStockCode("600000");
  EXPECT_EQ(index_view->Chart(0).StockCode(), "600000");
  index_view->SetOnSwitchView([&](TBaseView&, int kind) { switched.push_back(kind); });
  loop.AdvanceClock(100);
  index_view->SetStockCode("600000");
  EXPECT_EQ(switched.size(), 1u);
  service.lists.clear();
  loop.AdvanceClock(100);
  index_view->SetStockCode("399001");
  EXPECT_EQ(switched.size(), 1u);
  EXPECT_EQ(index_view->Chart(0).StockCode(), "399001");
  // The code with the twelve program indexes, no repeats.
  ASSERT_EQ(service.lists.size(), 1u);
  const std::string& codes = service.lists[0];
  EXPECT_EQ(codes.rfind("399001", 0), 0u);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), '\n'), 11);
  EXPECT_GT(service.distributions, 0);
}

TEST_F(ImageViewTest, QuoteRefreshAndRereadReloadOnTheirTimers) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  EXPECT_TRUE(v->RereadTimer().Enabled());
  loop.AdvanceClock(100);
  EXPECT_FALSE(v->RereadTimer().Enabled());
  v->QuoteRefresh().Kick();
  loop.AdvanceClock(1999);
  EXPECT_TRUE(v->QuoteRefresh().Timer().Enabled());
  loop.AdvanceClock(1);
  EXPECT_FALSE(v->QuoteRefresh().Timer().Enabled());
}

// A new pane asks for its data; what the answers merge into the stock shows
// after the quote refresh delay without a quote notification (a closed
// market pushes none).
TEST_F(ImageViewTest, ANewPaneShowsItsAnsweredDataAfterTheRefreshDelay) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(kViewQuoteRefreshMs);
  TStock* stock = GetStockManager().FindStockByIntCode(600000);
  ASSERT_NE(stock, nullptr);
  auto shown_section = [&] {
    const TDayList* bars = v->Chart(0).Pane()->DisplayedBars();
    return bars == nullptr || bars->empty() ? -1 : bars->back()->zjlx[0];
  };
  ASSERT_EQ(shown_section(), 0);
  v->SetImageType(55);
  stock->DayList().back()->zjlx[0] = 77;  // the answer merged
  loop.AdvanceClock(kViewQuoteRefreshMs - 1);
  EXPECT_EQ(shown_section(), 0);
  loop.AdvanceClock(1);
  EXPECT_EQ(shown_section(), 77);
}

// A store that counts the stock files read and hands out `days` bars.
class CountingStore final : public IStockDataStore {
 public:
  bool LoadStoreBlocks(TStock&, int) override { return false; }
  bool LoadStkFile(TStock& stock, int kind) override {
    if (kind != 1) return false;
    ++reads;
    for (int i = 0; i < days; ++i) {
      RDataRecord_STK_DAY* d = stock.AppendDay(stock.Code(), 20020101 + i);
      d->base.open = d->base.close = d->base.high = d->base.low = 10000;
      d->base.volume = 1;
    }
    return true;
  }
  void DeleteStkFiles(const TStock&, int) override {}
  void ClearStoreBlocks(int32_t, int) override {}
  int reads = 0;
  int days = 30;
};

// A real-time store notification reloads the visible chart after the quote
// refresh delay; a stock that lost bars meanwhile is read again from its files.
TEST_F(ImageViewTest, ARealTimeNotificationReloadsTheChartAndRereadsAShrunkStock) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(100);  // the first re-read check: 400 bars, no re-read
  CountingStore store;
  IStockDataStore* before = GetStockDataStore();
  SetStockDataStore(&store);
  TStock* stock = GetStockManager().FindStockByIntCode(600000);
  ASSERT_NE(stock, nullptr);
  auto last_shown = [&] {
    const TDayList* bars = v->Chart(0).Pane()->DisplayedBars();
    return bars == nullptr || bars->empty() ? 0 : bars->back()->key_date;
  };
  auto notify = [] {
    RRealTimeRecord quote;
    quote.code = 600000;
    GetRealTimeData().Update(quote, true);
  };
  const int32_t shown = last_shown();
  ASSERT_EQ(shown, stock->DayList().back()->key_date);

  // A new bar in memory shows only after a notification and the delay.
  stock->AppendDay(600000, 20011231)->base.close = 10000;
  loop.AdvanceClock(kViewQuoteRefreshMs);
  EXPECT_EQ(last_shown(), shown);
  notify();
  loop.AdvanceClock(kViewQuoteRefreshMs - 1);
  EXPECT_EQ(last_shown(), shown);
  loop.AdvanceClock(1);
  EXPECT_EQ(last_shown(), 20011231);
  EXPECT_EQ(store.reads, 0);

  // Bars lost in memory: the next reload reads the files again.
  stock->DayList().resize(stock->DayList().size() - 10);
  notify();
  loop.AdvanceClock(kViewQuoteRefreshMs);
  EXPECT_EQ(store.reads, 1);
  EXPECT_EQ(last_shown(), 20020101 + store.days - 1);
  SetStockDataStore(before);
}

// The history replies post no message: a reply stored for the shown stock
// reloads the chart once, kRequestMergeMs after the first of a burst; replies
// for other stocks, and any reply while the view is hidden, do not.
TEST_F(ImageViewTest, AHistoryReplyForTheShownStockReloadsTheChart) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(kRequestMergeMs);  // the first re-read check
  TStock* stock = GetStockManager().FindStockByIntCode(600000);
  ASSERT_NE(stock, nullptr);
  auto last_shown = [&] {
    const TDayList* bars = v->Chart(0).Pane()->DisplayedBars();
    return bars == nullptr || bars->empty() ? 0 : bars->back()->key_date;
  };
  const int32_t shown = last_shown();
  stock->AppendDay(600000, 20011231)->base.close = 10000;

  GetHistoryArrivals().Arrived(600001, 2);
  loop.AdvanceClock(kRequestMergeMs);
  EXPECT_EQ(last_shown(), shown) << "another stock's reply";

  GetHistoryArrivals().Arrived(600000, 2);
  loop.AdvanceClock(kRequestMergeMs / 2);
  GetHistoryArrivals().Arrived(600000, 4);
  loop.AdvanceClock(kRequestMergeMs / 2 - 1);
  EXPECT_EQ(last_shown(), shown);
  loop.AdvanceClock(1);
  EXPECT_EQ(last_shown(), 20011231) << "one reload for the burst, timed from its first reply";
  EXPECT_FALSE(v->ArrivalRefresh().Timer().Enabled());

  stock->AppendDay(600000, 20011232)->base.close = 10000;
  v->SetVisible(false);
  GetHistoryArrivals().Arrived(600000, 1);
  EXPECT_FALSE(v->ArrivalRefresh().Timer().Enabled()) << "a hidden view reads its stock when shown";
}

TEST_F(ImageViewTest, RightReleaseEndsToolsAndCrosshairMode) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(200);
  TStockImage& c = v->Chart(1);
  const TPoint p = c.ClientToScreen({200, 30});
  // A left press activates the chart and switches crosshair mode on.
  screen.Click(p.x, p.y);
  EXPECT_EQ(v->ActiveIndex(), 1);
  EXPECT_TRUE(v->CrossMode());
  // Without "DrawCrossMode" the mode stays; with it a right release ends it.
  screen.Click(p.x, p.y, TMouseButton::kRight);
  EXPECT_TRUE(v->CrossMode());
  GetSysConfig().IniFile().WriteInteger("Setting", "DrawCrossMode", 1);
  screen.Click(p.x, p.y, TMouseButton::kRight);
  EXPECT_FALSE(v->CrossMode());
  EXPECT_FALSE(v->Chart(0).CrossMode());
  // A drawing tool ends on a right release.
  v->SetDrawTool(kToolLine);
  EXPECT_EQ(v->Chart(2).Tool(), kToolLine);
  screen.Click(p.x, p.y, TMouseButton::kRight);
  EXPECT_EQ(v->DrawTool(), 0);
  EXPECT_EQ(v->Chart(2).Tool(), 0);
}

TEST_F(ImageViewTest, RepairMarksAndSimulatedBars) {
  auto v = Make<TImageDisplayView>();
  v->SetStockCode("600000");
  loop.AdvanceClock(200);
  TStockImage& lead = v->Chart(0);
  const TPoint at = lead.ClientToScreen({lead.BarCenterX(10), 30});
  v->AddRepairMark(at, 1);
  v->AddRepairMark(at, 0);  // the same bar: one mark, the new direction
  ASSERT_EQ(v->RepairMarks().Count(), 1);
  EXPECT_EQ(v->RepairMarks()[0]->key, lead.FirstIndex() + 10);
  EXPECT_EQ(v->RepairMarks()[0]->value, 0);
  v->RemoveRepairMark(lead.ClientToScreen({lead.BarCenterX(11), 30}));
  EXPECT_EQ(v->RepairMarks().Count(), 1);
  v->RemoveRepairMark(at);
  EXPECT_EQ(v->RepairMarks().Count(), 0);
  v->AddRepairMark(at, 1);
  loop.AdvanceClock(100);
  v->SetStockCode("399001");
  EXPECT_EQ(v->RepairMarks().Count(), 0);

  const RDataRecords_MNSJ sim[] = {{5, 0, 3.0}, {3, 0, -1.0}};
  v->SetSimulation(sim);
  EXPECT_TRUE(v->HasSimulation());
  v->ClearSimulation();
  EXPECT_FALSE(v->HasSimulation());
}

TEST_F(ImageViewTest, RegionHintsGoToTheHintBox) {
  auto v = Make<TImageDisplayView>();
  v->Chart(1).ShowRegionHint(10, 10, 1, "区间提示", 5);
  EXPECT_TRUE(v->HintList().Shown());
  v->Chart(1).HideRegionHint();
  EXPECT_FALSE(v->HintList().Shown());
}

TEST_F(ImageViewTest, HighLowPanelFollowsTheActivatedPaneType) {
  auto v = Make<TImageDisplayView>();
  v->Chart(2).SetPaneType(kHighSignalPaneType);
  v->ImageActivated(v->Chart(2));
  EXPECT_TRUE(v->HighLowPanelShown());
  EXPECT_TRUE(v->Chart(2).HLSignalMode());
  EXPECT_FALSE(v->SideContent()->GetVisible());
  // The statistics graph sits in the panel and follows the chart's signal.
  ASSERT_NE(v->HighLowGraph(), nullptr);
  EXPECT_TRUE(v->HighLowPanel()->GetVisible());
  v->Chart(2).RaiseHLSignal(-1, 1);
  EXPECT_EQ(v->HighLowGraph()->SignalKind(), 1);
  v->ImageActivated(v->Chart(0));
  EXPECT_FALSE(v->HighLowPanelShown());
  EXPECT_FALSE(v->Chart(2).HLSignalMode());
  EXPECT_TRUE(v->SideContent()->GetVisible());
}

}  // namespace
}  // namespace qa
