/*
 * Holds the one process-wide pointer to the block store in use, and supplies a store that works on
 * the stock-plate manager's user plates. Block and code edits change the plate in memory first,
 * then share one step that saves and notifies. Callers get the store through UserBlockStore() and
 * must handle null, which is its value until one is set and after unregistering.
 */
#include "app/UserBlocks.h"

#include <algorithm>

#include "core/Log.h"
#include "core/StockPlate.h"
#include "core/HookCensus.h"

namespace qa::app {
namespace {

TUserBlockStore*& UserBlockStoreOfApp() {
  static TUserBlockStore* store = nullptr;
  return store;
}

// The user plate of the plate manager: every edit saves the file and tells
// the plate's observers.
class TPlateUserBlockStore final : public TUserBlockStore {
 public:
  TStockKindInfos Entries() const override { return Plate().Entries(); }
  bool ReplaceEntries(const TStockKindInfos& entries) override {
    if (!Plate().Assign(entries)) {
      WriteLog("MyKS.dat: the blocks hold a name that cannot be stored; nothing changed");
      return false;
    }
    // Observers hear only of an accepted Assign; a refused one has already returned.
    Plate().Notify();
    return true;
  }
  bool DeleteBlock(std::string_view name) override {
    (void)Plate().DeletePlate(name, false);
    return SaveAndNotify();
  }
  bool AddCodes(std::string_view name, std::span<const std::string> codes) override {
    // Results for single codes are dropped, so the caller learns only whether the one save after
    // the loop worked. An empty list still saves and notifies.
    for (const std::string& code : codes) (void)Plate().AddStock(name, code, false);
    return SaveAndNotify();
  }
  bool RemoveCodes(std::string_view name, std::span<const std::string> codes) override {
    for (const std::string& code : codes) Plate().RemoveStock(name, code, false);
    return SaveAndNotify();
  }

 private:
  static TUserStockPlate& Plate() { return GetStockPlateManager().UserPlates(); }
  // Notifies even when the save failed, since the plate in memory may have changed by then and
  // observers must show it. The result speaks for the file only.
  static bool SaveAndNotify() {
    const bool saved = Plate().Save();
    Plate().Notify();
    return saved;
  }
};

TPlateUserBlockStore& PlateUserBlockStoreOfApp() {
  static TPlateUserBlockStore store;
  return store;
}

}  // namespace

void RegisterUserBlockStore() { SetUserBlockStore(&PlateUserBlockStoreOfApp()); }
void UnregisterUserBlockStore() {
  // Clears the slot only while it still holds this store, so a store set by someone else in the
  // meantime stays.
  if (UserBlockStore() == &PlateUserBlockStoreOfApp()) SetUserBlockStore(nullptr);
}

void SetUserBlockStore(TUserBlockStore* store) { UserBlockStoreOfApp() = store; }
TUserBlockStore* UserBlockStore() { return UserBlockStoreOfApp(); }

std::vector<std::string> UserBlockNames(const TStockKindInfos& entries) {
  std::vector<std::string> names;
  for (const TStockKindInfo& e : entries) {
    const std::string& name = e.levels[0];
    // The first appearance decides the order: entries in blocks B, A, "", B give B, A.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace qa::app

// The hook slots of this file (see core/HookCensus.h).
namespace qa::app {
namespace {
[[maybe_unused]] const bool kHookSlotsOfUserBlocks = RegisterHookSlots({
    {"UserBlockStore", THookOwner::kStartUp, +[] { return (UserBlockStoreOfApp()) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa::app
