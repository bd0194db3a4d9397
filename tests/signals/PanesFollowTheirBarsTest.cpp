// A chart's panes follow its bars. The view hands a changed stock to its
// charts again (SetBars) after a pushed bar (the last bar's prices and
// volume changed in place), after a new bar and when it shows another list;
// each pane must then show what a pane given that list afresh shows. The
// panes keep their bars' columns from one change to the next for the
// indicators they compute: a column left from before a change is the fault
// this guards.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartPicture.h"
#include "chart/OutputRecord.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Period.h"
#include "signals/MacdKdjSignalPanes.h"
#include "signals/SignalsInstall.h"
#include "signals/UserSignalPanes.h"
#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace panes_follow_bars_test {
namespace {

// The weekday after yyyymmdd `ymd`.
int32_t NextWeekday(int32_t ymd) {
  using namespace std::chrono;
  sys_days d{year_month_day{year{ymd / 10000}, month{static_cast<unsigned>(ymd / 100 % 100)},
                            day{static_cast<unsigned>(ymd % 100)}}};
  do {
    d += days{1};
  } while (weekday{d} == Saturday || weekday{d} == Sunday);
  const year_month_day next{d};
  return static_cast<int>(next.year()) * 10000 + static_cast<int32_t>(static_cast<unsigned>(next.month())) * 100 +
         static_cast<int32_t>(static_cast<unsigned>(next.day()));
}

// A random walk (ex-rights gaps every 97 bars) on consecutive weekdays, so
// that the week view has real weeks.
TDayList Walk(size_t n, uint32_t seed) {
  TDayList bars = testing_bars::RandomWalk(n, seed);
  int32_t date = 20230102;
  for (auto& bar : bars) {
    bar->key_date = bar->date = date;
    date = NextWeekday(date);
  }
  return bars;
}

TDayList Copy(const TDayList& from) {
  TDayList to;
  for (const auto& bar : from) to.push_back(std::make_unique<RDataRecord_STK_DAY>(*bar));
  return to;
}

std::string Bits(double v) { return std::to_string(std::bit_cast<uint64_t>(v)); }

// What a pane shows at each bar: every line's value and the data titles,
// and the per-bar records, marks and levels of the panes that keep them.
std::vector<std::string> Shown(TStockCalculate& pane) {
  std::vector<std::string> rows;
  auto* ex = dynamic_cast<TStockCalculateEx*>(&pane);
  auto* arrows = dynamic_cast<TStockCalculateSignalArrows*>(&pane);
  auto* levels = dynamic_cast<TStockClassSignal*>(&pane);
  TDataTitles titles;
  for (int b = 0; b < pane.DisplayedCount(); ++b) {
    const size_t i = static_cast<size_t>(b);
    std::string row;
    for (int line = 0; line < kMALineCount; ++line) row += ' ' + Bits(pane.GetLineValue(b, line));
    pane.GetDataTitles(b, titles);
    for (const TDataTitle& t : titles) row += '|' + t.Text;
    if (ex != nullptr) {
      for (const TOutputList* list : {&ex->Output1(), &ex->Output2(), &ex->Output3()}) {
        if (i >= list->size()) continue;
        const RDataRecord_ZBZ& r = (*list)[i];
        for (double v : {r.MacdDif, r.MacdDea, r.MacdBar, r.Rsv, r.KdjK, r.KdjD, r.KdjJ, r.BollMid, r.BollUp,
                         r.BollDown, r.Obv, r.ObvAverage}) {
          row += ' ' + Bits(v);
        }
        for (double v : r.Rsi) row += ' ' + Bits(v);
        for (int32_t v : r.PriceMA) row += ' ' + std::to_string(v);
      }
    }
    if (arrows != nullptr && i < arrows->Marks().size()) row += " mark " + std::to_string(arrows->Marks()[i]);
    if (levels != nullptr && i < levels->Levels().size()) row += " level " + std::to_string(levels->Levels()[i]);
    rows.push_back(std::move(row));
  }
  return rows;
}

// One pane type in one view, in a chart as the K-line view holds it.
struct PaneChart {
  PaneChart(int id, uint8_t period, bool adjust) {
    TChartPictureOptions o;
    o.StockCode = "600000";
    o.PaneTypes = {id};
    o.Period = period;
    o.Adjust = adjust;
    o.Width = 600;
    o.Height = 300;
    picture = std::make_unique<TChartPicture>(o);
  }
  TStockCalculate& Pane() const { return *picture->Chart(0).Pane(); }
  std::unique_ptr<TChartPicture> picture;
};

TEST(PanesFollowTheirBars, APushedBarANewBarAndAnotherListShowAsAFreshChartShowsThem) {
  qa::signals::InstallSignals();
  // The panes that compute over their bars' columns: candles with their
  // averages, MACD, WMS, KDJ, RSI, BOLL, OBV, the two arrow panes, the
  // price OBV, the class signal and the qian-kun lines.
  const int ids[] = {0, 3, 5, 6, 8, 10, 13, 32, 33, 36, 39, 61};
  struct View {
    const char* name;
    uint8_t period;
    bool adjust;
  } views[] = {{"day", kPeriodDay, false}, {"day adjusted", kPeriodDay, true}, {"week", kPeriodWeek, false}};
  for (int id : ids) {
    for (const View& view : views) {
      SCOPED_TRACE(testing::Message() << "pane " << id << ", " << view.name);
      TDayList bars = Walk(160, 7);
      const TDayList other = Walk(140, 11);
      PaneChart chart(id, view.period, view.adjust);
      chart.picture->SetBars(&bars);
      ASSERT_NE(chart.picture->Chart(0).Pane(), nullptr);
      ASSERT_GT(chart.Pane().DisplayedCount(), 0);

      const auto expect_fresh = [&](const char* change, const TDayList& now) {
        SCOPED_TRACE(change);
        const TDayList copy = Copy(now);
        PaneChart fresh(id, view.period, view.adjust);
        fresh.picture->SetBars(&copy);
        const std::vector<std::string> want = Shown(fresh.Pane());
        const std::vector<std::string> got = Shown(chart.Pane());
        ASSERT_EQ(got.size(), want.size());
        for (size_t b = 0; b < want.size(); ++b) ASSERT_EQ(got[b], want[b]) << "bar " << b;
      };
      const std::vector<std::string> before = Shown(chart.Pane());

      // A pushed bar: today's bar trades higher on more volume.
      RBaseSection& last = bars.back()->base;
      last.close += 137;
      last.high = std::max(last.high, last.close);
      last.volume += 1234567;
      last.amount += 12345670;
      chart.picture->SetBars(&bars);
      expect_fresh("pushed bar", bars);
      EXPECT_NE(Shown(chart.Pane()), before) << "the push shows nowhere";

      // A new bar.
      auto next = std::make_unique<RDataRecord_STK_DAY>(*bars.back());
      next->key_date = next->date = NextWeekday(next->key_date);
      next->base.prev_close = next->base.open = last.close;
      next->base.close = last.close - 211;
      next->base.high = next->base.open + 40;
      next->base.low = next->base.close - 25;
      next->base.volume = 2345678;
      bars.push_back(std::move(next));
      chart.picture->SetBars(&bars);
      expect_fresh("new bar", bars);

      // Another list.
      chart.picture->SetBars(&other);
      expect_fresh("another list", other);
    }
  }
}

}  // namespace
}  // namespace panes_follow_bars_test
}  // namespace qa
