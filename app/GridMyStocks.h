// The stock grids' view of the program's my-stock list (views/StockGrid.h
// IMyStocks): whether a shown list is the user's list, and the colour of a
// name of the list.
#pragma once

namespace qa::app {

// Registers the provider with the grids; the unregister call removes it.
void RegisterGridMyStocks();
void UnregisterGridMyStocks();

}  // namespace qa::app
