/*
 * Registers a stock-list name lookup that fetches the stock manager anew on each call, not at
 * registration.
 */
#include "core/files/StockManagerHooks.h"

#include <string>
#include <string_view>

#include "core/StockManager.h"
#include "core/files/RecordFile.h"

namespace qa {

void RegisterStockManagerHooks() {
  SetStockListNameLookup(
      [](std::string_view code_text) -> std::string { return GetStockManager().GetStockName(code_text); });
}

}  // namespace qa
