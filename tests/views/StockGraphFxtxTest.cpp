// The multi-pane K-line panel: pane counts and layout, the saved layout,
// the stock it shows, requests, timers, mouse and keys; and the panel list.
#include "views/StockGraphFxtx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "chart/StockImageProperty.h"
#include "core/Observer.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "quote/ChartRequests.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class FxtxRecordingSink : public IChartRequestSink {
 public:
  bool IsConnected() override { return true; }
  HWND MainWindow() override { return 7; }
  void RequestDayData(HWND, std::string_view code, int32_t kind, int32_t, int32_t, int32_t) override {
    calls.push_back("day " + std::string(code) + " " + std::to_string(kind));
  }
  void RequestMinuteBarsSince(HWND, std::string_view code, bool more, uint8_t period) override {
    calls.push_back("minute " + std::string(code) + " " + std::to_string(period) + (more ? " more" : ""));
  }
  void RequestRealTime(HWND, std::string_view) override {}
  void RequestMinuteTrendIfStale(HWND, std::string_view) override {}
  void RequestMinuteTrend(HWND, std::string_view) override {}
  void RequestPastTicks(TPastTickTarget*, int32_t, int16_t, int32_t) override {}
  void RequestStrategyList(HWND, uint16_t, int32_t, int32_t, int32_t) override {}
  std::vector<std::string> calls;
};

void FillFxtxBars(TStock& stock, int count) {
  int32_t close = 10000;
  for (int i = 0; i < count; ++i) {
    RDataRecord_STK_DAY* day = stock.AppendDay(stock.Code(), 20230101 + i);
    close += (i % 5) * 20 - 40;
    day->base.prev_close = close;
    day->base.open = close;
    day->base.close = close + 10;
    day->base.high = close + 60;
    day->base.low = close - 50;
    day->base.volume = 100000 + i;
    day->base.amount = day->base.volume * close / 1000;
  }
}

class StockGraphFxtxTest : public test::GuiTest {
 protected:
  StockGraphFxtxTest() {
    form_.SetBounds(0, 0, 400, 600);
    form_.Show();
    stock_ = GetStockManager().AddStockByCode(600000, "浦发银行", 0);
    FillFxtxBars(*stock_, 150);
    services_.Requests = &sink_;
    services_.MakeMinuteStock = [this](uint8_t, std::string_view code) {
      ++minute_builds_;
      auto stock = std::make_unique<TStock>(code, 0);
      FillFxtxBars(*stock, 40);
      return stock;
    };
  }
  ~StockGraphFxtxTest() override {
    ClearForm();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }

  void ClearForm() {
    while (form_.ControlCount() > 0) std::unique_ptr<TControl> gone = form_.RemoveControl(form_.Controls(0));
  }
  TStockGraph_FXTX& MakePanel(int panes) {
    TStockGraph_FXTX& panel = form_.Add<TStockGraph_FXTX>(services_);
    panel.SetBounds(0, 0, 400, 600);
    panel.Setup(panes);
    return panel;
  }
  static std::vector<TRect> ChartBounds(const TStockGraph_FXTX& panel) {
    std::vector<TRect> out;
    for (TStockImage* chart : panel.Charts().All()) {
      if (chart->Visible()) out.push_back(chart->BoundsRect());
    }
    return out;
  }
  static std::vector<TRect> SplitterBounds(const TStockGraph_FXTX& panel) {
    std::vector<TRect> out;
    for (int i = 0; i < panel.Splitters().Count(); ++i) {
      if (panel.Splitters().Get(i)->Visible()) out.push_back(panel.Splitters().Get(i)->BoundsRect());
    }
    return out;
  }

  test::TempDir dir_{true};
  TForm form_;
  FxtxRecordingSink sink_;
  TFxtxServices services_;
  TStock* stock_ = nullptr;
  int minute_builds_ = 0;
};

TEST_F(StockGraphFxtxTest, PanesStackWithSplittersAndTheDefaultLayout) {
  struct Case {
    int panes;
    std::vector<TRect> charts, splitters;
    std::vector<uint8_t> types;
  };
  const Case cases[] = {
      {1, {Bounds(0, 0, 400, 600)}, {}, {0}},
      {2, {Bounds(0, 0, 400, 150), Bounds(0, 153, 400, 447)}, {Bounds(0, 150, 400, 3)}, {0, 2}},
      {3,
       {Bounds(0, 0, 400, 150), Bounds(0, 153, 400, 147), Bounds(0, 303, 400, 297)},
       {Bounds(0, 150, 400, 3), Bounds(0, 300, 400, 3)},
       {0, 2, 3}},
      // The default positions 150, 300 and 450 leave every pane half its share.
      {4,
       {Bounds(0, 0, 400, 150), Bounds(0, 153, 400, 147), Bounds(0, 303, 400, 147), Bounds(0, 453, 400, 147)},
       {Bounds(0, 150, 400, 3), Bounds(0, 300, 400, 3), Bounds(0, 450, 400, 3)},
       {0, 2, 3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panes);
    TStockGraph_FXTX& panel = MakePanel(c.panes);
    EXPECT_EQ(panel.PaneCount(), c.panes);
    EXPECT_EQ(panel.ItemCount(), 15);
    EXPECT_EQ(ChartBounds(panel), c.charts);
    EXPECT_EQ(SplitterBounds(panel), c.splitters);
    for (int i = 0; i < c.panes; ++i) {
      TStockImage* chart = panel.Charts().Get(i);
      EXPECT_EQ(chart->PaneType(), c.types[static_cast<size_t>(i)]);
      EXPECT_EQ(chart->ShowLineTitles(), i == 0);
      EXPECT_EQ(chart->TitleArea().TopBand, i == 0 ? 20 : 0);
      EXPECT_EQ(chart->ShowDateAxis(), i == c.panes - 1);
      // All charts page together on chart 0's layout object.
      EXPECT_EQ(&chart->LayoutObject(), &panel.Charts().Get(0)->LayoutObject());
    }
    ClearForm();
  }
}

// A short panel (a cell of the nine-chart view) gives both plots equal
// room: chart 0's title bands and the last chart's date axis come on top of
// their shares, so the candles are not squeezed out by the titles.
TEST_F(StockGraphFxtxTest, AShortPanelSharesItsPlotsEvenly) {
  for (const int height : {95, 140}) {
    SCOPED_TRACE(height);
    TStockGraph_FXTX& panel = MakePanel(2);
    panel.SetBounds(0, 0, 300, height);
    panel.StockItem().BindCode("600000");
    int plots[2] = {};
    for (int i = 0; i < 2; ++i) {
      TStockCalculate* pane = panel.Charts().Get(i)->Pane();
      ASSERT_NE(pane, nullptr);
      pane->EnsureLayout();
      plots[i] = pane->PlotHeight();
    }
    EXPECT_GE(plots[0], 10);
    EXPECT_LE(std::abs(plots[0] - plots[1]), kFxtxSplitterHeight + 1) << plots[0] << " " << plots[1];
    ClearForm();
  }
}

TEST_F(StockGraphFxtxTest, PaneCountOutOfRangeOrRepeatedChangesNothing) {
  TStockGraph_FXTX& panel = MakePanel(3);
  panel.SetPaneCount(2);
  EXPECT_EQ(ChartBounds(panel).size(), 2u);
  // A layout written behind the panel's back is not read for the same count.
  TConfigItem_DGTL& dgtl = GetSysConfig().GetDGTL();
  dgtl.SavePaneLayout(2, {{30, "", 200}, {31, "", 400}});
  for (const int n : {0, 4, -1, 2}) panel.SetPaneCount(n);
  EXPECT_EQ(panel.PaneCount(), 2);
  EXPECT_EQ(panel.Charts().Get(0)->PaneType(), 0);
  EXPECT_EQ(SplitterBounds(panel), std::vector<TRect>{Bounds(0, 150, 400, 3)});
  // Another count reads it again.
  panel.SetPaneCount(1);
  panel.SetPaneCount(2);
  EXPECT_EQ(panel.Charts().Get(0)->PaneType(), 30);
  EXPECT_EQ(panel.Charts().Get(1)->PaneType(), 31);
  EXPECT_EQ(SplitterBounds(panel), std::vector<TRect>{Bounds(0, 200, 400, 3)});
}

TEST_F(StockGraphFxtxTest, SplitterMoveSavesTheLayoutAndCallsTheOwner) {
  TStockGraph_FXTX& neighbour = MakePanel(3);
  neighbour.SetVisible(false);  // another panel of the view, under this one
  TStockGraph_FXTX& panel = MakePanel(3);
  std::vector<TStockGraph_FXTX*> saved;
  // The owner re-lays out its other panels of the same pane count.
  panel.SettingsItem().SetOnAfterSave([&](TStockGraph_FXTX& p) {
    saved.push_back(&p);
    if (neighbour.PaneCount() == p.PaneCount()) neighbour.ReloadLayout();
  });
  panel.SetActiveChart(panel.Charts().Get(1));
  // The chart above grows; the one below keeps its height and pushes the
  // next splitter down.
  screen_.Drag({200, 151}, {200, 211});
  ASSERT_EQ(saved, std::vector<TStockGraph_FXTX*>{&panel});
  EXPECT_EQ(SplitterBounds(panel), (std::vector<TRect>{Bounds(0, 210, 400, 3), Bounds(0, 360, 400, 3)}));
  const RDataRecords_FXTX layout = GetSysConfig().GetDGTL().LoadPaneLayout(3);
  ASSERT_EQ(layout.size(), 3u);
  EXPECT_EQ(layout[0], (RDataRecord_FXTX{0, "", 210}));
  EXPECT_EQ(layout[1], (RDataRecord_FXTX{2, "", 360}));
  EXPECT_EQ(layout[2], (RDataRecord_FXTX{3, "", 450}));
  EXPECT_EQ(SplitterBounds(neighbour), SplitterBounds(panel));

  // Another panel of three panes takes the saved layout; the active chart's
  // type change is saved too.
  TStockGraph_FXTX& other = MakePanel(3);
  EXPECT_EQ(SplitterBounds(other)[0], Bounds(0, 210, 400, 3));
  other.SetActiveChart(other.Charts().Get(2));
  other.SettingsItem().SetImageType(0x80 | 30);
  EXPECT_EQ(GetSysConfig().GetDGTL().LoadPaneLayout(3)[2].ImageType, 30);

  // Disabled settings neither load nor save.
  panel.SettingsItem().SetEnabled(false);
  saved.clear();
  panel.SettingsItem().SaveLayout();
  EXPECT_TRUE(saved.empty());
}

TEST_F(StockGraphFxtxTest, BindingACodeShowsItsBarsAndAsksOnlyWhenEnabled) {
  TStockGraph_FXTX& panel = MakePanel(2);
  panel.StockItem().BindCode("600000");
  for (TStockImage* chart : panel.Charts().All()) {
    EXPECT_EQ(chart->StockCode(), "600000");
    EXPECT_EQ(chart->Bars(), &stock_->DayList());
    EXPECT_EQ(chart->Decimals(), 2);
  }
  EXPECT_EQ(panel.StockItem().StockName(), "浦发银行");
  EXPECT_TRUE(sink_.calls.empty());  // the owner has not enabled requests

  panel.RequestItem().SetEnabled(true);
  panel.StockItem().BindCode("600000");
  ASSERT_FALSE(sink_.calls.empty());
  EXPECT_EQ(sink_.calls.front().rfind("day 600000", 0), 0u) << sink_.calls.front();

  // An unknown code leaves the charts as they were; an empty one clears them.
  panel.StockItem().BindCode("600001");
  EXPECT_EQ(panel.StockItem().GetStockCode(), "600000");
  sink_.calls.clear();
  panel.StockItem().SetCode("");
  EXPECT_EQ(panel.Charts().Get(1)->StockCode(), "");
  EXPECT_EQ(panel.Charts().Get(1)->Bars(), nullptr);

  // Codes that are no positive number never ask.
  for (const char* code : {"", "0", "hk0700", "60a000"}) {
    GetStockManager().AddOrUpdate(code, "x", 0);
    panel.StockItem().SetCode(code);
    loop_.AdvanceClock(200);
    panel.RequestItem().Schedule(0);
    panel.RequestItem().Schedule(2);
    loop_.AdvanceClock(200);
  }
  EXPECT_TRUE(sink_.calls.empty());
  EXPECT_FALSE(IsRequestableCode("1234567890"));
  EXPECT_EQ(PriceDecimalsOfCode("900901"), 3);
  EXPECT_EQ(PriceDecimalsOfCode("510050"), 3);
}

TEST_F(StockGraphFxtxTest, MinutePeriodsBuildTheirStockAndSkipModeTwo) {
  TStockGraph_FXTX& panel = MakePanel(2);
  panel.RequestItem().SetEnabled(true);
  panel.StockItem().SetPeriod(4);
  panel.StockItem().BindCode("600000");
  EXPECT_EQ(minute_builds_, 1);
  ASSERT_NE(panel.StockItem().MinuteStock(), nullptr);
  EXPECT_EQ(panel.Charts().Get(0)->Bars(), &panel.StockItem().MinuteStock()->DayList());
  EXPECT_EQ(sink_.calls, std::vector<std::string>{"minute 600000 4"});

  sink_.calls.clear();
  loop_.AdvanceClock(500);
  panel.RequestItem().Schedule(2);
  loop_.AdvanceClock(500);
  EXPECT_TRUE(sink_.calls.empty());

  // A quote update reloads 3 seconds later, once per burst.
  const int before = minute_builds_;
  GetRealTimeData().Notify();
  loop_.AdvanceClock(1000);
  GetRealTimeData().Notify();
  loop_.AdvanceClock(2000);
  EXPECT_EQ(minute_builds_, before + 1);
  loop_.AdvanceClock(5000);
  EXPECT_EQ(minute_builds_, before + 1);
  // A hidden panel does not reload, nor keep a timer that would wake the
  // program for nothing; shown again, it reloads 3 seconds later.
  panel.SetVisible(false);
  GetRealTimeData().Notify();
  EXPECT_FALSE(panel.QuoteRefreshItem().Timer().Enabled());
  loop_.AdvanceClock(3000);
  EXPECT_EQ(minute_builds_, before + 1);
  panel.SetVisible(true);
  EXPECT_TRUE(panel.QuoteRefreshItem().Timer().Enabled());
  loop_.AdvanceClock(3000);
  EXPECT_EQ(minute_builds_, before + 2);
  // Hidden and shown again without quotes meanwhile: nothing to reload.
  panel.SetVisible(false);
  panel.SetVisible(true);
  EXPECT_FALSE(panel.QuoteRefreshItem().Timer().Enabled());
}

TEST_F(StockGraphFxtxTest, FewDayBarsAreReadAgainShortlyAfterBinding) {
  TStockGraph_FXTX& panel = MakePanel(1);
  panel.StockItem().BindCode("600000");
  EXPECT_TRUE(panel.FileReadItem().Timer().Enabled());
  loop_.AdvanceClock(100);
  EXPECT_FALSE(panel.FileReadItem().Timer().Enabled());
  // The stock still shows its bars (no local files here).
  EXPECT_EQ(panel.Charts().Get(0)->Bars(), &stock_->DayList());
}

// History replies post no message: a panel whose stock had only today's
// bar when it was bound (a fresh program folder) shows the bars a reply
// stored once kRequestMergeMs passed after the first reply of a burst;
// replies for other stocks, and replies while the panel hides, do not reload.
TEST_F(StockGraphFxtxTest, AHistoryReplyForTheShownStockReloadsThePanel) {
  TStock* fresh = GetStockManager().AddStockByCode(600001, "新股", 0);
  FillFxtxBars(*fresh, 1);
  TStockGraph_FXTX& panel = MakePanel(2);
  panel.StockItem().BindCode("600001");
  loop_.AdvanceClock(kRequestMergeMs);  // the file re-read check
  auto shown_count = [&] {
    const TDayList* bars = panel.Charts().Get(0)->Pane()->DisplayedBars();
    return bars == nullptr ? 0 : static_cast<int>(bars->size());
  };
  ASSERT_EQ(shown_count(), 1);
  auto grow = [&](int n) {
    for (int i = 0; i < n; ++i) {
      RDataRecord_STK_DAY* day = fresh->AppendDay(fresh->Code(), fresh->DayList().back()->key_date + 1);
      day->base = fresh->DayList()[fresh->DayList().size() - 2]->base;
    }
  };
  grow(60);

  struct Step {
    int32_t code;
    bool reloads;
    const char* what;
  } steps[] = {{600000, false, "another stock's reply"}, {600001, true, "the shown stock's reply"},
               {0, true, "a market-wide table"}};
  for (const Step& step : steps) {
    const int before = shown_count();
    GetHistoryArrivals().Arrived(step.code, 2);
    loop_.AdvanceClock(kRequestMergeMs / 2);
    GetHistoryArrivals().Arrived(step.code, 4);
    loop_.AdvanceClock(kRequestMergeMs / 2 - 1);
    EXPECT_EQ(shown_count(), before) << step.what;
    loop_.AdvanceClock(1);
    EXPECT_EQ(shown_count(), step.reloads ? fresh->DayCount() : before) << step.what;
    // The newest bars show, as for a new code.
    if (step.reloads) {
      EXPECT_EQ(panel.Charts().Get(0)->Pane()->EndIndex(), fresh->DayCount()) << step.what;
    }
    EXPECT_FALSE(panel.QuoteRefreshItem().ArrivalRefresh().Timer().Enabled()) << step.what;
    grow(1);
  }

  panel.SetVisible(false);
  GetHistoryArrivals().Arrived(600001, 2);
  EXPECT_FALSE(panel.QuoteRefreshItem().ArrivalRefresh().Timer().Enabled()) << "a hidden panel reads when shown";
}

TEST_F(StockGraphFxtxTest, MouseKeysAndCallbacks) {
  TStockGraph_FXTX& panel = MakePanel(2);
  panel.StockItem().BindCode("600000");
  std::vector<std::string> events;
  panel.PanelChosenItem().SetOnChosen([&](TStockGraph_FXTX&, TMouseButton b) {
    events.push_back(b == TMouseButton::kRight ? "panel right" : "panel left");
  });
  panel.StockChosenItem().SetOnChosen([&](TStockGraph_FXTX&, const std::string& code) {
    events.push_back("stock " + code);
  });
  TPopupMenu menu;
  menu.Items().Add("item");
  menu.SetOnPopup([&](TPopupMenu&) { events.push_back("popup"); });
  panel.PopupItem().SetMenu(&menu);

  screen_.Click(200, 400);  // chart 1
  EXPECT_EQ(panel.ActiveChart(), panel.Charts().Get(1));
  screen_.DoubleClick(200, 50);  // chart 0
  EXPECT_EQ(panel.ActiveChart(), panel.Charts().Get(0));

  // A right release during a drawing tool ends the tool on every chart and
  // still opens the popup.
  panel.LineToolItem().SetDrawTool(kToolLine);
  EXPECT_EQ(screen_.Cursor(), kCrCross);
  screen_.MouseDown(200, 400, TMouseButton::kRight);
  screen_.MouseUp(200, 400, TMouseButton::kRight);
  EXPECT_EQ(panel.Charts().Get(0)->Tool(), kToolNone);
  EXPECT_EQ(panel.Charts().Get(1)->Tool(), kToolNone);
  EXPECT_EQ(screen_.Cursor(), kCrDefault);
  EXPECT_EQ(events, (std::vector<std::string>{"panel left", "panel left", "stock 600000", "panel left",
                                              "panel right", "popup"}));

  // Up zooms in, Down out; other keys are left alone.
  const int32_t shown = panel.Charts().Get(0)->VisibleCount();
  EXPECT_TRUE(panel.ZoomItem().KeyDown(kVkUp));
  EXPECT_LT(panel.Charts().Get(0)->VisibleCount(), shown);
  EXPECT_TRUE(panel.ZoomItem().KeyDown(kVkDown));
  EXPECT_FALSE(panel.ZoomItem().KeyDown(kVkLeft));
}

TEST_F(StockGraphFxtxTest, PanelListFindsPanelsAndCodes) {
  TStockGraphList_FXTX list;
  list.Make(form_, 4, 2, services_);
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.Get(i)->Tag(), i);
    EXPECT_FALSE(list.Get(i)->Visible());
    EXPECT_EQ(list.Get(i)->PaneCount(), 2);
  }
  GetStockManager().AddStockByCode(1, "平安银行", 0);
  list.Get(1)->StockItem().SetCode("600000");
  list.Get(3)->StockItem().SetCode("000001");
  EXPECT_EQ(list.IndexOfCode("000001"), 3);
  EXPECT_EQ(list.IndexOfCode("600036"), -1);
  EXPECT_EQ(list.IndexOf(list.Get(2)), 2);
  EXPECT_EQ(list.IndexOf(nullptr), -1);
  EXPECT_EQ(list.Get(4), nullptr);
  struct Case {
    int n;
    std::vector<std::string> codes;
  };
  const Case cases[] = {{0, {"600000", "000001"}}, {2, {"600000"}}, {9, {"600000", "000001"}}};
  for (const Case& c : cases) {
    std::vector<std::string> codes{"stale"};
    list.CodeList(codes, c.n);
    EXPECT_EQ(codes, c.codes) << c.n;
  }
  // The panel's day-based check tells minute stocks apart from day stocks.
  EXPECT_EQ(list.Get(1)->StockItem().MinuteStock(), nullptr);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
}  // namespace qa
