// Frame parsing and delivery of the quote protocol: many small frames in one
// read, and 1 MB frames plain and compressed, beside zlib's own inflate speed
// on the same stream, and copies of the same bytes (memcpy) as the floor of
// the plain cases. The parse runs on the thread that owns the message
// loop, so the progress event's synchronised call runs inline: the figures
// are the frame layer's own cost, not a thread hand-over.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "platform/Coding.h"
#include "platform/Loop.h"
#include "quote/SocketBaseStockProtocol.h"

namespace qa {
namespace {

class CountingProtocol : public TStockProtocolThread {
 public:
  CountingProtocol() : TStockProtocolThread(std::make_unique<TTcpSocket>()) {}
  ~CountingProtocol() override { StopAndJoin(); }
  int64_t frames = 0;
  uint64_t bytes = 0;

 protected:
  void DeliverFrame() override {
    TStockProtocolThread::DeliverFrame();
    if (CheckFrame() == kFrameGood) {  // as every handler does first
      ++frames;
      bytes += static_cast<uint64_t>(PayloadLength());
    }
  }
};

// Synthetic bar records: small steps around a price, as history replies hold.
std::string MarketBytes(size_t n) {
  std::string out;
  out.reserve(n + 32);
  std::mt19937 rng(42);
  int32_t price = 1000000;
  int32_t date = 20200101;
  while (out.size() < n) {
    uint8_t rec[32];
    price += static_cast<int32_t>(rng() % 2001) - 1000;
    EncodeFixed32(rec, static_cast<uint32_t>(date++));
    for (int i = 0; i < 4; ++i) EncodeFixed32(rec + 4 + 4 * i, static_cast<uint32_t>(price + static_cast<int32_t>(rng() % 500)));
    EncodeFixed64(rec + 20, rng() % 100000000);
    EncodeFixed32(rec + 28, rng() % 1000);
    out.append(reinterpret_cast<const char*>(rec), sizeof(rec));
  }
  out.resize(n);
  return out;
}

std::string Deflate(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(data.data()), data.size(), 6);
  out.resize(n);
  return out;
}

std::string EnvelopeFrame(uint8_t inner_command, const std::string& inner, const std::string& z) {
  std::string body(kEnvelopeHeaderSize + kEnvelopeExtensionSize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(body.data());
  EncodeFixed16(p, 1);
  EncodeFixed16(p + 2, 0);
  EncodeFixed32(p + 4, static_cast<uint32_t>(z.size()));
  EncodeFixed16(p + 8, 1);
  EncodeFixed16(p + 10, kEnvelopeExtensionSize);
  p[12] = inner_command;
  EncodeFixed32(p + 13, static_cast<uint32_t>(inner.size()));
  EncodeFixed32(p + 17, FrameSum(reinterpret_cast<const uint8_t*>(inner.data()), inner.size()));
  body += z;
  return TSocketBaseStockProtocol::BuildFrame(kFrameCompressed, body.data(), body.size());
}

constexpr int kFrames = 100000;

// kFrames frames of 24 payload bytes, as one read brings them.
std::string SmallFrameStream() {
  std::string stream;
  const std::string payload = MarketBytes(24);
  for (int i = 0; i < kFrames; ++i) TSocketBaseStockProtocol::AppendFrame(stream, 18, payload.data(), payload.size());
  return stream;
}

void SmallFrames(benchmark::State& state, bool with_progress) {
  MessageLoop loop;
  CountingProtocol p;
  int64_t progress = 0;
  if (with_progress) p.SetOnReceiveProgress([&](TSocketBaseStockProtocol&, int32_t, int32_t) { ++progress; });
  const std::string stream = SmallFrameStream();
  for (auto _ : state) {
    p.ReceiveBytes(stream.data(), stream.size());
  }
  if (p.frames != kFrames * static_cast<int64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetItemsProcessed(p.frames);
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
  benchmark::DoNotOptimize(progress);
}

void BM_SmallFramesOneRead(benchmark::State& state) { SmallFrames(state, false); }
void BM_SmallFramesOneReadWithProgress(benchmark::State& state) { SmallFrames(state, true); }
BENCHMARK(BM_SmallFramesOneRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallFramesOneReadWithProgress)->Unit(benchmark::kMillisecond);

// The floor of the frame cases: copying the same bytes once (memcpy).
void FloorCopy(benchmark::State& state, const std::string& bytes) {
  std::string copy(bytes.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}

void BM_FloorCopySmallFrameStream(benchmark::State& state) { FloorCopy(state, SmallFrameStream()); }
BENCHMARK(BM_FloorCopySmallFrameStream)->Unit(benchmark::kMillisecond);

constexpr size_t kBig = 1 << 20;

void BM_LargeFramePlain(benchmark::State& state) {
  MessageLoop loop;
  CountingProtocol p;
  const std::string inner = MarketBytes(kBig);
  const std::string frame = TSocketBaseStockProtocol::BuildFrame(81, inner.data(), inner.size());
  for (auto _ : state) p.ReceiveBytes(frame.data(), frame.size());
  if (p.frames != static_cast<int64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetBytesProcessed(static_cast<int64_t>(kBig) * state.iterations());
}
BENCHMARK(BM_LargeFramePlain)->Unit(benchmark::kMicrosecond);

// The same frame arriving in 64 KiB reads, as a socket gives it.
void BM_LargeFramePlainIn64KReads(benchmark::State& state) {
  MessageLoop loop;
  CountingProtocol p;
  const std::string inner = MarketBytes(kBig);
  const std::string frame = TSocketBaseStockProtocol::BuildFrame(81, inner.data(), inner.size());
  for (auto _ : state) {
    for (size_t at = 0; at < frame.size(); at += 65536) {
      p.ReceiveBytes(frame.data() + at, std::min<size_t>(65536, frame.size() - at));
    }
  }
  if (p.frames != static_cast<int64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetBytesProcessed(static_cast<int64_t>(kBig) * state.iterations());
}
BENCHMARK(BM_LargeFramePlainIn64KReads)->Unit(benchmark::kMicrosecond);

void BM_FloorCopyLargeFrame(benchmark::State& state) {
  const std::string inner = MarketBytes(kBig);
  FloorCopy(state, TSocketBaseStockProtocol::BuildFrame(81, inner.data(), inner.size()));
}
BENCHMARK(BM_FloorCopyLargeFrame)->Unit(benchmark::kMicrosecond);

// Bytes processed count the inflated payload, as for the plain frame.
void BM_LargeFrameCompressed(benchmark::State& state) {
  MessageLoop loop;
  CountingProtocol p;
  const std::string inner = MarketBytes(kBig);
  const std::string z = Deflate(inner);
  const std::string frame = EnvelopeFrame(81, inner, z);
  for (auto _ : state) p.ReceiveBytes(frame.data(), frame.size());
  if (p.frames != static_cast<int64_t>(state.iterations())) state.SkipWithError("frames lost");
  state.SetBytesProcessed(static_cast<int64_t>(kBig) * state.iterations());
  state.counters["ratio"] = static_cast<double>(z.size()) / static_cast<double>(inner.size());
}
BENCHMARK(BM_LargeFrameCompressed)->Unit(benchmark::kMicrosecond);

// zlib alone on the same stream: the floor of the compressed case.
void BM_ZlibInflateOnly(benchmark::State& state) {
  const std::string inner = MarketBytes(kBig);
  const std::string z = Deflate(inner);
  std::string out(kBig, '\0');
  z_stream zs{};
  inflateInit(&zs);
  for (auto _ : state) {
    inflateReset(&zs);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data()));
    zs.avail_in = static_cast<uInt>(z.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate");
    benchmark::DoNotOptimize(out.data());
  }
  inflateEnd(&zs);
  state.SetBytesProcessed(static_cast<int64_t>(kBig) * state.iterations());
}
BENCHMARK(BM_ZlibInflateOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
