// The quote test server's minute bars of every minute period (frame 136):
// each period's bars cover the whole session of the market date and add up
// to its day bar.
#include "tests/support/MinutePeriodBars.h"

#include <gtest/gtest.h>

#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {
namespace {

TEST(MinutePeriodBarsTest, EveryMinutePeriodCoversTheDayAndAddsUpToItsBar) {
  static const SyntheticQuotes market;
  QuoteTestServer server;
  MarketScript script(server, market);
  int32_t code = 0;
  for (const TSampleStock& s : market.Stocks()) {
    if (!market.IsIndex(s.code)) {
      code = s.code;
      break;
    }
  }
  ASSERT_GT(code, 0);
  QuoteBar day;
  ASSERT_TRUE(market.DayBar(code, market.MarketDate(), script.MarketTime(), day));
  struct Expect {
    uint8_t period;
    int32_t minutes;
    size_t bars;
  };
  const Expect expected[] = {{9, 1, 240}, {4, 5, 48},  {5, 10, 24}, {6, 15, 16}, {7, 30, 8},
                             {8, 60, 4},  {12, 80, 3}, {10, 90, 3}, {11, 120, 2}};
  const std::vector<PeriodMinuteBars> all = MinuteBarsOfEveryPeriod(script, code);
  ASSERT_EQ(all.size(), std::size(expected));
  for (size_t i = 0; i < all.size(); ++i) {
    const PeriodMinuteBars& p = all[i];
    SCOPED_TRACE(p.minutes);
    EXPECT_EQ(p.period, expected[i].period);
    EXPECT_EQ(p.minutes, expected[i].minutes);
    ASSERT_TRUE(p.answered);
    ASSERT_EQ(p.bars.size(), expected[i].bars);
    int64_t volume = 0;
    int32_t high = 0;
    for (const QuoteBar& b : p.bars) {
      volume += b.volume;
      high = std::max(high, b.high);
    }
    EXPECT_EQ(volume, day.volume);
    EXPECT_EQ(high, day.high);
    EXPECT_EQ(p.bars.front().open, day.open);
    EXPECT_EQ(p.bars.back().close, day.close);
    EXPECT_EQ(p.bars.back().time, 145959);
  }
  // An unknown code: answered, no bars.
  for (const PeriodMinuteBars& p : MinuteBarsOfEveryPeriod(script, 999999)) EXPECT_TRUE(p.bars.empty());
}

}  // namespace
}  // namespace qa::test
