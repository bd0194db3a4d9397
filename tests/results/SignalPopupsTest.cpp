// The push launchers with recording windows, and the smart-recommendation
// pop-up on the fake clock.
#include <cstring>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/SignalTypeSets.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"
#include "platform/Sinks.h"
#include "platform/gfx/StdControls.h"
#include "results/FrmJG_B.h"
#include "results/FrmZNJG.h"
#include "results/MessageToast.h"
#include "results/SignalPopups.h"
#include "app/Settings.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/ListView.h"
#include "quote/ListHelpers.h"
#include "quote/LogicCaches.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "results/ResultsInstall.h"
#include "tests/results/ResultTestKit.h"

namespace qa::results::test {
namespace {

// Reads in binary mode, so the picture's bytes reach the temporary folder unchanged. A file that
// can't be opened yields an empty string rather than a failure at this point.
std::string PopupFixture(const std::string& name) {
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A group window that counts its requests.
class RecordingGroupWindow : public TFrmJG_B {
 public:
  // The counter is borrowed, not owned. It belongs to the fixture, whose TearDown frees the
  // windows before its own members go away.
  explicit RecordingGroupWindow(int* requests) : requests_(requests) {}
  // Counts and reports success without touching the quote line, so a test can tell how often a
  // launcher asked without any reply being scripted.
  bool RequestData() override {
    ++*requests_;
    return true;
  }

 private:
  int* requests_;
};

// Swaps the window factories of groups 54 and 85 for counting windows and puts the old ones back
// afterwards. The registrations outlive a single test, so leaving the lambdas in place would leave
// factories that point at a destroyed fixture.
class SignalPushTest : public ResultWindowTest {
 protected:
  void SetUp() override {
    // The base goes first because it renews the configuration and sets the quote line and main
    // side that the windows made later work with.
    ResultWindowTest::SetUp();
    InstallResultWindows();
    // Both groups are copied before the two registrations below overwrite them; the copies are
    // what TearDown puts back.
    for (const int key : {54, 85}) saved_.emplace_back(key, SignalResultGroupOf(key));
    // 54 stands for the strategy-pool window (asks again while visible).
    RegisterSignalResultGroup(54, {[this] { return std::make_unique<RecordingGroupWindow>(&pool_requests_); }, true});
    // The flag is false here, so a repeated launch of this window while it is visible adds no
    // request. Type 87 lands in this group, just as 57 and 60 land in group 54.
    RegisterSignalResultGroup(85, {[this] { return std::make_unique<RecordingGroupWindow>(&other_requests_); }, false});
    main_form_.SetCaption("main");
    // The form becomes the screen's main form and is shown before any test body runs, because the
    // focus checks need an active window that a pop-up could take the focus from.
    screen_.SetMainForm(&main_form_);
    main_form_.Show();
  }
  void TearDown() override {
    // main_form_ is a member of this class and is destroyed before the base's screen_, so the
    // screen has to let go of the pointer first.
    screen_.SetMainForm(nullptr);
    FreeFrmZNJG();
    // The recording windows hold pointers to the two counters, so they go while the fixture is
    // still whole. The base frees the forms again, by which time these are gone.
    FreeSignalResultForms();
    for (auto& [key, group] : saved_) RegisterSignalResultGroup(key, group);
    // The base comes last because it frees the data manager and the configuration and then checks
    // for unexpected boxes, including those raised by the steps above.
    ResultWindowTest::TearDown();
  }

  TForm main_form_{&screen_};
  int pool_requests_ = 0;
  int other_requests_ = 0;
  // Group key and the registration it had before SetUp replaced it.
  std::vector<std::pair<int, TSignalResultGroup>> saved_;
};

TEST_F(SignalPushTest, PushedTypesShowOnlyWithTheirOptionAndNeverTakeTheFocus) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  // No [AutoShow] key for the type: nothing shows.
  l.AutoShowSignalResultForm(&main_form_, 57);
  // The window is looked up by signal type, not by group key: 57 finds the window registered under
  // 54.
  TFrmJG_B* form = SignalResultFormIfMade(57);
  ASSERT_NE(form, nullptr) << "the push makes the window to ask it";
  EXPECT_FALSE(form->Visible());
  // Asking whether the type may show must not write a default into the settings file, so the key
  // is still absent after the push.
  EXPECT_FALSE(GetSysConfig().IniFile().ValueExists("AutoShow", "HXMT"));

  // The option is read again at the next push, so the window that already exists shows without
  // being made anew.
  GetSysConfig().GetZDXS().SetOfSignal(57, true);
  l.AutoShowSignalResultForm(&main_form_, 57);
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->SignalType(), 57);
  EXPECT_TRUE(main_form_.Active()) << "a push gives the focus back";
  EXPECT_EQ(pool_requests_, 0) << "a push asks for nothing";

  // A second push of another type of the visible window leaves it alone.
  GetSysConfig().GetZDXS().SetOfSignal(60, true);
  // Type 60 shares the window with 57 and its option is on, yet a visible window keeps what the
  // user is looking at: it stays on 57.
  l.AutoShowSignalResultForm(&main_form_, 60);
  EXPECT_EQ(form->SignalType(), 57);
}

TEST_F(SignalPushTest, UserLaunchAsksOnceAndOnlyThePoolWindowAsksAgainWhileVisible) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  struct Case {
    int type;
    int* requests;
    int after_second;  // requests after a launch of the visible window
  } cases[] = {{57, &pool_requests_, 2}, {87, &other_requests_, 1}};
  // Each case has its own window and counter. For 57 the counts run 1, 2, 2 over the three
  // launches, for 87 they run 1, 1, 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The second argument asks for a reload. The last launch of the loop passes false, and then
    // even the pool window adds no request.
    l.ShowSignalResultForm(&main_form_, true, c.type);
    TFrmJG_B* form = SignalResultFormIfMade(c.type);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->SignalType(), c.type);
    EXPECT_EQ(*c.requests, 1);
    l.ShowSignalResultForm(&main_form_, true, c.type);
    EXPECT_EQ(*c.requests, c.after_second);
    l.ShowSignalResultForm(&main_form_, false, c.type);
    EXPECT_EQ(*c.requests, c.after_second) << "no reload, no request";
  }
}

TEST_F(SignalPushTest, TypesOutsideTheSignalRangeAreIgnoredEverywhere) {
  // The pop-up is switched on so that its absence below is due to the type and not to the switch.
  GetSysConfig().GetZNJG_XFC().SetVisible(true);
  TSignalResultLaunchers& l = SignalResultLaunchers();
  for (const int type : {156, 157, 159, 200, -1}) {
    SCOPED_TRACE(type);
    l.AutoShowSignalResultForm(&main_form_, type);
    l.ShowSignalResultForm(&main_form_, true, type);
    EXPECT_EQ(SignalResultFormIfMade(type), nullptr);
    EXPECT_EQ(FrmZNJGIfMade(), nullptr) << "the pop-up hears nothing of it";
  }
  // Both counters start at zero and can only grow, so a sum of zero means that neither window
  // asked.
  EXPECT_EQ(pool_requests_ + other_requests_, 0);
  EXPECT_TRUE(script_.Log().empty()) << "no box";
}

TEST_F(SignalPushTest, FixedWindowsShowByDefaultAndSignalTypesDoNot) {
  TConfigItem_ZDXS& z = GetSysConfig().GetZDXS();
  // The getters are held as member pointers beside their names, so a failing default is reported
  // by its key.
  const std::pair<const char*, bool (TConfigItem_ZDXS::*)() const> fixed[] = {
      {"FXTS", &TConfigItem_ZDXS::GetFXTS}, {"GDD_FS", &TConfigItem_ZDXS::GetGDD_FS},
      {"JHTS", &TConfigItem_ZDXS::GetJHTS}, {"KPL", &TConfigItem_ZDXS::GetKPL},
      {"LHYC", &TConfigItem_ZDXS::GetLHYC}, {"SSXH", &TConfigItem_ZDXS::GetSSXH},
      {"PZYG", &TConfigItem_ZDXS::GetPZYG}, {"QSGTJ", &TConfigItem_ZDXS::GetQSGTJ},
      {"S2", &TConfigItem_ZDXS::GetS2},     {"SZXM", &TConfigItem_ZDXS::GetSZXM},
      {"XYJG", &TConfigItem_ZDXS::GetXYJG}, {"YSS", &TConfigItem_ZDXS::GetYSS},
      {"ZTB", &TConfigItem_ZDXS::GetZTB}};
  // The settings file holds nothing but an empty section, so these answers are the built-in
  // defaults: on for the fixed windows and off for the signal types below.
  for (const auto& [key, get] : fixed) EXPECT_TRUE((z.*get)()) << key;
  for (const int type : {54, 57, 60, 85, 127, 155}) EXPECT_FALSE(z.GetOfSignal(type)) << type;
}

// ---- the smart-recommendation pop-up ----

class SmartPopupTest : public SignalPushTest {
 protected:
  // Switches the pop-up on and its sound off after the base has renewed the configuration. A test
  // that needs another setting changes it in its own body.
  void SetUp() override {
    SignalPushTest::SetUp();
    GetSysConfig().GetZNJG_XFC().SetVisible(true);
    GetSysConfig().GetZNJG_XFC().SetHintSound(false);
    // Fills the set that both search helpers and the first test's precondition read, so it has to
    // run before them.
    GetSignalTypeSet(17, group_);
  }
  // Shows the pop-up first and then returns it. The reference is good until TearDown frees the
  // window.
  TFrmZNJG& Popup() {
    ShowFrmZNJG(&main_form_);
    return GetFrmZNJG();
  }
  // A type of the group without a built-in picture, and one outside it.
  int GroupTypeWithoutPicture() const {
    // Searches upward and returns the lowest match. A result of -1 means there is none, and the
    // caller asserts against it before using the value.
    for (int t = 0; t < kSignalTypeCount; ++t) {
      if (group_.Contains(t) && TFrmZNJG::ImageIndexOf(t) < 0) return t;
    }
    return -1;
  }
  // Returns the lowest such type, which matters to the test that needs one below 57.
  int TypeOutsideGroup() const {
    for (int t = 0; t < kSignalTypeCount; ++t) {
      if (!group_.Contains(t)) return t;
    }
    return -1;
  }
  SignalTypeSet group_;
};

TEST_F(SmartPopupTest, PendingTypesShowLowestFirstAndTheNextAfterTheStillPicture) {
  // Types outside the group would be dropped instead of shown, so the rest of the test depends on
  // both being members.
  ASSERT_TRUE(group_.Contains(57) && group_.Contains(60));
  TFrmZNJG& p = Popup();
  EXPECT_TRUE(p.Visible());
  EXPECT_TRUE(main_form_.Active()) << "the pop-up never takes the focus";
  EXPECT_EQ(p.CurrentType(), kZnjgRestingType);
  // The higher type is marked first on purpose: 57 still has to come up before 60, which proves
  // the order goes by number and not by arrival.
  p.MarkPending(60);
  p.MarkPending(57);
  EXPECT_TRUE(p.Timer1().Enabled());
  loop_.AdvanceClock(1000);
  EXPECT_EQ(p.CurrentType(), 57);
  EXPECT_TRUE(p.Busy());
  EXPECT_TRUE(p.PictureShown());
  // The clock now stands 3.9 s after the marks, and 57 came up within the first second. The next
  // step brings it to 5 s, by which time 60 has taken over.
  loop_.AdvanceClock(2900);
  EXPECT_EQ(p.CurrentType(), 57) << "the still picture stays 3 s";
  loop_.AdvanceClock(1100);
  EXPECT_EQ(p.CurrentType(), 60);
  // A type leaves the pending set when it is put on display, so nothing is pending although 60 is
  // still being shown.
  EXPECT_FALSE(p.AnyPending());
  // Nothing left: back to rest once the picture's time is over, timer off.
  loop_.AdvanceClock(4000);
  EXPECT_EQ(p.CurrentType(), kZnjgRestingType);
  EXPECT_FALSE(p.Timer1().Enabled());
}

TEST_F(SmartPopupTest, TypesWithoutAPlaceOrPictureLeaveItReady) {
  const int outside = TypeOutsideGroup();
  const int bare = GroupTypeWithoutPicture();
  ASSERT_GE(outside, 0);
  ASSERT_GE(bare, 0);
  TFrmZNJG& p = Popup();
  // The two types fail for different reasons: one has no place in the group, the other has a place
  // but neither a built-in picture nor a file in the temporary folder.
  for (const int type : {outside, bare}) {
    SCOPED_TRACE(type);
    p.MarkPending(type);
    loop_.AdvanceClock(1000);
    EXPECT_FALSE(p.IsPending(type)) << "visited and dropped";
    EXPECT_EQ(p.CurrentType(), kZnjgRestingType);
    EXPECT_FALSE(p.Busy()) << "ready for the next type";
  }
  // A normal type after the two dropped ones shows that neither of them left the pop-up stuck.
  p.MarkPending(57);
  loop_.AdvanceClock(1000);
  EXPECT_EQ(p.CurrentType(), 57);
}

TEST_F(SmartPopupTest, AVisitStopsAtTheFirstGroupTypeAndKeepsTheRest) {
  const int outside = TypeOutsideGroup();
  // Visits go from the lowest type upward. Were this type above 57, the visit would stop before
  // reaching it and it would still be pending.
  ASSERT_LT(outside, 57);
  TFrmZNJG& p = Popup();
  p.MarkPending(outside);
  p.MarkPending(57);
  p.MarkPending(60);
  // Within this second the type outside the group is dropped and the search goes straight on to
  // 57, without waiting for another turn.
  loop_.AdvanceClock(1000);
  EXPECT_EQ(p.CurrentType(), 57);
  EXPECT_FALSE(p.IsPending(outside));
  EXPECT_TRUE(p.IsPending(60)) << "not visited yet";
}

TEST_F(SmartPopupTest, TypesPastTheSignalRangeNeverStartTheTimer) {
  TFrmZNJG& p = Popup();
  // The timer must stay off as well: with nothing pending it would have no type to show.
  for (const int type : {156, 157, 159, 160, -1}) {
    p.MarkPending(type);
    EXPECT_FALSE(p.AnyPending()) << type;
    EXPECT_FALSE(p.Timer1().Enabled()) << type;
  }
}

TEST_F(SmartPopupTest, PushesFeedThePopupOnlyWhenItIsWanted) {
  TSignalResultLaunchers& l = SignalResultLaunchers();
  // Undoes what SetUp switched on, so the first push must not even create the pop-up.
  GetSysConfig().GetZNJG_XFC().SetVisible(false);
  l.AutoShowSignalResultForm(&main_form_, 57);
  EXPECT_EQ(FrmZNJGIfMade(), nullptr);
  GetSysConfig().GetZNJG_XFC().SetVisible(true);
  l.AutoShowSignalResultForm(&main_form_, 57);
  TFrmZNJG* p = FrmZNJGIfMade();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->Visible());
  // The clock has not moved since the push, so the type is still waiting and not yet on display.
  EXPECT_TRUE(p->IsPending(57));
  EXPECT_TRUE(main_form_.Active());
  // Its place: main window + (20, 150) on the first showing.
  EXPECT_EQ(p->Left(), main_form_.Left() + 20);
  EXPECT_EQ(p->Top(), main_form_.Top() + 150);
}

TEST_F(SmartPopupTest, PicturesFromTheImagesFolderAnimationFirst) {
  const std::string name(GetSignalName(57, false));
  // Both files carry the signal's name and differ only in extension, so the test can see which one
  // is taken first.
  dir_.Write("Voice/Images/" + name + ".bmp", PopupFixture("rgb24.bmp"));
  dir_.Write("Voice/Images/" + name + ".gif", PopupFixture("frames.gif"));
  GetSysConfig().GetZNJG_XFC().SetHintSound(true);
  TFrmZNJG& p = Popup();
  p.MarkPending(57);
  loop_.AdvanceClock(1000);
  ASSERT_EQ(p.CurrentType(), 57);
  EXPECT_TRUE(p.ShownFile().ends_with(".gif"));
  EXPECT_TRUE(p.Busy());
  // The animation runs to its end, then the still picture stays 3 s.
  loop_.AdvanceClock(2000);
  EXPECT_TRUE(p.ShownFile().ends_with(".bmp"));
  EXPECT_TRUE(p.Busy());
  loop_.AdvanceClock(3000);
  EXPECT_FALSE(p.Busy());
}

TEST_F(SmartPopupTest, AClickOpensTheShownTypesWindowAndTheSoundSwitchIsSaved) {
  TFrmZNJG& p = Popup();
  // With the resting picture up there is no signal type to open, so the click must not make a
  // window.
  p.ImageClick();
  EXPECT_EQ(SignalResultFormIfMade(57), nullptr) << "resting: no window";
  p.MarkPending(57);
  loop_.AdvanceClock(1000);
  p.ImageClick();
  ASSERT_NE(SignalResultFormIfMade(57), nullptr);
  EXPECT_TRUE(SignalResultFormIfMade(57)->Visible());
  // A click counts as a user's launch and asks for data once, unlike a push, which asks for
  // nothing.
  EXPECT_EQ(pool_requests_, 1);

  // The hint names what a click would do, not the present state: with the sound off it offers to
  // turn it on, and after the click it offers to turn it off.
  EXPECT_EQ(p.SoundButton().Hint(), "启动提示音");
  p.SoundClick();
  EXPECT_TRUE(GetSysConfig().GetZNJG_XFC().GetHintSound());
  EXPECT_EQ(p.SoundButton().Hint(), "关闭提示音");
}

// ---- radars, toast, good-news page ----

class PopupWindowsTest : public SignalPushTest {
 protected:
  void SetUp() override {
    SignalPushTest::SetUp();
    // Only these three codes are known stocks. The radar test relies on 699999 not being among
    // them.
    for (int32_t code : {600001, 600002, 600003}) GetStockManager().AddStockByCode(code, "股" + std::to_string(code), 1);
  }
  // The windows go before the records and stocks they display, and the base runs last because it
  // frees the data manager that the reset still needs.
  void TearDown() override {
    FreeSignalPopups();
    FreeNewestStockMessageFrm();
    FreeFrmHXX();
    DataManager().GetStockData_SCLD()->Reset();
    GetStockManager().ClearStocks();
    SignalPushTest::TearDown();
  }
  // Builds a radar record by hand: the price sits at byte 0 of the data, the two comparison prices
  // at bytes 4 and 12. Copying bytes avoids relying on the array's alignment for a float.
  static RDataRecords_SCLD Radar(double at, int32_t code, float price) {
    RDataRecords_SCLD r{};
    r.date_time = at;
    r.kind = 1;
    r.code = code;
    const float prev = 10000.0F, earlier = 10500.0F;
    std::memcpy(r.data, &price, 4);
    std::memcpy(r.data + 4, &prev, 4);
    std::memcpy(r.data + 12, &earlier, 4);
    return r;
  }
  void PutRadar(double minutes, int32_t code, float price) {
    // Times are counted in days, so one minute is 1/1440. With the clock at 10:00, a value of 3
    // gives a record of 10:03.
    const double at = Now() + minutes / 1440.0;
    DataManager().GetStockData_SCLD()->Put(Radar(at, code, price), at);
  }
};

TEST_F(PopupWindowsTest, TheMarketRadarShowsFromTheSecondArrivalNewestFirst) {
  TFrmSCLD& radar = GetFrmSCLD();
  radar.SetActive(true);
  PutRadar(1, 600001, 11000.0F);
  radar.DataArrived(&main_form_);
  EXPECT_EQ(radar.List().ItemCount(), 1);
  EXPECT_FALSE(radar.Visible()) << "the first arrival only fills";
  // A second arrival follows, leaving three records in all. Newest first, the rows are 600001 at
  // 10:03, 600002 at 10:02 and 600001 at 10:01.
  PutRadar(2, 600002, 9.0F);
  PutRadar(3, 600001, 12000.0F);
  radar.DataArrived(&main_form_);
  EXPECT_TRUE(radar.Visible());
  EXPECT_TRUE(main_form_.Active());
  ASSERT_EQ(radar.List().ItemCount(), 3);
  EXPECT_EQ(radar.RowCode(0), 600001);
  EXPECT_EQ(radar.List().Item(0)->SubItems()[0], "2") << "the stock's second hit";
  // Prices are held in thousandths, so 12000 reads as 12.00.
  EXPECT_EQ(radar.List().Item(0)->SubItems()[2], "12.00");
  EXPECT_EQ(radar.List().Item(1)->SubItems()[0], "1");
  // Bottom-right of the main window, 20 and 50 pixels in.
  EXPECT_EQ(radar.Left(), main_form_.Left() + main_form_.Width() - radar.Width() - 20);
  EXPECT_EQ(radar.Top(), main_form_.Top() + main_form_.Height() - radar.Height() - 50);

  // An unknown stock ends the list at that point.
  PutRadar(4, 699999, 1.0F);
  PutRadar(5, 600003, 8.0F);
  // The list fills from the newest record back: 600003 at 10:05 is added, then the unknown 699999
  // at 10:04 stops it, so the three older rows are gone too.
  radar.Refill();
  ASSERT_EQ(radar.List().ItemCount(), 1);
  EXPECT_EQ(radar.RowCode(0), 600003);
  radar.RowDoubleClicked(0);
  EXPECT_EQ(main_.charts, std::vector<std::string>{"600003"});
}

TEST_F(PopupWindowsTest, AnInactiveRadarIgnoresArrivalsAndRemembersItsSwitch) {
  TFrmSCLD& radar = GetFrmSCLD();
  radar.SetActive(false);
  PutRadar(1, 600001, 11.0F);
  radar.DataArrived(&main_form_);
  // Two arrivals are needed here, since even an active radar stays hidden on its first one.
  radar.DataArrived(&main_form_);
  EXPECT_FALSE(radar.Visible());
  EXPECT_EQ(radar.List().ItemCount(), 0);
  EXPECT_FALSE(GetSysConfig().GetXTZT().GetSCLD());
  radar.SetActive(true);
  EXPECT_TRUE(radar.Active());
  EXPECT_TRUE(radar.StopIcon().Visible());
  EXPECT_TRUE(GetSysConfig().GetXTZT().GetSCLD());
}

TEST_F(PopupWindowsTest, HitCountsAgreeWithTheOneByOneCount) {
  // Out of time order, equal times, several stocks.
  std::vector<RDataRecords_SCLD> records;
  // Code 1 has two records at time 5, so the fast count and the simple one must also agree on how
  // equal times are treated.
  const double times[] = {5, 1, 3, 3, 2, 5, 4, 1};
  const int32_t codes[] = {1, 1, 2, 1, 2, 1, 1, 2};
  for (size_t i = 0; i < std::size(times); ++i) records.push_back(Radar(times[i], codes[i], 1.0F));
  const std::vector<int> counts = RadarHitCounts(records);
  // Checked with an assert because the loop below indexes the counts by record.
  ASSERT_EQ(counts.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(counts[i], CountSameKeyUpTo(records, records[i])) << i;
}

TEST_F(PopupWindowsTest, RealTimeSignsListTheirFlagBits) {
  struct Case {
    // The five lowest bits are written with the highest first: 5 is 4 + 1 and gives 00101. In 48
    // the bit worth 32 lies beyond the five and is left out, which gives 10000.
    int32_t bits;
    const char* text;
  } cases[] = {{5, "00101"}, {0, "00000"}, {31, "11111"}, {32 + 16, "10000"}};
  for (const Case& c : cases) EXPECT_EQ(SignFlagText(c.bits), c.text);
}

TEST_F(PopupWindowsTest, TheChanceKitFollowsTheMainWindowAndRunsItsButtons) {
  TFrmJHJN& kit = GetFrmJHJN();
  std::vector<std::string> ran;
  // The callback holds a reference to a local, so it may run only while this test body does.
  kit.ShowAt(&main_form_, [&](const std::string& a) { ran.push_back(a); });
  EXPECT_TRUE(kit.Visible());
  EXPECT_TRUE(main_form_.Active());
  EXPECT_EQ(kit.Left(), main_form_.Left() + 20);
  EXPECT_EQ(kit.Top(), main_form_.Top() + 50);
  for (int i = 0; i < 5; ++i) kit.Tools().ClickButton(i);
  EXPECT_EQ(ran, (std::vector<std::string>{"actJHTS", "actFXTS", "actStockList_PZYG", "actQSGTJ", "actJJDB"}));
  kit.SetNewSignalMark(true);
  EXPECT_TRUE(kit.NewSignal());
  // The fake clock moves only when told to, so the stored time can be compared with the present
  // one exactly.
  EXPECT_DOUBLE_EQ(kit.NewSignalTime(), Now());
  kit.SetNewSignalMark(false);
  EXPECT_EQ(kit.NewSignalTime(), 0);
  kit.Close();
  // The timer is checked one second after closing, which gives a tick the chance to notice that
  // the window is gone.
  loop_.AdvanceClock(1000);
  EXPECT_FALSE(kit.Timer().Enabled()) << "the tick stops with the window";
}

// What the desktop is told of each show: the borderless announcing windows
// are marked as shown beside the main window (no keyboard on map, above
// it) before they show, and the main window is asked to the front after.
class BesideDesktop : public FormDisplay {
 public:
  // Logs the showing and, further down, the marking. The other notices are ignored, so the log
  // holds just the order under test.
  void FormShown(TCustomForm& form) override { log.push_back("shown " + form.Name()); }
  void FormHidden(TCustomForm&) override {}
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  void FormDestroyed(TCustomForm&) override {}
  // Writes one line such as "beside FrmSCLD Main above"; a missing keeper is written as a dash.
  void SetShownBeside(TCustomForm& form, TCustomForm* keeper, bool stay_above) override {
    log.push_back("beside " + form.Name() + " " + (keeper != nullptr ? keeper->Name() : std::string("-")) +
                  (stay_above ? " above" : ""));
  }
  std::vector<std::string> log;
};

TEST_F(PopupWindowsTest, BorderlessPopUpsShowBesideTheMainWindowWithoutTheKeyboard) {
  main_form_.SetName("Main");
  BesideDesktop desktop;
  SetFormDisplay(&desktop);
  struct Unset {
    // Takes the display away again even when an assert leaves the test early. It is declared after
    // the desktop and so runs before the desktop is destroyed.
    ~Unset() { SetFormDisplay(nullptr); }
  } unset;
  GetSysConfig().GetZNJG_XFC().SetVisible(true);
  GetSysConfig().GetZNJG_XFC().SetHintSound(false);
  struct Case {
    const char* form;
    std::function<void()> show;
  } cases[] = {
      {"FrmZNJG", [this] { SignalResultLaunchers().AutoShowSignalResultForm(&main_form_, 57); }},
      {"FrmSCLD",
       [this] {
         TFrmSCLD& radar = GetFrmSCLD();
         radar.SetActive(true);
         PutRadar(1, 600001, 11000.0F);
         radar.DataArrived(&main_form_);
         // The radar's first arrival only fills its list, so the second one is what makes it show.
         radar.DataArrived(&main_form_);
       }},
      {"FrmJHJN", [this] { GetFrmJHJN().ShowAt(&main_form_, [](const std::string&) {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    // Each case starts with an empty log, so the first two entries belong to the window under
    // test.
    desktop.log.clear();
    c.show();
    // Marked before its first show; the main window keeps the focus.
    const std::vector<std::string> want = {std::string("beside ") + c.form + " Main above",
                                           std::string("shown ") + c.form};
    // Guards the copy of the first two entries below, which would otherwise read past a shorter
    // log.
    ASSERT_GE(desktop.log.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(desktop.log.begin(), desktop.log.begin() + 2), want);
    EXPECT_TRUE(main_form_.Active());
  }
}

TEST_F(PopupWindowsTest, TheToastDropsASecondMessageAndClosesAfterTenSeconds) {
  TNewestStockMessageFrm& toast = GetNewestStockMessageFrm();
  RDataRecord_STK_XX first;
  first.Title = "标题一";
  first.Source = "来源";
  first.Content = "内容";
  first.DateTime = Now();
  RDataRecord_STK_XX second = first;
  second.Title = "标题二";
  toast.ShowMessage(first, 0);
  EXPECT_TRUE(toast.Visible());
  EXPECT_TRUE(main_form_.Active()) << "the toast never takes the focus";
  // The second message comes while the first is still up and is dropped, not queued: one message
  // remains and its title is the first one.
  toast.ShowMessage(second, 0);
  ASSERT_EQ(toast.Messages().size(), 1u);
  EXPECT_EQ(toast.Messages()[0].Title, "标题一");
  EXPECT_EQ(toast.Lines(), (std::vector<std::string>{"标题一", "10:00  来源", "内容"}));
  TRect work = screen_.WorkArea();
  // The toast sits flush in the bottom right corner of the work area, not of the main window.
  EXPECT_EQ(toast.Left() + toast.Width(), work.right);
  EXPECT_EQ(toast.Top() + toast.Height(), work.bottom);
  loop_.AdvanceClock(9900);
  EXPECT_TRUE(toast.Visible());
  // 9,900 and 100 ms make exactly the ten seconds at which the toast closes.
  loop_.AdvanceClock(100);
  EXPECT_FALSE(toast.Visible());
  EXPECT_FALSE(toast.Timer1().Enabled());

  // Mode 1 hides and disables the box; the next stock message may use it again.
  toast.ShowMessage(second, 1);
  EXPECT_FALSE(toast.AutoCloseBox().Visible());
  EXPECT_FALSE(toast.AutoCloseBox().Enabled());
  EXPECT_TRUE(toast.MessageLabel().Visible());
  toast.Close();
  toast.ShowMessage(first, 0);
  EXPECT_TRUE(toast.AutoCloseBox().Visible());
  EXPECT_TRUE(toast.AutoCloseBox().Enabled());
  toast.AutoCloseBox().SetChecked(false);
  // Twenty seconds is twice the normal limit.
  loop_.AdvanceClock(20000);
  EXPECT_TRUE(toast.Visible()) << "without auto close it stays";
  // The box shows the program-wide flag and writes it through.
  EXPECT_EQ(toast.AutoShowBox().Checked(), app::GlobalSettings().auto_show_message);
  // The flag belongs to the whole process, so its old value is kept and put back at the end;
  // otherwise later tests would start with the opposite setting.
  const bool was = app::GlobalSettings().auto_show_message;
  toast.AutoShowBox().SetChecked(!was);
  EXPECT_EQ(GetSysConfig().GetWLSZ().GetAutoShowMessage(), !was);
  EXPECT_EQ(app::GlobalSettings().auto_show_message, !was);
  app::MutableGlobalSettings().auto_show_message = was;
}

TEST_F(PopupWindowsTest, TheGoodNewsPageComesBackTheNextDay) {
  int shown = 0;
  // Stands in for the user: it ticks the box that stops the page for today and closes it. It
  // refers to a local counter, so it is removed before the test ends.
  TCustomForm::SetModalHook([&](TCustomForm& form) {
    ++shown;
    auto* page = dynamic_cast<TFrmHXX*>(&form);
    ASSERT_NE(page, nullptr);
    page->StopShowBox().SetChecked(true);
    form.SetModalResult(kMrCancel);
  });
  EXPECT_TRUE(ShowGoodNewsPage());
  // The tick is stored as the day it was made, not as a plain yes or no. That is why the page can
  // return once the date changes.
  EXPECT_EQ(GetSysConfig().GetXTZT().GetHXX(), "20240628");
  EXPECT_FALSE(ShowGoodNewsPage()) << "switched off for today";
  clock_.Advance(24 * 3600 * 1000);
  EXPECT_TRUE(ShowGoodNewsPage());
  // The hook ran for the first and third calls; the second returned without opening the page.
  EXPECT_EQ(shown, 2);
  TCustomForm::SetModalHook(nullptr);
}

}  // namespace
}  // namespace qa::results::test
