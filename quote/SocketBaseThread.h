// `TSocketBaseThread`: the worker-thread base of every client connection.
//
// It owns one socket, a queue of `TSocketCommand` records and the receive
// buffer. Other threads never touch the socket: they queue commands; the
// worker drains the queue, reads what has arrived, hands it to ParseReceived,
// sends a heartbeat when the line has been idle, and reconnects on its own
// when told to (IsConnected).
//
// Threads:
// - Any thread: QueueSocketCommand, Connect, Disconnect, IsConnected, the
//   setters and getters (the fields both sides touch are atomic or locked),
//   Shutdown.
// - Worker thread only: every protected hook and the receive buffer.
// Hooks that touch windows, caches or stocks run on the GUI thread through
// Synchronize; results otherwise go back as posted messages.
//
// Lifecycle: made stopped; the owner sets host, port, default window, stop
// event and callbacks, then calls Start(). The loop ends when the stop event
// is set or StopAndJoin/Shutdown asks, and closes the socket on its way out.
// A subclass that overrides a hook must call StopAndJoin() in its own
// destructor, so that the loop never calls into a half-destroyed object.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Loop.h"
#include "platform/Net.h"
#include "platform/Threads.h"
#include "quote/ReceiveBuffer.h"
#include "quote/Socket.h"

namespace qa {

// Command codes every socket worker understands.
inline constexpr int32_t kCmdConnect = 1224;
inline constexpr int32_t kCmdDisconnect = 1225;
// Posted to the default window when a connect that the thread started by
// itself (automatic reconnection) came up, before that connect's 1224: the
// owner resets what it held from the old connection.
inline constexpr uint32_t kMsgReconnected = 1226;

// A command queued to a socket worker thread (held by value in the queue).
struct TSocketCommand {
  int32_t Code = 0;   // 1224 connect, 1225 disconnect; subclasses add their own
  HWND Window = 0;    // receiver of the answer; 0: the thread's default window
  int32_t Param1 = 0;
  int32_t Param2 = 0;
  std::string Data = {};  // payload or text argument (bytes)
};

class TSocketBaseThread : public Thread {
 public:
  using Notify = std::function<void(TSocketBaseThread& sender)>;
  using ErrorNotify = std::function<void(TSocketBaseThread& sender, const std::string& text)>;

  static constexpr size_t kMaxQueuedCommands = 10000;
  static constexpr int32_t kDefaultReconnectIntervalS = 5;
  static constexpr int32_t kDefaultReconnectLimit = 100;
  // Param1 of the connect that automatic reconnection queues.
  static constexpr int32_t kAutomaticConnect = 1;
  static constexpr int32_t kDefaultIdleIntervalS = 60;
  // Longest idle wait of the loop; bounds how late a stop event is noticed.
  static constexpr int kIdleWaitMs = 10;

  // Takes ownership of the socket (must not be null).
  explicit TSocketBaseThread(std::unique_ptr<TBaseSocket> socket);
  ~TSocketBaseThread() override;

  // --- Any thread ----------------------------------------------------------
  virtual void SetHost(const std::string& host);
  virtual void SetPort(int32_t port);
  std::string Host() const;
  int32_t Port() const;

  // The connection test every request and frame send makes first. While the
  // line is down, reconnection is permitted and on, and the reconnect
  // interval (whole seconds) has passed since the last attempt, it queues a
  // connect for the default window; once the attempts exceed the limit it
  // switches automatic reconnection off instead.
  virtual bool IsConnected();

  // Appends the command; false (and dropped) when kMaxQueuedCommands are
  // already waiting. Wakes the worker.
  bool QueueSocketCommand(TSocketCommand command);
  void Connect(HWND window);     // queues 1224
  void Disconnect(HWND window);  // queues 1225
  size_t QueuedCommandCount() const;
  // Commands queued or being executed: 0 once the worker has acted on every
  // command queued so far (a tool waiting for the program to be quiet).
  size_t OpenCommandCount() const;

  // Closes the socket and asks the loop to end (does not wait).
  void Shutdown();
  // Asks the loop to end and waits for it; on the GUI thread it serves the
  // worker's synchronised calls meanwhile. Safe to call twice.
  void StopAndJoin();

  // Switching off also resets the attempt counter (nothing else does).
  void SetAutoReconnect(bool on);
  bool AutoReconnect() const { return auto_reconnect_.load(std::memory_order_acquire); }
  void SetReconnectPermitted(bool on) { reconnect_permitted_.store(on, std::memory_order_release); }
  bool ReconnectPermitted() const { return reconnect_permitted_.load(std::memory_order_acquire); }
  int32_t ReconnectAttempts() const { return reconnect_attempts_.load(std::memory_order_acquire); }
  void SetReconnectIntervalS(int32_t s) { reconnect_interval_s_.store(s, std::memory_order_relaxed); }
  // 0 or less: no limit.
  void SetReconnectLimit(int32_t n) { reconnect_limit_.store(n, std::memory_order_relaxed); }
  // Connects that automatic reconnection made and that came up.
  int32_t Reconnections() const { return reconnections_.load(std::memory_order_acquire); }
  // Idle interval of the heartbeat and the keep-alive step.
  void SetIdleIntervalS(int32_t s) { idle_interval_s_.store(s, std::memory_order_relaxed); }
  int32_t IdleIntervalS() const { return idle_interval_s_.load(std::memory_order_relaxed); }

  void SetDefaultWindow(HWND window) { default_window_.store(window, std::memory_order_release); }
  HWND DefaultWindow() const { return default_window_.load(std::memory_order_acquire); }
  // The loop ends once this event is set: setting it wakes the worker from
  // any wait (the idle wait, a UDP receive). The owner keeps the event alive
  // while it is installed; nullptr: none.
  void SetStopEvent(SyncEvent* event);
  SyncEvent* StopEvent() const { return stop_event_.load(std::memory_order_acquire); }
  void SetServerName(const std::string& name);
  std::string ServerName() const;

  // Fired on the worker thread when the socket reports a connect.
  void SetOnConnected(Notify callback);
  // Fired with the socket's error texts (empty when the line just ended), on
  // the worker thread, or on the thread that closed the line (Shutdown).
  void SetOnSocketError(ErrorNotify callback);
  // Copied into the socket before each connect; fired after OnConnected.
  void SetAfterConnect(TBaseSocket::Notify callback);

  TBaseSocket& socket() { return *socket_; }

  // Steady time (ms) of the last send or received bytes.
  int64_t LastTrafficMs() const { return last_traffic_ms_.load(std::memory_order_relaxed); }

 protected:
  // A time that lies long before any other.
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();

  void Execute() override;

  // Current window := the command's window or the default one, then 1224
  // DoConnect, 1225 DoDisconnect; other codes are ignored.
  virtual void ExecuteCommand(const TSocketCommand& command);
  // Consumes the receive buffer; the base discards everything.
  virtual void ParseReceived();
  // Runs every queued command, including those queued meanwhile.
  virtual void ProcessQueue();
  // Appends what the socket has to the receive buffer; true when it did.
  virtual bool ReadSocket();
  virtual void CloseSocket();
  // Runs once per idle interval while nothing is sent or received.
  virtual void Heartbeat() {}
  virtual void KeepAlive() {}
  // Drops any partial frame, then connects unless connected or connecting.
  virtual void DoConnect(const TSocketCommand& command);
  virtual void DoDisconnect(const TSocketCommand& command);
  // Sends through the socket and counts as traffic.
  virtual bool SendBytes(const void* data, size_t n);

  HWND CurrentWindow() const { return current_window_; }
  void SetCurrentWindow(const TSocketCommand& command);
  void TouchTraffic();
  ReceiveBuffer& receive_buffer() { return receive_buffer_; }
  const ReceiveBuffer& receive_buffer() const { return receive_buffer_; }

 private:
  void RequestLoopStop();

  // No command runs once a stop is asked (the thread's own or its stop
  // event): the commands still queued at the program's end go unsent.
  bool Stopping() const;

  std::unique_ptr<TBaseSocket> socket_;
  WakeEvent wake_;
  // Signalled when the loop is asked to end or the stop event is set: a
  // connect or send waiting on the peer ends then (cleared only when the
  // loop starts again).
  WakeEvent stopping_;

  mutable std::mutex queue_mu_;
  std::deque<TSocketCommand> queue_;
  // The worker executes a command it took from the queue (set under queue_mu_).
  std::atomic<bool> executing_{false};

  mutable std::mutex names_mu_;  // host_, server_name_
  std::string host_;
  std::string server_name_;
  std::atomic<int32_t> port_{0};

  std::atomic<int64_t> last_reconnect_ms_{kNever};
  std::atomic<int32_t> reconnect_interval_s_{kDefaultReconnectIntervalS};
  std::atomic<int32_t> reconnect_attempts_{0};
  std::atomic<int32_t> reconnect_limit_{kDefaultReconnectLimit};
  std::atomic<bool> auto_reconnect_{false};
  std::atomic<bool> reconnect_permitted_{false};
  std::atomic<int32_t> reconnections_{0};
  // The connect under way was queued by automatic reconnection (set by the
  // worker around the socket's connect, read by its connected event).
  std::atomic<bool> automatic_connect_{false};

  std::atomic<int64_t> last_traffic_ms_{kNever};
  std::atomic<int32_t> idle_interval_s_{kDefaultIdleIntervalS};
  int64_t last_keep_alive_ms_ = kNever;  // worker only
  int64_t last_heartbeat_ms_ = kNever;   // worker only

  HWND current_window_ = 0;  // worker only
  std::atomic<HWND> default_window_{0};
  std::atomic<SyncEvent*> stop_event_{nullptr};
  std::mutex stop_mu_;  // the installed event's wake hook
  int stop_hook_ = 0;

  mutable std::mutex events_mu_;
  Notify on_connected_;
  ErrorNotify on_socket_error_;
  TBaseSocket::Notify after_connect_;

  ReceiveBuffer receive_buffer_;  // worker only
};

}  // namespace qa
