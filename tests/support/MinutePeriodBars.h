// The minute bars of every minute period of the chart views as the quote
// test server answers them (frame 136), for tests of the views that show
// minute periods: one request per period, in the order the period bar lists
// them (1, 5, 10, 15, 30, 60, 80, 90 and 120 minutes).
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/MarketScript.h"

namespace qa::test {

struct PeriodMinuteBars {
  uint8_t period = 0;   // the chart period code (4..12)
  int32_t minutes = 0;  // its bar length
  std::vector<QuoteBar> bars;
  bool answered = false;  // the script answered and the body decoded
};

// The answers of `script` for `code` on the minute days in [first, last]
// (0: open ends), decoded.
std::vector<PeriodMinuteBars> MinuteBarsOfEveryPeriod(const MarketScript& script, int32_t code, int32_t first = 0,
                                                      int32_t last = 0);

}  // namespace qa::test
