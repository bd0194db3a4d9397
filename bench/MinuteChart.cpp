// The intraday chart: taking a new tick copy (minute list and repaint) and a
// repaint alone, of one day of 4,800 ticks and of ten such days, at
// 1280x600; the floor clears the picture and walks the ticks once.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/TradeTime.h"
#include "platform/gfx/Canvas.h"
#include "quote/HqData.h"
#include "quote/IntradayHelpers.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "views/MinuteGraphs.h"

namespace qa {
namespace {

constexpr int32_t kCode = 600000;
constexpr int32_t kDay = 20240112;  // a Friday
constexpr int kTicks = 4800;        // one every three seconds

THqDataRecordArray DayTicks(int32_t date) {
  THqDataRecordArray out;
  const TTradeTime& clock = TradeTimeShSz();
  int minute = clock.SessionOpen(1);
  int64_t volume = 0;
  for (int i = 0; i < kTicks; ++i) {
    if (i > 0 && i % 20 == 0) clock.NextMinute(minute);
    THqDataRecord t;
    t.code = kCode;
    t.date = date;
    t.time = minute + (i % 20) * 3 % 60;
    t.price = 10000 + (i * 7919 % 200) - 100;
    volume += 100 + i % 37 * 100;
    t.volume = volume;
    t.amount = volume * 10;
    t.bid = t.price - 10;
    t.ask = t.price;
    out.push_back(t);
  }
  return out;
}

struct Fixture {
  explicit Fixture(int days) : chart(&hq) {
    GetRealTimeData().SetDate(kDay);
    GetRealTimeData().SetTime(150500);
    for (const THqDataRecord& t : DayTicks(kDay)) (void)hq.Update(t, 10000, false, false);
    past = DayTicks(kDay);  // the same shape for every past day
    TTickHistorySource source;
    source.Available = [](int32_t, int32_t) { return true; };
    source.LoadInto = [this](int32_t, int32_t date, TStockHqData& into) {
      for (THqDataRecord t : past) {
        t.date = date;
        (void)into.Update(t, false);
      }
      return true;
    };
    SetTickHistorySource(source);
    chart.SetWidth(1280);
    chart.SetHeight(600);
    chart.SetDays(days);
    chart.SetCode("600000");
  }
  ~Fixture() { SetTickHistorySource({}); }
  THqData hq;
  THqDataRecordArray past;
  TMinuteLineStockGraph chart;
};

void BM_MinuteSetHqData(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  TStockHqData* store = f.hq.FindByCode(kCode);
  for (auto _ : state) {
    f.chart.SetHqData(store);
    benchmark::DoNotOptimize(f.chart.Minutes().Count());
  }
  state.counters["records"] = f.chart.Minutes().Count();
}
BENCHMARK(BM_MinuteSetHqData)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_MinutePaint(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    f.chart.Redraw();
    benchmark::DoNotOptimize(f.chart.ImageCanvas().GetPixel(100, 100));
  }
  state.counters["records"] = f.chart.Minutes().Count();
}
BENCHMARK(BM_MinutePaint)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The floor: clear the picture and walk the ticks of the days once.
void BM_MinuteFloor(benchmark::State& state) {
  Fixture f(1);
  const int days = static_cast<int>(state.range(0));
  THqDataRecordArray ticks;
  f.hq.FindByCode(kCode)->GetTicks(ticks);
  Canvas& c = f.chart.ImageCanvas();
  for (auto _ : state) {
    c.SetBrush(Brush{0, BrushStyle::kSolid});
    c.FillRect(TRect{0, 0, 1280, 600});
    int64_t sum = 0;
    for (int d = 0; d < days; ++d) {
      for (const THqDataRecord& t : ticks) sum += t.price;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_MinuteFloor)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qa
