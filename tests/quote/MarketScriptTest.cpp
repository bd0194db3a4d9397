/*
 * Checks a made-up stock market and the scripted quote server that serves it, in three layers: the
 * model's bars, ticks and snapshots must agree with each other, the body encoders must match fixed
 * byte offsets and refuse cut-off input, and a real TCP client on the loopback address must
 * receive the model's data. The tests share one read-only market from Market(), while each server
 * test gets its own server and script from the fixture. AllExchanges() is the central table:
 * RunAll() sends every entry on a new connection, once plainly and again with compression, split
 * writes and garbage, and compares the bodies. The login tests add a login script whose follow-up
 * hands each login body to the market script, which then decides what to send unasked. The server
 * must be stopped before the scripts it calls are destroyed.
 */
#include "tests/support/MarketScript.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/SignalHooks.h"
#include "core/StockCode.h"
#include "platform/Coding.h"
#include "quote/FileCaches.h"
#include "quote/HqData.h"
#include "tests/support/MarketBodies.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/WireBytes.h"

namespace qa::test {
namespace {

constexpr int64_t kWaitMs = 5000;  // bound on reads; never elapses in a passing run
// Index codes as the model and the wire carry them. Tests pin them to the names 上证指数 and 深圳成指, so
// changing a number here breaks those lookups as well.
constexpr int32_t kShanghai = 490001;
constexpr int32_t kShenzhen = 399001;

// Built on the first call and then shared by every test in the program, so it has to stay const.
// Literal positions further down, such as days[590] or an expected count of 600, rest on its
// default options.
const SyntheticQuotes& Market() {
  static const SyntheticQuotes market;  // seed 1, 1200 stocks, 600 days to 2024-06-28
  return market;
}

// The first stock of the list that is no index.
int32_t AStock() {
  // The list order is fixed by the seed, so repeated calls give the same code, and expected values
  // taken in one place match requests built in another. The result is 0 only if the list holds
  // nothing but indexes.
  for (const TSampleStock& s : Market().Stocks()) {
    if (!Market().IsIndex(s.code)) return s.code;
  }
  return 0;
}

// Pairs of neighbouring bars whose previous close is not the close before.
std::vector<size_t> ExRightsAt(const std::vector<QuoteBar>& bars) {
  // Starts at 1 because the first bar has no earlier close to compare with, so an empty or one-bar
  // list gives no hits. Bars must be of one stock in date order. With a close of 12000 followed by
  // a bar whose prev_close is 6000, the index of that second bar is returned.
  std::vector<size_t> at;
  for (size_t i = 1; i < bars.size(); ++i) {
    if (bars[i].prev_close != bars[i - 1].close) at.push_back(i);
  }
  return at;
}

// ---------------------------------------------------------------- model

TEST(SyntheticQuotes, ListAndCalendarAreDeterministic) {
  const SyntheticQuotes& m = Market();
  EXPECT_GT(m.Stocks().size(), 1000u);
  ASSERT_NE(m.Find(kShanghai), nullptr);
  ASSERT_NE(m.Find(kShenzhen), nullptr);
  EXPECT_EQ(m.Find(kShanghai)->name, "上证指数");
  ASSERT_EQ(m.TradingDays().size(), 600u);
  EXPECT_EQ(m.MarketDate(), 20240628);
  EXPECT_TRUE(std::is_sorted(m.TradingDays().begin(), m.TradingDays().end()));

  SyntheticQuotes::Options weekend;
  weekend.last_date = 20240630;  // a Sunday: the market date is the Friday before
  weekend.day_count = 6;
  // Six trading days counted back from Friday 28 June reach over the weekend of the 22nd and 23rd,
  // so the first of them is Friday 21 June.
  EXPECT_EQ(SyntheticQuotes(weekend).TradingDays(),
            (std::vector<int32_t>{20240621, 20240624, 20240625, 20240626, 20240627, 20240628}));

  SyntheticQuotes::Options other;
  other.seed = 2;
  const int32_t code = AStock();
  // A second instance with default options must reproduce the shared one bar for bar. Only then
  // may a test compare a server's answer with values it works out itself.
  EXPECT_EQ(SyntheticQuotes().DayBars(code, 0, 0, 0, 150000), m.DayBars(code, 0, 0, 0, 150000));
  EXPECT_NE(SyntheticQuotes(other).Stocks()[5].code, m.Stocks()[5].code);
}

// The indexes the program asks for by code carry names whose first two
// characters differ (the index strip shows those), and an index's amount is
// kept in thousands of yuan, a stock's in yuan.
TEST(SyntheticQuotes, IndexesHaveTheirOwnNamesAndAmountsInThousands) {
  // A market of its own, small and five days long, because the options that add the extra codes
  // are not set on the shared one.
  SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 5;
  o.program_codes = true;
  o.view_index_codes = true;
  const SyntheticQuotes m(o);
  std::set<std::string> leads;
  // A set takes each leading pair of characters once, and insert() reports false for a repeat, so
  // the test fails at the second index that would look the same as an earlier one.
  for (int32_t code : {490001, 399001, 399005, 399006}) {
    ASSERT_NE(m.Find(code), nullptr) << code;
    const std::string& name = m.Find(code)->name;
    ASSERT_GE(name.size(), 6u) << code;
    EXPECT_TRUE(leads.insert(name.substr(0, 6)).second) << code << " " << name;  // two characters of three bytes
  }
  EXPECT_EQ(m.Find(399005)->name, "中小板指");
  EXPECT_EQ(m.Find(399006)->name, "创业板指");
  const struct {
    int32_t code;
    int64_t unit;  // yuan per stored amount
  } cases[] = {{490001, 1000}, {399006, 1000}, {600000, 1}};
  // Ticks carry running totals, so a single trade is the difference between neighbouring ticks.
  // Prices are in thousandths of a yuan: 200 shares at 12340 make 200 * 12340 / 1000 = 2468 yuan,
  // which must equal the amount's step times the unit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    for (const QuoteTick& t : m.DayTicks(c.code, m.MarketDate(), 150000)) {
      // Each tick's own volume and amount: the running totals' steps.
      static QuoteTick before;
      // The previous tick is static and survives the change to the next code, so the code has to
      // match before a difference is taken. Without that check the first tick of 399006 would be
      // measured against the last one of 490001. The first tick of each code is therefore only
      // remembered.
      if (t.time > before.time && before.code == t.code) {
        const int64_t volume = t.volume - before.volume, amount = t.amount - before.amount;
        // Stored amounts are whole units, so a step between two totals can be off by about one
        // unit. The tolerance is 1001 yuan for an index and 2 yuan for a stock.
        EXPECT_NEAR(static_cast<double>(amount) * c.unit, static_cast<double>(volume) * t.price / 1000,
                    static_cast<double>(c.unit) + 1.0);
      }
      before = t;
    }
  }
}

TEST(SyntheticQuotes, EveryStockHasExactlyOneSplitDayAndIndexesNone) {
  const SyntheticQuotes& m = Market();
  // A stride of 97 keeps the test short: a list of more than 1000 entries still gives at least 11
  // samples. The stride may miss the two main indexes, which is why they are checked by code at
  // the end.
  for (size_t i = 0; i < m.Stocks().size(); i += 97) {
    const int32_t code = m.Stocks()[i].code;
    const std::vector<QuoteBar> bars = m.DayBars(code, 0, 0, 0, 150000);
    ASSERT_EQ(bars.size(), 600u) << code;
    const std::vector<size_t> at = ExRightsAt(bars);
    if (m.IsIndex(code)) {
      EXPECT_TRUE(at.empty()) << code;
      // SplitDate() gives 0 for an index, so 0 must be read as "no split" and not as a date.
      EXPECT_EQ(m.SplitDate(code), 0);
      continue;
    }
    ASSERT_EQ(at.size(), 1u) << code;
    EXPECT_EQ(bars[at[0]].date, m.SplitDate(code));
    // Each share becomes two, so the previous close is restated at half: a close of 12360 is
    // followed by a prev_close of 6180. The slack of 10, one hundredth of a yuan, covers rounding:
    // half of 12350 rounded to 6180 doubles to 12360.
    EXPECT_NEAR(bars[at[0]].prev_close * 2, bars[at[0] - 1].close, 10);  // ten-for-ten
  }
  for (int32_t code : {kShanghai, kShenzhen}) EXPECT_TRUE(ExRightsAt(m.DayBars(code, 0, 0, 0, 150000)).empty());
}

// Every view of the same day is derived for one moment and compared with the ticks up to that
// moment. A change to how one view is generated has to keep the others in step.
TEST(SyntheticQuotes, BarsTicksAndSnapshotAgree) {
  const SyntheticQuotes& m = Market();
  const int32_t code = AStock();
  struct Case {
    int32_t now;
    size_t ticks;
    size_t trend;
  };
  // A session has 240 minutes with four ticks each, hence 960. At 10:00:00 thirty full minutes
  // give 120 ticks plus the one at 10:00:00 itself, so 121 ticks and 31 trend points, the last
  // standing for a minute just begun. After the close nothing more is added.
  const Case cases[] = {
      {150000, 960, 240},  // whole session
      {100000, 121, 31},   // 09:30:00 .. 10:00:00
      {120000, 480, 120},  // lunch break: the morning
      {153000, 960, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    const std::vector<QuoteTick> ticks = m.Ticks(code, c.now);
    ASSERT_EQ(ticks.size(), c.ticks);
    EXPECT_EQ(m.Trend(code, c.now).size(), c.trend);
    // A trend point is the latest tick of its minute, so even in an unfinished minute the last
    // point equals the last tick in full.
    EXPECT_EQ(m.Trend(code, c.now).back(), ticks.back());
    QuoteBar day;
    ASSERT_TRUE(m.DayBar(code, m.MarketDate(), c.now, day));
    EXPECT_EQ(day.open, ticks.front().price);
    EXPECT_EQ(day.close, ticks.back().price);
    // Tick volume and amount are running totals, so the day's figures are those of the last tick
    // and not a sum over the ticks.
    EXPECT_EQ(day.volume, ticks.back().volume);
    EXPECT_EQ(day.amount, ticks.back().amount);
    for (int minutes : {1, 5}) {
      const std::vector<QuoteBar> bars = m.MinuteBars(code, minutes, 0, 0, c.now);
      int64_t volume = 0;
      // Minute bars hold only their own volume, unlike ticks, so here the sum has to reach the
      // day's total. Both bar lengths must get there, also when the last bar is still open.
      for (const QuoteBar& b : bars) volume += b.volume;
      EXPECT_EQ(volume, day.volume);
      EXPECT_EQ(bars.front().prev_close, day.prev_close);
      EXPECT_EQ(bars.back().close, day.close);
      // The last bar bears the time of its latest tick, not the time at which it would end.
      EXPECT_EQ(bars.back().time, ticks.back().time);
    }
    QuoteSnapshot q;
    ASSERT_TRUE(m.Snapshot(code, c.now, q));
    EXPECT_EQ(q.last, day.close);
    EXPECT_EQ(q.high, day.high);
    EXPECT_EQ(q.low, day.low);
    EXPECT_EQ(q.volume, day.volume);
    EXPECT_EQ(q.bid[0].price, q.last);
    EXPECT_EQ(q.inner_volume + q.outer_volume, q.volume);
  }
  EXPECT_EQ(m.MinuteBars(code, 1, 0, 0, 150000).size(), 240u);
  EXPECT_EQ(m.MinuteBars(code, 5, 0, 0, 150000).size(), 48u);
  // A bar is stamped with its last second: the first five-minute bar covers 09:30:00 to 09:34:59.
  EXPECT_EQ(m.MinuteBars(code, 5, 0, 0, 150000).front().time, 93459);
  // Index 119 is the 120th minute and so the last before lunch. The next bar belongs to the
  // afternoon.
  EXPECT_EQ(m.MinuteBars(code, 1, 0, 0, 150000)[119].time, 112959);
}

// 92959 is one second before the first tick. Queries for the market date must then come back
// empty, and the bar history must end one day earlier, at position 598 of 600.
TEST(SyntheticQuotes, BeforeTheOpenTheMarketDateHasNoTrade) {
  const SyntheticQuotes& m = Market();
  const int32_t code = AStock();
  QuoteBar bar;
  EXPECT_FALSE(m.DayBar(code, m.MarketDate(), 92959, bar));
  EXPECT_EQ(m.DayBars(code, 0, 0, 0, 92959).back().date, m.TradingDays()[598]);
  EXPECT_TRUE(m.Ticks(code, 92959).empty());
  EXPECT_TRUE(m.MarketDay(m.MarketDate(), 92959).empty());
  QuoteSnapshot q;
  // The snapshot still succeeds before the open, unlike DayBar(): its last price and best bid are
  // 0, while the previous close is already known. Code that reads a snapshot therefore cannot take
  // a true result to mean that there was a trade.
  ASSERT_TRUE(m.Snapshot(code, 92959, q));
  EXPECT_EQ(q.last, 0);
  EXPECT_EQ(q.bid[0].price, 0);
  EXPECT_EQ(q.prev_close, m.DayBars(code, 0, 0, 1, 150000).back().prev_close);
}

// The arguments after the code are first day, last day and count, where 0 means no limit. The
// range is inclusive at both ends, and the count then keeps the newest entries of it.
TEST(SyntheticQuotes, RangesCountsAndUnknownCodes) {
  const SyntheticQuotes& m = Market();
  const int32_t code = AStock();
  const std::vector<int32_t>& days = m.TradingDays();
  EXPECT_EQ(m.DayBars(code, days[10], days[19], 0, 150000).size(), 10u);
  // Positions 10 to 19 hold ten days; a count of 3 leaves 17, 18 and 19.
  EXPECT_EQ(m.DayBars(code, days[10], days[19], 3, 150000).front().date, days[17]);
  EXPECT_EQ(m.DayBars(code, 0, 0, 100, 150000).front().date, days[500]);
  EXPECT_EQ(m.Signals(code, 12, days[590], 0, 0, 150000).size(), 10u);
  // An unknown signal kind, like an unknown code in the lines below, gives an empty result and no
  // error.
  EXPECT_TRUE(m.Signals(code, 50, 0, 0, 0, 150000).empty());
  EXPECT_TRUE(m.DayBars(999999, 0, 0, 0, 150000).empty());
  QuoteSnapshot q;
  EXPECT_FALSE(m.Snapshot(999999, 150000, q));
  const std::vector<int32_t> margin = m.MarginCodes();
  EXPECT_GT(margin.size(), 200u);
  EXPECT_TRUE(std::none_of(margin.begin(), margin.end(), [&](int32_t c) { return m.IsIndex(c); }));
}

// ---------------------------------------------------------------- bodies

TEST(MarketBodies, EveryTruncatedBodyFailsToDecode) {
  // Each body is kept small by a short time range or a low count, because the loop below decodes
  // every possible prefix of it.
  const SyntheticQuotes& m = Market();
  const int32_t code = AStock();
  QuoteSnapshot q;
  ASSERT_TRUE(m.Snapshot(code, 150000, q));
  const std::vector<QuoteSnapshot> snaps = {q};
  const std::vector<QuoteTick> ticks = m.Trend(code, 93500);
  const std::vector<QuoteBar> bars = m.DayBars(code, 0, 0, 3, 150000);
  const std::vector<QuoteBar> minutes = m.MinuteBars(code, 5, 0, 0, 100000);
  const std::vector<SignalValue> signals = m.Signals(code, 9, 0, 0, 4, 150000);
  const std::vector<TSampleStock> list(m.Stocks().begin(), m.Stocks().begin() + 3);

  struct Case {
    const char* name;
    std::string body;
    // A plain function pointer is enough because the decoders below capture nothing. Each one
    // throws its decoded values away, as only the verdict matters here.
    bool (*decode)(std::string_view);
  };
  const Case cases[] = {
      {"stock list", EncodeStockListBody(list),
       [](std::string_view p) { std::vector<TSampleStock> v; return DecodeStockListBody(p, v); }},
      {"real-time", EncodeRealTimeBody(kModeAnswer, 20240628, 150000, snaps),
       [](std::string_view p) {
         uint16_t mode; int32_t d, t; std::vector<QuoteSnapshot> v;
         return DecodeRealTimeBody(p, mode, d, t, v);
       }},
      {"ticks", EncodeTickBody(kModeAnswer, 0, ticks),
       [](std::string_view p) { uint8_t k; std::vector<QuoteTick> v; return DecodeTickBody(p, k, v); }},
      {"history", EncodeHistoryBody(kModeAnswer, 1, bars),
       [](std::string_view p) { uint16_t mode; uint8_t k; std::vector<QuoteBar> v; return DecodeHistoryBody(p, mode, k, v); }},
      {"signals", EncodeSignalBody(kModeAnswer, 9, code, signals),
       [](std::string_view p) { SignalBody b; return DecodeSignalBody(p, b); }},
      {"minute bars", EncodeMinuteBody(5, 0, false, code, minutes),
       [](std::string_view p) { MinuteBody b; return DecodeMinuteBody(p, b); }},
      {"coded minute bars", EncodeMinuteBody(5, 0, true, code, minutes),
       [](std::string_view p) { MinuteBody b; return DecodeMinuteBody(p, b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The full body must decode first. Otherwise a decoder that refuses everything would pass the
    // prefix loop.
    EXPECT_TRUE(c.decode(c.body));
    // Runs from the empty prefix up to one byte short of the whole, so no field boundary may be
    // taken for a regular end. ASSERT stops at the first accepted length and prints it.
    for (size_t n = 0; n < c.body.size(); ++n) ASSERT_FALSE(c.decode(std::string_view(c.body).substr(0, n))) << n;
  }
  // A minute body one byte longer than its form is refused as well.
  MinuteBody b;
  EXPECT_FALSE(DecodeMinuteBody(EncodeMinuteBody(5, 0, false, code, minutes) + '\0', b));
}

// Reads the encoded bytes at literal offsets instead of through the matching decoder, since an
// encoder and a decoder that were wrong in the same way would still agree with each other.
TEST(MarketBodies, LayoutsMatchTheWireTables) {
  const int32_t code = AStock();
  QuoteSnapshot q;
  ASSERT_TRUE(Market().Snapshot(code, 150000, q));
  const std::string rt = EncodeRealTimeBody(kModePushed, 20240628, 143000, std::vector<QuoteSnapshot>{q});
  // One snapshot record of 160 bytes follows the header and an 8-byte extension that holds the
  // date and the time.
  ASSERT_EQ(rt.size(), kBodyHeaderSize + 8 + 160);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(rt.data());
  EXPECT_EQ(DecodeFixed16(p + 0), 4);     // version
  EXPECT_EQ(DecodeFixed16(p + 2), 0);     // mode
  EXPECT_EQ(DecodeFixed16(p + 4), 1);     // count
  EXPECT_EQ(DecodeFixed16(p + 6), 160);   // record size
  EXPECT_EQ(DecodeFixed16(p + 8), 8);     // extension length
  EXPECT_EQ(DecodeInt32(p + 10), 20240628);
  EXPECT_EQ(DecodeInt32(p + 14), 143000);
  // Skips the 10 header bytes and the 8 extension bytes; the offsets below count from the start of
  // the record.
  const uint8_t* r = p + 18;
  EXPECT_EQ(DecodeInt32(r + 0), code);
  EXPECT_EQ(DecodeInt32(r + 28), q.last);
  EXPECT_EQ(DecodeInt32(r + 32), q.bid[0].price);
  EXPECT_EQ(DecodeInt32(r + 72), q.ask[0].price);
  EXPECT_EQ(DecodeInt64(r + 112), q.volume);
  EXPECT_EQ(DecodeInt64(r + 136), q.outer_volume);

  const QuoteBar bar = Market().DayBars(code, 0, 0, 1, 150000).back();
  const std::string day = EncodeHistoryBody(kModeAnswer, 1, std::vector<QuoteBar>{bar});
  // The extra byte is the history body's one-byte extension, which carries the kind. It leaves the
  // record at an odd offset, so its fields are taken out by the decoding helpers and not through a
  // cast struct.
  const uint8_t* d = reinterpret_cast<const uint8_t*>(day.data()) + kBodyHeaderSize + 1;
  EXPECT_EQ(DecodeInt32(d + 4), bar.date);
  EXPECT_EQ(DecodeInt32(d + 8), bar.prev_close);
  EXPECT_EQ(DecodeInt32(d + 16), bar.close);  // close before high and low
  EXPECT_EQ(DecodeInt32(d + 20), bar.high);
  EXPECT_EQ(DecodeInt64(d + 40), bar.amount);

  const std::string list = EncodeStockListBody(std::vector<TSampleStock>{*Market().Find(kShanghai)});
  // Four leading bytes, then one record of 12: a 4-byte code and an 8-byte name. The four
  // characters of this name take two bytes each in GBK and fill the field to the last byte,
  // leaving no room for a terminator.
  ASSERT_EQ(list.size(), 4u + 12u);
  EXPECT_EQ(list.substr(8, 8), "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD");  // "上证指数" in GBK
}

TEST(MarketBodies, DelimitedListsAndNumbers) {
  using V = std::vector<std::string>;
  // Empty text gives no item at all, while a comma at the end does add an empty last one. Request
  // parsing has to tell these two cases apart.
  EXPECT_EQ(SplitDelimited(""), V{});
  EXPECT_EQ(SplitDelimited("600000"), V{"600000"});
  EXPECT_EQ(SplitDelimited("1,000001,"), (V{"1", "000001", ""}));
  // Commas inside quotes do not split, and a doubled quote inside quotes stands for one quote
  // character.
  EXPECT_EQ(SplitDelimited("\"a,b\",\"say \"\"x\"\"\",c"), (V{"a,b", "say \"x\"", "c"}));
  EXPECT_EQ(ParseInt(" 42 "), 42);
  EXPECT_EQ(ParseInt("-3"), -3);
  // The whole text must be a number apart from spaces around it. "4x" gives the fallback 7 and not
  // the leading 4.
  EXPECT_EQ(ParseInt("4x", 7), 7);
  EXPECT_EQ(ParseInt("", 7), 7);
}

// ---------------------------------------------------------------- over loopback

// A blocking client that sends request frames and takes reply frames off the
// stream with the server's decoder, opening compressed envelopes.
class MarketClient {
 public:
  explicit MarketClient(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    // The receive timeout turns a reply that does not come into a false from Next(), so a failing
    // test ends after five seconds and does not hang.
    timeval tv{kWaitMs / 1000, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int one = 1;
    // Sends small request frames at once; without it the kernel may hold one back until the data
    // sent earlier is acknowledged.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The outcome is kept for connected() to report, because gtest's ASSERT macros return from the
    // function and cannot be used in a constructor.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~MarketClient() { close(fd_); }
  bool connected() const { return connected_; }

  bool Send(uint8_t command, std::string_view payload) {
    const std::string frame = EncodeFrame(command, payload);
    // MSG_NOSIGNAL makes a write to a closed connection return an error where SIGPIPE would end
    // the whole test program. A partly sent frame counts as a failure too, since there is no
    // retry.
    return ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  }
  // The next reply frame; false when the connection ended or timed out.
  bool Next(DecodedFrame& out) {
    char buf[16384];
    // Frames already buffered are handed out before the socket is read. One recv() may bring
    // several frames or only part of one, so reads and frames do not match one to one.
    while (!decoder_.Next(out)) {
      const ssize_t got = recv(fd_, buf, sizeof buf, 0);
      // Zero means the server closed the connection, a negative value an error or the timeout.
      // Callers see both as false; Ended() is the method that tells them apart.
      if (got <= 0) return false;
      ++reads_;
      decoder_.Append(std::string_view(buf, static_cast<size_t>(got)));
    }
    if (!out.sum_ok) return false;
    // An envelope is unwrapped in place, so callers see the inner command and body just as if the
    // reply had been sent plain. The counter lets a test prove that compression really took place.
    if (out.command == kEnvelopeCommand) {
      ++envelopes_;
      std::string inner;
      uint8_t command = 0;
      if (DecodeEnvelope(out.payload, command, inner) != EnvelopeStatus::kOk) return false;
      out.command = command;
      out.payload = std::move(inner);
    }
    return true;
  }
  // Sends a request and gives the body of its reply (empty on failure).
  std::string Ask(uint8_t command, std::string_view payload, uint8_t reply) {
    DecodedFrame f;
    // A frame with another command is taken off the stream and dropped, so an unexpected push
    // makes Ask() return empty. Read such frames with Next() before asking again. A reply with an
    // empty body looks the same as a failure.
    if (!Send(command, payload) || !Next(f) || f.command != reply) return {};
    return f.payload;
  }
  // True once the server has closed the connection in order.
  bool Ended() {
    DecodedFrame f;
    // A complete frame still in the buffer means the stream has not ended yet. After that only a
    // recv() of exactly 0 counts: a timeout gives -1 and a stray byte gives 1, and both return
    // false.
    if (decoder_.Next(f)) return false;
    char c;
    return recv(fd_, &c, 1, 0) == 0;
  }
  uint64_t skipped() const { return decoder_.skipped(); }
  int envelopes() const { return envelopes_; }
  int reads() const { return reads_; }

 private:
  int fd_;
  bool connected_ = false;
  ServerFrameDecoder decoder_;
  int envelopes_ = 0;
  int reads_ = 0;
};

std::string CodesText(std::initializer_list<int32_t> codes) {
  std::string text;
  for (int32_t c : codes) {
    // The comma goes in front of every code but the first: {490001, 399001} becomes
    // "490001,399001". A comma at the end would read as one more, empty item.
    if (!text.empty()) text += ',';
    text += FormatCode6(c);
  }
  return text;
}

// One request of each kind with the checks of its answer.
struct Exchange {
  // The check is a plain function pointer, so it cannot carry captured values and takes its
  // expectations from Market() or from a static. The reply command is stored separately because it
  // can differ from the request: 17 is answered by 19, and 20 by 21.
  const char* name;
  uint8_t command;
  std::string payload;
  uint8_t reply;
  void (*check)(const std::string& body);
};

std::string PastTickRequestBody(int32_t code, int32_t first, int32_t last) {
  std::string ext;
  ByteWriter w(ext);
  // The whole request sits in the extension: three 4-byte numbers and a 2-byte one, 14 bytes in
  // this order. No records follow it.
  w.PutI32(code);
  w.PutI32(first);
  w.PutI32(last);
  w.PutU16(2);
  return EncodeRecordBody(1, 0, 0, 0, ext, "");
}

std::vector<Exchange> AllExchanges() {
  const SyntheticQuotes& m = Market();
  const int32_t code = AStock();
  const std::vector<int32_t>& days = m.TradingDays();
  // Static so that the lambdas below can read it without a capture, which would stop them from
  // converting to the function pointer in Exchange.
  static int32_t s_code;
  s_code = code;
  std::vector<Exchange> x;
  x.push_back({"stock list", 130, "", 130, [](const std::string& body) {
                 std::vector<TSampleStock> list;
                 ASSERT_TRUE(DecodeStockListBody(body, list));
                 ASSERT_EQ(list.size(), Market().Stocks().size());
                 EXPECT_EQ(list.front().code, Market().Stocks().front().code);
                 EXPECT_EQ(list.back().name, Market().Stocks().back().name);
                 EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                                         [](const TSampleStock& s) { return s.code == kShenzhen && s.name == "深圳成指"; }));
               }});
  x.push_back({"real-time list", 206, EncodeTextBody(4, 0, CodesText({kShanghai, code, 999999})), 206,
               [](const std::string& body) {
                 uint16_t mode; int32_t date, time; std::vector<QuoteSnapshot> v;
                 ASSERT_TRUE(DecodeRealTimeBody(body, mode, date, time, v));
                 EXPECT_EQ(mode, kModeAnswer);
                 EXPECT_EQ(date, 20240628);
                 EXPECT_EQ(time, 150000);
                 ASSERT_EQ(v.size(), 2u);  // the unknown code is left out
                 QuoteSnapshot q;
                 ASSERT_TRUE(Market().Snapshot(kShanghai, 150000, q));
                 EXPECT_EQ(v[0], q);
                 EXPECT_EQ(v[1].code, s_code);
               }});
  // With 1 as the second argument and no codes in the text, the same command answers for the whole
  // stock list.
  x.push_back({"real-time all", 206, EncodeTextBody(4, 1, ""), 206, [](const std::string& body) {
                 uint16_t mode; int32_t date, time; std::vector<QuoteSnapshot> v;
                 ASSERT_TRUE(DecodeRealTimeBody(body, mode, date, time, v));
                 EXPECT_EQ(v.size(), Market().Stocks().size());
               }});
  x.push_back({"trend", 17, EncodeTextBody(4, 0, CodesText({code, kShenzhen})), 19, [](const std::string& body) {
                 uint8_t kind; std::vector<QuoteTick> v;
                 ASSERT_TRUE(DecodeTickBody(body, kind, v));
                 EXPECT_EQ(kind, 0);
                 ASSERT_EQ(v.size(), 480u);  // 240 minutes of two codes, code by code
                 EXPECT_EQ(v[0].code, s_code);
                 EXPECT_EQ(v[0].time, 93059);
                 EXPECT_EQ(v[239].time, 145959);
                 EXPECT_EQ(v[240].code, kShenzhen);
               }});
  // The number after the code asks for the newest ticks: of 960 in the day, positions 935 to 959
  // come back, oldest first.
  x.push_back({"ticks", 20, EncodeTextBody(1, 0, FormatCode6(code) + ",25"), 21, [](const std::string& body) {
                 uint8_t kind; std::vector<QuoteTick> v;
                 ASSERT_TRUE(DecodeTickBody(body, kind, v));
                 const std::vector<QuoteTick> all = Market().Ticks(s_code, 150000);
                 ASSERT_EQ(v.size(), 25u);
                 EXPECT_EQ(v.front(), all[all.size() - 25]);
                 EXPECT_EQ(v.back(), all.back());
               }});
  // The text reads kind, code, first day, last day, count. Zeros lift the limits, so every one of
  // the 600 days arrives. The split day is looked for as well, to show that prev_close survives
  // the encoding.
  x.push_back({"history whole", 81, EncodeTextBody(4, 1, "1," + FormatCode6(code) + ",0,0,0"), 81,
               [](const std::string& body) {
                 uint16_t mode; uint8_t kind; std::vector<QuoteBar> v;
                 ASSERT_TRUE(DecodeHistoryBody(body, mode, kind, v));
                 EXPECT_EQ(mode, kModeAnswer);
                 EXPECT_EQ(kind, 1);
                 ASSERT_EQ(v.size(), 600u);
                 EXPECT_EQ(v.front().date, Market().TradingDays().front());
                 EXPECT_EQ(v.back().date, Market().MarketDate());
                 const std::vector<size_t> at = ExRightsAt(v);
                 ASSERT_EQ(at.size(), 1u);
                 EXPECT_EQ(v[at[0]].date, Market().SplitDate(s_code));
               }});
  // Positions 100 to 199 hold a hundred days, and the count of 30 keeps the newest, so the first
  // bar is at 170.
  x.push_back({"history range", 81,
               EncodeTextBody(4, 1, "0," + FormatCode6(code) + "," + std::to_string(days[100]) + "," +
                                        std::to_string(days[199]) + ",30"),
               81, [](const std::string& body) {
                 uint16_t mode; uint8_t kind; std::vector<QuoteBar> v;
                 ASSERT_TRUE(DecodeHistoryBody(body, mode, kind, v));
                 EXPECT_EQ(kind, 1);  // kind 0 is answered with day bars
                 ASSERT_EQ(v.size(), 30u);
                 EXPECT_EQ(v.front().date, Market().TradingDays()[170]);
                 EXPECT_EQ(v.back().date, Market().TradingDays()[199]);
               }});
  // A kind that has no data is still answered, with the kind repeated and no records. RunAll()
  // treats an empty body as a failure, so this reply must have at least its header and extension.
  x.push_back({"history other kind", 81, EncodeTextBody(4, 1, "47,,0,0,0"), 81, [](const std::string& body) {
                 uint16_t mode; uint8_t kind; std::vector<QuoteBar> v;
                 ASSERT_TRUE(DecodeHistoryBody(body, mode, kind, v));
                 EXPECT_EQ(kind, 47);
                 EXPECT_TRUE(v.empty());
               }});
  // Code 0 stands for the whole market: one bar per listed stock for the single day asked,
  // starting with the first stock of the list.
  x.push_back({"market day", 80, EncodeTextBody(4, 1, "1,0," + std::to_string(days[300]) + "," + std::to_string(days[300]) + ",0"),
               80, [](const std::string& body) {
                 uint16_t mode; uint8_t kind; std::vector<QuoteBar> v;
                 ASSERT_TRUE(DecodeHistoryBody(body, mode, kind, v));
                 ASSERT_EQ(v.size(), Market().Stocks().size());
                 const int32_t date = Market().TradingDays()[300];
                 EXPECT_TRUE(std::all_of(v.begin(), v.end(), [&](const QuoteBar& b) { return b.date == date; }));
                 EXPECT_EQ(v.front().code, Market().Stocks().front().code);
               }});
  x.push_back({"market day newest", 80, EncodeTextBody(4, 1, "1,0,0,0,0"), 80, [](const std::string& body) {
                 uint16_t mode; uint8_t kind; std::vector<QuoteBar> v;
                 ASSERT_TRUE(DecodeHistoryBody(body, mode, kind, v));
                 ASSERT_FALSE(v.empty());
                 EXPECT_EQ(v.back().date, Market().MarketDate());
               }});
  x.push_back({"signals", 180, EncodeSignalRequest({3, 1, 12, code, days[590], 0, 0}), 180, [](const std::string& body) {
                 SignalBody b;
                 ASSERT_TRUE(DecodeSignalBody(body, b));
                 EXPECT_EQ(b.kind, 12);
                 EXPECT_EQ(b.code, s_code);
                 ASSERT_EQ(b.values.size(), 10u);
                 EXPECT_EQ(b.values.back().date, Market().MarketDate());
               }});
  // Kind 49 needs neither code nor dates, and its answer fills the list of codes where kind 12
  // fills the dated values.
  x.push_back({"margin codes", 180, EncodeSignalRequest({3, 1, 49, 0, 0, 0, 0}), 180, [](const std::string& body) {
                 SignalBody b;
                 ASSERT_TRUE(DecodeSignalBody(body, b));
                 EXPECT_EQ(b.kind, 49);
                 EXPECT_EQ(b.codes, Market().MarginCodes());
               }});
  // The first day is left at 0, yet only the market date's 240 bars come back, so an open start
  // does not bring earlier days.
  x.push_back({"minute bars 1", 136, EncodeMinuteRequest({1, code, 0, 20240628, 2, 0}), 136, [](const std::string& body) {
                 MinuteBody b;
                 ASSERT_TRUE(DecodeMinuteBody(body, b));
                 EXPECT_EQ(b.minutes, 1);
                 EXPECT_EQ(b.version, 2);
                 EXPECT_EQ(b.code, s_code);
                 ASSERT_EQ(b.bars.size(), 240u);
                 EXPECT_EQ(b.bars.front().time, 93059);
                 EXPECT_EQ(b.bars.back().time, 145959);
               }});
  // The last field of the request comes back as the form of the body. The decoded bars must be the
  // same as the model's whichever form carried them.
  x.push_back({"minute bars 5", 136, EncodeMinuteRequest({5, code, 20240628, 20240628, 2, 5}), 136,
               [](const std::string& body) {
                 MinuteBody b;
                 ASSERT_TRUE(DecodeMinuteBody(body, b));
                 EXPECT_EQ(b.form, 5);
                 ASSERT_EQ(b.bars.size(), 48u);
                 EXPECT_EQ(b.bars, Market().MinuteBars(s_code, 5, 0, 0, 150000));
               }});
  // Two past days are asked for, but the answer holds one: the newest of the range, named in the
  // extension.
  x.push_back({"past day ticks", 207, PastTickRequestBody(code, days[days.size() - 3], days[days.size() - 2]), 207,
               [](const std::string& body) {
                 // Read as the client reads it.
                 BodyView b;
                 ASSERT_TRUE(DecodeRecordBody(body, b));
                 ASSERT_EQ(b.extension.size(), 12u);
                 ByteReader e(b.extension);
                 int32_t code = 0, date = 0, last = 0;
                 ASSERT_TRUE(e.GetI32(code) && e.GetI32(date) && e.GetI32(last));
                 const std::vector<int32_t>& d = Market().TradingDays();
                 EXPECT_EQ(code, s_code);
                 EXPECT_EQ(date, d[d.size() - 2]);  // the newest day of the range
                 const std::vector<QuoteTick> want = Market().DayTicks(s_code, date, 150000);
                 ASSERT_EQ(want.size(), 960u);
                 ASSERT_EQ(b.count, want.size());
                 ASSERT_EQ(b.record_size, RDataRecords_HQ_STK::kSize);
                 // The first, one middle and the last of the 960 records stand for all of them; a
                 // wrong record size or a shift would already show at 517 and 959.
                 for (size_t i : {size_t{0}, size_t{517}, size_t{959}}) {
                   ByteReader r(b.records.substr(i * b.record_size, b.record_size));
                   RDataRecords_HQ_STK rec{};
                   ASSERT_TRUE(rec.DecodeFrom(r));
                   // The record itself does not supply the code and the date; both are passed in
                   // from the extension read above.
                   const THqDataRecord tick = HqStkToTick(code, date, rec);
                   EXPECT_EQ(tick.time, want[i].time) << i;
                   EXPECT_EQ(tick.price, want[i].price) << i;
                   // The totals need not survive the record format to the last unit, while times
                   // and prices must match exactly. A volume of 200,000,000 may differ by
                   // 200,000,000 * 1e-8 + 1 = 3.
                   EXPECT_NEAR(static_cast<double>(tick.volume), static_cast<double>(want[i].volume),
                               static_cast<double>(want[i].volume) * 1e-8 + 1) << i;
                   EXPECT_NEAR(static_cast<double>(tick.amount), static_cast<double>(want[i].amount),
                               static_cast<double>(want[i].amount) * 1e-6) << i;
                   EXPECT_EQ(tick.bid, want[i].bid) << i;
                   EXPECT_EQ(tick.ask, want[i].ask) << i;
                 }
               }});
  // The codes are an index code with 91 or 92 put in front: 91490001 is 91 * 1000000 + 490001.
  // Such a code is served like any other, as ticks and as a trend.
  x.push_back({"series ticks and trend", 17, EncodeTextBody(4, 0, "91490001,92399001"), 19,
               [](const std::string& body) {
                 uint8_t kind; std::vector<QuoteTick> v;
                 ASSERT_TRUE(DecodeTickBody(body, kind, v));
                 ASSERT_EQ(v.size(), 480u);
                 const std::vector<QuoteTick> base = Market().Trend(kShenzhen, 150000);
                 EXPECT_EQ(v[0].code, 91490001);
                 EXPECT_EQ(v[240].code, 92399001);
                 EXPECT_EQ(v[479].time, base[239].time);
                 // The 92 series stands 0.15 percent above its index, in whole-number arithmetic:
                 // a base price of 9000000 gives 9000000 * 3 / 2000 = 13500 on top, so 9013500.
                 EXPECT_EQ(v[479].price, base[239].price + base[239].price * 3 / 2000);
                 EXPECT_EQ(Market().DayTicks(91490001, Market().MarketDate(), 150000).size(), 960u);
                 // The same prefix in front of 600000 gives no ticks.
                 EXPECT_TRUE(Market().DayTicks(91600000, Market().MarketDate(), 150000).empty());
               }});
  return x;
}

class MarketScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // Runs every exchange on a new connection; gives the reply bodies.
  std::vector<std::string> RunAll(bool check) {
    MarketClient client(server_.tcp_port());
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
    // failed exchange leaves an empty body in the list, so later positions still match the table.
    EXPECT_TRUE(client.connected());
    std::vector<std::string> bodies;
    for (const Exchange& x : AllExchanges()) {
      SCOPED_TRACE(x.name);
      bodies.push_back(client.Ask(x.command, x.payload, x.reply));
      EXPECT_FALSE(bodies.back().empty());
      if (check && !bodies.back().empty()) x.check(bodies.back());
    }
    // The counters belong to the client, which ends with this function, so they are copied for the
    // tests to read. As each run uses a new client, they cover that run alone.
    last_skipped_ = client.skipped();
    last_envelopes_ = client.envelopes();
    last_reads_ = client.reads();
    return bodies;
  }

  // The script is built on the server, so the server must be declared first. Members are destroyed
  // in reverse order, so the script goes before the server, which is why TearDown() has to stop
  // the server first.
  QuoteTestServer server_;
  MarketScript script_{server_, Market()};
  uint64_t last_skipped_ = 0;
  int last_envelopes_ = 0;
  int last_reads_ = 0;
};

TEST_F(MarketScriptTest, EveryRequestIsAnsweredWithTheModelsData) {
  const std::vector<std::string> bodies = RunAll(true);
  // The script's own answer is the body that went over the wire.
  const std::vector<Exchange> x = AllExchanges();
  // Asking the script directly must give the very bytes that passed through framing, socket and
  // decoder.
  for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(script_.AnswerBody(x[i].command, x[i].payload), bodies[i]) << x[i].name;
  // The table has three requests with command 81. The direct AnswerBody() calls above include the
  // same three and do not raise the count, so it covers only what came in over a connection.
  EXPECT_EQ(script_.Requests(81), 3);
}

TEST_F(MarketScriptTest, CompressedSplitAndGarbledRepliesCarryTheSameBodies) {
  // The plain run is the reference. The options change only how replies travel, so each later run
  // must give back exactly these bodies.
  const std::vector<std::string> plain = RunAll(false);
  EXPECT_EQ(last_envelopes_, 0);
  struct Variant {
    const char* name;
    bool compress;
    size_t split;
    size_t garbage;
  };
  const Variant variants[] = {
      {"compressed", true, 0, 0},
      {"split with garbage", false, 61, 13},
      {"all three", true, 29, 3},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    MarketScript::Options o;
    o.compress = v.compress;
    o.split_bytes = v.split;
    o.garbage_bytes = v.garbage;
    script_.SetOptions(o);
    if (v.split == 0) server_.SetWritePlan({});
    EXPECT_EQ(RunAll(false), plain);
    // Either every reply is wrapped or none is; a reply sent plain in a compressed run would show
    // up here.
    EXPECT_EQ(last_envelopes_, v.compress ? static_cast<int>(plain.size()) : 0);
    // The garbage bytes are sent once per reply and the decoder must skip exactly those: with 16
    // exchanges, 13 bytes each make 208. A higher number would mean that it lost real data while
    // looking for the next frame.
    EXPECT_EQ(last_skipped_, v.garbage * plain.size());
    if (v.split > 0) {
      // Only a lower bound, since TCP may join pieces that were written apart. More than two reads
      // per reply on average shows that frames did arrive in parts.
      EXPECT_GT(last_reads_, static_cast<int>(plain.size()) * 2);
    }
  }
}

TEST_F(MarketScriptTest, SubscriptionIsReplacedPushedAgainAndCleared) {
  const int32_t code = AStock();
  MarketClient client(server_.tcp_port());
  ASSERT_TRUE(client.connected());
  auto pushed_codes = [](const std::string& body, int32_t* time = nullptr) {
    // The mode starts at 9, which is not the pushed mode, so a failed decode cannot pass the check
    // below by chance.
    uint16_t mode = 9; int32_t date = 0, t = 0; std::vector<QuoteSnapshot> v;
    EXPECT_TRUE(DecodeRealTimeBody(body, mode, date, t, v));
    EXPECT_EQ(mode, kModePushed);
    if (time) *time = t;
    std::vector<int32_t> codes;
    for (const QuoteSnapshot& q : v) codes.push_back(q.code);
    return codes;
  };

  // A subscription is answered at once with a pushed-mode body for its codes, in the order they
  // were given, before any later push.
  std::string body = client.Ask(16, EncodeTextBody(4, 0, CodesText({kShanghai, kShenzhen})), 18);
  EXPECT_EQ(pushed_codes(body), (std::vector<int32_t>{kShanghai, kShenzhen}));
  // A second subscription (lines joined, one item quoted) replaces the first.
  body = client.Ask(16, EncodeTextBody(4, 0, "\"" + FormatCode6(code) + "\"," + FormatCode6(kShanghai)), 18);
  EXPECT_EQ(pushed_codes(body), (std::vector<int32_t>{code, kShanghai}));
  ASSERT_EQ(server_.sessions().size(), 1u);
  EXPECT_EQ(script_.Subscription(server_.sessions()[0]), (std::vector<int32_t>{code, kShanghai}));

  script_.SetMarketTime(100000);
  // The return value is the number of sessions that were sent a push: one now, and none once the
  // subscription is cleared.
  EXPECT_EQ(script_.PushRealTime(), 1u);
  DecodedFrame f;
  ASSERT_TRUE(client.Next(f));
  ASSERT_EQ(f.command, 18);
  int32_t time = 0;
  EXPECT_EQ(pushed_codes(f.payload, &time), (std::vector<int32_t>{code, kShanghai}));
  EXPECT_EQ(time, 100000);
  // The market's rising, falling and unchanged stocks follow every push.
  ASSERT_TRUE(client.Next(f));
  ASSERT_EQ(f.command, MarketScript::kFrameUpDownCounts);
  EXPECT_EQ(f.payload, script_.UpDownCountBody());
  ASSERT_EQ(f.payload.size(), 24u);
  int32_t total = 0;
  // Six 4-byte counts make up the 24 bytes. They are copied out with memcpy because a string's
  // bytes need not be aligned for an int32_t.
  for (size_t i = 0; i < 6; ++i) {
    int32_t n = 0;
    std::memcpy(&n, f.payload.data() + 4 * i, 4);
    total += n;
  }
  EXPECT_GT(total, 0);

  // Frame 23 clears the subscription: nothing more is pushed. The answer to
  // the next request proves the server handled the clear before it.
  ASSERT_TRUE(client.Send(23, ""));
  EXPECT_FALSE(client.Ask(130, "", 130).empty());
  EXPECT_EQ(script_.PushRealTime(), 0u);
  EXPECT_TRUE(script_.Subscription(server_.sessions()[0]).empty());
}

TEST_F(MarketScriptTest, ConnectionEndsAfterTheConfiguredNumberOfReplies) {
  MarketScript::Options o;
  o.drop_after_frames = 2;
  script_.SetOptions(o);
  MarketClient client(server_.tcp_port());
  ASSERT_TRUE(client.connected());
  // Both requests go out before anything is read, because the connection ends with the second
  // reply and a later send could fail.
  ASSERT_TRUE(client.Send(130, ""));
  ASSERT_TRUE(client.Send(20, EncodeTextBody(1, 0, FormatCode6(kShanghai) + ",5")));
  DecodedFrame f;
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(f.command, 130);
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(f.command, 21);
  EXPECT_TRUE(client.Ended());
}

TEST_F(MarketScriptTest, WithLoginRequiredOnlyALoggedInSessionIsAnswered) {
  QuoteLoginScript login(server_);
  MarketScript::Options o;
  o.require_login = true;
  script_.SetOptions(o);
  MarketClient client(server_.tcp_port());
  ASSERT_TRUE(client.connected());
  ASSERT_TRUE(client.Send(130, ""));  // before the login: recorded, not answered
  std::string body(106, '\0');
  body[0] = 20;
  ASSERT_TRUE(client.Send(52, body));
  ASSERT_TRUE(client.Send(130, ""));
  DecodedFrame f;
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(f.command, 52);  // the first 130 got nothing, or its answer would come first
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(f.command, 130);
  // The count includes the request that got no answer, so a test can tell a request that did not
  // arrive from one that was refused.
  EXPECT_EQ(script_.Requests(130), 2);
  // The login script is a local and is destroyed when this body ends, before TearDown() runs.
  // TearDown() then calls Stop() a second time on the stopped server.
  server_.Stop();  // before the login script goes
}

TEST_F(MarketScriptTest, UnreadableRequestsAreNotAnswered) {
  // Here the script is asked without a connection, and an empty string stands for "send no reply".
  // The cases cover bodies that are too short, missing fields, a bar length of 0 minutes and codes
  // that are not listed.
  EXPECT_EQ(script_.AnswerBody(81, "short"), "");
  EXPECT_EQ(script_.AnswerBody(81, EncodeTextBody(4, 1, "1")), "");
  EXPECT_EQ(script_.AnswerBody(136, EncodeMinuteRequest({0, AStock(), 0, 0, 2, 0})), "");
  EXPECT_EQ(script_.AnswerBody(136, std::string(23, '\0')), "");
  EXPECT_EQ(script_.AnswerBody(207, "short"), "");
  EXPECT_EQ(script_.AnswerBody(180, "x"), "");
  EXPECT_EQ(script_.AnswerBody(20, EncodeTextBody(1, 0, "999999,5")), "");
  // A list with only unknown codes gets no reply at all, while one that mixes known and unknown
  // codes is answered for the known ones.
  EXPECT_EQ(script_.AnswerBody(206, EncodeTextBody(4, 0, "999999")), "");
  std::string lying = EncodeTextBody(4, 0, "600000");
  // Byte 4 belongs to the text length. The text has six characters, so a claimed 100 must be
  // refused and not read.
  lying[4] = 100;  // the text length reaches past the payload
  EXPECT_EQ(script_.AnswerBody(206, lying), "");
}

}  // namespace
}  // namespace qa::test

namespace qa::test {
namespace {

// A login body with the newest local day (offset 46) and the stock-list date
// (offset 59) the client reports.
std::string LoginBody(int32_t newest_day, int32_t list_date) {
  std::string body(106, '\0');
  body[0] = 20;
  body[21] = 20;
  // Four bytes are replaced by four, so the body keeps its 106 bytes and the offset of the second
  // date still holds.
  body.replace(46, 4, LeI32(newest_day));
  body.replace(59, 4, LeI32(list_date));
  return body;
}

class MarketScriptLoginTest : public MarketScriptTest {
 protected:
  void SetUp() override {
    // The follow-up is set before the base class starts the server, so the first login already
    // finds it. Turning the two calls round would leave a moment in which a login brings no
    // follow-up.
    login_.SetFollowUp([this](Session& s, std::string_view body) { return script_.AfterLogin(s, body); });
    MarketScriptTest::SetUp();
  }
  void TearDown() override { server_.Stop(); }  // before the login script goes

  // The date and status of a frame 132.
  static std::pair<int32_t, int> Status(const DecodedFrame& f) {
    EXPECT_EQ(f.command, MarketScript::kFrameDownloadStatus);
    EXPECT_EQ(f.payload.size(), 5u);
    // The five bytes are the date as a 4-byte number and then the status. Tests compare both at
    // once as a pair.
    return {LeI32At(f.payload, 0), LeU8At(f.payload, 4)};
  }
  // The kind and the dates of a frame 80.
  static std::pair<int, std::set<int32_t>> Day(const DecodedFrame& f) {
    EXPECT_EQ(f.command, MarketScript::kFrameMarketDay);
    BodyView b;
    EXPECT_TRUE(DecodeRecordBody(f.payload, b));
    std::set<int32_t> dates;
    // Each record has its date 4 bytes in, after the code. The set folds a whole market of records
    // into its distinct dates, so one element means that the file holds a single day. A record
    // size of 0 skips the loop.
    for (size_t i = 0; b.record_size > 0 && i < b.count; ++i) dates.insert(LeI32At(b.records, i * b.record_size + 4));
    return {b.extension.empty() ? -1 : LeU8At(b.extension, 0), dates};
  }

  QuoteLoginScript login_{server_};
};

// After a login the stock list comes only when the client's list is older
// than the market's; a request sent next is answered next otherwise.
TEST_F(MarketScriptLoginTest, LoginWithAnOlderListDateBringsTheStockList) {
  const int32_t market = Market().MarketDate();
  const struct {
    int32_t list_date;
    bool list;
  } cases[] = {{0, true}, {market - 1, true}, {market, false}, {market + 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list_date);
    MarketClient client(server_.tcp_port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.Send(52, LoginBody(0, c.list_date)));
    // This request works as a marker: it is sent right behind the login, so if no stock list
    // comes, its answer 21 must be the very next frame. That proves the absence without waiting
    // for a timeout.
    ASSERT_TRUE(client.Send(20, EncodeTextBody(1, 0, FormatCode6(kShanghai) + ",5")));
    DecodedFrame f;
    ASSERT_TRUE(client.Next(f));
    EXPECT_EQ(f.command, 52);
    ASSERT_TRUE(client.Next(f));
    if (c.list) {
      ASSERT_EQ(f.command, 130);
      std::vector<TSampleStock> stocks;
      ASSERT_TRUE(DecodeStockListBody(f.payload, stocks));
      EXPECT_EQ(stocks.size(), Market().Stocks().size());
      ASSERT_TRUE(client.Next(f));
    }
    EXPECT_EQ(f.command, 21);
  }
}

// The newest data: the days after the client's newest local day, one at a
// time as the client goes on, then the end; nothing newer says so.
TEST_F(MarketScriptLoginTest, NewestDataComesDayByDayAsTheClientGoesOn) {
  const std::vector<int32_t>& days = Market().TradingDays();
  const int32_t d1 = days[days.size() - 2], d2 = days.back();
  MarketClient client(server_.tcp_port());
  ASSERT_TRUE(client.connected());
  // The client claims the third newest day, which leaves two to fetch. Its list date equals the
  // market date, so no stock list gets in between the frames read below.
  ASSERT_TRUE(client.Send(52, LoginBody(days[days.size() - 3], Market().MarketDate())));
  DecodedFrame f;
  ASSERT_TRUE(client.Next(f));
  ASSERT_EQ(f.command, 52);
  ASSERT_TRUE(client.Send(134, ""));
  ASSERT_TRUE(client.Next(f));
  // The start status 6 names the first day to come. Then follow that day's file and status 7,
  // after which the server waits for the client to send the same date and 7 back.
  EXPECT_EQ(Status(f), std::make_pair(d1, 6));
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(Day(f), std::make_pair(1, std::set<int32_t>{d1}));
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(Status(f), std::make_pair(d1, 7));
  // A continuation of another day is not this download's.
  ASSERT_TRUE(client.Send(132, LeI32(d2) + std::string(1, '\7')));
  ASSERT_TRUE(client.Send(132, LeI32(d1) + std::string(1, '\7')));
  ASSERT_TRUE(client.Next(f));
  // The second day comes without another status 6: the start is announced once per download. Had
  // the continuation for the wrong day been accepted as well, an extra frame would break the order
  // here.
  EXPECT_EQ(Day(f), std::make_pair(1, std::set<int32_t>{d2}));
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(Status(f), std::make_pair(d2, 7));
  ASSERT_TRUE(client.Send(132, LeI32(d2) + std::string(1, '\7')));
  ASSERT_TRUE(client.Next(f));
  // Confirming the last day brings status 36, the end of the download, with that day's date.
  EXPECT_EQ(Status(f), std::make_pair(d2, 36));

  MarketClient current(server_.tcp_port());
  ASSERT_TRUE(current.Send(52, LoginBody(d2, Market().MarketDate())));
  ASSERT_TRUE(current.Next(f));
  ASSERT_TRUE(current.Send(134, ""));
  ASSERT_TRUE(current.Next(f));
  // A client that already has the newest day gets the single status 37 and no file.
  EXPECT_EQ(Status(f), std::make_pair(d2, 37));
}

// The whole market's history of a date range: per kind its start, each
// day's file and its status, its end; then the end of the history.
TEST_F(MarketScriptLoginTest, HistoryDownloadSendsEveryKindOfTheRange) {
  MarketScript::Options o;
  o.section_values = true;
  script_.SetOptions(o);
  const std::vector<int32_t>& days = Market().TradingDays();
  const int32_t d1 = days[days.size() - 2], d2 = days.back();
  MarketClient client(server_.tcp_port());
  ASSERT_TRUE(client.connected());
  const struct {
    // Kind 0 asks for all of the kinds listed beside it, in that order; another number brings only
    // itself.
    int kind;
    std::vector<int> kinds;
  } cases[] = {{0, {1, 2, 3, 4, 5, 6, 10, 11}}, {3, {3}}, {1, {1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_TRUE(client.Send(81, EncodeTextBody(4, 1, std::to_string(c.kind) + ",0," + std::to_string(d1) + "," +
                                                         std::to_string(d2) + ",0")));
    DecodedFrame f;
    for (int kind : c.kinds) {
      const int start = MarketScript::DownloadStartStatus(kind);
      ASSERT_TRUE(client.Next(f));
      EXPECT_EQ(Status(f), std::make_pair(d1, start));
      // The server goes through the days without waiting for the client, unlike the download of
      // the newest data. A kind takes 1 start, 2 frames for each of the 2 days and 1 end, so 6
      // frames; the eight kinds of request 0 make 48, and the closing status 38 is the 49th.
      for (int32_t d : {d1, d2}) {
        ASSERT_TRUE(client.Next(f));
        EXPECT_EQ(Day(f), std::make_pair(kind, std::set<int32_t>{d}));
        ASSERT_TRUE(client.Next(f));
        EXPECT_EQ(Status(f), std::make_pair(d, start + 1));
      }
      ASSERT_TRUE(client.Next(f));
      // The start status carries the first day of the range and the end status the last. The three
      // numbers of a kind follow each other: start, start + 1 per day, start + 2.
      EXPECT_EQ(Status(f), std::make_pair(d2, start + 2));
    }
    ASSERT_TRUE(client.Next(f));
    EXPECT_EQ(Status(f), std::make_pair(d2, 38));
  }
  // A range without a trading day: nothing to download.
  ASSERT_TRUE(client.Send(81, EncodeTextBody(4, 1, "1,0,20240629,20240630,0")));
  DecodedFrame f;
  ASSERT_TRUE(client.Next(f));
  EXPECT_EQ(Status(f), std::make_pair(20240630, 37));
}

// The high/low point numbers (kinds 6, 10 and 11, as the test server
// program answers them): one stock's newest bars (frame 81) and the whole
// market's newest day (frame 80) carry per bar its code, date and the
// served high and low numbers; on that day some stocks have a high point
// only, some a low point only, some both and some none.
TEST_F(MarketScriptTest, HighLowKindsCarryTheServedPointNumbers) {
  MarketScript::Options o;
  o.section_values = true;
  o.computed_sections = true;
  script_.SetOptions(o);
  const int32_t code = AStock();
  const std::string day = std::to_string(Market().MarketDate());
  for (int kind : {6, 10, 11}) {
    const std::string k = std::to_string(kind);
    // The expected bars are taken from the model with the same limits as the request, so record r
    // of the answer can be compared with bar r directly.
    const struct {
      uint8_t command;
      std::string text;
      std::vector<QuoteBar> bars;
    } cases[] = {{81, k + "," + FormatCode6(code) + ",0,0,5", Market().DayBars(code, 0, 0, 5, o.market_time)},
                 {80, k + ",0," + day + "," + day + ",0", Market().MarketDay(Market().MarketDate(), o.market_time)}};
    for (const auto& c : cases) {
      // The command is turned into an int because a uint8_t would be printed as a character.
      SCOPED_TRACE(testing::Message() << "frame " << int{c.command} << " " << c.text);
      BodyView b;
      const std::string body = script_.AnswerBody(c.command, EncodeTextBody(4, 1, c.text));
      ASSERT_TRUE(DecodeRecordBody(body, b));
      ASSERT_FALSE(b.extension.empty());
      EXPECT_EQ(LeU8At(b.extension, 0), kind);
      ASSERT_EQ(b.record_size, 16u);
      ASSERT_EQ(b.count, c.bars.size());
      ASSERT_GE(c.bars.size(), 5u);
      int tally[4] = {};  // none, high only, low only, both
      for (size_t r = 0; r < c.bars.size(); ++r) {
        const std::string_view rec = b.records.substr(r * 16, 16);
        // Both numbers start at -1, outside the allowed 0 to 199, so one that was left unset fails
        // the range check.
        int32_t high = -1, low = -1;
        HighLowPointNumbers(c.bars[r], kind, high, low);
        EXPECT_EQ(LeI32At(rec, 0), c.bars[r].code) << r;
        EXPECT_EQ(LeI32At(rec, 4), c.bars[r].date) << r;
        EXPECT_EQ(LeI32At(rec, 8), high) << r;
        EXPECT_EQ(LeI32At(rec, 12), low) << r;
        EXPECT_TRUE(high >= 0 && high <= 199 && low >= 0 && low <= 199) << r;
        // Adds 1 for a high point and 2 for a low point: a bar with high 12 and low 0 counts in
        // slot 1, one with both in slot 3.
        ++tally[(high > 0 ? 1 : 0) + (low > 0 ? 2 : 0)];
      }
      // Only the whole market has enough bars for all four cases to be expected; five bars of one
      // stock may well show fewer.
      if (c.command == 80) {
        for (int t = 0; t < 4; ++t) EXPECT_GT(tally[t], 0) << "kind of bar " << t;
      }
    }
  }
}

// Computed sections: the mid-line, short-line and up-share records of a
// stock's bars are the calculator's over its whole served history, also when
// only the newest bars are asked; the region level keeps its fixed values.
TEST_F(MarketScriptTest, ComputedSectionsAreTheCalculatorsOverTheWholeHistory) {
  MarketScript::Options o;
  o.section_values = true;
  o.computed_sections = true;
  script_.SetOptions(o);
  const int32_t code = AStock();
  ASSERT_NE(Market().SplitDate(code), 0);  // a gap lies in the history
  // The expected values come from the full history, also for the requests that ask for five bars.
  // A script that calculated over just those five would lack the earlier bars and could differ.
  TDayList want = DayListOfBars(Market().DayBars(code, 0, 0, 0, o.market_time));
  signals::CalculateStockSections(code, &want, calc_flag::kZx | calc_flag::kDx | calc_flag::kFy, false);
  for (int kind : {2, 3, 4}) {
    for (int count : {0, 5}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " count " << count);
      const std::string body = script_.AnswerBody(
          81, EncodeTextBody(4, 1, std::to_string(kind) + "," + FormatCode6(code) + ",0,0," + std::to_string(count)));
      BodyView b;
      ASSERT_TRUE(DecodeRecordBody(body, b));
      const size_t n = count > 0 ? static_cast<size_t>(count) : want.size();
      ASSERT_EQ(b.count, n);
      ASSERT_EQ(b.record_size, SectionRecordSize(kind));
      for (size_t r = 0; r < n; ++r) {
        // Lines up the newest n days with the n records: for 600 days and a count of 5, record 0
        // belongs to day 595.
        const RDataRecord_STK_DAY& d = *want[want.size() - n + r];
        const std::string_view rec = b.records.substr(r * b.record_size, b.record_size);
        ASSERT_EQ(LeI32At(rec, 0), code);
        ASSERT_EQ(LeI32At(rec, 4), d.key_date);
        // After the code and the date, kind 4 has five single status bytes, while kinds 2 and 3
        // have six 4-byte numbers.
        if (kind == 4) {
          for (size_t k = 0; k < 5; ++k) EXPECT_EQ(LeU8At(rec, 8 + k), static_cast<uint8_t>(d.fy_status[k])) << r;
        } else {
          const int32_t* section = kind == 2 ? d.zx : d.dx;
          for (size_t k = 0; k < 6; ++k) EXPECT_EQ(LeI32At(rec, 8 + 4 * k), section[k]) << r << " field " << k;
        }
      }
    }
  }
  // The fixed values stay for the tests that pin them.
  o.computed_sections = false;
  script_.SetOptions(o);
  const std::string fixed =
      script_.AnswerBody(81, EncodeTextBody(4, 1, "2," + FormatCode6(code) + ",0,0,1"));
  const std::vector<QuoteBar> newest = Market().DayBars(code, 0, 0, 1, o.market_time);
  // Compares the whole body, header included, so switching the option off must bring back the
  // fixed form byte for byte.
  EXPECT_EQ(fixed, EncodeSectionBody(1, 2, newest));
}

// Fund flow (kind 8) of one stock: per bar five pairs of amounts, inflow
// then outflow, the all-orders pair the sum of the four sizes; large orders
// on some days only, net flows of both signs.
TEST_F(MarketScriptTest, FundFlowSectionsOfOneStock) {
  MarketScript::Options o;
  o.section_values = true;
  script_.SetOptions(o);
  const int32_t code = AStock();
  const std::vector<QuoteBar> bars = Market().DayBars(code, 0, 0, 0, o.market_time);
  const std::string body = script_.AnswerBody(81, EncodeTextBody(4, 1, "8," + FormatCode6(code) + ",0,0,0"));
  BodyView b;
  ASSERT_TRUE(DecodeRecordBody(body, b));
  ASSERT_EQ(b.count, bars.size());
  // Code and date take 8 bytes, and the ten doubles after them take 80.
  ASSERT_EQ(b.record_size, 8u + 80u);
  int without_large = 0, net_in = 0, net_out = 0;
  for (size_t r = 0; r < bars.size(); ++r) {
    const std::string_view rec = b.records.substr(r * b.record_size, b.record_size);
    ASSERT_EQ(LeI32At(rec, 0), code);
    ASSERT_EQ(LeI32At(rec, 4), bars[r].date);
    double v[10];
    std::memcpy(v, rec.data() + 8, sizeof v);
    double want[10];
    FixedFlowValues(bars[r], want);
    // Doubles are compared exactly: both sides come from the same function, and the wire carries
    // their bytes unchanged.
    for (int k = 0; k < 10; ++k) EXPECT_EQ(v[k], want[k]) << r << " value " << k;
    // Even positions are inflows and odd ones outflows; positions 8 and 9 are the totals. The sums
    // are compared exactly too, so served amounts must add up without a rounding difference.
    EXPECT_EQ(v[8], v[0] + v[2] + v[4] + v[6]);
    EXPECT_EQ(v[9], v[1] + v[3] + v[5] + v[7]);
    // A comparison adds 1 when it holds, so these are counts of days. They make sure that the data
    // has days without large orders and net flows in both directions, which a constant series
    // would not offer.
    without_large += v[4] == 0 && v[5] == 0;
    net_in += v[8] > v[9];
    net_out += v[8] < v[9];
  }
  EXPECT_GT(without_large, 0);
  EXPECT_GT(net_in, 0);
  EXPECT_GT(net_out, 0);
  // Without section values the kind is answered empty.
  o.section_values = false;
  script_.SetOptions(o);
  ASSERT_TRUE(DecodeRecordBody(script_.AnswerBody(81, EncodeTextBody(4, 1, "8," + FormatCode6(code) + ",0,0,0")), b));
  // Only the count is read after this decode, because the body was a temporary string and no
  // longer exists.
  EXPECT_EQ(b.count, 0u);
}

}  // namespace
}  // namespace qa::test
