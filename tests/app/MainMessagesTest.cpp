// The main window's messages without a server: the download progress, the
// server texts, the debounced refreshes, the probe timeouts, the pushes and
// commands that reach the result-window launchers, the rise/fall codes, the
// idle pass, the timers and the close request.
#include "app/MainMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ItemManager.h"
#include "app/MainFrm.h"
#include "app/Shutdown.h"
#include "app/ShutdownFrms.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/VersionFile.h"
#include "platform/Files.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/QuietTimer.h"
#include "platform/Sinks.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"

namespace qa::app {
namespace {

// A view that does nothing but log its refreshes, so a test can tell which view slot a message
// reached. The log is borrowed and must outlive the view; the fixture passes its own views_ and
// destroys the window first.
class MsgProbeView : public TBaseView {
 public:
  MsgProbeView(TWinControl* owner, std::string name, std::vector<std::string>* log)
      : TBaseView(owner), name_(std::move(name)), log_(log) {}
  // The base refresh is not called, so an entry proves the call arrived without needing data to
  // load.
  void Refresh() override { log_->push_back("refresh " + name_); }

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Records every launch as one text.
class RecordingLaunchers : public TSignalResultLaunchers {
 public:
  // The log is borrowed. The tests pass the fixture's launches_, which RecordingWeb shares, so
  // calls to both objects land in one ordered list.
  explicit RecordingLaunchers(std::vector<std::string>* log) : log_(log) {}
  void AutoShowSignalResultForm(TWinControl*, int kind) override { Add("autoshow " + std::to_string(kind)); }
  // The flag becomes a suffix on true and leaves no trace on false: kind 85 with reload gives
  // "signal 85 reload", without it "signal 85". Expected texts must be exact for the flag to be
  // checked at all.
  void ShowSignalResultForm(TWinControl*, bool reload, int kind) override {
    Add("signal " + std::to_string(kind) + (reload ? " reload" : ""));
  }
  void ShowFrmZXSS(TWinControl*, int type) override { Add("zxss " + std::to_string(type)); }
  void AutoShowFrmZXSS(TWinControl*, int type) override { Add("autozxss " + std::to_string(type)); }
  void ReloadCloudSearches() override { Add("reload clouds"); }
  void ShowRegionLevelSignalList(TWinControl*, bool request) override {
    Add(std::string("region") + (request ? " request" : ""));
  }
  void PushRegionLevelSignalList(TWinControl*) override { Add("push region"); }
  void ShowFrmGDD_FST(TWinControl*, bool push, bool reload) override {
    Add(std::string("gdd") + (push ? " push" : " command") + (reload ? " reload" : ""));
  }
  void ShowRecommendation(TWinControl*, std::string_view cls, bool request) override {
    Add("show " + std::string(cls) + (request ? " request" : ""));
  }
  void PushRecommendation(TWinControl*, std::string_view cls) override { Add("push " + std::string(cls)); }
  void SetNewSignalMark(bool on) override { Add(on ? "mark" : "unmark"); }
  // Returning false tells the sender that no summary window took the message, so it goes on to its
  // ordinary launcher. With message 1143, a false here leads to "push region"; a true stops there
  // with "jgtj 1143" as the sole entry.
  bool ForwardToFrmJGTJ(uint32_t msg, int64_t, int64_t) override {
    if (!summary_visible) return false;
    Add("jgtj " + std::to_string(msg));
    return true;
  }
  void RadarTakesNewData() override { Add("radar"); }
  void ShowFrmZWX_SSXG() override { Add("zwx ssxg"); }
  // Public so that a test can switch it through launchers_ after the object has been handed over.
  bool summary_visible = false;

 private:
  void Add(std::string s) { log_->push_back(std::move(s)); }
  std::vector<std::string>* log_;
};

class RecordingWeb : public TWebPoolLaunchers {
 public:
  explicit RecordingWeb(std::vector<std::string>* log) : log_(log) {}
  void ShowAITSForm() override { log_->push_back("aits"); }
  void ShowStockPool(TWinControl*, int pool) override { log_->push_back("pool " + std::to_string(pool)); }

 private:
  std::vector<std::string>* log_;
};

// Builds the main window with logging views, two servers and a fake clock, without connecting.
// Much of what the window uses is process-wide (factories, launchers, hooks, settings, stocks), so
// whatever a test installs there has to be undone in the destructor or it leaks into the next
// test.
class MainMessagesTest : public ::testing::Test {
 protected:
  MainMessagesTest() {
    // Written before the window is created, so settings read during creation already have
    // AutoConnect=0.
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    for (int i = 0; i < kMainViewCount; ++i) {
      const auto slot = static_cast<TMainView>(i);
      // The factories must be registered before the window that calls them exists. The slot is
      // captured by value because the loop variable is gone by the time a view is made; capturing
      // the fixture is why the destructor replaces the factories with nullptr.
      RegisterMainViewFactory(slot, [this, slot](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
        return std::make_unique<MsgProbeView>(owner, std::string(MainViewName(slot)), &views_);
      });
    }
    // Two entries make index 1 the last valid server and index 2 the first one out of range, which
    // the probe timeout cases rely on.
    servers_.Add(TServer{"电信主站", "127.0.0.1", 23});
    servers_.Add(TServer{"联通主站", "127.0.0.1", 24});
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    // A refresh of the shown stocks calls this link, so the counter is how the tests see one
    // happen.
    frm_->Links().clear_real_time = [this] { ++shows_; };
    // Keeps date and code as one text, for example "20240621 7", so a row can compare whole calls.
    frm_->MessageLinks().continue_download = [this](int32_t date, uint8_t code) {
      continues_.push_back(std::to_string(date) + " " + std::to_string(code));
    };
    // A window without a scripted answer is accepted here instead of failing the test. It is still
    // logged, and BoxesShown reads it from there.
    script_.SetOnUnscripted([](const std::string&) {});
    // The player is shared by the process; stopping it makes Playing() start out empty whatever
    // ran before.
    HeadlessSoundPlayer().Stop();
  }
  ~MainMessagesTest() override {
    // The window goes first, while the launchers, hooks and factories it may call are still in
    // place and the fixture's logs are alive.
    frm_.reset();
    FreeItemManagerYSCL();
    SetSignalResultLaunchers(nullptr);
    SetWebPoolLaunchers(nullptr);
    SetMainMessageHooks({});
    SetShutdownHooks({});
    // The close tests set this process-wide event; left set, it would tell the next test's code
    // that the program is stopping.
    ProgramStopEvent().Reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }
  // Delivers the message to the window before returning, so a test can check the effect on the
  // next line without pumping the loop. Ownership of the payload passes on with the call.
  int64_t Send(uint32_t msg, int64_t wparam = 0, int64_t lparam = 0, std::unique_ptr<MessagePayload> p = nullptr) {
    return loop_.SendMessage(frm_->Handle(), msg, wparam, lparam, std::move(p));
  }
  void InstallLaunchers() {
    // The raw pointer is taken before the move, since SetSignalResultLaunchers becomes the owner.
    // It is valid until other launchers, or nullptr, are installed.
    auto l = std::make_unique<RecordingLaunchers>(&launches_);
    launchers_ = l.get();
    SetSignalResultLaunchers(std::move(l));
    SetWebPoolLaunchers(std::make_unique<RecordingWeb>(&launches_));
  }
  // Picks the message boxes out of the dialog log as "caption|text". Forms and file dialogs are
  // left out, so an empty result does not prove that nothing was shown.
  std::vector<std::string> BoxesShown() const {
    std::vector<std::string> out;
    for (const DialogScript::Entry& e : script_.Log()) {
      if (e.kind == "box") out.push_back(e.caption + "|" + e.text);
    }
    return out;
  }

  test::TempDir dir_{true};
  // Dates are counted in days, so 10.0 / 24 adds ten hours: the tests start at 2024-06-28 10:00,
  // the time seen in the expected status lines.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  TServerInfoList servers_;
  std::vector<std::string> views_;
  std::vector<std::string> launches_;
  std::vector<std::string> continues_;
  RecordingLaunchers* launchers_ = nullptr;
  int shows_ = 0;
  // Declared last, as the window uses the loop, screen, servers and logs above; members are
  // destroyed in reverse order.
  std::unique_ptr<TMainFrm> frm_;
};

// Runs from a newest date of 20240620 in each row. Code 7 moves that date forward but never back:
// 20240621 becomes the new date, 20240619 leaves 20240620. The same older date also asks for no
// continuation, while an equal one does. Dates of zero or below and the unknown code 99 have no
// effect.
TEST_F(MainMessagesTest, DownloadProgressByCode) {
  using V = std::vector<std::string>;
  struct Case {
    int code;
    int32_t date;
    V lines;
    int32_t newest_after;
    V continues;
    bool window;  // the download-status window afterwards
  } cases[] = {
      {6, 20240621, {"开始下载20240621 的股票基本数据..."}, 20240620, {}, false},
      {7, 20240621, {"20240621 的股票基本数据下载完成。"}, 20240621, {"20240621 7"}, false},
      {7, 20240620, {"20240620 的股票基本数据下载完成。"}, 20240620, {"20240620 7"}, false},
      {7, 20240619, {"20240619 的股票基本数据下载完成。"}, 20240620, {}, false},
      {12, 20240621, {"20240621 的股票中线数据下载完成。"}, 20240620, {}, false},  // only 7 moves the date
      {8, 20240621, {"最新至20240621的股票基本数据已经全部下载完成，正在保存数据！"}, 20240620, {"20240621 8"}, true},
      {13, 20240619, {"最新至20240619的股票中线数据已经全部下载完成，正在保存数据！"}, 20240620, {}, true},
      {51, 20240621, {"最新至20240621的股票碧波通宝(月)数据已经全部下载完成，正在保存数据！"}, 20240620, {"20240621 51"},
       true},
      {41, 20240621, {"最新至20240621的股票资金流向数据已经全部下载完成，正在保存数据！"}, 20240620, {"20240621 41"}, true},
      {36, 20240621, {"最新至20240621的股票数据已经全部下载完成，正在保存数据！"}, 20240620, {"20240621 36"}, false},
      {38, 20240621, {"至20240621的股票历史数据数据已经全部下载完成，正在保存数据！"}, 20240620, {"20240621 38"}, false},
      {7, 0, {}, 20240620, {}, false},
      {8, -3, {}, 20240620, {}, false},
      {99, 20240621, {}, 20240620, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.date));
    // Undoes what a code 7 row did, so the order of the rows does not matter to the date.
    frm_->SetNewestDate(20240620);
    continues_.clear();
    // The status lines pile up over the rows; remembering the count lets the row compare just the
    // lines it added itself.
    const size_t before = frm_->DownloadStatusLines().size();
    Send(kWmDownload, c.code, c.date);
    const V lines(frm_->DownloadStatusLines().begin() + static_cast<std::ptrdiff_t>(before),
                  frm_->DownloadStatusLines().end());
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(frm_->NewestDate(), c.newest_after);
    EXPECT_EQ(continues_, c.continues);
    EXPECT_EQ(frm_->DownloadWindowVisible(), c.window);
    Send(kWmLoginDone);  // no effect without [Setting] GPSJXZ
    if (c.window) {
      // With the key at 1 the login message hides the window. That is needed for the rows after it
      // too: code 36 expects a hidden window right after code 41 has shown it. The key then goes
      // back to 0, or the next row's plain kWmLoginDone would hide the window as well.
      GetSysConfig().IniFile().WriteInteger("Setting", "GPSJXZ", 1);
      Send(kWmLoginDone);
      EXPECT_FALSE(frm_->DownloadWindowVisible());
      GetSysConfig().IniFile().WriteInteger("Setting", "GPSJXZ", 0);
    }
  }
  // Code 36 is among the rows and shows no box; the box belongs to code 37, tested below.
  EXPECT_TRUE(BoxesShown().empty());
}

// A download asked of the server that gets no progress for its wait says
// so in status panel 3, the download-status window and the log; each
// progress message restarts the wait and the last one ends it.
TEST_F(MainMessagesTest, AnUnansweredDownloadTimesOut) {
  // Taken from the window's own constant, so the cases stay on the edge of the wait if its length
  // changes.
  constexpr int64_t kWait = TMainFrm::kDownloadWaitMs;
  const struct {
    const char* name;
    // The steps run in order, time first and then the message. In "progress restarts the wait" the
    // clock moves 3 * kWait - 30 ms in total, yet never a full kWait since the last restart, so
    // the wait is still open.
    std::vector<std::pair<int64_t, int>> steps;  // ms to advance, then a progress code (0: none)
    bool timed_out;
    bool waiting;  // still waiting afterwards
  } cases[] = {
      {"silence", {{kWait - 1, 0}}, false, true},
      {"silence to the end", {{kWait, 0}}, true, false},
      {"progress restarts the wait", {{kWait - 10, 6}, {kWait - 10, 7}, {kWait - 10, 0}}, false, true},
      {"then silence", {{kWait - 10, 7}, {kWait, 0}}, true, false},
      {"the newest data came", {{1000, 36}, {2 * kWait, 0}}, false, false},
      {"nothing to download", {{1000, 37}, {2 * kWait, 0}}, false, false},
      {"the history came", {{1000, 38}, {2 * kWait, 0}}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The panel keeps its text between cases; without clearing it, one timeout would make the
    // following cases look timed out too.
    frm_->SetStatusText(3, "");
    // Starts the wait. The text names the request and comes back in the log line checked at the
    // end.
    frm_->WaitForDownload("下载最新数据");
    for (const auto& [ms, code] : c.steps) {
      (void)loop_.AdvanceClock(ms);
      if (code != 0) Send(kWmDownload, code, 20240628);
    }
    EXPECT_EQ(frm_->StatusPanelText(3) == "请求数据超时", c.timed_out) << frm_->StatusPanelText(3);
    // An empty text means that no wait is open. This tells "still waiting" from "ended by a
    // message", since neither of them shows the timeout.
    EXPECT_EQ(!frm_->DownloadWaiting().empty(), c.waiting);
    (void)loop_.AdvanceClock(2 * kWait);  // the next case starts without a wait
  }
  // The log grows over the cases, so this proves at least one timeout was written, not one per
  // case.
  EXPECT_NE(dir_.Read("QaStock.log").find("下载最新数据：请求数据超时"), std::string::npos);
}

// Follows the hooks that run after a download. Code 36 calls the save thread, the wait window and
// the exit check in that order; code 37, where nothing was new, skips the wait window and shows a
// box unless the exit check returns true.
TEST_F(MainMessagesTest, AfterDownloadStepsAndTheExitCheck) {
  std::vector<std::string> steps;
  TMainMessageHooks hooks;
  hooks.signal_save_thread = [&] { steps.push_back("save thread"); };
  hooks.download_exit_check = [&] {
    steps.push_back("exit check");
    // False means the program is not waiting for this download to exit, so the box for code 37 may
    // appear.
    return false;
  };
  SetMainMessageHooks(hooks);
  TShutdownHooks shutdown;
  shutdown.show_wait_window = [&] { steps.push_back("wait window"); };
  SetShutdownHooks(shutdown);

  Send(kWmDownload, 36, 20240621);
  EXPECT_EQ(steps, (std::vector<std::string>{"save thread", "wait window", "exit check"}));
  steps.clear();
  Send(kWmDownload, 37, 20240621);
  EXPECT_EQ(steps, (std::vector<std::string>{"save thread", "exit check"}));
  // Covers both messages sent so far, so it also shows that code 36 opened no box.
  EXPECT_EQ(BoxesShown(),
            std::vector<std::string>{"数据下载|最新数据至20240621已被下载！ \r如有问题，请与澜岳公司联系。"});
  EXPECT_EQ(frm_->ViewMode(), kModeKline) << "the list is shown in the current mode";

  // Waiting for this download to end the program: no box.
  MainMessageHooks().download_exit_check = [] { return true; };
  Send(kWmDownload, 37, 20240622);
  // The count is still the one from the earlier code 37, so the second one added nothing.
  EXPECT_EQ(BoxesShown().size(), 1u);

  // A failing step does not keep the rest from running.
  steps.clear();
  // Changes one hook in the installed set and leaves the others. The throw must be caught inside
  // AfterDownload, or it would leave through the call below and fail the test.
  MainMessageHooks().signal_save_thread = [] { throw std::runtime_error("save thread gone"); };
  frm_->AfterDownload(true);
  // "exit check" does not appear because that hook was replaced above by one that records nothing,
  // so its absence says nothing about whether it ran.
  EXPECT_EQ(steps, std::vector<std::string>{"wait window"});
}

// The kind picks the caption, and a kind without a box drops the text. 0x83 is 3 with bit 0x80 set
// and gets the box of 3, while 9 gets none, so the kind is not simply cut to its low three bits.
TEST_F(MainMessagesTest, ServerTextBoxesByKind) {
  struct Case {
    int64_t kind;
    const char* box;  // "" for none
  } cases[] = {{0, "通知"}, {1, "错误"}, {2, "警告"}, {3, "提醒"}, {4, "拒绝请求"}, {0x83, "提醒"}, {5, ""}, {9, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const size_t before = BoxesShown().size();
    Send(kWmServerText, c.kind, 0, std::make_unique<TextPayload>("服务器维护 " + std::to_string(c.kind)));
    const std::vector<std::string> boxes = BoxesShown();
    // An empty caption in the table stands for "no box"; the test looks at the first character, as
    // comparing the pointers would not compare the texts.
    if (*c.box == 0) {
      EXPECT_EQ(boxes.size(), before);
    } else {
      ASSERT_EQ(boxes.size(), before + 1);
      EXPECT_EQ(boxes.back(), std::string(c.box) + "|服务器维护 " + std::to_string(c.kind));
    }
  }
  // Dereferenced without a check because the rows above have shown that kinds 0 and 1 have a box.
  EXPECT_EQ(ServerTextBoxOf(1)->icon, kMbIconError);
  EXPECT_EQ(ServerTextBoxOf(0)->icon, kMbIconInformation);
  // A posted text that never reaches a box is freed with the message.
  ASSERT_TRUE(loop_.PostMessage(frm_->Handle(), kWmServerText, 7, 0, std::make_unique<TextPayload>("x")));
  // Unlike Send, a posted message waits in the queue, so the loop has to run before the window
  // sees it.
  loop_.PumpUntilIdle();
}

// Checks messages that report through status panel 3, the download-status lines and the reminder
// sound. A timeout carries a server index; with two servers, 1 names the second, and -1, -7, 2 and
// 99 must be ignored without a line or a sound.
TEST_F(MainMessagesTest, StockCodesAndStalledQuotesAndProbeTimeouts) {
  Send(kWmStockCodes, 4);
  EXPECT_EQ(frm_->StatusPanelText(3), "正在下载最新股票代码...");
  Send(kWmStockCodes, 5);
  EXPECT_EQ(frm_->StatusPanelText(3), "最新股票代码接收完毕。");

  const std::string sound = ProgramPath(kMainRemindSound);
  Send(kWmQuotesStalled);
  // The time comes from the fake clock, which this test never moves, so the whole text can be
  // compared.
  EXPECT_EQ(frm_->DownloadStatusLines().back(), "[2024-06-28 10:00:00.000]30秒没有行情。");
  EXPECT_EQ(HeadlessSoundPlayer().Playing(), sound);
  EXPECT_TRUE(frm_->DownloadWindowVisible());

  struct Case {
    int64_t index;
    const char* line;  // "" for none
  } cases[] = {{1, "时间:2024-06-28 10:00:00.000服务器:联通主站,连接超时！"}, {-1, ""}, {2, ""}, {-7, ""}, {99, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // The sound of the stalled quotes or of the previous row would still count as playing, so it
    // is stopped before the message under test.
    HeadlessSoundPlayer().Stop();
    const size_t before = frm_->DownloadStatusLines().size();
    Send(kWmServerTimeout, c.index);
    if (*c.line == 0) {
      EXPECT_EQ(frm_->DownloadStatusLines().size(), before);
      EXPECT_EQ(HeadlessSoundPlayer().Playing(), "");
    } else {
      EXPECT_EQ(frm_->DownloadStatusLines().back(), c.line);
      EXPECT_EQ(HeadlessSoundPlayer().Playing(), sound);
    }
  }
}

// The first update refreshes at once and later ones close behind it are held back. Updates at 0,
// 100 and 200 ms give one refresh straight away and a single one afterwards, so the counter goes
// 1, then 2 and not 3.
TEST_F(MainMessagesTest, StockUpdatesFoldIntoTwoRefreshes) {
  (void)GetItemManagerYSCL();
  frm_->SetViewMode(kModeList);
  // Switching to the list may already have refreshed it, so counting starts here.
  shows_ = 0;
  Send(kWmStockUpdate);
  loop_.AdvanceClock(100);
  Send(kWmStockUpdate);
  loop_.AdvanceClock(100);
  Send(kWmStockUpdate);
  EXPECT_EQ(shows_, 1) << "the first at once";
  loop_.AdvanceClock(1000);
  EXPECT_EQ(shows_, 2) << "one more after the quiet";
  // 1625 refreshes at once.
  Send(kWmShowList);
  EXPECT_EQ(shows_, 3);
  // 1695 by mode: the K-line view reloads, the list does nothing.
  GetItemManagerYSCL().MinuteBars().SetActive(false);
  views_.clear();
  Send(kWmMinuteBars);
  EXPECT_TRUE(views_.empty());
  frm_->SetViewMode(kModeKline);
  // Entering the K-line view may refresh views by itself; clearing the log leaves just what the
  // message causes.
  views_.clear();
  Send(kWmMinuteBars);
  EXPECT_EQ(views_, std::vector<std::string>{"refresh TImageDisplayView"});
}

// Uses the raw message numbers, so a changed constant shows up here. Some numbers branch on
// wparam: 1689 picks a window by letter and ignores 'F', 1693 acts on 4 but not on 3, and 1703
// reloads the searches for 72 but shows signal list 117. Where a mark is set, it comes before the
// push.
TEST_F(MainMessagesTest, PushesReachTheirLaunchers) {
  // Needed for these cases to be seen; with no launchers installed a push is dropped quietly, as
  // the next test shows.
  InstallLaunchers();
  using V = std::vector<std::string>;
  struct Case {
    uint32_t msg;
    int64_t wparam;
    V want;
  } cases[] = {
      {1683, 0, {"push TFrmYSS"}},
      {1686, 0, {"push TFrmKPL"}},
      {1687, 0, {"mark", "push TFrmPZYG"}},
      {1688, 0, {}},
      {1689, 'C', {"mark", "push TFrmFXTS"}},
      {1689, 'D', {"mark", "push TFrmJHTS"}},
      {1689, 'E', {"mark", "push TFrmQSGTJ"}},
      {1689, 'F', {}},
      {1690, 0, {"radar"}},
      {1691, 0, {"push TFrmSSXH"}},
      {1693, 4, {"push TFrmLHYC"}},
      {1693, 3, {}},
      {1694, 0, {"push TFrmSZXM"}},
      {1696, 0, {"push TFrmXYJG"}},
      {1700, 0, {"zwx ssxg"}},
      {1702, 0, {"autoshow 54"}},
      {1703, 72, {"reload clouds"}},
      {1703, 117, {"autoshow 117"}},
      {1704, 0, {}},
      {1715, 0, {"push TFrmGPZT_CS"}},
      {1716, 2, {"autozxss 2"}},
      {1718, 0, {"push TFrmZWX_DLYSS_ZX"}},
      {1719, 0, {"push TFrmZTB"}},
      {1723, 0, {"gdd push"}},
      {1143, 0, {"push region"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.msg) + " " + std::to_string(c.wparam));
    launches_.clear();
    Send(c.msg, c.wparam);
    EXPECT_EQ(launches_, c.want);
  }
  // The visible summary window takes 1143 itself.
  launchers_->summary_visible = true;
  // The result must hold just the summary window's entry: a "push region" beside it would mean the
  // message was handled twice.
  launches_.clear();
  Send(kWmLevelSignals);
  EXPECT_EQ(launches_, V{"jgtj 1143"});
  EXPECT_TRUE(BoxesShown().empty());
}

// A command names its window by text. With no launchers it returns false and tells the user with a
// box, since the user asked for it; a push in the same state stays silent.
TEST_F(MainMessagesTest, CommandsReachTheirLaunchers) {
  // Without launchers: the not-available box for a command, nothing for a push.
  EXPECT_FALSE(frm_->LaunchFromCommand("TFrmKPL"));
  EXPECT_FALSE(frm_->LaunchFromCommand("TfrmQaGPCA"));
  Send(1686);
  Send(1703, 12);
  // Two commands and two pushes have run, so a count of two shows that neither push opened a box.
  ASSERT_EQ(BoxesShown().size(), 2u);
  EXPECT_NE(BoxesShown()[0].find("开盘量比荐股"), std::string::npos);
  EXPECT_NE(BoxesShown()[1].find("稳健股票池"), std::string::npos);

  InstallLaunchers();
  struct Case {
    const char* name;
    int kind;
    const char* want;
  } cases[] = {
      {"signal", 85, "signal 85 reload"}, {"TFrmKPL", 0, "show TFrmKPL request"},
      {"TFrmYSS_PH", 0, "show TFrmYSS_PH request"}, {"TFrmZXGLD", 0, "show TFrmZXGLD request"},
      {"TFrmZXSS1", 0, "zxss 1"},         {"TFrmGDD_FST", 0, "gdd command"},
      {"搜二", 0, "region request"},        {"显示全部实时级别信号", 0, "region"},
      {"TfrmQaGPCB", 0, "pool 1"},        {"TfrmQaAITS", 0, "aits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launches_.clear();
    // The kind matters for the "signal" row, where 85 comes back in the text; the other rows pass
    // 0 and are told apart by name.
    EXPECT_TRUE(frm_->LaunchFromCommand(c.name, c.kind));
    EXPECT_EQ(launches_, std::vector<std::string>{c.want});
  }
  // An unknown name returns false even with the launchers installed.
  EXPECT_FALSE(frm_->LaunchFromCommand("TFrmNoSuch"));
}

// The message carries a key, and the window fills the bound list with the codes cached under that
// key for the quote date. The codes 600016, 999999, 600000, 600016 leave two stocks: 999999 is not
// registered and the second 600016 is a repeat.
TEST_F(MainMessagesTest, RiseFallCodesOfTheQuoteDate) {
  TStockManager& m = GetStockManager();
  m.AddStockByCode(600000, "浦发银行", 0);
  m.AddStockByCode(600016, "民生银行", 0);
  // The test owns the list and the window only borrows it, so it is detached at the end of the
  // test: the window lives on until the fixture is destroyed.
  std::vector<TStock*> list;
  frm_->SetStockList(&list);
  FreeDataManager();  // a command run before may have made the process's one
  // The codes put into this object are the ones that turn up in the list, so the window reads this
  // manager. It must be created after the earlier one has been freed.
  TDataManager dm;
  // Has to match the date given to the cache; the last case stores 20240627 instead and gets
  // nothing.
  GetRealTimeData().SetDate(20240628);
  const int32_t codes[] = {600016, 999999, 600000, 600016};
  dm.GetStockData_SLTJ_ZDF_A()->Set(20240628, 3, codes);
  Send(kWmRiseFallCodes, 3);
  ASSERT_EQ(list.size(), 2u) << "unknown and repeated codes skipped";
  // The order of the cache is kept, not that of the codes: 600016 stands before 600000.
  EXPECT_EQ(list[0]->CodeText(), "600016");
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  // Nothing is stored under 4. The list must be emptied, not left with the stocks of the previous
  // message.
  Send(kWmRiseFallCodes, 4);
  EXPECT_TRUE(list.empty());
  // The cache holds another date: an empty list.
  dm.GetStockData_SLTJ_ZDF_A()->Set(20240627, 3, codes);
  Send(kWmRiseFallCodes, 3);
  EXPECT_TRUE(list.empty());
  frm_->SetStockList(nullptr);
}

// The idle pass brings menu items, actions and buttons in line with the window's state. State is
// changed first, then IdlePass is called directly, since nothing here runs the loop that would
// trigger it.
TEST_F(MainMessagesTest, IdlePassSetsTheCommands) {
  // The entries of the main menu, or stand-ins for those it lacks.
  TMenuItem& period = frm_->Menu().Items().Add("K线周期");
  for (const char* name : {"mDayLine", "mWeekLine", "mniPeriod_Day5", "mCustomLine", "mThreeImage", "mOneImage",
                           "mGetNewDataFromNet", "mniBST", "actZTB", "yHintSound"}) {
    // Name and caption are the same, so the lookup below finds the added entry either way.
    if (frm_->MainMenuItem(name) == nullptr) period.Add(name).SetName(name);
  }
  // Looks under the added submenu first, then in the real main menu, so the checks need not know
  // where an entry came from.
  auto item = [&](const char* name) {
    TMenuItem* own = period.Find(name);
    return own != nullptr ? own : frm_->MainMenuItem(name);
  };
  // The image mark is one ahead of the pane count: 0 panes checks mOneImage, 2 checks mThreeImage.
  // A custom period of 5 has its own entry, while 30 falls to mCustomLine.
  struct Case {
    uint8_t period;
    int custom;
    int panes;
    std::vector<const char*> checked;
  } cases[] = {
      {kPeriodDay, 0, 2, {"mDayLine", "mThreeImage"}},
      {kPeriodWeek, 0, 0, {"mWeekLine", "mOneImage"}},
      {kPeriodCustom, 5, 2, {"mniPeriod_Day5", "mThreeImage"}},
      {kPeriodCustom, 30, 2, {"mCustomLine", "mThreeImage"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.period));
    frm_->SetCustomPeriod(c.custom);
    frm_->SetChartPeriod(c.period);
    frm_->SetPaneCount(c.panes);
    frm_->IdlePass();
    for (const char* name : {"mDayLine", "mWeekLine", "mniPeriod_Day5", "mCustomLine", "mThreeImage", "mOneImage"}) {
      // Compares as strings because equal literals need not share an address.
      const bool want = std::find_if(c.checked.begin(), c.checked.end(),
                                     [&](const char* n) { return std::string(n) == name; }) != c.checked.end();
      EXPECT_EQ(item(name)->Checked(), want) << name;
    }
  }
  // Offline: the server commands are off, the connect command on.
  EXPECT_FALSE(item("mGetNewDataFromNet")->Enabled());
  EXPECT_TRUE(frm_->Actions().Find("ActionConnect")->Enabled());
  EXPECT_TRUE(item("mniBST")->Visible());
  EXPECT_FALSE(item("actZTB")->Visible());
  // Written long after the window was made, and the next pass must show it: this key is read anew,
  // unlike the band keys below.
  GetSysConfig().IniFile().WriteBool("Setting", "HintSound", true);
  frm_->IdlePass();
  EXPECT_TRUE(item("yHintSound")->Checked());
  // The display bars follow the window's shown-flags (the key is read at
  // creation only); the image button follows the mode.
  TAction& bar = *frm_->Actions().Find("ActionDisplayViewBar");
  frm_->IdlePass();
  EXPECT_TRUE(bar.Checked());
  frm_->ToggleBand("ViewBar");
  // Set to true on purpose while the band is hidden, so the unchecked action below proves that the
  // key is not consulted.
  GetSysConfig().IniFile().WriteBool("Setting", "DisplayViewBar", true);
  TToolButton& image = *frm_->ToolButtonByName("tbtn_ActionStockData");
  frm_->SetViewMode(kModeDayData);
  frm_->IdlePass();
  EXPECT_FALSE(bar.Checked());
  // The button offers the view the user is not in: the chart while day data is shown, the data
  // while the K-line is shown. Action and caption have to change together.
  EXPECT_EQ(image.Action(), frm_->Actions().Find("StockImage"));
  EXPECT_EQ(image.Caption(), "图形");
  frm_->SetViewMode(kModeKline);
  frm_->IdlePass();
  EXPECT_EQ(image.Action(), frm_->Actions().Find("ActionStockData"));
  EXPECT_EQ(image.Caption(), "数据");
  // The state and the names not built yet are skipped quietly.
  frm_->SetRealTimeState(1);
  frm_->IdlePass();
  EXPECT_TRUE(frm_->Actions().Find("ActionViewRealTime")->Checked());
  EXPECT_FALSE(frm_->Actions().Find("ActionViewAnalyse")->Checked());
}

// Covers the switch to the list when the date changes, then the timer that restores a minimised
// window.
TEST_F(MainMessagesTest, NewDaySwitchesToTheListAndTimers) {
  frm_->SetViewMode(kModeKline);
  frm_->IdlePass();
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
  // The clock starts at 10:00, so 14 hours bring it to 00:00 on June 29 and the next idle pass
  // sees a new date.
  clock_.Advance(14LL * 3600 * 1000);  // past midnight
  frm_->IdlePass();
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  // Goes back to the K-line to show that a second pass on the same new day leaves the user's
  // choice alone.
  frm_->SetViewMode(kModeKline);
  frm_->IdlePass();
  EXPECT_EQ(frm_->ViewMode(), kModeKline) << "once a day";

  // tmrWindowState: a minimised main window comes back within 6 s when
  // another form is active; the timer runs only while the shown window is
  // minimised, however it got there.
  TTimer& look = frm_->Timer("tmrWindowState");
  EXPECT_EQ(look.Interval(), 6000);
  EXPECT_EQ(frm_->Timer("Timer2").Interval(), 30000);
  frm_->SetWindowState(TWindowState::kMinimized);
  EXPECT_FALSE(look.Enabled()) << "not shown yet";
  frm_->SetWindowState(TWindowState::kNormal);
  frm_->Show();
  EXPECT_FALSE(look.Enabled());
  TForm other(&screen_);
  other.Show();
  frm_->WindowStateFromDesktop(TWindowState::kMinimized);  // the user iconified it
  EXPECT_TRUE(look.Enabled());
  // Stops 1 ms short of the 6000 ms interval, so the next step pins the exact tick.
  loop_.AdvanceClock(5999);
  EXPECT_EQ(frm_->WindowState(), TWindowState::kMinimized);
  loop_.AdvanceClock(1);
  EXPECT_EQ(frm_->WindowState(), TWindowState::kNormal);
  EXPECT_FALSE(look.Enabled());
  // With the other form minimised too, two full intervals pass without a restore, and the timer
  // must keep running for a later chance.
  other.SetWindowState(TWindowState::kMinimized);
  frm_->SetWindowState(TWindowState::kMinimized);
  loop_.AdvanceClock(12000);
  EXPECT_EQ(frm_->WindowState(), TWindowState::kMinimized) << "no other form is active";
  EXPECT_TRUE(look.Enabled());
  frm_->SetWindowState(TWindowState::kMaximized);
  EXPECT_FALSE(look.Enabled());
}

// With nothing arriving, the shown window's timers (the servers' time
// check, the minimised-window look, the day's good-news look) tick without
// an idle pass after them: only the start and the good-news tick that acts
// (once a day) bring one.
TEST_F(MainMessagesTest, AnIdleWindowsTimersRunNoIdlePass) {
  frm_->Show();
  const int64_t start = clock_.SteadyMs();
  std::vector<int64_t> passes;  // ms after the start
  const int counter = loop_.AddIdleHandler([&] { passes.push_back(clock_.SteadyMs() - start); });
  // In place of sleeping, the hook moves the fake clock by the time the loop was ready to wait, so
  // three minutes pass at once. A negative wait means no timer is due, which would never end, so
  // the loop quits then as well.
  loop_.SetWaitHooks(
      [&](int64_t max_wait_ms) {
        if (clock_.SteadyMs() - start >= 180000 || max_wait_ms < 0) {
          loop_.Quit(0);
          return;
        }
        clock_.Advance(max_wait_ms);
      },
      [] {});
  loop_.Run();
  // The hooks and the idle handler refer to locals of this test, so both are taken off the loop,
  // which outlives them.
  loop_.SetWaitHooks(nullptr, nullptr);
  loop_.RemoveIdleHandler(counter);
  // Proves that the run ended on time and not early through the negative wait, where too few
  // passes would mean nothing.
  EXPECT_GE(clock_.SteadyMs() - start, 180000);
  // The passes of the start settle within its first second.
  std::vector<int64_t> later;
  std::copy_if(passes.begin(), passes.end(), std::back_inserter(later), [](int64_t ms) { return ms >= 1000; });
  ASSERT_EQ(later.size(), 1u) << ::testing::PrintToString(passes);
  // The one late pass has to belong to the good-news tick: not before it is due, and later by less
  // than the slack allowed to quiet timers.
  EXPECT_GE(later[0], TMainFrm::kGoodNewsTickMs);
  EXPECT_LT(later[0], TMainFrm::kGoodNewsTickMs + kQuietSlackMs);
}

// A close request asks the user first and goes on to the next step only on a yes. A refusal leaves
// the window visible and does not reach may_close_now.
TEST_F(MainMessagesTest, CloseRequestRunsTheShutdown) {
  frm_->Show();
  std::vector<std::string> steps;
  TShutdownHooks hooks;
  bool confirm = false;
  // Captures the flag by reference, so changing it later changes the answer without installing the
  // hooks again.
  hooks.confirm_exit = [&] {
    steps.push_back("confirm");
    return confirm;
  };
  hooks.may_close_now = [&] {
    steps.push_back("may close");
    return true;
  };
  SetShutdownHooks(hooks);
  Send(kWmClose);
  EXPECT_TRUE(frm_->Visible()) << "the user kept the program";
  EXPECT_EQ(steps, std::vector<std::string>{"confirm"});
  confirm = true;
  steps.clear();
  Send(kWmClose);
  EXPECT_FALSE(frm_->Visible());
  EXPECT_EQ(steps, (std::vector<std::string>{"confirm", "may close"}));
  EXPECT_TRUE(ProgramStopEvent().IsSet());
}

// The updater asks the running program to close (message 16) while the user
// still looks at the exit confirmation, and again while the exit picture
// shows: one "提示", one shutdown.
TEST_F(MainMessagesTest, CloseRequestsDuringTheExitAreNotAskedAgain) {
  frm_->Show();
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "");
  int may_close = 0;
  int pictures = 0;
  TShutdownHooks hooks;
  hooks.may_close_now = [&] {
    ++may_close;
    return true;
  };
  // Runs in the middle of the shutdown. The close request sent from here is handled at once,
  // inside the first one, and must return without starting a second shutdown.
  hooks.show_exit_picture = [&] {
    ++pictures;
    EXPECT_TRUE(ShutdownExitUnderWay());
    Send(kWmClose);
  };
  SetShutdownHooks(hooks);
  // Replaces the fixture's tolerant handler: a second confirmation would have no scripted answer
  // and so fail the test.
  script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected window: " << what; });
  // Runs while the confirmation is open. The nested request must leave that form open, and the
  // button press then gives the answer. The cast to a reference throws if a different form
  // appears.
  script_.AnswerForm([&](TCustomForm& form) {
    auto& confirm = dynamic_cast<TfrmQaAdClose&>(form);
    EXPECT_TRUE(ShutdownExitUnderWay());
    Send(kWmClose);
    EXPECT_TRUE(confirm.Visible()) << "the open confirmation still decides";
    confirm.ExitButton().Press();
  });
  Send(kWmClose);
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].caption, "提示");
  // Three close requests were delivered: the first, one during the confirmation and one during the
  // picture. The steps still ran once.
  EXPECT_EQ(may_close, 1);
  EXPECT_EQ(pictures, 1);
  EXPECT_FALSE(frm_->Visible());
  // The mark is cleared when the exit is over, or later close requests would be ignored.
  EXPECT_FALSE(ShutdownExitUnderWay());
}

// Checks the plain functions without the fixture, so no window is built and the test must clear
// the hooks and the version list itself.
TEST(MainMessagesTables, DownloadCodesAndVersionFiles) {
  EXPECT_EQ(DecodeDownloadStatus(44).kind, 10);
  EXPECT_EQ(DecodeDownloadStatus(44).step, TDownloadStep::kStart);
  EXPECT_EQ(DecodeDownloadStatus(9).step, TDownloadStep::kNone);
  // The 7 here is a kind, not a progress code; code 7 does have a text, as the download table
  // shows.
  EXPECT_EQ(DownloadKindName(7), "");
  test::TempDir dir(true);
  dir.Write("VersionFile.Ini", "[Setting]\nVersion=5\n");
  std::vector<int32_t> started;
  TMainMessageHooks hooks;
  hooks.start_version_file_update = [&](int32_t v) { started.push_back(v); };
  SetMainMessageHooks(hooks);
  // The stored version is 5, so 5 starts nothing. 6 is newer: it is kept as the list's version and
  // handed to the update hook once.
  EXPECT_FALSE(CheckVersionFileList(5));
  EXPECT_TRUE(CheckVersionFileList(6));
  EXPECT_EQ(GetServerVersionFileList().GetVersion(), 6);
  EXPECT_EQ(started, std::vector<int32_t>{6});
  // The hook writes to a local vector, so it must not stay installed after the test.
  SetMainMessageHooks({});
  FreeServerVersionFileList();
}

}  // namespace
}  // namespace qa::app
