// The two data replies that grow with the market, end to end through their
// handlers on the GUI thread:
// - one frame-81 answer of 300 day bars of a stock that no view shows,
//   merged into its per-stock file of 6,000 bars (read, merge, write back);
//   floor: reading and writing that file's bytes;
// - one frame-18 push of 8,000 real-time records through every store of the
//   real-time step (after-hours cache, today's day bars in the stock
//   manager, the real-time store with the nine minute caches and the
//   five-minute store observing it, both tick stores); the first push fills
//   the stores before the timing, each iteration is the next push, three
//   seconds later; floor: copying the push (memcpy).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/StockProtocols.h"
#include "tests/support/FakeProtocolHost.h"

namespace qa {
namespace {

using Host = test::FakeProtocolHost<TStockProtocols_V1>;

// The heap as the programs set it up (platform/Heap.h): freed pages are kept,
// so the figures do not pay this machine's page faults again every iteration.
const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kFileBars = 6000;
constexpr int kReplyBars = 300;
constexpr int kPushRecords = 8000;
constexpr int32_t kCode = 600000;

// A program folder of its own for the run.
struct ProgramFolder {
  ProgramFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qa-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string("/tmp");
    old = ProgramDir();
    SetProgramDir(path);
  }
  ~ProgramFolder() {
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
    SetProgramDir(old);
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path, old;
};

int32_t DayOf(int i) {  // a date per index, increasing (not a calendar)
  return 19900101 + (i / 250) * 10000 + ((i % 250) / 20 + 1) * 100 + (i % 20) + 1;
}

RDataRecords_STK_ORG_K Bar(int i) {
  RDataRecords_STK_ORG_K b{};
  b.code = kCode;
  b.date = DayOf(i);
  b.base = {10000, 10000, 10010 + i % 7, 10100, 9900, 0, 1000 + i, 10000000 + i};
  return b;
}

void PutBody(std::string& out, uint16_t version, uint16_t mode, uint16_t count, uint16_t size,
             const std::string& extension) {
  ByteWriter w(out);
  for (uint16_t v : {version, mode, count, size, static_cast<uint16_t>(extension.size())}) w.PutU16(v);
  out += extension;
}

void BM_HistoryReply300Into6000(benchmark::State& state) {
  ProgramFolder folder;
  MessageLoop loop;
  Host host;
  (void)GetStockManager().AddStockByCode(kCode, "S", 0);
  std::vector<RDataRecords_STK_ORG_K> file(kFileBars);
  for (int i = 0; i < kFileBars; ++i) file[static_cast<size_t>(i)] = Bar(i);
  const std::string path = GetStkFileNameOfCode(1, kCode);
  (void)WriteStkKFile<RDataRecords_STK_ORG_K>(path, file, false);
  // The newest 300 bars again, with new values: they replace the stored ones.
  std::string body;
  PutBody(body, 4, 1, kReplyBars, RDataRecords_STK_ORG_K::kSize, std::string(1, '\x01'));
  ByteWriter w(body);
  for (int i = kFileBars - kReplyBars; i < kFileBars; ++i) {
    RDataRecords_STK_ORG_K b = Bar(i);
    b.base.volume += 1;
    b.EncodeTo(w);
  }
  for (auto _ : state) {
    (void)host.registry().STKDATA().OfferBody(AsBytes(body));
  }
  state.SetBytesProcessed(state.iterations() * kFileBars * int64_t{RDataRecords_STK_ORG_K::kSize});
}
BENCHMARK(BM_HistoryReply300Into6000)->Unit(benchmark::kMicrosecond);

void BM_Floor_ReadWriteFileBytes(benchmark::State& state) {
  ProgramFolder folder;
  const std::string path = folder.path + "/floor.org";
  const std::string bytes(kFileBars * RDataRecords_STK_ORG_K::kSize, 'x');
  (void)WriteFileBuffer(path, AsBytes(bytes), false);
  std::string in;
  for (auto _ : state) {
    (void)ReadWholeFile(path, in);
    (void)WriteFileBuffer(path, AsBytes(in), false);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Floor_ReadWriteFileBytes)->Unit(benchmark::kMicrosecond);

// The codes of a whole market: Shenzhen 000001.., ChiNext 300001.., Shanghai 600000...
int32_t PushCode(int i) { return i < 3000 ? 1 + i : (i < 4500 ? 300001 + i - 3000 : 600000 + i - 4500); }

void EncodePush(std::string& body, int n) {
  body.clear();
  const int32_t t = 93000 + (n * 3 / 60 % 60) * 100 + n * 3 % 60;
  std::string ext;
  ByteWriter(ext).PutI32(20240102);
  ByteWriter(ext).PutI32(t);
  PutBody(body, 4, 0, kPushRecords, 160, ext);
  ByteWriter w(body);
  for (int i = 0; i < kPushRecords; ++i) {
    const int32_t last = 10000 + (n * 7 + i) % 200;
    w.PutI32(PushCode(i));
    w.PutBytes("NAME    ", 8);
    for (int32_t v : {10000, 10000, 10300, 9700, last}) w.PutI32(v);
    for (int level = 0; level < 5; ++level) {
      w.PutI32(last - 10 * (level + 1));
      w.PutI32(100);
    }
    for (int level = 0; level < 5; ++level) {
      w.PutI32(last + 10 * (level + 1));
      w.PutI32(100);
    }
    const int64_t volume = 100 + int64_t{n} * 50 + i % 13;
    for (int64_t v : {volume, volume * last, volume / 2, volume / 2, int64_t{0}, int64_t{0}}) w.PutI64(v);
  }
}

void BM_RealTimePush8000(benchmark::State& state) {
  ProgramFolder folder;
  MessageLoop loop;
  Host host;
  for (int i = 0; i < kPushRecords; ++i) (void)GetStockManager().AddStockByCode(PushCode(i), "S", 0);
  (void)GetRealTimeData();
  for (int m : kMinDataMinutes) (void)GetMinDataByMinutes(m);
  std::string body;
  body.reserve(10 + 8 + kPushRecords * 160);
  int n = 0;
  // The day's first push fills the stores, outside the timing: each timed
  // iteration is the next push into full stores, as through the day.
  EncodePush(body, n++);
  (void)host.registry().RT().OfferBody(AsBytes(body));
  for (auto _ : state) {
    state.PauseTiming();
    EncodePush(body, n++);
    state.ResumeTiming();
    (void)host.registry().RT().OfferBody(AsBytes(body));
  }
  state.SetItemsProcessed(state.iterations() * kPushRecords);
}
BENCHMARK(BM_RealTimePush8000)->Unit(benchmark::kMillisecond);

void BM_Floor_CopyPush(benchmark::State& state) {
  std::string body;
  EncodePush(body, 0);
  std::string copy(body.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), body.data(), body.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_Floor_CopyPush)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
