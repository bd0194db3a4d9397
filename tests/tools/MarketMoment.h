// The clock of a whole-program test (qa-cli window main against the quote
// test server) set to a fixed moment of the market: the synthetic market is
// dated by it, and the program, which runs on it in real time, agrees on
// "today". A market dated by the run's own day would change its prices every
// day (they are drawn from the dates), and the program's view of the day
// with the hour of the run.
#pragma once

#include <cstdint>

#include "core/StockCode.h"
#include "platform/Clock.h"

namespace qa::test {

// A Friday, the synthetic market's default last day.
inline constexpr int32_t kFixedMarketDate = 20240628;
// Half an hour after the close: the served day (market time 15:00) is over.
inline constexpr int32_t kFixedMarketTime = 153000;

// Installs a system clock whose market time is ymd hhnnss now (and runs on);
// puts back the clock it found when it goes.
class MarketMoment {
 public:
  explicit MarketMoment(int32_t ymd = kFixedMarketDate, int32_t hhnnss = kFixedMarketTime)
      : clock_(SystemClock::At(YmdHmsToDateTime(ymd, hhnnss).value_or(0))) {}

 private:
  SystemClock clock_;
  ScopedClock installed_{clock_};
};

}  // namespace qa::test
