/*
 * Answers both login frames through OnLogin, which settles the result, remembers the session's
 * user, may schedule a connection drop and then appends the follow-up frames. The version handlers
 * read atomics, while credentials, follow-up and session users are guarded by mu_, since tests
 * change them while the server thread runs.
 */
#include "tests/support/QuoteLoginScript.h"

#include <iterator>
#include <vector>

#include "tests/support/QuoteServerCodec.h"

namespace qa::test {
namespace {

// The user id occupies bytes 1 to 20 of the body and the password bytes 22 to 41.
constexpr size_t kLoginBodySize = 106;
constexpr size_t kTextField = 20;
constexpr size_t kUserOffset = 1;
constexpr size_t kPasswordOffset = 22;

// Strips only trailing blanks and NULs, so leading blanks count in a comparison. A body too short
// for the whole field gives an empty string.
std::string TrimmedField(const std::string& body, size_t offset) {
  if (body.size() < offset + kTextField) return {};
  std::string s = body.substr(offset, kTextField);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Lowest byte first: 1 becomes 01 00 00 00.
std::string Int32Bytes(int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace

std::string QuoteLoginScript::UserIdOf(const std::string& body) { return TrimmedField(body, kUserOffset); }
std::string QuoteLoginScript::PasswordOf(const std::string& body) {
  return TrimmedField(body, kPasswordOffset);
}

QuoteLoginScript::QuoteLoginScript(QuoteTestServer& server) {
  auto login = [this](Session& s, const ReceivedFrame& f) { return OnLogin(s, f); };
  server.SetHandler(kFrameLogin, login);
  server.SetHandler(kFrameAutoLogin, login);
  server.SetHandler(kFrameHeartbeat, [this](Session&, const ReceivedFrame&) {
    heartbeats_.fetch_add(1);
    return std::vector<std::string>{};
  });
  server.SetHandler(kFrameSoftwareVersion, [this](Session&, const ReceivedFrame&) {
    // Highest byte first after 20 zero bytes: 0x01020304 is sent as 01 02 03 04, whereas the
    // program-version answer sends it as 04 03 02 01.
    std::string payload(24, '\0');
    const uint32_t v = software_version_.load();
    payload[20] = static_cast<char>(v >> 24);
    payload[21] = static_cast<char>(v >> 16);
    payload[22] = static_cast<char>(v >> 8);
    payload[23] = static_cast<char>(v);
    return std::vector<std::string>{EncodeFrame(kFrameSoftwareVersion, payload)};
  });
  // The program version (240, the in-program update's question): the same
  // version as int32 at offset 0, once a version was set (else unanswered).
  server.SetHandler(kFrameProgramVersion, [this](Session&, const ReceivedFrame&) {
    // SetSoftwareVersion stores the version before this flag, so a handler that sees the flag also
    // sees that version.
    if (!program_version_answered_.load()) return std::vector<std::string>{};
    std::string payload(4, '\0');
    const uint32_t v = software_version_.load();
    for (int i = 0; i < 4; ++i) payload[i] = static_cast<char>(v >> (8 * i));
    return std::vector<std::string>{EncodeFrame(kFrameProgramVersion, payload)};
  });
  // Everything else is only recorded.
  server.SetDefaultHandler([](Session&, const ReceivedFrame&) { return std::vector<std::string>{}; });
}

std::string QuoteLoginScript::UserOfSession(int session) const {
  std::lock_guard<std::mutex> g(mu_);
  const auto it = session_users_.find(session);
  return it == session_users_.end() ? std::string() : it->second;
}

void QuoteLoginScript::SetFollowUp(FollowUp follow_up) {
  std::lock_guard<std::mutex> g(mu_);
  follow_up_ = std::move(follow_up);
}

void QuoteLoginScript::RequireCredentials(std::string user_id, std::string password) {
  std::lock_guard<std::mutex> g(mu_);
  check_credentials_ = true;
  user_id_ = std::move(user_id);
  password_ = std::move(password);
}

std::vector<std::string> QuoteLoginScript::OnLogin(Session& s, const ReceivedFrame& f) {
  (f.command == kFrameLogin ? logins_ : auto_logins_).fetch_add(1);
  int32_t result = login_result_.load();
  // A malformed body or a wrong sum is refused even when the configured result is 0. Matching
  // credentials leave the configured result as it is.
  if (f.payload.size() != kLoginBodySize || !f.sum_ok) {
    result = 1;
  } else {
    std::lock_guard<std::mutex> g(mu_);
    if (check_credentials_ && (UserIdOf(f.payload) != user_id_ || PasswordOf(f.payload) != password_)) {
      result = 1;
    }
  }
  if (result == 0) {
    accepted_.fetch_add(1);
    std::lock_guard<std::mutex> g(mu_);
    session_users_[s.id()] = UserIdOf(f.payload);
  }
  s.state() = result == 0;  // logged in
  // The exchange loop takes one drop only while the count is positive, so it can't fall below zero
  // or overwrite a concurrent DropAfterLogins. Refused logins use up a drop too.
  for (int left = drops_left_.load(); left > 0;) {
    if (drops_left_.compare_exchange_weak(left, left - 1)) {
      s.CloseAfterSend();
      break;
    }
  }
  std::vector<std::string> frames{EncodeFrame(f.command, Int32Bytes(result))};
  // The callback is copied under the lock and called after its release, so it may call
  // UserOfSession, which takes the same non-recursive mutex.
  FollowUp follow_up;
  if (result == 0) {
    std::lock_guard<std::mutex> g(mu_);
    follow_up = follow_up_;
  }
  if (follow_up) {
    std::vector<std::string> more = follow_up(s, f.payload);
    frames.insert(frames.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return frames;
}

}  // namespace qa::test
