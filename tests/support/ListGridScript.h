// The answers a synthetic market gives to the list grids' own requests, for
// the quote test server (add it beside MarketScript; it installs commands of
// its own):
//   249                                  -> 249 the company values of every
//        stock that is no index (code and the 72-byte block of
//        core/BasicValues.h): capitals, profit, report date, earnings per
//        share and the further values; an index has no float shares
//   250                                  -> 250 company-data version 1
//   178 (code, count, time, date, kind)  -> 178 the stock's newest `count`
//        information messages later than (date, time): 25 a stock, one a
//        day back from the market date, categories 0-6 in turn, titles
//        "<name>消息<i>" (every seventh without a title); kind as asked
// The rankings (26 the row rankings, 25 the eight-list rankings) are
// RankingScript's.
// Threads: handlers run on the server thread; the model must outlive them.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

class ListGridScript {
 public:
  static constexpr uint8_t kFrameStockNews = 178;
  static constexpr uint8_t kFrameCompanyData = 249;
  static constexpr uint8_t kFrameCompanyVersion = 250;
  static constexpr int kNewsPerStock = 25;

  ListGridScript(QuoteTestServer& server, const SyntheticQuotes& market);
  ListGridScript(const ListGridScript&) = delete;
  ListGridScript& operator=(const ListGridScript&) = delete;

  std::string CompanyDataAnswer() const;
  std::string NewsAnswer(int32_t code, int32_t count, int32_t date, int32_t time, int32_t kind) const;

 private:
  const SyntheticQuotes& market_;
};

}  // namespace qa::test
