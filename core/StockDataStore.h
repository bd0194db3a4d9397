// Where a stock's local history lives, as the stock model sees it: the block
// store of each data kind and the stock's per-stock history files.
//
// The file layer implements this interface and registers one process-wide
// instance at start-up; the stock model reaches the files only through it, so
// that core/ does not depend on the file code. With nothing registered a
// stock loads nothing and deletes no file.
//
// The stored kinds are 1, 2, 3, 4, 5, 6, 8, 10 and 11; kind 0 in the delete
// operations means all nine.
//
// REQUIRES for every operation: the caller holds the global data lock, which
// keeps the save thread from rewriting the same files meanwhile. The stock
// itself belongs to the GUI thread.
#pragma once

#include <cstdint>

namespace qa {

class TStock;

class IStockDataStore {
 public:
  virtual ~IStockDataStore() = default;

  // Merges the stock's records of `kind` from the kind's block store into the
  // stock with source priority 2 and the create flag set. True when the store
  // held records of the stock.
  virtual bool LoadStoreBlocks(TStock& stock, int kind) = 0;
  // Merges the stock's per-stock history file of `kind` into the stock with
  // source priority 2 and the create flag clear (base records always create
  // their days). True when the file was read.
  virtual bool LoadStkFile(TStock& stock, int kind) = 0;
  // Deletes the stock's per-stock history file of `kind` (0: of all nine kinds).
  virtual void DeleteStkFiles(const TStock& stock, int kind) = 0;
  // Clears the stock's blocks in the block store of `kind` (0: in all nine).
  virtual void ClearStoreBlocks(int32_t code, int kind) = 0;
};

// Installs the store (not owned; nullptr unregisters). Called at start-up
// before other threads run, and by tests.
void SetStockDataStore(IStockDataStore* store);
IStockDataStore* GetStockDataStore();

// True for the kinds that have a block store and per-stock files.
bool IsStoredDataKind(int kind);

}  // namespace qa
