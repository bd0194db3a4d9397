/*
 * Keeps two replaceable callbacks in function-local statics and forwards calls to them. The
 * setters move a function into its slot, and the run functions test the slot before calling, so a
 * call before registration returns false instead of throwing std::bad_function_call. The slot
 * table at the end reads the same statics.
 */
#include "core/SignalHooks.h"

#include <utility>
#include "core/HookCensus.h"

namespace qa {
namespace {

// Written only at start-up (see the header), so plain objects suffice.
TCalculateStockSectionsFn& SectionsHook() {
  // Constructed on first use, so a call made while another file's globals are still being
  // initialized finds a live object.
  static TCalculateStockSectionsFn fn;
  return fn;
}

TStockCalcFn& CalcHook() {
  static TStockCalcFn fn;
  return fn;
}

}  // namespace

void SetCalculateStockSectionsHook(TCalculateStockSectionsFn fn) { SectionsHook() = std::move(fn); }
void SetStockCalcHook(TStockCalcFn fn) { CalcHook() = std::move(fn); }
bool HasCalculateStockSectionsHook() { return static_cast<bool>(SectionsHook()); }
bool HasStockCalcHook() { return static_cast<bool>(CalcHook()); }

bool CalculateStockSections(int32_t code, TDayList* days, uint8_t flags, int32_t argument) {
  const TCalculateStockSectionsFn& fn = SectionsHook();
  if (days == nullptr || !fn) return false;
  fn(code, *days, flags, argument);
  return true;
}

bool RunStockCalc(int32_t code, TDayList& bars) {
  const TStockCalcFn& fn = CalcHook();
  if (!fn) return false;
  fn(code, bars);
  return true;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfSignalHooks = RegisterHookSlots({
    {"CalculateStockSectionsHook", THookOwner::kStartUp, +[] { return static_cast<bool>(SectionsHook()); }, ""},
    {"StockCalcHook", THookOwner::kStartUp, +[] { return static_cast<bool>(CalcHook()); }, ""},
});
}  // namespace
}  // namespace qa
