// The card room's frame reader over 10,000 small room frames, beside a
// plain pass over the same bytes (the floor: every byte read once).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cardroom/RoomFrame.h"

namespace {

using namespace qa::cardroom;

const std::string& TenThousandFrames() {
  static const std::string bytes = [] {
    std::string s;
    for (int i = 0; i < 10000; ++i) {
      std::string payload(4, '\0');
      const int32_t table = 1 + i % 30;
      std::memcpy(payload.data(), &table, 4);
      s += BuildRoomFrame('!', i % 2 ? '6' : '7', payload);
    }
    return s;
  }();
  return bytes;
}

void BM_ProcessBufferOneRead(benchmark::State& state) {
  const std::string& bytes = TenThousandFrames();
  for (auto _ : state) {
    TRoomFrameReader reader;
    int frames = 0;
    reader.Append(bytes.data(), bytes.size());
    (void)reader.ProcessBuffer([&](const TRoomFrame& f) { frames += f.subtype; });
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["frames"] = 10000;
}
BENCHMARK(BM_ProcessBufferOneRead);

// The same bytes in reads of a TCP segment's size: frames split across reads.
void BM_ProcessBufferSegments(benchmark::State& state) {
  const std::string& bytes = TenThousandFrames();
  for (auto _ : state) {
    TRoomFrameReader reader;
    int frames = 0;
    for (size_t at = 0; at < bytes.size(); at += 1460) {
      reader.Append(bytes.data() + at, std::min<size_t>(1460, bytes.size() - at));
      (void)reader.ProcessBuffer([&](const TRoomFrame& f) { frames += f.subtype; });
    }
    benchmark::DoNotOptimize(frames);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProcessBufferSegments);

// The floor: one pass that sums every byte.
void BM_PlainScan(benchmark::State& state) {
  const std::string& bytes = TenThousandFrames();
  for (auto _ : state) {
    uint32_t sum = RoomFrameSum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_PlainScan);

}  // namespace
