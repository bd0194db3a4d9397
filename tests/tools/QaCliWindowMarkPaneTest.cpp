// The life/death, push-back and trend-channel panes through the program's
// own path: `qa-cli window main` logs in to the quote test server, a stock is
// typed, F5 shows its K-line chart and the chart popup's entries switch the
// pane. What was drawn is read back at the bars and prices computed here from
// the served bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chart/DxSignalMath.h"
#include "core/DayList.h"
#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "core/Period.h"
#include "quote/FrmImage.h"
#include "signals/CalcSSXH.h"
#include "signals/MarkPanes.h"
#include "signals/NineCount.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/PaneMarks.h"
#include "tests/tools/PaneProbe.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

constexpr int32_t kCode = 600000;
constexpr int32_t kMarketTime = 150000;

test::SyntheticQuotes::Options Market() {
  test::SyntheticQuotes::Options o;
  o.stock_count = 20;
  o.day_count = 150;
  o.program_codes = true;
  o.last_date = test::kFixedMarketDate;  // the day of moment_, the program's clock
  // Six days of five-minute bars (288, too few to be folded into the longer
  // periods by the client): the longer periods come only with their own
  // answers.
  o.minute_days = 6;
  return o;
}

using Rect = test::DumpRect;
using WindowRun = test::WindowDump;

WindowRun Parse(const std::string& out) { return test::ParseWindowDump(out); }

class QaCliWindowMarkPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // [Signal] Flash off: the marks stay in the chart's picture in colour.
  std::string Folder(const std::string& extra_ini = "") {
    return test::NewProgramFolder(dir_, runs_, server_, market_, "[Signal]\nFlash=0\n" + extra_ini);
  }

  // A tall window: the price pane gets room enough for the channel's band.
  // settle_ms: added to the limits of the wait after each step (the program
  // quiet).
  WindowRun Window(const std::vector<std::string>& steps, int settle_ms = 3500, const std::string& extra_ini = "") {
    return test::RunMainWindow(Folder(extra_ini), "1200x1600", settle_ms, steps, Parse);
  }

  // The market's moment for the server and the program alike, whatever the
  // day and hour of the run (first: the members after it read the clock).
  test::MarketMoment moment_;
  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  int runs_ = 0;
};

using test::PaneScale;

bool ParseScale(const std::string& out, int pane, PaneScale& s) { return test::ParsePaneScale(out, pane, s); }

TDayList ServedBars(const std::vector<test::QuoteBar>& served) { return test::DayListOfBars(served); }


// The life/death signals the pane marks on a stock's served bars.
TSignalTypes_SSXH LifeDeathKinds(const TDayList& days) {
  TDayList adjusted;
  AdjustExRights(days, adjusted, true, true);
  TSignalTypes_SSXH kinds;
  EXPECT_TRUE(CalcSSXHTypesDefault(1, adjusted, -1, -1, 0, kinds));
  return kinds;
}

TEST_F(QaCliWindowMarkPaneTest, PanesDrawAtTheComputedBars) {
  // The stock of the served market with the most life/death signals, so that
  // three of each kind of mark can be probed.
  int32_t code = kCode;
  int most = -1;
  for (const TSampleStock& stock : market_.Stocks()) {
    if (market_.IsIndex(stock.code)) continue;
    const TSignalTypes_SSXH kinds = LifeDeathKinds(ServedBars(market_.DayBars(stock.code, 0, 0, 0, kMarketTime)));
    const int n = static_cast<int>(std::count_if(kinds.begin(), kinds.end(), [](auto k) { return k != stmNONE; }));
    if (n > most) {
      most = n;
      code = stock.code;
    }
  }
  const TDayList days = ServedBars(market_.DayBars(code, 0, 0, 0, kMarketTime));
  ASSERT_GT(days.size(), 100u);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  struct Shown {
    WindowRun run;
    Rect pane;
    PaneScale sc;
  };
  auto show = [&](const char* entry, const char* title) {
    Shown s;
    s.run = Window({"--type", std::to_string(code), "--keys", "Enter,F5", "--popup",
                    std::string("mImagePopupMenu/特色指标/") + entry});
    EXPECT_EQ(s.run.out.find("\nbox "), std::string::npos) << s.run.out;
    const size_t at = s.run.out.find("\npane-title 0 ");
    EXPECT_NE(at, std::string::npos) << s.run.out;
    if (at != std::string::npos) {
      const std::string t = s.run.out.substr(at + 14, s.run.out.find('\n', at + 1) - at - 14);
      EXPECT_TRUE(t.ends_with(title)) << t;
    }
    EXPECT_EQ(s.run.places.count("pane/0"), 1u) << s.run.out;
    if (s.run.places.count("pane/0")) s.pane = s.run.places.at("pane/0");
    EXPECT_TRUE(ParseScale(s.run.out, 0, s.sc)) << s.run.out;
    EXPECT_EQ(s.sc.count, static_cast<int>(days.size())) << "the pane shows the served bars";
    return s;
  };
  auto pixel = [](const Shown& s, int x, int y) { return s.run.picture.Pixel(s.pane.left + x, s.pane.top + y) & 0xFFFFFF; };

  {  // Push-back arrows at the nine-count bars.
    const Shown s = show("推背神图", "推背神图 ");
    TDayList adjusted;
    AdjustExRights(days, adjusted, true, true);
    TSignalTypes_SSXH nine;
    ASSERT_TRUE(CountNineSequence(&adjusted, -1, -1, nine));
    int marked = 0;
    for (int i = std::max(s.sc.first, 0); i < std::min(s.sc.end, s.sc.count); ++i) {
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      const int x = s.sc.X(i);
      // The later arrows of a run would overprint the first: they stand
      // apart or are left out.
      if (i > 0 && nine[i - 1] == nine[i]) continue;
      if (nine[i] == stmFANG) {
        EXPECT_EQ(pixel(s, x, s.sc.Y(b.base.low) + 8), colours.BuyColor & 0xFFFFFF) << "bar " << i;
        ++marked;
      } else if (nine[i] == stmYUAN) {
        EXPECT_EQ(pixel(s, x, s.sc.Y(b.base.high) - 8), colours.SaleColor & 0xFFFFFF) << "bar " << i;
        ++marked;
      }
    }
    EXPECT_GE(marked, 2) << "the served market gives too few nine-count runs to look at";
  }
  {  // The trend channel's band: background blended with white at 80/255.
    const Shown s = show("澜岳趋势通道", " 澜岳趋势通道 ");
    RDataRecords_QAQSTD channel;
    CalculateQAQSTD(days, 20, channel);
    ASSERT_EQ(channel.size(), days.size());
    int probed = 0;
    for (int i = std::max(s.sc.first, 30); i + 1 < std::min(s.sc.end, s.sc.count) && probed < 3; i += 17) {
      const int x = (s.sc.X(i) + s.sc.X(i + 1)) / 2;
      const int up = s.sc.Y(channel[i].Upper), down = s.sc.Y(channel[i].Lower);
      if (std::abs(down - up) < 8) continue;
      // A row between the lines that no candle of either bar covers.
      const int y = (up + down) / 2;
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      if (y >= s.sc.Y(b.base.high) - 1 && y <= s.sc.Y(b.base.low) + 1) continue;
      EXPECT_EQ(pixel(s, x, y), BlendWhite80(colours.ImageBackColor) & 0xFFFFFF) << "bar " << i << " y " << y;
      ++probed;
    }
    EXPECT_EQ(probed, 3);
  }
  {  // Life and death pictures under / over the signal bars.
    const Shown s = show("新生死信号", " 新生死信号 ");
    // The pane computes on the forward-adjusted bars and marks the shown ones.
    const TSignalTypes_SSXH kinds = LifeDeathKinds(days);
    int probed = 0;
    for (int i = std::max(s.sc.first, 0); i < std::min(s.sc.end, s.sc.count) && probed < 3; ++i) {
      if (kinds[i] == stmNONE) continue;
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      const int x = s.sc.X(i);
      const bool below = kinds[i] == stmFANG;
      const int y0 = below ? s.sc.Y(b.base.low) + 4 : s.sc.Y(b.base.high) - 22;
      int painted = 0;
      for (int y = y0; y < y0 + 18; ++y) painted += pixel(s, x, y) != (colours.ImageBackColor & 0xFFFFFF);
      EXPECT_GT(painted, 4) << "no picture at bar " << i;
      ++probed;
    }
    EXPECT_EQ(probed, 3) << "the served market gives too few life/death signals to look at";
  }
}

// The forecast pane on a five-minute chart: the period mask of each signal,
// computed here from the served bars as the forecast's rule has it: for the
// 10, 15, 30 and 60-minute periods in turn, the bars up to the first of the
// signal's date not before its time, their last bar's signal with the
// forming bar assumed red (life) or green (death), up to the first period
// that disagrees; then the day period the same way (bit 0).
uint16_t ForecastMask(const std::map<uint8_t, TDayList>& lists, TSignalType_SSXH kind, int32_t date, int32_t time) {
  const SSXHMode assumed = kind == stmFANG ? kSSXHAssumeRed : kSSXHAssumeGreen;
  auto agrees = [&](uint8_t period) {
    const auto it = lists.find(period);
    if (it == lists.end()) return false;
    const TDayList& bars = it->second;
    size_t at = 0;
    while (at < bars.size() && (bars[at]->date != date || (bars[at]->time != 0 && bars[at]->time < time))) ++at;
    if (at == bars.size()) return false;
    TDayList cut;
    for (size_t i = 0; i <= at; ++i) cut.push_back(std::make_unique<RDataRecord_STK_DAY>(*bars[i]));
    TSignalTypes_SSXH kinds;
    return CalcSSXHTypes(1, cut, SSXHDefaultParams, static_cast<int32_t>(at), static_cast<int32_t>(at), assumed,
                         kinds) &&
           kinds[at] == kind;
  };
  uint16_t mask = 0;
  for (uint8_t p : {kPeriodMin10, kPeriodMin15, kPeriodMin30, kPeriodMin60}) {
    if (!agrees(p)) break;
    mask |= static_cast<uint16_t>(1u << p);
  }
  if (agrees(kPeriodDay)) mask |= 1u;
  return mask;
}

// On a five-minute chart "新生死信号(多周期预测)" asks the server for the
// longer minute periods; the pictures of its signals change once those have
// arrived: a run whose server leaves the 10, 15, 30 and 60-minute requests
// unanswered draws the pictures of the day period's masks alone, a run with
// the answers those of the full masks, and the pictures differ exactly at the
// signals whose picture the masks change.
TEST_F(QaCliWindowMarkPaneTest, FiveMinuteForecastPicturesChangeWhenTheLongerPeriodsArrive) {
  struct Signal {
    int bar;
    TSignalType_SSXH kind;
    SignalPictureRef before, after;
  };
  auto adjusted = [](const TDayList& bars) {
    TDayList out;
    AdjustExRights(bars, out, true, true);
    return out;
  };
  auto signals_of = [&](int32_t code) {
    const TDayList five = adjusted(ServedBars(market_.MinuteBars(code, 5, 0, 0, kMarketTime)));
    std::map<uint8_t, TDayList> lists;
    lists[kPeriodDay] = adjusted(ServedBars(market_.DayBars(code, 0, 0, 0, kMarketTime)));
    std::map<uint8_t, TDayList> day_only;
    day_only[kPeriodDay] = adjusted(ServedBars(market_.DayBars(code, 0, 0, 0, kMarketTime)));
    const std::pair<uint8_t, int> longer[] = {{kPeriodMin10, 10}, {kPeriodMin15, 15}, {kPeriodMin30, 30}, {kPeriodMin60, 60}};
    for (const auto& [period, minutes] : longer)
      lists[period] = adjusted(ServedBars(market_.MinuteBars(code, minutes, 0, 0, kMarketTime)));
    TOutputList work = NewSSXHWorkList(&five);
    TDataRecords_SSXH_C records;
    TSignalTypes_SSXH kinds;
    std::vector<Signal> out;
    if (!CalcSSXH(1, five, work, 0, -1, -1, SSXHDefaultParams, records, kinds)) return out;
    // The last bar's signal depends on the moment; the others do not.
    for (size_t i = 0; i + 1 < kinds.size(); ++i) {
      if (kinds[i] == stmNONE) continue;
      const RDataRecords_SSXH_C r = records[i];
      const uint8_t picture = SSXHSignalCode(kinds[i], r.level);
      const uint32_t divergence = 1u << (r.kind & 1);
      const uint16_t before = ForecastMask(day_only, kinds[i], five[i]->date, five[i]->time);
      const uint16_t after = ForecastMask(lists, kinds[i], five[i]->date, five[i]->time);
      out.push_back({static_cast<int>(i), kinds[i], SignalPictureOf(picture, before, divergence),
                     SignalPictureOf(picture, after, divergence)});
    }
    return out;
  };
  auto differs = [](const Signal& s) { return s.before.name != s.after.name || s.before.index != s.after.index; };
  // The stock whose signals change their picture most often among the bars
  // the chart shows at first (its last hundred).
  constexpr int kShownBars = 100;
  int32_t code = kCode;
  std::vector<Signal> signals;
  int most = -1;
  for (const TSampleStock& stock : market_.Stocks()) {
    if (market_.IsIndex(stock.code)) continue;
    std::vector<Signal> mine = signals_of(stock.code);
    const int shown_from = static_cast<int>(market_.MinuteBars(stock.code, 5, 0, 0, kMarketTime).size()) - kShownBars;
    const int n = static_cast<int>(
        std::count_if(mine.begin(), mine.end(), [&](const Signal& s) { return s.bar >= shown_from && differs(s); }));
    if (n > most) {
      most = n;
      code = stock.code;
      signals = std::move(mine);
    }
  }
  ASSERT_GE(most, 2) << "the served market gives too few signals whose picture the longer periods change";
  const size_t five_bars = market_.MinuteBars(code, 5, 0, 0, kMarketTime).size();

  const WindowRun day = Window({"--type", std::to_string(code), "--keys", "Enter,F5"});
  ASSERT_EQ(day.places.count("period/5分钟"), 1u) << day.out;
  const Rect at = day.places.at("period/5分钟");
  const std::string click = std::to_string((at.left + at.right) / 2) + "," + std::to_string((at.top + at.bottom) / 2);
  auto forecast_run = [&](bool answered) {
    test::MarketScript::Options o = script_.options();
    o.silent_minutes = answered ? std::vector<int32_t>{} : std::vector<int32_t>{10, 15, 30, 60};
    script_.SetOptions(o);
    WindowRun r = Window({"--type", std::to_string(code), "--keys", "Enter,F5", "--click", click, "--popup",
                          "mImagePopupMenu/特色指标/新生死信号(多周期预测)"});
    EXPECT_EQ(r.out.find("\nbox "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nperiod " + std::to_string(static_cast<int>(kPeriodMin5)) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" 新生死信号(多周期预测) \n"), std::string::npos) << r.out;
    return r;
  };
  const WindowRun before = forecast_run(false);
  const WindowRun after = forecast_run(true);
  PaneScale sb, sa;
  ASSERT_TRUE(ParseScale(before.out, 0, sb)) << before.out;
  ASSERT_TRUE(ParseScale(after.out, 0, sa)) << after.out;
  EXPECT_EQ(sb.count, static_cast<int>(five_bars)) << "the pane shows the served five-minute bars";
  ASSERT_EQ(sa.count, sb.count);
  ASSERT_EQ(sa.first, sb.first);
  ASSERT_EQ(before.places.count("pane/0"), 1u);
  const Rect pane = before.places.at("pane/0");
  const TDayList five = ServedBars(market_.MinuteBars(code, 5, 0, 0, kMarketTime));
  int changed = 0, same = 0;
  for (size_t k = 0; k < signals.size(); ++k) {
    const Signal& s = signals[k];
    if (s.bar < sa.first || s.bar >= sa.end) continue;
    // A picture of its own: no other signal within its width.
    const bool alone = (k == 0 || sa.X(s.bar) - sa.X(signals[k - 1].bar) > 24) &&
                       (k + 1 == signals.size() || sa.X(signals[k + 1].bar) - sa.X(s.bar) > 24);
    if (!alone) continue;
    const RDataRecord_STK_DAY& b = *five[static_cast<size_t>(s.bar)];
    const int x0 = pane.left + sa.X(s.bar) - 10;
    const int y0 = pane.top + (s.kind == stmFANG ? sa.Y(b.base.low) + 2 : sa.Y(b.base.high) - 24);
    int different = 0;
    for (int y = y0; y < y0 + 22; ++y)
      for (int x = x0; x < x0 + 21; ++x) different += (before.picture.Pixel(x, y) & 0xFFFFFF) != (after.picture.Pixel(x, y) & 0xFFFFFF);
    SCOPED_TRACE("bar " + std::to_string(s.bar) + " " + std::to_string(b.date) + " " + std::to_string(b.time));
    if (differs(s)) {
      EXPECT_GT(different, 8) << "the picture did not change";
      ++changed;
    } else {
      EXPECT_EQ(different, 0) << "the picture changed";
      ++same;
    }
  }
  EXPECT_GE(changed, 1);
  RecordProperty("pictures_changed", changed);
  RecordProperty("pictures_kept", same);
}

// The bars `qa-cli ssxh` lists for a stock: index -> kind ("生" or "死").
std::map<int, std::string> ListedSignals(const std::string& out) {
  std::map<int, std::string> listed;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    int index = 0, date = 0, time = 0, used = 0;
    if (std::sscanf(line.c_str(), "%d\t%d\t%d\t%n", &index, &date, &time, &used) < 3 || used == 0) continue;
    listed[index] = line.substr(static_cast<size_t>(used), line.find('\t', static_cast<size_t>(used)) - used);
  }
  return listed;
}

// The life/death pictures of three stocks stand at exactly the bars that
// `qa-cli ssxh` lists for them (the same program folder and server): a
// picture under the low of each listed life bar and over the high of each
// listed death bar, none at a shown bar that is not listed.
TEST_F(QaCliWindowMarkPaneTest, PicturesStandAtTheBarsTheSignalListNames) {
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  int stocks = 0, pictures = 0;
  for (const TSampleStock& stock : market_.Stocks()) {
    if (stocks == 3) break;
    if (market_.IsIndex(stock.code)) continue;
    SCOPED_TRACE(stock.code);
    const WindowRun d = Window({"--type", std::to_string(stock.code), "--keys", "Enter,F5", "--popup",
                                "mImagePopupMenu/特色指标/新生死信号"});
    ASSERT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
    const Rect pane = d.places.at("pane/0");
    PaneScale sc;
    ASSERT_TRUE(ParseScale(d.out, 0, sc)) << d.out;
    const CliRun list = RunArgs({"--home", Folder(), "ssxh", std::to_string(stock.code)});
    ASSERT_EQ(list.status, kExitOk) << list.err;
    const std::map<int, std::string> listed = ListedSignals(list.out);
    ASSERT_NE(list.out.find(" bars " + std::to_string(sc.count) + " "), std::string::npos)
        << "the list and the pane read the same bars: " << list.out;
    const TDayList days = ServedBars(market_.DayBars(stock.code, 0, 0, 0, kMarketTime));
    ASSERT_EQ(static_cast<int>(days.size()), sc.count);
    // Painted pixels of the bar's column in the band a picture takes under
    // the low (life) or over the high (death).
    auto painted = [&](int i, bool below) {
      const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
      const int y0 = below ? sc.Y(b.base.low) + 4 : sc.Y(b.base.high) - 22;
      int n = 0;
      for (int y = y0; y < y0 + 18; ++y) {
        n += (d.picture.Pixel(pane.left + sc.X(i), pane.top + y) & 0xFFFFFF) != (colours.ImageBackColor & 0xFFFFFF);
      }
      return n;
    };
    // A picture that would leave the pane or overprint stands where the
    // pane placed it: painted pixels of its middle column there.
    const std::vector<test::PlacedMark> marks = test::ParsePaneMarks(d.out, 0);
    auto painted_placed = [&](int i) {
      const auto m = std::find_if(marks.begin(), marks.end(), [&](const test::PlacedMark& p) { return p.bar == i; });
      if (m == marks.end()) return 0;
      const int x = (m->rect.left + m->rect.right) / 2;
      int n = 0;
      for (int y = m->rect.top; y < m->rect.bottom; ++y) {
        n += (d.picture.Pixel(pane.left + x, pane.top + y) & 0xFFFFFF) != (colours.ImageBackColor & 0xFFFFFF);
      }
      return n;
    };
    auto near_listed = [&](int i) {
      for (int k = i - 3; k <= i + 3; ++k)
        if (listed.count(k)) return true;
      return false;
    };
    for (int i = std::max(sc.first, 0); i < std::min(sc.end, sc.count); ++i) {
      const auto it = listed.find(i);
      if (it != listed.end()) {
        EXPECT_GE(std::max(painted(i, it->second == "生"), painted_placed(i)), 8) << "no picture at listed bar " << i;
        ++pictures;
      } else if (!near_listed(i)) {
        // The average lines may cross the column: a few pixels, never a picture.
        EXPECT_LE(painted(i, true), 6) << "a picture under bar " << i << " that the list does not name";
        EXPECT_LE(painted(i, false), 6) << "a picture over bar " << i << " that the list does not name";
      }
    }
    ++stocks;
  }
  EXPECT_EQ(stocks, 3);
  EXPECT_GE(pictures, 3) << "the served market gives too few life/death signals to look at";
}

// Panes without a popup entry come from a saved three-pane layout: each
// shows its own title over the stock's bars, no box.
TEST_F(QaCliWindowMarkPaneTest, HiddenPanesFromASavedLayout) {
  struct Row {
    int id;
    const char* title;
  };
  const std::vector<std::vector<Row>> layouts = {
      {{34, "我的澜岳中线信号 "}, {35, "我的澜岳短线信号 "}, {61, "乾坤线 "}},
      {{38, " 测试指标 "}, {39, " 分级指标"}, {40, " 成本线"}},
      {{41, " 洗盘周期"}, {42, " 洗盘周期"}, {78, " 澜岳趋势通道 "}},
  };
  for (const auto& rows : layouts) {
    std::string ini = "[StockImageView3]\n";
    for (size_t i = 0; i < rows.size(); ++i) ini += "ImageType" + std::to_string(i) + "=" + std::to_string(rows[i].id) + "\n";
    const WindowRun d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5"}, 3500, ini);
    EXPECT_EQ(d.out.find("\nbox "), std::string::npos) << d.out;
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].id);
      const std::string key = "\npane-title " + std::to_string(i) + " ";
      const size_t at = d.out.find(key);
      ASSERT_NE(at, std::string::npos) << d.out;
      const std::string title = d.out.substr(at + key.size(), d.out.find('\n', at + 1) - at - key.size());
      EXPECT_TRUE(title.ends_with(rows[i].title)) << title;
      PaneScale sc;
      ASSERT_TRUE(ParseScale(d.out, static_cast<int>(i), sc)) << d.out;
      EXPECT_GT(sc.count, 100);
    }
  }
}

}  // namespace
}  // namespace qa::cli
