#include "quote/SocketBaseThread.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Net.h"
#include "quote/Socket.h"
#include "quote/SocketBaseStockProtocol.h"
#include "tests/support/QuoteGolden.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/QuoteTestServer.h"

namespace qa {
namespace {

using test::kQuoteWaitMs;
using test::PumpUntil;

// A counter that a test can wait on.
class Counter {
 public:
  void Add() {
    std::lock_guard<std::mutex> g(mu_);
    ++n_;
    cv_.notify_all();
  }
  int Get() const {
    std::lock_guard<std::mutex> g(mu_);
    return n_;
  }
  bool WaitFor(int n) const {
    std::unique_lock<std::mutex> g(mu_);
    return cv_.wait_for(g, std::chrono::milliseconds(kQuoteWaitMs), [&] { return n_ >= n; });
  }

 private:
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  int n_ = 0;
};

constexpr int32_t kCmdSendFrame = 1;  // Param1: command, Data: payload
constexpr int32_t kCmdPostMark = 2;   // posts kMsgMark to the current window
constexpr uint32_t kMsgMark = 9000;

// A protocol thread with two test commands, counting its hooks.
class ProbeThread : public TStockProtocolThread {
 public:
  explicit ProbeThread(std::unique_ptr<TBaseSocket> socket = std::make_unique<TTcpSocket>())
      : TStockProtocolThread(std::move(socket)) {}
  ~ProbeThread() override { StopAndJoin(); }

  Counter heartbeats, passes, frames;
  std::vector<std::string> payloads;  // worker thread; read after frames.WaitFor

  // Waits until the loop has finished at least one whole pass after now.
  bool AwaitFullPass() { return passes.WaitFor(passes.Get() + 2); }

 protected:
  void ExecuteCommand(const TSocketCommand& c) override {
    SetCurrentWindow(c);
    if (c.Code == kCmdSendFrame) {
      SendFrame(static_cast<uint8_t>(c.Param1), c.Data);
    } else if (c.Code == kCmdPostMark) {
      PostMessage(CurrentWindow(), kMsgMark);
    } else {
      TStockProtocolThread::ExecuteCommand(c);
    }
  }
  bool ReadSocket() override {
    passes.Add();
    return TStockProtocolThread::ReadSocket();
  }
  void Heartbeat() override { heartbeats.Add(); }
  void DeliverFrame() override {
    TStockProtocolThread::DeliverFrame();
    if (CheckFrame() == kFrameGood) {
      payloads.emplace_back(reinterpret_cast<const char*>(Payload()), PayloadLength());
      frames.Add();
    }
  }
};

class SocketThreadTest : public test::QuoteServerTest {
 protected:
  // Connects thread to the server and waits for 1224 with wParam 0.
  void ConnectTo(ProbeThread& thread, int port) {
    thread.SetHost("127.0.0.1");
    thread.SetPort(port);
    ASSERT_TRUE(thread.Start());
    thread.Connect(rec_.window);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) + rec_.Count(kMsgSocketState, 1) > 0; }));
    ASSERT_EQ(rec_.Count(kMsgSocketState, 0), 1);
  }
  // Waits until everything the worker posted so far has been handled.
  void Settle(ProbeThread& thread) {
    const int marks = rec_.Count(kMsgMark, 0);
    thread.QueueSocketCommand({kCmdPostMark, rec_.window});
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgMark, 0) > marks; }));
  }
};

TEST_F(SocketThreadTest, SentFramesArriveByteForByte) {
  TcpListener listener;
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0, nullptr));
  ProbeThread thread;
  ConnectTo(thread, listener.port());
  TcpClient peer;
  ASSERT_TRUE(listener.Accept(&peer, kQuoteWaitMs));

  const std::string payload(reinterpret_cast<const char*>(test::kGoldenShortPayload),
                            sizeof(test::kGoldenShortPayload));
  thread.QueueSocketCommand({kCmdSendFrame, 0, test::kGoldenShortCommand, 0, payload});
  thread.QueueSocketCommand({kCmdSendFrame, 0, test::kGoldenEmptyCommand, 0, ""});
  const std::string expected =
      std::string(test::GoldenView(test::kGoldenShortFrame)) + std::string(test::GoldenView(test::kGoldenEmptyFrame));
  std::string got;
  char buf[256];
  while (got.size() < expected.size() && WaitReadable(peer.fd(), -1, kQuoteWaitMs) == WaitResult::kReadable) {
    size_t n = 0;
    if (peer.ReadSome(buf, sizeof(buf), &n, nullptr) != IoStatus::kData) break;
    got.append(buf, n);
  }
  EXPECT_EQ(got, expected);
}

// The window that hears of the connection finds it connected: the connect
// attempt is over before the state message goes out.
TEST_F(SocketThreadTest, TheStateMessageFindsTheLineConnected) {
  TcpListener listener;
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0, nullptr));
  std::vector<bool> connected_when_told;
  ProbeThread* current = nullptr;
  rec_.SetAlso([&](Message& m) {
    if (m.msg == kMsgSocketState && m.wparam == 0 && current != nullptr) {
      connected_when_told.push_back(current->IsConnected());
    }
  });
  for (int i = 0; i < 20; ++i) {
    ProbeThread thread;
    current = &thread;
    const int before = rec_.Count(kMsgSocketState, 0);
    thread.SetHost("127.0.0.1");
    thread.SetPort(listener.port());
    ASSERT_TRUE(thread.Start());
    thread.Connect(rec_.window);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 0) > before; }));
    TcpClient peer;
    ASSERT_TRUE(listener.Accept(&peer, kQuoteWaitMs));
    current = nullptr;
  }
  rec_.SetAlso(nullptr);
  EXPECT_EQ(connected_when_told, std::vector<bool>(20, true));
}

// A line that ends, in order or by a reset, is reported once, as 1224 with
// wParam 1 (the reset with its error text).
TEST_F(SocketThreadTest, ABrokenLineIsReportedOnce) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "orderly close");
    rec_.got.clear();
    ProbeThread thread;
    ConnectTo(thread, server_.tcp_port());
    ASSERT_TRUE(server_.WaitForConnections(reset ? 2 : 1, kQuoteWaitMs));
    server_.DropAll(reset);
    ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) > 0; }));
    Settle(thread);
    EXPECT_EQ(rec_.Count(kMsgSocketState, 1), 1);
    EXPECT_FALSE(thread.socket().Connected());
    if (reset) {
      for (const auto& g : rec_.got) {
        if (g.msg == kMsgSocketState && g.wparam == 1) {
          EXPECT_FALSE(g.text.empty());
        }
      }
    }
    thread.StopAndJoin();
  }
}

TEST_F(SocketThreadTest, AKilledServerGivesABrokenLine) {
  ProbeThread thread;
  ConnectTo(thread, server_.tcp_port());
  ASSERT_TRUE(server_.WaitForConnections(1, kQuoteWaitMs));
  server_.Stop();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) > 0; }));
  Settle(thread);
  EXPECT_EQ(rec_.Count(kMsgSocketState, 1), 1);
}

TEST_F(SocketThreadTest, ARefusedConnectGivesWParamOneWithTheReason) {
  int closed_port;
  {
    TcpListener gone;
    ASSERT_TRUE(gone.Listen("127.0.0.1", 0, nullptr));
    closed_port = gone.port();
  }
  ProbeThread thread;
  std::string error_seen;
  thread.SetOnSocketError([&](TSocketBaseThread&, const std::string& text) { error_seen = text; });
  thread.SetHost("127.0.0.1");
  thread.SetPort(closed_port);
  ASSERT_TRUE(thread.Start());
  thread.Connect(rec_.window);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return rec_.Count(kMsgSocketState, 1) > 0; }));
  ASSERT_EQ(rec_.got.size(), 1u);
  EXPECT_FALSE(rec_.got[0].text.empty());
  thread.StopAndJoin();
  EXPECT_EQ(error_seen, rec_.got[0].text);
}

// Frames pushed by the server reach the handlers, and progress runs on the
// GUI thread.
TEST_F(SocketThreadTest, PushedFramesAreDeliveredWithProgressOnTheGuiThread) {
  ProbeThread thread;
  std::vector<int32_t> progress;
  bool off_gui_thread = false;
  thread.SetOnReceiveProgress([&](TSocketBaseStockProtocol&, int32_t buffered, int32_t) {
    off_gui_thread |= !loop_.IsGuiThread();
    progress.push_back(buffered);
  });
  ConnectTo(thread, server_.tcp_port());
  ASSERT_TRUE(server_.WaitForConnections(1, kQuoteWaitMs));
  const auto sessions = server_.sessions();
  ASSERT_EQ(sessions.size(), 1u);
  ASSERT_TRUE(server_.Push(sessions[0], {test::EncodeFrame(33, "one"),
                                         test::EncodeEnvelopeFrame(81, std::string(5000, 'z'))}));
  // Synchronised calls need the loop served while waiting.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread.frames.Get() >= 2; }));
  EXPECT_EQ(thread.payloads[0], "one");
  EXPECT_EQ(thread.payloads[1], std::string(5000, 'z'));
  EXPECT_FALSE(off_gui_thread);
  EXPECT_GE(progress.size(), 2u);
}

TEST(SocketThreadHeartbeatTest, OncePerIdleIntervalAndNeverWhileDataFlows) {
  FakeClock clock;
  ScopedClock installed(clock);
  MessageLoop loop;
  test::QuoteTestServer server;
  ASSERT_TRUE(server.Start());
  ProbeThread thread;
  thread.SetIdleIntervalS(1);
  thread.SetHost("127.0.0.1");
  thread.SetPort(server.tcp_port());
  ASSERT_TRUE(thread.Start());
  // Never any traffic: the first idle pass beats at once.
  ASSERT_TRUE(thread.heartbeats.WaitFor(1));
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 1);
  clock.Advance(1000);  // exactly the interval: not yet
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 1);
  clock.Advance(1);
  ASSERT_TRUE(thread.heartbeats.WaitFor(2));
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 2);

  // Data every 0.6 s for 3 s: no heartbeat.
  thread.Connect(0);
  ASSERT_TRUE(server.WaitForConnections(1, kQuoteWaitMs));
  const int session = server.sessions().at(0);
  for (int i = 1; i <= 5; ++i) {
    clock.Advance(600);
    ASSERT_TRUE(server.Push(session, {test::EncodeFrame(33, "tick")}));
    ASSERT_TRUE(thread.frames.WaitFor(i));
  }
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 2);
  // Idle again: one beat per interval.
  clock.Advance(1001);
  ASSERT_TRUE(thread.heartbeats.WaitFor(3));
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 3);
}

// Idle past its interval, a UDP socket still never beats. (On the fake clock
// the idle loop looks again every few milliseconds; on the real one it
// sleeps until something is due or wakes it.)
TEST(SocketThreadHeartbeatTest, AUdpSocketNeverBeats) {
  FakeClock clock;
  ScopedClock installed(clock);
  auto udp = std::make_unique<TUdpSocket>();
  udp->SetReceiveTimeoutMs(1);  // short passes, so that several are seen
  ProbeThread thread(std::move(udp));
  thread.SetIdleIntervalS(1);
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(thread.AwaitFullPass());
  clock.Advance(1001);
  ASSERT_TRUE(thread.AwaitFullPass());
  EXPECT_EQ(thread.heartbeats.Get(), 0);
}

// The reconnect rule, on the fake clock; the thread need not run for it.
TEST(SocketThreadReconnectTest, SpacedByWholeSecondsAndLimited) {
  FakeClock clock;
  ScopedClock installed(clock);
  ProbeThread thread;
  EXPECT_FALSE(thread.IsConnected());
  EXPECT_EQ(thread.QueuedCommandCount(), 0u);  // neither permitted nor on

  thread.SetReconnectPermitted(true);
  thread.SetAutoReconnect(true);
  EXPECT_FALSE(thread.IsConnected());  // the first attempt is due at once
  EXPECT_EQ(thread.QueuedCommandCount(), 1u);
  clock.Advance(4900);
  thread.IsConnected();
  EXPECT_EQ(thread.QueuedCommandCount(), 1u);  // 4.9 s: no
  clock.Advance(100);
  thread.IsConnected();
  EXPECT_EQ(thread.QueuedCommandCount(), 2u);  // 5 s: yes
  EXPECT_EQ(thread.ReconnectAttempts(), 2);

  // The limit of 100 allows 101 attempts; the next due test switches
  // automatic reconnection off and resets the counter.
  while (thread.ReconnectAttempts() < 101) {
    clock.Advance(5000);
    thread.IsConnected();
  }
  EXPECT_EQ(thread.QueuedCommandCount(), 101u);
  EXPECT_TRUE(thread.AutoReconnect());
  clock.Advance(5000);
  thread.IsConnected();
  EXPECT_FALSE(thread.AutoReconnect());
  EXPECT_EQ(thread.ReconnectAttempts(), 0);
  EXPECT_EQ(thread.QueuedCommandCount(), 101u);
  clock.Advance(5000);
  thread.IsConnected();
  EXPECT_EQ(thread.QueuedCommandCount(), 101u);
}

TEST(SocketThreadQueueTest, DropsCommandsBeyondTheLimit) {
  ProbeThread thread;
  for (size_t i = 0; i < TSocketBaseThread::kMaxQueuedCommands; ++i) {
    ASSERT_TRUE(thread.QueueSocketCommand({kCmdPostMark}));
  }
  EXPECT_FALSE(thread.QueueSocketCommand({kCmdPostMark}));
  EXPECT_EQ(thread.QueuedCommandCount(), TSocketBaseThread::kMaxQueuedCommands);
}

TEST(SocketThreadStopTest, ASetStopEventEndsTheLoopAfterItsFirstIdlePass) {
  SyncEvent stop(true, true);
  ProbeThread thread;
  thread.SetStopEvent(&stop);
  ASSERT_TRUE(thread.Start());
  thread.Join();  // returns only because the loop ended by itself
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.passes.Get(), 1);
}

// The program's end never waits on the network: once the stop is asked no
// queued command runs and no reconnect is queued, whichever way the stop
// comes (the thread's own request or its stop event).
TEST(SocketThreadStopTest, NoCommandOrReconnectRunsOnceStopping) {
  for (const bool by_event : {true, false}) {
    SCOPED_TRACE(by_event ? "stop event" : "stop request");
    SyncEvent stop(true, false);
    ProbeThread thread;
    thread.SetStopEvent(&stop);
    thread.SetHost("127.0.0.1");
    thread.SetPort(1);
    thread.SetReconnectPermitted(true);
    thread.SetAutoReconnect(true);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(thread.QueueSocketCommand({kCmdSendFrame, 0, 7}));
    if (by_event) stop.Set();
    else thread.RequestStop();
    EXPECT_FALSE(thread.IsConnected());
    EXPECT_EQ(thread.QueuedCommandCount(), 3u) << "no reconnect queued";
    if (by_event) {
      // The loop makes its one pass and ends without running them.
      ASSERT_TRUE(thread.Start());
      thread.Join();
      EXPECT_EQ(thread.QueuedCommandCount(), 3u) << "left unsent";
    }
    EXPECT_EQ(thread.ReconnectAttempts(), 0);
  }
}

// A connect that waits on a peer which never answers (its accept queue is
// full, so the handshake is never completed) ends as soon as the stop is
// asked, not after the connect time-out.
TEST(SocketThreadStopTest, AStopEndsAConnectThatWaitsOnThePeer) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  socklen_t len = sizeof(addr);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);
  // Fill the accept queue: connects complete until it is full.
  std::vector<TcpClient> fillers;
  for (int i = 0; i < 4; ++i) {
    TcpClient c;
    std::string error;
    if (!c.Connect("127.0.0.1", port, 200, &error)) break;
    fillers.push_back(std::move(c));
  }
  ASSERT_FALSE(fillers.empty());
  constexpr int32_t kLongConnectMs = 120000;
  auto socket = std::make_unique<TTcpSocket>();
  socket->SetConnectTimeoutMs(kLongConnectMs);
  ProbeThread thread(std::move(socket));
  thread.SetHost("127.0.0.1");
  thread.SetPort(port);
  ASSERT_TRUE(thread.Start());
  thread.Connect(0);
  const auto waiting_since = std::chrono::steady_clock::now();
  while (!thread.socket().Connecting() &&
         std::chrono::steady_clock::now() - waiting_since < std::chrono::milliseconds(kQuoteWaitMs)) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(thread.socket().Connecting()) << "the connect did not start";
  ASSERT_FALSE(thread.socket().Connected());
  const auto asked = std::chrono::steady_clock::now();
  thread.StopAndJoin();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  EXPECT_LT(took.count(), kQuoteWaitMs) << "the stop waited on the connect";
  EXPECT_FALSE(thread.socket().Connected());
  ::close(listener);
}

TEST(SocketThreadUdpTest, FramesGoAndComeAsDatagrams) {
  MessageLoop loop;
  test::QuoteTestServer server;
  ASSERT_TRUE(server.Start());
  server.SetHandler(161, [](test::Session&, const test::ReceivedFrame& f) {
    return std::vector<std::string>{test::EncodeFrame(161, "pong:" + f.payload)};
  });
  ProbeThread thread(std::make_unique<TUdpSocket>());
  thread.SetHost("127.0.0.1");
  thread.SetPort(server.udp_port());
  EXPECT_TRUE(thread.IsConnected());
  ASSERT_TRUE(thread.Start());
  thread.Connect(0);  // records the window only
  thread.QueueSocketCommand({kCmdSendFrame, 0, 161, 0, "ping"});
  ASSERT_TRUE(thread.frames.WaitFor(1));
  EXPECT_EQ(thread.payloads[0], "pong:ping");
  const auto got = server.FramesWithCommand(161);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].sum_ok);
  EXPECT_EQ(got[0].payload, "ping");
}

}  // namespace
}  // namespace qa
