// What the demo quote server gives the DYWQ overlay panes so that they fire:
// signal items of the high/low, pool and AI types over several periods
// (frame 212) and hint texts of every code it sends (frame 208).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/DywqScript.h"

namespace qa::test {

// Installs the overlay items for the stocks and trading days (oldest first)
// and the hint table (version 1) into the script.
void AddDywqOverlayData(DywqScript& script, const std::vector<int32_t>& codes, const std::vector<int32_t>& days);

// The 403-byte hint records (type, code, 400 GBK text bytes).
std::vector<std::string> DywqOverlayHintRecords();

}  // namespace qa::test
