// The SOCKS 5 client of platform/Net.h.
#include <string>

#include "platform/Socks5.h"

namespace qa {
namespace {

// Loops until exactly n bytes are in, since a stream may deliver an answer in pieces. It never
// asks for more than is still missing, so bytes behind the SOCKS reply stay in the connection for
// the caller.
bool ReadExact(TcpClient& conn, unsigned char* dst, size_t n, int timeout_ms, std::string* error) {
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    const IoStatus st = conn.ReadSome(dst + done, n - done, &got, error);
    if (st == IoStatus::kData) {
      done += got;
      continue;
    }
    if (st == IoStatus::kClosed) {
      if (error) *error = "SOCKS5: the proxy closed the connection";
      return false;
    }
    if (st == IoStatus::kError) return false;
    // Reached only after a read brought nothing. timeout_ms starts anew with each wait, so it
    // limits one silence, not the whole answer.
    if (WaitReadable(conn.fd(), -1, timeout_ms) != WaitResult::kReadable) {
      if (error) *error = "SOCKS5: the proxy did not answer in time";
      return false;
    }
  }
  return true;
}

// Returns false so that a check can set its text and leave in one statement.
bool Fail(std::string* error, const char* text) {
  if (error) *error = text;
  return false;
}

const char* ReplyText(unsigned char code) {
  switch (code) {
    case 1: return "SOCKS5: general failure";
    case 2: return "SOCKS5: connection not allowed by the rule set";
    case 3: return "SOCKS5: network unreachable";
    case 4: return "SOCKS5: host unreachable";
    case 5: return "SOCKS5: connection refused";
    case 6: return "SOCKS5: TTL expired";
    case 7: return "SOCKS5: command not supported";
    case 8: return "SOCKS5: address type not supported";
    default: return "SOCKS5: the proxy refused the connection";
  }
}

}  // namespace

bool Socks5Connect(TcpClient& conn, const std::string& host, int port, const std::string& user,
                   const std::string& password, int timeout_ms, std::string* error) {
  if (!conn.IsOpen()) return Fail(error, "SOCKS5: not connected to the proxy");
  // The length travels in a single byte, so 255 is the longest name the request can carry.
  if (host.empty() || host.size() > 255) return Fail(error, "SOCKS5: bad target host");
  if (port <= 0 || port > 65535) return Fail(error, "SOCKS5: bad target port");
  const bool auth = !user.empty();
  if (auth && (user.size() > 255 || password.size() > 255)) return Fail(error, "SOCKS5: credentials too long");
  // Greeting: version 5, the methods offered (0 none, 2 user/password).
  std::string hello = auth ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
  if (!conn.SendAll(hello.data(), hello.size(), timeout_ms, error)) return false;
  unsigned char choice[2];
  if (!ReadExact(conn, choice, 2, timeout_ms, error)) return false;
  if (choice[0] != 5) return Fail(error, "SOCKS5: the proxy does not speak version 5");
  // If the proxy picks method 0, this step is skipped and the credentials stay unsent. Method 2
  // without a user fails below, as it was never offered.
  if (choice[1] == 2 && auth) {
    std::string req(1, '\x01');
    req += static_cast<char>(user.size());
    req += user;
    req += static_cast<char>(password.size());
    req += password;
    if (!conn.SendAll(req.data(), req.size(), timeout_ms, error)) return false;
    unsigned char status[2];
    if (!ReadExact(conn, status, 2, timeout_ms, error)) return false;
    if (status[1] != 0) return Fail(error, "SOCKS5: the proxy refused the user name or password");
  } else if (choice[1] != 0) {
    return Fail(error, "SOCKS5: the proxy accepts none of the offered methods");
  }
  // The explicit length keeps the zero byte in the literal. Address type 3 means a name, sent as a
  // length byte and the text.
  std::string req("\x05\x01\x00\x03", 4);
  req += static_cast<char>(host.size());
  req += host;
  // High byte first: port 443 goes out as 0x01 0xBB.
  req += static_cast<char>((port >> 8) & 0xFF);
  req += static_cast<char>(port & 0xFF);
  if (!conn.SendAll(req.data(), req.size(), timeout_ms, error)) return false;
  unsigned char head[4];
  if (!ReadExact(conn, head, 4, timeout_ms, error)) return false;
  if (head[0] != 5) return Fail(error, "SOCKS5: damaged answer");
  if (head[1] != 0) return Fail(error, ReplyText(head[1]));
  size_t rest = 0;
  if (head[3] == 1) {
    rest = 4;
  } else if (head[3] == 4) {
    rest = 16;
  } else if (head[3] == 3) {
    unsigned char len = 0;
    if (!ReadExact(conn, &len, 1, timeout_ms, error)) return false;
    rest = len;
  } else {
    return Fail(error, "SOCKS5: damaged answer");
  }
  // The bound address and its two port bytes are read only to get past them; otherwise they would
  // head the caller's stream. The longest case, a 255-byte name plus 2, is 257 bytes and fits.
  unsigned char skip[260];
  return ReadExact(conn, skip, rest + 2, timeout_ms, error);
}

}  // namespace qa
