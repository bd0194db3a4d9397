// The updater's file reply: a 50 MB reply 242 fed to the frame layer in
// 16 KB reads (a progress step on every pass, the content copied out once
// at the end, as the client thread does), beside a plain memcpy of the same
// bytes in the same pieces.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "updater/UpdateFrames.h"

namespace {

using namespace qa::updater;

constexpr size_t kContent = 50u << 20;
constexpr size_t kRead = 16u << 10;

const std::string& Reply() {
  static const std::string reply = [] {
    std::string payload(TFileVersionRecord::kNameBytes, ' ');
    std::memcpy(payload.data(), "QaStock2.exe", 12);
    const uint32_t size = kContent;
    payload.append(reinterpret_cast<const char*>(&size), 4);
    std::string content(kContent, '\0');
    for (size_t i = 0; i < kContent; ++i) content[i] = static_cast<char>(i * 131 + (i >> 12));
    payload += content;
    return EncodeFrame(kFrameFile, payload);
  }();
  return reply;
}

void BM_ParseFileReply(benchmark::State& state) {
  const std::string& reply = Reply();
  for (auto _ : state) {
    TFrameLayer layer(int64_t{64} << 20);
    size_t progress = 0;
    std::string data;
    for (size_t at = 0; at < reply.size(); at += kRead) {
      const size_t n = std::min(kRead, reply.size() - at);
      (void)layer.Feed(reply.data() + at, n, [&](const TFrameView& v) {
        if (v.buffered < kFileHeadSize) return;
        benchmark::DoNotOptimize(FileReplyName(v.payload));
        benchmark::DoNotOptimize(FileReplySize(v.payload));
        ++progress;
        if (v.complete && v.sum_good) {
          data.assign(reinterpret_cast<const char*>(v.payload.data()) + TFileVersionRecord::kSize,
                      v.payload.size() - TFileVersionRecord::kSize);
        }
      });
    }
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(progress);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseFileReply)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
  const std::string& reply = Reply();
  for (auto _ : state) {
    std::vector<char> out(reply.size());
    for (size_t at = 0; at < reply.size(); at += kRead) {
      const size_t n = std::min(kRead, reply.size() - at);
      std::memcpy(out.data() + at, reply.data() + at, n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
