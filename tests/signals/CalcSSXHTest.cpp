// The life/death signal: its rules on hand-made MACD runs (one table), the
// last-bar completeness test per period, the signal code, the period-list
// helpers, and the signal bars an independent script found over a 60-bar
// fixture (tests/data/signals/ssxh60.*).
#include "signals/CalcSSXH.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace qa {
namespace {

// A time of 0 means that the bar carries no clock time; the last-bar test then judges by the date
// alone or takes the bar as complete.
std::unique_ptr<RDataRecord_STK_DAY> Day(int32_t date, int32_t close, int32_t time = 0) {
  auto d = std::make_unique<RDataRecord_STK_DAY>();
  d->code = 600000;
  d->key_date = date;
  d->time = time;
  d->base.close = close;
  return d;
}

// A run of bars of one colour: 'R' red, 'G' green, '0' BAR exactly 0. Every
// bar of the run gets the run's DIF, except the first which gets `dif0` when
// set (so the run's DIF extreme sits on a known bar); |BAR| is `bar`.
struct Run {
  char colour;
  std::vector<int32_t> closes;
  double dif;
  // Size of the MACD bar on each bar of the run. Only the area test depends on it: two bars of 4
  // make an area of 8, two bars of 1 an area of 2.
  double bar = 1;
};

// The two lists run in parallel: work[i] holds the MACD values for bars[i], so both must keep the
// same length.
struct Built {
  TDayList bars;
  TOutputList work;
};

Built Build(const std::vector<Run>& runs) {
  Built b;
  // Dates only count up by one per bar, so bar i has the date 20240101 + i. They stay real
  // calendar dates as long as a case has no more than 31 bars.
  int32_t date = 20240101;
  for (const Run& r : runs) {
    for (int32_t c : r.closes) {
      b.bars.push_back(Day(date++, c));
      RDataRecord_ZBZ w{};
      w.MacdDif = r.dif;
      // The sign of MacdBar is what makes a bar red or green to the calculation; any colour other
      // than 'R' or 'G' gives exactly 0.
      w.MacdBar = r.colour == 'R' ? r.bar : r.colour == 'G' ? -r.bar : 0;
      b.work.push_back(w);
    }
  }
  return b;
}

struct RuleCase {
  const char* name;
  std::vector<Run> runs;
  SSXHOptions options;
  SSXHMode mode;
  // Complete list of the expected signals as bar index and type. A signal on a bar that is not
  // listed fails the case too, because the check collects every bar whose type is not stmNONE.
  std::vector<std::pair<int32_t, TSignalType_SSXH>> want;  // bars with a signal
  int32_t segments;
};

// A signal sits on the first bar of the segment after p. In "life" the runs cover bars 0-1, 2-3,
// 4-5 and 6, so it falls on bar 6. In the area case p's DIF low of -6 is under n's -5, so the DIF
// test fails, but p's area of 2 is smaller than n's 8. Options 3 allows that second test, options
// 1 does not.
TEST(CalcSSXH, RulesOnHandMadeRuns) {
  // Life pattern: green n (low 100, DIF -5), red, green p (low 90, DIF -3),
  // red i: a new price low with a higher DIF low.
  const std::vector<RuleCase> cases = {
      {"all BAR 0", {{'0', {10, 11, 12, 13}, 0}}, 1, 0, {}, 0},
      {"two segments", {{'G', {100, 99}, -5}, {'R', {101, 102}, 1}}, 1, 0, {}, 2},
      {"life", {{'G', {101, 100}, -5}, {'R', {105, 106}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}}, 1, 0, {{6, stmFANG}}, 4},
      {"death mirror", {{'R', {100, 101}, 5}, {'G', {95, 94}, -1}, {'R', {105, 110}, 3}, {'G', {104}, -1}}, 1, 0,
       {{6, stmYUAN}}, 4},
      {"DIF low not higher", {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {95, 90}, -6}, {'R', {96}, 1}}, 1, 0, {}, 4},
      {"zero bars neither end nor start a run",
       {{'G', {101, 100}, -5}, {'0', {103}, 0}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'0', {91}, 0}, {'R', {96}, 1}},
       1, 0, {{7, stmFANG}}, 4},
      {"one-bar p fails", {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {90}, -3}, {'R', {96}, 1}}, 1, 0, {}, 4},
      {"one-bar n passed over",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {80}, -9}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}},
       1, 0, {}, 6},  // skipped as n, but its close 80 fails the confirmation
      {"one-bar n skipped, later n matches",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {95}, -9}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}},
       1, 0, {{7, stmFANG}}, 6},
      {"earlier lower low ends the search",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {85, 86}, -9}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}},
       1, 0, {}, 6},
      {"equal lows passed over, confirmation then fails",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {90, 91}, -9}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}},
       1, 0, {}, 6},
      {"failed confirmation ends the test",
       {{'G', {101, 100}, -5}, {'R', {89, 106}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}}, 1, 0, {}, 4},
      {"area test when the DIF test fails",
       {{'G', {101, 100}, -5, 4}, {'R', {105}, 1}, {'G', {95, 90}, -6, 1}, {'R', {96}, 1}}, 3, 0, {{5, stmFANG}}, 4},
      {"area test needs bit 1",
       {{'G', {101, 100}, -5, 4}, {'R', {105}, 1}, {'G', {95, 90}, -6, 1}, {'R', {96}, 1}}, 1, 0, {}, 4},
      {"mode 3 leaves the last bar out",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}}, 1, 3, {}, 3},
      {"mode 1 assumes a red last bar",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {95, 90, 91}, -3}}, 1, 1, {{5, stmFANG}}, 4},
      {"mode 1 tests only the last segment",
       {{'G', {101, 100}, -5}, {'R', {105}, 1}, {'G', {95, 90}, -3}, {'R', {96}, 1}, {'G', {97, 98}, -1}}, 1, 1, {}, 6},
      {"mode 2 with a green last bar adds nothing",
       {{'R', {100, 101}, 5}, {'G', {95}, -1}, {'R', {105, 110}, 3}, {'G', {104}, -1}}, 1, 2, {{5, stmYUAN}}, 4},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = Build(c.runs);
    TCalc_SSXH calc;
    calc.Options = c.options;
    calc.Mode = c.mode;
    // CalculateOnWork takes the MACD values as given, which lets the hand-made runs stand in for a
    // real MACD calculation. The range -1, -1 covers the whole list.
    ASSERT_TRUE(calc.CalculateOnWork(b.bars, b.work, -1, -1));
    EXPECT_EQ(calc.Segments().Count(), c.segments);
    ASSERT_EQ(calc.Types().size(), b.bars.size());
    std::vector<std::pair<int32_t, TSignalType_SSXH>> got;
    for (size_t i = 0; i < calc.Types().size(); ++i) {
      if (calc.Types()[i] != stmNONE) got.emplace_back(static_cast<int32_t>(i), calc.Types()[i]);
    }
    EXPECT_EQ(got, c.want);
  }
}

TEST(CalcSSXH, LevelDivergenceKindAndRange) {
  // Life: level = highest DIF from n's DIF-low bar to p's DIF-low bar.
  Built b = Build({{'G', {101, 100}, -5}, {'R', {105, 106}, 7}, {'G', {95, 90}, -3}, {'R', {96}, 1}});
  // Still below p's -3, so the pattern holds, but the stretch for the level now starts at bar 1.
  // From there to p's DIF low the DIF is -8, 7, 9 and then -3, which makes the level 9.
  b.work[1].MacdDif = -8;  // n's DIF low moves to bar 1
  b.work[3].MacdDif = 9;   // the highest DIF in between
  TCalc_SSXH calc;
  ASSERT_TRUE(calc.CalculateOnWork(b.bars, b.work, -1, -1));
  ASSERT_EQ(calc.Types()[6], stmFANG);
  const RDataRecords_SSXH_C r = calc.Records()[6];  // packed: compare copies
  const double level = r.level;
  const int kind = r.kind, date = r.date;
  EXPECT_DOUBLE_EQ(level, 9);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(date, 20240107);
  // Segments count from 0: green n, red, green p, red. The last one therefore records 0 and 2 as
  // the pair that it was matched with.
  EXPECT_EQ(calc.Segments().Item(3).n, 0);
  EXPECT_EQ(calc.Segments().Item(3).p, 2);
  // A range that holds no segment start tests nothing; one that holds bar 6 does.
  ASSERT_TRUE(calc.CalculateOnWork(b.bars, b.work, 0, 5));
  // The signal of the first calculation must be gone, so a new call starts from cleared types. The
  // range limits only which segment starts are tested: with 6 to 6, the n and p runs before it are
  // still found.
  EXPECT_EQ(calc.Types()[6], stmNONE);
  ASSERT_TRUE(calc.CalculateOnWork(b.bars, b.work, 6, 6));
  EXPECT_EQ(calc.Types()[6], stmFANG);
}

TEST(CalcSSXH, EmptyInputFails) {
  TDayList none;
  TOutputList work;
  // Both outputs start with three entries to show that a failed call empties them and does not
  // leave old signals behind.
  TDataRecords_SSXH_C records(3);
  TSignalTypes_SSXH types(3);
  EXPECT_FALSE(CalcSSXH(1, none, work, 0, -1, -1, SSXHDefaultParams, records, types));
  EXPECT_TRUE(records.empty());
  EXPECT_TRUE(types.empty());
  EXPECT_TRUE(NewSSXHWorkList(nullptr).empty());
  EXPECT_TRUE(NewSSXHWorkList(&none).empty());
}

// Mode 0 means that the last bar is complete, 3 that it is left out. A week is complete on Friday,
// and a month when the next weekday lies in another month: after Friday 20240628 comes Monday 1
// July. A custom bar of 3 counts weekdays after the previous bar: from 20240103 to 20240108 these
// are the 4th, 5th and 8th, while 20240102 to 20240104 gives only two.
TEST(CalcSSXH, LastBarMode) {
  struct Case {
    const char* name;
    uint8_t period;
    // n is the length of a custom bar in days and is 0 for the other periods. last and prev are
    // bar dates, and a prev of 0 means that there is no earlier bar. time is HHMMSS as a plain
    // number, so 93500 is 09:35:00.
    int32_t n, last, prev, time;
    SSXHMode want;
  } cases[] = {
      {"daily time 0", kPeriodDay, 0, 20240104, 20240103, 0, 0},
      {"daily at 10:00", kPeriodDay, 0, 20240104, 20240103, 100000, 3},
      {"daily at the close", kPeriodDay, 0, 20240104, 20240103, 150000, 0},
      {"weekly Thursday", kPeriodWeek, 0, 20240104, 20231229, 0, 3},
      {"weekly Friday", kPeriodWeek, 0, 20240105, 20231229, 0, 0},
      {"monthly last weekday", kPeriodMonth, 0, 20240131, 20231229, 0, 0},
      {"monthly Friday before a month's Monday", kPeriodMonth, 0, 20240628, 20240531, 0, 0},
      {"monthly mid-month", kPeriodMonth, 0, 20240130, 20231229, 0, 3},
      {"monthly invalid date", kPeriodMonth, 0, 20241341, 20231229, 0, 3},
      {"custom 3 complete", kPeriodCustom, 3, 20240105, 20240102, 0, 0},
      {"custom 3 over a weekend", kPeriodCustom, 3, 20240108, 20240103, 0, 0},
      {"custom 3 short", kPeriodCustom, 3, 20240104, 20240102, 0, 3},
      {"custom without previous", kPeriodCustom, 3, 20240104, 0, 0, 0},
      {"custom not after previous", kPeriodCustom, 3, 20240102, 20240102, 0, 3},
      {"5 minutes at a bar end", kPeriodMin5, 0, 20240104, 20240104, 93500, 0},
      {"5 minutes inside a bar", kPeriodMin5, 0, 20240104, 20240104, 93700, 3},
      {"5 minutes at the morning close", kPeriodMin5, 0, 20240104, 20240104, 113000, 0},
      {"5 minutes no time", kPeriodMin5, 0, 20240104, 20240104, 0, 0},
      {"60 minutes inside a bar", kPeriodMin60, 0, 20240104, 20240104, 135000, 3},
      {"60 minutes at 14:00", kPeriodMin60, 0, 20240104, 20240104, 140000, 0},
      {"60 minutes at the close", kPeriodMin60, 0, 20240104, 20240104, 150000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SSXHLastBarMode(c.period, c.n, c.last, c.prev, c.time), c.want);
  }
  // These bars have no time of their own, so a daily result of 3 can only come from the clock
  // passed in, and that clock counts only when its date is the last bar's date. The weekly call
  // gives 3 because 20240104 is a Thursday.
  TDayList bars;
  bars.push_back(Day(20240103, 10));
  bars.push_back(Day(20240104, 10));
  EXPECT_EQ(GetSSXHLastBarMode(kPeriodDay, 0, 20240104, 100000, bars), 3);  // the real-time clock counts
  EXPECT_EQ(GetSSXHLastBarMode(kPeriodDay, 0, 20240105, 100000, bars), 0);  // another day's clock does not
  EXPECT_EQ(GetSSXHLastBarMode(kPeriodWeek, 0, 0, 0, bars), 3);
  EXPECT_EQ(GetSSXHLastBarMode(kPeriodWeek, 0, 0, 0, TDayList{}), 3);
}

TEST(CalcSSXH, SignalCode) {
  // Kind 2 gives code 2 for a level above 0 and 3 otherwise; kinds 0 and 1 give 1 and 0 in the
  // same way. A level of exactly 0 goes with the negative side, as the rows for kinds 2 and 1
  // show.
  const struct {
    uint8_t kind;
    double level;
    uint8_t want;
  } cases[] = {{2, 1, 2}, {2, 0, 3}, {2, -1, 3}, {1, 1, 1}, {1, 0, 0}, {0, 5, 1}, {0, -5, 0}};
  for (const auto& c : cases) EXPECT_EQ(SSXHSignalCode(c.kind, c.level), c.want) << int(c.kind) << ' ' << c.level;
}

TEST(CalcSSXH, PeriodBarLists) {
  TPeriodBarLists source, target;
  source[0] = std::make_unique<TDayList>();
  source[0]->push_back(Day(20240102, 5));
  source[4] = std::make_unique<TDayList>();  // empty: not copied
  target[7] = std::make_unique<TDayList>();
  target[7]->push_back(Day(20240101, 1));
  // Copying replaces the whole target: slot 7 held a list that the source lacks and ends up null,
  // and so does slot 4, whose source list is empty. The bars are cloned, so the two sides share no
  // record.
  CopyPeriodBarLists(source, target);
  ASSERT_TRUE(target[0]);
  ASSERT_EQ(target[0]->size(), 1u);
  EXPECT_NE(target[0]->front().get(), source[0]->front().get());
  EXPECT_EQ(target[0]->front()->base.close, 5);
  EXPECT_FALSE(target[4]);
  EXPECT_FALSE(target[7]);
  FreePeriodBarLists(source);
  for (const auto& l : source) EXPECT_FALSE(l);
}

// The fixture's signal bars as the independent script found them (every bar
// final, DIF test, MACD 9/14/3).
TEST(CalcSSXH, SixtyBarFixtureMatchesTheScript) {
  const std::string dir = std::string(QA_TEST_DATA_DIR) + "/signals/";
  TDayList bars;
  {
    std::ifstream in(dir + "ssxh60.csv");
    ASSERT_TRUE(in) << dir;
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      // Each row is an eight-digit date, one separator and the close. The date takes characters 0
      // to 7 and the close starts at 9.
      bars.push_back(Day(std::stoi(line.substr(0, 8)), std::stoi(line.substr(9))));
    }
  }
  ASSERT_EQ(bars.size(), 60u);
  std::vector<std::tuple<int, int, double>> want;
  {
    std::ifstream in(dir + "ssxh60_expected.csv");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream row(line);
      int i = 0, k = 0;
      double level = 0;
      char comma;
      // Reads index, type and level, with the char taking up each separator. No line is skipped
      // here, so the file may hold data rows only; a blank line would add an entry of zeros.
      row >> i >> comma >> k >> comma >> level;
      want.emplace_back(i, k, level);
    }
  }
  // A file that cannot be opened leaves the list empty. Without this stop, a calculation that
  // found no signals would then count as a match.
  ASSERT_FALSE(want.empty());
  TOutputList work = NewSSXHWorkList(&bars);
  TDataRecords_SSXH_C records;
  TSignalTypes_SSXH types;
  ASSERT_TRUE(CalcSSXH(1, bars, work, 0, -1, -1, SSXHDefaultParams, records, types));
  std::vector<std::tuple<int, int, double>> got;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == stmNONE) continue;
    // The level is rounded to six decimals, and the comparison below allows 1e-5, so rounding in
    // the expected file does not matter.
    got.emplace_back(static_cast<int>(i), types[i], std::round(records[i].level * 1e6) / 1e6);
  }
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::get<0>(got[i]), std::get<0>(want[i]));
    EXPECT_EQ(std::get<1>(got[i]), std::get<1>(want[i]));
    EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(want[i]), 1e-5);
  }
  TSignalTypes_SSXH only;
  // This form takes neither a work list nor parameters, so equal types show that its own defaults
  // match the explicit call above.
  ASSERT_TRUE(CalcSSXHTypesDefault(1, bars, -1, -1, 0, only));
  EXPECT_EQ(only, types);
}

}  // namespace
}  // namespace qa
