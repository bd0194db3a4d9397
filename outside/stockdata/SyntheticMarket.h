// The deterministic synthetic HK, USA and QQ markets that our provider
// serves: lists with boards, day and minute bars, minute trend, ticks and
// quotes, all computed from the code text and the date (no state, no
// randomness, no network).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "outside/common/MarketRecords.h"

namespace qa_outside {

struct ListEntry {
  std::string code;
  std::string name;
  std::string board;  // board code ("NYSE", "ZB", "ZS", ...)
};

// The list of a market code ("HK", "USA", "QQ"); empty for others.
const std::vector<ListEntry>& MarketList(std::string_view market);
// The entry of a code text in any list; nullptr when unknown.
const ListEntry* FindListEntry(std::string_view code);

// Trading days: Monday to Friday. The trading day at or before ymd.
int32_t TradingDayAtOrBefore(int32_t ymd);
int32_t PreviousTradingDay(int32_t ymd);

// The day bar of a code at a trading day (time 0).
StockRecord DayBar(std::string_view code, int32_t ymd);
// The day bars of the `count` trading days ending at `last` (ascending);
// with first > 0 only those at or after first.
std::vector<StockRecord> DayBars(std::string_view code, int32_t first, int32_t last, int count);
// The minute bars of `minutes` length of one trading day, up to hhnnss `until`
// (the whole day for until <= 0).
std::vector<StockRecord> MinuteBars(std::string_view code, int32_t ymd, int minutes, int32_t until);
// Trading days served with minute bars: the served day and those before it.
inline constexpr int kMinuteDays = 10;
// The minute bars of `minutes` length over the kMinuteDays trading days
// ending at `today` (today's up to hhnnss `until`, the whole day for
// until <= 0), oldest first: only days with first <= day <= last (0: open
// end), and with count > 0 only the newest `count` bars.
std::vector<StockRecord> MinuteHistory(std::string_view code, int minutes, int32_t first, int32_t last, int count,
                                       int32_t today, int32_t until);
// The minute trend (one record per minute, cumulative volume and amount) and
// the ticks (one every five minutes) of a day, up to `until`.
std::vector<StockRecord> Trend(std::string_view code, int32_t ymd, int32_t until);
std::vector<StockRecord> Ticks(std::string_view code, int32_t ymd, int32_t until);
// The trading day served at a moment (yyyymmdd, hhnnss): the day itself
// up to hhnnss; on a day off, or before the day's session opens, the last
// trading day whole (hhnnss becomes 0). Quotes, trend and ticks agree on it.
int32_t ServedDay(std::string_view code, int32_t ymd, int32_t& hhnnss);
// The quote at a moment; without book levels when `simple`.
StockRecord QuoteAt(std::string_view code, int32_t ymd, int32_t hhnnss, bool simple);

}  // namespace qa_outside
