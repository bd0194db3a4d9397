// The main window's worker threads: Timer2's probe of the servers over UDP
// (a peer on loopback, the fake clock driving Timer2 and the probe timers)
// and the save thread the window makes at its show (its pass on the worker
// while the wait window waits).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "app/ServerFrms.h"
#include "app/Shutdown.h"
#include "app/ShutdownFrms.h"
#include "core/Globals.h"
#include "core/StockType.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/HistoryMerge.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Sinks.h"
#include "platform/Threads.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/UdpThread.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa::app {
namespace {

using test::LeI32;
using test::PumpUntil;

constexpr int64_t kTimer2Ms = 30000;

class MainProbeTest : public test::QuoteServerTest {
 protected:
  MainProbeTest() : QuoteServerTest(conv::EncodeDate(2024, 6, 28) + 10.0 / 24) {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    server_.SetHandler(161, [this](test::Session&, const test::ReceivedFrame&) {
      if (silent_) return std::vector<std::string>{};
      return std::vector<std::string>{test::EncodeFrame(161, "")};
    });
    server_.SetHandler(6, [](test::Session&, const test::ReceivedFrame&) {
      return std::vector<std::string>{test::EncodeFrame(6, LeI32(1))};
    });
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\nTimeRemind=0\nUdpPort=" + std::to_string(server_.udp_port()) + "\n");
    FreeGlobalConfigs();
    GetServerInfoList().Clear();
    GetServerInfoList().Add({"甲站", "127.0.0.1", 7709});
    GetServerInfoList().Add({"乙站", "127.0.0.1", 7709});
    HeadlessSoundPlayer().Stop();
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr);
    frm_->Show();  // Timer2 runs from the show
    ASSERT_EQ(frm_->FastServerDialog()->ThreadCount(), 2u);
  }
  void TearDown() override {
    frm_.reset();
    server_.Stop();
    GetServerInfoList().Clear();
    FreeGlobalConfigs();
  }
  void SetTimeRemind(bool on) { GetSysConfig().IniFile().WriteBool("Server", "TimeRemind", on); }
  bool Armed(size_t i) const { return frm_->FastServerDialog()->Thread(i).ProbeItem().Timer().Enabled(); }
  size_t Probes() const { return server_.FramesWithCommand(161).size(); }
  std::vector<std::string> TimeoutLines() const {
    std::vector<std::string> out;
    for (const std::string& l : frm_->DownloadStatusLines()) {
      if (l.find("连接超时") != std::string::npos) out.push_back(l);
    }
    return out;
  }

  std::atomic<bool> silent_{false};
  test::TempDir dir_{true};
  TScreen screen_{1280, 800};
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainProbeTest, SilentServersAreReportedOnlyWhileTheRemindIsOn) {
  silent_ = true;
  // Off: the tick probes nothing.
  ASSERT_TRUE(loop_.AdvanceClock(kTimer2Ms));
  // On: every server gets the three probe frames and its probe timer runs.
  SetTimeRemind(true);
  ASSERT_TRUE(loop_.AdvanceClock(kTimer2Ms));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return Armed(0) && Armed(1); }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return Probes() >= 6; }));
  EXPECT_EQ(Probes(), 6u) << "the tick with the remind off sent none (each thread sends in order)";
  // The later ticks probe no more; the probes run out after their time.
  SetTimeRemind(false);
  ASSERT_TRUE(loop_.AdvanceClock(kProbeTimeoutMs - 1));
  EXPECT_TRUE(TimeoutLines().empty());
  ASSERT_TRUE(loop_.AdvanceClock(1));
  std::vector<std::string> lines = TimeoutLines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"时间:2024-06-28 10:03:00.000服务器:乙站,连接超时！",
                                             "时间:2024-06-28 10:03:00.000服务器:甲站,连接超时！"}));
  EXPECT_EQ(HeadlessSoundPlayer().Playing(), ProgramPath(kMainRemindSound));
  EXPECT_TRUE(frm_->DownloadWindowVisible());
}

TEST_F(MainProbeTest, AnsweringServersAreNotReported) {
  SetTimeRemind(true);
  ASSERT_TRUE(loop_.AdvanceClock(kTimer2Ms));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return Probes() >= 6; }));
  // A ping answer follows the three probe answers: once it is in, they
  // have been handled.
  for (size_t i = 0; i < 2; ++i) frm_->FastServerDialog()->Thread(i).Ping();
  TStartServerFrm& dialog = *frm_->FastServerDialog();
  ASSERT_TRUE(PumpUntil(loop_, [&] {
    return dialog.Thread(0).RoundTripTime() >= 0 && dialog.Thread(1).RoundTripTime() >= 0;
  }));
  EXPECT_FALSE(Armed(0));
  EXPECT_FALSE(Armed(1));
  SetTimeRemind(false);
  ASSERT_TRUE(loop_.AdvanceClock(kProbeTimeoutMs));
  EXPECT_TRUE(TimeoutLines().empty());
}

// The save thread: made at the show when the start-up asks for it, its
// pass on the worker while the wait window waits, gone with the window.
class MainSaveThreadTest : public ::testing::Test {
 protected:
  MainSaveThreadTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    SetMainSaveThreadSetup({true, [this] {
                              pass_thread_ = std::this_thread::get_id();
                              entered_.Set();
                              (void)release_.WaitFor(test::kQuoteWaitMs);
                            }});
  }
  ~MainSaveThreadTest() override {
    release_.Set();
    frm_.reset();
    SetMainSaveThreadSetup({});
    SetShutdownHooks({});
    SetMainMessageHooks({});
    ProgramStopEvent().Reset();
    FreeGlobalConfigs();
  }
  bool Busy() const { return ShutdownHooks().save_thread_busy && ShutdownHooks().save_thread_busy(); }

  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  SyncEvent entered_, release_;
  std::thread::id pass_thread_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainSaveThreadTest, DownloadsMergeOnTheWorkerUnderTheWaitWindow) {
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr);
  EXPECT_FALSE(frm_->SaveThreadRunning());
  frm_->Show();
  ASSERT_TRUE(frm_->SaveThreadRunning());
  ASSERT_TRUE(MainMessageHooks().signal_save_thread);
  EXPECT_FALSE(Busy()) << "nothing waits to be merged";

  // A download ends: the thread is signalled, then the wait window waits
  // while the pass runs on the worker.
  std::vector<std::string> steps;
  ShutdownHooks().show_wait_window = [&] {
    steps.push_back(Busy() ? "wait while busy" : "wait while idle");
    ASSERT_TRUE(entered_.WaitFor(test::kQuoteWaitMs));
    release_.Set();
    ASSERT_TRUE(PumpUntil(loop_, [&] { return !Busy(); }));
    steps.push_back("idle");
  };
  frm_->AfterDownload(true);
  EXPECT_EQ(steps, (std::vector<std::string>{"wait while busy", "idle"}));
  EXPECT_NE(pass_thread_, std::this_thread::get_id());

  // With the window the thread and its hooks go.
  frm_.reset();
  EXPECT_FALSE(MainMessageHooks().signal_save_thread);
  EXPECT_FALSE(ShutdownHooks().save_thread_busy);
}

TEST_F(MainSaveThreadTest, DownloadsOfAnEarlierRunAreMergedAtTheShow) {
  dir_.Write("History/DownDate.txt", "");
  ASSERT_TRUE(FileExists(GetDownDateFileName()));
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr);
  frm_->Show();
  EXPECT_TRUE(entered_.WaitFor(test::kQuoteWaitMs));
  release_.Set();
  // Without the start-up's setup a window makes no thread.
  frm_.reset();
  SetMainSaveThreadSetup({});
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr);
  frm_->Show();
  EXPECT_FALSE(frm_->SaveThreadRunning());
  EXPECT_FALSE(MainMessageHooks().signal_save_thread);
}

// The wait window itself over a merge on the worker: its ticks ask the
// thread while it folds a downloaded day into the stock files, and it closes
// at the first tick that finds the thread idle.
TEST_F(MainSaveThreadTest, TheWaitWindowTicksUntilTheMergeOnTheWorkerEnds) {
  using Org = RDataRecords_STK_ORG_K;
  constexpr int32_t kCode = 600000;
  constexpr int32_t kDay = 20240627;
  Org rec{};
  rec.code = kCode;
  rec.date = kDay;
  rec.base.close = 1234;
  rec.base.volume = 1;
  std::string bytes;
  ASSERT_TRUE(ScrambleKRecords<Org>(std::vector<Org>{rec}, bytes));
  SetMainSaveThreadSetup({true, [this] {
                            entered_.Set();
                            (void)release_.WaitFor(test::kQuoteWaitMs);
                            (void)MergeDownloadedHistory(GlobalDataLock());
                          }});
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr);
  frm_->Show();
  ASSERT_TRUE(frm_->SaveThreadRunning());
  dir_.Write("History/" + std::to_string(kDay) + ".org", "QABASE" + bytes);
  dir_.Write("History/DownDate.txt", std::to_string(kDay) + ".org\n");

  DialogScript script;
  std::vector<TModalResult> after_ticks;
  script.AnswerForm([&](TCustomForm& form) {
    EXPECT_EQ(form.Caption(), "提示");
    ASSERT_TRUE(entered_.WaitFor(test::kQuoteWaitMs));
    ASSERT_TRUE(loop_.AdvanceClock(TfrmInfo_DS::kFirstTickMs));
    after_ticks.push_back(form.ModalResult());  // the pass still runs
    release_.Set();
    ASSERT_TRUE(test::SpinUntil([&] { return !Busy(); }));
    ASSERT_TRUE(loop_.AdvanceClock(TfrmInfo_DS::kWaitTickMs));
    after_ticks.push_back(form.ModalResult());
  });
  frm_->AfterDownload(true);
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(after_ticks, (std::vector<TModalResult>{kMrNone, kMrOk}));
  EXPECT_FALSE(FileExists(GetDownDateFileName()));
  std::vector<Org> merged;
  ASSERT_TRUE(ReadStkKFile(GetStkFileNameOfCode(1, kCode), merged));
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].base.close, 1234);
}

}  // namespace
}  // namespace qa::app
