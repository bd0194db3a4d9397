// The stock-pool and advisor web-API clients against the loopback peer: the
// token with the enciphered password, refusals with and without a message,
// query values encoded one by one, the fixture's rows through every list
// request, the reply parse table and the failure table.
#include "web/PoolApi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Period.h"
#include "core/Vocabulary.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "tests/support/WebApiTestPeer.h"
#include "web/AdvisorApi.h"
#include "web/HttpPool.h"
#include "web/WebConfig.h"

namespace qa::web {
namespace {

class PoolApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Start());
    TWebConfig c;
    c.pool_host = peer_.BaseUrl();
    c.pool_port = 0;
    c.advisor_host = peer_.BaseUrl();
    c.advisor_port = 0;
    c.password_key = peer_.Fixture().key;
    SetWebConfig(c);
    SetWebToken("");
  }
  void TearDown() override {
    peer_.Stop();
    SetWebConfig({});
    SetWebToken("");
  }
  bool Login() {
    std::string token, error;
    if (!RequestWebToken(peer_.Fixture().user_id, peer_.Fixture().password, token, error)) return false;
    SetWebToken(token);
    return true;
  }
  std::string LastLine() const {
    const auto lines = peer_.Server().RequestLines();
    return lines.empty() ? std::string() : lines.back();
  }

  mutable test::WebApiTestPeer peer_;
};

TEST_F(PoolApiTest, TokenCarriesTheEncipheredPassword) {
  std::string token, error;
  ASSERT_TRUE(RequestWebToken("demo", "demo", token, error)) << error;
  EXPECT_EQ(token, peer_.Fixture().token);
  EXPECT_EQ(LastLine(), "GET /Token?UserID=demo&Password=" +
                            test::WebApiTestPeer::ExpectedPassword(peer_.Fixture().key, "demo") + " HTTP/1.1");
  // A wrong password: the server's message.
  EXPECT_FALSE(RequestWebToken("demo", "wrong", token, error));
  EXPECT_EQ(error, "用户名或密码错误");
  EXPECT_EQ(token, "");
  // A refusal without a message, a reply that is not JSON: no text, the
  // login shows its own.
  for (test::WebFault f : {test::WebFault::kRefusedWithoutMessage, test::WebFault::kNotJson}) {
    peer_.SetFault("/Token", {f});
    error = "stale";
    EXPECT_FALSE(RequestWebToken("demo", "demo", token, error));
    EXPECT_EQ(error, "");
  }
  // No host: nothing asked, no text.
  SetWebConfig({});
  const size_t asked = peer_.Server().RequestLines().size();
  EXPECT_FALSE(RequestWebToken("demo", "demo", token, error));
  EXPECT_EQ(peer_.Server().RequestLines().size(), asked);
}

// The token reply alone: only a reply with a token is a success. A reply
// that says Result true but carries no token fails without a text, so the
// login shows its own default instead of going on with an empty token.
TEST(PoolApiTokenReply, OnlyAReplyWithATokenSucceeds) {
  struct Case {
    const char* body;
    bool ok;
    const char* token;
    const char* error;
  } cases[] = {
      {R"({"Result":true,"DataValue":{"UserID":"demo","Token":"t-1"}})", true, "t-1", ""},
      {R"({"Result":true})", false, "", ""},
      {R"({"Result":true,"DataValue":null})", false, "", ""},
      {R"({"Result":true,"DataValue":[]})", false, "", ""},
      {R"({"Result":true,"DataValue":{"UserID":"demo"}})", false, "", ""},
      {R"({"Result":true,"DataValue":{"Token":""}})", false, "", ""},
      {R"({"Result":true,"DataValue":{"Token":null}})", false, "", ""},
      {R"({"Result":false,"Message":"用户名或密码错误"})", false, "", "用户名或密码错误"},
      {R"({"Result":false})", false, "", ""},
      {"not json", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string token = "stale", error = "stale";
    EXPECT_EQ(ParseTokenReply(Utf8ToGbk(c.body), token, error), c.ok) << c.body;
    EXPECT_EQ(token, c.token) << c.body;
    EXPECT_EQ(error, c.error) << c.body;
  }
}

TEST_F(PoolApiTest, QueryValuesAreEncodedOneByOne) {
  TQaPoolObjects list;
  std::string error;
  // A user ID whose Base64 holds "+", "/" and "=".
  EXPECT_FALSE(RequestUserStockPool("\xFB\xFF", kAdvisorStockPool, 20240101, 20241231, 0, true, list, error));
  EXPECT_EQ(error, "用户不存在");
  EXPECT_EQ(LastLine(),
            "GET /UserStockPool?UserID=%2B%2F8%3D&StockPool=EQNAO0&FromDate=20240101&ToDate=20241231&OrderSide=0"
            "&IsDistinct=1 HTTP/1.1");
  SetWebToken("a+b&c=d");
  EXPECT_FALSE(RequestRegionBaseStock(1, 20240101, 20240102, "600000", list, error));
  EXPECT_EQ(LastLine(),
            "GET /RegionStock/Base?Token=a%2Bb%26c%3Dd&StockPool=1&FromDate=20240101&ToDate=20240102&StockCode=600000 "
            "HTTP/1.1");
  ASSERT_TRUE(Login());
  ASSERT_TRUE(RequestRegionPlusHistory(2, 20240101, 20241231, list, error)) << error;
  EXPECT_EQ(LastLine(), "GET /RegionStock/Plus/Profit?Token=" + peer_.Fixture().token +
                            "&StockPool=2&FromDate=20240101&ToDate=20241231&PageSize=1000&PageIndex=1&SortIndex=0"
                            "&Ascending=1 HTTP/1.1");
  ASSERT_TRUE(RequestSignalPool(145, 20240101, 20241231, error, list)) << error;
  EXPECT_NE(LastLine().find("&Signal=QAAI&"), std::string::npos);
}

// The fixture's rows within [from, to] of one pool, as the peer serves them.
std::vector<std::string> ExpectedRegionCodes(const test::WebFixture& f, int pool, int from, int to) {
  std::vector<std::string> codes;
  for (const auto& r : f.regions) {
    if (r.pool == pool && r.buy_ymd >= from && r.buy_ymd <= to) codes.push_back(r.code);
  }
  return codes;
}

TEST_F(PoolApiTest, ListsCarryTheFixtureRows) {
  ASSERT_TRUE(Login());
  const test::WebFixture& f = peer_.Fixture();
  std::string error;
  struct Case {
    int pool;
    int from, to;
    bool history;
  };
  for (const Case& c : {Case{1, 20240601, 20240605, false}, Case{1, 20240601, 20240630, true},
                        Case{2, 20240601, 20240630, false}, Case{2, 20240610, 20240630, true}}) {
    TQaPoolObjects list;
    const bool ok = c.pool == 1 ? (c.history ? RequestRegionBaseHistory(1, c.from, c.to, list, error)
                                             : RequestRegionBasePool(1, c.from, c.to, list, error))
                                : (c.history ? RequestRegionPlusHistory(2, c.from, c.to, list, error)
                                             : RequestRegionPlusPool(2, c.from, c.to, list, error));
    ASSERT_TRUE(ok) << error;
    std::vector<std::string> codes;
    for (const auto& o : list) {
      const auto* r = dynamic_cast<const TQaRegionBase*>(o.get());
      ASSERT_NE(r, nullptr);
      codes.push_back(r->StockCode);
      EXPECT_EQ(dynamic_cast<const TQaRegionBaseProfit*>(r) != nullptr, c.history);
      EXPECT_EQ(r->Plate.KindName, "银行");
      if (!c.history) {
        ASSERT_EQ(r->Advisors.size(), 1u);
        EXPECT_EQ(r->Advisors[0].NikeName, "老王");
        ASSERT_EQ(r->Comments.size(), 1u);
        EXPECT_EQ(r->Comments[0].Comment, "稳健持有");
      }
    }
    EXPECT_EQ(codes, ExpectedRegionCodes(f, c.pool, c.from, c.to)) << c.pool << " " << c.from;
  }
  // History: MaxProfit20 stays -1.0 where the reply has none.
  TQaPoolObjects history;
  ASSERT_TRUE(RequestRegionBaseHistory(1, 20240101, 20241231, history, error));
  for (const auto& o : history) {
    const auto& r = static_cast<const TQaRegionBaseProfit&>(*o);
    const bool with = r.StockCode == "600000";
    EXPECT_DOUBLE_EQ(r.MaxProfit20, with ? 0.2 : -1.0) << r.StockCode;
    EXPECT_EQ(r.MaxDays, 12);
  }
  // The advisor pool: the open trade's profit as computed from its amounts.
  TQaPoolObjects trades;
  ASSERT_TRUE(RequestUserStockPool(f.user_id, kAdvisorStockPool, 20240101, 20241231, 0, true, trades, error)) << error;
  ASSERT_EQ(trades.size(), f.trades.size());
  const auto& open = static_cast<const TQaACPStockPool&>(*trades[0]);
  EXPECT_FALSE(open.IsHistory);
  EXPECT_LE(open.SellDate, 0);
  EXPECT_DOUBLE_EQ(open.CurrentProfit(), 0.059);
  EXPECT_EQ(open.Comments.at(0).RealName, "王顾问");
  EXPECT_EQ(open.Advisors.at(0).UserID, "adv1");
  EXPECT_EQ(open.Plate.KindCode, "880301");
  const auto& sold = static_cast<const TQaACPStockPool&>(*trades[1]);
  EXPECT_TRUE(sold.IsHistory);
  EXPECT_EQ(conv::DateToYmd(sold.SellDate), 20240605);
}

TEST_F(PoolApiTest, SignalListParsesTheEdgeCases) {
  ASSERT_TRUE(Login());
  TQaPoolObjects list;
  std::string error;
  ASSERT_TRUE(RequestSignalPoolProfit(145, 20240601, 20240610, error, list)) << error;
  ASSERT_EQ(list.size(), 3u);
  struct Want {
    std::string code, info;
    uint8_t index, period;
    int32_t days;
    bool plate;
  };
  const Want want[] = {{"600000", "突破平台", 145, 0, 0, true},
                       {"600004", "放量上攻", 145, 3, 30, false},
                       {"000001", "回踩确认", 1, 0, 0, true}};
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& r = dynamic_cast<const TQaDYWQProfit&>(*list[i]);
    EXPECT_EQ(r.StockCode, want[i].code);
    EXPECT_EQ(r.SignalInfo, want[i].info);
    EXPECT_EQ(r.SignalIndex, want[i].index);
    EXPECT_EQ(r.Period, want[i].period);
    EXPECT_EQ(r.DayCount, want[i].days);
    EXPECT_EQ(r.Plate.KindCode.empty(), !want[i].plate);
    EXPECT_DOUBLE_EQ(r.BuyPrice, 10.0);
    EXPECT_DOUBLE_EQ(r.MaxProfit30, 0.3);
  }
}

TEST(PoolReplyTest, ParseTable) {
  struct Case {
    std::string body;  // UTF-8; sent as GBK
    TPoolReplyKind kind;
    bool ok;
    std::string error;
    size_t records;
  };
  const Case cases[] = {
      {R"({"Result":true,"DataValue":[]})", TPoolReplyKind::kSignalPool, true, "", 0},
      {R"({"Result":true})", TPoolReplyKind::kRegionPool, true, "", 0},
      {R"({"Result":false,"Message":"认证信息无效"})", TPoolReplyKind::kSignalPool, false, "认证信息无效", 0},
      {R"({"Result":false})", TPoolReplyKind::kSignalPool, false, "未知错误", 0},
      {R"({"Result":false,"Message":""})", TPoolReplyKind::kRegionProfit, false, "未知错误", 0},
      {"<html>", TPoolReplyKind::kSignalPool, false, "请求数据失败", 0},
      {"[1,2]", TPoolReplyKind::kSignalPool, false, "请求数据失败", 0},
      {R"({"Result":true,"DataValue":[{"StockCode":"1","BuyDate":"2024-06-03 09:30:00"},{"BuyDate":"yesterday"}]})",
       TPoolReplyKind::kRegionPool, false, "'yesterday' is not a valid date and time", 0},
      {R"({"Result":true,"DataValue":[{"SellDate":"2024-02-30"}]})", TPoolReplyKind::kUserStockPool, false,
       "'2024-02-30' is not a valid date and time", 0},
      {R"({"Result":true,"DataValue":[{"StockCode":"600000","BuyDate":"2024-06-03"},null,{"StockCode":"1"}]})",
       TPoolReplyKind::kRegionProfit, true, "", 2},
  };
  for (const Case& c : cases) {
    TQaPoolObjects list;
    std::string error = "stale";
    EXPECT_EQ(ParsePoolReply(Utf8ToGbk(c.body), c.kind, list, error), c.ok) << c.body;
    EXPECT_EQ(error, c.error) << c.body;
    EXPECT_EQ(list.size(), c.records) << c.body;
  }
  // Period codes and signal information.
  struct Entry {
    std::string date_type, info, signal;
    uint8_t period;
    int32_t days;
    std::string clean;
    uint8_t index;
  };
  for (const Entry& e : {Entry{"C30", "好。", "QAAI", 3, 30, "好", 145}, Entry{"C0", "好.", "YJGPC_A", 0, 0, "好", 150},
                         Entry{"X", "好。.", "qaai", 0, 0, "好", 1}, Entry{"W", "好.。", "HIGH", 1, 0, "好.", 0},
                         Entry{"", "", "", 0, 0, "", 1}}) {
    const std::string body = R"({"Result":true,"DataValue":[{"DateType":")" + e.date_type + R"(","SignalInfo":")" +
                             e.info + R"(","SignalType":")" + e.signal + R"("}]})";
    TQaPoolObjects list;
    std::string error;
    ASSERT_TRUE(ParsePoolReply(Utf8ToGbk(body), TPoolReplyKind::kSignalPool, list, error)) << body;
    const auto& r = static_cast<const TQaDYWQData&>(*list.at(0));
    EXPECT_EQ(r.Period, e.period) << e.date_type;
    EXPECT_EQ(r.DayCount, e.days) << e.date_type;
    EXPECT_EQ(r.SignalInfo, e.clean) << e.info;
    EXPECT_EQ(r.SignalIndex, e.index) << e.signal;
  }
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS"); -1 when missing.
int64_t StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1));
  }
  return -1;
}

// A list reply of millions of tiny entries is refused with a clear reason,
// and the process's peak memory while it is looked at stays under four
// times the reply's size; a reply over the entry bound, but within the
// count of values, is read one entry at a time and refused too; a reply at
// the bound is read whole.
TEST(PoolReplyTest, MillionsOfEntriesAreRefusedWithinFourTimesTheReplysSize) {
  // n entries, built a thousand at a time.
  auto reply = [](const std::string& entry, size_t n) {
    std::string block;
    for (size_t i = 0; i < 1000; ++i) block += entry + ",";
    std::string out = R"({"Result":true,"DataValue":[)";
    out.reserve(out.size() + n * (entry.size() + 1) + 2);
    size_t left = n;
    for (; left >= 1000; left -= 1000) out += block;
    for (; left > 0; --left) out += entry + ",";
    out.pop_back();
    return out + "]}";
  };
  {
    const std::string body = reply("{}", 5000000);
    ASSERT_GT(body.size(), size_t{14000000});
    // The peak is measured from here (the reply itself already resident).
    bool reset = false;
    {
      std::ofstream refs("/proc/self/clear_refs");
      reset = static_cast<bool>(refs << "5" << std::flush);
    }
    const int64_t before_kb = StatusKb("VmRSS");
    TQaPoolObjects list;
    std::string error;
    EXPECT_FALSE(ParsePoolReply(body, TPoolReplyKind::kRegionPool, list, error));
    const int64_t peak_kb = StatusKb("VmHWM");
    EXPECT_EQ(error, kTextRequestFailed);
    EXPECT_TRUE(list.empty());
    // Without the reset the peak is the process's whole life's: nothing to
    // say about this parse.
    if (reset && before_kb > 0 && peak_kb > 0) {
      const int64_t grown = (peak_kb - before_kb) * 1024;
      std::printf("5 million entries, %zu bytes: peak grew by %lld bytes\n", body.size(),
                  static_cast<long long>(grown));
      EXPECT_LT(grown, static_cast<int64_t>(body.size()) * 4);
    } else {
      std::printf("the peak resident size cannot be reset here: not measured\n");
    }
  }
  {
    const std::string body = reply(R"({"StockCode":"600000"})", kMaxPoolEntries + 1);
    TQaPoolObjects list;
    std::string error;
    EXPECT_FALSE(ParsePoolReply(body, TPoolReplyKind::kRegionPool, list, error));
    EXPECT_EQ(error, kTextRequestFailed);
    EXPECT_TRUE(list.empty());
  }
  {
    const std::string body = reply(R"({"StockCode":"600000","BuyDate":"2024-06-03"})", kMaxPoolEntries);
    TQaPoolObjects list;
    std::string error;
    EXPECT_TRUE(ParsePoolReply(body, TPoolReplyKind::kRegionPool, list, error)) << error;
    EXPECT_EQ(list.size(), kMaxPoolEntries);
  }
}

TEST(AdvisorRecordTest, CurrentProfitAndRealPrice) {
  TQaACPStockPool t;
  EXPECT_EQ(t.CurrentProfit(), 0);  // nothing paid
  t.BuyAmount = 10000;
  t.BuyFree = 5;
  t.SellFree = 5;
  t.SecurityAsset = 10600;
  EXPECT_DOUBLE_EQ(t.CurrentProfit(), 0.059);
  t.TotalQty = 1000;
  t.RealPrice = 10.6;
  t.Profits = {{0.01, 1}, {0.02, 0}};
  t.SetRealPrice(10.6);  // the same price changes nothing
  EXPECT_DOUBLE_EQ(t.SecurityAsset, 10600);
  EXPECT_DOUBLE_EQ(t.Profits.back().Profit, 0.02);
  t.SetRealPrice(11.0);  // the open point follows
  EXPECT_DOUBLE_EQ(t.SecurityAsset, 11000);
  EXPECT_DOUBLE_EQ(t.Profits.back().Profit, 0.099);
  t.Profits.back().IsHistory = 1;
  t.SetRealPrice(12.0);  // a closed last point stays
  EXPECT_DOUBLE_EQ(t.SecurityAsset, 12000);
  EXPECT_DOUBLE_EQ(t.Profits.back().Profit, 0.099);
  EXPECT_DOUBLE_EQ(t.Profits.front().Profit, 0.01);
}

TEST_F(PoolApiTest, FailureTable) {
  ASSERT_TRUE(Login());
  struct Case {
    test::WebFaultSpec fault;
    std::string error;  // prefix
  };
  const Case cases[] = {
      {{test::WebFault::kRefusedWithMessage}, "用户名或密码错误"},
      {{test::WebFault::kRefusedWithoutMessage}, "未知错误"},
      {{test::WebFault::kNotJson}, "请求数据失败"},
      {{test::WebFault::kStatus500}, "请求数据失败"},
      {{test::WebFault::kClose}, "请求数据失败"},
      {{test::WebFault::kBadDate}, "'2024-13-45 99:00:00' is not a valid date and time"},
      {{test::WebFault::kHugeBody}, "请求数据失败"},
      {{test::WebFault::kRedirect, 0, 0, "/DYWQ"}, "请求数据失败"},
  };
  for (const Case& c : cases) {
    peer_.SetFault("/RegionStock/Base", c.fault);
    TQaPoolObjects list;
    std::string error;
    EXPECT_FALSE(RequestRegionBasePool(1, 20240101, 20241231, list, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(list.empty());
  }
  // Without a token nothing is sent: every list request fails at once.
  SetWebToken("");
  peer_.SetFault("/RegionStock/Base", {});
  const size_t asked = peer_.Server().RequestLines().size();
  using Call = bool (*)(TQaPoolObjects&, std::string&);
  const Call calls[] = {
      [](TQaPoolObjects& l, std::string& e) { return RequestRegionBasePool(1, 20240101, 20241231, l, e); },
      [](TQaPoolObjects& l, std::string& e) { return RequestRegionPlusStock(2, 20240101, 20241231, "600000", l, e); },
      [](TQaPoolObjects& l, std::string& e) { return RequestRegionBaseHistory(1, 20240101, 20241231, l, e); },
      [](TQaPoolObjects& l, std::string& e) { return RequestSignalPool(145, 20240101, 20241231, e, l); },
      [](TQaPoolObjects& l, std::string& e) { return RequestSignalPoolProfit(145, 20240101, 20241231, e, l); },
  };
  for (Call call : calls) {
    TQaPoolObjects list;
    std::string error;
    EXPECT_FALSE(call(list, error));
    EXPECT_EQ(error, kTextNoToken);
    EXPECT_TRUE(list.empty());
  }
  EXPECT_EQ(peer_.Server().RequestLines().size(), asked);
}

// Replies nested far deeper than any reply of the services are refused
// before a parse builds anything (a few megabytes of brackets would take
// gigabytes as a tree): the list fails with "请求数据失败", the token
// request without a text (the login shows its own).
TEST_F(PoolApiTest, DeeplyNestedRepliesAreRefusedUnparsed) {
  const std::string nested = std::string(5u << 20, '[') + std::string(5u << 20, ']');
  peer_.Server().SetPage("/Token", [&](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.body = nested;
    return r;
  });
  std::string token, error = "stale";
  EXPECT_FALSE(RequestWebToken(peer_.Fixture().user_id, peer_.Fixture().password, token, error));
  // A token reply of kilobytes at most: a longer one fails as it arrives.
  EXPECT_EQ(error, kTextRequestFailed);
  EXPECT_EQ(token, "");
  SetWebToken(peer_.Fixture().token);
  peer_.Server().SetPage("/RegionStock/Base", [&](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.body = R"({"Result":true,"DataValue":[{"StockCode":"600000","BaseKind":)" + nested + "}]}";
    return r;
  });
  TQaPoolObjects list;
  EXPECT_FALSE(RequestRegionBasePool(1, 20240101, 20241231, list, error));
  EXPECT_EQ(error, kTextRequestFailed);
  EXPECT_TRUE(list.empty());
}

TEST_F(PoolApiTest, TokenAndPoolAcrossThreads) {
  ASSERT_TRUE(Login());
  const std::string good = GetWebToken();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < 4; ++k) {
        if (i == 0) SetWebToken(good);
        TQaPoolObjects list;
        std::string error;
        if (RequestRegionPlusPool(2, 20240101, 20241231, list, error) && list.size() == 2) ++ok;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(ok.load(), 24);
  EXPECT_EQ(HttpPool().BusyCount(), 0u);
}

}  // namespace
}  // namespace qa::web
