#include "platform/Net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/support/TestResolver.h"

namespace qa {
namespace {

constexpr int kWaitMs = 5000;  // bound of every wait; never reached when all is well

// Reads from c until n bytes have come or the peer stops sending.
std::string ReadBytes(TcpClient& c, size_t n, IoStatus* last = nullptr) {
  std::string got;
  char buf[4096];
  IoStatus st = IoStatus::kNothing;
  while (got.size() < n && WaitReadable(c.fd(), -1, kWaitMs) == WaitResult::kReadable) {
    size_t k = 0;
    st = c.ReadSome(buf, sizeof(buf), &k, nullptr);
    if (st != IoStatus::kData) break;
    got.append(buf, k);
  }
  if (last != nullptr) *last = st;
  return got;
}

struct Pair {
  TcpListener listener;
  TcpClient client, server;
  void Open() {
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0, nullptr));
    std::string error;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.port(), kWaitMs, &error)) << error;
    ASSERT_TRUE(listener.Accept(&server, kWaitMs));
  }
};

TEST(TcpClientTest, BytesTravelBothWaysAndAnOrderlyCloseIsSeen) {
  Pair p;
  p.Open();
  const std::string big(3 * 1024 * 1024, 'b');  // more than a socket buffer holds
  ASSERT_TRUE(p.client.SendAll("hello", 5, kWaitMs, nullptr));
  EXPECT_EQ(ReadBytes(p.server, 5), "hello");
  std::string got;
  IoStatus last;
  // The reader drains while the writer blocks on a full buffer.
  std::thread reader([&] { got = ReadBytes(p.client, big.size(), &last); });
  ASSERT_TRUE(p.server.SendAll(big.data(), big.size(), kWaitMs, nullptr));
  reader.join();
  EXPECT_EQ(got.size(), big.size());

  size_t n = 0;
  char c;
  EXPECT_EQ(p.client.ReadSome(&c, 1, &n, nullptr), IoStatus::kNothing);
  p.server.Close();
  ASSERT_EQ(WaitReadable(p.client.fd(), -1, kWaitMs), WaitResult::kReadable);
  EXPECT_EQ(p.client.ReadSome(&c, 1, &n, nullptr), IoStatus::kClosed);
}

TEST(TcpClientTest, SendingToAClosedPeerFailsWithoutASignal) {
  Pair p;
  p.Open();
  p.server.Close();
  ASSERT_EQ(WaitReadable(p.client.fd(), -1, kWaitMs), WaitResult::kReadable);
  // The first send may still be accepted locally; the peer's reset makes a
  // later one fail (without SIGPIPE, or this test would die).
  std::string error;
  bool failed = false;
  const std::string chunk(64 * 1024, 'x');
  for (int i = 0; i < 100 && !failed; ++i) failed = !p.client.SendAll(chunk.data(), chunk.size(), kWaitMs, &error);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(error.empty());
}

TEST(TcpClientTest, ConnectFailuresGiveAReason) {
  int closed_port;
  {
    TcpListener l;
    ASSERT_TRUE(l.Listen("127.0.0.1", 0, nullptr));
    closed_port = l.port();
  }
  const struct {
    const char* host;
    int port;
  } cases[] = {{"127.0.0.1", closed_port}, {"127.0.0.1", 70000}, {"127.0.0.1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.port);
    TcpClient client;
    std::string error;
    EXPECT_FALSE(client.Connect(c.host, c.port, kWaitMs, &error));
    EXPECT_FALSE(client.IsOpen());
    EXPECT_FALSE(error.empty());
  }
}

// A resolver that never answers holds no connect by name: it ends at its
// time-out, or at once when its abort handle is raised, and leaves the
// lookup running behind it; once as many lookups as allowed are left, a
// further one fails at once without starting another. A numeric address
// asks no resolver. When the resolver answers, the name connects.
TEST(TcpClientTest, AHangingResolverHoldsNoConnect) {
  TcpListener listener;
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0, nullptr));
  const int port = listener.port();
  test::ScopedTestResolver resolver(test::ScopedTestResolver::Mode::kHang);
  auto ms_since = [](std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  };
  TcpClient client;
  std::string error;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect("quote.test", port, 50, &error));
  EXPECT_NE(error.find("the name lookup timed out"), std::string::npos) << error;
  EXPECT_LT(ms_since(t0), kWaitMs);
  WakeEvent abort;
  abort.Signal();
  t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect("quote.test", port, kWaitMs, &error, abort.fd()));
  EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
  EXPECT_LT(ms_since(t0), kWaitMs);
  while (PendingNameLookups() < kMaxPendingNameLookups) {
    ASSERT_FALSE(client.Connect("quote.test", port, kWaitMs, &error, abort.fd()));
  }
  EXPECT_FALSE(client.Connect("quote.test", port, kWaitMs, &error));
  EXPECT_NE(error.find("earlier name lookups are still unanswered"), std::string::npos) << error;
  EXPECT_EQ(PendingNameLookups(), kMaxPendingNameLookups);
  ASSERT_TRUE(client.Connect("127.0.0.1", port, kWaitMs, &error)) << error;
  client.Close();

  resolver.Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (PendingNameLookups() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(PendingNameLookups(), 0) << "the lookups left behind end when answered";
  EXPECT_TRUE(client.Connect("quote.test", port, kWaitMs, &error)) << error;
  TcpClient accepted;
  EXPECT_TRUE(listener.Accept(&accepted, kWaitMs));
}

TEST(WaitReadableTest, TheWakeUpEndsAWaitAndWinsOverTheSocket) {
  WakeEvent wake;
  EXPECT_EQ(WaitReadable(-1, wake.fd(), 0), WaitResult::kTimeout);
  wake.Signal();
  wake.Signal();
  EXPECT_EQ(WaitReadable(-1, wake.fd(), kWaitMs), WaitResult::kWoken);
  Pair p;
  p.Open();
  ASSERT_TRUE(p.server.SendAll("x", 1, kWaitMs, nullptr));
  ASSERT_EQ(WaitReadable(p.client.fd(), -1, kWaitMs), WaitResult::kReadable);
  EXPECT_EQ(WaitReadable(p.client.fd(), wake.fd(), kWaitMs), WaitResult::kWoken);
  wake.Clear();  // two signals, one clear
  EXPECT_EQ(WaitReadable(p.client.fd(), wake.fd(), kWaitMs), WaitResult::kReadable);
  EXPECT_EQ(WaitReadable(-1, wake.fd(), 0), WaitResult::kTimeout);
}

TEST(UdpSocketTest, DatagramsRoundTripAndAWakeEndsTheReceive) {
  UdpSocket peer, client;
  ASSERT_TRUE(peer.Bind("127.0.0.1", 0, nullptr));
  char buf[64];
  size_t n = 0;
  WakeEvent wake;
  wake.Signal();
  // No socket yet, and one with nothing waiting: both end on the wake-up.
  EXPECT_EQ(client.Receive(buf, sizeof(buf), &n, kWaitMs, wake.fd(), nullptr, nullptr), IoStatus::kNothing);
  ASSERT_TRUE(client.SendTo("127.0.0.1", peer.LocalPort(), "ping", 4, nullptr));
  EXPECT_EQ(client.Receive(buf, sizeof(buf), &n, kWaitMs, wake.fd(), nullptr, nullptr), IoStatus::kNothing);

  NetAddress from;
  ASSERT_EQ(peer.Receive(buf, sizeof(buf), &n, kWaitMs, -1, &from, nullptr), IoStatus::kData);
  EXPECT_EQ(std::string(buf, n), "ping");
  ASSERT_TRUE(peer.SendTo(from, "", 0, nullptr));
  ASSERT_TRUE(peer.SendTo(from, "pong", 4, nullptr));
  ASSERT_EQ(client.Receive(buf, sizeof(buf), &n, kWaitMs, -1, nullptr, nullptr), IoStatus::kData);
  EXPECT_EQ(n, 0u);  // an empty datagram is a datagram
  ASSERT_EQ(client.Receive(buf, sizeof(buf), &n, kWaitMs, -1, nullptr, nullptr), IoStatus::kData);
  EXPECT_EQ(std::string(buf, n), "pong");
  EXPECT_EQ(client.Receive(buf, sizeof(buf), &n, 0, -1, nullptr, nullptr), IoStatus::kNothing);
}

}  // namespace
}  // namespace qa
