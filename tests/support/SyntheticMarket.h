// A synthetic market written in the real file formats, for tests, the demo
// and benchmarks. The same stock count and seed always give the same files.
//
// For now it writes the stock list ("StockCode.dat"); day bars and minute
// bars of the same stocks are to follow, each with a Write... of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SampleStockList.h"

namespace qa::test {

class SyntheticMarket {
 public:
  // `stock_count` stocks (clamped to SampleStockCapacity()), sorted by code text.
  explicit SyntheticMarket(int stock_count, uint64_t seed = 1);

  const std::vector<TSampleStock>& Stocks() const { return stocks_; }
  uint64_t Seed() const { return seed_; }

  // Writes "StockCode.dat" into the folder (made when missing); returns its
  // path, or "" when it could not be written.
  std::string WriteStockCodeFile(const std::string& folder) const;

 private:
  uint64_t seed_;
  std::vector<TSampleStock> stocks_;
};

}  // namespace qa::test
