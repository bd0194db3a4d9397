// Connection, login, heartbeat, automatic reconnection and the daily
// stock-code check of the quote service thread, end to end on loopback
// against the quote test server. Intervals run on a FakeClock; waits on real
// socket events are bounded.
#include "quote/ConnectionController.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using test::kQuoteWaitMs;
using test::PumpUntil;
using test::SpinUntil;

TDateTime MarketTime(int y, int m, int d, int hh, int nn) {
  return conv::EncodeDate(y, m, d) + (hh * 3600.0 + nn * 60.0) / 86400.0;
}

std::vector<int> Commands(const std::vector<test::ReceivedFrame>& frames, int session = 0) {
  std::vector<int> out;
  for (const auto& f : frames) {
    if (session == 0 || f.session == session) out.push_back(f.command);
  }
  return out;
}

// A service thread that counts the socket reads of its loop (one a pass).
class CountingThread : public TStockServiceThread {
 public:
  CountingThread() : TStockServiceThread(std::make_unique<TTcpSocket>()) {}
  ~CountingThread() override { StopAndJoin(); }
  int Passes() const { return passes_.load(); }

 protected:
  bool ReadSocket() override {
    passes_.fetch_add(1);
    return TStockServiceThread::ReadSocket();
  }

 private:
  std::atomic<int> passes_{0};
};

class ServiceConnectionTest : public test::QuoteServerTest {
 protected:
  ServiceConnectionTest() : QuoteServerTest(MarketTime(2024, 1, 2, 10, 0)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    rec_.SetAlso([this](Message& m) {
      if (controller_) controller_->HandleMessage(m);
    });
    thread_.SetDefaultWindow(rec_.window);
    ASSERT_TRUE(thread_.Start());
    controller_ = std::make_unique<TConnectionController>(thread_, rec_.window);
    controller_->SetAccount("user", "secret");
    controller_->SetOnStatus([this](std::string_view s) { status_.emplace_back(s); });
  }
  void TearDown() override {
    thread_.SetAutoReconnect(false);
    thread_.StopAndJoin();
    server_.Stop();
    FreeGlobalConfigs();
  }

  // The main window's connect, then waits for the login answer.
  void LogIn() {
    controller_->Connect("Test", "127.0.0.1", server_.tcp_port(), true);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult, 0) > 0; }));
    ASSERT_TRUE(controller_->LoggedIn());
    ASSERT_TRUE(thread_.AutoReconnect());
  }
  // A round trip: every frame sent before it has reached the server.
  void RoundTrip() {
    const int before = rec_.Count(kMsgSoftwareVersion, 0);
    thread_.RequestSoftwareVersion(rec_.window);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSoftwareVersion, 0) > before; }));
  }

  test::TempDir dir_{true};
  std::vector<std::string> status_;
  test::QuoteLoginScript script_{server_};
  CountingThread thread_;
  std::unique_ptr<TConnectionController> controller_;
};

// Logged in, the line breaks: the thread reconnects on its own (the first
// attempt at once, later ones at least the interval apart on the clock),
// sends the automatic login (frame 5) and is logged in again. Nothing that
// was asked while the line was down reaches the server.
TEST_F(ServiceConnectionTest, BrokenLineReconnectsAndLogsInAgain) {
  LogIn();
  EXPECT_EQ(status_, (std::vector<std::string>{std::string(kTextLoggingIn), std::string(kTextLoginOk)}));
  EXPECT_EQ(rec_.Count(kMsgReconnected), 0);  // the owner's own connect
  ASSERT_TRUE(server_.WaitForFrames(1, kQuoteWaitMs));
  EXPECT_EQ(script_.logins(), 1);

  for (int drop = 1; drop <= 2; ++drop) {
    SCOPED_TRACE(drop);
    const int logged_in = rec_.Count(kMsgLoginResult, 0);
    server_.DropAll();
    if (drop == 2) {
      ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) == drop; }));
      // Asked while the line is down: dropped by the worker.
      thread_.RequestNewestData(rec_.window);
      thread_.RequestPlateVersion(rec_.window);
      ASSERT_TRUE(SpinUntil([&] { return thread_.QueuedCommandCount() == 0; }));
      // The last attempt was made by the first reconnect: 4.999 s later
      // none is due.
      clock_->Advance(TSocketBaseThread::kDefaultReconnectIntervalS * 1000 - 1);
      EXPECT_FALSE(thread_.IsConnected());
      EXPECT_EQ(thread_.ReconnectAttempts(), 0);  // the good login ended the first run
      EXPECT_EQ(server_.sessions().size(), 0u);
      clock_->Advance(1);
    }
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult, 0) > logged_in; }));
    // The good login ends the run of attempts.
    EXPECT_EQ(thread_.ReconnectAttempts(), 0);
    // Each connect the thread made by itself is told, before its 1224.
    EXPECT_EQ(rec_.Count(kMsgReconnected), drop);
    EXPECT_EQ(thread_.Reconnections(), drop);
    int told = -1, connected = -1;
    for (size_t i = 0; i < rec_.got.size(); ++i) {
      if (rec_.got[i].msg == kMsgReconnected) told = static_cast<int>(i);
      if (rec_.got[i].msg == kMsgSocketState && rec_.got[i].wparam == 0) connected = static_cast<int>(i);
    }
    EXPECT_LT(told, connected);
    EXPECT_TRUE(thread_.AutoReconnect());
    ASSERT_EQ(server_.sessions().size(), 1u);
    const int session = server_.sessions()[0];
    EXPECT_EQ(Commands(server_.frames(), session), std::vector<int>{5});
  }
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{52, 5, 5}));
  EXPECT_EQ(script_.auto_logins(), 2);
  // With automatic reconnection on, each broken line says so until the
  // re-login shows its success.
  const std::string in(kTextLoginOk), broken(kTextLineBroken);
  EXPECT_EQ(status_, (std::vector<std::string>{std::string(kTextLoggingIn), in, broken, in, broken, in}));
  const test::ReceivedFrame last = server_.frames().back();
  EXPECT_EQ(test::QuoteLoginScript::UserIdOf(last.payload), "user");
  EXPECT_EQ(test::QuoteLoginScript::PasswordOf(last.payload), "secret");
}

// A line that the server closes 3 s after every login, 600 times in a row
// (far more than the thread's limit of 100 attempts): the program logs in
// again after each, since a good login ends the run of attempts. A program
// that runs all day keeps reconnecting all day.
TEST_F(ServiceConnectionTest, LineClosedAfterEveryLoginReconnectsEveryTime) {
  LogIn();
  constexpr int kDrops = 600;
  for (int drop = 1; drop <= kDrops; ++drop) {
    const int logged_in = rec_.Count(kMsgLoginResult, 0);
    clock_->Advance(3000);
    server_.DropAll();
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) == drop; })) << drop;
    clock_->Advance(TSocketBaseThread::kDefaultReconnectIntervalS * 1000);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult, 0) > logged_in; })) << drop;
    ASSERT_EQ(thread_.ReconnectAttempts(), 0) << drop;
  }
  EXPECT_EQ(script_.auto_logins(), kDrops);
  EXPECT_EQ(thread_.Reconnections(), kDrops);
  EXPECT_TRUE(thread_.AutoReconnect());
  EXPECT_TRUE(controller_->LoggedIn());
  EXPECT_EQ(status_.back(), kTextLoginOk);
  EXPECT_EQ(std::count(status_.begin(), status_.end(), std::string(kTextLineBroken)), kDrops);
}

// The server is gone for good: after the limit of consecutive failed
// attempts the thread gives up, and the window is told: "线路已断", logged
// out, so the user can connect again.
TEST_F(ServiceConnectionTest, GivingUpAfterTheLimitShowsTheLineBroken) {
  LogIn();
  server_.Stop();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) >= 1; }));
  int steps = 0;
  while (thread_.AutoReconnect() && steps < 3 * TSocketBaseThread::kDefaultReconnectLimit) {
    const int failures = rec_.Count(kMsgSocketState, 1);
    clock_->Advance(TSocketBaseThread::kDefaultReconnectIntervalS * 1000);
    ++steps;
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) > failures; })) << steps;
  }
  ASSERT_FALSE(thread_.AutoReconnect());
  ASSERT_TRUE(PumpUntil(loop_, [&] { return status_.back() == kTextLineBroken; }));
  // The drop, 101 failed attempts (the limit, then one more), then the
  // report that it gave up.
  EXPECT_EQ(rec_.Count(kMsgSocketState, 1), 1 + TSocketBaseThread::kDefaultReconnectLimit + 1 + 1);
  EXPECT_EQ(rec_.got.back().text.find("automatic reconnection stopped"), 0u);
  EXPECT_FALSE(controller_->LoggedIn());
  EXPECT_FALSE(controller_->Online());
  // Said at the drop (once for all the attempts) and when it gave up.
  EXPECT_EQ(std::count(status_.begin(), status_.end(), std::string(kTextLineBroken)), 2);
  EXPECT_EQ(status_[status_.size() - 2], kTextLineBroken);
  EXPECT_EQ(status_[status_.size() - 3], kTextLoginOk);
  // Nothing more is tried.
  const int failures = rec_.Count(kMsgSocketState, 1);
  clock_->Advance(60 * 1000);
  EXPECT_FALSE(thread_.IsConnected());
  EXPECT_EQ(thread_.QueuedCommandCount(), 0u);
  loop_.ProcessMessages();
  EXPECT_EQ(rec_.Count(kMsgSocketState, 1), failures);
}

// Without a password (none stored, or a sealed one that cannot be opened)
// the line comes up but no login goes out: the password is asked for, and
// the login follows the password the user supplies. An empty one is refused.
TEST_F(ServiceConnectionTest, NoPasswordMeansAskingForItNeverAnEmptyLogin) {
  int asked = 0;
  controller_->SetAccount("user", "");
  controller_->SetOnPasswordNeeded([&] { ++asked; });
  controller_->Connect("Test", "127.0.0.1", server_.tcp_port(), true);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return asked == 1; }));
  EXPECT_TRUE(controller_->PasswordNeeded());
  EXPECT_EQ(rec_.Count(kMsgSocketState, 0), 1);
  EXPECT_FALSE(controller_->SupplyPassword(""));
  RoundTrip();  // everything sent so far has arrived: no login among it
  EXPECT_EQ(Commands(server_.frames()), std::vector<int>{49});

  ASSERT_TRUE(controller_->SupplyPassword("secret"));
  EXPECT_FALSE(controller_->PasswordNeeded());
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult, 0) > 0; }));
  EXPECT_TRUE(controller_->LoggedIn());
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{49, 52}));
  EXPECT_EQ(test::QuoteLoginScript::PasswordOf(server_.frames().back().payload), "secret");
  EXPECT_EQ(asked, 1);
}

// An idle logged-in line carries one frame 255 once more than 60 s pass
// without traffic, and again 60 s after the last traffic.
// The named server is gone from the list (a server list update replaced
// it): the first server of the list is used, never an empty address.
TEST_F(ServiceConnectionTest, ServerMissingFromTheListConnectsToTheFirst) {
  TServerInfoList servers;
  servers.Add({"本地", "127.0.0.1", server_.tcp_port()});
  controller_->SetServerList(&servers);
  controller_->StartUserConnect("Test");
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgLoginResult, 0) > 0; }));
  EXPECT_TRUE(controller_->LoggedIn());
  EXPECT_EQ(controller_->CurrentServer(), "本地");
  controller_->SetServerList(nullptr);
}

TEST_F(ServiceConnectionTest, IdleLineSendsOneHeartbeatPerInterval) {
  // The worker stamps the traffic after the bytes have gone out or have been
  // parsed, so the clock may only move once the stamps are done: a request
  // sent in a later pass than the last read, and a read of the loop after
  // the server has it, mark that.
  auto settle = [&](size_t frames) {
    thread_.RequestNewestData(rec_.window);
    ASSERT_TRUE(server_.WaitForFrames(frames, kQuoteWaitMs));
    const int passes = thread_.Passes();
    ASSERT_TRUE(SpinUntil([&] { return thread_.Passes() > passes; }));
  };
  LogIn();
  settle(2);
  clock_->Advance(60 * 1000 + 1);
  ASSERT_TRUE(SpinUntil([&] { return script_.heartbeats() == 1; }));
  RoundTrip();
  settle(5);  // no second heartbeat at the same time
  clock_->Advance(60 * 1000 + 1);
  ASSERT_TRUE(SpinUntil([&] { return script_.heartbeats() == 2; }));
  settle(7);
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{52, 134, 255, 49, 134, 255, 134}));
  EXPECT_EQ(server_.frames()[2].payload, "");
}

// The menu's disconnect: "退出登录", the line closes, and nothing more goes
// out: no heartbeat, no reconnect.
TEST_F(ServiceConnectionTest, MenuDisconnectStaysDisconnected) {
  LogIn();
  controller_->Disconnect();
  EXPECT_FALSE(thread_.AutoReconnect());
  EXPECT_EQ(status_.back(), kTextLoggedOut);
  ASSERT_TRUE(server_.WaitForDisconnections(1, kQuoteWaitMs));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) == 1; }));
  clock_->Advance(10 * 60 * 1000);
  EXPECT_FALSE(thread_.IsConnected());
  thread_.RequestNewestData(rec_.window);
  ASSERT_TRUE(SpinUntil([&] { return thread_.QueuedCommandCount() == 0; }));
  EXPECT_FALSE(thread_.IsConnected());
  EXPECT_EQ(thread_.QueuedCommandCount(), 0u);
  EXPECT_EQ(thread_.ReconnectAttempts(), 0);
  EXPECT_FALSE(server_.WaitForConnections(2, 0));
  EXPECT_EQ(Commands(server_.frames()), std::vector<int>{52});
}

// A frame that has arrived in part is not delivered; the rest completes it
// and it is delivered once.
TEST_F(ServiceConnectionTest, HalfReceivedFrameWaitsForTheRest) {
  std::atomic<int> progress{0};
  thread_.SetOnReceiveProgress([&](TSocketBaseStockProtocol&, int32_t, int32_t) { ++progress; });
  LogIn();
  const int before = progress.load();
  const std::string frame = test::EncodeFrame(133, std::string("\x03\0\0\0", 4) + "notice");
  ASSERT_EQ(server_.PushToAll({frame.substr(0, 9)}), 1u);
  // Read and offered (the progress event comes first), not delivered. No
  // round trip here: its answer would land inside the half frame.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return progress.load() > before; }));
  loop_.PumpUntilIdle();
  EXPECT_EQ(rec_.Count(kMsgServerText, 3), 0);
  ASSERT_EQ(server_.PushToAll({frame.substr(9)}), 1u);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgServerText, 3) > 0; }));
  RoundTrip();
  EXPECT_EQ(rec_.Count(kMsgServerText, 3), 1);
  for (const test::MessageRecorder::Got& g : rec_.got) {
    if (g.msg == kMsgServerText) {
      EXPECT_EQ(g.text, "notice");
    }
  }
}

// The daily check stamps the first pass, checks the file once when 09:30
// passes, and on the first pass of a new day refreshes on the GUI thread.
TEST_F(ServiceConnectionTest, DailyStockCodeCheck) {
  clock_->SetMarketNow(MarketTime(2024, 1, 2, 9, 0));
  int refreshes = 0;
  thread_.SetAfterCodeRefresh([&](TStockServiceThread& sender) {
    EXPECT_EQ(&sender, &thread_);
    ++refreshes;
  });
  LogIn();
  ASSERT_TRUE(SpinUntil([&] { return thread_.LastCodeRefresh() != 0; }));
  RoundTrip();
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{52, 49}));

  // 09:30 passes: "StockCode.dat" is missing, so the list is asked for.
  clock_->SetMarketNow(MarketTime(2024, 1, 2, 9, 31));
  ASSERT_TRUE(server_.WaitForFrames(3, kQuoteWaitMs));
  RoundTrip();
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{52, 49, 130, 49}));
  EXPECT_EQ(server_.frames()[2].payload, "");
  EXPECT_EQ(refreshes, 0);

  // The first pass of the next day refreshes through the GUI thread.
  clock_->SetMarketNow(MarketTime(2024, 1, 3, 0, 1));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return refreshes == 1; }));
  ASSERT_TRUE(server_.WaitForFrames(5, kQuoteWaitMs));
  EXPECT_EQ(server_.frames()[4].command, 130);
}

TEST_F(ServiceConnectionTest, DailyCheckNeverRunsWithoutAutoReconnect) {
  controller_.reset();  // connect without logging in
  clock_->SetMarketNow(MarketTime(2024, 1, 2, 9, 0));
  thread_.SetHost("127.0.0.1");
  thread_.SetPort(server_.tcp_port());
  thread_.Connect(rec_.window);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) > 0; }));
  RoundTrip();
  clock_->SetMarketNow(MarketTime(2024, 1, 3, 9, 31));
  RoundTrip();
  EXPECT_EQ(thread_.LastCodeRefresh(), 0);
  EXPECT_EQ(Commands(server_.frames()), (std::vector<int>{49, 49}));
}

// "StockCode.dat" counts as current only when written today at 09:30 or later.
TEST(StockCodeFileCheckTest, RequestsTheListWhenTheFileIsStale) {
  test::TempDir dir(true);
  FakeClock clock(MarketTime(2024, 1, 2, 14, 0));
  ScopedClock scoped(clock);
  TStockServiceThread thread(std::make_unique<TTcpSocket>());
  struct Case {
    const char* name;
    bool exists;
    TDateTime written;
    bool requested;
  } cases[] = {
      {"missing", false, 0, true},
      {"today before 09:30", true, MarketTime(2024, 1, 2, 9, 29), true},
      {"today at 09:30", true, MarketTime(2024, 1, 2, 9, 30), false},
      {"yesterday afternoon", true, MarketTime(2024, 1, 1, 15, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Sub("StockCode.dat");
    (void)DeleteFileAt(path);
    if (c.exists) {
      dir.Write("StockCode.dat", "x");
      // Market time is UTC+8.
      const double unix_s = (c.written - 25569.0) * 86400.0 - 8 * 3600.0;
      timeval tv[2] = {{static_cast<time_t>(unix_s + 0.5), 0}, {static_cast<time_t>(unix_s + 0.5), 0}};
      ASSERT_EQ(utimes(path.c_str(), tv), 0);
    }
    const size_t before = thread.QueuedCommandCount();
    thread.CheckStockCodeFile();
    EXPECT_EQ(thread.QueuedCommandCount() - before, c.requested ? 1u : 0u);
  }
}

}  // namespace
}  // namespace qa
