// The traffic-light, signal-point and notice commands of qa-cli against the
// quote test server's list script on loopback.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/files/DataPaths.h"
#include "tests/support/ListScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"

namespace qa::cli {
namespace {

// Feeds scripted list answers and a pushed notice to the commands and checks the lines they print.
// The base class supplies the server and Run, and the list script is attached to that server. A
// test sets the JSON answer first and then runs the command that asks for it. The notice test
// pushes from a second thread, because Run returns only when the command has ended.
class QaCliListsTest : public CliServerTest {
 protected:
  // Takes server_ from the base class, which is complete before this member is built.
  test::ListScript script_{server_};
};

TEST_F(QaCliListsTest, TrafficLightsAndSignalPoints) {
  script_.SetJson(12, R"({"StockCode":"600000","Field":["ReportDate","Value1","Value2","Value3"],)"
                      R"("Data":[["20240103","1","2","3"],["20240102","4","5","6"]]})");
  CliRun run = Run({"hld", "600000"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The server sent 20240103 before 20240102, so this also checks that the rows are printed oldest
  // first.
  EXPECT_NE(run.out.find("20240102\t4\t5\t6\n20240103\t1\t2\t3\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("file " + GetHldFileName("600000", false) + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("hld 600000 2\n"), std::string::npos) << run.out;

  script_.SetJson(13, R"({"JsonStyle":1,"BeginDate":20240105,"EndDate":20240105,"StockCode":600000,)"
                      R"("Field":["StockCode","DateType","ReportTime","SignalValue","ReportDate","SignalName"],)"
                      R"("Data":[["600000","D","93000","5","20240105","fxts"]]})");
  run = Run({"gdd-points", "600000", "20240105"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // The printed columns do not follow the order of the JSON fields: the signal value 5 comes
  // first, the report date and time last.
  EXPECT_NE(run.out.find("\t5\t0\t20240105\t93000\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("gdd-points 600000 20240105 1\n"), std::string::npos) << run.out;
  // The date argument is required.
  EXPECT_EQ(Run({"gdd-points", "600000"}).status, kExitUsage);
}

// The notices pushed after the login are printed with their parameters, and
// the kind of the last one closes the output.
TEST_F(QaCliListsTest, NoticesArePrinted) {
  std::thread pusher([this] {
    // A frame from the client shows that it has connected, so a session exists to push to. If none
    // comes in 10 seconds the thread just ends, and the checks on the output fail instead.
    if (!server_.WaitForFrames(1, 10000)) return;
    const std::vector<int> sessions = server_.sessions();
    if (sessions.empty()) return;
    (void)server_.Push(sessions[0], {test::NoticeFrame(0x87, "B" + test::Le16(3) + std::string(3, '\0'))});
  });
  const CliRun run = Run({"notices", "--wait", "20", "--count", "1"});
  // Join before the first ASSERT: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the whole process.
  pusher.join();
  ASSERT_EQ(run.status, kExitOk) << run.err;
  // 135 is 0x87, the kind of the frame. 196674 is 3 x 65536 + 66: the pushed 16-bit value 3 in the
  // high word and the letter B, code 66, in the low word.
  EXPECT_NE(run.out.find("msg 1704 135 196674\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("notices 1 last kind 0x87\n"), std::string::npos) << run.out;
  EXPECT_EQ(Run({"notices", "--wait"}).status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli
