// The region-level pane: the carried region ranges, every advice hint text,
// the marks and their hit test at computed points, the walk that stops at
// the first bar without level data, the headroom kept for the marks (and a
// plot too low for it), and the plain candles of the minute periods.
#include "signals/RegionLevelPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "platform/gfx/Fonts.h"
#include "signals/SignalsInstall.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::BarsFromCloses;
using testing_pane::TestHost;

void SetLevel(RDataRecord_STK_DAY& d, int32_t flag, int32_t level, int32_t stars, bool data = true) {
  d.level[0] = flag;
  d.level[1] = level;
  d.level[2] = stars;
  d.source[kSrcLevel] = data ? 4 : 0;
}

// The kind of a level as the hint table groups them, written out.
int KindOf(int32_t level) {
  if (level >= 1 && level <= 4) return 2;
  if (level >= 5 && level <= 10) return 1;
  if (level >= 11 && level <= 14) return 4;
  if (level >= 15 && level <= 20) return 3;
  return 0;
}

TEST(RegionLevel, RangesCarryWhileTheKindHolds) {
  // closes 10.0, 10.5, 11.0, 10.8, 10.2, 9.9; highs/lows from the bars.
  TDayList bars = BarsFromCloses({10000, 10500, 11000, 10800, 10200, 9900});
  const int32_t levels[] = {6, 7, 8, 16, 17, 3};
  for (size_t i = 0; i < bars.size(); ++i) SetLevel(*bars[i], 0, levels[i], 2);
  const std::vector<TRegionRange> r = FillRegionRanges(bars);
  ASSERT_EQ(r.size(), 6u);
  // Bar 0 starts its own range and takes no extreme.
  EXPECT_EQ(r[0], (TRegionRange{bars[0]->key_date, 10000, 0, 0}));
  // Bars 1 and 2 are of bar 0's kind (1): the start of bar 0, the larger high.
  EXPECT_EQ(r[1], (TRegionRange{bars[0]->key_date, 10000, bars[1]->base.high, 0}));
  EXPECT_EQ(r[2], (TRegionRange{bars[0]->key_date, 10000, bars[2]->base.high, 0}));
  // Bar 3 changes to kind 3: its own start, its low.
  EXPECT_EQ(r[3], (TRegionRange{bars[3]->key_date, 10800, 0, bars[3]->base.low}));
  // Bar 4 carries bar 3's start; the smaller low.
  EXPECT_EQ(r[4], (TRegionRange{bars[3]->key_date, 10800, 0, std::min(bars[3]->base.low, bars[4]->base.low)}));
  // Bar 5 is of kind 2: a new start and its high.
  EXPECT_EQ(r[5], (TRegionRange{bars[5]->key_date, 9900, bars[5]->base.high, 0}));
}

TEST(RegionLevel, EveryHintRow) {
  const TRegionRange range{20240315, 10000, 12345, 8765};
  const std::string stars3 = "★★★\r\n";
  struct Row {
    int32_t level, prev, stars;
    std::string want;
    TColor color;
  };
  const TColor buy = 111, sale = 222;
  const std::vector<Row> rows = {
      {7, 3, 3,
       stars3 + "该股已进入中短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为7级，支持度为3星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。",
       buy},
      {7, 9, 3,
       stars3 + "该股正处于安全状态下的上涨波段行情中，适合于中短线操作。目前的上涨级别为7级，支持度为3星度,此轮上涨开始时间为2024年3月15日，已经产生最大涨幅23.45%,本系统建议继续持有。当该波段上涨结束时，本系统会给出卖出提示，请及时关注本系统的操作提示，以助您及时落袋为安或止损。",
       buy},
      {12, 7, 3,
       stars3 + "该股开始进入阶段性调整行情，具有短线风险，调整级别为2级，支持度为3星度，为防止较大幅度下跌，建议卖出。需要指出的是该股长期趋势依然向好，后市仍然具有机会，下次买入时本系统会及时提示，请注意跟踪，以免错过下一次补仓机会。",
       sale},
      {12, 14, 3,
       stars3 + "该股正在展开波段性调整行情，目前正处于安全状态，短线风险2级，支持度为3星度，此轮上涨开始时间为2024年3月15日，已经产生最大跌幅12.35%,现在股价为9.87元，建议观望；不过请您注意，该股中短线机会依然存在，请继续跟踪本系统，下一次买入机会出现时，系统会及时给出买入提示。",
       sale},
      {2, 0, 3,
       stars3 + "该股中短线仍未摆脱下跌走势，但短线存在一定机会，本系统给出的短线获利级别为2级，支持度为3星度，系统建议可适量介入，但操作上不要恋战，应该快进快出，密切跟踪系统对该股的卖出提示，再次提醒您卖出要果断。",
       buy},
      {2, 4, 3,
       stars3 + "该股中短线仍未摆脱下跌走势，但短线存在一定机会，本系统给出的短线获利级别为2级，支持度为3星度，此轮上涨开始时间为2024年3月15日，已经产生的最大涨幅23.45%，系统建议可适量介入，但操作上不要恋战，应该快进快出，密切跟踪系统对该股的卖出提示，再次提醒您卖出要果断。",
       buy},
      {18, 12, 3,
       stars3 + "该股己进入中短线下跌行情区域，后市存在较大下跌空间，短期进入新一波段下跌，系统给出的风险级别为8级，支持度为3星度，系统建议卖出；如对该股情有独钟，请继续参考本系统的跟踪提示，该股仍有可能不断出现短线买入机会，但只是短线机会。",
       sale},
      {18, 20, 3,
       stars3 + "该股仍在延续下跌走势。目前下跌级别为8级，支持度为3星度，此轮下跌开始时间为2024年3月15日，已经产生的最大跌幅12.35%，系统建议继续观望。",
       sale},
      // No stars: one star drawn and support "1".
      {5, 0, 0,
       "★\r\n该股已进入中短线上涨行情，后市具备较大上涨空间，短期预计将展开阶段性上涨，系统给出的上涨级别为5级，支持度为1星,建议买入。如果加速上涨请及时参考本系统的操作建议，以便获取此次波段行情的最佳收益。",
       buy},
  };
  const std::string other =
      "您所查阅的股票，系统给出的是观望级别，尚未捕捉到明确的安全级别和风险级别，本系统将继续为您效力，对该股进一步运算，一旦方向明朗，系统将在第一时间提醒，请继续跟踪本系统。";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    TColor c = 0;
    EXPECT_EQ(RegionHintText(r.level, r.prev, r.stars, range, 9870, buy, sale, c), r.want);
    EXPECT_EQ(c, r.color);
  }
  for (int32_t level : {0, 21, -3, 100}) {
    TColor c = 5;
    EXPECT_EQ(RegionHintText(level, 7, 2, range, 9870, buy, sale, c), "★★\r\n" + other) << level;
    EXPECT_EQ(c, 0u);
  }
  // A start close of 0 gives "0" for the rise.
  TColor c = 0;
  const std::string t = RegionHintText(7, 7, 1, TRegionRange{20240102, 0, 5000, 0}, 1000, buy, sale, c);
  EXPECT_NE(t.find("已经产生最大涨幅0%,"), std::string::npos) << t;
}

struct RegionPane {
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
  TStockCalculateRegionLevel* region = nullptr;
  RegionPane(const TDayList& bars, uint8_t period, int height = 300) : host(800, height) {
    qa::signals::InstallSignals();
    SetStableFontMetrics(true);
    host.params_.RegionColor = Rgb(40, 0, 60);
    host.params_.NotRegionColor = Rgb(0, 30, 0);
    host.params_.UpFontColor = Rgb(250, 250, 0);
    host.params_.DownFontColor = Rgb(0, 250, 250);
    host.source_.Data.Bars = &bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = period;
    host.source_.Data.IndicatorParams = &host.params_;
    pane = CreateStockCalculate(host, 48);
    host.pane_ = pane.get();
    region = dynamic_cast<TStockCalculateRegionLevel*>(pane.get());
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
};

// 40 bars; levels change so HighLevelKind changes at known bars; bar 30
// carries no level data, and bar 33 turns to a fall after it.
TDayList LevelBars() {
  std::vector<int32_t> closes;
  for (int i = 0; i < 40; ++i) closes.push_back(10000 + static_cast<int32_t>(600 * std::sin(i / 4.0)));
  TDayList bars = BarsFromCloses(closes);
  for (int i = 0; i < 40; ++i) {
    const int32_t level = i < 5 ? 2 : i < 12 ? 7 : i < 20 ? 16 : i < 26 ? 12 : i < 33 ? 8 : 17;
    SetLevel(*bars[i], i % 3 == 0 ? -1 : 0, level, i % 4, i != 30);
  }
  return bars;
}

TEST(RegionLevel, MarksBandsAndHitsAtComputedBars) {
  const TDayList bars = LevelBars();
  RegionPane p(bars, kPeriodDay);
  ASSERT_NE(p.region, nullptr);
  EXPECT_TRUE(IsPaneTypeInstalled(48));
  EXPECT_TRUE(p.region->GetTitle().ends_with(" 域加级别")) << p.region->GetTitle();
  ASSERT_TRUE(p.region->MarksFit());
  const TBitmap& bmp = p.host.Bitmap();
  const int top = p.region->PlotTop();
  const int first = std::max(p.region->FirstIndex(), 0);
  const int end = std::min<int>(p.region->EndIndex(), 40);
  ASSERT_LE(first, 5);
  // Reference: a mark where HighLevelKind changes and the new level is of
  // kind 1 or 3, up to the first bar without data (bar 30; bar 26 turns to
  // kind 1 before it, bar 33 after it never gets one).
  auto high_kind = [](int32_t l) { return l >= 5 && l <= 10 ? 1 : l >= 15 && l <= 20 ? 3 : 0; };
  for (int i = first; i < end; ++i) {
    SCOPED_TRACE(i);
    const int32_t l = bars[i]->level[1];
    const bool change = i == 0 ? high_kind(l) != 0 : high_kind(l) != high_kind(bars[i - 1]->level[1]);
    const bool marked = change && i < 30 && (KindOf(l) == 1 || KindOf(l) == 3);
    const int x = p.region->BarCenterX(i - p.region->FirstIndex());
    const TColor at = bmp.Pixel(x, top + 8) & 0xFFFFFF;
    const TColor want = KindOf(l) == 1 ? p.host.params_.UpFontColor : p.host.params_.DownFontColor;
    if (marked) {
      EXPECT_EQ(at, want & 0xFFFFFF);
    } else {
      EXPECT_NE(at, want & 0xFFFFFF);
    }
    // The hit test finds the bar at its mark's points (and at none of them
    // when no mark starts there).
    int hit = -1;
    EXPECT_EQ(p.region->HitRegionMark(x, top + 6, hit), change) << "hit " << hit;
    if (change) {
      EXPECT_EQ(hit, i);
    }
  }
  // The band behind a bar: RegionColor inside a region with data, else
  // NotRegionColor; probed at the column's edge, below the marks.
  for (int i : {6, 7, 9, 30}) {
    const int col = i - p.region->FirstIndex();
    const int x = p.region->ColumnX(col) + 1;
    if (x >= p.region->BarBodyLeft(col)) continue;
    const bool inside = bars[i]->level[0] >= 0 && i != 30;
    const int y = p.region->PlotBottom() - 3;
    EXPECT_EQ(bmp.Pixel(x, y) & 0xFFFFFF,
              (inside ? p.host.params_.RegionColor : p.host.params_.NotRegionColor) & 0xFFFFFF)
        << "bar " << i;
  }
  // Hints: none for bar 0 or a bar without data; the text of the table.
  int kind = -1;
  std::string text;
  p.region->GetRegionHint(0, kind, text);
  EXPECT_EQ(text, "");
  p.region->GetRegionHint(30, kind, text);
  EXPECT_EQ(text, "");
  p.region->GetRegionHint(12, kind, text);
  TColor c = 0;
  EXPECT_EQ(text, RegionHintText(16, 7, bars[12]->level[2], p.region->Ranges()[12], bars[12]->base.close,
                                 p.host.params_.BuyColor, p.host.params_.SaleColor, c));
  EXPECT_EQ(kind, static_cast<int>(p.host.params_.SaleColor));
}

TEST(RegionLevel, ScaleKeepsThirteenPixelsForTheMarks) {
  const TDayList bars = LevelBars();
  RegionPane p(bars, kPeriodDay);
  double hi = 0, lo = 1e18;
  for (int i = std::max(p.region->FirstIndex(), 0); i < std::min<int>(p.region->EndIndex(), 40); ++i) {
    hi = std::max<double>(hi, bars[i]->base.high);
    lo = std::min<double>(lo, bars[i]->base.low);
    for (int k = 0; k < 20; ++k) {
      const int32_t d = p.host.params_.MALines.Days[k];
      if (d <= 0) continue;
      const double v = static_cast<TStockCalculateEx*>(p.pane.get())->Output1()[i].PriceMA[k];
      hi = std::max(hi, v);
      if (v != 0) lo = std::min(lo, v);
    }
  }
  // The highest value lies 13 px below the plot's top.
  EXPECT_NEAR(p.region->Scale(), (p.region->PlotHeight() - 13) / (hi - lo), 1e-9);
  EXPECT_EQ(p.region->ValueToY(hi), p.region->PlotTop() + 13);
}

TEST(RegionLevel, LowPlotDrawsNoMarks) {
  const TDayList bars = LevelBars();
  for (int height : {40, 46}) {
    RegionPane p(bars, kPeriodDay, height);
    SCOPED_TRACE(p.region->PlotHeight());
    ASSERT_LE(p.region->PlotHeight(), 13);
    EXPECT_FALSE(p.region->MarksFit());
    EXPECT_TRUE(std::isfinite(p.region->Scale()));
    EXPECT_GE(p.region->Scale(), 0);
  }
  RegionPane tall(bars, kPeriodDay, 300);
  EXPECT_TRUE(tall.region->MarksFit());
}

TEST(RegionLevel, MinutePeriodsArePlainCandles) {
  const TDayList bars = LevelBars();
  for (uint8_t period : {kPeriodMin5, kPeriodMin30, kPeriodMin1}) {
    RegionPane p(bars, period);
    SCOPED_TRACE(int(period));
    EXPECT_FALSE(p.region->RegionLevelsShown());
    EXPECT_TRUE(p.region->Ranges().empty());
    const int x = p.region->BarCenterX(std::max(p.region->FirstIndex(), 0) + 7 - p.region->FirstIndex());
    int bar = -1;
    EXPECT_FALSE(p.region->HitRegionMark(x, p.region->PlotTop() + 6, bar));
    int kind = 0;
    std::string text;
    p.region->GetRegionText(x, kind, text, bar);
    EXPECT_EQ(text, "");
    EXPECT_NE(p.host.Bitmap().Pixel(p.region->ColumnX(3) + 1, p.region->PlotBottom() - 3) & 0xFFFFFF,
              p.host.params_.NotRegionColor & 0xFFFFFF);
  }
  RegionPane week(bars, kPeriodWeek);
  EXPECT_TRUE(week.region->RegionLevelsShown());
}

}  // namespace
}  // namespace qa
