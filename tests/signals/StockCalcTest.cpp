// The signal calculator: the state step, the price series and work area,
// the up-share, mid-line and short-line sections, against hand-made cases,
// a brute-force window count, an independent script's values over a 40-bar
// fixture (tests/data/signals) and the property that a bar's sections do not
// depend on the bars after it.
#include "signals/calc/StockCalc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/SignalHooks.h"
#include "core/Stock.h"
#include "signals/calc/CalcInstall.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"

namespace qa::signals {
namespace stock_calc_test {
namespace {

// Runs the signal calculator over small in-memory day lists and checks the fields it writes into
// the records: kdj, macd, fy_status, zx and dx. Lists are built from Bar rows or from plain
// closes, and the flags passed to CalculateStockSections choose which sections are computed.
// Results land in the list itself, so a test that compares two runs builds two lists from the same
// input. Expected values come from hand-made cases, recounts inside the test, CSV files, or a
// second run over a shorter or equal list.
constexpr int32_t kCode = 600000;

// Rows are filled by position, and close comes before high and low, so a row reads date, previous
// close, open, close, high, low.
struct Bar {
  int32_t date, prev, open, close, high, low;
};

// Copies the values unchanged and does not check them against each other. Tests rely on this to
// pass a high or low of 0, or a previous close that differs from the close before, which is how a
// gap is made.
TDayList MakeList(const std::vector<Bar>& bars) {
  std::vector<test::QuoteBar> q;
  for (const Bar& b : bars) {
    test::QuoteBar x;
    x.code = kCode;
    x.date = b.date;
    x.prev_close = b.prev;
    x.open = b.open;
    x.close = b.close;
    x.high = b.high;
    x.low = b.low;
    q.push_back(x);
  }
  return test::DayListOfBars(q);
}

// n bars closing at closes[i] (previous close = the close before, no gap),
// high and low 1 % around the close.
TDayList CloseList(const std::vector<int32_t>& closes) {
  std::vector<Bar> bars;
  for (size_t i = 0; i < closes.size(); ++i) {
    const int32_t c = closes[i];
    // The first bar takes its own close as previous close, so its move is 0. Dates are plain
    // increasing integers, not calendar days: bar 39 gets 20240140. The 1 % is an integer
    // division, so a close of 1050 gives 1060 and 1040.
    bars.push_back({20240101 + static_cast<int32_t>(i), i == 0 ? c : closes[i - 1], c, c, c + c / 100, c - c / 100});
  }
  return MakeList(bars);
}

// The same arguments give the same closes, which lets tests build a second identical list instead
// of copying one. The seed is unsigned, so its overflow wraps in a defined way.
std::vector<int32_t> Walk(size_t n, int32_t start, uint32_t seed) {
  std::vector<int32_t> out;
  int32_t c = start;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // The top byte modulo 41 gives 0 to 40, so a step lies between -200 and 200 in tens. A top
    // byte of 255 leaves 9 and moves the close by 90 - 200 = -110.
    c += static_cast<int32_t>(seed >> 24) % 41 * 10 - 200;
    // The floor keeps every close positive, so previous closes taken from the walk are never 0, a
    // value that has its own test.
    if (c < 1000) c = 1000;
    out.push_back(c);
  }
  return out;
}

// The parameter is a reference to an array of exactly six values, so a field of another length
// does not compile. As a vector, the section is compared and printed by value.
std::vector<int32_t> Section(const int32_t (&s)[6]) { return std::vector<int32_t>(s, s + 6); }

// ---- the state step ------------------------------------------------------------

TEST(SignalStateStepTest, TrendChangesSubTurnsAndRunsFollowTheBand) {
  constexpr int32_t kDate = 20240610;
  struct Case {
    const char* what;
    int32_t prev_code;
    double c;  // band 100..200
    int32_t code;
    bool fresh_start;  // start date and close of this bar, day count 1
  };
  // A code reads as one trend digit (1 up, 5 undecided, 9 down), then two digits each for phase,
  // sub-state and run. 1020103 is an up trend in phase 2, sub-state 01 (confirmed), third bar of
  // the run. Sub-state 05 is wavering, and a confirmed down trend has 09. The lower edge of the
  // band counts as below it: a close of 100 sells.
  const Case cases[] = {
      {"undecided inside the band counts up", 5000000, 150, 5000001, false},
      {"undecided counts on", 5000001, 150, 5000002, false},
      {"undecided above the band buys", 5000007, 201, 1010101, true},
      {"undecided at the lower edge sells", 5000007, 100, 9010901, true},
      {"down trend above the band buys", 9030905, 250, 1010101, true},
      {"up trend at or below the band sells", 1020103, 100, 9010901, true},
      {"up confirmed above the band runs on", 1010101, 250, 1010102, false},
      {"up confirmed into the band wavers", 1010104, 150, 1010501, false},
      {"up wavering inside the band runs on", 1010501, 150, 1010502, false},
      {"up wavering above the band confirms again, next phase", 1010503, 250, 1020101, false},
      {"down confirmed into the band wavers", 9020903, 150, 9020501, false},
      {"down wavering below the band confirms again", 9020502, 50, 9030901, false},
      {"down confirmed below the band runs on", 9010901, 50, 9010902, false},
      {"down wavering inside the band runs on", 9010501, 150, 9010502, false},
      {"the run stays at 99", 1010199, 250, 1010199, false},
      {"the undecided run stays at 99", 5000099, 150, 5000099, false},
      {"the phase stays at 99", 1990503, 250, 1990101, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The start date, start close and day count differ from anything the new bar could supply, so
    // a carried start cannot be mistaken for a fresh one.
    const TSignalState prev{c.prev_code, 20240101, 1234, 17};
    const TSignalState next = SignalStateStep(prev, c.c, 200, 100, kDate);
    EXPECT_EQ(next.code, c.code);
    if (c.fresh_start) {
      EXPECT_EQ(next, (TSignalState{c.code, kDate, c.c, 1}));
    } else {
      // Without a change of trend the start date and close are carried over and the day count goes
      // from 17 to 18, also in the cases where the run digits stay at 99.
      EXPECT_EQ(next, (TSignalState{c.code, 20240101, 1234, 18}));
    }
  }
}

TEST(SignalStateStepTest, AHundredBarRunKeepsTheSubStateDigit) {
  TSignalState s{kStateFirstBuy, 20240101, 1000, 1};
  // The run digits start at 01 and reach 99 after 98 steps. Counting on would carry into the
  // sub-state, 1010199 + 1 = 1010200, while the day count has no such limit and ends at 1 + 150.
  for (int i = 0; i < 150; ++i) s = SignalStateStep(s, 300, 200, 100, 20240102);
  EXPECT_EQ(s.code, 1010199);  // the searches still read M = 1
  EXPECT_EQ(s.code / 100 % 100, 1);
  EXPECT_EQ(s.day_count, 151);
}

// ---- price series and work area ---------------------------------------------------

TEST(StockCalcTest, PriceSeriesCarriesTheAdjustmentOverEveryGap) {
  // Two gaps: bar 2 opens 100 below the close before, bar 4 at half of it.
  TDayList list = MakeList({{1, 1000, 1000, 1000, 1010, 990},
                            {2, 1000, 1000, 1100, 1110, 1090},
                            {3, 1000, 1000, 1050, 1060, 0},
                            {4, 1050, 1050, 1200, 1210, 1190},
                            {5, 600, 600, 650, 0, 640}});
  TStockCalc calc(kCode, list);
  struct Case {
    uint8_t field;
    int mode;
    std::vector<int32_t> want;
  };
  // A gap compares the close before with the bar's own previous close and applies to that bar and
  // the later ones. The third bar has 1100 against 1000: add 100, or multiply by 1.1. The fifth
  // has 1200 against 600, which makes the totals 700 and 2.2, so its close of 650 becomes 1350 or
  // 1430.
  const Case cases[] = {
      {kFieldClose, kAdjustNone, {1000, 1100, 1050, 1200, 650}},
      {kFieldClose, kAdjustAdd, {1000, 1100, 1150, 1300, 1350}},
      {kFieldClose, kAdjustScale, {1000, 1100, 1155, 1320, 1430}},
      {kFieldLow, kAdjustAdd, {990, 1090, 1150, 1290, 1340}},   // a low of 0 takes the close
      {kFieldHigh, kAdjustNone, {1010, 1110, 1060, 1210, 650}},  // a high of 0 takes the close
      {kFieldPrevClose, kAdjustAdd, {1000, 1000, 1100, 1150, 1300}},
      {0x80 | kFieldHigh, kAdjustNone, {1010, 1110, 1060, 1210, 650}},  // the low seven bits count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.field) << " mode " << c.mode);
    EXPECT_EQ(calc.BuildPriceSeries(c.field, c.mode), c.want);
  }
}

TEST(StockCalcTest, KdjAndMacdWorkFollowTheirRecurrences) {
  TDayList list = CloseList({1000, 1100, 1050, 1200, 1150});
  TStockCalc calc(kCode, list);
  calc.CalculateKDJWork(3, 3, 0, kAdjustNone, 2);
  // Bar 0: K = D = J = RSV.
  EXPECT_DOUBLE_EQ(list[0]->kdj[1], list[0]->kdj[0]);
  EXPECT_DOUBLE_EQ(list[0]->kdj[3], list[0]->kdj[0]);
  // Slots 0 to 3 hold RSV, K, D and J. K keeps two thirds of its last value and D one half,
  // matching the smoothing lengths 3 and 2 in the call.
  for (size_t i = 1; i < list.size(); ++i) {
    const double* w = list[i]->kdj;
    const double* p = list[i - 1]->kdj;
    EXPECT_DOUBLE_EQ(w[1], 2.0 / 3 * p[1] + w[0] / 3);
    EXPECT_DOUBLE_EQ(w[2], 0.5 * p[2] + w[1] / 2);
    EXPECT_DOUBLE_EQ(w[3], 3 * w[2] - 2 * w[1]);
  }
  // The third argument chooses the form of J: 0 gives 3D - 2K as checked above, 1 gives 3K - 2D.
  calc.CalculateKDJWork(3, 3, 1, kAdjustNone, 2);
  EXPECT_DOUBLE_EQ(list[4]->kdj[3], 3 * list[4]->kdj[1] - 2 * list[4]->kdj[2]);
  // A flat range gives RSV 50.
  TDayList flat = MakeList({{1, 1000, 1000, 1000, 1000, 1000}, {2, 1000, 1000, 1000, 1000, 1000}});
  // High equals low on both bars, so the range RSV divides by is 0 and the value has to come from
  // a special case.
  TStockCalc(kCode, flat).CalculateRSVWork(9, kAdjustNone);
  EXPECT_EQ(flat[1]->kdj[0], 50.0);

  calc.CalculateMACDWork(2, 3, kAdjustNone, 2);
  EXPECT_EQ(list[0]->macd[0], 0.0);
  EXPECT_EQ(list[0]->macd[1], 0.0);
  // EMA2 = 1000*1/3 + 1100*2/3 on bar 1; EMA3 = (1000 + 1100) / 2.
  const double dif1 = (1000.0 / 3 + 1100.0 * 2 / 3) - 1050.0;
  // DIF is 1066.67 - 1050 = 16.67. DEA starts at 0 and takes two thirds of it, 11.11, and the
  // third slot is twice the difference, again 11.11. The tolerance allows for another order of the
  // floating-point operations.
  EXPECT_NEAR(list[1]->macd[0], dif1, 1e-9);
  EXPECT_NEAR(list[1]->macd[1], dif1 * 2 / 3, 1e-9);
  EXPECT_NEAR(list[1]->macd[2], 2 * (dif1 - dif1 * 2 / 3), 1e-9);
}

// ---- up-share ---------------------------------------------------------------------

TEST(StockCalcTest, UpShareEqualsABruteForceWindowCount) {
  for (uint32_t seed : {1u, 7u, 99u}) {
    std::vector<int32_t> closes = Walk(60, 10000, seed);
    TDayList list = CloseList(closes);
    // The walk moves at most 200 a bar, so halving the previous close makes bar 20 a large rise. A
    // count based on the difference of neighbouring closes would give other shares here.
    list[20]->base.prev_close = closes[19] / 2;  // a gap: up-share reads close - previous close
    CalculateStockSections(kCode, &list, calc_flag::kFy, false);
    const int windows[5] = {3, 5, 6, 7, 8};
    for (size_t i = 0; i < list.size(); ++i) {
      for (int p = 0; p < 5; ++p) {
        const int w = windows[p];
        // 50 stands both for a window that is not yet full and for one in which no bar moved,
        // where the share would be 0 divided by 0.
        int want = 50;
        // Bar i has i + 1 bars up to and including itself, so the 3-bar window is first full at
        // bar 2. The check also keeps the unsigned start index below from wrapping.
        if (static_cast<int>(i) >= w - 1) {
          double up = 0, down = 0;
          for (size_t j = i + 1 - static_cast<size_t>(w); j <= i; ++j) {
            const double d = list[j]->base.close - static_cast<double>(list[j]->base.prev_close);
            (d > 0 ? up : down) += d > 0 ? d : -d;
          }
          // The cast drops the fraction: 2 up against 1 down gives 66, not 67.
          if (up + down != 0) want = static_cast<int>(up / (up + down) * 100);
        }
        EXPECT_EQ(static_cast<uint8_t>(list[i]->fy_status[p]), want) << "seed " << seed << " bar " << i << " w " << w;
      }
    }
    // Bytes 6 and 7 are not written.
    EXPECT_EQ(list[30]->fy_level[0], 0);
    EXPECT_EQ(list[30]->fy_level[1], 0);
  }
}

TEST(StockCalcTest, AWindowLongerThanTheListGivesFifty) {
  TDayList list = CloseList({1000, 1100, 1200, 1300, 1400});
  CalculateStockSections(kCode, &list, calc_flag::kFy, false);
  for (const auto& d : list) {
    EXPECT_EQ(d->fy_status[1], 50);  // 5 bars: the 5-bar window is not shorter
    EXPECT_EQ(d->fy_status[4], 50);
  }
  // Bar 0 has a move of 0 and the next two rise by 100 each, so the share is 200 / 200.
  EXPECT_EQ(list[2]->fy_status[0], 100);  // all three moved up
}

// ---- mid-line ---------------------------------------------------------------------

TEST(StockCalcTest, FourteenBarsKeepTheUndecidedStartFifteenComputeTheLast) {
  for (size_t n : {1u, 14u, 15u}) {
    SCOPED_TRACE(n);
    TDayList list = CloseList(Walk(n, 8000, 3));
    CalculateStockSections(kCode, &list, calc_flag::kZx, false);
    for (size_t i = 0; i < std::min<size_t>(n, 14); ++i) {
      // The six values are start date, start close, upper level, lower level, state code and day
      // count. Until the section is computed, the start stays at the first bar, both levels are 0
      // and only the day count grows.
      EXPECT_EQ(Section(list[i]->zx), (std::vector<int32_t>{list[0]->key_date, list[0]->base.close, 0, 0,
                                                            kStateUndecided, static_cast<int32_t>(i + 1)}));
    }
    if (n == 15) {
      // Compared with its own band: above, inside or below it.
      const int32_t* zx = list[14]->zx;
      EXPECT_NE(zx[2], 0);
      // The first computed bar steps from the undecided state, so it can only count on, buy or
      // sell.
      EXPECT_TRUE(zx[4] == 5000001 || zx[4] == kStateFirstBuy || zx[4] == kStateFirstSell) << zx[4];
      EXPECT_GE(zx[2], zx[3]);
    }
  }
}

TEST(StockCalcTest, APreviousCloseOfZeroLeavesTheBarsBeforeItUndecided) {
  std::vector<int32_t> closes = Walk(40, 9000, 5);
  TDayList list = CloseList(closes);
  list[30]->base.prev_close = 0;  // every factor before bar 30 is 0
  ASSERT_NO_THROW(CalculateStockSections(kCode, &list, calc_flag::kZx, false));
  // Bars 14 to 29 have enough history to be computed, yet they keep the undecided values and their
  // day count goes on, so bar 14 has 15.
  for (size_t k = 14; k < 30; ++k) {
    EXPECT_EQ(list[k]->zx[4], kStateUndecided) << k;
    EXPECT_EQ(list[k]->zx[5], static_cast<int32_t>(k + 1)) << k;
    EXPECT_EQ(list[k]->zx[2], 0) << k;
  }
  // From bar 30 on the factors are whole again and the section is computed.
  EXPECT_NE(list[30]->zx[2], 0);
  EXPECT_NE(list[39]->zx[4], kStateUndecided);
}

TEST(StockCalcTest, Index880005And395CodesGetOnlyTheDefaultSections) {
  for (int32_t code : {880005, 395000, 395999}) {
    SCOPED_TRACE(code);
    TDayList list = CloseList(Walk(30, 5000, 11));
    for (auto& d : list) {
      d->code = code;
      // This marker shows which bars are written: the default mid-line covers only the first 15,
      // and later bars keep what they held.
      d->zx[4] = 1234567;  // what the mid-line held before
    }
    CalculateStockSections(code, &list, calc_flag::kZx | calc_flag::kDx, false);
    for (size_t i = 0; i < list.size(); ++i) {
      // The short-line default starts from the bar before, unlike the mid-line default, which
      // stays at the first bar. Bar 0 has none before it and uses itself.
      const RDataRecord_STK_DAY& from = *list[i == 0 ? 0 : i - 1];
      EXPECT_EQ(Section(list[i]->dx), (std::vector<int32_t>{from.key_date, from.base.close, 0, 0, kStateUndecided,
                                                            static_cast<int32_t>(i + 1)}));
      EXPECT_EQ(list[i]->zx[4], i < 15 ? kStateUndecided : 1234567) << i;
    }
  }
  // A neighbour of the range is an ordinary stock.
  TDayList list = CloseList(Walk(30, 5000, 11));
  CalculateStockSections(394999, &list, calc_flag::kDx, false);
  EXPECT_NE(list[29]->dx[2], 0);
}

// ---- short-line --------------------------------------------------------------------

TEST(StockCalcTest, AShortLineStartCloseCarriedOverAGapMovesByTheGap) {
  // A steady rise (one buy, then confirmed bars), halved on bar 30.
  std::vector<Bar> bars;
  int32_t c = 10000;
  for (int i = 0; i < 40; ++i) {
    // Bar 29 closes at 10000 + 30 * 60 = 11800, so bar 30 has a previous close of 5900 and closes
    // at 5960. The gap is 5900.
    const int32_t prev = i == 30 ? c / 2 : c;
    c = prev + 60;
    bars.push_back({20240101 + i, prev, prev, c, c + 20, prev - 20});
  }
  TDayList list = MakeList(bars);
  CalculateStockSections(kCode, &list, calc_flag::kDx, false);
  const RDataRecord_STK_DAY& before = *list[29];
  const RDataRecord_STK_DAY& after = *list[30];
  // The start date must be unchanged for the next check to mean anything, because a new run would
  // take a new start close.
  ASSERT_EQ(after.dx[0], before.dx[0]) << "the same run goes on over the gap";
  const int32_t gap = before.base.close - after.base.prev_close;
  EXPECT_EQ(after.dx[1], before.dx[1] - gap);
  // The levels are in the bar's own prices too: near its close, not twice it.
  EXPECT_LT(after.dx[2], after.base.close * 3 / 2);
  // With a close of 5960 the limits are 8940 above and 2980 below. Levels left in the prices
  // before the gap would lie near 11800.
  EXPECT_GT(after.dx[3], after.base.close / 2);
}

// ---- the fixture of the independent script ------------------------------------------

std::vector<std::vector<int64_t>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<int64_t>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<int64_t> row;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, ',')) row.push_back(std::stoll(cell));
    rows.push_back(row);
  }
  return rows;
}

TEST(StockCalcTest, FortyBarsWithAGapEqualTheIndependentScript) {
  const std::string dir = std::string(QA_TEST_DATA_DIR) + "/signals/";
  const auto bars = ReadCsv(dir + "bars40.csv");
  const auto want = ReadCsv(dir + "sections40_expected.csv");
  ASSERT_EQ(bars.size(), 40u);
  ASSERT_EQ(want.size(), 40u);
  std::vector<Bar> in;
  for (const auto& r : bars) {
    // The columns stand in the order of Bar's fields, and each row needs at least six of them,
    // since they are indexed without a check.
    in.push_back({static_cast<int32_t>(r[0]), static_cast<int32_t>(r[1]), static_cast<int32_t>(r[2]),
                  static_cast<int32_t>(r[3]), static_cast<int32_t>(r[4]), static_cast<int32_t>(r[5])});
  }
  TDayList list = MakeList(in);
  CalculateStockSections(kCode, &list, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
  for (size_t i = 0; i < list.size(); ++i) {
    const RDataRecord_STK_DAY& d = *list[i];
    // An expected row has 18 values: the date, five up-shares, six mid-line and six short-line
    // values. Vector equality also fails on a row of another length.
    std::vector<int64_t> got{d.key_date};
    for (int p = 0; p < 5; ++p) got.push_back(static_cast<uint8_t>(d.fy_status[p]));
    for (int32_t v : d.zx) got.push_back(v);
    for (int32_t v : d.dx) got.push_back(v);
    EXPECT_EQ(got, want[i]) << "bar " << i;
  }
}

// ---- properties --------------------------------------------------------------------

TEST(StockCalcTest, ABarsSectionsDoNotDependOnTheBarsAfterIt) {
  test::SyntheticQuotes::Options o;
  o.seed = 21;
  o.stock_count = 6;
  o.day_count = 120;
  const test::SyntheticQuotes quotes(o);
  for (const TSampleStock& s : quotes.Stocks()) {
    const std::vector<test::QuoteBar> bars = quotes.DayBars(s.code, 0, 0, 0, 150000);
    TDayList whole = test::DayListOfBars(bars);
    CalculateStockSections(s.code, &whole, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
    // The lengths sit around the 15th bar, where the mid-line starts, and further out. A length
    // equal to an up-share window does not fit here: a list of 5 bars gives 50 for the 5-bar
    // window on bar 4, while the whole list computes a share there.
    for (size_t k : {1u, 14u, 15u, 16u, 40u, 90u, 119u}) {
      if (k > bars.size()) continue;
      TDayList part = test::DayListOfBars(std::span(bars).first(k));
      CalculateStockSections(s.code, &part, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, false);
      for (size_t i = 0; i < k; ++i) {
        ASSERT_EQ(Section(part[i]->dx), Section(whole[i]->dx)) << s.code << " k " << k << " bar " << i;
        // The mid-line compares forward-adjusted prices: a gap after the
        // bar scales both sides alike, so only the start close (an adjusted
        // price itself) may differ, and only when the gap lies in bars k...
        const std::vector<int32_t> pz = Section(part[i]->zx), wz = Section(whole[i]->zx);
        for (int f : {0, 2, 3, 4, 5}) ASSERT_EQ(pz[f], wz[f]) << s.code << " k " << k << " bar " << i << " field " << f;
        const int32_t split = quotes.SplitDate(s.code);
        // A split date of 0 means the stock has no split. A split inside the first k bars is seen
        // by both lists, so their adjusted start closes must agree as well.
        if (split == 0 || split <= part[k - 1]->key_date) {
          ASSERT_EQ(pz[1], wz[1]) << s.code << " k " << k << " bar " << i;
        }
        ASSERT_EQ(0, std::memcmp(part[i]->fy_status, whole[i]->fy_status, 5)) << s.code << " k " << k;
      }
    }
  }
}

TEST(StockCalcTest, CallsOnManyThreadsGiveTheSerialResult) {
  std::vector<std::vector<int32_t>> walks;
  for (uint32_t seed = 1; seed <= 8; ++seed) walks.push_back(Walk(300, 20000, seed));
  std::vector<TDayList> serial, parallel;
  for (const auto& w : walks) {
    serial.push_back(CloseList(w));
    parallel.push_back(CloseList(w));
    // The flags 7 are 1 for the mid-line, 2 for the short-line and 4 for the up-share.
    CalculateStockSections(kCode, &serial.back(), 7, false);
  }
  std::vector<std::thread> threads;
  // Each thread writes to its own list. The vector of lists is complete before the first thread
  // starts, so the captured references stay valid until the joins.
  for (auto& list : parallel) threads.emplace_back([&list] { CalculateStockSections(kCode, &list, 7, false); });
  for (auto& t : threads) t.join();
  for (size_t s = 0; s < walks.size(); ++s) {
    for (size_t i = 0; i < walks[s].size(); ++i) {
      // Comparing whole records covers the work fields such as kdj and macd too, not just the
      // sections.
      ASSERT_EQ(0, std::memcmp(serial[s][i].get(), parallel[s][i].get(), sizeof(RDataRecord_STK_DAY))) << s << " " << i;
    }
  }
}

// ---- entries and hooks -----------------------------------------------------------

TEST(StockCalcTest, EntriesRunOnlyTheFlaggedSections) {
  const std::vector<int32_t> closes = Walk(40, 7000, 2);
  auto section_bytes = [](const TDayList& l) {
    std::string out;
    for (const auto& d : l) {
      out.append(reinterpret_cast<const char*>(d->zx), sizeof d->zx);
      out.append(reinterpret_cast<const char*>(d->dx), sizeof d->dx);
      out.append(d->fy_status, sizeof d->fy_status);
    }
    return out;
  };
  const std::string untouched = section_bytes(CloseList(closes));
  struct Case {
    uint8_t flags;
    bool zx, dx, fy;
  };
  // The up-share is expected for 8 | 16 | 32 although flag 4 is not set, because the level section
  // writes it as well.
  for (const Case& c : {Case{1, true, false, false}, Case{2, false, true, false}, Case{4, false, false, true},
                        Case{8 | 16 | 32, false, false, true}, Case{7, true, true, true}}) {
    SCOPED_TRACE(int(c.flags));
    TDayList list = CloseList(closes);
    CalculateStockSections(kCode, &list, c.flags, false);
    EXPECT_EQ(list[39]->zx[4] != 0, c.zx);
    EXPECT_EQ(list[39]->dx[4] != 0, c.dx);
    // An unwritten byte is 0, but so is a share without any rise. The check therefore needs a walk
    // whose last three bars include a rise, which matters when changing the seed.
    EXPECT_EQ(list[39]->fy_status[0] != 0, c.fy);
    if (!c.zx && !c.dx && !c.fy) {
      EXPECT_EQ(section_bytes(list), untouched);
    }
  }
  CalculateStockSections(kCode, nullptr, 7, false);  // an absent list: nothing
  TDayList empty;
  CalculateStockSections(kCode, &empty, 7, false);
  EXPECT_TRUE(empty.empty());

  // By code text: "880005" is the plate index, a text that is no number is 0.
  TDayList index = CloseList(closes), zero = CloseList(closes);
  // The text has to reach the same rule as the number 880005, which leaves the short-line
  // undecided. Code 0 counts as an ordinary stock, so its levels are computed.
  CalculateStockSectionsByCode("880005", &index, calc_flag::kDx, false);
  CalculateStockSectionsByCode("abc", &zero, calc_flag::kDx, false);
  EXPECT_EQ(index[39]->dx[4], kStateUndecided);
  EXPECT_NE(zero[39]->dx[2], 0);

  // The period-list entry runs the short-line section only.
  TDayList bars = CloseList(closes);
  CalculateDxOfList(kCode, bars);
  EXPECT_NE(bars[39]->dx[4], 0);
  EXPECT_EQ(bars[39]->zx[4], 0);
}

TEST(StockCalcTest, TheInstalledHooksComputeAStocksOwnSections) {
  InstallStockCalculator();
  ASSERT_TRUE(HasCalculateStockSectionsHook());
  ASSERT_TRUE(HasStockCalcHook());
  TStock stock("600000", 0);
  TDayList want = CloseList(Walk(50, 9000, 4));
  // The records are copied before the direct calculation below, so the stock starts with blank
  // sections and whatever it holds later came through the hooks.
  for (const auto& d : want) stock.DayList().push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
  CalculateStockSections(kCode, &want, 7, false);
  EXPECT_TRUE(stock.CalculateZx());
  EXPECT_TRUE(stock.CalculateDx());
  EXPECT_TRUE(stock.CalculateFy());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(Section(stock.DayList()[i]->zx), Section(want[i]->zx)) << i;
    EXPECT_EQ(Section(stock.DayList()[i]->dx), Section(want[i]->dx)) << i;
  }
  // The same walk as above, so the short-line section of the direct run serves as the expected
  // value here too.
  TDayList bars = CloseList(Walk(50, 9000, 4));
  EXPECT_TRUE(RunStockCalc(kCode, bars));
  EXPECT_EQ(Section(bars[49]->dx), Section(want[49]->dx));
}

}  // namespace
}  // namespace stock_calc_test
}  // namespace qa::signals
