// The main window's connection and login against the quote test server on
// loopback: the connect message with "AutoConnect", the login dialog, the
// login frame's account and newest-day figures, the twelve index codes and
// the follow-up requests in order, the caption and the status texts; the
// boxes of failed logins, a failed re-login without a box, and the server
// switching of a connection the user asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Features.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/Shutdown.h"
#include "app/ShutdownFrms.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/Globals.h"
#include "core/Stock.h"
#include "core/StockDataStore.h"
#include "core/StockManager.h"
#include "core/StockType.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/ConnectionController.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Threads.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/WindowMessages.h"
#include "quote/HqData.h"
#include "tests/support/MarketScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/SyntheticQuotes.h"
#include "views/DpPanel.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestResolver.h"
#include "views/Overview.h"
#include "views/ViewWiring.h"

namespace qa::app {
namespace {

using test::PumpUntil;

TDateTime MarketTime(int y, int m, int d, int hh, int nn) {
  return conv::EncodeDate(y, m, d) + (hh * 3600.0 + nn * 60.0) / 86400.0;
}

int32_t Int32At(const std::string& body, size_t at) {
  return body.size() >= at + 4 ? static_cast<int32_t>(DecodeFixed32(AsBytes(body).data() + at)) : -1;
}

class MainFrmLoginTest : public test::QuoteServerTest {
 protected:
  MainFrmLoginTest() : QuoteServerTest(MarketTime(2024, 6, 28, 10, 0)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    WriteIni(true, {{"A", server_.tcp_port()}});
  }
  void TearDown() override {
    frm_.reset();
    if (thread_) {
      thread_->SetAutoReconnect(false);
      thread_->StopAndJoin();
    }
    server_.Stop();
    SetShutdownHooks({});
    ProgramStopEvent().Reset();
    GetStockManager().ClearStocks();
    FreeGlobalConfigs();
  }
  void WriteIni(bool auto_connect, const std::vector<std::pair<std::string, int>>& servers) {
    std::string ini = "[Server]\nServerName=" + servers.front().first + "\nUserID=user\nPassword=secret\n" +
                      "AutoConnect=" + (auto_connect ? "1" : "0") + "\nUdpPort=" +
                      std::to_string(server_.udp_port()) + "\n[Servers]\n";
    for (size_t i = 0; i < servers.size(); ++i) {
      const std::string n = std::to_string(i);
      ini += "Server" + n + "=" + servers[i].first + "\nIP" + n + "=127.0.0.1\nPort" + n + "=" +
             std::to_string(servers[i].second) + "\n";
    }
    dir_.Write("QaStock.ini", ini);
    FreeGlobalConfigs();
    (void)ReadServerList(GetSysConfig().IniFile(), servers_, nullptr);
  }
  void MakeWindow() {
    thread_ = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>());
    ASSERT_TRUE(thread_->Start());
    frm_ = std::make_unique<TMainFrm>(&screen_, thread_.get(), &servers_);
  }
  // Answers the next login dialog with its OK button.
  void AnswerLoginOk() {
    script_.AnswerForm([](TCustomForm& f) {
      if (auto* login = dynamic_cast<TLoginFrm*>(&f)) login->OkClicked();
    });
  }

  test::TempDir dir_{true};
  TScreen screen_{1280, 800};
  TServerInfoList servers_;
  DialogScript script_;
  test::QuoteLoginScript login_script_{server_};
  std::unique_ptr<TStockServiceThread> thread_;
  std::unique_ptr<TMainFrm> frm_;
};

// Local files that hold two days of 490001 (the base kind's file).
class MarkerFiles final : public IStockDataStore {
 public:
  bool LoadStoreBlocks(TStock&, int) override { return false; }
  bool LoadStkFile(TStock& stock, int kind) override {
    if (kind != 1 || stock.Code() != 490001) return false;
    for (int32_t date : {20240626, 20240627}) {
      RDataRecord_STK_DAY* day = stock.AppendDay(490001, date);
      day->base.close = 3000;
      day->base.volume = (int64_t{3} << 32) | (date % 100 == 27 ? 77 : 5);
    }
    return true;
  }
  void DeleteStkFiles(const TStock&, int) override {}
  void ClearStoreBlocks(int32_t, int) override {}
};

TEST_F(MainFrmLoginTest, AutoConnectLogsInAndSendsTheIndexCodesThenTheFollowUps) {
  MarkerFiles files;
  struct Installed {
    IStockDataStore* before = GetStockDataStore();
    explicit Installed(IStockDataStore* store) { SetStockDataStore(store); }
    ~Installed() { SetStockDataStore(before); }
  } installed(&files);
  // A day the real-time quotes added in memory is not what the files hold.
  TStock* marker = GetStockManager().AddOrUpdate("490001", "上证指数", 1);
  ASSERT_NE(marker, nullptr);
  marker->AppendDay(490001, 20240628)->base.close = 3010;

  MakeWindow();
  AnswerLoginOk();
  frm_->Show();  // FormShow posts the connect message: "AutoConnect" is set
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  // The margin-trading codes are the last follow-up on the wire.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return server_.FramesWithCommand(180).size() == 1; }));

  std::vector<test::ReceivedFrame> frames;
  for (const auto& f : server_.frames()) {
    if (f.transport == test::Transport::kTcp) frames.push_back(f);
  }
  ASSERT_FALSE(frames.empty());
  ASSERT_EQ(frames[0].command, test::QuoteLoginScript::kFrameLogin);
  EXPECT_EQ(test::QuoteLoginScript::UserIdOf(frames[0].payload), "user");
  EXPECT_EQ(test::QuoteLoginScript::PasswordOf(frames[0].payload), "secret");
  EXPECT_EQ(Int32At(frames[0].payload, 46), 20240627);
  EXPECT_EQ(Int32At(frames[0].payload, 50), 77);
  EXPECT_EQ(Int32At(frames[0].payload, 54), 3);
  // The index subscription comes first after the login, the codes in order,
  // each an item of the list (not one quoted item holding them all).
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[1].command, 16);
  const std::string list = "490001,490010,490002,490003,490011,399001,399002,399003,399005,399006,399106,399300";
  ASSERT_GE(frames[1].payload.size(), list.size());
  EXPECT_EQ(frames[1].payload.substr(frames[1].payload.size() - list.size()), list);
  EXPECT_EQ(frames[1].payload.find('"'), std::string::npos);
  // The follow-ups, each once and in this order: software version, version
  // file 2, plate version, company-data version, hint table, statistics
  // version, history cases, intraday high/low points, margin codes.
  const std::vector<int> follow_up_frames = {49, 245, 34, 250, 208, 247, 81, 218, 180};
  std::vector<int> sent;
  for (size_t i = 2; i < frames.size(); ++i) {
    if (std::find(follow_up_frames.begin(), follow_up_frames.end(), frames[i].command) != follow_up_frames.end()) {
      sent.push_back(frames[i].command);
    }
  }
  EXPECT_EQ(sent, follow_up_frames);
  const auto history = server_.FramesWithCommand(81);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_NE(history[0].payload.find("77,,0,0,0"), std::string::npos);
  const auto margin = server_.FramesWithCommand(180);
  ASSERT_EQ(margin.size(), 1u);
  ASSERT_GT(margin[0].payload.size(), 10u);
  EXPECT_EQ(static_cast<uint8_t>(margin[0].payload[10]), 49);  // the kind, after the body header
  EXPECT_EQ(frm_->Caption(), "澜岳丰盈大趋势炒股软件 V1.0 2026 (当前主站：A)");
  EXPECT_EQ(frm_->StatusPanelText(1), "登录成功");
  EXPECT_EQ(frm_->DownloadStatusLines(), (std::vector<std::string>{"正在连接...", "正在登录...", "登录成功"}));
  EXPECT_EQ(frm_->StatusPanelText(0).rfind("总共", 0), 0u);
  EXPECT_EQ(frm_->RealTimeState(), 1);
  EXPECT_TRUE(frm_->Boxes().empty());
  EXPECT_EQ(script_.Unscripted(), 0);
  // The connect message also refreshed the server list silently over UDP:
  // the version question went to the test peer.
  EXPECT_TRUE(PumpUntil(loop_, [&] {
    for (const auto& f : server_.frames()) {
      if (f.transport == test::Transport::kUdp && f.command == 8) return true;
    }
    return false;
  }));
}

// Against a market: the stock list follows the login of a client without
// one, and the subscription of the index codes brings their quotes, so the
// index strip draws at once and the benchmark's ticks carry the previous
// close that a stock's intraday benchmark line is scaled by.
TEST_F(MainFrmLoginTest, LoginBringsTheStockListAndTheIndexQuotes) {
  test::SyntheticQuotes::Options o;
  o.stock_count = 40;
  o.day_count = 5;
  o.last_date = 20240628;
  o.program_codes = true;
  o.view_index_codes = true;
  const test::SyntheticQuotes market(o);
  test::MarketScript::Options m;
  m.market_time = 100000;
  test::MarketScript script(server_, market, m);
  login_script_.SetFollowUp([&](test::Session& s, std::string_view body) { return script.AfterLogin(s, body); });
  EXPECT_EQ(GetStockManager().Count(), 0);
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return GetStockManager().Count() == static_cast<int>(market.Stocks().size()); }));
  EXPECT_EQ(GetSysConfig().GetQT().GetGPDMXZRQ(), TodayYmd());
  ASSERT_TRUE(PumpUntil(loop_, [&] { return GetRealTimeData().FindByCode(399006) != nullptr; }));
  test::QuoteSnapshot q;
  ASSERT_TRUE(market.Snapshot(490001, 100000, q));
  const TStockHqData* ticks = GetHqDataStore().FindByCode(490001);
  ASSERT_NE(ticks, nullptr);
  EXPECT_EQ(ticks->PrevClose(), q.prev_close);
  ASSERT_NE(frm_->IndexStrip(), nullptr);
  for (int i = 0; i < frm_->IndexStrip()->LineCount(); ++i) {
    const std::vector<RDpTextPart> parts = frm_->IndexStrip()->Line(i).Parts();
    ASSERT_EQ(parts.size(), 5u) << i;
    EXPECT_TRUE(parts[4].text.ends_with("亿")) << parts[4].text;
  }
  EXPECT_TRUE(frm_->Boxes().empty());
  server_.Stop();  // before the market script goes
}

// The views' own panels (the quote overview here) ask through the window's
// quote client while the window lives.
TEST_F(MainFrmLoginTest, ViewPanelsAskThroughTheWindowsQuoteClient) {
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  ASSERT_NE(GetViewWiringHost(), nullptr);
  {
    TForm form(&screen_);
    TStockGraph_HQYQ overview(true, WiredOverviewServices());
    overview.PlaceOn(&form);
    overview.SetCodeAll("600000");
    overview.Tabs().SetTabIndex(kOverviewTabDistribution);
    ASSERT_TRUE(PumpUntil(loop_, [&] {
      for (const auto& f : server_.FramesWithCommand(20)) {
        if (f.payload.find("600000,-1") != std::string::npos) return true;
      }
      return false;
    }));
    overview.PlaceOn(nullptr);
  }
  frm_.reset();
  EXPECT_EQ(GetViewWiringHost(), nullptr);
}

// The line breaks while logged in: the thread reconnects by itself, and the
// window closes its other forms and drops the quote data of the old
// connection before the automatic login.
TEST_F(MainFrmLoginTest, ReconnectionByTheThreadDropsTheOldQuoteData) {
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  RRealTimeRecord quote;
  quote.code = 600000;
  GetRealTimeData().Update(quote, false);
  TForm other(&screen_);
  other.Show();
  ASSERT_TRUE(other.Visible());

  server_.DropAll();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_->Reconnections() == 1 && login_script_.auto_logins() == 1; }));
  EXPECT_EQ(GetRealTimeData().FindByCode(600000), nullptr);
  EXPECT_FALSE(other.Visible());
  EXPECT_EQ(frm_->RealTimeState(), 1);
  EXPECT_EQ(frm_->ViewMode(), kModeList);
  FreeQuoteStores();
}

// The line drops while the user looks at the exit question: the thread's
// reconnect closes the other forms but leaves the question open, and the
// user's 继续退出 still ends the program.
TEST_F(MainFrmLoginTest, AReLoginLeavesTheExitQuestionToTheUser) {
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "");
  TForm other(&screen_);
  other.Show();
  script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected window: " << what; });
  bool asked = false;
  script_.AnswerForm([&](TCustomForm& form) {
    auto& question = dynamic_cast<TfrmQaAdClose&>(form);
    asked = true;
    server_.DropAll();
    ASSERT_TRUE(PumpUntil(loop_, [&] {
      return thread_->Reconnections() == 1 && login_script_.auto_logins() == 1 && frm_->Connection()->Online();
    }));
    EXPECT_FALSE(other.Visible()) << "the re-login closes the other forms";
    EXPECT_TRUE(question.Visible()) << "the exit question stays for the user";
    EXPECT_EQ(question.ModalResult(), kMrNone);
    question.ExitButton().Press();
  });
  (void)loop_.SendMessage(frm_->Handle(), kWmClose);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(frm_->Visible()) << "继续退出 ends the program";
  EXPECT_TRUE(ProgramStopEvent().IsSet());
  EXPECT_FALSE(ShutdownExitUnderWay());
  EXPECT_EQ(script_.Unscripted(), 0);
  FreeQuoteStores();
}

// The line drops while the close waits for the save thread: the re-login
// neither ends that wait nor resets the data under it; the close shuts the
// other forms itself once the save thread is idle.
TEST_F(MainFrmLoginTest, AReLoginDuringTheCloseLeavesTheWaitWindow) {
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "");
  RRealTimeRecord quote;
  quote.code = 600000;
  GetRealTimeData().Update(quote, false);
  bool busy = true;
  TShutdownHooks hooks;
  hooks.save_thread_busy = [&] { return busy; };
  SetShutdownHooks(hooks);
  TForm other(&screen_);
  other.Show();
  script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected window: " << what; });
  script_.AnswerForm([](TCustomForm& form) { dynamic_cast<TfrmQaAdClose&>(form).ExitButton().Press(); });
  bool waited = false;
  script_.AnswerForm([&](TCustomForm& form) {
    auto& wait = dynamic_cast<TfrmInfo_DS&>(form);
    waited = true;
    server_.DropAll();
    ASSERT_TRUE(PumpUntil(loop_, [&] { return thread_->Reconnections() == 1 && login_script_.auto_logins() == 1; }));
    EXPECT_TRUE(wait.Visible());
    EXPECT_EQ(wait.ModalResult(), kMrNone) << "the wait for the save thread goes on";
    EXPECT_TRUE(other.Visible());
    EXPECT_NE(GetRealTimeData().FindByCode(600000), nullptr);
    busy = false;
    ASSERT_TRUE(PumpUntil(loop_, [&] {
      clock_->Advance(TfrmInfo_DS::kWaitTickMs);
      return wait.ModalResult() != kMrNone;
    }));
  });
  (void)loop_.SendMessage(frm_->Handle(), kWmClose);
  EXPECT_TRUE(waited);
  EXPECT_FALSE(frm_->Visible());
  EXPECT_FALSE(other.Visible()) << "the close shuts the other forms";
  EXPECT_TRUE(ProgramStopEvent().IsSet());
  EXPECT_EQ(script_.Unscripted(), 0);
  FreeQuoteStores();
}

// The server is named by a host name and the resolver never answers: the
// program's end is not held by the lookup. The user's close goes through,
// and the service thread ends at once, leaving the lookup behind.
TEST_F(MainFrmLoginTest, AHangingResolverHoldsNoExit) {
  test::ScopedTestResolver resolver(test::ScopedTestResolver::Mode::kHang);
  std::string ini = dir_.Read("QaStock.ini");
  ini.replace(ini.find("IP0=127.0.0.1"), 13, "IP0=quote.test");
  dir_.Write("QaStock.ini", ini);
  FreeGlobalConfigs();
  (void)ReadServerList(GetSysConfig().IniFile(), servers_, nullptr);
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "");
  MakeWindow();
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return resolver.Asked() >= 1; })) << "the connect asks for the name";
  EXPECT_FALSE(frm_->Connection()->Online());
  script_.AnswerForm([](TCustomForm& form) { dynamic_cast<TfrmQaAdClose&>(form).ExitButton().Press(); });
  (void)loop_.SendMessage(frm_->Handle(), kWmClose);
  EXPECT_FALSE(frm_->Visible());
  auto stopped = std::async(std::launch::async, [&] { thread_->StopAndJoin(); });
  EXPECT_TRUE(PumpUntil(loop_, [&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
      << "the service thread is held by the name lookup";
  resolver.Release();  // a join that still waits ends here
  stopped.wait();
  EXPECT_EQ(script_.Unscripted(), 0);
}

// The server is gone for good: from the drop on the window's status bar
// says "线路已断"; once the thread gives up reconnecting (a small limit
// here) "连接服务器..." can be used again.
TEST_F(MainFrmLoginTest, GivingUpReconnectingShowsTheLineBrokenAndOffersTheConnect) {
  MakeWindow();
  thread_->SetReconnectLimit(2);
  AnswerLoginOk();
  frm_->Show();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->Online(); }));
  frm_->IdlePass();
  TAction* connect = frm_->Actions().Find("ActionConnectServer");
  ASSERT_NE(connect, nullptr);
  EXPECT_FALSE(connect->Enabled());
  EXPECT_EQ(frm_->StatusPanelText(1), "登录成功");

  server_.Stop();
  // While the thread still tries, the status bar says the line is down, not
  // "登录成功" over windows that get no data.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->StatusText() == "线路已断"; }));
  EXPECT_TRUE(thread_->AutoReconnect());
  frm_->IdlePass();
  EXPECT_EQ(frm_->StatusPanelText(1), "线路已断");
  // Each look moves the clock past the reconnect interval: an attempt is
  // due whenever none is under way.
  ASSERT_TRUE(PumpUntil(loop_, [&] {
    clock_->Advance(TSocketBaseThread::kDefaultReconnectIntervalS * 1000);
    return !thread_->AutoReconnect();
  }));
  ASSERT_TRUE(PumpUntil(loop_, [&] { return !frm_->Connection()->Online(); }));
  EXPECT_FALSE(frm_->Connection()->Online());
  frm_->IdlePass();
  EXPECT_EQ(frm_->StatusPanelText(1), "线路已断");
  EXPECT_TRUE(connect->Enabled());
  EXPECT_EQ(script_.Unscripted(), 0);
}

TEST_F(MainFrmLoginTest, WithoutAutoConnectNothingConnectsAtShow) {
  WriteIni(false, {{"A", server_.tcp_port()}});
  MakeWindow();
  frm_->Show();
  loop_.ProcessMessages();
  EXPECT_EQ(script_.Log().size(), 0u);  // no login dialog
  EXPECT_EQ(frm_->Connection()->StatusText(), "");
}

// Login answers posted straight to the window (the thread never connects).
TEST_F(MainFrmLoginTest, FailureBoxesByReasonAndNoBoxForAReLogin) {
  MakeWindow();
  struct Case {
    int result;
    const char* text;  // "" no box
  } cases[] = {
      {1, "登录服务器失败，用户帐户或密码错误，请检查帐户名称和密码后重试！"},
      {2, "登录服务器失败，用户帐户或密码错误，请检查帐户名称和密码后重试！"},
      {6, "登录服务器失败，服务器忙，请选择其它服务器或稍后再试。"},
      {7, ""},
      {9, "登录服务器失败，未知错误，请稍后再试，或与澜岳公司客服中心联系。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    const size_t boxes = frm_->Boxes().size();
    if (*c.text != 0) script_.AnswerBox(kIdOk);
    (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, c.result, c.result & 0xFF);
    EXPECT_EQ(frm_->StatusPanelText(1), "登录失败");
    EXPECT_FALSE(frm_->Connection()->Online());
    if (*c.text == 0) {
      EXPECT_EQ(frm_->Boxes().size(), boxes);
    } else {
      ASSERT_EQ(frm_->Boxes().size(), boxes + 1);
      EXPECT_EQ(frm_->Boxes().back().caption, "登录失败");
      EXPECT_EQ(frm_->Boxes().back().text, c.text);
    }
  }
  // A good login, then a refused re-login after a reconnection: no box.
  (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, 0, 0);
  EXPECT_TRUE(frm_->Connection()->Online());
  const size_t boxes = frm_->Boxes().size();
  (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, 1, 1);
  EXPECT_EQ(frm_->Connection()->LastOutcome(), TLoginOutcome::kReloginFailed);
  EXPECT_EQ(frm_->Boxes().size(), boxes);
  EXPECT_EQ(frm_->StatusPanelText(1), "登录失败");
  EXPECT_EQ(script_.Unscripted(), 0);
}

TEST_F(MainFrmLoginTest, ThreeDeadServersAreEachTriedOnceThenTheLineIsBroken) {
  // Ports nothing listens on: the quote server's, once it has stopped.
  const int dead = server_.tcp_port();
  server_.Stop();
  WriteIni(false, {{"A", dead}, {"B", dead}, {"C", dead}});
  MakeWindow();
  AnswerLoginOk();
  frm_->ShowLoginDialog();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return frm_->Connection()->StatusText() == "线路已断"; }));
  EXPECT_EQ(frm_->Connection()->SwitchCount(), 2);
  EXPECT_EQ(frm_->Connection()->CurrentServer(), "C");
  EXPECT_TRUE(frm_->Connection()->ServerSwitched());
  EXPECT_EQ(GetSysConfig().IniFile().ReadString("Server", "ServerName", ""), "C");
  // A new connection from the dialog starts over and shows "正在连接..." again.
  AnswerLoginOk();
  frm_->ShowLoginDialog();
  EXPECT_FALSE(frm_->Connection()->ServerSwitched());
  EXPECT_EQ(frm_->Connection()->SwitchCount(), 0);
}

// A second connected report without a login answer in between sends no
// second login; each connect the user starts shows "正在登录..." again.
TEST_F(MainFrmLoginTest, SecondConnectedReportSendsNoSecondLogin) {
  MakeWindow();
  TConnectionController& c = *frm_->Connection();
  c.SetAccount("user", "secret");
  c.BeginUserConnect();
  (void)loop_.SendMessage(frm_->Handle(), kMsgSocketState, 0, 0);
  EXPECT_TRUE(c.LoginSent());
  (void)loop_.SendMessage(frm_->Handle(), kMsgSocketState, 0, 0);
  EXPECT_EQ(frm_->DownloadStatusLines(), std::vector<std::string>{"正在登录..."});
  (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, 0, 0);
  EXPECT_FALSE(c.LoginSent());
}

// The next server after the current one, wrapping; the second when the
// current one is not listed; each other server once since the dialog.
TEST(TryNextServerTest, Order) {
  MessageLoop loop;
  TStockServiceThread thread(std::make_unique<TTcpSocket>());  // never started
  TServerInfoList servers;
  for (const char* n : {"A", "B", "C", "D"}) servers.Add(TServer{n, "127.0.0.1", 1});
  TConnectionController c(thread, loop.RegisterWindow([](Message&) -> int64_t { return 0; }));
  c.SetServerList(&servers);
  struct Case {
    const char* start;
    std::vector<std::string> tried;
  } cases[] = {
      {"C", {"D", "A", "B"}},
      {"A", {"B", "C", "D"}},
      {"gone", {"B", "C", "D"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.start);
    c.BeginUserConnect();
    c.ConnectToServer(k.start);
    std::vector<std::string> tried;
    while (c.TryNextServer()) tried.push_back(c.CurrentServer());
    EXPECT_EQ(tried, k.tried);
    EXPECT_EQ(c.SwitchCount(), 3);
  }
  TServerInfoList empty;
  c.SetServerList(&empty);
  c.BeginUserConnect();
  EXPECT_FALSE(c.TryNextServer());
}

// The web services installed: a good login asks for the token; a good
// answer stores it, a failure shows its text or the standard one. The fake
// answers from a worker of its own, as the service does.
class FakeWebPool : public TWebPoolLaunchers {
 public:
  ~FakeWebPool() override { JoinWorker(); }
  void RequestWebToken(HWND reply_window) override {
    ++asked;
    JoinWorker();
    worker_ = std::thread([reply_window, answer = next] {
      (void)PostMessage(reply_window, kMsgWebToken, 0, 0, std::make_unique<TWebTokenReply>(answer));
    });
  }
  void SetWebToken(std::string token) override { stored = std::move(token); }
  // The answer has been posted.
  void JoinWorker() {
    if (worker_.joinable()) worker_.join();
  }
  TWebTokenReply next;
  int asked = 0;
  std::string stored;

 private:
  std::thread worker_;
};

TEST_F(MainFrmLoginTest, WebTokenAfterAGoodLogin) {
  auto owned = std::make_unique<FakeWebPool>();
  FakeWebPool* web = owned.get();
  SetWebPoolLaunchers(std::move(owned));
  MakeWindow();
  struct Case {
    bool ok;
    const char* token;
    const char* error;
    const char* box;  // "" none
  } cases[] = {
      {true, "tok-1", "", ""},
      {false, "", "账户已过期", "账户已过期"},
      {false, "", "", "获取认证信息失败, 请稍后再试"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    web->next = TWebTokenReply{};
    web->next.Ok = c.ok;
    web->next.Token = c.token;
    web->next.Error = c.error;
    const int asked = web->asked;
    const size_t boxes = frm_->Boxes().size();
    if (*c.box != 0) script_.AnswerBox(kIdOk);
    // A first login of a connection each time (the one before failed).
    (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, 1, 7);
    (void)loop_.SendMessage(frm_->Handle(), kMsgLoginResult, 0, 0);
    EXPECT_EQ(web->asked, asked + 1);
    web->JoinWorker();
    loop_.ProcessMessages();
    if (c.ok) {
      EXPECT_EQ(web->stored, c.token);
      EXPECT_EQ(frm_->Boxes().size(), boxes);
    } else {
      ASSERT_EQ(frm_->Boxes().size(), boxes + 1);
      EXPECT_EQ(frm_->Boxes().back().text, c.box);
      EXPECT_EQ(frm_->Boxes().back().caption, kProgramTitle);
    }
  }
  SetWebPoolLaunchers(nullptr);
  EXPECT_EQ(script_.Unscripted(), 0);
}

}  // namespace
}  // namespace qa::app
