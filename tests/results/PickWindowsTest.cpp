// The plain pick windows, the computation-state window and the launchers
// that open them: what each asks for and when, the forecast window's kind
// filter, the state window's rows, switch and refresh pause, and the
// launchers' rules (a visible window is left alone, pushes follow
// [AutoShow] and give the focus back, unknown classes and types take the
// not-available path, types out of range are ignored).
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/Features.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "results/FrmJG_B.h"
#include "platform/IniFile.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "quote/LogicCaches.h"
#include "quote/ReplyCaches.h"
#include "results/FrmJSZT.h"
#include "results/FrmLHYC.h"
#include "results/FrmSZXM.h"
#include "results/ResultsInstall.h"
#include "results/SignalRecordWindows.h"
#include "quote/ResultWindows.h"
#include "tests/results/ResultTestKit.h"
#include "views/GridEngine.h"
#include "views/StockGrid.h"

namespace qa::results::test {
namespace {

// Fills the cache directly under the forecast kind and sends no arrival message, so a window that
// is already shown keeps its old rows until a test sends one.
void PutForecast(int32_t date, std::initializer_list<int32_t> codes) {
  const std::vector<int32_t> v(codes);
  DataManager().GetStockData_TGHD()->PutCodes(kForecastKind, date, v);
}

// Builds a state record in which value3 carries the time as HHMMSS (93000 shows as 09:30) and
// value5 the count; fields not set here stay zero.
RDataRecords_JSZT State(uint8_t kind, int32_t time, int32_t count) {
  RDataRecords_JSZT r{};
  r.kind = kind;
  r.value3 = time;
  r.value5 = count;
  return r;
}

using PickWindowsTest = ResultWindowTest;

// Checks that the cache decides whether to ask: RequestData() returns true when a request goes out
// and false once rows for the picker's date are held, even when that date is today.
TEST_F(PickWindowsTest, KittensNeverAskAgainForAHeldDateTodayIncluded) {
  line_.host.connected = true;
  TFrmSZXM& form = GetFrmSZXM();
  form.Show();
  ASSERT_EQ(form.PickerDate(), kToday);
  EXPECT_TRUE(form.RequestData());
  RDataRecords_SZXM r{};
  const int32_t code = 600001;
  // The stock code sits in the first four bytes of the record's raw data, so it is copied in
  // bytewise.
  std::memcpy(r.data, &code, 4);
  const RDataRecords_SZXM records[] = {r};
  DataManager().GetStockData_SZXM()->Put(kToday, records);
  EXPECT_FALSE(form.RequestData());
  // The button asks nothing for a held date either, so the total stays at the single request made
  // before the rows were stored.
  form.btnHistoryClick();
  EXPECT_EQ(line_.Requests(), 1u);
}

// The server answers a date it holds nothing for with an empty reply, which
// the client drops: "正在加载" ends by itself in "无 数 据"; an answer that
// comes in time ends it at once and the wait fires no more.
TEST_F(PickWindowsTest, KittensLoadingHintEndsWithoutAnAnswer) {
  line_.host.connected = true;
  TFrmSZXM& form = GetFrmSZXM();
  form.Show();
  struct Case {
    const char* what;
    bool answer;  // rows arrive before the wait ends
    const char* hint;  // after the wait; "" hidden
  };
  const Case cases[] = {
      {"no answer", false, kHintNoData},
      {"rows in time", true, ""},
  };
  // Incremented before each use, so the cases run on 20240621 and 20240622. Each needs a date with
  // nothing held, because a held date sends no request and would show no loading hint.
  int32_t date = 20240620;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.SetPickerDate(++date);
    form.btnHistoryClick();
    ASSERT_TRUE(form.HintPanel().Visible());
    EXPECT_EQ(form.HintPanel().Caption(), kHintLoading);
    // Stops one millisecond short of the limit, so the later step of 1 ms lands exactly on it and
    // pins the moment the wait ends.
    ASSERT_TRUE(loop_.AdvanceClock(kLoadingTimeoutMs - 1));
    EXPECT_EQ(form.HintPanel().Caption(), kHintLoading) << "still waiting";
    if (c.answer) {
      RDataRecords_SZXM r{};
      const int32_t code = 600001;
      std::memcpy(r.data, &code, 4);
      const RDataRecords_SZXM records[] = {r};
      // The rows are stored before the message is sent, so that the handler finds them when it
      // refills the grid.
      DataManager().GetStockData_SZXM()->Put(date, records);
      form.Perform(kMsgSzxmArrived, 0, 0);
    }
    ASSERT_TRUE(loop_.AdvanceClock(1));
    // A hidden panel is read as an empty text, which lets one comparison cover both cases: without
    // an answer the hint must be visible with its no-data text, with rows in time it must be gone.
    EXPECT_EQ(form.HintPanel().Visible() ? form.HintPanel().Caption() : "", c.hint);
    // The header counts as a row, so 2 means one stock and 1 means an empty grid.
    EXPECT_EQ(form.Grid()->GetRowCount(), c.answer ? 2 : 1);
  }
}

// Separates the two ways of loading: Query() asks again for today even when today is held, while
// RequestData() asks only for a date the cache lacks.
TEST_F(PickWindowsTest, ForecastAsksAgainForTodayOnQueriesOnly) {
  line_.host.connected = true;
  PutForecast(kToday, {600001});
  PutForecast(20240627, {600002, 600003});
  TFrmLHYC& form = GetFrmLHYC();
  form.Show();
  ASSERT_EQ(form.PickerDate(), kToday);
  ASSERT_EQ(form.Grid()->GetRowCount(), 2);
  EXPECT_EQ(form.Grid()->GetDataCellText(1, 4), "日");
  struct Case {
    int32_t date;
    bool query;  // 查询, else a launcher's reload
    size_t requests;
  };
  // Today is held, yet a query asks once and a reload not at all. 20240627 is held and past, so
  // even a query asks nothing. 20240626 is not held and no case stores an answer for it, so both
  // ways ask.
  const Case cases[] = {{kToday, true, 1}, {kToday, false, 0}, {20240627, true, 0}, {20240626, true, 1},
                        {20240626, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.date) + (c.query ? " query" : " reload"));
    form.SetPickerDate(c.date);
    // Requests add up over the cases, so each one is judged by the difference from here.
    const size_t before = line_.Requests();
    if (c.query) {
      form.Query();
    } else {
      (void)form.RequestData();
    }
    EXPECT_EQ(line_.Requests() - before, c.requests);
  }
}

// The message's first parameter carries the kind and the second the date. The rows are put in the
// cache beforehand, so only the kind decides whether the grid refills.
TEST_F(PickWindowsTest, ForecastTakesOnlyKindFourArrivals) {
  TFrmLHYC& form = GetFrmLHYC();
  form.Show();
  PutForecast(kToday, {600001, 600002});
  SendMessage(form.Handle(), kMsgTghdArrived, 3, kToday);
  EXPECT_EQ(form.Grid()->GetRowCount(), 1) << "kind 3 is not its data";
  // 0x104 has the low byte 4, the forecast kind, and a higher byte of 1 that must be ignored. The
  // grid then holds its header and the two stored stocks, 3 rows.
  SendMessage(form.Handle(), kMsgTghdArrived, 0x104, kToday);
  EXPECT_EQ(form.Grid()->GetRowCount(), 3) << "the low byte counts";
}

TEST_F(PickWindowsTest, StateTimesAndRows) {
  struct Case {
    int32_t time;
    const char* text;
  };
  // Zero and negative times count as no time. Seconds are cut off and not rounded: 150059 gives
  // 15:00, and 5, five seconds past midnight, gives 00:00 and not the dashes.
  for (const Case& c : {Case{0, "---"}, Case{-5, "---"}, Case{93000, "09:30"}, Case{150059, "15:00"},
                        Case{5, "00:00"}}) {
    EXPECT_EQ(JsztTimeText(c.time), c.text) << c.time;
  }
  TFrmJSZT& form = GetFrmJSZT();
  EXPECT_FALSE(form.Pages().Visible());
  EXPECT_EQ(form.ExportButton().Caption(), "刷 新");
  EXPECT_EQ(form.AutoShowBox().Caption(), "启动报警监测");
  EXPECT_EQ(form.Grid()->Captions(), (std::vector<std::string>{"序号", "名称", "计数", "时间"}));
  // 名称 holds the longest name (no name is cut).
  EXPECT_GE(form.Grid()->GetColWidth(1), MeasureText(TGrid_Cell::CellFont(), "碧波通宝高低点涨跌幅概率统计").cx + 4);
  form.Show();
  // Kind 5 is given before kind 2 on purpose: the grid is expected to list kind 2 first, so its
  // rows do not follow the order of arrival.
  const RDataRecords_JSZT states[] = {State(5, 93000, 12), State(2, 0, 0)};
  DataManager().GetStockData_JSZT()->Update(states, true, 0);
  const TStockGrid& grid = *form.Grid();
  ASSERT_EQ(grid.GetRowCount(), 3) << "the cache's change refills the grid";
  EXPECT_EQ(grid.GetDataCellText(1, 1), std::string(CalcStateKindName(2)));
  EXPECT_EQ(grid.GetDataCellText(1, 2), "0");
  EXPECT_EQ(grid.GetDataCellText(1, 3), "---");
  EXPECT_EQ(grid.GetDataCellText(2, 1), std::string(CalcStateKindName(5)));
  EXPECT_EQ(grid.GetDataCellText(2, 2), "12");
  EXPECT_EQ(grid.GetDataCellText(2, 3), "09:30");
  // No stock to show: a double click does nothing.
  form.Grid()->RowSelected(1);
  EXPECT_TRUE(main_.charts.empty());
}

// Follows the alarm switch both ways, from the ini file into the check box and from the box back
// to the file. Creating the window must leave the file alone; otherwise the box, cleared at
// creation, would overwrite a stored 1.
TEST_F(PickWindowsTest, AlarmSwitchWritesTheStateAndTickingStartsTheTasks) {
  GetSysConfig().IniFile().WriteString("QAJSZT", "State", "1");
  {
    // The block keeps this reference from being used after FreePickWindows() below; the second
    // half fetches the window anew.
    TFrmJSZT& form = GetFrmJSZT();
    EXPECT_FALSE(form.AutoShowBox().Checked()) << "cleared at creation";
    EXPECT_EQ(GetSysConfig().IniFile().ReadString("QAJSZT", "State", ""), "1") << "creation writes nothing";
    form.Show();
    EXPECT_TRUE(form.AutoShowBox().Checked()) << "showing reads the switch";
  }
  // Window and data manager are both dropped, so the second half starts without status tasks
  // whatever the first half, shown with the switch on, has started. Otherwise the check that
  // ticking makes them would prove nothing.
  FreePickWindows();
  FreeDataManager();
  GetSysConfig().GetJSZT().SetState(false);
  TFrmJSZT& form = GetFrmJSZT();
  form.Show();
  EXPECT_FALSE(form.AutoShowBox().Checked());
  EXPECT_FALSE(DataManager().StatusTasksMade());
  form.AutoShowBox().SetChecked(true);
  EXPECT_TRUE(GetSysConfig().GetJSZT().GetState());
  // The default passed to ReadBool is the opposite of the expected value, here and in the last
  // check, so a key that was never written fails the test.
  EXPECT_TRUE(GetSysConfig().IniFile().ReadBool("QAJSZT", "State", false));
  EXPECT_TRUE(DataManager().StatusTasksMade()) << "ticking starts the tasks";
  form.AutoShowBox().SetChecked(false);
  EXPECT_FALSE(GetSysConfig().GetJSZT().GetState());
  EXPECT_FALSE(GetSysConfig().IniFile().ReadBool("QAJSZT", "State", true)) << "clearing writes the state";
}

// In this window the export button serves as the refresh button: a press sends one request, leaves
// the window open and disables the button for 500 ms.
TEST_F(PickWindowsTest, RefreshAsksAndPausesHalfASecond) {
  line_.host.connected = true;
  TFrmJSZT& form = GetFrmJSZT();
  form.Show();
  EXPECT_EQ(line_.Requests(), 0u);
  form.ExportButton().Press();
  EXPECT_EQ(line_.Requests(), 1u);
  EXPECT_TRUE(form.Visible()) << "刷 新 does not close";
  EXPECT_FALSE(form.ExportButton().Enabled());
  // 499 ms must still find the button disabled and the next millisecond must enable it, which
  // fixes the pause at exactly 500 ms.
  ASSERT_TRUE(loop_.AdvanceClock(499));
  EXPECT_FALSE(form.ExportButton().Enabled());
  ASSERT_TRUE(loop_.AdvanceClock(1));
  EXPECT_TRUE(form.ExportButton().Enabled());
  // The pause is over by now, so the count staying at 1 is due to the lost connection and not to a
  // disabled button.
  line_.host.connected = false;
  form.btnRefreshClick();
  EXPECT_EQ(line_.Requests(), 1u) << "nothing is queued while disconnected";
}

// Registers the result windows and shows a main form before each test. The launchers get that form
// as their first argument, and the tests check on it whether a push left the focus where it was.
class LauncherTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    ResultWindowTest::SetUp();
    InstallResultWindows();
    main_form_.SetCaption("main");
    main_form_.Show();
  }
  // Built on the base fixture's screen_, which as a base member is constructed before this form
  // and destroyed after it.
  TForm main_form_{&screen_};
};

TEST_F(LauncherTest, InstallingReportsTheFeatureAndRegistersThePickWindows) {
  EXPECT_TRUE(app::FeatureInstalled(app::TFeature::kResultWindows));
  for (const char* cls : {"TFrmSZXM", "TFrmLHYC", "TFrmJSZT", "TFrmKPL", "TFrmSSXH", "TFrmGPZT_CS", "TFrmZWX_DLYSS_ZX"}) {
    EXPECT_TRUE(IsResultWindowClassRegistered(cls)) << cls;
  }
  // An unknown class must be refused, or the loop above would also pass with a lookup that accepts
  // any name.
  EXPECT_FALSE(IsResultWindowClassRegistered("TFrmNoSuchWindow"));
}

TEST_F(LauncherTest, UserLaunchShowsAndAsksOnceAndLeavesAVisibleWindowAlone) {
  line_.host.connected = true;
  TSignalResultLaunchers& l = SignalResultLaunchers();
  l.ShowRecommendation(&main_form_, "TFrmSZXM", true);
  TFrmSZXM* form = FrmSZXMIfMade();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(line_.Requests(), 1u);
  // The window is still visible from the first launch, so this call must not repeat the request.
  l.ShowRecommendation(&main_form_, "TFrmSZXM", true);
  EXPECT_EQ(line_.Requests(), 1u) << "a visible window gets no second request";
  l.CloseRecommendation("TFrmSZXM");
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(FrmSZXMIfMade(), form) << "closing only hides";
}

TEST_F(LauncherTest, PushesFollowAutoShowAndGiveTheFocusBack) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  GetSysConfig().GetZDXS().SetLHYC(false);
  l.PushRecommendation(&main_form_, "TFrmLHYC");
  // With the option off the launcher may leave the window unmade or keep it hidden; both satisfy
  // the rule.
  EXPECT_TRUE(FrmLHYCIfMade() == nullptr || !FrmLHYCIfMade()->Visible());
  GetSysConfig().GetZDXS().SetLHYC(true);
  l.PushRecommendation(&main_form_, "TFrmLHYC");
  ASSERT_NE(FrmLHYCIfMade(), nullptr);
  EXPECT_TRUE(FrmLHYCIfMade()->Visible());
  EXPECT_TRUE(main_form_.Active()) << "a push never takes the focus";
  EXPECT_EQ(line_.Requests(), 0u) << "a push asks for nothing";
  l.PushRecommendation(&main_form_, "TFrmJSZT");
  EXPECT_EQ(FrmJSZTIfMade(), nullptr) << "the state window has no push";
}

// What the desktop hears of the launches: a pushed window is marked to show
// beside the main window (above it, without the keyboard) before it shows,
// and the window the user works in stays the active one, nothing else
// shown or raised; a user's launch of a window already shown brings it to
// the front.
class LaunchDesktop : public FormDisplay {
 public:
  void FormShown(TCustomForm& form) override { log.push_back("shown " + form.Caption()); }
  void FormHidden(TCustomForm&) override {}
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  void FormDestroyed(TCustomForm&) override {}
  void BringToFront(TCustomForm& form) override { log.push_back("front " + form.Caption()); }
  void SetShownBeside(TCustomForm& form, TCustomForm* keeper, bool stay_above) override {
    // An entry reads "beside", the window's caption, the keeper's caption or "-" when there is
    // none, then "above" if it is to stay above. The test below cuts the window's caption out of
    // this text, so the format and that code must change together.
    log.push_back("beside " + form.Caption() + " " + (keeper != nullptr ? keeper->Caption() : std::string("-")) +
                  (stay_above ? " above" : ""));
  }
  std::vector<std::string> log;
};

TEST_F(LauncherTest, PushedWindowsStayAboveTheMainWindowAndALaunchBringsThemToTheFront) {
  class GroupWindow : public TFrmJG_B {
   public:
    using TFrmJG_B::TFrmJG_B;
    // Sends nothing, so the group's window adds no requests of its own to the count.
    bool RequestData() override { return false; }
  };
  // Kept so that the group's own maker can be put back at the end; the registration would
  // otherwise outlast this test.
  const TSignalResultGroup saved = SignalResultGroupOf(85);
  RegisterSignalResultGroup(85, {[this] { return std::make_unique<GroupWindow>(&screen_); }, false});
  // Type 88 belongs to group 85, and its option has to be on for the automatic launch to show the
  // window.
  GetSysConfig().GetZDXS().SetOfSignal(88, true);
  LaunchDesktop desktop;
  SetFormDisplay(&desktop);
  // Detaches the display on every way out, including the early return of a failed ASSERT. Being
  // declared after desktop, it is destroyed first, so the display pointer never refers to a dead
  // object.
  struct Unset {
    ~Unset() { SetFormDisplay(nullptr); }
  } unset;
  TSignalResultLaunchers& l = SignalResultLaunchers();
  // Each case pairs a push with the user's launch of the same window, so the launch always meets a
  // window that the push has just shown.
  struct Case {
    const char* what;
    std::function<void()> push;
    std::function<void()> launch;
  } cases[] = {
      {"TFrmSZXM", [&] { l.PushRecommendation(&main_form_, "TFrmSZXM"); },
       [&] { l.ShowRecommendation(&main_form_, "TFrmSZXM", true); }},
      {"TFrmFXTS", [&] { l.PushRecommendation(&main_form_, "TFrmFXTS"); },
       [&] { l.ShowRecommendation(&main_form_, "TFrmFXTS", true); }},
      {"TFrmGDD_FST", [&] { l.ShowFrmGDD_FST(&main_form_, true, false); },
       [&] { l.ShowFrmGDD_FST(&main_form_, false, true); }},
      {"group 85", [&] { l.AutoShowSignalResultForm(&main_form_, 88); },
       [&] { l.ShowSignalResultForm(&main_form_, true, 88); }},
  };
  // The form the desktop heard of, by its caption.
  auto form_named = [this](const std::string& caption) -> TCustomForm* {
    // Takes the first form with that caption and gives null when no form on the screen has it.
    for (int i = 0; i < screen_.FormCount(); ++i) {
      if (screen_.Forms(i)->Caption() == caption) return screen_.Forms(i);
    }
    return nullptr;
  };
  // A window of the user's (a pool, say), active when the pushes come.
  TForm users(&screen_);
  users.SetCaption("users");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    users.Show();
    // Showing the user's window reports to the desktop too, so the log is emptied to leave only
    // what the push causes.
    desktop.log.clear();
    c.push();
    // Exactly two entries are allowed, the mark and the showing, in that order. The ASSERT also
    // guards the two indexed reads that follow.
    ASSERT_EQ(desktop.log.size(), 2u) << "the push raised another window";
    const std::string marked = desktop.log[0];
    // Cuts the caption out by length alone: "beside ABC main above" has 21 characters, less 7 in
    // front and 11 behind leaves the 3 of ABC. The next check rebuilds the whole text to prove
    // that the parts cut off were the expected ones.
    const std::string name = marked.substr(std::strlen("beside "), marked.size() - std::strlen("beside ") -
                                                                          std::strlen(" main above"));
    EXPECT_EQ(marked, "beside " + name + " main above");
    EXPECT_EQ(desktop.log[1], "shown " + name);
    TCustomForm* form = form_named(name);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Visible());
    EXPECT_TRUE(users.Active()) << "the user's window keeps the keyboard";
    // The user's launch: the window the push showed comes to the front,
    // with no second request.
    desktop.log.clear();
    const size_t asked = line_.Requests();
    c.launch();
    EXPECT_TRUE(form->Active());
    // A single entry means the window was only raised: it was neither shown a second time nor
    // marked again.
    EXPECT_EQ(desktop.log, (std::vector<std::string>{"front " + name}));
    EXPECT_EQ(line_.Requests(), asked);
    form->Close();
    main_form_.Show();
  }
  GetSysConfig().GetZDXS().SetOfSignal(88, false);
  // A group hands out its existing window again, so this test's own window is freed before the
  // saved maker returns.
  FreeSignalResultForms();
  RegisterSignalResultGroup(85, saved);
}

TEST_F(LauncherTest, UnknownWindowsTakeTheNotAvailablePath) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  // A group without a maker stands for one nobody built (its own window is
  // registered again at the end).
  RegisterSignalResultGroup(85, {});
  // One answer is queued for each box expected. The two user launches open one each, and the log
  // size of 2 below shows that the four calls after them opened none.
  script_.AnswerBox(kIdOk);
  l.ShowRecommendation(&main_form_, "TFrmNoSuchWindow", true);
  script_.AnswerBox(kIdOk);
  l.ShowSignalResultForm(&main_form_, true, 85);
  // Pushes and types out of range show nothing.
  l.PushRecommendation(&main_form_, "TFrmNoSuchWindow");
  l.AutoShowSignalResultForm(&main_form_, 85);
  // 156 is one past 155, the highest type that still has a group, so even a user's launch is
  // ignored here without a message.
  l.ShowSignalResultForm(&main_form_, true, 156);
  l.AutoShowSignalResultForm(&main_form_, 300);
  ASSERT_EQ(script_.Log().size(), 2u);
  EXPECT_EQ(script_.Log()[0].text, std::string(app::kNotAvailableText) + "TFrmNoSuchWindow");
  // For a signal type the message ends in a display name, while for an unknown class it ends in
  // the class name passed in.
  EXPECT_EQ(script_.Log()[1].text, std::string(app::kNotAvailableText) + "根搜索A");
  // Gives group 85 its own maker back after the empty registration above.
  RegisterSignalRecordWindows();
}

TEST_F(LauncherTest, SignalTypesMeetTheirGroups) {
  struct Case {
    int type, key;
  };
  // Groups are not plain ranges: 87 and 110 both map to 85, yet 109 between them maps to 117.
  // Types outside the valid range, here 156 and -1, give -1.
  for (const Case& c : {Case{54, 54}, Case{1, 54}, Case{76, 76}, Case{126, 126}, Case{124, 123}, Case{155, 123},
                        Case{87, 85}, Case{110, 85}, Case{109, 117}, Case{121, 117}, Case{130, 130}, Case{156, -1},
                        Case{-1, -1}}) {
    EXPECT_EQ(SignalGroupKey(c.type), c.key) << c.type;
  }
  // A registered group: one window, switched to the pushed type only when
  // the push shows it.
  class GroupWindow : public TFrmJG_B {
   public:
    bool RequestData() override { return false; }
  };
  const TSignalResultGroup saved = SignalResultGroupOf(85);
  RegisterSignalResultGroup(85, {[] { return std::make_unique<GroupWindow>(); }, false});
  // With false the type asked for only selects the group: 87 leads to group 85, and the new window
  // stays at 85.
  TFrmJG_B* form = GetSignalResultForm(87, false);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->SignalType(), 85) << "a new window takes its group's key";
  // With true the same window is reused and switched, here from 85 to 90.
  EXPECT_EQ(GetSignalResultForm(90, true), form);
  EXPECT_EQ(form->SignalType(), 90);
  // The lookup goes by group, so 88 finds this window although it currently stands at type 90.
  EXPECT_EQ(SignalResultWindow(88), form->Handle());
  GetSysConfig().GetZDXS().SetOfSignal(88, true);
  SignalResultLaunchers().AutoShowSignalResultForm(&main_form_, 88);
  EXPECT_TRUE(form->Visible());
  // The push switched the window from 90 to its own type as it showed it.
  EXPECT_EQ(form->SignalType(), 88);
  EXPECT_TRUE(main_form_.Active());
  // The program's own window of the group again, for the tests after it.
  FreeSignalResultForms();
  RegisterSignalResultGroup(85, saved);
}

}  // namespace
}  // namespace qa::results::test
