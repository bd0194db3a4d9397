// The statistics analysis window's WMS and RSI against values worked out in
// the test from their definitions, and the combination of the conditions:
// "or" with nothing checked lists none, "and" all; a divergence distance as
// large as the bar count is skipped.
#include "search/SelectStockCalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qa::search {
namespace {

struct Bar {
  int32_t high, low, close;
};

TDayList Bars(const std::vector<Bar>& v, int32_t first_prev) {
  TDayList out;
  int32_t prev = first_prev;
  int32_t date = 20240102;
  for (const Bar& b : v) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->key_date = date++;
    d->base.prev_close = prev;
    d->base.high = b.high;
    d->base.low = b.low;
    d->base.close = b.close;
    d->base.open = b.close;
    prev = b.close;
    out.push_back(std::move(d));
  }
  return out;
}

const std::vector<Bar> kSix = {{1100, 900, 1000}, {1200, 1000, 1150}, {1180, 1050, 1060},
                               {1300, 1040, 1250}, {1260, 1200, 1210}, {1250, 1100, 1120}};

TEST(SelectStockCalcTest, WmsAgainstItsDefinition) {
  const TDayList bars = Bars(kSix, 1000);
  std::vector<double> w;
  SelectStockWms(bars, 3, w);
  ASSERT_EQ(w.size(), 6u);
  // bar 0: hh 1100 ll 900; bar 2: bars 0..2 hh 1200 ll 900; bar 5: bars 3..5
  // hh 1300 ll 1040.
  EXPECT_DOUBLE_EQ(w[0], (1000.0 - 900) / 200 * 100);
  EXPECT_DOUBLE_EQ(w[2], (1060.0 - 900) / 300 * 100);
  EXPECT_DOUBLE_EQ(w[5], (1120.0 - 1040) / 260 * 100);
  // A flat range gives 50.
  const TDayList flat = Bars({{1000, 1000, 1000}, {1000, 1000, 1000}}, 1000);
  SelectStockWms(flat, 2, w);
  EXPECT_EQ(w, (std::vector<double>{50, 50}));
}

TEST(SelectStockCalcTest, RsiAgainstItsDefinition) {
  // Steps (close - previous close): 0, 150, -90, 190, -40, -90.
  const TDayList bars = Bars(kSix, 1000);
  std::vector<double> r;
  SelectStockRsi(bars, 3, r);
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  // Bars 0..2: up 150 (0 is not >= 1: a down step of 0), down 90.
  EXPECT_DOUBLE_EQ(r[2], 150.0 / 240 * 100);
  // Bar 3 adds 190 up and drops bar 0's 0.
  EXPECT_DOUBLE_EQ(r[3], 340.0 / 430 * 100);
  // Bar 4 adds 40 down, drops 150 up.
  EXPECT_DOUBLE_EQ(r[4], 190.0 / 320 * 100);
  // Bar 5 adds 90 down, drops 90 down.
  EXPECT_DOUBLE_EQ(r[5], 190.0 / 320 * 100);

  struct Case {
    const char* what;
    int32_t n;
    size_t bars;
  };
  for (const Case& c : {Case{"fewer bars than N", 8, 6}, Case{"as many bars as N", 6, 6}, Case{"N of 0", 0, 6}}) {
    SelectStockRsi(bars, c.n, r);
    EXPECT_EQ(r.size(), c.bars) << c.what;
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](double v) { return v == 0; })) << c.what;
  }
  // No step at all: 50.
  const TDayList flat = Bars({{1000, 1000, 1000}, {1000, 1000, 1000}, {1000, 1000, 1000}}, 1000);
  SelectStockRsi(flat, 1, r);
  EXPECT_EQ(r, (std::vector<double>{50, 50, 50}));
}

TEST(SelectStockCalcTest, ConditionsCombined) {
  const TDayList bars = Bars(kSix, 1000);
  // Last bar: w = 80/260*100 = 30.8, r = 59.4; close 1120 after 1210 and
  // 1250: the price fell over 1 and 2 bars.
  TSelectStockConditions base;
  base.RsiDays = 3;
  base.WmsDays = 3;
  struct Case {
    const char* what;
    void (*set)(TSelectStockConditions&);
    bool passes;
  };
  const Case cases[] = {
      {"or, nothing checked: none", [](TSelectStockConditions& c) { c.And = false; }, false},
      {"and, nothing checked: all", [](TSelectStockConditions& c) { c.And = true; }, true},
      {"or: one of two holds", [](TSelectStockConditions& c) {
         c.MaxWmsChecked = true;
         c.MaxWms = 90;  // fails
         c.MinRsiChecked = true;
         c.MinRsi = 60;  // 59.4 <= 60 holds
       }, true},
      {"and: one of two fails", [](TSelectStockConditions& c) {
         c.And = true;
         c.MaxWmsChecked = true;
         c.MaxWms = 90;
         c.MinRsiChecked = true;
         c.MinRsi = 60;
       }, false},
      {"down price 0 checked", [](TSelectStockConditions& c) { c.DownPriceZero = true; }, true},
      {"rising trend needs a signal below 5000000 (0 counts)", [](TSelectStockConditions& c) { c.BuyTrend = true; }, true},
      {"falling trend", [](TSelectStockConditions& c) { c.SaleTrend = true; }, false},
      // Over 3 bars: close 1120 < 1150 (bar 2 bars... 3 back is bar 2: 1060)
      // price rose 1060 -> 1120 while RSI fell 62.5 -> 59.4: divergence.
      {"RSI divergence over 3 bars", [](TSelectStockConditions& c) { c.DeviationRsi[0] = 3; }, true},
      // Over 1 bar: price fell 1210 -> 1120 and RSI stayed 59.4: none.
      {"no RSI divergence over 1 bar", [](TSelectStockConditions& c) { c.DeviationRsi[0] = 1; }, false},
      {"a distance equal to the bar count is skipped (and: all)", [](TSelectStockConditions& c) {
         c.And = true;
         c.DeviationWms[2] = 6;
       }, true},
      {"a distance equal to the bar count is skipped (or: none)", [](TSelectStockConditions& c) {
         c.DeviationWms[2] = 6;
       }, false},
  };
  for (const Case& c : cases) {
    TSelectStockConditions cond = base;
    c.set(cond);
    const TSelectStockResult r = TestSelectStock(bars, cond);
    EXPECT_EQ(r.passes, c.passes) << c.what;
    EXPECT_DOUBLE_EQ(r.w, 80.0 / 260 * 100) << c.what;
    EXPECT_DOUBLE_EQ(r.r, 190.0 / 320 * 100) << c.what;
  }
}

}  // namespace
}  // namespace qa::search
