// The main window as the program starts it (every hook of the start-up
// registered, the built-in views, no window of the later subsystems
// installed): a walk over every menu entry, action and tool button, and the
// idle pass over the real menus and actions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/FeatureItems.h"
#include "app/FeatureItemsMenus.h"
#include "app/Features.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MainViews.h"
#include "app/MyStocks.h"
#include "app/OptionFrms.h"
#include "app/Shutdown.h"
#include "app/Startup.h"
#include "chart/IndicatorParams.h"
#include "chart/ResultWindowLaunchers.h"
#include "chart/SearchServices.h"
#include "core/Globals.h"
#include "core/IndicatorBlocks.h"
#include "core/Period.h"
#include "core/Log.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Threads.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ToolBars.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/GridStyles.h"
#include "views/NewInformationFrm.h"

namespace qa::app {
namespace {

std::vector<std::string>* g_walk_started = nullptr;
int MainMenuWalkStarter(const std::string& program, const std::vector<std::string>&) {
  if (g_walk_started != nullptr) g_walk_started->push_back(program);
  return 1;
}

// Records the floating windows the menu opens and closes.
class MainMenuWalkLaunchers : public TSignalResultLaunchers {
 public:
  explicit MainMenuWalkLaunchers(std::vector<std::string>* out) : out_(out) {}
  void ShowRecommendation(TWinControl*, std::string_view cls, bool) override {
    out_->push_back("show " + std::string(cls));
  }
  void CloseRecommendation(std::string_view cls) override { out_->push_back("close " + std::string(cls)); }

 private:
  std::vector<std::string>* out_;
};

class MainMenuWalkTest : public ::testing::Test {
 protected:
  MainMenuWalkTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n[Setting]\nCalculator=my-calc\n");
    saved_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    StartUp(false);
    RegisterBuiltInMainViews();
    (void)LoadProcessGridStyles(dir_.path(), nullptr);
    g_walk_started = &started_;
    SetProcessStarter(&MainMenuWalkStarter);
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    frm_->SetBounds(0, 0, 1200, 760);
  }
  ~MainMenuWalkTest() override {
    ShutdownHooks().confirm_exit = nullptr;
    ProgramStopEvent().Reset();
    frm_.reset();
    SetSignalResultLaunchers(nullptr);
    SetProcessStarter(nullptr);
    g_walk_started = nullptr;
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    FreeNewInformationFrm();
    ShutDown();
    FreeProcessGridStyles();
    FreeDataManager();
    FreeQuoteStores();
    std::filesystem::current_path(saved_cwd_);
  }

  TMenuItem& Item(const char* name) {
    TMenuItem* item = frm_->MainMenuItem(name);
    EXPECT_NE(item, nullptr) << name;
    return *item;
  }
  size_t LogSize() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(ProgramLogPath(), ec);
    return ec ? 0 : static_cast<size_t>(size);
  }
  // What running `run` showed: "na" the not-available box, "box", "form",
  // "file" a file dialog, "log" a log line only, "" nothing seen.
  std::string Outcome(const std::function<void()>& run) {
    const size_t shown = script_.Log().size();
    const size_t log_size = LogSize();
    run();
    if (script_.Log().size() > shown) {
      const auto& e = script_.Log()[shown];
      if (e.kind == "box") return e.text.starts_with(kNotAvailableText) ? "na" : "box";
      return e.kind == "form" ? "form" : "file";
    }
    return LogSize() > log_size ? "log" : "";
  }

  test::TempDir dir_{true};
  std::filesystem::path saved_cwd_;
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  std::vector<std::string> started_;
  std::unique_ptr<TMainFrm> frm_;
};

// The entries that reach the windows of the later subsystems (stock search
// and statistics, signal result windows and recommendation panels, the
// stock pools and the AI window): the not-available box while those are
// not installed. No other entry may show it. With everything installed no
// entry shows it (tests/results/ProgramMenuWalkTest.cpp).
const std::set<std::string> kMainMenuWalkBoxEntries = {
    // 碧波通宝 lists and searches
    "mStockList_H", "mStockList_L", "mBaseSearch_H_D", "mBaseSearch_H_W", "mBaseSearch_H_M", "mBaseSearch_H_ZDY",
    "mBaseSearch_L_D", "mBaseSearch_L_W", "mBaseSearch_L_M", "mBaseSearch_L_ZDY", "mAdvanceSearch_H",
    "mAdvanceSearch_L",
    // the search dialogs of the trend, down-days and region-level lists; 搜二
    "mZxTrendQuery", "mDxTrendQuery", "mZxTrendPriceQuery", "mRegionLevelSignalSearch", "mRtRegionLevelSignalSearch",
    // 盈亏计算, 大搜索, 子午线
    "mniYKJS", "mniCXG", "mniGSS", "mniNGSS", "mniLXSZ", "mniLXXD", "mniGPZT_CS", "mniBWSS_LZ", "mniZWX_DLYSS_ZX",
    "mniSearch_JX", "mniZWX_YSS", "mniZWX_JZZ", "mniZWX_DLYSS", "mniZWX_JCTG", "mniZWX_ZDY_DLYSS", "mniZWX_SJSC",
    // 澜岳荐股
    "mniJGTJ", "mniZNM", "mniZZT", "mniZDN", "mniJJKQ", "mniCSJY", "mniHXMT", "mniQLZY", "mniWLCK", "mniFRCS",
    "mniHBDF", "mniFMTK", "mniHKED", "mniSPBW", "mniSGYX", "mniKZJY", "mniCJKJ", "mniYZQT", "mniJDFJ", "mniSZDT",
    "mniCSZJ", "mniJNZB", "mniKJKC", "mniDXYX", "mniBBCY", "mniQAAI", "mniZTB", "mniHNT", "mniCFQ", "mniXYJG",
    "mniCKMM", "mniBWSS", "mniStockList_PZYG", "mniLHYC_TGHD_MX", "mniJHTS", "mniJJGC", "mniFXTS", "mniJJDB",
    "mniJYTS1", "mniNLTX", "mniSZXM", "mniQSGTJ", "mniStockList_KPL", "mniZWX_SSXG", "mniSSXH", "mniJJZF_NGGZ",
    // 丰盈搜索, 股票雷达, 股票搜索, dozu图, 高级云搜索, 股票池, 分时图高低点, 数据统计
    "mniFYSS", "mniFYSS_A", "mniFYSS_B", "mniFYSS_K", "mniFYSS_M", "mniFYSS_W", "mniFYSS_WPlus", "mniSCLD",
    "mniZXGLD", "mniSCLD_ZFTJ", "mniSearch_GP_ZNXG", "mniSearch_GP_ZDPH", "mniDYWQ_QSSS", "mniSearch_WR",
    "mniDYWQ_DXCX", "mniSearch_GP_LXSZ", "mniRODO_TJ", "mniRODO_SS", "mniStockList_YSS_All", "mniStockList_YSS_PZ",
    "mniSearch_YSS_A", "mSearch_YSS_B", "mniTool_YJGC_GPCA", "mniTool_YJGC_GPCB", "mniTool_YJGC_GPCC",
    "mniDYWQ_GDD_FS", "mniSearch_GP_ZFTJ", "mniDYWQ_GLTJ2", "mniSSXH_GLTJ", "mniSSXH_PLTJ",
    // 悬浮窗口
    "mniJHJN", "mniZNJG_XFC",
    // 内部工具 and 未公开工具 (hidden menus)
    "mZhiBiaoXuanGu", "N52", "N102", "mStockStat_UD_L", "mStockStat_UD_H", "mAdvanceSearch_H_R",
    "mAdvanceSearch_L_R", "mniDYWQ_GLTJ", "N121", "mAverageStat", "N123", "KKFFT1",
    // 状态查看, 免费索股
    "mniJSZT_CK", "mniMFSG",
};

// Entries whose whole effect is on the window itself (a view, a list, a
// mark, a file, a started program): nothing shown, nothing logged.
const std::set<std::string> kMainMenuWalkQuiet = {
    // the signal lists (empty without data), the lists and views
    "mZxBuySignal", "mZxSaleSignal", "mZxUpList", "mZxDownList", "mDxBuySignal", "mDxSaleSignal", "mDxUpList",
    "mDxDownList", "mZxDxBuyList", "mZxDxSaleList", "mZxDxUpList", "mZxDxDownList", "mSearchWash",
    // windows shown without a request, and the server's commands while
    // disconnected (nothing is sent)
    "N66", "mNewestOperateRemind", "mDisplayDownLoadMsg", "mAddNewMessage", "mDisconnectServer", "mUpdateSysKind",
    "N67", "N68", "mMyStock", "mAllStockA", "mStockClass", "mSzStockA", "mBjStockA", "mShStockB", "mSzStockB",
    "mAllStockB", "mShFund", "mSzFund", "mAllFund", "N36", "N40", "mniBKZS", "N41", "mniStock_KCB_CDR",
    "mniStockList_RZRQ", "mStockZS_HK", "mStockZB_HK", "mStockCYB_HK", "mStockZS_US", "mStockNYSE_US",
    "mStockNASDAQ_US", "mStockAMEX_US", "mStockZS_QQ", "mStockZS_YZ", "mStockZS_OZ", "mStockZS_MZ", "mStockZS_AZ",
    "mStockZS_QT", "mniStock_KCB", "mStockCYB", "mniKZQ_SH", "mniKZQ_SZ", "mniKZQ_SH_SZ", "mAllStock",
    "mniStockPool", "mOneImage", "mTwoImage", "mThreeImage", "mFourImage", "mFiveImage", "mTableList",
    "mMultiImage4", "mMultiImage9", "mDisplayToolbar", "N9", "mDisplayDateTitle", "mDisplayStockClass", "mniXTBK",
    "mDisplayViewBar", "mniJBGJ", "mDisplayZxListBar", "mDisplayDxListBar", "mniRODO", "mniGPTJ", "mniGPSS",
    "mniZWX", "mniJXSS", "mniTSLM2", "actZNJG1", "mniYSS", "N95", "N49", "mniAllHideToolBar", "mCalculator",
    "N17", "mConnectServer", "N11",
};

TEST_F(MainMenuWalkTest, EveryEntryDispatchesOrShowsTheBox) {
  const auto rows = MainMenuRows();
  std::set<std::string> boxes, quiet;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TMainMenuRow& r = rows[i];
    const std::string name = r.name;
    if (r.cmd == TMenuCmd::kSubmenu || name == "mExitSystem") continue;
    SCOPED_TRACE(name);
    TMenuItem& item = Item(r.name);
    const std::string got = Outcome([&] { item.Click(); });
    if (got == "na") boxes.insert(name);
    if (got.empty()) quiet.insert(name);
    switch (r.cmd) {
      case TMenuCmd::kNone:
      case TMenuCmd::kBrowser:
      case TMenuCmd::kWebWindow: EXPECT_EQ(got, "log") << "no address set"; break;
      case TMenuCmd::kViewMode: EXPECT_EQ(frm_->ViewMode(), r.n); break;
      default: break;
    }
  }
  auto diff = [](const std::set<std::string>& got, const std::set<std::string>& want) {
    std::string out;
    for (const auto& n : got) {
      if (!want.contains(n)) out += " +" + n;
    }
    for (const auto& n : want) {
      if (!got.contains(n)) out += " -" + n;
    }
    return out;
  };
  EXPECT_EQ(diff(boxes, kMainMenuWalkBoxEntries), "") << "entries on the not-available box";
  EXPECT_EQ(diff(quiet, kMainMenuWalkQuiet), "") << "entries with nothing shown or logged";
  EXPECT_EQ(started_, (std::vector<std::string>{"my-calc"})) << "nothing but the calculator starts";
}

TEST_F(MainMenuWalkTest, EveryActionAndToolButtonRuns) {
  // Every action of the list: it runs, or what it shows or logs says why.
  for (int i = 0; i < frm_->Actions().Count(); ++i) {
    TAction& a = frm_->Actions().Actions(i);
    if (a.Name() == "ActionExit") continue;
    SCOPED_TRACE(a.Name());
    bool ran = false;
    const std::string got = Outcome([&] { ran = frm_->RunCommand(a.Name()); });
    EXPECT_TRUE(ran || !got.empty());
  }
  // Every button of the cool bar's tool bars: a hidden action keeps its
  // button hidden; the others run their command (only windows of the later
  // subsystems answer with the box).
  std::set<std::string> boxes;
  TCoolBar& bar = frm_->CoolBar();
  for (int b = 0; b < bar.BandCount(); ++b) {
    auto* tools = dynamic_cast<TToolBar*>(bar.Band(b)->Control());
    if (tools == nullptr) continue;
    for (TToolButton* button : tools->Buttons()) {
      TAction* a = button->Action();
      SCOPED_TRACE(tools->Name() + "/" + button->Caption());
      if (a != nullptr && MainActionHidden(a->Name())) {
        EXPECT_FALSE(button->Visible());
        continue;
      }
      // The plate and index buttons have their own tests; a disabled
      // button takes no click.
      if (a == nullptr || !button->Enabled()) continue;
      const std::string got = Outcome([&] { (void)frm_->RunCommand(a->Name()); });
      if (got == "na") boxes.insert(a->Name());
    }
  }
  std::set<std::string> menu_boxes;
  for (const TMainMenuRow& r : MainMenuRows()) {
    if (r.action != nullptr && kMainMenuWalkBoxEntries.contains(r.name)) menu_boxes.insert(r.action);
  }
  for (const std::string& name : boxes) {
    EXPECT_TRUE(menu_boxes.contains(name)) << name << " shows the box but opens no window of the later subsystems";
  }
}

// The buttons of the list, index and view bars do the menus' jobs when
// clicked: a list in the list view, the index's chart, the multi-chart
// views; none answers with the not-available box.
TEST_F(MainMenuWalkTest, ListIndexAndViewButtonsDoTheMenusJobs) {
  // The bar stays shown: 自动隐藏 off, as the user sets it.
  if (GetSysConfig().GetGJL().GetAutoHideToolBar()) {
    ASSERT_TRUE(frm_->RunCommand("actAutoHideToolBar"));
  }
  frm_->Show();
  ASSERT_TRUE(frm_->CoolBar().Visible());
  const size_t shown = script_.Log().size();
  struct Case {
    const char* bar;
    const char* caption;
    int mode;          // the view mode after the click
    const char* code;  // the stock shown after the click ("" not checked)
  } cases[] = {
      {"ViewBar", "全部股票", kModeList, ""},
      {"StockClassBar", "上证指数", kModeKline, "490001"},
      {"StockClassBar", "上证180", kModeKline, "490010"},
      {"StockClassBar", "深圳综指", kModeKline, "399106"},
      {"StockClassBar", "深圳成指", kModeKline, "399001"},
      {"StockClassBar", "上证Ｂ股", kModeKline, "490003"},
      {"StockClassBar", "深圳Ｂ股", kModeKline, "399108"},
      {"StockClassBar", "上海指数", kModeList, ""},
      {"StockClassBar", "深圳指数", kModeList, ""},
      {"StockClassBar", "全部指数", kModeList, ""},
      {"ZxListBar", "买入信号", kModeList, ""},
      {"ZxListBar", "卖出信号", kModeList, ""},
      {"ZxListBar", "买入排行", kModeList, ""},
      {"ZxListBar", "卖出排行", kModeList, ""},
      {"DxListBar", "买入信号", kModeList, ""},
      {"DxListBar", "卖出信号", kModeList, ""},
      {"DxListBar", "买入排行", kModeList, ""},
      {"DxListBar", "卖出排行", kModeList, ""},
      // Last: a list shows in the multi-chart mode chosen last.
      {"ViewBar", "4股同列", kModeFourCharts, ""},
      {"ViewBar", "9股同列", kModeNineCharts, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bar) + "/" + c.caption);
    frm_->SetViewMode(c.mode == kModeKline ? kModeList : kModeKline);
    TToolButton* button = nullptr;
    for (TToolButton* b : frm_->ToolBarByName(c.bar)->Buttons()) {
      if (b->Caption() == c.caption) button = b;
    }
    ASSERT_NE(button, nullptr);
    // The user's click at the button's middle.
    const TPoint at = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
    ASSERT_LT(at.x, frm_->Left() + frm_->Width()) << "out of reach";
    EXPECT_TRUE(screen_.Click(at.x, at.y));
    loop_.PumpUntilIdle();
    EXPECT_EQ(frm_->ViewMode(), c.mode);
    if (c.code[0] != '\0') {
      EXPECT_EQ(frm_->CurrentCode(), c.code);
    }
  }
  EXPECT_EQ(script_.Log().size(), shown) << script_.Log().back().text;
  frm_->Hide();
  // The hints of the list buttons stay theirs.
  for (TToolButton* b : frm_->ToolBarByName("ZxListBar")->Buttons()) {
    EXPECT_TRUE(b->Hint().starts_with("澜岳中线")) << b->Caption() << " " << b->Hint();
  }
}

TEST_F(MainMenuWalkTest, LineStyleCommandsChooseTheirGridStyle) {
  struct Case {
    const char* command;  // an entry's name or an action's
    const char* style;
  } cases[] = {{"N67", "短线"}, {"N68", "中线"}, {"ActionRegionLevel", "域加级别"}, {"ActionShortLine", "短线"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    frm_->SetViewMode(kModeKline);
    EXPECT_TRUE(frm_->RunCommand(c.command));
    ASSERT_NE(ProcessGridStyles(), nullptr);
    EXPECT_EQ(frm_->FormManager().GridStyles().StyleIndex(), ProcessGridStyles()->IndexOfStyle(c.style));
    EXPECT_EQ(frm_->ViewMode(), kModeList);
  }
  // 向前 in the list steps the history date; without history the box says so.
  EXPECT_EQ(Outcome([&] { (void)frm_->RunCommand("ActionPageBack"); }), "box");
  EXPECT_NE(script_.Log().back().text.find("历史查询库"), std::string::npos);
}

TEST_F(MainMenuWalkTest, FloatingWindowEntriesKeepTheirState) {
  std::vector<std::string> launched;
  SetSignalResultLaunchers(std::make_unique<MainMenuWalkLaunchers>(&launched));
  struct Case {
    const char* entry;
    std::function<bool()> stored;
    const char* cls;
  } cases[] = {
      {"mniJHJN", [] { return GetSysConfig().GetGJL().GetJHJN(); }, "TFrmJHJN"},
      {"mniZNJG_XFC", [] { return GetSysConfig().GetZNJG_XFC().GetVisible(); }, "TFrmZNJG_XFC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    launched.clear();
    TMenuItem& item = Item(c.entry);
    EXPECT_FALSE(item.Checked());
    item.Click();
    EXPECT_TRUE(item.Checked());
    EXPECT_TRUE(c.stored());
    frm_->IdlePass();
    EXPECT_TRUE(item.Checked()) << "the idle pass keeps the stored state";
    item.Click();
    EXPECT_FALSE(item.Checked());
    EXPECT_FALSE(c.stored());
    EXPECT_EQ(launched, (std::vector<std::string>{std::string("show ") + c.cls, std::string("close ") + c.cls}));
  }
  // A new window reads the stored state.
  Item("mniJHJN").Click();
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
  EXPECT_TRUE(Item("mniJHJN").Checked());
  EXPECT_FALSE(Item("mniZNJG_XFC").Checked());
}

TEST_F(MainMenuWalkTest, ChosenColoursAreSavedAndReadBack) {
  script_.AnswerForm([](TCustomForm& form) {
    auto* colors = dynamic_cast<TColorOptionFrm*>(&form);
    ASSERT_NE(colors, nullptr);
    colors->ColorPanel(0).SetColor(0x123456);  // K线阳线颜色
    colors->ColorPanel(6).SetColor(0x202020);  // 背景颜色
    colors->LineBoldBox().SetChecked(true);
    form.SetModalResult(kMrOk);
  });
  Item("mColorSet").Click();
  EXPECT_EQ(GlobalIndicatorParams().UpKline, 0x123456);
  // Read back as at the next start.
  FreeGlobalConfigs();
  RDataRecord_ZBCS zb;
  RDataRecord_XHCS xh;
  LoadColors(GetSysConfig(), zb, xh);
  EXPECT_EQ(zb.UpKline, 0x123456);
  EXPECT_EQ(zb.ImageBackColor, 0x202020);
  EXPECT_TRUE(zb.LineBold);
}

// The idle pass over the window's own menus and actions.
TEST_F(MainMenuWalkTest, IdlePassOnTheRealMenus) {
  struct Case {
    uint8_t period;
    int custom;
    int panes;
    std::vector<const char*> checked;
  } cases[] = {
      {kPeriodDay, 0, 2, {"mDayLine", "mThreeImage"}},
      {kPeriodWeek, 0, 0, {"mWeekLine", "mOneImage"}},
      {kPeriodCustom, 5, 4, {"mniPeriod_Day5", "mFiveImage"}},
      {kPeriodCustom, 30, 1, {"mCustomLine", "mTwoImage"}},
  };
  TPopupMenu* popup = frm_->ChartPopup("mImagePopupMenu");
  ASSERT_NE(popup, nullptr);
  auto find = [&](const char* name) -> TMenuItem* {
    if (TMenuItem* item = frm_->MainMenuItem(name)) return item;
    std::function<TMenuItem*(TMenuItem&)> walk = [&](TMenuItem& parent) -> TMenuItem* {
      for (int i = 0; i < parent.Count(); ++i) {
        if (parent.Items(i)->Name() == name) return parent.Items(i);
        if (TMenuItem* found = walk(*parent.Items(i))) return found;
      }
      return nullptr;
    };
    return walk(popup->Items());
  };
  const char* marks[] = {"mDayLine", "mWeekLine", "mniPeriod_Day5", "mCustomLine",
                         "mOneImage", "mTwoImage", "mThreeImage", "mFiveImage"};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.period));
    frm_->SetCustomPeriod(c.custom);
    frm_->SetChartPeriod(c.period);
    frm_->SetPaneCount(c.panes);
    frm_->IdlePass();
    for (const char* name : marks) {
      TMenuItem* item = find(name);
      ASSERT_NE(item, nullptr) << name;
      bool want = false;
      for (const char* n : c.checked) want = want || std::string_view(n) == name;
      EXPECT_EQ(item->Checked(), want) << name;
    }
  }
  // Offline: connecting is on, the server's commands off.
  frm_->IdlePass();
  EXPECT_TRUE(Item("mConnectServer").Enabled());
  for (const char* name : {"mDisconnectServer", "mGetNewDataFromNet", "mDownLoadHistoryData", "mUpdateSysKind",
                           "mUpdate"}) {
    EXPECT_FALSE(Item(name).Enabled()) << name;
  }
  // The fixed hidden commands and the hidden menu.
  EXPECT_FALSE(Item("mniMFSG").Visible());
  EXPECT_FALSE(Item("mniZTB").Visible());
  EXPECT_FALSE(Item("mInnerTools").Visible());
  // The band toggles follow their bands.
  TMenuItem& bar = Item("mDisplayViewBar");
  const bool shown = bar.Checked();
  frm_->ToggleBand("ViewBar");
  frm_->IdlePass();
  EXPECT_EQ(bar.Checked(), !shown);
  // A second pass changes nothing.
  std::vector<std::string> before;
  auto state = [&](const char* name) {
    // The plate groups' submenus are rebuilt by the plate item.
    const TMenuItem* item = frm_->MainMenuItem(name);
    return item == nullptr ? std::string()
                           : std::to_string(item->Enabled()) + std::to_string(item->Visible()) +
                                 std::to_string(item->Checked());
  };
  for (const TMainMenuRow& r : MainMenuRows()) before.push_back(state(r.name));
  frm_->IdlePass();
  size_t i = 0;
  for (const TMainMenuRow& r : MainMenuRows()) EXPECT_EQ(before[i++], state(r.name)) << r.name;
}

}  // namespace
}  // namespace qa::app
