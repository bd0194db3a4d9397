// The life/death panes and their multi-period forecast: the comparison of
// forecast states, the forecast on synthetic minute lists, the pane's marks
// against the calculation, and the cancel token under destruction at random
// points while the work item is queued, running or publishing.
#include "signals/SSXHPanes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "core/ThreadManager.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace ssxh_panes_test {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

// Closes that swing with a falling trend and a weakening swing: life and
// death signals both occur.
std::vector<int32_t> Swing(int n) {
  std::vector<int32_t> c;
  for (int i = 0; i < n; ++i) {
    const double amp = 900 - i * 3.0;
    c.push_back(20000 + static_cast<int32_t>(amp * std::sin(i / 4.0) + 300 * std::sin(i / 11.0)) - i * 5);
  }
  return c;
}

// Minute bars: each bar on a date of its own at 10:00, so a day list of the
// same closes (time 0) cuts at the same index.
TDayList MinuteBars(const std::vector<int32_t>& closes, int32_t time = 100000) {
  TDayList bars = BarsFromCloses(closes);
  int32_t date = 20000000;  // only the order of the dates counts here
  for (auto& b : bars) {
    b->key_date = b->date = ++date;
    b->time = time;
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

TCalcParam_SSXH_DZQ ParamsOf(const TDayList& bars, uint8_t period) {
  TCalcParam_SSXH_DZQ p;
  p.Code = "600000";
  p.Period = period;
  TOutputList work = NewSSXHWorkList(&bars);
  EXPECT_TRUE(CalcSSXH(1, bars, work, 0, -1, -1, SSXHDefaultParams, p.Records, p.Kinds));
  return p;
}

std::vector<size_t> SignalBars(const TSignalTypes_SSXH& kinds) {
  std::vector<size_t> out;
  for (size_t i = 0; i < kinds.size(); ++i)
    if (kinds[i] != stmNONE) out.push_back(i);
  return out;
}

TEST(SSXHForecast, CompareTable) {
  const TDayList bars = MinuteBars(Swing(240));
  const TCalcParam_SSXH_DZQ base = ParamsOf(bars, kPeriodMin5);
  const std::vector<size_t> sig = SignalBars(base.Kinds);
  ASSERT_GE(sig.size(), 3u);
  struct Case {
    const char* name;
    std::function<void(TCalcParam_SSXH_DZQ&)> change;
    int want;
  };
  const std::vector<Case> cases = {
      {"same", [](TCalcParam_SSXH_DZQ&) {}, 1},
      {"code", [](TCalcParam_SSXH_DZQ& p) { p.Code = "600001"; }, 0},
      {"period", [](TCalcParam_SSXH_DZQ& p) { p.Period = kPeriodMin15; }, 0},
      {"adjust", [](TCalcParam_SSXH_DZQ& p) { p.AdjustMode = 1; }, 0},
      {"MACD", [](TCalcParam_SSXH_DZQ& p) { p.Params.fast = 12; }, 0},
      {"empty kinds", [](TCalcParam_SSXH_DZQ& p) { p.Kinds.clear(); p.Records.clear(); }, 0},
      {"one more bar without a signal",
       [](TCalcParam_SSXH_DZQ& p) { p.Kinds.push_back(stmNONE); p.Records.push_back({20991231, 0, 0, 0}); }, 1},
      {"one more bar with a signal",
       [](TCalcParam_SSXH_DZQ& p) { p.Kinds.push_back(stmFANG); p.Records.push_back({20991231, 0, 0, 0}); }, 2},
      {"two more signals",
       [](TCalcParam_SSXH_DZQ& p) {
         for (int i = 0; i < 2; ++i) {
           p.Kinds.push_back(stmYUAN);
           p.Records.push_back({20991231, i, 0, 0});
         }
       },
       0},
      {"an earlier kind changed", [&](TCalcParam_SSXH_DZQ& p) { p.Kinds[sig[0]] = stmNONE; }, 0},
      {"an earlier date changed", [](TCalcParam_SSXH_DZQ& p) { p.Records[3].date += 1; }, 0},
      {"the last record's time may change", [](TCalcParam_SSXH_DZQ& p) { p.Records.back().time += 1; }, 1},
      {"fewer bars, a stored signal after them", [&](TCalcParam_SSXH_DZQ& p) {
         p.Kinds.resize(sig.back());
         p.Records.resize(sig.back());
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCalcParam_SSXH_DZQ fresh;
    fresh.CopyFrom(base, false);
    c.change(fresh);
    EXPECT_EQ(Compare(base, fresh, false), c.want);
  }
  // The lists, one period at a time.
  struct ListCase {
    const char* name;
    int stored, fresh;  // bar counts; -1 absent
    bool first_differs;
    int want;
  } lists[] = {
      {"both absent", -1, -1, false, 1}, {"both empty", 0, 0, false, 1},  {"one absent", -1, 5, false, 0},
      {"same", 10, 10, false, 1},       {"one more", 10, 11, false, 2}, {"two more", 10, 12, false, 0},
      {"shorter", 10, 9, false, 0},     {"stored empty", 0, 1, false, 2}, {"first bar differs", 10, 10, true, 0},
  };
  for (const ListCase& c : lists) {
    SCOPED_TRACE(c.name);
    TCalcParam_SSXH_DZQ s, f;
    s.CopyFrom(base, false);
    f.CopyFrom(base, false);
    auto make = [&](int n, bool differ) -> std::unique_ptr<TDayList> {
      if (n < 0) return nullptr;
      auto l = Copy(bars, 0);
      l->resize(static_cast<size_t>(n));
      if (differ && n > 0) l->front()->base.close += 1;
      return l;
    };
    s.Lists[kPeriodMin10] = make(c.stored, false);
    f.Lists[kPeriodMin10] = make(c.fresh, c.first_differs);
    EXPECT_EQ(Compare(s, f, true), c.want);
  }
  // The second-last stored bar rewritten.
  TCalcParam_SSXH_DZQ s, f;
  s.CopyFrom(base, false);
  f.CopyFrom(base, false);
  s.Lists[kPeriodDay] = Copy(bars, 0);
  f.Lists[kPeriodDay] = Copy(bars, 0);
  (*f.Lists[kPeriodDay])[bars.size() - 2]->base.close += 1;
  EXPECT_EQ(Compare(s, f, true), 0);
}

TEST(SSXHForecast, PeriodsLookedAtAndTheirMasks) {
  const TDayList bars = MinuteBars(Swing(240));
  TCalc_SSXH_DZQ calc;
  calc.Param = ParamsOf(bars, kPeriodMin5);
  const std::vector<size_t> sig = SignalBars(calc.Param.Kinds);
  ASSERT_GE(sig.size(), 3u);
  // Every longer period and the day hold the chart's own bars, so each would
  // agree; the 10-minute list lacks them and disagrees.
  for (uint8_t p : {kPeriodMin15, kPeriodMin30, kPeriodMin60}) calc.Param.Lists[p] = Copy(bars, 100000);
  calc.Param.Lists[kPeriodDay] = Copy(bars, 0);
  calc.Run();
  ASSERT_EQ(calc.Results.Count(), static_cast<int32_t>(sig.size()));
  for (size_t i : sig) {
    EXPECT_EQ(calc.Results.Mask(calc.Param.Records[i].date, calc.Param.Records[i].time), 1u) << "bar " << i;
  }
  // With the 10-minute bars too, every period agrees.
  calc.Param.Lists[kPeriodMin10] = Copy(bars, 100000);
  calc.Run();
  const uint16_t all = (1u << kPeriodMin10) | (1u << kPeriodMin15) | (1u << kPeriodMin30) | (1u << kPeriodMin60) | 1u;
  for (size_t i : sig) EXPECT_EQ(calc.Results.Mask(calc.Param.Records[i].date, calc.Param.Records[i].time), all);
  // A 120-minute chart looks at no longer minute period: only bit 0.
  calc.Param.Period = kPeriodMin120;
  calc.Run();
  for (size_t i : sig) EXPECT_EQ(calc.Results.Mask(calc.Param.Records[i].date, calc.Param.Records[i].time), 1u);
  // Work mode 2 treats only the last signal.
  calc.Param.Period = kPeriodMin5;
  calc.Results.Clear();
  calc.Results.InsertOrReplace(calc.Param.Records[sig[0]].date, calc.Param.Records[sig[0]].time, 0x4000);
  calc.Param.WorkMode = kForecastLast;
  calc.Run();
  EXPECT_EQ(calc.Results.Count(), 2);
  EXPECT_EQ(calc.Results.Mask(calc.Param.Records[sig[0]].date, calc.Param.Records[sig[0]].time), 0x4000);
  EXPECT_EQ(calc.Results.Mask(calc.Param.Records[sig.back()].date, calc.Param.Records[sig.back()].time), all);
  // Work mode 1: nothing.
  calc.Param.WorkMode = kForecastNothing;
  calc.Run();
  EXPECT_EQ(calc.Results.Count(), 2);
  // A day chart: no forecast at all.
  calc.Param.Period = kPeriodDay;
  calc.Param.WorkMode = kForecastAll;
  calc.Run();
  EXPECT_EQ(calc.Results.Count(), 0);
  // A signal after the last bar of a longer period: that period disagrees.
  EXPECT_EQ(FindBarByDateTime(bars, 20991231, 0), -1);
  EXPECT_EQ(FindBarByDateTime(bars, bars[5]->date, 90000), 5);
  EXPECT_EQ(FindBarByDateTime(bars, bars[5]->date, 110000), -1);
}

TEST(SSXHForecast, LongerPeriods) {
  EXPECT_EQ(LongerMinutePeriods(kPeriodMin1),
            (std::vector<uint8_t>{kPeriodMin5, kPeriodMin10, kPeriodMin15, kPeriodMin30, kPeriodMin60}));
  EXPECT_EQ(LongerMinutePeriods(kPeriodMin30), (std::vector<uint8_t>{kPeriodMin60}));
  EXPECT_TRUE(LongerMinutePeriods(kPeriodMin60).empty());
  EXPECT_TRUE(LongerMinutePeriods(kPeriodMin120).empty());
  EXPECT_TRUE(LongerMinutePeriods(kPeriodDay).empty());
}

struct Chart {
  Chart(const TDayList* bars, int id, uint8_t period = kPeriodDay) : host(600, 300) {
    InstallSSXHPanes();
    SetStableFontMetrics(true);
    host.params_.FlashSignals = false;
    for (int32_t& d : host.params_.MALines.Days) d = 0;
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = period;
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  TStockCalculate_SSXH& Pane() { return dynamic_cast<TStockCalculate_SSXH&>(*pane); }
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(SSXHPanes, SignalsTitlesAndPictures) {
  const TDayList bars = BarsFromCloses(Swing(200));
  TSignalTypes_SSXH want;
  ASSERT_TRUE(CalcSSXHTypesDefault(1, bars, -1, -1, 0, want));
  ASSERT_GE(SignalBars(want).size(), 2u);
  for (int id : {73, 76}) {
    SCOPED_TRACE(id);
    Chart c(&bars, id);
    c.Paint();
    EXPECT_EQ(c.Pane().IsForecast(), id == 76);
    EXPECT_TRUE(c.pane->GetTitle().ends_with(id == 76 ? " 新生死信号(多周期预测) " : " 新生死信号 "))
        << c.pane->GetTitle();
    EXPECT_EQ(c.Pane().Signals(), want);
    for (size_t i : SignalBars(want)) {
      EXPECT_NE(c.Pane().MarkPicture(0, static_cast<int>(i), want[i]), nullptr) << i;
      EXPECT_EQ(c.Pane().MarkPicture(1, static_cast<int>(i), want[i]), nullptr) << i;
    }
    EXPECT_EQ(c.pane->TopMarginField(), 20);
    // A day chart starts no forecast: the shown results stay empty.
    if (id == 76) {
      EXPECT_TRUE(c.Pane().Forecast()->Shown().Results.Empty());
    }
  }
}

// The forecast's cancel token: the owner is destroyed at random points while
// its item is queued, running or its result is posted; nothing crashes,
// nothing hangs, and a result reaches only a living owner.
TEST(SSXHForecast, DestroyedAtRandomPoints) {
  MessageLoop loop;
  const TDayList bars = MinuteBars(Swing(160));
  const TCalcParam_SSXH_DZQ base = ParamsOf(bars, kPeriodMin5);
  std::mt19937 rng(11);
  std::atomic<int> shown{0};
  for (int round = 0; round < 1000; ++round) {
    auto forecast = std::make_unique<TSignalCalc_SSXH_DZQYC>(
        [&](TCalcParam_SSXH_DZQ& fresh) {
          fresh.CopyFrom(base, false);
          fresh.Lists[kPeriodMin15] = Copy(bars, 100000);
          fresh.Lists[kPeriodDay] = Copy(bars, 0);
          return true;
        },
        [&](TCalcParam_SSXH_DZQ& state) { state.CopyFrom(base, false); }, [&] { ++shown; });
    forecast->StartForecast(0);
    const int steps = static_cast<int>(rng() % 400);
    // Random points of the worker's run: a little work of our own between
    // looks at the loop. Work, not yields: on a loaded machine a yield
    // gives the core away for a whole time slice, and a thousand rounds of
    // them took minutes.
    for (int i = 0; i < steps; ++i) {
      if (i % 7 == 0) {
        (void)ProcessMessages();
      } else {
        volatile uint32_t work = 0;
        for (uint32_t k = 0; k < 256; ++k) work = work + k;
      }
    }
    forecast.reset();
    if (round % 3 == 0) (void)ProcessMessages();  // results of gone owners are dropped
  }
  // A last owner that lives: its result arrives.
  TSignalCalc_SSXH_DZQYC last(
      [&](TCalcParam_SSXH_DZQ& fresh) {
        fresh.CopyFrom(base, false);
        fresh.Lists[kPeriodDay] = Copy(bars, 0);
        return true;
      },
      [&](TCalcParam_SSXH_DZQ& state) { state.CopyFrom(base, false); }, [&] { ++shown; });
  const int before = shown.load();
  last.StartForecast(0);
  loop.RunUntil([&] { return shown.load() > before; });
  EXPECT_EQ(last.Shown().Results.Count(), static_cast<int32_t>(SignalBars(base.Kinds).size()));
}

}  // namespace
}  // namespace ssxh_panes_test
}  // namespace qa
