// `qa-cli ping`, `server-list` and `messages` against the quote test server:
// the UDP commands reach the server's UDP port on loopback, `messages` logs
// in over TCP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/ConfigFile.h"
#include "tests/support/InfoScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Runs the information commands against a local test server whose lists and messages are fixed in
// info_. SetUp starts the server before writing the settings, because they carry its TCP port. The
// UDP commands get their port from Port() instead, and SetSilent makes the server stop answering
// them so that the timeout paths run. Several tests also count the frames received, which shows
// that the output came from a request. login_ and info_ are built on server_, so they must stay
// declared after it.
class QaCliInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Start());
    // Two listed servers on the test server's host.
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()) + "Server1=备用\nIP1=127.0.0.1\nPort1=23\n");
  }
  void TearDown() override { server_.Stop(); }
  std::string Port() const { return std::to_string(server_.udp_port()); }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
  // Times are packed as HHMMSS without a leading zero: 93005 is printed as 09:30:05. Two of the
  // three messages belong to 600000.
  test::InfoScript info_{server_,
                         {.list_version = 7,
                          .servers = {{"电信", "10.1.1.1", 23}, {"联通", "10.2.2.2", 7709}},
                          .messages = {{11, 600000, 20240102, 93005, 3, "新闻标题", "", ""},
                                       {12, 600001, 20240102, 94000, 4, "公告", "", ""},
                                       {13, 600000, 20240103, 100000, 1, "解盘", "", ""}}}};
};

TEST_F(QaCliInfoTest, PingPrintsEachServersTripTimeOrTimeout) {
  const CliRun r = RunArgs({"--home", dir_.path(), "ping", "--port", Port()});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    // The trip time is the text after the last tab; the word "timeout" there would fail the digit
    // check.
    const std::string trip = line.substr(line.rfind('\t') + 1);
    EXPECT_EQ(trip.find_first_not_of("0123456789"), std::string::npos) << line;
  }
  EXPECT_EQ(lines[0].rfind("Test\t127.0.0.1\t", 0), 0u);
  EXPECT_EQ(lines[1].rfind("备用\t127.0.0.1\t", 0), 0u);

  // Servers that do not answer are a normal result for ping: the status stays ok and each line
  // says so.
  info_.SetSilent(true);
  const CliRun silent = RunArgs({"--home", dir_.path(), "ping", "--port", Port(), "--wait", "1"});
  ASSERT_EQ(silent.status, kExitOk) << silent.err;
  EXPECT_EQ(Lines(silent.out), (std::vector<std::string>{"Test\t127.0.0.1\ttimeout", "备用\t127.0.0.1\ttimeout"}));
}

TEST_F(QaCliInfoTest, ServerListPrintsTheListFetchedOverUdp) {
  const CliRun r = RunArgs({"--home", dir_.path(), "server-list", "--port", Port()});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"version 7", "电信\t10.1.1.1\t23", "联通\t10.2.2.2\t7709"}));
  EXPECT_EQ(server_.FramesWithCommand(244).size(), 1u);

  // Unlike ping, this command has nothing to print without an answer, so silence is a failure that
  // names the first listed server.
  info_.SetSilent(true);
  const CliRun none = RunArgs({"--home", dir_.path(), "server-list", "--port", Port(), "--wait", "1"});
  EXPECT_EQ(none.status, kExitFailure);
  EXPECT_NE(none.err.find("no server list from Test"), std::string::npos) << none.err;
}

TEST_F(QaCliInfoTest, MessagesPrintsTheStocksMessages) {
  const CliRun r = RunArgs({"--home", dir_.path(), "messages", "600000"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // Lines starting with "msg " are left out of the comparison.
  std::vector<std::string> got;
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("msg ", 0) != 0) got.push_back(line);
  }
  // Message 12 is for 600001, so it is missing here and the closing count is 2.
  EXPECT_EQ(got, (std::vector<std::string>{"11\t2024-01-02 09:30:05\t3\t新闻标题", "13\t2024-01-03 10:00:00\t1\t解盘",
                                           "messages 600000 2"}));
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "messages", "x"}).status, kExitUsage);
}

// The information views ask the server first: the day list (a message of
// a newer date empties the day store, so only the 3 January one stays) and
// the upload of a composed file, whose rows show the server's answers.
TEST_F(QaCliInfoTest, ViewMessagesAndComposeSendAskTheServer) {
  const std::string png = dir_.Sub("info.png");
  const CliRun list = RunArgs({"--home", dir_.path(), "view", "messages", "--dump", "--png", png});
  ASSERT_EQ(list.status, kExitOk) << list.err;
  // The number after a node equals its direct children in this dump: 全部 has five, 全部/实时解盘 has one,
  // and the leaves show 0.
  EXPECT_EQ(Lines(list.out),
            (std::vector<std::string>{"node 全部 5", "node 全部/传闻 0", "node 全部/实时解盘 1", "node 全部/实时解盘/解盘 0",
                                      "node 全部/各股股评 0", "node 全部/新闻 0", "node 全部/公告 0", png}));
  EXPECT_EQ(server_.FramesWithCommand(97).size(), 1u);

  // The first line gives the time, and the two bracketed codes below it become two rows.
  const std::string file = dir_.Write("news.txt", "2024-01-02 09:30:05\r\n[600000] 利好\r\n[000001] 公告\r\n");
  const CliRun compose =
      RunArgs({"--home", dir_.path(), "view", "compose", "--import", file, "--send", "--dump", "--png", png});
  ASSERT_EQ(compose.status, kExitOk) << compose.err;
  const std::vector<std::string> rows = Lines(compose.out);
  // Two rows and the picture path make three lines.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "row 1 成功");
  EXPECT_EQ(rows[1], "row 2 成功");
  EXPECT_EQ(compose.err.find("not connected"), std::string::npos) << compose.err;
  // Each row is uploaded in a frame of its own, hence two for the one file.
  EXPECT_EQ(server_.FramesWithCommand(96).size(), 2u);
}

}  // namespace
}  // namespace qa::cli
