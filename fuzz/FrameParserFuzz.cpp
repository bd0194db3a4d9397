// Fuzzes the quote frame parser: arbitrary bytes, cut into reads, go through
// the parse loop and the envelope step; every delivered frame is read to its
// end. Crashes, sanitizer reports and broken invariants are findings.
//
// Input: one control byte, then the stream.
//   bits 0-3  read size: 0 the whole stream in one read, k chunks of 3k - 1
//   bit 4     a maximum frame length of 4096 (the oversize rules get reached)
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/Coding.h"
#include "quote/SocketBaseStockProtocol.h"

namespace {

class FuzzProtocol : public qa::TStockProtocolThread {
 public:
  FuzzProtocol() : TStockProtocolThread(std::make_unique<qa::TTcpSocket>()) {}
  ~FuzzProtocol() override { StopAndJoin(); }

  void Reset() { receive_buffer().Clear(); }
  uint32_t sink = 0;

 protected:
  void DeliverFrame() override {
    TStockProtocolThread::DeliverFrame();
    const size_t buffered = BufferedBytes();
    if (buffered < qa::kFrameHeaderSize) std::abort();  // delivered without a header
    const int check = CheckFrame();
    if (check != qa::kFrameGood) return;
    const int32_t length = PayloadLength();
    if (length < 0 || static_cast<size_t>(length) + qa::kFrameOverhead > buffered) std::abort();
    if (static_cast<size_t>(length) > MaxFrameLength()) std::abort();
    // Read every payload byte and the stored sum, as a handler would.
    const uint8_t* p = Payload();
    const uint32_t sum = qa::FrameSum(p, static_cast<size_t>(length));
    if (sum != qa::DecodeFixed32(p + length)) std::abort();
    sink += sum + FrameCommand();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzProtocol* protocol = new FuzzProtocol();  // one per process: made once
  if (size == 0) return 0;
  const uint8_t control = data[0];
  ++data;
  --size;
  protocol->Reset();
  protocol->SetMaxFrameLength((control & 0x10) != 0 ? 4096 : qa::kDefaultMaxFrameLength);
  const size_t chunk = (control & 0x0F) == 0 ? size : static_cast<size_t>(3 * (control & 0x0F) - 1);
  for (size_t at = 0; at < size; at += chunk) {
    const size_t n = size - at < chunk ? size - at : chunk;
    protocol->ReceiveBytes(data + at, n);
    // What stays buffered is at most one incomplete frame within the maximum.
    if (protocol->BufferedBytes() > protocol->MaxFrameLength() + qa::kFrameOverhead) std::abort();
  }
  return 0;
}
