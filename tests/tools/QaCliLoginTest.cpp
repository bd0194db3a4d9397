// `qa-cli login` against the quote test server on loopback.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Runs the login command against a scripted server and compares the window messages it prints, its
// exit status and its error text. WriteSettings stores the server's port and the chosen server
// name in the program folder, so it has to come before Login. Most tests run the command to its
// end on the test's own thread. The reconnect test runs it on a second thread and watches its
// output through SharedText, so that it can break the line at the right moment.
constexpr int kWaitMs = 5000;

// Text written on one thread and read on another: every character goes
// through the lock (no put area).
class SharedText : public std::streambuf {
 public:
  // Returns a copy made under the lock, so the caller can search it while the other thread goes on
  // writing.
  std::string Snapshot() const {
    std::lock_guard<std::mutex> g(mu_);
    return text_;
  }

 protected:
  // With no put area, a character written singly arrives here. An eof carries no character, so
  // nothing is added for it.
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      std::lock_guard<std::mutex> g(mu_);
      text_ += static_cast<char>(c);
    }
    return c;
  }
  // Appends the whole block under one lock, so a reader sees all of it or nothing. Returning n
  // tells the stream that everything was written.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard<std::mutex> g(mu_);
    text_.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  // Mutable because Snapshot is const and still has to lock it.
  mutable std::mutex mu_;
  std::string text_;
};

class QaCliLoginTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.Start()); }
  void TearDown() override { server_.Stop(); }
  // Needs the port, so it is called after SetUp has started the server. The name selects the
  // server to use and need not be in the list.
  void WriteSettings(const std::string& server_name) {
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port(), server_name));
  }
  CliRun Login(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--home", dir_.path(), "login"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunArgs(args);
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript script_{server_};
};

TEST_F(QaCliLoginTest, LogsInAndPrintsTheWindowMessages) {
  WriteSettings("Test");
  // The command line carries no user or password, so the login succeeds only if they are read from
  // the program folder.
  script_.RequireCredentials("user", "secret");
  const CliRun r = Login();
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"msg 1224 0 0", "msg 1127 0 0"}));
  EXPECT_EQ(script_.logins(), 1);
  // The password is never printed.
  EXPECT_EQ(r.out.find("secret"), std::string::npos);
}

TEST_F(QaCliLoginTest, FailuresExitNonZeroWithAReason) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string server_name;
    std::string reason;
  } cases[] = {
      {"refused", [&] { script_.SetLoginResult(2); }, "Test", "login refused (result 2)"},
      {"no server", [&] { server_.StopListening(); }, "Test", "cannot connect to 127.0.0.1:"},
  };
  // The cases share one server and their effects add up, so the order matters: the refusal needs a
  // server that still listens, and the last case closes the port. Each arrange runs just before
  // its own login.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    WriteSettings(c.server_name);
    const CliRun r = Login();
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

TEST_F(QaCliLoginTest, ANameTheListNoLongerHoldsLogsInToTheFirstListedServer) {
  // A server list update can leave [Server] "ServerName" naming a server
  // that is gone: the program then connects to the first listed one, and so
  // does qa-cli, saying so.
  WriteSettings("Elsewhere");
  const CliRun r = Login();
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.err.find("\"Elsewhere\" is not in [Servers] of QaStock.ini; using \"Test\""), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"msg 1224 0 0", "msg 1127 0 0"}));
  // Exactly one login reaches the server, so the fallback to the first server is not a second
  // attempt.
  EXPECT_EQ(script_.logins(), 1);
}

TEST_F(QaCliLoginTest, WaitKeepsTheLineAndLogsInAgainAfterABreak) {
  WriteSettings("Test");
  SharedText out_text;
  std::ostream out(&out_text);
  // A plain stream is enough here, because it is read only after the thread has been joined;
  // out_text is read while the thread still runs.
  std::ostringstream err;
  int status = -1;
  std::thread cli([&] {
    const std::vector<std::string> args = {"--home", dir_.path(), "login", "--wait", "1"};
    status = RunCli(args, out, err);
  });
  // Polls until the condition holds or kWaitMs has passed. The condition is tested once more at
  // the end, so one that comes true right at the deadline still counts.
  auto spin = [](const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    return done();
  };
  // Logged in (the program has printed the answer): then the line breaks.
  const bool logged_in = spin([&] { return out_text.Snapshot().find("msg 1127 0 0") != std::string::npos; });
  if (logged_in) server_.DropAll();
  // Skips the second wait when the first login never happened, as no line was broken then.
  const bool again = logged_in && spin([&] { return script_.auto_logins() == 1; });
  // Joined before any ASSERT, since an early return would destroy a running thread and end the
  // process. The join also makes status and err ready to read.
  cli.join();
  ASSERT_TRUE(logged_in);
  ASSERT_TRUE(again) << out_text.Snapshot() << err.str();
  EXPECT_EQ(status, kExitOk) << err.str();
  // The thread's own reconnect is announced (1226) before its 1224.
  EXPECT_EQ(Lines(out_text.Snapshot()), (std::vector<std::string>{"msg 1224 0 0", "msg 1127 0 0", "msg 1224 1 0",
                                                    "msg 1226 0 0", "msg 1224 0 0", "msg 1127 0 0"}));
}

TEST_F(QaCliLoginTest, RejectsBadArguments) {
  WriteSettings("Test");
  // The cases are --wait without a value, --wait with a value that is no number, and a stray
  // argument.
  for (std::vector<std::string> extra : {std::vector<std::string>{"--wait"}, {"--wait", "x"}, {"extra"}}) {
    EXPECT_EQ(Login(extra).status, kExitUsage);
  }
  // Bad arguments are refused before any login reaches the server.
  EXPECT_EQ(script_.logins(), 0);
}

}  // namespace
}  // namespace qa::cli
