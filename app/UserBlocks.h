// The user blocks (自定义板块) as the my-stock and block dialogs see them: the
// entries of the user plate (block name in the first level, the stock's code
// text) and the edits that rewrite its file ("MyKS.dat") and tell the plate's
// observers. The main window's plate feature provides it; until it is set,
// the dialogs show no blocks and change nothing.
//
// GUI thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/StockPlate.h"

namespace qa::app {

class TUserBlockStore {
 public:
  virtual ~TUserBlockStore() = default;
  // Every entry, in entry order.
  virtual TStockKindInfos Entries() const = 0;
  // The entries become `entries`; the file is rewritten. False (nothing
  // changed, logged) when an entry cannot be stored or the write failed.
  [[nodiscard]] virtual bool ReplaceEntries(const TStockKindInfos& entries) = 0;
  // Every entry of the block leaves; the file is rewritten at once.
  [[nodiscard]] virtual bool DeleteBlock(std::string_view name) = 0;
  // Appends (block, code) for each code not yet in the block, then one save.
  [[nodiscard]] virtual bool AddCodes(std::string_view name, std::span<const std::string> codes) = 0;
  // Every entry of the block with one of the codes leaves, then one save.
  [[nodiscard]] virtual bool RemoveCodes(std::string_view name, std::span<const std::string> codes) = 0;
};

// The store in use (nullptr: none). The caller keeps ownership.
void SetUserBlockStore(TUserBlockStore* store);
TUserBlockStore* UserBlockStore();

// The store over the stock-plate manager's user plate ("MyKS.dat"), set at
// start-up by the main window's plate feature.
void RegisterUserBlockStore();
void UnregisterUserBlockStore();

// The distinct block names of entries, in entry order (an empty name is no
// block).
std::vector<std::string> UserBlockNames(const TStockKindInfos& entries);

}  // namespace qa::app
