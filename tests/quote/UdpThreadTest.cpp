/*
 * Runs a real TUdpThread against a test server on loopback and checks pings, server probes, the
 * server list requests and stopping. Requests are confirmed by the frames the server has received,
 * answers by what the callbacks have stored, and the latter need loop_ pumped. Trip times and the
 * probe timeout follow the fixture's clock, which the tests advance by hand, so their values are
 * exact.
 */
#include "quote/UdpThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Threads.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/WireBytes.h"

namespace qa {
namespace {

using test::LeI32;
using test::PumpUntil;
using test::SpinUntil;

// A UDP thread of the program's kind talking to the test server on
// loopback, with the fake clock driving trip times and the probe timer.
class UdpThreadTest : public test::QuoteServerTest {
 protected:
  UdpThreadTest() : QuoteServerTest(conv::EncodeDate(2024, 1, 2) + 0.5) {}

  void SetUp() override {
    // A fatal failure in the base SetUp only leaves that function; the wrapper also ends this one,
    // before server_ is used.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    server_.SetHandler(6, [this](test::Session&, const test::ReceivedFrame&) {
      // No frames means no answer. The test then pushes the answer itself, at a clock time it has
      // chosen.
      if (hold_pings_) return std::vector<std::string>{};
      return std::vector<std::string>{test::EncodeFrame(6, LeI32(42))};
    });
    server_.SetHandler(161, [](test::Session&, const test::ReceivedFrame&) {
      return std::vector<std::string>{test::EncodeFrame(161, "")};
    });
    // The list is shared by the whole program, so it is emptied before and after each test. The
    // order of the two entries matters: a probe timeout reports the server's index, and "本地" must
    // be 1.
    list_.Clear();
    list_.Add({"甲", "10.0.0.1", 23});
    list_.Add({"本地", "127.0.0.1", 23});
    thread_ = std::make_unique<TUdpThread>(std::make_unique<TUdpSocket>(), std::make_unique<TStockProtocols_CLIENT_B>());
    thread_->SetServerName("本地");
    thread_->SetHost("127.0.0.1");
    thread_->SetPort(server_.udp_port());
    thread_->SetStopEvent(&stop_);
    thread_->SetOnReceiveProgress([this](TSocketBaseStockProtocol&, int32_t, int32_t) { ++frames_; });
    thread_->DataProtocols().ZXS().OnPing = [this](TUdpThread& t) { trips_.push_back(t.RoundTripTime()); };
    // Started last, so that the running thread finds its host, port, stop event and callbacks
    // already set.
    ASSERT_TRUE(thread_->Start());
  }
  void TearDown() override {
    // The thread goes first: its callbacks capture this fixture, and it was given the address of
    // stop_.
    thread_.reset();
    list_.Clear();
  }

  size_t Sent(uint8_t command) const { return server_.FramesWithCommand(command).size(); }

  // Atomic because the test writes it while the server's handler may be reading it.
  std::atomic<bool> hold_pings_{false};
  TServerInfoList& list_ = GetServerInfoList();
  // Declared before thread_, so it is destroyed after the thread that was given its address.
  SyncEvent stop_;
  int frames_ = 0;  // GUI thread
  std::vector<int64_t> trips_;
  std::unique_ptr<TUdpThread> thread_;
};

TEST_F(UdpThreadTest, PingTripTimes) {
  EXPECT_EQ(thread_->RoundTripTime(), -1);  // no ping yet
  hold_pings_ = true;
  thread_->Ping();
  ASSERT_TRUE(SpinUntil([&] { return Sent(6) == 1; }));
  EXPECT_EQ(thread_->RoundTripTime(), -1);  // no answer yet

  // A second ping before the answer: the answer is measured from it.
  clock_->Advance(50);
  thread_->Ping();
  ASSERT_TRUE(SpinUntil([&] { return Sent(6) == 2; }));
  clock_->Advance(30);
  // The pings left at 0 and 50 and the answer comes at 80. Measured from the second ping that is
  // 30; measured from the first it would be 80.
  ASSERT_TRUE(server_.Push(server_.sessions(test::Transport::kUdp).at(0), {test::EncodeFrame(6, LeI32(42))}));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return trips_.size() == 1; }));
  EXPECT_EQ(trips_[0], 30);
  EXPECT_EQ(thread_->PingAnswer(), 42);

  hold_pings_ = false;
  thread_->Ping();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return trips_.size() == 2; }));
  EXPECT_EQ(trips_[1], 0);  // the clock stood still
}

TEST_F(UdpThreadTest, SilentPeerReportsTheProbeAfterItsTime) {
  server_.SetSilent(true);
  test::MessageRecorder dialog(loop_);
  thread_->ProbeServer(dialog.window);
  // One ProbeServer call sends three frames of command 161.
  ASSERT_TRUE(SpinUntil([&] { return Sent(161) == 3; }));
  // The timer must be running before the clock moves, or the timeout would not be counted from
  // this point.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_->ProbeItem().Timer().Enabled(); }));
  // One millisecond short of the limit nothing may be reported; the next millisecond must bring
  // exactly one message.
  ASSERT_TRUE(loop_.AdvanceClock(kProbeTimeoutMs - 1));
  EXPECT_EQ(dialog.Count(kMsgProbeTimedOut), 0);
  ASSERT_TRUE(loop_.AdvanceClock(1));
  ASSERT_EQ(dialog.Count(kMsgProbeTimedOut), 1);
  EXPECT_EQ(dialog.got.back().wparam, 1);  // "本地" is the second server
  EXPECT_EQ(dialog.got.back().lparam, 0);
  EXPECT_FALSE(thread_->ProbeItem().Timer().Enabled());

  // A server name that is not listed gives -1.
  thread_->SetServerName("别处");
  thread_->ProbeServer(dialog.window);
  // The server's frame count keeps growing: three from the first probe and three from this one.
  ASSERT_TRUE(SpinUntil([&] { return Sent(161) == 6; }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_->ProbeItem().Timer().Enabled(); }));
  ASSERT_TRUE(loop_.AdvanceClock(kProbeTimeoutMs));
  ASSERT_EQ(dialog.Count(kMsgProbeTimedOut), 2);
  EXPECT_EQ(dialog.got.back().wparam, -1);
}

TEST_F(UdpThreadTest, AnsweredProbeReportsNothing) {
  test::MessageRecorder dialog(loop_);
  thread_->ProbeServer(dialog.window);
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frames_ == 3; }));
  // The ping answer comes after the three probe answers, so once its event
  // has fired they have all been handled.
  thread_->Ping();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return trips_.size() == 1; }));
  EXPECT_FALSE(thread_->ProbeItem().Timer().Enabled());
  // Passing the full timeout shows that no late message follows once the answers have stopped the
  // timer.
  ASSERT_TRUE(loop_.AdvanceClock(kProbeTimeoutMs));
  EXPECT_EQ(dialog.Count(kMsgProbeTimedOut), 0);
}

TEST_F(UdpThreadTest, ServerListAndItsVersionReachTheirHandlers) {
  server_.SetHandler(244, [](test::Session&, const test::ReceivedFrame&) {
    // The list answer is a 4-byte count, then per server a 20-byte name, a 128-byte host and a
    // 4-byte port. Text is padded with zero bytes, and each replace swaps equal lengths, so the
    // field sizes hold.
    std::string name(20, '\0'), host(128, '\0');
    name.replace(0, 2, "s1");
    host.replace(0, 9, "127.0.0.1");
    return std::vector<std::string>{test::EncodeFrame(244, LeI32(1) + name + host + LeI32(7709))};
  });
  server_.SetHandler(8, [](test::Session&, const test::ReceivedFrame&) {
    return std::vector<std::string>{test::EncodeFrame(8, LeI32(20240102))};
  });
  std::vector<TServer> got;
  int32_t version = 0;
  thread_->DataProtocols().FWQLB().OnList = [&](const TServerInfoList& l) {
    for (const TServer* s : l) got.push_back(*s);
  };
  thread_->DataProtocols().FWQLB_BB().OnVersion = [&](TStockProtocol_SJCL&, int32_t v) { version = v; };
  thread_->RequestServerList(rec_.window);
  thread_->RequestServerListVersion(rec_.window);
  // Waits for both answers, so their order of arrival does not matter.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return !got.empty() && version != 0; }));
  EXPECT_EQ(got[0], (TServer{"s1", "127.0.0.1", 7709}));
  EXPECT_EQ(version, 20240102);
}

// The UDP receive waits up to 5 s; setting the stop event ends it at once.
TEST_F(UdpThreadTest, StopEventEndsTheReceiveAtOnce) {
  // Pins the timeout at 5000 ms so that finishing within the 2000 ms allowed below can only be due
  // to the event, not to the receive running out.
  ASSERT_EQ(static_cast<TUdpSocket&>(thread_->socket()).ReceiveTimeoutMs(), 5000);
  thread_->Ping();  // the socket exists from the first send on
  ASSERT_TRUE(PumpUntil(loop_, [&] { return trips_.size() == 1; }));
  stop_.Set();
  EXPECT_TRUE(SpinUntil([&] { return thread_->Finished(); }, 2000));
}

}  // namespace
}  // namespace qa
