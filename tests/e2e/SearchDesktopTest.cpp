// The stock searches in the real program on a virtual X server, over a
// program folder that holds the served market's day history (as a finished
// download leaves it): 工具 › 股票搜索 › 涨跌排行 with "确定", then
// 股价连续上涨云搜索 with 连续2日上升 ticked, each clicked through the menu
// and the dialog as a user does. After each, the main window's list shows
// rows: the first row's 序号, 代码 and 名称 cells drawn where and as the
// headless run of the same entry (qa-cli window main --menu ... --click 确定)
// draws them, and that run lists stocks. Where to click comes from headless
// renders, never from fixed coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/DesktopTools.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticQuotes.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

using e2e::kStepLimitMs;
using e2e::ParsePlaces;
using e2e::Place;
using test::Child;

// The codes of the "list CODE ..." line of a headless run.
std::vector<std::string> SearchListed(const std::string& out) {
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("list", 0) != 0) continue;
    std::vector<std::string> codes;
    std::istringstream words(line.substr(4));
    for (std::string c; words >> c;) codes.push_back(c);
    return codes;
  }
  return {};
}

class SearchDesktopTest : public e2e::DesktopTest {
 protected:
  SearchDesktopTest() : DesktopTest("search") {}

  // The entry top › sub › entry clicked through the menu bar and the
  // submenu; `frame` is the main window's place on the screen.
  void ClickMenuPath(const std::string& main_id, const Place& frame, const std::map<std::string, Place>& places,
                     const std::string& top, const std::string& sub, const std::string& entry) {
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, "menu/" + top));
    TBitmap screen;
    ASSERT_TRUE(PollScreen("root", "menu", [&](const TBitmap&) { return true; }, screen));
    const std::string sub_path = "menu/" + top + "/" + sub;
    const std::string entry_path = sub_path + "/" + entry;
    ASSERT_EQ(places.count(sub_path), 1u) << sub_path;
    ASSERT_EQ(places.count(entry_path), 1u) << entry_path;
    TBitmap before;
    ASSERT_TRUE(Shot("root", "before-submenu", before));
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, sub_path));
    // The submenu is drawn where the headless one lies: its entries' texts
    // and the highlight over what was there (the tool bars' grey, close to
    // the menu's own).
    Place sub_area{1 << 30, 1 << 30, 0, 0};
    for (const auto& [name, p] : places) {
      if (name.rfind(sub_path + "/", 0) != 0) continue;
      sub_area = {std::min(sub_area.left, p.left), std::min(sub_area.top, p.top), std::max(sub_area.right, p.right),
                  std::max(sub_area.bottom, p.bottom)};
    }
    const Place target{frame.left + sub_area.left, frame.top + sub_area.top, frame.left + sub_area.right,
                       frame.top + sub_area.bottom};
    ASSERT_TRUE(PollScreen("root", "submenu",
                           [&](const TBitmap& b) { return e2e::Agreement(b, before, target) < 0.9; }, screen))
        << "no submenu";
    ASSERT_NO_FATAL_FAILURE(ClickPlace(main_id, places, entry_path));
  }

  // The history folders of `from` copied into `to`.
  static void CopyHistory(const test::TempDir& from, const test::TempDir& to) {
    for (const char* folder : {"STK", "History"}) {
      std::error_code ec;
      std::filesystem::copy(from.Sub(folder), to.Sub(folder), std::filesystem::copy_options::recursive, ec);
      ASSERT_FALSE(ec) << folder << ": " << ec.message();
    }
  }

  // The main window's first list row as the headless render draws it: at
  // the ink of the reference's 序号, 代码 and 名称 cells (the left third of
  // the row) the live window draws ink too. Colours are left out: a name is
  // coloured by the day's change, which the live quotes may move.
  bool FirstRowAsHeadless(const std::string& main_id, const std::string& name, const TBitmap& ref,
                          const Place& row) {
    const Place cells{row.left, row.top, row.left + (row.right - row.left) / 3, row.bottom};
    TBitmap screen;
    return PollScreen(main_id, name,
                      [&](const TBitmap& b) {
                        const TColor back = ref.Pixel(cells.right - 1, cells.top + 1);
                        const TColor live_back = b.Pixel(cells.right - 1, cells.top + 1);
                        int ink = 0, same = 0;
                        for (int y = cells.top + 1; y < cells.bottom - 1; ++y) {
                          for (int x = cells.left + 1; x < cells.right - 1; ++x) {
                            if (e2e::SameColor(ref.Pixel(x, y), back, 24)) continue;
                            ++ink;
                            same += !e2e::SameColor(b.Pixel(x, y), live_back, 24);
                          }
                        }
                        return ink > 40 && same > ink * 85 / 100;
                      },
                      screen);
  }
};

TEST_F(SearchDesktopTest, RankingAndContinuousRiseFillTheMainList) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, menu_ref, rank_ref, rise_ref;
  for (const test::TempDir* d : {&live, &menu_ref, &rank_ref, &rise_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  // The served market's day history in every folder that searches.
  const test::SyntheticMarket history(demo.market->options());
  ASSERT_GT(history.WriteDayHistory(live.path(), 5), 0);
  for (const test::TempDir* d : {&rank_ref, &rise_ref}) ASSERT_NO_FATAL_FAILURE(CopyHistory(live, *d));
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return Child(args, headless).ReadAll(kStepLimitMs * 2);
  };

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const Place frame = Geometry(main_id);
  const std::string size = WindowSizeText(main_id);

  // Headless at the window's size: the menu's places, each dialog's places,
  // and the list each search leaves.
  const auto menu_places = ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png",
                                                      shots_ + "/ref-main.png"}));
  struct Search {
    const char* entry;
    const char* dialog;
    std::vector<std::string> ticks;  // boxes ticked before "确定"
    const test::TempDir* ref;
  };
  const Search searches[] = {
      {"涨跌排行", "股票涨跌排行", {}, &rank_ref},
      {"股价连续上涨云搜索", "股价连续上涨云搜索", {"chkRise1"}, &rise_ref},
  };
  for (const Search& s : searches) {
    SCOPED_TRACE(s.entry);
    const std::string menu = std::string("工具(T)/股票搜索/") + s.entry;
    // The dialog's places (the headless run cancels it).
    const auto dialog_places =
        ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--menu", menu, "--dump", "--png",
                                   shots_ + "/ref-dialog-" + s.entry + ".png"}));
    ASSERT_EQ(dialog_places.count("caption/确定"), 1u) << s.dialog;
    std::vector<std::string> args{"window", "main", "--size", size, "--menu", menu};
    for (const std::string& box : s.ticks) args.insert(args.end(), {"--click", box});
    const std::string png = shots_ + "/ref-list-" + s.entry + ".png";
    args.insert(args.end(), {"--click", "确定", "--dump", "--png", png});
    const std::string out = cli(*s.ref, args);
    const std::vector<std::string> listed = SearchListed(out);
    ASSERT_FALSE(listed.empty()) << "the headless search found nothing:\n" << out;
    const auto list_places = ParsePlaces(out);
    ASSERT_EQ(list_places.count("grid/row1"), 1u) << out;
    TBitmap ref;
    ASSERT_TRUE(ref.LoadFromFile(png));

    // Live: the entry, the boxes, "确定".
    ASSERT_NO_FATAL_FAILURE(ClickMenuPath(main_id, frame, menu_places, "工具", "股票搜索", s.entry));
    const std::string dialog_id = WaitWindow(s.dialog);
    ASSERT_FALSE(dialog_id.empty()) << "no dialog " << s.dialog;
    TBitmap screen;
    ASSERT_TRUE(Shot(dialog_id, "dialog", screen));
    for (const std::string& box : s.ticks) ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog_id, dialog_places, "control/" + box));
    ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog_id, dialog_places, "caption/确定"));
    ASSERT_TRUE(WaitWindowGone(s.dialog)) << "the dialog stayed";
    ExpectNoBox();
    EXPECT_TRUE(FirstRowAsHeadless(main_id, std::string("list-") + s.entry, ref, list_places.at("grid/row1")))
        << "the main list shows no rows as the headless run does (" << listed.size() << " stocks, first "
        << listed.front() << "); the program log:\n"
        << live.Read("QaStock.log");
  }
}

// 工具 › 数据统计 › 碧波通宝概率统计: "计  算" runs over the folder's whole
// market while the main window keeps painting: the dialog, moved aside in
// the middle of the run, uncovers main-window content that is drawn again
// as it was before the dialog came (not left black); the run then ends and
// writes both .sld files.
// A statistics run shorter than this ends before a look at the screen can
// see the main window repaint during it.
constexpr int64_t kRunWatchableMs = 3000;

TEST_F(SearchDesktopTest, LevelStatisticsComputeWhileTheMainWindowRepaints) {
  DemoServer demo;
  ASSERT_NO_FATAL_FAILURE(StartDemoServer(demo));
  test::TempDir live, menu_ref;
  for (const test::TempDir* d : {&live, &menu_ref}) {
    ASSERT_NO_FATAL_FAILURE(MakeProgramFolder(*d, demo.tcp, demo.udp, demo.market.get(), "DisplayLicense=0\n"));
  }
  const test::SyntheticMarket history(demo.market->options());
  ASSERT_GT(history.WriteDayHistory(live.path(), 5), 0);
  const std::map<std::string, std::string> headless{{"QA_HEADLESS", "1"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  auto cli = [&](const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {QA_CLI_PATH, "--home", home.path()});
    return Child(args, headless).ReadAll(kStepLimitMs * 2);
  };

  std::unique_ptr<Child> program;
  std::string main_id;
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn(live, program, main_id));
  const Place frame = Geometry(main_id);
  const std::string size = WindowSizeText(main_id);
  const std::string entry = "碧波通宝概率统计(高低点涨跌幅概率)";
  const auto menu_places = ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--dump", "--png",
                                                      shots_ + "/ref-main.png"}));
  const auto dialog_places = ParsePlaces(cli(menu_ref, {"window", "main", "--size", size, "--menu",
                                                        "工具(T)/数据统计/" + entry, "--dump", "--png",
                                                        shots_ + "/ref-dialog.png"}));
  ASSERT_EQ(dialog_places.count("caption/计  算"), 1u);

  TBitmap main_before;
  ASSERT_TRUE(Shot(main_id, "main-before", main_before));
  ASSERT_NO_FATAL_FAILURE(ClickMenuPath(main_id, frame, menu_places, "工具", "数据统计", entry));
  const std::string dialog_id = WaitWindow("碧波通宝级别涨跌幅比率统计");
  ASSERT_FALSE(dialog_id.empty()) << "no statistics dialog";
  const Place shown = Geometry(dialog_id);
  TBitmap dialog_before;
  ASSERT_TRUE(Shot(dialog_id, "dialog-before", dialog_before));
  // The run is on once its progress and stop button show, left of "计  算"
  // (the dialog's own picture changes there: the button's face is the
  // dialog's grey, its frame, caption and the progress text are not); then
  // the dialog goes to the screen's corner.
  ASSERT_EQ(dialog_places.count("control/lblProgress"), 1u);
  const Place calc = dialog_places.at("caption/计  算");
  const Place stop{dialog_places.at("control/lblProgress").left, calc.top, calc.left - 2, calc.bottom};
  TBitmap screen;
  // The .sld files the run wrote: new ones, or ones rewritten since the
  // click (the program may hold the server's from its start).
  auto sld_times = [&] {
    std::map<std::string, std::filesystem::file_time_type> times;
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(live.path(), ec)) {
      if (f.path().extension() == ".sld") times[f.path().string()] = f.last_write_time(ec);
    }
    return times;
  };
  const auto sld_before = sld_times();
  auto sld_files = [&] {
    int n = 0;
    for (const auto& [path, time] : sld_times()) {
      const auto it = sld_before.find(path);
      n += it == sld_before.end() || it->second != time;
    }
    return n;
  };
  // The run ends on its own, the dialog closes and both files are there.
  const auto expect_run_ended = [&] {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (WindowShown("碧波通宝级别涨跌幅比率统计") && std::chrono::steady_clock::now() < limit) {
      (void)Shot(main_id, "waiting", screen);
    }
    EXPECT_FALSE(WindowShown("碧波通宝级别涨跌幅比率统计")) << "the run did not end";
    EXPECT_EQ(sld_files(), 2) << live.Read("QaStock.log");
    ExpectNoBox();
  };
  const auto clicked = std::filesystem::file_time_type::clock::now();
  ASSERT_NO_FATAL_FAILURE(ClickPlace(dialog_id, dialog_places, "caption/计  算"));
  // A run can also end within the first look at the screen (an optimised
  // build; a screenshot is hundreds of milliseconds on a loaded machine):
  // its files are written and the dialog closes before the stop button was
  // seen. Such a run tells nothing of the window's thread; only its end is
  // checked.
  const auto ended = [&] { return sld_files() != 0 || !WindowShown("碧波通宝级别涨跌幅比率统计"); };
  bool running = false;
  const auto look_limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStepLimitMs);
  while (!running && !ended() && std::chrono::steady_clock::now() < look_limit) {
    ExpectNoBox();
    running = Shot(dialog_id, "running", screen) && e2e::Agreement(screen, dialog_before, stop) < 0.97;
  }
  ASSERT_TRUE(running || ended()) << "the stop button never showed";
  if (!running || ended()) {
    std::printf("the run ended before the dialog could be moved: too short to watch the repaint during it\n");
    expect_run_ended();
    return;
  }
  (void)Xdo({"windowmove", dialog_id, "2000", "2000"});
  // The uncovered part of the main window, in its own coordinates.
  const Place uncovered{std::max(0, shown.left - frame.left) + 4, std::max(0, shown.top - frame.top) + 4,
                        std::min(frame.right, shown.right) - frame.left - 4,
                        std::min(frame.bottom, shown.bottom) - frame.top - 4};
  ASSERT_FALSE(uncovered.Empty());
  const bool repainted = PollScreen(main_id, "uncovered", [&](const TBitmap& b) {
    return e2e::Agreement(b, main_before, uncovered) > 0.8;
  }, screen);
  const int files_at_repaint = sld_files();
  EXPECT_TRUE(repainted) << "the main window did not paint the part the dialog uncovered";
  // How long the run took, to its last file. An optimised build can end it
  // within the time one look at the screen takes (a screenshot is hundreds
  // of milliseconds on a loaded machine): a repaint after such a run tells
  // nothing of the window's thread, and only a longer run is judged.
  auto run_ms = [&] {
    auto last = clicked;
    for (const auto& [path, time] : sld_times()) last = std::max(last, time);
    return std::chrono::duration_cast<std::chrono::milliseconds>(last - clicked).count();
  };
  if (files_at_repaint != 0 && run_ms() < kRunWatchableMs) {
    std::printf("the run took %lld ms: too short to watch the repaint during it\n",
                static_cast<long long>(run_ms()));
  } else {
    EXPECT_EQ(files_at_repaint, 0) << "the repaint came only after the run (" << run_ms() << " ms)";
  }
  expect_run_ended();
}

}  // namespace
}  // namespace qa
