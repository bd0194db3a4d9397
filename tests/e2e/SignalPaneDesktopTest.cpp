// The signal panes on the desktop (Xvfb with openbox), against the quote
// test server: a typed code, Enter and F5 show the K-line chart; a right
// click in the pane and the popup's entry switch the pane:
// - "澜岳短线信号图": the buy and sell arrows stand at the bars whose
//   short-line state code the signal calculator gives the served bars;
// - "特色指标" › "新生死信号": the life and death pictures stand under and
//   over the bars the pane's own signal list names (qa-cli ssxh against the
//   same server), in a main window tall enough for the pane to plot.
// Where to click and how the pane maps bars and prices come from qa-cli's
// headless run of the same steps at the window's size; what must be drawn
// where is computed here. [Signal] Flash is off, so the marks keep their
// colours on the screen.
// Screenshots of a failed run stay in QA_E2E_SHOTS/signalpanes (printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/IndicatorBlocks.h"
#include "core/SampleStockList.h"
#include "core/SignalHooks.h"
#include "platform/Clock.h"
#include "signals/CalcSSXH.h"
#include "signals/SignalPanes.h"
#include "signals/calc/CalcInstall.h"
#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/PaneMarks.h"
#include "tests/tools/PaneProbe.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;
using test::PaneScale;

constexpr int32_t kMarketTime = 150000;  // the server's default: a whole session
// A tall main window for the life/death panes: at the program's first size
// (1024x740) the chart's three panes share some 270 rows, and a life/death
// pane's title, average titles and 20-pixel margins leave its plot no row.
const char* const kTallWindow = "left=0\ntop=0\nwidth=1200\nheight=1400\n";

// Pixels of a colour inside a rectangle.
int CountColour(const TBitmap& b, const Place& r, TColor colour) {
  int n = 0;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, b.Height()); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, b.Width()); ++x) n += (b.Pixel(x, y) & 0xFFFFFF) == colour;
  return n;
}

// The last `count` served day bars as day records.
TDayList ShownBars(const std::vector<test::QuoteBar>& served, int count) {
  return test::DayListOfBars(std::span(served).last(std::min(served.size(), static_cast<size_t>(count))));
}

// The life/death signals the pane marks on its bars (forward-adjusted).
TSignalTypes_SSXH LifeDeathKinds(const TDayList& days) {
  TDayList adjusted;
  AdjustExRights(days, adjusted, true, true);
  TSignalTypes_SSXH kinds;
  EXPECT_TRUE(CalcSSXHTypesDefault(1, adjusted, -1, -1, 0, kinds));
  return kinds;
}

class SignalPaneDesktopTest : public e2e::DesktopTest {
 protected:
  SignalPaneDesktopTest() : DesktopTest("signalpanes") {}

  // The program logged in on the demo server, its main window's id in
  // main_id_; the headless reference folder made too. `settings`: further
  // [Setting] lines of both folders.
  // `local_history`: both folders first hold the market's local day
  // history (600 bars a stock), as a finished download leaves it.
  void StartProgram(const std::string& settings = "", bool local_history = false) {
    ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo_));
    for (const test::TempDir* d : {&live_, &ref_})
      ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo_.tcp, demo_.udp, demo_.market.get(),
                                                "DisplayLicense=0\n" + settings + "[Signal]\nFlash=0\n"));
    if (local_history) {
      const test::SyntheticMarket history(demo_.market->options());
      ASSERT_GT(history.WriteDayHistory(live_.path(), 5), 0);
      for (const char* folder : {"STK", "History"}) {
        std::filesystem::copy(live_.path() + "/" + folder, ref_.path() + "/" + folder,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
      }
    }
    // A tall screen: the chart's popup menu opens below the pointer.
    ASSERT_TRUE(StartDisplay(true, "1280x1600x24")) << "Xvfb did not start";
    program_ = std::make_unique<Child>(std::vector<std::string>{QA_STOCK_PATH}, QaStockEnv(live_.path()));
    ASSERT_TRUE(program_->Started());
    const std::string login_id = WaitWindow("连接服务器");
    ASSERT_FALSE(login_id.empty()) << "no login dialog";
    ASSERT_NO_FATAL_FAILURE(Keys(login_id, {"Return"}));
    main_id_ = WaitWindow("当前主站：");
    ASSERT_FALSE(main_id_.empty()) << "the caption never named the server; the program log:\n"
                                   << live_.Read("QaStock.log");
    ExpectNoBox();
  }

  // qa-cli's headless run of the code's K-line chart and the popup entry
  // (none when empty) at the window's size: its dump, its picture in `png`.
  // `click`: a point of the window clicked after F5 ("X,Y"; empty: none).
  std::string Headless(int32_t code, const std::string& entry, const std::string& png, const std::string& click = "") {
    const Place frame = Geometry(main_id_);
    std::vector<std::string> args{QA_CLI_PATH, "--home", ref_.path(), "window", "main", "--size",
                                  std::to_string(frame.right - frame.left) + "x" +
                                      std::to_string(frame.bottom - frame.top),
                                  "--settle", "3500", "--type", std::to_string(code), "--keys", "Enter,F5"};
    if (!click.empty()) args.insert(args.end(), {"--click", click});
    if (!entry.empty()) args.insert(args.end(), {"--popup", "mImagePopupMenu/" + entry});
    args.insert(args.end(), {"--dump", "--png", png});
    auto run = std::async(std::launch::async, [args] {
      Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
      return c.ReadAll(kStepLimitMs * 2);
    });
    return run.get();
  }

  // `qa-cli ssxh CODE` in the reference folder against the same server: the
  // bars the life/death pane computes signals for (index -> date and kind,
  // "生" or "死"), and the count line in `summary`.
  struct Listed {
    int32_t date = 0;
    std::string kind;
  };
  std::map<int, Listed> SignalList(int32_t code, std::string& summary) {
    const std::vector<std::string> args{QA_CLI_PATH, "--home", ref_.path(), "ssxh", std::to_string(code)};
    auto run = std::async(std::launch::async, [args] {
      Child c(args, {{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
      return c.ReadAll(kStepLimitMs * 2);
    });
    const std::string out = run.get();
    std::map<int, Listed> listed;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("ssxh ")) summary = line;
      int index = 0, date = 0, time = 0, used = 0;
      if (std::sscanf(line.c_str(), "%d\t%d\t%d\t%n", &index, &date, &time, &used) < 3 || used == 0) continue;
      const size_t from = static_cast<size_t>(used);
      listed[index] = {date, line.substr(from, line.find('\t', from) - from)};
    }
    return listed;
  }

  // The code typed, Enter and F5: candles in the pane.
  void ShowKline(int32_t code, const Place& pane) {
    const RDataRecord_ZBCS colours = DefaultIndicatorParams();
    ASSERT_NO_FATAL_FAILURE(Type(main_id_, std::to_string(code)));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id_, {"Return"}));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id_, {"F5"}));
    TBitmap screen;
    ASSERT_TRUE(PollScreen(main_id_, "kline",
                           [&](const TBitmap& b) {
                             return CountColour(b, pane, colours.UpKline & 0xFFFFFF) > 50 &&
                                    CountColour(b, pane, colours.DownKline & 0xFFFFFF) > 50;
                           },
                           screen))
        << "no candles";
  }

  // A right click at a point of the pane, then a click on each entry of
  // `path` (its places from the headless dump, in the popup's coordinates).
  void PickFromPopup(const Place& pane, const std::map<std::string, Place>& places,
                     const std::vector<std::string>& path) {
    const int px = pane.left + 120, py = pane.top + 30;
    Activate(main_id_);
    ASSERT_EQ(Xdo({"mousemove", "--window", main_id_, std::to_string(px), std::to_string(py), "click", "3"}).status, 0);
    const Place frame = Geometry(main_id_);
    std::string key = "popup";
    for (const std::string& part : path) {
      key += "/" + part;
      ASSERT_EQ(places.count(key), 1u) << "no place " << key;
      const Place e = places.at(key);
      const Place on_main{px + e.left, py + e.top, px + e.right, py + e.bottom};
      // The menu window takes a moment to map: wait until the entry's spot
      // changed from the chart beneath, as a shot shows it.
      TBitmap before, screen;
      ASSERT_TRUE(Shot(main_id_, "before-" + part, before));
      (void)PollScreen("root", "menu",
                       [&](const TBitmap& b) {
                         const int x = frame.left + on_main.CenterX(), y = frame.top + on_main.CenterY();
                         return x < b.Width() && y < b.Height() &&
                                (b.Pixel(x, y) & 0xFFFFFF) != (before.Pixel(on_main.CenterX(), on_main.CenterY()) & 0xFFFFFF);
                       },
                       screen);
      ASSERT_NO_FATAL_FAILURE(Click(main_id_, on_main.CenterX(), on_main.CenterY()));
    }
  }

  DemoServer demo_;
  test::TempDir live_, ref_;
  std::unique_ptr<Child> program_;
  std::string main_id_;
};

TEST_F(SignalPaneDesktopTest, ShortLineArrowsFromThePopup) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  mark("logged in");

  constexpr int32_t kCode = 600000;
  const std::string out = Headless(kCode, "澜岳短线信号图", shots_ + "/ref-dx.png");
  const auto places = ParsePlaces(out);
  ASSERT_EQ(places.count("pane/0"), 1u) << out;
  const Place pane = places.at("pane/0");
  PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(out, 0, sc)) << out;
  ASSERT_NE(out.find(" 澜岳短线信号\n"), std::string::npos) << out;
  mark("reference made");

  // The short-line state codes the calculator gives the shown bars (the
  // server computes the past bars' sections over the whole history).
  signals::InstallStockCalculator();
  const std::vector<test::QuoteBar> served = demo_.market->DayBars(kCode, 0, 0, 0, kMarketTime);
  ASSERT_GE(static_cast<int>(served.size()), sc.count);
  TDayList whole = ShownBars(served, static_cast<int>(served.size()));
  ASSERT_TRUE(CalculateStockSections(kCode, &whole, calc_flag::kFy | calc_flag::kZx | calc_flag::kDx, 0));
  const size_t offset = whole.size() - static_cast<size_t>(sc.count);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  struct Probe {
    int x, y;
    TColor colour;
  };
  // The arrows of the shown past bars (today's bar the program computes
  // itself from the real-time record).
  std::vector<Probe> arrows;
  for (int i = std::max(sc.first, 0); i < std::min(sc.end, sc.count - 1); ++i) {
    const RDataRecord_STK_DAY& b = *whole[offset + static_cast<size_t>(i)];
    const int32_t state = b.dx[signal_field::kState];
    if (state == kSignalStateBuy) arrows.push_back({pane.left + sc.X(i), pane.top + sc.Y(b.base.low) + 8, colours.BuyColor});
    if (state == kSignalStateSell) arrows.push_back({pane.left + sc.X(i), pane.top + sc.Y(b.base.high) - 8, colours.SaleColor});
  }
  ASSERT_GE(arrows.size(), 3u) << "the served market gives too few short-line signals to look at";
  // An arrow's shaft is three pixels wide at least.
  auto hits = [&](const TBitmap& b) {
    int n = 0;
    for (const Probe& p : arrows) {
      bool all = true;
      for (int dx = -1; dx <= 1; ++dx) all = all && (b.Pixel(p.x + dx, p.y) & 0xFFFFFF) == (p.colour & 0xFFFFFF);
      n += all;
    }
    return n;
  };
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-dx.png")) << out;
  ASSERT_EQ(hits(ref), static_cast<int>(arrows.size())) << "the headless pane misses computed arrows";

  ASSERT_NO_FATAL_FAILURE(ShowKline(kCode, pane));
  mark("K-line chart");
  ASSERT_NO_FATAL_FAILURE(PickFromPopup(pane, places, {"澜岳短线信号图"}));
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id_, "dx", [&](const TBitmap& b) { return hits(b) == static_cast<int>(arrows.size()); },
                         screen))
      << hits(screen) << " of " << arrows.size() << " computed arrows on the screen";
  mark("short-line signal pane");
  ExpectNoBox();
}

TEST_F(SignalPaneDesktopTest, LifeDeathPicturesFromThePopup) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  ASSERT_NO_FATAL_FAILURE(StartProgram(kTallWindow));
  mark("logged in");
  const test::SyntheticQuotes& market = *demo_.market;

  // The headless run tells how many bars the chart holds; the stock among
  // the first ones of the market with the most signals on them is shown.
  constexpr int32_t kFirstCode = 600000;
  std::string out = Headless(kFirstCode, "特色指标/新生死信号", shots_ + "/ref-ssxh.png");
  PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(out, 0, sc)) << out;
  int32_t code = kFirstCode;
  int most = -1;
  int looked = 0;
  for (const TSampleStock& stock : market.Stocks()) {
    if (market.IsIndex(stock.code) || ++looked > 20) continue;
    const std::vector<test::QuoteBar> served = market.DayBars(stock.code, 0, 0, 0, kMarketTime);
    if (static_cast<int>(served.size()) < sc.count) continue;
    const TSignalTypes_SSXH kinds = LifeDeathKinds(ShownBars(served, sc.count));
    int n = 0;
    for (int i = std::max(sc.first, 0); i < std::min<int>(sc.end, static_cast<int>(kinds.size()) - 1); ++i) {
      n += kinds[i] != stmNONE;
    }
    if (n > most) {
      most = n;
      code = stock.code;
    }
  }
  if (code != kFirstCode) {
    out = Headless(code, "特色指标/新生死信号", shots_ + "/ref-ssxh.png");
    ASSERT_TRUE(test::ParsePaneScale(out, 0, sc)) << out;
  }
  const auto places = ParsePlaces(out);
  ASSERT_EQ(places.count("pane/0"), 1u) << out;
  ASSERT_NE(out.find(" 新生死信号 \n"), std::string::npos) << out;
  const Place pane = places.at("pane/0");
  mark("reference made");

  ASSERT_GT(sc.plot_height, 100) << "the life/death pane has no room to plot in: " << out;

  // The bars the pane itself marks: its own signal list, computed over the
  // bars it loaded (the MACD's start values depend on the first of them).
  // Today's bar is left out: whether it counts depends on the hour (the
  // chart's last-bar mode), and the list is made at another moment.
  std::string summary;
  const std::map<int, Listed> listed = SignalList(code, summary);
  ASSERT_NE(summary.find(" bars " + std::to_string(sc.count) + " "), std::string::npos)
      << "the list and the pane read the same bars: " << summary;
  const TDayList days = ShownBars(market.DayBars(code, 0, 0, 0, kMarketTime), sc.count);
  ASSERT_EQ(static_cast<int>(days.size()), sc.count);
  const TColor back = DefaultIndicatorParams().ImageBackColor & 0xFFFFFF;
  // A picture's column: under the low of a life bar, over the high of a death bar.
  struct Probe {
    int x, y0;
  };
  std::vector<Probe> pictures;
  for (const auto& [i, signal] : listed) {
    if (i < std::max(sc.first, 0) || i >= std::min(sc.end, sc.count - 1) || pictures.size() == 3) continue;
    const RDataRecord_STK_DAY& b = *days[static_cast<size_t>(i)];
    ASSERT_EQ(signal.date, DayRecordDate(b)) << "the list's bar " << i << " is not the served bar " << i;
    const bool below = signal.kind == "生";
    pictures.push_back({pane.left + sc.X(i), pane.top + (below ? sc.Y(b.base.low) + 4 : sc.Y(b.base.high) - 22)});
  }
  ASSERT_EQ(pictures.size(), 3u) << "the served market gives too few life/death signals to look at: " << summary;
  auto shown = [&](const TBitmap& b) {
    int n = 0;
    for (const Probe& p : pictures) {
      int painted = 0;
      for (int y = p.y0; y < p.y0 + 18; ++y) painted += (b.Pixel(p.x, y) & 0xFFFFFF) != back;
      n += painted > 4;
    }
    return n;
  };
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-ssxh.png")) << out;
  ASSERT_EQ(shown(ref), 3) << "the headless pane misses computed pictures";
  // The probed columns as the headless pane draws them, pictures and all.
  // The candle pane has narrower margins, so its candles may well cover a
  // probed spot: what tells the pictures apart is their pixels.
  auto matching = [&](const TBitmap& b) {
    int n = 0;
    for (const Probe& p : pictures) {
      bool same = true;
      for (int y = p.y0; same && y < p.y0 + 18; ++y) same = (b.Pixel(p.x, y) & 0xFFFFFF) == (ref.Pixel(p.x, y) & 0xFFFFFF);
      n += same;
    }
    return n;
  };
  // Before the switch the candle pane shows no picture there.
  ASSERT_NO_FATAL_FAILURE(ShowKline(code, pane));
  TBitmap before;
  ASSERT_TRUE(Shot(main_id_, "candles", before));
  EXPECT_LT(matching(before), 3) << "the candle pane already looks as the pictures at every probed spot";
  mark("K-line chart");

  ASSERT_NO_FATAL_FAILURE(PickFromPopup(pane, places, {"特色指标", "新生死信号"}));
  // The pointer off the chart: no crosshair over a picture.
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id_, "5", "5"}).status, 0);
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id_, "ssxh", [&](const TBitmap& b) { return shown(b) == 3 && matching(b) == 3; },
                         screen))
      << shown(screen) << " of 3 computed pictures on the screen, " << matching(screen)
      << " of them as the headless run draws them";
  mark("life/death pane");
  ExpectNoBox();
}

// A folder with more local history (600 bars a stock) than the K-line
// view's first request (300) and the life/death pane as the saved first
// pane: the first picture of each of three stocks' K-line charts on the
// desktop stands every signal `qa-cli ssxh` lists in the range it shows, as
// the headless run of the same steps draws it.
TEST_F(SignalPaneDesktopTest, FirstPictureOfTheLocalHistoryShowsTheListedSignals) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  ASSERT_NO_FATAL_FAILURE(StartProgram(std::string(kTallWindow) + "[StockImageView3]\nImageType0=73\n", true));
  mark("logged in");
  const test::SyntheticQuotes& market = *demo_.market;
  int stocks = 0, looked = 0;
  for (const TSampleStock& stock : market.Stocks()) {
    if (stocks == 3) break;
    if (market.IsIndex(stock.code) || stock.code < 100000 || ++looked > 12) continue;  // typed as it is written
    SCOPED_TRACE(stock.code_text);
    const std::string png = shots_ + "/ref-first-" + stock.code_text + ".png";
    const std::string out = Headless(stock.code, "", png);
    PaneScale sc;
    ASSERT_TRUE(test::ParsePaneScale(out, 0, sc)) << out;
    ASSERT_NE(out.find(" 新生死信号 \n"), std::string::npos) << out;
    const auto places = ParsePlaces(out);
    ASSERT_EQ(places.count("pane/0"), 1u) << out;
    const Place pane = places.at("pane/0");
    std::string summary;
    const std::map<int, Listed> listed = SignalList(stock.code, summary);
    ASSERT_NE(summary.find(" bars " + std::to_string(sc.count) + " "), std::string::npos)
        << "the list and the first picture read the same bars: " << summary;
    ASSERT_EQ(sc.count, 600) << "the first picture holds the whole local history";
    // Every listed signal of the shown range has its mark, and no other.
    std::map<int, test::PlacedMark> marks;
    for (const test::PlacedMark& m : test::ParsePaneMarks(out, 0)) marks[m.bar] = m;
    std::vector<Place> pictures;
    for (const auto& [i, signal] : listed) {
      if (i < std::max(sc.first, 0) || i >= std::min(sc.end, sc.count)) continue;
      ASSERT_EQ(marks.count(i), 1u) << signal.kind << " signal of bar " << i << " is not in the headless picture";
      const test::DumpRect& r = marks.at(i).rect;
      pictures.push_back({pane.left + r.left, pane.top + r.top, pane.left + r.right, pane.top + r.bottom});
      marks.erase(i);
    }
    EXPECT_TRUE(marks.empty()) << marks.size() << " marks the list does not name";
    if (pictures.empty()) continue;
    TBitmap ref;
    ASSERT_TRUE(ref.LoadFromFile(png)) << out;
    auto matching = [&](const TBitmap& b) {
      int n = 0;
      for (const Place& p : pictures) {
        bool same = true;
        for (int y = p.top; same && y < p.bottom; ++y)
          for (int x = p.left; same && x < p.right; ++x) same = (b.Pixel(x, y) & 0xFFFFFF) == (ref.Pixel(x, y) & 0xFFFFFF);
        n += same;
      }
      return n;
    };
    ASSERT_NO_FATAL_FAILURE(Type(main_id_, stock.code_text));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id_, {"Return"}));
    ASSERT_NO_FATAL_FAILURE(Keys(main_id_, {"F5"}));
    ASSERT_EQ(Xdo({"mousemove", "--window", main_id_, "5", "5"}).status, 0);
    TBitmap screen;
    EXPECT_TRUE(PollScreen(main_id_, "first-" + stock.code_text,
                           [&](const TBitmap& b) { return matching(b) == static_cast<int>(pictures.size()); }, screen))
        << matching(screen) << " of " << pictures.size() << " listed signals' pictures as the headless run draws them";
    ASSERT_NO_FATAL_FAILURE(Keys(main_id_, {"F5"}));  // back to the intraday view for the next code
    ++stocks;
    mark("a stock's first picture");
  }
  EXPECT_EQ(stocks, 3) << "too few stocks with a life/death signal in the first picture";
  ExpectNoBox();
}

// A five-minute chart and "特色指标" › "新生死信号(多周期预测)": the forecast
// asks for the longer minute periods, and once they have arrived every
// signal's picture on the screen is the one the headless run draws with all
// the server's answers in (the pictures by each signal's period mask).
TEST_F(SignalPaneDesktopTest, FiveMinuteForecastPicturesFromThePopup) {
  if (!test::OnPath("openbox")) GTEST_SKIP() << "openbox is not installed";
  const auto started = std::chrono::steady_clock::now();
  auto mark = [&](const char* what) { Mark(started, what); };
  ASSERT_NO_FATAL_FAILURE(StartProgram(kTallWindow));
  mark("logged in");
  const test::SyntheticQuotes& market = *demo_.market;

  constexpr int32_t kCode = 600000;
  const std::string entry = "特色指标/新生死信号(多周期预测)";
  std::string out = Headless(kCode, entry, shots_ + "/ref-day.png");
  auto places = ParsePlaces(out);
  ASSERT_EQ(places.count("period/5分钟"), 1u) << out;
  const Place period = places.at("period/5分钟");
  const std::string click = std::to_string(period.CenterX()) + "," + std::to_string(period.CenterY());
  out = Headless(kCode, entry, shots_ + "/ref-m5.png", click);
  places = ParsePlaces(out);
  ASSERT_EQ(places.count("pane/0"), 1u) << out;
  ASSERT_NE(out.find(" 新生死信号(多周期预测) \n"), std::string::npos) << out;
  PaneScale sc;
  ASSERT_TRUE(test::ParsePaneScale(out, 0, sc)) << out;
  ASSERT_GT(sc.plot_height, 100) << "the forecast pane has no room to plot in: " << out;
  const Place pane = places.at("pane/0");
  mark("reference made");

  // The signals of the served five-minute bars the chart shows.
  const std::vector<test::QuoteBar> served = market.MinuteBars(kCode, 5, 0, 0, kMarketTime);
  ASSERT_EQ(static_cast<int>(served.size()), sc.count) << "the chart shows the server's five-minute bars";
  const TDayList bars = test::DayListOfBars(served);
  const TSignalTypes_SSXH kinds = LifeDeathKinds(bars);
  std::vector<Place> pictures;  // each signal's picture box, in the window
  for (int i = std::max(sc.first, 0); i + 1 < std::min(sc.end, sc.count); ++i) {
    if (kinds[i] == stmNONE) continue;
    const RDataRecord_STK_DAY& b = *bars[static_cast<size_t>(i)];
    const int x = pane.left + sc.X(i);
    const int y = pane.top + (kinds[i] == stmFANG ? sc.Y(b.base.low) + 2 : sc.Y(b.base.high) - 24);
    pictures.push_back({x - 10, y, x + 11, y + 22});
  }
  ASSERT_GE(pictures.size(), 3u) << "the served market gives too few five-minute signals to look at";
  TBitmap ref;
  ASSERT_TRUE(ref.LoadFromFile(shots_ + "/ref-m5.png")) << out;
  auto matching = [&](const TBitmap& b) {
    int n = 0;
    for (const Place& p : pictures) {
      bool same = true;
      for (int y = p.top; same && y < p.bottom; ++y)
        for (int x = p.left; same && x < p.right; ++x) same = (b.Pixel(x, y) & 0xFFFFFF) == (ref.Pixel(x, y) & 0xFFFFFF);
      n += same;
    }
    return n;
  };

  ASSERT_NO_FATAL_FAILURE(ShowKline(kCode, pane));
  ASSERT_NO_FATAL_FAILURE(Click(main_id_, period.CenterX(), period.CenterY()));
  mark("five-minute chart");
  ASSERT_NO_FATAL_FAILURE(PickFromPopup(pane, places, {"特色指标", "新生死信号(多周期预测)"}));
  // The pointer off the chart: no crosshair over a picture.
  ASSERT_EQ(Xdo({"mousemove", "--window", main_id_, "5", "5"}).status, 0);
  TBitmap screen;
  EXPECT_TRUE(PollScreen(main_id_, "forecast",
                         [&](const TBitmap& b) { return matching(b) == static_cast<int>(pictures.size()); }, screen))
      << matching(screen) << " of " << pictures.size() << " signal pictures as the headless run draws them";
  mark("forecast pane");
  ExpectNoBox();
}

}  // namespace
}  // namespace qa
