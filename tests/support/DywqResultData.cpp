/*
 * Gives a script signal lists for a fixed set of types over the newest five trading days, with
 * hint texts for the three values the rows use. Types in the outcome set also get daily profits,
 * their sum and, for some rows, a sale on the newest day. The lists replace what the script held
 * for a type, while the hint records are appended to its table.
 */
#include "tests/support/DywqResultData.h"

#include <string>

#include "platform/Text.h"

namespace qa::test {
namespace {

bool IsOutcomeType(int type) {
  return type == 127 || type == 130 || type == 137 || type == 140 || type == 147 || type == 123 || type == 124 ||
         type == 125 || type == 146 || type == 148 || (type >= 151 && type <= 155);
}

// Percent text with two decimals of hundredths.
std::string Percent(int hundredths) {
  // The sign is set apart because whole-number division drops it: -50 gives 0 before the point and
  // still comes out as "-0.50".
  const int a = hundredths < 0 ? -hundredths : hundredths;
  std::string frac = std::to_string(a % 100);
  if (frac.size() < 2) frac = "0" + frac;
  return (hundredths < 0 ? "-" : "") + std::to_string(a / 100) + "." + frac;
}

}  // namespace

const std::vector<uint8_t>& DywqResultTypes() {
  static const std::vector<uint8_t> types = {
      76,  80,  81,  82,  83,  84,  86,  111, 112, 113, 114, 122, 126, 132, 85,  108, 87,  88,  89,  90,  91,  92,
      93,  94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 110, 109, 115, 116, 117, 118, 119,
      120, 121, 127, 130, 137, 140, 147, 123, 124, 125, 146, 148, 151, 152, 153, 154, 155};
  return types;
}

void AddDywqResultData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days) {
  // days.back() below needs a day, and returning here leaves the script as it was.
  if (codes.empty() || days.empty()) return;
  const size_t from = days.size() > 5 ? days.size() - 5 : 0;
  // Periods in turn: 日, 周, 2日, 120分钟, 3日.
  static constexpr std::pair<uint8_t, int32_t> kPeriods[] = {{0, 0}, {1, 0}, {3, 2}, {11, 0}, {3, 3}};
  std::vector<std::string> hints;
  for (uint8_t type : DywqResultTypes()) {
    std::vector<DywqScript::Row> rows;
    for (size_t k = from; k < days.size(); ++k) {
      for (size_t c = 0; c < codes.size(); ++c) {
        if ((c + k + type) % 3 == 0) continue;
        const auto [period, period_days] = kPeriods[(c + k) % 5];
        DywqScript::Row r;
        r.code = codes[c];
        r.date_type = period;
        r.date_days = period_days;
        r.date = days[k];
        r.time = period == 11 ? 113000 : ((c + k) % 2 ? 150000 : 103000);
        r.sign = static_cast<uint8_t>(1 + (c + k) % 2);
        r.value = static_cast<int32_t>(1 + (c * 5 + k) % 3);
        if (IsOutcomeType(type)) {
          const size_t held = days.size() - k;  // trading days since the signal, that one included
          r.first_time = r.time - 100;
          std::string daily;
          int total = 0;
          for (size_t d = 0; d < held; ++d) {
            // Rises, falls and flat days in turn.
            const int v = static_cast<int>((c * 37 + d * 53 + type) % 5) * 80 - 160;
            // The steps are -160, -80, 0, 80 and 160 hundredths. For type 127, the first stock and
            // a signal with three days held, daily becomes "0.00,-1.60,0.80" and the total
            // "-0.80".
            total += v;
            daily += (d ? "," : "") + Percent(v);
          }
          r.day_profit = daily;
          r.total_profit = Percent(total);
          if ((c + k) % 2 == 0) {
            r.sell_date = days.back();
            r.sell_time = 150000;
            // The added 35 makes the sale's profit differ from the total: a total of -80 gives
            // "-0.45".
            r.sell_profit = Percent(total + 35);
          }
        }
        rows.push_back(r);
      }
    }
    script.SetSignals(type, std::move(rows));
    for (uint16_t value = 1; value <= 3; ++value) {
      const std::string text = "案例" + std::to_string(value) + " 放量 突破 次日冲高概率较大，注意量能配合";
      hints.push_back(DywqHintRecord(type, value, Utf8ToGbk(text)));
    }
  }
  script.AddHintRecords(std::move(hints));
}

}  // namespace qa::test
