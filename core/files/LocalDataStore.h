// The local history stores as the stock model reaches them: the block stores
// and the per-stock history files behind the IStockDataStore interface of
// core/StockDataStore.h, and the start-up steps that make them.
//
// Threads: the store's operations run on the GUI thread with the global data
// lock held (the interface's contract). InitLocalDataGlobals runs once at
// start-up before any worker thread.
#pragma once

#include <cstdint>

#include "core/StockDataStore.h"

namespace qa {

class TLocalDataStore final : public IStockDataStore {
 public:
  // Block-store records of the kind, merged with source 2, days created. A
  // store whose blocks hold fewer records than the index says raises
  // TFileDataError (BlockStore.h); it reaches the caller that asked for the
  // stock's data.
  bool LoadStoreBlocks(TStock& stock, int kind) override;
  bool LoadStkFile(TStock& stock, int kind) override;
  void DeleteStkFiles(const TStock& stock, int kind) override;
  void ClearStoreBlocks(int32_t code, int kind) override;
};

// Start-up of the local data, in this order: creates the folders "Data",
// "History", "STK" and "DAY" in the program folder when missing (a failure
// is ignored); removes the temporary files of whole-file rewrites that a
// killed process left in the program folder (logged); makes the global data lock and the program-wide stop event
// (core/Globals.h); makes the nine block stores (a damaged index is logged
// and that store starts empty); registers the process-wide TLocalDataStore
// and the stock manager's history-file loader (SetHistoryFileLoader: base
// records of a code without a stock add that stock first).
void InitLocalDataGlobals();

}  // namespace qa
