// The main window's token requests through the installed launchers, with
// the GUI thread driven on the fake clock: a web service that hangs during
// a login and a second login meanwhile (the GUI thread ticks on, the first
// request is given up and only the second answer arrives), a late answer of
// an earlier request dropped, a server that is down (the user's words),
// and the program's end while a request hangs.
#include "web/WebInstall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chart/ResultWindowLaunchers.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "tests/support/HttpTestServer.h"
#include "web/HttpPool.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"

namespace qa::web {
namespace {

constexpr int64_t kTokenTickMs = 100;

// The GUI side of a test: a loop on the fake clock with a ticking timer and
// a window that keeps every token answer it gets.
class WebTokenRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallWebServices();
    ASSERT_TRUE(server_.Start());
    TWebConfig c;
    c.pool_host = server_.BaseUrl();
    c.pool_port = 0;
    SetWebConfig(c);
    timer_.SetInterval(kTokenTickMs);
    timer_.SetOnTimer([this] { ++ticks_; });
    window_ = loop_.RegisterWindow([this](Message& m) {
      if (m.msg == kMsgWebToken) {
        if (const auto* reply = PayloadAs<TWebTokenReply>(m)) replies_.push_back(*reply);
      }
      return 0;
    });
  }
  void TearDown() override {
    StopWebServices();
    server_.ReleaseHeld();
    loop_.CloseWindow(window_);
    SetWebConfig({});
  }

  // /Token answers the n-th request (1-based) with answer(n).
  void ServeTokens(std::function<test::HttpTestResponse(int)> answer) {
    server_.SetPage("/Token", [this, answer = std::move(answer)](const test::HttpTestRequest&) {
      return answer(++asked_);
    });
  }
  static test::HttpTestResponse TokenAnswer(const std::string& token) {
    test::HttpTestResponse r;
    r.body = R"({"Result":true,"DataValue":{"UserID":"u","Token":")" + token + R"("}})";
    return r;
  }
  static test::HttpTestResponse Silence() {
    test::HttpTestResponse r;
    r.silent = true;
    return r;
  }

  // Asks as the main window does; the call must come back at once, not
  // after a transfer (which would last the read time-out, 60 s).
  void Ask() {
    const auto start = std::chrono::steady_clock::now();
    WebPoolLaunchers().RequestWebToken(window_);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    Tick();
  }
  // One tick of the GUI thread's timer comes on time.
  void Tick() {
    const int before = ticks_;
    ASSERT_TRUE(loop_.AdvanceClock(kTokenTickMs));
    EXPECT_EQ(ticks_, before + 1);
  }
  // Until the server's page has been asked n times (a connection alone is
  // not yet a request). Bounded.
  void WaitAsked(int n) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (asked_.load() < n && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    ASSERT_EQ(asked_.load(), n);
  }
  // Until every request has ended (its answer queued or dropped), the GUI
  // thread ticking all the while. Bounded: a request that never ends fails.
  void TickUntilNoneRuns() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PendingTokenRequests() != 0 && std::chrono::steady_clock::now() < limit) {
      Tick();
      std::this_thread::yield();
    }
    EXPECT_EQ(PendingTokenRequests(), 0);
  }

  FakeClock clock_{0, 1000};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TTimer timer_{&loop_};
  test::HttpTestServer server_;
  std::atomic<int> asked_{0};
  HWND window_ = 0;
  int ticks_ = 0;
  std::vector<TWebTokenReply> replies_;
};

TEST_F(WebTokenRequestTest, HangingServiceAndASecondLogin) {
  ServeTokens([](int n) { return n == 1 ? Silence() : TokenAnswer("tk-2"); });
  Ask();
  WaitAsked(1);  // the first request is in the server's hands
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_TRUE(replies_.empty());
  // The second login while the service still holds the first request.
  Ask();
  TickUntilNoneRuns();
  loop_.PumpUntilIdle();
  EXPECT_EQ(asked_.load(), 2);
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_TRUE(replies_[0].Ok);
  EXPECT_EQ(replies_[0].Token, "tk-2");
}

TEST_F(WebTokenRequestTest, LateAnswerOfAnEarlierRequestIsDropped) {
  ServeTokens([](int n) { return TokenAnswer("tk-" + std::to_string(n)); });
  WebPoolLaunchers().RequestWebToken(window_);
  // The first answer is queued for the GUI thread, not yet handled...
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (PendingTokenRequests() != 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
  ASSERT_EQ(PendingTokenRequests(), 0);
  ASSERT_TRUE(replies_.empty());
  // ...when the next login asks again: only the newer answer counts.
  Ask();
  TickUntilNoneRuns();
  loop_.PumpUntilIdle();
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].Token, "tk-2");
}

TEST_F(WebTokenRequestTest, ServerThatIsDownGivesTheUsersWords) {
  server_.Stop();  // nothing listens on its port any more
  Ask();
  TickUntilNoneRuns();
  loop_.PumpUntilIdle();
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_FALSE(replies_[0].Ok);
  EXPECT_EQ(replies_[0].Error, kTextConnectFailed);
}

TEST_F(WebTokenRequestTest, ProgramEndWhileTheServiceHangs) {
  ServeTokens([](int n) { return n == 1 ? Silence() : TokenAnswer("tk-2"); });
  Ask();
  WaitAsked(1);
  // The end gives the request up and joins its thread: the transfer is cut
  // short, not waited out (60 s).
  const auto start = std::chrono::steady_clock::now();
  StopWebServices();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(PendingTokenRequests(), 0);
  loop_.PumpUntilIdle();
  EXPECT_TRUE(replies_.empty());
  // Asking again afterwards works.
  Ask();
  TickUntilNoneRuns();
  loop_.PumpUntilIdle();
  ASSERT_EQ(replies_.size(), 1u);
  EXPECT_EQ(replies_[0].Token, "tk-2");
}

}  // namespace
}  // namespace qa::web
