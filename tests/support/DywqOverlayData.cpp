/*
 * Fills a script with signal rows on the newest twenty trading days and with one table of hint
 * texts. Which stock signals on which day follows from the sum of stock index, day index and type,
 * so runs repeat. The table replaces the script's earlier hints, so records meant to join it
 * through AddHintRecords must be added after this call or they are lost.
 */
#include "tests/support/DywqOverlayData.h"

#include <cstring>

#include "platform/Text.h"

namespace qa::test {

namespace {

std::string HintRecord(uint8_t type, uint16_t code, const std::string& text) {
  std::string r(403, '\0');
  r[0] = static_cast<char>(type);
  r[1] = static_cast<char>(code & 0xFF);
  r[2] = static_cast<char>(code >> 8);
  const std::string gbk = Utf8ToGbk(text);
  // Copies at most 400 bytes, the room behind type and code; a shorter text leaves zeros behind
  // it.
  std::memcpy(r.data() + 3, gbk.data(), gbk.size() < 400 ? gbk.size() : 400);
  return r;
}

}  // namespace

std::vector<std::string> DywqOverlayHintRecords() {
  static const char* kHigh[] = {"短线冲高，逢高减仓", "上攻乏力，注意回落风险", "高位滞涨，适当止盈"};
  static const char* kLow[] = {"短线见底，可逢低关注", "下跌动能衰竭，持股待涨", "低位企稳，分批建仓"};
  std::vector<std::string> records;
  for (uint16_t code = 1; code < 200; ++code) {
    records.push_back(HintRecord(0, code, kHigh[code % 3]));
    records.push_back(HintRecord(1, code, kLow[code % 3]));
  }
  for (uint16_t code = 1; code < 10; ++code) {
    records.push_back(HintRecord(145, code, code % 2 ? "后市看多" : "震荡整理"));
    records.push_back(HintRecord(114, code, "资金快速流入"));
  }
  return records;
}

void AddDywqOverlayData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days) {
  const size_t from = days.size() > 20 ? days.size() - 20 : 0;
  // High and low points of the 5-minute period (the day-or-longer periods
  // read the day records' sections).
  for (uint8_t type : {0, 1}) {
    std::vector<DywqScript::Row> rows;
    for (size_t k = from; k < days.size(); ++k) {
      for (size_t c = 0; c < codes.size(); ++c) {
        if ((c + k + type) % 3 != 0) continue;
        // The value stays within 1..199, the codes that have hint texts: stock index 2 on day
        // index 10 gives 1 + 24 % 199 = 25.
        rows.push_back({codes[c], 4, 0, days[k], type == 0 ? 103000 : 140000, static_cast<uint8_t>(type == 0 ? 2 : 1),
                        static_cast<int32_t>(1 + (c * 7 + k) % 199)});
      }
    }
    script.SetItems(type, std::move(rows));
  }
  // Pools and AI: day and week signals (the panes ask for every period).
  for (uint8_t type : {141, 145, 149, 150}) {
    std::vector<DywqScript::Row> rows;
    for (size_t k = from; k < days.size(); ++k) {
      for (size_t c = 0; c < codes.size(); ++c) {
        if ((c + k + type) % 4 != 0) continue;
        const int32_t value = static_cast<int32_t>(1 + (c + k) % 9);
        const uint8_t sign = static_cast<uint8_t>((c + k) % 2 ? 2 : 1);
        rows.push_back({codes[c], 0, 0, days[k], 100000, sign, value});
        // For type 150 a sum c + k of 2 passes the test above and is even, so a week row joins the
        // day row. For type 141 the sum must leave 3 on division by 4, which is odd, and the day
        // row stands alone.
        if ((c + k) % 2 == 0) rows.push_back({codes[c], 1, 0, days[k], 100000, sign, value});
      }
    }
    script.SetItems(type, std::move(rows));
  }
  script.SetHintTable(1, DywqOverlayHintRecords());
}

}  // namespace qa::test
