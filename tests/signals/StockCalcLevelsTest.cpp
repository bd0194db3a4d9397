// The MA-level and library sections of the signal calculator: the level
// rules and cross bytes against hand-made cases and an independent script's
// crossings, the merge of the library's results with a scripted library,
// and the shown-code tables as the recording library receives them through
// the real bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/SignalHooks.h"
#include "quote/outside/DywqDll.h"
#include "signals/DywqSectionLibrary.h"
#include "signals/SignalsInstall.h"
#include "signals/calc/CalcInstall.h"
#include "signals/calc/DywqSection.h"
#include "signals/calc/StockCalc.h"
#include "tests/quote/outside/RecorderLib.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"

namespace qa::signals {
namespace {

constexpr int32_t kCode = 600000;

TDayList CloseList(const std::vector<int32_t>& closes) {
  std::vector<test::QuoteBar> q;
  for (size_t i = 0; i < closes.size(); ++i) {
    test::QuoteBar x;
    x.code = kCode;
    x.date = 20240101 + static_cast<int32_t>(i);
    x.prev_close = i == 0 ? closes[i] : closes[i - 1];
    x.open = x.close = closes[i];
    x.high = closes[i] + closes[i] / 100;
    x.low = closes[i] - closes[i] / 100;
    q.push_back(x);
  }
  return test::DayListOfBars(q);
}

std::vector<int> CrossBytes(const TDayList& l) {
  std::vector<int> out;
  for (const auto& d : l) out.push_back(CrossState(*d));
  return out;
}

// ---- MA-level section ----------------------------------------------------------

TEST(MaLevelTest, OneBarGivesNoneAndNoCross) {
  TDayList one = CloseList({10000});
  SetCrossState(*one[0], 1);
  CalculateStockSections(kCode, &one, calc_flag::kLevel8, false);
  EXPECT_EQ(MaLevel(*one[0]), kMaLevelNone);
  EXPECT_EQ(CrossState(*one[0]), 0);
}

TEST(MaLevelTest, EqualDifAndDeaCountAsDown) {
  // Flat closes: DIF = DEA = 0. The down side gives 15 (MA60 >= MA120 and the
  // long averages, all 0, do not increase); the up side would give 5.
  TDayList flat = CloseList(std::vector<int32_t>(8, 10000));
  CalculateStockSections(kCode, &flat, calc_flag::kLevel8, false);
  for (size_t i = 1; i < flat.size(); ++i) {
    EXPECT_EQ(flat[i]->macd[0], flat[i]->macd[1]);
    EXPECT_EQ(MaLevel(*flat[i]), 15) << i;
    EXPECT_EQ(CrossState(*flat[i]), 0) << i;
  }
  EXPECT_EQ(MaLevel(*flat[0]), kMaLevelNone);
}

TEST(MaLevelTest, CrossBytesMarkOnlyTheCrossingBars) {
  // Crossings of MACD(49, 50, 13) found by an independent script: leaving a
  // flat start (DIF' = DEA') is no crossing; the rise crosses up on its first
  // bar, the fall crosses down one bar after it starts.
  std::vector<int32_t> closes(5, 10000);
  for (int32_t c : {9000, 9000, 9000, 12000, 12000, 12000, 12000, 8000, 8000, 8000, 8000}) closes.push_back(c);
  TDayList l = CloseList(closes);
  CalculateStockSections(kCode, &l, calc_flag::kLevel8 | calc_flag::kLevel16, false);
  EXPECT_EQ(CrossBytes(l), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0}));
  // Up-shares in mode 0 are written with the level (window 3 over the last bars: all down).
  EXPECT_EQ(static_cast<uint8_t>(l[14]->fy_status[0]), 0);
  EXPECT_EQ(static_cast<uint8_t>(l[10]->fy_status[0]), 100);
  EXPECT_EQ(static_cast<uint8_t>(l[15]->fy_status[0]), 50);
}

TEST(MaLevelTest, IsMostlyDescendingNeedsOneNonIncreasingTriple) {
  struct Case {
    int32_t a, b, c, d;
    bool want;
  } cases[] = {
      {4, 3, 2, 1, true},  {1, 2, 3, 4, false}, {4, 3, 9, 1, true},  // (a, b, d)
      {4, 9, 3, 1, true},                                              // (a, c, d)
      {9, 3, 2, 1, true},  {1, 3, 2, 1, true},                        // (b, c, d)
      {2, 1, 3, 4, false}, {1, 1, 1, 1, true},  {0, 0, 0, 5, true},  {1, 3, 2, 4, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsMostlyDescending(c.a, c.b, c.c, c.d), c.want) << c.a << c.b << c.c << c.d;
}

TEST(MaLevelTest, LevelRulesTakeTheLastThatHolds) {
  // Averages by window 1, 2, 3, 5, 10, 20, 30, 60, 120, 250, 360, 480.
  using MA = std::array<int32_t, 12>;
  struct Case {
    const char* what;
    bool up;
    MA ma;
    uint8_t want;
  } cases[] = {
      {"up, long averages rising, short fanned out", true, {0, 9, 8, 7, 6, 5, 4, 3, 10, 11, 12, 13}, 4},
      {"up, only MA2 > MA3 > MA5", true, {0, 9, 8, 7, 7, 7, 7, 7, 10, 11, 12, 13}, 1},
      {"up, up to MA30", true, {0, 9, 8, 7, 6, 5, 4, 4, 10, 11, 12, 13}, 3},
      {"up, MA60 <= MA120, long averages falling", true, {0, 1, 1, 1, 1, 1, 1, 5, 5, 4, 3, 2}, 5},
      {"up, fanned out above falling long averages", true, {0, 0, 0, 70, 60, 50, 40, 30, 25, 24, 23, 22}, 6},
      {"up, no rule", true, {0, 0, 0, 1, 2, 3, 4, 50, 25, 24, 23, 22}, 0},
      {"down, long averages falling, short fanned out", false, {0, 1, 2, 3, 4, 5, 6, 7, 5, 4, 3, 2}, 14},
      {"down, only MA2 < MA3 < MA5", false, {0, 1, 2, 3, 3, 3, 3, 3, 5, 4, 3, 2}, 11},
      {"down, up to MA20", false, {0, 1, 2, 3, 4, 5, 5, 5, 5, 4, 3, 2}, 12},
      {"down, MA60 >= MA120, long averages rising", false, {0, 9, 9, 9, 9, 9, 9, 9, 1, 2, 3, 4}, 15},
      {"down, fanned out below rising long averages", false, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 16},
  };
  for (const Case& c : cases) {
    int32_t ma[12];
    std::copy(c.ma.begin(), c.ma.end(), ma);
    EXPECT_EQ(MaLevelRule(c.up, ma), c.want) << c.what;
  }
}

// ---- library section with a scripted library ---------------------------------------

// Fires `code` at `bar` in a run of `kind` when the run shows the code and
// the bar is inside the run's range; every other bar gets 0.
struct Fire {
  int32_t kind, code, bar;
};
struct RunCall {
  int32_t kind, begin, end;
  std::set<int32_t> shown;
};

class ScriptedRuns : public TDywqRuns {
 public:
  ScriptedRuns(std::vector<Fire> fires, std::vector<RunCall>& calls) : fires_(std::move(fires)), calls_(calls) {}
  bool Run(int32_t kind, TDayList& list, const TShownCodes& shown, int32_t end, int32_t begin) override {
    RunCall call{kind, begin, end, {}};
    for (int32_t c = 1; c <= kShownCodeCount; ++c)
      if (shown[static_cast<size_t>(c - 1)]) call.shown.insert(c);
    for (size_t i = 0; i < list.size(); ++i) (kind == 143 ? list[i]->gdd_day[1] : list[i]->gdd_day[0]) = 0;
    for (const Fire& f : fires_)
      if (f.kind == kind && call.shown.count(f.code) && f.bar >= begin && f.bar <= end)
        (kind == 143 ? list[static_cast<size_t>(f.bar)]->gdd_day[1] : list[static_cast<size_t>(f.bar)]->gdd_day[0]) =
            f.code;
    calls_.push_back(std::move(call));
    return true;
  }

 private:
  std::vector<Fire> fires_;
  std::vector<RunCall>& calls_;
};

struct Section {
  std::vector<int> cross;
  std::vector<int32_t> marks;
  bool changed = false;
  std::vector<RunCall> calls;
  int32_t only_new_count = -1;
};

// n bars with the given cross states, the section run with the scripted fires.
Section RunSection(const std::vector<int>& cross, std::vector<Fire> fires, bool only_new = false) {
  TDayList l = CloseList(std::vector<int32_t>(cross.size(), 10000));
  for (size_t i = 0; i < cross.size(); ++i) SetCrossState(*l[i], static_cast<int8_t>(cross[i]));
  Section s;
  TDywqRunsFactory factory = [&](const TDayList&, int32_t count, bool) -> std::unique_ptr<TDywqRuns> {
    s.only_new_count = count;
    return std::make_unique<ScriptedRuns>(fires, s.calls);
  };
  CalculateDywqSection(l, s.changed, only_new, factory);
  s.cross = CrossBytes(l);
  for (const auto& d : l) s.marks.push_back(d->calc_work[0]);
  return s;
}

constexpr int32_t kHigh = 13444;  // a high-point code (kind 142)
constexpr int32_t kLow = 15256;   // a low-point code (kind 143)

TEST(DywqSectionTest, MergeRulesOfTheRuns) {
  struct Case {
    const char* what;
    std::vector<int> cross;
    std::vector<Fire> fires;
    std::vector<int> want_cross;
    std::vector<int32_t> want_marks;
  } cases[] = {
      {"a down run takes the two bars after its start and stops at the third with a value",
       {0, 0, 0, 0, 0, 0, 0, 0},
       {{142, kHigh, 1}, {131, 2, 2}, {131, 2, 3}, {131, 2, 4}},
       {0, -1, -1, -1, 0, 0, 0, 0},
       {0, -kHigh, -kHigh, -kHigh, 0, 0, 0, 0}},
      {"a down run without values runs to a bar already down",
       {0, 0, 0, 0, -1, 0},
       {{142, kHigh, 1}},
       {0, -1, -1, -1, -1, 0},
       {0, -kHigh, -kHigh, -kHigh, 0, 0}},
      {"a down run stops at a bar with a library result",
       {0, 0, 0, 0, 0, 0},
       {{142, kHigh, 0}, {142, 13445, 2}},
       {-1, -1, -1, -1, -1, -1},
       {-kHigh, -kHigh, -13445, -13445, -13445, -13445}},
      {"a high point on a bar already down merges nothing",
       {0, -1, 0, 0},
       {{142, kHigh, 1}},
       {0, -1, 0, 0},
       {0, 0, 0, 0}},
      {"a low point on a bar at 0 or 1 merges nothing", {0, 1, 0}, {{143, kLow, 0}, {143, kLow, 1}}, {0, 1, 0}, {0, 0, 0}},
      {"an up run starts from a negative state and stops at the first bar with a value",
       {0, -1, -1, -1, -1, -1},
       {{143, kLow, 1}, {131, 1, 4}},
       {0, 1, 1, 1, -1, -1},
       {0, kLow, kLow, kLow, 0, 0}},
      {"a lone down bar follows a down bar (codes 3 to 6)",
       {-1, 0, 0, 0},
       {{131, 5, 1}, {131, 6, 3}},
       {-1, -1, 0, 0},
       {0, -5, 0, 0}},
      {"code 7 starts an up run after a bar at 0 or above", {0, -1, -1, -1}, {{131, 7, 1}}, {0, 1, 1, 1}, {0, 7, 7, 7}},
      {"code 7 after a down bar starts nothing", {0, -1, -1, -1}, {{131, 7, 2}}, {0, -1, -1, -1}, {0, 0, 0, 0}},
      {"code 8 starts an up run that stops at code 9",
       {-1, -1, -1, -1},
       {{131, 8, 1}, {131, 9, 3}},
       {-1, 1, 1, -1},
       {0, 8, 8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Section s = RunSection(c.cross, c.fires);
    EXPECT_EQ(s.cross, c.want_cross);
    EXPECT_EQ(s.marks, c.want_marks);
    EXPECT_EQ(s.changed, c.want_marks != std::vector<int32_t>(c.want_marks.size(), 0));
  }
}

TEST(DywqSectionTest, EightRunsShowTheirTablesOverTheSameRange) {
  const Section s = RunSection(std::vector<int>(20, 0), {});
  ASSERT_EQ(s.calls.size(), 8u);
  const std::set<int32_t> high(HighPointCodes().begin(), HighPointCodes().end());
  const std::set<int32_t> low(LowPointCodes().begin(), LowPointCodes().end());
  EXPECT_EQ(high.size(), 17u);
  EXPECT_EQ(low.size(), 91u);
  EXPECT_TRUE(low.count(16815) && low.count(16832) && low.count(17181) && !low.count(16833) && !low.count(17004));
  const std::vector<std::pair<int32_t, std::set<int32_t>>> want = {
      {131, {1}}, {143, low}, {131, {3, 4, 5, 6}}, {131, {7}}, {131, {8}}, {131, {9}}, {131, {2}}, {142, high}};
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(s.calls[i].kind, want[i].first) << i;
    EXPECT_EQ(s.calls[i].shown, want[i].second) << i;
    EXPECT_EQ(s.calls[i].begin, 0);
    EXPECT_EQ(s.calls[i].end, 19);
  }
  EXPECT_EQ(s.only_new_count, 20);
}

TEST(DywqSectionTest, OnlyNewStartsAtTheRunBeforeTheRunOfBarNMinus11) {
  struct Case {
    std::vector<int> cross;
    int32_t want;
  } cases[] = {
      // bar n - 11 = 9 sits in the run 7..10 (0 and 1 are one class); the run before is 4..6.
      {{0, 0, 0, 0, -1, -1, -1, 1, 0, 0, 1, -1, -1, 0, 0, 0, 0, 0, 0, 0}, 4},
      // the run of bar n - 11 starts at bar 0: begin 0
      {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // the run before starts at bar 0
      {{-1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
      // fewer than 11 bars
      {{-1, 0, -1, 0, -1, 0}, 0},
  };
  for (const Case& c : cases) {
    const Section s = RunSection(c.cross, {}, true);
    ASSERT_EQ(s.calls.size(), 8u);
    EXPECT_EQ(s.calls[0].begin, c.want);
    EXPECT_EQ(s.only_new_count, static_cast<int32_t>(c.cross.size()) - c.want);
  }
  // Without onlyNew the runs start at bar 0 whatever the states.
  EXPECT_EQ(RunSection(cases[0].cross, {}, false).calls[0].begin, 0);
}

TEST(DywqSectionTest, AMissingLibraryLeavesEveryFieldAsItWas) {
  TDayList l = CloseList({10000, 10100, 10200});
  l[1]->gdd_day[0] = 77;
  l[1]->gdd_month[1] = 5;
  l[2]->calc_work[0] = -3;
  SetCrossState(*l[2], -1);
  bool changed = true;
  CalculateDywqSection(l, changed, false, [](const TDayList&, int32_t, bool) { return std::unique_ptr<TDywqRuns>(); });
  EXPECT_FALSE(changed);
  EXPECT_EQ(l[1]->gdd_day[0], 77);
  EXPECT_EQ(l[1]->gdd_month[1], 5);
  EXPECT_EQ(l[2]->calc_work[0], -3);
  EXPECT_EQ(CrossState(*l[2]), -1);
  CalculateDywqSection(l, changed, false, TDywqRunsFactory());  // no factory at all
  EXPECT_EQ(l[1]->gdd_day[0], 77);
}

// ---- through the real bridge -----------------------------------------------------------

TEST(DywqSectionTest, TheBridgeHandsTheCodeTablesToTheLibrary) {
  test::RecorderLib rec;
  ASSERT_TRUE(rec.Ok());
  TQaDywqDll dll(rec.Path(), true);
  TDayList l = CloseList({10000, 10100, 10200, 10300});
  bool changed = false;
  CalculateDywqSection(l, changed, false, DywqRunsFactoryOf(dll));
  // Per run: the kind and the shown codes, as the library received them.
  std::vector<std::pair<int32_t, std::set<int32_t>>> runs;
  for (const std::string& line : rec.Log()) {
    int32_t i = 0, v = 0;
    if (std::sscanf(line.c_str(), "set param.signaltype[%d] integer %d", &i, &v) == 2) runs.push_back({v, {}});
    // The table goes as one block: "set param.showsignalbytes[0] b 24000b on 3,4,5".
    const size_t on = line.find(" on ");
    if (line.rfind("set param.showsignalbytes[0] b 24000b", 0) == 0 && on != std::string::npos && !runs.empty()) {
      std::stringstream codes(line.substr(on + 4));
      for (std::string code; std::getline(codes, code, ',');) runs.back().second.insert(std::stoi(code));
    }
    // One run a kind, never the 24,000 single flags.
    EXPECT_EQ(line.rfind("set param.showsignal[", 0), std::string::npos) << line;
  }
  ASSERT_EQ(runs.size(), 8u);
  EXPECT_EQ(runs[1].first, 143);
  EXPECT_EQ(runs[1].second, std::set<int32_t>(LowPointCodes().begin(), LowPointCodes().end()));
  EXPECT_EQ(runs[7].first, 142);
  EXPECT_EQ(runs[7].second, std::set<int32_t>(HighPointCodes().begin(), HighPointCodes().end()));
  EXPECT_EQ(runs[2].second, (std::set<int32_t>{3, 4, 5, 6}));
}

TEST(DywqSectionTest, TheStartUpRunsOurLibraryThroughTheStock) {
  // The program's own path: the start-up's calculator and library factory
  // (InstallSignals runs these once per process; other tests of this
  // program replace the calculator hook in between), our library found
  // beside the test program.
  InstallSignals();
  InstallStockCalculator();
  InstallDywqSectionLibrary();
  ASSERT_TRUE(HasDywqRunsFactory());
  std::vector<int32_t> closes;
  for (int i = 0; i < 120; ++i) closes.push_back(10000 + (i % 30 < 15 ? i % 30 : 30 - i % 30) * 150 + i * 5);
  TDayList l = CloseList(closes);
  for (const auto& d : l) d->gdd_week[0] = 99;  // cleared by the section
  ASSERT_TRUE(qa::CalculateStockSections(kCode, &l, calc_flag::kSignals, 0));
  if (!GetDywqDll().Loaded()) GTEST_SKIP() << "our library is not beside the test program";
  int highs = 0, lows = 0, marked = 0;
  for (const auto& d : l) {
    EXPECT_EQ(d->gdd_week[0], 0);
    highs += d->gdd_day[0] > 0;
    lows += d->gdd_day[1] > 0;
    marked += d->calc_work[0] != 0;
  }
  EXPECT_GT(highs + lows, 0);
  EXPECT_GT(marked, 0);
}

}  // namespace
}  // namespace qa::signals
