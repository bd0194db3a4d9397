// The quote a view shows for a code, with the suspended-stock list's rule:
// the real-time quote of the code (other markets through their provider),
// refused for a listed stock that has not traded today. Kept beside the
// other-market quote reader, which it needs; the list itself lives with the
// data manager's caches (quote/LogicCaches.h).
//
// GUI thread only.
#pragma once

#include <string_view>

#include "quote/outside/OtherMarket.h"

namespace qa {

class TStockData_TPGP;

// GetRealTimeQuote of the code; false when that fails, and false when the
// quote has a code, its date is the list's date, its last price, best bid,
// best ask, volume and amount are all 0 and the code is listed.
bool GetQuote(const TStockData_TPGP& tpgp, std::string_view code_text, RDataRecord_RT_A& out);

}  // namespace qa
