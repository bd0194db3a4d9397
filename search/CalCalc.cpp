/*
 * Works out a trade's costs and profit from the typed texts. CalUsesARates picks the rate pair,
 * blanks are replaced by defaults, and the fees computed for each side then feed the amounts and
 * the profit. No state is kept.
 */
#include "search/CalCalc.h"

#include <algorithm>
#include <cmath>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/Text.h"

namespace qa::search {
namespace {
std::string CalTrimmed(const std::string& s) { return std::string(Trim(s)); }
}  // namespace

bool CalUsesARates(const std::string& code_text) {
  const std::string t = CalTrimmed(code_text);
  return t.empty() || IsAShareCodeText(t) || IsBjStockCodeText(t);
}

TCalResult CalRecalculate(const TCalInput& in) {
  TCalResult r;
  const std::string code = CalTrimmed(in.code);
  const bool a_rates = CalUsesARates(in.code);
  const double c = a_rates ? in.rates.a_fee : in.rates.b_fee;
  const double d = a_rates ? in.rates.a_tax : in.rates.b_tax;
  const double p = conv::StrToFloatDef(in.buy_price, 0);
  // The profit percentage divides by this price, so without one nothing is computed.
  if (p == 0) return r;
  int64_t n = conv::StrToIntDef(in.count, 0);
  if (n == 0) n = IsShBShareCodeText(code) ? 1000 : 100;
  // The price at which proceeds less percentage costs equal the outlay: 0.35 and 0.20 on 10 give
  // 10.055 / 0.9945 = 10.11. Minimum commission and transfer fee are left out.
  const double balance = (c / 100 + 1 + d / 100) * p / (1 - c / 100 - d / 100);
  // NaN marks unreadable text, so a typed 0 still counts as a price.
  double s = conv::StrToFloatDef(in.sale_price, std::nan(""));
  if (std::isnan(s)) s = in.current_price != 0 ? in.current_price : balance;
  const bool sh_a = IsShanghaiACodeText(code);
  const double min_commission = sh_a ? 10 : 5;
  const double nd = static_cast<double>(n);
  // 100 shares at 10 and 0.35 % make 3.5, raised to the minimum.
  const double buy_commission = std::max(c * nd * p / 100, min_commission);
  const double sale_commission = std::max(c * nd * s / 100, min_commission);
  double buy_fee = d * nd * p / 100 + buy_commission;
  double sale_fee = d * nd * s / 100 + sale_commission;
  if (sh_a) {
    // Integer division: 250 shares count as 2 hundreds, a fee of 0.2 on each side.
    const double transfer = static_cast<double>(n / 100) / 10;
    buy_fee += transfer;
    sale_fee += transfer;
  }
  r.computed = true;
  r.count = n;
  r.sale_price = s;
  r.balance_price = balance;
  r.buy_fee = buy_fee;
  r.sale_fee = sale_fee;
  r.buy_amount = nd * p + buy_fee;
  r.sale_amount = nd * s - sale_fee;
  // Equals sale_amount less buy_amount. For 1000 shares bought at 10 and sold at 11 with fees of
  // 55 and 60.5 it is 884.5, or 8.845 % of the 10000 paid before fees.
  r.profit = nd * (s - p) - buy_fee - sale_fee;
  r.profit_percent = r.profit / (nd * p) * 100;
  return r;
}

}  // namespace qa::search
