// The client side of a SOCKS 5 proxy (RFC 1928, with RFC 1929 user and
// password authentication) over a platform/Net.h connection.
// Thread rules: those of the connection.
#pragma once

#include <string>

#include "platform/Net.h"

namespace qa {

// The client side of a SOCKS 5 proxy (RFC 1928, with RFC 1929 user and
// password authentication when user is not empty): conn is connected to the
// proxy; on true the proxy has connected it to host:port and conn carries
// that stream. The host goes to the proxy as a name (the proxy resolves it).
// False with a text (never holding the password) on any refusal, a short
// or damaged answer, or when timeout_ms passes at one step.
[[nodiscard]] bool Socks5Connect(TcpClient& conn, const std::string& host, int port, const std::string& user,
                                 const std::string& password, int timeout_ms, std::string* error);

}  // namespace qa
