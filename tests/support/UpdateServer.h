// The update test server: the server side of the update protocol on
// loopback, with a frame codec of its own (not the client's), for the
// updater's tests and the demo.
//
// TCP: answers 52 (login, empty answer), 240 (the server version), 241 (the
// file list and release notes) and 242 (one file); 255 is ignored. UDP:
// answers frame 6 on the ping port, after a delay or never.
// Faults (per server): a file reply in N chunks written one by one, a bad sum
// for a named file, garbage or a negative-length frame before each reply,
// the line cut in the middle of a named file, an oversized length, a huge N
// in the file list, extra names in the list (and served) that the client
// must refuse; a file reply that stops in the middle of a named file with
// the line kept open, a named file answered under another name (or none);
// the release notes go out in GBK, as the servers send their texts.
//
// Threads: one worker serves TCP connections one after another, one serves
// UDP; the setters are for before Start().
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Net.h"

namespace qa::test {

// A fixed Ed25519 key of the tests and the demo (never a product's).
std::string UpdateTestPrivateKey();
std::string UpdateTestPublicKeyHex();

struct TUpdateServedFile {
  std::string name;   // as listed ("QaStock2.exe", "Voice\\a.wav")
  std::string bytes;
  int32_t version = 0;
};

// The fixture: "QaStock2.exe", "QaUpdate.Exe" with signatures by the test
// key, "Voice\\alert.wav" and "Help.txt". program_bytes: the content of the
// two programs (a fake by default).
std::vector<TUpdateServedFile> UpdateFixtureFiles(int32_t version, const std::string& main_program_bytes = {},
                                                  const std::string& updater_bytes = {});
// Reads a fixture folder: every regular file under dir (sub-folders give
// "\\"-joined names), with "<name>.sig" made by the test key for programs
// that have none (unless sign_programs is false); versions from
// "versions.ini"-less rule: all `version`.
std::vector<TUpdateServedFile> UpdateFilesFromDir(const std::string& dir, int32_t version, bool sign_programs = true);

class UpdateTestServer {
 public:
  UpdateTestServer();
  ~UpdateTestServer();
  UpdateTestServer(const UpdateTestServer&) = delete;
  UpdateTestServer& operator=(const UpdateTestServer&) = delete;

  void SetVersion(int32_t v) { version_ = v; }
  void SetFiles(std::vector<TUpdateServedFile> files) { files_ = std::move(files); }
  void SetNotes(std::string notes) { notes_ = std::move(notes); }
  // Listed and served beside the files (names a client must refuse).
  void AddListedOnly(const std::string& name, const std::string& bytes, int32_t version);
  void SetChunks(int n) { chunks_ = n; }
  void SetBadSumFor(std::string name) { bad_sum_for_ = std::move(name); }
  void SetCutIn(std::string name) { cut_in_ = std::move(name); }
  // The reply for name stops halfway; the server then answers nothing more
  // and keeps the line open until the client leaves.
  void SetStallIn(std::string name) { stall_in_ = std::move(name); }
  // The reply for name carries the name other instead ("" for a name field
  // of blanks).
  void SetReplyName(std::string name, std::string other) { reply_names_[std::move(name)] = std::move(other); }
  void SetGarbageBeforeReplies(bool on) { garbage_ = on; }
  void SetNegativeLengthBeforeReplies(bool on) { negative_ = on; }
  void SetOversizedLength(bool on) { oversized_ = on; }
  void SetHugeFileCount(bool on) { huge_n_ = on; }
  void SetPingDelayMs(int ms) { ping_delay_ms_ = ms; }
  void SetPingSilent(bool on) { ping_silent_ = on; }

  // Listens on host (TCP port free, UDP at udp_port; 0: a free one).
  bool Start(const std::string& host = "127.0.0.1", int udp_port = 0);
  void Stop();
  int Port() const { return listener_.port(); }
  int UdpPort() const { return udp_.LocalPort(); }
  const std::string& HostName() const { return host_; }

  // Counts, for the tests.
  int Pings() const { return pings_.load(); }
  std::vector<std::string> Requested() const;
  int Logins() const { return logins_.load(); }

  // The server side's own frame encoder.
  static std::string Frame(uint8_t command, const std::string& payload, bool bad_sum = false);

 private:
  void ServeTcp();
  void ServeUdp();
  void Serve(TcpClient& c);
  bool Send(TcpClient& c, const std::string& bytes, int chunks);

  std::string host_;
  TcpListener listener_;
  UdpSocket udp_;
  WakeEvent stop_;
  std::thread tcp_thread_, udp_thread_;
  std::atomic<bool> stopping_{false};
  int32_t version_ = 0;
  std::vector<TUpdateServedFile> files_;
  std::vector<TUpdateServedFile> listed_only_;
  std::string notes_ = "1、新版本";
  int chunks_ = 1;
  std::string bad_sum_for_, cut_in_, stall_in_;
  std::map<std::string, std::string> reply_names_;
  bool garbage_ = false, negative_ = false, oversized_ = false, huge_n_ = false;
  int ping_delay_ms_ = 0;
  bool ping_silent_ = false;
  std::atomic<int> pings_{0}, logins_{0};
  mutable std::mutex mu_;
  std::vector<std::string> requested_;
};

}  // namespace qa::test
