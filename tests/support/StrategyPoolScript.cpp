/*
 * Answers command 204 with made-up strategy data: Answer reads a kind and a key from the request,
 * builds fixed-size records and wraps them with PoolBody into one reply body. The figures come
 * from formulas, so a request gets the same bytes each time and a test can compute expected values
 * with the free functions here. The constructor fixes two weekday calendars from the same last
 * date, a short one for net values and holdings and a longer one for trades and index bars.
 */
#include "tests/support/StrategyPoolScript.h"

#include <cmath>
#include <cstring>

#include "platform/Text.h"
#include "tests/support/BarSeries.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

constexpr double kPoolPi = 3.14159265358979323846;
// Two years of weekdays for the index bars.
constexpr int kPoolIndexDays = 520;
constexpr int kPoolHoldings = 8;

std::string PoolF32(float v) {
  uint32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  return Le32(bits);
}

// A GBK text in a field of `width` bytes: cut to the width (a full field
// keeps no zero), padded with zeros.
std::string PoolField(std::string_view utf8, size_t width) {
  std::string gbk(CutGbk(Utf8ToGbk(utf8), width));
  gbk.resize(width, '\0');
  return gbk;
}

// Missing bytes read as 0, so an empty request looks like kind 0 in Answer and gets the strategy
// list.
uint16_t PoolU16(std::string_view p, size_t at) {
  if (p.size() < at + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(p[at]) | (static_cast<uint8_t>(p[at + 1]) << 8));
}

int32_t PoolI32(std::string_view p, size_t at) {
  if (p.size() < at + 4) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(p[at + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// size is the record length written into the body; the caller must pass records of exactly that
// length.
std::string PoolBody(uint16_t kind, int32_t id, size_t size, const std::vector<std::string>& records) {
  std::string all;
  for (const std::string& r : records) all += r;
  return RecordBodyOf(1, kind, static_cast<uint16_t>(records.size()), static_cast<uint16_t>(size), LeI32(id), all);
}

// Gains and losses of the positions: one exactly even.
constexpr double kPoolHoldingMoves[kPoolHoldings] = {0.12, -0.08, 0.0, 0.05, -0.15, 0.30, -0.02, 0.07};

}  // namespace

std::vector<int32_t> StrategyPoolNetValues(int32_t key, int count) {
  std::vector<int32_t> out;
  const double lift = 0.20 + 0.05 * (key % 4);
  for (int i = 0; i < count; ++i) {
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
    // All terms vanish at t = 0 and both sines at t = 1, so a curve runs from 10000 to 10000 * (1
    // + lift): key 1 has a lift of 0.25 and ends at 12500. Keys four apart share one curve.
    const double g = lift * t * t - 0.12 * std::sin(kPoolPi * t) + 0.02 * std::sin(2 * kPoolPi * t * 5);
    out.push_back(static_cast<int32_t>(std::lround(10000 * (1 + g))));
  }
  return out;
}

std::vector<int32_t> StrategyPoolIndexCloses(int count) {
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) {
    const double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
    // Starts at 3800000 and, as the sine completes two full waves, ends 10 percent up at 4180000.
    out.push_back(static_cast<int32_t>(std::lround(3800000 * (1 + 0.10 * t + 0.05 * std::sin(2 * kPoolPi * t * 2)))));
  }
  return out;
}

std::string StrategyPoolName(int32_t key) {
  return key == 1 ? "智能马精选策略" : "澜岳策略" + std::to_string(key) + "号";
}

StrategyPoolScript::StrategyPoolScript(int32_t last_date, std::vector<StrategyPoolStock> stocks)
    : days_(Weekdays(last_date, kStrategyPoolDays)),
      index_days_(Weekdays(last_date, kPoolIndexDays)),
      stocks_(std::move(stocks)) {
  // TradeRecords takes a remainder by the number of stocks, which must not be zero.
  if (stocks_.empty()) stocks_.push_back({600000, "600000", "浦发银行"});
}

// The handler keeps a pointer to this script, which must outlive the server's use of it; an empty
// answer sends no frame.
void StrategyPoolScript::Install(QuoteTestServer& server) {
  server.SetHandler(204, [this](Session&, const ReceivedFrame& f) {
    std::vector<std::string> frames;
    for (const std::string& body : Answer(f.payload)) frames.push_back(EncodeFrame(204, body));
    return frames;
  });
}

std::string StrategyPoolScript::InfoRecord(int32_t key) const {
  const std::vector<int32_t> values = StrategyPoolNetValues(key, kStrategyPoolDays);
  const double last = values.back() / 10000.0;
  const double previous = values[values.size() - 2] / 10000.0;
  // Gain over the last n values; a history that is too short is measured from its first value.
  auto back = [&](size_t n) {
    const size_t i = values.size() > n ? values.size() - 1 - n : 0;
    return static_cast<float>(values.back() / static_cast<double>(values[i]) - 1);
  };
  std::string r = LeI32(key) + PoolField(StrategyPoolName(key), 30) + LeI32(days_.back()) +
                  PoolF32(static_cast<float>(last)) + PoolF32(static_cast<float>(last / previous - 1));
  // The curve starts at 1, so last - 1 is the gain since the start, 0.25 for key 1.
  const float returns[8] = {back(5), back(21), back(63), 0, back(249), static_cast<float>(last - 1),
                            static_cast<float>(last - 1), 0};
  for (float v : returns) r += PoolF32(v);
  return r;
}

std::vector<std::string> StrategyPoolScript::HoldingRecords(int32_t key) const {
  std::vector<std::string> out;
  const size_t n = std::min<size_t>(kPoolHoldings, stocks_.size());
  for (size_t j = 0; j < n; ++j) {
    const StrategyPoolStock& s = stocks_[j];
    const float price = static_cast<float>(10 + j + key % 3);
    const int32_t quantity = static_cast<int32_t>(1000 * (j + 1));
    const float cost = price * static_cast<float>(quantity);
    // Applies the move to the price: the first holding of key 1 costs 11 * 1000 = 11000 and at +12
    // percent is worth about 12320.
    const float reference = price * static_cast<float>(1 + kPoolHoldingMoves[j]);
    // An even position takes the cost itself, so the two are equal with no float rounding between
    // them.
    const float value = kPoolHoldingMoves[j] == 0 ? cost : reference * static_cast<float>(quantity);
    // Holdings lie seven entries of days_ apart, counted back from the last, so eight of them need
    // at least 50 days.
    out.push_back(LeI32(days_[days_.size() - 1 - j * 7]) + PoolField(s.code_text, 8) + PoolField(s.name, 10) +
                  PoolF32(price) + LeI32(quantity) + PoolF32(cost) + PoolF32(0) + PoolF32(reference) +
                  PoolF32(value) + LeI32(0));
  }
  return out;
}

std::vector<std::string> StrategyPoolScript::TradeRecords(int32_t) const {
  std::vector<std::string> out;
  // One trade falls on each of the last days, which needs at least kStrategyPoolTrades index days.
  // The key is not used, so the strategies share the same trades.
  const size_t first = index_days_.size() - kStrategyPoolTrades;
  for (int i = 0; i < kStrategyPoolTrades; ++i) {
    const StrategyPoolStock& s = stocks_[static_cast<size_t>(i) % stocks_.size()];
    const uint8_t kind = i % 3 == 2 ? 1 : 0;
    const int32_t quantity = 100 * (1 + i % 10);
    const float price = 8.0f + static_cast<float>(i % 17) * 0.5f;
    const float amount = price * static_cast<float>(quantity);
    // 0.03 percent of the amount, rounded to hundredths, with a floor of 5. The largest possible
    // amount, 16 * 1000, gives 4.80, so each trade here carries 5.
    const float commission = std::max(5.0f, std::round(amount * 0.03f) / 100);
    // 0.1 percent, charged on kind 1 alone: trade 2 has 9 * 300 = 2700 and pays 2.70.
    const float stamp = kind != 0 ? std::round(amount * 0.1f) / 100 : 0.0f;
    out.push_back(LeI32(index_days_[first + static_cast<size_t>(i)]) + LeI32(i) + PoolField(s.code_text, 8) +
                  PoolField(s.name, 10) + std::string(1, static_cast<char>(kind)) + LeI32(quantity) + PoolF32(price) +
                  PoolF32(amount) + PoolF32(commission) + PoolF32(stamp) + PoolF32(1.0f));
  }
  return out;
}

std::vector<std::string> StrategyPoolScript::Answer(std::string_view p) const {
  const uint16_t kind = PoolU16(p, 2);
  const int32_t key = PoolI32(p, 10);
  // A request without dates reads to as 0 and gets a body with no records, whereas an unknown key
  // gets no body.
  const int32_t from = PoolI32(p, 14), to = PoolI32(p, 18);
  const bool known = key >= kStrategyPoolFirstKey && key <= kStrategyPoolLastKey;
  switch (kind) {
    case 0: {
      std::vector<std::string> records;
      for (int32_t k = kStrategyPoolFirstKey; k <= kStrategyPoolLastKey; ++k) records.push_back(InfoRecord(k));
      return {PoolBody(0, 0, 78, records)};
    }
    case 1: {
      if (!known) return {};
      const std::vector<int32_t> values = StrategyPoolNetValues(key, kStrategyPoolDays);
      std::vector<std::string> records;
      for (size_t i = 0; i < days_.size(); ++i) {
        if (days_[i] < from || days_[i] > to) continue;
        records.push_back(LeI32(days_[i]) + LeI32(values[i]) + LeI32(0));
      }
      return {PoolBody(1, key, 12, records)};
    }
    case 2:
      return known ? std::vector<std::string>{PoolBody(2, key, 50, HoldingRecords(key))} : std::vector<std::string>{};
    case 3:
      return known ? std::vector<std::string>{PoolBody(3, key, 51, TradeRecords(key))} : std::vector<std::string>{};
    case 4: {
      if (key != kStrategyPoolIndexCode) return {};
      const std::vector<int32_t> closes = StrategyPoolIndexCloses(kStrategyPoolDays);
      std::vector<std::string> records;
      // Lines the closes up with the newest days: if days_ held 250 entries, offset would be 270,
      // index day 270 would take close 0 and the last day close 249.
      const size_t offset = index_days_.size() - days_.size();
      for (size_t i = 0; i < index_days_.size(); ++i) {
        if (index_days_[i] < from || index_days_[i] > to) continue;
        // Older days than the net values repeat the first close.
        const int32_t close = closes[i >= offset ? i - offset : 0];
        std::string r = LeI32(index_days_[i]) + LeI32(close) + LeI32(close) + LeI32(close) + LeI32(close);
        // Five int32 fields fill 20 bytes; the rest of the record is sent as zeros.
        r.resize(44, '\0');
        records.push_back(std::move(r));
      }
      return {PoolBody(4, key, 44, records)};
    }
    default:
      return {};
  }
}

}  // namespace qa::test
