// The items drawn over the intraday chart: the benchmark index line.
#include "views/MinuteOverlays.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/ChartServices.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Canvas.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/TempDir.h"
#include "quote/HqData.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/RealTimeData.h"

namespace qa {

// MinuteOverlaysSupport.cpp (the cache's header cannot meet the chart's).
void MarkSuspendedForTest(int32_t date, int32_t code);

namespace minute_overlays_test {
namespace {

constexpr int32_t kDay = 20240105;

// Ticks once a minute from 09:30 to 10:15 at base + i * step.
void AddTicks(THqData& hq, int32_t code, int32_t prev_close, int32_t base, int32_t step) {
  const TTradeTime& clock = TradeTimeShSz();
  int t = 93000;
  int64_t volume = 0;
  for (int i = 0; t <= 101500; ++i) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = kDay;
    tick.time = t;
    // Record i is base + i * step, which lets tests compute expected prices directly. The last of
    // the 46 ticks, i = 45, puts the stock at 10090 and its index at 2045.
    tick.price = base + i * step;
    volume += 1000;
    tick.volume = volume;
    tick.amount = volume * 10;
    tick.bid = tick.price - 10;
    tick.ask = tick.price;
    (void)hq.Update(tick, prev_close, false, false);
    clock.NextMinute(t);
  }
}

// Without a trade the quote gets a previous close and nothing more: no last price, bid, ask or
// volume. The suspended case pairs such a quote with the suspension mark.
void AddQuote(int32_t code, bool traded) {
  RRealTimeRecord q;
  q.code = code;
  q.prev_close = 10000;
  if (traded) {
    q.last = 10000;
    q.bids[0].price = 9990;
    q.asks[0].price = 10000;
    q.volume = 1000;
    q.amount = 10000;
  }
  GetRealTimeData().Update(q, false);
}

class IndexOverlayTest : public ::testing::Test {
 protected:
  IndexOverlayTest() {
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(101500);
    style_.ReadTimePriceColor = 0xFFFFFF;
    style_.MinGridLineColor = 0x0000A0;
    // The stock moves under 1 %; its benchmark climbs 2 % (2000 → 2040).
    AddTicks(hq_, 1, 10000, 10000, 2);
    AddTicks(hq_, 399001, 2000, 2000, 1);
    AddQuote(1, true);
  }
  ~IndexOverlayTest() override {
    FreeDataManager();
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(0);
    GetRealTimeData().SetTime(0);
  }
  std::unique_ptr<TMinuteLineStockGraph> Chart(const std::string& code, bool enabled = true) {
    auto g = std::make_unique<TMinuteLineStockGraph>(&hq_);
    Overlay(*g).SetEnabled(enabled);
    g->SetStyle(style_);
    g->SetWidth(600);
    g->SetHeight(400);
    g->SetCode(code);
    return g;
  }
  static TMinuteIndexOverlay& Overlay(TMinuteLineStockGraph& g) {
    // A cast to a reference throws std::bad_cast if the chart carries another overlay, so a wrong
    // type fails the test at once instead of giving a null pointer.
    return dynamic_cast<TMinuteIndexOverlay&>(g.IndexOverlay());
  }
  // Pixels of the benchmark colour in the column of x.
  static int LinePixels(TMinuteLineStockGraph& g, int x) {
    int n = 0;
    for (int y = g.PriceRect.top; y < g.PriceRect.bottom; ++y) n += g.ImageCanvas().GetPixel(x, y) == kIndexOverlayColor;
    return n;
  }

  THqData hq_;
  RDataRecord_ZBCS style_{};
};

TEST(MinuteBenchmarkTest, MarketsPickTheirBenchmark) {
  struct Row { int32_t code, want; };
  // Shanghai stocks go with 490001 and Shenzhen stocks, 300750 included, with 399001. The two
  // indexes have no benchmark of their own, nor has code 0; for them the answer is 0.
  const Row rows[] = {{600000, 490001}, {1, 399001}, {300750, 399001}, {399001, 0}, {490001, 0}, {0, 0}};
  for (const Row& r : rows) EXPECT_EQ(MinuteBenchmarkOf(r.code), r.want) << r.code;
}

TEST_F(IndexOverlayTest, BenchmarkScalesToThePrevCloseWidensAndDraws) {
  auto g = Chart("000001");
  TMinuteIndexOverlay& o = Overlay(*g);
  EXPECT_EQ(o.BenchmarkCode(), 399001);
  g->SetHqData(hq_.FindByCode(1));
  ASSERT_TRUE(o.Active());
  // Index values are brought to the stock's scale by the ratio of the previous closes: 2040 *
  // 10000 / 2000 = 10200. The index peak of 2045 becomes 10225, past the 10100 that the stock's
  // own 1% margin would give.
  EXPECT_DOUBLE_EQ(o.ValueOf(2040), 10200);
  // The stock alone would stay within 1 %; the benchmark's 2 % widens it.
  EXPECT_GE(g->PriceHigh, 10200);
  // A line leaves out its end pixel: probe the start of the last segment.
  const int i = g->Minutes().Count() - 2;
  const int x = g->IndexToX(i);
  EXPECT_GT(LinePixels(*g, x), 0);
  // With 46 records i is 44. The index rises by 1 a minute and stands at 2044 there, which scales
  // to 10220.
  EXPECT_EQ(g->ImageCanvas().GetPixel(x, g->PriceToY(o.ValueOf(2000 + i))), kIndexOverlayColor);
}

TEST(BenchmarkSettingTest, DjdpZeroTurnsTheLineOff) {
  struct Row { const char* ini; bool on; };
  const Row rows[] = {{"", true}, {"[Setting]\nDJDP=0\n", false}, {"[Setting]\nDJDP=1\n", true}};
  for (const Row& r : rows) {
    test::TempDir home(true);
    if (*r.ini != '\0') (void)home.Write("QaStock.ini", r.ini);
    EXPECT_EQ(BenchmarkLineSetting(), r.on) << r.ini;
    // The settings are kept in a global object; dropping it makes the next row read its own file,
    // or the default when the row writes none.
    FreeGlobalConfigs();
  }
}

TEST_F(IndexOverlayTest, NoLineWhenDisabledForTheIndexItselfOrASuspendedStock) {
  struct Case { const char* what; std::string code; bool enabled, suspended; };
  const Case cases[] = {
      {"setting off", "000001", false, false},
      {"the benchmark itself", "399001", true, false},
      {"suspended stock", "000001", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t listed[] = {1};
    if (c.suspended) {
      AddQuote(1, false);
      MarkSuspendedForTest(kDay, listed[0]);
    }
    auto g = Chart(c.code, c.enabled);
    g->SetHqData(hq_.FindByCodeText(c.code));
    EXPECT_LT(g->PriceHigh, 10200) << "no widening";
    // This is the column where the drawing test finds benchmark pixels, so 0 means that the line
    // was not painted.
    EXPECT_EQ(LinePixels(*g, g->IndexToX(g->Minutes().Count() - 2)), 0);
    // Both halves of the suspension are undone before the next case: the mark in the data manager
    // and the empty quote in the global store.
    FreeDataManager();
    AddQuote(1, true);
  }
}

// The data check, driven by the fake clock.
class DataCheckTest : public IndexOverlayTest {
 protected:
  DataCheckTest() {
    clock_.SetMarketNow(*conv::YmdToDate(kDay) + *conv::TryEncodeTime(10, 15, 30, 0));
    TChartServices s;
    s.QuoteConnected = [this] { return connected_; };
    SetChartServices(s);
    // Times are counted in days, hence the division by 86400. Now() reads the fake clock, which
    // scoped_ has installed before this body runs.
    hq_.SetMinuteStamp(1, Now() - 30.0 / 86400);  // 30 s old
  }
  ~DataCheckTest() override { SetChartServices({}); }
  // The price line's last point is drawn.
  bool LineShown(TMinuteLineStockGraph& g) {
    const int i = g.Minutes().Count() - 2;
    return g.ImageCanvas().GetPixel(g.IndexToX(i), g.PriceToY(g.Minutes()[i].price)) == style_.ReadTimePriceColor;
  }
  std::unique_ptr<TMinuteLineStockGraph> Armed() {
    auto g = Chart("000001");
    g->SetHqData(hq_.FindByCode(1));
    return g;
  }
  static TMinuteDataCheck& Check(TMinuteLineStockGraph& g) { return dynamic_cast<TMinuteDataCheck&>(g.DataCheck()); }

  FakeClock clock_;
  // Declared after clock_, which it refers to, so that it is taken down first. The base fixture is
  // built before both.
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  bool connected_ = true;
};

TEST_F(DataCheckTest, StaleTicksHoldTheLinesBackUntilFreshTicksOrThreeSeconds) {
  {
    auto g = Armed();
    EXPECT_TRUE(Check(*g).Waiting());
    EXPECT_FALSE(LineShown(*g));
    // The lines stay hidden until the last millisecond of the wait is over. The timer then
    // repaints by itself; nothing here calls Redraw.
    loop_.AdvanceClock(TMinuteDataCheck::kWaitMs - 1);
    EXPECT_FALSE(LineShown(*g));
    loop_.AdvanceClock(1);
    EXPECT_FALSE(Check(*g).Waiting());
    EXPECT_TRUE(LineShown(*g)) << "the timer redraws";
  }
  {
    auto g = Armed();
    ASSERT_FALSE(LineShown(*g));
    hq_.SetMinuteStamp(1, Now());  // fresh ticks
    // Fresh ticks end the wait at the next redraw, without the loop's clock moving.
    g->Redraw();
    EXPECT_TRUE(LineShown(*g));
    EXPECT_FALSE(Check(*g).Waiting());
  }
  {
    connected_ = false;
    auto g = Armed();
    EXPECT_TRUE(LineShown(*g)) << "offline: nothing to wait for";
    connected_ = true;
  }
  {
    // Five seconds pass as recent and thirty do not, so the limit lies between them.
    hq_.SetMinuteStamp(1, Now() - 5.0 / 86400);
    auto g = Armed();
    EXPECT_TRUE(LineShown(*g)) << "recent ticks";
  }
}

TEST_F(IndexOverlayTest, MessageMarkersSitAtTheirMinuteAndListEachMessageOnce) {
  struct Msg { int32_t id, ymd, h, n, s; };
  // Two messages share 09:35, the third comes 20 seconds into 10:00 and belongs to that minute,
  // and the fourth is a day early. Messages 1 and 2 have a marker each at the same x, and a hit
  // there still lists each of them once.
  const Msg msgs[] = {{1, kDay, 9, 35, 0}, {2, kDay, 9, 35, 0}, {3, kDay, 10, 0, 20}, {4, kDay - 1, 9, 35, 0}};
  for (const Msg& m : msgs) {
    auto r = std::make_unique<RDataRecord_STK_XX>();
    r->Id = m.id;
    r->StockCode = 1;
    r->DateTime = *conv::YmdToDate(m.ymd) + *conv::TryEncodeTime(m.h, m.n, m.s, 0);
    ASSERT_EQ(GetStockMessages(kMessageChannelInfo).AddMessage(std::move(r)).result, 1);
  }
  auto g = Chart("000001");
  g->SetHqData(hq_.FindByCode(1));
  auto& marks = dynamic_cast<TMinuteSignalMarks&>(g->SignalMarks());
  const auto markers = marks.Markers();
  ASSERT_EQ(markers.size(), 3u) << "the other day's message has no marker";
  const int x935 = g->IndexToX(g->TimeToIndex(kDay, 93500, true));
  EXPECT_EQ(markers[0].x, x935);
  EXPECT_EQ(markers[2].x, g->IndexToX(g->TimeToIndex(kDay, 100000, true)));
  const int y = marks.MarkerHeight();
  // Markers answer to a hit only once OnMessagesClick is set; until then the list is empty even
  // right on a marker.
  EXPECT_TRUE(marks.MessagesAt(x935, y).empty()) << "no click handler";

  g->OnMessagesClick = [](TMinuteLineStockGraph&, const TDrawItem_FST_TXXH::MessageList&) {};
  std::vector<int32_t> ids;
  for (const RDataRecord_STK_XX* r : marks.MessagesAt(x935, y)) ids.push_back(r->Id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(marks.MessagesAt(x935, y + 2 * marks.MarkerHeight()).empty()) << "below the marker";
  EXPECT_FALSE(marks.MessagesAt(x935 + marks.MarkerWidth() / 2, y).empty());
  ClearMessageStores();
}

TEST_F(IndexOverlayTest, MinuteSignsDrawACircleUnderTheirMinuteInThePriceLinesPen) {
  auto g = Chart("000001");
  g->SetHqData(hq_.FindByCode(1));
  const int k = g->TimeToIndex(kDay, 100000, true);
  const int x = g->IndexToX(k), y = g->PriceToY(g->Minutes()[k].price);
  auto ring = [&] {
    // Searches a square of 13 by 13 pixels that starts 4 below the point, to keep clear of the
    // price line, which has the same colour. The count of 0 before a sign is added confirms that.
    int n = 0;
    for (int yy = y + 4; yy <= y + 16; ++yy)
      for (int xx = x - 6; xx <= x + 6; ++xx) n += g->ImageCanvas().GetPixel(xx, yy) == style_.ReadTimePriceColor;
    return n;
  };
  EXPECT_EQ(ring(), 0);
  GetMinSign().Add(kDay, 100000, 0b10110, 1);
  GetMinSign().Add(kDay - 1, 100000, 0b10110, 1);  // another day: not drawn
  g->Redraw();
  EXPECT_GT(ring(), 8);
  FreeQuoteStores();
}

}  // namespace
}  // namespace minute_overlays_test
}  // namespace qa
