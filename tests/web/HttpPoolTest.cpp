// The connection pool: growth to its maximum, the clean pass on the fake
// clock, the failure texts of the GET against the loopback peer (hanging
// server, full accept queue, refused port, error status), the read time-out
// as a silence (a slow answer that keeps coming is taken), the request
// headers, and 51 requests in flight at once.
#include "web/HttpPool.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Loop.h"
#include "tests/support/HttpTestServer.h"
#include "web/PoolApi.h"

namespace qa::web {
namespace {

TEST(HttpPoolTest, GrowsToItsMaximumAndClampsItsBounds) {
  TQaHttpConnPool pool;
  EXPECT_EQ(pool.Count(), 20u);
  std::vector<TQaHttpConn*> held;
  for (int i = 0; i < 21; ++i) held.push_back(pool.Acquire());
  EXPECT_EQ(pool.Count(), 21u);  // the 21st made a new connection
  while (held.size() < 50) held.push_back(pool.Acquire());
  EXPECT_EQ(pool.Acquire(), nullptr);
  EXPECT_EQ(pool.BusyCount(), 50u);
  EXPECT_TRUE(pool.Release(held.back()));
  EXPECT_EQ(pool.Acquire(), held.back());  // the first idle one
  for (TQaHttpConn* c : held) EXPECT_TRUE(pool.Release(c));

  struct Case {
    int32_t in, min, max;
  };
  for (const Case& c : {Case{5, 10, 5}, Case{10, 10, 10}, Case{100, 100, 100}, Case{250, 100, 100},
                        Case{-3, 10, -3}, Case{99, 99, 99}}) {
    EXPECT_EQ(TQaHttpConnPool::ClampMinimum(c.in), c.min) << c.in;
    EXPECT_EQ(TQaHttpConnPool::ClampMaximum(c.in), c.max) << c.in;
  }
  TQaHttpPoolOptions o;
  o.minimum = 30;
  o.maximum = 20;  // raised to the minimum
  TQaHttpConnPool raised(o);
  EXPECT_EQ(raised.Options().maximum, 30);
}

TEST(HttpPoolTest, CleanPassOnTheFakeClock) {
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  MessageLoop loop;
  TQaHttpConnPool pool;
  pool.StartCleanTimer(&loop);
  // A burst grows the pool to 50.
  std::vector<TQaHttpConn*> held;
  for (int i = 0; i < 50; ++i) held.push_back(pool.Acquire());
  // One stays busy; the others go back now.
  TQaHttpConn* stuck = held.front();
  for (size_t i = 1; i < held.size(); ++i) ASSERT_TRUE(pool.Release(held[i]));
  // 60 s busy is not over the limit: the first pass keeps everything.
  ASSERT_TRUE(loop.AdvanceClock(60000));
  EXPECT_EQ(pool.Count(), 50u);
  // The next pass finds the stuck one busy for over 60 s and drops it.
  ASSERT_TRUE(loop.AdvanceClock(60000));
  EXPECT_EQ(pool.Count(), 49u);
  EXPECT_EQ(pool.BusyCount(), 0u);
  // Idle for over 300 s: dropped down to the minimum, no further.
  ASSERT_TRUE(loop.AdvanceClock(4 * 60000));
  EXPECT_EQ(pool.Count(), 10u);
  ASSERT_TRUE(loop.AdvanceClock(10 * 60000));
  EXPECT_EQ(pool.Count(), 10u);
  // The holder of the dropped connection gets false; it is destroyed.
  EXPECT_FALSE(pool.Release(stuck));
}

TEST(HttpPoolTest, DroppedBusyConnectionIsReplacedBelowTheMinimum) {
  FakeClock clock(0, 1000);
  ScopedClock scoped(clock);
  TQaHttpPoolOptions o;
  o.initial = 10;
  TQaHttpConnPool pool(o);
  std::vector<TQaHttpConn*> held;
  for (int i = 0; i < 3; ++i) held.push_back(pool.Acquire());
  clock.Advance(60001);
  pool.CleanConnections();
  EXPECT_EQ(pool.Count(), 10u);  // three dropped, three new idle ones
  EXPECT_EQ(pool.BusyCount(), 0u);
  for (TQaHttpConn* c : held) EXPECT_FALSE(pool.Release(c));
}

uint16_t RefusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  (void)::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);  // bound once, never listening: connects are refused
  return ntohs(addr.sin_port);
}

TEST(HttpPoolTest, GetFailuresGiveTheirTexts) {
  test::HttpTestServer server;
  server.SetPage("/hang", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.silent = true;
    return r;
  });
  server.SetPage("/fail", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.status = 500;
    return r;
  });
  server.SetPage("/ok", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.body = "fine";
    return r;
  });
  ASSERT_TRUE(server.Start());
  test::HttpFullQueuePeer full;
  ASSERT_TRUE(full.Start());
  TQaHttpPoolOptions o;
  o.connect_timeout_ms = 300;
  o.read_timeout_ms = 300;
  TQaHttpConnPool pool(o);
  struct Case {
    std::string url;
    bool ok;
    std::string text;  // a prefix of the error text
  };
  const Case cases[] = {
      {server.BaseUrl() + "/ok", true, ""},
      {server.BaseUrl() + "/hang", false, kTextReadTimeout},
      {full.BaseUrl() + "/x", false, kTextConnectTimeout},
      // A server that is down, and one that answers with an error: words
      // for the user, the library's text only in the log.
      {"http://127.0.0.1:" + std::to_string(RefusedPort()) + "/x", false, kTextConnectFailed},
      {server.BaseUrl() + "/fail", false, kTextRequestFailed},
  };
  for (const Case& c : cases) {
    TQaHttpConn* conn = pool.Acquire();
    ASSERT_NE(conn, nullptr);
    std::string body, error = "stale";
    EXPECT_EQ(HttpGetText(*conn, c.url, body, error), c.ok) << c.url;
    EXPECT_EQ(error, c.text) << c.url;
    if (c.ok) {
      EXPECT_EQ(body, "fine");
    }
    EXPECT_TRUE(pool.Release(conn));
  }
  server.ReleaseHeld();
  // Every request carries the connection's headers and closes.
  const auto requests = server.Requests();
  ASSERT_FALSE(requests.empty());
  const auto& h = requests.front().headers;
  EXPECT_EQ(h.at("connection"), "close");
  EXPECT_EQ(h.at("accept-language"), "zh-cn");
  EXPECT_EQ(h.at("accept-charset"), "UTF-8");
  EXPECT_EQ(h.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(h.count("accept-encoding"), 0u);
  EXPECT_EQ(requests.front().version, "HTTP/1.1");
}

// The read time-out is the longest silence once connected, not a limit on
// the whole answer: a peer that sends its answer in small pieces over more
// than the read time-out is read to the end; a peer that is silent from the
// start, or stops in the middle, fails with "请求数据超时" after the read
// time-out, long before the connect time-out.
TEST(HttpPoolTest, ReadTimeOutIsASilenceNotALimitOnTheAnswer) {
  constexpr int64_t kReadMs = 2000;
  constexpr int64_t kConnectMs = 60000;
  const std::string body(64, 'x');
  test::HttpTestServer server;
  auto page = [&server, &body](const char* path, size_t chunk, int64_t gap, int64_t stall, bool silent) {
    server.SetPage(path, [=](const test::HttpTestRequest&) {
      test::HttpTestResponse r;
      r.body = body;
      r.chunk_bytes = chunk;
      r.chunk_gap_ms = gap;
      r.stall_after_bytes = stall;
      r.silent = silent;
      return r;
    });
  };
  // About 130 bytes in pieces of 16, 300 ms apart: some 2.7 s in all.
  page("/slow", 16, 300, -1, false);
  page("/silent", 0, 0, -1, true);
  page("/stops", 0, 0, 100, false);  // the head and part of the body, then nothing
  ASSERT_TRUE(server.Start());
  TQaHttpPoolOptions o;
  o.connect_timeout_ms = kConnectMs;
  o.read_timeout_ms = kReadMs;
  TQaHttpConnPool pool(o);
  struct Case {
    const char* path;
    bool ok;
    const char* error;
  };
  for (const Case& c : {Case{"/slow", true, ""}, Case{"/silent", false, kTextReadTimeout},
                        Case{"/stops", false, kTextReadTimeout}}) {
    SCOPED_TRACE(c.path);
    TQaHttpConn* conn = pool.Acquire();
    ASSERT_NE(conn, nullptr);
    std::string got, error;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HttpGetText(*conn, server.BaseUrl() + c.path, got, error), c.ok);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(error, c.error);
    if (c.ok) {
      EXPECT_EQ(got, body);
      EXPECT_GT(took, std::chrono::milliseconds(kReadMs));  // longer than the read time-out in all
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(kReadMs));
      EXPECT_LT(took, std::chrono::milliseconds(kConnectMs));
    }
    EXPECT_TRUE(pool.Release(conn));
  }
  server.ReleaseHeld();
}

// A peer that trickles its answer a byte at a time is never silent for the
// read time-out; the whole-request limit ends it with "请求数据超时" (and a
// request within the limit is not cut).
TEST(HttpPoolTest, AWholeRequestLimitEndsATricklingAnswer) {
  constexpr int64_t kLimitMs = 400;
  constexpr int64_t kReadMs = 5000;
  test::HttpTestServer server;
  server.SetPage("/trickle", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.body = std::string(400, 'x');  // some 20 s at a byte each 50 ms
    r.chunk_bytes = 1;
    r.chunk_gap_ms = 50;
    return r;
  });
  server.SetPage("/quick", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.body = "quick";
    return r;
  });
  ASSERT_TRUE(server.Start());
  TQaHttpPoolOptions o;
  o.read_timeout_ms = kReadMs;
  o.request_limit_ms = kLimitMs;
  TQaHttpConnPool pool(o);
  TQaHttpConn* conn = pool.Acquire();
  ASSERT_NE(conn, nullptr);
  std::string got, error;
  EXPECT_TRUE(HttpGetText(*conn, server.BaseUrl() + "/quick", got, error));
  EXPECT_EQ(got, "quick");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpGetText(*conn, server.BaseUrl() + "/trickle", got, error));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(error, kTextReadTimeout);
  EXPECT_GE(took, std::chrono::milliseconds(kLimitMs));
  EXPECT_LT(took, std::chrono::milliseconds(kReadMs));
  EXPECT_TRUE(pool.Release(conn));
  server.Stop();
}

TEST(HttpPoolTest, FiftyFirstConcurrentRequestFails) {
  test::HttpTestServer server;
  server.SetPage("/hold", [](const test::HttpTestRequest&) {
    test::HttpTestResponse r;
    r.silent = true;
    return r;
  });
  ASSERT_TRUE(server.Start());
  const std::string url = server.BaseUrl() + "/hold";
  std::vector<std::thread> threads;
  std::vector<std::string> errors(50);
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      std::string body;
      (void)RunPooledGet(url, body, errors[i]);
    });
  }
  server.WaitForActive(50);
  EXPECT_EQ(HttpPool().BusyCount(), 50u);
  std::string body, error;
  EXPECT_FALSE(RunPooledGet(url, body, error));
  EXPECT_EQ(error, kTextRequestFailed);
  server.ReleaseHeld();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(server.MaxActiveConnections(), 50);
  EXPECT_EQ(HttpPool().BusyCount(), 0u);
  // The silent server closed without an answer: each GET failed with a text.
  for (const std::string& e : errors) EXPECT_FALSE(e.empty());
}

}  // namespace
}  // namespace qa::web
