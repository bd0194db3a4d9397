// The three web servers of the stock pools on one loopback HTTP test server:
// the stock-pool API (token, DYWQ lists, region pools), the advisor API
// (user stock pools) and the holiday file. Replies are GBK JSON built from
// the fixture below; lists are filtered by FromDate..ToDate (and StockCode).
// The token is given only for the fixture account's password, checked as
// hex DES-ECB under the test key; list requests need that token.
//
// Faults per path (SetFault) replace the normal answer.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/HttpTestServer.h"

namespace qa::test {

struct WebFixtureSignal {
  std::string code;
  int32_t buy_ymd;
  std::string signal;  // SignalType code
  std::string info;
  int32_t value;
  std::string date_type;
  bool with_plate;
};

struct WebFixtureRegion {
  int32_t pool;  // 1 Base, 2 Plus
  std::string code;
  int32_t buy_ymd;
  double buy_price;
  int32_t star;
  int32_t signal_value;
  bool with_max20;
  double real_price = 0;  // the reply's latest price; 0: buy_price x 1.05
  double real_profit = 0.01;
};

struct WebFixtureTrade {
  std::string code;
  int32_t buy_ymd;
  bool sold;
  double buy_amount, buy_fee, sell_fee, sell_amount, share_amount, security_asset;
  int32_t qty;
  double real_price;
};

struct WebFixtureHoliday {
  std::string year;
  std::string mmdd;
  int32_t flag;
};

struct WebFixture {
  std::string user_id = "demo";
  std::string password = "demo";
  std::string key = "QaTestKey0123456";  // the test's password key
  std::string token = "tk-7f3a9c";
  std::vector<WebFixtureSignal> signals;
  std::vector<WebFixtureRegion> regions;
  std::vector<WebFixtureTrade> trades;
  std::vector<WebFixtureHoliday> holidays;
  // The standard set (the demo's and the tests').
  static WebFixture Standard();
};

enum class WebFault : uint8_t {
  kNone,
  kDelay,          // answers after delay_ms
  kSilence,        // never answers
  kClose,          // closes without an answer
  kStatus500,
  kNotJson,
  kRefusedWithMessage,     // Result false, Message "用户名或密码错误"
  kRefusedWithoutMessage,  // Result false, no Message
  kNoToken,        // Result true and nothing else: no DataValue, no token
  kBadDate,        // a BuyDate that is no date
  kHugeBody,       // a body larger than the client takes
  kFailThenServe,  // `count` times a 500, then the normal answer
  kRedirect,       // a 302 to `location`
  kTrickle,        // the normal answer, one byte every delay_ms
};

struct WebFaultSpec {
  WebFaultSpec() = default;
  WebFaultSpec(WebFault f, int64_t delay = 0, int times = 0, std::string to = {})
      : fault(f), delay_ms(delay), count(times), location(std::move(to)) {}
  WebFault fault = WebFault::kNone;
  int64_t delay_ms = 0;
  int count = 0;
  std::string location;
};

class WebApiTestPeer {
 public:
  explicit WebApiTestPeer(WebFixture fixture = WebFixture::Standard());
  // Stops and joins the server first: its thread answers from the members
  // below, which go before the server would.
  ~WebApiTestPeer() { server_.Stop(); }
  WebApiTestPeer(const WebApiTestPeer&) = delete;
  WebApiTestPeer& operator=(const WebApiTestPeer&) = delete;
  [[nodiscard]] bool Start();
  void Stop() { server_.Stop(); }
  HttpTestServer& Server() { return server_; }
  const WebFixture& Fixture() const { return fixture_; }
  std::string BaseUrl() const { return server_.BaseUrl(); }

  void SetFault(const std::string& path, WebFaultSpec spec);
  // Requests served on a path (fault ones included).
  int Hits(const std::string& path) const;

  // The hex DES-ECB of a password under a key, computed by the peer itself.
  static std::string ExpectedPassword(const std::string& key, const std::string& password_utf8);

 private:
  HttpTestResponse Answer(const std::string& path, const HttpTestRequest& req);
  HttpTestResponse Normal(const std::string& path, const std::map<std::string, std::string>& q);

  WebFixture fixture_;
  HttpTestServer server_;
  mutable std::mutex mu_;
  std::map<std::string, WebFaultSpec> faults_;
  std::map<std::string, int> hits_;
};

}  // namespace qa::test
