// The 23 meridian lines (子午线) of a stock: rescaled RSI lines, their names
// and day counts, and the comparisons the meridian searches make on them.
//
// Every value a search compares with a line (a peak, a valley, a base
// value) is made by the same rescale as the lines (RescaleRsi), and values
// within kZwxTolerance count as equal: a line flat at RSI 50 is then not
// above the base 51.605, and a line at RSI 100 equals the peak 121.34
// whichever way the sum rounds.
//
// No state; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/Period.h"
#include "core/StockType.h"

namespace qa::search {

inline constexpr int kZwxLines = 23;
// The fixed value range of the pane: RSI 100 and RSI 0 rescaled.
inline constexpr double kZwxTop = 121.34;
inline constexpr double kZwxBottom = -18.13;
inline constexpr double kZwxTolerance = 1e-9;

// "Z1".."Z10", "W1".."W10", "A", "B", "C" for lines 0..22.
std::string_view ZwxLineName(int line);

using TZwxDays = std::array<int32_t, kZwxLines>;
// The day counts of the global indicator parameter block.
TZwxDays GlobalZwxDays();

// The rescaled RSI value of `rsi` (the peak is ZwxOfRsi(100)).
inline double ZwxOfRsi(double rsi) { return RescaleRsi(rsi); }
inline double ZwxPeak() { return ZwxOfRsi(100); }
inline double ZwxValley() { return ZwxOfRsi(0); }
inline double ZwxMiddle() { return ZwxOfRsi(50); }

// Comparisons with the tolerance.
inline bool ZwxEqual(double a, double b) { return a - b <= kZwxTolerance && b - a <= kZwxTolerance; }
inline bool ZwxAbove(double a, double b) { return a - b > kZwxTolerance; }

// One meridian line (rescaled); false when the list is empty or days <= 0.
bool ZwxLine(const TDayList& bars, int32_t days, TDoubleArray& out);

}  // namespace qa::search
