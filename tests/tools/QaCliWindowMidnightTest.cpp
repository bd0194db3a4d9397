// The program around Beijing midnight, on a clock set there whatever the
// hour of the run: the quote test server's market ends on a day D, and the
// program runs at 23:30 of D, then at 00:30 of the next day (a new month's
// first day, and a Saturday), when its "today" is a day the market has not
// traded. A code and Enter still show the served day's minute lines and
// quote, F5 its day bars up to D with their moving averages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "tests/support/ChartExpect.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneProbe.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"
#include "views/MinuteOverlays.h"

namespace qa::test {
namespace {

constexpr int32_t kCode = 600000;
constexpr int32_t kMarketTime = 150000;

struct Moment {
  const char* what;
  int32_t market_date;  // the market's last day
  int32_t clock_date;   // the program's clock
  int32_t clock_time;
};

std::string PrintMoment(const ::testing::TestParamInfo<Moment>& info) { return info.param.what; }

class QaCliWindowMidnightTest : public ::testing::TestWithParam<Moment> {
 protected:
  static SyntheticQuotes::Options Market(int32_t date) {
    SyntheticQuotes::Options o;
    o.stock_count = 20;
    o.day_count = 150;
    o.program_codes = true;
    o.last_date = date;
    return o;
  }

  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  WindowDump Window(const std::vector<std::string>& steps) {
    std::vector<std::string> args{"--type", std::to_string(kCode)};
    args.insert(args.end(), steps.begin(), steps.end());
    return RunMainWindow(NewProgramFolder(dir_, runs_, server_, market_), "1200x800", 3500, args, ParseWindowDump);
  }

  MarketMoment moment_{GetParam().clock_date, GetParam().clock_time};
  TempDir dir_{true};
  QuoteTestServer server_;
  QuoteLoginScript login_{server_};
  SyntheticQuotes market_{Market(GetParam().market_date)};
  MarketScript script_{server_, market_};
  int runs_ = 0;
};

// The texts on the row of `t` right of it, left to right.
std::vector<DumpText> RightOf(const WindowDump& d, const DumpText& t) {
  std::vector<DumpText> row;
  for (const DumpText& o : d.texts) {
    if (std::abs(o.top - t.top) <= 3 && o.left > t.left) row.push_back(o);
  }
  std::sort(row.begin(), row.end(), [](const DumpText& a, const DumpText& b) { return a.left < b.left; });
  return row;
}

TEST_P(QaCliWindowMidnightTest, TheServedDayShowsAtTheProgramsMidnight) {
  ASSERT_EQ(TodayYmd(), GetParam().clock_date);
  ASSERT_EQ(market_.MarketDate(), GetParam().market_date);

  // The minute chart: the served quote's high and low beside it, the price
  // line through the served minutes.
  const WindowDump minute = Window({"--keys", "Enter"});
  ASSERT_EQ(minute.places.count("minute"), 1u) << minute.out;
  const DumpRect chart = minute.places.at("minute");
  QuoteSnapshot quote;
  ASSERT_TRUE(market_.Snapshot(kCode, kMarketTime, quote));
  for (const auto& [label, price] : {std::pair{"最高", quote.high}, std::pair{"最低", quote.low}}) {
    SCOPED_TRACE(label);
    const auto it = std::find_if(minute.texts.begin(), minute.texts.end(),
                                 [&](const DumpText& t) { return t.text.rfind(label, 0) == 0; });
    ASSERT_NE(it, minute.texts.end()) << minute.out;
    const std::vector<DumpText> right = RightOf(minute, *it);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right[0].text, PriceText(price));
  }
  const std::vector<QuoteTick> trend = market_.Trend(kCode, kMarketTime);
  ASSERT_EQ(trend.size(), 240u);
  const int32_t benchmark = BenchmarkIndexCode(kCode);
  QuoteSnapshot index_quote;
  ASSERT_TRUE(market_.Snapshot(benchmark, kMarketTime, index_quote));
  const MinutePlot plot =
      ExpectedMinutePlot(chart.right - chart.left, chart.bottom - chart.top, quote.prev_close, trend, {},
                         BenchmarkLine(quote.prev_close, index_quote.prev_close, market_.Trend(benchmark, kMarketTime)));
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  auto near = [&](int x, int y, TColor colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      if ((minute.picture.Pixel(chart.left + x, chart.top + y + dy) & 0xFFFFFF) == colour) return true;
    }
    return false;
  };
  for (int m : {30, 100, 200}) {
    SCOPED_TRACE("minute " + std::to_string(m));
    const int x = plot.IndexToX(PointOfMinute(m));
    const int y = plot.PriceToY(trend[static_cast<size_t>(m)].price);
    // (the benchmark's line, drawn last, may cross it there)
    EXPECT_TRUE(near(x, y, colours.ReadTimePriceColor) ||
                (near(x, y, kIndexOverlayColor) &&
                 (near(x - 1, y, colours.ReadTimePriceColor) || near(x + 1, y, colours.ReadTimePriceColor))))
        << x << "," << y;
  }

  // F5: the last bar is the market's day, with the served bars' averages.
  const WindowDump kline = Window({"--keys", "Enter,F5"});
  const std::vector<QuoteBar> bars = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_FALSE(bars.empty());
  ASSERT_EQ(bars.back().date, GetParam().market_date);
  ASSERT_EQ(kline.places.count("pane/0"), 1u) << kline.out;
  const DumpRect pane = kline.places.at("pane/0");
  std::string date, ma5;
  for (const DumpText& t : kline.texts) {
    if (t.left < pane.left || t.left >= pane.right || t.top < pane.top || t.top >= pane.bottom) continue;
    if (date.empty() && t.text.size() >= 8 &&
        std::all_of(t.text.begin(), t.text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
      date = t.text.substr(0, 8);
    if (ma5.empty() && t.text.rfind("MA5 ", 0) == 0) {
      ma5 = t.text.substr(4);
      ma5.erase(ma5.find_last_not_of(' ') + 1);
    }
  }
  EXPECT_EQ(date, std::to_string(GetParam().market_date)) << kline.out;
  EXPECT_EQ(ma5, PriceText(MovingAverage(bars, bars.size() - 1, 5))) << kline.out;
}

INSTANTIATE_TEST_SUITE_P(
    QaCliWindowMidnight, QaCliWindowMidnightTest,
    ::testing::Values(Moment{"Before", 20240430, 20240430, 233000}, Moment{"AfterIntoANewMonth", 20240430, 20240501, 3000},
                      Moment{"AfterIntoASaturday", 20240628, 20240629, 3000}),
    PrintMoment);

}  // namespace
}  // namespace qa::test
