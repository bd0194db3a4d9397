// Deterministic sample stock lists for demos, tests and benchmarks: the same
// count and seed always give the same codes and names, on every host.
//
// A list holds the two benchmark indexes (490001 "上证指数", 399001
// "深圳成指") first when the count allows, then codes drawn from the boards
// of Shanghai, Shenzhen, ChiNext, STAR, Beijing and the two index ranges,
// with Chinese names of three or four characters (now and then "ST" and
// three characters), each at most 8 bytes in GBK. The entries are sorted by
// code text, as the stock manager keeps them.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qa {

struct TSampleStock {
  int32_t code = 0;
  std::string code_text;  // FormatCode6(code)
  std::string name;       // UTF-8
};

// The largest count MakeSampleStocks can give.
int SampleStockCapacity();

// `count` stocks (clamped to 0..SampleStockCapacity()).
std::vector<TSampleStock> MakeSampleStocks(int count, uint64_t seed);

// The bytes of a "StockCode.dat" holding the stocks in the given order.
std::string EncodeStockCodeFile(std::span<const TSampleStock> stocks);

// Replaces the file at path by EncodeStockCodeFile of the stocks; false when
// it could not be written.
[[nodiscard]] bool WriteStockCodeFile(const std::string& path, std::span<const TSampleStock> stocks);

}  // namespace qa
