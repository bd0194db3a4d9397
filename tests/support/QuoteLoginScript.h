// A login script for the quote test server: it answers the login (frame 52)
// and the automatic login (frame 5) with a configurable result, counts the
// heartbeats (frame 255, never answered), answers the software-version
// request (frame 49) with a configurable version, and records every other
// request without answering (the server records every frame anyway).
//
// Threads: install before clients connect; the setters and counters may be
// used from any thread while the server runs (handlers run on the server
// thread). The script must outlive the server's use of its handlers: keep it
// alive until the server is stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class QuoteLoginScript {
 public:
  static constexpr uint8_t kFrameLogin = 52;
  static constexpr uint8_t kFrameAutoLogin = 5;
  static constexpr uint8_t kFrameSoftwareVersion = 49;
  static constexpr uint8_t kFrameProgramVersion = 240;
  static constexpr uint8_t kFrameHeartbeat = 255;

  // Installs the handlers on server (replacing those of the same commands
  // and the default handler).
  explicit QuoteLoginScript(QuoteTestServer& server);

  // The int32 result of the login answers; 0 (accepted) by default.
  void SetLoginResult(int32_t result) { login_result_.store(result); }
  // When set, a login whose user id or password field differs (blanks
  // trimmed) is answered with result 1 whatever SetLoginResult says.
  void RequireCredentials(std::string user_id, std::string password);
  // Fault knob: the next n logins (either frame) are answered and then the
  // connection is closed at once, as a line that drops right after the
  // login answer.
  void DropAfterLogins(int n) { drops_left_.store(n); }
  // Frames sent after the answer of every accepted login (in the same
  // reply), made from the session and the 106-byte login body on the server
  // thread; none by default. Set before clients connect.
  using FollowUp = std::function<std::vector<std::string>(Session& s, std::string_view login_body)>;
  void SetFollowUp(FollowUp follow_up);
  // The version the frame-49 answer carries (big-endian in its last 4 bytes).
  // Also answers the program-version request (240) from then on.
  void SetSoftwareVersion(uint32_t version) {
    software_version_.store(version);
    program_version_answered_.store(true);
  }

  int logins() const { return logins_.load(); }
  int auto_logins() const { return auto_logins_.load(); }
  int heartbeats() const { return heartbeats_.load(); }
  // Logins and automatic logins answered with result 0.
  int accepted() const { return accepted_.load(); }

  // The user id of the session's last accepted login; empty when none.
  std::string UserOfSession(int session) const;

  // The user id field (blanks trimmed) of a 106-byte login body.
  static std::string UserIdOf(const std::string& body);
  static std::string PasswordOf(const std::string& body);

 private:
  std::vector<std::string> OnLogin(Session& s, const ReceivedFrame& f);

  std::atomic<int32_t> login_result_{0};
  std::atomic<uint32_t> software_version_{0};
  std::atomic<bool> program_version_answered_{false};
  std::atomic<int> logins_{0};
  std::atomic<int> auto_logins_{0};
  std::atomic<int> heartbeats_{0};
  std::atomic<int> accepted_{0};
  std::atomic<int> drops_left_{0};
  mutable std::mutex mu_;
  std::map<int, std::string> session_users_;
  bool check_credentials_ = false;
  std::string user_id_;
  std::string password_;
  FollowUp follow_up_;
};

}  // namespace qa::test
