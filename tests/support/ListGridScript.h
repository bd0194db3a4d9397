// The answers a synthetic market gives to the list grids' own requests, for
// the quote test server (add it beside MarketScript; it installs commands of
// its own):
//   25 (kind)                            -> 25  the rankings of kind 81-84:
//        nine lists of ten (list, position, code, previous close, close,
//        value); list L holds the stocks from L on, in turn, with values
//        falling from 1000 + 100 x (10 - position)
//   249                                  -> 249 the company values of every
//        stock that is no index (code and the 72-byte block of
//        core/BasicValues.h): capitals, profit, report date, earnings per
//        share and the further values; an index has no float shares
// The row rankings (26) are RankingScript's.
//   250                                  -> 250 company-data version 1
//   178 (code, count, time, date, kind)  -> 178 the stock's newest `count`
//        information messages later than (date, time): 25 a stock, one a
//        day back from the market date, categories 0-6 in turn, titles
//        "<name>消息<i>" (every seventh without a title); kind as asked
// Threads: handlers run on the server thread; the model must outlive them.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

class ListGridScript {
 public:
  static constexpr uint8_t kFrameSortLists = 25;
  static constexpr uint8_t kFrameStockNews = 178;
  static constexpr uint8_t kFrameCompanyData = 249;
  static constexpr uint8_t kFrameCompanyVersion = 250;
  static constexpr int kNewsPerStock = 25;

  ListGridScript(QuoteTestServer& server, const SyntheticQuotes& market);
  ListGridScript(const ListGridScript&) = delete;
  ListGridScript& operator=(const ListGridScript&) = delete;

  // The code at a position of a list of the 8X rankings; 0 for none.
  int32_t SortListCode(int32_t list, int32_t position) const;
  std::string SortListsAnswer(int32_t kind) const;
  std::string CompanyDataAnswer() const;
  std::string NewsAnswer(int32_t code, int32_t count, int32_t date, int32_t time, int32_t kind) const;

 private:
  const SyntheticQuotes& market_;
};

}  // namespace qa::test
