// Kept apart from the chart's header: the suspended-stock cache's header
// brings a list type of the same name as the chart's minute list.
#include <cstdint>

#include "quote/DataManager.h"
#include "quote/LogicCaches.h"

namespace qa {

bool MinuteStockSuspended(int32_t code) {
  TDataManager* dm = DataManagerIfAny();
  TStockData_TPGP* tpgp = dm != nullptr ? dm->GetStockData_TPGP() : nullptr;
  return tpgp != nullptr && tpgp->IsSuspended(code);
}

}  // namespace qa
