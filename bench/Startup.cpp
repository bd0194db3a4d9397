// The program's global start-up over a market of 12,000 stocks with 600
// per-date history files (the start-up reads those of the last 100 days),
// against the floor of reading the same files' bytes; and the my-stock
// colour of 5,000 grid rows with 500 my stocks, against one hash look-up
// per row.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/Globals.h"
#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "quote/GlobalAccessors.h"

namespace qa {
namespace {

// Times a start-up from files on disk and a colour look-up per grid row, each beside a floor on
// the same data. StartupMarket writes a program folder, sets the clock and lists in read_files
// what the floor reads. The start-up benchmark frees the globals before each pass, so that each
// one loads anew. ColourMarket fills the global stock manager and my-stock list directly, without
// files. Both fixtures change process-wide state and undo it in their destructors, so they must
// not be alive together.
constexpr int kStocks = 12000;
constexpr int kDateFiles = 600;
constexpr int kRecordsPerDateFile = 1000;
constexpr int32_t kToday = 20240628;

// Sorted by code text, as the program writes "StockCode.dat".
int32_t CodeOfBench(int i) { return i < 6000 ? 1 + i : 600000 + (i - 6000); }

// clock must be declared before scoped, which is built from it and destroyed first. Both are in
// place while the constructor body writes the files and while the destructor body frees the
// globals.
struct StartupMarket {
  std::string dir;
  FakeClock clock{*conv::YmdToDate(kToday) + 10.0 / 24};
  ScopedClock scoped{clock};
  std::vector<std::string> read_files;  // what the start-up reads

  StartupMarket() {
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/qa-bench-startup-XXXXXX";
    dir = ::mkdtemp(tmpl);
    SetProgramDir(dir);
    std::string list;
    ByteWriter w(list);
    for (int i = 0; i < kStocks; ++i) {
      const int32_t code = CodeOfBench(i);
      char text[8];
      std::snprintf(text, sizeof text, "%06d", code);
      RStockCodeRecord::Make(code, text, "股票").EncodeTo(w);
      // Index 5999 is code 006000 and the next is 600000, so adding 490001 here keeps the file
      // sorted. The file then holds 12,001 records.
      if (i == 5999) RStockCodeRecord::Make(490001, "490001", "上证指数").EncodeTo(w);
    }
    WriteFileBytes(JoinPath(dir, "StockCode.dat"), list);
    read_files.push_back(JoinPath(dir, "StockCode.dat"));
    ForceDirectories(JoinPath(dir, "History"));
    // One file a calendar day back from yesterday.
    const TDateTime today = *conv::YmdToDate(kToday);
    // For 20240628 this is 20240320. It has to match how far back the start-up reads, or the floor
    // would cover other files.
    const int32_t oldest_read = conv::DateToYmd(today - 100);
    for (int d = 1; d <= kDateFiles; ++d) {
      const int32_t date = conv::DateToYmd(today - d);
      std::string bytes;
      ByteWriter f(bytes);
      for (int i = 0; i < kRecordsPerDateFile; ++i) {
        RDataRecords_STK_ORG_K r{};
        // The step is 12000 / 1000 = 12, which spreads the records over the whole market: i = 1
        // gives code 13, i = 500 gives 600000. The first record is the index 490001.
        r.code = i == 0 ? 490001 : CodeOfBench(i * (kStocks / kRecordsPerDateFile));
        r.date = date;
        r.base.open = r.base.close = r.base.high = r.base.low = 10000;
        r.base.volume = 1000;
        r.EncodeTo(f);
      }
      const std::string path = JoinPath(dir, "History/" + std::to_string(date) + ".org");
      WriteFileBytes(path, bytes);
      // Dates written as year, month, day compare like calendar dates. The last 100 of the 600
      // files pass, which makes 101 paths with the stock list.
      if (date >= oldest_read) read_files.push_back(path);
    }
  }
  ~StartupMarket() {
    // The globals are released while their folder still exists; the folder goes last.
    app::FreeApplicationGlobals();
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    RemoveDirectoryTree(dir);
  }
  static void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

void BM_InitApplicationGlobals(benchmark::State& state) {
  StartupMarket market;
  app::TGlobalsEnv env;
  env.box = [](const std::string&, const std::string&) {};
  env.make_service_thread = false;
  for (auto _ : state) {
    // Clearing away the previous pass is not timed. It also runs before the first pass, when this
    // benchmark has not yet initialised anything.
    state.PauseTiming();
    app::FreeApplicationGlobals();
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
    state.ResumeTiming();
    benchmark::DoNotOptimize(app::InitApplicationGlobals(env));
  }
  state.counters["stocks"] = GetStockManager().Count();
  // This is the length of the fixture's own list, not a count taken during the start-up.
  state.counters["files_read"] = static_cast<double>(market.read_files.size());
}
BENCHMARK(BM_InitApplicationGlobals)->Unit(benchmark::kMillisecond);

// Floor: reading the bytes of the same files.
void BM_InitApplicationGlobals_Floor(benchmark::State& state) {
  StartupMarket market;
  std::string buffer;
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : market.read_files) {
      // The buffer is reused from file to file, and a file that fails to read adds nothing to the
      // total.
      if (ReadWholeFile(path, buffer)) total += buffer.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_InitApplicationGlobals_Floor)->Unit(benchmark::kMillisecond);

constexpr int kRows = 5000;
constexpr int kMine = 500;

// Clears the global stocks and my-stock list before filling them, so leftovers of another
// benchmark do not count.
struct ColourMarket {
  std::vector<std::string> rows;
  ColourMarket() {
    TStockManager& m = GetStockManager();
    m.ClearStocks();
    for (int i = 0; i < kRows; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "%06d", 600000 + i);
      rows.emplace_back(text);
      (void)m.AddStockByCode(600000 + i, "股票", 0);
    }
    app::MyStocks().clear();
    // Takes every tenth stock, as 5000 / 500 = 10: 600000, 600010 and so on up to 604990, spread
    // evenly over the rows.
    for (int i = 0; i < kMine; ++i) app::MyStocks().push_back(m.FindStockByIntCode(600000 + i * (kRows / kMine)));
  }
  ~ColourMarket() {
    // The list holds plain pointers to the manager's stocks, so it is emptied before they are
    // cleared.
    app::MyStocks().clear();
    GetStockManager().ClearStocks();
  }
};

void BM_GetMyStockColor(benchmark::State& state) {
  ColourMarket market;
  for (auto _ : state) {
    uint32_t sum = 0;
    // Summing the colours gives each result a use, so no call can be dropped.
    for (const std::string& code : market.rows) sum += app::GetMyStockColor(code, 1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GetMyStockColor)->Unit(benchmark::kMicrosecond);

void BM_GetMyStockColor_Floor(benchmark::State& state) {
  ColourMarket market;
  std::unordered_set<std::string> mine;
  // The set is built before the loop, so only the look-ups are timed. CodeText must have the same
  // six-digit form as the rows for a look-up to hit.
  for (const TStock* s : app::MyStocks()) mine.insert(s->CodeText());
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const std::string& code : market.rows) sum += mine.count(code) != 0 ? 2 : 1;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GetMyStockColor_Floor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
