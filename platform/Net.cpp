/*
 * Carries TCP and UDP traffic over descriptors that never block, with every wait going through
 * PollFor so that signals cannot stretch a time-out. Connect, Listen, Bind and ResolveAddress get
 * their addresses from Lookup, which converts numeric hosts on the caller's thread and gives other
 * names to a detached thread that shares a PendingLookup with the waiter. A descriptor of -1 means
 * closed, so calls on it return early and closing twice is harmless. The resolver pointer and the
 * count of running lookups are process-wide atomics; the sockets' state belongs to their objects.
 */
#include "platform/Net.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/Files.h"

namespace qa {
namespace {

// Callers may pass a null error when they want no text.
void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// The steady clock keeps deadlines right when the wall clock is set forward or back.
int64_t RealMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// poll() that resumes after signals with the time left.
int PollFor(pollfd* fds, nfds_t n, int timeout_ms) {
  // The end time is fixed once, before the loop. With 500 ms asked at 10000 the deadline is 10500,
  // so a signal at 10200 resumes the poll with 300 ms, not 500.
  const int64_t deadline = timeout_ms < 0 ? -1 : RealMs() + timeout_ms;
  for (;;) {
    int left = -1;
    if (deadline >= 0) {
      int64_t rest = deadline - RealMs();
      // A deadline already passed must become 0, because poll takes a negative value as no limit.
      // With 0 it still checks the descriptors once.
      left = rest < 0 ? 0 : static_cast<int>(rest);
    }
    int rc = ::poll(fds, n, left);
    if (rc >= 0 || errno != EINTR) return rc;
  }
}

bool SetNonBlocking(int fd) {
  // The flags are read first so that setting O_NONBLOCK keeps the others.
  int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Takes the owner's field by reference and resets it, so a second call does nothing and cannot
// close a number the system has since given to another file.
void CloseFd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Gives the port in host byte order, or 0 for a family other than IPv4 and IPv6.
int PortOf(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(sa)->sin_port);
  if (sa->sa_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(sa)->sin6_port);
  return 0;
}

std::atomic<NameResolver> g_resolver{nullptr};
// Counts lookup threads from just before their start until they have signalled their result,
// including those whose caller has given up.
std::atomic<int> g_pending_lookups{0};

// One lookup on its own thread. The thread and the waiter share it; whoever
// lets go last frees it (and a list nobody took).
struct PendingLookup {
  // Guards done, abandoned, rc and list. event_fd needs no lock: it is set before the thread
  // starts and stays the same until the destructor.
  std::mutex mu;
  bool done = false;
  bool abandoned = false;
  int rc = EAI_AGAIN;
  addrinfo* list = nullptr;
  int event_fd = -1;  // readable once done
  // Runs when both sides have let go, so event_fd is still open when a late thread writes to it
  // after its waiter has left.
  ~PendingLookup() {
    if (list != nullptr) ::freeaddrinfo(list);
    if (event_fd >= 0) ::close(event_fd);
  }
};

// getaddrinfo for host:port through the resolver, waiting at most
// timeout_ms (or until abort_fd, may be -1, is readable); the caller frees
// the list. A numeric address is converted here and now.
addrinfo* Lookup(const std::string& host, int port, bool datagram, bool passive, std::string* error,
                 int timeout_ms = kNameLookupTimeoutMs, int abort_fd = -1) {
  // Port 0 passes, as listeners and bound UDP sockets use it to ask for a free port.
  if (port < 0 || port > 65535) {
    SetError(error, "port out of range: " + std::to_string(port));
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
  // The service is a decimal number, so no service name has to be looked up. With AI_PASSIVE an
  // empty host means all local addresses; without it, the loopback address.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  // A numeric address (or none, for a listener) asks no resolver.
  addrinfo numeric = hints;
  numeric.ai_flags |= AI_NUMERICHOST;
  int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &numeric, &list);
  if (rc == 0 && list != nullptr) return list;
  if (rc != EAI_NONAME || host.empty()) {
    SetError(error, "cannot resolve " + host + ": " + ::gai_strerror(rc));
    return nullptr;
  }
  // With a limit of 8, a ninth name fails here without starting a thread, so a hung resolver
  // cannot pile up threads call after call.
  if (g_pending_lookups.load() >= kMaxPendingNameLookups) {
    SetError(error, "cannot resolve " + host + ": earlier name lookups are still unanswered");
    return nullptr;
  }
  auto state = std::make_shared<PendingLookup>();
  // An eventfd can be polled together with abort_fd, which a condition variable could not.
  state->event_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state->event_fd < 0) {
    SetError(error, ErrnoText("eventfd", errno));
    return nullptr;
  }
  // Read once per lookup, so a later SetNameResolver does not affect a lookup already begun.
  const NameResolver resolver = g_resolver.load();
  // Counted before the thread exists, so its decrement cannot come first. If the thread fails to
  // start, the handler below takes the count back.
  ++g_pending_lookups;
  try {
    // Everything is captured by value because the thread may outlive this call and its arguments.
    std::thread([state, host, service, hints, resolver] {
      addrinfo* found = nullptr;
      const int result = resolver != nullptr ? resolver(host.c_str(), service.c_str(), &hints, &found)
                                             : ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
      {
        std::lock_guard<std::mutex> hold(state->mu);
        state->rc = result;
        // The waiter has gone and nobody will take the list, so it is freed at once.
        if (state->abandoned) {
          if (found != nullptr) ::freeaddrinfo(found);
        } else {
          state->list = found;
        }
        state->done = true;
      }
      // Written after the lock is released and done is set, so a waiter woken by it finds the
      // result ready.
      const uint64_t one = 1;
      (void)!::write(state->event_fd, &one, sizeof(one));
      --g_pending_lookups;
    }).detach();
  } catch (const std::system_error& e) {
    --g_pending_lookups;
    SetError(error, "cannot resolve " + host + ": " + e.what());
    return nullptr;
  }
  // The second entry is passed to poll only when abort_fd is given. A negative timeout_ms is cut
  // to 0 here, since PollFor would take it as no limit.
  pollfd p[2] = {{state->event_fd, POLLIN, 0}, {abort_fd, POLLIN, 0}};
  (void)PollFor(p, abort_fd >= 0 ? 2 : 1, timeout_ms < 0 ? 0 : timeout_ms);
  std::lock_guard<std::mutex> hold(state->mu);
  // The decision rests on done, not on what poll returned: an answer that came in just as the time
  // ran out or the abort fired is still used.
  if (!state->done) {
    // Set under the same lock that the thread takes to store its result, so the list is either
    // taken here or freed by the thread.
    state->abandoned = true;
    const bool cancelled = abort_fd >= 0 && (p[1].revents & POLLIN) != 0;
    SetError(error, "cannot resolve " + host + (cancelled ? ": cancelled" : ": the name lookup timed out"));
    return nullptr;
  }
  rc = state->rc;
  // Takes the list out of the shared state; otherwise the destructor would free what the caller
  // now owns.
  list = std::exchange(state->list, nullptr);
  // Success needs both a zero code and a list; a list that came with an error code is freed here.
  if (rc != 0 || list == nullptr) {
    if (list != nullptr) ::freeaddrinfo(list);
    SetError(error, "cannot resolve " + host + ": " + ::gai_strerror(rc));
    return nullptr;
  }
  return list;
}

bool Store(const addrinfo* ai, NetAddress* out) {
  // The length is checked before the copy, so an address that does not fit leaves *out untouched.
  if (ai->ai_addrlen > sizeof(out->bytes)) return false;
  std::memcpy(out->bytes, ai->ai_addr, ai->ai_addrlen);
  out->length = static_cast<uint32_t>(ai->ai_addrlen);
  return true;
}

}  // namespace

int PendingNameLookups() { return g_pending_lookups.load(); }

void SetNameResolver(NameResolver resolver) { g_resolver.store(resolver); }

bool ResolveAddress(const std::string& host, int port, bool datagram, NetAddress* out,
                    std::string* error) {
  addrinfo* list = Lookup(host, port, datagram, false, error);
  if (list == nullptr) return false;
  // Only the head of the list is kept; the remaining addresses are not tried.
  bool ok = Store(list, out);
  ::freeaddrinfo(list);
  if (!ok) SetError(error, "address too long");
  return ok;
}

// ---- WakeEvent ----------------------------------------------------------------

WakeEvent::WakeEvent() { fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

WakeEvent::~WakeEvent() { CloseFd(fd_); }

// Adds 1 to the eventfd's counter. Three signals make it 3, and a single Clear brings it back to
// 0.
void WakeEvent::Signal() {
  if (fd_ < 0) return;
  uint64_t one = 1;
  // A full counter (never in practice) is still readable, which is all a
  // signal has to achieve.
  [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof(one));
}

// One read returns the whole counter and zeroes it. As the eventfd is non-blocking, a Clear with
// no signal pending returns at once.
void WakeEvent::Clear() {
  if (fd_ < 0) return;
  uint64_t value;
  [[maybe_unused]] ssize_t n = ::read(fd_, &value, sizeof(value));
}

WaitResult WaitReadable(int socket_fd, int wake_fd, int timeout_ms) {
  pollfd fds[2];
  nfds_t n = 0;
  // Stays -1 without a wake_fd, so the socket's entry is not mistaken for it. With both
  // descriptors -1, n is 0 and poll simply sleeps for timeout_ms.
  int wake_index = -1;
  if (wake_fd >= 0) {
    wake_index = static_cast<int>(n);
    fds[n++] = pollfd{wake_fd, POLLIN, 0};
  }
  if (socket_fd >= 0) fds[n++] = pollfd{socket_fd, POLLIN, 0};
  int rc = PollFor(fds, n, timeout_ms);
  if (rc < 0) return WaitResult::kError;
  if (rc == 0) return WaitResult::kTimeout;
  // Checked before the socket, so a stop signal is seen even while data keeps arriving.
  if (wake_index >= 0 && fds[wake_index].revents != 0) return WaitResult::kWoken;
  return WaitResult::kReadable;
}

// ---- TcpClient ----------------------------------------------------------------

TcpClient::~TcpClient() { Close(); }

// The source is set to -1 so that just one of the two objects closes the socket.
TcpClient::TcpClient(TcpClient&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpClient& TcpClient::operator=(TcpClient&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

// Owns fd from the call on: if it cannot be made non-blocking it is closed and the result is not
// open, so the caller must not close it again.
TcpClient TcpClient::Adopt(int fd) {
  TcpClient c;
  if (fd >= 0 && SetNonBlocking(fd)) {
    c.fd_ = fd;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  } else if (fd >= 0) {
    ::close(fd);
  }
  return c;
}

bool TcpClient::Connect(const std::string& host, int port, int timeout_ms, std::string* error, int abort_fd) {
  Close();
  // One deadline covers the lookup and all addresses together. With 5000 ms and a lookup that
  // takes 1200, 3800 are left for the whole loop below.
  const int64_t deadline = RealMs() + (timeout_ms < 0 ? 0 : timeout_ms);
  // The lookup shares the connect's time and its abort handle.
  addrinfo* list = Lookup(host, port, false, false, error, timeout_ms, abort_fd);
  if (list == nullptr) return false;
  // Failures are collected here and copied to error only if no address connects.
  std::string last_error = "cannot connect to " + host;
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      last_error = ErrnoText("socket", errno);
      continue;
    }
    int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      int64_t left = deadline - RealMs();
      pollfd p[2] = {{fd, POLLOUT, 0}, {abort_fd, POLLIN, 0}};
      // With no time left poll is skipped, and 0 leads to the time-out branch.
      rc = left > 0 ? PollFor(p, abort_fd >= 0 ? 2 : 1, static_cast<int>(left)) : 0;
      // An abort counts only while the socket is not yet writable; a connect that finished in the
      // same moment goes on to the result check.
      if (rc > 0 && abort_fd >= 0 && (p[1].revents & POLLIN) != 0 && (p[0].revents & POLLOUT) == 0) {
        last_error = "connect to " + host + ": cancelled";
        ::close(fd);
        // Leaves the loop rather than trying the next address, as a cancel is meant for the whole
        // call.
        break;
      }
      if (rc == 0) {
        last_error = "connect to " + host + ": timed out";
        ::close(fd);
        break;  // the time is spent: no other address gets a chance
      }
      int so_error = 0;
      socklen_t len = sizeof(so_error);
      // Writable only means that the attempt has ended; SO_ERROR tells how. A refused connect
      // gives ECONNREFUSED here, which goes into errno so that the branch below handles it like an
      // immediate failure.
      if (rc < 0 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
      rc = so_error == 0 ? 0 : -1;
      errno = so_error;
    }
    if (rc != 0) {
      last_error = ErrnoText(("connect to " + host).c_str(), errno);
      ::close(fd);
      continue;
    }
    // Turns off Nagle's delay, so small writes leave without waiting for earlier ones to be
    // acknowledged.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    fd_ = fd;
    break;
  }
  ::freeaddrinfo(list);
  if (fd_ < 0) SetError(error, last_error);
  return fd_ >= 0;
}

IoStatus TcpClient::ReadSome(void* dst, size_t cap, size_t* got, std::string* error) {
  *got = 0;
  if (fd_ < 0) {
    SetError(error, "not connected");
    return IoStatus::kError;
  }
  for (;;) {
    ssize_t n = ::recv(fd_, dst, cap, MSG_DONTWAIT);
    if (n > 0) {
      *got = static_cast<size_t>(n);
      return IoStatus::kData;
    }
    // recv also returns 0 for an empty buffer, so with cap 0 the result must not be read as the
    // end of the stream.
    if (n == 0) return cap == 0 ? IoStatus::kNothing : IoStatus::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return IoStatus::kNothing;
    SetError(error, ErrnoText("recv", errno));
    return IoStatus::kError;
  }
}

// p and n advance past what the kernel takes: if 6000 of 10000 bytes go out, the next send starts
// at offset 6000 with 4000 left. After a failure the peer may already hold the first part, so the
// same data cannot simply be sent again on this connection.
bool TcpClient::SendAll(const void* data, size_t n, int timeout_ms, std::string* error, int abort_fd) {
  if (fd_ < 0) {
    SetError(error, "not connected");
    return false;
  }
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      p += sent;
      n -= static_cast<size_t>(sent);
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pf[2] = {{fd_, POLLOUT, 0}, {abort_fd, POLLIN, 0}};
      int rc = PollFor(pf, abort_fd >= 0 ? 2 : 1, timeout_ms);
      // Room wins over an abort, and abort_fd is looked at only during a stall, so data that the
      // kernel takes at once is sent even after an abort.
      if (rc > 0 && abort_fd >= 0 && (pf[1].revents & POLLIN) != 0 && (pf[0].revents & POLLOUT) == 0) {
        SetError(error, "send: cancelled");
        return false;
      }
      if (rc == 0) {
        SetError(error, "send: the peer takes no data");
        return false;
      }
      if (rc < 0) {
        SetError(error, ErrnoText("poll", errno));
        return false;
      }
      continue;  // room, or an error that the next send reports
    }
    // A send that returns 0 sets no errno, so EPIPE stands in for it; it ends the loop instead of
    // spinning.
    SetError(error, ErrnoText("send", sent < 0 ? errno : EPIPE));
    return false;
  }
  return true;
}

void TcpClient::ShutdownWrite() {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

void TcpClient::Close() { CloseFd(fd_); }

// ---- TcpListener --------------------------------------------------------------

TcpListener::~TcpListener() { Close(); }

bool TcpListener::Listen(const std::string& host, int port, std::string* error) {
  Close();
  addrinfo* list = Lookup(host, port, false, true, error);
  if (list == nullptr) return false;
  // Stops at the first address that can be bound and listened on.
  for (addrinfo* ai = list; ai != nullptr && fd_ < 0; ai = ai->ai_next) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    // Lets a restarted listener bind its port while old connections on it are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
      SetError(error, ErrnoText("listen", errno));
      ::close(fd);
      continue;
    }
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    // For port 0 the kernel chose the number at bind, so it is asked for the real one.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0) {
      port_ = PortOf(reinterpret_cast<sockaddr*>(&ss));
    }
    fd_ = fd;
  }
  ::freeaddrinfo(list);
  return fd_ >= 0;
}

bool TcpListener::Accept(TcpClient* out, int timeout_ms) {
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  if (PollFor(&p, 1, timeout_ms) <= 0) return false;
  // The listener is non-blocking, so a connection that vanished after poll gives an error here,
  // not a hang. On Linux the new socket does not inherit that mode; Adopt sets it.
  int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return false;
  *out = TcpClient::Adopt(fd);
  return out->IsOpen();
}

void TcpListener::Close() {
  CloseFd(fd_);
  port_ = 0;
}

// ---- UdpSocket ----------------------------------------------------------------

UdpSocket::~UdpSocket() { Close(); }

// Keeps the socket while the family stays the same, so sends from a bound socket leave from its
// bound port. A change of family replaces the socket, and the binding and queued datagrams go with
// the old one.
bool UdpSocket::EnsureSocket(int family, std::string* error) {
  if (fd_ >= 0 && family_ == family) return true;
  CloseFd(fd_);
  fd_ = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    SetError(error, ErrnoText("socket", errno));
    return false;
  }
  family_ = family;
  return true;
}

bool UdpSocket::Bind(const std::string& host, int port, std::string* error) {
  addrinfo* list = Lookup(host, port, true, true, error);
  if (list == nullptr) return false;
  // Uses the first address only, where Listen tries them in turn.
  bool ok = EnsureSocket(list->ai_family, error);
  if (ok && ::bind(fd_, list->ai_addr, list->ai_addrlen) != 0) {
    SetError(error, ErrnoText("bind", errno));
    ok = false;
  }
  ::freeaddrinfo(list);
  return ok;
}

// Asks the kernel each time, so it also gives the port that an unbound socket received with its
// first send.
int UdpSocket::LocalPort() const {
  if (fd_ < 0) return 0;
  sockaddr_storage ss{};
  socklen_t len = sizeof(ss);
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(reinterpret_cast<sockaddr*>(&ss));
}

bool UdpSocket::SendTo(const std::string& host, int port, const void* data, size_t n,
                       std::string* error) {
  // Compares the host as text. Repeated sends to one target resolve once, while switching between
  // two targets resolves at each switch. The address is kept until host or port differs.
  if (!cached_to_.valid() || host != cached_host_ || port != cached_port_) {
    NetAddress to;
    // Resolved into a local first, so a failed lookup leaves the cached target as it was.
    if (!ResolveAddress(host, port, true, &to, error)) return false;
    cached_to_ = to;
    cached_host_ = host;
    cached_port_ = port;
  }
  return SendTo(cached_to_, data, n, error);
}

bool UdpSocket::SendTo(const NetAddress& to, const void* data, size_t n, std::string* error) {
  if (!to.valid()) {
    SetError(error, "no address");
    return false;
  }
  const auto* sa = reinterpret_cast<const sockaddr*>(to.bytes);
  // The socket is made here on the first send, in the target's family.
  if (!EnsureSocket(sa->sa_family, error)) return false;
  for (;;) {
    ssize_t sent = ::sendto(fd_, data, n, MSG_NOSIGNAL, sa, to.length);
    if (sent >= 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd_, POLLOUT, 0};
      // Waits up to 1000 ms for room in the send buffer, then tries again; without room in that
      // time the send fails.
      if (PollFor(&p, 1, 1000) > 0) continue;
    }
    SetError(error, ErrnoText("sendto", errno));
    return false;
  }
}

IoStatus UdpSocket::Receive(void* dst, size_t cap, size_t* got, int timeout_ms, int wake_fd,
                            NetAddress* from, std::string* error) {
  *got = 0;
  if (fd_ < 0) {
    // Nothing was sent or bound yet, so nothing can arrive: wait for the
    // wake-up only, as the time-out would otherwise be spent anyway.
    if (wake_fd >= 0) WaitReadable(-1, wake_fd, timeout_ms);
    return IoStatus::kNothing;
  }
  // Reads before it waits, so a datagram already queued is returned even when wake_fd is signalled
  // or timeout_ms is 0.
  for (;;) {
    sockaddr_storage ss{};
    socklen_t len = sizeof(ss);
    // MSG_TRUNC makes the result the datagram's full length. For 700 bytes and a cap of 512 it
    // returns 700, of which 512 are in dst, so *got is limited to 512.
    ssize_t n = ::recvfrom(fd_, dst, cap, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&ss), &len);
    // Zero is an empty datagram and counts as data; UDP has no end of stream.
    if (n >= 0) {
      *got = static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap;
      if (from != nullptr && len <= sizeof(from->bytes)) {
        std::memcpy(from->bytes, &ss, len);
        from->length = len;
      }
      return IoStatus::kData;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      // A previous send's ICMP error (port unreachable) surfaces here; it
      // says nothing about the datagrams still to come.
      if (errno == ECONNREFUSED) continue;
      SetError(error, ErrnoText("recvfrom", errno));
      return IoStatus::kError;
    }
    WaitResult w = WaitReadable(fd_, wake_fd, timeout_ms);
    if (w == WaitResult::kReadable) {
      timeout_ms = 0;  // the datagram is there; take it without waiting again
      continue;
    }
    if (w == WaitResult::kError) {
      SetError(error, ErrnoText("poll", errno));
      return IoStatus::kError;
    }
    // Reached on a time-out and on a wake-up alike; the caller has to check its own stop state to
    // tell them apart.
    return IoStatus::kNothing;
  }
}

// Leaves the cached target in place, so a later SendTo to the same host and port opens a new
// socket without another lookup.
void UdpSocket::Close() {
  CloseFd(fd_);
  family_ = 0;
}

}  // namespace qa
