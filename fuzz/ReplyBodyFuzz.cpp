// Fuzzes the reply handlers' body parsing and storing: arbitrary payloads go
// to the handlers of the program's registry, each in a heap block of exactly
// its size (so any read past it is reported), either straight to the handler
// or as a whole frame through the frame layer and the registry walk; or, as
// frames, to the quote service thread (its registry, then its own frame
// table and the data handlers the GUI thread runs: server lists, messages,
// rankings, signals, the version-file list, the server's files), the update
// thread and the UDP thread of the server dialogs. Crashes, sanitizer
// reports, escaping exceptions and a server file stored outside its folder
// are findings.
//
// Input: up to kMaxBodies bodies, each
//   selector u8 | flags u8 | length u16 | length payload bytes
// (a length past the input's end takes the rest).
//   selector < 192  a main-road handler: stock list, real-time (pushed and
//                   asked), ticks, minute ticks, history, one date of the
//                   market, minute bars (selector mod 8); they get 3/4 of
//                   the inputs
//   selector >= 192 any handler of the registry, (selector - 192) mod count
//   flags bit 0     through the frame layer instead of straight to the handler
//   flags bit 1     for the JSON handlers: write the handler's subtype at
//                   offset 12, so the fuzzer reaches past Accept at once
//   flags bit 2     no body: the payload is a code text whose day bars are
//                   asked for with the refresh flag (the history handler's
//                   refresh step then runs on a matching answer)
//   flags bit 3     to the quote service thread: the selector is the frame
//                   command (with bit 6: the update thread)
//   flags bit 4     to the UDP thread: the selector is the frame command
//   flags bit 5     with bit 3 or 4: the payload is received as it is (whole
//                   frames, headers and sums included)
// Several bodies per input let one body build the state another one needs
// (a stock list, then that stock's history; a version-file list, then a file
// it names). Every input starts from new threads and registries, empty
// stores and an empty program folder, so a finding replays alone.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/VersionFile.h"
#include "fuzz/FuzzFolder.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/HistoryProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeProtocols.h"
#include "quote/ReplyHooks.h"
#include "quote/Socket.h"
#include "quote/SocketBaseStockProtocol.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocol.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/UdpThread.h"

namespace {

constexpr size_t kMaxBodies = 8;
constexpr size_t kBodyHeader = 1 + 1 + 2;  // selector, flags, length
constexpr uint8_t kFirstRegistrySelector = 192;
constexpr uint8_t kFlagFrame = 0x01;
constexpr uint8_t kFlagJsonSubtype = 0x02;
constexpr uint8_t kFlagRefreshRequest = 0x04;
constexpr uint8_t kFlagService = 0x08;
constexpr uint8_t kFlagUdp = 0x10;
constexpr uint8_t kFlagRaw = 0x20;
constexpr uint8_t kFlagUpdate = 0x40;

class FuzzHost : public qa::TStockProtocolThread, public qa::TStockProtocolOwner {
 public:
  FuzzHost() : TStockProtocolThread(std::make_unique<qa::TTcpSocket>()), registry(*this) {
    main_road = {&registry.STKCODE(), &registry.RT(),          &registry.RT_A(),
                 &registry.HQ_MX(),   &registry.HQ_MIN(),      &registry.STKDATA(),
                 &registry.STKDATA_Day(), &registry.STKDATA_MIN()};
  }
  ~FuzzHost() override { StopAndJoin(); }

  qa::TSocketBaseStockProtocol& FrameLayer() override { return *this; }
  void ClearCommandQueue() override {}
  qa::HWND LastCommandWindow() const override { return 0; }
  // No GUI thread here: deliveries run in place.
  bool SynchronizeDelivery(const std::function<void()>& call) override {
    call();
    return true;
  }
  bool IsConnected() override { return false; }

  void Reset() { receive_buffer().Clear(); }

  qa::TStockProtocols_V1 registry;
  std::vector<qa::TStockProtocol*> main_road;

 protected:
  void DeliverFrame() override {
    if (BufferedBytes() >= qa::kFrameHeaderSize) (void)registry.HandleFrame(FrameCommand());
  }
};

// A quote thread of the program (service, update or UDP thread) that takes
// received bytes in place; its answers go to `window`.
template <class Base>
class ThreadHost : public Base {
 public:
  template <class Registry>
  ThreadHost(std::unique_ptr<qa::TBaseSocket> socket, std::unique_ptr<Registry> registry, qa::HWND window)
      : Base(std::move(socket), std::move(registry)) {
    this->SetDefaultWindow(window);
    this->SetCurrentWindow(qa::TSocketCommand{0, window});
  }
  ~ThreadHost() override { this->StopAndJoin(); }
  void Reset() { this->receive_buffer().Clear(); }
};
using ServiceHost = ThreadHost<qa::TStockServiceThread>;
using UpdateHost = ThreadHost<qa::TUpdateThread>;
using UdpHost = ThreadHost<qa::TUdpThread>;

// The hosts of one input, each made on first use.
struct Hosts {
  qa::HWND window = 0;
  std::unique_ptr<FuzzHost> registry_host;
  std::unique_ptr<ServiceHost> service;
  std::unique_ptr<UpdateHost> update;
  std::unique_ptr<UdpHost> udp;

  FuzzHost& Registry() {
    if (!registry_host) registry_host = std::make_unique<FuzzHost>();
    return *registry_host;
  }
  template <class Host>
  Host& Service(std::unique_ptr<Host>& host) {
    if (!host) {
      host = std::make_unique<Host>(std::make_unique<qa::TTcpSocket>(),
                                    std::make_unique<qa::TStockProtocols_CLIENT_A>(), window);
      host->DataProtocols().RJSJ().OnFile = StoreFile;
    }
    return *host;
  }
  UdpHost& Udp() {
    if (!udp) {
      udp = std::make_unique<UdpHost>(std::make_unique<qa::TUdpSocket>(),
                                      std::make_unique<qa::TStockProtocols_CLIENT_B>(), window);
    }
    return *udp;
  }

  // A received server file goes where the update window keeps it; whatever
  // its name, never outside that folder.
  static void StoreFile(const qa::TFileDownloadMsg& file) {
    const std::string folder = qa::fuzz::ProgramFolder() + "/update";
    const std::string path = qa::ServerFileLocalPath(folder, file.FileName);
    if (!path.empty()) {
      if (path.compare(0, folder.size() + 1, folder + "/") != 0) std::abort();
      const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
      if (normal.string().compare(0, folder.size() + 1, folder + "/") != 0) std::abort();
    }
    (void)qa::StoreServerFile(file, folder);
  }
};

// The window the threads answer: the update window's handling of a server
// file.
qa::HWND MakeWindow(qa::MessageLoop& loop) {
  return loop.RegisterWindow([](qa::Message& m) -> int64_t {
    if (m.msg == qa::kMsgFileDownload) {
      if (const auto* file = qa::PayloadAs<qa::TFileDownloadMsg>(m)) Hosts::StoreFile(*file);
    }
    return 0;
  });
}

// Back to an empty process: stores, stocks, settings and the files the
// handlers wrote.
void ResetProcessState() {
  qa::FreeDataManager();
  qa::FreeQuoteStores();
  qa::FreeServerVersionFileList();
  qa::GetStockManager().ClearStocks();
  qa::FreeGlobalConfigs();
  qa::fuzz::ClearProgramFolder();
}

// Odd codes count as shown by a view (so the shown-stock path is reached);
// ex-rights events are read through.
void InstallHooks() {
  qa::TReplyHooks hooks;
  hooks.is_code_shown = [](int32_t code) { return (code & 1) != 0; };
  qa::SetReplyHooks(std::move(hooks));
}

template <class Host>
void Receive(Host& host, uint8_t command, uint8_t flags, const std::vector<uint8_t>& payload) {
  host.Reset();
  if ((flags & kFlagRaw) != 0) {
    host.ReceiveBytes(payload.data(), payload.size());
    return;
  }
  const std::string frame = qa::TSocketBaseStockProtocol::BuildFrame(command, payload.data(), payload.size());
  host.ReceiveBytes(frame.data(), frame.size());
}

void OfferOne(Hosts& hosts, uint8_t selector, uint8_t flags, const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);  // exactly size bytes
  if ((flags & kFlagService) != 0) {
    if ((flags & kFlagUpdate) != 0) {
      Receive(hosts.Service(hosts.update), selector, flags, bytes);
    } else {
      Receive(hosts.Service(hosts.service), selector, flags, bytes);
    }
    return;
  }
  if ((flags & kFlagUdp) != 0) {
    Receive(hosts.Udp(), selector, flags, bytes);
    return;
  }
  FuzzHost& host = hosts.Registry();
  if ((flags & kFlagRefreshRequest) != 0) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    host.registry.STKDATA().Request(0, code, qa::day_kind::kRx, 0, 0, 0, true);
    return;
  }
  qa::TStockProtocol& handler = selector < kFirstRegistrySelector
                                    ? *host.main_road[selector % host.main_road.size()]
                                    : host.registry.Items((selector - kFirstRegistrySelector) % host.registry.Count());
  std::vector<uint8_t> payload = bytes;
  if ((flags & kFlagJsonSubtype) != 0 && handler.FrameCommand() == qa::TStockProtocol_JSON::kFrame &&
      size >= 16) {
    const auto& json = static_cast<const qa::TStockProtocol_JSON&>(handler);
    qa::EncodeFixed32(payload.data() + 12, static_cast<uint32_t>(json.Subtype()));
  }
  if ((flags & kFlagFrame) == 0) {
    (void)handler.OfferBody(payload);
    return;
  }
  Receive(host, handler.FrameCommand(), 0, payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qa::MessageLoop* loop = new qa::MessageLoop();  // the GUI thread's: made once
  static const qa::HWND window = MakeWindow(*loop);
  (void)qa::fuzz::ProgramFolder();
  {
    Hosts hosts;
    hosts.window = window;
    InstallHooks();
    for (size_t bodies = 0; bodies < kMaxBodies && size >= kBodyHeader; ++bodies) {
      const uint8_t selector = data[0];
      const uint8_t flags = data[1];
      size_t length = qa::DecodeFixed16(data + 2);
      data += kBodyHeader;
      size -= kBodyHeader;
      if (length > size) length = size;
      OfferOne(hosts, selector, flags, data, length);
      data += length;
      size -= length;
      (void)loop->ProcessMessages();
    }
  }
  (void)loop->ProcessMessages();
  ResetProcessState();
  return 0;
}
