/*
 * Asks a MarketScript for minute bars once per period by calling AnswerBody directly, so no
 * connection or frame wrapping takes part, and decodes each body into an entry.
 */
#include "tests/support/MinutePeriodBars.h"

#include <string>

#include "core/Period.h"
#include "tests/support/MarketBodies.h"

namespace qa::test {

std::vector<PeriodMinuteBars> MinuteBarsOfEveryPeriod(const MarketScript& script, int32_t code, int32_t first,
                                                      int32_t last) {
  std::vector<PeriodMinuteBars> out;
  for (const uint8_t period : kMinutePeriodOrder) {
    PeriodMinuteBars entry;
    entry.period = period;
    entry.minutes = PeriodMinutes(period);
    MinuteRequest request;
    request.minutes = entry.minutes;
    request.code = code;
    request.first = first;
    request.second = last;
    const std::string body = script.AnswerBody(MarketScript::kFrameMinuteBars, EncodeMinuteRequest(request));
    MinuteBody decoded;
    // A missing, undecodable or wrong-length answer still gets its entry, with bars left empty, so
    // the results stay aligned with kMinutePeriodOrder.
    entry.answered = !body.empty() && DecodeMinuteBody(body, decoded) && decoded.minutes == entry.minutes;
    if (entry.answered) entry.bars = std::move(decoded.bars);
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace qa::test
