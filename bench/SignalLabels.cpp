// The signal labels of 5,000 stocks on one date, every source asked (the
// caches of the signal lists filled as after a day of pushes, each stock with
// a day record of the date), against the floor of one cache look-up per
// stock.
#include "quote/SignalLabels.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "quote/DataManager.h"
#include "quote/ReplyCaches.h"

namespace qa {
namespace {

constexpr int kStocks = 5000;
constexpr int32_t kDate = 20240628;

// Stocks 600000.. with a day record of the date; every tenth stock is in the
// hint, life/death, intraday-pick and signal caches, every fifth has a
// mid-term buy and a region level.
const std::vector<std::string>& Market() {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    TStockManager& m = GetStockManager();
    TDataManager& dm = DataManager();
    std::vector<RDataRecords_TS> ts;
    std::vector<RDataRecords_SSXH> ssxh;
    std::vector<RDataRecords_PZYG> pzyg;
    std::vector<RDataRecord_DYWQ_ZB> signals;
    for (int i = 0; i < kStocks; ++i) {
      const int32_t code = 600000 + i;
      TStock* s = m.AddStockByCode(code, "", 0);
      RDataRecord_STK_DAY* d = s->AppendDay(code, kDate);
      if (i % 5 == 0) {
        d->zx[4] = kBuySignalValue;
        d->source[kSrcLevel] = 2;
        d->level[5] = (7 << 8) | (2 << 16);
      }
      if (i % 10 == 0) {
        ts.push_back({kDate, code, 'C'});
        ssxh.push_back({1, 1, code, 93000, 0});
        RDataRecords_PZYG p{};
        p.value = code;
        pzyg.push_back(p);
        RDataRecord_DYWQ_ZB z{};
        z.StockCode = code;
        z.ReportDate = kDate;
        signals.push_back(z);
      }
      out.push_back(s->CodeText());
    }
    dm.GetStockData_TS_C()->Put(kDate, ts, false);
    dm.GetStockData_TS_D()->Put(kDate, ts, false);
    dm.GetStockData_SSXH()->Put(kDate, ssxh, false);
    dm.GetStockData_PZYG()->Put(kDate, pzyg);
    for (int type : {55, 56, 57, 62, 73}) dm.GetStockData_DYWQ_ZB(type)->Put(signals);
    return out;
  }();
  return codes;
}

void BM_CollectSignalLabels(benchmark::State& state) {
  const std::vector<std::string>& codes = Market();
  TDataList_JGXH labels;
  int64_t found = 0;
  for (auto _ : state) {
    for (const std::string& code : codes) found += CollectSignalLabels(code, kDate, true, true, labels);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_CollectSignalLabels)->Unit(benchmark::kMillisecond);

// Floor: find each stock and ask one cache once.
void BM_OneCacheLookupPerStock(benchmark::State& state) {
  const std::vector<std::string>& codes = Market();
  const TStockData_TS& cache = *DataManager().GetStockData_TS_C();
  int64_t found = 0;
  for (auto _ : state) {
    for (const std::string& code : codes) {
      const TStock* s = GetStockManager().FindStockByCode(code);
      found += s != nullptr && cache.Contains(kDate, s->Code());
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * kStocks);
}
BENCHMARK(BM_OneCacheLookupPerStock)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
