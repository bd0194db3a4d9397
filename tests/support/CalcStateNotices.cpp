/*
 * Builds the bytes of a state notice and picks the state that fits a market time.
 */
#include "tests/support/CalcStateNotices.h"

#include "tests/support/WireBytes.h"

namespace qa::test {

std::string CalcStateNoticeBody(uint8_t kind, int32_t key, int32_t date, int32_t time, int32_t value, uint8_t state) {
  const std::string text = std::to_string(key) + ',' + std::to_string(date) + ',' + std::to_string(time) + ',' +
                           std::to_string(value) + ',' + std::to_string(state);
  // The fixed part is 20 bytes: 12 here, the kind padded to 4, then an int32. The text follows,
  // its length already given.
  std::string body = Le16(1) + Le16(9) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(8);
  body += static_cast<char>(kind);
  body.append(3, '\0');
  body += LeI32(1);  // the notice carries a state
  body += text;
  return body;
}

uint8_t CalcStateAt(int32_t hhnnss) {
  if (hhnnss >= 150000) return 5;
  if (hhnnss >= 113000 && hhnnss < 130000) return 3;
  return 2;
}

}  // namespace qa::test
