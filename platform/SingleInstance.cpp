/*
 * Keeps one owner per lock file and lets another process ask that owner to close over a Unix
 * socket. Listen sets up the socket and a stop pipe, then starts a worker that polls both; each
 * connection is checked and answered by Handle before the next is accepted. Stop wakes the worker
 * through the pipe, joins it and only then releases the descriptors. The exchange is one byte each
 * way, and SendCloseRequest plays the client's part.
 */
#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/Files.h"

namespace qa {
namespace {

constexpr char kRequest = 'C';
constexpr char kAccepted = 'K';

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // The path must leave room for the terminating zero, which the memset has already put there: a
  // path of exactly sizeof sun_path bytes is refused.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

}  // namespace

TSingleInstanceLock::TSingleInstanceLock(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    error_ = ErrnoText(path_.c_str(), errno);
    return;
  }
  // LOCK_NB makes a held lock fail at once with EWOULDBLOCK. That is the normal second-copy case,
  // so it leaves error_ empty; other failures fill it.
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    owned_ = true;
  } else if (errno != EWOULDBLOCK) {
    error_ = ErrnoText(path_.c_str(), errno);
  }
}

TSingleInstanceLock::~TSingleInstanceLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

struct TCloseRequestEndpoint::Impl {
  std::string path;
  int listen_fd = -1;
  int stop_pipe[2] = {-1, -1};
  std::function<void()> on_request;
  std::thread worker;
  std::atomic<int> refused{0};

  void Serve() {
    for (;;) {
      pollfd fds[2] = {{listen_fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The stop pipe is looked at first, so a stop wins over a connection that is waiting at the
      // same moment.
      if (fds[1].revents != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;
      const int peer = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      Handle(peer);
      ::close(peer);
    }
  }

  void Handle(int peer) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // The kernel supplies the peer's user id, so the peer cannot state a false one in its request.
    if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
      refused.fetch_add(1);
      return;
    }
    // The request byte; a peer that sends nothing within a second is dropped.
    pollfd p{peer, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 1000) != 1 || ::recv(peer, &c, 1, 0) != 1 || c != kRequest) return;
    // Runs before the reply, so a slow handler delays both the answer and the next connection.
    if (on_request) on_request();
    (void)::send(peer, &kAccepted, 1, MSG_NOSIGNAL);
  }
};

TCloseRequestEndpoint::TCloseRequestEndpoint() : impl_(std::make_unique<Impl>()) {}

TCloseRequestEndpoint::~TCloseRequestEndpoint() { Stop(); }

bool TCloseRequestEndpoint::Listen(const std::string& path, std::function<void()> on_close_request) {
  Stop();
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) {
    error_ = "socket path too long: " + path;
    return false;
  }
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = ErrnoText("socket", errno);
    return false;
  }
  ::unlink(path.c_str());
  // Nobody can connect before listen, so the mode is set in time.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0 || ::pipe2(impl_->stop_pipe, O_CLOEXEC) != 0) {
    // Has to read errno before the close and unlink below, which may change it.
    error_ = ErrnoText(path.c_str(), errno);
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  // The fields are filled before the thread starts, since Serve reads them without a lock.
  impl_->path = path;
  impl_->listen_fd = fd;
  impl_->on_request = std::move(on_close_request);
  impl_->worker = std::thread([impl = impl_.get()] { impl->Serve(); });
  return true;
}

void TCloseRequestEndpoint::Stop() {
  // listen_fd doubles as the running mark, so a repeated Stop does nothing.
  if (impl_->listen_fd < 0) return;
  const char c = 0;
  (void)!::write(impl_->stop_pipe[1], &c, 1);
  // The worker must be gone before its descriptors are closed. The handler must not call Stop, as
  // a thread cannot join itself.
  impl_->worker.join();
  ::close(impl_->listen_fd);
  ::close(impl_->stop_pipe[0]);
  ::close(impl_->stop_pipe[1]);
  ::unlink(impl_->path.c_str());
  impl_->listen_fd = -1;
  impl_->stop_pipe[0] = impl_->stop_pipe[1] = -1;
}

int TCloseRequestEndpoint::RefusedPeers() const { return impl_->refused.load(); }

bool SendCloseRequest(const std::string& path) {
  sockaddr_un addr;
  if (!MakeAddress(path, addr)) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
      ::send(fd, &kRequest, 1, MSG_NOSIGNAL) == 1) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    // The five seconds have to cover the other side's handler too, because the reply follows it.
    ok = ::poll(&p, 1, 5000) == 1 && ::recv(fd, &c, 1, 0) == 1 && c == kAccepted;
  }
  ::close(fd);
  return ok;
}

}  // namespace qa
