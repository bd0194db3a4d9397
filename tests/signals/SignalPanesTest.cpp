#include "signals/SignalPanes.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "core/SignalHooks.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace signal_panes_test {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

constexpr TColor kBuy = 0x0000FA;   // easy to tell from every other colour drawn
constexpr TColor kSell = 0xFA0002;
constexpr TColor kWhiteColor = 0xFFFFFF;

class ScopedServices {
 public:
  explicit ScopedServices(TChartServices s) { SetChartServices(std::move(s)); }
  ~ScopedServices() { SetChartServices({}); }
};

class ScopedCalculator {
 public:
  explicit ScopedCalculator(TCalculateStockSectionsFn fn) { SetCalculateStockSectionsHook(std::move(fn)); }
  ~ScopedCalculator() { SetCalculateStockSectionsHook({}); }
};

// A zig-zag of 60 bars between 10.000 and 12.000.
TDayList ZigZag(int n = 60) {
  std::vector<int32_t> closes;
  for (int i = 0; i < n; ++i) closes.push_back(10000 + (i % 10 < 5 ? i % 10 : 10 - i % 10) * 400);
  return BarsFromCloses(closes);
}

struct Chart {
  Chart(const TDayList* bars, int id, int width = 600, int height = 300, uint8_t period = kPeriodDay)
      : host(width, height) {
    InstallSignalPanes();
    SetStableFontMetrics(true);
    host.params_.BuyColor = kBuy;
    host.params_.SaleColor = kSell;
    host.params_.FlashSignals = false;
    for (int32_t& d : host.params_.MALines.Days) d = 0;  // no average lines over the marks
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = period;
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  TStockSignal& Signal() { return dynamic_cast<TStockSignal&>(*pane); }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  TColor At(int x, int y) { return host.Bitmap().Pixel(x, y); }
  const RDataRecord_STK_DAY& Bar(int i) { return *(*pane->DisplayedBars())[static_cast<size_t>(i)]; }
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(SignalPanesTest, TheFourIdsMakeTheirClassesWithTitlesAndMargins) {
  const TDayList bars = ZigZag(20);
  struct Row {
    int id;
    const char* ending;
  };
  for (const Row& r : {Row{4, " 澜岳中线信号"}, Row{1, " 澜岳中线趋势"}, Row{11, " 澜岳短线信号"},
                       Row{12, " 澜岳短线趋势"}}) {
    Chart c(&bars, r.id);
    EXPECT_TRUE(IsPaneTypeInstalled(r.id)) << r.id;
    ASSERT_NE(dynamic_cast<TStockSignal*>(c.pane.get()), nullptr) << r.id;
    const std::string title = c.pane->GetTitle();
    EXPECT_EQ(title, c.pane->FullTitle(r.ending)) << r.id;
    EXPECT_TRUE(title.ends_with(r.ending)) << title;
    c.Paint();
    EXPECT_EQ(c.pane->TopMarginField(), kSignalPaneMargin) << r.id;
    EXPECT_EQ(c.pane->BottomMargin(), kSignalPaneMargin) << r.id;
  }
}

// Arrows sit under the low of every buy bar and over the high of every sell
// bar, in their colours, and nowhere else.
TEST(SignalPanesTest, ArrowsAtTheBuyAndSellBarsAndNowhereElse) {
  TDayList bars = ZigZag();
  const std::vector<int> buys = {5, 25, 45}, sells = {10, 30, 50};
  for (int b : buys) bars[static_cast<size_t>(b)]->zx[signal_field::kState] = kSignalStateBuy;
  for (int b : sells) bars[static_cast<size_t>(b)]->zx[signal_field::kState] = kSignalStateSell;
  for (int i = 0; i < 60; ++i) {
    if (bars[static_cast<size_t>(i)]->zx[signal_field::kState] == 0) bars[static_cast<size_t>(i)]->zx[4] = 1020103;
  }
  for (int id : {4, 1}) {
    Chart c(&bars, id);
    c.Paint();
    TStockCalculate& p = *c.pane;
    ASSERT_GT(p.EndIndex() - p.FirstIndex(), 50);
    auto x_of = [&](int bar) { return p.BarCenterX(bar - p.FirstIndex()); };
    for (int b : buys) {
      const int y = p.ValueToY(c.Bar(b).base.low);
      EXPECT_EQ(c.At(x_of(b), y + 8), kBuy) << "buy bar " << b << " pane " << id;
    }
    for (int b : sells) {
      const int y = p.ValueToY(c.Bar(b).base.high);
      EXPECT_EQ(c.At(x_of(b), y - 8), kSell) << "sell bar " << b << " pane " << id;
    }
    // Every pixel of either colour lies in the box of one of those arrows,
    // and inside the plot or its margins.
    const int reach = p.PaneRect().Width();
    int found = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < reach; ++x) {
        const TColor px = c.At(x, y);
        if (px != kBuy && px != kSell) continue;
        ++found;
        EXPECT_GE(y, p.PlotTop() - p.TopMarginField());
        EXPECT_LT(y, p.PaneRect().bottom);
        EXPECT_LE(x, p.PlotRight());
        bool owned = false;
        for (int b : px == kBuy ? buys : sells) {
          const int dx = x - x_of(b);
          if (dx >= -12 && dx <= 12) owned = true;
        }
        EXPECT_TRUE(owned) << "stray mark pixel at " << x << "," << y;
        if (!owned) return;
      }
    }
    EXPECT_GT(found, 6 * 5);
  }
}

// The margins keep the room for the marks of the extreme bars: the arrow of a
// buy bar at the lowest low shows in the bottom margin, that of a sell bar
// at the highest high in the top margin; nothing reaches the title strips
// above or the pane's edge below.
TEST(SignalPanesTest, ExtremeBarsDrawTheirArrowsInTheMargins) {
  TDayList bars = ZigZag(30);
  bars[20]->zx[signal_field::kState] = kSignalStateBuy;  // a trough: its low is the lowest
  bars[25]->zx[signal_field::kState] = kSignalStateSell;  // a peak: its high is the highest
  Chart c(&bars, 4);
  c.Paint();
  TStockCalculate& p = *c.pane;
  ASSERT_EQ(p.ValueToY(bars[20]->base.low), p.PlotBottom());
  ASSERT_EQ(p.TopMarginField(), kSignalPaneMargin);
  const int x_buy = p.BarCenterX(20 - p.FirstIndex()), x_sell = p.BarCenterX(25 - p.FirstIndex());
  EXPECT_EQ(c.At(x_buy, p.PlotBottom() + 8), kBuy);
  EXPECT_EQ(c.At(x_sell, p.ValueToY(bars[25]->base.high) - 8), kSell);
  const TRect room = MarkClip(p);
  EXPECT_EQ(room.top, p.PlotTop() - kSignalPaneMargin);
  EXPECT_EQ(room.bottom, p.PaneRect().bottom);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 600; ++x) {
      const TColor px = c.At(x, y);
      if (px != kBuy && px != kSell) continue;
      ASSERT_TRUE(y >= room.top && y < room.bottom && x < room.right) << x << "," << y;
    }
  }
}

// The flash tick draws the marks onto the parent's surface, at the chart's
// place there, white in phase 1 and in colour in phase 0.
TEST(SignalPanesTest, FlashPhasesDrawOnTheParentWhiteThenInColour) {
  TDayList bars = ZigZag(30);
  bars[5]->zx[signal_field::kState] = kSignalStateBuy;
  bars[12]->zx[signal_field::kState] = kSignalStateSell;
  Chart c(&bars, 4);
  c.host.params_.FlashSignals = true;
  c.pane->SetIndicatorParams(c.host.params_);
  c.Paint();
  RecordingCanvas& parent = c.host.Parent();
  for (bool phase : {true, false}) {
    parent.Clear();
    c.pane->DrawFlash(phase);
    std::vector<TColor> colours;
    for (const DrawCall& call : parent.Calls()) {
      if (call.op != DrawCall::Op::kLine) continue;
      colours.push_back(call.pen.color);
      EXPECT_EQ(call.origin, c.host.origin_) << call.ToString();
      EXPECT_EQ(call.clip, MarkClip(*c.pane)) << call.ToString();
    }
    ASSERT_FALSE(colours.empty());
    for (TColor col : colours) {
      if (phase) {
        EXPECT_EQ(col, kWhiteColor);
      } else {
        EXPECT_TRUE(col == kBuy || col == kSell) << col;
      }
    }
  }
  // Without a parent nothing is drawn and nothing fails.
  c.host.has_parent_ = false;
  parent.Clear();
  c.pane->DrawFlash(true);
  EXPECT_TRUE(parent.Calls().empty());
}

// The mid-line pane shows signals on day charts only: a week chart draws no
// marks and every bar's sections are cleared; the short-line pane keeps its
// week sections, computed from the week bars.
TEST(SignalPanesTest, PeriodRulesClearOrComputeTheSections) {
  TDayList days;
  {
    std::vector<int32_t> closes;
    for (int i = 0; i < 400; ++i) closes.push_back(10000 + (i * 37 % 23) * 100 + (i / 40 % 2) * 2000);
    days = BarsFromCloses(closes);
  }
  for (auto& d : days) {
    d->zx[signal_field::kState] = kSignalStateBuy;
    d->zx[signal_field::kUpper] = 12000;
    std::memset(d->fy_status, 100, sizeof d->fy_status);
  }
  {
    Chart c(&days, 4, 600, 300, kPeriodWeek);
    ASSERT_GT(c.pane->DisplayedCount(), 20);
    for (int i = 0; i < c.pane->DisplayedCount(); ++i) {
      const RDataRecord_STK_DAY& b = c.Bar(i);
      EXPECT_EQ(b.zx[signal_field::kState], 0) << i;
      EXPECT_EQ(b.zx[signal_field::kUpper], 0) << i;
      EXPECT_EQ(UpShareBytes(b)[0], 0) << i;
      EXPECT_NE(b.base.close, 0) << i;
    }
    c.Paint();
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 600; ++x) ASSERT_NE(c.At(x, y), kBuy) << x << "," << y;
    EXPECT_TRUE(c.Signal().PictureMarks().Marks().empty());
  }
  {
    Chart c(&days, 12, 600, 300, kPeriodWeek);
    const int n = c.pane->DisplayedCount();
    int decided = 0;
    for (int i = 1; i < n; ++i) {
      const RDataRecord_STK_DAY& b = c.Bar(i);
      const int32_t s = b.dx[signal_field::kState];
      EXPECT_NE(s, 0) << i;
      if (s / 1000000 != 5) ++decided;
      for (int k = 0; k < 5; ++k) EXPECT_LE(UpShareBytes(b)[static_cast<size_t>(k)], 100) << i;
    }
    EXPECT_GT(decided, 0);
  }
}

// Minute bars: the short-line pane shows the sections the bars carry, the
// mid-line pane none.
TEST(SignalPanesTest, MinuteChartsShowShortLineArrowsOnly) {
  TDayList bars = ZigZag(30);
  for (size_t i = 0; i < bars.size(); ++i) bars[i]->time = 93500 + static_cast<int32_t>(i % 20) * 500;
  bars[5]->dx[signal_field::kState] = bars[5]->zx[signal_field::kState] = kSignalStateBuy;
  bars[10]->dx[signal_field::kState] = bars[10]->zx[signal_field::kState] = kSignalStateSell;
  for (int id : {11, 4}) {
    Chart c(&bars, id, 600, 300, kPeriodMin5);
    ASSERT_EQ(c.pane->DisplayedCount(), 30) << id;
    c.Paint();
    TStockCalculate& p = *c.pane;
    const bool shows = id == 11;
    EXPECT_EQ(c.Signal().ShowsSignals(), shows);
    const int xb = p.BarCenterX(5 - p.FirstIndex()), xs = p.BarCenterX(10 - p.FirstIndex());
    EXPECT_EQ(c.At(xb, p.ValueToY(c.Bar(5).base.low) + 8) == kBuy, shows) << id;
    EXPECT_EQ(c.At(xs, p.ValueToY(c.Bar(10).base.high) - 8) == kSell, shows) << id;
    if (!shows) {
      EXPECT_EQ(c.Bar(5).zx[signal_field::kState], 0);
    }
  }
}

// Today's bar is recomputed on a copy only while it is today's and not yet
// final; the caption follows.
TEST(SignalPanesTest, UpdateTodayRecomputesOnlyAnOpenToday) {
  struct Row {
    const char* name;
    int32_t last_date;      // of the source's last bar
    int32_t state_code;     // its mid-line state code
    uint8_t server_state;   // the server's calculation state for today
    bool displayed_same;    // the displayed list ends on the same date
    bool want;
  };
  const Row rows[] = {
      {"last bar not today", 20240104, 0, 0, true, false},
      {"today, no code yet", 20240105, 0, 5, true, true},
      {"today, code, real-time state", 20240105, 1020103, 2, true, true},
      {"today, code, noon state", 20240105, 1020103, 3, true, false},
      {"today, code, close state", 20240105, 1020103, 5, true, false},
      {"today, no matching displayed bar", 20240105, 0, 2, false, false},
  };
  TChartServices s;
  s.RealtimeDate = [] { return 20240105; };
  s.QuoteConnected = [] { return true; };
  ScopedServices services(s);
  int runs = 0;
  ScopedCalculator calc([&](int32_t code, TDayList& days, uint8_t flags, int32_t) {
    ++runs;
    EXPECT_EQ(code, 600000);
    EXPECT_EQ(flags, calc_flag::kZx | calc_flag::kFy);
    for (auto& d : days) d->zx[signal_field::kState] = 7777777;
  });
  for (const Row& r : rows) {
    TDayList source = BarsFromCloses({100, 110, 120});
    source.back()->key_date = source.back()->date = r.last_date;
    source.back()->zx[signal_field::kState] = r.state_code;
    TDayList shown = BarsFromCloses({100, 110, 120});
    shown.back()->key_date = shown.back()->date = r.displayed_same ? r.last_date : 20240101;
    runs = 0;
    const bool got = UpdateTodayZx("600000", TCalcStateRecord{20240105, r.server_state}, &source, &shown);
    EXPECT_EQ(got, r.want) << r.name;
    EXPECT_EQ(shown.back()->zx[signal_field::kState], r.want ? 7777777 : 0) << r.name;
    EXPECT_EQ(source.back()->zx[signal_field::kState], r.state_code) << r.name << ": the source stays";
    EXPECT_EQ(shown[1]->zx[signal_field::kState], 0) << r.name << ": only the last bar";
  }
  EXPECT_FALSE(UpdateTodayZx("600000", {}, nullptr, nullptr));

  // Through the pane: the caption is the real-time one after a recompute,
  // else the server's.
  TDayList bars = BarsFromCloses({100, 110, 120, 130});
  bars.back()->key_date = bars.back()->date = 20240105;
  for (uint8_t state : {uint8_t{2}, uint8_t{5}}) {
    bars.back()->zx[signal_field::kState] = 1020103;
    TChartServices with_state = s;
    with_state.CalcState = [state](int kind, int32_t, TCalcStateRecord& out) {
      EXPECT_EQ(kind, kCalcKindZx);
      out = {20240105, state};
      return true;
    };
    SetChartServices(with_state);
    Chart c(&bars, 4);
    EXPECT_EQ(c.pane->CalcStateText().Text, state == 2 ? "实时数据" : "收盘数据");
    EXPECT_EQ(c.pane->CalcStateText().Date, 20240105);
    TDataTitles titles;
    c.pane->GetDataTitles(3, titles);
    ASSERT_FALSE(titles.empty());
    EXPECT_TRUE(titles[0].Text.ends_with(state == 2 ? "实时数据" : "收盘数据")) << titles[0].Text;
  }
}

// The picture-mark rule on a crafted sequence of states and up-shares.
TEST(SignalPanesTest, PictureMarksFollowTheWalkBack) {
  using S = std::array<uint8_t, 7>;
  const S plain{50, 50, 50, 50, 50, 0, 0};
  const S low{0, 50, 50, 50, 50, 0, 0};      // L = -1 (with an up state)
  const S high{50, 50, 100, 50, 50, 0, 0};   // L = 3
  const S high_all{50, 50, 100, 100, 50, 0, 0};  // 7-bar window at 100: L = 4
  struct Step {
    int32_t state;
    S share;
    uint8_t want;
  };
  const std::vector<Step> steps = {
      {1020101, low, 0},           // no buy bar before it
      {kSignalStateBuy, plain, 0},  // the buy bar
      {1010102, low, 1},           // buy met first
      {1010103, low, 0},           // another L = -1 bar comes first
      {kSignalStateSell, plain, 0},
      {1010101, low, 1},           // the bar itself is a buy bar
      {9010902, high, 0},          // walking back the buy bar at 5 comes first
      {kSignalStateSell, plain, 0},
      {9010904, high, 2},          // the sell bar comes first
      {9010905, high, 0},          // another L = 3 bar comes first
      {9010906, high_all, 0},      // 7-bar window at 100 too: L = 4, no picture
      {kSignalStateBuy, plain, 0},
      {9020101, high, 0},          // the buy bar comes before any sell bar
  };
  std::vector<int32_t> states;
  std::vector<S> shares;
  for (const Step& s : steps) {
    states.push_back(s.state);
    shares.push_back(s.share);
  }
  const std::vector<uint8_t> marks = TDrawItem_TSMG::MarksOf(states, shares);
  ASSERT_EQ(marks.size(), steps.size());
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(marks[i], steps[i].want) << "bar " << i;
}

// A chart too short to leave 30 px for the plot loses its margins and its
// picture marks; a taller one keeps both.
TEST(SignalPanesTest, ThirtyPixelRule) {
  const TDayList bars = ZigZag(20);
  struct Row {
    int height;
    bool room;
  };
  for (const Row& r : {Row{300, true}, Row{40, false}}) {
    Chart c(&bars, 11, 600, r.height);
    c.Paint();
    const int want = r.room ? kSignalPaneMargin : 0;
    EXPECT_EQ(c.pane->TopMarginField(), want) << r.height;
    EXPECT_EQ(c.pane->BottomMargin(), want) << r.height;
    EXPECT_EQ(c.Signal().PictureMarks().Drawing, r.room) << r.height;
    EXPECT_EQ(c.pane->PaneRect().Height() > kSignalPaneMinPlot, r.room) << c.pane->PaneRect().Height();
  }
}

// Squares under the low for a window at 0, circles over the high for a
// window at 100; window 1 (3 bars) only against the trend.
TEST(SignalPanesTest, SquaresAndCirclesByWindowAndTrend) {
  struct Row {
    int32_t state;
    uint8_t byte1;
    uint8_t byte2;
    size_t ellipses;    // two per circle
    size_t rectangles;  // two per square
  };
  const Row rows[] = {
      {1020101, 100, 50, 0, 0},   // window 1 at 100 in an up trend: nothing
      {9020101, 100, 50, 2, 0},   // in a down trend: a circle
      {9020101, 0, 50, 0, 0},     // window 1 at 0 in a down trend: nothing
      {1020101, 0, 50, 0, 2},     // in an up trend: a square
      {1020101, 50, 100, 2, 0},   // window 2 whatever the trend
      {9020101, 50, 0, 0, 2},
      {5000003, 100, 0, 2, 2},    // undecided counts above 5000000: a circle
  };
  for (const Row& r : rows) {
    TDayList bars = ZigZag(20);
    for (auto& d : bars) std::memset(d->fy_status, 50, 5);
    bars[10]->zx[signal_field::kState] = r.state;
    bars[10]->fy_status[0] = static_cast<char>(r.byte1);
    bars[10]->fy_status[1] = static_cast<char>(r.byte2);
    Chart c(&bars, 4);
    c.host.params_.FlashSignals = true;
    c.pane->SetIndicatorParams(c.host.params_);
    c.Paint();
    c.host.Parent().Clear();
    c.pane->DrawFlash(false);
    EXPECT_EQ(c.host.Parent().Count(DrawCall::Op::kEllipse), r.ellipses) << r.state << " " << int(r.byte1);
    EXPECT_EQ(c.host.Parent().Count(DrawCall::Op::kRectangle), r.rectangles) << r.state << " " << int(r.byte1);
    for (const DrawCall& call : c.host.Parent().Calls()) {
      const TColor window1 = c.pane->SignalParams().QaRsiColor[0], window2 = c.pane->SignalParams().QaRsiColor[1];
      const TColor want = call.op == DrawCall::Op::kEllipse ? (r.byte1 == 100 ? window1 : window2)
                                                             : (r.byte1 == 0 ? window1 : window2);
      EXPECT_EQ(call.pen.color, want) << call.ToString();
    }
  }
}

// Level lines of the trend panes run through the upper and lower levels.
TEST(SignalPanesTest, TrendPaneLevelLinesAndTitles) {
  TDayList bars = ZigZag(40);
  for (size_t i = 0; i < bars.size(); ++i) {
    bars[i]->zx[signal_field::kState] = 1020100 + static_cast<int32_t>(i % 9) + 1;
    bars[i]->zx[signal_field::kUpper] = 13000;
    bars[i]->zx[signal_field::kLower] = 9000;
    bars[i]->zx[signal_field::kStartDate] = 20240101;
    bars[i]->zx[signal_field::kStartClose] = 10000;
    bars[i]->zx[signal_field::kDays] = static_cast<int32_t>(i) + 1;
  }
  Chart c(&bars, 1);
  c.host.params_.UpTrendLine = 0x00FFFE;
  c.host.params_.DownTrendLine = 0xFE0000;
  c.pane->SetIndicatorParams(c.host.params_);
  c.Paint();
  TStockCalculate& p = *c.pane;
  EXPECT_GE(p.MaxValue(), 13000);
  EXPECT_LE(p.MinValue(), 9000);
  for (int b : {3, 17, 30}) {
    const int x = p.BarCenterX(b - p.FirstIndex());
    EXPECT_EQ(c.At(x, p.ValueToY(13000)), 0x00FFFEu) << b;
    EXPECT_EQ(c.At(x, p.ValueToY(9000)), 0xFE0000u) << b;
  }
  TDataTitles titles;
  p.GetDataTitles(4, titles);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].Text,
            PadRight("20240105", 10) + PadRight("状态:1020105", 14) + PadRight("收:11.60", 13) +
                PadRight("上升:13.00", 14) + PadRight("下降:9.00", 14) + PadRight("起:20240101 10.00", 22) +
                PadRight("持续:5", 10));
  EXPECT_EQ(titles[0].Color, c.host.params_.DataColor);
}

// The week and month short-line sections: RSI values held to a byte.
TEST(SignalPanesTest, LocalSectionsHoldRsiBytesInRange) {
  TDayList bars = ZigZag(80);
  RDataRecord_XHCS params = DefaultSignalParams();
  TOutputList out;
  ComputeLocalDxSections(bars, params, out);
  ASSERT_EQ(out.size(), bars.size());
  EXPECT_EQ(bars[0]->dx[signal_field::kState], 0);  // the first bar is left alone
  for (size_t i = 1; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i]->dx[signal_field::kState], out[i].DxState) << i;
    EXPECT_EQ(bars[i]->dx[signal_field::kUpper], out[i].DxUpperPrice) << i;
    for (int k = 0; k < 5; ++k) {
      const double v = out[i].Rsi[k];
      const int want = v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
      EXPECT_EQ(UpShareBytes(*bars[i])[static_cast<size_t>(k)], want) << i << " line " << k;
    }
  }
}

}  // namespace
}  // namespace signal_panes_test
}  // namespace qa
