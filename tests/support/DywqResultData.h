// The quote test server's signal lists of the signal-record result windows
// (丰盈搜索 and its kinds, 加急电报, 交易提示, davu, 财富球, 根搜索, 牛根搜索,
// viza, 财库密码, 激进战法之牛股跟踪器, 激进股池, didu): records over the
// last trading days with labels, periods, trade outcomes (first time, final
// and cumulative profit, daily profits) and the hint texts of their labels.
// Built here, independently of the client's readers.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/DywqScript.h"

namespace qa::test {

// The signal types the data covers.
const std::vector<uint8_t>& DywqResultTypes();
void AddDywqResultData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days);

}  // namespace qa::test
