// A loopback peer of the card room's login server: it takes the login line,
// answers from its script (a refusal, or the acceptance with a user record
// and a version state, then further raw lines such as system texts and room
// lists, and optionally closes), and records every line and the datagrams
// of its UDP listener. Lines it sends are GBK (UTF-8 script text is
// converted after the two head bytes, which go out raw).
//
// Thread-safe: the peer runs on its own thread; the accessors lock.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"

namespace qa::test {

struct TKuoLobbyScript {
  char refuse = 0;  // non-zero: answer "?5" + this character and close
  std::string user_record = "GUEST|游客|0|7|120|-5|新手|一级|良好|3|9|1500.25";
  char version_state = '0';
  std::string new_version = "1.2.3.5";
  // Lines sent after the acceptance, as (type byte, UTF-8 text).
  std::vector<std::pair<unsigned char, std::string>> after_accept;
  bool close_after = false;
};

class KuoLobbyServer {
 public:
  KuoLobbyServer();
  ~KuoLobbyServer();
  KuoLobbyServer(const KuoLobbyServer&) = delete;
  KuoLobbyServer& operator=(const KuoLobbyServer&) = delete;

  void SetScript(TKuoLobbyScript script);
  // Listens on host (TCP and UDP, free ports).
  [[nodiscard]] bool Start(const std::string& host = "127.0.0.1", int tcp_port = 0, int udp_port = 0);
  void Stop();
  int Port() const { return port_; }
  int UdpPort() const;

  // Sends one line (type byte, UTF-8 text) to the connected client now.
  void Push(unsigned char type, const std::string& text);
  // Closes the client's connection.
  void Drop();

  // Every line received (raw bytes, CR LF included), every datagram.
  std::vector<std::string> Lines() const;
  std::vector<std::string> Datagrams() const;
  int Connections() const;
  // Waits (real time, bounded) until pred holds on the peer's state.
  bool WaitFor(const std::function<bool()>& pred, int timeout_ms = 10000) const;

  // A room-list body: "{" type " " version "[" name "\" host "|" port "]"... "}".
  struct Room {
    std::string name, host;
    int port = 0;
  };
  static std::string RoomGroup(int type, const std::string& version, const std::vector<Room>& rooms);
  // The demo's room list: three rooms of the stock game (on ports 3001-3003,
  // or all on room_port when given).
  static std::string DemoRoomList(const std::string& host, int room_port = 0);

 private:
  void Run();
  void ServeClient(TcpClient& c);
  bool SendRaw(TcpClient& c, const std::string& bytes);
  void Notify();

  TcpListener listener_;
  UdpSocket udp_;
  WakeEvent wake_;
  std::thread thread_, udp_thread_;
  std::atomic<bool> stop_{false};
  int port_ = 0;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  TKuoLobbyScript script_;
  std::vector<std::string> lines_;
  std::vector<std::string> datagrams_;
  std::vector<std::string> outbox_;
  bool drop_ = false;
  int connections_ = 0;
};

// A loopback SOCKS 5 proxy: no authentication, or user and password when
// set; CONNECT only; relays both ways. Records the targets asked for.
class Socks5TestProxy {
 public:
  Socks5TestProxy();
  ~Socks5TestProxy();
  void RequireLogin(std::string user, std::string password);
  [[nodiscard]] bool Start(const std::string& host = "127.0.0.1");
  void Stop();
  int Port() const { return port_; }
  std::vector<std::string> Targets() const;  // "host:port"
  int RefusedLogins() const;

 private:
  void Run();
  void Serve(int fd);

  TcpListener listener_;
  WakeEvent wake_;
  std::thread thread_;
  std::vector<std::thread> relays_;
  std::atomic<bool> stop_{false};
  int port_ = 0;
  mutable std::mutex mu_;
  std::string user_, password_;
  std::vector<std::string> targets_;
  int refused_ = 0;
};

}  // namespace qa::test
