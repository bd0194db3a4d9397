/*
 * Reads a code's real-time quote, then lets the suspended-stock list veto it; out may already hold
 * the refused quote when the answer is false.
 */
#include "quote/outside/TpgpQuote.h"

#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"

namespace qa {

bool GetQuote(const TStockData_TPGP& tpgp, std::string_view code_text, RDataRecord_RT_A& out) {
  if (!GetRealTimeQuote(GetRealTimeData(), code_text, out)) return false;
  return !tpgp.ListedWithoutTrade(out.code, out.date, out.last, out.bids[0].price, out.asks[0].price, out.volume,
                                  out.amount);
}

}  // namespace qa
