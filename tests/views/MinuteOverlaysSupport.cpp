// Test help kept apart from the chart's header (see MinuteOverlaysData.cpp).
#include <cstdint>

#include "quote/DataManager.h"
#include "quote/LogicCaches.h"

namespace qa {

void MarkSuspendedForTest(int32_t date, int32_t code) {
  const int32_t codes[] = {code};
  DataManager().GetStockData_TPGP()->Set(date, codes);
}

}  // namespace qa
