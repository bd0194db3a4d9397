// The statistics tools' whole-market passes over 5,000 stocks of 2,500 day
// bars each (their per-stock day files), on the pass's worker with the GUI
// thread serving its steps: the swing table over the last month, the
// signal-yield run (every data kind loaded, mid-line signals), the moving-
// average search on day, week and month together; beside the floor of
// loading and releasing the same files alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Threads.h"
// (ScanMarket.h locks the global data lock: the lock type first.)
#include "bench/ScanMarket.h"
#include "core/DayList.h"
#include "platform/Heap.h"
#include "platform/Loop.h"
#include "search/AvgLineCalc.h"
#include "search/ShouYiFrm.h"
#include "search/SignalYield.h"
#include "search/StatToolRun.h"
#include "search/StockSwingCalc.h"

namespace qa {
namespace {

const bool kStatToolsHeapTuned = (TuneHeapForLongRun(), true);

// Runs one pass to its end; the number of hits.
size_t StatToolsPass(search::TStatToolRun::TWork work, search::TSeekDayLoader loader = nullptr) {
  MessageLoop loop;
  search::TStatToolRun run;
  if (loader) run.SetDayLoader(std::move(loader));
  size_t hits = 0;
  bool done = false;
  (void)run.Start(0, std::move(work), [&](std::vector<TStock*> h, bool, bool) {
    hits = h.size();
    done = true;
  });
  (void)loop.RunUntil([&] { return done; });
  return hits;
}

void BM_SwingPass(benchmark::State& state) {
  (void)bench::Market();
  size_t hits = 0;
  for (auto _ : state) {
    hits = StatToolsPass([](search::TSeekStock& s) {
      const TDayList& days = s.Days();
      if (days.empty()) return false;
      const int32_t last = days.back()->key_date;
      search::TStockSwingResult r;
      return search::CalcStockSwing(days, last - 100, last, {6, 3, 3}, r);
    });
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_SwingPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_YieldRun(benchmark::State& state) {
  (void)bench::Market();
  size_t hits = 0;
  for (auto _ : state) {
    hits = StatToolsPass(
        [](search::TSeekStock& s) {
          const TDayList& days = s.Days();
          if (days.empty()) return false;
          TDayList adjusted;
          AdjustExRights(days, adjusted, true, false);
          const int32_t first = search::YieldDayIndex(adjusted, 0);
          const int32_t last = static_cast<int32_t>(adjusted.size()) - 1;
          const auto trades = search::BuildYieldTrades(adjusted, search::kYieldPeriod, first, last);
          const auto r = search::YieldOfTrades(adjusted, trades, s.Id().code_text, nullptr);
          return r.groups > 0;
        },
        &search::LoadAllSeekDays);  // every data kind, as the window loads them
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_YieldRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AvgLineSearch_DayWeekMonth(benchmark::State& state) {
  (void)bench::Market();
  size_t hits = 0;
  search::TAvgLineSpec spec;
  spec.counts = {5, 10, 20, 30, 60};
  for (auto _ : state) {
    hits = StatToolsPass([spec](search::TSeekStock& s) {
      for (uint8_t p = 0; p < 3; ++p) {
        if (!search::AvgLinePasses(s.Days(), p, spec)) return false;
      }
      return true;
    });
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_AvgLineSearch_DayWeekMonth)->Unit(benchmark::kMillisecond)->Iterations(3);

// Floor: the same loads and releases without the tools.
void BM_StatTools_FloorLoad(benchmark::State& state) {
  (void)bench::Market();
  size_t bars = 0;
  for (auto _ : state) bars = bench::LoadAndReleaseAll();
  state.counters["bars"] = static_cast<double>(bars);
  state.counters["peak_MB"] = bench::PeakResidentMb();
}
BENCHMARK(BM_StatTools_FloorLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qa
