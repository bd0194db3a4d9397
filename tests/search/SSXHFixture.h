// Day bars with known life and death signals for the statistics tests: the
// 60 closes of tests/data/signals/ssxh60.csv, whose signal bars an
// independent script found (ssxh60_expected.csv: deaths at 15, 21, 26, 31,
// 42, 48, 53 and a life at 45), and their mirror (22000 - close), where
// every death becomes a life and the life a death: MACD is linear in the
// closes, so the mirror negates DIF and BAR and swaps red and green runs.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/StockType.h"

namespace qa::search::test {

inline std::vector<std::pair<int32_t, int32_t>> Ssxh60() {
  std::vector<std::pair<int32_t, int32_t>> out;
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/signals/ssxh60.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    out.emplace_back(std::stoi(line.substr(0, 8)), std::stoi(line.substr(9)));
  }
  return out;
}

inline constexpr int32_t kMirrorBase = 22000;
inline const std::vector<int> kMirrorLifeBars = {15, 21, 26, 31, 42, 48, 53};
inline const std::vector<int> kMirrorDeathBars = {45};

// The first `count` bars (all when count < 0); mirrored or as in the file.
// Open, high and low equal the close; previous close the bar before's.
inline TDayList Ssxh60Bars(int32_t code, int count, bool mirrored, int32_t time = 0) {
  const auto rows = Ssxh60();
  TDayList out;
  int32_t prev = 0;
  for (size_t i = 0; i < rows.size() && (count < 0 || static_cast<int>(i) < count); ++i) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    const int32_t close = mirrored ? kMirrorBase - rows[i].second : rows[i].second;
    d->code = code;
    d->key_date = rows[i].first;
    d->time = time;
    d->base.prev_close = prev != 0 ? prev : close;
    d->base.open = d->base.high = d->base.low = d->base.close = close;
    d->base.volume = 1000;
    prev = close;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace qa::search::test
