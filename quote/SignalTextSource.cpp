/*
 * Keeps one replaceable callback per data source in function-local statics, which the setters fill
 * and the getters expose. A slot starts empty, and calling an empty std::function throws, so
 * callers test it first.
 */
#include "quote/SignalTextSource.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

// Built on first use, so initialisers in other units can reach it in any order.
TDaySignalTextsFn& DayTexts() {
  static TDaySignalTextsFn fn;
  return fn;
}
TSignalLabelsFn& Labels() {
  static TSignalLabelsFn fn;
  return fn;
}
TWatchListFn& WatchList() {
  static TWatchListFn fn;
  return fn;
}

}  // namespace

void SetDaySignalTextsSource(TDaySignalTextsFn fn) { DayTexts() = std::move(fn); }
void SetSignalLabelsSource(TSignalLabelsFn fn) { Labels() = std::move(fn); }
void SetWatchListSource(TWatchListFn fn) { WatchList() = std::move(fn); }
// Refers to the live slot, so a later Set call shows through it.
const TDaySignalTextsFn& DaySignalTextsSource() { return DayTexts(); }
const TSignalLabelsFn& SignalLabelsSource() { return Labels(); }
const TWatchListFn& WatchListSource() { return WatchList(); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The lambdas read the slots when called, not at registration.
[[maybe_unused]] const bool kHookSlotsOfSignalTextSource = RegisterHookSlots({
    {"DaySignalTextsSource", THookOwner::kStartUp, +[] { return static_cast<bool>(DayTexts()); }, ""},
    {"SignalLabelsSource", THookOwner::kStartUp, +[] { return static_cast<bool>(Labels()); }, ""},
    {"WatchListSource", THookOwner::kStartUp, +[] { return static_cast<bool>(WatchList()); }, ""},
});
}  // namespace
}  // namespace qa
