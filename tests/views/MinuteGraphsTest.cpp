// The intraday minute chart: the minute list of one or more days, the index
// series, the geometry and ranges, the painted picture, the cursor and keys.
#include "views/MinuteGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/TradeTime.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"

namespace qa {
namespace {

constexpr int32_t kDay = 20240105;  // a Friday
// Prices are whole numbers in thousandths: 10000 is 10.00, and 10 is one cent.
constexpr int32_t kPrevClose = 10000;

// Ticks once a minute from 09:30 up to `last` (hhnnss), a price that moves.
void AddTicks(THqData& hq, int32_t code, int32_t date, int32_t last, int32_t prev_close = kPrevClose,
              int32_t base = 10000, int32_t step = 10) {
  const TTradeTime& clock = TradeTimeShSz();
  int t = 93000;
  int64_t volume = 0;
  int64_t amount = 0;
  // A full day has 242 minutes, 121 from 09:30 to 11:30 and 121 from 13:00 to 15:00, and the bound
  // on i ends the loop there even if `last` lies after the close. Stopping at 10:15 gives 46
  // ticks, numbers 0 to 45.
  for (int i = 0; t <= last && i < 242; ++i) {
    THqDataRecord tick;
    tick.code = code;
    tick.date = date;
    tick.time = t;
    // The price runs from three steps below base to three above and starts over after seven
    // minutes: with the defaults, minute 0 is 9970, minute 3 is 10000, minute 6 is 10030 and
    // minute 7 is 9970 again. Expected values further down are worked out from this cycle.
    tick.price = base + (i % 7 - 3) * step;
    // Volume and amount are running totals for the day: the first minute adds 1000 and the second
    // 1010, so the second tick says 2010.
    volume += 1000 + i * 10;
    amount += static_cast<int64_t>(1000 + i * 10) * tick.price / 1000;
    tick.volume = volume;
    tick.amount = amount;
    tick.bid = tick.price - 10;
    tick.ask = tick.price;
    (void)hq.Update(tick, prev_close, false, false);
    // Steps t in hhnnss form and jumps over the lunch break; adding 100 to 95900 would give 96000,
    // which is no time of day.
    clock.NextMinute(t);
  }
}

class MinuteChartTest : public ::testing::Test {
 protected:
  MinuteChartTest() {
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(101500);
    style_.ImageBackColor = 0x000000;
    style_.MinGridLineColor = 0x0000A0;
    style_.LastCloseFontColor = 0xC0C0C0;
    style_.UpFontColor = 0x0000FF;
    style_.DownFontColor = 0x00FF00;
    style_.ReadTimePriceColor = 0xFFFFFF;
    style_.AveragePriceColor = 0x00C0C0;
    style_.CurrentLineColor = 0xFF8000;
  }
  ~MinuteChartTest() override {
    // The callbacks of a history source can capture a test's locals by reference, and the source
    // is global, so it has to be replaced before the next test runs.
    SetTickHistorySource({});
    GetRealTimeData().Clear();
    GetRealTimeData().SetDate(0);
    GetRealTimeData().SetTime(0);
  }

  // The chart points to the fixture's tick store and must not outlive it. No load or redraw
  // follows SetCode: callers read the minute list straight away and rely on the setters to fill
  // it. Ticks, quote time and history source therefore have to be in place before this call.
  std::unique_ptr<TMinuteLineStockGraph> Chart(const std::string& code, int days = 1, int w = 600, int h = 400) {
    auto g = std::make_unique<TMinuteLineStockGraph>(&hq_);
    g->SetStyle(style_);
    g->SetWidth(w);
    g->SetHeight(h);
    g->SetDays(days);
    g->SetCode(code);
    return g;
  }

  THqData hq_;
  RDataRecord_ZBCS style_{};
};

// The ticks end at 10:15 and are the same for the three rows; the quote clock alone decides how
// far the list goes. At 10:15 of that day it holds the 46 traded minutes. After the close, or once
// the quotes belong to 8 January, it is filled up to the 242 minutes of a finished day.
TEST_F(MinuteChartTest, TodayStopsAtTheLastTradeUntilTheCloseOrForAnOldDay) {
  struct Row {
    const char* what;
    int32_t quote_date, quote_time;
    int expected;
  };
  const Row rows[] = {
      {"during the session", kDay, 101500, 46},
      {"after the close", kDay, 150100, 242},
      {"an old day", 20240108, 101500, 242},
  };
  AddTicks(hq_, 600000, kDay, 101500);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    GetRealTimeData().SetDate(r.quote_date);
    GetRealTimeData().SetTime(r.quote_time);
    auto g = Chart("600000");
    const TMinuteList_HQ_FST& m = g->Minutes();
    ASSERT_EQ(m.Count(), r.expected);
    EXPECT_EQ(m[0].time, 93000);
    EXPECT_EQ(m.PrevClose, kPrevClose);
    EXPECT_TRUE(m.HasAverage);
    EXPECT_GT(m[0].average, 0);
    // Filled minutes carry the last traded price.
    EXPECT_EQ(m[r.expected - 1].price, m[45].price);
    EXPECT_EQ(g->HqData().DisplayDate(), kDay);
  }
}

// Five weekdays counted back from Friday 5 January begin on Monday the 1st. A day takes its full
// block of 242 records whether it has trades or not, so day d starts at d * 242 and the total is
// 1210.
TEST_F(MinuteChartTest, FiveDaysComeOldestFirstWithBlankMissingDays) {
  AddTicks(hq_, 600000, kDay, 150000);
  GetRealTimeData().SetTime(150500);
  std::vector<int32_t> loaded;
  SetTickHistorySource({[](int32_t, int32_t) { return true; },
                        [&](int32_t code, int32_t date, TStockHqData& into) {
                          loaded.push_back(date);
                          if (date == 20240103) return false;  // not in the cache
                          // AddTicks writes to a multi-stock store, while the loader is handed a
                          // single-stock one, so the ticks are built in a scratch store and copied
                          // over. The previous close is set separately because this Update does
                          // not take it.
                          THqData day;
                          AddTicks(day, code, date, 140000, kPrevClose, 10100);  // ends early
                          THqDataRecordArray ticks;
                          (void)day.CopyTicks(code, ticks);
                          into.SetPrevClose(kPrevClose);
                          for (const THqDataRecord& t : ticks) (void)into.Update(t, false);
                          return true;
                        }});
  auto g = Chart("600000", 5);
  EXPECT_EQ(g->EffectiveDays(), 5);
  const TMinuteList_HQ_FST& m = g->Minutes();
  ASSERT_EQ(m.Count(), 1210);
  const int32_t dates[] = {20240101, 20240102, 20240103, 20240104, kDay};
  for (int d = 0; d < 5; ++d) {
    SCOPED_TRACE(dates[d]);
    EXPECT_EQ(m[d * 242].date, dates[d]);
    EXPECT_EQ(m[d * 242].time, 93000);
    EXPECT_EQ(m[d * 242 + 241].time, 150000);
  }
  // The missing day: stamped, empty.
  EXPECT_EQ(m[2 * 242 + 121].time, 130000);
  EXPECT_EQ(m[2 * 242 + 121].price, 0);
  EXPECT_EQ(m[2 * 242 + 121].volume, 0);
  EXPECT_GT(m[242].price, 0);

  g->SetDays(0);
  EXPECT_EQ(g->Days(), 1);
  g->SetDays(-3);
  EXPECT_EQ(g->Days(), 1);
}

// For index 490001 the average column holds the price of a second series, stored under the code
// plus 91000000, in place of an average. A series dated on another day is ignored, and HasAverage
// stays false.
TEST_F(MinuteChartTest, CompositeIndexDrawsItsUnweightedSeriesOfTheSameDay) {
  AddTicks(hq_, 490001, kDay, 101500, 3000000, 3000000);
  {
    auto g = Chart("490001");
    EXPECT_FALSE(g->Minutes().HasAverage);  // no series yet
  }
  AddTicks(hq_, 91490001, 20240104, 101500, 3000000, 2900000);
  {
    auto g = Chart("490001");
    EXPECT_FALSE(g->Minutes().HasAverage) << "series of another day";
  }
  THqData fresh;
  AddTicks(fresh, 490001, kDay, 101500, 3000000, 3000000);
  AddTicks(fresh, 91490001, kDay, 100000, 3000000, 2900000);
  auto g = std::make_unique<TMinuteLineStockGraph>(&fresh);
  g->SetWidth(600);
  g->SetHeight(400);
  g->SetCode("490001");
  const TMinuteList_HQ_FST& m = g->Minutes();
  ASSERT_TRUE(m.HasAverage);
  ASSERT_EQ(m.Count(), 46);
  // Tick 0 of the series lies three steps of 10 below its base; tick 30 lies one step below, since
  // 30 % 7 - 3 is -1.
  EXPECT_EQ(m[0].average, 2900000 - 30);
  EXPECT_EQ(m[30].average, 2900000 - 10);  // the series' 10:00 tick
  // After the series ends each record keeps the value before it.
  EXPECT_EQ(m[45].average, m[30].average);
  EXPECT_NE(m[45].average, m[45].price);
}

TEST_F(MinuteChartTest, TimeToIndexClampsIntoTheSessions) {
  AddTicks(hq_, 600000, kDay, 150000);
  GetRealTimeData().SetTime(150500);
  auto g = Chart("600000");
  struct Row {
    int32_t date, time;
    bool by_minute;
    int expected;
  };
  // A time between or after the sessions falls back to the last minute before it: 12:15 gives 120,
  // the 11:30 record, and 17:00 gives 241. A time before the opening gives 0, and 09:31:59 drops
  // its seconds and gives 1. A date that is not in the list, or a zero time, gives -1 and is not
  // clamped.
  const Row rows[] = {
      {kDay, 93000, true, 0},     {kDay, 80000, true, 0},      {kDay, 93159, true, 1},
      {kDay, 121500, true, 120},  {kDay, 130000, false, 121},  {kDay, 170000, true, 241},
      {20240104, 93000, true, -1}, {0, 93000, true, -1},       {kDay, 0, false, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(g->TimeToIndex(r.date, r.time, r.by_minute), r.expected) << r.date << " " << r.time;
  }
}

TEST_F(MinuteChartTest, SectionsPointsAndCoordinates) {
  struct Row {
    const char* code;
    int days;
    int sections, points;
  };
  // Points are days times minutes per day: 242 for 600000, 30 more for 688001 and 300750, and 332
  // for the Hong Kong code. A single day is cut into half hours, hence 8, 9 and 11 sections. With
  // several days each gets fewer: 4 apiece for two days, 2 for five, 1 for eight.
  const Row rows[] = {
      {"600000", 1, 8, 242}, {"688001", 1, 9, 272}, {"300750", 1, 9, 272}, {"77000700", 1, 11, 332},
      {"600000", 2, 8, 484}, {"600000", 5, 10, 1210}, {"600000", 8, 8, 1936},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.code) + " days " + std::to_string(r.days));
    auto g = Chart(r.code, r.days, 800, 400);
    g->Layout();
    g->ComputeRanges();
    EXPECT_EQ(g->SectionCount, r.sections);
    EXPECT_EQ(g->PointCount(), r.points);
    EXPECT_EQ(g->PlotWidth % r.sections, 0);
    const int last = r.points - 1;
    // A point sits at the right end of its slot, so point 0 lies one point width inside the border
    // and the last one a pixel short of the right border. Indexes and pixels outside the plot give
    // -1, but both border pixels still count as the first and last point.
    EXPECT_EQ(g->IndexToX(0), g->PriceRect.left + static_cast<int>(g->PointWidth));
    EXPECT_EQ(g->IndexToX(last), g->PriceRect.right - 1);
    EXPECT_EQ(g->IndexToX(-1), -1);
    EXPECT_EQ(g->IndexToX(r.points), -1);
    EXPECT_EQ(g->XToIndex(g->PriceRect.left - 1), -1);
    EXPECT_EQ(g->XToIndex(g->PriceRect.right + 1), -1);
    EXPECT_EQ(g->XToIndex(g->PriceRect.left), 0);
    EXPECT_EQ(g->XToIndex(g->PriceRect.right), last);
    // Below one pixel per point several indexes share an x, and the way back cannot return the
    // index that went in.
    if (g->PointWidth >= 1) {
      EXPECT_EQ(g->XToIndex(g->IndexToX(0)), 0);
      EXPECT_EQ(g->XToIndex(g->IndexToX(last - 1)), last - 1);
    }
  }
}

TEST_F(MinuteChartTest, LayoutHasAnEvenRowCountAndSharedBorders) {
  auto g = Chart("600000", 1, 600, 400);
  // Four rows of 60 make 240, two more than the 238 planned for prices: the area is fitted to
  // whole rows. With an even count a grid line falls in the middle, where the previous close lies.
  g->Layout();
  // 358 high: 238 for prices, 4 rows of 60.
  EXPECT_EQ(g->GridRowHeight, 60);
  EXPECT_EQ(g->PriceRect.Height(), 240);
  EXPECT_EQ(g->VolumeRect.top, g->PriceRect.bottom);
  EXPECT_EQ(g->VolumeRect.Height() % g->GridRowHeight, 0);
  EXPECT_EQ(g->PlotRect.bottom, g->VolumeRect.bottom);
  auto tiny = Chart("600000", 1, 50, 30);
  tiny->Layout();
  tiny->ComputeRanges();
  EXPECT_EQ(tiny->PlotWidth, 0);
  EXPECT_EQ(tiny->PriceStep, 0);
}

// The range is mirrored around the previous close and takes the widest of three spans: the
// farthest price, 1% of the previous close, and one smallest price step per row. Prices from 10470
// to 10530 reach 530 from 10000, so the low is 9470 although nothing traded there. At 500, 1% is
// only 5, but two rows of a cent need 20, which gives 480 to 520.
TEST_F(MinuteChartTest, RangesAreSymmetricWithOneStepPerRow) {
  struct Row {
    const char* what;
    std::string code;
    int32_t prev_close, base, step;
    double high, low;
  };
  // Price rows: 4 of 60 pixels, so at least 2 steps above and below.
  const Row rows[] = {
      {"flat: the 1% margin", "600000", 10000, 10000, 0, 10100, 9900},
      {"a wide day, symmetric", "600000", 10000, 10500, 10, 10530, 9470},
      {"cheap, %.2f: a cent per row", "600000", 500, 500, 0, 520, 480},
      {"cheap, %.3f: a tenth of a cent per row", "510300", 100, 100, 0, 102, 98},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    THqData hq;
    AddTicks(hq, CodeOfText(r.code), kDay, 101500, r.prev_close, r.base, r.step);
    TMinuteLineStockGraph g(&hq);
    g.SetWidth(600);
    g.SetHeight(400);
    g.SetCode(r.code);
    EXPECT_DOUBLE_EQ(g.PriceHigh, r.high);
    EXPECT_DOUBLE_EQ(g.PriceLow, r.low);
    EXPECT_DOUBLE_EQ(g.PriceHigh - r.prev_close, r.prev_close - g.PriceLow);
    const double per_row = (g.PriceHigh - g.PriceLow) / 4;
    EXPECT_GE(per_row, r.code == "510300" ? 1 : 10);
  }
  // Without a previous close every price sits in the middle.
  THqData hq;
  AddTicks(hq, 600000, kDay, 101500, 0);
  TMinuteLineStockGraph g(&hq);
  g.SetWidth(600);
  g.SetHeight(400);
  g.SetCode("600000");
  EXPECT_EQ(g.PriceHigh, 0);
  EXPECT_EQ(g.PriceToY(10000), (g.PriceRect.top + g.PriceRect.bottom) / 2);
}

TEST_F(MinuteChartTest, KeysMoveTheCursorAtLeastOnePixel) {
  AddTicks(hq_, 600000, kDay, 101500);
  auto g = Chart("600000");
  const int last = g->Minutes().Count() - 1;
  auto index = [&] { return g->CursorX < 0 ? -1 : g->XToIndex(g->CursorX); };
  struct Step {
    uint16_t key;
    int expected;
  };
  // With no cursor, Left enters at the right end and Right at the left end. Once there is a cursor
  // the keys stop at either end and do not wrap around.
  const Step no_cursor[] = {{kVkEnd, last}, {kVkHome, 0}, {kVkLeft, last}, {kVkRight, 0}};
  for (const Step& s : no_cursor) {
    g->HideCursor();
    g->KeyDown(s.key, 0);
    EXPECT_EQ(index(), s.expected) << s.key;
    EXPECT_EQ(g->CursorX, g->IndexToX(s.expected));
  }
  const Step moves[] = {{kVkEnd, last}, {kVkLeft, last - 1}, {kVkRight, last}, {kVkRight, last},
                        {kVkHome, 0},   {kVkLeft, 0},        {kVkRight, 1}};
  for (const Step& s : moves) {
    g->KeyDown(s.key, 0);
    EXPECT_EQ(index(), s.expected) << s.key;
  }
  EXPECT_TRUE(g->HideCursor());
  EXPECT_FALSE(g->HideCursor());

  // Ten days on 500 pixels: points are narrower than a pixel.
  GetRealTimeData().SetTime(150500);
  SetTickHistorySource({[](int32_t, int32_t) { return true; }, [](int32_t, int32_t, TStockHqData&) { return false; }});
  auto wide = Chart("600000", 10, 500, 300);
  ASSERT_LT(wide->PointWidth, 1);
  // Ten days are 2420 points, so a step of one point might not change the pixel. The step is the
  // rounded number of points per pixel plus one: at a point width of 0.2 that is 5 + 1 = 6 points,
  // or 1.2 pixels.
  const int step = wide->CursorStep();
  EXPECT_EQ(step, static_cast<int>(std::lround(1 / wide->PointWidth)) + 1);
  wide->KeyDown(kVkEnd, 0);
  const int x0 = wide->CursorX;
  wide->KeyDown(kVkLeft, 0);
  EXPECT_LT(wide->CursorX, x0);
}

TEST_F(MinuteChartTest, MouseMovesTheCursorAndMouseUpFiresTheEvents) {
  AddTicks(hq_, 600000, kDay, 101500);
  auto g = Chart("600000");
  std::vector<std::string> events;
  g->OnHideHint = [&] { events.push_back("hide"); };
  g->OnGraphMouseUp = [&](TMinuteLineStockGraph&, TMouseButton, TShiftState, int x, int) {
    events.push_back("up " + std::to_string(x));
  };
  const int x10 = g->IndexToX(10);
  // The chart follows a move only when it is itself the sender and the left button is held.
  g->MouseMove(g.get(), 0, x10, 100);
  EXPECT_EQ(g->CursorX, -1) << "no button held";
  g->MouseMove(nullptr, kSsLeft, x10, 100);
  EXPECT_EQ(g->CursorX, -1) << "another sender";
  g->MouseMove(g.get(), kSsLeft, x10, 100);
  EXPECT_EQ(g->CursorX, x10);
  g->MouseDown(TMouseButton::kRight, 0, g->IndexToX(20), 100);
  EXPECT_EQ(g->CursorX, x10);
  g->MouseDown(TMouseButton::kLeft, 0, g->IndexToX(20), 100);
  EXPECT_EQ(g->CursorX, g->IndexToX(20));
  // Right of the last record the cursor goes.
  g->MouseMove(g.get(), kSsLeft, g->IndexToX(100), 100);
  EXPECT_EQ(g->CursorX, -1);
  g->MouseUp(TMouseButton::kLeft, 0, 7, 8);
  EXPECT_EQ(events, (std::vector<std::string>{"hide", "up 7"}));
}

TEST_F(MinuteChartTest, CompactChartDrawsNoCursor) {
  AddTicks(hq_, 600000, kDay, 101500);
  auto g = Chart("600000");
  g->Compact = true;
  g->Redraw();
  EXPECT_EQ(g->GridRowHeight, 20);
  g->KeyDown(kVkEnd, 0);
  const int x = g->CursorX;
  ASSERT_GT(x, 0);
  g->Redraw();
  for (int y = g->PriceRect.top + 1; y < g->VolumeRect.bottom; y += 7) {
    EXPECT_NE(g->ImageCanvas().GetPixel(x, y), style_.CurrentLineColor) << y;
  }
}

// The half span is the first of 10, 20, 50 and 100 that holds the distance from the previous close
// of 10000: a price of 10015 is 15 away and gets 20. A distance of 300 is past the ladder and is
// used as it is.
TEST_F(MinuteChartTest, PrefixedCodesClimbTheLadderOfNarrowRanges) {
  struct Row {
    int32_t price;  // every tick
    double high;
  };
  const Row rows[] = {
      {10003, 10010},  // below 0.1%: the 0.1% range
      {10015, 10020},  // below 0.2%
      {10030, 10050},  // below 0.5%
      {10080, 10100},  // below 1%
      {10300, 10300},  // wider: as it is
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.price);
    TStockHqData store;
    store.SetCodeText("hk00700");
    store.SetPrevClose(10000);
    int t = 93000;
    for (int i = 0; i < 10; ++i) {
      THqDataRecord tick;
      tick.date = kDay;
      tick.time = t;
      tick.price = r.price;
      tick.volume = 100 * (i + 1);
      tick.amount = tick.volume * 10;
      (void)store.Update(tick, false);
      TradeTimeShSz().NextMinute(t);
    }
    TMinuteLineStockGraph g;
    g.SetWidth(600);
    g.SetHeight(400);
    g.SetCode("hk00700");
    g.SetDays(5);
    // A prefixed code shows one day whatever SetDays asked for. Its list has one record per tick,
    // with no filled minutes.
    EXPECT_EQ(g.EffectiveDays(), 1);
    g.SetHqData(&store);
    EXPECT_EQ(g.Minutes().Count(), g.HqData().TickCount());
    EXPECT_EQ(g.Minutes().StockCode, 0);
    EXPECT_DOUBLE_EQ(g.PriceHigh, r.high);
    EXPECT_DOUBLE_EQ(g.PriceLow, 20000 - r.high);
  }
}

// Pixels of the painted chart.
class MinutePictureTest : public MinuteChartTest {
 protected:
  TColor Pixel(TMinuteLineStockGraph& g, int x, int y) { return g.ImageCanvas().GetPixel(x, y); }
  // The pixels of `color` in a run across (x, y): vertical when `down`.
  int Thickness(TMinuteLineStockGraph& g, int x, int y, bool down, TColor color) {
    int n = 0;
    for (int d = -4; d <= 4; ++d) {
      if (Pixel(g, down ? x : x + d, down ? y + d : y) == color) ++n;
    }
    return n;
  }
};

TEST_F(MinutePictureTest, GridLinesLeadInBarsAndCursor) {
  AddTicks(hq_, 600000, kDay, 101500);
  RRealTimeRecord quote;
  quote.code = 600000;
  quote.prev_close = kPrevClose;
  quote.open = 9900;  // the first trade is at 9970
  GetRealTimeData().Update(quote, false);
  auto g = Chart("600000", 1, 600, 400);
  TMinuteLineStockGraph& c = *g;
  const TColor grid = style_.MinGridLineColor;
  const int x = c.PriceRect.right - 6;  // right of the lines
  const int mid = c.PriceRect.top + c.GridRowHeight * 2;
  EXPECT_EQ(Thickness(c, x, mid, true, grid), 2) << "previous close";
  EXPECT_EQ(Thickness(c, x, c.PriceRect.top + c.GridRowHeight, true, grid), 1);
  EXPECT_EQ(Thickness(c, x, c.VolumeRect.top + c.GridRowHeight, true, grid), 1);

  // Vertical lines: the lunch break 2 pixels, odd ones dotted.
  const int y = c.PriceRect.top + 30;
  const int lunch = c.PlotRect.left + 4 * c.SectionWidth;
  const int even = c.PlotRect.left + 2 * c.SectionWidth;
  const int odd = c.PlotRect.left + 3 * c.SectionWidth;
  EXPECT_EQ(Thickness(c, lunch, y, false, grid), 2);
  EXPECT_EQ(Thickness(c, even, y, false, grid), 1);
  int gaps = 0;
  // Counting the pixels that differ from the grid colour over 20 rows tells a dotted line from a
  // solid one (0) and from none at all (20) without fixing the dot pattern.
  for (int yy = c.PriceRect.top + 20; yy < c.PriceRect.top + 40; ++yy) gaps += Pixel(c, odd, yy) != grid;
  EXPECT_GT(gaps, 3);
  EXPECT_LT(gaps, 17);

  // The lead-in starts at the open on the left border.
  EXPECT_EQ(Pixel(c, c.PriceRect.left, c.PriceToY(9900)), style_.ReadTimePriceColor);
  EXPECT_NE(Pixel(c, c.PriceRect.left, c.PriceToY(9970)), style_.ReadTimePriceColor);

  // Volume bars: the colour against the previous minute's price.
  const TMinuteList_HQ_FST& m = c.Minutes();
  // Minutes 1 and 3 are one step above the minute before and must have the up colour; minute 7
  // drops from 10030 to 9970 as the price cycle restarts and must have the down colour.
  for (int i : {1, 3, 7}) {
    const int32_t ref = m[i - 1].price;
    const TColor want = m[i].price > ref ? style_.UpFontColor
                        : m[i].price < ref ? style_.DownFontColor
                                           : style_.LastCloseFontColor;
    EXPECT_EQ(Pixel(c, c.IndexToX(i), c.VolumeRect.bottom - 1), want) << i;
  }

  // End and a repaint: one cursor line at the last record.
  c.KeyDown(kVkEnd, 0);
  c.Redraw();
  const int cx = c.IndexToX(m.Count() - 1);
  EXPECT_EQ(c.CursorX, cx);
  const int probe = c.PriceRect.top + 5;
  EXPECT_EQ(Pixel(c, cx, probe), style_.CurrentLineColor);
  EXPECT_NE(Pixel(c, cx - 1, probe), style_.CurrentLineColor);
  EXPECT_NE(Pixel(c, cx + 1, probe), style_.CurrentLineColor);
  c.HideCursor();
  EXPECT_NE(Pixel(c, cx, probe), style_.CurrentLineColor);
}

// The Hong Kong morning lasts from 09:30 to 12:00, five half hours, so the double line is the
// fifth one. The store holds no ticks here: the grid is painted without them.
TEST_F(MinutePictureTest, HongKongNoonLineIsThick) {
  auto g = Chart("77000700", 1, 800, 400);
  TMinuteLineStockGraph& c = *g;
  const TColor grid = style_.MinGridLineColor;
  const int y = c.PriceRect.top + 30;
  EXPECT_EQ(Thickness(c, c.PlotRect.left + 5 * c.SectionWidth, y, false, grid), 2);
  EXPECT_EQ(Thickness(c, c.PlotRect.left + 3 * c.SectionWidth, y, false, grid), 1);
  int gaps = 0;
  for (int yy = y; yy < y + 20; ++yy) gaps += Pixel(c, c.PlotRect.left + 3 * c.SectionWidth, yy) != grid;
  EXPECT_EQ(gaps, 0) << "odd lines are solid";
}

}  // namespace
}  // namespace qa
