// What the statistics windows read, made from a synthetic market:
// - the fang-yuan statistics tables (day, week, month) the quote test server
//   answers: per trading day the stocks whose bar shows a square (level
//   byte 0) or a circle (100 or more) on each level, the totals counting a
//   stock once however many of its levels show one; a week's and a month's
//   record are the counts of their last trading day;
// - the per-date minute files "Min/<date>.05m" .. ".60m" (48-byte records,
//   the served minute bars of the market's minute days, every stock of a
//   date in one file, stocks in list order).
// FyStatScript answers frame 112 (body header, then table, flag, 0, value,
// second value) with a record body (version 1, 28-byte records, a 1-byte
// extension naming the table) of the asked table, all of its records.
// Handlers run on the server thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/FyStats.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

// The three tables (0 day, 1 week, 2 month), oldest first.
std::array<TFyStats, 3> FyStatTables(const SyntheticQuotes& market);
// Writes the tables into the folder's "RodoStat.dat", "RodoStatw.dat" and
// "RodoStatm.dat"; false when one could not be written.
bool WriteFyStatFiles(const std::array<TFyStats, 3>& tables, const std::string& folder);

// Writes the per-date minute files of the five minute periods into
// folder/Min; returns the number of files written (-1 on a failure).
int WriteMinuteDateFiles(const SyntheticQuotes& market, const std::string& folder);

class FyStatScript {
 public:
  static constexpr uint8_t kFrameFyStat = 112;
  FyStatScript(QuoteTestServer& server, std::array<TFyStats, 3> tables);
  FyStatScript(const FyStatScript&) = delete;
  FyStatScript& operator=(const FyStatScript&) = delete;
  const std::array<TFyStats, 3>& Tables() const { return tables_; }

 private:
  std::array<TFyStats, 3> tables_;
};

}  // namespace qa::test
