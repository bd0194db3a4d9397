// The searches on the DYWQ library's search kinds over a seeded market of
// day bars: advanced searches A (kind 4) and B (kind 5), the indicator
// query (kind 49) and the strength search (kind 50) find exactly what the
// reference rules (QueryReference.h) find; the period loop, dated runs and
// the dialogs' settings as the engines get them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "chart/SearchHost.h"
#include "core/DayList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "quote/outside/DywqDll.h"
#include "search/SearchDYWQ.h"
#include "search/SearchFrames.h"
#include "search/SearchTJ.h"
#include "tests/search/QueryReference.h"

namespace qa::search {
namespace {

namespace ref = reference;

// Dates come out ascending with one entry per bar, so index i here is bar i in the series built
// below. Only weekends are left out, so five consecutive entries from the Monday start make one
// calendar week.
std::vector<int32_t> QueryWeekdays(size_t n) {
  std::vector<int32_t> out;
  TDateTime d = *conv::YmdToDate(20250106);
  while (out.size() < n) {
    // The cast drops any time of day and leaves the whole-day serial number, whose remainder by 7
    // gives the weekday. For 2025-01-06 the serial is 45663 and the remainder 2, a Monday, so that
    // date is kept.
    const int dow = static_cast<int>(static_cast<int64_t>(d) % 7);  // 0 Saturday .. 6 Friday
    if (dow != 0 && dow != 1) out.push_back(conv::DateToYmd(d));
    d += 1;
  }
  return out;
}

// The bars have a fixed shape around each close: a close of 10030 gives open 10025, high 10050 and
// low 10010. Tests that need exact closes use this directly, while WalkBars overwrites the high,
// low and open afterwards.
TDayList BarsOfCloses(int32_t code, const std::vector<int32_t>& closes) {
  const std::vector<int32_t> dates = QueryWeekdays(closes.size());
  TDayList out;
  for (size_t i = 0; i < closes.size(); ++i) {
    auto r = std::make_unique<RDataRecord_STK_DAY>();
    r->code = code;
    r->key_date = dates[i];
    r->base.open = closes[i] - 5;
    r->base.high = closes[i] + 20;
    r->base.low = closes[i] - 20;
    r->base.close = closes[i];
    r->base.volume = 1000;
    out.push_back(std::move(r));
  }
  return out;
}

// A seeded random walk of n bars for the code.
TDayList WalkBars(int32_t code, size_t n) {
  // The seed depends on the code alone, so a code gets the same bars in every test and on every
  // run. Unsigned arithmetic wraps by definition, which the generator below relies on.
  uint32_t s = static_cast<uint32_t>(code) * 2654435761u + 12345u;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves a 24-bit value, so the casts to int32_t below can't turn
    // negative. It also discards the bits that repeat soonest in a generator of this form.
    return s >> 8;
  };
  std::vector<int32_t> closes;
  int32_t c = 10000 + static_cast<int32_t>(next() % 5000);
  for (size_t i = 0; i < n; ++i) {
    // The draw of 0 to 400 less 200 moves the price by -200 to +200 a day. Each call of next()
    // advances the shared state, so adding, removing or reordering a draw changes all later bars
    // and with them which stocks match.
    c += static_cast<int32_t>(next() % 401) - 200;
    if (next() % 9 == 0) c += 0;  // some flat days
    // The floor of 1000 applies to the stored close, not to the running c. With it the lows set
    // below stay positive, at worst 1000 - 149 = 851.
    closes.push_back(std::max(c, 1000));
  }
  TDayList days = BarsOfCloses(code, closes);
  for (auto& d : days) {
    d->base.high = d->base.close + static_cast<int32_t>(next() % 150);
    d->base.low = d->base.close - static_cast<int32_t>(next() % 150);
    // High and low must be set before this line, because the open is drawn between them with both
    // ends included. The + 1 also keeps the divisor at 1 when high equals low, where a remainder
    // by 0 would be undefined.
    d->base.open = d->base.low + static_cast<int32_t>(next() % (d->base.high - d->base.low + 1));
  }
  return days;
}

// Each test fills market_, runs a search engine on it and compares the codes found with those a
// reference rule picks from the same bars. The stock manager, the search host and the dialogs are
// global, so SetUp and TearDown must leave nothing behind for the next test.
class SearchQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so a library that didn't load is reported once
    // instead of as a series of wrong results.
    ASSERT_TRUE(GetDywqDll().Loaded()) << "our library beside the test program";
    GetStockManager().ClearStocks();
    TSearchHost host;
    // The host callbacks write into this fixture, which lets a test check how the engine reports
    // progress. They capture this, so they must be replaced before the fixture is destroyed.
    host.begin_progress = [this](int max) { begun_ = max; };
    host.step_progress = [this](int position, int) {
      ++steps_;
      return position;
    };
    host.end_progress = [this] { ++ended_; };
    host.newest_data_date = [] { return 0; };
    SetSearchHost(host);
  }
  void TearDown() override {
    // The dialogs are freed here, while loop_ and screen_ still exist, since the members are
    // destroyed after TearDown. The empty host at the end drops the lambdas that point to this
    // fixture.
    FreeSearchFrmsTJ();
    FreeDywqSearchFrms();
    GetStockManager().ClearStocks();
    SetSearchHost({});
  }
  // Stocks 600000.. with walks of `bars` bars, added to the manager.
  void MakeMarket(int stocks, size_t bars) {
    for (int i = 0; i < stocks; ++i) {
      const int32_t code = 600000 + i;
      (void)GetStockManager().AddStockByCode(code, "股票", 0);
      // Engines see a stock through the manager but take its bars from market_, so both need an
      // entry. Writing a code twice with the same bar count gives identical bars.
      market_[code] = WalkBars(code, bars);
    }
  }
  TSeekDayLoader Loader() {
    // The lookup is done when the engine asks, not when the loader is made, so a change to market_
    // before the run, such as a bar erased by a test, reaches the engine. An unknown code returns
    // false.
    return [this](const TSeekStockId& id, TDayList& out) {
      const auto it = market_.find(id.code);
      if (it == market_.end()) return false;
      CopyDayRecords(it->second, out, -1);
      return true;
    };
  }
  // Plate "其它" with every stock of the market.
  void GiveAll(TStockSeek_Plate& seek) {
    // Kind 2 with the list marked as given makes the engine take StockList as its range. The
    // pointers belong to the manager, so each code must have been added there first.
    seek.SetPlateKind(2);
    seek.SetListGiven(true);
    seek.StockList().clear();
    for (const auto& [code, days] : market_) seek.StockList().push_back(GetStockManager().FindStockByIntCode(code));
  }
  // The result is a set, so a test compares which stocks were found and not their order or how
  // often they were listed. The expectation on Execute doesn't stop the run, so a failed search
  // also shows up in the comparison.
  std::set<int32_t> Run(TCustomStockSeek& seek) {
    seek.SetDayLoader(Loader());
    std::vector<TStock*> list;
    EXPECT_TRUE(seek.Execute(&list));
    std::set<int32_t> out;
    for (TStock* s : list) out.insert(s->Code());
    return out;
  }
  // Codes whose bars pass `hit` at some r of the last `window` bars.
  template <class F>
  std::set<int32_t> Expect(size_t window, F hit) const {
    std::set<int32_t> out;
    for (const auto& [code, days] : market_) {
      const std::vector<ref::Bar> b = ref::BarsOf(days);
      const int n = static_cast<int>(b.size());
      // With 90 bars and a window of 11, r runs from 79 to 89. The maximum with 0 keeps r valid
      // when a stock has fewer bars than the window. The whole series is passed to hit, so a rule
      // can look back past the start of the window.
      for (int r = std::max(0, n - static_cast<int>(window)); r < n; ++r) {
        if (hit(b, r)) {
          out.insert(code);
          break;
        }
      }
    }
    return out;
  }

  MessageLoop loop_;
  TScreen screen_{1280, 800};
  std::map<int32_t, TDayList> market_;
  // begun_ starts at -1 so that a run which never reported a start differs from one that started
  // with 0 stocks.
  int begun_ = -1, steps_ = 0, ended_ = 0;
};

// Each pattern is searched alone, so a rule wired to the wrong flag can't be hidden by a hit of
// another rule.
TEST_F(SearchQueryTest, SearchAFindsEachStaircaseCodeAsTheReference) {
  // Walks that show each of the eleven patterns, and twenty that may not.
  for (int32_t code : {600002, 600068, 603766, 601995, 600603, 600823, 600103, 600042, 600030, 600014, 600840,
                       601774, 604012, 604161}) {
    (void)GetStockManager().AddStockByCode(code, "股票", 0);
    market_[code] = WalkBars(code, 90);
  }
  // This adds codes 600000 to 600019. Codes 600002 and 600014 are also in the list above and get
  // the same 90 bars again, so their patterns are kept.
  MakeMarket(20, 90);
  for (int c = 1; c <= 11; ++c) {
    SCOPED_TRACE("code " + std::to_string(c));
    TStockSeek_TJ seek;
    seek.SetKind(kTjKindA);
    // Pattern codes count from 1 and the flag buffer from 0, so pattern 11 is flag 10.
    seek.Flags()[static_cast<size_t>(c - 1)] = 1;
    // One chosen code: a row shows it whenever its pattern holds.
    const std::set<int32_t> expected =
        Expect(11, [c](const std::vector<ref::Bar>& b, int r) { return ref::Staircase(b, r, c); });
    EXPECT_EQ(Run(seek), expected);
    // Without this check, an engine that finds nothing would pass for any pattern the market
    // doesn't contain. Changing the bar generator or the bar count may call for other codes in the
    // list above.
    EXPECT_FALSE(expected.empty()) << "the market shows every pattern";
  }
}

// No flag is set, so no stock can match, yet the progress counts show that the engine still visits
// the whole market: a start with 40, one step per stock and one end. No list is given here, so the
// range comes from the stocks in the manager.
TEST_F(SearchQueryTest, SearchAWithNoBoxWalksEveryStockAndFindsNone) {
  MakeMarket(40, 60);
  TSearchFrm_TJ& frm = GetSearchFrm_TJ();
  std::unique_ptr<TStockSeek_TJ> seek = frm.MakeSeek();
  EXPECT_TRUE(Run(*seek).empty());
  EXPECT_EQ(begun_, 40);
  EXPECT_EQ(steps_, 40);
  EXPECT_EQ(ended_, 1);
}

TEST_F(SearchQueryTest, SearchBFindsTheChosenLevelsAsTheReference) {
  MakeMarket(60, 40);
  struct Case {
    const char* what;
    std::vector<int> levels;
  };
  std::vector<int> all;
  for (int l = 1; l <= kTjLevelCount; ++l) all.push_back(l);
  const Case cases[] = {
      {"no level", {}},
      {"every level", all},
      {"a few levels", {1, 17, 100, 201, 374}},
      {"the upper half", std::vector<int>(all.begin() + 187, all.end())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStockSeek_TJ seek;
    seek.SetKind(kTjKindB);
    for (int l : c.levels) seek.Flags()[static_cast<size_t>(l - 1)] = 1;
    const std::set<int> chosen(c.levels.begin(), c.levels.end());
    // A bar's level comes from that bar alone, and a stock counts when one of its last 11 bars has
    // a chosen level. With no level chosen the set is empty and so is the expected result.
    const std::set<int32_t> expected = Expect(11, [&](const std::vector<ref::Bar>& b, int r) {
      return chosen.count(ref::Level(b[r])) != 0;
    });
    EXPECT_EQ(Run(seek), expected);
    if (c.levels.size() == all.size()) {
      // With all levels ticked the search must return the whole market. This also checks the
      // reference, since a level outside 1 to kTjLevelCount on all 11 bars would drop a stock.
      EXPECT_EQ(expected.size(), market_.size());
    }
  }
}

TEST_F(SearchQueryTest, SearchBPagesPlaceLevelsOnFourTabs) {
  TSearchFrm_TJ_B& frm = GetSearchFrm_TJ_B();
  ASSERT_EQ(frm.Tabs().PageCount(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(frm.Tabs().Pages(p)->Caption(), std::to_string(p));
  // Box numbers run from 1 within the active page, so the page has to be set before a box is read.
  // On page 3, box 74 is level 3 * 100 + 74 = 374, and the boxes after it have no level and are
  // hidden.
  frm.Tabs().SetActivePageIndex(3);
  EXPECT_EQ(frm.Box(74).Caption(), "374 级");
  EXPECT_TRUE(frm.Box(74).Visible());
  for (int b = 75; b <= 100; ++b) EXPECT_FALSE(frm.Box(b).Visible()) << b;
  // Geometry of box 74: column 7, row 4.
  EXPECT_EQ(frm.Box(74).Left(), 7 * 69 + 10);
  EXPECT_EQ(frm.Box(74).Top(), 4 * 18 + 28);
  frm.Box(74).SetChecked(true);
  // The selection counts from 0 over all pages, so level 374 is entry 373.
  EXPECT_EQ(frm.Selection()[373], 1);
  std::unique_ptr<TStockSeek_TJ> seek = frm.MakeSeek();
  EXPECT_EQ(seek->Flags()[373], 1);
  EXPECT_EQ(seek->Kind(), kTjKindB);
  // The page buttons touch the page only; the whole selection stays while
  // the window lives.
  frm.SelectLevels(true, true);
  EXPECT_EQ(frm.Selection()[300], 1);
  EXPECT_EQ(frm.Selection()[299], 0);
  frm.Tabs().SetActivePageIndex(0);
  EXPECT_FALSE(frm.Box(1).Checked());
  // The same boxes serve each page, so box 1 was level 1 a moment ago and is level 301 now. Its
  // tick has to be restored from the selection when the page changes.
  frm.Tabs().SetActivePageIndex(3);
  EXPECT_TRUE(frm.Box(1).Checked());
  EXPECT_TRUE(GetSearchFrm_TJ_B().Selection()[373]);
  frm.SelectLevels(false, false);
  // With the second argument false the change covers the whole selection, so the count over all
  // pages must be 0.
  EXPECT_EQ(std::count(frm.Selection().begin(), frm.Selection().end(), 1), 0);
}

TEST_F(SearchQueryTest, SearchAShowsTheRuleLabelsAndPeriods) {
  TSearchFrm_TJ& frm = GetSearchFrm_TJ();
  EXPECT_EQ(frm.Caption(), "高级云搜索A");
  EXPECT_EQ(frm.Box(0).Caption(), "搜索(一)");
  EXPECT_EQ(frm.Box(10).Caption(), "搜索(十一)");
  EXPECT_EQ(std::string(kTjRuleLabels[0]), "前一日\r\n  a ＝ 0\r\n当日a向上，b向下");
  struct Case {
    int index;
    uint8_t period;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}};
  // Boxes of this dialog count from 0, unlike those of search B, so box 3 sets flag 3 and the
  // clear flag 4 shows that no neighbour is touched. One dialog serves all three passes, and each
  // MakeSeek must pick up the period set just before it.
  for (const Case& c : cases) {
    frm.Period().SetItemIndex(c.index);
    frm.Box(3).SetChecked(true);
    std::unique_ptr<TStockSeek_TJ> seek = frm.MakeSeek();
    EXPECT_EQ(seek->Period(), c.period);
    EXPECT_EQ(seek->Kind(), kTjKindA);
    EXPECT_EQ(seek->Flags()[3], 1);
    EXPECT_EQ(seek->Flags()[4], 0);
  }
}

TEST_F(SearchQueryTest, IndicatorQueryFindsWhatTheConditionsSay) {
  MakeMarket(80, 80);
  struct Case {
    const char* what;
    std::function<void(TSignalPosition_DYWQ_DXCX&)> set;
    std::function<bool(const std::vector<ref::Bar>&, int)> hit;
  };
  // Each case pairs a change to the query with a separate statement of the same rule on the
  // reference bars. Rows 0, 1 and 2 of the query stand for the searched bar, the one before it and
  // the one before that.
  const Case cases[] = {
      {"price above the previous 3 closes",
       [](TSignalPosition_DYWQ_DXCX& q) { q.PriceCondition().above = "3"; },
       [](const std::vector<ref::Bar>& b, int r) {
         // The test on r comes first so that b[r - 3] is never read before the start. With 80 bars
         // and a window of 10, r is at least 70, so here the guard doesn't change the result.
         return r >= 3 && b[r].close > b[r - 1].close && b[r].close > b[r - 2].close && b[r].close > b[r - 3].close;
       }},
      {"price below the previous 5 closes",
       [](TSignalPosition_DYWQ_DXCX& q) { q.PriceCondition().below = "5"; },
       [](const std::vector<ref::Bar>& b, int r) {
         if (r < 5) return false;
         for (int k = 1; k <= 5; ++k)
           if (!(b[r].close < b[r - k].close)) return false;
         return true;
       }},
      {"MA5 > MA13 > MA34",
       [](TSignalPosition_DYWQ_DXCX& q) { q.AverageCondition().days = {5, 13, 34}; },
       [](const std::vector<ref::Bar>& b, int r) {
         return ref::Average(b, r, 5) > ref::Average(b, r, 13) && ref::Average(b, r, 13) > ref::Average(b, r, 34);
       }},
      {"WR2 at most 20 today, WR7 going up the day before",
       [](TSignalPosition_DYWQ_DXCX& q) {
         q.Row(0)->wr2_max = "20";
         q.Row(1)->wr7_direction = 1;
       },
       [](const std::vector<ref::Bar>& b, int r) {
         // The rising WR7 belongs to the day before, so it compares r - 1 with r - 2 and needs two
         // earlier bars. Both conditions must hold for the same r, not on different days of the
         // window.
         return r >= 2 && ref::Wr(b, r, 2) <= 20 && ref::Wr(b, r - 1, 7) > ref::Wr(b, r - 2, 7);
       }},
      {"WR2 >= WR7 two days before, a bound that is no number ignored",
       [](TSignalPosition_DYWQ_DXCX& q) {
         q.Row(2)->comparison = 1;
         q.Row(2)->wr7_min = "abc";
       },
       [](const std::vector<ref::Bar>& b, int r) { return r >= 2 && ref::Wr(b, r - 2, 2) >= ref::Wr(b, r - 2, 7); }},
      {"no condition: every stock", [](TSignalPosition_DYWQ_DXCX&) {},
       [](const std::vector<ref::Bar>&, int) { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new engine per case keeps the conditions of one case out of the next.
    TStockSeek_DYWQ_DXCX seek;
    seek.SetNewest(true);
    GiveAll(seek);
    c.set(seek.Query());
    // The window is 10 bars here, against 11 in searches A and B.
    const std::set<int32_t> expected = Expect(10, c.hit);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Run(seek), expected);
  }
}

TEST_F(SearchQueryTest, StrengthSearchFindsTheTickedLevels) {
  MakeMarket(80, 60);
  struct Case {
    const char* what;
    std::set<int> levels;
  };
  const Case cases[] = {{"none", {}}, {"all seven", {1, 2, 3, 4, 5, 6, 7}}, {"three and more", {3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStockSeek_DYWQ_QSSS seek;
    // The braces zero the buffer, so levels that aren't ticked below stay off. Level l is entry l
    // - 1.
    TShowSignalBuffer flags{};
    for (int l : c.levels) flags[static_cast<size_t>(l - 1)] = 1;
    seek.SetFlags(flags);
    seek.SetNewest(true);
    GiveAll(seek);
    const std::set<int32_t> expected =
        Expect(10, [&](const std::vector<ref::Bar>& b, int r) { return c.levels.count(ref::Strength(b, r)) != 0; });
    EXPECT_EQ(Run(seek), expected);
    // With nothing ticked an empty result is the right one. The other cases must find something,
    // or the comparison above would prove little.
    if (!c.levels.empty()) {
      EXPECT_FALSE(expected.empty());
    }
  }
}

TEST_F(SearchQueryTest, PeriodLoopTriesPeriodsInOrderAndStopsAtTheFirstHit) {
  // Up one day, down the next: never two rises in a row by day, while the
  // week's closes rise week after week.
  std::vector<int32_t> closes;
  int32_t c = 10000;
  for (int i = 0; i < 100; ++i) {
    // Five bars make a week, and the weeks alternate between three rises with two falls (+90 - 20
    // = 70) and two rises with three falls (+60 - 30 = 30). The first weekly closes are 10070,
    // 10100 and 10170, so the week rises although the days alternate.
    c += i % 2 == 0 ? 30 : -10;
    closes.push_back(c);
  }
  market_[600100] = BarsOfCloses(600100, closes);
  (void)GetStockManager().AddStockByCode(600100, "股票", 0);
  TShowSignalBuffer strong{};
  // Levels 3 to 7 are ticked, so the weaker strength the daily bars reach doesn't count as a hit.
  for (int l = 3; l <= 7; ++l) strong[static_cast<size_t>(l - 1)] = 1;
  struct Case {
    const char* what;
    uint16_t set;
    bool found;
    std::vector<int> tried;
  };
  // The period set is a bit mask with day as 1, week as 2 and month as 4, so 6 is week and month.
  // TriedPeriods lists bit numbers, not mask values, hence {1} for the week.
  const Case cases[] = {
      {"day only", 1, false, {0}},
      {"day and week: the week passes", 3, true, {0, 1}},
      {"week and month: the week passes, the month is not tried", 6, true, {1}},
      {"no period", 0, false, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TStockSeek_DYWQ_QSSS seek;
    seek.SetFlags(strong);
    seek.SetNewest(true);
    seek.SetPeriodSet(k.set);
    GiveAll(seek);
    EXPECT_EQ(Run(seek).count(600100) != 0, k.found);
    EXPECT_EQ(seek.TriedPeriods(), k.tried);
  }
}

TEST_F(SearchQueryTest, DatedQueryCutsTheBarsAtTheDateAndSkipsStocksWithout) {
  MakeMarket(30, 60);
  // These are the dates the market's bars were built with, so dates[40] is the date of bar 40 in
  // each stock.
  const std::vector<int32_t> dates = QueryWeekdays(60);
  // One stock lacks the search date.
  TDayList& gap = market_[600003];
  const int32_t date = dates[40];
  // Erasing the bar moves the later ones down by one, so index 40 of this stock now holds the next
  // trading day. An engine that went by index instead of by date would still find a bar here.
  gap.erase(gap.begin() + 40);
  TStockSeek_DYWQ_QSSS seek;
  TShowSignalBuffer all{};
  for (int l = 1; l <= 7; ++l) all[static_cast<size_t>(l - 1)] = 1;
  seek.SetFlags(all);
  seek.SetNewest(false);
  seek.SetDate(date);
  GiveAll(seek);
  std::set<int32_t> expected;
  for (const auto& [code, days] : market_) {
    int32_t index = -1;
    if (!FindDayByDate(days, date, index)) continue;
    const std::vector<ref::Bar> b = ref::BarsOf(days);
    // The window ends at the search date and not at the last bar, which is why Expect can't be
    // used. For index 40 it covers bars 31 to 40.
    for (int r = std::max(0, index - 9); r <= index; ++r) {
      if (ref::Strength(b, r) >= 1) {
        expected.insert(code);
        break;
      }
    }
  }
  const std::set<int32_t> found = Run(seek);
  EXPECT_EQ(found, expected);
  // The comparison above implies this already, but naming the code ties a failure to the rule that
  // a stock without a bar on the date is skipped.
  EXPECT_EQ(found.count(600003), 0u);
}

TEST_F(SearchQueryTest, QueryDialogWritesItsConditionsAndResets) {
  TFrmDYWQ_DXCX& frm = GetFrmDYWQ_DXCX();
  EXPECT_EQ(frm.Caption(), "股票指标多选查询");
  EXPECT_EQ(frm.Pages().PageCount(), 4);
  EXPECT_EQ(frm.WrPages().Pages(2)->Caption(), "前二日");
  EXPECT_TRUE(frm.PeriodBox(0).Checked());
  EXPECT_EQ(frm.DaysEdit().Text(), "2");
  frm.ZwxGroup().SetItemIndex(0);
  frm.WrEdit(1, 3).SetText("80");
  frm.WrGroup(2, 2).SetItemIndex(2);
  frm.WrGroup(0, 0).SetItemIndex(1);
  // The boxes are ticked in the order 144, then 3, while the query below must list the days
  // ascending as {3, 144}.
  frm.AverageBox(9).SetChecked(true);
  frm.AverageBox(1).SetChecked(true);
  frm.PriceEdit(1).SetText("7");
  frm.PeriodBox(1).SetChecked(true);
  frm.PeriodBox(3).SetChecked(true);
  frm.DaysEdit().SetText("x");
  {
    std::unique_ptr<TStockSeek_DYWQ_DXCX> seek = frm.MakeSeek();
    TSignalPosition_DYWQ_DXCX& q = seek->Query();
    EXPECT_EQ(q.ZwxValue(), 100);
    EXPECT_EQ(q.Row(1)->wr7_max, "80");
    EXPECT_EQ(q.Row(2)->comparison, 2);
    EXPECT_EQ(q.Row(0)->wr2_direction, 1);
    EXPECT_EQ(q.AverageCondition().days, (std::vector<int32_t>{3, 144}));
    EXPECT_EQ(q.PriceCondition().below, "7");
    // Box 0 is ticked by default and stays so, which gives the 1. Boxes 1 and 3 add 2 and 8, for a
    // mask of 11.
    EXPECT_EQ(seek->PeriodSet(), 1 + 2 + 8);
    // The text "x" is no number and gives a count of 1, not the default of 2 that the dialog
    // showed at first.
    EXPECT_EQ(seek->CustomDays(), 1);
    EXPECT_EQ(seek->Kind(), kDywqQueryKind);
  }
  // The first engine is gone by now, and a second is made from the same dialog. Conditions left in
  // the controls after the reset would show up in its query.
  frm.Reset();
  std::unique_ptr<TStockSeek_DYWQ_DXCX> seek = frm.MakeSeek();
  TSignalPosition_DYWQ_DXCX& q = seek->Query();
  EXPECT_EQ(q.ZwxValue(), -1);
  for (int d = 0; d < 3; ++d) EXPECT_EQ(*q.Row(d), RDataRecord_DYWQ_DXCX_WR{});
  EXPECT_TRUE(q.AverageCondition().days.empty());
  EXPECT_EQ(q.PriceCondition(), RDataRecord_DYWQ_DXCX_CP{});
}

TEST_F(SearchQueryTest, StrengthDialogHasSevenLevelsOnOneTab) {
  TFrmDYWQ_QSSS& frm = GetFrmDYWQ_QSSS();
  EXPECT_EQ(frm.Caption(), "强势搜索");
  TFrmDYWQ_Signal& levels = frm.Levels();
  EXPECT_EQ(levels.LevelCount(), 7);
  ASSERT_EQ(levels.Tabs().PageCount(), 1);
  EXPECT_EQ(levels.Tabs().Pages(0)->Caption(), "页0");
  // The tab has ten boxes although there are seven levels. Boxes 8 to 10 exist, so Box must return
  // them, but they stay hidden.
  for (int tag = 1; tag <= 10; ++tag) {
    ASSERT_NE(levels.Box(tag), nullptr);
    EXPECT_EQ(levels.Box(tag)->Visible(), tag <= 7) << tag;
    EXPECT_EQ(levels.Box(tag)->Left(), (tag - 1) * 69 + 10);
    EXPECT_EQ(levels.Box(tag)->Top(), 33);
  }
  EXPECT_EQ(levels.Box(7)->Caption(), "7 级");
  levels.Box(2)->SetChecked(true);
  TShowSignalBuffer flags = levels.GetFlags();
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[0], 0);
  levels.SelectLevels(true, false);
  // The engine is a temporary that is destroyed at the end of this statement, so its flags are
  // copied into the local buffer first.
  flags = frm.MakeSeek()->Flags();
  for (int c = 1; c <= 7; ++c) EXPECT_EQ(flags[static_cast<size_t>(c - 1)], 1);
  // Entry 7 would be level 8. Selecting all must stop at the level count and not run on to the
  // hidden boxes.
  EXPECT_EQ(flags[7], 0);
  EXPECT_EQ(frm.MakeSeek()->Kind(), kDywqStrengthKind);
}

}  // namespace
}  // namespace qa::search
