// A program folder holding a synthetic market's day bars as a download
// leaves it, for the tests that run the real main window over it, and the
// reference scripts (tests/tools/*.py) that compute what it must show from
// the same files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StockType.h"

namespace qa::test {

class SyntheticMarket;
class TempDir;

// One stock's day bars over the trading days given (a stock may leave days out).
using DayBarHistory = std::function<std::vector<RDataRecords_STK_ORG_K>(int32_t code, const std::vector<int32_t>& dates)>;

// Writes into dir, which must be the program folder (TempDir(true)): the
// market's stock list, a "QaStock.ini" that stays offline and skips the
// disclaimer, each stock's day file from history, and the newest history
// file with the bars of the last of dates. False (with a test failure
// added) when a file could not be written.
bool WriteDayBarFolder(const TempDir& dir, const SyntheticMarket& market, const std::vector<int32_t>& dates,
                       const DayBarHistory& history);

// The non-empty lines that `python3 tests/tools/SCRIPT ARGS...` prints,
// without their line ends; empty when it could not be run.
std::vector<std::string> ReferenceScriptLines(const std::string& script, const std::vector<std::string>& args);

}  // namespace qa::test
