// The plate tree rebuilt from a "SysKS.dat" of 60,000 lines (three
// categories, 300 plates, up to three levels), with each plate's lines
// together (as the server sends them) and interleaved, and with loading the
// file; floor: one pass that copies every entry's code into a list, the
// least a rebuild must touch.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/StockPlate.h"
#include "core/TextLines.h"
#include "platform/Files.h"
#include "platform/Heap.h"

namespace {

const bool kHeapTuned = (qa::TuneHeapForLongRun(), true);

constexpr int kLines = 60000;

// grouped: a plate's lines one after another, as the server sends them;
// else every line in another plate than the one before (the worst case).
std::vector<std::string> MakeLines(bool grouped) {
  static const char* kCategories[] = {"行业", "概念", "地域"};
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const int plate = grouped ? i / (kLines / 300) : i % 300;
    std::string line = std::string(kCategories[plate % 3]) + ",板块" + std::to_string(plate) + ",";
    if (plate % 5 == 0) line += "子" + std::to_string(plate % 7);  // a third level now and then
    line += ",,," + std::to_string(600000 + i / 3);
    lines.push_back(std::move(line));
  }
  return lines;
}

struct Folder {
  explicit Folder(bool grouped = true) {
    char tmpl[] = "/tmp/qa_bench_platesXXXXXX";
    path = mkdtemp(tmpl);
    qa::SetProgramDir(path);
    (void)qa::WriteTextLines(qa::ProgramPath("SysKS.dat"), MakeLines(grouped));
  }
  ~Folder() { (void)qa::RemoveDirectoryTree(path); }
  std::string path;
};

void BM_TreeRebuild(benchmark::State& state, bool grouped) {
  Folder folder(grouped);
  qa::TSysStockPlate plates;
  if (!plates.Load()) state.SkipWithError("no plates");
  for (auto _ : state) {
    plates.RebuildTree();
    benchmark::DoNotOptimize(plates.Root().HasChildren());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LoadAndRebuild(benchmark::State& state) {
  Folder folder;
  qa::TSysStockPlate plates;
  for (auto _ : state) {
    benchmark::DoNotOptimize(plates.Load());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_FloorCopyCodes(benchmark::State& state) {
  Folder folder;
  qa::TSysStockPlate plates;
  if (!plates.Load()) state.SkipWithError("no plates");
  for (auto _ : state) {
    std::vector<std::string> codes;
    codes.reserve(plates.Entries().size());
    for (const qa::TStockKindInfo& e : plates.Entries()) codes.push_back(e.code);
    benchmark::DoNotOptimize(codes.data());
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

BENCHMARK_CAPTURE(BM_TreeRebuild, grouped, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeRebuild, interleaved, false)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorCopyCodes)->Unit(benchmark::kMillisecond);

}  // namespace
