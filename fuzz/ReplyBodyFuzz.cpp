// Fuzzes the reply handlers' body parsing: an arbitrary payload goes to one
// handler of the program's registry, in a heap block of exactly its size (so
// any read past it is reported), and then as a whole frame through the frame
// layer and the registry walk. Crashes and sanitizer reports are findings.
//
// Input: one control byte, then the payload.
//   control mod 59   the handler (registration order)
//   bit 7 of byte 1  for the JSON handlers: write the handler's subtype at
//                    offset 12, so the fuzzer reaches past Accept at once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "platform/Coding.h"
#include "quote/Socket.h"
#include "quote/SocketBaseStockProtocol.h"
#include "quote/StockProtocol.h"
#include "quote/StockProtocols.h"

namespace {

class FuzzHost : public qa::TStockProtocolThread, public qa::TStockProtocolOwner {
 public:
  FuzzHost() : TStockProtocolThread(std::make_unique<qa::TTcpSocket>()), registry(*this) {}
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

 protected:
  void DeliverFrame() override {
    if (BufferedBytes() >= qa::kFrameHeaderSize) (void)registry.HandleFrame(FrameCommand());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzHost* host = new FuzzHost();  // one per process: made once
  if (size == 0) return 0;
  qa::TStockProtocol& handler = host->registry.Items(data[0] % host->registry.Count());
  ++data;
  --size;

  std::vector<uint8_t> payload(data, data + size);  // exactly size bytes
  if (handler.FrameCommand() == qa::TStockProtocol_JSON::kFrame && size >= 16 && (data[0] & 0x80) != 0) {
    const auto& json = static_cast<const qa::TStockProtocol_JSON&>(handler);
    qa::EncodeFixed32(payload.data() + 12, static_cast<uint32_t>(json.Subtype()));
  }
  (void)handler.OfferBody(payload);

  // The same payload as a frame of the handler's byte, through the walk.
  host->Reset();
  const std::string frame =
      qa::TSocketBaseStockProtocol::BuildFrame(handler.FrameCommand(), payload.data(), payload.size());
  host->ReceiveBytes(frame.data(), frame.size());
  return 0;
}
