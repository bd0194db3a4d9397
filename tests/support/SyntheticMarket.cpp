#include "tests/support/SyntheticMarket.h"

#include "platform/Files.h"

namespace qa::test {

SyntheticMarket::SyntheticMarket(int stock_count, uint64_t seed)
    : seed_(seed), stocks_(MakeSampleStocks(stock_count, seed)) {}

std::string SyntheticMarket::WriteStockCodeFile(const std::string& folder) const {
  const std::string path = JoinPath(folder, "StockCode.dat");
  return qa::WriteStockCodeFile(path, stocks_) ? path : std::string();
}

}  // namespace qa::test
