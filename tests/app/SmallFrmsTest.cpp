// The small windows: exit picture, wait window, system state, disclaimer,
// stock list, personal-data sync and the online service page.
#include "app/SmallFrms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ShutdownFrms.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/Version.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "platform/Sinks.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Drives the small dialogs and forms on the fixture's screen, loop and clock, and checks what they
// show, store or send. Settings and the stock list are global to the process, so the fixture
// empties them before and after each test. A modal window is run through a DialogScript: the
// handler given to AnswerForm acts while the modal call is still running, and that is where the
// clock moves on. The other forms are simply shown, after which a test reads their controls, the
// settings or a recording fake.
class SmallFrmsTest : public test::GuiTest {
 protected:
  // dir_ is built before this body runs and destroyed after the destructor's body, so the folder
  // exists whenever the globals are freed.
  SmallFrmsTest() {
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  ~SmallFrmsTest() override {
    FreeGlobalConfigs();
    GetStockManager().ClearStocks();
  }
  // Rows of a list view as "caption|sub|sub".
  static std::vector<std::string> Rows(const TListView& list) {
    // A row with fewer sub-items gives a shorter string, not empty fields; a stock without data
    // shows up that way.
    std::vector<std::string> out;
    for (int i = 0; i < list.ItemCount(); ++i) {
      std::string row = list.Item(i)->Caption();
      for (const std::string& s : list.Item(i)->SubItems()) row += "|" + s;
      out.push_back(row);
    }
    return out;
  }
  // No test hands this folder to a form, yet the exit window is expected to find the files written
  // here.
  test::TempDir dir_{true};
};

TEST_F(SmallFrmsTest, ExitPictureWaitsLongerWithASound) {
  // The silent case has to come first: both cases share one folder, and the files written for the
  // second are not removed.
  struct Case {
    bool sound;
    bool picture;
    int64_t ms;
  } cases[] = {{false, false, TFrmExit::kSilentMs}, {true, true, TFrmExit::kWithSoundMs}};
  for (const Case& c : cases) {
    if (c.sound) dir_.Write("Voice/jieshuyu1.WAV", "RIFF");
    if (c.picture) dir_.Write("Voice/ExitLogPic/a.jpg", "not a picture");
    // A sound an earlier test of the process started is not this window's.
    HeadlessSoundPlayer().Stop();
    TFrmExit exit_picture(7, &screen_);
    EXPECT_EQ(exit_picture.PictureFile().empty(), !c.picture);
    DialogScript script;
    int64_t closed_at = -1;
    // One millisecond before the limit the form must still be open, and the next one must close
    // it. If it does not, closed_at stays -1 and the check after ShowModal fails.
    script.AnswerForm([&](TCustomForm& f) {
      const int64_t start = clock_.SteadyMs();
      loop_.AdvanceClock(c.ms - 1);
      EXPECT_EQ(f.ModalResult(), kMrNone);
      loop_.AdvanceClock(1);
      if (f.ModalResult() != kMrNone) closed_at = clock_.SteadyMs() - start;
    });
    (void)exit_picture.ShowModal();
    EXPECT_EQ(closed_at, c.ms);
    // The sound goes on after the window has closed, so it is stopped by hand before the next
    // case.
    EXPECT_EQ(HeadlessSoundPlayer().Playing().empty(), !c.sound);
    HeadlessSoundPlayer().Stop();
  }
}

TEST_F(SmallFrmsTest, WaitWindowShowsOnlyWhileTheSaveThreadIsBusy) {
  int busy_ticks = 0;
  // The lambda stands in for the save thread. It reads busy_ticks by reference, so setting the
  // count later turns the same window busy.
  TfrmInfo_DS wait([&] { return busy_ticks > 0; }, &screen_);
  DialogScript script;
  EXPECT_FALSE(wait.WaitIfBusy());
  EXPECT_TRUE(script.Log().empty());
  busy_ticks = 3;
  script.AnswerForm([&](TCustomForm& f) {
    loop_.AdvanceClock(TfrmInfo_DS::kFirstTickMs);
    // The count drops before each tick: 3 becomes 2, 1, then 0, and the third tick closes the
    // window. Closing a tick late would leave -1. The limit of five ends the loop if the window
    // never closes.
    for (int i = 0; i < 5 && f.ModalResult() == kMrNone; ++i) {
      --busy_ticks;
      loop_.AdvanceClock(TfrmInfo_DS::kWaitTickMs);
    }
  });
  EXPECT_TRUE(wait.WaitIfBusy());
  EXPECT_EQ(wait.ModalResult(), kMrOk);
  EXPECT_EQ(wait.ProgressBar().Max(), TfrmInfo_DS::kBarRange);
  EXPECT_EQ(busy_ticks, 0);
}

TEST_F(SmallFrmsTest, SystemStateRowsAndDisclaimerSetting) {
  GetSysConfig().GetZH().SetUserID("u8");
  GetSysConfig().IniFile().WriteString("Web", "ServicePhone", "400-1");
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "https://site.test/");
  TFrmXTZT state(&screen_);
  state.Show();
  EXPECT_EQ(Rows(state.lvInfo()),
            (std::vector<std::string>{std::string("软件名称|") + version::kProductName,
                                      std::string("公司名称|") + version::kCompanyName,
                                      std::string("文件名称|") + version::kInternalName,
                                      std::string("文件版本|") + version::kFileVersion,
                                      "官方网站|https://site.test", "财富热线|400-1",
                                      "当前账户|u8"}));
  EXPECT_EQ(std::string(version::kFileVersion), "1.0.0.0");
  EXPECT_FALSE(state.lvInfo().ShowColumnHeaders());
  EXPECT_EQ(state.lvInfo().RowHeight(), 19);

  // "关闭" stores the opposite of the box and never ends the program.
  for (bool tick : {true, false}) {
    TLicenseFrm license(&screen_);
    license.Show();
    license.CheckBox1().SetChecked(tick);
    license.CloseClicked();
    EXPECT_EQ(GetSysConfig().IniFile().ReadBool("Setting", "DisplayLicense", !tick), !tick);
    EXPECT_FALSE(loop_.QuitRequested());
    // A new form turns the stored value round again: a ticked box is stored as false and comes
    // back ticked.
    TLicenseFrm again(&screen_);
    again.Show();
    EXPECT_EQ(again.CheckBox1().Checked(), tick);
  }
}

TEST_F(SmallFrmsTest, StockListShowsTheNewestCloseAndDate) {
  TStock* a = GetStockManager().AddStockByCode(1, "平安银行", 0);
  (void)GetStockManager().AddStockByCode(600000, "浦发", 0);
  RDataRecords_STK_ORG_K bar{};
  bar.code = 1;
  bar.date = 20260105;
  bar.base.prev_close = 9000;
  // Prices are whole thousandths, so 10250 is listed as 10.25.
  bar.base.close = 10250;
  bar.base.volume = 100;
  ASSERT_TRUE(a->MergeOrgRecord(bar, 3));
  TStockMsgFrm form(&screen_);
  form.Show();
  // Codes are padded to six digits. The second stock got no bar, so its row ends after the name
  // and the label counts it as having no data.
  EXPECT_EQ(Rows(form.ListView1()),
            (std::vector<std::string>{"000001|000001|平安银行|10.25|20260105", "600000|600000|浦发"}));
  EXPECT_EQ(form.Label2().Caption(), "总共2只股票,其中1只股票有最新数据,1只无最新数据.");
}

class FakeSender final : public TPersonalDataSender {
 public:
  bool connected = false;
  std::vector<std::string> sent;
  bool Connected() override { return connected; }
  bool Upload(HWND, int group) override {
    sent.push_back("up" + std::to_string(group));
    return true;
  }
  void Request(HWND, int group) override { sent.push_back("down" + std::to_string(group)); }
};

TEST_F(SmallFrmsTest, SyncSendsTickedGroupsOnlyWhenConnected) {
  FakeSender sender;
  // Switched off before the form is built, so the box starts unticked and group 3 is missing from
  // both lists of sent groups.
  GetSysConfig().GetGXHSJTB().SetGroupEnabled(3, false);
  TFrmGXHSJTB form(&sender, &screen_);
  form.Show();
  EXPECT_FALSE(form.GroupBox(3).Checked());
  // Without a connection both clicks send nothing, and the upload button stays usable for another
  // try.
  form.UploadClicked();
  form.DownloadClicked();
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_TRUE(form.UploadButton().Enabled());
  sender.connected = true;
  form.GroupBox(0).SetChecked(false);
  form.UploadClicked();
  form.DownloadClicked();
  EXPECT_EQ(sender.sent, (std::vector<std::string>{"up1", "up2", "up4", "down1", "down2", "down4"}));
  EXPECT_TRUE(form.UploadButton().Enabled());
  struct Done {
    int64_t mode, kind;
    std::string text;
  } done[] = {{1, 2, "自选板块下载完成"}, {2, 0x104, "技术指标参数设置上传完成"}, {3, 1, "技术指标参数设置上传完成"}};
  // The three messages go to one form in turn, and the third expects the very text the second has
  // already put in the panel.
  for (const Done& d : done) {
    (void)loop_.SendMessage(form.Handle(), TFrmGXHSJTB::kSyncDoneMessage, d.mode, d.kind);
    EXPECT_EQ(form.StatusBar1().Panel(0).text, d.text);
  }
  form.Close();
  // Group 0 was unticked only on the form; closing it is what carries the box into the settings.
  EXPECT_FALSE(GetSysConfig().GetGXHSJTB().GetGroupEnabled(0));
}

TEST_F(SmallFrmsTest, OnlineServiceSendsTheAccountOnlyOverHttpsAndNeverLogsIt) {
  // The "&" and "=" of the password become %26 and %3D, or they would split the query. Over plain
  // http the whole query is left out, the account name included.
  struct Case {
    std::string base, user, password, url;
  } cases[] = {
      {"https://kf.example", "张 三", "p&w=1", "https://kf.example/rjkf/login.aspx?account=%E5%BC%A0%20%E4%B8%89&password=p%26w%3D1"},
      {"http://kf.example", "u", "secret", "http://kf.example/rjkf/login.aspx"},
  };
  for (const Case& c : cases) EXPECT_EQ(OnlineServiceUrl(c.base, c.user, c.password), c.url);

  std::string logged;
  // The listener holds a reference to a local string, so it must be removed before the test
  // returns.
  SetLogLineListener([&](const std::string& line) { logged += line; });
  GetSysConfig().GetZH().SetUserID("u9");
  GetSysConfig().GetZH().SetPassword("topsecret");
  TOnlineHelpFrm& help = TOnlineHelpFrm::Instance();
  help.Show();  // no service site set: no page
  EXPECT_EQ(help.WebBrowser1().LocationURL(), "");
  help.Close();
  // The same instance opens the page on its next Show, so the site is read at each showing and not
  // once at creation.
  GetSysConfig().IniFile().WriteString("Web", "ServiceHost", "https://kf.example/");
  help.Show();
  EXPECT_NE(help.WebBrowser1().LocationURL().find("password=topsecret"), std::string::npos);
  EXPECT_EQ(logged.find("topsecret"), std::string::npos);
  SetLogLineListener(nullptr);
  // The page's own close closes the form and leaves a blank page.
  help.WebBrowser1().FireClose();
  EXPECT_FALSE(help.Visible());
  EXPECT_EQ(help.WebBrowser1().LocationURL(), "about:blank");
  TOnlineHelpFrm::Free();
}

}  // namespace
}  // namespace qa::app
