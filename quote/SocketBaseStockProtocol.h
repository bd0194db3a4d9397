// `TSocketBaseStockProtocol`: the frame layer of the quote protocol on top of
// a socket worker thread, and `TStockProtocolThread`, the common parent of
// the quote service thread and the UDP thread.
//
// Frame (little-endian, no gaps):
//   marker 0x77 | command u8 | payload length L i32 | payload L | sum u32
// where the sum adds the payload bytes (each 0..255) with 32-bit wrap-around.
// Command 0xFE is an envelope whose payload carries another frame as a zlib
// stream, with the body header: version u16 (>= 1), mode u16, compressed
// length C u32 (>= 1), record size u16 (>= 1), extension length E u16
// (>= 9), extension = inner command u8, inner length R i32 (>= 1), inner sum
// u32 (further extension bytes skipped), then C bytes of zlib data that
// inflate to the R inner payload bytes.
//
// Parsing runs on the worker thread after every read: it drops bytes before
// a marker, drops one byte for a frame with a negative length, a length above
// the maximum or a bad sum (and rescans), waits for incomplete frames, and
// delivers every head frame (complete or not) through DeliverFrame, an
// envelope's inner frame in its place. Handlers read "the head frame" through
// CheckFrame, PayloadLength, Payload and FrameCommand; a handler that runs on
// the GUI thread (Synchronize) reads the worker's buffer while the worker
// waits, so it copies what it keeps.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "quote/SocketBaseThread.h"

namespace qa {

inline constexpr uint8_t kFrameMarker = 0x77;
inline constexpr uint8_t kFrameCompressed = 0xFE;
inline constexpr size_t kFrameHeaderSize = 1 + 1 + 4;           // marker, command, length
inline constexpr size_t kFrameOverhead = kFrameHeaderSize + 4;  // + sum
// Envelope body: version, mode, compressed length, record size, extension length.
inline constexpr size_t kEnvelopeHeaderSize = 2 + 2 + 4 + 2 + 2;
// Envelope extension: inner command, inner length, inner sum.
inline constexpr size_t kEnvelopeExtensionSize = 1 + 4 + 4;
inline constexpr size_t kDefaultMaxFrameLength = size_t{64} * 1024 * 1024;

// CheckFrame results.
inline constexpr int kFrameGood = 0;
inline constexpr int kFrameBadSum = 1;
inline constexpr int kFrameIncomplete = 2;

// The byte sum of a frame payload.
uint32_t FrameSum(const uint8_t* data, size_t n);

class TSocketBaseStockProtocol : public TSocketBaseThread {
 public:
  // (sender, bytes buffered, head frame length L + 10); on the GUI thread.
  using ReceiveProgress =
      std::function<void(TSocketBaseStockProtocol& sender, int32_t buffered, int32_t frame_length)>;

  explicit TSocketBaseStockProtocol(std::unique_ptr<TBaseSocket> socket);
  ~TSocketBaseStockProtocol() override;

  // A whole frame for the payload (length bytes; payload may be null when
  // length is 0). AppendFrame adds it to out.
  static std::string BuildFrame(uint8_t command, const void* payload, size_t length);
  static void AppendFrame(std::string& out, uint8_t command, const void* payload, size_t length);

  // Sends a frame when IsConnected (which may queue a reconnect); counts as
  // traffic. False when nothing went out. Worker thread.
  bool SendFrame(uint8_t command, const void* payload, size_t length);
  bool SendFrame(uint8_t command, std::string_view payload) {
    return SendFrame(command, payload.data(), payload.size());
  }

  // --- The head frame (worker thread, or a handler it waits for) -----------
  // kFrameIncomplete when fewer than 6 bytes or fewer than L + 10 are
  // buffered, else kFrameGood or kFrameBadSum (a negative L is a bad sum).
  int CheckFrame() const;
  // L, 0 when fewer than 6 bytes are buffered.
  int32_t PayloadLength() const;
  // The payload (offset 6), nullptr when fewer than 6 bytes are buffered.
  // Only CheckFrame() == kFrameGood makes L bytes of it readable.
  const uint8_t* Payload() const;
  // The command byte, 0 when fewer than 2 bytes are buffered.
  uint8_t FrameCommand() const;
  // Bytes buffered from the head frame on (an inner frame's R + 10 while it
  // is delivered).
  size_t BufferedBytes() const;

  // Frames sent with the command byte that no whole frame has answered yet
  // (RequestAnswered names the request a frame answers; more answers than
  // requests count as none outstanding). Read by tools that wait until the
  // program is quiet. Any thread.
  uint32_t UnansweredFrames(uint8_t command) const {
    return unanswered_[command].load(std::memory_order_acquire);
  }

  // Any thread.
  void SetOnReceiveProgress(ReceiveProgress callback);
  // Longest payload accepted (frames and inflated envelopes); longer ones are
  // garbage. Set before the worker starts.
  void SetMaxFrameLength(size_t n) { max_frame_length_ = n; }
  size_t MaxFrameLength() const { return max_frame_length_; }

  // Appends bytes as if the socket had given them, then parses, as one pass
  // of the loop would. Worker thread, or any one thread while the worker does
  // not run (tests, fuzzing, benchmarks).
  void ReceiveBytes(const void* data, size_t n);
  size_t ReceiveBufferCapacity() const { return receive_buffer().capacity(); }

 protected:
  void ParseReceived() override;
  // Hands the head frame to its readers; the base raises OnReceiveProgress.
  virtual void DeliverFrame();
  // The command byte of the request a whole frame with this byte answers
  // (UnansweredFrames); the same byte here. Worker thread.
  virtual uint8_t RequestAnswered(uint8_t command) const { return command; }
  // Raises OnReceiveProgress on the GUI thread (when set and at least 6
  // bytes are buffered); the handler's exceptions are swallowed.
  void RaiseReceiveProgress();

 private:
  enum class EnvelopeResult { kDone, kGarbage };
  struct Inflater;

  // Delivers the head frame, unpacking a good envelope first.
  EnvelopeResult InflateFrame();
  // DeliverFrame, then a whole frame counts as the answer to one request of
  // its command byte.
  void DeliverCounted();
  bool Inflate(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len);
  const uint8_t* HeadData() const;
  int ComputeCheck() const;

  // The inner frame being delivered in place of its envelope, else null.
  const uint8_t* view_ = nullptr;
  size_t view_size_ = 0;
  // CheckFrame of the current head, computed at most once per parse step.
  mutable int check_cache_ = -1;
  bool in_parse_ = false;

  std::unique_ptr<uint8_t[]> inner_;
  size_t inner_capacity_ = 0;
  std::unique_ptr<Inflater> inflater_;
  size_t max_frame_length_ = kDefaultMaxFrameLength;
  // Counted by the sends and the deliveries, read anywhere.
  std::array<std::atomic<uint32_t>, 256> unanswered_{};

  std::atomic<bool> has_progress_{false};
  mutable std::mutex progress_mu_;
  std::shared_ptr<const ReceiveProgress> on_progress_;
};

// The common parent of the quote service thread and the UDP thread.
class TStockProtocolThread : public TSocketBaseStockProtocol {
 public:
  using TSocketBaseStockProtocol::TSocketBaseStockProtocol;
};

}  // namespace qa
