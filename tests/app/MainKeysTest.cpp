// The main window's keyboard without a server: typed text in the code box
// and the typed-code list, picks, the typed commands, the next-period cycle,
// the Esc step by mode, the short cuts, Backspace and the key guard.
#include "app/MainKeys.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/MainMessages.h"
#include "core/Period.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"

namespace qa::app {
namespace {

// Stands in for the real views behind the main window. It writes each key it is given into a log
// owned by the fixture, so a test can tell whether the window kept a key for itself or passed it
// on. The log pointer is not owned and must outlive the view.
class KeysProbeView : public TBaseView {
 public:
  KeysProbeView(TWinControl* owner, std::string name, std::vector<std::string>* log)
      : TBaseView(owner), name_(std::move(name)), log_(log) {}
  // The return value tells the window whether the view used the key. With takes_keys set, Esc and
  // Enter stop here and the window leaves its mode alone.
  bool KeyPress(char32_t key) override {
    log_->push_back(name_ + " press " + std::to_string(static_cast<int>(key)));
    return takes_keys;
  }
  void KeyDown(uint16_t key, TShiftState) override {
    log_->push_back(name_ + " down " + std::to_string(key));
    // Runs after the log entry is written, so a test can send another key while this one is still
    // being handled, and a second entry would show that it got through.
    if (on_key_down) on_key_down();
  }
  bool takes_keys = false;
  std::function<void()> on_key_down;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// Builds a real TMainFrm whose views are probes and whose commands only write a log line. Tests
// feed keys to the window's handlers or through the screen, then check mode, code, period, code
// box and log. Both kinds of record share log_: "<view name> press/down <key>" from the probes and
// "run <action>" from the commands.
class MainKeysTest : public ::testing::Test {
 protected:
  // The ini file, the view factories and the stocks are all set up before the window is made. The
  // actions come after it, because they are looked up in the window's own action list.
  MainKeysTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    for (int i = 0; i < kMainViewCount; ++i) {
      const auto slot = static_cast<TMainView>(i);
      // The window's side owns the view through the returned unique_ptr; the fixture keeps only a
      // raw pointer. The lambda captures this, so the factory must not stay registered once the
      // fixture is gone.
      RegisterMainViewFactory(slot, [this, slot](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
        auto v = std::make_unique<KeysProbeView>(owner, std::string(MainViewName(slot)), &log_);
        probes_.push_back(v.get());
        return v;
      });
    }
    // The stock manager is global, so these entries would leak into later tests if the destructor
    // did not clear them. The codes overlap on purpose: 166000 ends with 6000, while 600000 and
    // 600016 begin with it.
    TStockManager& m = GetStockManager();
    m.AddStockByCode(166000, "测试基金", 0);
    m.AddStockByCode(600000, "浦发银行", 0);
    m.AddStockByCode(600016, "民生银行", 0);
    m.AddStockByCode(601318, "中国平安", 0);
    m.AddStockByCode(600275, "新疆天业", 0);
    m.AddStockByCode(91000006, "上证衍生", 0);  // a derived index series
    m.AddOrUpdate("hk00005", "港A汇丰", 4);  // another market's stock
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    // An action the window already has is reused, a missing one is added; either way its handler
    // is replaced, so running the command leaves a log line instead of doing its work. Capturing
    // the bare pointer is fine because the names are string literals.
    for (const char* name : {"MyStock", "SetMyStock", "actZXG_ADD", "Back", "mStockClass", "mSzFund"}) {
      TAction& a = frm_->Actions().Find(name) != nullptr ? *frm_->Actions().Find(name) : frm_->Actions().Add(name);
      a.SetOnExecute([this, name](TAction&) { log_.push_back(std::string("run ") + name); });
    }
    // Looked up without a fallback, unlike the names above: the window must have registered this
    // action itself.
    frm_->Actions().Find("actZXG_DEL")->SetOnExecute([this](TAction&) { log_.push_back("run actZXG_DEL"); });
    frm_->SetBounds(0, 0, 1024, 740);
  }
  ~MainKeysTest() override {
    // The window goes first, while the stocks, configs and log it may use still exist. Then the
    // factories are unset, since they hold this fixture's address, and the hooks are emptied,
    // since a test may have stored a lambda that refers to its own locals.
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    SetMainMessageHooks({});
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }
  // Sends characters straight to the key-press handler, without key-down or short-cut handling.
  // The key is a fresh local each time because the handler takes it by reference and sets it to 0
  // when it consumes it.
  void Type(std::string_view text) {
    for (char c : text) {
      char32_t key = static_cast<unsigned char>(c);
      frm_->FormKeyPress(key);
    }
  }
  // Enter as a key press; true when the window consumed it.
  bool Enter() {
    char32_t key = '\r';
    frm_->FormKeyPress(key);
    return key == 0;
  }
  std::vector<std::string> ListLines() const {
    std::vector<std::string> out;
    const TStringItems& items = frm_->TypedCodeList().Items();
    for (int i = 0; i < items.Count(); ++i) out.push_back(items[i]);
    return out;
  }
  // Keeps only the command records and drops their four-character "run " prefix; rfind with
  // position 0 is a starts-with test. Probe records begin with a view name and are left out.
  std::vector<std::string> Runs() const {
    std::vector<std::string> out;
    for (const std::string& s : log_) {
      if (s.rfind("run ", 0) == 0) out.push_back(s.substr(4));
    }
    return out;
  }

  test::TempDir dir_{true};
  // Time stands still at 10:00 on 28 June 2024: the date's day number plus 10/24 of a day.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  TServerInfoList servers_;
  std::vector<std::string> log_;
  std::vector<KeysProbeView*> probes_;
  // Declared last so that it is destroyed before the screen, server list and log that the window
  // and its views point to. Keep it below them.
  std::unique_ptr<TMainFrm> frm_;
};

// Each row types a text, optionally selects an entry, and presses Enter. With nothing selected the
// first entry is picked: "6000" lists 166000, 600000 and 600016 and opens 166000, while selecting
// index 2 opens 600016.
TEST_F(MainKeysTest, TypedTextFillsTheListAndEnterPicks) {
  using V = std::vector<std::string>;
  struct Case {
    const char* typed;
    int select;  // list entry selected before Enter (-1: none)
    const char* box;
    V lines;
    // False when Enter found nothing to carry out, as with "9100", whose list is empty; the key is
    // then left non-zero.
    bool consumed;
    int mode_after;
    const char* code_after;
  } cases[] = {
      // No command begins with 6000; stocks match at the start or the end.
      {"6000", -1, "6000", {"166000 测试基金", "600000 浦发银行", "600016 民生银行"}, true, kModeKline, "166000"},
      // The exact code wins over the selected entry.
      {"600000", 0, "600000", {"600000 浦发银行"}, true, kModeKline, "600000"},
      {"6000", 2, "6000", {"166000 测试基金", "600000 浦发银行", "600016 民生银行"}, true, kModeKline, "600016"},
      // 中小企业 is listed; picking it does nothing.
      {"9", -1, "9", {"9  中小企业", "91 1分钟", "92 5分钟", "93 15分钟", "94 30分钟", "95 60分钟", "96 日线",
                      "97 周线", "98 月线", "99 10分钟"}, false, kModeList, "000001"},
      // The derived index series never shows.
      {"9100", -1, "9100", {}, false, kModeList, "000001"},
      // Letters match the pinyin initials.
      {"zgpa", -1, "ZGPA", {"601318 中国平安"}, true, kModeKline, "601318"},
      {"XJ", -1, "XJ", {"600275 新疆天业"}, true, kModeKline, "600275"},
      // A seventh character is swallowed.
      {"6000001", -1, "600000", {"600000 浦发银行"}, true, kModeKline, "600000"},
      // Another market's code is longer: it is taken whole; a ninth
      // character is swallowed.
      {"hk00005", -1, "HK00005", {"hk00005 港A汇丰"}, true, kModeKline, "hk00005"},
      {"hk000055x", -1, "HK000055", {}, false, kModeList, "000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    frm_->SetViewMode(kModeList);
    // Sets the current code to 000001, which the rows without a pick expect to find unchanged. The
    // list mode is set again afterwards so that every row starts from it.
    frm_->ShowStockChart("000001");
    frm_->SetViewMode(kModeList);
    Type(c.typed);
    EXPECT_EQ(frm_->CodeBoxText(), c.box);
    EXPECT_EQ(ListLines(), c.lines);
    // The list opens even when nothing matches, so the rows with no lines expect it visible too.
    EXPECT_EQ(frm_->TypedCodeList().Visible(), true);
    if (c.select >= 0) frm_->TypedCodeList().SetItemIndex(c.select);
    EXPECT_EQ(Enter(), c.consumed);
    EXPECT_EQ(frm_->ViewMode(), c.mode_after);
    EXPECT_EQ(frm_->CurrentCode(), c.code_after);
    // The box and the list are cleared whether or not Enter led to a pick.
    EXPECT_EQ(frm_->CodeBoxText(), "");
    EXPECT_FALSE(frm_->TypedCodeList().Visible());
    EXPECT_TRUE(ListLines().empty());
  }
}

// Calls ExecuteTypedCode directly, so neither the code box nor the list takes part. The same code
// can act differently by mode: "05" switches between K-line and minute, is accepted without effect
// in the six-list ranking, and is refused in the list.
TEST_F(MainKeysTest, TypedCommandsByMode) {
  struct Case {
    const char* code;
    int mode;
    bool ok;
    int mode_after;
    // A period code may also change the mode: "92" typed in the minute chart moves to the K-line
    // at 5 minutes, while "97" in the four charts stays there and only sets the week.
    int period_after;  // -1: unchanged (day)
    const char* run;   // the command run, "" for none
  } cases[] = {
      {"05", kModeKline, true, kModeMinute, -1, ""},
      {"05", kModeMinute, true, kModeKline, -1, ""},
      {"05", kMode6XRanking, true, kMode6XRanking, -1, ""},
      {"05", kModeList, false, kModeList, -1, ""},
      {"10", kModeKline, true, kModeF10, -1, ""},
      {"10", kModeMinute, true, kModeF10, -1, ""},
      {"10", kModeF10, true, kModeKline, -1, ""},
      {"10", kModeList, false, kModeList, -1, ""},
      {"92", kModeMinute, true, kModeKline, kPeriodMin5, ""},
      {"99", kModeKline, true, kModeKline, kPeriodMin10, ""},
      {"97", kModeFourCharts, true, kModeFourCharts, kPeriodWeek, ""},
      {"96", kModeList, true, kModeList, -1, ""},
      {"08", kModeKline, true, kModeKline, kPeriodWeek, ""},
      {"08", kModeList, false, kModeList, -1, ""},
      {"03", kModeList, true, kModeKline, -1, ""},
      {"31", kModeList, true, kMode6XRanking, -1, ""},
      {"84", kModeList, true, kMode8XRanking, -1, ""},
      {"1", kModeList, true, kModeList, -1, "mStockClass"},
      {"8", kModeList, true, kModeList, -1, "mSzFund"},
      {"06", kModeKline, true, kModeKline, -1, "MyStock"},
      {"9", kModeList, false, kModeList, -1, ""},
      {"77", kModeList, false, kModeList, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " in " + std::to_string(c.mode));
    // Every row starts from the day period, so "08", the step to the next period, gives the week.
    frm_->SetChartPeriod(kPeriodDay);
    frm_->SetViewMode(c.mode);
    log_.clear();
    EXPECT_EQ(frm_->ExecuteTypedCode(c.code), c.ok);
    EXPECT_EQ(frm_->ViewMode(), c.mode_after);
    EXPECT_EQ(frm_->ChartPeriod(), c.period_after < 0 ? kPeriodDay : c.period_after);
    const std::vector<std::string> runs = Runs();
    // An empty run string means no command at all, so it must become an empty vector and not a
    // vector holding one empty string.
    EXPECT_EQ(runs, *c.run ? std::vector<std::string>{c.run} : std::vector<std::string>{});
  }
  frm_->SetViewMode(kModeList);
  ASSERT_TRUE(frm_->ExecuteTypedCode("04"));
  // The code changes to 399001 although the fixture added no such stock.
  EXPECT_EQ(frm_->CurrentCode(), "399001");
}

TEST_F(MainKeysTest, NextPeriodCyclesThroughEveryPeriodOnce) {
  // The full cycle in order, starting after the day and ending on it. Fifteen presses therefore
  // visit each period once and return to the start; a new period has to be added here at its place
  // in the cycle.
  const std::vector<int> want = {kPeriodWeek,  kPeriodMonth, kPeriodQuarter, kPeriodYear,  kPeriodCustom,
                                 kPeriodMin1,  kPeriodMin5,  kPeriodMin10,   kPeriodMin15, kPeriodMin30,
                                 kPeriodMin60, kPeriodMin80, kPeriodMin90,   kPeriodMin120, kPeriodDay};
  frm_->SetChartPeriod(kPeriodDay);
  frm_->SetViewMode(kModeKline);
  std::vector<int> got;
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(frm_->FormShortCut(kVkF1 + 7, 0));  // F8
    got.push_back(frm_->ChartPeriod());
  }
  EXPECT_EQ(got, want);
  // The period commands are actions by name, for the tool bars and menus.
  ASSERT_NE(frm_->Actions().Find("mMinStockData30"), nullptr);
  EXPECT_TRUE(frm_->RunCommand("mMinStockData30"));
  EXPECT_EQ(frm_->ChartPeriod(), kPeriodMin30);
  // The named command shares F8's cycle: from 30 minutes it goes on to 60.
  EXPECT_TRUE(frm_->RunCommand(std::string(kNextPeriodAction)));
  EXPECT_EQ(frm_->ChartPeriod(), kPeriodMin60);
}

TEST_F(MainKeysTest, EscStepByMode) {
  struct Case {
    // Only the price table's result depends on this: entered from the minute chart, Esc returns
    // there; entered from the day data, it goes to the K-line.
    int from;      // mode before the current one (for the price table)
    int mode;
    int want;
  } cases[] = {
      {kModeKline, kModeNineCharts, kModeList},      {kModeKline, kModeFourCharts, kModeList},
      {kModeKline, kMode8XRanking, kMode8XRanking},  {kModeKline, kModeList, kModeList},
      {kModeMinute, kModePriceTable, kModeMinute},   {kModeDayData, kModePriceTable, kModeKline},
      {kModeKline, kModeCompare, kModeKline},        {kModeKline, kModeF10, kMode6XRanking},
      {kModeMinute, kModeKline, kMode6XRanking},     {kModeKline, kModeBZT, kMode6XRanking},
      {kModeKline, kModeDayData, kMode6XRanking},    {kModeKline, kModeMinute, kMode6XRanking},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.mode));
    // Visiting the ranking first makes it the list mode to which the K-line, minute, F10, BZT and
    // day-data rows return. Without this step those rows would depend on the row before.
    frm_->SetViewMode(kMode6XRanking);  // the last list mode
    frm_->SetViewMode(c.from);
    frm_->SetViewMode(c.mode);
    // Set directly and not typed, because typing opens the list and the Esc key would then only
    // close it. The text is there to show that the step also empties the box.
    frm_->SetCodeBoxText("60");
    EXPECT_TRUE(frm_->EscStep());
    EXPECT_EQ(frm_->ViewMode(), c.want);
    EXPECT_EQ(frm_->CodeBoxText(), "");
  }
  // An open list is only closed; a view that wants Esc takes it.
  frm_->SetViewMode(kModeNineCharts);
  Type("60");
  ASSERT_TRUE(frm_->TypedCodeList().Visible());
  EXPECT_TRUE(frm_->FormShortCut(kVkEscape, 0));
  EXPECT_FALSE(frm_->TypedCodeList().Visible());
  EXPECT_EQ(frm_->CodeBoxText(), "");
  EXPECT_EQ(frm_->ViewMode(), kModeNineCharts);
  // The cast holds because every view slot was registered with a factory that makes KeysProbeView.
  static_cast<KeysProbeView*>(frm_->CurrentView())->takes_keys = true;
  EXPECT_TRUE(frm_->EscStep());
  EXPECT_EQ(frm_->ViewMode(), kModeNineCharts);
}

// Function keys are written as an offset from F1, so F3 is kVkF1 + 2. Unhandled keys such as Left,
// Down and F2 are left for others. Some rows are handled yet change no mode and run no logged
// command, such as Insert in the list: the key still counts as used.
TEST_F(MainKeysTest, ShortCutTable) {
  struct Case {
    const char* name;
    uint16_t key;
    TShiftState shift;
    int mode;
    bool handled;
    int mode_after;
    const char* run;
  } cases[] = {
      {"F3", kVkF1 + 2, 0, kModeList, true, kModeKline, ""},
      {"F5", kVkF1 + 4, 0, kModeKline, true, kModeMinute, ""},
      {"F6", kVkF1 + 5, 0, kModeList, true, kModeList, "MyStock"},
      {"Alt+Z", 'Z', kSsAlt, kModeList, true, kModeList, "MyStock"},
      {"Alt+X", 'X', kSsAlt, kModeList, true, kModeList, "SetMyStock"},
      {"F7", kVkF1 + 6, 0, kModeList, true, kModeList, ""},
      {"F12", kVkF1 + 11, 0, kModeList, true, kModeList, ""},
      {"F10", kVkF1 + 9, 0, kModeKline, true, kModeF10, ""},
      {"Insert in 0", kVkInsert, 0, kModeKline, true, kModeKline, "actZXG_ADD"},
      {"Insert in 1", kVkInsert, 0, kModeList, true, kModeList, ""},
      {"Delete in 1", kVkDelete, 0, kModeList, true, kModeList, "actZXG_DEL"},
      {"Alt+D in 0", 'D', kSsAlt, kModeKline, true, kModeKline, ""},
      {"Left", kVkLeft, 0, kModeKline, false, kModeKline, ""},
      {"Down", kVkDown, 0, kModeList, false, kModeList, ""},
      {"Ctrl+Z", 'Z', kSsCtrl, kModeList, false, kModeList, ""},
      {"F2", kVkF1 + 1, 0, kModeList, false, kModeList, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frm_->SetViewMode(c.mode);
    log_.clear();
    EXPECT_EQ(frm_->FormShortCut(c.key, c.shift), c.handled);
    EXPECT_EQ(frm_->ViewMode(), c.mode_after);
    EXPECT_EQ(Runs(), *c.run ? std::vector<std::string>{c.run} : std::vector<std::string>{});
  }
  // Alt+3: three panes, stored.
  EXPECT_TRUE(frm_->FormShortCut('3', kSsAlt));
  // The pane setting counts from zero, so Alt+3 gives 2 here and in the ini file. The default of
  // -1 in the read below tells a missing entry from a stored one.
  EXPECT_EQ(frm_->PaneCount(), 2);
  EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "ViewType", -1), 2);
  // Ctrl+F toggles the forecast bars in mode 0 only.
  int toggles = 0;
  // The hook refers to a local counter and is global; the fixture's destructor removes it. Ctrl+F
  // counts as handled in both modes below, but only the K-line press reaches the hook, hence one
  // toggle.
  MainMessageHooks().toggle_forecast_bars = [&] { ++toggles; };
  frm_->SetViewMode(kModeList);
  EXPECT_TRUE(frm_->FormShortCut('F', kSsCtrl));
  frm_->SetViewMode(kModeKline);
  EXPECT_TRUE(frm_->FormShortCut('F', kSsCtrl));
  EXPECT_EQ(toggles, 1);
}

// Goes through TScreen, so focus and key dispatch are covered too, which the direct handler calls
// in the other tests bypass. The window has to be shown first. Digits can be cast to key codes
// because the two have the same values.
TEST_F(MainKeysTest, KeysReachTheWindowThroughTheScreen) {
  frm_->Show();
  frm_->SetViewMode(kModeList);
  // Typed digits go to the code box, Enter picks, F5 switches the chart.
  for (char c : std::string("600000")) (void)screen_.PressKey(static_cast<uint16_t>(c));
  EXPECT_EQ(frm_->CodeBoxText(), "600000");
  (void)screen_.PressKey(kVkReturn);
  EXPECT_EQ(frm_->CurrentCode(), "600000");
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
  (void)screen_.PressKey(kVkF1 + 4);
  EXPECT_EQ(frm_->ViewMode(), kModeMinute);
  (void)screen_.PressKey('3', kSsAlt);
  EXPECT_EQ(frm_->PaneCount(), 2);
  // Releasing the mouse over an entry picks it.
  frm_->SetViewMode(kModeList);
  for (char c : std::string("6000")) (void)screen_.PressKey(static_cast<uint16_t>(c));
  TListBox& list = frm_->TypedCodeList();
  ASSERT_TRUE(list.Visible());
  ASSERT_EQ(list.Items().Count(), 3) << frm_->CodeBoxText();
  ASSERT_EQ(list.Items()[2], "600016 民生银行");
  // The entry's rectangle is in the list's own coordinates, while Click needs a screen point; the
  // small offset puts it inside the third entry.
  const TRect r = list.ItemRect(2);
  const TPoint p = list.ClientToScreen({r.left + 5, r.top + 2});
  (void)screen_.Click(p.x, p.y);
  EXPECT_EQ(frm_->CurrentCode(), "600016");
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(frm_->CodeBoxText(), "");
}

TEST_F(MainKeysTest, BackspaceEditsTheBoxOrReturns) {
  frm_->SetViewMode(kModeF10);
  Type("60");
  // Assigned again before each call, because a consumed key comes back as 0.
  char32_t key = kVkBack;
  frm_->FormKeyPress(key);
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(frm_->CodeBoxText(), "6");
  // Deleting a character matches again on what is left, so "6" still has entries.
  EXPECT_FALSE(ListLines().empty());
  key = kVkBack;
  frm_->FormKeyPress(key);
  EXPECT_EQ(frm_->CodeBoxText(), "");
  // The Backspace that empties the box is only an edit. "Back" runs on the next one, when the box
  // is already empty, and in the list mode not even then.
  EXPECT_TRUE(Runs().empty());
  key = kVkBack;
  frm_->FormKeyPress(key);  // empty box in mode 5: "返回"
  EXPECT_EQ(Runs(), std::vector<std::string>{"Back"});
  log_.clear();
  frm_->SetViewMode(kModeList);
  key = kVkBack;
  frm_->FormKeyPress(key);
  EXPECT_TRUE(Runs().empty());
}

TEST_F(MainKeysTest, EnterOnAnEmptyBoxAndTheKeyGuard) {
  frm_->SetViewMode(kModeKline);
  EXPECT_TRUE(Enter());  // the view does not take it: K-line to minute
  EXPECT_EQ(frm_->ViewMode(), kModeMinute);
  // The view is fetched again after the mode change, since the minute chart has its own probe and
  // the flag belongs to one view only.
  static_cast<KeysProbeView*>(frm_->CurrentView())->takes_keys = true;
  EXPECT_TRUE(Enter());
  EXPECT_EQ(frm_->ViewMode(), kModeMinute);

  // A key arriving while the view handles one is ignored.
  auto* view = static_cast<KeysProbeView*>(frm_->CurrentView());
  int nested = 0;
  view->on_key_down = [&] {
    // Limits the nesting to one level. If the guard let the inner key through, the log would show
    // a second entry and the check would fail, instead of the hook calling itself without end.
    if (nested++ > 0) return;
    uint16_t inner = kVkDown;
    frm_->FormKeyDown(inner, 0);
  };
  log_.clear();
  uint16_t key = kVkUp;
  frm_->FormKeyDown(key, 0);
  // Only the outer key is logged, 38 being kVkUp; the Down sent from inside the handler left no
  // trace.
  EXPECT_EQ(log_, std::vector<std::string>{"TStockView_FS_PTGP down 38"});
  // While the typed-code list has the focus, key-downs stay with it.
  frm_->Show();
  Type("6");
  ASSERT_TRUE(frm_->TypedCodeList().Focused());
  log_.clear();
  key = kVkDown;
  frm_->FormKeyDown(key, 0);
  EXPECT_TRUE(log_.empty());
}

// Checks the lookup tables without a window. Alt with 1 to 5 selects the panes, with the digit
// less one as argument, so '5' gives 4; '6' is outside the range and finds nothing.
TEST(MainKeysTables, ShortCutAndEscRules) {
  EXPECT_EQ(FindShortCut('1', kSsAlt).action, TMainShortCut::kPanes);
  EXPECT_EQ(FindShortCut('5', kSsAlt).arg, 4);
  EXPECT_EQ(FindShortCut('6', kSsAlt).action, TMainShortCut::kNone);
  EXPECT_EQ(TypedCodePeriod("99"), std::optional<uint8_t>(kPeriodMin10));
  EXPECT_EQ(TypedCodePeriod("90"), std::nullopt);
  // The key cycle's (MainKeys.h), not the period menu's of the same name (PopupMenus.h).
  EXPECT_EQ(NextPeriodInCycle(uint8_t{200}), kPeriodDay);  // an unknown period starts over
}

}  // namespace
}  // namespace qa::app
