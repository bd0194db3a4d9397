// The bar fields the indicator kernels read, one flat array each, taken from
// a day list once per data change (chart/StockFunction.h computes over them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/StockType.h"

namespace qa {

struct TBarColumns {
  std::vector<int32_t> close, prev_close, high, low;
  std::vector<int64_t> volume;
  size_t size() const { return close.size(); }
};

// The columns of `bars`, reusing the vectors' storage.
void TakeBarColumns(const TDayList& bars, TBarColumns& out);

}  // namespace qa
