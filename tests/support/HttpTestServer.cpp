/*
 * Serves HTTP on loopback: an accept thread gives each connection a thread of its own, which reads
 * one request, records it, looks up the page by path and sends the answer as the response's fields
 * shape it. The mutex guards the pages, records, counts and flags that these threads share with
 * the test. Two things end waits: the condition variable for threads held in the middle of an
 * answer, and the wake pipe for threads blocked in poll. Stop uses both, then joins the accept
 * thread before the connection threads.
 */
#include "tests/support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "platform/Http.h"

namespace qa::test {
namespace {

// The cast to unsigned char matters: tolower is undefined for negative values, which a plain char
// can hold.
std::string HttpTestLower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

const char* HttpTestReason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> HttpTestRequest::FormFields() const {
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // The <= lets a trailing '&' count: "a=1&" gives a=1 and then a pair with both parts empty. An
  // empty body gives no pairs, and a piece without '=' becomes a name with an empty value.
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t eq = pair.find('=');
    std::string name, value;
    (void)UrlDecode(pair.substr(0, eq), name);
    if (eq != std::string::npos) (void)UrlDecode(pair.substr(eq + 1), value);
    out.emplace_back(std::move(name), std::move(value));
    start = end + 1;
  }
  return out;
}

HttpTestServer::~HttpTestServer() { Stop(); }

bool HttpTestServer::Start() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  const int one = 1;
  (void)::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; getsockname below reads back which one it took.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 128) != 0) {
    ::close(listen_fd_);
    listen_fd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  (void)::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (::pipe2(wake_, O_CLOEXEC) != 0) return false;
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void HttpTestServer::Stop() {
  {
    // Set under the lock, so a waiter that has just checked the flag cannot miss the notification
    // and sleep on.
    std::lock_guard<std::mutex> hold(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) {
    // This byte is never read, so the pipe stays readable and wakes the accept loop as well as
    // every connection still reading its request.
    const char b = 1;
    (void)!::write(wake_[1], &b, 1);
    thread_.join();
  }
  // With the accept thread joined, no more threads can be added. They are joined outside the lock,
  // because each one takes mu_ at its end to lower active_.
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> hold(mu_);
    connections.swap(connections_);
  }
  for (std::thread& t : connections) t.join();
  // Closed only after the joins, since the threads poll these descriptors. Setting them to -1 lets
  // the destructor call Stop again after an explicit Stop.
  for (int* fd : {&listen_fd_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void HttpTestServer::SetPage(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> hold(mu_);
  pages_[path] = std::move(handler);
}

void HttpTestServer::SetRedirect(const std::string& path, const std::string& location) {
  SetPage(path, [location](const HttpTestRequest&) {
    HttpTestResponse r;
    r.status = 302;
    r.headers.emplace_back("Location", location);
    return r;
  });
}

void HttpTestServer::ServeSmsGateway(std::string reply) {
  SetPage(kSmsGatewayPath, [reply = std::move(reply)](const HttpTestRequest&) {
    HttpTestResponse r;
    r.body = reply;
    return r;
  });
}

std::vector<HttpTestRequest> HttpTestServer::Requests() const {
  std::lock_guard<std::mutex> hold(mu_);
  return requests_;
}

std::vector<std::string> HttpTestServer::RequestLines() const {
  std::lock_guard<std::mutex> hold(mu_);
  return request_lines_;
}

void HttpTestServer::ClearRequests() {
  std::lock_guard<std::mutex> hold(mu_);
  requests_.clear();
  request_lines_.clear();
}

int HttpTestServer::ActiveConnections() const {
  std::lock_guard<std::mutex> hold(mu_);
  return active_;
}

int HttpTestServer::MaxActiveConnections() const {
  std::lock_guard<std::mutex> hold(mu_);
  return max_active_;
}

void HttpTestServer::WaitForActive(int count) const {
  std::unique_lock<std::mutex> hold(mu_);
  // Stop ends this wait too, so a return alone does not prove that the count was reached.
  cv_.wait(hold, [&] { return active_ >= count || stopping_; });
}

void HttpTestServer::ReleaseHeld() {
  {
    std::lock_guard<std::mutex> hold(mu_);
    // Nothing sets this back: later silent answers close at once.
    released_ = true;
  }
  cv_.notify_all();
}

bool HttpTestServer::WaitHeld(int64_t ms) {
  std::unique_lock<std::mutex> hold(mu_);
  if (ms < 0) {
    cv_.wait(hold, [this] { return stopping_ || released_; });
    return true;
  }
  // Timed pauses ignore ReleaseHeld; only Stop cuts them short. False means the time ran out and
  // the caller goes on sending.
  return cv_.wait_for(hold, std::chrono::milliseconds(ms), [this] { return stopping_; });
}

HttpFullQueuePeer::~HttpFullQueuePeer() {
  for (int fd : fillers_) ::close(fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

bool HttpFullQueuePeer::Start() {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 0) != 0) {
    return false;
  }
  socklen_t len = sizeof addr;
  (void)::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Connections that are never accepted fill the queue; later handshakes
  // get no answer.
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so connect returns at once even when the handshake gets no answer. The sockets
    // stay open in fillers_ to keep their places in the queue.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(fd);
  }
  return true;
}

void HttpTestServer::Serve() {
  for (;;) {
    // Polling the wake pipe beside the listener lets Stop end this loop while no client connects;
    // there is no time-out.
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The count rises before the thread starts, so the thread can never lower it first. Finished
    // threads stay in connections_ until Stop joins them.
    std::lock_guard<std::mutex> hold(mu_);
    ++active_;
    max_active_ = std::max(max_active_, active_);
    cv_.notify_all();
    connections_.emplace_back([this, fd] {
      ServeConnection(fd);
      ::close(fd);
      // Taken after the close, so a connection stops counting only once its socket is closed.
      std::lock_guard<std::mutex> done(mu_);
      --active_;
    });
  }
}

void HttpTestServer::ServeConnection(int fd) {
  std::string data;
  char buf[4096];
  size_t head_end = std::string::npos;
  size_t need = 0;
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The five seconds apply to each wait for more bytes, not to the whole request. A request cut
    // off here is neither recorded nor answered.
    if (::poll(fds, 2, 5000) <= 0 || fds[1].revents != 0) return;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return;
    data.append(buf, static_cast<size_t>(n));
    // The head is parsed once, when its blank line has arrived; that can take several reads. 15 is
    // the length of "content-length:", and without that header the body counts as empty.
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end == std::string::npos) continue;
      const std::string lower = HttpTestLower(data.substr(0, head_end));
      const size_t cl = lower.find("content-length:");
      need = cl == std::string::npos ? 0 : std::strtoul(lower.c_str() + cl + 15, nullptr, 10);
    }
    // head_end is where the blank line's four bytes begin. With head_end 40 and a Content-Length
    // of 5, reading goes on until 49 bytes are in.
    if (data.size() >= head_end + 4 + need) break;
  }
  HttpTestRequest req;
  const std::string head = data.substr(0, head_end);
  size_t line_end = head.find("\r\n");
  const std::string first = head.substr(0, line_end);
  // Split at the first and the last space: "GET /a?b=1 HTTP/1.1" has them at 3 and 10, so the
  // target is the six characters "/a?b=1" and the path "/a".
  const size_t s1 = first.find(' ');
  const size_t s2 = first.rfind(' ');
  req.method = first.substr(0, s1);
  req.target = first.substr(s1 + 1, s2 - s1 - 1);
  req.version = first.substr(s2 + 1);
  req.path = req.target.substr(0, req.target.find('?'));
  // line_end stands on the line break before each header, hence the + 2. The last header has no
  // break after it, so next is npos and ends the loop. A repeated header keeps its last value.
  while (line_end != std::string::npos && line_end < head.size()) {
    const size_t next = head.find("\r\n", line_end + 2);
    const std::string line = head.substr(line_end + 2, next == std::string::npos ? std::string::npos : next - line_end - 2);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
      const size_t v = line.find_first_not_of(' ', colon + 1);
      req.headers[HttpTestLower(line.substr(0, colon))] = v == std::string::npos ? "" : line.substr(v);
    }
    line_end = next;
  }
  req.body = data.substr(head_end + 4, need);
  Handler handler;
  {
    // The request is recorded before its handler runs, so a client that has its answer finds it in
    // Requests. The handler is copied and called without the lock, so it may use the server's own
    // methods and a slow one does not block other connections.
    std::lock_guard<std::mutex> hold(mu_);
    requests_.push_back(req);
    request_lines_.push_back(first);
    auto it = pages_.find(req.path);
    if (it != pages_.end()) handler = it->second;
  }
  HttpTestResponse res;
  if (handler) {
    res = handler(req);
  } else {
    res.status = 404;
    res.body = "not found";
  }
  // Silence takes precedence over close_only, and both over the delay.
  if (res.silent) {
    (void)WaitHeld(-1);
    return;
  }
  if (res.close_only) return;
  if (res.delay_ms > 0 && WaitHeld(res.delay_ms)) return;
  std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + HttpTestReason(res.status) + "\r\n";
  for (const auto& [name, value] : res.headers) out += name + ": " + value + "\r\n";
  out += "Content-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n" + res.body;
  // The limit counts head and body bytes together. Content-Length still announces the whole body,
  // so a client waits for the rest.
  size_t end = out.size();
  if (res.stall_after_bytes >= 0) end = std::min(end, static_cast<size_t>(res.stall_after_bytes));
  size_t sent = 0;
  while (sent < end) {
    // With chunk_bytes 10, an answer of 25 bytes goes out as 10, 10 and 5, with the pause before
    // the first piece too. send may take less than a piece, so the loop advances by what it took.
    size_t piece = end - sent;
    if (res.chunk_bytes > 0) {
      piece = std::min(piece, res.chunk_bytes);
      if (res.chunk_gap_ms > 0 && WaitHeld(res.chunk_gap_ms)) return;
    }
    // MSG_NOSIGNAL turns a write to a client that has gone into an error; otherwise SIGPIPE could
    // end the test process.
    const ssize_t n = ::send(fd, out.data() + sent, piece, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
  if (end < out.size()) (void)WaitHeld(-1);
}

}  // namespace qa::test
