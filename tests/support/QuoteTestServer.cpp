/*
 * Runs a scripted quote server on loopback TCP and UDP, with one thread polling the sockets. Run
 * passes bytes through ReadTcp or ReadUdp to OnBytes, which records each decoded frame, calls its
 * handler and queues the replies with Enqueue; Flush writes them once due. Sessions and their
 * queues are used on that thread without a lock, so other threads hand it closures through
 * RunOnServer and wait. Recorded frames, handlers and counters are guarded by mu_, and cv_
 * announces changes. Before Start and after Stop, RunOnServer refuses its closures.
 */
#include "tests/support/QuoteTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace qa::test {

namespace {

using SteadyClock = std::chrono::steady_clock;
// 65536 bytes, more than the largest IPv4 UDP payload (65507), so ReadUdp never cuts a datagram
// short.
constexpr size_t kReadBlock = 64 * 1024;

sockaddr_in Loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Tells which port the kernel picked when port 0 was asked for; 0 means the query failed.
uint16_t BoundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

// Reads errno, so call it before any cleanup: the close in CloseFd may overwrite the value.
void SetError(std::string* error, const char* what) {
  if (error) *error = std::string(what) + ": " + std::strerror(errno);
}

// Leaves -1 behind, which makes a second call harmless and lets other code test fd >= 0 for
// "open".
void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// Shared by the waiting caller and the queue. fn runs without mu_; done is read and written under
// it.
struct QuoteTestServer::Task {
  std::function<void()> fn;
  bool done = false;
};

// ---------------------------------------------------------------- Session

void Session::Send(std::string bytes) { server_.Enqueue(*this, std::move(bytes), server_.CurrentPlan()); }

// For the server thread, as in a handler: Enqueue appends to the session's queue without a lock.
void Session::Send(std::string bytes, const WritePlan& plan) { server_.Enqueue(*this, std::move(bytes), plan); }

void Session::SendFrame(uint8_t command, std::string_view payload) { Send(EncodeFrame(command, payload)); }

// ---------------------------------------------------------------- lifecycle

namespace {

// Every server's TCP requests left without any answer, by command byte.
std::array<std::atomic<uint64_t>, 256>& LeftUnanswered() {
  // One table for the whole process, and nothing here resets it: a test should compare the values
  // before and after its own steps.
  static std::array<std::atomic<uint64_t>, 256> counts{};
  return counts;
}

}  // namespace

uint64_t QuoteTestServer::RequestsLeftUnanswered(uint8_t command) {
  return LeftUnanswered()[command].load(std::memory_order_acquire);
}

QuoteTestServer::QuoteTestServer() : QuoteTestServer(Options{}) {}

QuoteTestServer::QuoteTestServer(Options options) : options_(options) {}

// Stop joins the thread; destroying a std::thread that is still joinable would end the process.
QuoteTestServer::~QuoteTestServer() { Stop(); }

bool QuoteTestServer::Start(std::string* error) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (running_) return true;
  }
  // Non-blocking, because Run drains it by reading until a read fails; a blocking descriptor would
  // hang the server there.
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) {
    SetError(error, "eventfd");
    return false;
  }
  // Start goes back to the configured port each time; OpenListener then replaces it with the port
  // really bound.
  tcp_port_ = options_.tcp_port;
  if (options_.tcp && !OpenListener(error)) {
    CloseFd(wake_fd_);
    return false;
  }
  if (options_.udp) {
    udp_fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(options_.udp_port);
    if (udp_fd_ < 0 || bind(udp_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      // The error text is built first, then everything opened so far is closed, so a failed Start
      // leaves no descriptor behind and can be tried again.
      SetError(error, "udp bind");
      CloseFd(udp_fd_);
      CloseFd(listen_fd_);
      CloseFd(wake_fd_);
      return false;
    }
    udp_port_ = BoundPort(udp_fd_);
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    running_ = true;
    stopping_ = false;
  }
  // Started last: from here on the sockets and sessions belong to the new thread until Stop has
  // joined it.
  thread_ = std::thread([this] { Run(); });
  return true;
}

// Call it from outside the server thread, since it joins that thread. A second call finds running_
// false and returns.
void QuoteTestServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (!running_) return;
    stopping_ = true;
  }
  // The thread may be in a poll without a timeout, so it would not notice stopping_ without this.
  Wake();
  if (thread_.joinable()) thread_.join();
  // The thread is gone: its sockets and sessions are ours now.
  for (auto& [id, s] : sessions_) CloseFd(s->fd_);
  sessions_.clear();
  CloseFd(listen_fd_);
  CloseFd(udp_fd_);
  CloseFd(wake_fd_);
  std::lock_guard<std::mutex> lock(mu_);
  open_sessions_.clear();
  running_ = false;
  all_sent_ = true;
  for (auto& t : tasks_) t->done = true;  // never ran; their callers stop waiting
  tasks_.clear();
  cv_.notify_all();
}

bool QuoteTestServer::OpenListener(std::string* error) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    SetError(error, "tcp socket");
    return false;
  }
  int one = 1;
  // Lets ResumeListening bind the same port again while connections of the earlier listener still
  // linger in TIME_WAIT.
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = Loopback(tcp_port_);
  if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_fd_, 64) != 0) {
    SetError(error, "tcp bind");
    CloseFd(listen_fd_);
    return false;
  }
  // Keeps the real port: if port 0 was asked for and the kernel gave 40123, a later
  // ResumeListening binds 40123 again and clients can reconnect.
  tcp_port_ = BoundPort(listen_fd_);
  return true;
}

// ---------------------------------------------------------------- cross-thread calls

void QuoteTestServer::Wake() {
  uint64_t one = 1;
  if (wake_fd_ >= 0) {
    ssize_t n = ::write(wake_fd_, &one, sizeof one);
    (void)n;
  }
}

// Runs fn on the server thread and returns after it has run, so fn may capture the caller's locals
// by reference. False means that fn was refused or that Stop finished during the wait; in the
// second case fn may have run, which is why callers such as Push report through a captured
// variable.
bool QuoteTestServer::RunOnServer(std::function<void()> fn) {
  // A handler already is on the server thread; waiting there for its own queue would never end.
  if (std::this_thread::get_id() == thread_.get_id()) {
    fn();
    return true;
  }
  auto task = std::make_shared<Task>();
  task->fn = std::move(fn);
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Checked under the same lock as the push: once stopping_ is set nothing more is queued, so
    // the last RunTasks in Run finds every accepted task.
    if (!running_ || stopping_) return false;
    tasks_.push_back(task);
  }
  Wake();
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] { return task->done; });
  return running_;
}

void QuoteTestServer::RunTasks() {
  std::vector<std::shared_ptr<Task>> tasks;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Taken out under the lock but run without it, because the closures lock mu_ themselves, for
    // example in Enqueue and PublishSessions. A task queued meanwhile waits for the next pass,
    // which its Wake brings on at once.
    tasks.swap(tasks_);
  }
  for (auto& t : tasks) t->fn();
  std::lock_guard<std::mutex> lock(mu_);
  // Marked after the whole batch has run, so a caller may also wait for the tasks queued along
  // with its own.
  for (auto& t : tasks) t->done = true;
  cv_.notify_all();
}

WritePlan QuoteTestServer::CurrentPlan() const {
  std::lock_guard<std::mutex> lock(mu_);
  return plan_;
}

// ---------------------------------------------------------------- server thread

void QuoteTestServer::Run() {
  // Negative, to share the owners list with session ids, which count upwards.
  enum : int { kWake = -1, kListen = -2, kUdp = -3 };
  std::vector<pollfd> fds;
  std::vector<int> owners;  // session id, or one of the kinds above
  std::vector<int> ids;
  for (;;) {
    bool accepting;
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (stopping_) break;
      accepting = accepting_;
    }
    fds.clear();
    owners.clear();
    fds.push_back({wake_fd_, POLLIN, 0});
    owners.push_back(kWake);
    // While not accepting, the listener stays open and the kernel still completes handshakes into
    // its backlog: a client sees a connection, but no session exists for it yet.
    if (listen_fd_ >= 0 && accepting) {
      fds.push_back({listen_fd_, POLLIN, 0});
      owners.push_back(kListen);
    }
    if (udp_fd_ >= 0) {
      // POLLOUT is asked for only after a full socket was met; a UDP socket is nearly always
      // writable, and poll would return at once each time.
      fds.push_back({udp_fd_, static_cast<short>(POLLIN | (udp_blocked_ ? POLLOUT : 0)), 0});
      owners.push_back(kUdp);
    }
    auto now = SteadyClock::now();
    for (auto& [id, s] : sessions_) {
      if (s->transport_ != Transport::kTcp) continue;
      // The same for TCP: without a chunk that is due, asking for POLLOUT would make the loop spin
      // until the delay is over.
      bool due = !s->out_.empty() && s->out_.front().due <= now;
      fds.push_back({s->fd_, static_cast<short>(POLLIN | (due ? POLLOUT : 0)), 0});
      owners.push_back(id);
    }
    int rc = poll(fds.data(), fds.size(), NextDelayMs(now));
    if (rc < 0 && errno != EINTR) {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;  // refuse further work; Stop still cleans up
      break;
    }

    // After EINTR rc is -1 and revents are not looked at, but tasks and due writes below still get
    // their turn.
    for (size_t i = 0; rc > 0 && i < fds.size(); ++i) {
      short ev = fds[i].revents;
      if (ev == 0) continue;
      switch (owners[i]) {
        case kWake: {
          uint64_t n;
          while (::read(wake_fd_, &n, sizeof n) > 0) {}
          break;
        }
        case kListen: AcceptAll(); break;
        case kUdp:
          if (ev & POLLOUT) udp_blocked_ = false;
          if (ev & POLLIN) ReadUdp();
          break;
        default: {
          // Looked up again by id, since a handler run earlier in this pass may have closed the
          // session.
          auto it = sessions_.find(owners[i]);
          // Hang-ups and errors are read too: recv then reports the end or the error, and ReadTcp
          // closes the session.
          if (it != sessions_.end() && (ev & (POLLIN | POLLHUP | POLLERR))) ReadTcp(*it->second);
          break;
        }
      }
    }
    // Before the flush, so that what a task pushes without delay can leave in this same pass.
    RunTasks();
    // A copy of the ids, because CloseSession erases from sessions_ while we walk.
    ids.clear();
    for (auto& [id, s] : sessions_) ids.push_back(id);
    for (int id : ids) {
      auto it = sessions_.find(id);
      if (it != sessions_.end() && !Flush(*it->second)) CloseSession(id, false);
    }
    // Needs no lock, as queues change on this thread alone. Chunks thrown away with a closed
    // session no longer count as pending either.
    if (!HasPending()) {
      std::lock_guard<std::mutex> lock(mu_);
      if (!all_sent_) {
        all_sent_ = true;
        cv_.notify_all();
      }
    }
  }
  RunTasks();  // release callers that queued work while the server stopped
}

void QuoteTestServer::AcceptAll() {
  for (;;) {
    int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // EAGAIN, or an aborted handshake: nothing to take
    int one = 1;
    // Every chunk of a split write should leave as its own segment.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int id = next_session_id_++;
    std::unique_ptr<Session> s(new Session(*this, id, Transport::kTcp, options_.max_payload));
    s->fd_ = fd;
    sessions_.emplace(id, std::move(s));
    PublishSessions(/*accepted=*/1);
  }
}

void QuoteTestServer::ReadTcp(Session& s) {
  char buf[kReadBlock];
  // Kept apart because s may be destroyed inside OnBytes; the id is then the only way to ask
  // whether the session still exists.
  int id = s.id_;
  for (;;) {
    ssize_t n = recv(s.fd_, buf, sizeof buf, 0);
    if (n > 0) {
      OnBytes(s, std::string_view(buf, static_cast<size_t>(n)));
      if (sessions_.find(id) == sessions_.end()) return;  // a handler dropped it
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n < 0 && errno == EINTR) continue;
    CloseSession(id, false);  // orderly end or error
    return;
  }
}

void QuoteTestServer::ReadUdp() {
  char buf[kReadBlock];
  for (;;) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    ssize_t n = recvfrom(udp_fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    // The raw address serves as the session's key and later as the destination for sendto. Each
    // peer thus keeps one decoder, and a frame split over two datagrams is put together again.
    std::string peer(reinterpret_cast<const char*>(&from), sizeof from);
    Session* session = nullptr;
    for (auto& [id, s] : sessions_) {
      if (s->transport_ == Transport::kUdp && s->peer_ == peer) session = s.get();
    }
    if (session == nullptr) {
      int id = next_session_id_++;
      std::unique_ptr<Session> s(new Session(*this, id, Transport::kUdp, options_.max_payload));
      s->peer_ = std::move(peer);
      session = s.get();
      sessions_.emplace(id, std::move(s));
      PublishSessions();
    }
    OnBytes(*session, std::string_view(buf, static_cast<size_t>(n)));
  }
}

void QuoteTestServer::OnBytes(Session& s, std::string_view bytes) {
  uint64_t skipped_before = s.decoder_.skipped();
  s.decoder_.Append(bytes);
  DecodedFrame f;
  int id = s.id_;
  while (s.decoder_.Next(f)) {
    ReceivedFrame rf;
    rf.session = id;
    rf.transport = s.transport_;
    rf.command = f.command;
    rf.payload = std::move(f.payload);
    rf.stored_sum = f.stored_sum;
    rf.sum_ok = f.sum_ok;
    ++s.frames_received_;
    Handler handler;
    WritePlan plan;
    {
      std::lock_guard<std::mutex> lock(mu_);
      // Added in the same locked step as the frame, so a test woken by this frame already sees the
      // garbage that preceded it in skipped_bytes().
      skipped_ += s.decoder_.skipped() - skipped_before;
      skipped_before = s.decoder_.skipped();
      frames_.push_back(rf);
      // The handler is copied here and called after the lock is released, so it may itself call
      // SetHandler or other methods that lock mu_. A frame with a wrong sum reaches it too, with
      // sum_ok false.
      if (!silent_) handler = handlers_[rf.command] ? handlers_[rf.command] : default_handler_;
      plan = plan_;
      cv_.notify_all();
    }
    const bool tcp = rf.transport == Transport::kTcp;
    if (!handler) {
      if (tcp) LeftUnanswered()[rf.command].fetch_add(1, std::memory_order_acq_rel);
      continue;
    }
    std::vector<std::string> replies = handler(s, rf);
    // The returned replies, and anything the session still had queued, are discarded. The request
    // is not counted as unanswered, and s is gone after the close.
    if (s.drop_) {
      CloseSession(id, s.reset_);
      return;
    }
    // Counted once the answer (if any) is queued.
    const bool unanswered = replies.empty();
    Enqueue(s, std::move(replies), plan);
    if (tcp && unanswered) LeftUnanswered()[rf.command].fetch_add(1, std::memory_order_acq_rel);
  }
  // Picks up garbage skipped after the last complete frame, or when no frame was found at all.
  std::lock_guard<std::mutex> lock(mu_);
  skipped_ += s.decoder_.skipped() - skipped_before;
}

void QuoteTestServer::Enqueue(Session& s, std::string bytes, const WritePlan& plan) {
  std::vector<std::string> one;
  one.push_back(std::move(bytes));
  Enqueue(s, std::move(one), plan);
}

// Cuts frames into chunks with due times. With chunk_bytes 4 and delay_ms 10, a 10-byte frame
// gives chunks of 4, 4 and 2 bytes due after 0, 10 and 20 ms, and the next frame of the call
// starts at 30 ms. With chunk_bytes 0 each frame is one chunk; an empty string queues nothing.
void QuoteTestServer::Enqueue(Session& s, std::vector<std::string> frames, const WritePlan& plan) {
  if (plan.coalesce && frames.size() > 1) {
    std::string joined;
    for (auto& f : frames) joined += f;
    frames.assign(1, std::move(joined));
  }
  auto start = SteadyClock::now();
  size_t index = 0;  // chunk number within this call, for the delays
  bool queued = false;
  for (auto& bytes : frames) {
    size_t step = plan.chunk_bytes ? plan.chunk_bytes : bytes.size();
    for (size_t off = 0; off < bytes.size(); off += step, ++index) {
      Session::Chunk c;
      c.due = start + std::chrono::milliseconds(static_cast<int64_t>(plan.delay_ms) * static_cast<int64_t>(index));
      c.bytes = (off == 0 && step >= bytes.size()) ? std::move(bytes) : bytes.substr(off, step);
      s.out_.push_back(std::move(c));
      queued = true;
    }
  }
  if (queued) {
    // Cleared before Push returns to its caller, so a WaitForSent that follows cannot see the
    // state from before the push.
    std::lock_guard<std::mutex> lock(mu_);
    all_sent_ = false;
  }
}

// Writes the chunks that are due, strictly from the front: a later chunk waits behind an earlier
// one even if its own time has come. False asks Run to close the session, after a send error or
// when the queue is empty and close_after_send_ is set.
bool QuoteTestServer::Flush(Session& s) {
  auto now = SteadyClock::now();
  while (!s.out_.empty() && s.out_.front().due <= now) {
    Session::Chunk& c = s.out_.front();
    if (s.transport_ == Transport::kTcp) {
      ssize_t n = send(s.fd_, c.bytes.data() + c.sent, c.bytes.size() - c.sent, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;  // POLLOUT wakes us
        if (errno == EINTR) continue;
        return false;
      }
      // A partial write keeps the chunk at the front, and the next send goes on from this offset.
      c.sent += static_cast<size_t>(n);
      if (c.sent < c.bytes.size()) continue;
    } else {
      if (udp_blocked_) return true;
      ssize_t n = sendto(udp_fd_, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(s.peer_.data()),
                         static_cast<socklen_t>(s.peer_.size()));
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        udp_blocked_ = true;
        return true;
      }
      // Any other error loses the datagram, as UDP would.
    }
    s.out_.pop_front();
  }
  return !(s.out_.empty() && s.close_after_send_);
}

void QuoteTestServer::CloseSession(int id, bool reset) {
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  Session& s = *it->second;
  bool tcp = s.transport_ == Transport::kTcp;
  if (tcp && reset) {
    // Linger on with zero seconds makes close send a reset instead of the orderly end.
    linger l{1, 0};
    setsockopt(s.fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  CloseFd(s.fd_);
  // Destroys the Session, so s is invalid from here; that is why tcp was read beforehand.
  sessions_.erase(it);
  PublishSessions(/*accepted=*/0, /*ended=*/tcp ? 1 : 0);
}

bool QuoteTestServer::HasPending() const {
  for (auto& [id, s] : sessions_) {
    if (!s->out_.empty()) return true;
  }
  return false;
}

// Timeout for poll: -1 waits without limit when no chunk has a future due time, 0 returns at once.
int QuoteTestServer::NextDelayMs(SteadyClock::time_point now) const {
  int64_t best = -1;
  for (auto& [id, s] : sessions_) {
    if (s->out_.empty()) continue;
    auto due = s->out_.front().due;
    if (due <= now) {
      // A TCP session waits for POLLOUT; a UDP one is written at once
      // unless its socket is full (then POLLOUT too).
      if (s->transport_ == Transport::kUdp && !udp_blocked_) return 0;
      continue;
    }
    // The cast drops the fraction, so one is added to avoid waking early: 2.4 ms left gives 2 + 1
    // = 3.
    int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
    if (best < 0 || ms < best) best = ms;
  }
  return static_cast<int>(best);
}

void QuoteTestServer::PublishSessions(size_t accepted, size_t ended) {
  // Copies the ids out for sessions(), since other threads must not walk sessions_ itself. The
  // counters change under the same lock, so whoever waited for a connection finds it in the list.
  std::lock_guard<std::mutex> lock(mu_);
  connections_ += accepted;
  disconnections_ += ended;
  open_sessions_.clear();
  for (auto& [id, s] : sessions_) open_sessions_.emplace_back(id, s->transport_);
  cv_.notify_all();
}

// ---------------------------------------------------------------- script

void QuoteTestServer::SetHandler(uint8_t command, Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  handlers_[command] = std::move(handler);
}

void QuoteTestServer::ClearHandler(uint8_t command) {
  std::lock_guard<std::mutex> lock(mu_);
  // Frames of this command now fall to the default handler, if one is set; this does not silence
  // them.
  handlers_[command] = nullptr;
}

void QuoteTestServer::SetDefaultHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(mu_);
  default_handler_ = std::move(handler);
}

void QuoteTestServer::SetWritePlan(const WritePlan& plan) {
  std::lock_guard<std::mutex> lock(mu_);
  // Chunks already queued keep their size and due time.
  plan_ = plan;
}

// ---------------------------------------------------------------- recording

void QuoteTestServer::CatchUp() const {
  if (std::this_thread::get_id() == thread_.get_id()) return;  // a handler: already reading
  // Reads whatever has already reached the sockets before the caller looks at the record, so bytes
  // the kernel holds are not missed just because poll has not reported them yet.
  auto* self = const_cast<QuoteTestServer*>(this);
  (void)self->RunOnServer([self] {
    std::vector<int> ids;
    for (auto& [id, s] : self->sessions_) {
      if (s->transport_ == Transport::kTcp) ids.push_back(id);
    }
    for (int id : ids) {
      auto it = self->sessions_.find(id);
      if (it != self->sessions_.end()) self->ReadTcp(*it->second);
    }
    if (self->udp_fd_ >= 0) self->ReadUdp();
  });
}

std::vector<ReceivedFrame> QuoteTestServer::frames() const {
  // Before taking the lock, as RunOnServer locks mu_ too.
  CatchUp();
  std::lock_guard<std::mutex> lock(mu_);
  return frames_;
}

std::vector<ReceivedFrame> QuoteTestServer::FramesWithCommand(uint8_t command) const {
  CatchUp();
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<ReceivedFrame> out;
  for (const auto& f : frames_) {
    if (f.command == command) out.push_back(f);
  }
  return out;
}

size_t QuoteTestServer::frame_count() const {
  CatchUp();
  std::lock_guard<std::mutex> lock(mu_);
  return frames_.size();
}

void QuoteTestServer::ClearFrames() {
  // Bytes that have already arrived are recorded first and then cleared with the rest, instead of
  // turning up after the clear.
  CatchUp();
  std::lock_guard<std::mutex> lock(mu_);
  frames_.clear();
}

bool QuoteTestServer::WaitForFrames(size_t n, int64_t timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  // Compares the whole record since the last ClearFrames: with 3 frames recorded, n = 4 waits for
  // one more.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return frames_.size() >= n; });
}

bool QuoteTestServer::WaitForConnections(size_t n, int64_t timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  // Counts every accept so far, not open sessions: a client that connects, drops and connects
  // again makes 2.
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return connections_ >= n; });
}

bool QuoteTestServer::WaitForDisconnections(size_t n, int64_t timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return disconnections_ >= n; });
}

uint64_t QuoteTestServer::skipped_bytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return skipped_;
}

// ---------------------------------------------------------------- pushing

std::vector<int> QuoteTestServer::sessions(Transport transport) const {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<int> out;
  for (auto& [id, t] : open_sessions_) {
    if (t == transport) out.push_back(id);
  }
  return out;
}

bool QuoteTestServer::Push(int session, std::vector<std::string> frames) {
  return Push(session, std::move(frames), CurrentPlan());
}

// True means the session existed and the frames were queued, not that they were written;
// WaitForSent covers that.
bool QuoteTestServer::Push(int session, std::vector<std::string> frames, const WritePlan& plan) {
  bool found = false;
  RunOnServer([&] {
    auto it = sessions_.find(session);
    if (it == sessions_.end()) return;
    found = true;
    Enqueue(*it->second, std::move(frames), plan);
  });
  return found;
}

size_t QuoteTestServer::PushToAll(std::vector<std::string> frames) {
  WritePlan plan = CurrentPlan();
  size_t count = 0;
  RunOnServer([&] {
    for (auto& [id, s] : sessions_) {
      if (s->transport_ != Transport::kTcp) continue;
      // Passes a copy, because Enqueue consumes its frames and the next session needs them too.
      Enqueue(*s, frames, plan);
      ++count;
    }
  });
  return count;
}

// Sent means that the queues are empty and the kernel has the bytes; the client may not have read
// them yet.
bool QuoteTestServer::WaitForSent(int64_t timeout_ms) const {
  std::unique_lock<std::mutex> lock(mu_);
  return cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return all_sent_; });
}

// ---------------------------------------------------------------- faults

void QuoteTestServer::StopListening() {
  // Open sessions carry on; only new connections are refused.
  RunOnServer([&] { CloseFd(listen_fd_); });
}

bool QuoteTestServer::ResumeListening() {
  bool ok = false;
  RunOnServer([&] { ok = listen_fd_ >= 0 || OpenListener(nullptr); });
  return ok;
}

void QuoteTestServer::SetAccepting(bool accepting) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    accepting_ = accepting;
  }
  RunOnServer([] {});  // the server thread's next poll sees the change
}

// Frames are still decoded and recorded, but no handler runs, so each TCP request counts as left
// unanswered.
void QuoteTestServer::SetSilent(bool silent) {
  std::lock_guard<std::mutex> lock(mu_);
  silent_ = silent;
}

bool QuoteTestServer::Drop(int session, bool reset) {
  bool found = false;
  RunOnServer([&] {
    // Looked up before the close, which does nothing for an unknown id.
    found = sessions_.count(session) > 0;
    CloseSession(session, reset);
  });
  return found;
}

void QuoteTestServer::DropAll(bool reset) {
  RunOnServer([&] {
    // UDP sessions are included; a later datagram from the same peer starts a new one under a new
    // id.
    std::vector<int> ids;
    for (auto& [id, s] : sessions_) ids.push_back(id);
    for (int id : ids) CloseSession(id, reset);
  });
}

}  // namespace qa::test
