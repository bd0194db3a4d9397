// A synthetic market written in the real file formats, for tests, the demo
// and benchmarks. The same options always give the same files.
//
// The stock list ("StockCode.dat") and the local day history of every stock:
// the per-stock history files of kinds 1 to 5 (base bars, mid-line,
// short-line, up-share, region level) and the per-date files of the newest
// trading days, so that a program folder holds the whole market's history
// as a finished download leaves it. The bars are the quote test server's
// (SyntheticQuotes of the same options); the mid-line, short-line and
// up-share values are the signal calculator's over each stock's history, the
// region level the server's fixed values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

class SyntheticMarket {
 public:
  // `stock_count` stocks (clamped to SampleStockCapacity()), sorted by code text.
  explicit SyntheticMarket(int stock_count, uint64_t seed = 1);
  // The stocks and days of the quote test server's market of these options.
  explicit SyntheticMarket(const SyntheticQuotes::Options& options);

  const std::vector<TSampleStock>& Stocks() const { return stocks_; }
  uint64_t Seed() const { return options_.seed; }
  const SyntheticQuotes::Options& QuoteOptions() const { return options_; }

  // Writes "StockCode.dat" into the folder (made when missing); returns its
  // path, or "" when it could not be written.
  std::string WriteStockCodeFile(const std::string& folder) const;

  // Writes the day history of every stock into the program folder `folder`:
  // STK/<kind folder>/<code><ext> for kinds 1 to 5, and History/<date><ext>
  // of the same kinds for the newest `date_files` trading days (at least
  // one). Returns the number of stocks written; a file that cannot be
  // written ends the run with what was written so far (-1 when nothing).
  int WriteDayHistory(const std::string& folder, int date_files = 1) const;

  // Writes the high/low point numbers of every stock's bars (kinds 6, 10
  // and 11, the quote test server's HighLowPointNumbers) into the program
  // folder's per-stock files STK/<kind folder>/<code><ext>, as a finished
  // download of those kinds leaves them. Returns the number of stocks
  // written (-1 when nothing could be written).
  int WriteHighLowHistory(const std::string& folder) const;

 private:
  SyntheticQuotes::Options options_;
  std::vector<TSampleStock> stocks_;
};

}  // namespace qa::test
