// Start-up's load of "GridStyle.Xml" when the file is damaged or hostile:
// each case writes its file (untimed), then times LoadProcessGridStyles as
// the program's start-up runs it. A hostile file must cost no more than a
// bounded read: every case stays far under the 2 s a start-up may take.
// The counters give the file's size and nesting depth.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchFolder.h"
#include "platform/Files.h"
#include "views/GridStyles.h"

namespace {

const std::string& Folder() {
  static const std::string dir = [] {
    std::string d = qa::bench::ProcessFolder("gridstyle");
    qa::SetProgramDir(d);
    return d;
  }();
  return dir;
}

struct Damaged {
  std::string text;
  int depth;
};

// 10^6 nested elements, closed (7 MB): parses, then is refused by depth.
Damaged Deep() {
  constexpr int kDepth = 1000000;
  Damaged d;
  d.text.reserve(9 + kDepth * 7 + 10);
  d.text = "<DataSet>";
  for (int i = 0; i < kDepth; ++i) d.text += "<a>";
  for (int i = 0; i < kDepth; ++i) d.text += "</a>";
  d.text += "</DataSet>";
  d.depth = kDepth + 1;
  return d;
}

// `n` incomplete user styles of one column each.
Damaged ManyStyles(int n) {
  Damaged d;
  d.text = "<?xml version=\"1.0\"?>\n<DataSet>\n";
  for (int i = 0; i < n; ++i) {
    d.text += "  <SubItem Name=\"用户样式" + std::to_string(i) +
              "\">\n    <SubItems ColIndex=\"1\" ColWidth=\"70\" DataColIndex=\"0\" Name=\"代码\"/>\n  </SubItem>\n";
  }
  d.text += "</DataSet>\n";
  d.depth = 3;
  return d;
}

Damaged Cut17() {
  Damaged d;
  d.text = std::string("<?xml version=\"1.0\"?>").substr(0, 17);
  d.depth = 0;
  return d;
}

void LoadDamaged(benchmark::State& state, const Damaged& file) {
  const std::string path = Folder() + "/" + qa::kGridStyleFileName;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(path + ".bad");
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(file.text.data(), static_cast<std::streamsize>(file.text.size()));
    }
    state.ResumeTiming();
    qa::TXMLGridStyleDataSet& doc = qa::LoadProcessGridStyles(Folder(), nullptr);
    benchmark::DoNotOptimize(doc.StyleCount());
  }
  state.counters["file_bytes"] = static_cast<double>(file.text.size());
  state.counters["depth"] = file.depth;
  qa::FreeProcessGridStyles();
}

void BM_GridStyle_Nested1e6(benchmark::State& state) {
  static const Damaged file = Deep();
  LoadDamaged(state, file);
}
void BM_GridStyle_UserStyles400k(benchmark::State& state) {
  static const Damaged file = ManyStyles(400000);
  LoadDamaged(state, file);
}
// Just under the size bound: parsed, styles beyond the count dropped.
void BM_GridStyle_UserStyles130k(benchmark::State& state) {
  static const Damaged file = ManyStyles(130000);
  LoadDamaged(state, file);
}
void BM_GridStyle_UserStylesAtBound(benchmark::State& state) {
  static const Damaged file = ManyStyles(qa::kMaxUserGridStyles);
  LoadDamaged(state, file);
}
void BM_GridStyle_Cut17Bytes(benchmark::State& state) {
  static const Damaged file = Cut17();
  LoadDamaged(state, file);
}

}  // namespace

BENCHMARK(BM_GridStyle_Nested1e6)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GridStyle_UserStyles400k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GridStyle_UserStyles130k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GridStyle_UserStylesAtBound)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_GridStyle_Cut17Bytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
