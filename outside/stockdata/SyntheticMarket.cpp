/*
 * Computes market data purely from a code's hash and a date, so the same question gets the same
 * answer without anything being stored. A day's bar comes first; a per-minute path is then drawn
 * between its open and close, and minute bars, trend, ticks and quotes are read off that path. The
 * hashing, the wave and the path are shared, so a change to one of their constants shifts the
 * results built on them together. For a live moment, ServedDay must settle the day and time before
 * Trend is asked.
 */
#include "outside/stockdata/SyntheticMarket.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "outside/common/FieldObjects.h"

namespace qa_outside {

namespace {

const std::vector<ListEntry> kHK = {
    {"hk00001", "港A长和", "ZB"},   {"hk00002", "港A中电", "ZB"},   {"hk00003", "港A煤气", "ZB"},
    {"hk00005", "港A汇丰", "ZB"},   {"hk00011", "港A恒银", "ZB"},   {"hk00016", "港A新地", "ZB"},
    {"hk00700", "港A腾讯", "ZB"},   {"hk08001", "港创一号", "CYB"}, {"hk08002", "港创二号", "CYB"},
    {"hkHSI", "恒生指数", "ZS"},
};
const std::vector<ListEntry> kUSA = {
    {"usABC", "美股ABC", "NYSE"},   {"usBCD", "美股BCD", "NASDAQ"}, {"usCDE", "美股CDE", "NASDAQ"},
    {"usDEF", "美股DEF", "AMEX"},   {"usDJIA", "道琼斯", "ZS"},     {"usNDX", "纳斯达克", "ZS"},
    {"usSPX", "标普500", "ZS"},
};
const std::vector<ListEntry> kQQ = {
    {"zsN225", "日经225", "YZ"},  {"zsKS11", "韩国综指", "YZ"}, {"zsFTSE", "富时100", "OZ"},
    {"zsGDAXI", "德国DAX", "OZ"}, {"zsBVSP", "巴西指数", "MZ"}, {"zsAORD", "澳洲普通股", "AZ"},
    {"usSPX", "标普500", "MZ"},
};
const std::vector<ListEntry> kNone;

// The splitmix64 finaliser: unsigned wraparound is intended, and inputs one apart, such as
// neighbouring dates or minutes, give unrelated results.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

uint64_t HashCode(std::string_view code) {
  uint64_t h = 1469598103934665603ULL;
  for (char c : Lower(code)) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return h;
}

// Counts years from March, so the leap day falls at the end of a year and needs no special case.
// For 19700101 the year becomes 1969, era 4 and day 135080 of the era: 4 * 146097 + 135080 -
// 719468 = 0.
int64_t DaysOf(int32_t ymd) {  // days since 1970-01-01
  int y = ymd / 10000, m = ymd / 100 % 100, d = ymd % 100;
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

int32_t YmdOf(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp + (mp < 10 ? 3 : -9);
  const int64_t y = yoe + era * 400 + (m <= 2);
  return static_cast<int32_t>(y * 10000 + m * 100 + d);
}

bool IsTradingDay(int64_t days) {
  // Day 0 was a Thursday, and (0 + 7 + 3) % 7 gives 3. The added 7 keeps the remainder
  // non-negative for dates before 1970.
  const int64_t wd = ((days % 7) + 7 + 3) % 7;  // 0 Monday
  return wd < 5;
}

double Base(std::string_view code) { return 5000.0 + static_cast<double>(HashCode(code) % 95000); }

// A slow wave of the trading-day number with a little noise: neighbouring
// days differ by a few percent at most.
double CloseOf(std::string_view code, int32_t ymd) {
  const uint64_t h = HashCode(code);
  const uint64_t r = Mix(h ^ static_cast<uint64_t>(ymd));
  const double day = static_cast<double>(DaysOf(ymd));
  // The waves add at most 20% and the noise 1%, so a close stays within about 0.79 to 1.21 times
  // the base and is always positive.
  const double wave = 0.15 * std::sin(day / 23.0 + static_cast<double>(h % 97)) +
                      0.05 * std::sin(day / 5.0 + static_cast<double>(h % 13));
  const double noise = (static_cast<double>(r % 2001) - 1000.0) / 100000.0;
  return std::nearbyint(Base(code) * (1.0 + wave + noise));
}

SessionRecord Sessions(std::string_view code) {
  SessionRecord s;
  ParseTimeZones(MarketTimeZones(MarketOfCode(code)), s);
  return s;
}

// Minutes past minutes1 continue from the second opening, which skips the break. With open1_min
// 570, minute 0 ends at 571, giving 93100.
int32_t TimeOfMinute(const SessionRecord& s, int m) {  // end of trading minute m (0-based)
  const int t = m < s.minutes1 ? s.open1_min + m + 1 : s.open2_min + (m - s.minutes1) + 1;
  return t / 60 * 10000 + t % 60 * 100;
}

// The minute index whose end is at or before hhnnss; -1 before the first.
int MinutesUntil(const SessionRecord& s, int32_t hhnnss) {
  // The result works as a count of finished minutes, an exclusive end for loops. If the first
  // minute ends at 93100, then 93059 gives 0 and 93100 gives 1. Zero or less asks for the whole
  // day, so midnight does not count as before the opening.
  if (hhnnss <= 0) return s.minutes_per_day;
  int n = 0;
  while (n < s.minutes_per_day && TimeOfMinute(s, n) <= hhnnss) ++n;
  return n;
}

struct MinutePoint {
  double price;
  double volume;
};

std::vector<MinutePoint> DayPath(std::string_view code, int32_t ymd, const StockRecord& day, int total) {
  std::vector<MinutePoint> path(static_cast<size_t>(total));
  const uint64_t h = HashCode(code);
  for (int m = 0; m < total; ++m) {
    const double f = static_cast<double>(m + 1) / total;
    double p = day.open + (day.last - day.open) * f +
               (day.high - day.low) * 0.3 * std::sin(0.07 * m + static_cast<double>(h % 13));
    // Pinned to the close so that the minute series ends exactly where the day bar does.
    if (m == total - 1) p = day.last;
    p = std::nearbyint(std::clamp(p, day.low, day.high));
    // The shift leaves the low 12 bits to the minute index, enough for 4096 minutes, so a date and
    // minute do not overlap. Volumes run from 100 to 999.
    const uint64_t r = Mix(h ^ (static_cast<uint64_t>(ymd) << 12) ^ static_cast<uint64_t>(m));
    path[static_cast<size_t>(m)] = {p, 100.0 + static_cast<double>(r % 900)};
  }
  return path;
}

StockRecord Blank(int32_t ymd, int32_t time) {
  StockRecord r;
  // MinuteBars adds into volume and amount without setting them first, so it relies on these
  // zeros. StockRecord must stay trivially copyable for memset to be valid.
  std::memset(&r, 0, sizeof r);
  r.date = ymd;
  r.time = time;
  return r;
}

}  // namespace

const std::vector<ListEntry>& MarketList(std::string_view market) {
  if (SameText(market, "HK")) return kHK;
  if (SameText(market, "USA")) return kUSA;
  if (SameText(market, "QQ")) return kQQ;
  return kNone;
}

// Lists are searched in the order HK, USA, QQ, so usSPX, present in two, yields the USA entry with
// board ZS. The pointer refers to a static list and must not be freed.
const ListEntry* FindListEntry(std::string_view code) {
  for (const auto* list : {&kHK, &kUSA, &kQQ})
    for (const ListEntry& e : *list)
      if (SameText(e.code, code)) return &e;
  return nullptr;
}

int32_t TradingDayAtOrBefore(int32_t ymd) {
  int64_t d = DaysOf(ymd);
  while (!IsTradingDay(d)) --d;
  return YmdOf(d);
}

int32_t PreviousTradingDay(int32_t ymd) {
  int64_t d = DaysOf(ymd) - 1;
  while (!IsTradingDay(d)) --d;
  return YmdOf(d);
}

StockRecord DayBar(std::string_view code, int32_t ymd) {
  StockRecord r = Blank(ymd, 0);
  const uint64_t x = Mix(HashCode(code) * 31 + static_cast<uint64_t>(ymd));
  // CloseOf depends only on code and date, so this equals the previous trading day's last price.
  // The open then lies within 1% of it, and high and low enclose both open and last, as the clamp
  // in DayPath requires.
  r.prev_close = CloseOf(code, PreviousTradingDay(ymd));
  r.last = CloseOf(code, ymd);
  r.open = std::nearbyint(r.prev_close * (1.0 + (static_cast<double>(x % 201) - 100.0) / 10000.0));
  r.high = std::nearbyint(std::max(r.open, r.last) * (1.0 + static_cast<double>((x >> 8) % 150) / 10000.0));
  r.low = std::nearbyint(std::min(r.open, r.last) * (1.0 - static_cast<double>((x >> 16) % 150) / 10000.0));
  const SessionRecord s = Sessions(code);
  double volume = 0;
  // DayPath reads only the four prices already set. Summing its volumes makes the day's total
  // match the final cumulative volume in Trend.
  for (const MinutePoint& p : DayPath(code, ymd, r, s.minutes_per_day)) volume += p.volume;
  r.volume = volume;
  r.amount = std::nearbyint(volume * r.last / 1000.0);
  r.average = r.last;
  return r;
}

std::vector<StockRecord> DayBars(std::string_view code, int32_t first, int32_t last, int count) {
  std::vector<StockRecord> out;
  if (count <= 0) return out;
  int32_t d = TradingDayAtOrBefore(last);
  // Walks back from the newest day, hence the reversal afterwards. Plain comparison works because
  // yyyymmdd numbers sort by date.
  for (int i = 0; i < count && d >= first; ++i, d = PreviousTradingDay(d)) out.push_back(DayBar(code, d));
  std::reverse(out.begin(), out.end());
  return out;
}

std::vector<StockRecord> MinuteBars(std::string_view code, int32_t ymd, int minutes, int32_t until) {
  std::vector<StockRecord> out;
  if (minutes <= 0) return out;
  const SessionRecord s = Sessions(code);
  const StockRecord day = DayBar(code, ymd);
  const auto path = DayPath(code, ymd, day, s.minutes_per_day);
  const int n = MinutesUntil(s, until);
  double prev = day.prev_close;
  for (int start = 0; start < n; start += minutes) {
    // Bars group trading minutes, not clock time, so one can span the break. The last may be
    // short: 7 finished minutes in bars of 5 give minutes 0-4 and 5-6, the latter stamped with the
    // end of minute 6.
    const int end = std::min(n, start + minutes);
    StockRecord r = Blank(ymd, TimeOfMinute(s, end - 1));
    r.prev_close = prev;
    r.open = path[static_cast<size_t>(start)].price;
    r.high = r.low = r.open;
    for (int m = start; m < end; ++m) {
      const MinutePoint& p = path[static_cast<size_t>(m)];
      r.high = std::max(r.high, p.price);
      r.low = std::min(r.low, p.price);
      r.volume += p.volume;
      r.amount += std::nearbyint(p.volume * p.price / 1000.0);
    }
    r.last = path[static_cast<size_t>(end - 1)].price;
    r.average = r.volume > 0 ? std::nearbyint(r.amount * 1000.0 / r.volume) : r.last;
    prev = r.last;
    out.push_back(r);
  }
  return out;
}

std::vector<StockRecord> MinuteHistory(std::string_view code, int minutes, int32_t first, int32_t last, int count,
                                       int32_t today, int32_t until) {
  std::vector<StockRecord> out;
  if (minutes <= 0) return out;
  int32_t days[kMinuteDays];
  int32_t d = TradingDayAtOrBefore(today);
  // Filled from the back so the days come out oldest first.
  for (int i = kMinuteDays; i-- > 0; d = PreviousTradingDay(d)) days[i] = d;
  for (const int32_t day : days) {
    if ((first > 0 && day < first) || (last > 0 && day > last)) continue;
    // If today is a day off, no listed day equals it and each is returned whole.
    const std::vector<StockRecord> bars = MinuteBars(code, day, minutes, day == today ? until : 0);
    out.insert(out.end(), bars.begin(), bars.end());
  }
  if (count > 0 && out.size() > static_cast<size_t>(count)) out.erase(out.begin(), out.end() - count);
  return out;
}

std::vector<StockRecord> Trend(std::string_view code, int32_t ymd, int32_t until) {
  std::vector<StockRecord> out;
  const SessionRecord s = Sessions(code);
  const StockRecord day = DayBar(code, ymd);
  const auto path = DayPath(code, ymd, day, s.minutes_per_day);
  const int n = MinutesUntil(s, until);
  double volume = 0, amount = 0;
  for (int m = 0; m < n; ++m) {
    const MinutePoint& p = path[static_cast<size_t>(m)];
    volume += p.volume;
    amount += std::nearbyint(p.volume * p.price / 1000.0);
    StockRecord r = Blank(ymd, TimeOfMinute(s, m));
    r.prev_close = day.prev_close;
    r.open = day.open;
    r.last = p.price;
    r.volume = volume;
    r.amount = amount;
    r.bids[0][0] = p.price - 10;
    r.asks[0][0] = p.price + 10;
    // Each minute adds at least 100 to the volume, so the divisor is never zero here.
    r.average = std::nearbyint(amount * 1000.0 / volume);
    out.push_back(r);
  }
  return out;
}

std::vector<StockRecord> Ticks(std::string_view code, int32_t ymd, int32_t until) {
  std::vector<StockRecord> trend = Trend(code, ymd, until), out;
  // Keeps every fifth record and the latest one: 12 minutes yield indexes 4, 9 and 11. Volumes and
  // amounts remain cumulative, as in Trend.
  for (size_t i = 0; i < trend.size(); ++i)
    if (i % 5 == 4 || i + 1 == trend.size()) out.push_back(trend[i]);
  return out;
}

int32_t ServedDay(std::string_view code, int32_t ymd, int32_t& hhnnss) {
  int32_t day = TradingDayAtOrBefore(ymd);
  if (day != ymd) hhnnss = 0;  // a day off: the last day's close
  // A time of 0 already means a whole day and must not step back again. Monday 20240108 at 80000,
  // before the opening, becomes 20240105 with time 0.
  if (hhnnss > 0 && MinutesUntil(Sessions(code), hhnnss) == 0) {
    // Before the day's session opens a real feed still shows the last
    // trading day, whole.
    day = PreviousTradingDay(day);
    hhnnss = 0;
  }
  return day;
}

StockRecord QuoteAt(std::string_view code, int32_t ymd, int32_t hhnnss, bool simple) {
  // Changes the local hhnnss too, so the Trend call must come after it.
  const int32_t day = ServedDay(code, ymd, hhnnss);
  const std::vector<StockRecord> trend = Trend(code, day, hhnnss);
  const StockRecord bar = DayBar(code, day);
  StockRecord r = Blank(day, trend.empty() ? 0 : trend.back().time);
  r.prev_close = bar.prev_close;
  if (trend.empty()) return r;
  r.open = bar.open;
  r.high = r.low = r.open;
  // High and low cover only the minutes up to the moment, so a quote during the session does not
  // show the range of the full day bar.
  for (const StockRecord& t : trend) {
    r.high = std::max(r.high, t.last);
    r.low = std::min(r.low, t.last);
  }
  r.last = trend.back().last;
  r.volume = trend.back().volume;
  r.amount = trend.back().amount;
  r.average = trend.back().average;
  if (!simple) {
    // Levels step away from the last price by 10: at 5000 the bids are 4990 down to 4950 and the
    // asks 5010 up to 5050. Bid sizes grow from 100 to 500 while ask sizes shrink from 500 to 100.
    for (int k = 0; k < 5; ++k) {
      r.bids[k][0] = r.last - 10.0 * (k + 1);
      r.bids[k][1] = 100.0 * (k + 1);
      r.asks[k][0] = r.last + 10.0 * (k + 1);
      r.asks[k][1] = 100.0 * (5 - k);
    }
  }
  return r;
}

}  // namespace qa_outside
