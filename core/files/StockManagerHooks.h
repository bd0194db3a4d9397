// Wires the process-wide stock manager into the file layer: the stock-list
// names of the code-text helpers (DataPaths/RecordFile name lookups) come
// from GetStockManager().
//
// Call once at start-up, before other threads use the code-text helpers.
// The lookup reads the manager, which belongs to the GUI thread: callers of
// GetCodeTextAndName on other threads must not race a stock-list load.
#pragma once

namespace qa {

void RegisterStockManagerHooks();

}  // namespace qa
