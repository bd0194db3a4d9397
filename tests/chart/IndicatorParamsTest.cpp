/*
 * Pins down the default indicator and signal parameters and the way the global copies reach their
 * followers. The defaults are compared field by field, because charts and calculations take day
 * counts and colours from these blocks. The push tests change the global blocks, call
 * PushGlobalParams and record what living followers receive. The global blocks are shared by the
 * whole test process, so tests that change them use a fixture that puts the defaults back.
 */
#include "chart/IndicatorParams.h"

#include <array>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace qa {
namespace {

// A day count of 0 marks an unused line, so the checks cover both the days that are set and the
// zeros after them. Colours are probed past the first round to show the repeat: with five colours,
// entry 5 is the first again and entry 19 the fifth.
TEST(IndicatorParams, DefaultLineSets) {
  const RDataRecord_ZBCS p = DefaultIndicatorParams();
  // Three moving averages, width 1, the five colours repeated.
  EXPECT_EQ(p.MALines.Days[0], 5);
  EXPECT_EQ(p.MALines.Days[1], 30);
  EXPECT_EQ(p.MALines.Days[2], 120);
  for (int i = 3; i < 20; ++i) EXPECT_EQ(p.MALines.Days[i], 0) << i;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(p.MALines.LineWidths[i], 1) << i;
  EXPECT_EQ(p.MALines.Colors[5], 0xFFFFu);
  EXPECT_EQ(p.MALines.Colors[19], 0xFFu);
  EXPECT_EQ(p.VolumeMALines.Days[2], 120);
  EXPECT_EQ(p.VolumeMALines.Colors[7], 0xFFFFFFu);
  // Two EXPMA lines, two RSI lines.
  EXPECT_EQ(p.ExpmaLines.Days[0], 12);
  EXPECT_EQ(p.ExpmaLines.Days[1], 50);
  EXPECT_EQ(p.ExpmaLines.Days[2], 0);
  EXPECT_EQ(p.ExpmaLines.Colors[5], 0u);  // only five are read
  EXPECT_EQ(p.RsiLines.Days[0], 6);
  EXPECT_EQ(p.RsiLines.Days[1], 12);
  for (int i = 2; i < 7; ++i) EXPECT_EQ(p.RsiLines.Days[i], 0) << i;
  EXPECT_EQ(p.RsiLines.Colors[5], 0x8000u);
  // The 60-line sets: 1..30 then nothing, each its own 30 colours twice.
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(p.RsiTestLines.Days[i], i < 30 ? i + 1 : 0) << i;
    // The modulo checks the second round too: entry 30 must equal entry 0.
    EXPECT_EQ(p.RsiTestLines.Colors[i], kThirtyLineColors[i % 30]) << i;
    EXPECT_EQ(p.ZwxTestLines.Colors[i], kZwx2LineColors[i % 30]) << i;
  }
  EXPECT_EQ(p.RsiTestLines.Colors[29], 0x775172u);
  // ZWX days fixed: odd, even, then 200, 300, 21.
  EXPECT_EQ(p.ZwxLines.Days[0], 1);
  EXPECT_EQ(p.ZwxLines.Days[9], 19);
  // Entries 0 to 9 hold the odd days 1 to 19 and entries 10 to 19 the even days 2 to 20, so the
  // even run starts here.
  EXPECT_EQ(p.ZwxLines.Days[10], 2);
  EXPECT_EQ(p.ZwxLines.Days[19], 20);
  EXPECT_EQ(p.ZwxLines.Days[20], 200);
  EXPECT_EQ(p.ZwxLines.Days[21], 300);
  EXPECT_EQ(p.ZwxLines.Days[22], 21);
  EXPECT_EQ(p.ZwxLines.Colors[22], 0xD2CCDFu);
  EXPECT_EQ(p.BgxLines.Days[5], 89);
  EXPECT_EQ(p.BgxLines.Days[6], 0);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.QkxLines.Days[i], 0);
  EXPECT_EQ(p.ZjlxLines.Days[2], 120);
  EXPECT_EQ(p.ZjlxLines.Days[3], 0);
}

TEST(IndicatorParams, DefaultScalars) {
  const RDataRecord_ZBCS p = DefaultIndicatorParams();
  EXPECT_TRUE(p.FlashSignals);
  EXPECT_EQ(p.MacdFastDays, 12);
  EXPECT_EQ(p.MacdSlowDays, 26);
  EXPECT_EQ(p.MacdAverageDays, 9);
  EXPECT_EQ(p.KdjDays, 9);
  EXPECT_EQ(p.KdjKDays, 3);
  EXPECT_EQ(p.KdjDDays, 3);
  EXPECT_EQ(p.BollDays, 20);
  EXPECT_EQ(p.BollUpMultiple, 2.0);
  EXPECT_EQ(p.BollDownMultiple, 2.0);
  EXPECT_EQ(p.CrDays[4], 62);
  EXPECT_EQ(p.DmaLongDays, 50);
  EXPECT_EQ(p.WrDays, 10);
  EXPECT_EQ(p.WrDays2, 6);
  EXPECT_EQ(p.QaqstdDays, 20);
  EXPECT_EQ(p.AtrDays, 14);
  EXPECT_EQ(p.TableLineColor, 0x8A8AFFu);
  EXPECT_EQ(p.RegionColor, 0x141450u);
  EXPECT_EQ(p.UpFontColor, 0xFFu);
  EXPECT_EQ(p.DownFontColor, 0xFF00u);
  EXPECT_EQ(p.GridSelectBackColor, 0x505050u);
  EXPECT_EQ(p.FyColors.FangColor, 0xFF00u);
  EXPECT_FALSE(p.FyColors.Lines[9].Visible);
  EXPECT_EQ(p.FyColors.Lines[9].Color, 0xFFu);
  EXPECT_TRUE(p.QkxLineBold);
  EXPECT_TRUE(p.DywqInfoDisplayed);
  for (bool f : p.DywqShowFlags) EXPECT_TRUE(f);
}

// Only RsiDays and WmsDays are shown to follow the indicator block passed in. The signal block has
// its own MACD and KDJ defaults, 15 and 11 here against 12 and 9 in the indicator block, so the
// two must not be merged.
TEST(IndicatorParams, SignalDefaultsTakeTheirFirstFieldsFromTheIndicatorBlock) {
  RDataRecord_ZBCS indicator = DefaultIndicatorParams();
  RDataRecord_XHCS s = DefaultSignalParams(indicator);
  EXPECT_EQ(s.RsiDays, 6);
  EXPECT_EQ(s.WmsDays, 10);
  EXPECT_EQ(s.MaxWMS, 100);
  EXPECT_EQ(s.MaxRSI, 100);
  EXPECT_FALSE(s.MaxRSIChecked);
  EXPECT_EQ(s.AverageDays[2], 30);
  EXPECT_EQ(s.QaRsiDays[6], 10);
  EXPECT_TRUE(s.QaRsiVisible[4]);
  EXPECT_EQ(s.QaRsiColor[2], 0xFFFF00u);
  EXPECT_EQ(s.MacdFastDays, 15);
  EXPECT_EQ(s.KdjDays, 11);
  EXPECT_EQ(s.KdjDDays, 2);
  EXPECT_DOUBLE_EQ(s.UpLimit, 0.08);
  EXPECT_DOUBLE_EQ(s.DownLimit, 0.1045);

  // RsiDays comes from the first RSI line, so changing that entry must carry over.
  indicator.RsiLines.Days[0] = 8;
  indicator.WmsDays = 14;
  s = DefaultSignalParams(indicator);
  EXPECT_EQ(s.RsiDays, 8);
  EXPECT_EQ(s.WmsDays, 14);
  EXPECT_EQ(DefaultSignalParams(), DefaultSignalParams(DefaultIndicatorParams()));
}

// Holds only while no earlier test in the process has left the global blocks changed.
TEST(IndicatorParams, GlobalBlocksStartWithTheDefaults) {
  EXPECT_EQ(GlobalIndicatorParams(), DefaultIndicatorParams());
  EXPECT_EQ(GlobalSignalParams(), DefaultSignalParams());
}

// Restores the global blocks after a test that changes them.
class GlobalParamsPush : public ::testing::Test {
 protected:
  // Runs even when a test's expectation fails, so one failure doesn't spread to later tests.
  void TearDown() override {
    GlobalIndicatorParams() = DefaultIndicatorParams();
    GlobalSignalParams() = DefaultSignalParams();
  }
};

// Followers are called in the order they were made, and each stops being called once destroyed.
TEST_F(GlobalParamsPush, EveryLivingFollowerGetsTheGlobalBlocks) {
  std::vector<int> seen;
  // Counted relative to the start, so followers that already exist don't matter.
  const size_t before = GlobalParamsFollowerCount();
  {
    TGlobalParamsFollower a([&](const RDataRecord_ZBCS& p, const RDataRecord_XHCS& s) {
      // Packs both blocks into one number: indicator days 5 and signal days 7 give 507. The second
      // follower records a negative number, so the two can't be confused.
      seen.push_back(p.KdjDays * 100 + s.KdjDays);
    });
    auto b = std::make_unique<TGlobalParamsFollower>(
        [&](const RDataRecord_ZBCS& p, const RDataRecord_XHCS&) { seen.push_back(-p.KdjDays); });
    EXPECT_EQ(GlobalParamsFollowerCount(), before + 2);

    GlobalIndicatorParams().KdjDays = 5;
    GlobalSignalParams().KdjDays = 7;
    // Writing to the global blocks notifies nobody; the values arrive only with this call.
    PushGlobalParams();
    EXPECT_EQ(seen, (std::vector<int>{507, -5}));

    b.reset();
    PushGlobalParams();
    EXPECT_EQ(seen, (std::vector<int>{507, -5, 507}));
  }
  EXPECT_EQ(GlobalParamsFollowerCount(), before);
  PushGlobalParams();  // nobody left: nothing happens
  EXPECT_EQ(seen.size(), 3u);
}

// The first follower runs first and destroys the second in the middle of the push. The second must
// then be skipped: a call to it would make the count 101, not 1.
TEST_F(GlobalParamsPush, AFollowerMayDestroyAnotherDuringThePush) {
  int calls = 0;
  // Declared before the first follower, whose callback refers to it, so it outlives that callback.
  std::unique_ptr<TGlobalParamsFollower> second;
  TGlobalParamsFollower first([&](const RDataRecord_ZBCS&, const RDataRecord_XHCS&) {
    ++calls;
    second.reset();
  });
  second = std::make_unique<TGlobalParamsFollower>(
      [&](const RDataRecord_ZBCS&, const RDataRecord_XHCS&) { calls += 100; });
  PushGlobalParams();
  EXPECT_EQ(calls, 1);
}

TEST_F(GlobalParamsPush, FyLevelColorsFollowTheSignalBlock) {
  // The defaults of [StockParamCondition] "QaRsiColor" 1..5.
  EXPECT_EQ(FyLevelColors(), (std::array<TColor, 5>{65535, 65280, 16776960, 16711680, 255}));
  // No push follows, so the next call must read the global block afresh and not a stored copy.
  GlobalSignalParams().QaRsiColor[2] = 0x123456;
  EXPECT_EQ(FyLevelColors()[2], TColor{0x123456});
}

}  // namespace
}  // namespace qa
