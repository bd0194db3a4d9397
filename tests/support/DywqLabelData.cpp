/*
 * Derives signal rows from the positions of a stock and a day in the given lists, so the same
 * input gives the same rows. One builder makes rows stock by stock for the item answers, the other
 * a list in day order for the signal answers. The last function hands both to the script, which
 * replaces what it held for those types. Without trading days the builders return no rows, and the
 * empty lists are installed too.
 */
#include "tests/support/DywqLabelData.h"

#include <algorithm>

namespace qa::test {

namespace {
constexpr size_t kLabelDays = 20;
constexpr int32_t kCloseTime = 150000;
constexpr int32_t kVovTemporaryTime = 143000;
}  // namespace

const std::vector<uint8_t>& StrategySignalTypes() {
  static const std::vector<uint8_t> types = {54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66,
                                             67, 68, 69, 70, 71, 73, 74, 75, 77, 79, 128, 129};
  return types;
}

std::vector<DywqScript::Row> DywqLabelRows(uint8_t type, const std::vector<int32_t>& codes,
                                           const std::vector<int32_t>& days) {
  std::vector<DywqScript::Row> rows;
  if (days.empty()) return rows;
  const size_t from = days.size() > kLabelDays ? days.size() - kLabelDays : 0;
  const size_t last = days.size() - 1;
  for (size_t c = 0; c < codes.size(); ++c) {
    for (size_t k = from; k <= last; ++k) {
      const int32_t d = days[k];
      if (type == 78) {
        if (k == last) {
          for (int32_t v : {1, 2, 3, 5, 6}) rows.push_back({codes[c], 0, 0, d, kCloseTime, 1, v});
          rows.push_back({codes[c], 0, 0, d, kCloseTime, 2, 9});
        } else if ((k + c) % 3 == 0) {
          const uint8_t side = static_cast<uint8_t>((k / 3) % 2 ? 2 : 1);
          // Only multiples of 3 get here, so the numbers are 1, 4, 7 and 10. A stock's next row is
          // three days on, which raises k / 3 by one and so flips the side.
          rows.push_back({codes[c], 0, 0, d, kCloseTime, side, static_cast<int32_t>(1 + (k + c) % 12)});
        }
      } else if (type == 76) {
        // Remainder 1, where the vov numbers above use 0, keeps the two apart on the days before
        // the newest.
        if ((k + c) % 3 == 1) rows.push_back({codes[c], 0, 0, d, kCloseTime, 1, static_cast<int32_t>(10 + (k + c) % 80)});
      } else {
        // Strategy types: a few types on every other day, the type's place in
        // the group deciding which days.
        const auto& group = StrategySignalTypes();
        size_t place = 0;
        while (place < group.size() && group[place] != type) ++place;
        if (place == group.size()) continue;
        // Both tests can hold only when place is a multiple of 4, so types at other places get no
        // rows. Place 4 has its rows where k + c leaves 8 on division by 12.
        if ((k + c) % 4 == 0 && (k + c + place) % 12 == 0)
          rows.push_back({codes[c], 0, 0, d, kCloseTime, 1, static_cast<int32_t>(1 + (k + place) % 150)});
      }
    }
  }
  return rows;
}

std::vector<DywqScript::Row> DywqVovListRows(const std::vector<int32_t>& codes, const std::vector<int32_t>& days) {
  std::vector<DywqScript::Row> rows;
  if (days.empty()) return rows;
  const size_t from = days.size() > 5 ? days.size() - 5 : 0;
  const size_t last = days.size() - 1;
  const size_t stocks = std::min<size_t>(codes.size(), 12);
  for (size_t k = from; k <= last; ++k) {
    for (size_t c = 0; c < stocks; ++c) {
      if (k != last && (k + c) % 3 != 0) continue;
      const uint8_t side = static_cast<uint8_t>(c % 2 == 0 ? 1 : 2);
      const int32_t value = static_cast<int32_t>(1 + (k + c) % 9);
      // The newest day's day records half before the close (temporary).
      const int32_t time = k == last && c % 4 < 2 ? kVovTemporaryTime : kCloseTime;
      rows.push_back({codes[c], 0, 0, days[k], time, side, value});
      if (c % 5 == 0) rows.push_back({codes[c], 4, 0, days[k], 103000, side, value});
    }
  }
  return rows;
}

void AddDywqLabelData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days) {
  script.SetSignals(78, DywqVovListRows(codes, days));
  // The script keeps signals and items apart, so type 78 can hold both a list and items.
  script.SetItems(78, DywqLabelRows(78, codes, days));
  script.SetItems(76, DywqLabelRows(76, codes, days));
  for (uint8_t type : StrategySignalTypes()) script.SetItems(type, DywqLabelRows(type, codes, days));
}

}  // namespace qa::test
