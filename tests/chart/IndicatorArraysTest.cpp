/*
 * Checks the indicator calculations that work on lists of daily bars, in two ways. A table of
 * functions, each result flattened to columns of doubles, is run over one long random walk to test
 * shape, warm-up zeros, finite values and independence from later bars. A second table holds short
 * series with results worked out by hand, so a changed formula shows as a wrong number even when
 * the shape is still right. A bar list owns its bars through pointers, so shorter lists are built
 * by copying bars.
 */
#include "chart/IndicatorArrays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/chart/ChartTestBars.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::BarsFromCloses;
using testing_bars::MakeBars;
using testing_bars::RandomWalk;

using Columns = std::vector<TDoubleArray>;

// Turns an array of records into one column per member pointer. The comma fold runs the lambda
// once for each field, left to right, so columns come out in the order the pointers are given.
// That order matters: zero_prefix and the hand-worked rows address columns by index.
template <typename Rec, typename... Fields>
Columns Split(const std::vector<Rec>& v, Fields... fields) {
  Columns out;
  (
      [&] {
        TDoubleArray c;
        for (const Rec& r : v) c.push_back(static_cast<double>(r.*fields));
        // An empty input still adds its column, so the number of columns depends on the fields
        // alone.
        out.push_back(std::move(c));
      }(),
      ...);
  return out;
}

const int32_t kBias[3] = {6, 12, 24};
// The first entry is the N of the CR ratio; the other four belong to CrAverage1 to CrAverage4.
const int32_t kCr[5] = {26, 10, 20, 40, 62};

// Every function with the default day counts, as columns of doubles.
struct Fn {
  const char* name;
  std::function<Columns(const TDayList&)> run;
  // Needs one entry for each column that run returns. Bars after the prefix may still hold zeros,
  // as long as one of them differs from 0.
  std::vector<size_t> zero_prefix;  // per column: bars that stay 0 at the start
};

// Several prefixes follow from the day counts and must change with them. CCI over 14 days and WR
// over 10 have their first full window at bars 13 and 9, so the prefix is N-1. ROC over 12
// compares with the bar 12 back, so its first value is at bar 12.
std::vector<Fn> AllFunctions() {
  return {
      {"EMA", [](const TDayList& b) {
         TDoubleArray in, out;
         for (const auto& d : b) in.push_back(d->base.close);
         CalculateEMA(in, 12, out);
         return Columns{out};
       }, {0}},
      {"MeanDeviation", [](const TDayList& b) {
         TDoubleArray in, out;
         for (const auto& d : b) in.push_back(d->base.close);
         MeanDeviation(in, out, 14);
         return Columns{out};
       }, {13}},
      {"CCI", [](const TDayList& b) { TDoubleArray o; CalculateCCI(b, 14, o); return Columns{o}; }, {13}},
      {"BIAS", [](const TDayList& b) { TBIASArray o; CalculateBIAS(b, kBias, o);
         return Split(o, &TBIASRecord::Bias1, &TBIASRecord::Bias2, &TBIASRecord::Bias3); }, {1, 1, 1}},
      {"EMV", [](const TDayList& b) { TEMVArray o; CalculateEMV(b, 14, 9, o);
         return Split(o, &TEMVRecord::Emv, &TEMVRecord::EmvAverage); }, {1, 1}},
      {"DMI", [](const TDayList& b) { TDMIArray o; CalculateDMI(b, 7, 6, o);
         return Split(o, &TDMIRecord::Pdi, &TDMIRecord::Mdi, &TDMIRecord::Adx, &TDMIRecord::Adxr); }, {1, 1, 1, 1}},
      {"ROC", [](const TDayList& b) { TROCArray o; CalculateROC(b, 12, 6, o);
         return Split(o, &TROCRecord::Roc, &TROCRecord::RocAverage); }, {12, 12}},
      {"BRAR", [](const TDayList& b) { TBRARArray o; CalculateBRAR(b, 26, o);
         return Split(o, &TBRARRecord::Br, &TBRARRecord::Ar); }, {1, 1}},
      {"VR", [](const TDayList& b) { TVRArray o; CalculateVR(b, 26, 6, o);
         return Split(o, &TVRRecord::Vr, &TVRRecord::VrAverage); }, {0, 8}},
      {"TRIX", [](const TDayList& b) { TTRIXArray o; CalculateTRIX(b, 12, 9, o);
         return Split(o, &TTRIXRecord::Trix, &TTRIXRecord::TrixAverage); }, {0, 0}},
      {"WR", [](const TDayList& b) { TDoubleArray o; CalculateWR(b, 10, o); return Columns{o}; }, {9}},
      {"WVAD", [](const TDayList& b) { TWVADArray o; CalculateWVAD(b, 24, 6, o);
         return Split(o, &TWVADRecord::Wvad, &TWVADRecord::WvadAverage); }, {0, 0}},
      {"DMA", [](const TDayList& b) { TDMAArray o; CalculateDMA(b, 10, 50, 10, o);
         return Split(o, &TDMARecord::Dma, &TDMARecord::Ama); }, {1, 1}},
      {"CR", [](const TDayList& b) { TCRArray o; CalculateCR(b, kCr, o);
         return Split(o, &TCRRecord::Cr, &TCRRecord::CrAverage1, &TCRRecord::CrAverage2, &TCRRecord::CrAverage3,
                      &TCRRecord::CrAverage4); }, {1, 14, 28, 56, 86}},
      {"ASI", [](const TDayList& b) { TDoubleArray o; CalculateASI(b, o); return Columns{o}; }, {1}},
      {"MIKE", [](const TDayList& b) { TMIKEArray o; CalculateMIKE(b, 12, o);
         return Split(o, &TMIKERecord::Wr, &TMIKERecord::Mr, &TMIKERecord::Sr, &TMIKERecord::Ws, &TMIKERecord::Ms,
                      &TMIKERecord::Ss); }, {0, 0, 0, 0, 0, 0}},
      {"SAR", [](const TDayList& b) { TSARDataArray o; CalculateSAR(b, o, 4);
         // With N = 4 the first Sar stands at bar 3 and the first direction one bar later, hence 3
         // and 4.
         return Split(o, &TSARRecord::Sar, &TSARRecord::Direction); }, {3, 4}},
  };
}

// Over a 500-bar walk (flat bars and ex-rights gaps included): one value per
// bar, the warm-up bars 0 and later values not all 0, no NaN or infinity, and the
// first 250 bars computed alone give the same values (nothing looks ahead).
TEST(IndicatorArrays, EveryFunctionOverALongSeries) {
  const TDayList bars = RandomWalk(500);
  TDayList head;
  // The copies keep the short list independent of the full walk, which still owns its own bars.
  for (size_t i = 0; i < 250; ++i) head.push_back(std::make_unique<RDataRecord_STK_DAY>(*bars[i]));
  for (const Fn& f : AllFunctions()) {
    const Columns all = f.run(bars);
    const Columns part = f.run(head);
    // Must stop the test on a mismatch, because zero_prefix is indexed by column below.
    ASSERT_EQ(all.size(), f.zero_prefix.size()) << f.name;
    for (size_t c = 0; c < all.size(); ++c) {
      ASSERT_EQ(all[c].size(), bars.size()) << f.name << " column " << c;
      ASSERT_EQ(part[c].size(), head.size()) << f.name << " column " << c;
      for (size_t i = 0; i < f.zero_prefix[c]; ++i) EXPECT_EQ(all[c][i], 0) << f.name << " " << c << " bar " << i;
      // A NaN would also count as different from 0 here; the finite check below is what rules it
      // out.
      EXPECT_TRUE(std::any_of(all[c].begin() + static_cast<long>(f.zero_prefix[c]), all[c].end(),
                              [](double v) { return v != 0; }))
          << f.name << " column " << c << " never leaves 0";
      for (size_t i = 0; i < bars.size(); ++i) ASSERT_TRUE(std::isfinite(all[c][i])) << f.name << " bar " << i;
      for (size_t i = 0; i < head.size(); ++i) {
        // The tolerance is absolute near 0 and relative for large values: 1e-9 at 0, about 1e-6 at
        // 1000.
        EXPECT_NEAR(part[c][i], all[c][i], 1e-9 * (1 + std::fabs(all[c][i]))) << f.name << " " << c << " bar " << i;
      }
    }
    // An empty list gives empty results.
    for (const TDoubleArray& c : f.run(TDayList{})) EXPECT_TRUE(c.empty()) << f.name;
  }
}

// A rising bar list: h/l/c per bar, open = previous close.
TDayList Hlc(const std::vector<std::array<int32_t, 3>>& rows, int32_t code = 600000) {
  std::vector<Bar> v;
  // The first bar has no close before it, so it opens at its own close. The test for empty keeps
  // rows[0] from being read when there are no rows.
  int32_t prev = rows.empty() ? 0 : rows[0][2];
  for (size_t i = 0; i < rows.size(); ++i) {
    // Dates just count up from 20240101, so more than 31 rows would run past the end of the month.
    v.push_back({static_cast<int32_t>(20240101 + i), prev, prev, rows[i][0], rows[i][1], rows[i][2],
                 static_cast<int64_t>(1000 * (i + 1)), 200000});
    prev = rows[i][2];
  }
  return MakeBars(v, code);
}

// The edge cases and values worked by hand, one row each: a column computed
// and what it must hold.
TEST(IndicatorArrays, EdgeCasesAndHandValues) {
  const TDayList flat10 = BarsFromCloses(std::vector<int32_t>(10, 5000));
  // Twelve closes: too few for CCI over 14 and WR over 13, and exactly one full window for MIKE
  // over 12.
  const TDayList rising = BarsFromCloses({1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000, 2100});
  // Closes 1000, 2000, 4000 with high = low = close.
  const TDayList steps = MakeBars({{20240101, 1000, 1000, 1000, 1000, 1000, 10},
                                   {20240102, 1000, 1000, 2000, 2000, 2000, 10},
                                   {20240103, 2000, 2000, 4000, 4000, 4000, 10}});
  // Two bars for ASI, BRAR, EMV and WR: o/h/l/c 1000/1150/950/1100 then
  // 1100/1250/1050/1200, amount 200000 each.
  auto two = [](int32_t code) {
    return MakeBars({{20240101, 1000, 1000, 1150, 950, 1100, 100, 200000},
                     {20240102, 1100, 1100, 1250, 1050, 1200, 100, 200000}}, code);
  };
  const TDayList pair = two(600000);
  // Same prices and amounts as the stock pair, so a different EMV can come only from the code. The
  // mid price moves from 1050 to 1150 and the range is 200, which gives 100 / (200000 / 200) = 0.1
  // for the index and 1000 for the stock.
  const TDayList index_pair = two(399001);

  struct Row {
    const char* what;
    TDoubleArray got;
    TDoubleArray want;
  };
  auto cci = [](const TDayList& b, int n) { TDoubleArray o; CalculateCCI(b, n, o); return o; };
  auto wr = [](const TDayList& b, int n) { TDoubleArray o; CalculateWR(b, n, o); return o; };
  auto vr_avg = [](const TDayList& b) { TVRArray o; CalculateVR(b, 26, 6, o); return Split(o, &TVRRecord::VrAverage)[0]; };
  // Only N varies, since the rows read just the Cr column.
  auto cr = [](const TDayList& b, int n) {
    const int32_t d[5] = {n, 10, 20, 40, 62};
    TCRArray o; CalculateCR(b, d, o); return Split(o, &TCRRecord::Cr)[0];
  };
  auto sar = [](const TDayList& b) { TSARDataArray o; CalculateSAR(b, o, 4); return Split(o, &TSARRecord::Sar, &TSARRecord::Direction); };
  auto emv = [](const TDayList& b) { TEMVArray o; CalculateEMV(b, 1, 1, o); return Split(o, &TEMVRecord::Emv)[0]; };
  // Called on the spot, so bias holds columns, not a function. Over 1 day the average is the close
  // itself, so the first column is 0. At bar 1 the 3-day column averages the two bars there are,
  // (1000 + 2000) / 2 = 1500.
  auto bias = [&] { TBIASArray o; const int32_t d[3] = {1, 2, 3}; CalculateBIAS(steps, d, o);
    return Split(o, &TBIASRecord::Bias1, &TBIASRecord::Bias2, &TBIASRecord::Bias3); }();
  // In the expected value 250 is 100 + 100 / 2 + 100 (close change, body, previous body), 325 is
  // 300 + 100 / 4, and 150 is the larger distance of the high or low from the previous close. The
  // result is about 1923.08.
  TDoubleArray asi; CalculateASI(pair, asi);
  TBRARArray brar; CalculateBRAR(pair, 2, brar);
  TROCArray roc; CalculateROC(steps, 1, 1, roc);
  TDMAArray dma; CalculateDMA(steps, 1, 2, 1, dma);
  TTRIXArray trix; CalculateTRIX(flat10, 12, 9, trix);
  TWVADArray wvad; CalculateWVAD(flat10, 1, 1, wvad);
  // For SAR with N = 4 the lowest low of bars 0 to 3 is 900, which becomes Sar(3). Bar 4 then
  // moves 0.02 of the way to the high of bar 3: 900 + 0.02 * 500 = 910. The first four bars alone
  // must give only zeros, so N bars are not enough.
  const TDayList five = Hlc({{1100, 900, 1000}, {1200, 950, 1100}, {1300, 1000, 1200}, {1400, 1100, 1300}, {1500, 1300, 1450}});
  TDayList first4;
  for (size_t i = 0; i < 4; ++i) first4.push_back(std::make_unique<RDataRecord_STK_DAY>(*five[i]));
  const Columns sar5 = sar(five);
  const Columns sar4 = sar(first4);
  TDayList first8;
  // Copies nine bars, 0 to 8, so that the last one is the first bar where the VR average may leave
  // 0.
  for (size_t i = 0; i < 9; ++i) first8.push_back(std::make_unique<RDataRecord_STK_DAY>(*rising[i]));
  TDayList first3;
  for (size_t i = 0; i < 3; ++i) first3.push_back(std::make_unique<RDataRecord_STK_DAY>(*rising[i]));
  TMIKEArray mike; CalculateMIKE(rising, 12, mike);
  TDoubleArray ss_want, ss_got;
  // Stops before bar 11, where the 12-day window is first full. Prices rise, so the highest high
  // so far is the bar's own high.
  for (size_t i = 0; i < 11; ++i) {
    ss_got.push_back(mike[i].Ss);
    ss_want.push_back(-rising[i]->base.high);
  }
  // CR with N = 3 over 4 bars: bar 2 pairs bars 0, 1 with the mids of 1, 2.
  const TDayList cr4 = Hlc({{1100, 900, 1000}, {1300, 1100, 1200}, {1200, 1000, 1100}, {1400, 1200, 1300}});
  // Highs 1100 and 1300 against mids 1200 and 1100 give 0 + 200; mids less the lows 900 and 1100
  // give 300 + 0. CR at bar 2 is therefore 200 / 300 * 100.
  const double up2 = std::max(1100 - 1200.0, 0.0) + std::max(1300 - 1100.0, 0.0);
  const double down2 = std::max(1200 - 900.0, 0.0) + std::max(1100 - 1100.0, 0.0);
  // Bar 3 (>= N): bars 1..3 with the mids of the bars before them.
  const double up3 = (1300 - 1000.0) + 0 + (1400 - 1100.0);
  // With up3 = 600 and down3 = 200, CR at bar 3 is 300.
  const double down3 = 0 + (1200 - 1000.0) + 0;
  TDayList first2;
  for (size_t i = 0; i < 2; ++i) first2.push_back(std::make_unique<RDataRecord_STK_DAY>(*cr4[i]));

  TDoubleArray first8_vr = vr_avg(first8);
  // Each row compares whole columns, except the VR row over 9 bars, which turns "bar 8 is not 0"
  // into 1 because its exact value isn't worked out. TRIX on a flat 5000 series must stay 5000; a
  // rate of change would give 0.
  const Row rows[] = {
      {"CCI over fewer than N bars is 0", cci(rising, 14), TDoubleArray(12, 0.0)},
      {"CCI of 1000, 2000, 4000 over 3", cci(steps, 3), {0, 0, 100}},
      {"WR over N-1 bars is 0", wr(rising, 13), TDoubleArray(12, 0.0)},
      {"WR of a flat window is 0", wr(flat10, 3), TDoubleArray(10, 0.0)},
      {"WR by hand", wr(pair, 2), {0, (1250.0 - 1200) / (1250 - 950) * 100}},
      {"VR average over 9 bars: only bar 8", {first8_vr[7], first8_vr[8] != 0 ? 1.0 : 0.0}, {0, 1}},
      {"VR average over 8 bars is 0", [&] { TDayList b; for (size_t i = 0; i < 8; ++i) b.push_back(std::make_unique<RDataRecord_STK_DAY>(*rising[i])); return vr_avg(b); }(), TDoubleArray(8, 0.0)},
      {"CR over fewer than N bars is 0", cr(first2, 3), {0, 0}},
      {"CR below N pairs with the bar after, at N with the bar before", cr(cr4, 3), {0, 0, up2 / down2 * 100, up3 / down3 * 100}},
      {"SAR N=4 over 4 bars", sar4[0], {0, 0, 0, 0}},
      {"SAR N=4 over 4 bars: no direction", sar4[1], {0, 0, 0, 0}},
      {"SAR over 5: Sar(3) = LL, rising step aims at high(3)", sar5[0], {0, 0, 0, 900, 900 + 0.02 * (1400 - 900)}},
      {"SAR over 5: direction", sar5[1], {0, 0, 0, 0, 1}},
      {"MIKE LV 0 for the first eleven bars: Ss = -HV", ss_got, ss_want},
      {"EMV flat bar gives 0", emv(flat10), TDoubleArray(10, 0.0)},
      {"EMV by hand (stock)", emv(pair), {0, 100.0 / (200000.0 / 200) * 10000}},
      {"EMV by hand (index)", emv(index_pair), {0, 100.0 / (200000.0 / 200)}},
      {"WVAD flat bar term 0", Split(wvad, &TWVADRecord::Wvad)[0], TDoubleArray(10, 0.0)},
      {"TRIX is the triple EMA itself", Split(trix, &TTRIXRecord::Trix)[0], TDoubleArray(10, 5000.0)},
      {"BIAS1 over 1 day", bias[0], {0, 0, 0}},
      {"BIAS2", bias[1], {0, (2000 - 1500.0) / 1500 * 100, (4000 - 3000.0) / 3000 * 100}},
      {"BIAS3", bias[2], {0, (2000 - 1500.0) / 1500 * 100, (4000 - 7000.0 / 3) / (7000.0 / 3) * 100}},
      {"ROC over 1 day", Split(roc, &TROCRecord::Roc)[0], {0, 100, 100}},
      {"DMA 1/2", Split(dma, &TDMARecord::Dma)[0], {0, 500, 1000}},
      {"ASI by hand", asi, {0, 50.0 / 3 * 250 / 325 * 150}},
      {"BRAR Ar", Split(brar, &TBRARRecord::Ar)[0], {0, 150.0 / 50 * 100}},
      {"BRAR Br", Split(brar, &TBRARRecord::Br)[0], {0, 150.0 / 50 * 100}},
  };
  for (const Row& r : rows) {
    // A length mismatch ends the test, as the loop below reads both columns with the same index.
    ASSERT_EQ(r.got.size(), r.want.size()) << r.what;
    for (size_t i = 0; i < r.got.size(); ++i) EXPECT_NEAR(r.got[i], r.want[i], 1e-9 * (1 + std::fabs(r.want[i]))) << r.what << " bar " << i;
  }
}

// The EMA weight for 3 days is 2 / (3 + 1) = 0.5, starting from the first value: 10, then 15, then
// 22.5.
TEST(IndicatorArrays, EmaAndMeanDeviationHelpers) {
  TDoubleArray out;
  CalculateEMA({10, 20, 30}, 3, out);
  EXPECT_EQ(out, (TDoubleArray{10, 15, 22.5}));
  // A day count of 0 must give zeros of the input's length, not a division or an empty result.
  CalculateEMA({10, 20}, 0, out);
  EXPECT_EQ(out, (TDoubleArray{0, 0}));
  MeanDeviation({1, 2, 6, 7}, out, 3);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_DOUBLE_EQ(out[2], (2.0 + 1 + 3) / 3);  // mean 3
  EXPECT_DOUBLE_EQ(out[3], (3.0 + 1 + 2) / 3);  // mean 5
  // Fewer values than the window give zeros. The array still holds four entries from the call
  // above, so this also checks that old contents are replaced.
  MeanDeviation({1, 2}, out, 3);
  EXPECT_EQ(out, (TDoubleArray{0, 0}));
}

}  // namespace
}  // namespace qa
