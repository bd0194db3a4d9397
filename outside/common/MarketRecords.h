// The packed records the other-market libraries exchange with the program:
// the 232-byte stock record ("stockrecord" of the data types 2 to 6) and the
// 46-byte session record ("timeinfo").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qa_outside {

#pragma pack(push, 1)
struct StockRecord {
  int32_t date;  // yyyymmdd
  int32_t time;  // hhnnss
  double prev_close, open, high, low, last, volume, amount;  // prices in thousandths
  double bids[5][2];  // price, volume
  double asks[5][2];
  double average;
};
struct SessionRecord {
  uint8_t alternate = 0;
  uint8_t no_clamp = 0;
  int32_t sessions = 2;
  int32_t open1 = 93000, close1 = 113000, open2 = 130000, close2 = 150000;
  int32_t open1_min = 570, close1_min = 690, open2_min = 780, close2_min = 900;
  int32_t minutes1 = 120, minutes_per_day = 240;
};
#pragma pack(pop)
static_assert(sizeof(StockRecord) == 232 && offsetof(StockRecord, bids) == 64 &&
              offsetof(StockRecord, asks) == 144 && offsetof(StockRecord, average) == 224);
static_assert(sizeof(SessionRecord) == 46);

// The sessions of a time-zone text "hhmm-hhmm[,hhmm-hhmm]"; false (out
// unchanged) for any other text.
bool ParseTimeZones(std::string_view text, SessionRecord& out);
// The time-zone text of a market code ("HK", "USA", "QQ"): the sessions of
// the synthetic markets; "" for others.
std::string_view MarketTimeZones(std::string_view market);
// The market code of a prefixed code text ("hk" -> "HK", "us" -> "USA",
// "zs"/"QQ" -> "QQ"); "" for others.
std::string_view MarketOfCode(std::string_view code);

}  // namespace qa_outside
