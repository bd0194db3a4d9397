// The DYWQ classic cases and period hints the quote test server answers on
// frame 81: the case table (kind 77, asked with the version the client
// holds), the bars of one case (kind 78, mode 500) and the period hints of a
// stock's high or low points (kind 76, GBK texts keyed by date, on every
// fourth of the last 60 trading days as the stock and type decide). The table has one day-period case for
// every high and low code 1..199, each on a stock and trading day that
// follow from the code; a case's bars are the stock's day bars from 30
// trading days before the case day to 10 after it. Bodies are built here
// with shifts, independently of the client's readers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

inline constexpr int32_t kDywqCaseTableVersion = 1;

struct DywqCaseFixture {
  uint8_t type = 0;  // 0 high point, 1 low point
  uint16_t code = 0;
  int32_t stock = 0;
  uint8_t period = 0;
  uint8_t days = 0;
  int32_t date = 0;
  int32_t time = 0;
};

// The case of (type, code) over the stocks (no indexes) and trading days
// (oldest first); a zero stock when there are none.
DywqCaseFixture DywqCaseOf(uint8_t type, uint16_t code, const std::vector<int32_t>& stocks,
                           const std::vector<int32_t>& days);
std::vector<DywqCaseFixture> DywqCaseTable(const std::vector<int32_t>& stocks, const std::vector<int32_t>& days);

struct DywqPeriodHintFixture {
  int32_t date = 0;
  std::string text;  // UTF-8
};
// The period hints of a stock and type (0 high, 1 low) over the trading days.
std::vector<DywqPeriodHintFixture> DywqPeriodHints(int32_t stock, uint8_t type, const std::vector<int32_t>& days);

// The bars of a stock up to a date, oldest first, at most `count`.
using DywqCaseBars = std::function<std::vector<QuoteBar>(int32_t stock, int32_t last_date, int count)>;

// The reply body of a frame-81 request text's items for kind 76, 77 or 78;
// empty for other kinds (and a kind-77 request that holds the version).
std::string DywqCaseBody(uint16_t mode, const std::vector<std::string>& items, const std::vector<int32_t>& stocks,
                         const std::vector<int32_t>& days, const DywqCaseBars& bars);

}  // namespace qa::test
