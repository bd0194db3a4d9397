// The library section of the signal calculator (flag 32): the outside DYWQ
// library runs eight times over a stock's day list with different sets of
// shown signal codes, and its per-bar results are merged into runs of down
// (-1) and up (1) cross states, each merged bar keeping the signal code that
// set it.
//
// Fields: the DYWQ section (gdd_day, gdd_week, gdd_month) is cleared, then
// gdd_day[0] holds the library's high-point result of a bar and gdd_day[1]
// its low-point result; calc_work[0] is the merged bar's code (negative for
// a down mark, positive for an up mark), calc_work[1] is cleared.
//
// The library sits in the quote layer above this calculator: the signal
// folder registers the factory of its runs at start-up
// (SetDywqRunsFactory). Without one, or when the factory reports the
// library missing, the section returns before touching a record.
//
// Threads: any thread, each call on its own list; the factory is set once
// at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "core/StockType.h"

namespace qa::signals {

// The library's shown-code table: element c - 1 for code c (1..24000).
inline constexpr int kShownCodeCount = 24000;
using TShownCodes = std::array<uint8_t, kShownCodeCount>;

// The high-point codes of kind 142 and the low-point codes of kind 143.
std::span<const int32_t> HighPointCodes();  // 17 codes
std::span<const int32_t> LowPointCodes();   // 91 codes

// One library calculation over a list, alive for the eight runs of a call.
class TDywqRuns {
 public:
  virtual ~TDywqRuns();
  // One run of `kind` over bars begin..end with the shown codes: every
  // bar's result goes into gdd_day[1] for kind 143, else into gdd_day[0].
  // False when the run failed; then nothing was written.
  virtual bool Run(int32_t kind, TDayList& list, const TShownCodes& shown, int32_t end, int32_t begin) = 0;
};

// Makes the calculation over `list` (only_new_count bars from the end are
// new; only_new as the caller asked); nullptr when the library is missing.
using TDywqRunsFactory =
    std::function<std::unique_ptr<TDywqRuns>(const TDayList& list, int32_t only_new_count, bool only_new)>;

void SetDywqRunsFactory(TDywqRunsFactory factory);
bool HasDywqRunsFactory();

// The first bar the runs cover: 0, or with only_new the start of the run of
// cross states before the run that holds bar n - 11 (a run: the longest
// stretch of bars whose cross states are all negative, or all 0 and
// positive); 0 when that falls before the first bar.
int32_t DywqSectionBegin(const TDayList& list, bool only_new);

// The section over `list` with the registered factory, or with `factory`.
// `changed` tells whether any bar was merged.
void CalculateDywqSection(TDayList& list, bool& changed, bool only_new);
void CalculateDywqSection(TDayList& list, bool& changed, bool only_new, const TDywqRunsFactory& factory);

}  // namespace qa::signals
