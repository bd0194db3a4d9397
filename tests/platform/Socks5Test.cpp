/*
 * Runs Socks5Connect over loopback sockets against a test proxy with an echo peer behind it. Each
 * table case connects to the proxy, asks it for the peer and, on success, sends "ping" through the
 * tunnel and expects it back. A refused case must leave a reason that does not contain the
 * password. The second test covers unusable arguments and a server that answers with the wrong
 * protocol version.
 */
#include "platform/Socks5.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/KuoLobbyServer.h"

namespace qa {
namespace {

// An echo peer behind the proxy.
class EchoPeer {
 public:
  // Port 0 lets the system pick a free port. Listening starts before the thread does, so Port() is
  // usable as soon as the constructor returns.
  EchoPeer() {
    std::string error;
    EXPECT_TRUE(listener_.Listen("127.0.0.1", 0, &error));
    thread_ = std::thread([this] {
      TcpClient c;
      if (!listener_.Accept(&c, 20000)) return;
      char buf[64];
      size_t got = 0;
      std::string error;
      while (WaitReadable(c.fd(), -1, 20000) == WaitResult::kReadable &&
             c.ReadSome(buf, sizeof buf, &got, &error) == IoStatus::kData) {
        if (!c.SendAll(buf, got, 1000, &error)) return;
      }
    });
  }
  // The join needs the thread to be out of Accept and the echo loop, so a successful case closes
  // its connection first and a refused one calls Unblock.
  ~EchoPeer() {
    listener_.Close();
    thread_.join();
  }
  int Port() const { return listener_.port(); }
  // When the proxy refuses, nobody reaches the peer and its thread could sit in Accept for up to
  // 20 seconds. Connecting directly lets Accept return.
  void Unblock() {
    TcpClient poke;
    std::string error;
    (void)poke.Connect("127.0.0.1", listener_.port(), 1000, &error);
  }

 private:
  TcpListener listener_;
  std::thread thread_;
};

TEST(Socks5Test, ConnectsThroughTheProxyOrSaysWhyNot) {
  struct Case {
    const char* what;
    const char* need_user;
    const char* need_password;
    const char* user;
    const char* password;
    const char* host;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"no authentication", "", "", "", "", "127.0.0.1", true},
      {"user and password", "pu", "pp", "pu", "pp", "localhost", true},
      {"a wrong password", "pu", "pp", "pu", "secret-wrong", "127.0.0.1", false},
      {"no credentials where the proxy wants them", "pu", "pp", "", "", "127.0.0.1", false},
      {"a target the proxy refuses", "", "", "", "", "192.0.2.1", false},
  };
  for (const Case& c : cases) {
    EchoPeer echo;
    test::Socks5TestProxy proxy;
    if (*c.need_user) proxy.RequireLogin(c.need_user, c.need_password);
    ASSERT_TRUE(proxy.Start());
    TcpClient conn;
    std::string error;
    ASSERT_TRUE(conn.Connect("127.0.0.1", proxy.Port(), 5000, &error));
    const bool ok = Socks5Connect(conn, c.host, echo.Port(), c.user, c.password, 5000, &error);
    EXPECT_EQ(ok, c.ok) << c.what << ": " << error;
    if (ok) {
      ASSERT_TRUE(conn.SendAll("ping", 4, 1000, &error));
      char buf[8];
      size_t got = 0;
      ASSERT_EQ(WaitReadable(conn.fd(), -1, 5000), WaitResult::kReadable);
      ASSERT_EQ(conn.ReadSome(buf, sizeof buf, &got, &error), IoStatus::kData);
      EXPECT_EQ(std::string(buf, got), "ping") << c.what;
    } else {
      EXPECT_FALSE(error.empty()) << c.what;
      // Searching for an empty string finds it at position 0, so cases without a password expect 0
      // and the others expect no match.
      EXPECT_EQ(error.find(c.password), *c.password ? std::string::npos : 0u) << "no password in " << error;
      echo.Unblock();
    }
    // Closing this end first lets the echo loop see the end of the stream instead of waiting out
    // its timeout.
    conn.Close();
    proxy.Stop();
  }
}

TEST(Socks5Test, BadArgumentsAndAPeerThatIsNoProxy) {
  TcpClient closed;
  std::string error;
  // This client was never connected, so the call has to fail before any exchange.
  EXPECT_FALSE(Socks5Connect(closed, "h", 1, "", "", 100, &error));
  // A peer answering in version 4.
  TcpListener fake;
  ASSERT_TRUE(fake.Listen("127.0.0.1", 0, &error));
  // Reads the greeting and replies with version byte 4, where a SOCKS5 server puts 5.
  std::thread peer([&] {
    TcpClient c;
    if (!fake.Accept(&c, 5000)) return;
    char buf[8];
    size_t got = 0;
    (void)WaitReadable(c.fd(), -1, 5000);
    (void)c.ReadSome(buf, sizeof buf, &got, &error);
    (void)c.SendAll("\x04\x00", 2, 1000, &error);
  });
  TcpClient conn;
  ASSERT_TRUE(conn.Connect("127.0.0.1", fake.port(), 5000, &error));
  std::string why;
  EXPECT_FALSE(Socks5Connect(conn, "127.0.0.1", 80, "", "", 5000, &why));
  EXPECT_EQ(why, "SOCKS5: the proxy does not speak version 5");
  // SOCKS5 sends the length of a host name in one byte, so 255 is the limit and 300 characters
  // cannot be sent.
  EXPECT_FALSE(Socks5Connect(conn, std::string(300, 'h'), 80, "", "", 100, &why));
  EXPECT_FALSE(Socks5Connect(conn, "h", 0, "", "", 100, &why));
  peer.join();
}

}  // namespace
}  // namespace qa
