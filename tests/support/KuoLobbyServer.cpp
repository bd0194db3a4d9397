/*
 * Two loopback peers for tests, each running an accept loop on its own thread. The lobby peer
 * serves one client at a time: it splits the received bytes into lines, records them and answers
 * the lines that begin with "!" from a copy of the script, while a second thread collects
 * datagrams. Test threads hand it work through the outbox and the drop flag under the mutex, then
 * signal the wake event that the serving loop watches. The SOCKS 5 proxy gives each client a relay
 * thread that does the handshake and then copies bytes both ways. In both, stopping joins the
 * threads before the sockets are closed.
 */
#include "tests/support/KuoLobbyServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/Text.h"

namespace qa::test {
namespace {

// Builds a wire line: type 'B' with the text "hi" gives the six bytes "#Bhi\r\n". Only the text
// goes through the GBK conversion.
std::string LineBytes(unsigned char type, const std::string& utf8) {
  std::string s = "#";
  s += static_cast<char>(type);
  s += Utf8ToGbk(utf8);
  s += "\r\n";
  return s;
}

}  // namespace

KuoLobbyServer::KuoLobbyServer() = default;
KuoLobbyServer::~KuoLobbyServer() { Stop(); }

void KuoLobbyServer::SetScript(TKuoLobbyScript script) {
  std::lock_guard<std::mutex> l(mu_);
  script_ = std::move(script);
}

bool KuoLobbyServer::Start(const std::string& host, int tcp_port, int udp_port) {
  std::string error;
  if (!listener_.Listen(host, tcp_port, &error)) return false;
  if (!udp_.Bind(host, udp_port, &error)) return false;
  port_ = listener_.port();
  // Stop leaves the flag set, so it must be cleared before the threads start, or their loops would
  // end at once.
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  udp_thread_ = std::thread([this] {
    char buf[2048];
    // This thread does not watch the wake event; it ends when Receive returns and the loop reads
    // stop_ again.
    while (!stop_) {
      size_t got = 0;
      std::string error;
      if (udp_.Receive(buf, sizeof buf, &got, 50, -1, nullptr, &error) == IoStatus::kData) {
        std::lock_guard<std::mutex> l(mu_);
        datagrams_.emplace_back(buf, got);
        cv_.notify_all();
      }
    }
  });
  return true;
}

// The joins come before the closes because both threads use these sockets until they end. The
// joinable checks let the destructor call this again after an explicit Stop.
void KuoLobbyServer::Stop() {
  stop_ = true;
  wake_.Signal();
  if (thread_.joinable()) thread_.join();
  if (udp_thread_.joinable()) udp_thread_.join();
  listener_.Close();
  udp_.Close();
}

int KuoLobbyServer::UdpPort() const { return udp_.LocalPort(); }

// Only queues the line; the serving thread does the sending, so the client socket is used from one
// thread. A line pushed while nobody is connected stays in the outbox for a later client.
void KuoLobbyServer::Push(unsigned char type, const std::string& text) {
  {
    std::lock_guard<std::mutex> l(mu_);
    outbox_.push_back(LineBytes(type, text));
  }
  wake_.Signal();
}

// Takes effect only on the current connection, since Run clears the flag when it accepts the next
// client.
void KuoLobbyServer::Drop() {
  {
    std::lock_guard<std::mutex> l(mu_);
    drop_ = true;
  }
  wake_.Signal();
}

std::vector<std::string> KuoLobbyServer::Lines() const {
  std::lock_guard<std::mutex> l(mu_);
  return lines_;
}
std::vector<std::string> KuoLobbyServer::Datagrams() const {
  std::lock_guard<std::mutex> l(mu_);
  return datagrams_;
}
int KuoLobbyServer::Connections() const {
  std::lock_guard<std::mutex> l(mu_);
  return connections_;
}

bool KuoLobbyServer::WaitFor(const std::function<bool()>& pred, int timeout_ms) const {
  std::unique_lock<std::mutex> l(mu_);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    // pred usually calls accessors that lock mu_, and a std::mutex must not be locked twice by one
    // thread, so it runs unlocked.
    l.unlock();
    const bool ok = pred();
    l.lock();
    if (ok) return true;
    if (cv_.wait_until(l, deadline) == std::cv_status::timeout) {
      l.unlock();
      // One last check at the deadline, so a state reached just before it still counts.
      return pred();
    }
  }
}

void KuoLobbyServer::Notify() { cv_.notify_all(); }

bool KuoLobbyServer::SendRaw(TcpClient& c, const std::string& bytes) {
  std::string error;
  return c.SendAll(bytes.data(), bytes.size(), 2000, &error);
}

void KuoLobbyServer::Run() {
  while (!stop_) {
    TcpClient c;
    if (!listener_.Accept(&c, 50)) continue;
    {
      std::lock_guard<std::mutex> l(mu_);
      ++connections_;
      drop_ = false;
      cv_.notify_all();
    }
    ServeClient(c);
  }
}

void KuoLobbyServer::ServeClient(TcpClient& c) {
  std::string rx;
  while (!stop_) {
    const WaitResult w = WaitReadable(c.fd(), wake_.fd(), 50);
    if (w == WaitResult::kWoken) {
      // Cleared before the outbox is taken: a Push that comes after the swap signals again and is
      // picked up on the next pass.
      wake_.Clear();
      std::vector<std::string> out;
      bool drop;
      {
        std::lock_guard<std::mutex> l(mu_);
        out.swap(outbox_);
        drop = drop_;
      }
      // Queued lines go out before the drop is obeyed, so a Push followed by Drop still sends its
      // line first.
      for (const std::string& s : out) (void)SendRaw(c, s);
      if (drop) return;
      continue;
    }
    if (w != WaitResult::kReadable) continue;
    char buf[4096];
    size_t got = 0;
    std::string error;
    const IoStatus st = c.ReadSome(buf, sizeof buf, &got, &error);
    if (st == IoStatus::kClosed || st == IoStatus::kError) return;
    if (st != IoStatus::kData) continue;
    rx.append(buf, got);
    size_t lf;
    // TCP may split or join lines, so rx keeps an unfinished tail until its LF arrives, and one
    // read can yield several lines.
    while ((lf = rx.find('\n')) != std::string::npos) {
      const std::string line = rx.substr(0, lf + 1);
      rx.erase(0, lf + 1);
      TKuoLobbyScript script;
      {
        std::lock_guard<std::mutex> l(mu_);
        lines_.push_back(line);
        // The script is copied so that the sends below run without the mutex; a later SetScript
        // applies from the next line on.
        script = script_;
        cv_.notify_all();
      }
      if (line.empty() || line[0] != '!') continue;
      if (script.refuse != 0) {
        (void)SendRaw(c, std::string("#5") + script.refuse + "\r\n");
        return;
      }
      (void)SendRaw(c, LineBytes('A', script.user_record + "[" + script.version_state + script.new_version + "]"));
      for (const auto& [type, text] : script.after_accept) (void)SendRaw(c, LineBytes(type, text));
      if (script.close_after) return;
    }
  }
}

std::string KuoLobbyServer::RoomGroup(int type, const std::string& version, const std::vector<Room>& rooms) {
  // A type of 0, version "1.0" and one room R on host h, port 3001, give "{0 1.0[R\h|3001]}".
  std::string s = "{" + std::to_string(type) + " " + version;
  for (const Room& r : rooms) s += "[" + r.name + "\\" + r.host + "|" + std::to_string(r.port) + "]";
  return s + "}";
}

std::string KuoLobbyServer::DemoRoomList(const std::string& host, int room_port) {
  // A room_port of 4000 puts the three rooms on 4000; zero or a negative value keeps their own
  // ports.
  auto port = [room_port](int p) { return room_port > 0 ? room_port : p; };
  return RoomGroup(0, "1.0", {{"股票实战一号房", host, port(3001)}, {"股票实战二号房", host, port(3002)},
                              {"股票实战高手房", host, port(3003)}});
}

// ---- the SOCKS 5 proxy ----------------------------------------------------------------------

Socks5TestProxy::Socks5TestProxy() = default;
Socks5TestProxy::~Socks5TestProxy() { Stop(); }

void Socks5TestProxy::RequireLogin(std::string user, std::string password) {
  std::lock_guard<std::mutex> l(mu_);
  user_ = std::move(user);
  password_ = std::move(password);
}

bool Socks5TestProxy::Start(const std::string& host) {
  std::string error;
  if (!listener_.Listen(host, 0, &error)) return false;
  port_ = listener_.port();
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Socks5TestProxy::Stop() {
  stop_ = true;
  wake_.Signal();
  // The accept thread is the one that adds to relays_, so it must be joined before the vector is
  // walked here without a lock.
  if (thread_.joinable()) thread_.join();
  for (std::thread& t : relays_) {
    if (t.joinable()) t.join();
  }
  relays_.clear();
  listener_.Close();
}

std::vector<std::string> Socks5TestProxy::Targets() const {
  std::lock_guard<std::mutex> l(mu_);
  return targets_;
}
int Socks5TestProxy::RefusedLogins() const {
  std::lock_guard<std::mutex> l(mu_);
  return refused_;
}

void Socks5TestProxy::Run() {
  while (!stop_) {
    TcpClient c;
    if (!listener_.Accept(&c, 50)) continue;
    // The lambda shares ownership of the client, which keeps the descriptor open for as long as
    // Serve uses it.
    auto owned = std::make_shared<TcpClient>(std::move(c));
    relays_.emplace_back([this, owned] { Serve(owned->fd()); });
  }
}

namespace {

// Reads exactly n bytes from a non-blocking socket (bounded waits).
bool ReadN(int fd, unsigned char* p, size_t n) {
  size_t done = 0;
  // The 5 second limit holds for each wait, not for the whole read. Asking for zero bytes succeeds
  // at once.
  while (done < n) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 5000) <= 0) return false;
    const ssize_t r = ::recv(fd, p + done, n - done, 0);
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

bool WriteAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    const ssize_t r = ::send(fd, c, n, MSG_NOSIGNAL);
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd pfd{fd, POLLOUT, 0};
      if (::poll(&pfd, 1, 5000) <= 0) return false;
      continue;
    }
    if (r <= 0) return false;
    c += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

// Walks through the SOCKS 5 steps in protocol order: method choice, optional login, CONNECT
// request, reply, relay. A short read or an unexpected value ends the connection by returning.
void Socks5TestProxy::Serve(int fd) {
  unsigned char head[2];
  if (!ReadN(fd, head, 2) || head[0] != 5) return;
  unsigned char methods[255];
  if (!ReadN(fd, methods, head[1])) return;
  std::string user, password;
  {
    std::lock_guard<std::mutex> l(mu_);
    user = user_;
    password = password_;
  }
  // Method 0 is no authentication and 2 is user and password; an empty user name means that no
  // login is required.
  const unsigned char want = user.empty() ? 0 : 2;
  bool offered = false;
  for (int i = 0; i < head[1]; ++i) offered = offered || methods[i] == want;
  // 0xFF tells the client that none of its methods is acceptable.
  const unsigned char choice[2] = {5, static_cast<unsigned char>(offered ? want : 0xFF)};
  if (!WriteAll(fd, choice, 2) || !offered) return;
  if (want == 2) {
    unsigned char ver_len[2];
    if (!ReadN(fd, ver_len, 2)) return;
    std::string u(ver_len[1], '\0');
    if (!ReadN(fd, reinterpret_cast<unsigned char*>(u.data()), u.size())) return;
    unsigned char plen = 0;
    if (!ReadN(fd, &plen, 1)) return;
    std::string p(plen, '\0');
    if (!ReadN(fd, reinterpret_cast<unsigned char*>(p.data()), p.size())) return;
    const bool ok = u == user && p == password;
    if (!ok) {
      std::lock_guard<std::mutex> l(mu_);
      ++refused_;
    }
    const unsigned char status[2] = {1, static_cast<unsigned char>(ok ? 0 : 1)};
    (void)WriteAll(fd, status, 2);
    if (!ok) return;
  }
  unsigned char req[4];
  if (!ReadN(fd, req, 4) || req[0] != 5 || req[1] != 1) return;
  std::string host;
  if (req[3] == 3) {
    unsigned char len = 0;
    if (!ReadN(fd, &len, 1)) return;
    host.resize(len);
    if (!ReadN(fd, reinterpret_cast<unsigned char*>(host.data()), len)) return;
  } else if (req[3] == 1) {
    unsigned char a[4];
    if (!ReadN(fd, a, 4)) return;
    host = std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
  } else {
    return;
  }
  unsigned char pb[2];
  if (!ReadN(fd, pb, 2)) return;
  // The port is big-endian: the bytes 11 and 185 give 11 * 256 + 185 = 3001.
  const int port = pb[0] * 256 + pb[1];
  {
    std::lock_guard<std::mutex> l(mu_);
    // Recorded before the host is checked, so targets that are then refused show up in Targets as
    // well.
    targets_.push_back(host + ":" + std::to_string(port));
  }
  TcpClient up;
  std::string error;
  const bool ok = (host == "127.0.0.1" || host == "localhost") && up.Connect(host, port, 5000, &error);
  const unsigned char reply[10] = {5, static_cast<unsigned char>(ok ? 0 : 2), 0, 1, 127, 0, 0, 1, 0, 0};
  if (!WriteAll(fd, reply, sizeof reply) || !ok) return;
  // Relay until either side closes or the proxy stops.
  while (!stop_) {
    pollfd pfds[3] = {{fd, POLLIN, 0}, {up.fd(), POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    if (::poll(pfds, 3, 100) < 0) return;
    if (pfds[2].revents) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
      if (!pfds[i].revents) continue;
      const ssize_t r = ::recv(pfds[i].fd, buf, sizeof buf, 0);
      if (r <= 0) return;
      // Index 0 is the client and 1 the upstream, so 1 - i is the opposite side.
      if (!WriteAll(pfds[1 - i].fd, buf, static_cast<size_t>(r))) return;
    }
  }
}

}  // namespace qa::test
