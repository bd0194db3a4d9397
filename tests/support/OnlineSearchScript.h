// The quote test server's answers to the online searches and the opening
// volume lists, built here independently of the client's encoders:
//   214 stock search (type, search days, day count, period) -> the request's
//       fields echoed with the codes of that period (some periods empty);
//   216 queue search (period, all flag, day count, conditions) -> one answer
//       per period (every queue period for the all flag) with the
//       conditions echoed;
//   213 limit-up counts (day count) -> (code, count) records;
//   187 opening volume-ratio list (kind, count, start) -> (code, ratio);
//   186 opening volumes (codes as text) -> the three volumes of each code
//       but the one the script leaves without (the market date's records).
// The answers are pure functions of the request and the code list, so a
// test computes what the window must show from the same functions.
// Each answered stock search is counted and reported through the log
// callback ("zxss type T days C period P/N").
//
// Threads: handlers run on the server thread; the script is immutable after
// construction except for the counter (atomic).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class OnlineSearchScript {
 public:
  using Log = std::function<void(const std::string&)>;
  // The answers over `codes` (a test computes the expected views from a
  // script it never attaches).
  OnlineSearchScript(std::vector<int32_t> codes, int32_t market_date, Log log = nullptr);
  // Answers the server's frames 186, 187, 213, 214 and 216.
  void Attach(QuoteTestServer& server);
  // The codes the program's test server answers over: the first twelve
  // stocks that are no index.
  template <class Market>
  static std::vector<int32_t> CodesOf(const Market& market) {
    std::vector<int32_t> out;
    for (const auto& st : market.Stocks()) {
      if (out.size() < 12 && !market.IsIndex(st.code)) out.push_back(st.code);
    }
    return out;
  }

  // The codes a stock search answers for a period (period code, day count).
  std::vector<int32_t> SearchCodes(int type, int days, int32_t period_days, int period) const;
  // The ratio list of a kind: (code, ratio) pairs.
  std::vector<std::pair<int32_t, float>> RatioList(int kind) const;
  // The three opening volumes (shares) of a code; false for the code left
  // without them.
  bool OpeningVolumes(int32_t code, std::array<int64_t, 3>& out) const;
  // The code the opening volumes skip.
  int32_t CodeWithoutVolumes() const;
  int StockSearchesAnswered() const { return searches_.load(); }

  std::vector<std::string> Answer(uint8_t command, std::string_view payload);

 private:
  std::vector<int32_t> codes_;
  int32_t market_date_;
  Log log_;
  std::atomic<int> searches_{0};
};

}  // namespace qa::test
