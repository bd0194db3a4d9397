// The signal summary window's summary over 5,000 stocks with eight signal
// labels each: made from scratch (the labels gathered per stock, then the
// filters) and from the kept collection of the date (the filters only).
// Floor: one pass over the same 5,000 ready label lists counting long
// signals, the least any summary must read. Beside it, the market radar's
// refill of 10,000 records into its list view.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "results/FrmJGTJ.h"
#include "results/SignalPopups.h"

namespace {

using namespace qa;

// Times how a signal summary is built with and without gathering its labels again, and how a list
// view is refilled. MakeStocks registers the stocks and installs a collector that answers from the
// shared lists of Prepared, so it must run before CollectJgtjSignals. The collection then goes
// through BuildJgtjSummary with the LongThree filter to become rows. The radar benchmark uses the
// same stocks but puts its own records into the DataManager cache.
constexpr int kStocks = 5000;
constexpr int kLabels = 8;

// The label lists of every stock, prepared once.
std::vector<std::vector<RDataRecord_JGXH>>& Prepared() {
  // Built by the first call and kept for the process, so the collector and the floor read the same
  // lists.
  static std::vector<std::vector<RDataRecord_JGXH>> lists = [] {
    std::vector<std::vector<RDataRecord_JGXH>> out(kStocks);
    for (int i = 0; i < kStocks; ++i) {
      for (int j = 0; j < kLabels; ++j) {
        // Odd j gives kind 1 and even j kind 2, four of each per stock. Stock 0 has its kind 1
        // labels in 组1, 组3, 组5 and 组7; an odd stock has them in even-numbered groups.
        out[i].push_back({"组" + std::to_string((i + j) % 12), "信号" + std::to_string(j), uint8_t(j % 2 ? 1 : 2)});
      }
    }
    return out;
  }();
  return lists;
}

// The stocks and the collector are global and a benchmark function can be entered several times,
// so the flag lets the set-up run once.
void MakeStocks() {
  static bool made = false;
  if (made) return;
  made = true;
  for (int i = 0; i < kStocks; ++i) (void)GetStockManager().AddStockByCode(600000 + i, "股票" + std::to_string(i), 0);
  // Ignores the date and the flag, and finds the list by offset: code 600007 gives list 7. A code
  // outside the range returns false and adds nothing.
  results::SetJgtjCollector([](std::string_view code, int32_t, bool, TDataList_JGXH& labels) {
    const int i = std::stoi(std::string(code)) - 600000;
    if (i < 0 || i >= kStocks) return false;
    for (const RDataRecord_JGXH& r : Prepared()[static_cast<size_t>(i)]) labels.Add(r);
    return true;
  });
}

results::TJgtjFilter LongThree() {
  results::TJgtjFilter f;
  f.kind = 1;
  f.level = 3;
  f.groups = {"组1", "组5"};
  return f;
}

void BM_SummaryUncached5000(benchmark::State& state) {
  MakeStocks();
  std::vector<RCodeText> rows;
  for (auto _ : state) {
    // A new collection in each pass makes the gathering part of the measured time.
    results::TJgtjCollection c;
    results::CollectJgtjSignals(20240628, false, c);
    results::BuildJgtjSummary(c, LongThree(), rows);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_SummaryUncached5000)->Unit(benchmark::kMillisecond);

void BM_SummaryCached5000(benchmark::State& state) {
  MakeStocks();
  results::TJgtjCollection c;
  // Gathered before the loop, so the timed part is the filtering alone.
  results::CollectJgtjSignals(20240628, false, c);
  std::vector<RCodeText> rows;
  for (auto _ : state) {
    results::BuildJgtjSummary(c, LongThree(), rows);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_SummaryCached5000)->Unit(benchmark::kMillisecond);

void BM_FloorOnePassOverSignalLists(benchmark::State& state) {
  const auto& lists = Prepared();
  for (auto _ : state) {
    int passing = 0;
    for (const auto& list : lists) {
      int n = 0;
      for (const RDataRecord_JGXH& r : list) n += r.kind == 1;
      // Every list holds four labels of kind 1, so n ends at 4 and all 5,000 stocks pass.
      passing += n >= 3;
    }
    benchmark::DoNotOptimize(passing);
  }
}
BENCHMARK(BM_FloorOnePassOverSignalLists)->Unit(benchmark::kMillisecond);

void BM_RadarRefill10000(benchmark::State& state) {
  MakeStocks();
  FakeClock clock(45471.4);
  // Must come after the clock it refers to, so that it is destroyed first; the radar likewise
  // comes after its screen.
  ScopedClock scoped(clock);
  MessageLoop loop;
  TScreen screen(1280, 800);
  TStockData_SCLD& cache = *DataManager().GetStockData_SCLD();
  for (int i = 0; i < 10000; ++i) {
    RDataRecords_SCLD r{};
    // Records lie one second apart, as a day is 1.0 and has 86,400 seconds; the last is 9,999
    // seconds after the first.
    r.date_time = 45471.4 + i / 86400.0;
    r.kind = 1;
    r.code = 600000 + i % kStocks;
    const float price = 10.0F + static_cast<float>(i % 7), prev = 10.0F;
    // The floats are copied as raw bytes to offsets 0, 4 and 12 of the data buffer; memcpy needs
    // no alignment there.
    std::memcpy(r.data, &price, 4);
    std::memcpy(r.data + 4, &prev, 4);
    std::memcpy(r.data + 12, &prev, 4);
    cache.Put(r, r.date_time);
  }
  results::TFrmSCLD radar(&screen);
  for (auto _ : state) {
    radar.Refill();
    benchmark::DoNotOptimize(radar.List().ItemCount());
  }
  state.counters["rows"] = radar.List().ItemCount();
}
BENCHMARK(BM_RadarRefill10000)->Unit(benchmark::kMillisecond);

}  // namespace
