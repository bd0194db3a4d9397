// The start-up QaStock shares with qa-cli: the hooks of the program's own
// lists and dates, each of which a lower folder reads.
#include "app/Startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/DownloadFrms.h"
#include "app/Globals.h"
#include "app/ListCommands.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainRun.h"
#include "app/MyStocks.h"
#include "app/Shutdown.h"
#include "app/UpdateFileFrm.h"
#include "chart/ChartItems.h"
#include "chart/StockImage.h"
#include "core/Globals.h"
#include "core/HookCensus.h"
#include "core/Stock.h"
#include "core/settings/ConfigFile.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/DywqRecords.h"
#include "views/StockGrid.h"
#include "quote/PersonalData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RequestCommands.h"
#include "quote/SignalTextSource.h"
#include "quote/ReplyHooks.h"
#include "tests/support/TempDir.h"
#include "views/DpPanel.h"
#include "views/ImageView.h"
#include "views/MinuteView.h"
#include "views/MultiStockView.h"
#include "views/NavBarHost.h"
#include "views/Overview.h"
#include "views/SidePanel.h"
#include "views/NewsGrid.h"
#include "views/StockGrid.h"
#include "views/StockGridView.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"

namespace qa::app {
namespace {

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.open = r.base.close = r.base.high = r.base.low = 1000;
  r.base.volume = 10;
  return r;
}

// Slots that the installers of the folders above this one fill (the
// program's entry calls them beside StartUp; this test program links none
// of them): the signal calculator and its DYWQ library, and every slot that
// names the part above filling it. qa-cli's start-up, which installs them
// as the program does, counts them all (QaCliStartupTest).
bool IsSignalsFolderSlot(const std::string& name) {
  if (name == "CalculateStockSectionsHook" || name == "StockCalcHook" || name == "DywqSectionRunsFactory") return true;
  for (const THookSlot& slot : HookSlots()) {
    if (slot.name == name) return !slot.filled_by.empty();
  }
  return false;
}

class QaStockStartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FreeDataManager();
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  test::TempDir dir_{true};
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
};

TEST_F(QaStockStartupTest, StartUpRegistersTheProgramsListsAndDates) {
  GetStockManager().ClearStocks();
  FreeQuoteStores();
  std::string list;
  ByteWriter w(list);
  RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
  RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
  dir_.Write("StockCode.dat", list);
  const RDataRecords_STK_ORG_K newest[] = {Org(490001, 20240620), Org(490001, 20240627), Org(600000, 20240627)};
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
  dir_.Write("MyStock.dat", "000001\r\n999999\r\n600000\r\n");
  StartUp();
  // The census: every slot of the shared start-up is set, but those the
  // folders above fill.
  // The signal calculator's two slots are filled by the signals folder's
  // installer, which the program's entry calls beside StartUp (qa-cli's
  // start-up test sees them set).
  std::vector<std::string> unfilled_after_start = UnfilledHookSlots(false);
  std::erase_if(unfilled_after_start, IsSignalsFolderSlot);
  EXPECT_EQ(unfilled_after_start, std::vector<std::string>{}) << HookTableText();

  // The my-stock list (known codes, file order), the current list a copy.
  ASSERT_EQ(MyStocks().size(), 2u);
  EXPECT_EQ(MyStocks()[0]->CodeText(), "000001");
  EXPECT_EQ(CurrentStockList(), MyStocks());
  // The watch list of the signal texts (quote).
  ASSERT_TRUE(WatchListSource());
  std::vector<int32_t> watched{7};
  WatchListSource()(watched);
  EXPECT_EQ(watched, (std::vector<int32_t>{1, 600000}));
  // The personal-data hooks (quote): list, save, indicator parameters.
  EXPECT_TRUE(IsMyStock(GetStockManager().FindStockByIntCode(600000)));
  ASSERT_TRUE(PersonalDataHooks().save_my_stocks);
  ASSERT_TRUE(PersonalDataHooks().save_my_stocks());
  EXPECT_EQ(dir_.Read("MyStock.dat"), "000001\r\n600000\r\n");
  EXPECT_TRUE(PersonalDataHooks().load_indicator_params);
  EXPECT_TRUE(PersonalDataHooks().reload_setting_values);
  // The my-stock range of the DYWQ filters (quote), beside the shown list's.
  EXPECT_TRUE(StockPassesRange(9, 600000));
  EXPECT_FALSE(StockPassesRange(9, 2));
  // The stock grids' my-stock list (views).
  ASSERT_NE(qa::MyStocks(), nullptr);
  EXPECT_TRUE(qa::MyStocks()->SameAsMyStocks(MyStocks()));
  // The local data dates from the marker stock, and the newest data date
  // (quote) as the largest of today, them and the real-time store's date.
  EXPECT_EQ(FirstDataDate(), 20240620);
  EXPECT_EQ(NewestDataDate(), 20240627);
  EXPECT_EQ(qa::LatestDataDate(0), 20240627);
  GetRealTimeData().SetDate(20240628);
  EXPECT_EQ(qa::LatestDataDate(0), 20240628);
  EXPECT_EQ(qa::LatestDataDate(20240701), 20240701);
  // The K-line views' windows (views): custom days, bar detail, history day.
  EXPECT_TRUE(AskCustomDays());
  EXPECT_NE(BarDetailWindow(), nullptr);
  EXPECT_TRUE(OpenHistoryDay());
  // The news grids' news window (views).
  EXPECT_TRUE(NewsWindowOpener());

  // The stock grids' user's-list check and name colour (views).
  ASSERT_NE(qa::MyStocks(), nullptr);
  EXPECT_TRUE(qa::MyStocks()->SameAsMyStocks(MyStocks()));
  EXPECT_FALSE(qa::MyStocks()->SameAsMyStocks({MyStocks()[0]}));
  EXPECT_NE(qa::MyStocks()->GetMyStockColor("600000", 0x123456), 0x123456u);
  EXPECT_EQ(qa::MyStocks()->GetMyStockColor("399001", 0x123456), 0x123456u);

  ShutDown();
  EXPECT_FALSE(AskCustomDays());
  EXPECT_EQ(BarDetailWindow(), nullptr);
  EXPECT_FALSE(NewsWindowOpener());
  EXPECT_EQ(qa::MyStocks(), nullptr);
  EXPECT_FALSE(PersonalDataHooks().my_stocks);
  EXPECT_FALSE(WatchListSource());
  EXPECT_FALSE(StockPassesRange(9, 600000));
  EXPECT_EQ(qa::MyStocks(), nullptr);
  EXPECT_TRUE(MyStocks().empty());
  EXPECT_EQ(qa::LatestDataDate(20240101), 20240101);  // unregistered: the given date
}

// The main window registers what the views and the reply handlers ask of
// it while it lives: the main-view host and the shown-codes answers (the
// kept index codes count as shown).
TEST_F(QaStockStartupTest, MainWindowRegistersItsHooks) {
  dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  StartUp();
  MessageLoop loop;
  TMainRunOptions run;
  run.live = false;
  bool shown = false;
  run.on_shown = [&](TMainFrm& frm) {
    shown = true;
    // The census: with the main window every slot is set, but those the
    // folders above fill. Left out here: the exit picture this test clears
    // and the voice prompts the program's session sets (this test runs no
    // session). The version-file updater is the window the run made after
    // the main window.
    std::vector<std::string> unfilled = UnfilledHookSlots(true);
    std::erase_if(unfilled, [](const std::string& name) {
      return name == "ShutdownHooks.show_exit_picture" || name == "SignalPrompts" || IsSignalsFolderSlot(name);
    });
    EXPECT_EQ(unfilled, std::vector<std::string>{}) << HookTableText();
    EXPECT_EQ(UnconnectedMainWindowEvents(), std::vector<std::string>{});
    // One view event left unconnected at a time: the census names it, and
    // only it.
    auto* kline = dynamic_cast<TBaseImageView*>(frm.View(TMainView::kKlineStock));
    auto* minute = dynamic_cast<TStockView_FS*>(frm.View(TMainView::kMinuteIndex));
    ASSERT_NE(kline, nullptr);
    ASSERT_NE(minute, nullptr);
    struct Unwire {
      const char* slot;
      std::function<std::function<void()>()> cut;  // cuts the event, returns its repair
    } cases[] = {
        {"MainWindow.KlineStock.OnStepStock",
         [&] {
           auto kept = kline->OnStepStock();
           kline->SetOnStepStock(nullptr);
           return std::function<void()>([=] { kline->SetOnStepStock(kept); });
         }},
        {"MainWindow.MinuteIndex.OnStepStock",
         [&] {
           auto kept = minute->OnStepStock();
           minute->SetOnStepStock(nullptr);
           return std::function<void()>([=] { minute->SetOnStepStock(kept); });
         }},
        {"MainWindow.KlineStock.TitleClick",  // the last of the five charts
         [&] {
           auto kept = kline->Chart(4).ParamIcon().OnClick();
           kline->Chart(4).ParamIcon().SetOnClick(nullptr);
           return std::function<void()>([=] { kline->Chart(4).ParamIcon().SetOnClick(kept); });
         }},
        {"MainWindow.KlineStock.IndicatorSwitch",
         [&] {
           auto kept = kline->Chart(4).SwitchButton().OnClick();
           kline->Chart(4).SetOnSwitchClick(nullptr);
           return std::function<void()>([=] { kline->Chart(4).SetOnSwitchClick(kept); });
         }},
        {"MainWindow.IndexStrip.OnSelectIndex",
         [&] {
           auto kept = frm.IndexStrip()->OnSelectIndex();
           frm.IndexStrip()->SetOnSelectIndex(nullptr);
           return std::function<void()>([&frm, kept] { frm.IndexStrip()->SetOnSelectIndex(kept); });
         }},
    };
    for (const Unwire& c : cases) {
      SCOPED_TRACE(c.slot);
      const std::function<void()> repair = c.cut();
      std::vector<std::string> one = UnfilledHookSlots(true);
      std::erase_if(one, [](const std::string& name) {
        return name == "ShutdownHooks.show_exit_picture" || name == "SignalPrompts" || IsSignalsFolderSlot(name);
      });
      EXPECT_EQ(one, std::vector<std::string>{c.slot});
      EXPECT_EQ(UnconnectedMainWindowEvents(), std::vector<std::string>{c.slot});
      repair();
      EXPECT_EQ(UnconnectedMainWindowEvents(), std::vector<std::string>{});
    }
    EXPECT_EQ(MainViewHost(), &frm);
    EXPECT_EQ(MainForm(), &frm);
    EXPECT_TRUE(IsStockCodeShown(490001));
    EXPECT_TRUE(IsStockCodeShown(399001));
    EXPECT_FALSE(IsStockCodeShown(600519));
    EXPECT_TRUE(StockPassesRange(5, 399001));
    EXPECT_EQ(frm.ViewMode(), kModeList);  // the first show goes to the list
    EXPECT_TRUE(SidePanelServices().RequestRange);  // the change-range rows' request
    frm.Close();
  };
  // The close runs the shutdown; the exit confirmation is answered OK and
  // the exit picture (a timed window on the fake clock) is left out.
  ShutdownHooks().confirm_exit = [] { return true; };
  ShutdownHooks().show_exit_picture = nullptr;
  (void)RunMainWindow(loop, run);
  ShutdownHooks().confirm_exit = nullptr;
  EXPECT_TRUE(ProgramStopEvent().IsSet());
  ProgramStopEvent().Reset();
  EXPECT_TRUE(shown);
  EXPECT_EQ(MainViewHost(), nullptr);
  EXPECT_FALSE(SidePanelServices().RequestRange);
  // The window took its own hooks with it.
  for (const THookSlot& slot : HookSlots()) {
    if (slot.owner == THookOwner::kMainWindow) {
      EXPECT_FALSE(slot.is_set()) << slot.name;
    }
  }
  ShutDown();
  for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
}

// The run makes the program's other forms right after the main window,
// hidden, and frees them before it: "显示数据下载信息" shows the download
// status window, a double-click on the status bar hides it and shows it
// again, and with no new line it closes itself 3 to 4 seconds after it was
// shown; the version-file updater is the hidden window's.
TEST_F(QaStockStartupTest, RunMakesTheFormsThatTheMenuAndTheStatusBarShow) {
  dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  StartUp();
  // The disclaimer read (the tool bars' first tick would show it).
  MutableStartupSettings().display_license = false;
  MessageLoop loop;
  TMainRunOptions run;
  run.live = false;
  bool shown = false;
  run.on_shown = [&](TMainFrm& frm) {
    shown = true;
    TScreen* screen = frm.Screen();
    ASSERT_NE(screen, nullptr);
    std::vector<std::string> captions;
    for (int i = 0; i < screen->FormCount(); ++i) {
      if (const TCustomForm* f = screen->Forms(i); f != nullptr && f != &frm) {
        EXPECT_FALSE(f->Visible()) << f->Caption();
        captions.push_back(f->Caption());
      }
    }
    for (const char* caption : {"数据下载情况 <市场有风险，投资需谨慎>", "下载历史数据", "UpdateFileFrm"}) {
      EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
    }
    EXPECT_TRUE(static_cast<bool>(VersionFileUpdater()));
    TDownLoadStatusFrm* status = TDownLoadStatusFrm::Current();
    ASSERT_NE(status, nullptr);

    TMenuItem* entry = frm.Menu().Items().FindPath("视图/显示数据下载信息");
    ASSERT_NE(entry, nullptr);
    entry->Click();
    loop.ProcessMessages();
    EXPECT_TRUE(status->Visible());

    TStatusBar* bar = frm.StatusBar();
    ASSERT_NE(bar, nullptr);
    const TPoint at = bar->ClientToScreen({bar->Width() / 2, bar->Height() / 2});
    for (const bool visible_after : {false, true}) {
      SCOPED_TRACE(visible_after);
      (void)screen->DoubleClick(at.x, at.y);
      loop.ProcessMessages();
      EXPECT_EQ(status->Visible(), visible_after);
    }
    // Shown again just now: no new line for 4 s closes it.
    loop.AdvanceClock(2000);
    EXPECT_TRUE(status->Visible());
    loop.AdvanceClock(2000);
    EXPECT_FALSE(status->Visible());
    frm.Close();
  };
  ShutdownHooks().confirm_exit = [] { return true; };
  ShutdownHooks().show_exit_picture = nullptr;
  (void)RunMainWindow(loop, run);
  ShutdownHooks().confirm_exit = nullptr;
  ProgramStopEvent().Reset();
  EXPECT_TRUE(shown);
  // Freed with the run.
  EXPECT_EQ(TDownLoadStatusFrm::Current(), nullptr);
  EXPECT_FALSE(static_cast<bool>(VersionFileUpdater()));
  MutableStartupSettings().display_license = true;
  ShutDown();
  for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
}

// What the views' parts look like with and without the start-up's wiring:
// the K-line and minute views' side columns, the list grids, the
// multi-stock panels and the overview's pivot graph.
struct WiredParts {
  int kline_column = 0, minute_column = 0;
  bool list_grid_ops = false, plain_multi_panel = false, pivot_is_industry = false;
};

WiredParts ProbeWiredParts() {
  WiredParts out;
  TScreen screen{1024, 768};
  TForm owner{&screen};
  auto kline = CreateView<TImageDisplayView>(&owner, 3);
  out.kline_column = kline->SideContent() != nullptr ? kline->SideContent()->ChildCount() : -1;
  auto minute = CreateView<TStockView_FS_PTGP>(&owner);
  if (minute->SidePanel()->ChildCount() == 1) {
    if (auto* column = dynamic_cast<TCompositeStockGraph*>(minute->SidePanel()->Children()[0])) {
      out.minute_column = column->ChildCount();
    }
  }
  out.list_grid_ops = dynamic_cast<IListGridOps*>(MakeListGrid(ListGridKind::kColligate).get()) != nullptr;
  out.plain_multi_panel = dynamic_cast<TPlainMultiStockPanel*>(MakeMultiStockPanel(2).get()) != nullptr;
  TStockGraph_HQYQ overview(false);
  overview.Tabs().SetTabIndex(kOverviewTabPivot);
  out.pivot_is_industry = dynamic_cast<TStockGraph_XGSJ*>(overview.PivotGraph()) != nullptr;
  return out;
}

TEST_F(QaStockStartupTest, StartUpWiresTheViewsPartsAndShutDownUndoesIt) {
  MessageLoop loop;
  StartUp(false);
  const WiredParts wired = ProbeWiredParts();
  EXPECT_EQ(wired.kline_column, 6);
  EXPECT_EQ(wired.minute_column, 6);
  EXPECT_TRUE(wired.list_grid_ops);
  EXPECT_FALSE(wired.plain_multi_panel);
  EXPECT_TRUE(wired.pivot_is_industry);
  ShutDown();
  const WiredParts bare = ProbeWiredParts();
  EXPECT_EQ(bare.kline_column, 0);
  EXPECT_EQ(bare.minute_column, 0);
  EXPECT_FALSE(bare.list_grid_ops);
  EXPECT_TRUE(bare.plain_multi_panel);
  EXPECT_FALSE(bare.pivot_is_industry);
}

TEST_F(QaStockStartupTest, StartUpGivesTheShutdownTheFeatureItemsHooks) {
  MessageLoop loop;
  StartUp(false);
  EXPECT_TRUE(ShutdownHooks().exit_check_started);
  EXPECT_TRUE(ShutdownHooks().may_close_now);
  ASSERT_TRUE(ShutdownHooks().update_ready);
  // Without a main window the program may close; no update was downloaded.
  EXPECT_FALSE(ShutdownHooks().exit_check_started());
  EXPECT_TRUE(ShutdownHooks().may_close_now());
  EXPECT_FALSE(ShutdownHooks().update_ready());
  // The list commands' windows and the chart commands of other units.
  EXPECT_TRUE(ListCommandHooks().download_history);
  EXPECT_TRUE(ListCommandHooks().message_list);
  ASSERT_TRUE(ListCommandHooks().newest_message);
  ListCommandHooks().newest_message(0);  // an empty store: nothing shows
  EXPECT_EQ(NewestMessageWindowIfAny(), nullptr);
  for (const char* name : {"actRODO_SZ", "mniMNSJ_Add", "mniMNSJ_Del", "mShowHigh", "mShowLow"}) {
    EXPECT_NE(FindMainCommand(name), nullptr) << name;
  }
  ShutDown();
  EXPECT_FALSE(ShutdownHooks().may_close_now);
  EXPECT_FALSE(ShutdownHooks().update_ready);
  EXPECT_FALSE(ListCommandHooks().message_list);
  EXPECT_EQ(FindMainCommand("actRODO_SZ"), nullptr);
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa::app
