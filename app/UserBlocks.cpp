#include "app/UserBlocks.h"

#include <algorithm>

namespace qa::app {
namespace {

TUserBlockStore*& UserBlockStoreOfApp() {
  static TUserBlockStore* store = nullptr;
  return store;
}

}  // namespace

void SetUserBlockStore(TUserBlockStore* store) { UserBlockStoreOfApp() = store; }
TUserBlockStore* UserBlockStore() { return UserBlockStoreOfApp(); }

std::vector<std::string> UserBlockNames(const TStockKindInfos& entries) {
  std::vector<std::string> names;
  for (const TStockKindInfo& e : entries) {
    const std::string& name = e.levels[0];
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace qa::app
