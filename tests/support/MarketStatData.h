// What the quote test server answers for the market-wide statistics of
// frame 81 (the code "000000" or "0"): market sentiment (kind 47), J-value
// class counts (70), the two popularity-count date lists (72, 73), the DYWQ
// high/low-point counts (74), and per stock the call-auction volumes (79).
// Every value follows from the trading day's index by the formulas below, so
// that tests compute what a pane must draw. The day at index
// MissingDayIndex() has no record in the date lists (a gap in the panes).
// Bodies are built here with shifts, independently of the client's readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qa::test {

struct ScrqFixture {
  int32_t date = 0;
  uint16_t stocks = 0, up = 0, down = 0, strength3 = 0, strength7 = 0, strength10 = 0;
};
struct JztjFixture {
  int32_t date = 0;
  uint16_t total = 0;
  uint16_t up[5] = {};
  uint16_t down[5] = {};
};
struct CountFixture {
  int32_t date = 0;
  uint16_t total = 0, first = 0, second = 0;
};
struct GddrqFixture {
  int32_t date = 0;
  uint16_t total = 0;
  int16_t counts[8] = {};
};
struct JhjjFixture {
  int32_t code = 0, date = 0;
  int64_t open_volume = 0, close_volume = 0;
};

// The index (into the trading days) of the day the lists leave out: the
// third newest day (none with fewer than five days).
int MissingDayIndex(size_t day_count);

ScrqFixture ScrqOfDay(int32_t date, int index);
JztjFixture JztjOfDay(int32_t date, int index);
// kind 72 or 73
CountFixture CountsOfDay(int kind, int32_t date, int index);
GddrqFixture GddrqOfDay(int32_t date, int index);
JhjjFixture JhjjOfDay(int32_t code, int32_t date, int index);

// The traffic lights of a stock on a day: buy, sell and wait counts (every
// fourth day has none, so the pane shows gaps).
struct HldFixture {
  int32_t date = 0, buy = 0, sell = 0, wait = 0;
};
HldFixture HldOfDay(int32_t code, int32_t date, int index);
// The JSON text of the traffic-light answer of a stock over the days (the
// last 60), as the server sends it (subtype 12).
std::string HldJson(int32_t code, const std::vector<int32_t>& days);

// The records of a kind over the trading days (oldest first), the missing
// day left out.
std::vector<ScrqFixture> ScrqRecords(const std::vector<int32_t>& days);
std::vector<JztjFixture> JztjRecords(const std::vector<int32_t>& days);

// The reply body of a frame-81 request of `kind` for `code_text`; empty when
// the kind is none of the above (or 79 for no stock).
std::string MarketStatBody(uint16_t mode, int kind, std::string_view code_text, const std::vector<int32_t>& days);

}  // namespace qa::test
