// The intraday chart of another market's stock through the program's own
// path: `qa-cli window main` logs in to the quote test server, with our
// other-market libraries beside it (their provider on a fixed clock); a Hong
// Kong code typed with Enter shows its chart, and the price line lies where
// the provider's served minutes put it, round the served previous close.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "quote/outside/BaseDll.h"
#include "quote/outside/OtherMarketData.h"
#include "tests/support/ChartExpect.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

constexpr const char* kHkCode = "hk00005";

class QaCliWindowOtherMarketChartTest : public ChartWindowFixture {
 protected:
  // The provider, made here on a fixed clock for the next run: the run's
  // start keeps a provider already made, and its end frees it.
  static void ProviderAt(int32_t date, int32_t time) {
    InitOtherMarketLibraries();
    ASSERT_NE(StockDataRoot(), 0);
    GetStockDataDll().SetInteger(StockDataRoot(), "marketdate", date);
    GetStockDataDll().SetInteger(StockDataRoot(), "markettime", time);
  }

  // The one-minute bars the provider serves for the code now (its last ten
  // trading days, today's up to its clock), read from it directly.
  static std::vector<RDataRecord_SSHQ_A> ServedMinuteBars(const std::string& code) {
    std::vector<RDataRecord_SSHQ_A> bars;
    const TBaseDll& dll = GetStockDataDll();
    const QaObject data = dll.NewObject("hq", "data");
    const QaObject param = dll.NewObject("hq", "param");
    dll.SetText(param, "operate", "read");
    dll.SetText(param, "datatype", "RXHQ");
    dll.SetText(param, "stockcode", code);
    dll.SetText(param, "datetype", "M1");
    if (dll.HandleCall(StockDataRoot(), "hq", data, param)) (void)ReadAnswerRecords(data, bars, true);
    dll.FreeObject(data);
    dll.FreeObject(param);
    return bars;
  }
};

std::string Thousandths3(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v / 1000.0);
  return text;
}

// In the session the chart shows the day so far; before the day's session
// opens (when the quote still shows the last trading day's close) it shows
// that last day whole, as the quote panel and the ticks do, not empty axes.
TEST_F(QaCliWindowOtherMarketChartTest, AHongKongCodeAndEnterDrawTheServedMinutes) {
  type_code_ = false;
  struct Case {
    const char* what;
    int32_t time;      // the provider's clock on Friday 2024-01-05
    int32_t day;       // the day the chart must show
    size_t minutes;    // the served minutes of that day
    int probes[3];     // minutes probed
  } cases[] = {{"in the session", 140000, 20240105, 210, {20, 120, 200}},
               {"before the open", 80000, 20240104, 330, {30, 160, 320}}};
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProviderAt(20240105, c.time);
    std::vector<QuoteTick> trend;
    int32_t prev_close = 0;
    for (const RDataRecord_SSHQ_A& b : ServedMinuteBars(kHkCode)) {
      if (b.record.date != c.day) continue;
      if (trend.empty()) prev_close = static_cast<int32_t>(b.record.prev_close);
      QuoteTick t;
      t.date = b.record.date;
      t.time = b.record.time;
      t.price = static_cast<int32_t>(b.record.last);
      trend.push_back(t);
    }
    ASSERT_EQ(trend.size(), c.minutes);
    ASSERT_GT(prev_close, 0);

    const WindowDump d = Window({"--type", kHkCode, "--keys", "Enter"});
    ASSERT_NE(d.out.find("\ncode hk00005\n"), std::string::npos) << d.out;
    ASSERT_EQ(d.places.count("minute"), 1u) << d.out;
    const DumpRect chart = d.places.at("minute");
    // Two sessions of 150 and 180 minutes: 11 half-hour columns, 332 points.
    MinuteDayShape shape;
    shape.sections = 11;
    shape.points = 332;
    shape.row_unit = 1;
    const MinutePlot plot =
        ExpectedMinutePlot(chart.right - chart.left, chart.bottom - chart.top, prev_close, trend, shape);
    // The previous close labels the price area's middle line.
    const int middle = chart.top + (plot.top + plot.bottom) / 2;
    bool labelled = false;
    for (const DumpText& t : d.texts) {
      if (t.left >= chart.left && t.left < chart.left + plot.left && t.top >= middle - 12 && t.top <= middle + 4)
        labelled = labelled || t.text == Thousandths3(prev_close);
    }
    EXPECT_TRUE(labelled) << "no label " << Thousandths3(prev_close) << " at " << middle;
    auto near = [&](int x, int y) {
      for (int dy = -1; dy <= 1; ++dy) {
        if ((d.picture.Pixel(chart.left + x, chart.top + y + dy) & 0xFFFFFF) == colours.ReadTimePriceColor) return true;
      }
      return false;
    };
    for (int m : c.probes) {
      const int x = plot.IndexToX(m);
      const int y = plot.PriceToY(trend[static_cast<size_t>(m)].price);
      EXPECT_TRUE(near(x, y)) << "minute " << m << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace qa::test
