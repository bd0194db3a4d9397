// An information script for the quote test server: the UDP answers of a
// server dialog's threads (ping 6, server list 244, its version 8, probe
// 161; all withheld while silent), the stock information messages and hints
// on TCP (newest 97/102, titles 99/104, contents 101/105), and the server's
// own writers of every pushed body of the threads' own frames and of the
// news replies, so that tests and demos can push them.
//
// Bodies (little-endian; texts GBK):
//   6    -> 6    int32 ping answer
//   244  -> 244  int32 n, n x (name char[20], host char[128], int32 port)
//   8    -> 8    int32 list version
//   161  -> 161  empty
//   97 / 102 -> 97 / 102  the newest message / hint (none: count 0), then
//               98 / 103 the whole list of the channel, then (97) one 179
//               per news list of the options
//   96 (upload) -> 96  int32 id, byte 0 (taken)
//   99 / 104 -> 99 / 104  every message / hint, titles only
//   101 / 105 (int32 v, int32 n, n ids) -> 101 / 105  the messages of those ids
//
// Threads: handlers run on the server thread; the setters may be called from
// any thread. The script must outlive the server's use of its handlers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

struct InfoServer {
  std::string name;  // UTF-8
  std::string host;
  int32_t port = 0;
};

struct InfoNews {
  int32_t id = 0;
  std::string title;      // UTF-8; GBK on the wire, at most 50 bytes
  double date_time = 0;   // TDateTime
};
struct InfoMessage {
  int32_t id = 0;
  int32_t code = 0;
  int32_t date = 0;  // yyyymmdd
  int32_t time = 0;  // hhnnss
  int32_t kind = 0;
  std::string title;  // UTF-8
  std::string content;
  std::string source;
};

class InfoScript {
 public:
  struct Options {
    int32_t ping_answer = 1;
    int32_t list_version = 1;
    std::vector<InfoServer> servers{};
    std::vector<InfoMessage> messages{};  // channel 0
    std::vector<InfoMessage> hints{};     // channel 1
    // General news lists by kind (2-5), sent after the newest message.
    std::vector<std::pair<int32_t, std::vector<InfoNews>>> news{};
  };

  // Installs the handlers on server. Does not start it.
  InfoScript(QuoteTestServer& server, Options options);
  InfoScript(const InfoScript&) = delete;
  InfoScript& operator=(const InfoScript&) = delete;

  // While silent, the UDP requests are recorded and not answered.
  void SetSilent(bool silent) { silent_.store(silent); }
  // The port the server list gives for its entries of port 0: the server's
  // own, once it has started on a free port.
  void SetOwnPort(uint16_t port) { own_port_.store(port); }

  // --- The server's writers ---
  static std::string ServerListBody(const std::vector<InfoServer>& servers);
  // n, then the records (titles only: no content and source fields).
  static std::string MessagesBody(const std::vector<InfoMessage>& messages, bool titles_only);
  // Frame 26: kind, total, n, n x (code, int16 value).
  static std::string RankingBody(int32_t kind, int32_t total, const std::vector<std::pair<int32_t, int16_t>>& rows);
  // Frame 137: n x (date, time, bits, code).
  static std::string MinSignBody(const std::vector<std::array<int32_t, 4>>& signs);
  // Frames 139, 140: n x (date, time, code, value1, value2).
  static std::string LevelSignalBody(const std::vector<std::array<int32_t, 5>>& signals);
  // Frame 24: six int32.
  static std::string UpDownBody(const std::array<int32_t, 6>& counts);
  // Frame 245: kind byte, 3 zero bytes, version.
  static std::string ListVersionBody(uint8_t kind, int32_t version);
  // Frame 246: kind, rows, 2 texts, rows of (name char[255], version, 0).
  static std::string VersionListBody(uint8_t kind, const std::string& sound, const std::string& logo,
                                     const std::vector<std::pair<std::string, uint16_t>>& rows);
  // Frame 243: name char[255], size, data.
  static std::string SoftwareFileBody(const std::string& name, const std::string& data);
  // Frame 179: kind, n, n x 62-byte news (id, 50 bytes of `fill`, date-time).
  static std::string NewsBody(int32_t kind, const std::vector<std::pair<int32_t, double>>& items, char fill = 'n');
  // Frame 178: code, kind, n, n x 66-byte news.
  // Frame 179 with real titles.
  static std::string TitledNewsBody(int32_t kind, const std::vector<InfoNews>& items);
  static std::string StockNewsBody(int32_t code, int32_t kind, const std::vector<std::pair<int32_t, double>>& items);

 private:
  void Install();

  QuoteTestServer& server_;
  Options options_;
  std::atomic<bool> silent_{false};
  std::atomic<uint16_t> own_port_{0};
};

}  // namespace qa::test
