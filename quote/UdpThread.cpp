/*
 * Turns the four requests into queued commands, which the worker sends as frames, and brings
 * checked answers over to the GUI thread. Ping times travel through atomics, while the server list
 * and its version pass through the registry's handlers. The probe timer is touched on the GUI
 * thread alone: arming is posted there, and disarming runs inside a synchronised call.
 */
#include "quote/UdpThread.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Coding.h"
#include "quote/DataBlocks.h"
#include "quote/ServerInfoList.h"

namespace qa {
namespace {

constexpr uint8_t kFramePing = 6;
constexpr uint8_t kFrameListVersion = 8;
constexpr uint8_t kFrameProbe = 161;
constexpr uint8_t kFrameServerList = 244;
constexpr int kProbeFrames = 3;

// A tick that is never 0, so that 0 keeps meaning "none".
int64_t Tick() { return std::max<int64_t>(GetClock().SteadyMs(), 1); }

}  // namespace

TProtocolItem_CSLJ::TProtocolItem_CSLJ(TUdpThread* owner) : owner_(owner) {
  timer_.SetEnabled(false);
  timer_.SetInterval(kProbeTimeoutMs);
  timer_.SetOnTimer([this] { ProbeTimedOut(); });
}

void TProtocolItem_CSLJ::ProbeTimedOut() {
  // Makes the timer one-shot: it stays off until the next probe arms it, so one probe posts at
  // most one timeout.
  timer_.SetEnabled(false);
  if (owner_ == nullptr) return;
  const int index = GetServerInfoList().IndexOfName(owner_->ServerName());
  PostMessage(owner_->ProbeWindow(), kMsgProbeTimedOut, index, 0);
}

TUdpThread::TUdpThread(std::unique_ptr<TBaseSocket> socket, std::unique_ptr<TStockProtocols_SJCL_B> data_protocols)
    : TStockProtocolThread(std::move(socket)), data_protocols_(std::move(data_protocols)) {
  if (data_protocols_ == nullptr) data_protocols_ = std::make_unique<TStockProtocols_SJCL_B>();
  probe_ = std::make_shared<TProtocolItem_CSLJ>(this);
}

TUdpThread::~TUdpThread() {
  // The worker uses the registry and the probe item, so it must have ended before they go. Arming
  // tasks still waiting hold the item weakly and then do nothing.
  StopAndJoin();
  data_protocols_.reset();
  probe_.reset();
}

void TUdpThread::Queue(int32_t code, HWND window) {
  TSocketCommand c;
  c.Code = code;
  c.Window = window;
  (void)QueueSocketCommand(std::move(c));
}

void TUdpThread::Ping() { Queue(kCmdUdpPing, 0); }
void TUdpThread::RequestServerList(HWND window) { Queue(kCmdUdpServerList, window); }
void TUdpThread::RequestServerListVersion(HWND window) { Queue(kCmdUdpServerListVersion, window); }
void TUdpThread::ProbeServer(HWND window) { Queue(kCmdUdpProbe, window); }

int64_t TUdpThread::RoundTripTime() const {
  // Sent is read before answered, the reverse of the order a ping writes them in, so a reader that
  // sees a new send time also sees the old answer cleared. Sent 1000 and answered 1040 give 40.
  const int64_t sent = ping_sent_.load(std::memory_order_acquire);
  const int64_t answered = ping_answered_.load(std::memory_order_acquire);
  if (sent == 0 || answered == 0) return -1;
  return answered - sent;
}

void TUdpThread::SetProbeArmed(bool on) {
  std::weak_ptr<TProtocolItem_CSLJ> item = probe_;
  auto apply = [item, on] {
    if (auto probe = item.lock()) probe->Timer().SetEnabled(on);
  };
  if (on) {
    // From the worker: the timer is touched on the GUI thread only.
    PostThreadTask(std::move(apply));
  } else {
    apply();
  }
}

void TUdpThread::ExecuteCommand(const TSocketCommand& command) {
  SetCurrentWindow(command);
  switch (command.Code) {
    case kCmdUdpPing:
      // Cleared before the new send time is stored; otherwise an old answer at 1040 against a send
      // at 5000 would read as -3960.
      ping_answered_.store(0, std::memory_order_release);
      ping_sent_.store(Tick(), std::memory_order_release);
      (void)SendFrame(kFramePing, nullptr, 0);
      return;
    case kCmdUdpServerList:
      (void)SendFrame(kFrameServerList, nullptr, 0);
      return;
    case kCmdUdpServerListVersion:
      (void)SendFrame(kFrameListVersion, nullptr, 0);
      return;
    case kCmdUdpProbe:
      probe_window_.store(CurrentWindow(), std::memory_order_release);
      // UDP may drop datagrams, so three are sent and a single answer is enough to disarm the
      // timer.
      for (int i = 0; i < kProbeFrames; ++i) (void)SendFrame(kFrameProbe, nullptr, 0);
      SetProbeArmed(true);
      return;
    default:
      TStockProtocolThread::ExecuteCommand(command);
  }
}

void TUdpThread::DeliverFrame() {
  RaiseReceiveProgress();
  const uint8_t command = FrameCommand();
  if (command != kFramePing && command != kFrameListVersion && command != kFrameProbe &&
      command != kFrameServerList) {
    return;  // 7 and everything else: no further treatment
  }
  if (CheckFrame() != kFrameGood) return;
  const std::span<const uint8_t> payload(Payload(), static_cast<size_t>(PayloadLength()));
  TDataBlock block;
  switch (command) {
    case kFramePing:
      // The value is stored before the answer time, so a reader that sees the new time sees its
      // value too. A payload under 4 bytes counts as 0.
      ping_answer_.store(payload.size() >= 4 ? DecodeInt32(payload.data()) : 0, std::memory_order_release);
      ping_answered_.store(Tick(), std::memory_order_release);
      (void)Synchronize([this] { data_protocols_->ZXS().Fire(*this); });
      return;
    case kFrameListVersion:
      if (BuildVersionBlock(payload, block)) {
        (void)Synchronize([&] { data_protocols_->FWQLB_BB().Process(AsBytes(block)); });
      }
      return;
    case kFrameProbe:
      (void)Synchronize([this] { SetProbeArmed(false); });
      return;
    case kFrameServerList:
      if (BuildRecordBlock(payload, kServerRecordSize, block)) {
        (void)Synchronize([&] { data_protocols_->FWQLB().Process(AsBytes(block)); });
      }
      return;
    default:
      return;
  }
}

}  // namespace qa
