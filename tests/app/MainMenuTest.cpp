// The main menu built from its table, the dispatch of every entry on a
// recording main window, the program's own small commands and the notice
// timer on the fake clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/MainFrm.h"
#include "app/MainMenuTable.h"
#include "app/MyStocks.h"
#include "app/NoticeTasks.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Log.h"
#include "core/TradeTime.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"
#include "views/InfoPanelWeb.h"
#include "views/NavBarHost.h"
#include "views/TabSetStk.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"

namespace qa::app {
namespace {

// The process starter is a plain function pointer and can carry no state, so it reaches the
// running test's list through this global. It is null outside a MainMenuTest fixture, and the
// starter then drops the line.
std::vector<std::string>* g_menu_test_started = nullptr;
// Starts no process. It joins the program and its arguments with single blanks, so a program
// without arguments is recorded as its bare name, with no trailing blank.
int MainMenuTestStarter(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  for (const auto& a : args) line += " " + a;
  if (g_menu_test_started != nullptr) g_menu_test_started->push_back(line);
  return 1;
}

// Records every launch of the result windows and the web services.
class MainMenuRecordingLaunchers : public TSignalResultLaunchers {
 public:
  // The list is borrowed, not owned. The tests pass a local vector that dies with the test body,
  // while the launchers stay installed until the fixture's destructor, so nothing may be launched
  // in between.
  explicit MainMenuRecordingLaunchers(std::vector<std::string>* out) : out_(out) {}
  void ShowFrmSCLD(TPoint) override { out_->push_back("scld"); }
  // The kind and the reload flag both go into the text, so a menu entry wired to the wrong kind or
  // without its reload shows up as a different string: kind 85 with reload gives "signal 85
  // reload".
  void ShowSignalResultForm(TWinControl*, bool reload, int kind) override {
    out_->push_back("signal " + std::to_string(kind) + (reload ? " reload" : ""));
  }
  void ShowFrmZXSS(TWinControl*, int type) override { out_->push_back("zxss " + std::to_string(type)); }
  void ShowRegionLevelSignalList(TWinControl*, bool request) override {
    out_->push_back(std::string("region ") + (request ? "request" : "show"));
  }
  void ShowFrmGDD_FST(TWinControl*, bool, bool reload) override {
    out_->push_back(std::string("gdd ") + (reload ? "reload" : ""));
  }
  void ShowRecommendation(TWinControl*, std::string_view cls, bool request) override {
    out_->push_back("show " + std::string(cls) + (request ? " request" : ""));
  }
  void ShowDisplaySignFrm() override { out_->push_back("display sign"); }

 private:
  std::vector<std::string>* out_;
};

// The same kind of recorder for the web pool launchers. Both recorders can write into one list,
// which lets a single table of cases cover entries of either sort.
class MainMenuRecordingPools : public TWebPoolLaunchers {
 public:
  explicit MainMenuRecordingPools(std::vector<std::string>* out) : out_(out) {}
  void ShowAITSForm() override { out_->push_back("ai"); }
  void ShowStockPool(TWinControl*, int pool) override { out_->push_back("pool " + std::to_string(pool)); }

 private:
  std::vector<std::string>* out_;
};

// A minute view showing its chart or its trade list.
class MainMenuMinuteProbe : public TBaseView, public IMinuteViewControl {
 public:
  using TBaseView::TBaseView;
  bool IsTradeList() const override { return trade_list; }
  // Any mode other than 0 counts as the trade list. Tests may also set the field directly, which
  // changes the view without telling the main window.
  void SetMode(int mode) override { trade_list = mode != 0; }
  bool trade_list = false;
};

// Builds a real main window over a temporary directory, a fake clock and scripted dialogs, with
// stub views in the slots. Launchers, the process starter, view factories, settings and the
// working directory are process-wide, so the constructor sets up what the tests share and the
// destructor puts it back for the next test.
class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    // Written before the main window is built, so that the file is already there for whatever
    // looks at the settings during construction.
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    for (int i = 0; i < kMainViewCount; ++i) {
      const auto slot = static_cast<TMainView>(i);
      // The slot is captured by value because the factory is called long after this loop iteration
      // has ended.
      RegisterMainViewFactory(slot, [slot](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
        // The minute slot gets the probe, so that a test can cast the current view to it and
        // switch its trade list flag.
        if (slot == TMainView::kMinuteStock) return std::make_unique<MainMenuMinuteProbe>(owner);
        return std::make_unique<TBaseView>(owner);
      });
    }
    // Comes after the factories are registered, so that the window finds one for each slot
    // whenever it creates a view.
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    g_menu_test_started = &started_;
    SetProcessStarter(&MainMenuTestStarter);
    saved_cwd_ = std::filesystem::current_path();
    // A command that writes to a relative path now puts its file into the temporary directory; the
    // old directory is kept to be restored by the destructor.
    std::filesystem::current_path(dir_.path());
  }
  ~MainMenuTest() override {
    // The directory is left before dir_ is destroyed, since some platforms refuse to remove a
    // directory that is still the current one.
    std::filesystem::current_path(saved_cwd_);
    SetProcessStarter(nullptr);
    g_menu_test_started = nullptr;
    SetSignalResultLaunchers(nullptr);
    SetWebPoolLaunchers(nullptr);
    // Destroyed by hand here, because as a plain member it would go only after this body, when the
    // factories are already cleared and the global settings freed.
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    // The settings are global; freeing them keeps the values one test writes, such as the
    // calculator or the web site, from reaching the next.
    FreeGlobalConfigs();
  }
  TMenuItem& Item(const char* name) {
    TMenuItem* item = frm_->MainMenuItem(name);
    EXPECT_NE(item, nullptr) << name;
    return *item;
  }
  // Reads the whole log afresh on each call. A log that does not exist yet gives an empty string,
  // so sizes can be compared before and after the first line is written.
  std::string LogText() {
    std::ifstream in(ProgramLogPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What clicking the entry did: "na" the not-available box, "box:<text>",
  // "form:<caption>", "log" a log line only, "" nothing seen.
  std::string Outcome(TMenuItem& item) {
    // Both sizes are taken before the click, so that dialogs and log lines left by earlier clicks
    // in the same test do not count.
    const size_t boxes = script_.Log().size();
    const size_t log_size = LogText().size();
    item.Click();
    if (script_.Log().size() > boxes) {
      // The first dialog the click opened decides the outcome. A dialog also wins over a log line:
      // an entry that shows a box and logs something is reported as the box.
      const auto& e = script_.Log()[boxes];
      // Only the beginning is compared, so a not-available box may carry further text after the
      // fixed part and still give "na".
      if (e.kind == "box") return e.text.starts_with(kNotAvailableText) ? "na" : "box:" + e.text;
      return e.kind + ":" + e.caption;
    }
    return LogText().size() > log_size ? "log" : "";
  }

  test::TempDir dir_{true};
  // Friday 28 June 2024, 10:00. Dates are day numbers with the time as a fraction of a day, hence
  // 10.0 / 24. The notice timer test counts its three days from this moment.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  std::vector<std::string> started_;
  std::filesystem::path saved_cwd_;
  // Declared last, so that the screen, the server list, the loop and the clock are built before
  // the window and outlive it.
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainMenuTest, MenuMatchesTheTrickyRows) {
  std::vector<std::string> tops;
  for (int i = 0; i < frm_->Menu().Items().Count(); ++i) {
    const TMenuItem* m = frm_->Menu().Items().Items(i);
    tops.push_back(m->Caption() + (m->Visible() ? "" : " (hidden)"));
  }
  EXPECT_EQ(tops, (std::vector<std::string>{"股票类别", "中线列表", "短线列表", "信号搜索", "视图(&V)", "工具(&T)",
                                            "内部工具 (hidden)", "未公开工具 (hidden)", "数据", "系统(&H)",
                                            "操盘必读(&R)", "帮助(&H)"}));
  struct Row {
    const char* name;
    const char* path;  // "" when hidden from the menu bar
    int64_t tag;
    bool visible;
    TShortCut shortcut;
    bool radio;
    const char* action;
  } rows[] = {
      {"mAllStockA", "股票类别/A股/沪深A股", 11, true, 0, false, ""},
      {"mStockZS_QT", "股票类别/其它/全球指数/其它指数", 225, true, 0, false, ""},
      {"mniKZQ_SH_SZ", "股票类别/可转债/全部可转债", 61, true, 0, false, ""},
      {"mAllStock", "股票类别/全部股票", 100, true, 0, false, ""},
      {"mTableList", "视图/股票列表", 0, true, kVkF1, true, ""},
      {"mMultiImage4", "视图/多股同列-4图", 0, true, 0, true, ""},
      {"mMultiImage9", "视图/多股同列-9图", 0, true, static_cast<TShortCut>(kVkF1 + 8), true, ""},
      {"mniStockPool", "信号搜索/dezav", 0, true, 0, false, "actBZT"},
      {"mniGPDZ", "帮助/特色栏目/股票定制", 0, false, 0, false, "actGPDZ"},
      {"mniZZFW", "工具/增值服务", 0, false, 0, false, "actZZFW"},
      {"mServerOption", "系统/服务器设置...", 0, false, 0, false, ""},
      {"mSearchWash", "内部工具/搜索洗刷刷", 0, false, 0, false, ""},
      {"N17", "未公开工具/生成拼音字库", 0, true, 0, false, ""},
      {"mniXTBK", "视图/工具条显示/系统板块", 0, true, 0, false, "actXTBK"},
      {"mConnectServer", "系统/连接服务器...", 0, true, 0, false, "ActionConnectServer"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TMenuItem& item = Item(r.name);
    // A path drops the accelerator mark of a caption: the top menu "视图(&V)" appears as "视图" in
    // "视图/股票列表". Looking the path up must lead back to the same object, which also shows that no
    // earlier entry has the same path.
    EXPECT_EQ(item.Path(), r.path);
    EXPECT_EQ(frm_->Menu().Items().FindPath(r.path), &item);
    EXPECT_EQ(item.Tag(), r.tag);
    // This is the entry's own flag and not whether it can be seen: N17 is visible although its top
    // menu "未公开工具" is hidden.
    EXPECT_EQ(item.Visible(), r.visible);
    // F-key codes are consecutive, so kVkF1 + 8 in the table is F9.
    EXPECT_EQ(item.ShortCut(), r.shortcut);
    EXPECT_EQ(item.RadioItem(), r.radio);
    if (r.radio) {
      EXPECT_EQ(item.GroupIndex(), kMainMenuViewGroup);
    }
    // An entry without an action compares as the empty string, which is what the table holds for
    // it.
    EXPECT_EQ(item.Action() != nullptr ? item.Action()->Name() : std::string(), r.action);
  }
  // The run-time submenus are there, empty, for the feature items to fill.
  for (const char* name : {"mMyStockKind", "mniStockSeek_DX_QS", "mniStockSeek_DX_RS", "mStockList_BZT_2",
                           "mStockList_YSS", "mGridStyle"}) {
    EXPECT_EQ(Item(name).Count(), 0) << name;
  }
  EXPECT_EQ(Item("mSysStockKind").Items(5)->Caption(), "沪深300板块");
  // Actions: categories, AutoCheck toggles, hidden ones, the three kept off the menu.
  struct Act {
    const char* name;
    const char* caption;
    const char* category;
    bool auto_check;
    bool visible;
  } acts[] = {
      {"actBZT", "dezav", "View", false, true},
      {"actXTBK", "系统板块", "DisplayTools", true, true},
      {"ActionDisplayToolbar", "常用工具", "DisplayTools", false, true},
      {"actMFSG", "免费索股", "TSLM", false, true},
      {"actZNM", "智能马", "DYWQ", false, true},
      {"actStockList_PZYG", "盘中云股", "DYWQ", false, true},
      {"actFYSS_QPlus", "actFYSS_QPlus", "FYSS", false, true},
      {"actZWX_SSXG", "子午线实时选股", "ZWX", false, true},
      {"actYKJS", "盈亏计算", "Tool", false, true},
      {"actKKW", "KK网", "Tool", false, false},
      {"actSYJQ", "使用技巧", "Tool", false, true},
      {"ActionZommin", "缩小", "Tool", false, true},
      {"actGPDZ", "股票定制", "Tool", false, false},
      {"ActionUpList", "上升趋势", "Tool", false, true},
  };
  // The action list's actions: those of the entries and the others.
  std::set<std::string> names;
  for (const TMainMenuRow& r : MainMenuRows()) {
    // The set merges an action used by several entries, and rows without an action are skipped;
    // the count below is therefore of distinct names, not of rows.
    if (r.action != nullptr) names.insert(r.action);
  }
  for (const TMainActionRow& r : MainExtraActionRows()) names.insert(r.name);
  EXPECT_EQ(names.size(), 154u);
  for (const std::string& name : names) EXPECT_NE(frm_->Actions().Find(name), nullptr) << name;
  for (const Act& a : acts) {
    SCOPED_TRACE(a.name);
    TAction* act = frm_->Actions().Find(a.name);
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->Caption(), a.caption);
    EXPECT_EQ(act->Category(), a.category);
    EXPECT_EQ(act->AutoCheck(), a.auto_check);
    EXPECT_EQ(act->Visible(), a.visible);
    EXPECT_EQ(act->ShortCut(), 0);
  }
}

TEST_F(MainMenuTest, HiddenActionKeepsItsEntryHiddenAndHiddenMenusRunThroughActions) {
  TMenuItem& gpdz = Item("mniGPDZ");
  TAction* gpdz_action = gpdz.Action();
  // Showing the entry by hand does not last. Detaching and attaching the action again makes the
  // entry take over the action's hidden state, whatever was set before.
  gpdz.SetVisible(true);  // visible in the form
  gpdz.SetAction(nullptr);
  gpdz.SetAction(gpdz_action);
  EXPECT_FALSE(gpdz.Visible());
  TMenuItem button("股票定制");  // a further client, as a tool button
  button.SetAction(gpdz_action);
  EXPECT_FALSE(button.Visible());
  // An entry of a hidden menu runs when its shared action is run.
  std::vector<std::string> launched;
  SetSignalResultLaunchers(std::make_unique<MainMenuRecordingLaunchers>(&launched));
  // Runs the command by its action's name, without going through a menu entry. The recorder proves
  // that it reaches the same launcher, with kind 113 and the reload flag.
  EXPECT_TRUE(frm_->RunCommand("actFYSS_KPlus"));
  EXPECT_EQ(launched, (std::vector<std::string>{"signal 113 reload"}));
  // An empty outcome means neither a dialog nor a log line; the effect is seen in the recorder
  // alone, here as "region show", a call with the request flag off.
  EXPECT_EQ(Outcome(Item("N121")), "");
  EXPECT_EQ(launched.back(), "region show");
}

TEST_F(MainMenuTest, F1ShowsAnEmptyListAndF9NineCharts) {
  // The list is global, so it is emptied here to make the status panel's count of 0 independent of
  // what ran before.
  CurrentStockList().clear();
  // IsShortCut does more than test the key: it also runs the matching entry, which is why the view
  // mode has changed on the next line.
  EXPECT_TRUE(frm_->Menu().IsShortCut(kVkF1, 0));
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_EQ(frm_->StatusPanelText(0), "总共0只股票");
  EXPECT_TRUE(frm_->Menu().IsShortCut(static_cast<uint16_t>(kVkF1 + 8), 0));
  EXPECT_EQ(frm_->ViewMode(), kModeNineCharts);
  // Fails in one case: the list entry is checked while the nine-chart entry is not.
  EXPECT_TRUE(Item("mMultiImage9").Checked() || !Item("mTableList").Checked());
}

TEST_F(MainMenuTest, InstalledLaunchersGetTheirKinds) {
  std::vector<std::string> launched;
  SetSignalResultLaunchers(std::make_unique<MainMenuRecordingLaunchers>(&launched));
  SetWebPoolLaunchers(std::make_unique<MainMenuRecordingPools>(&launched));
  // Starts at -1, a value no expected tag has, so a command that was never called cannot pass for
  // one called with 201.
  int64_t board = -1;
  SetMainCommand("BoardList", [&board](TMainFrm&, int64_t tag) { board = tag; });
  struct Case {
    const char* entry;
    const char* want;
  } cases[] = {
      {"mniGSS", "signal 85 reload"},        {"mniNGSS", "signal 117 reload"},
      {"mniJJZF_NGGZ", "signal 140 reload"}, {"mniJJGC", "signal 147 reload"},
      {"mniFYSS_WPlus", "signal 86 reload"}, {"mniLXXD", "zxss 1"},
      {"mniStockList_KPL", "show TFrmKPL request"}, {"mniZWX_SSXG", "show TFrmZWX_SSXG request"},
      {"mRtRegionLevelSignalSearch", "region request"}, {"mniDYWQ_GDD_FS", "gdd reload"},
      {"mniSCLD", "scld"},                   {"mniQAAI", "ai"},
      {"mniTool_YJGC_GPCC", "pool 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Emptied for each case, so that the comparison below also catches an entry that launches
    // twice or launches something extra.
    launched.clear();
    EXPECT_EQ(Outcome(Item(c.entry)), "");
    EXPECT_EQ(launched, (std::vector<std::string>{c.want}));
  }
  // The board list goes through a named main command instead of a launcher, and what it receives
  // is the entry's tag, 201 here.
  EXPECT_EQ(Outcome(Item("mStockZS_HK")), "");
  EXPECT_EQ(board, 201);
  // The handler refers to the local variable board, so it is taken out before that variable goes
  // out of scope.
  SetMainCommand("BoardList", nullptr);
}

TEST_F(MainMenuTest, OwnSmallCommands) {
  EXPECT_EQ(Outcome(Item("N28")), "box:当前软件版本为：2026");
  EXPECT_EQ(script_.Log().back().caption, kProgramTitle);
  GetSysConfig().IniFile().WriteString("Setting", "ContactMail", "boss@example.com");
  // The text is put together from the setting written just above, so the box follows the settings
  // at the time of the click.
  EXPECT_EQ(Outcome(Item("mniN84")), "box:董事长邮箱：boss@example.com");
  // "计算搜索数据(短线)": No does nothing.
  script_.AnswerBox(kIdNo);
  EXPECT_EQ(Outcome(Item("mniCalcData_DX")), "box:计算搜索数据(短线)需要几分钟时间，你是否继续？");
  // Resets the three caches to date 0, so that the dates found after the Yes below must come from
  // that run.
  for (int k = 0; k < 3; ++k) DataManager().GetStockData_DX_QS(k)->Reset();
  EXPECT_EQ(DataManager().GetStockData_DX_QS(0)->Date(), 0);
  // Yes makes the day, week and month caches of the newest date.
  frm_->SetNewestDate(20240628);
  // The answer has to be queued before the click, because the box is answered while the click is
  // still running.
  script_.AnswerBox(kIdYes);
  EXPECT_EQ(Outcome(Item("mniCalcData_DX")), "box:计算搜索数据(短线)需要几分钟时间，你是否继续？");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(DataManager().GetStockData_DX_QS(k)->Date(), 20240628) << k;
  // The data manager is reached through a global accessor, so its caches are emptied again instead
  // of being left filled for later tests.
  for (int k = 0; k < 3; ++k) DataManager().GetStockData_DX_QS(k)->Reset();
  // The two notice windows.
  struct Notice {
    const char* entry;
    const char* caption;
    int width, height;
  } notices[] = {{"mniTZLC_FXTS", "投资理财风险提示", 567, 440}, {"mniLCAQ", "投资理财安全警示", 572, 337}};
  for (const Notice& n : notices) {
    EXPECT_EQ(Outcome(Item(n.entry)), std::string("form:") + n.caption);
  }
  EXPECT_EQ(frm_->GetFrmInfo_FXTS().ClientWidth(), 567);
  EXPECT_EQ(frm_->GetFrmInfo_LCAQ().ClientHeight(), 337);
  // Compares addresses: asking twice gives the same window, not a new one each time.
  EXPECT_EQ(&frm_->GetFrmInfo_LCAQ(), &frm_->GetFrmInfo_LCAQ());
}

TEST_F(MainMenuTest, PinyinFileHas180FullLines) {
  Item("N17").Click();
  const std::string text = dir_.Read("pyzk.txt");
  // A line is 50 codes of two bytes and a newline, 101 bytes. The exact size also rules out a
  // carriage return before the newline.
  ASSERT_EQ(text.size(), 180u * 101u);
  EXPECT_EQ(text.substr(0, 2), "\xA1\xA1");
  for (size_t line = 0; line < 180; ++line) EXPECT_EQ(text[line * 101 + 100], '\n');
  // The last written code: line 180 ends with code 9000 (lead 0xFE, trail 0xFB... counted from A1A1).
  const int last = 180 * 50 - 1;
  // Bytes 98 and 99 of a line are its fiftieth code, just before the newline at 100. The cast is
  // needed because a plain char may be signed and would then compare as negative.
  EXPECT_EQ(static_cast<unsigned char>(text[179 * 101 + 98]), 161 + last / 95);
  EXPECT_EQ(static_cast<unsigned char>(text[179 * 101 + 99]), 161 + last % 95);
}

TEST_F(MainMenuTest, CalculatorAndValueAddedServiceMends) {
  TIniFile& ini = GetSysConfig().IniFile();
  ini.WriteString("Setting", "Calculator", "my-calc");
  Item("mCalculator").Click();
  EXPECT_EQ(started_, (std::vector<std::string>{"my-calc"}));

  // The user id and password are chosen with characters that have a meaning in a URL: a blank, an
  // ampersand, an equals sign and a slash.
  GetSysConfig().GetZH().SetUserID("u 1&x");
  GetSysConfig().GetZH().SetPassword("p=w/d");
  ini.WriteString("Web", "SoftwareSite", "http://127.0.0.1:1");
  // With an http site the click leaves a log line and opens no web window; the https site below is
  // what gets one.
  EXPECT_EQ(Outcome(*frm_->MainMenuItem("mniZZFW")), "log");
  EXPECT_EQ(frm_->MenuWebWindow(), nullptr);
  ini.WriteString("Web", "SoftwareSite", "https://127.0.0.1:1/");
  EXPECT_TRUE(frm_->RunCommand("actZZFW"));
  ASSERT_NE(frm_->MenuWebWindow(), nullptr);
  // The site's trailing slash is not doubled in the address. Each special character is escaped:
  // the blank becomes %20, & becomes %26, = becomes %3D and / becomes %2F, so the password cannot
  // split the query.
  EXPECT_EQ(static_cast<TFrmWeb*>(frm_->MenuWebWindow())->PendingURL(),
            "https://127.0.0.1:1/TGzz/index.aspx?account=u%201%26x&password=p%3Dw%2Fd");
  // The password must not reach the log, neither as typed nor, in the next check, in its escaped
  // form.
  EXPECT_EQ(LogText().find("p=w/d"), std::string::npos);
  EXPECT_EQ(LogText().find("p%3Dw"), std::string::npos);
}

TEST_F(MainMenuTest, TabStripFollowsTheMinuteView) {
  ASSERT_NE(frm_->StockTabs(), nullptr);
  TTabSet_STK& tabs = *frm_->StockTabs();
  frm_->SetViewMode(kModeMinute);
  EXPECT_TRUE(tabs.Visible());
  auto* minute = dynamic_cast<MainMenuMinuteProbe*>(frm_->CurrentView());
  ASSERT_NE(minute, nullptr);
  ASSERT_EQ(frm_->CurrentMinuteView(), minute);
  // Set directly on the view, behind the main window's back. The tab strip catches up when
  // SyncWithMinuteView reads the view's state.
  minute->trade_list = true;
  frm_->SyncWithMinuteView();
  EXPECT_EQ(tabs.TabIndex(), kStkTabTrades);
  minute->trade_list = false;
  frm_->SyncWithMinuteView();
  EXPECT_EQ(tabs.TabIndex(), kStkTabMinute);
  frm_->SetViewMode(kModeKline);
  // With the K-line view in front there is no minute view to follow, so callers have to expect
  // null here.
  EXPECT_EQ(frm_->CurrentMinuteView(), nullptr);
}

TEST(NoticeTasksTest, DueTicks) {
  const double monday = *conv::YmdToDate(20240624);  // a Monday
  const double saturday = *conv::YmdToDate(20240629);
  // Turns a time of day into a fraction added to the day number: 09:30:00 is 34200 seconds, and
  // 34200 / 86400 is about 0.396.
  auto at = [](double day, int h, int m, int s) { return day + (h * 3600 + m * 60 + s) / 86400.0; };
  // A last time of 0 stands for no due tick so far, and then a connected tick is due even on a
  // Saturday night. Otherwise four minutes must have passed and the moment must lie in a session,
  // whose closing instant still counts: 11:30:00 is due, 11:30:01 is not.
  struct Case {
    const char* what;
    bool connected;
    double last;
    double now;
    bool due;
  } cases[] = {
      {"disconnected", false, 0, at(monday, 10, 0, 0), false},
      {"first tick on a Saturday night", true, 0, at(saturday, 22, 0, 0), true},
      {"Saturday after a due tick", true, at(saturday, 22, 0, 0), at(saturday, 23, 0, 0), false},
      {"09:30:00", true, at(monday, 9, 0, 0), at(monday, 9, 30, 0), true},
      {"11:30:00", true, at(monday, 11, 0, 0), at(monday, 11, 30, 0), true},
      {"11:30:01", true, at(monday, 11, 0, 0), at(monday, 11, 30, 1), false},
      {"12:59:59", true, at(monday, 11, 0, 0), at(monday, 12, 59, 59), false},
      {"13:00:00", true, at(monday, 11, 0, 0), at(monday, 13, 0, 0), true},
      {"15:00:00", true, at(monday, 14, 0, 0), at(monday, 15, 0, 0), true},
      {"3 min 59 s", true, at(monday, 10, 0, 0), at(monday, 10, 3, 59), false},
      {"4 min", true, at(monday, 10, 0, 0), at(monday, 10, 4, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The trading state passed to NoticeTickDue is read from the current clock, so the clock has
    // to stand at the case's own time while it is evaluated.
    FakeClock clock(c.now);
    ScopedClock scoped(clock);
    EXPECT_EQ(NoticeTickDue(c.connected, c.last, c.now, GetTradeTime(490001).IsTradingNow()), c.due);
  }
}

// Between due ticks the timer sleeps to the next moment one can fall due.
TEST(NoticeTasksTest, SleepsToTheNextPossibleDueTick) {
  const double monday = *conv::YmdToDate(20240624);
  const double friday = *conv::YmdToDate(20240628);
  auto at = [](double day, int h, int m, int s) { return day + (h * 3600 + m * 60 + s) / 86400.0; };
  const TTradeTime& sessions = GetTradeTime(490001);
  // The sessions are passed as a question about any moment, because the function has to look ahead
  // to times the clock has not reached.
  auto in_session = [&sessions](double t) { return sessions.InSessionAt(t); };
  // The sleep ends at the next possible due moment, within limits. From 11:26 four minutes reach
  // 11:30, still in session: 240000 ms. From 11:28 they reach 11:32, so the next chance is 13:00,
  // 92 minutes off, and the longest sleep applies. At 12:50 the open is ten minutes away: 600000
  // ms. With a single second left the result is kNoticeTickMs.
  struct Case {
    const char* what;
    bool connected;
    double last;
    double now;
    int ms;
  } cases[] = {
      {"never due", true, 0, at(monday, 10, 0, 0), kNoticeFirstMs},
      {"never due, disconnected", false, 0, at(monday, 10, 0, 0), kNoticeFirstMs},
      {"disconnected after a due tick", false, at(monday, 10, 0, 0), at(monday, 10, 0, 0), kNoticeTickMs},
      {"due in the morning session", true, at(monday, 10, 0, 0), at(monday, 10, 0, 0), 240000},
      {"woken a little early", true, at(monday, 10, 0, 0), at(monday, 10, 3, 59), kNoticeTickMs},
      {"four minutes reach the morning close", true, at(monday, 11, 26, 0), at(monday, 11, 26, 0), 240000},
      {"past the morning close: the longest sleep", true, at(monday, 11, 28, 0), at(monday, 11, 28, 0),
       kNoticeLongestMs},
      {"lunch: to the afternoon's open", true, at(monday, 11, 30, 0), at(monday, 12, 50, 0), 600000},
      {"lunch, between whole minutes", true, at(monday, 11, 30, 0), at(monday, 12, 59, 30), 30000},
      {"before the open", true, at(monday - 3, 15, 0, 0), at(monday, 9, 20, 0), 600000},
      {"after the close", true, at(monday, 14, 58, 0), at(monday, 14, 58, 0), kNoticeLongestMs},
      {"Friday night", true, at(friday, 15, 0, 0), at(friday, 22, 0, 0), kNoticeLongestMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NoticeNextTickMs(c.connected, c.last, c.now, in_session), c.ms);
  }
}

// The timer as it runs: the first 60 s tick at which the service is up is
// due, then every four minutes of the sessions, and the session opens; it
// wakes no more than that, where a tick every 3 s would wake tens of
// thousands of times over a weekend.
TEST_F(MainMenuTest, NoticeTimerFallsDueInTheSessionsAndSleepsBetween) {
  bool connected = false;
  // The lambda refers to the local flag, so setting connected further down brings the service up
  // without another call.
  frm_->SetNoticeConnected([&connected] { return connected; });
  TTimer& timer = frm_->Timer("tmrNoticeTasks");
  EXPECT_TRUE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), kNoticeFirstMs);
  // The window's other timers stay off: three days of the pointer look
  // would take minutes.
  for (const char* other : {"yHideCoolBarTimer", "tmrHXX", "Timer2", "tmrWindowState", "tmrDownloadWait"}) {
    frm_->Timer(other).SetEnabled(false);
  }
  // Counts each wake of the timer, due or not. The limit it is held to at the end is 62 due ticks
  // plus 4 * 70 = 280 for the long sleeps, 342 in all.
  int ticks = 0;
  std::vector<std::string> due;
  double last = 0;
  // Takes the place of the timer's handler, so it has to call NoticeTick itself; without that call
  // nothing would fall due and the interval would not be adjusted.
  timer.SetOnTimer([&] {
    ++ticks;
    frm_->NoticeTick();
    // A tick that is not due leaves the last notice time alone, so a changed value marks a due
    // tick, and its time is the one recorded.
    if (frm_->LastNoticeTime() != last) {
      last = frm_->LastNoticeTime();
      due.push_back(conv::FormatDateTime("mmdd hh:nn:ss", last));
    }
  });
  // Friday 10:00: the service comes up within the first minute.
  loop_.AdvanceClock(kNoticeFirstMs);
  EXPECT_TRUE(due.empty());
  EXPECT_EQ(timer.Interval(), kNoticeFirstMs) << "nothing happens while disconnected";
  connected = true;
  // To Monday 10:00.
  const int64_t days = 3LL * 86400 * 1000;
  // The first minute has already passed, so it is taken off; the clock stops exactly three days
  // after Friday 10:00.
  loop_.AdvanceClock(days - kNoticeFirstMs);
  std::vector<std::string> expected;
  auto every_four = [&](const char* day, int from, int to) {  // minutes of the day
    // The end is included, which matters at the closes: from 10:02 to 11:30 is 602 to 690 in
    // minutes, giving 23 entries with 11:30 as the last.
    for (int m = from; m <= to; m += 4) {
      char text[32];
      std::snprintf(text, sizeof text, "%s %02d:%02d:00", day, m / 60, m % 60);
      expected.push_back(text);
    }
  };
  every_four("0628", 10 * 60 + 2, 11 * 60 + 30);  // 10:02 is the first 60 s tick
  every_four("0628", 13 * 60, 15 * 60);
  // Starts at the open, since far more than four minutes have passed since Friday 15:00. The tick
  // after 09:58 would be 10:02, beyond the point where the clock stops.
  every_four("0701", 9 * 60 + 30, 9 * 60 + 58);
  EXPECT_EQ(due, expected);
  // 23 + 31 due ticks on Friday, 8 on Monday; outside the sessions sleeps
  // of 15 minutes, 4 an hour for about 68 hours.
  EXPECT_LE(ticks, 62 + 4 * 70) << "a tick every 3 s would be 86,000";
}

}  // namespace
}  // namespace qa::app
