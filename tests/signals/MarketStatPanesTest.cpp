// The market statistics panes: their values against the formulas on a
// cache fixture, the gaps of a day without a record, the market-wide ask's
// pacing on the fake clock, and the call-auction and traffic-light panes.
#include "signals/MarketStatPanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/CreateStockCalculate.h"
#include "core/Period.h"
#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LineSections.h"
#include "platform/Clock.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "quote/RequestCommandSet.h"
#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"
#include "tests/support/MarketStatData.h"
#include "tests/support/ReplyTestKit.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

// Four day bars; the cache fixture below holds the first, second and fourth.
constexpr int32_t kDays[4] = {20240102, 20240103, 20240104, 20240105};
constexpr int kMissing = 2;

TDayList FourBars() {
  std::vector<Bar> rows;
  for (int i = 0; i < 4; ++i) rows.push_back({kDays[i], 10000, 10100, 10300, 9900, 10200 + 100 * i, 5000});
  return MakeBars(rows);
}

// Reference values straight from the formulas.
double Round2(double v) { return std::floor(v * 100 + 0.5 + 1e-9) / 100; }
double Ratio(double a, double b, double times) { return b == 0 ? 0 : Round2(a / b * times); }

struct PaneRun {
  PaneRun(const TDayList* bars, int id) : host(600, 320, true) {
    InstallStatisticsPanes();
    SetStableFontMetrics(true);
    host.source_.Data.Bars = bars;
    host.source_.Data.StockCode = "600000";
    made = CreateStockCalculate(host, id);
    host.pane_ = made.get();
  }
  void Paint() {
    host.LayoutObject().EnsureRange(host, made->DisplayedBars());
    made->Paint();
  }
  // The line calls drawn in a pen colour.
  std::vector<DrawCall> LinesIn(TColor color) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : host.Recorder()->Calls()) {
      if (c.op == DrawCall::Op::kLine && c.pen.color == color) out.push_back(c);
    }
    return out;
  }
  template <class T>
  T& As() {
    return dynamic_cast<T&>(*made);
  }
  mutable TestHost host;
  std::unique_ptr<TStockCalculate> made;
};

// Settings a later test left open are closed after the last test, while the
// program folder they name still exists (at the program's exit it is gone
// before them).
class CloseSettingsAtEnd : public ::testing::Environment {
 public:
  void TearDown() override {
    FreeDataManager();
    FreeGlobalConfigs();
  }
};
[[maybe_unused]] ::testing::Environment* const kCloseSettings =
    ::testing::AddGlobalTestEnvironment(new CloseSettingsAtEnd);

class MarketStatPanesTest : public ::testing::Test {
 protected:
  // Settings made for another program folder go first.
  MarketStatPanesTest() { FreeGlobalConfigs(); }
  ~MarketStatPanesTest() override {
    FreeDataManager();
    FreeGlobalConfigs();
  }
  test::TempDir dir_{true};
  void FillSentiment() {
    std::vector<RStockDatas_SCRQ> records;
    for (int i : {0, 1, 3}) records.push_back(EncodeScrqDay(Sentiment(i)));
    DataManager().GetStockData_SCRQ()->Update(records);
  }
  static TScrqDay Sentiment(int i) {
    const test::ScrqFixture f = test::ScrqOfDay(kDays[i], i);
    return {f.date, f.stocks, f.up, f.down, f.strength3, f.strength7, f.strength10};
  }
  TDayList bars_ = FourBars();
};

// 多空, 力道3/7/10 of every fixture day, a zero divisor giving 0, against
// the reference computed here.
TEST_F(MarketStatPanesTest, SentimentLinesFollowTheFormulas) {
  std::vector<TScrqDay> days;
  for (int i = 0; i < 4; ++i) days.push_back(Sentiment(i));
  days.push_back({20240108, 0, 5, 0, 3, 2, 1});  // no stocks, no decliners
  for (const TScrqDay& d : days) {
    SCOPED_TRACE(d.date);
    const std::array<double, 4> v = ScrqLineValues(d);
    EXPECT_DOUBLE_EQ(v[0], Ratio(d.up, d.down, 1));
    EXPECT_DOUBLE_EQ(v[1], Ratio(d.strength3, d.stocks, 100));
    EXPECT_DOUBLE_EQ(v[2], Ratio(d.strength7, d.stocks, 1000));
    EXPECT_DOUBLE_EQ(v[3], Ratio(d.strength10, d.stocks, 1000));
    EXPECT_EQ(DecodeScrqDay(EncodeScrqDay(d)), d);
  }
  EXPECT_EQ(ScrqLineValues(days.back()), (std::array<double, 4>{0, 0, 0, 0}));
}

// The sentiment pane on the three-day cache: per-bar records by key date, a
// zero record for the missing day with zero titles and no segment to or
// from it, the four colours, the fixed titles and the -10 floor.
TEST_F(MarketStatPanesTest, SentimentPaneDrawsThreeDaysAndAGap) {
  FillSentiment();
  PaneRun run(&bars_, 62);
  auto& pane = run.As<TStockCalculate_SCRQ>();
  ASSERT_EQ(pane.Records().size(), 4u);
  EXPECT_EQ(pane.Records()[kMissing].stocks, 0);
  EXPECT_EQ(pane.Records()[kMissing].date, kDays[kMissing]);
  EXPECT_EQ(pane.GetTitle(), "市场人气");
  run.Paint();
  EXPECT_DOUBLE_EQ(pane.MinValue(), -10);
  const TColor colors[4] = {65535, 8421376, 8421504, 16711935};
  for (int line = 0; line < 4; ++line) {
    SCOPED_TRACE(line);
    // Segments 0-1 only: 1-2 and 2-3 touch the missing day.
    const std::vector<DrawCall> lines = run.LinesIn(colors[line]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[0].x, pane.BarCenterX(0 - pane.FirstIndex()));
    EXPECT_EQ(lines[0].points[1].y, pane.ValueToY(ScrqLineValues(Sentiment(1))[static_cast<size_t>(line)]));
  }
  TDataTitles titles;
  pane.GetDataTitles(1, titles);
  ASSERT_GE(titles.size(), 8u);
  const TScrqDay d = Sentiment(1);
  EXPECT_EQ(titles[1].Text, "股票 " + std::to_string(d.stocks) + "  ");
  EXPECT_EQ(titles[2].Text, "上涨 " + std::to_string(d.up) + "  ");
  EXPECT_EQ(titles[3].Text, "下跌 " + std::to_string(d.down) + "  ");
  char text[64];
  std::snprintf(text, sizeof text, "多空 %.2f  ", Ratio(d.up, d.down, 1));
  EXPECT_EQ(titles[4].Text, text);
  std::snprintf(text, sizeof text, "力道3 %.2f%%  ", Ratio(d.strength3, d.stocks, 100));
  EXPECT_EQ(titles[5].Text, text);
  EXPECT_EQ(titles[6].Text.rfind("力道7 ", 0), 0u);
  EXPECT_NE(titles[6].Text.find("‰"), std::string::npos);
  pane.GetDataTitles(kMissing, titles);
  EXPECT_EQ(titles[1].Text, "股票 0  ");
  EXPECT_EQ(titles[4].Text, "多空 0.00  ");
}

// Week bars leave the day-period panes empty.
TEST_F(MarketStatPanesTest, OtherPeriodsLeaveTheCountPanesEmpty) {
  FillSentiment();
  for (int id : {62, 80, 81, 82, 84, 94}) {
    SCOPED_TRACE(id);
    PaneRun run(&bars_, id);
    run.made->SetPeriod(kPeriodWeek);
    run.Paint();
    EXPECT_TRUE(run.LinesIn(65535).empty());
    TDataTitles titles;
    run.made->GetDataTitles(0, titles);
    EXPECT_TRUE(titles.empty());
  }
}

// The J-value pane: percentages of the total per class and side, the
// missing day drawn at 0 (no gap), a fixed 0..100 range.
TEST_F(MarketStatPanesTest, JValuePaneDrawsTheMissingDayAtZero) {
  std::vector<RDataRecords_KDJ2_JZTJ> records;
  std::vector<TJztjDay> days;
  for (int i = 0; i < 4; ++i) {
    const test::JztjFixture f = test::JztjOfDay(kDays[i], i);
    TJztjDay d;
    d.date = f.date;
    d.total = f.total;
    for (int c = 0; c < 5; ++c) {
      d.up[c] = f.up[c];
      d.down[c] = f.down[c];
    }
    days.push_back(d);
    if (i != kMissing) records.push_back(EncodeJztjDay(d));
  }
  DataManager().GetStockData_KDJ2_JZTJ()->Update(records);
  PaneRun run(&bars_, 80);
  auto& pane = run.As<TStockCalculate_KDJ2_JZTJ>();
  run.Paint();
  EXPECT_DOUBLE_EQ(pane.MinValue(), 0);
  EXPECT_DOUBLE_EQ(pane.MaxValue(), 100);
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 5; ++c) {
      const double up = i == kMissing ? 0 : days[static_cast<size_t>(i)].up[c] * 100.0 / days[static_cast<size_t>(i)].total;
      EXPECT_NEAR(pane.LineValue(i, c, 0), up, 1e-9) << i << ' ' << c;
    }
  }
  // The up line of "all": three segments, the one into the missing day at 0.
  const std::vector<DrawCall> lines = run.LinesIn(16777088);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1].points[1].y, pane.ValueToY(0));
  TDataTitles titles;
  pane.GetDataTitles(0, titles);
  ASSERT_EQ(titles.size(), 11u);
  EXPECT_EQ(titles[0].Text, "20240102      ");
  EXPECT_EQ(titles[1].Text.rfind("向上 " + FormatPercentOf(days[0].total, days[0].up[0]), 0), 0u);
  EXPECT_EQ(titles[10].Text.rfind("向下(>100) ", 0), 0u);
}

// The margin values: lending balance from the close, net, the moving
// average of the net, the unit chosen from the range (1e8 at 2e8) and the
// titles in 元.
TEST_F(MarketStatPanesTest, MarginPaneValuesAndUnit) {
  struct Day {
    double financing, quantity;
  };
  const Day margin[4] = {{2.1e8, 1.0e6}, {2.2e8, 2.0e6}, {1.9e8, 0}, {2.3e8, 3.0e6}};
  for (size_t i = 0; i < 4; ++i) SetMarginOfBar(*bars_[i], margin[i].financing, margin[i].quantity);
  bars_[2]->base.close = 0;  // a close of 0 gives no lending balance
  PaneRun run(&bars_, 63);
  run.host.params_.MALines = {};
  auto& pane = run.As<TStockCalculate_RZRQ>();
  RDataRecord_ZBCS params = run.host.params_;
  params.MALines.Days[0] = 2;
  params.MALines.Colors[0] = 0x00FFFF;
  params.MALines.Days[5] = 3;
  pane.SetIndicatorParams(params);
  ASSERT_EQ(pane.Records().size(), 4u);
  std::vector<double> nets;
  for (size_t i = 0; i < 4; ++i) {
    const double lending = bars_[i]->base.close / 1000.0 * margin[i].quantity;
    EXPECT_DOUBLE_EQ(pane.Records()[i].Lending, lending);
    EXPECT_DOUBLE_EQ(pane.Records()[i].Net, margin[i].financing - lending);
    nets.push_back(margin[i].financing - lending);
  }
  EXPECT_DOUBLE_EQ(pane.Records()[2].Lending, 0);
  ASSERT_EQ(pane.Averages().size(), 2u);
  EXPECT_EQ(pane.Averages()[0].Days, 2);
  EXPECT_DOUBLE_EQ(pane.Averages()[0].Values[3], (nets[2] + nets[3]) / 2);
  run.Paint();
  EXPECT_DOUBLE_EQ(pane.Unit(), 1e8);
  EXPECT_DOUBLE_EQ(pane.MinValue(), 0);
  EXPECT_DOUBLE_EQ(pane.MaxValue(), Round2(*std::max_element(nets.begin(), nets.end()) / 1e8));
  TDataTitles titles;
  pane.GetDataTitles(0, titles);
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[2].Text.rfind("融资余额 2.10亿元 ", 0), 0u) << titles[2].Text;
  pane.GetLineTitles(3, titles);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].Text.rfind("MA2 ", 0), 0u);
  // Units by the larger end.
  EXPECT_DOUBLE_EQ(MarginUnit(-2e8, 1e3), 1e8);
  EXPECT_DOUBLE_EQ(MarginUnit(0, 2e4), 1e4);
  EXPECT_DOUBLE_EQ(MarginUnit(0, 1e4), 1);
  EXPECT_DOUBLE_EQ(ScaleByUnit(123456789, 1e8), 1.23);
}

// The two count panes and the high/low-point pane: the missing day is a gap
// (no segment touches it) and its titles read 0; the captions.
TEST_F(MarketStatPanesTest, CountPanesLeaveAGapAtTheMissingDay) {
  std::vector<RDataRecords_ZXRQ> counts;
  std::vector<RDataRecords_DYWQ_GDDRQ> points;
  for (int i : {0, 1, 3}) {
    counts.push_back({kDays[i], 3000, static_cast<uint16_t>(500 + i), static_cast<uint16_t>(400 + i)});
    RDataRecords_DYWQ_GDDRQ g{};
    g.date = kDays[i];
    g.total = 3000;
    for (int k = 0; k < 8; ++k) g.counts[k] = static_cast<int16_t>(100 + 10 * k + i);
    points.push_back(g);
  }
  DataManager().GetStockData_ZXRQ_ZXRQ()->Update(counts);
  DataManager().GetStockData_ZXRQ_YJRQ()->Update(counts);
  DataManager().GetStockData_DYWQ_GDDRQ()->Update(points);
  struct Case {
    int id;
    const char* first;
  };
  for (const Case& c : {Case{81, "买入信号股票数"}, Case{82, "安全区股票数"}, Case{84, "1日高点数"}}) {
    SCOPED_TRACE(c.id);
    PaneRun run(&bars_, c.id);
    run.Paint();
    size_t lines = 0;
    for (const DrawCall& call : run.host.Recorder()->Calls()) {
      if (call.op != DrawCall::Op::kLine || call.pen.width != 1 || call.points.size() != 2) continue;
      if (call.points[0].x == call.points[1].x) continue;
      // Every segment joins two neighbouring bars before the gap.
      if (call.points[0].x == run.made->BarCenterX(0 - run.made->FirstIndex()) &&
          call.points[1].x == run.made->BarCenterX(1 - run.made->FirstIndex()))
        ++lines;
      EXPECT_NE(call.points[1].x, run.made->BarCenterX(kMissing - run.made->FirstIndex())) << call.ToString();
    }
    EXPECT_GE(lines, 2u);
    TDataTitles titles;
    run.made->GetDataTitles(kMissing, titles);
    ASSERT_GE(titles.size(), 4u);
    EXPECT_EQ(titles[1].Text, "股票总数 0  ");
    EXPECT_EQ(titles[2].Text, std::string(c.first) + " 0  ");
  }
}

// The call-auction pane: LineCount lines and titles (held to 1..20), the
// lagged values, the lower-end widening; minute periods stay empty.
TEST_F(MarketStatPanesTest, CallAuctionLineCountAndTitles) {
  struct Case {
    int stored, lines;
  };
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{0, 1}, Case{99, 20}}) {
    SCOPED_TRACE(c.stored);
    GetSysConfig().GetJHJJ().SetLineCount(c.stored);
    EXPECT_EQ(TStockCalculate_JHJJ::LineCount(), c.lines);
  }
  GetSysConfig().GetJHJJ().SetLineCount(1);
  PaneRun run(&bars_, 88);
  auto& pane = run.As<TStockCalculate_JHJJ>();
  EXPECT_EQ(pane.GetSwitchCaption(), "集合竞价成交量(开盘)");
  EXPECT_EQ(pane.Mode(), 0);
  PaneRun close(&bars_, 89);
  EXPECT_EQ(close.As<TStockCalculate_JHJJ>().GetSwitchCaption(), "集合竞价成交量(收盘)");

  // With the served volumes: one title per line, the earlier bars' values.
  std::vector<RDataRecords_JHJJ> records;
  for (int i = 0; i < 4; ++i) records.push_back({600000, kDays[i], 1000 * (i + 1), 500 * (i + 1)});
  DataManager().GetData_JHJJ()->Set(records);
  for (const Case& c : {Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.lines);
    GetSysConfig().GetJHJJ().SetLineCount(c.stored);
    PaneRun with(&bars_, 88);
    auto& p = with.As<TStockCalculate_JHJJ>();
    ASSERT_EQ(p.Values(), (std::vector<double>{1000, 2000, 3000, 4000}));
    TDataTitles titles;
    p.GetDataTitles(1, titles);
    ASSERT_EQ(titles.size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(titles[0].Text, "量:2000 ");
    if (c.lines == 3) {
      EXPECT_EQ(titles[1].Text, "前1日量:1000 ");
      EXPECT_EQ(titles[2].Text, "前2日量:0 ");
    }
    with.Paint();
    // The lower end 1000 (lines reach back LineCount bars) widened by 20 %.
    EXPECT_DOUBLE_EQ(p.MinValue(), 800);
    EXPECT_DOUBLE_EQ(p.MaxValue(), 4200);
  }
  PaneRun minutes(&bars_, 88);
  minutes.made->SetPeriod(kPeriodMin5);
  EXPECT_TRUE(minutes.As<TStockCalculate_JHJJ>().Values().empty());
}

// The traffic light: buy columns up in red and sell columns down in green
// over the body width, the zero line, the range of the largest count.
TEST_F(MarketStatPanesTest, TrafficLightColumns) {
  {
    PaneRun empty(&bars_, 94);
    EXPECT_TRUE(empty.As<TStockCalculate_HLD>().Records().empty());  // no records: nothing
  }
  // Day 2 has no record; day 4 only a wait count.
  const RDataRecords_HLD rows[] = {{kDays[0], 4, 2, 1}, {kDays[1], 0, 6, 0}, {kDays[3], 0, 0, 3}};
  ASSERT_TRUE(SaveHldFile(GetHldFileName("600000", false), rows));
  PaneRun run(&bars_, 94);
  auto& pane = run.As<TStockCalculate_HLD>();
  ASSERT_EQ(pane.Records().size(), 4u);
  EXPECT_EQ(pane.Records()[2].value1 + pane.Records()[2].value2 + pane.Records()[2].value3, 0);
  EXPECT_EQ(pane.Records()[2].report_date, kDays[2]);
  run.Paint();
  EXPECT_DOUBLE_EQ(pane.MaxValue(), 6 * 1.05);
  EXPECT_DOUBLE_EQ(pane.MinValue(), -6 * 1.05);
  const int y0 = pane.ValueToY(0);
  std::vector<std::pair<TColor, TRect>> columns;
  for (const DrawCall& c : run.host.Recorder()->Calls()) {
    if (c.op == DrawCall::Op::kFillRect && (c.brush.color == 255 || c.brush.color == 32768))
      columns.emplace_back(c.brush.color, c.rect);
  }
  ASSERT_EQ(columns.size(), 3u);  // buy and sell of day 1, sell of day 2
  EXPECT_EQ(columns[0].first, 255u);
  EXPECT_EQ(columns[0].second.top, pane.ValueToY(4));
  EXPECT_EQ(columns[0].second.bottom, y0 + 1);
  EXPECT_EQ(columns[0].second.left, pane.BarBodyLeft(0 - pane.FirstIndex()));
  EXPECT_EQ(columns[1].first, 32768u);
  EXPECT_EQ(columns[1].second.top, y0);
  EXPECT_EQ(columns[2].second.bottom, pane.ValueToY(-6) + 1);
  EXPECT_FALSE(run.LinesIn(TStockCalculate_HLD::kZeroLineColor).empty());
  TDataTitles titles;
  pane.GetDataTitles(0, titles);
  ASSERT_EQ(titles.size(), 4u);
  EXPECT_EQ(titles[1].Text, "买入:4  ");
  EXPECT_EQ(titles[2].Text, "卖出:2  ");
  EXPECT_EQ(titles[3].Text, "观望:1  ");
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// The market-wide ask of the sentiment and J-value panes, on the fake
// clock, with the frames the service thread sends recorded.
class MarketAskTest : public test::ReplyFixture, public IRequestCommandHost {
 protected:
  MarketAskTest() : clock_(conv::EncodeDate(2024, 1, 10) + 10.0 / 24), scoped_(clock_) {
    host_.connected = true;
    SetRequestCommandHost(this);
  }
  ~MarketAskTest() override { SetRequestCommandHost(nullptr); }

  bool IsConnected() override { return host_.connected; }
  TStockProtocols_V1& Protocols() override { return Registry(); }
  void AddWorkerItem(std::unique_ptr<TThreadItem>) override {}
  void RunOnGui(const std::function<void()>& call) override { call(); }

  // Frame-81 requests of `kind` for "000000" sent since the last call.
  int Asks(int kind) {
    host_.RunQueue();
    const std::string& s = host_.sent;
    int n = 0;
    const std::string want = std::to_string(kind) + ",000000";
    while (seen_ + 10 <= s.size()) {
      uint32_t len = 0;
      for (int i = 3; i >= 0; --i) len = (len << 8) | static_cast<uint8_t>(s[seen_ + 2 + static_cast<size_t>(i)]);
      const std::string body = s.substr(seen_ + 6, len);
      if (static_cast<uint8_t>(s[seen_ + 1]) == 81 && body.find(want) != std::string::npos) ++n;
      seen_ += 10 + len;
    }
    return n;
  }

  FakeClock clock_;
  ScopedClock scoped_;
  size_t seen_ = 0;
  TDayList bars_ = FourBars();
};

TEST_F(MarketAskTest, AsksOnceInTwentySecondsWhileEmptyAndConnected) {
  struct Kind {
    int id, kind;
  };
  for (const Kind k : {Kind{62, 47}, Kind{80, 70}}) {
    SCOPED_TRACE(k.id);
    PaneRun run(&bars_, k.id);
    EXPECT_EQ(Asks(k.kind), 1);  // the first time always
    run.made->SetStockCode("600001");
    EXPECT_EQ(Asks(k.kind), 0);  // within 20 s
    clock_.Advance(21000);
    host_.connected = false;
    run.made->SetStockCode("600002");
    EXPECT_EQ(Asks(k.kind), 0);  // disconnected
    host_.connected = true;
    run.made->SetStockCode("600003");
    EXPECT_EQ(Asks(k.kind), 1);  // 21 s later: one request
    clock_.Advance(21000);
    // With records cached nothing is asked.
    if (k.kind == 47) {
      const RStockDatas_SCRQ r = EncodeScrqDay({kDays[0], 3000, 1000, 900, 10, 5, 1});
      DataManager().GetStockData_SCRQ()->Update(std::span(&r, 1));
    } else {
      const RDataRecords_KDJ2_JZTJ r = EncodeJztjDay({kDays[0], 3000, {}, {}});
      DataManager().GetStockData_KDJ2_JZTJ()->Update(std::span(&r, 1));
    }
    run.made->SetStockCode("600004");
    EXPECT_EQ(Asks(k.kind), 0);
    clock_.Advance(21000);
  }
}

}  // namespace
}  // namespace qa
