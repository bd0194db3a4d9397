// A tour of the chart views through the program's own path: `qa-cli window
// main` logs in to the quote test server, a stock is typed with Enter, F5,
// the indicator tabs, the K-line popup's "调整指标参数", F2 and the cursor
// keys after the bar-detail window follow as the user's steps, and what the
// real main window drew is read back: the texts of its paint and pixel
// probes at coordinates computed here from the served market.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/ParamSetupFrm.h"
#include "core/IndicatorBlocks.h"
#include "core/IndicatorMap.h"
#include "core/Period.h"
#include "core/SampleStockList.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/ChartExpect.h"
#include "tests/support/DumpLines.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/MarketMoment.h"
#include "tests/tools/WindowRun.h"
#include "tools/qa-cli/Cli.h"
#include "views/MinuteOverlays.h"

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
  return o;
}

using Rect = test::DumpRect;
using Text = test::DumpText;

// What a run printed: its places and the texts of the paint.
struct Dump {
  std::string out;
  std::map<std::string, Rect> places;
  std::vector<Text> texts;
  TBitmap picture;

  bool Has(const std::string& text) const {
    return std::any_of(texts.begin(), texts.end(), [&](const Text& t) { return t.text == text; });
  }
  // The texts inside a rectangle, top to bottom, left to right.
  std::vector<Text> Inside(const Rect& r) const {
    std::vector<Text> in;
    for (const Text& t : texts) {
      if (t.left >= r.left && t.left < r.right && t.top >= r.top && t.top < r.bottom) in.push_back(t);
    }
    return in;
  }
  // The texts starting with `prefix`.
  std::vector<Text> Starting(const std::string& prefix) const {
    std::vector<Text> in;
    for (const Text& t : texts) {
      if (t.text.rfind(prefix, 0) == 0) in.push_back(t);
    }
    return in;
  }
  // The texts on the row of `t` (tops within 3 pixels) right of it, left to right.
  std::vector<Text> RightOf(const Text& t) const {
    std::vector<Text> row;
    for (const Text& o : texts) {
      if (std::abs(o.top - t.top) <= 3 && o.left > t.left) row.push_back(o);
    }
    std::sort(row.begin(), row.end(), [](const Text& a, const Text& b) { return a.left < b.left; });
    return row;
  }
};

Dump ParseDump(const std::string& out) {
  Dump d;
  d.out = out;
  d.places = test::ParsePlaces(out);
  d.texts = test::ParseTexts(out);
  return d;
}

class QaCliWindowChartTourTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }

  // A program folder of its own for each run (a run saves its layout): the
  // account on the server, the disclaimer read, the server's stock list so
  // that a typed code is known.
  std::string Folder() { return test::NewProgramFolder(dir_, runs_, server_, market_); }

  // The main window after the steps, with its dump and picture. settle_ms:
  // added to the limits of the wait after each step (the program quiet).
  Dump Window(const std::vector<std::string>& steps, int settle_ms = 1500) {
    return test::RunMainWindow(Folder(), "1200x800", settle_ms, steps, ParseDump);
  }

  static std::string At(const Rect& r) { return std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2); }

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

// The texts of a dump holding `part`.
std::vector<Text> Holding(const Dump& d, const std::string& part) {
  std::vector<Text> in;
  for (const Text& t : d.texts) {
    if (t.text.find(part) != std::string::npos) in.push_back(t);
  }
  return in;
}

std::string Joined(const std::vector<Text>& texts) {
  std::string all;
  for (const Text& t : texts) all += t.text + " | ";
  return all;
}

// A code and Enter: the intraday chart draws the served minutes' price and
// average lines where the served values put them, the side panel the
// previous close, high, low and the five asks and bids of the served quote.
TEST_F(QaCliWindowChartTourTest, ACodeAndEnterShowTheServedMinutesAndQuote) {
  const Dump d = Window({"--type", std::to_string(kCode), "--keys", "Enter"});
  ASSERT_EQ(d.places.count("minute"), 1u) << d.out;
  const Rect chart = d.places.at("minute");
  test::QuoteSnapshot quote;
  ASSERT_TRUE(market_.Snapshot(kCode, kMarketTime, quote));
  const std::vector<test::QuoteTick> trend = market_.Trend(kCode, kMarketTime);
  ASSERT_EQ(trend.size(), 240u);
  // The benchmark index's line (on by default) shares the range.
  const int32_t benchmark = BenchmarkIndexCode(kCode);
  test::QuoteSnapshot index_quote;
  ASSERT_TRUE(market_.Snapshot(benchmark, kMarketTime, index_quote)) << benchmark;
  const std::vector<double> index_line =
      test::BenchmarkLine(quote.prev_close, index_quote.prev_close, market_.Trend(benchmark, kMarketTime));
  const test::MinutePlot plot = test::ExpectedMinutePlot(chart.Width(), chart.Height(), quote.prev_close, trend, {}, index_line);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  // A line's colour within a pixel of y on column x of the chart.
  auto near = [&](int x, int y, TColor colour) {
    for (int dy = -1; dy <= 1; ++dy) {
      if ((d.picture.Pixel(chart.left + x, chart.top + y + dy) & 0xFFFFFF) == colour) return true;
    }
    return false;
  };
  // The benchmark's line is drawn last: where it crosses a probed line, its
  // colour is seen on the probe's column, the probed line beside it.
  auto seen = [&](int x, int y, TColor colour) {
    if (near(x, y, colour)) return true;
    return near(x, y, kIndexOverlayColor) && (near(x - 1, y, colour) || near(x + 1, y, colour));
  };
  for (int m : {30, 100, 200}) {
    SCOPED_TRACE("minute " + std::to_string(m));
    const int x = plot.IndexToX(test::PointOfMinute(m));
    const int price_y = plot.PriceToY(trend[static_cast<size_t>(m)].price);
    const int average_y = plot.PriceToY(test::AveragePrice(trend[static_cast<size_t>(m)]));
    EXPECT_TRUE(seen(x, price_y, colours.ReadTimePriceColor)) << x << "," << price_y;
    EXPECT_TRUE(seen(x, average_y, colours.AveragePriceColor)) << x << "," << average_y;
  }
  // The previous close labels the price area's middle line (0.00% on the
  // right); the side panel shows the served high and low and the five asks
  // and bids with their prices.
  const int middle = chart.top + (plot.top + plot.bottom) / 2;
  const std::vector<Text> left_labels = d.Inside(Rect{chart.left, middle - 10, chart.left + plot.left, middle + 4});
  ASSERT_EQ(left_labels.size(), 1u) << Joined(d.Inside(Rect{chart.left, chart.top, chart.left + plot.left, chart.bottom}));
  EXPECT_EQ(left_labels[0].text, test::PriceText(quote.prev_close));
  ASSERT_FALSE(d.RightOf(left_labels[0]).empty());
  EXPECT_EQ(d.RightOf(left_labels[0])[0].text, "0.00%");
  struct Row {
    const char* label;
    int32_t price;
  };
  std::vector<Row> rows{{"最高", quote.high}, {"最低", quote.low}};
  static const char* const kAsks[] = {"卖一", "卖二", "卖三", "卖四", "卖五"};
  static const char* const kBids[] = {"买一", "买二", "买三", "买四", "买五"};
  for (int i = 0; i < 5; ++i) {
    rows.push_back({kAsks[i], quote.ask[i].price});
    rows.push_back({kBids[i], quote.bid[i].price});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const std::vector<Text> labels = d.Starting(row.label);
    ASSERT_EQ(labels.size(), 1u) << Joined(labels);
    const std::vector<Text> right = d.RightOf(labels[0]);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right[0].text, test::PriceText(row.price)) << Joined(right);
  }
}

// The date of the data titles (the cursor's bar, the last one without a
// cursor): the first eight digits of the candle pane's title row.
std::string CursorDate(const Dump& d) {
  const auto pane = d.places.find("pane/0");
  if (pane == d.places.end()) return "";
  for (const Text& t : d.Inside(pane->second)) {
    if (t.text.size() >= 8 && std::all_of(t.text.begin(), t.text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) {
      return t.text.substr(0, 8);
    }
  }
  return "";
}

// F5 and the cursor keys: the K-line chart's title row holds the moving
// averages of the served closes, the MACD pane's title the values `qa-cli
// values` gives, the last bar's candle stands in the last column of the
// candle pane; Left opens the bar-detail window on the cursor, and after it
// Left, Home, End, Up and Down still reach the chart: the cursor's date
// follows them.
TEST_F(QaCliWindowChartTourTest, F5ShowsTheServedBarsAndTheCursorKeysMoveTheCursor) {
  const std::vector<test::QuoteBar> bars = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_GT(bars.size(), 130u);
  auto date_of = [&](size_t from_end) { return std::to_string(bars[bars.size() - 1 - from_end].date); };
  // Home: the first shown bar, whose date gives the shown bar count.
  const Dump home = Window({"--code", std::to_string(kCode), "--keys", "F5,Left,Home"}, 3500);
  const std::string first = CursorDate(home);
  ASSERT_FALSE(first.empty()) << home.out;
  const auto first_bar = std::find_if(bars.begin(), bars.end(), [&](const test::QuoteBar& b) { return std::to_string(b.date) == first; });
  ASSERT_NE(first_bar, bars.end()) << first;
  const int shown = static_cast<int>(bars.end() - first_bar);
  ASSERT_GT(shown, 20);
  {
    SCOPED_TRACE("candle pane");
    const Dump& d = home;
    ASSERT_NE(d.out.find("\nmode 0 "), std::string::npos) << d.out;
    // The moving averages of the last bar (the cursor's bar shows others).
    const Dump last = Window({"--code", std::to_string(kCode), "--keys", "F5"}, 3500);
    for (int n : {5, 30, 120}) {
      const std::string name = "MA" + std::to_string(n) + " ";
      const std::vector<Text> titles = last.Starting(name);
      ASSERT_EQ(titles.size(), 2u) << Joined(titles);  // the candle and the volume pane
      const Text& candle = titles[0].top < titles[1].top ? titles[0] : titles[1];
      EXPECT_EQ(candle.text.substr(name.size(), candle.text.find_last_not_of(' ') + 1 - name.size()),
                test::PriceText(test::MovingAverage(bars, bars.size() - 1, n)))
          << candle.text;
    }
    // The MACD title: the values of `qa-cli values` for the last bar.
    const CliRun macd = RunArgs({"--home", Folder(), "values", std::to_string(kCode), "--pane", "3"});
    ASSERT_EQ(macd.status, kExitOk) << macd.err;
    const std::vector<std::string> rows = Lines(macd.out);
    ASSERT_GE(rows.size(), 2u);
    std::vector<std::string> cells;
    std::istringstream in(rows.back());
    for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), 4u) << rows.back();
    EXPECT_EQ(cells[0], date_of(0));
    const char* const names[] = {"DIF", "MACD", "BAR"};
    for (size_t i = 0; i < 3; ++i) {
      const std::vector<Text> title = last.Starting(std::string(names[i]) + " ");
      ASSERT_EQ(title.size(), 1u) << Joined(title);
      EXPECT_EQ(title[0].text.substr(title[0].text.find_first_not_of(' ', std::string(names[i]).size()),
                                     title[0].text.find_last_not_of(' ') + 1 -
                                         title[0].text.find_first_not_of(' ', std::string(names[i]).size())),
                cells[i + 1]);
    }
    // The last candle: in the last of `shown` columns between the plot's
    // frame lines, in the colour of a rising or a falling bar.
    ASSERT_EQ(last.places.count("pane/0"), 1u);
    const Rect pane = last.places.at("pane/0");
    const RDataRecord_ZBCS colours = DefaultIndicatorParams();
    const int mid = (pane.top + pane.bottom) / 2;
    int frame_left = -1, frame_right = -1;
    for (int x = pane.left; x < pane.right; ++x) {
      if ((last.picture.Pixel(x, mid) & 0xFFFFFF) != colours.TableLineColor) continue;
      if (frame_left < 0) frame_left = x;
      frame_right = x;
    }
    ASSERT_LT(frame_left, frame_right);
    const int plot_left = frame_left + 1;
    const double pitch = static_cast<double>(frame_right - plot_left) / shown;
    // A bar that closes at its open takes the falling colour when it
    // closes below the day before.
    const test::QuoteBar& bar = bars.back();
    const bool rising = bar.close > bar.open || (bar.close == bar.open && bar.close >= bar.prev_close);
    const TColor want = rising ? colours.UpKline : colours.DownKline;
    auto column_has = [&](int x, TColor colour) {
      for (int y = pane.top; y < pane.bottom; ++y) {
        if ((last.picture.Pixel(x, y) & 0xFFFFFF) == colour) return true;
      }
      return false;
    };
    const int body_left = plot_left + test::RoundEven((shown - 1) * pitch + pitch / 6);
    const int body_right = plot_left + test::RoundEven((shown - 1 + 5.0 / 6) * pitch);
    EXPECT_TRUE(column_has((body_left + body_right) / 2, want)) << body_left << " " << body_right;
    for (int x = body_right + 2; x < frame_right; ++x) {
      EXPECT_FALSE(column_has(x, colours.UpKline) || column_has(x, colours.DownKline)) << x;
    }
  }
  // Left, then the keys: the cursor's date after each.
  struct Case {
    const char* keys;
    std::string date;
  };
  const Case cases[] = {
      {"F5,Left,Left", date_of(1)},
      {"F5,Left,Home,End", date_of(0)},
  };
  for (const Case& c : cases) {
    const Dump d = Window({"--code", std::to_string(kCode), "--keys", c.keys}, 3500);
    EXPECT_EQ(CursorDate(d), c.date) << c.keys;
  }
  // Up shows fewer bars, Down more: Home then reaches a later or an
  // earlier first bar.
  const Dump up = Window({"--code", std::to_string(kCode), "--keys", "F5,Left,Up,Home"}, 3500);
  const Dump down = Window({"--code", std::to_string(kCode), "--keys", "F5,Left,Down,Home"}, 3500);
  EXPECT_GT(CursorDate(up), first);
  EXPECT_LT(CursorDate(down), first);
  EXPECT_FALSE(CursorDate(down).empty());
}

// A click on the indicator tabs VOL and AMO turns the active pane into that
// indicator (its title changes); the K-line popup's "调整指标参数" then opens
// the parameter dialog on the page of the active pane's indicator.
TEST_F(QaCliWindowChartTourTest, TabsSetTheActivePaneAndThePopupOpensItsPage) {
  const Dump before = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5"}, 3500);
  ASSERT_NE(before.out.find("\nactive-pane 0\n"), std::string::npos) << before.out;
  ASSERT_EQ(before.places.count("tab/VOL"), 1u) << before.out;
  ASSERT_EQ(before.places.count("tab/AMO"), 1u) << before.out;
  const Rect pane = before.places.at("pane/0");
  // The pane's title row: its picture (the dump keeps no texts of a pane
  // repainted after its type changed).
  const int row_bottom = pane.top + 14;
  auto title = [&](const Dump& d) {
    std::string row;
    for (int y = pane.top; y < row_bottom; ++y) {
      for (int x = pane.left; x < pane.right; ++x) row += std::to_string(d.picture.Pixel(x, y) & 0xFFFFFF) + ",";
    }
    return row;
  };
  ASSERT_TRUE(before.Has("MA5 0.00      ") || !before.Starting("MA5").empty()) << before.out;
  const std::vector<std::string> seen{title(before)};
  for (const char* tab : {"VOL", "AMO"}) {
    SCOPED_TRACE(tab);
    const std::string click = At(before.places.at(std::string("tab/") + tab));
    const Dump d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--click", click}, 3500);
    const std::string shown = title(d);
    EXPECT_NE(shown, seen.front()) << "the title row did not change";
    if (std::string_view(tab) != "AMO") continue;
    // The popup's entry after the tab: the dialog on the tab's page.
    const Dump p = Window({"--type", std::to_string(kCode), "--keys", "Enter,F5", "--click", click, "--popup",
                           "mImagePopupMenu/调整指标参数"});
    uint8_t id = 0;
    ASSERT_TRUE(FindIndicatorIdByName(tab, id));
    EXPECT_NE(p.out.find("dialog ParamSetupFrm \"技术指标参数设置\"\n"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("\ndialog-page " + app::TParamSetupFrm::PageCaptionOfId(id) + "\n"), std::string::npos)
        << app::TParamSetupFrm::PageCaptionOfId(id);
  }
}

// A value label of an axis ("25370", "2.5万", "-0.06") as a number; false
// for another text.
bool AxisValue(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return false;
  const std::string unit(end);
  if (unit == "万") value *= 1e4;
  else if (unit == "亿") value *= 1e8;
  else if (!unit.empty()) return false;
  return true;
}

// At 1200x800 with the tool bars shown: the axis labels of the volume and
// MACD panes stand whole left of their plots, each once, the volume's in
// the lots its title gives (its top label at least the last bar's volume);
// the side panel draws only rows that fit above the view's bottom.
TEST_F(QaCliWindowChartTourTest, AxisLabelsAndSidePanelRowsFitTheWindow) {
  const Dump d = Window({"--code", std::to_string(kCode), "--keys", "F5"}, 3500);
  const std::vector<test::QuoteBar> bars = market_.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_FALSE(bars.empty());
  for (const char* what : {"pane/1", "pane/2", "chart", "view"}) ASSERT_EQ(d.places.count(what), 1u) << what << d.out;
  struct Label {
    int top;
    double value;
    std::string text;
  };
  // The labels left of a pane's plot (its title starts right of them),
  // above the date axis of the lowest pane.
  auto labels = [&](const Rect& pane) {
    std::vector<Label> out;
    for (const Text& t : d.Inside(Rect{pane.left, pane.top, pane.left + 72, pane.bottom - 24})) {
      double v = 0;
      if (AxisValue(t.text, v)) out.push_back({t.top, v, t.text});
    }
    std::sort(out.begin(), out.end(), [](const Label& a, const Label& b) { return a.top < b.top; });
    return out;
  };
  for (const char* pane_name : {"pane/1", "pane/2"}) {
    SCOPED_TRACE(pane_name);
    const std::vector<Label> axis = labels(d.places.at(pane_name));
    std::string all;
    for (const Label& l : axis) all += l.text + " ";
    ASSERT_GE(axis.size(), std::string_view(pane_name) == "pane/1" ? 2u : 1u) << Joined(d.Inside(d.places.at(pane_name)));
    SCOPED_TRACE(all);
    for (size_t i = 1; i < axis.size(); ++i) {
      EXPECT_NE(axis[i].text, axis[i - 1].text);
      EXPECT_LT(axis[i].value, axis[i - 1].value) << axis[i].text << " under " << axis[i - 1].text;
    }
  }
  const std::vector<Label> volume = labels(d.places.at("pane/1"));
  const double last_lots = VolumeToLots(kCode, static_cast<double>(bars.back().volume));
  double most_lots = 0;
  for (const test::QuoteBar& b : bars) most_lots = std::max(most_lots, VolumeToLots(kCode, static_cast<double>(b.volume)));
  EXPECT_GE(volume.front().value, last_lots) << volume.front().text;
  EXPECT_LE(volume.front().value, 2 * most_lots) << volume.front().text;
  // The side panel: no text starts less than a text's height above the
  // view's bottom.
  const Rect view = d.places.at("view"), chart = d.places.at("chart");
  for (const Text& t : d.Inside(Rect{chart.right, view.top, view.right, view.bottom})) {
    EXPECT_LE(t.top + 12, view.bottom) << "a cut row: " << t.text << " at " << t.top;
  }
}

// The period bar over the charts: its eighteen captions in order, the shown
// period's in aqua and the others not; a click on "5分钟" shows five-minute
// candles under a title naming the period, and the minute chart lights "分时".
TEST_F(QaCliWindowChartTourTest, ThePeriodBarNamesAndLightsTheShownPeriod) {
  const std::vector<std::string> captions{"分时", "1分钟", "5分钟", "10分钟", "15分钟", "30分钟",
                                          "60分钟", "80分钟", "90分钟", "120分钟", "日线", "2日线",
                                          "3日线", "周线", "月线", "季线", "年线", "更多>>"};
  auto aqua = [](const Dump& d, const std::string& caption) {
    const auto it = d.places.find("period/" + caption);
    if (it == d.places.end()) return -1;
    int n = 0;
    for (int y = it->second.top; y < it->second.bottom; ++y) {
      for (int x = it->second.left; x < it->second.right; ++x) n += (d.picture.Pixel(x, y) & 0xFFFFFF) == kColorAqua;
    }
    return n;
  };
  const Dump day = Window({"--code", std::to_string(kCode), "--keys", "F5"}, 3500);
  std::vector<std::pair<int, std::string>> shown;
  for (const auto& [name, r] : day.places) {
    if (name.rfind("period/", 0) == 0) shown.push_back({r.left, name.substr(7)});
  }
  std::sort(shown.begin(), shown.end());
  std::vector<std::string> in_order;
  for (const auto& [left, caption] : shown) in_order.push_back(caption);
  EXPECT_EQ(in_order, captions);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    const char* lit;
    const char* title;  // a text of the candle pane's title holds it; "" for the minute chart
  };
  const std::string code = std::to_string(kCode);
  ASSERT_EQ(day.places.count("period/5分钟"), 1u) << day.out;
  const Case cases[] = {
      {"day bars", {"--code", code, "--keys", "F5"}, "日线", "(日线)"},
      {"five minutes", {"--code", code, "--keys", "F5", "--click", At(day.places.at("period/5分钟"))}, "5分钟", "(5分钟)"},
      {"minute chart", {"--type", code, "--keys", "Enter"}, "分时", ""},
  };
  std::string five_out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Dump d = std::string_view(c.what) == "day bars" ? day : Window(c.steps, 3500);
    if (std::string_view(c.what) == "five minutes") five_out = d.out;
    for (const std::string& caption : captions) {
      if (caption == c.lit) {
        EXPECT_GT(aqua(d, caption), 0) << caption << " is not lit";
      } else {
        EXPECT_EQ(aqua(d, caption), 0) << caption << " is lit";
      }
    }
    if (*c.title == 0) continue;
    ASSERT_EQ(d.places.count("pane/0"), 1u) << d.out;
    EXPECT_FALSE(Holding(d, c.title).empty()) << Joined(d.Inside(d.places.at("pane/0")));
    // Candles of the period in the pane.
    const Rect pane = d.places.at("pane/0");
    int candle = 0;
    for (int y = pane.top; y < pane.bottom; ++y) {
      for (int x = pane.left; x < pane.right; ++x) {
        const TColor p = d.picture.Pixel(x, y) & 0xFFFFFF;
        candle += p == colours.UpKline || p == colours.DownKline;
      }
    }
    EXPECT_GT(candle, 100) << "no candles";
  }
  EXPECT_NE(five_out.find("\nperiod " + std::to_string(static_cast<int>(kPeriodMin5)) + "\n"), std::string::npos) << five_out;
}

// F2: the tick list with its eight headed columns, the newest tick first.
TEST_F(QaCliWindowChartTourTest, F2ListsTheTicksNewestFirst) {
  const Dump d = Window({"--type", std::to_string(kCode), "--keys", "Enter,F2"});
  ASSERT_EQ(d.places.count("ticks"), 1u) << d.out;
  const Rect grid = d.places.at("ticks");
  const std::vector<Text> header = d.Starting("时间");
  ASSERT_EQ(header.size(), 1u) << Joined(header);
  std::vector<Text> row{header[0]};
  for (const Text& t : d.RightOf(header[0])) {
    if (t.left < grid.right) row.push_back(t);
  }
  const std::vector<std::string> want{"时间", "成交", "涨跌", "涨跌幅", "现量", "成交额(万)", "买入价", "卖出价"};
  ASSERT_EQ(row.size(), want.size()) << Joined(row);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(row[i].text, want[i]);
  EXPECT_GE(header[0].left, grid.left);
  // The rows below: times newest first, from the served last tick on.
  const std::vector<test::QuoteTick> ticks = market_.Ticks(kCode, kMarketTime);
  ASSERT_GT(ticks.size(), 3u);
  std::vector<Text> times;
  for (const Text& t : d.Inside(Rect{header[0].left - 10, header[0].top + 5, header[0].left + 60, grid.bottom})) times.push_back(t);
  std::sort(times.begin(), times.end(), [](const Text& a, const Text& b) { return a.top < b.top; });
  ASSERT_GE(times.size(), 3u) << Joined(times);
  for (size_t i = 0; i < 3; ++i) {
    char want_time[16];
    std::snprintf(want_time, sizeof want_time, "%06d", ticks[ticks.size() - 1 - i].time);
    EXPECT_EQ(times[i].text, want_time);
    const std::vector<Text> cells = d.RightOf(times[i]);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].text, test::PriceText(ticks[ticks.size() - 1 - i].price));
  }
}

}  // namespace
}  // namespace qa::cli
