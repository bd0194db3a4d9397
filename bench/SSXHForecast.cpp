// The life/death forecast's full run (work mode 0) over a 5,000-bar minute
// chart with a few hundred signals, every longer period and the day list
// holding 5,000 bars too, beside one signal calculation over the same list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/Period.h"
#include "signals/CalcSSXH.h"
#include "signals/SSXHForecast.h"

namespace qa {
namespace {

constexpr int kBars = 5000;

// A mean-reverting random walk with a short swing: about 160 signals.
TDayList Bars(int32_t time) {
  TDayList bars;
  uint32_t seed = 12345;
  double v = 20000;
  for (int i = 0; i < kBars; ++i) {
    seed = static_cast<uint32_t>((seed * 1103515245ull + 12345) % 2147483648ull);
    v += static_cast<double>(static_cast<int>((seed >> 8) % 201) - 100) * 4 + (20000 - v) * 0.01;
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = 600000;
    d->key_date = d->date = 20000001 + i;  // only the order counts
    d->time = time;
    d->base.close = static_cast<int32_t>(v + 500 * std::sin(i / 2.2));
    bars.push_back(std::move(d));
  }
  return bars;
}

std::unique_ptr<TDayList> Copy(const TDayList& bars, int32_t time) {
  auto out = std::make_unique<TDayList>();
  for (const auto& b : bars) {
    out->push_back(std::make_unique<RDataRecord_STK_DAY>(*b));
    out->back()->time = time;
  }
  return out;
}

void BM_CalcSSXHTypes(benchmark::State& state) {
  const TDayList bars = Bars(100000);
  for (auto _ : state) {
    TSignalTypes_SSXH kinds;
    benchmark::DoNotOptimize(CalcSSXHTypesDefault(1, bars, -1, -1, 0, kinds));
  }
}
BENCHMARK(BM_CalcSSXHTypes)->Unit(benchmark::kMillisecond);

void BM_ForecastWorkMode0(benchmark::State& state) {
  const TDayList bars = Bars(100000);
  TCalc_SSXH_DZQ calc;
  calc.Param.Code = "600000";
  calc.Param.Period = kPeriodMin5;
  TOutputList work = NewSSXHWorkList(&bars);
  (void)CalcSSXH(1, bars, work, 0, -1, -1, SSXHDefaultParams, calc.Param.Records, calc.Param.Kinds);
  int signals = 0;
  for (TSignalType_SSXH k : calc.Param.Kinds) signals += k != stmNONE;
  for (uint8_t p : LongerMinutePeriods(kPeriodMin5)) calc.Param.Lists[p] = Copy(bars, 100000);
  calc.Param.Lists[kPeriodDay] = Copy(bars, 0);
  for (auto _ : state) {
    calc.Param.WorkMode = kForecastAll;
    calc.Run();
    benchmark::DoNotOptimize(calc.Results.Count());
  }
  state.counters["signals"] = signals;
}
BENCHMARK(BM_ForecastWorkMode0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qa
