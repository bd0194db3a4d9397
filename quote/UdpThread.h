// `TUdpThread`: talks to one quote server over UDP (port 5805) with the
// quote frames. The server dialogs make one per listed server to measure
// which answers fastest (ping), to fetch a new server list and its version,
// and to probe whether a server still answers at all.
//
// Commands (any thread; each queues one command):
//   Ping                     1656 -> frame 6;   answer 6 -> the ZXS event
//   RequestServerList        1657 -> frame 244; answer 244 -> the FWQLB handler
//   RequestServerListVersion 1665 -> frame 8;   answer 8 -> the FWQLB_BB handler
//   ProbeServer              1670 -> frame 161 three times, then the probe
//                                    timer (120000 ms) is enabled; any 161
//                                    that comes back disables it; when it
//                                    runs out, message 1670 goes to the
//                                    probing window with wParam = the index
//                                    of the thread's server name in the
//                                    program's server list (-1: not listed).
// The socket always counts as connected: no connect, no reconnection.
//
// Threads: the probe item and its timer belong to the GUI thread (the worker
// posts the enabling there); handlers and events run on the GUI thread
// through synchronised calls. The ping fields are atomics written by the
// worker and read on the GUI thread after the ping event.
// Lifecycle: made (on the GUI thread) stopped; the owner sets server name,
// host, port and a stop event, then Start(); destruction ends the loop,
// then frees the registry and the probe item. Destroy on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/Loop.h"
#include "quote/DataProcessing.h"
#include "quote/SocketBaseStockProtocol.h"

namespace qa {

inline constexpr int32_t kUdpServerPort = 5805;
inline constexpr int32_t kCmdUdpPing = 1656;
inline constexpr int32_t kCmdUdpServerList = 1657;
inline constexpr int32_t kCmdUdpServerListVersion = 1665;
inline constexpr int32_t kCmdUdpProbe = 1670;
inline constexpr uint32_t kMsgProbeTimedOut = 1670;
inline constexpr int64_t kProbeTimeoutMs = 120000;

class TUdpThread;

// The reachability probe of a UDP thread: a GUI-thread timer of 120000 ms,
// disabled at first, whose tick is ProbeTimedOut.
class TProtocolItem_CSLJ {
 public:
  explicit TProtocolItem_CSLJ(TUdpThread* owner);
  TTimer& Timer() { return timer_; }
  // Disables the timer; posts 1670 to the owner's probing window.
  void ProbeTimedOut();

 private:
  TUdpThread* owner_;
  TTimer timer_;
};

class TUdpThread : public TStockProtocolThread {
 public:
  // Takes the socket (a TUdpSocket) and the registry (null: a new
  // TStockProtocols_SJCL_B; the dialogs give TStockProtocols_CLIENT_B).
  explicit TUdpThread(std::unique_ptr<TBaseSocket> socket,
                      std::unique_ptr<TStockProtocols_SJCL_B> data_protocols = nullptr);
  ~TUdpThread() override;

  void Ping();
  void RequestServerList(HWND window);
  void RequestServerListVersion(HWND window);
  void ProbeServer(HWND window);

  // The last ping's answer time minus its send time (steady ms); -1 before
  // any ping and while the last ping has no answer. A second ping before
  // the first answer measures from the second.
  int64_t RoundTripTime() const;
  // The first int32 of the last ping answer.
  int32_t PingAnswer() const { return ping_answer_.load(std::memory_order_acquire); }

  // GUI thread.
  TStockProtocols_SJCL_B& DataProtocols() { return *data_protocols_; }
  TProtocolItem_CSLJ& ProbeItem() { return *probe_; }
  // The window of the last probe command (its own or the default window).
  HWND ProbeWindow() const { return probe_window_.load(std::memory_order_acquire); }

 protected:
  void ExecuteCommand(const TSocketCommand& command) override;
  void DeliverFrame() override;

 private:
  void Queue(int32_t code, HWND window);
  // Runs on the GUI thread: enables or disables the probe timer unless the
  // thread is gone by then.
  void SetProbeArmed(bool on);

  std::unique_ptr<TStockProtocols_SJCL_B> data_protocols_;
  // Shared with the tasks posted to the GUI thread, which hold it weakly.
  std::shared_ptr<TProtocolItem_CSLJ> probe_;
  std::atomic<int32_t> ping_answer_{0};
  std::atomic<int64_t> ping_sent_{0};      // 0: none
  std::atomic<int64_t> ping_answered_{0};  // 0: none
  std::atomic<HWND> probe_window_{0};
};

}  // namespace qa
