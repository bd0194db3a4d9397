// The cloud windows' paths that grow with the server's picks, each beside
// one plain pass over the same records as its floor:
//  - the resonance filter of the cloud-stock windows (the stocks standing
//    in at least two lists) over 5 lists x 2,000 records (one hash count);
//  - the radar statistics' 次数 of every kept row over 20,000 radar
//    records of 2,000 stocks;
//  - filling the four resonance grids with 4 x 500 stocks (names, change
//    percents from the real-time store, ordered by change percent).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RecordHelpers.h"
#include "results/FrmDJGZ_ZFPM.h"
#include "results/FrmSCLD_ZFTJ.h"
#include "results/StockView_PZYG.h"

namespace {

using namespace qa;

std::vector<RDataRecords_PZYG> CloudPicks() {
  // Five lists of 2,000 codes out of 6,000: many stocks in two lists or more.
  std::vector<RDataRecords_PZYG> picks;
  for (int list = 0; list < 5; ++list) {
    for (int i = 0; i < 2000; ++i) {
      picks.push_back(results::MakePzygRecord(static_cast<uint8_t>(list), 0, 600000 + (i * 7 + list * 1300) % 6000));
    }
  }
  return picks;
}

void BM_ResonanceFilter5x2000(benchmark::State& state) {
  const std::vector<RDataRecords_PZYG> picks = CloudPicks();
  for (auto _ : state) {
    std::vector<RDataRecords_PZYG> kept = results::KeepCodesInAtLeast(picks, 2);
    benchmark::DoNotOptimize(kept.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(picks.size()));
}
BENCHMARK(BM_ResonanceFilter5x2000);

void BM_ResonanceFilterFloorOnePass(benchmark::State& state) {
  const std::vector<RDataRecords_PZYG> picks = CloudPicks();
  for (auto _ : state) {
    std::vector<RDataRecords_PZYG> copy;
    copy.reserve(picks.size());
    for (const RDataRecords_PZYG& r : picks) {
      if (r.value > 0) copy.push_back(r);
    }
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(picks.size()));
}
BENCHMARK(BM_ResonanceFilterFloorOnePass);

std::vector<RDataRecords_SCLD> RadarRecords() {
  std::vector<RDataRecords_SCLD> all;
  for (int i = 0; i < 20000; ++i) {
    RDataRecords_SCLD r{};
    r.date_time = 45000 + 0.375 + (i % 240) / 1440.0;
    r.kind = 1;
    r.code = 600000 + (i * 13) % 2000;
    all.push_back(r);
  }
  return all;
}

void BM_RadarCounts20000(benchmark::State& state) {
  const std::vector<RDataRecords_SCLD> all = RadarRecords();
  const std::vector<RDataRecords_SCLD> kept = LatestScldSince(all, 0);
  for (auto _ : state) {
    std::vector<int> counts = results::RadarCatchCounts(all, kept);
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_RadarCounts20000);

void BM_RadarCountsFloorOnePass(benchmark::State& state) {
  const std::vector<RDataRecords_SCLD> all = RadarRecords();
  for (auto _ : state) {
    double sum = 0;
    for (const RDataRecords_SCLD& r : all) sum += r.date_time;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size()));
}
BENCHMARK(BM_RadarCountsFloorOnePass);

std::vector<RDataRecords_DJGZ> ResonanceStocks() {
  static bool made = false;
  if (!made) {
    made = true;
    for (int i = 0; i < 2000; ++i) {
      (void)GetStockManager().AddStockByCode(600000 + i, "股票" + std::to_string(i), 0);
      RRealTimeRecord q;
      q.code = 600000 + i;
      q.prev_close = 10000;
      q.last = 9000 + (i * 37) % 2000;
      GetRealTimeData().Update(q, false);
    }
  }
  std::vector<RDataRecords_DJGZ> records;
  for (int i = 0; i < 2000; ++i) records.push_back({600000 + i, 2 + i % 4});
  return records;
}

void BM_ResonanceGrids4x500(benchmark::State& state) {
  const std::vector<RDataRecords_DJGZ> records = ResonanceStocks();
  MessageLoop loop;
  TScreen screen(1280, 800);
  TForm host(&screen);
  host.SetClientSize(622, 451);
  auto view = CreateView<results::TStockView_DJGZ_ZFPM>(&host);
  for (auto _ : state) {
    view->Fill(records);
    benchmark::DoNotOptimize(view->Grid(3).Grid().GetRowCount());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_ResonanceGrids4x500);

void BM_ResonanceGridsFloorOnePass(benchmark::State& state) {
  const std::vector<RDataRecords_DJGZ> records = ResonanceStocks();
  for (auto _ : state) {
    std::vector<std::string> names;
    names.reserve(records.size());
    for (const RDataRecords_DJGZ& r : records) {
      if (GetStockManager().FindStockByIntCode(r.key) != nullptr) names.push_back(std::to_string(r.key));
    }
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_ResonanceGridsFloorOnePass);

}  // namespace
