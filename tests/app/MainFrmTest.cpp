// The main window's frame without a server: view modes over probe views made
// by the factory table, ShowStockChart and ShowStockList, the update bracket,
// the commands' not-available path and the date button.
#include "app/MainFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Menus.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "core/Period.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "tests/support/TempDir.h"
#include "views/BaseView.h"
#include "views/MainWindowServices.h"
#include "views/NavBarHost.h"

namespace qa::app {
namespace {

// Records what the window asks of it.
class ProbeView : public TBaseView {
 public:
  ProbeView(TWinControl* owner, std::string name, std::vector<std::string>* log)
      : TBaseView(owner), name_(std::move(name)), log_(log) {}
  // Every key counts as handled, but Escape (27) is the one that leaves a trace, so a log entry
  // ending in "esc" shows that the window sent that key to this view.
  bool KeyPress(char32_t key) override {
    if (key == 27) log_->push_back(name_ + " esc");
    return true;
  }
  // Nothing is logged on a load. A test sets throw_on_load to make this step of a mode change
  // fail.
  void LoadSettings() override {
    if (throw_on_load) throw std::runtime_error("load failed");
  }
  void SaveSettings() override { log_->push_back(name_ + " save"); }
  bool throw_on_load = false;

 private:
  std::string name_;
  // Points at the fixture's log and is not owned. All probes and the window's link callbacks write
  // to the same vector, which is what lets a test check the order between them.
  std::vector<std::string>* log_;
};

// Keeps the on and off calls in order, so a test can see that each suspension was ended and not
// merely that one began.
class Suspension : public IRedrawSuspension {
 public:
  void SetSuspended(bool on) override { calls.push_back(on); }
  std::vector<bool> calls;
};

class MainFrmTest : public ::testing::Test {
 protected:
  // The view factories are registered before the window is built, because the window makes views
  // through them. The link callbacks are set afterwards, so they log nothing from the construction
  // itself.
  MainFrmTest() {
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    for (int i = 0; i < kMainViewCount; ++i) {
      const auto slot = static_cast<TMainView>(i);
      if (slot == TMainView::kRanking8X) {  // stays absent
        RegisterMainViewFactory(slot, nullptr);
        continue;
      }
      // The factory captures this and hands out &log_, so it is valid no longer than the fixture.
      // The destructor has to take it out of the registry again.
      RegisterMainViewFactory(slot, [this, slot](TMainFrm&, TWinControl* owner) -> std::unique_ptr<TBaseView> {
        if (slot == TMainView::kRanking6X) throw std::runtime_error("cannot make it");  // absent too
        return std::make_unique<ProbeView>(owner, std::string(MainViewName(slot)), &log_);
      });
    }
    frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
    std::vector<std::string> names;
    frm_->Links().clear_real_time = [this] { log_.push_back("clear real-time"); };
    frm_->Links().request_level_signals = [this](const std::string& c) { log_.push_back("signals " + c); };
    frm_->Links().end_level_calculation = [this] { log_.push_back("end level calc"); };
  }
  // The window goes first, while its views can still reach the log. The factories are then cleared
  // because they hold a pointer to this fixture, and the global configs are freed so that settings
  // changed by one test, such as the minute days, don't carry over into the next.
  ~MainFrmTest() override {
    frm_.reset();
    for (int i = 0; i < kMainViewCount; ++i) RegisterMainViewFactory(static_cast<TMainView>(i), nullptr);
    FreeGlobalConfigs();
  }
  std::string CurrentName() const {
    for (int i = 0; i < kMainViewCount; ++i) {
      // The null check matters: in the 8X ranking mode the current view is null, and so is the
      // view of that absent slot. Comparing pointers alone would return the name of an absent slot
      // where "none" is right.
      if (frm_->View(static_cast<TMainView>(i)) == frm_->CurrentView() && frm_->CurrentView() != nullptr) {
        return std::string(MainViewName(static_cast<TMainView>(i)));
      }
    }
    return "none";
  }

  // Members are destroyed in reverse order, so the directory outlives everything declared below
  // it.
  test::TempDir dir_{true};
  // Ten o'clock on 28 June 2024: the date is a count of days, and 10.0 / 24 adds ten hours as a
  // fraction of one day.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  // Declared before frm_ so that it outlives the views, which hold its address.
  std::vector<std::string> log_;
  std::unique_ptr<TMainFrm> frm_;
};

TEST_F(MainFrmTest, ShowStockChartByStateModeAndCode) {
  // The mode decides first: K-line and minute modes stay as they are in both states. From a list
  // or ranking mode, state 0 leads to the K-line and state 1 to the minute chart. The code then
  // picks the view within the mode: 490001 and 399001 get the ZS views, while 600000 and 000001
  // get the ordinary ones.
  struct Case {
    int state;
    int mode;
    const char* code;
    int want_mode;
    const char* want_view;
  } cases[] = {
      {0, kModeKline, "490001", kModeKline, "TImageDisplayZsView"},
      {0, kModeKline, "600000", kModeKline, "TImageDisplayView"},
      {0, kModeList, "600000", kModeKline, "TImageDisplayView"},
      {0, kModeMinute, "600000", kModeMinute, "TStockView_FS_PTGP"},
      {0, kModeMinute, "399001", kModeMinute, "TStockView_FS_GPZS"},
      {1, kModeKline, "600000", kModeKline, "TImageDisplayView"},
      {1, kModeMinute, "000001", kModeMinute, "TStockView_FS_PTGP"},
      {1, kMode6XRanking, "600000", kModeMinute, "TStockView_FS_PTGP"},
      {1, kModeList, "490001", kModeMinute, "TStockView_FS_GPZS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.mode) + " " + c.code);
    frm_->SetRealTimeState(c.state);
    frm_->SetViewMode(c.mode);
    // Cleared after the mode change, which writes its own save and clear entries.
    log_.clear();
    frm_->ShowStockChart(c.code);
    EXPECT_EQ(frm_->ViewMode(), c.want_mode);
    EXPECT_EQ(CurrentName(), c.want_view);
    EXPECT_EQ(frm_->CurrentView()->StockCode(), c.code);
    // The code box keeps what the user types (a shown code would fill it).
    EXPECT_EQ(frm_->CodeBoxText(), "");
    // The signals request has to come last, after whatever the mode change inside ShowStockChart
    // logged.
    EXPECT_EQ(log_.back(), std::string("signals ") + c.code);
  }
}

// Whole vectors are compared, so the order counts as well as the content: Esc to the K-line view
// being left, then its save, then the end of the subscription, then the end of the level
// calculation. Each later step drops the entries that don't apply to that change.
TEST_F(MainFrmTest, SetViewModeEscapesTheChartAndEndsTheSubscription) {
  frm_->SetViewMode(kModeKline);
  log_.clear();
  frm_->SetViewMode(kModeKline);  // 0 to 0: no Esc
  EXPECT_EQ(log_, (std::vector<std::string>{"TImageDisplayView save", "clear real-time"}));
  log_.clear();
  frm_->SetViewMode(kModeList);
  EXPECT_EQ(log_, (std::vector<std::string>{"TImageDisplayView esc", "TImageDisplayView save", "clear real-time",
                                            "end level calc"}));
  EXPECT_FALSE(frm_->View(TMainView::kKlineStock)->IsVisible());
  EXPECT_TRUE(frm_->View(TMainView::kAnalysisList)->IsVisible());
  log_.clear();
  frm_->SetViewMode(kModePriceTable);  // keeps the subscription
  EXPECT_EQ(log_, (std::vector<std::string>{"TStockAnalyseDataListView save", "end level calc"}));
  log_.clear();
  // The save entry names the view being left, so TStockView_FJTJ is the price table's view and not
  // that of the nine charts.
  frm_->SetViewMode(kModeNineCharts);  // a chart mode keeps the level calculation
  EXPECT_EQ(log_, (std::vector<std::string>{"TStockView_FJTJ save", "clear real-time"}));

  // A missing view and one whose factory threw stay absent; the mode still
  // changes and nothing else breaks.
  EXPECT_EQ(frm_->View(TMainView::kRanking8X), nullptr);
  EXPECT_EQ(frm_->View(TMainView::kRanking6X), nullptr);
  frm_->SetViewMode(kMode8XRanking);
  EXPECT_EQ(frm_->ViewMode(), kMode8XRanking);
  EXPECT_EQ(frm_->CurrentView(), nullptr);
  frm_->SetViewMode(kModeKline);
  EXPECT_EQ(CurrentName(), "TImageDisplayView");
  // The window is the views' main-view host.
  EXPECT_EQ(MainViewHost(), frm_.get());
}

// LoadSettings throws in the middle of the mode change. The exception must not leave SetViewMode,
// the redraw suspension must still be lifted (true, then false), and the new mode must stay.
TEST_F(MainFrmTest, UpdateBracketEndsWhenAStepThrows) {
  Suspension suspension;
  IRedrawSuspension* const before = RedrawSuspension();  // the item manager's, when one was made
  SetRedrawSuspension(&suspension);
  // The cast holds because every view the fixture's factories return is a ProbeView.
  static_cast<ProbeView*>(frm_->View(TMainView::kDayData))->throw_on_load = true;
  frm_->SetViewMode(kModeDayData);
  // Put back before the checks, since suspension is a local object and the global pointer must not
  // outlive it.
  SetRedrawSuspension(before);
  EXPECT_EQ(suspension.calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(frm_->ViewMode(), kModeDayData);
}

TEST_F(MainFrmTest, ShowStockListPicksTheListMode) {
  struct Case {
    int from;
    int want;
  } cases[] = {{kModeNineCharts, kModeNineCharts}, {kMode8XRanking, kModeList}, {kModeCompare, kModeCompare},
               {kModeKline, kModeList}};
  for (const Case& c : cases) {
    // Resets the remembered list mode before each row, so a row doesn't depend on the one before.
    // Nine charts and compare are kept as they are, while 8X ranking and K-line fall back to this
    // remembered mode.
    frm_->SetViewMode(kModeList);  // last list mode 1
    frm_->SetViewMode(c.from);
    frm_->ShowStockList();
    EXPECT_EQ(frm_->ViewMode(), c.want) << c.from;
  }
  frm_->SetViewMode(kModeFourCharts);
  frm_->SetViewMode(kModeKline);
  frm_->ShowStockList();  // the last list mode was 3
  EXPECT_EQ(frm_->ViewMode(), kModeFourCharts);
}

TEST_F(MainFrmTest, CommandsRunByNameOrShowTheNotAvailableBox) {
  DialogScript script;
  // One answer for each box expected below. The F10 command succeeds without a box, so two answers
  // are enough for three commands.
  script.AnswerBox(kIdOk);
  script.AnswerBox(kIdOk);
  EXPECT_TRUE(frm_->RunCommand("actF10"));
  EXPECT_EQ(frm_->ViewMode(), kModeF10);
  (void)frm_->Actions().Add("actLater", "以后的功能");  // an action without a command
  EXPECT_FALSE(frm_->RunCommand("actLater"));
  EXPECT_FALSE(frm_->RunCommand("actNoSuchThing"));
  ASSERT_EQ(script.Log().size(), 2u);
  // The box shows the caption when the action exists and the bare command name when it doesn't.
  EXPECT_EQ(script.Log()[0].text, "该功能暂未提供：以后的功能");
  EXPECT_EQ(script.Log()[1].text, "该功能暂未提供：actNoSuchThing");
  // The list source decides whether the delete action shows.
  frm_->SetListSource(0);
  EXPECT_FALSE(frm_->Actions().Find("actZXG_DEL")->Visible());
  frm_->SetListSource(2);
  EXPECT_TRUE(frm_->Actions().Find("actZXG_DEL")->Visible());
}

TEST_F(MainFrmTest, PriceTableViewIsMadeOnFirstUseAndMinutePopupChecksTheDays) {
  // Unlike the other views, this one is not made with the window, so it is null until its mode is
  // first entered.
  EXPECT_EQ(frm_->View(TMainView::kPriceTable), nullptr);
  frm_->SetViewMode(kModePriceTable);
  ASSERT_NE(frm_->View(TMainView::kPriceTable), nullptr);
  EXPECT_EQ(frm_->CurrentView(), frm_->View(TMainView::kPriceTable));

  for (int days : {1, 4, 10}) {
    GetSysConfig().GetDRFS().SetDays(days);
    // Fetched and opened after the days are set, since the check marks have to follow the current
    // setting. With days = 4, i = 3 gives the path ending in "最近4日", the one item that is checked.
    TPopupMenu& menu = frm_->MinutePopup();
    menu.Popup(10, 10);
    for (int i = 0; i < 10; ++i) {
      const std::string path = i == 0 ? "多日分时/当日分时" : "多日分时/最近" + std::to_string(i + 1) + "日";
      ASSERT_NE(menu.Items().FindPath(path), nullptr) << path;
      EXPECT_EQ(menu.Items().FindPath(path)->Checked(), i + 1 == days) << days << " " << i;
    }
    menu.CloseMenu();
  }
}

TEST_F(MainFrmTest, PeriodsAndPicksFromOtherWindows) {
  // The services the windows above the main window use.
  ASSERT_EQ(MainWindowServices(), frm_.get());
  // The rows share one window, so period and days carry over from row to row. The one-day custom
  // request leaves the month period and 0 days of the row before it, and the day period in the
  // compare row replaces the period but keeps the 45 days.
  struct Case {
    int mode;
    int period, days;
    int want_period, want_days;
    bool shown_again;
  } cases[] = {
      {kModeKline, kPeriodWeek, 0, kPeriodWeek, 0, true},
      {kModeKline, kPeriodWeek, 0, kPeriodWeek, 0, true},  // unchanged: shown again all the same
      {kModeList, kPeriodMonth, 0, kPeriodMonth, 0, false},
      {kModeMinute, kPeriodCustom, 1, kPeriodMonth, 0, true},  // one day is no custom period
      {kModeKline, kPeriodCustom, 45, kPeriodCustom, 45, true},
      {kModeKline, kPeriodCustom, 45, kPeriodCustom, 45, true},
      {kModeCompare, kPeriodDay, 0, kPeriodDay, 45, false},
      {kModeNineCharts, kPeriodCustom, 20, kPeriodCustom, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.period) + " " + std::to_string(c.days));
    frm_->SetViewMode(c.mode);
    log_.clear();
    MainWindowServices()->SetChartPeriod(static_cast<uint8_t>(c.period), c.days);
    EXPECT_EQ(frm_->ChartPeriod(), c.want_period);
    EXPECT_EQ(frm_->CustomDays(), c.want_days);
    // A chart shown again asks for the signals of the current code, still 000001 here. The whole
    // log is searched, as other entries may stand around it.
    const bool shown = std::find(log_.begin(), log_.end(), "signals 000001") != log_.end();
    EXPECT_EQ(shown, c.shown_again);
    // Showing again keeps a minute chart in minute mode and a K-line in K-line mode. Without it
    // the mode must not move.
    EXPECT_EQ(frm_->ViewMode(), c.shown_again ? (c.mode == kModeMinute ? kModeMinute : kModeKline) : c.mode);
  }

  // A stock picked in another window's view shows in the charts.
  frm_->SetViewMode(kModeList);
  log_.clear();
  MainWindowServices()->OnViewSelectStock(nullptr, "");  // nothing picked
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  EXPECT_TRUE(log_.empty());
  MainWindowServices()->OnViewSelectStock(frm_->CurrentView(), "600036");
  EXPECT_EQ(frm_->ViewMode(), kModeKline);
  EXPECT_EQ(frm_->CurrentCode(), "600036");
  EXPECT_EQ(frm_->CurrentView()->StockCode(), "600036");
  EXPECT_EQ(log_.back(), "signals 600036");
}

// Stands in for the live display: reports windows the desktop shows.
class DesktopWindows : public FormDisplay {
 public:
  void FormShown(TCustomForm& f) override { showing.insert(&f); }
  void FormHidden(TCustomForm& f) override {
    // Dropping the form here makes WindowShowing answer false afterwards, and the name is kept so
    // the test can tell which windows were hidden.
    showing.erase(&f);
    hidden.push_back(f.Name());
  }
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  // Takes out the pointer of a form that is going away, so the set doesn't keep a dangling one.
  void FormDestroyed(TCustomForm& f) override { showing.erase(&f); }
  bool WindowShowing(const TCustomForm& f) const override { return showing.count(&f) != 0; }
  std::set<const TCustomForm*> showing;
  std::vector<std::string> hidden;
};

TEST_F(MainFrmTest, RestoreHidesWindowsTheDesktopShowsForHiddenForms) {
  // The fixture's window was built before there was a TApplication. It is replaced by one made
  // after app exists.
  frm_.reset();
  TApplication app(&screen_, &loop_);
  frm_ = std::make_unique<TMainFrm>(&screen_, nullptr, &servers_);
  screen_.SetMainForm(frm_.get());
  DesktopWindows desktop;
  SetFormDisplay(&desktop);
  // Three cases: shown is visible to both sides, stray is showing on the desktop though its form
  // is hidden, and closed is hidden on both sides. Restore may hide stray alone.
  TForm shown, stray, closed;
  shown.SetName("shown");
  stray.SetName("stray");
  closed.SetName("closed");
  frm_->Show();
  shown.Show();
  desktop.showing.insert(&stray);  // mapped again by the desktop, never shown by us
  closed.Show();
  closed.Hide();
  // Forgets the entry from closed.Hide(), so what is left at the end comes from minimizing and
  // restoring.
  desktop.hidden.clear();
  frm_->SetWindowState(TWindowState::kMinimized);
  EXPECT_TRUE(desktop.hidden.empty());
  app.Restore();
  EXPECT_EQ(frm_->WindowState(), TWindowState::kNormal);
  EXPECT_EQ(desktop.hidden, std::vector<std::string>{"stray"});
  EXPECT_TRUE(desktop.showing.count(&shown) != 0);
  EXPECT_TRUE(desktop.showing.count(frm_.get()) != 0);
  // The window is destroyed while the display is still installed. Then both global pointers are
  // cleared, as desktop is a local object and the main form no longer exists.
  frm_.reset();
  SetFormDisplay(nullptr);
  screen_.SetMainForm(nullptr);
}

TEST(MainFrmTextTest, DateButtonCaptions) {
  // Dates are yyyymmdd numbers and are written without leading zeros, so 20240102 becomes
  // 2024-1-2. A shown date equal to the newest gets the "latest" wording and an older one the
  // "historical" wording. Zero counts as outside the range, and with no newest date either, just
  // the prefix and its space remain.
  struct Case {
    int32_t shown, newest;
    const char* want;
  } cases[] = {
      {20240628, 20240628, "最新数据 2024-6-28 星期五"},
      {20240102, 20240628, "历史数据 2024-1-2 星期二"},
      {20231231, 20240628, "历史数据 2023-12-31 星期日"},
      {19991231, 20240629, "最新数据 2024-6-29 星期六"},  // outside the range: the newest date
      {0, 20240101, "最新数据 2024-1-1 星期一"},
      {0, 0, "最新数据 "},  // no local data
  };
  for (const Case& c : cases) EXPECT_EQ(DateButtonCaption(c.shown, c.newest), c.want) << c.shown;
}

// Codes 1 and 2 share the account or password text, 6 means a busy server, and 7 gives an empty
// text. Codes 0 and 3 both get the unknown-error text.
TEST(MainFrmTextTest, LoginFailureReasons) {
  EXPECT_EQ(LoginFailureText(1), "登录服务器失败，用户帐户或密码错误，请检查帐户名称和密码后重试！");
  EXPECT_EQ(LoginFailureText(2), LoginFailureText(1));
  EXPECT_EQ(LoginFailureText(6), "登录服务器失败，服务器忙，请选择其它服务器或稍后再试。");
  EXPECT_EQ(LoginFailureText(7), "");
  EXPECT_EQ(LoginFailureText(3), "登录服务器失败，未知错误，请稍后再试，或与澜岳公司客服中心联系。");
  EXPECT_EQ(LoginFailureText(0), LoginFailureText(3));
}

}  // namespace
}  // namespace qa::app
