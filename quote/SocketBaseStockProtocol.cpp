#include "quote/SocketBaseStockProtocol.h"

#include <zlib.h>

#include <cstring>
#include <exception>

#include "core/Log.h"
#include "platform/Coding.h"

namespace qa {
namespace {

// The most output one byte of a deflate stream can give (zlib's own bound).
constexpr size_t kMaxInflateRatio = 1032;

}  // namespace

uint32_t FrameSum(const uint8_t* data, size_t n) {
  // Fixed-size blocks let the compiler vectorise the inner loop (several
  // times faster on megabyte frames); wrap-around addition does not care
  // about the grouping.
  constexpr size_t kBlock = 64;
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    uint32_t block = 0;
    for (size_t k = 0; k < kBlock; ++k) block += data[i + k];
    sum += block;
  }
  for (; i < n; ++i) sum += data[i];
  return sum;
}

// One zlib inflate state, reset for every envelope instead of made anew.
struct TSocketBaseStockProtocol::Inflater {
  z_stream zs{};
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
};

TSocketBaseStockProtocol::TSocketBaseStockProtocol(std::unique_ptr<TBaseSocket> socket)
    : TSocketBaseThread(std::move(socket)), inflater_(std::make_unique<Inflater>()) {}

TSocketBaseStockProtocol::~TSocketBaseStockProtocol() {
  // The loop calls ParseReceived and DeliverFrame: end it while they exist.
  StopAndJoin();
}

// --- Building and sending ----------------------------------------------------------

void TSocketBaseStockProtocol::AppendFrame(std::string& out, uint8_t command, const void* payload,
                                           size_t length) {
  const size_t at = out.size();
  out.resize(at + length + kFrameOverhead);
  auto* p = reinterpret_cast<uint8_t*>(out.data()) + at;
  p[0] = kFrameMarker;
  p[1] = command;
  EncodeFixed32(p + 2, static_cast<uint32_t>(length));
  uint32_t sum = 0;
  if (length > 0) {
    std::memcpy(p + kFrameHeaderSize, payload, length);
    sum = FrameSum(p + kFrameHeaderSize, length);
  }
  EncodeFixed32(p + kFrameHeaderSize + length, sum);
}

std::string TSocketBaseStockProtocol::BuildFrame(uint8_t command, const void* payload, size_t length) {
  std::string out;
  AppendFrame(out, command, payload, length);
  return out;
}

bool TSocketBaseStockProtocol::SendFrame(uint8_t command, const void* payload, size_t length) {
  if (length > 0 && payload == nullptr) return false;
  if (length > static_cast<size_t>(INT32_MAX)) return false;
  if (!IsConnected()) return false;
  const std::string frame = BuildFrame(command, payload, length);
  // Counted before the bytes leave, so that it is there before any answer.
  std::atomic<uint32_t>& unanswered = unanswered_[command];
  unanswered.fetch_add(1, std::memory_order_acq_rel);
  const bool ok = SendBytes(frame.data(), frame.size());
  if (!ok) unanswered.fetch_sub(1, std::memory_order_acq_rel);
  TouchTraffic();
  return ok;
}

// --- The head frame ----------------------------------------------------------------

const uint8_t* TSocketBaseStockProtocol::HeadData() const {
  return view_ != nullptr ? view_ : receive_buffer().data();
}

size_t TSocketBaseStockProtocol::BufferedBytes() const {
  return view_ != nullptr ? view_size_ : receive_buffer().size();
}

int32_t TSocketBaseStockProtocol::PayloadLength() const {
  if (BufferedBytes() < kFrameHeaderSize) return 0;
  return DecodeInt32(HeadData() + 2);
}

const uint8_t* TSocketBaseStockProtocol::Payload() const {
  if (BufferedBytes() < kFrameHeaderSize) return nullptr;
  return HeadData() + kFrameHeaderSize;
}

uint8_t TSocketBaseStockProtocol::FrameCommand() const {
  if (BufferedBytes() < 2) return 0;
  return HeadData()[1];
}

int TSocketBaseStockProtocol::CheckFrame() const {
  if (check_cache_ >= 0) return check_cache_;
  const int result = ComputeCheck();
  // Within one parse step the head frame cannot change: the delivery and
  // the parse loop share one computation.
  if (in_parse_) check_cache_ = result;
  return result;
}

int TSocketBaseStockProtocol::ComputeCheck() const {
  const size_t n = BufferedBytes();
  if (n < kFrameHeaderSize) return kFrameIncomplete;
  const uint8_t* p = HeadData();
  const int32_t length = DecodeInt32(p + 2);
  if (length < 0) return kFrameBadSum;
  const size_t len = static_cast<size_t>(length);
  if (n - kFrameHeaderSize < len + 4) return kFrameIncomplete;
  const uint32_t stored = DecodeFixed32(p + kFrameHeaderSize + len);
  return FrameSum(p + kFrameHeaderSize, len) == stored ? kFrameGood : kFrameBadSum;
}

// --- Parsing -----------------------------------------------------------------------

void TSocketBaseStockProtocol::ReceiveBytes(const void* data, size_t n) {
  receive_buffer().Append(data, n);
  ParseReceived();
}

void TSocketBaseStockProtocol::ParseReceived() {
  ReceiveBuffer& rb = receive_buffer();
  in_parse_ = true;
  while (!rb.empty()) {
    view_ = nullptr;
    check_cache_ = -1;
    const uint8_t* p = rb.data();
    size_t n = rb.size();
    // Resynchronise on the next marker.
    if (p[0] != kFrameMarker) {
      const void* marker = std::memchr(p, kFrameMarker, n);
      if (marker == nullptr) {
        rb.Clear();
        break;
      }
      rb.Consume(static_cast<size_t>(static_cast<const uint8_t*>(marker) - p));
      continue;
    }
    if (n < kFrameHeaderSize) break;
    const int32_t length = DecodeInt32(p + 2);
    // A negative or absurd length is no frame: most likely a stray marker.
    if (length < 0 || static_cast<size_t>(length) > max_frame_length_) {
      rb.Consume(1);
      continue;
    }
    EnvelopeResult result = EnvelopeResult::kDone;
    try {
      result = InflateFrame();
    } catch (const std::exception& e) {
      GetDebugLog().LogValue("HandleCompressionPacket", e.what());
    } catch (...) {
      GetDebugLog().LogValue("HandleCompressionPacket", "unknown exception");
    }
    view_ = nullptr;
    check_cache_ = -1;
    if (rb.empty()) break;  // a handler emptied the buffer (never in practice)
    if (result == EnvelopeResult::kGarbage) {
      rb.Consume(1);
      continue;
    }
    const size_t frame_length = static_cast<size_t>(length) + kFrameOverhead;
    if (frame_length > rb.size()) break;  // wait for the rest
    rb.Consume(CheckFrame() == kFrameGood ? frame_length : 1);
  }
  view_ = nullptr;
  check_cache_ = -1;
  in_parse_ = false;
}

TSocketBaseStockProtocol::EnvelopeResult TSocketBaseStockProtocol::InflateFrame() {
  if (FrameCommand() != kFrameCompressed || CheckFrame() != kFrameGood) {
    DeliverCounted();
    return EnvelopeResult::kDone;
  }
  // A complete envelope with a good sum. Every failure below drops it.
  const size_t length = static_cast<size_t>(PayloadLength());
  ByteReader body(std::span<const uint8_t>(Payload(), length));
  uint16_t version = 0, mode = 0, record_size = 0, extension_length = 0;
  uint32_t compressed_length = 0;
  uint8_t inner_command = 0;
  int32_t inner_length = 0;
  uint32_t inner_sum = 0;
  if (!body.GetU16(version) || !body.GetU16(mode) || !body.GetU32(compressed_length) ||
      !body.GetU16(record_size) || !body.GetU16(extension_length)) {
    return EnvelopeResult::kDone;
  }
  if (version < 1 || compressed_length < 1 || record_size < 1 ||
      extension_length < kEnvelopeExtensionSize) {
    return EnvelopeResult::kDone;
  }
  if (!body.GetU8(inner_command) || !body.GetI32(inner_length) || !body.GetU32(inner_sum)) {
    return EnvelopeResult::kDone;
  }
  if (inner_length < 1) return EnvelopeResult::kDone;
  // Sizes beyond the maximum are garbage, as an over-long frame is.
  if (static_cast<size_t>(inner_length) > max_frame_length_ || compressed_length > max_frame_length_) {
    return EnvelopeResult::kGarbage;
  }
  std::span<const uint8_t> compressed;
  if (!body.Skip(extension_length - kEnvelopeExtensionSize) || !body.GetSpan(compressed_length, compressed)) {
    return EnvelopeResult::kDone;
  }
  const size_t r = static_cast<size_t>(inner_length);
  // Deflate never packs more than about 1032 bytes into one, so a claim
  // beyond that cannot be met: refuse it before reserving room for it.
  if (r > size_t{compressed_length} * kMaxInflateRatio + 64) return EnvelopeResult::kDone;
  const size_t inner_size = r + kFrameOverhead;
  if (inner_size > inner_capacity_) {
    inner_.reset(new uint8_t[inner_size]);
    inner_capacity_ = inner_size;
  }
  uint8_t* inner = inner_.get();
  inner[0] = kFrameMarker;
  inner[1] = inner_command;
  EncodeFixed32(inner + 2, static_cast<uint32_t>(inner_length));
  if (!Inflate(compressed.data(), compressed.size(), inner + kFrameHeaderSize, r)) {
    return EnvelopeResult::kDone;
  }
  if (FrameSum(inner + kFrameHeaderSize, r) != inner_sum) return EnvelopeResult::kDone;
  EncodeFixed32(inner + kFrameHeaderSize + r, inner_sum);

  // Deliver the inner frame in the envelope's place; an inner envelope is
  // delivered as it is, never unpacked again.
  view_ = inner;
  view_size_ = inner_size;
  check_cache_ = kFrameGood;
  struct Restore {
    TSocketBaseStockProtocol* self;
    ~Restore() {
      self->view_ = nullptr;
      self->check_cache_ = -1;
    }
  } restore{this};
  DeliverCounted();
  return EnvelopeResult::kDone;
}

void TSocketBaseStockProtocol::DeliverCounted() {
  const uint8_t command = FrameCommand();
  const bool whole = CheckFrame() == kFrameGood;
  DeliverFrame();
  // After the delivery (and what it posted or queued), so that a waiting
  // tool sees the request answered only with its consequences in place.
  if (!whole) return;
  std::atomic<uint32_t>& n = unanswered_[RequestAnswered(command)];
  uint32_t before = n.load(std::memory_order_acquire);
  while (before > 0 && !n.compare_exchange_weak(before, before - 1, std::memory_order_acq_rel)) {
  }
}

bool TSocketBaseStockProtocol::Inflate(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) {
  z_stream& zs = inflater_->zs;
  if (!inflater_->ready) {
    zs = z_stream{};
    if (inflateInit(&zs) != Z_OK) {
      GetDebugLog().LogValue("GetDecompressionData", zs.msg != nullptr ? zs.msg : "inflateInit");
      return false;
    }
    inflater_->ready = true;
  } else if (inflateReset(&zs) != Z_OK) {
    return false;
  }
  zs.next_in = const_cast<Bytef*>(in);
  zs.avail_in = static_cast<uInt>(in_len);
  zs.next_out = out;
  zs.avail_out = static_cast<uInt>(out_len);
  const int rc = inflate(&zs, Z_FINISH);
  // Exactly R bytes must come out; what the stream holds beyond them is
  // not read.
  if (zs.avail_out == 0) return true;
  if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) {
    GetDebugLog().LogValue("GetDecompressionData", zs.msg != nullptr ? zs.msg : "inflate failed");
  }
  return false;
}

// --- Delivery ----------------------------------------------------------------------

void TSocketBaseStockProtocol::SetOnReceiveProgress(ReceiveProgress callback) {
  std::shared_ptr<const ReceiveProgress> p;
  if (callback) p = std::make_shared<const ReceiveProgress>(std::move(callback));
  std::lock_guard<std::mutex> guard(progress_mu_);
  on_progress_ = std::move(p);
  has_progress_.store(on_progress_ != nullptr, std::memory_order_release);
}

void TSocketBaseStockProtocol::RaiseReceiveProgress() {
  if (!has_progress_.load(std::memory_order_acquire)) return;
  const size_t n = BufferedBytes();
  if (n < kFrameHeaderSize) return;
  std::shared_ptr<const ReceiveProgress> cb;
  {
    std::lock_guard<std::mutex> guard(progress_mu_);
    cb = on_progress_;
  }
  if (!cb) return;
  const int32_t buffered = n > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(n);
  const int64_t frame = int64_t{PayloadLength()} + static_cast<int64_t>(kFrameOverhead);
  const int32_t frame_length = frame > INT32_MAX ? INT32_MAX : static_cast<int32_t>(frame);
  Synchronize([&] {
    try {
      (*cb)(*this, buffered, frame_length);
    } catch (...) {
      // A progress display must not disturb the line.
    }
  });
}

void TSocketBaseStockProtocol::DeliverFrame() { RaiseReceiveProgress(); }

}  // namespace qa
