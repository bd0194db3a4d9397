// A tour of QaStock.exe's chart views on the desktop (Xvfb with openbox),
// against the quote test server: a typed code and Enter show the intraday
// chart, whose price and average lines pass where the served minutes put
// them and whose side panel is drawn as headless; F5 shows the K-line chart
// with the last bar's candle where headless has it; the indicator tabs VOL
// and AMO change the active pane's title; "调整指标参数" of the chart's popup
// opens the parameter dialog on the active pane's page; Left opens the
// bar-detail window and Home, End, Up and Down, typed at whatever window has
// the focus then, still move the chart's cursor; F2 shows the tick list.
//
// The served values come from the server's market (the model its main
// program makes); where to click and what a region must look like come from
// qa-cli's headless runs of the same states in folders of their own.
// Screenshots of a failed run stay in QA_E2E_SHOTS/charts (printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "platform/Clock.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/ChartExpect.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::Agreement;
using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using e2e::SameColor;
using test::Child;

constexpr int32_t kCode = 600000;
constexpr int32_t kMarketTime = 150000;  // the server's default: a whole session

// The rightmost column of a rectangle holding either colour; -1 when none.
int LastCandleColumn(const TBitmap& b, const Place& r, TColor up, TColor down) {
  for (int x = std::min(r.right, b.Width()) - 1; x >= std::max(r.left, 0); --x) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y) {
      const TColor c = b.Pixel(x, y) & 0xFFFFFF;
      if (c == up || c == down) return x;
    }
  }
  return -1;
}

// Whether two pictures differ anywhere in a rectangle.
bool Differs(const TBitmap& a, const TBitmap& b, const Place& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if ((a.Pixel(x, y) & 0xFFFFFF) != (b.Pixel(x, y) & 0xFFFFFF)) return true;
    }
  }
  return false;
}

class ChartTourTest : public e2e::DesktopTest {
 protected:
  ChartTourTest() : DesktopTest("charts") {}

  // A program folder on the server: the market's stock list, the account,
  // log-in at start, the disclaimer already read.
  static void MakeFolder(const test::TempDir& dir, const test::SyntheticQuotes& market, const std::string& tcp,
                         const std::string& udp) {
    MakeProgramFolder(dir, tcp, udp, &market, "DisplayLicense=0\n");
  }

  // A headless run of the main window at the frame's size in its own
  // folder, read on another thread (its dump outgrows a pipe's buffer).
  std::future<std::string> Headless(const test::TempDir& home, const Place& frame, std::vector<std::string> steps) {
    std::vector<std::string> args{QA_CLI_PATH, "--home", home.path(), "window", "main", "--size",
                                  std::to_string(frame.right - frame.left) + "x" + std::to_string(frame.bottom - frame.top),
                                  "--settle", "3500"};
    args.insert(args.end(), steps.begin(), steps.end());
    return std::async(std::launch::async, [args] {
      Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
      return c.ReadAll(kStepLimitMs * 2);
    });
  }
};

TEST_F(ChartTourTest, MinuteKlineTabsParametersCursorAndTicks) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  const std::string& tcp = demo.tcp;
  const std::string& udp = demo.udp;
  const test::SyntheticQuotes& market = *demo.market;
  const TSampleStock* stock = market.Find(kCode);
  ASSERT_NE(stock, nullptr);

  test::TempDir live, chart_ref, ticks_ref, popup_ref;
  for (const test::TempDir* d : {&live, &chart_ref, &ticks_ref, &popup_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeFolder(*d, market, tcp, udp));
  }
  // A tall screen: the chart's popup menu (about 730 pixels) opens below
  // the pointer in the pane, not moved up to stay on the screen.
  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id, "1280x1600x24"));
  ExpectNoBox();
  mark("logged in");

  // The headless references at the window's size: the minute and K-line
  // states (pictures after each step), and the tick list.
  const Place frame = Geometry(main_id);
  const std::string code = std::to_string(kCode);
  auto chart_run = Headless(chart_ref, frame, {"--type", code, "--keys", "Enter,F5", "--step-png", shots_ + "/ref", "--dump",
                                               "--png", shots_ + "/ref-kline.png"});
  auto ticks_run = Headless(ticks_ref, frame, {"--type", code, "--keys", "Enter,F2", "--dump", "--png", shots_ + "/ref-ticks.png"});
  const std::string chart_out = chart_run.get();
  const auto places = ParsePlaces(chart_out);
  TBitmap minute_ref, kline_ref;
  ASSERT_TRUE(minute_ref.LoadFromFile(shots_ + "/ref-2.png")) << chart_out;
  ASSERT_TRUE(kline_ref.LoadFromFile(shots_ + "/ref-3.png")) << chart_out;
  for (const char* what : {"chart", "pane/0", "tab/VOL", "tab/AMO"}) ASSERT_EQ(places.count(what), 1u) << what << chart_out;
  const Place chart = places.at("chart"), pane = places.at("pane/0");
  const Place vol = places.at("tab/VOL"), amo = places.at("tab/AMO");
  // The popup reference: VOL's tab, then the popup's entry (its dialog).
  auto popup_run = Headless(popup_ref, frame, {"--type", code, "--keys", "Enter,F5", "--click",
                                               std::to_string(vol.CenterX()) + "," + std::to_string(vol.CenterY()), "--popup",
                                               "mImagePopupMenu/调整指标参数", "--dump", "--png", shots_ + "/ref-popup.png"});
  mark("chart references made");

  // A code and Enter: the price and average lines pass the served minutes
  // at three times; the side panel is drawn as headless.
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  test::QuoteSnapshot quote;
  ASSERT_TRUE(market.Snapshot(kCode, kMarketTime, quote));
  const std::vector<test::QuoteTick> trend = market.Trend(kCode, kMarketTime);
  ASSERT_EQ(trend.size(), 240u);
  const test::MinutePlot plot = test::ExpectedMinutePlot(chart.right - chart.left, chart.bottom - chart.top,
                                                         quote.prev_close, trend);
  struct Probe {
    int x, y;
    TColor colour;
  };
  std::vector<Probe> probes;
  for (int m : {30, 100, 200}) {
    const int x = chart.left + plot.IndexToX(test::PointOfMinute(m));
    probes.push_back({x, chart.top + plot.PriceToY(trend[static_cast<size_t>(m)].price), colours.ReadTimePriceColor});
    probes.push_back({x, chart.top + plot.PriceToY(test::AveragePrice(trend[static_cast<size_t>(m)])), colours.AveragePriceColor});
  }
  auto probe_hit = [&](const TBitmap& b, const Probe& p) {
    bool hit = false;
    for (int dy = -1; dy <= 1; ++dy) hit = hit || SameColor(b.Pixel(p.x, p.y + dy), p.colour, 0);
    return hit;
  };
  // The signal hint boxes of the day's advice may lie over a line at a
  // probed minute: a probe counts where the headless picture shows its
  // line, and most of them must.
  std::vector<Probe> shown_probes;
  for (const Probe& p : probes) {
    if (probe_hit(minute_ref, p)) shown_probes.push_back(p);
  }
  ASSERT_GE(shown_probes.size(), probes.size() - 2) << "the headless minute chart misses its lines";
  probes = shown_probes;
  auto probes_hit = [&](const TBitmap& b) {
    int hits = 0;
    for (const Probe& p : probes) hits += probe_hit(b, p) ? 1 : 0;
    return hits;
  };
  const Place side{chart.right, chart.top, frame.right - frame.left, chart.bottom};
  ASSERT_NO_FATAL_FAILURE(Type(main_id, code));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Return"}));
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id, "minute",
                         [&](const TBitmap& b) {
                           return probes_hit(b) == static_cast<int>(probes.size()) && Agreement(b, minute_ref, side) > 0.9;
                         },
                         screen))
      << probes_hit(screen) << " of " << probes.size() << " line probes hit; the side panel agrees "
      << Agreement(screen, minute_ref, side);
  mark("minute chart");

  // F5: the candle pane as headless, its last candle in the headless
  // column and in the last bar's colour.
  const std::vector<test::QuoteBar> bars = market.DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_FALSE(bars.empty());
  // (a bar that closes at its open takes the falling colour when it closes
  // below the day before)
  const test::QuoteBar& last = bars.back();
  const bool rising = last.close > last.open || (last.close == last.open && last.close >= last.prev_close);
  const TColor last_colour = rising ? colours.UpKline : colours.DownKline;
  const int last_column = LastCandleColumn(kline_ref, pane, colours.UpKline, colours.DownKline);
  ASSERT_GT(last_column, pane.left);
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F5"}));
  auto last_candle = [&](const TBitmap& b) {
    if (LastCandleColumn(b, pane, colours.UpKline, colours.DownKline) != last_column) return false;
    for (int y = pane.top; y < pane.bottom; ++y) {
      if ((b.Pixel(last_column, y) & 0xFFFFFF) == last_colour) return true;
    }
    return false;
  };
  EXPECT_TRUE(PollScreen(main_id, "kline",
                         [&](const TBitmap& b) { return last_candle(b) && Agreement(b, kline_ref, pane) > 0.9; }, screen))
      << "last candle column " << LastCandleColumn(screen, pane, colours.UpKline, colours.DownKline) << ", headless "
      << last_column << "; the pane agrees " << Agreement(screen, kline_ref, pane);
  mark("K-line chart");

  // The indicator tabs: VOL, AMO, then VOL again change the active pane's
  // title; after VOL it shows as headless.
  const std::string popup_out = popup_run.get();
  const auto popup_places = ParsePlaces(popup_out);
  TBitmap popup_ref_png;
  ASSERT_TRUE(popup_ref_png.LoadFromFile(shots_ + "/ref-popup.png")) << popup_out;
  ASSERT_NE(popup_out.find("\ndialog-page "), std::string::npos) << popup_out;
  const Place title{pane.left, pane.top, pane.left + (pane.right - pane.left) / 3, pane.top + 14};
  for (const Place* tab : {&vol, &amo, &vol}) {
    TBitmap before;
    ASSERT_TRUE(Shot(main_id, "before-tab", before));
    ASSERT_NO_FATAL_FAILURE(Click(main_id, tab->CenterX(), tab->CenterY()));
    EXPECT_TRUE(PollScreen(main_id, "tab", [&](const TBitmap& b) { return Differs(b, before, title); }, screen))
        << "the active pane's title did not change";
  }
  EXPECT_TRUE(PollScreen(main_id, "vol", [&](const TBitmap& b) { return Agreement(b, popup_ref_png, title) > 0.9; }, screen))
      << Agreement(screen, popup_ref_png, title);
  mark("indicator tabs");

  // The chart's popup at a point of the pane, its entry "调整指标参数": the
  // parameter dialog on the active pane's page, as headless.
  ASSERT_EQ(popup_places.count("popup/调整指标参数"), 1u) << popup_out;
  ASSERT_EQ(popup_places.count("dialog"), 1u) << popup_out;
  const Place entry = popup_places.at("popup/调整指标参数");
  const int px = pane.left + 120, py = pane.top + 30;
  Activate(main_id);
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id, std::to_string(px), std::to_string(py), "click", "3"}).status, 0);
  TBitmap before_popup;
  ASSERT_TRUE(Shot(main_id, "before-popup", before_popup));
  const Place entry_on_main{px + entry.left, py + entry.top, px + entry.right, py + entry.bottom};
  EXPECT_TRUE(PollScreen("root", "popup",
                         [&](const TBitmap& b) {
                           const Place on_screen{frame.left + entry_on_main.left, frame.top + entry_on_main.top,
                                                 frame.left + entry_on_main.right, frame.top + entry_on_main.bottom};
                           for (int y = on_screen.top; y < on_screen.bottom; ++y) {
                             for (int x = on_screen.left; x < on_screen.right; ++x) {
                               if (b.Pixel(x, y) != before_popup.Pixel(x - frame.left, y - frame.top)) return true;
                             }
                           }
                           return false;
                         },
                         screen))
      << "no popup menu";
  ASSERT_NO_FATAL_FAILURE(Click(main_id, entry_on_main.CenterX(), entry_on_main.CenterY()));
  const std::string dialog_id = WaitWindow("技术指标参数设置");
  ASSERT_FALSE(dialog_id.empty()) << "no parameter dialog";
  const Place dialog = popup_places.at("dialog");
  TBitmap dialog_ref;
  dialog_ref.SetSize(dialog.right - dialog.left, dialog.bottom - dialog.top);
  for (int y = 0; y < dialog_ref.Height(); ++y) {
    for (int x = 0; x < dialog_ref.Width(); ++x) dialog_ref.SetPixel(x, y, popup_ref_png.Pixel(dialog.left + x, dialog.top + y));
  }
  const Place whole{0, 0, dialog_ref.Width(), dialog_ref.Height()};
  EXPECT_TRUE(PollScreen(dialog_id, "parameters", [&](const TBitmap& b) { return Agreement(b, dialog_ref, whole) > 0.9; },
                         screen))
      << "the dialog agrees " << Agreement(screen, dialog_ref, whole) << " with the headless one on its page";
  ASSERT_NO_FATAL_FAILURE(Keys(dialog_id, {"Escape"}));
  EXPECT_TRUE(WaitWindowGone("技术指标参数设置"));
  mark("parameter dialog");

  // Left: the bar-detail window (captioned with the stock's name) on the
  // cursor's bar; the keys after it go where the focus is, and each still
  // reaches the chart: Home and End move the cursor (the data titles' row
  // changes), Up and Down show fewer and more bars.
  const Place titles{pane.left, pane.top, pane.right, pane.top + 14};
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"Left"}));
  const std::string detail_id = WaitWindow(stock->name);
  EXPECT_FALSE(detail_id.empty()) << "no bar-detail window";
  if (!detail_id.empty()) {
    // Its rows are drawn: the captions in silver, the values in white or
    // the colours of a rise or a fall, on black.
    EXPECT_TRUE(PollScreen(detail_id, "bar-detail",
                           [&](const TBitmap& b) {
                             int captions = 0, values = 0;
                             for (int y = 0; y < b.Height(); ++y) {
                               for (int x = 0; x < b.Width(); ++x) {
                                 const TColor c = b.Pixel(x, y) & 0xFFFFFF;
                                 captions += c == kColorSilver;
                                 values += c == kColorWhite;
                               }
                             }
                             return captions > 50 && values > 50;
                           },
                           screen))
        << "the bar-detail window shows no rows";
  }
  struct Step {
    const char* key;
    Place where;
  };
  for (const Step& step : {Step{"Home", titles}, Step{"End", titles}, Step{"Up", pane}, Step{"Down", pane}}) {
    SCOPED_TRACE(step.key);
    TBitmap before;
    ASSERT_TRUE(Shot(main_id, "before-key", before));
    ASSERT_EQ(Xdo({"key", step.key}).status, 0);
    EXPECT_TRUE(PollScreen(main_id, step.key, [&](const TBitmap& b) { return Differs(b, before, step.where); }, screen))
        << "the chart did not take the key";
  }
  mark("cursor keys");

  // F5 back to the intraday chart, F2: the tick list as headless.
  const std::string ticks_out = ticks_run.get();
  const auto ticks_places = ParsePlaces(ticks_out);
  ASSERT_EQ(ticks_places.count("ticks"), 1u) << ticks_out;
  TBitmap ticks_png;
  ASSERT_TRUE(ticks_png.LoadFromFile(shots_ + "/ref-ticks.png")) << ticks_out;
  const Place ticks = ticks_places.at("ticks");
  const Place head{ticks.left, ticks.top, ticks.right, ticks.top + 100};
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F5"}));
  EXPECT_TRUE(PollScreen(main_id, "minute-again", [&](const TBitmap& b) { return probes_hit(b) > 0; }, screen));
  ASSERT_NO_FATAL_FAILURE(Keys(main_id, {"F2"}));
  EXPECT_TRUE(PollScreen(main_id, "ticks", [&](const TBitmap& b) { return Agreement(b, ticks_png, head) > 0.9; }, screen))
      << Agreement(screen, ticks_png, head);
  mark("tick list");
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
