// The server dialogs: the speed test against the UDP test peer on loopback
// (answers, time-outs on the fake clock, the choice rules, the columns), and
// the server-list dialog's checks, edits and the silent list update.
#include "app/ServerFrms.h"

#include "app/LoginFrm.h"
#include "core/settings/SystemSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/Process.h"
#include "platform/gfx/WebBrowser.h"
#include "platform/gfx/StdControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"

namespace qa::app {
namespace {

using test::LeI32;
using test::PumpUntil;

// The rows sit on both sides of each limit: 99 and 100, 299 and 300, 2999 and 3000. A negative
// time reads as a time-out, just as 3000 ms does, and 0 has a wording of its own.
TEST(ServerTextsTest, SpeedAndLoadColumns) {
  struct Speed {
    int64_t ms;
    const char* want;
  } speeds[] = {{0, "快(<1毫秒)"},      {1, "快(1毫秒)"},       {99, "快(99毫秒)"},
                {100, "一般(100毫秒)"}, {299, "一般(299毫秒)"}, {300, "慢(300毫秒)"},
                {2999, "慢(2999毫秒)"}, {3000, "连接超时"},     {-1, "连接超时"}};
  for (const Speed& s : speeds) EXPECT_EQ(SpeedText(s.ms), s.want) << s.ms;
  // The load word changes at 300, 600 and 900, and each limit belongs to the higher band: 299 is
  // still 空闲, 300 is 一般.
  struct Load {
    int32_t n;
    const char* want;
  } loads[] = {{50, "空闲(50)"},   {299, "空闲(299)"}, {300, "一般(300)"}, {599, "一般(599)"},
               {600, "较满(600)"}, {899, "较满(899)"}, {900, "满(900)"},   {5000, "满(5000)"}};
  for (const Load& l : loads) EXPECT_EQ(LoadText(l.n), l.want) << l.n;
}

// Fixture for the dialogs: a loopback peer answers the speed test's pings (command 6) and the list
// holds servers A and B. With hold_pings_ set the peer stays silent, so a test can run into the
// time limit or feed in answers by hand.
class ServerFrmsTest : public test::QuoteServerTest {
 protected:
  ServerFrmsTest() : QuoteServerTest(conv::EncodeDate(2024, 1, 2) + 0.5) {}
  void SetUp() override {
    // A fatal failure in the base's SetUp only returns from that function; the wrapper stops this
    // one too, before it uses server_.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    // An empty vector means no reply at all. Otherwise the peer reports a load of 260, the number
    // the load column is built from.
    server_.SetHandler(6, [this](test::Session&, const test::ReceivedFrame&) {
      if (hold_pings_) return std::vector<std::string>{};
      return std::vector<std::string>{test::EncodeFrame(6, LeI32(260))};
    });
    // The pings go to UdpPort, not to the ports of the list entries: A and B carry different ones,
    // yet the one peer sees both.
    dir_.Write("QaStock.ini", "[Server]\nServerName=B\nServerListVersion=" + std::to_string(stored_version_) +
                                  "\nUdpPort=" + std::to_string(server_.udp_port()) + "\n");
    // Drops any configuration already loaded, so that the next GetSysConfig() is built from the
    // file just written.
    FreeGlobalConfigs();
    servers_.Add(TServer{"A", "127.0.0.1", 7709});
    servers_.Add(TServer{"B", "127.0.0.1", 7710});
  }
  void TearDown() override {
    // The handler reads hold_pings_, a member of this class that is destroyed before the base's
    // server_. The server must therefore stop here, while the flag still exists.
    server_.Stop();
    FreeGlobalConfigs();
  }

  test::TempDir dir_{true};
  TScreen screen_{1024, 768};
  TServerInfoList servers_;
  // Atomic because the handler may read it on another thread than the one running the test.
  std::atomic<bool> hold_pings_{false};
  int stored_version_ = 3;
};

TEST_F(ServerFrmsTest, SpeedTestRatesEveryServerOverUdp) {
  TStartServerFrm dialog(&screen_, &servers_);
  // Fixes the random part added to the reported load; the bounds checked below still allow its
  // whole range.
  dialog.SeedRandom(7);
  ASSERT_EQ(dialog.ThreadCount(), 2u);
  dialog.StartTest();
  EXPECT_EQ(dialog.List().Item(0)->SubItems()[0], "正在连接");
  ASSERT_TRUE(PumpUntil(loop_, [&] { return !dialog.Testing(); }));
  EXPECT_EQ(dialog.Answers(), 2);
  EXPECT_EQ(dialog.ChosenIndex(), 0);  // equal times: the lower index
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::string>& row = dialog.List().Item(i)->SubItems();
    EXPECT_EQ(row[0], "快(<1毫秒)");  // the fake clock stood still
    // 260 plus 50..99.
    const int shown = std::stoi(row[1].substr(row[1].find('(') + 1));
    // stoi stops at the closing bracket, so only the number is read. 260 + 50 = 310 and 260 + 99 =
    // 359, which lie within the 300 to 599 band, so the word is the same whatever was drawn.
    EXPECT_GE(shown, 310);
    EXPECT_LE(shown, 359);
    EXPECT_EQ(row[1], LoadText(shown));
  }
}

// Threads of this process now.
int ProcessThreads() {
  int n = 0;
  // Linux keeps one directory here for each thread of the process. The count includes threads that
  // have nothing to do with the dialog, so callers compare it with an earlier count.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A long server list never costs a thread and a socket per server: at most
// eight probes run at once, and each answer hands its slot to the next
// server, so every server is still rated within the one test.
TEST_F(ServerFrmsTest, ALongServerListPingsThroughEightSlots) {
  // This list is only used to build a dialog and no test is started on it: the limit must hold
  // from construction, however many rows there are.
  TServerInfoList many;
  for (int i = 0; i < 5000; ++i) many.Add(TServer{"S" + std::to_string(i), "127.0.0.1", 7709});
  const int before = ProcessThreads();
  {
    TStartServerFrm big(&screen_, &many);
    EXPECT_EQ(big.ThreadCount(), static_cast<size_t>(TStartServerFrm::kMaxProbes));
    EXPECT_LE(ProcessThreads() - before, TStartServerFrm::kMaxProbes);
  }

  TServerInfoList some;
  // 40 servers through eight slots means that slots must be reused, five servers to a slot on
  // average. A slot not handed on would leave rows unrated.
  for (int i = 0; i < 40; ++i) some.Add(TServer{"S" + std::to_string(i), "127.0.0.1", 7709});
  // The peer keeps its frames for the whole test, so the count is taken as a difference.
  const size_t pings_before = server_.FramesWithCommand(6).size();
  TStartServerFrm dialog(&screen_, &some);
  dialog.StartTest();
  ASSERT_TRUE(PumpUntil(loop_, [&] { return !dialog.Testing(); }));
  EXPECT_EQ(dialog.Answers(), 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(dialog.List().Item(i)->SubItems()[0], "快(<1毫秒)") << i;
  // Exactly 40: no server is skipped and none is pinged twice.
  EXPECT_EQ(server_.FramesWithCommand(6).size() - pings_before, 40u);
}

TEST_F(ServerFrmsTest, SilentServersTimeOutAfterFiveSeconds) {
  hold_pings_ = true;
  TStartServerFrm dialog(&screen_, &servers_);
  dialog.StartTest();
  // The pings travel in real time while the limit runs on the fake clock. Waiting for both frames
  // makes sure that the pings were really sent before time moves.
  ASSERT_TRUE(PumpUntil(loop_, [&] { return server_.FramesWithCommand(6).size() == 2; }));
  loop_.AdvanceClock(TStartServerFrm::kTestLimitMs - 1);
  EXPECT_TRUE(dialog.Testing());
  loop_.AdvanceClock(1);
  EXPECT_FALSE(dialog.Testing());
  EXPECT_EQ(dialog.List().Item(1)->SubItems(), (std::vector<std::string>{"连接超时", ""}));
  EXPECT_EQ(dialog.ChosenIndex(), 0);

  // An empty list: no rows, index 0 after the limit.
  TServerInfoList none;
  TStartServerFrm empty(&screen_, &none);
  // With no server nothing can answer, so only the limit ends this test. The index 0 it leaves
  // names no row; whoever uses it must check that the list is not empty.
  empty.StartTest();
  EXPECT_EQ(empty.List().ItemCount(), 0);
  loop_.AdvanceClock(TStartServerFrm::kTestLimitMs);
  EXPECT_FALSE(empty.Testing());
  EXPECT_EQ(empty.ChosenIndex(), 0);
}

TEST_F(ServerFrmsTest, ChoiceRules) {
  // Keeps the peer silent, so that the answers passed to PingAnswered are the only ones.
  hold_pings_ = true;
  struct Case {
    std::vector<std::pair<int, int64_t>> answers;  // (index, ms)
    int chosen;
    int64_t best;
  } cases[] = {
      {{{1, 15}, {0, 15}}, 0, 15},
      {{{0, 40}, {1, 15}}, 1, 15},
      {{{1, 2500}, {0, 2100}}, 0, 2000},  // all slower than 2000 ms: the first stays
      {{{1, -1}, {0, 30}}, 0, 30},
  };
  TStartServerFrm dialog(&screen_, &servers_);
  for (const Case& c : cases) {
    // One dialog serves all cases, so each start must reset the choice to 0 and the best time to
    // 2000. Otherwise the 15 ms of the second case would still win in the third.
    dialog.StartTest();
    // First case: server 1 answers in 15 ms and is chosen, then server 0 ties and takes over as
    // the lower index. In the last case -1 is a failed ping: it cannot win, but it counts as an
    // answer, so the test ends without the clock moving.
    for (auto [i, ms] : c.answers) dialog.PingAnswered(i, ms, 0);
    EXPECT_FALSE(dialog.Testing());
    EXPECT_EQ(dialog.ChosenIndex(), c.chosen);
    EXPECT_EQ(dialog.BestTime(), c.best);
  }
}

TEST(ServerEntryCheckTest, Table) {
  // Blanks count as empty, and a port must be a whole number from 1 to 65535; "12x" is refused
  // rather than read as 12.
  struct Case {
    const char *name, *address, *port, *want;
  } cases[] = {
      {"A", "h", "23", ""},
      {" ", "h", "23", "服务器名称为空，请输入服务器名称。"},
      {"A", "  ", "23", "服务器地址为空，请输入服务器地址"},
      {"A", "h", " ", "服务器端口号为空，请输入服务器端口号"},
      {"A", "h", "0", "无效的服务器端口号，请重新输入服务器端口号"},
      {"A", "h", "-5", "无效的服务器端口号，请重新输入服务器端口号"},
      {"A", "h", "12x", "无效的服务器端口号，请重新输入服务器端口号"},
      {"A", "h", "65535", ""},
      {"A", "h", "65536", "无效的服务器端口号，请重新输入服务器端口号"},
  };
  for (const Case& c : cases) EXPECT_EQ(TSetNetFrm::CheckEntry(c.name, c.address, c.port, nullptr), c.want) << c.port;
}

TEST_F(ServerFrmsTest, ServerListDialogEditsItsCopy) {
  // Answers the message boxes in place of a user. Each AnswerBox supplies one reply, and the
  // Unscripted() check at the end shows that no unexpected box came up.
  DialogScript script;
  TSetNetFrm dialog(&screen_, &servers_);
  dialog.NameEdit().SetText(" C ");
  dialog.AddressEdit().SetText("10.1.1.1");
  dialog.PortEdit().SetText("23");
  ASSERT_TRUE(dialog.AddServer());
  ASSERT_EQ(dialog.Copy().Count(), 3);
  // The name was typed as " C " and is stored without its blanks.
  EXPECT_EQ(*dialog.Copy().Items(2), (TServer{"C", "10.1.1.1", 23}));
  EXPECT_EQ(servers_.Count(), 2);  // the global list waits for OK
  script.AnswerBox(kIdOk);
  EXPECT_FALSE(dialog.AddServer());  // the name exists
  EXPECT_EQ(script.Log().back().text, "服务器名称已存在，请重新输入");

  dialog.SelectRow(0);
  // Row 0 is A, and B belongs to row 1, so the edit is refused; a name no other row has goes
  // through.
  dialog.NameEdit().SetText("B");
  script.AnswerBox(kIdOk);
  EXPECT_FALSE(dialog.EditServer());  // another row's name
  dialog.NameEdit().SetText("A2");
  ASSERT_TRUE(dialog.EditServer());
  EXPECT_EQ(dialog.Copy().Items(0)->Name, "A2");

  while (dialog.Copy().Count() > 1) {
    dialog.SelectRow(0);
    dialog.DeleteServer();
  }
  // The loop removed A2 and then B. Its last step was a delete, so it is the delete that loads the
  // remaining row into the edits.
  EXPECT_EQ(dialog.NameEdit().Text(), "C");
  dialog.SelectRow(0);
  dialog.DeleteServer();  // the last one: the edits stay
  EXPECT_EQ(dialog.Copy().Count(), 0);
  EXPECT_EQ(dialog.NameEdit().Text(), "C");
  EXPECT_EQ(script.Unscripted(), 0);
}

TEST_F(ServerFrmsTest, SilentUpdateReplacesTheListOnlyForANewerVersion) {
  // The update takes two requests: command 8 gives the version of the server's list, here 5, and
  // command 244 the list itself.
  server_.SetHandler(8, [](test::Session&, const test::ReceivedFrame&) {
    return std::vector<std::string>{test::EncodeFrame(8, LeI32(5))};
  });
  server_.SetHandler(244, [](test::Session&, const test::ReceivedFrame&) {
    auto entry = [](const std::string& n, const std::string& h, int32_t port) {
      // Each entry has a fixed size: 20 bytes of name, 128 of host, both padded with zeros, then a
      // 4-byte port. replace() keeps the length only while the text fits its field.
      std::string name(20, '\0'), host(128, '\0');
      name.replace(0, n.size(), n);
      host.replace(0, h.size(), h);
      return name + host + LeI32(port);
    };
    // The second entry has no host and is dropped.
    return std::vector<std::string>{
        test::EncodeFrame(244, LeI32(2) + entry("N1", "127.0.0.1", 7709) + entry("N2", "", 7710))};
  });
  // 3 is older than the server's 5, so the list is replaced; 7 is newer, so list, version and
  // chosen server all stay.
  for (int stored : {3, 7}) {
    SCOPED_TRACE(stored);
    TIniFile& ini = GetSysConfig().IniFile();
    // Written again in each round, because the first one leaves version 5 and server N1 behind.
    ini.WriteInteger("Server", "ServerListVersion", stored);
    ini.WriteString("Server", "ServerName", "A");
    servers_.Clear();
    servers_.Add(TServer{"A", "127.0.0.1", 7709});
    TSetNetFrm dialog(&screen_, &servers_);
    dialog.StartSilentUpdate();
    ASSERT_TRUE(dialog.Updating());
    ASSERT_TRUE(PumpUntil(loop_, [&] { return !dialog.Updating(); }));
    if (stored < 5) {
      ASSERT_EQ(servers_.Count(), 1);
      // The silent update changes the shared list directly, unlike the edits made in the dialog,
      // which wait for OK.
      EXPECT_EQ(*servers_.Items(0), (TServer{"N1", "127.0.0.1", 7709}));
      EXPECT_EQ(ini.ReadInteger("Server", "ServerListVersion", 0), 5);
      // "A" is gone from the stored list: the chosen server is one listed.
      EXPECT_EQ(ini.ReadString("Servers", "Server0", ""), "N1");
      EXPECT_EQ(ini.ReadString("Server", "ServerName", ""), "N1");
    } else {
      EXPECT_EQ(servers_.Items(0)->Name, "A");
      EXPECT_EQ(ini.ReadInteger("Server", "ServerListVersion", 0), 7);
      EXPECT_EQ(ini.ReadString("Server", "ServerName", ""), "A");
    }
  }
}

TEST_F(ServerFrmsTest, UnansweredUpdateEndsAfterFiveSeconds) {
  TSetNetFrm dialog(&screen_, &servers_);
  dialog.StartUpdate();
  ASSERT_TRUE(dialog.Updating());
  loop_.AdvanceClock(4999);
  EXPECT_TRUE(dialog.Updating());
  loop_.AdvanceClock(1);
  EXPECT_FALSE(dialog.Updating());
  loop_.ProcessMessages();  // the finished request's thread is freed
}

// "自动选择最快主站服务器": 连接 keeps the dialog open with a running speed
// test, dots on each 500 ms tick, and closes it with the fastest server.
TEST_F(ServerFrmsTest, LoginWithFastestServerWaitsForTheSpeedTest) {
  hold_pings_ = true;
  TLoginFrm login(&screen_, &servers_);
  TLoginValues in;
  in.server_name = "A";
  in.user_id = "u1";
  in.password = "p1";
  login.SetValues(in);
  login.Show();
  EXPECT_EQ(login.Values().user_id, "u1");
  EXPECT_EQ(login.PasswordEdit().Text(), "p1");
  // A list click takes the name while the edit is enabled.
  login.ListClicked(1);
  EXPECT_EQ(login.ServerEdit().Text(), "B");

  login.FastServerBox().SetChecked(true);
  login.FastServerChanged();
  EXPECT_FALSE(login.ServerEdit().Enabled());
  login.ListClicked(0);  // disabled and not empty: kept
  EXPECT_EQ(login.ServerEdit().Text(), "B");
  login.OkClicked();
  EXPECT_TRUE(GetSysConfig().GetXTZT().GetXZZKZZ());
  // No result yet keeps the dialog open, and the disabled button prevents a second press while the
  // test runs.
  EXPECT_EQ(login.ModalResult(), kMrNone);
  EXPECT_FALSE(login.OkButton().Enabled());
  ASSERT_NE(login.SpeedTest(), nullptr);
  EXPECT_TRUE(login.SpeedTest()->Testing());
  // Five dots at most, then back to one. The six ticks take 3 s, less than the speed test's 5 s
  // limit, so it is still running when the answers are given below.
  const char* dots[] = {".", "..", "...", "....", ".....", "."};
  for (const char* d : dots) {
    loop_.AdvanceClock(TLoginFrm::kFastServerTickMs);
    EXPECT_EQ(login.InfoLabel().Caption(), std::string("正在选择最快主站服务器") + d);
  }
  login.SpeedTest()->PingAnswered(0, 40, 0);
  login.SpeedTest()->PingAnswered(1, 12, 0);
  // The login looks at the speed test only on its own tick, so the result shows one tick after the
  // last answer. Server 1 wins with 12 ms against 40.
  loop_.AdvanceClock(TLoginFrm::kFastServerTickMs);
  EXPECT_EQ(login.ModalResult(), kMrOk);
  EXPECT_FALSE(login.InfoLabel().Visible());
  EXPECT_EQ(login.ChosenServer(), "B");
}

// The process starter is a plain function and cannot capture, so it reaches the test's vector
// through this pointer, which must be set before anything is started.
std::vector<std::string>* g_login_started = nullptr;
int RecordLoginStart(const std::string& program, const std::vector<std::string>& args) {
  g_login_started->push_back(program + (args.empty() ? "" : " " + args.back()));
  return 1;
}

// The banner loads the configured site's page; a press on one of its
// pictures opens that site, whatever link the page gives it.
TEST_F(ServerFrmsTest, BannerOpensOnlyTheConfiguredSite) {
  // Must come before the login is built, since the banner has already loaded its page by the time
  // the constructor returns.
  GetSysConfig().IniFile().WriteString("Web", "SoftwareSite", "https://banner.test/");
  TLoginFrm login(&screen_, &servers_);
  ASSERT_NE(login.Banner()->Fake(), nullptr);
  EXPECT_EQ(login.Banner()->Fake()->Navigations().back(), "https://banner.test/banner.htm");
  std::vector<std::string> started;
  g_login_started = &started;
  SetProcessStarter(&RecordLoginStart);
  // The picture sits in a link to another site, which must be ignored. The DIV press after it must
  // start nothing, hence the single entry expected below.
  login.Banner()->FireElementClick({"IMG", "", "", "A", "https://elsewhere.test/x"});
  login.Banner()->FireElementClick({"DIV", "", "", "", ""});
  // The starter is removed before the pointer is cleared, so the recorder can never run with a
  // null pointer.
  SetProcessStarter(nullptr);
  g_login_started = nullptr;
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].find("https://banner.test"), std::string::npos);
  EXPECT_EQ(started[0].find("elsewhere"), std::string::npos);
}

}  // namespace
}  // namespace qa::app
