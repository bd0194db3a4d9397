// The continuous-rise search and the rise ranking on day bars given to the
// engines: the rise examples with the 60-bar trend filter, day and week
// together, a Sunday, a limit that is no number, the ranking's periods and
// its order; and the two dialogs' settings as the engines get them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "search/SearchFrames.h"
#include "search/SearchZF.h"

namespace qa::search {
namespace {

// Weekday dates from Monday 2026-01-05 on.
std::vector<int32_t> Weekdays(size_t n) {
  std::vector<int32_t> out;
  TDateTime d = *conv::YmdToDate(20260105);
  while (out.size() < n) {
    // The remainder of the whole-day serial number by 7 is 2 for the starting Monday, so the test
    // for 0 and 1 drops the weekends.
    const int dow = static_cast<int>(static_cast<int64_t>(d) % 7);  // 0 Saturday .. 6 Friday
    if (dow != 0 && dow != 1) out.push_back(conv::DateToYmd(d));
    d += 1;
  }
  return out;
}

TDayList Bars(int32_t code, const std::vector<int32_t>& closes) {
  const std::vector<int32_t> dates = Weekdays(closes.size());
  TDayList out;
  // The first bar takes its own close as the previous close, so it shows no rise. The check for an
  // empty list is needed because front() on an empty vector is undefined.
  int32_t prev = closes.empty() ? 0 : closes.front();
  for (size_t i = 0; i < closes.size(); ++i) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = dates[i];
    r->base.prev_close = prev;
    // All four prices equal the close, so a result in these tests depends on closes and previous
    // closes alone.
    r->base.open = r->base.high = r->base.low = r->base.close = closes[i];
    r->base.volume = 1000;
    prev = closes[i];
    out.push_back(std::move(r));
  }
  return out;
}

// 67 flat bars at 9.00, then the three given closes.
std::vector<int32_t> Tail(int32_t a, int32_t b, int32_t c) {
  // The tail makes 70 bars, with a, b and c at indexes 67, 68 and 69. Prices are in thousandths,
  // and the long flat part gives the 60-bar average enough history.
  std::vector<int32_t> v(67, 9000);
  v.insert(v.end(), {a, b, c});
  return v;
}

// A slow rise: +10 a day from 10.00.
std::vector<int32_t> SlowRise(size_t n) {
  std::vector<int32_t> v;
  for (size_t i = 0; i < n; ++i) v.push_back(10000 + static_cast<int32_t>(i) * 10);
  return v;
}

class SearchZFTest : public ::testing::Test {
 protected:
  void SetUp() override { GetStockManager().ClearStocks(); }
  void TearDown() override {
    GetStockManager().ClearStocks();
    SetSearchHost({});
  }
  // The stocks with their closes; the engine loads these.
  template <class Seek>
  void Serve(Seek& seek, const std::map<int32_t, std::vector<int32_t>>& closes) {
    std::vector<TStock*> list;
    for (const auto& [code, c] : closes) list.push_back(GetStockManager().AddStockByCode(code, "股票", 0));
    seek.SetPlateKind(2);
    seek.SetListGiven(true);
    seek.StockList() = list;
    // The closes are captured by value because a caller may pass a temporary map, which is gone by
    // the time Execute calls the loader. A reference would dangle there.
    seek.SetDayLoader([closes](const TSeekStockId& id, TDayList& out) {
      const auto it = closes.find(id.code);
      if (it == closes.end()) return false;
      out = Bars(id.code, it->second);
      return true;
    });
  }
  // The order of the list is kept, because the ranking test checks which stock comes first.
  static std::vector<int32_t> Codes(const std::vector<TStock*>& list) {
    std::vector<int32_t> out;
    for (TStock* s : list) out.push_back(s->Code());
    return out;
  }
  MessageLoop loop_;
};

TEST_F(SearchZFTest, ContinuousRiseExamples) {
  struct Case {
    const char* what;
    std::vector<int32_t> closes;
    std::vector<std::pair<uint8_t, double>> conditions;
    bool newest;
    int32_t date;
    bool passes;
  };
  // The engine's bars use the same dates from the same start, so dates[69] is the last bar of a
  // 70-bar tail.
  const std::vector<int32_t> dates = Weekdays(200);
  const Case cases[] = {
      {"2.0 % and 2.94 % below 3 %", Tail(10000, 10200, 10500), {{0, 3}}, true, 0, true},
      {"4.0 % is not below 3 %", Tail(10000, 10400, 10500), {{0, 3}}, true, 0, false},
      {"the first step is no rise", Tail(10000, 10000, 10200), {{0, 3}}, true, 0, false},
      {"a limit that was no number (0)", Tail(10000, 10200, 10500), {{0, 0}}, true, 0, false},
      {"below the 60-bar average", [] {
         std::vector<int32_t> v(67, 12000);
         v.insert(v.end(), {10000, 10200, 10500});
         return v;
       }(), {{0, 3}}, true, 0, false},
      {"the history date's bar", Tail(10000, 10200, 10500), {{0, 3}}, false, dates[69], true},
      {"a history date one bar earlier", Tail(10000, 10200, 10500), {{0, 3}}, false, dates[68], false},
      {"day alone on a slow rise", SlowRise(200), {{0, 3}}, true, 0, true},
      {"day and week on a slow rise", SlowRise(200), {{0, 3}, {1, 5}}, true, 0, true},
      {"day and a week limit it breaks", SlowRise(200), {{0, 3}, {1, 0.1}}, true, 0, false},
      {"week alone needs the day trend too", [] {
         std::vector<int32_t> v = SlowRise(200);
         v.back() = 9000;  // the day trend breaks on the last bar
         return v;
       }(), {{1, 5}}, true, 0, false},
      {"a Sunday", SlowRise(200), {{0, 3}}, false, 20260111, false},
  };
  for (const Case& c : cases) {
    TStockSeek_ZF seek;
    seek.SetNewest(c.newest);
    seek.SetDate(c.date);
    // The limits are given in percent. Period 0 is the day and 1 the week.
    for (const auto& [period, percent] : c.conditions) seek.AddCondition(period, percent);
    Serve(seek, {{600001, c.closes}});
    std::vector<TStock*> list;
    ASSERT_TRUE(seek.Execute(&list)) << c.what;
    EXPECT_EQ(list.size(), c.passes ? 1u : 0u) << c.what;
  }
}

TEST_F(SearchZFTest, RankingPeriodsAndOrder) {
  const std::vector<int32_t> dates = Weekdays(30);
  // Closes rising by 1 % a bar from 10.00 for 600001, 2 % for 600002; 600003
  // has no bar on the date; 600004 rises as 600001.
  auto growth = [](double step) {
    std::vector<int32_t> v;
    double c = 10000;
    // Rounding is applied to the stored close while c keeps its full precision, so rounding errors
    // don't add up. A step of 1 % gives 10000, 10100, 10201 and so on.
    for (int i = 0; i < 30; ++i, c *= 1 + step) v.push_back(static_cast<int32_t>(std::lround(c)));
    return v;
  };
  const std::map<int32_t, std::vector<int32_t>> closes = {
      {600001, growth(0.01)}, {600002, growth(0.02)}, {600003, std::vector<int32_t>(10, 10000)},
      {600004, growth(0.01)}};
  struct Case {
    const char* what;
    uint8_t period;
    int32_t days;
    int32_t date;
    int bars_back;  // the rise is measured from bar (date - bars_back)'s previous close
  };
  const Case cases[] = {
      {"日线", 0, 1, dates[20], 0},
      {"自定义天数 1 as 日线", 3, 1, dates[20], 0},
      {"自定义天数 5: five bars with the date", 3, 5, dates[20], 4},
  };
  for (const Case& c : cases) {
    TStockSeek_ZFPH seek;
    seek.SetNewest(false);
    seek.SetDate(c.date);
    seek.SetPeriod(c.period);
    seek.SetCustomDays(c.days);
    Serve(seek, closes);
    std::vector<TStock*> list;
    ASSERT_TRUE(seek.Execute(&list)) << c.what;
    // The engine delivers its result through Ranking and RankedStocks. The list passed to Execute
    // stays empty even when the run succeeds.
    EXPECT_TRUE(list.empty()) << c.what;  // the test never accepts a stock
    ASSERT_EQ(seek.Ranking().Count(), 3) << c.what;
    const std::vector<int32_t> ranked = Codes(seek.RankedStocks());
    ASSERT_EQ(ranked.size(), 3u);
    // Just the first place is checked, because 600001 and 600004 have the same closes and so the
    // same rise.
    EXPECT_EQ(ranked[0], 600002) << c.what;
    for (int i = 0; i < seek.Ranking().Count(); ++i) {
      const RDataRecords_GPPX& r = *seek.Ranking().Items(i);
      const std::vector<int32_t>& v = closes.at(r.code);
      // For five days this is bar 20 - 4 - 1 = 15, the close before the first of the five bars.
      // The rise is then 1.01^5 - 1, about 5.1 %, for 600001 and about 10.4 % for 600002. The
      // ranking holds it as a fraction.
      const double x = v[static_cast<size_t>(20 - c.bars_back - 1)];
      EXPECT_NEAR(r.value, (v[20] - x) / x, 1e-6) << c.what << ' ' << r.code;
    }
  }
  // A Sunday: no stock has a bar of that date.
  TStockSeek_ZFPH sunday;
  sunday.SetDate(20260111);
  Serve(sunday, closes);
  std::vector<TStock*> list;
  ASSERT_TRUE(sunday.Execute(&list));
  EXPECT_EQ(sunday.Ranking().Count(), 0);
}

// ---- the dialogs ----------------------------------------------------------------------------

class SearchDialogsTest : public SearchZFTest {
 protected:
  void SetUp() override {
    // The base clears the stock manager first, then the host is set. The base's TearDown takes the
    // host away again.
    SearchZFTest::SetUp();
    TSearchHost host;
    host.newest_data_date = [] { return 20260320; };
    SetSearchHost(host);
  }
  TScreen screen_{1280, 800};
};

TEST_F(SearchDialogsTest, ContinuousRiseDialogMakesItsEngine) {
  TSearchFrm_ZF frm;
  EXPECT_EQ(frm.Caption(), "股价连续上涨云搜索");
  EXPECT_EQ(frm.Limit(0).Text(), "3");
  EXPECT_EQ(frm.Limit(1).Text(), "5");
  EXPECT_EQ(frm.Limit(2).Text(), "10");
  // No period ticked: no engine, and the run clears the list.
  EXPECT_EQ(frm.MakeSeek(), nullptr);
  // The list starts with one stock so that clearing it can be seen. A run without an engine must
  // not leave an older result standing.
  std::vector<TStock*> list = {GetStockManager().AddStockByCode(600009, "x", 0)};
  frm.RunSearch(list);
  EXPECT_TRUE(list.empty());
  struct Case {
    const char* day_text;
    bool week;
    std::vector<std::pair<uint8_t, double>> conditions;
  };
  const Case cases[] = {
      {"3", false, {{0, 0.03}}},
      {" 2.5 ", true, {{0, 0.025}, {1, 0.05}}},
      {"abc", false, {{0, 0.0}}},  // no number: 0, so no stock can pass
  };
  for (const Case& c : cases) {
    frm.Rise(0).SetChecked(true);
    // The dialog is shared by the cases, so the week box is set in both directions to undo the
    // case before. Its limit stays at the default of 5.
    frm.Rise(1).SetChecked(c.week);
    frm.Limit(0).SetText(c.day_text);
    auto seek = frm.MakeSeek();
    ASSERT_NE(seek, nullptr);
    ASSERT_EQ(seek->Conditions().size(), c.conditions.size()) << c.day_text;
    for (size_t i = 0; i < c.conditions.size(); ++i) {
      EXPECT_EQ(seek->Conditions()[i]->Period(), c.conditions[i].first);
      // The dialog takes percent and the condition holds a fraction, so " 2.5 " becomes 0.025,
      // with the blanks around it ignored.
      EXPECT_DOUBLE_EQ(seek->Conditions()[i]->Limit(), c.conditions[i].second) << c.day_text;
    }
    // The fresh range: 上海A股 and 深圳A股, the newest data.
    EXPECT_EQ(seek->PlateNames(), (std::vector<std::string>{"上海A股", "深圳A股"}));
    EXPECT_TRUE(seek->Newest());
    EXPECT_EQ(seek->Date(), 20260320);
  }
}

TEST_F(SearchDialogsTest, RankingDialogMakesItsEngine) {
  TFrmSearch_ZFPH frm;
  EXPECT_EQ(frm.Caption(), "股票涨跌排行");
  frm.Show();
  // The picker and the note both take the newest data date from the host, so a host without that
  // callback would leave this test nothing to compare with.
  EXPECT_EQ(conv::DateToYmd(frm.Picker().DateTime()), 20260320);
  EXPECT_EQ(frm.Note().Caption(), "说明：本地数据截至2026-03-20");
  frm.Hide();
  struct Case {
    int index;
    const char* days;
    uint8_t period;
    int32_t custom_days;
  };
  // The day count is passed on for each period, not just for the custom one, so index 0 with "2"
  // still gives 2. Text that is no number gives 1.
  const Case cases[] = {{0, "2", 0, 2}, {1, "2", 1, 2}, {2, "9", 2, 9}, {3, "5", 3, 5}, {3, "x", 3, 1}};
  for (const Case& c : cases) {
    frm.Periods().SetItemIndex(c.index);
    frm.DaysEdit().SetText(c.days);
    auto seek = frm.MakeSeek();
    // The ranking is a dated run even when its date is the newest one, so the engine looks for a
    // bar on exactly that date.
    EXPECT_FALSE(seek->Newest());
    EXPECT_EQ(seek->Date(), 20260320);
    EXPECT_EQ(seek->Period(), c.period) << c.index;
    EXPECT_EQ(seek->CustomDays(), c.custom_days) << c.days;
  }
}

TEST_F(SearchDialogsTest, ASecondRunIsRefusedWhileOneIsMarked) {
  TFrmSearch_ZFPH frm;
  // The mark stands for another run in progress. The test stops if it can't be set, since the
  // refusal below would then prove nothing.
  ASSERT_TRUE(GetStockManager().SetBusy(true));
  std::vector<TStock*> list;
  frm.RunSearch(list);
  EXPECT_TRUE(GetStockManager().Busy());  // the other run's mark stays
  // The manager is shared by all tests, so the mark has to be taken off again or later searches
  // would be refused.
  EXPECT_TRUE(GetStockManager().SetBusy(false));
  EXPECT_FALSE(GetStockManager().Busy());
}

}  // namespace
}  // namespace qa::search
