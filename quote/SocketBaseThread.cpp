#include "quote/SocketBaseThread.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <string>

#include "core/Log.h"
#include "platform/Clock.h"
#include "quote/Socket.h"

namespace qa {
namespace {

// Milliseconds from then to now; "never" lies infinitely far back.
int64_t ElapsedMs(int64_t now, int64_t then, int64_t never) {
  if (then == never) return std::numeric_limits<int64_t>::max();
  return now - then;
}

// The idle loop sleeps until the next keep-alive or heartbeat falls due, at
// most this long; commands, stop requests (the stop event's hook) and
// arriving bytes wake it at once.
constexpr int64_t kIdleWaitCapMs = 60000;

// How long the idle loop may block for something due in `due_in_ms`. A fake
// clock moves only when a test advances it: a short slice there, so the
// loop looks at it again soon.
int64_t IdleWaitMs(int64_t due_in_ms) {
  const int64_t wait = std::clamp<int64_t>(due_in_ms, 1, kIdleWaitCapMs);
  if (dynamic_cast<FakeClock*>(&GetClock()) != nullptr) return std::min<int64_t>(wait, TSocketBaseThread::kIdleWaitMs);
  return wait;
}

}  // namespace

TSocketBaseThread::TSocketBaseThread(std::unique_ptr<TBaseSocket> socket)
    : Thread("socket"), socket_(std::move(socket)) {
  socket_->SetAbortFd(stopping_.fd());
  socket_->SetOnConnected([this](TBaseSocket&) {
    // The connect runs on the worker (DoConnect); this comes before its 1224.
    if (automatic_connect_.load(std::memory_order_acquire)) {
      reconnections_.fetch_add(1, std::memory_order_acq_rel);
      if (const HWND w = DefaultWindow(); w != 0) (void)PostMessage(w, kMsgReconnected);
    }
    Notify cb;
    {
      std::lock_guard<std::mutex> guard(events_mu_);
      cb = on_connected_;
    }
    if (cb) cb(*this);
  });
  socket_->SetOnError([this](TBaseSocket&, const std::string& text) {
    ErrorNotify cb;
    {
      std::lock_guard<std::mutex> guard(events_mu_);
      cb = on_socket_error_;
    }
    if (cb) cb(*this, text);
  });
}

TSocketBaseThread::~TSocketBaseThread() {
  SetStopEvent(nullptr);
  StopAndJoin();
  // The socket outlives the loop; its callbacks point at this object.
  socket_->SetOnConnected(nullptr);
  socket_->SetOnError(nullptr);
  socket_->SetAfterConnect(nullptr);
  socket_->SetAbortFd(-1);
}

// --- Settings -------------------------------------------------------------------

void TSocketBaseThread::SetHost(const std::string& host) {
  {
    std::lock_guard<std::mutex> guard(names_mu_);
    host_ = host;
  }
  socket_->SetHost(host);
}

void TSocketBaseThread::SetPort(int32_t port) {
  port_.store(port, std::memory_order_relaxed);
  socket_->SetPort(port);
}

std::string TSocketBaseThread::Host() const {
  std::lock_guard<std::mutex> guard(names_mu_);
  return host_;
}

int32_t TSocketBaseThread::Port() const { return port_.load(std::memory_order_relaxed); }

void TSocketBaseThread::SetServerName(const std::string& name) {
  std::lock_guard<std::mutex> guard(names_mu_);
  server_name_ = name;
}

std::string TSocketBaseThread::ServerName() const {
  std::lock_guard<std::mutex> guard(names_mu_);
  return server_name_;
}

void TSocketBaseThread::SetOnConnected(Notify callback) {
  std::lock_guard<std::mutex> guard(events_mu_);
  on_connected_ = std::move(callback);
}

void TSocketBaseThread::SetOnSocketError(ErrorNotify callback) {
  std::lock_guard<std::mutex> guard(events_mu_);
  on_socket_error_ = std::move(callback);
}

void TSocketBaseThread::SetAfterConnect(TBaseSocket::Notify callback) {
  std::lock_guard<std::mutex> guard(events_mu_);
  after_connect_ = std::move(callback);
}

void TSocketBaseThread::SetStopEvent(SyncEvent* event) {
  std::lock_guard<std::mutex> guard(stop_mu_);
  SyncEvent* old = stop_event_.load(std::memory_order_acquire);
  if (old == event) return;
  if (old != nullptr) old->RemoveSetHook(stop_hook_);
  stop_hook_ = 0;
  stop_event_.store(event, std::memory_order_release);
  if (event != nullptr) {
    stop_hook_ = event->AddSetHook([this] {
      stopping_.Signal();
      wake_.Signal();
    });
    if (event->IsSet()) {
      stopping_.Signal();
      wake_.Signal();
    }
  }
}

void TSocketBaseThread::SetAutoReconnect(bool on) {
  auto_reconnect_.store(on, std::memory_order_release);
  if (!on) reconnect_attempts_.store(0, std::memory_order_release);
}

// --- Commands -------------------------------------------------------------------

bool TSocketBaseThread::QueueSocketCommand(TSocketCommand command) {
  {
    std::lock_guard<std::mutex> guard(queue_mu_);
    if (queue_.size() >= kMaxQueuedCommands) return false;
    queue_.push_back(std::move(command));
  }
  wake_.Signal();
  return true;
}

void TSocketBaseThread::Connect(HWND window) {
  TSocketCommand c;
  c.Code = kCmdConnect;
  c.Window = window;
  QueueSocketCommand(std::move(c));
}

void TSocketBaseThread::Disconnect(HWND window) {
  TSocketCommand c;
  c.Code = kCmdDisconnect;
  c.Window = window;
  QueueSocketCommand(std::move(c));
}

size_t TSocketBaseThread::QueuedCommandCount() const {
  std::lock_guard<std::mutex> guard(queue_mu_);
  return queue_.size();
}

size_t TSocketBaseThread::OpenCommandCount() const {
  std::lock_guard<std::mutex> guard(queue_mu_);
  return queue_.size() + (executing_.load(std::memory_order_acquire) ? 1 : 0);
}

bool TSocketBaseThread::IsConnected() {
  if (socket_->Connecting()) return false;
  const bool result = socket_->Connected();
  if (result || Stopping() || !reconnect_permitted_.load(std::memory_order_acquire) ||
      !auto_reconnect_.load(std::memory_order_acquire)) {
    return result;
  }
  const int64_t now = GetClock().SteadyMs();
  int64_t last = last_reconnect_ms_.load(std::memory_order_acquire);
  const int64_t elapsed = ElapsedMs(now, last, kNever);
  if (elapsed < 0 || elapsed / 1000 < reconnect_interval_s_.load(std::memory_order_relaxed)) return result;
  // Both threads may test at once: only the one that moves the stamp acts.
  if (!last_reconnect_ms_.compare_exchange_strong(last, now, std::memory_order_acq_rel)) return result;
  const int32_t limit = reconnect_limit_.load(std::memory_order_relaxed);
  if (const int32_t attempts = reconnect_attempts_.load(std::memory_order_acquire); limit > 0 && attempts > limit) {
    SetAutoReconnect(false);
    // Giving up is told like a broken line, now with reconnection off, so
    // the window shows the line as down and offers the connect again.
    if (const HWND w = DefaultWindow(); w != 0) {
      (void)PostMessage(w, kMsgSocketState, 1, 0,
                        std::make_unique<TextPayload>("automatic reconnection stopped after " +
                                                      std::to_string(attempts) + " failed attempts"));
    }
  } else {
    reconnect_attempts_.fetch_add(1, std::memory_order_acq_rel);
    TSocketCommand c;
    c.Code = kCmdConnect;
    c.Window = DefaultWindow();
    c.Param1 = kAutomaticConnect;
    QueueSocketCommand(std::move(c));
  }
  return result;
}

void TSocketBaseThread::SetCurrentWindow(const TSocketCommand& command) {
  current_window_ = command.Window != 0 ? command.Window : DefaultWindow();
}

void TSocketBaseThread::ExecuteCommand(const TSocketCommand& command) {
  SetCurrentWindow(command);
  if (command.Code == kCmdConnect) {
    DoConnect(command);
  } else if (command.Code == kCmdDisconnect) {
    DoDisconnect(command);
  }
}

bool TSocketBaseThread::Stopping() const {
  if (StopRequested()) return true;
  const SyncEvent* stop = StopEvent();
  return stop != nullptr && stop->IsSet();
}

void TSocketBaseThread::ProcessQueue() {
  for (;;) {
    TSocketCommand command;
    {
      std::lock_guard<std::mutex> guard(queue_mu_);
      if (queue_.empty() || Stopping()) return;
      command = std::move(queue_.front());
      queue_.pop_front();
      executing_.store(true, std::memory_order_release);
    }
    try {
      ExecuteCommand(command);
    } catch (const std::exception& e) {
      // One failing command must not end the connection's thread.
      GetDebugLog().LogValue("ExecuteCommand", e.what());
    }
    executing_.store(false, std::memory_order_release);
  }
}

void TSocketBaseThread::DoConnect(const TSocketCommand& command) {
  receive_buffer_.Clear();
  if (socket_->Connecting() || socket_->Connected()) return;
  TBaseSocket::Notify after;
  {
    std::lock_guard<std::mutex> guard(events_mu_);
    after = after_connect_;
  }
  socket_->SetAfterConnect(std::move(after));
  // The command's own window, not the default one: a connect queued
  // without a window connects without any 1224 message.
  automatic_connect_.store(command.Param1 == kAutomaticConnect, std::memory_order_release);
  socket_->Connect(command.Window, static_cast<uint32_t>(command.Code));
  automatic_connect_.store(false, std::memory_order_release);
}

void TSocketBaseThread::DoDisconnect(const TSocketCommand&) { CloseSocket(); }

// --- Socket ---------------------------------------------------------------------

bool TSocketBaseThread::ReadSocket() { return socket_->Receive(receive_buffer_); }

void TSocketBaseThread::CloseSocket() { socket_->Disconnect(); }

bool TSocketBaseThread::SendBytes(const void* data, size_t n) {
  const bool ok = socket_->Send(data, n);
  TouchTraffic();
  return ok;
}

void TSocketBaseThread::TouchTraffic() {
  last_traffic_ms_.store(GetClock().SteadyMs(), std::memory_order_relaxed);
}

void TSocketBaseThread::ParseReceived() { receive_buffer_.Clear(); }

// --- Loop -----------------------------------------------------------------------

void TSocketBaseThread::RequestLoopStop() {
  RequestStop();
  stopping_.Signal();
  wake_.Signal();
}

void TSocketBaseThread::Shutdown() {
  CloseSocket();
  RequestLoopStop();
}

void TSocketBaseThread::StopAndJoin() {
  RequestLoopStop();
  MessageLoop* loop = MessageLoop::Current();
  if (loop != nullptr && loop->IsGuiThread()) {
    loop->JoinThread(*this);
  } else {
    Join();
  }
}

void TSocketBaseThread::Execute() {
  socket_->SetWakeFd(wake_.fd());
  // A thread started again begins without the stop of its last run.
  stopping_.Clear();
  if (Stopping()) stopping_.Signal();
  // Whether the wake handle may be signalled: false only after a wait of
  // this loop that it did not end (clearing it then is a wasted call; a
  // signal since then ends the next wait at once).
  bool may_be_woken = true;
  while (!StopRequested()) {
    bool idle = true;
    // Until the next keep-alive or heartbeat falls due (capped below).
    int64_t due_in_ms = kIdleWaitCapMs;
    try {
      if (may_be_woken) {
        wake_.Clear();
        // A stop set before the Clear keeps the handle signalled, so that no
        // wait of this pass (a UDP receive) outlasts it.
        if (SyncEvent* stop = StopEvent(); stop != nullptr && stop->IsSet()) wake_.Signal();
      }
      may_be_woken = true;
      ProcessQueue();
      socket_->Poll();
      const int64_t idle_ms = int64_t{idle_interval_s_.load(std::memory_order_relaxed)} * 1000;
      int64_t now = GetClock().SteadyMs();
      if (socket_->KeepAliveEnabled()) {
        if (ElapsedMs(now, last_keep_alive_ms_, kNever) > idle_ms) {
          last_keep_alive_ms_ = now;
          KeepAlive();
        }
        due_in_ms = std::min(due_in_ms, idle_ms + 1 - ElapsedMs(now, last_keep_alive_ms_, kNever));
      }
      if (ReadSocket()) {
        ParseReceived();
        TouchTraffic();
        // More may be waiting: read again at once, unless the read took all
        // there was (the wait below then ends at once on more).
        idle = socket_->ReceiveDrained();
        // The traffic just now puts the next heartbeat an interval away.
        if (idle && socket_->IdleHeartbeat()) due_in_ms = std::min(due_in_ms, idle_ms + 1);
      } else if (socket_->IdleHeartbeat()) {
        // Idle since the last traffic and since the last heartbeat, so the
        // hook runs once per interval even when it sends nothing.
        now = GetClock().SteadyMs();
        const int64_t traffic = last_traffic_ms_.load(std::memory_order_relaxed);
        int64_t since_traffic = ElapsedMs(now, traffic, kNever);
        int64_t since_heartbeat = ElapsedMs(now, last_heartbeat_ms_, kNever);
        if (since_traffic > idle_ms && since_heartbeat > idle_ms) {
          last_heartbeat_ms_ = now;
          Heartbeat();
          since_heartbeat = 0;
        }
        due_in_ms = std::min(due_in_ms, idle_ms + 1 - std::min(since_traffic, since_heartbeat));
      }
      if (socket_->Connecting()) {
        // A connect in progress shows no readable handle: look again soon.
        due_in_ms = std::min<int64_t>(due_in_ms, kIdleWaitMs);
      } else if (!socket_->Connected() && auto_reconnect_.load(std::memory_order_acquire) &&
                 reconnect_permitted_.load(std::memory_order_acquire)) {
        // A broken line is tried again when its interval has passed
        // (IsConnected makes the attempt).
        (void)IsConnected();
        const int64_t since = ElapsedMs(GetClock().SteadyMs(), last_reconnect_ms_.load(std::memory_order_acquire), kNever);
        const int64_t interval_ms = int64_t{reconnect_interval_s_.load(std::memory_order_relaxed)} * 1000;
        due_in_ms = std::min(due_in_ms, since >= interval_ms ? int64_t{kIdleWaitMs} : interval_ms - since + 1);
      }
    } catch (const std::exception& e) {
      GetDebugLog().LogValue("TSocketBaseThread", e.what());
      due_in_ms = kIdleWaitMs;
    }
    if (idle && !StopRequested()) {
      // Wakes on arriving bytes, a queued command or a stop request (the
      // stop event's hook signals the wake handle); otherwise sleeps until
      // the next keep-alive or heartbeat is due. Traffic sent meanwhile only
      // puts the heartbeat later, so waking early is harmless.
      const WaitResult waited =
          WaitReadable(socket_->ReadableFd(), wake_.fd(), static_cast<int>(IdleWaitMs(due_in_ms)));
      may_be_woken = waited == WaitResult::kWoken || waited == WaitResult::kError;
      SyncEvent* stop = StopEvent();
      if (stop != nullptr && stop->IsSet()) break;
    }
  }
  CloseSocket();
  socket_->SetWakeFd(-1);
}

}  // namespace qa
