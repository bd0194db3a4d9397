// The per-day indicator sections of the synthetic market, answered with the
// day bars (frames 81 and 80) for data kinds 2 (mid-term), 3 (short-term),
// 4 (square/circle letters), 5 (region level), 6, 10 and 11 (high/low point
// numbers of day, week, month). Values are fixed by (code, date), so the
// lists show every kind of cell:
//   mid/short-term: signal 1010101, 9010901, or a buy or sell with a day
//     count (1010100 + n, 9010900 + n); start date, start price (90 % of
//     the close), up price (110 %), down price (95 %), days 1..30;
//   square/circle: five letters, each 'd' or 0;
//   region: state -1, 0 or 1, level 1..20, stars 0..4;
//   high/low: point numbers 1..199; a quarter of the bars a high point
//     only, a quarter a low point only, an eighth both, the rest none.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

// The high and low point numbers of kinds 6, 10 and 11 for a bar.
void HighLowPointNumbers(int32_t code, int32_t date, int32_t kind, int32_t& high, int32_t& low);
// Kinds that have section values.
bool IsSectionKind(int32_t kind);
// The wire size of one record of a section kind; 0 for other kinds.
uint16_t SectionRecordSize(int32_t kind);
// The history body (frame 81 / 80) of a section kind for the day bars
// given (one record per bar, from its code, date and close).
std::string EncodeSectionBody(uint16_t mode, int32_t kind, std::span<const QuoteBar> bars);

}  // namespace qa::test
