// Plain POSIX sockets for the program's clients and for local test peers:
// a TCP client (and a listener that yields the same connection type), a UDP
// endpoint, a wake-up handle, and a wait that covers a socket and a wake-up
// together so that a worker blocks on its socket and its stop signal at once.
//
// Every socket is non-blocking and close-on-exec; sends never raise SIGPIPE.
// Host names are resolved with getaddrinfo (numeric addresses need no DNS)
// on a thread of their own, waited for at most the call's time and never
// joined: a resolver that hangs holds neither the caller nor the exit.
// All waits here use real time (poll): they are the only waits a worker
// makes, and tests wait on them only with a bound.
//
// Thread rules: one object is used by one thread at a time (its owner adds
// a lock where several threads share one). WakeEvent::Signal is the exception:
// any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct addrinfo;  // <netdb.h>

namespace qa {

// What a non-blocking read or a wait gave.
enum class IoStatus {
  kData,     // bytes were read
  kNothing,  // nothing waiting (or the wait timed out / was woken)
  kClosed,   // the peer closed the connection in order
  kError,    // the connection failed; the text says why
};

enum class WaitResult { kReadable, kWoken, kTimeout, kError };

// A resolved socket address (any family), opaque to callers.
struct NetAddress {
  alignas(8) unsigned char bytes[128] = {};
  uint32_t length = 0;
  bool valid() const { return length != 0; }
};

// A name lookup waits at most this long where the call has no time of its
// own (a connect's lookup shares the connect's time-out and ends early with
// its abort handle). A lookup still running then is left to end by itself;
// while kMaxPendingNameLookups of them run, a further one fails at once.
inline constexpr int kNameLookupTimeoutMs = 10000;
inline constexpr int kMaxPendingNameLookups = 8;
// Lookups left running now.
int PendingNameLookups();

// The name lookup, with getaddrinfo's contract (the list it gives is freed
// with freeaddrinfo). Null puts getaddrinfo back. Tests only: a resolver
// that never answers, or one that answers for a test name.
using NameResolver = int (*)(const char* host, const char* service, const ::addrinfo* hints, ::addrinfo** out);
void SetNameResolver(NameResolver resolver);

// Resolves host:port for the given socket type (the first address found).
// False with a text when the name does not resolve or the port is out of range.
[[nodiscard]] bool ResolveAddress(const std::string& host, int port, bool datagram, NetAddress* out,
                                  std::string* error);

// A level-triggered wake-up (an eventfd): Signal from any thread makes fd()
// readable until Clear. Several Signals before a Clear count as one.
class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  void Signal();
  void Clear();
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Waits until socket_fd is readable (data, end of stream or an error counts),
// wake_fd is readable, or timeout_ms passes (negative: no limit). Either fd
// may be -1. A ready wake_fd wins over a ready socket. kError only when the
// wait itself fails.
WaitResult WaitReadable(int socket_fd, int wake_fd, int timeout_ms);

// A TCP connection (client side, or a connection a TcpListener accepted).
// Movable, not copyable; closes its socket when it dies.
class TcpClient {
 public:
  TcpClient() = default;
  ~TcpClient();
  TcpClient(TcpClient&& other) noexcept;
  TcpClient& operator=(TcpClient&& other) noexcept;
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  // Closes any open connection, resolves host and connects to the first
  // address that answers, all within timeout_ms. False with a text on failure.
  // The wait for the answer ends early, as a failure, once abort_fd (may be
  // -1) is readable: a program that ends does not wait on a connect.
  [[nodiscard]] bool Connect(const std::string& host, int port, int timeout_ms, std::string* error,
                             int abort_fd = -1);
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // One recv of up to cap bytes that never waits. kData sets *got (> 0).
  IoStatus ReadSome(void* dst, size_t cap, size_t* got, std::string* error);
  // Sends every byte, waiting for room at most timeout_ms per stall.
  // False with a text when the connection fails or the peer stops reading,
  // or when abort_fd (may be -1) is readable during a wait for room.
  [[nodiscard]] bool SendAll(const void* data, size_t n, int timeout_ms, std::string* error, int abort_fd = -1);
  // Sends a FIN; reads still work (a test peer ends its side in order).
  void ShutdownWrite();
  void Close();

  // Takes ownership of a connected socket (made non-blocking here).
  static TcpClient Adopt(int fd);

 private:
  int fd_ = -1;
};

// A listening TCP socket, for local peers (test servers).
class TcpListener {
 public:
  TcpListener() = default;
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Listens on host:port; port 0 picks a free port (see port()).
  [[nodiscard]] bool Listen(const std::string& host, int port, std::string* error);
  int port() const { return port_; }
  int fd() const { return fd_; }
  // Accepts one connection, waiting at most timeout_ms. False on time-out.
  [[nodiscard]] bool Accept(TcpClient* out, int timeout_ms);
  void Close();

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A UDP endpoint. The socket is made on first use, in the family of the
// first address it sends to (or binds); the last target's address is cached
// so that repeated sends to one server resolve once.
class UdpSocket {
 public:
  UdpSocket() = default;
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds to host:port (port 0: a free one), for peers that must be found.
  [[nodiscard]] bool Bind(const std::string& host, int port, std::string* error);
  int LocalPort() const;
  int fd() const { return fd_; }

  // Sends one datagram to host:port.
  [[nodiscard]] bool SendTo(const std::string& host, int port, const void* data, size_t n,
                            std::string* error);
  [[nodiscard]] bool SendTo(const NetAddress& to, const void* data, size_t n, std::string* error);
  // Waits at most timeout_ms for one datagram, or until wake_fd (may be -1)
  // is signalled. kData sets *got (0 for an empty datagram) and *from when
  // given; kNothing on time-out, on wake-up and when no socket exists yet.
  // A datagram longer than cap is cut to cap bytes.
  IoStatus Receive(void* dst, size_t cap, size_t* got, int timeout_ms, int wake_fd,
                   NetAddress* from, std::string* error);
  void Close();

 private:
  bool EnsureSocket(int family, std::string* error);

  int fd_ = -1;
  int family_ = 0;
  std::string cached_host_;
  int cached_port_ = -1;
  NetAddress cached_to_;
};

}  // namespace qa
