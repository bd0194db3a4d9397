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
#include "signals/CalcSSXH.h"
#include "signals/MarkPanes.h"
#include "signals/NineCount.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/PaneProbe.h"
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
  o.last_date = TodayYmd();
  return o;
}

using Rect = test::DumpRect;
using WindowRun = test::WindowDump;

WindowRun Parse(const std::string& out) { return test::ParseWindowDump(out); }

class QaCliWindowMarkPaneTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  std::string Folder(const std::string& extra_ini = "") {
    const std::string name = "run" + std::to_string(++runs_);
    const std::string home = dir_.Sub(name);
    std::filesystem::create_directories(home);
    // [Signal] Flash off: the marks stay in the chart's picture in colour.
    dir_.Write(name + "/QaStock.ini",
               "[Server]\nServerName=Test\nUserID=user\nPassword=secret\nUdpPort=" + std::to_string(server_.udp_port()) +
                   "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" + std::to_string(server_.tcp_port()) +
                   "\n[Setting]\nDisplayLicense=0\n[Signal]\nFlash=0\n" + extra_ini);
    EXPECT_TRUE(WriteStockCodeFile(home + "/StockCode.dat", market_.Stocks()));
    return home;
  }

  // A tall window: the price pane gets room enough for the channel's band.
  // settle_ms: the loop runs on after each step (the K-line chart shows the
  // server's bars at its refresh after 3 s).
  WindowRun Window(std::vector<std::string> steps, int settle_ms = 3500, const std::string& extra_ini = "") {
    const std::string home = Folder(extra_ini);
    const std::string png = home + "/window.png";
    std::vector<std::string> args{"--home", home, "window", "main", "--size", "1200x1600", "--settle",
                                  std::to_string(settle_ms)};
    args.insert(args.end(), steps.begin(), steps.end());
    args.insert(args.end(), {"--dump", "--png", png});
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    WindowRun d = Parse(r.out);
    EXPECT_TRUE(d.picture.LoadFromFile(png)) << r.out << r.err;
    return d;
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  test::SyntheticQuotes market_{Market()};
  test::MarketScript script_{server_, market_};
  int runs_ = 0;
};

using test::PaneScale;

bool ParseScale(const std::string& out, int pane, PaneScale& s) { return test::ParsePaneScale(out, pane, s); }

TDayList ServedBars(const std::vector<test::QuoteBar>& served) {
  TDayList days;
  for (const test::QuoteBar& b : served) {
    auto d = std::make_unique<RDataRecord_STK_DAY>();
    d->code = b.code;
    d->key_date = d->date = b.date;
    d->base.prev_close = b.prev_close;
    d->base.open = b.open;
    d->base.high = b.high;
    d->base.low = b.low;
    d->base.close = b.close;
    d->base.volume = b.volume;
    d->base.amount = b.amount;
    days.push_back(std::move(d));
  }
  return days;
}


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
      if (nine[i] == stmFANG) {
        EXPECT_EQ(pixel(s, x, s.sc.Y(b.base.low) + 8), colours.BuyColor & 0xFFFFFF) << "bar " << i;
        ++marked;
      } else if (nine[i] == stmYUAN) {
        EXPECT_EQ(pixel(s, x, s.sc.Y(b.base.high) - 8), colours.SaleColor & 0xFFFFFF) << "bar " << i;
        ++marked;
      }
    }
    EXPECT_GE(marked, 3) << "the served market gives too few nine-count runs to look at";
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
