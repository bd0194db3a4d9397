// The quote test server's strategy stock pools (frame 204): the strategy
// list (kind 0), a strategy's net values (1), holdings (2) and trades (3),
// and the day bars of the index 399300 (4), answered per strategy key from
// a fixed, computed fixture: about 250 trading days of net values ending on
// the market's last day, 350 trades, open positions with gains and losses
// (one exactly even) and the index closes of the same days. Records are
// built here byte by byte, independently of the client's readers.
//
// Threads: the script is immutable after construction; its handler runs on
// the server thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qa::test {

class QuoteTestServer;

inline constexpr int kStrategyPoolDays = 250;
inline constexpr int kStrategyPoolTrades = 350;
inline constexpr int32_t kStrategyPoolIndexCode = 399300;
inline constexpr int32_t kStrategyPoolFirstKey = 1;
inline constexpr int32_t kStrategyPoolLastKey = 25;

struct StrategyPoolStock {
  int32_t code = 0;
  std::string code_text;
  std::string name;  // UTF-8
};

// The net values of a strategy in ten-thousandths of the unit, one per day.
std::vector<int32_t> StrategyPoolNetValues(int32_t key, int count);
// The index closes in thousandths, one per day.
std::vector<int32_t> StrategyPoolIndexCloses(int count);
std::string StrategyPoolName(int32_t key);

class StrategyPoolScript {
 public:
  // `stocks` are the stocks the positions and trades name (at least one).
  StrategyPoolScript(int32_t last_date, std::vector<StrategyPoolStock> stocks);
  // Registers the frame-204 handler.
  void Install(QuoteTestServer& server);
  // The reply frames' bodies for a request payload (empty for an unknown
  // kind or key).
  std::vector<std::string> Answer(std::string_view payload) const;

  const std::vector<int32_t>& Days() const { return days_; }
  // The record bytes (tests read them back through the client's readers).
  std::string InfoRecord(int32_t key) const;
  std::vector<std::string> HoldingRecords(int32_t key) const;
  std::vector<std::string> TradeRecords(int32_t key) const;

 private:
  std::vector<int32_t> days_;        // the net-value days
  std::vector<int32_t> index_days_;  // two years of index days
  std::vector<StrategyPoolStock> stocks_;
};

}  // namespace qa::test
