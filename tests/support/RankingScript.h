// Rankings for the quote test server, answered from a SyntheticQuotes model:
//   26 (kind, start, count: int32 each) -> 26  the row ranking of kind 31 or
//        60-64: int32 kind, int32 total (the stocks of the kind's market),
//        int32 count, then per row int32 code and int16 row (0 the first), rows
//        start .. start + count - 1 (fewer at the end; none past it); another
//        kind is answered with total 0 and no rows. Each kind holds its own
//        market (60 Shanghai and Shenzhen A, 61 Shanghai A, 62 Shanghai B,
//        63 Shenzhen A, 64 Shenzhen B; 31 every stock that is no index),
//        sorted by the change in percent at the market time, the largest
//        first (equal changes by code; stocks without a trade last); the
//        page's real-time records follow in a 206 answer (mode 1) at the
//        market time
//   25 (kind: int32)                    -> 25  the eight-list ranking of kind
//        81-84: a record body (version 1, mode 1, 22-byte records, a 2-byte
//        extension with the kind): nine lists of up to ten positions, each u8
//        list, u8 position, int32 code, int32 reference price (previous
//        close), int32 price (last), int64 value; other kinds get no answer.
//        The lists rank the traded stocks of the kind's market (81 Shanghai
//        A, 82 Shanghai B, 83 Shenzhen A, 84 Shenzhen B) at the market time,
//        values as the client shows them: 0 change, 1 fall (negated), 2
//        amplitude, 3 rise since the open, 4 fall since the open (negated),
//        in hundredths of a percent; 5 volume against the market's mean volume
//        in hundredths; 6 and 7 the bid/ask ratio's top and bottom (7
//        negated), hundredths of a percent; 8 the amount in yuan
// Tests name the code of a row with RowCode and SortCode. Install next to MarketScript and
// QuoteLoginScript (disjoint commands). Handlers run on the server thread;
// the model must outlive the server's use of them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

class RankingScript {
 public:
  static constexpr uint8_t kFrameRowRanking = 26;
  static constexpr uint8_t kFrameSortRanking = 25;
  static constexpr uint8_t kFrameRealTime = 206;
  static constexpr size_t kRowRecordSize = 4 + 2;
  static constexpr size_t kSortRecordSize = 1 + 1 + 4 + 4 + 4 + 8;
  static constexpr int kSortLists = 9;
  static constexpr int kSortPositions = 10;

  RankingScript(QuoteTestServer& server, const SyntheticQuotes& market, int32_t market_time = 150000);
  RankingScript(const RankingScript&) = delete;
  RankingScript& operator=(const RankingScript&) = delete;

  // Whether the kinds have rankings.
  static bool IsRowKind(int32_t kind);
  static bool IsSortKind(int32_t kind);
  // Whether a code belongs to the market of a row ranking's kind.
  static bool InRowKind(int32_t kind, int32_t code);
  // The rankable stocks (no indexes), in stock-list order.
  const std::vector<int32_t>& Rankable() const { return rankable_; }
  // The codes of a row ranking in row order (empty for another kind).
  const std::vector<int32_t>& RowCodes(int32_t kind) const;
  // The code at row (0-based) of a row ranking; 0 past its end.
  int32_t RowCode(int32_t kind, int row) const;
  // The code at (list, position) of an eight-list ranking, and the value it
  // carries (0 for either past the list's end).
  int32_t SortCode(int32_t kind, int list, int position) const;
  int64_t SortValue(int32_t kind, int list, int position) const;

  // The reply bodies (empty: no answer).
  std::string RowRankingBody(std::string_view request) const;
  std::string SortRankingBody(std::string_view request) const;
  // The codes of the rows a row-ranking request asks for, in row order.
  std::vector<int32_t> PageCodes(std::string_view request) const;

 private:
  QuoteTestServer& server_;
  const SyntheticQuotes& market_;
  int32_t market_time_;
  std::vector<int32_t> rankable_;
  // The row rankings by kind (31, 60..64), made once at construction.
  std::map<int32_t, std::vector<int32_t>> rows_;
  // The eight-list rankings by kind (81..84): per list the (code, value)
  // pairs in position order.
  struct SortEntry {
    int32_t code = 0;
    int64_t value = 0;
  };
  std::map<int32_t, std::vector<std::vector<SortEntry>>> sorts_;
};

}  // namespace qa::test
