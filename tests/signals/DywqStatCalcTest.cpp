/*
 * Tests how the price moves after high-point and low-point signals are measured, counted into
 * ranges and turned into per-mille tables. The first tests check single rules on small hand-made
 * numbers. The later ones do whole runs over a synthetic market that a shared fixture rebuilds for
 * each test, so tables can be compared exactly between worker counts, between two ways of counting
 * and with a plain recount. The last two write the tables to temporary directories and check which
 * files are left after finished, stopped, cut-off and failed runs.
 */
#include "signals/DywqStatCalc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/TextLines.h"
#include "core/files/FileSet.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa::signals {
namespace {

// Bars with the given (high, low, close) triples, dated one day apart.
TDayList Bars(std::initializer_list<std::array<int32_t, 3>> hlc) {
  TDayList days;
  int32_t date = 20240101;
  for (const auto& b : hlc) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->key_date = date++;
    d->base.high = b[0];
    d->base.low = b[1];
    d->base.close = b[2];
    d->base.open = b[2];
    days.push_back(std::move(d));
  }
  return days;
}

TEST(DywqStatRulesTest, ReliabilityThreadCountAndBounds) {
  // The pairs sit on both sides of each step. Up to 60 the count is the result; from 61 to 100
  // four signals make one point, so 61 and 64 both give 61 and 65 gives 62. The steps then get
  // wider, and from 1000 on the result stays at 100.
  const std::pair<int32_t, int32_t> reliability[] = {{0, 0},    {60, 60},   {61, 61},   {64, 61},  {65, 62},
                                                     {100, 70}, {101, 71},  {200, 80},  {201, 81}, {500, 90},
                                                     {501, 91}, {1000, 100}, {5000, 100}};
  for (const auto& [n, want] : reliability) EXPECT_EQ(StatReliability(n), want) << n;
  TQaCalc_DYWQ_GLTJ calc;
  // Requests are clamped to 2..50, so zero workers or a negative number can't reach a run: -3
  // gives 2 and 80 gives 50.
  const std::pair<int, int> threads[] = {{1, 2}, {2, 2}, {7, 7}, {50, 50}, {80, 50}, {-3, 2}};
  for (const auto& [n, want] : threads) {
    calc.SetThreadCount(n);
    EXPECT_EQ(calc.ThreadCount(), want) << n;
  }
  // Bounds 5 and 10 are lowered by 0.2 while 8 stays as it is. The range tests below depend on
  // this: a move of 4.8 % already counts for the range of 5.
  EXPECT_EQ(StatBound(5), 4.8);
  EXPECT_EQ(StatBound(10), 9.8);
  EXPECT_EQ(StatBound(8), 8);
}

TEST(DywqStatRulesTest, OutcomesNeedTheWholeSpanAndAClose) {
  // A signal 3 bars before the end (two bars follow it): spans 1 and 2 only.
  const TDayList bars = Bars({{110, 90, 100}, {120, 95, 100}, {130, 99, 110}, {115, 80, 90}});
  // The close of the signal bar, 100, is the base. Bar 2 gives (130 - 100) / 100 = 0.30 in slot 0,
  // (99 - 100) / 100 = -0.01 in slot 1, and its close of 110 gives 0.10 in slot 4.
  const auto one = StatOutcome(bars, 1, 1);
  EXPECT_DOUBLE_EQ(one[0], 0.30);
  EXPECT_DOUBLE_EQ(one[1], -0.01);
  EXPECT_DOUBLE_EQ(one[4], 0.10);
  // Span 2 takes in bar 3 as well: its low of 80 replaces 99, so slot 1 drops to -0.20, and its
  // close of 90 gives -0.10 in slot 3.
  const auto two = StatOutcome(bars, 1, 2);
  EXPECT_DOUBLE_EQ(two[1], -0.20);
  EXPECT_DOUBLE_EQ(two[3], -0.10);
  // Span 3 would need a bar 4. A span that runs past the last bar is marked as a whole instead of
  // being measured over the bars that exist.
  EXPECT_EQ(StatOutcome(bars, 1, 3)[0], kStatMarked);
  const TDayList zero = Bars({{0, 0, 0}, {10, 5, 8}});
  EXPECT_EQ(StatOutcome(zero, 0, 1)[0], kStatMarked);  // no close: no outcome
}

TEST(DywqStatRulesTest, ALowPointUpThreeEndingDownSixMarksRangesTwoAndFive) {
  RDataRecord_DYWQ_WZZF o{600000, 20240102, 7, {0.03, -0.07, 0.01, -0.06, -0.06}};
  // A move is marked just once, in the highest range it reaches: the rise of 3 % passes 2 but not
  // 4.8 and lands in slot 1, the fall passes 4.8 but not 8 and lands in slot 2.
  const auto low = CountStatSpan(kDywqStatKindLow, {o}, 2, kStatProfitBins[0]);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].rise_marks, (std::array<int32_t, 4>{0, 1, 0, 0}));
  EXPECT_EQ(low[0].fall_marks, (std::array<int32_t, 4>{0, 0, 1, 0}));
  EXPECT_EQ(low[0].threshold_count, 1);
  EXPECT_EQ(low[0].profit_bins[2], 1);  // 3 % reaches the bin of 3
  // Counted as a rise although the outcome ends at -6 %, so this count does not follow the last
  // slot.
  EXPECT_EQ(low[0].close_rise, 1);
  // The same move after a high point: the expected fall is the lowest low.
  const auto high = CountStatSpan(kDywqStatKindHigh, {o}, 2, kStatProfitBins[0]);
  EXPECT_EQ(high[0].fall_marks, (std::array<int32_t, 4>{0, 0, 1, 0}));  // 7 % >= 4.8
  EXPECT_EQ(high[0].marked_total, 1);
  EXPECT_EQ(high[0].close_fall, 1);
}

// Tallies of parts of the outcomes, added in any order, finish to the
// counts of all of them.
TEST(DywqStatRulesTest, TalliesOfPartsAddUpToTheWholeCount) {
  std::vector<RDataRecord_DYWQ_WZZF> outcomes;
  for (int i = 0; i < 40; ++i) {
    // The moduli 11, 7, 5 and 4 share no factor, so levels, rises and falls meet in changing
    // combinations. The rises run from -3.3 % to 7.7 %, which leaves some outcomes without a rise
    // and spreads the others over several ranges.
    const double up = (i % 11 - 3) * 0.011, down = -(i % 7) * 0.013, last = (i % 5 - 2) * 0.02;
    outcomes.push_back({600000 + i, 20240101 + i, 1 + i % 4, {up, down, up / 2, down / 2, last}});
  }
  for (int kind : {kDywqStatKindLow, kDywqStatKindHigh}) {
    const auto whole = CountStatSpan(kind, outcomes, 3, kStatProfitBins[2]);
    // Cuts at 0 and at the full size leave one of the two tallies empty, so merging an empty tally
    // must change nothing.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{17}, outcomes.size()}) {
      TStatTally first, second;
      for (size_t i = 0; i < outcomes.size(); ++i) {
        AddStatOutcome(kind, outcomes[i].level, outcomes[i].rise, 3, kStatProfitBins[2], i < cut ? first : second);
      }
      TStatTally sum;
      MergeStatTally(second, sum);  // the later part first: order does not matter
      MergeStatTally(first, sum);
      EXPECT_EQ(FinishStatTally(kind, sum), whole) << kind << " " << cut;
    }
  }
}

TEST(DywqStatRulesTest, SpanValuesArePerMilleRiskAndProfitFromTheCounts) {
  RDataRecord_DYWQ_ZDJS_TJ c;
  c.level = 3;
  c.occurrences = 3;
  // Marks are stored once per range but reported cumulatively from the top. With 3 occurrences,
  // cell 3 gets 1/3 = 333, cell 2 adds its own mark for 2/3 = 666 (cut off, not rounded), and cell
  // 1 reaches 3/3 = 1000.
  c.rise_marks = {0, 1, 1, 1};
  c.fall_marks = {2, 0, 0, 0};
  c.marked_total = 3;
  c.profit_bins = {0, 0, 0, 0, 1, 0, 0, 0, 1};
  c.threshold_count = 2;  // 66.7 %: risk level 2
  c.close_rise = 1;
  c.close_fall = 2;
  RSignalRecord_DYWQ_GLTJ_1 span = StatTemplateRecord().Rows[0];
  FillStatSpan(kDywqStatKindLow, c, span, kStatProfitBins[0]);
  EXPECT_EQ(span.Cells[3].RiseProbability, 333);
  EXPECT_EQ(span.Cells[2].RiseProbability, 666);
  EXPECT_EQ(span.Cells[1].RiseProbability, 1000);
  EXPECT_EQ(span.Cells[0].RiseProbability, 333);  // the close count
  EXPECT_EQ(span.Cells[0].FallProbability, 666);
  EXPECT_EQ(span.RiskLevel, 2);
  EXPECT_EQ(span.ProfitLevel, 8);  // bin 8 alone holds a third
}

TEST(DywqStatRulesTest, SelectRecordsNeedsMatchingShapesAndEveryMinimum) {
  TDataList_DYWQ_GLTJ_N source(kDywqStatKindLow);
  RSignalRecord_DYWQ_GLTJ_N a = StatTemplateRecord(), b = StatTemplateRecord();
  // Both records pass the reliability minimum of 80 with their 90. What separates them is the rise
  // probability in row 0, cell 1: 600 against 400.
  a.Level = 1;
  a.Reliability = 90;
  a.Rows[0].Cells[1].RiseProbability = 600;
  b.Level = 2;
  b.Reliability = 90;
  b.Rows[0].Cells[1].RiseProbability = 400;
  source.Put(a);
  source.Put(b);
  RSignalRecord_DYWQ_GLTJ_N cond = StatTemplateRecord();
  cond.Reliability = 80;
  for (auto& s : cond.Rows) s.RiskLevel = 0;
  cond.Rows[0].RiskLevel = 1;
  // The condition is in percent while the records hold per mille: 50 stands for 500, which 600
  // reaches and 400 does not.
  cond.Rows[0].Cells[1].RiseProbability = 50;
  TQaCalc_DYWQ_GLTJ calc;
  TDataList_DYWQ_GLTJ_N target(kDywqStatKindLow);
  ASSERT_TRUE(calc.SelectRecords(kDywqStatKindLow, source, cond, target));
  ASSERT_EQ(target.Count(), 1);
  EXPECT_EQ(target.Items(0).Level, 1);
  cond.Rows.pop_back();  // another shape: nothing
  EXPECT_FALSE(calc.SelectRecords(kDywqStatKindLow, source, cond, target));
  // A refused condition also empties the target, so the match from the call before does not
  // linger.
  EXPECT_EQ(target.Count(), 0);
}

// ---- whole runs over a synthetic market -------------------------------------------------------

// 20 stocks of 260 bars each, a deterministic walk per stock.
std::map<int32_t, std::vector<std::array<int32_t, 3>>> SyntheticMarket() {
  std::map<int32_t, std::vector<std::array<int32_t, 3>>> market;
  // One seed runs on through all the stocks, so changing the bar count or the number of next()
  // calls changes every later stock too. The unsigned arithmetic wraps by definition, which keeps
  // the sequence the same on each platform.
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) % 1000);
  };
  for (int s = 0; s < 20; ++s) {
    int32_t close = 10000 + s * 500;
    auto& bars = market[600000 + s];
    for (int i = 0; i < 260; ++i) {
      // A step moves the close by at most 6.25 %, and the floor of 1000 keeps it positive for the
      // divisions by the close later on. The product is computed in int32_t, so far larger start
      // prices would overflow it.
      close = std::max<int32_t>(1000, close + (next() - 500) * close / 8000);
      // High and low lie less than 5 % from the close, giving low <= close <= high. The two
      // declarators are evaluated in order, so the high always takes its random number before the
      // low.
      const int32_t high = close + next() * close / 20000, low = close - next() * close / 20000;
      bars.push_back({high, low, close});
    }
  }
  return market;
}

TDayList MarketBars(const std::vector<std::array<int32_t, 3>>& hlc, int32_t code) {
  TDayList days;
  // The date is a plain counter that does not roll over at the month's end. It gives rising,
  // unique keys, not calendar dates.
  int32_t date = 20230101;
  for (const auto& b : hlc) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = code;
    d->key_date = date++;
    d->base.open = d->base.close = b[2];
    d->base.high = b[0];
    d->base.low = b[1];
    days.push_back(std::move(d));
  }
  return days;
}

// Supplies the market and the calculator setup for the whole runs. The day loader captures the
// fixture, so a configured calculator must not be run after the fixture is gone.
class DywqStatRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runs need the loaded library; a fatal failure here makes the framework skip the test
    // body.
    ASSERT_TRUE(GetDywqDll().Loaded());
    market_ = SyntheticMarket();
  }
  void Configure(TQaCalc_DYWQ_GLTJ& calc, int threads) {
    std::vector<TStatStock> stocks;
    for (const auto& [code, bars] : market_) stocks.push_back({code, std::to_string(code), 1});
    calc.SetStocks(stocks);
    calc.SetThreadCount(threads);
    // Builds new bars from market_ at every call and changes nothing in it, so repeated runs and
    // different worker counts start from identical input.
    calc.SetDayLoader([this](const TStatStock& s, TDayList& out) {
      out = MarketBars(market_.at(s.code), s.code);
      return true;
    });
  }
  std::map<int32_t, std::vector<std::array<int32_t, 3>>> market_;
};

// 2 is the fewest workers a run has (SetThreadCount(1) gives 2).
TEST_F(DywqStatRunTest, TwoFourAndEightWorkersGiveTheSameImages) {
  // One row per worker count; column 0 is the high table, column 1 the low one.
  std::string images[3][2];
  int i = 0;
  for (int threads : {2, 4, 8}) {
    TQaCalc_DYWQ_GLTJ calc;
    Configure(calc, threads);
    TItemList_DYWQ_GLTJ pair;
    TDywqStatProgress progress;
    ASSERT_TRUE(calc.CalcTables(pair, &progress));
    EXPECT_EQ(progress.done.load(), 20);
    images[i][0] = ExportDywqStatImage(*pair.FindByKind(kDywqStatKindHigh));
    images[i][1] = ExportDywqStatImage(*pair.FindByKind(kDywqStatKindLow));
    ++i;
  }
  // Two empty images would also compare equal, so the comparison below means something only if the
  // first pair has content.
  EXPECT_FALSE(images[0][0].empty());
  EXPECT_FALSE(images[0][1].empty());
  for (int k = 1; k < 3; ++k) {
    EXPECT_EQ(images[0][0], images[k][0]) << k;
    EXPECT_EQ(images[0][1], images[k][1]) << k;
  }
}

// The workers' own counts (the level statistics' run) equal the counts of
// the outcome lists (the merged and the one-span runs), span by span.
TEST_F(DywqStatRunTest, CountingInTheWorkersEqualsCountingTheLists) {
  TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, 4);
  TShowSignalBuffer table;
  FillSignalBuffer(table, 1);
  for (int kind : {kDywqStatKindLow, kDywqStatKindHigh}) {
    TQaCalc_DYWQ_WZZF::Shared listed, counted;
    listed.spans.assign(kStatDaySpans.begin(), kStatDaySpans.end());
    counted.spans = listed.spans;
    // Setting the kind is the only difference between the two inputs. It makes the workers add to
    // tallies and drop the outcomes, while listed keeps the full lists.
    counted.count_kind = kind;
    ASSERT_TRUE(calc.CalcData_WZZF(0, kind, false, table, listed, nullptr)) << kind;
    ASSERT_TRUE(calc.CalcData_WZZF(0, kind, false, table, counted, nullptr)) << kind;
    EXPECT_TRUE(counted.positions.empty());
    EXPECT_TRUE(counted.outcomes[0].empty());
    ASSERT_EQ(counted.tallies.size(), kStatDaySpans.size());
    for (size_t i = 0; i < kStatDaySpans.size(); ++i) {
      const auto want = CountStatSpan(kind, listed.outcomes[i], kStatThresholds[i], kStatProfitBins[i]);
      EXPECT_FALSE(want.empty()) << kind << " " << i;
      EXPECT_EQ(FinishStatTally(kind, counted.tallies[i]), want) << kind << " " << i;
    }
  }
}

// The low-point table recomputed the plain way: the library's codes per bar,
// then for every signal and span the counts by the definitions.
TEST_F(DywqStatRunTest, TheLowTableMatchesAPlainRecount) {
  TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, 3);
  TItemList_DYWQ_GLTJ pair;
  ASSERT_TRUE(calc.CalcTables(pair, nullptr));
  const TDataList_DYWQ_GLTJ_N& low = *pair.FindByKind(kDywqStatKindLow);

  struct Tally {
    int n[5] = {};
    int at_least[5][4] = {};  // highest-high rise reaching range j's bound
    int close_up[5] = {};
  };
  std::map<int32_t, Tally> tally;
  for (const auto& [code, hlc] : market_) {
    TDayList bars = MarketBars(hlc, code);
    ASSERT_TRUE(RunDywqCalculation(1, bars, 0, nullptr, 0, static_cast<int32_t>(bars.size()) - 1, nullptr));
    const int n = static_cast<int>(bars.size());
    for (int k = 0; k < n; ++k) {
      const int32_t level = bars[static_cast<size_t>(k)]->gdd_day[1];  // type 1 writes the low field
      if (level <= 0) continue;
      const double c = hlc[static_cast<size_t>(k)][2];
      for (int s = 0; s < 5; ++s) {
        const int d = s + 1;
        // A span counts only if all its bars exist, so each span needs its own total: a signal on
        // the third bar from the end counts for spans 1 and 2 but not for 3 to 5.
        if (k + d >= n) continue;
        double h = 0;
        for (int j = k + 1; j <= k + d; ++j) h = std::max<double>(h, hlc[static_cast<size_t>(j)][0]);
        const double r = (h - c) / c * 100;
        // The entry is created only here, after the span check, so a level seen on the last bar
        // alone gets none. The record count compared below relies on that.
        Tally& t = tally[level];
        ++t.n[s];
        const double bounds[4] = {0, 2, 4.8, 8};
        // Cumulative, unlike the marks: a rise of 5 % adds to ranges 1 and 2 because it reaches
        // both 2 and 4.8.
        for (int j = 1; j < 4; ++j) t.at_least[s][j] += r > 0 && r >= bounds[j] ? 1 : 0;
        // Uses the same highest-high rise, not a closing price: a rise of 1 % adds here but to
        // none of the ranges above.
        t.close_up[s] += r > 0.5 ? 1 : 0;
      }
    }
  }
  ASSERT_EQ(static_cast<size_t>(low.Count()), tally.size());
  for (const auto& [level, t] : tally) {
    const RSignalRecord_DYWQ_GLTJ_N* rec = low.FindRecord(level);
    ASSERT_NE(rec, nullptr) << level;
    // Reliability comes from the longest span that has any signal, which is also the one with the
    // fewest signals.
    int last = 4;
    while (last > 0 && t.n[last] == 0) --last;
    EXPECT_EQ(rec->Reliability, StatReliability(t.n[last])) << level;
    for (int s = 0; s < 5; ++s) {
      if (t.n[s] == 0) continue;
      for (int j = 1; j < 4; ++j) {
        // Integer division cuts off as the table does, so 2 of 3 must be 666. Empty spans are
        // skipped above, as they would divide by zero.
        EXPECT_EQ(rec->Rows[s].Cells[j].RiseProbability, t.at_least[s][j] * 1000 / t.n[s]) << level << " " << s;
      }
      EXPECT_EQ(rec->Rows[s].Cells[0].RiseProbability, t.close_up[s] * 1000 / t.n[s]) << level << " " << s;
    }
  }
}

TEST_F(DywqStatRunTest, FilesAreWrittenOnlyByARunThatEnds) {
  test::TempDir dir;
  TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, 2);
  const std::string high = dir.Sub("HighSignalData.sld"), low = dir.Sub("LowSignalData.sld");
  EXPECT_FALSE(calc.CalcStatistics("k", 0, low, high));  // no file kind: nothing
  TDywqStatProgress stopped;
  // The stop is set before the run starts, so it must end with false and leave the directory
  // empty.
  stopped.stop = true;
  EXPECT_FALSE(calc.CalcStatistics("k", 6, low, high, &stopped));
  EXPECT_EQ(ListFiles(dir.path(), "*").size(), 0u);

  ASSERT_TRUE(calc.CalcStatistics("k", 6, low, high));
  TItemList_DYWQ_GLTJ back;
  // The order of the paths differs: LoadFromFiles takes high before low, CalcStatistics low before
  // high. All are plain strings, so the compiler won't catch a swap.
  ASSERT_TRUE(back.LoadFromFiles(high, low, "k"));
  EXPECT_GT(back.FindByKind(kDywqStatKindHigh)->Count(), 0);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(dir.Sub("HighSignalData.xls"), lines));
  // One line plus 20 for each record of the high table: 3 records would make 61 lines.
  EXPECT_EQ(lines.size(), 1u + static_cast<size_t>(back.FindByKind(kDywqStatKindHigh)->Count()) * 20);
  EXPECT_TRUE(FileExists(dir.Sub("LowSignalData.xls")));
  EXPECT_EQ(ListFiles(dir.path(), "*").size(), 4u);  // no temporary file left
}

// A run killed right after its first file went into place (the probe
// stands for the kill: nothing of the run goes on after it) leaves the new
// high table beside the old low one on disk; the loader the start uses
// finishes the set first and reads the run's pair whole, byte for byte
// what an uncut run writes.
TEST_F(DywqStatRunTest, APairCutOffAfterItsFirstRenameIsReadWhole) {
  // Not derived from std::exception, so a handler for standard exceptions can't swallow it on the
  // way out.
  struct Killed {};
  test::TempDir dir, whole;
  TQaCalc_DYWQ_GLTJ calc;
  Configure(calc, 2);
  const std::string high = dir.Sub("HighSignalData.sld"), low = dir.Sub("LowSignalData.sld");
  // The uncut run goes to its own directory as the reference. File kind 2 writes the two .sld
  // files without the .xls pair that kind 6 adds, hence the two files expected further down.
  ASSERT_TRUE(calc.CalcStatistics("k", 2, whole.Sub("LowSignalData.sld"), whole.Sub("HighSignalData.sld")));
  dir.Write("HighSignalData.sld", "old high");
  dir.Write("LowSignalData.sld", "old low");
  SetFileSetRenameProbe([](size_t index) {
    if (index == 0) throw Killed{};
  });
  EXPECT_THROW((void)calc.CalcStatistics("k", 2, low, high), Killed);
  // The probe stays set across calls, so it must be cleared before the next run. EXPECT_THROW lets
  // the test go on to this line even if nothing was thrown.
  SetFileSetRenameProbe(nullptr);
  EXPECT_EQ(dir.Read("HighSignalData.sld"), whole.Read("HighSignalData.sld"));
  EXPECT_EQ(dir.Read("LowSignalData.sld"), "old low") << "the cut-off state";

  TItemList_DYWQ_GLTJ back;
  ASSERT_TRUE(back.LoadFromFiles(high, low, "k"));
  // Loading changes the directory: it completes the interrupted renames, so the low file is new
  // only from here on.
  EXPECT_EQ(dir.Read("HighSignalData.sld"), whole.Read("HighSignalData.sld"));
  EXPECT_EQ(dir.Read("LowSignalData.sld"), whole.Read("LowSignalData.sld"));
  EXPECT_EQ(ListFiles(dir.path(), "*").size(), 2u) << "no staged file or list left";
  EXPECT_GT(back.FindByKind(kDywqStatKindLow)->Count(), 0);

  // A member that cannot be written leaves the old pair whole.
  ASSERT_TRUE(ForceDirectories(dir.Sub("LowSignalData.sld.new/x")));
  // The staged name of the low file is now taken by a directory that is not empty, so that file
  // can't be written and the run has to fail before any rename.
  dir.Write("HighSignalData.sld", "old high");
  EXPECT_FALSE(calc.CalcStatistics("k", 2, low, high));
  EXPECT_EQ(dir.Read("HighSignalData.sld"), "old high");
  // The high table's staged copy and the set list must be gone too; otherwise a later load could
  // take them for an interrupted set and finish it.
  EXPECT_FALSE(FileExists(dir.Sub("HighSignalData.sld.new")));
  EXPECT_FALSE(FileExists(dir.Sub("HighSignalData.sld.set")));
}

}  // namespace
}  // namespace qa::signals
