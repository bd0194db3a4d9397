/*
 * Names the 23 meridian lines, copies their day counts from the global indicator block and
 * computes one line through the RSI routine.
 */
#include "search/ZwxLines.h"

#include "chart/IndicatorParams.h"

namespace qa::search {

std::string_view ZwxLineName(int line) {
  static constexpr std::string_view kNames[kZwxLines] = {
      "Z1", "Z2", "Z3", "Z4", "Z5", "Z6", "Z7", "Z8", "Z9", "Z10", "W1", "W2",
      "W3", "W4", "W5", "W6", "W7", "W8", "W9", "W10", "A",   "B",  "C"};
  return line >= 0 && line < kZwxLines ? kNames[line] : std::string_view{};
}

TZwxDays GlobalZwxDays() {
  TZwxDays out{};
  const RDataRecord_ZBCS& p = GlobalIndicatorParams();
  for (int i = 0; i < kZwxLines; ++i) out[static_cast<size_t>(i)] = p.ZwxLines.Days[i];
  return out;
}

bool ZwxLine(const TDayList& bars, int32_t days, TDoubleArray& out) {
  if (bars.empty() || days <= 0) {
    // Drops values of an earlier call, for callers that ignore the result.
    out.clear();
    return false;
  }
  return CalculateRSIArray(bars, days, out, false, false);
}

}  // namespace qa::search
