// The DYWQ signal items the demo quote server gives the label panes: vov
// (type 78) buy and sell numbers, 丰盈搜索 (type 76) values and the smart-
// strategy types, on the newest trading days of every stock.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/DywqScript.h"

namespace qa::test {

// The strategy types of the smart-strategy pane.
const std::vector<uint8_t>& StrategySignalTypes();

// The items of the label panes for the stocks over the trading days (oldest
// first): on the newest day of every stock the vov buy numbers 1, 2, 3, 5
// and 6 and the sell number 9; on every third day before it one vov number
// and a 丰盈搜索 value; strategy types on every fourth day.
std::vector<DywqScript::Row> DywqLabelRows(uint8_t type, const std::vector<int32_t>& codes,
                                           const std::vector<int32_t>& days);

// The vov signal list (frame 202) of the newest five trading days: the
// first twelve stocks, even places buying and odd ones selling; on the
// newest day every stock's day record, half of them reported at 143000
// (before the close), on the days before every third one at 150000; every
// fifth stock also has a 5-minute record at 103000.
std::vector<DywqScript::Row> DywqVovListRows(const std::vector<int32_t>& codes, const std::vector<int32_t>& days);

// Installs them (and the vov list) into the script.
void AddDywqLabelData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days);

}  // namespace qa::test
