// Entry points into the signal calculation over day records.
//
// The calculation itself lives in the signals layer, which sits above the
// stock model; it registers its implementation here at start-up, and the
// stock model, the reply handlers and the record-list helpers call it through
// these functions. Until something is registered every call does nothing and
// reports false.
//
// Registration happens once at start-up, before other threads run. The calls
// themselves run on the caller's thread (the GUI thread for a stock's own
// list, worker threads for private copies); the caller keeps other threads
// away from the list during a call. Errors of the calculation are exceptions
// and reach the caller unchanged.
#pragma once

#include <cstdint>
#include <functional>

#include "core/StockType.h"

namespace qa {

// Flags of CalculateStockSections. The sections run in the order
// square/circle, mid-term, short-term, the two level calculations, then the
// DYWQ library values, whatever the order of the bits.
namespace calc_flag {
inline constexpr uint8_t kZx = 1;      // mid-term section
inline constexpr uint8_t kDx = 2;      // short-term section
inline constexpr uint8_t kFy = 4;      // square/circle section
inline constexpr uint8_t kLevel8 = 8;  // level calculation (region-level section)
inline constexpr uint8_t kLevel16 = 16;
inline constexpr uint8_t kDywq = 32;   // DYWQ values through the indicator library
// What a stock's CalculateSignals asks for.
inline constexpr uint8_t kSignals = kLevel8 | kLevel16 | kDywq;
}  // namespace calc_flag

// Computes the flagged sections of every record of `days` (one stock's day
// records, ascending by key date) in place; `argument` goes to the DYWQ step.
// Never called with a null list.
using TCalculateStockSectionsFn =
    std::function<void(int32_t code, TDayList& days, uint8_t flags, int32_t argument)>;

// Computes the short-term section of each record of a bar list (week or
// month bars built from a stock's days).
using TStockCalcFn = std::function<void(int32_t code, TDayList& bars)>;

// An empty function unregisters.
void SetCalculateStockSectionsHook(TCalculateStockSectionsFn fn);
void SetStockCalcHook(TStockCalcFn fn);
bool HasCalculateStockSectionsHook();
bool HasStockCalcHook();

// Runs the registered calculation. An absent list (nullptr) does nothing.
// Returns false when nothing ran (no list or nothing registered).
// Exceptions of the calculation propagate.
bool CalculateStockSections(int32_t code, TDayList* days, uint8_t flags, int32_t argument);

// Runs the registered whole-list calculation over `bars`; false when nothing
// is registered. Exceptions of the calculation propagate.
bool RunStockCalc(int32_t code, TDayList& bars);

}  // namespace qa
