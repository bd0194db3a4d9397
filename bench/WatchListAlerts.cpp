// One pass of the alert list of the watched stocks over a 200-stock watch
// list and the four indexes: each stock's cloud picks, life/death signals,
// region level and DYWQ alert signals of the day, plus one day-signal text
// (the registered source), against the floor of one look-up per stock in
// each cache the pass reads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/RegionLevelSignals.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/DataManager.h"
#include "quote/DywqRecords.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/SignalTextSource.h"

namespace qa {
namespace {

constexpr int kWatched = 200;
constexpr int32_t kDate = 20240102;
constexpr int32_t kIndexes[] = {490001, 399001, 399005, 399006};

struct Market {
  std::vector<int32_t> codes;
  FakeClock clock{*conv::YmdToDate(kDate) + 10.0 / 24};
  ScopedClock scoped{clock};

  Market() {
    TStockManager& manager = GetStockManager();
    for (int i = 0; i < kWatched; ++i) {
      codes.push_back(600000 + i);
      (void)manager.AddStockByCode(600000 + i, "S", 0);
    }
    for (int32_t index : kIndexes) (void)manager.AddStockByCode(index, "I", 0);
    TDataManager& dm = DataManager();
    std::vector<RDataRecords_SSXH> life;
    std::vector<RDataRecord_DYWQ_ZB> dywq;
    for (int i = 0; i < kWatched; i += 2) {
      const RDataRecords_PZYG pick[] = {{1, static_cast<uint16_t>(i), {}, 600000 + i}};
      dm.GetStockData_PZYG()->Put(kDate, pick);
      life.push_back({static_cast<uint8_t>(i % 15), 1, 600000 + i, 93000 + i, 0});
      GetRegionLevelSignalManager().AddSignal({kDate, 100000, 600000 + i, 2, 3});
      RDataRecord_DYWQ_ZB r;
      r.StockCode = 600000 + i;
      r.ReportDate = kDate;
      r.ReportTime = 100000 + i;
      r.SignalType = 114;
      dywq.push_back(r);
    }
    dm.GetStockData_SSXH()->Put(kDate, life, false);
    dm.GetStockData_DYWQ_ZB(114)->Put(dywq);
    GetRealTimeData().SetDate(kDate);
    GetRealTimeData().SetTime(103000);
    SetWatchListSource([this](std::vector<int32_t>& out) { out = codes; });
    SetDaySignalTextsSource([](int32_t code, TDateTime, std::vector<std::string>& out) {
      if (code % 3 == 0) out.push_back("放量突破");
    });
  }
  ~Market() {
    SetWatchListSource({});
    SetDaySignalTextsSource({});
    FreeDataManager();
    FreeQuoteStores();
    GetRegionLevelSignalManager().Clear();
    GetStockManager().ClearStocks();
  }
};

void BM_AlertPass(benchmark::State& state) {
  Market market;
  TStockData_ZXGLD& alerts = *DataManager().GetStockData_ZXGLD();
  alerts.RunPass();  // the steady state: the alerts are known
  for (auto _ : state) {
    alerts.RunPass();
    benchmark::DoNotOptimize(alerts.List().Count());
  }
  state.counters["alerts"] = alerts.List().Count();
}
BENCHMARK(BM_AlertPass)->Unit(benchmark::kMicrosecond);

// The floor: the watch list, then one look-up per stock in every cache the
// pass reads, nothing built.
void BM_AlertPassFloor(benchmark::State& state) {
  Market market;
  TDataManager& dm = DataManager();
  const TStockData_PZYG& pzyg = *dm.GetStockData_PZYG();
  const TStockData_SSXH& ssxh = *dm.GetStockData_SSXH();
  const TStockList_DYWQ_ZB& dywq = dm.GetStockData_DYWQ_ZB(114)->List();
  const TRegionLevelSignalManager& levels = GetRegionLevelSignalManager();
  std::vector<int32_t> codes;
  for (auto _ : state) {
    WatchListSource()(codes);
    for (int32_t index : kIndexes) codes.push_back(index);
    int found = 0;
    for (int32_t code : codes) {
      found += pzyg.Contains(kDate, code);
      RDataRecords_SSXH_B key{};
      key.date = kDate;
      key.code = code;
      found += ssxh.Find(key);
      found += levels.FindHolder(code) != nullptr;
      int i = 0;
      found += FindDywqRecordByDateAndCode(dywq, kDate, code, i);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_AlertPassFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
