// The fang-yuan chart search on hand-made bars: the normalisation (a circle
// on level 4 makes levels 1-3 neutral), the level-1 square's need of a
// signal below 5000000, the trend and line choices, N consecutive days (the
// second bar with N = 3 fails), the excluded code ranges, and the stored
// level bytes unchanged after a search.
#include "search/FangYuanSeek.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Loop.h"

namespace qa::search {
namespace {

// One hand-made bar. Element 0 of the levels is level 1, and the two signals stay 0 unless a case
// gives them, which the level-1 test counts as below 5000000.
struct FyBar {
  TFyLevels levels;
  // Bars stores both in slot 4 of the record's signal arrays, the slot these tests rely on being
  // read.
  int32_t zx = 0, dx = 0;
};

// Builds a day list, oldest bar first. The date simply counts up as an integer from 20240102, so
// the second bar is 20240103, the date the search test asks for; more than 30 bars would run past
// 31 January into numbers that are no dates.
TDayList Bars(int32_t code, const std::vector<FyBar>& v) {
  TDayList out;
  int32_t date = 20240102;
  for (const FyBar& b : v) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = code;
    d->key_date = date++;
    d->base.close = 1000;
    for (size_t k = 0; k < 5; ++k) d->fy_status[k] = static_cast<char>(b.levels[k]);
    d->zx[4] = b.zx;
    d->dx[4] = b.dx;
    out.push_back(std::move(d));
  }
  return out;
}

// Neighbouring values are tested too: 1 and 7 are not squares, 99 is not yet a circle, and 200
// still counts as one.
constexpr uint8_t S = 0, C = 100, X = 50;  // square, circle, neither
// One value on each side of the 5000000 limit: kUp lies below it and counts as rising, kDown lies
// above it and counts as falling.
constexpr int32_t kUp = 1010101, kDown = 9010901;

// The highest level that shows a square or circle decides: it and the levels above keep their
// bytes, and each level below becomes 50. So 200 on level 3 resets levels 1 and 2, while 99, 1, 7
// and 60 reset nothing.
TEST(FangYuanSeekTest, Normalisation) {
  struct Case {
    TFyLevels in, out;
  };
  const Case cases[] = {
      {{S, S, S, C, X}, {X, X, X, C, X}},  // circle on level 4: 1-3 neutral
      {{S, S, S, X, S}, {X, X, X, X, S}},  // square on level 5
      {{C, S, X, X, X}, {X, S, X, X, X}},  // square on level 2: level 1 neutral
      {{S, X, X, X, X}, {S, X, X, X, X}},  // level 1 alone is kept
      {{S, 99, 1, 7, 60}, {S, 99, 1, 7, 60}},
      {{S, S, 200, X, X}, {X, X, 200, X, X}},
  };
  for (const Case& c : cases) {
    // NormaliseFyLevels rewrites its argument, so it gets a copy and the table stays as written.
    TFyLevels l = c.in;
    NormaliseFyLevels(l);
    EXPECT_EQ(l, c.out);
  }
}

TEST(FangYuanSeekTest, ExcludedCodes) {
  // Mostly pairs on either side of a range's edge, such as 8999 and 9000 or 579999 and 580000, so
  // a limit moved by one shows up.
  const std::pair<int32_t, bool> cases[] = {{1, false},      {8999, false},   {9000, true},    {199999, true},
                                           {200000, false}, {360000, true},  {398999, true},  {399001, false},
                                           {511000, true},  {579999, true},  {580000, false}, {582500, true},
                                           {600000, false}, {938000, true},  {939999, true},  {940000, false}};
  for (const auto& [code, excluded] : cases) EXPECT_EQ(FyExcludedCode(code), excluded) << code;
}

struct SeekCase {
  const char* what;
  std::vector<FyBar> bars;
  // Zero-based, so index 1 with N = 3 has just two bars to look at and must fail.
  int32_t index;  // the tested bar
  uint8_t kind;   // 0 square, 1 circle, 2 both
  std::vector<int> levels;
  // The run length includes the tested bar itself.
  int32_t n;
  uint8_t line, trend;
  bool passes;
};

// Each row goes through the trend test and the view test together. In the first row the circle on
// level 4 turns level 1 from 0 to 50, so the chosen level 1 no longer shows a square and the row
// fails, although its ZX is below the limit.
TEST(FangYuanSeekTest, ViewAndTrendTests) {
  const SeekCase cases[] = {
      {"a circle on level 4 neutralises a square on level 1", {{{S, X, X, C, X}, kUp}}, 0, 0, {1}, 1, 0, 0, false},
      {"the circle on level 4 itself", {{{S, X, X, C, X}, kDown}}, 0, 1, {4}, 1, 0, 0, true},
      {"level-1 square with ZX below 5000000", {{{S, X, X, X, X}, kUp, kDown}}, 0, 0, {1}, 1, 0, 0, true},
      {"level-1 square with DX below 5000000", {{{S, X, X, X, X}, kDown, kUp}}, 0, 0, {1}, 1, 0, 0, true},
      {"level-1 square with both above", {{{S, X, X, X, X}, kDown, kDown}}, 0, 0, {1}, 1, 0, 0, false},
      {"level-1 square, no signal counts as below", {{{S, X, X, X, X}, 0, kDown}}, 0, 0, {1}, 1, 0, 0, true},
      {"level-2 square needs no direction", {{{X, S, X, X, X}, kDown, kDown}}, 0, 0, {2}, 1, 0, 0, true},
      {"a level not chosen", {{{X, S, X, X, X}, kUp}}, 0, 0, {3}, 1, 0, 0, false},
      {"circle test with both rising", {{{X, X, C, X, X}, kUp, kUp}}, 0, 1, {1, 2, 3}, 1, 0, 0, true},
      {"level-1 circle needs a signal above", {{{C, X, X, X, X}, kUp, kUp}}, 0, 1, {1}, 1, 0, 0, false},
      {"kind 2 falls back to circles", {{{X, X, X, X, C}, kUp}}, 0, 2, {5}, 1, 0, 0, true},
      {"kind 0 does not", {{{X, X, X, X, C}, kUp}}, 0, 0, {5}, 1, 0, 0, false},
      {"trend 1 on the ZX line", {{{X, X, X, X, S}, kUp, kDown}}, 0, 0, {5}, 1, 0, 1, true},
      {"trend 1 on the DX line", {{{X, X, X, X, S}, kUp, kDown}}, 0, 0, {5}, 1, 1, 1, false},
      {"trend 2 on either line", {{{X, X, X, X, S}, kUp, kDown}}, 0, 0, {5}, 1, 2, 2, true},
      {"trend 2 on ZX", {{{X, X, X, X, S}, kUp, kDown}}, 0, 0, {5}, 1, 0, 2, false},
      {"N = 3 on the second bar", {{{X, X, X, X, S}}, {{X, X, X, X, S}}}, 1, 0, {5}, 3, 0, 0, false},
      {"N = 3 on the third bar", {{{X, X, X, X, S}}, {{X, X, X, X, S}}, {{X, X, X, X, S}}}, 2, 0, {5}, 3, 0, 0, true},
      {"N = 2, the bar before shows no square", {{{X, X, X, X, C}}, {{X, X, X, X, S}}}, 1, 0, {5}, 2, 0, 0, false},
      {"N = 2, circles need 100 or more before", {{{X, X, X, X, 99}}, {{X, X, X, X, C}, kDown}}, 1, 1, {5}, 2, 0, 0,
       false},
      // The bar before would read 50 on level 3 once normalised (its level 5
      // shows a square); the run looks at its stored square.
      {"N = 2, earlier bars as stored", {{{X, X, S, X, S}}, {{X, X, S, X, X}}}, 1, 0, {3}, 2, 0, 0, true},
  };
  for (const SeekCase& c : cases) {
    // A new object for each row, since the level flags are only ever switched on and would
    // otherwise carry over.
    TQaFangYuanCalc calc;
    calc.ChartKind = c.kind;
    // The table names levels from 1, while the flags are indexed from 0.
    for (int l : c.levels) calc.Levels[static_cast<size_t>(l - 1)] = true;
    calc.RunDays = c.n;
    calc.SignalLine = c.line;
    calc.Trend = c.trend;
    const TDayList bars = Bars(600000, c.bars);
    // A failed trend skips the view test, so a false result alone does not tell which of the two
    // refused.
    const bool got = calc.TrendPasses(*bars[static_cast<size_t>(c.index)]) && calc.ViewPasses(bars, c.index);
    EXPECT_EQ(got, c.passes) << c.what;
  }
}

TEST(FangYuanSeekTest, SearchLeavesTheStoredBytesAlone) {
  MessageLoop loop;
  // The stock manager is shared by the whole process, so the list is emptied before the test and
  // again at its end.
  GetStockManager().ClearStocks();
  // 9001 has the same bars as 600001, so only its code can keep it out. 600000 stores squares on
  // levels 1-3, but its level-4 circle makes them neutral.
  std::map<int32_t, std::vector<FyBar>> market = {
      {600000, {{{S, S, S, C, X}, kDown}, {{S, S, S, C, X}, kDown}}},
      {600001, {{{X, X, X, X, X}}, {{S, X, X, X, X}, kUp}}},
      {9001, {{{X, X, X, X, X}}, {{S, X, X, X, X}, kUp}}},  // excluded
  };
  for (const auto& [code, bars] : market) GetStockManager().AddStockByCode(code, "股", 0);
  std::map<int32_t, TDayList> served;
  TQaFangYuanCalc calc;
  calc.SetAllStocks(true);
  calc.SetNewest(true);
  calc.SetDate(20240103);
  calc.ChartKind = 0;
  calc.Levels = {true, true, true, false, false};
  // Each call builds new records, so a byte changed during Execute would not show here; the direct
  // ViewPasses call below checks that.
  calc.SetDayLoader([&](const TSeekStockId& id, TDayList& out) {
    out = Bars(id.code, market.at(id.code));
    return true;
  });
  std::vector<TStock*> hits;
  ASSERT_TRUE(calc.Execute(&hits));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->Code(), 600001);

  // The tested bar itself: its bytes are as served after the test.
  const TDayList bars = Bars(600000, market.at(600000));
  char before[5];
  std::memcpy(before, bars[1]->fy_status, 5);
  // The stored bytes show squares on all three chosen levels, so false proves that the normalised
  // levels were judged, and the comparison after it proves that the record kept its own.
  EXPECT_FALSE(calc.ViewPasses(bars, 1));
  EXPECT_EQ(std::memcmp(before, bars[1]->fy_status, 5), 0);
  GetStockManager().ClearStocks();
}

}  // namespace
}  // namespace qa::search
