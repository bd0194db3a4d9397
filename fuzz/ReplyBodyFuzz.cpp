// Fuzzes the reply handlers' body parsing and storing: arbitrary payloads go
// to the handlers of the program's registry, each in a heap block of exactly
// its size (so any read past it is reported), either straight to the handler
// or as a whole frame through the frame layer and the registry walk. Crashes,
// sanitizer reports and escaping exceptions are findings.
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
// Several bodies per input let one body build the state another one needs
// (a stock list, then that stock's history). Every input starts from a new
// registry, empty stores and an empty program folder, so a finding replays
// alone.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/StockManager.h"
#include "core/StockType.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "quote/DataManager.h"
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

namespace {

constexpr size_t kMaxBodies = 8;
constexpr size_t kBodyHeader = 1 + 1 + 2;  // selector, flags, length
constexpr uint8_t kFirstRegistrySelector = 192;
constexpr uint8_t kFlagFrame = 0x01;
constexpr uint8_t kFlagJsonSubtype = 0x02;
constexpr uint8_t kFlagRefreshRequest = 0x04;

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

// A program folder of this process's own, removed at exit.
std::string& ProgramFolder() {
  static std::string folder;
  return folder;
}

void RemoveProgramFolder() {
  std::error_code ec;
  std::filesystem::remove_all(ProgramFolder(), ec);
}

void MakeProgramFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "qa-fuzz-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) std::abort();
  ProgramFolder() = tmpl;
  qa::SetProgramDir(tmpl);
  std::atexit(RemoveProgramFolder);
}

// Back to an empty process: stores, stocks, settings and the files the
// handlers wrote.
void ResetProcessState() {
  qa::FreeDataManager();
  qa::FreeQuoteStores();
  qa::GetStockManager().ClearStocks();
  qa::FreeGlobalConfigs();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder(), ec)) {
    std::filesystem::remove_all(entry.path(), ec);
  }
}

// Odd codes count as shown by a view (so the shown-stock path is reached);
// ex-rights events are read through.
void InstallHooks() {
  qa::TReplyHooks hooks;
  hooks.is_code_shown = [](int32_t code) { return (code & 1) != 0; };
  qa::SetReplyHooks(std::move(hooks));
}

void OfferOne(FuzzHost& host, uint8_t selector, uint8_t flags, const uint8_t* data, size_t size) {
  if ((flags & kFlagRefreshRequest) != 0) {
    const std::string code(reinterpret_cast<const char*>(data), size);
    host.registry.STKDATA().Request(0, code, qa::day_kind::kRx, 0, 0, 0, true);
    return;
  }
  qa::TStockProtocol& handler = selector < kFirstRegistrySelector
                                    ? *host.main_road[selector % host.main_road.size()]
                                    : host.registry.Items((selector - kFirstRegistrySelector) % host.registry.Count());
  std::vector<uint8_t> payload(data, data + size);  // exactly size bytes
  if ((flags & kFlagJsonSubtype) != 0 && handler.FrameCommand() == qa::TStockProtocol_JSON::kFrame &&
      size >= 16) {
    const auto& json = static_cast<const qa::TStockProtocol_JSON&>(handler);
    qa::EncodeFixed32(payload.data() + 12, static_cast<uint32_t>(json.Subtype()));
  }
  if ((flags & kFlagFrame) == 0) {
    (void)handler.OfferBody(payload);
    return;
  }
  host.Reset();
  const std::string frame =
      qa::TSocketBaseStockProtocol::BuildFrame(handler.FrameCommand(), payload.data(), payload.size());
  host.ReceiveBytes(frame.data(), frame.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = (MakeProgramFolder(), true);
  (void)made;
  auto host = std::make_unique<FuzzHost>();
  InstallHooks();
  for (size_t bodies = 0; bodies < kMaxBodies && size >= kBodyHeader; ++bodies) {
    const uint8_t selector = data[0];
    const uint8_t flags = data[1];
    size_t length = qa::DecodeFixed16(data + 2);
    data += kBodyHeader;
    size -= kBodyHeader;
    if (length > size) length = size;
    OfferOne(*host, selector, flags, data, length);
    data += length;
    size -= length;
  }
  ResetProcessState();
  return 0;
}
