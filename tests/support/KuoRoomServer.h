// A loopback peer of the card room's room server. It reads the client's
// frames with a decoder of its own (not the client's codec), checks the
// scrambled player record with the test addend, answers from a small room
// model (user list, tables, seat requests, stand-ups, chat, private
// messages), and records every client frame. Tests push any server frame
// (or raw bytes, for faults) at any time.
//
// The demo script adds a second user, "棋友": it joins, sits at table 1,
// says "大家好!" in the room chat, invites the client, greets it at table 1
// with a game frame ("D") and answers a private message.
//
// Thread-safe: the peer runs on its own thread; the accessors lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"

namespace qa::test {

// A frame the peer received (or sends).
struct TKuoRoomFrame {
  uint8_t type = 0;
  uint8_t subtype = 0;
  std::string payload;
};

// A user of the peer's room (UTF-8 texts).
struct TKuoRoomUser {
  std::string user, nick;
  char sex = '0';
  std::string title, level, credit;
  int32_t score = 0, wealth = 0;
  double cash = 0;
  int32_t face = 1;
  int32_t table = -1, seat = 0;
};

class KuoRoomServer {
 public:
  static constexpr uint8_t kDefaultAddend = 0x2B;
  static constexpr int32_t kRoomValueA = 100, kRoomValueB = 5;
  static constexpr const char* kDemoUser = "棋友";

  KuoRoomServer();
  ~KuoRoomServer();
  KuoRoomServer(const KuoRoomServer&) = delete;
  KuoRoomServer& operator=(const KuoRoomServer&) = delete;

  void SetAddend(uint8_t addend);
  // Users already in the room when the client arrives.
  void SetUsers(std::vector<TKuoRoomUser> users);
  // The status byte of seat answers ('0' grants).
  void SetSeatStatus(char status);
  // Answer the player record with the user list and the tables (on by default).
  void SetAutoAnswer(bool on);
  // The second user's script (joins, sits at table 1, chats, invites, answers).
  void SetDemo(bool on);

  [[nodiscard]] bool Start(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  int Port() const { return port_; }

  // Sends a frame built by the peer's own encoder, or raw bytes as they are.
  void Send(uint8_t type, uint8_t subtype, const std::string& payload);
  void SendRaw(const std::string& bytes);
  // Closes the client's connection.
  void Drop();

  std::vector<TKuoRoomFrame> Frames() const;
  // Frames of one (type, subtype).
  std::vector<TKuoRoomFrame> FramesOf(uint8_t type, uint8_t subtype) const;
  // Player records that unscrambled to a well-formed record / that did not.
  int GoodRecords() const;
  int BadRecords() const;
  // The client's user name and nickname from its last good record.
  std::string ClientUser() const;
  std::string ClientNick() const;
  int Connections() const;
  // Frames of the client with a wrong sum (the peer drops them too).
  int BadSums() const;
  bool WaitFor(const std::function<bool()>& pred, int timeout_ms = 10000) const;

  // ---- the peer's own encoder (UTF-8 texts go out in GBK) ----------------------------
  static std::string Encode(uint8_t type, uint8_t subtype, const std::string& payload);
  static std::string Int(int32_t v);
  static std::string Text(const std::string& utf8);  // byte length + GBK
  static std::string UserRecord(const TKuoRoomUser& u);  // 132 bytes
  static std::string UserList(int32_t a, int32_t b, const std::vector<TKuoRoomUser>& users);
  struct Table {
    int32_t number = 0;
    bool locked = false, started = false;
    std::vector<TKuoRoomUser> players;  // their seat fields place them
  };
  static std::string TableList(const std::vector<Table>& tables);
  struct Result {
    int32_t seat = 0, gain = 0, deduction = 0;
    double cash = 0;
    std::string user;
  };
  static std::string ResultList(const std::vector<Result>& results, int32_t announced = -1);

 private:
  void Run();
  void Serve(TcpClient& c);
  void OnFrame(TcpClient& c, const TKuoRoomFrame& f);
  void SendNow(TcpClient& c, const std::string& bytes);
  void SendFrame(TcpClient& c, uint8_t type, uint8_t subtype, const std::string& payload);
  bool CheckRecord(const std::string& payload, std::string* user, std::string* nick) const;
  Table TableOf(int32_t number) const;  // REQUIRES: mu_ held

  TcpListener listener_;
  WakeEvent wake_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  int port_ = 0;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  uint8_t addend_ = kDefaultAddend;
  std::vector<TKuoRoomUser> users_;
  char seat_status_ = '0';
  bool auto_answer_ = true;
  bool demo_ = false;
  std::vector<TKuoRoomFrame> frames_;
  std::vector<std::string> outbox_;
  bool drop_ = false;
  int good_records_ = 0, bad_records_ = 0, bad_sums_ = 0, connections_ = 0;
  std::string client_user_, client_nick_;
  TKuoRoomUser client_;
};

}  // namespace qa::test
