// The per-day indicator sections of the synthetic market, answered with the
// day bars (frames 81 and 80) for data kinds 2 (mid-term), 3 (short-term),
// 4 (square/circle letters), 5 (region level), 6, 10 and 11 (high/low point
// numbers of day, week, month) and 8 (fund flow, one stock at a time).
//
// Computed values (SectionCalculator): kinds 2, 3 and 4 are what the signal
// calculator gives over the stock's whole served history up to each bar, as
// the real server computes them; the other kinds keep their fixed values.
//
// Fixed values (EncodeSectionBody) are fixed by (code, date), so the lists
// show every kind of cell:
//   mid/short-term: signal 1010101, 9010901, or a buy or sell with a day
//     count (1010100 + n, 9010900 + n); start date, start price (90 % of
//     the close), up price (110 %), down price (95 %), days 1..30;
//   square/circle: five letters, each 'd' or 0;
//   region: state -1, 0 or 1, level 1..20, stars 0..4;
//   high/low: point numbers 1..199; a quarter of the bars a high point
//     only, a quarter a low point only, an eighth both, the rest none;
//     except that a bar of the top shape (a planted top) carries the day
//     high point 21 only, the code our DYWQ library gives it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/FyStats.h"
#include "core/StockType.h"

#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

// The high and low point numbers of kinds 6, 10 and 11 fixed by (code,
// date) alone.
void HighLowPointNumbers(int32_t code, int32_t date, int32_t kind, int32_t& high, int32_t& low);
// The top shape of our DYWQ library's level rule: a bar whose high lies at
// least 3 % of its close above both its open and its close (close above 0).
// Only the planted tops of the synthetic market have it.
bool IsTopShape(int32_t open, int32_t high, int32_t close);
// The top level: the code the library gives a bar of the top shape, and
// the day high point number (kind 6) served for it.
inline constexpr int32_t kTopLevel = 21;
// The served numbers of a bar: a bar of the top shape carries the day high
// point kTopLevel and no day low point; every other case is the numbers of
// (code, date) above.
void HighLowPointNumbers(const QuoteBar& bar, int32_t kind, int32_t& high, int32_t& low);
// Kinds that have section values.
bool IsSectionKind(int32_t kind);
// The wire size of one record of a section kind; 0 for other kinds.
uint16_t SectionRecordSize(int32_t kind);
// The history body (frame 81 / 80) of a section kind for the day bars
// given (one record per bar, from its code, date and close).
std::string EncodeSectionBody(uint16_t mode, int32_t kind, std::span<const QuoteBar> bars);

// The margin-trading history body (frame 81, kind 48) of one stock's day
// bars: a first record whose date field carries the code, then per bar its
// date, the financing balance in yuan and the securities-lending quantity in
// shares (two little-endian doubles), both fixed by (code, date) and moving
// with the close. No bars: an empty body.
std::string EncodeMarginHistoryBody(uint16_t mode, int32_t code, std::span<const QuoteBar> bars);
// The served margin values of a bar (close in thousandths of a yuan).
void ServedMarginValues(int32_t code, int32_t date, int32_t close, double& financing, double& lending_quantity);

// The square/circle statistics record (frame 112) of a trading day: counts
// fixed by the date, the totals their sums.
TFyStatRecord ServedFyStatistics(int32_t date);
// The frame-112 reply of table 0 (days), 1 (weeks) or 2 (months): one record
// per trading day from `from` on (all days for 0), the week and month tables
// holding the last trading day of each period; an unknown table gets no
// records.
std::string EncodeFyStatBody(uint16_t mode, uint8_t table, std::span<const int32_t> trading_days, int32_t from);

// The fixed region-level values (kind 5) of a bar: state, level, stars, 0, 0, 0.
void FixedLevelValues(int32_t code, int32_t date, int32_t (&out)[6]);

// The fund-flow values (kind 8) of a bar: inflow and outflow of small,
// medium, large, extra-large and all orders (yuan), from its amount.
void FixedFlowValues(const QuoteBar& b, double (&out)[10]);

// Records (code, key date, base section) of bars, oldest first; a minute
// bar's key is its month, day, hour and minute.
TDayList DayListOfBars(std::span<const QuoteBar> bars);

// The signal calculator's sections over the served day bars of the market:
// mid-line, short-line and up-share, computed over each stock's whole
// history up to the market time and kept per stock until the market time
// changes. Any thread.
class SectionCalculator {
 public:
  struct Sections {
    int32_t zx[6] = {};
    int32_t dx[6] = {};
    char fy_status[5] = {};
    int8_t fy_level[2] = {};
  };
  explicit SectionCalculator(const SyntheticQuotes& market) : market_(market) {}
  // The sections of the code's bar of `date` at market time `now`; false
  // when the code has no bar that day.
  [[nodiscard]] bool Find(int32_t code, int32_t date, int32_t now, Sections& out) const;
  // The history body (frame 81 / 80) of kind 2, 3 or 4 with the computed
  // sections of the bars given; other kinds as EncodeSectionBody.
  std::string EncodeBody(uint16_t mode, int32_t kind, std::span<const QuoteBar> bars, int32_t now) const;

 private:
  struct Entry {
    int32_t now = -1;
    std::vector<int32_t> dates;
    std::vector<Sections> sections;
  };
  const SyntheticQuotes& market_;
  mutable std::mutex mu_;
  mutable std::map<int32_t, Entry> cache_;
};

}  // namespace qa::test
