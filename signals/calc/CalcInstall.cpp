/*
 * Forwards both stock-model hooks to the calculator; the integer argument of the section hook
 * becomes only_new, true for any non-zero value.
 */
#include "signals/calc/CalcInstall.h"

#include "core/SignalHooks.h"
#include "signals/calc/StockCalc.h"

namespace qa::signals {

void InstallStockCalculator() {
  SetCalculateStockSectionsHook([](int32_t code, TDayList& days, uint8_t flags, int32_t argument) {
    CalculateStockSections(code, &days, flags, argument != 0);
  });
  SetStockCalcHook([](int32_t code, TDayList& bars) { CalculateDxOfList(code, bars); });
}

}  // namespace qa::signals
