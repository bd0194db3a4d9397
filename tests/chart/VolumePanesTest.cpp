#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartServices.h"
#include "chart/CreateStockCalculate.h"
#include "chart/VolumePanes.h"
#include "core/TradeTime.h"
#include "platform/Clock.h"
#include "platform/gfx/Fonts.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

void PutOpeningVolume(RDataRecord_STK_DAY& d, int kind, int64_t v) {
  for (int i = 0; i < 8; ++i) d.kpl[kind * 8 + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

// Eight day bars: volumes 1, 2, ... 8 thousand shares plus a tie-maker, the
// amounts ten times the volumes; bars 2 and 5 close below their open.
TDayList Fixture8() {
  std::vector<Bar> rows;
  for (int i = 0; i < 8; ++i) {
    const int32_t open = 10000 + i * 100;
    const int32_t close = (i == 2 || i == 5) ? open - 200 : open + 200;
    const int64_t volume = 1000 * (i + 1) + (i == 1 ? 1 : 0);  // bar 1: 2001
    rows.push_back(
        {20240102 + i, open, open, std::max(open, close) + 50, std::min(open, close) - 50, close, volume, volume * 10});
  }
  TDayList bars = MakeBars(rows);
  for (int i = 0; i < 8; ++i) PutOpeningVolume(*bars[static_cast<size_t>(i)], 1, 100 * (i + 1));
  return bars;
}

struct Chart {
  explicit Chart(const TDayList* bars, int id, uint8_t period = 0, int width = 400, int height = 240)
      : host(width, height) {
    RegisterVolumePanes();
    SetStableFontMetrics(true);
    for (int i = 0; i < 20; ++i) host.params_.VolumeMALines.Days[i] = 0;
    host.params_.VolumeMALines.Days[0] = 3;
    host.params_.VolumeMALines.Colors[0] = Rgb(255, 255, 255);
    host.params_.VolumeMALines.Days[1] = 1000;  // averaged, never drawn
    host.params_.VolumeMALines.Colors[1] = Rgb(0, 0, 255);
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    host.source_.Data.Period = period;
    pane = CreateStockCalculate(host, id);
    host.pane_ = pane.get();
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, pane->DisplayedBars());
    pane->Paint();
  }
  TStockCalculateEx& Ex() { return dynamic_cast<TStockCalculateEx&>(*pane); }
  TestHost host;
  std::unique_ptr<TStockCalculate> pane;
};

TEST(VolumePanesTest, FactoryMakesEachClassWithItsCaptions) {
  const TDayList bars = Fixture8();
  struct Row {
    int id;
    const char* caption;
    const char* title;
  };
  const Row rows[] = {{2, "成交量", "600000 成交量 "},
                      {60, "虚拟成交量", "600000 虚拟成交量 "},
                      {69, "集合竞价", "600000 开盘集合竞价成交量 "},
                      {70, "5分钟", "600000 开盘5分钟成交量 "},
                      {71, "30分钟", "600000 开盘30分钟成交量 "},
                      {14, "成交额", "600000 成交额 "}};
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    EXPECT_EQ(c.pane->GetSwitchCaption(), r.caption) << r.id;
    EXPECT_EQ(c.pane->GetTitle(), r.title) << r.id;
    EXPECT_EQ(c.pane->Divisor(), 1000) << r.id;
    EXPECT_TRUE(c.host.switch_enabled_) << r.id;
  }
}

// Averages are means of the last N values (of the values so far for the
// first N - 1 bars), rounded half to even.
TEST(VolumePanesTest, LineAveragesAtChosenBars) {
  const TDayList bars = Fixture8();
  struct Row {
    int id;
    int bar;
    int line;
    int64_t expected;
  };
  const Row rows[] = {
      {2, 0, 0, 1000},                     // one value
      {2, 1, 0, 1500},                     // (1000 + 2001) / 2 = 1500.5 -> 1500 (half to even)
      {2, 2, 0, 2000},                     // 6001 / 3 = 2000.33
      {2, 7, 0, 7000},                     // (6000 + 7000 + 8000) / 3
      {2, 7, 1, 4500},                     // line of 1000 days: mean of all 8 bars, 36001 / 8 = 4500.125
      {14, 1, 0, 15005},                   // amounts: (10000 + 20010) / 2
      {14, 7, 0, 70000}, {70, 2, 0, 200},  // 5-minute opening volumes 100, 200, 300
      {70, 7, 0, 700},
  };
  for (const Row& r : rows) {
    Chart c(&bars, r.id);
    const RDataRecord_ZBZ& rec = c.Ex().Output1()[static_cast<size_t>(r.bar)];
    EXPECT_EQ(r.id == 14 ? rec.AmountMA[r.line] : rec.VolumeMA[r.line], r.expected)
        << "id " << r.id << " bar " << r.bar << " line " << r.line;
    EXPECT_DOUBLE_EQ(c.pane->GetLineValue(r.bar, r.line), static_cast<double>(r.expected));
  }
}

TEST(VolumePanesTest, TitlesOfVolumeAmountAndOpeningPanes) {
  const TDayList bars = Fixture8();
  TDataTitles t;
  {
    Chart c(&bars, 2);
    c.pane->GetDataTitles(7, t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Text, "量: 80 ");  // 8000 shares = 80 lots
    c.pane->GetLineTitles(7, t);
    ASSERT_EQ(t.size(), 2u);  // the 1000-day line has a title too
    EXPECT_EQ(t[0].Text, "MA3 70        ");
    EXPECT_EQ(t[1].Text, "MA1000 45     ");
  }
  {
    Chart c(&bars, 14);
    c.pane->GetDataTitles(0, t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].Text.rfind("金额: ", 0), 0u) << t[0].Text;
  }
  {
    Chart c(&bars, 69);  // no auction volumes in the fixture: zeros, still valid
    c.pane->GetDataTitles(3, t);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Text, "量: 0 ");
    EXPECT_EQ(t[1].Text, "MA3 0 ");
  }
  {
    Chart c(&bars, 70);
    c.pane->GetDataTitles(2, t);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].Text, "量: 300 ");
    EXPECT_EQ(t[1].Text, "MA3 200 ");
  }
}

TEST(VolumePanesTest, OpeningVolumeOnAWeekChartIsEmpty) {
  const TDayList bars = Fixture8();
  Chart c(&bars, 71, kPeriodWeek);
  c.Paint();
  EXPECT_EQ(c.pane->MaxValue(), 0);
  EXPECT_EQ(c.pane->MinValue(), 0);
  TDataTitles t;
  c.pane->GetDataTitles(0, t);
  EXPECT_TRUE(t.empty());
}

TEST(VolumePanesTest, OpeningVolumeRequestEveryThirtySeconds) {
  const TDayList bars = Fixture8();
  FakeClock clock;
  ScopedClock use(clock);
  TChartServices services;
  services.QuoteConnected = [] { return true; };
  SetChartServices(services);
  std::vector<std::string> asked;
  SetOpeningVolumeRequester([&asked](std::string_view code) { asked.emplace_back(code); });
  Chart c(&bars, 69);
  c.pane->FlashTick();  // first tick asks at once
  clock.Advance(30000);
  c.pane->FlashTick();  // 30 whole seconds are not more than 30
  clock.Advance(999);
  c.pane->FlashTick();  // 30.999 s: still 30 whole seconds
  clock.Advance(1);
  c.pane->FlashTick();
  EXPECT_EQ(asked.size(), 2u);
  c.pane->SetStockCode("000001");  // a new code asks at the next tick
  c.pane->FlashTick();
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2], "000001");
  SetOpeningVolumeRequester(nullptr);
  SetChartServices({});
}

TEST(VolumePanesTest, ProjectionByPeriodAndCap) {
  const TTradeTime& clock = TradeTimeShSz();
  struct Row {
    const char* what;
    TVolumeProjectionInput in;
    int64_t expected;
  };
  auto make = [](uint8_t period, int32_t date, int32_t time, int64_t volume, int64_t highest) {
    TVolumeProjectionInput in;
    in.period = period;
    in.date = date;
    in.time = time;
    in.volume = volume;
    in.highest_volume = highest;
    return in;
  };
  TVolumeProjectionInput auction = make(kPeriodDay, 20240103, 103000, 1500, 100000);
  auction.auction_volume = 500;
  TVolumeProjectionInput custom = make(kPeriodCustom, 20240103, 150000, 3000, 100000);
  custom.custom_days = 5;
  custom.days_in_group = 3;  // 3000 / (2 * 240 + 240) * 5 * 240
  const Row rows[] = {
      {"day at 10:30 (60 minutes)", make(kPeriodDay, 20240103, 103000, 1000, 100000), 4000},
      {"day with auction", auction, 500 + 1000 * 4},
      {"cut to 1.5 x highest", make(kPeriodDay, 20240103, 103000, 1000, 2000), 3000},
      {"cap not above actual: uncut", make(kPeriodDay, 20240103, 103000, 1000, 600), 4000},
      {"quiet afternoon: below actual", make(kPeriodDay, 20240103, 150000, 1000, 100000), 0},
      {"week on Wednesday close", make(kPeriodWeek, 20240103, 150000, 3000, 100000), 5000},
      {"month on the 16th close", make(kPeriodMonth, 20240116, 150000, 1600, 100000), 3100},
      {"custom 5 days, 3 done", custom, 5000},
      {"quarter: none", make(kPeriodQuarter, 20240103, 150000, 1000, 100000), 0},
      {"1-minute: none", make(kPeriodMin1, 20240103, 100030, 1000, 100000), 0},
      {"5-minute, 2 minutes into the bar", make(kPeriodMin5, 20240103, 100200, 1000, 100000), 2500},
  };
  for (const Row& r : rows) EXPECT_EQ(ProjectVolume(r.in, clock), r.expected) << r.what;
}

TEST(VolumePanesTest, VirtualVolumeReplacesTheRunningBar) {
  const TDayList bars = Fixture8();  // last bar 20240109, volume 8000
  Chart plain(&bars, 60);
  TDataTitles t;
  plain.pane->GetDataTitles(7, t);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].Text, "量(虚): - ");  // no trade moment known: no projection

  TVirtualVolumeSource source;
  source.TradeMoment = [](int32_t& date, int32_t& time) {
    date = 20240109;
    time = 103000;  // 60 of 240 minutes: 8000 -> 32000, cut to 1.5 x 8000
    return true;
  };
  SetVirtualVolumeSource(source);
  Chart c(&bars, 60);
  auto& v = dynamic_cast<TStockCalculateAmount_V&>(*c.pane);
  EXPECT_EQ(v.VirtualVolume(), 12000);
  EXPECT_EQ(v.VirtualBar(), 7);
  EXPECT_EQ(c.Ex().Output1()[7].VolumeMA[0], (6000 + 7000 + 12000) / 3);  // 8333.33 -> 8333
  c.pane->GetDataTitles(7, t);
  EXPECT_EQ(t[0].Text, "量(虚): 120 ");
  c.pane->GetDataTitles(6, t);
  EXPECT_EQ(t[0].Text, "量(虚): - ");
  c.Paint();
  EXPECT_GT(c.pane->MaxValue(), 11999.5);
  SetVirtualVolumeSource({});
}

std::string KeepPng(const TBitmap& picture, const test::TempDir& dir, const std::string& name) {
  if (const char* keep = std::getenv("QA_CHART_PNG_DIR")) picture.SaveToPng(std::string(keep) + "/" + name);
  const std::string path = dir.Sub(name);
  EXPECT_TRUE(picture.SaveToPng(path)) << path;
  return path;
}

// Pixel probes: each bar's body middle in the up or down colour down to the
// plot bottom, the background above its top, the average line where it must
// pass.
TEST(VolumePanesTest, PaintedBarsAndLinePassWhereTheyMust) {
  const TDayList bars = Fixture8();
  test::TempDir dir;
  for (int id : {2, 14}) {
    Chart c(&bars, id);
    c.host.LayoutObject().SetVisibleCount(c.host, kMinVisibleCount);
    c.Paint();
    const std::string path = KeepPng(c.host.Bitmap(), dir, "volume_" + std::to_string(id) + ".png");
    Canvas& canvas = c.host.Bitmap().GetCanvas();
    const TChartScale& s = c.pane->ChartScale();
    const RDataRecord_ZBCS& p = c.host.params_;
    for (int b = 0; b < 8; ++b) {
      const int x = s.BodyLeft(b);
      const int y = c.pane->PlotBottom() - 2;
      const TColor want = (b == 2 || b == 5) ? p.DownKline : p.UpKline;
      EXPECT_EQ(canvas.GetPixel(x, y), want) << path << " bar " << b;
      if (b > 0) {
        EXPECT_EQ(canvas.GetPixel(s.ColumnX(b), y), p.ImageBackColor) << path << " gap before bar " << b;
      }
    }
    // The 3-day line starts at bar 6's centre at the y of its average.
    const int x6 = s.CenterX(6);
    const double avg6 = c.pane->GetLineValue(6, 0);
    EXPECT_EQ(canvas.GetPixel(x6, s.ValueToY(avg6)), Rgb(255, 255, 255)) << path;
  }
}

// The projected bar is drawn as a dotted yellow outline from the projected
// volume down to 0: its top lies at the volume the estimate gives (day bar at
// 10:30 with a 500-share opening auction: 500 + 240 x 7500 / 60 = 30500, cut
// to 1.5 x 8000 = 12000, as before the estimates moved to the quote side).
TEST(VolumePanesTest, ProjectedBarOutlineStandsAtTheEstimate) {
  const TDayList bars = Fixture8();
  TVirtualVolumeSource source;
  source.TradeMoment = [](int32_t& date, int32_t& time) {
    date = 20240109;
    time = 103000;
    return true;
  };
  source.AuctionVolume = [](std::string_view) { return int64_t{500}; };
  SetVirtualVolumeSource(source);
  Chart c(&bars, 60);
  c.host.LayoutObject().SetVisibleCount(c.host, kMinVisibleCount);
  c.Paint();
  test::TempDir dir;
  const std::string path = KeepPng(c.host.Bitmap(), dir, "volume_projected.png");
  ASSERT_EQ(dynamic_cast<TStockCalculateAmount_V&>(*c.pane).VirtualVolume(), 12000);
  Canvas& canvas = c.host.Bitmap().GetCanvas();
  const TChartScale& s = c.pane->ChartScale();
  int top = -1;
  for (int y = c.pane->PlotTop(); y < c.pane->PlotBottom() && top < 0; ++y) {
    for (int x = s.BodyLeft(7); x <= s.BodyRight(7); ++x) {
      if (canvas.GetPixel(x, y) == TColor{0xFFFF}) {
        top = y;
        break;
      }
    }
  }
  // The outline's top edge may lie under the grid line of the pane's top
  // value; its sides start right below it.
  const int y12000 = s.ValueToY(12000);
  EXPECT_GE(top, y12000) << path;
  EXPECT_LE(top, y12000 + 1) << path;
  EXPECT_EQ(canvas.GetPixel(s.BodyLeft(7), y12000 + 1), TColor{0xFFFF}) << path;
  SetVirtualVolumeSource({});
}

}  // namespace
}  // namespace qa
