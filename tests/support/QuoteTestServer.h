// A quote server peer for tests: listens on loopback (TCP and UDP), records
// every frame a client sends, answers from a script of per-command handlers,
// pushes frames on demand and injects faults (split and delayed writes,
// garbage, broken frames and envelopes, refused, dropped and silent
// connections). Frames are built with the server's own codec
// (QuoteServerCodec.h), never with the client's.
//
// Threads: one server thread owns every socket and Session. Handlers run on
// it and must not block. Every public method of QuoteTestServer is
// thread-safe; those that act on sockets (Push, Drop, StopListening, ...) run
// their work on the server thread and return once it is done, so a test can
// rely on their effect. Called from a handler they run at once.
#pragma once

#include <any>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/QuoteServerCodec.h"

namespace qa::test {

enum class Transport { kTcp, kUdp };

// A frame the server received, in arrival order.
struct ReceivedFrame {
  int session = 0;  // Session::id() of the sender
  Transport transport = Transport::kTcp;
  uint8_t command = 0;
  std::string payload;
  uint32_t stored_sum = 0;
  bool sum_ok = false;
};

// How the server writes bytes it sends: in chunks of chunk_bytes (0: whole),
// each chunk its own send call (its own datagram on UDP), chunk i going out
// no earlier than i * delay_ms after the first. With coalesce, the frames of
// one handler answer or one Push call are joined and written as one block
// (then chunked), so a client gets several frames in one read.
struct WritePlan {
  size_t chunk_bytes = 0;
  int delay_ms = 0;
  bool coalesce = false;
};

class QuoteTestServer;

// One client: a TCP connection, or the address of a UDP peer. Owned by the
// server thread; handlers get it by reference and may keep state in state()
// (for example a logged-in flag). Server thread only; valid while the handler
// runs (a handler that wants its own connection gone calls Drop on it, not
// QuoteTestServer::Drop).
class Session {
 public:
  int id() const { return id_; }
  Transport transport() const { return transport_; }
  // Queues bytes (encoded frames or anything else) with the server's plan.
  void Send(std::string bytes);
  void Send(std::string bytes, const WritePlan& plan);
  void SendFrame(uint8_t command, std::string_view payload);
  // Closes once everything queued is written (TCP); a UDP session just ends.
  void CloseAfterSend() { close_after_send_ = true; }
  // Closes the connection as soon as the handler returns, discarding its
  // replies and queued output; with reset the client sees a reset.
  void Drop(bool reset = false) {
    drop_ = true;
    reset_ = reset;
  }
  // Frames received from this client so far.
  size_t frames_received() const { return frames_received_; }
  std::any& state() { return state_; }

 private:
  friend class QuoteTestServer;
  struct Chunk {
    std::string bytes;
    size_t sent = 0;  // bytes of this chunk already written (TCP)
    std::chrono::steady_clock::time_point due;
  };
  Session(QuoteTestServer& server, int id, Transport transport, size_t max_payload)
      : server_(server), id_(id), transport_(transport), decoder_(max_payload) {}

  QuoteTestServer& server_;
  int id_;
  Transport transport_;
  int fd_ = -1;        // TCP socket; -1 for UDP
  std::string peer_;   // UDP: the peer's sockaddr_in bytes
  ServerFrameDecoder decoder_;
  std::deque<Chunk> out_;  // pending output, oldest first
  bool close_after_send_ = false;
  bool drop_ = false;
  bool reset_ = false;
  size_t frames_received_ = 0;
  std::any state_;
};

class QuoteTestServer {
 public:
  // Reply frames (encoded, see EncodeFrame) for a received frame; an empty
  // list answers nothing.
  using Handler = std::function<std::vector<std::string>(Session&, const ReceivedFrame&)>;

  struct Options {
    bool tcp = true;
    bool udp = true;
    uint16_t tcp_port = 0;  // 0: any free port
    uint16_t udp_port = 0;
    size_t max_payload = kDefaultMaxPayload;
  };

  QuoteTestServer();
  explicit QuoteTestServer(Options options);
  ~QuoteTestServer();
  QuoteTestServer(const QuoteTestServer&) = delete;
  QuoteTestServer& operator=(const QuoteTestServer&) = delete;

  // Binds 127.0.0.1 and starts the server thread. False (with a reason in
  // *error) when a socket cannot be made or bound.
  [[nodiscard]] bool Start(std::string* error = nullptr);
  // Closes every socket and joins the thread. Safe to call twice; not from
  // a handler. Recorded frames stay readable.
  void Stop();
  uint16_t tcp_port() const { return tcp_port_; }
  uint16_t udp_port() const { return udp_port_; }

  // --- Script ---
  // The handler for one command; replaces any earlier one.
  void SetHandler(uint8_t command, Handler handler);
  void ClearHandler(uint8_t command);
  // For commands without a handler of their own; none by default (record only).
  void SetDefaultHandler(Handler handler);
  // The plan for all later writes that name none.
  void SetWritePlan(const WritePlan& plan);

  // --- Recording ---
  // Called from another thread than the server's, these first read what the
  // sessions' sockets hold: a frame a client sent before the call (one that
  // has exited too) is recorded, or cleared, with the frames before it.
  std::vector<ReceivedFrame> frames() const;
  std::vector<ReceivedFrame> FramesWithCommand(uint8_t command) const;
  size_t frame_count() const;
  void ClearFrames();
  // Waits (on a condition variable, up to timeout_ms) until at least n frames
  // are recorded; true when they are.
  [[nodiscard]] bool WaitForFrames(size_t n, int64_t timeout_ms) const;
  // Waits until at least n TCP connections have been accepted in all.
  [[nodiscard]] bool WaitForConnections(size_t n, int64_t timeout_ms) const;
  // Waits until at least n TCP connections have ended (closed by the client,
  // dropped or closed after sending).
  [[nodiscard]] bool WaitForDisconnections(size_t n, int64_t timeout_ms) const;
  // Bytes the decoders skipped looking for a frame start, over all sessions.
  uint64_t skipped_bytes() const;

  // --- Pushing ---
  // Open sessions, oldest first.
  std::vector<int> sessions(Transport transport = Transport::kTcp) const;
  // Queues frames to one session with the given or current plan. False when
  // the session is gone.
  bool Push(int session, std::vector<std::string> frames);
  bool Push(int session, std::vector<std::string> frames, const WritePlan& plan);
  // To every open TCP session; gives how many got them.
  size_t PushToAll(std::vector<std::string> frames);
  // Waits until every queued byte is written (delays included).
  [[nodiscard]] bool WaitForSent(int64_t timeout_ms) const;

  // TCP requests with the command byte that a server of this process took
  // and left without any answer (no handler, a handler that answered
  // nothing, or silent), over every server's life. Any thread.
  static uint64_t RequestsLeftUnanswered(uint8_t command);

  // --- Faults ---
  // Closes the TCP listener: new connections are refused. Open ones stay.
  void StopListening();
  // Listens again on the same port. False when it cannot be bound.
  bool ResumeListening();
  // false: connections complete in the kernel's backlog but are never
  // accepted, so a client connects and then hears nothing.
  void SetAccepting(bool accepting);
  // true: frames are read and recorded but no handler runs, so nothing is
  // ever answered.
  void SetSilent(bool silent);
  // Closes a connection at once, discarding queued output; with reset the
  // client sees a connection reset instead of an orderly end.
  bool Drop(int session, bool reset = false);
  void DropAll(bool reset = false);

 private:
  friend class Session;
  struct Task;

  void Run();
  // Runs fn on the server thread and waits for it; false (fn not run) when
  // the server is not running.
  bool RunOnServer(std::function<void()> fn);
  // Reads every session's socket on the server thread and waits for it
  // (nothing when called on the server thread or when not running).
  void CatchUp() const;
  WritePlan CurrentPlan() const;
  void Wake();
  void RunTasks();
  bool OpenListener(std::string* error);
  void AcceptAll();
  void ReadTcp(Session& s);
  void ReadUdp();
  void OnBytes(Session& s, std::string_view bytes);
  void Enqueue(Session& s, std::string bytes, const WritePlan& plan);
  void Enqueue(Session& s, std::vector<std::string> frames, const WritePlan& plan);
  // Writes the due chunks of s; false when s must be closed.
  bool Flush(Session& s);
  void CloseSession(int id, bool reset);
  bool HasPending() const;  // server thread
  // Server thread: ms from `now` until the first chunk not due at `now`
  // becomes due, -1 none. `now` is the moment the poll's POLLOUT requests
  // were made for: a chunk that fell due since then must still end the wait.
  int NextDelayMs(std::chrono::steady_clock::time_point now) const;
  // Server thread: mirrors sessions_ for other threads and counts TCP
  // connections accepted and ended, in one step, so that a waiter released by
  // a count always sees the sessions that go with it.
  void PublishSessions(size_t accepted = 0, size_t ended = 0);
  void NotifySent();        // server thread

  Options options_;
  uint16_t tcp_port_ = 0;
  uint16_t udp_port_ = 0;
  int listen_fd_ = -1;
  int udp_fd_ = -1;
  int wake_fd_ = -1;
  bool udp_blocked_ = false;   // server thread: a UDP send hit EAGAIN
  std::thread thread_;
  std::thread::id server_thread_id_;

  // Server thread only.
  std::map<int, std::unique_ptr<Session>> sessions_;
  int next_session_id_ = 1;

  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  bool running_ = false;
  bool stopping_ = false;
  bool accepting_ = true;
  bool silent_ = false;
  WritePlan plan_;
  Handler handlers_[256];
  Handler default_handler_;
  std::vector<ReceivedFrame> frames_;
  std::vector<std::pair<int, Transport>> open_sessions_;
  size_t connections_ = 0;
  size_t disconnections_ = 0;
  uint64_t skipped_ = 0;
  bool all_sent_ = true;
  std::vector<std::shared_ptr<Task>> tasks_;
};

}  // namespace qa::test
