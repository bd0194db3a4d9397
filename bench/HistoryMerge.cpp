// History merge over a synthetic market: one batch of 500 per-date base
// files of 5,000 stocks each, folded into 5,000 new per-stock files. Reports
// the wall time, the peak resident memory the merge adds, and the longest
// single hold of the global data lock.
//
// Floors: reading the same per-date bytes and writing the same per-stock
// bytes with the same atomic, synced rewrite (what any merge must pay on this
// disk), and the same without syncing.
#include "core/files/HistoryMerge.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Threads.h"

namespace qa {
namespace {

constexpr int kStocks = 5000;
constexpr int kDates = 500;
constexpr int32_t kFirstDate = 20240000;  // dates kFirstDate + i: all newer than the cut-off
constexpr size_t kRecordSize = RDataRecords_STK_ORG_K::kSize;

int32_t CodeOf(int i) { return i < 2500 ? 600000 + i : 1 + i; }

bool g_market_made = false;

// The market: a program folder with the per-date files, made once.
const std::string& MarketDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qa-bench-merge-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    std::filesystem::create_directories(tmpl + "/History");
    std::vector<RDataRecords_STK_ORG_K> recs(kStocks);
    for (int d = 0; d < kDates; ++d) {
      const int32_t date = kFirstDate + d;
      for (int i = 0; i < kStocks; ++i) {
        RDataRecords_STK_ORG_K& r = recs[static_cast<size_t>(i)];
        r = {};
        r.code = CodeOf(i);
        r.date = date;
        r.base.close = 1000 + (i * 7 + d * 13) % 5000;
        r.base.volume = 100 + d;
      }
      std::string bytes;
      if (!ScrambleKRecords<RDataRecords_STK_ORG_K>(recs, bytes)) std::abort();
      std::ofstream f(tmpl + "/History/" + std::to_string(date) + ".org", std::ios::binary);
      f << "QABASE" << bytes;
    }
    g_market_made = true;
    return tmpl;
  }();
  return dir;
}

void ResetOutput() {
  std::filesystem::remove_all(MarketDir() + "/STK");
  std::string list;
  for (int d = 0; d < kDates; ++d) list += std::to_string(kFirstDate + d) + ".org\n";
  std::ofstream(MarketDir() + "/History/DownDate.txt", std::ios::binary) << list;
}

// Resident set in KiB: the current one, or the peak since ResetPeak.
int64_t ProcStatusKiB(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::string(key).size()));
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Setup {
  Setup() : clock(conv::EncodeDate(2024, 1, 1)), scoped(clock) {
    SetProgramDir(MarketDir());
  }
  FakeClock clock;
  ScopedClock scoped;
};

void BM_MergeOneBatch(benchmark::State& state) {
  Setup setup;
  int64_t peak_kib = 0;
  int64_t lock_ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetOutput();
    const int64_t before = ProcStatusKiB("VmRSS:");
    ResetPeak();
    state.ResumeTiming();
    const TMergeReport report = MergeDownloadedHistory(GlobalDataLock());
    state.PauseTiming();
    peak_kib = std::max(peak_kib, ProcStatusKiB("VmHWM:") - before);
    lock_ns = std::max(lock_ns, report.longest_lock_hold_ns);
    if (report.stocks_saved != kStocks || report.batches.size() != 1) state.SkipWithError("merge incomplete");
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = static_cast<double>(peak_kib) / 1024;
  state.counters["lock_hold_ms"] = static_cast<double>(lock_ns) / 1e6;
  state.counters["records"] = static_cast<double>(kStocks) * kDates;
}

// Reads every per-date file and writes every per-stock file of the same size.
void Floor(benchmark::State& state, bool synced) {
  Setup setup;
  const std::string out_dir = MarketDir() + "/STK/RX/";
  const std::string stock_bytes(kDates * kRecordSize, 'x');
  for (auto _ : state) {
    state.PauseTiming();
    ResetOutput();
    std::filesystem::create_directories(out_dir);
    state.ResumeTiming();
    int64_t read = 0;
    for (int d = 0; d < kDates; ++d) {
      std::string bytes;
      if (!ReadWholeFile(MarketDir() + "/History/" + std::to_string(kFirstDate + d) + ".org", bytes)) {
        state.SkipWithError("read failed");
      }
      read += static_cast<int64_t>(bytes.size());
    }
    benchmark::DoNotOptimize(read);
    for (int i = 0; i < kStocks; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%06d.org", CodeOf(i));
      if (synced) {
        if (!ReplaceFileAtomic(out_dir + name, stock_bytes)) state.SkipWithError("write failed");
      } else {
        std::ofstream(out_dir + name, std::ios::binary) << stock_bytes;
      }
    }
  }
}

void BM_FloorSameBytesSynced(benchmark::State& state) { Floor(state, true); }
void BM_FloorSameBytesUnsynced(benchmark::State& state) { Floor(state, false); }

BENCHMARK(BM_MergeOneBatch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorSameBytesSynced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FloorSameBytesUnsynced)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The market folder goes with the process.
struct Cleanup {
  ~Cleanup() {
    if (!g_market_made) return;
    std::error_code ec;
    std::filesystem::remove_all(MarketDir(), ec);
  }
} cleanup;

}  // namespace
}  // namespace qa
