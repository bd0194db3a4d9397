// The profit/loss calculation of the trade calculator: from the typed code,
// prices and count and the four fee rates, the break-even price, both fees,
// the money paid and received and the profit.
//
// Pure; any thread. The stock's current price and name are looked up by the
// caller (the dialog) and passed in.
#pragma once

#include <cstdint>
#include <string>

namespace qa::search {

// Percent rates, as the settings keep them.
struct TCalRates {
  double a_fee = 0.35;
  double b_fee = 0.35;
  double a_tax = 0.20;
  double b_tax = 0.20;
};

struct TCalInput {
  std::string code;        // the code edit's text
  std::string buy_price;   // the edits' texts
  std::string count;
  std::string sale_price;
  double current_price = 0;  // yuan; 0 when unknown
  TCalRates rates;
};

struct TCalResult {
  bool computed = false;  // false: no usable buy price; the outputs keep their texts
  int64_t count = 0;
  double sale_price = 0;
  double balance_price = 0;
  double buy_fee = 0;
  double sale_fee = 0;
  double buy_amount = 0;
  double sale_amount = 0;
  double profit = 0;
  double profit_percent = 0;
};

// The A rates apply to an empty code, an A-share code and a Beijing stock
// code (as typed, before the Beijing conversion); the B rates to any other.
bool CalUsesARates(const std::string& code_text);

TCalResult CalRecalculate(const TCalInput& in);

}  // namespace qa::search
