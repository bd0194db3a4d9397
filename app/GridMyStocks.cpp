/*
 * Answers the stock grids' my-stock questions by forwarding them to the program's own functions
 * through one static provider.
 */
#include "app/GridMyStocks.h"

#include "app/MyStocks.h"
#include "views/StockGrid.h"

namespace qa::app {

namespace {

class GridMyStocksProvider final : public IMyStocks {
 public:
  // Without app:: the name would find this member and call itself.
  bool SameAsMyStocks(const TStockPtrList& list) const override { return app::SameAsMyStocks(list); }
  TColor GetMyStockColor(const std::string& code, TColor def) const override {
    return app::GetMyStockColor(std::string_view(code), def);
  }
};

GridMyStocksProvider g_grid_my_stocks;

}  // namespace

void RegisterGridMyStocks() { SetMyStocks(&g_grid_my_stocks); }

void UnregisterGridMyStocks() {
  // Clears the registration only while it is this provider's, so another one set later stays.
  if (qa::MyStocks() == &g_grid_my_stocks) SetMyStocks(nullptr);
}

}  // namespace qa::app
