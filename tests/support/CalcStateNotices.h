// The server's computation-state notices (frame 203, kind 9): a text
// "key,date,time,value,state" for one computation kind, key 0 for the
// whole market or a stock's code. States: 2 or 4 during trading, 3 at noon,
// 5 after the close.
#pragma once

#include <cstdint>
#include <string>

namespace qa::test {

inline constexpr uint8_t kCalcStateFrame = 203;

// The body of one notice.
std::string CalcStateNoticeBody(uint8_t kind, int32_t key, int32_t date, int32_t time, int32_t value, uint8_t state);
// The state a computation reports at a market time hhnnss: 5 from the close
// (15:00) on, 3 in the noon break (11:30 to 13:00), 2 otherwise.
uint8_t CalcStateAt(int32_t hhnnss);

}  // namespace qa::test
