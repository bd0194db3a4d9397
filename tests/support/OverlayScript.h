// The side-panel and chart-overlay answers of the quote test server, all
// derived from a SyntheticQuotes model and its seed, so the same options give
// the same answers on every run:
//
//   211 (mode 0)          -> 211  counts of the market's stocks by change range
//                                 (one 24-byte record: date, ten uint16 counts)
//   211 (mode 1, range r) -> 211  the codes of range r (extension: date,
//                                 20 zero bytes, r)
//   205                   -> 205  the suspended stocks (extension: list kind 0)
//   138                   -> 137  the minute signs of the market date
//   140 (no codes)        -> 140  every level signal of the market date
//                                 (levels 4 to 10, star grades 0 to 8)
//   139 (text of codes)   -> 139  the level signals of those codes
//   218 subtype 13 "KIND,FIRST,LAST,COUNT"
//                         -> 218  intraday highs and lows as JSON (style 1): of
//                                 one stock when KIND is its six-digit code,
//                                 else of every stock; FIRST 0 is the market
//                                 date; a date without data gives no rows
//   202, 212, 208, 247, 248 (DywqScript): signals of type 114 on the last
//                                 trading days, the same as a stock's items,
//                                 and the hint texts of their values
//
// Ranges (the index of a count): 0 limit up, 1 limit down, 2 above 7 %,
// 3 below -7 %, 4 5-7 %, 5 -5..-7 %, 6 3-5 %, 7 -3..-5 %, 8 0-3 %
// (unchanged included), 9 below 0 to -3 %. Indexes are left out.
//
// Highs and lows: every stock that is no index has, on each trading day, a
// high and a low in one minute and one more high and one more low at other
// minutes; on the market date only those at or before the market time.
//
// Threads: handlers run on the server thread; the queries are const and may
// be called from any thread. The script and the model must outlive the
// server's use of the handlers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/DywqScript.h"
#include "tests/support/InfoScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"

namespace qa::test {

class OverlayScript {
 public:
  static constexpr uint8_t kFrameRangeCounts = 211;
  static constexpr uint8_t kFrameSuspended = 205;
  static constexpr uint8_t kFrameMinuteSignsAsk = 138;
  static constexpr uint8_t kFrameMinuteSigns = 137;
  static constexpr uint8_t kFrameLevelSignalsOf = 139;
  static constexpr uint8_t kFrameLevelSignals = 140;
  static constexpr uint8_t kFrameJson = 218;
  static constexpr int32_t kSubtypeHighLow = 13;
  static constexpr int32_t kSubtypeTrafficLight = 12;
  // The region-level calculation of one stock: its level records of the
  // last 60 trading days, the values history kind 5 serves.
  static constexpr int32_t kSubtypeRegionLevel = 5;
  static constexpr uint8_t kSignalType = 114;
  // Trading days (ending at the market date) that carry type-114 signals.
  static constexpr int kSignalDays = 20;

  struct Options {
    int32_t market_time = 150000;  // hhnnss of the market date
  };

  struct HighLow {
    int32_t code = 0;
    int32_t date = 0;
    int32_t time = 0;  // hhnnss
    bool high = true;
    int32_t value = 0;  // the point's number in its day, from 1
    bool operator==(const HighLow&) const = default;
  };

  // Installs the handlers on server (those of DywqScript with them). Does
  // not start it.
  OverlayScript(QuoteTestServer& server, const SyntheticQuotes& market);
  OverlayScript(QuoteTestServer& server, const SyntheticQuotes& market, const Options& options);
  OverlayScript(const OverlayScript&) = delete;
  OverlayScript& operator=(const OverlayScript&) = delete;

  void SetMarketTime(int32_t hhnnss) { market_time_.store(hhnnss); }
  int32_t MarketTime() const { return market_time_.load(); }

  // --- The model ---
  // The range (0-9, see above) of a stock at the market time; -1 for an
  // index or a stock without a quote.
  int RangeOf(int32_t code) const;
  std::array<uint16_t, 10> RangeCounts() const;
  std::vector<int32_t> RangeCodes(uint8_t range) const;
  // Never 600000, 688001 or 300001 (the stocks tests look at).
  std::vector<int32_t> SuspendedCodes() const;
  // (date, time, bits, code) of the market date at or before the market time.
  std::vector<std::array<int32_t, 4>> MinuteSigns() const;
  // (date, time, code, value1, value2); `codes` empty: every stock.
  std::vector<std::array<int32_t, 5>> LevelSignals(const std::vector<int32_t>& codes) const;
  // Ordered by time, then high before low. The points of a day carry
  // distinct values, since the client keeps one point of a stock, date,
  // kind and value.
  std::vector<HighLow> HighsLows(int32_t code, int32_t date) const;
  std::vector<DywqScript::Row> Type114Signals() const;
  // Titles of the stock messages (channel 0) of 600000 and a few more
  // stocks, ids from first_id on: for InfoScript's message list.
  std::vector<InfoMessage> StockMessages(int32_t first_id) const;

  // --- Bodies ---
  std::string RangeCountBody() const;
  std::string RangeCodesBody(uint8_t range) const;
  std::string SuspendedBody() const;
  // The JSON reply of a high/low request text, in a frame-218 body of the mode.
  std::string HighLowBody(uint16_t mode, std::string_view request_text) const;

  DywqScript& dywq() { return dywq_; }

 private:
  void Install(QuoteTestServer& server);
  uint64_t Mix(int32_t code, int32_t a, int32_t b = 0) const;
  bool TradedDay(int32_t date) const;

  const SyntheticQuotes& market_;
  std::atomic<int32_t> market_time_;
  DywqScript dywq_;
};

}  // namespace qa::test
