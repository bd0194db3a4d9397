// The stock manager's start-up load and its lookups.
//
// Load: a 12,000-stock "StockCode.dat" (names decoded from GBK, pinyin
// initials and variants derived, stocks inserted in order) against the floor
// of reading the same bytes.
// Lookups: 1,000,000 lookups by code text (numeric texts, and prefixed texts
// in the other letter case, which take the case-folded text index) and by integer
// code, in a shuffled order, against the floor of a plain array index.
//
// A stock takes 400 bytes (its per-kind update state is kept only for the
// kinds that were set), so a load touches some 5 MB of heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/SampleStockList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Heap.h"
#include "platform/Text.h"

namespace qa {
namespace {

constexpr int kStocks = 12000;
constexpr int kPrefixed = 2000;
constexpr size_t kLookups = 1000000;

// A program folder holding the sample "StockCode.dat", made once.
struct Fixture {
  std::string dir;
  std::string path;
  std::vector<TSampleStock> stocks;

  Fixture() {
    // The heap as the programs set it up: otherwise glibc hands the top of
    // the heap back after every load and the next load measures this
    // machine's page faults.
    TuneHeapForLongRun();
    std::string tmpl = (std::filesystem::temp_directory_path() / "qa-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    SetProgramDir(dir);  // log lines, if any, land here
    path = dir + "/StockCode.dat";
    stocks = MakeSampleStocks(kStocks, 1);
    if (!WriteStockCodeFile(path, stocks)) throw std::runtime_error("cannot write the stock list");
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Fixture& GetFixture() {
  static Fixture f;
  return f;
}

// A loaded manager, with kPrefixed prefixed stocks added.
TStockManager& LoadedManager() {
  static TStockManager* m = [] {
    auto* manager = new TStockManager;
    if (!manager->LoadStockCodeFile(GetFixture().path)) throw std::runtime_error("load failed");
    for (int i = 0; i < kPrefixed; ++i) manager->AddOrUpdate("hk" + FormatCode6(i * 7 + 1).substr(1), "", 4);
    return manager;
  }();
  return *m;
}

// kLookups indexes into 0..n-1, shuffled.
std::vector<uint32_t> LookupOrder(size_t n) {
  std::vector<uint32_t> order(kLookups);
  for (size_t i = 0; i < kLookups; ++i) order[i] = static_cast<uint32_t>(i % n);
  std::shuffle(order.begin(), order.end(), std::mt19937(11));
  return order;
}

void BM_LoadStockCodeFile(benchmark::State& state) {
  const std::string& path = GetFixture().path;
  for (auto _ : state) {
    TStockManager m;
    if (!m.LoadStockCodeFile(path)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(m.Count());
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
}

// Floor: reading the same bytes.
void BM_ReadStockCodeBytes(benchmark::State& state) {
  const std::string& path = GetFixture().path;
  std::string bytes;
  for (auto _ : state) {
    if (!ReadWholeFile(path, bytes)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * kStocks);
}

void BM_FindStockByCode(benchmark::State& state) {
  const TStockManager& m = LoadedManager();
  std::vector<std::string> texts;
  for (const TSampleStock& s : GetFixture().stocks) texts.push_back(s.code_text);
  const std::vector<uint32_t> order = LookupOrder(texts.size());
  for (auto _ : state) {
    int64_t sum = 0;
    for (uint32_t i : order) sum += m.FindStockByCode(texts[i])->Code();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLookups));
}

void BM_FindStockByCodePrefixed(benchmark::State& state) {
  const TStockManager& m = LoadedManager();
  std::vector<std::string> texts;
  for (const auto& s : m.Stocks()) {
    if (s->Code() == 0) texts.push_back(UpperCase(s->CodeText()));
  }
  const std::vector<uint32_t> order = LookupOrder(texts.size());
  for (auto _ : state) {
    int64_t sum = 0;
    for (uint32_t i : order) sum += m.FindStockByCode(texts[i])->MarketGroup();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLookups));
}

void BM_FindStockByIntCode(benchmark::State& state) {
  const TStockManager& m = LoadedManager();
  std::vector<int32_t> codes;
  for (const TSampleStock& s : GetFixture().stocks) codes.push_back(s.code);
  const std::vector<uint32_t> order = LookupOrder(codes.size());
  for (auto _ : state) {
    int64_t sum = 0;
    for (uint32_t i : order) sum += m.FindStockByIntCode(codes[i])->Code();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLookups));
}

// Floor: the stock at a known array index.
void BM_ArrayIndex(benchmark::State& state) {
  const TStockManager& m = LoadedManager();
  const std::vector<uint32_t> order = LookupOrder(static_cast<size_t>(kStocks));
  for (auto _ : state) {
    int64_t sum = 0;
    for (uint32_t i : order) sum += m.Stocks()[i]->Code();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLookups));
}

BENCHMARK(BM_LoadStockCodeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStockCodeBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindStockByCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindStockByCodePrefixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindStockByIntCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayIndex)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
