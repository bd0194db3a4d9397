/*
 * Keeps the process-wide history store pointer, nullptr until one is set, and decides which data
 * kinds count as stored.
 */
#include "core/StockDataStore.h"

#include <atomic>

#include "core/StockType.h"
#include "core/HookCensus.h"

namespace qa {
namespace {

std::atomic<IStockDataStore*> g_store{nullptr};

}  // namespace

// The release store pairs with the acquire load in the getter, so a thread that sees the pointer
// also sees the finished store behind it.
void SetStockDataStore(IStockDataStore* store) { g_store.store(store, std::memory_order_release); }

IStockDataStore* GetStockDataStore() { return g_store.load(std::memory_order_acquire); }

bool IsStoredDataKind(int kind) {
  switch (kind) {
    case day_kind::kRx:
    case day_kind::kZx:
    case day_kind::kDx:
    case day_kind::kFy:
    case day_kind::kYjjb:
    case day_kind::kGddd:
    case day_kind::kZjlx:
    case day_kind::kGddw:
    case day_kind::kGddm:
      return true;
    default:
      return false;
  }
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The lambda reads the pointer when it is called, not at registration.
[[maybe_unused]] const bool kHookSlotsOfStockDataStore = RegisterHookSlots({
    {"StockDataStore", THookOwner::kStartUp, +[] { return (GetStockDataStore()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
