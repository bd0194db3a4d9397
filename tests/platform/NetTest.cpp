#include "platform/Net.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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
