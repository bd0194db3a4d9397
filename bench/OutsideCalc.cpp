// The DYWQ calculation through our library over a 5,000-bar stock: a run
// without and with the show buffer of 24,000 flags, against the floor of
// making the calculation data alone (NewCalcData: one 44-byte row per bar
// through the set entry).
#include <benchmark/benchmark.h>

#include <memory>

#include "quote/outside/DywqDll.h"

namespace qa {
namespace {

constexpr int kBars = 5000;

TDayList& Bars() {
  static TDayList days = [] {
    TDayList list;
    int32_t close = 10000;
    uint32_t seed = 42;
    for (int i = 0; i < kBars; ++i) {
      seed = seed * 1664525u + 1013904223u;
      close += static_cast<int32_t>(seed >> 24) - 128;
      if (close < 1000) close = 1000;
      auto d = std::make_unique<RDataRecord_STK_DAY>();
      d->code = 600000;
      d->key_date = 20000000 + i;
      d->base = {close, close, close, close + 50, close - 50, 0, 100000, 1000000};
      list.push_back(std::move(d));
    }
    return list;
  }();
  return days;
}

void BM_NewCalcData(benchmark::State& state) {
  const TQaDywqDll& dll = GetDywqDll();
  if (!dll.Loaded()) return state.SkipWithError("Qadywq.so not found");
  for (auto _ : state) {
    const QaObject data = NewCalcData(dll, Bars(), 16, 0, 0, 0, 0, false, false, 0);
    benchmark::DoNotOptimize(data);
    dll.FreeObject(data);
  }
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_NewCalcData)->Unit(benchmark::kMicrosecond);

void BM_RunCalc(benchmark::State& state) {
  const TQaDywqDll& dll = GetDywqDll();
  if (!dll.Loaded()) return state.SkipWithError("Qadywq.so not found");
  const bool with_buffer = state.range(0) != 0;
  TShowSignalBuffer show{};
  SetSignalRange(show, 1, 1, true, kBars);
  TCustomSignalPositionData receiver;
  const QaObject data = NewCalcData(dll, Bars(), 16, 0, 0, 0, 0, false, false, 0);
  for (auto _ : state) {
    const bool ran = RunCalc(dll, data, 16, Bars(), 0, kBars - 1, with_buffer ? &show : nullptr,
                             with_buffer ? &receiver : nullptr, 0);
    benchmark::DoNotOptimize(ran);
  }
  dll.FreeObject(data);
  state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_RunCalc)->Arg(0)->Arg(1)->ArgName("show_buffer")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
