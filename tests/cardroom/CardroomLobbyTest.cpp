/*
 * Runs a TfrmMain inside the test process against a KuoLobbyServer peer on the loopback address,
 * with a fake clock, scripted dialogs and callbacks that record instead of act. StartPeer starts
 * the scripted peer and writes its ports into config.ini, Open then creates the window on that
 * folder, Login presses the dialog's button and PumpUntil ticks the loop until the answer has
 * taken effect. StartPeer has to come before Open, because the window finds the peer through that
 * file. Results are read back from the window's controls, the lines and datagrams the peer
 * received, and the dialog log.
 */
#include "cardroom/KuoMainFrm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "cardroom/KuoForms.h"
#include "cardroom/WaitFrm.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/WebBrowser.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

using test::KuoLobbyServer;
using test::TKuoLobbyScript;

// Copies our card libraries into the program folder.
void InstallCardLibraries(const std::string& dir) {
  // Existing copies are overwritten, so a folder that already holds the libraries is no error.
  for (const char* f : {"KUO.so", "RankUp.so", "LandBattle.so", "PigHunt.so", "RunFast.so", "BigDeuce.so", "AvatarArt.so"}) {
    std::filesystem::copy_file(std::string(QA_CARD_LIB_DIR) + "/" + f, JoinPath(dir, f),
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// One window, one peer and one program folder per test. The tables of cases replace window and
// peer through ResetPeer, but keep the folder, the clock, the loop and the dialog log, so they
// compare log sizes with a value taken at the start of the case.
class CardroomLobbyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallCardLibraries(dir_.path());
    // A box nobody scripted fails the test. An answer therefore has to be queued before the step
    // that opens the box, not after it.
    script_.SetOnUnscripted([](const std::string& what) { ADD_FAILURE() << "unexpected box: " << what; });
  }
  void TearDown() override {
    // The window goes before the peer it is connected to and before the members its callbacks
    // write to: started_, opened_ and terminated_ are declared after frm_, so without this reset
    // they would be destroyed while the window still exists.
    frm_.reset();
    server_->Stop();
  }
  // A new window and a new peer (the tables of whole logins).
  void ResetPeer() {
    // The old window is dropped first, while its peer still exists; the assignment below then
    // destroys the old peer. StartPeer and Open have to follow before frm_ is used again.
    frm_.reset();
    server_ = std::make_unique<KuoLobbyServer>();
  }
  void StartPeer(const TKuoLobbyScript& script) {
    server_->SetScript(script);
    ASSERT_TRUE(server_->Start());
    // Written only after Start has succeeded, since the ports are taken from the running peer. The
    // file is replaced as a whole, so a test that wants more keys adds them after this call and
    // before Open.
    dir_.Write("config.ini", "[Site]\nLoginServer=127.0.0.1\nLoginPort=" + std::to_string(server_->Port()) +
                                 "\nUserCountPort=" + std::to_string(server_->UdpPort()) +
                                 "\nPortal=https://portal.test\nGameSite=https://games.test\n");
  }
  void Open() {
    TKuoEnv env;
    env.client_version = "1.2.3.4";
    // Nothing is launched: the call keeps the bare file name, so a path ending in Update.exe is
    // compared as "Update.exe", and returns a fixed number. Arguments are not expected.
    env.start_program = [this](const std::string& program, const std::vector<std::string>& args) {
      EXPECT_TRUE(args.empty());
      started_.push_back(ExtractFileName(program));
      return 4242;
    };
    env.open_url = [this](const std::string& url) {
      opened_.push_back(url);
      return true;
    };
    // Counts instead of ending the process, so the test lives on and can check that the window
    // asked to end exactly once or not at all.
    env.terminate = [this] { ++terminated_; };
    env.connect_timeout_ms = 5000;
    frm_ = std::make_unique<TfrmMain>(&screen_, loop_, dir_.path(), env);
    ASSERT_TRUE(frm_->Start());
    frm_->ShowLobby();
  }
  // The login dialog's button with a user (or as guest).
  void Login(const std::string& user = "user", const std::string& password = "pass", bool guest = false) {
    TGameLogin& d = frm_->LoginDialog();
    d.Guest().SetChecked(guest);
    if (!guest) {
      d.User().SetText(user);
      d.Password().SetText(password);
    }
    // True does not mean connected: AWrongProxyPasswordIsAConnectFailure passes here as well,
    // although its connection fails. Callers check State or pump with LoggedIn for the outcome.
    ASSERT_TRUE(d.Login());
  }
  // Ticks the line reader on the fake clock until done (bounded in real time).
  bool PumpUntil(const std::function<bool()>& done) {
    // The limit is measured on the real clock, because the loop below moves the fake one by
    // kLinePollMs in each pass, while the peer answers over real sockets.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline, so one that already holds returns true without
    // a tick.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      (void)loop_.AdvanceClock(kLinePollMs);
    }
    return true;
  }
  bool LoggedIn() { return PumpUntil([&] { return frm_->State() == kStateLobby; }); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }
  // Takes the root's child at that position. Child 0 is the game node; children 1 to 6 are the
  // nodes that TheTreeLinksOpenTheirPagesAndTheAboutBox clicks as links, so the rooms of a type 2
  // group are looked for under child 2.
  TTreeNode* GameNode(int type) { return frm_->Root()->Item(type); }

  test::TempDir dir_{true};
  FakeClock clock_{46000.5, 1000};
  // Built from clock_ and so declared after it; loop_, screen_ and frm_ follow and are gone before
  // it.
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  std::unique_ptr<KuoLobbyServer> server_ = std::make_unique<KuoLobbyServer>();
  std::unique_ptr<TfrmMain> frm_;
  // What the callbacks of Open saw, oldest first: file names without their folder, and addresses
  // as they were passed.
  std::vector<std::string> started_, opened_;
  int terminated_ = 0;
};

TEST_F(CardroomLobbyTest, TheLoginLineAndTheAcceptedLobby) {
  TKuoLobbyScript s;
  // The numbers differ so that a mixed-up field shows: the fifth one, 120, is the value read back
  // below with Int(55).
  s.user_record = "user|昵称|0|7|120|-5|新手|一级|良好|3|9|1500.25";
  s.after_accept.push_back({0x83, KuoLobbyServer::RoomGroup(0, "1.0", {{"一号房", "127.0.0.1", 3001}, {"二号房", "127.0.0.1", 3002}})});
  StartPeer(s);
  Open();
  EXPECT_TRUE(frm_->LoginDialog().Visible());
  Login("user", "pass");
  // Has to be checked before anything pumps the loop: once LoggedIn has returned, the same form is
  // expected to be hidden again.
  EXPECT_TRUE(frm_->WaitForm().Visible()) << "step 1 while the answer is awaited";
  EXPECT_EQ(frm_->WaitForm().LabelText(), "正在验证用户信息......");
  ASSERT_TRUE(LoggedIn());
  ASSERT_TRUE(server_->WaitFor([&] { return !server_->Lines().empty(); }));
  EXPECT_EQ(server_->Lines()[0], "!user|pass\\1.2.3.4\r\n");

  EXPECT_EQ(frm_->ConnectButton().Caption(), "断开");
  EXPECT_EQ(frm_->StatusText(), "欢迎来到澜岳弈趣世界--user谢谢!");
  EXPECT_FALSE(frm_->WaitForm().Visible());
  EXPECT_EQ(frm_->Record().NickName(), "昵称");
  EXPECT_EQ(frm_->Record().Int(55), 120);
  // The portal login: each value encoded; the headless browser keeps no password.
  const auto& nav = frm_->Page(1).Fake()->Navigations();
  ASSERT_FALSE(nav.empty());
  EXPECT_EQ(nav.back(), "https://portal.test/login_proc.asp?txtUserID=user&txtPassword=***");
  // The search is case sensitive, so the parameter name txtPassword does not match; only the typed
  // password "pass" would.
  for (const std::string& u : nav) EXPECT_EQ(u.find("pass"), std::string::npos);

  // The room list: nodes 100 and 101 under the game node, each with the group's version.
  ASSERT_TRUE(PumpUntil([&] { return GameNode(0)->Count() == 2; }));
  EXPECT_EQ(GameNode(0)->Item(0)->Text(), "一号房");
  // The state is 100 plus the room's place in the group, so the second room has 101.
  EXPECT_EQ(TfrmMain::NodeState(GameNode(0)->Item(0)), 100);
  EXPECT_EQ(TfrmMain::NodeState(GameNode(0)->Item(1)), 101);
  EXPECT_EQ(frm_->Rooms().At(0, 1).version, "1.0");
  EXPECT_EQ(frm_->Rooms().At(0, 1).port, "3002");
  ASSERT_TRUE(server_->WaitFor([&] { return !server_->Datagrams().empty(); }));
  EXPECT_EQ(server_->Datagrams()[0], "UserCount:");

  // A second list, a type outside 0-5 and an eleventh room change nothing.
  std::string eleven = "{1 1.0";
  // Builds rooms r0 to r10 in one group of type 1; the closing brace is added where the line is
  // pushed. A fresh TRoomTable takes ten of such rooms, but here none may appear under node 1,
  // because the whole line comes after the first list.
  for (int i = 0; i < 11; ++i) eleven += "[r" + std::to_string(i) + "\\h|1]";
  // Nothing visible is supposed to change, so there is no state to wait for. The count of lines
  // read, two more than before the two pushes, proves that both were handled before the checks
  // below.
  const int read = frm_->LinesRead();
  server_->Push(0x83, KuoLobbyServer::RoomGroup(0, "9.9", {{"新房", "h", 1}}) + "{7 1.0[外\\h|1]}" + eleven + "}");
  server_->Push(0x82, "系统消息");  // the lobby has no room chat yet
  ASSERT_TRUE(PumpUntil([&] { return frm_->LinesRead() == read + 2; }));
  EXPECT_EQ(GameNode(0)->Count(), 2);
  EXPECT_EQ(GameNode(1)->Count(), 0);
  EXPECT_EQ(frm_->Rooms().At(0, 0).version, "1.0");
  EXPECT_TRUE(frm_->RoomChat().empty());
  EXPECT_EQ(frm_->Root()->Count(), 7);

  // The keep-alive after 35 s on the fake clock, not before.
  auto keep_alives = [&] {
    int n = 0;
    // Adds 1 for a line that is exactly the byte 0x14 with CR LF, and 0 for others.
    for (const std::string& l : server_->Lines()) n += l == std::string("\x14\r\n");
    return n;
  };
  // Taken before the clock jumps; the pumping so far must not have reached the keep-alive
  // interval.
  EXPECT_EQ(keep_alives(), 0);
  ASSERT_TRUE(loop_.AdvanceClock(kKeepAliveMs));
  ASSERT_TRUE(server_->WaitFor([&] { return keep_alives() >= 1; }));
  EXPECT_EQ(Boxes().size(), 0u);

  // Leaving: the question, then "$" + user.
  script_.AnswerBox(kIdYes);
  // The question is asked inside Close, so its answer is already queued. The leave line travels
  // over the socket and is waited for; the text and the count of terminations are read afterwards.
  frm_->Close();
  ASSERT_TRUE(server_->WaitFor([&] { return server_->Lines().back() == "$user\r\n"; }));
  EXPECT_EQ(Boxes().back(), "你将退出澜岳弈趣世界.是否退出?");
  EXPECT_EQ(terminated_, 1);
}

TEST_F(CardroomLobbyTest, EachRefusalShowsItsTextAndDisconnects) {
  struct Case {
    char reason;
    const char* text;
  };
  // '7' stands for a reason without a text of its own: CardroomProtocolTest gets the same text for
  // '9'.
  for (const Case& c : {Case{'1', "连接失败,用户名或密码错误!"}, Case{'2', "连接失败,服务器限制登录!"},
                        Case{'3', "连接失败,用户已经登录!\r请稍后重新登录!"},
                        Case{'7', "连接失败,请稍后重试,或者更换其它服务器!"}}) {
    ResetPeer();
    TKuoLobbyScript s;
    s.refuse = c.reason;
    StartPeer(s);
    Open();
    // The log keeps growing over the cases, so exactly one new box is checked as a difference.
    const size_t before = script_.Log().size();
    script_.AnswerBox(kIdOk);
    Login();
    ASSERT_TRUE(PumpUntil([&] { return !frm_->Connected(); })) << c.reason;
    ASSERT_EQ(script_.Log().size(), before + 1);
    EXPECT_EQ(script_.Log().back().text, c.text);
    EXPECT_EQ(script_.Log().back().caption, "澜岳弈趣提示");
    EXPECT_EQ(frm_->State(), kStateOffline);
    EXPECT_FALSE(frm_->WaitForm().Visible());
    // A timer left running would go on polling a link that no longer exists.
    EXPECT_FALSE(frm_->LineTimer().Enabled());
  }
}

TEST_F(CardroomLobbyTest, VersionStatesAskAndEndAsTheyShould) {
  struct Case {
    char state;
    int answer;  // 0: no box
    std::vector<std::string> started;
    int terminated;
  };
  // State '1' offers an update that may be declined, so No goes on into the lobby. State '2'
  // requires it: both answers end the program, and only Yes starts Update.exe first. State '3' has
  // nothing but OK and ends without starting anything.
  const std::vector<Case> cases = {
      {'0', 0, {}, 0},
      {'1', kIdNo, {}, 0},
      {'1', kIdYes, {"Update.exe"}, 1},
      {'2', kIdNo, {}, 1},
      {'2', kIdYes, {"Update.exe"}, 1},
      {'3', kIdOk, {}, 1},
  };
  for (const Case& c : cases) {
    ResetPeer();
    started_.clear();
    terminated_ = 0;
    TKuoLobbyScript s;
    s.version_state = c.state;
    s.new_version = "1.2.3.9";
    StartPeer(s);
    Open();
    if (c.answer) script_.AnswerBox(c.answer);
    const size_t before = script_.Log().size();
    Login();
    // Stops at whichever comes first, a box or the lobby, because state '0' shows no box at all.
    ASSERT_TRUE(PumpUntil([&] { return script_.Log().size() > before || frm_->State() == kStateLobby; }));
    // A few more ticks let a second box, a start or a termination that should not happen show up
    // before the counts are compared.
    for (int i = 0; i < 3; ++i) (void)loop_.AdvanceClock(kLinePollMs);
    EXPECT_EQ(script_.Log().size(), before + (c.answer ? 1 : 0)) << c.state;
    if (c.answer) {
      EXPECT_NE(script_.Log().back().text.find("1.2.3.4"), std::string::npos);
    }
    EXPECT_EQ(started_, c.started) << c.state << " " << c.answer;
    EXPECT_EQ(terminated_, c.terminated) << c.state << " " << c.answer;
  }
}

TEST_F(CardroomLobbyTest, TheSameLoginThroughTheSocksProxy) {
  for (bool with_login : {false, true}) {
    ResetPeer();
    TKuoLobbyScript s;
    s.after_accept.push_back({0x83, KuoLobbyServer::RoomGroup(2, "1.0", {{"斗地主", "127.0.0.1", 1}})});
    StartPeer(s);
    // Lives only for this pass of the loop, so the window that is connected through it has to be
    // dropped before the pass ends.
    test::Socks5TestProxy proxy;
    if (with_login) proxy.RequireLogin("pu", "pp");
    ASSERT_TRUE(proxy.Start());
    Open();
    TGameLogin& d = frm_->LoginDialog();
    d.Proxy().SetChecked(true);
    EXPECT_TRUE(d.ProxyHost().Enabled());
    d.ProxyHost().SetText("127.0.0.1");
    d.ProxyPort().SetText(std::to_string(proxy.Port()));
    if (with_login) {
      d.ProxyUser().SetText("pu");
      d.ProxyPassword().SetText("pp");
    }
    Login("user", "pass");
    ASSERT_TRUE(LoggedIn()) << with_login;
    ASSERT_TRUE(PumpUntil([&] { return GameNode(2)->Count() == 1; }));
    // Exactly one connection runs through the proxy, and it leads to the login port. The peer must
    // still get the user-count datagram, which is waited for separately.
    ASSERT_EQ(proxy.Targets().size(), 1u);
    EXPECT_EQ(proxy.Targets()[0], "127.0.0.1:" + std::to_string(server_->Port()));
    EXPECT_EQ(server_->Lines()[0], "!user|pass\\1.2.3.4\r\n");
    ASSERT_TRUE(server_->WaitFor([&] { return !server_->Datagrams().empty(); }));
    frm_.reset();
    proxy.Stop();
  }
}

TEST_F(CardroomLobbyTest, AWrongProxyPasswordIsAConnectFailure) {
  StartPeer(TKuoLobbyScript{});
  test::Socks5TestProxy proxy;
  proxy.RequireLogin("pu", "pp");
  ASSERT_TRUE(proxy.Start());
  Open();
  TGameLogin& d = frm_->LoginDialog();
  d.Proxy().SetChecked(true);
  d.ProxyHost().SetText("127.0.0.1");
  d.ProxyPort().SetText(std::to_string(proxy.Port()));
  d.ProxyUser().SetText("pu");
  d.ProxyPassword().SetText("wrong");
  script_.AnswerBox(kIdOk);
  Login();
  // Read without pumping: the connect failure is reported before Login returns.
  EXPECT_EQ(Boxes().back(), "无法连接登录服务器!请尝试用IP地址!");
  EXPECT_EQ(frm_->State(), kStateOffline);
  EXPECT_EQ(proxy.RefusedLogins(), 1);
  EXPECT_EQ(server_->Connections(), 0);
  frm_.reset();
  proxy.Stop();
}

TEST_F(CardroomLobbyTest, ALostLinkClearsTheRoomsAndSaysSo) {
  TKuoLobbyScript s;
  s.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1")});
  StartPeer(s);
  Open();
  // As guest no name is typed; the line carries GUEST and an empty password, which leaves "|" and
  // "\" side by side.
  Login("", "", true);
  ASSERT_TRUE(PumpUntil([&] { return GameNode(0)->Count() == 3; }));
  EXPECT_EQ(server_->Lines()[0], "!GUEST|\\1.2.3.4\r\n");
  // Queued before the drop, because the box comes up during the pumping that notices the lost
  // link.
  script_.AnswerBox(kIdOk);
  server_->Drop();
  ASSERT_TRUE(PumpUntil([&] { return !frm_->Connected(); }));
  EXPECT_EQ(Boxes().back(), "连接已经断开,稍后请重新登录!");
  EXPECT_EQ(GameNode(0)->Count(), 0);
  EXPECT_EQ(frm_->ConnectButton().Caption(), "连接");
  EXPECT_EQ(frm_->State(), kStateOffline);
  // Offline the lobby buttons answer with their texts.
  script_.AnswerBox(kIdOk);
  frm_->BtnIntoGameClick();
  EXPECT_EQ(Boxes().back(), "请先登录连接服务!");
}

TEST_F(CardroomLobbyTest, MessageFiveThousandOneHundredTwentyRestoresTheWindow) {
  StartPeer(TKuoLobbyScript{});
  Open();
  // Minimized first, so that the normal state afterwards can only come from the posted message. It
  // takes effect when the loop is pumped.
  frm_->SetWindowState(TWindowState::kMinimized);
  ASSERT_TRUE(loop_.PostMessage(frm_->Handle(), kActivateMessage));
  (void)loop_.PumpUntilIdle();
  EXPECT_EQ(frm_->WindowState(), TWindowState::kNormal);
  EXPECT_TRUE(frm_->Visible());
}

TEST_F(CardroomLobbyTest, TheTreeLinksOpenTheirPagesAndTheAboutBox) {
  StartPeer(TKuoLobbyScript{});
  // Appended, so the Page keys fall into the [Site] section that ends the file; Open reads it
  // afterwards. Page902 belongs to child 1 and Page907 to child 6, while child 2 is left without
  // an address on purpose.
  dir_.Write("config.ini", dir_.Read("config.ini") + "Page902=https://service.test/\nPage907=https://forum.test/\n");
  Open();
  struct Case {
    int child;
    const char* url;  // "" for none
  };
  for (const Case& c : {Case{1, "https://service.test/"}, Case{6, "https://forum.test/"}, Case{2, ""}}) {
    const size_t before = opened_.size();
    TTreeNode* n = frm_->Root()->Item(c.child);
    frm_->Tree().SetSelected(n);
    frm_->TreeClick(n);
    if (*c.url) {
      ASSERT_EQ(opened_.size(), before + 1);
      EXPECT_EQ(opened_.back(), c.url);
    } else {
      EXPECT_EQ(opened_.size(), before) << "a link without an address opens nothing";
    }
    EXPECT_EQ(frm_->Tree().Selected(), nullptr);
  }
  // 904: the about box with the client version, modal.
  std::string version;
  // Runs while the box is open. The version is copied out here for the check after the box has
  // closed, and the modal result is what lets TreeClick return. A form of another type would leave
  // version empty and fail that check.
  script_.AnswerForm([&](TCustomForm& f) {
    if (auto* about = dynamic_cast<TFrmAbout*>(&f)) version = about->VersionText();
    f.SetModalResult(kMrOk);
  });
  frm_->TreeClick(frm_->Root()->Item(3));
  EXPECT_EQ(script_.Log().back().caption, "关于弈趣");
  EXPECT_EQ(version, "版本号：1.2.3.4");
}

TEST_F(CardroomLobbyTest, ExpandingANodeWhileTheGameHasRoomsCountsUsers) {
  TKuoLobbyScript s;
  s.after_accept.push_back({0x83, KuoLobbyServer::DemoRoomList("127.0.0.1")});
  StartPeer(s);
  Open();
  Login("", "", true);
  ASSERT_TRUE(PumpUntil([&] { return GameNode(0)->Count() == 3; }));
  // The list's own datagram has to be in before the node is touched, otherwise it could be taken
  // for the one that expanding sends.
  ASSERT_TRUE(server_->WaitFor([&] { return server_->Datagrams().size() == 1; }));
  EXPECT_EQ(server_->Datagrams().size(), 1u) << "one datagram for the list";
  // The node is already open once the rooms are listed, so it is closed first to make Expand a
  // real change.
  GameNode(0)->Collapse(false);
  GameNode(0)->Expand(false);
  ASSERT_TRUE(server_->WaitFor([&] { return server_->Datagrams().size() == 2; }));
  EXPECT_EQ(server_->Datagrams()[1], "UserCount:");
}

}  // namespace
}  // namespace qa::cardroom
