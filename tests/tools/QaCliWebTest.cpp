// qa-cli web ... and the main window's login against the web-API peer on
// loopback: the token is asked with the stored account and held, never
// printed; the lists print the fixture's rows; a refusal without a message
// shows the login's own text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/Conventions.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebApiTestPeer.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"
#include "web/PoolApi.h"

namespace qa::cli {
namespace {

// Runs two loopback servers, the web-API peer and the quote server, and points the program at both
// through its ini file. The runs share this process, so the web token they obtain can be read, and
// must be cleared, from here.
class QaCliWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_.Start());
    ASSERT_TRUE(quote_.Start());
    // The token is process-wide state; clearing it before and after each test keeps one test's
    // login from satisfying the next.
    web::SetWebToken("");
  }
  void TearDown() override {
    peer_.Stop();
    quote_.Stop();
    web::SetWebToken("");
  }
  // Needs both servers running, because it writes their actual address and ports. The password is
  // a parameter so that a test can provoke a refusal; calling it again replaces the file for the
  // next run.
  void WriteIni(const std::string& password) {
    const std::string url = peer_.BaseUrl();
    dir_.Write("QaStock.ini", "[Server]\nServerName=Test\nUserID=" + peer_.Fixture().user_id +
                                  "\nPassword=" + password + "\nUdpPort=" + std::to_string(quote_.udp_port()) +
                                  "\n[Servers]\nServer0=Test\nIP0=127.0.0.1\nPort0=" +
                                  std::to_string(quote_.tcp_port()) + "\n[Web]\nPoolApiHost=" + url +
                                  "\nPoolApiPort=0\nAdvisorApiHost=" + url + "\nAdvisorApiPort=0\nHolidayHost=" + url +
                                  "\nPasswordKey=" + peer_.Fixture().key + "\n");
  }
  CliRun Web(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", dir_.path(), "web"});
    return RunArgs(args);
  }

  test::TempDir dir_{true};
  test::WebApiTestPeer peer_;
  test::QuoteTestServer quote_;
  // Declared after quote_, which it is bound to: members are built in this order and destroyed in
  // reverse.
  test::QuoteLoginScript script_{quote_};
};

TEST_F(QaCliWebTest, TokenIsAskedAndNeverPrinted) {
  WriteIni(peer_.Fixture().password);
  CliRun r = Web({"token"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "ok\n");
  // Standard output was compared as a whole above, so the error text is what remains to be
  // searched for the token.
  EXPECT_EQ(r.err.find(peer_.Fixture().token), std::string::npos);
  WriteIni("wrong");
  r = Web({"token"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_EQ(r.out, "failed: 用户名或密码错误\n");
  // Without hosts: refused at once with the login's own text.
  dir_.Write("QaStock.ini", "[Server]\nUserID=demo\nPassword=demo\n");
  // This ini has no [Web] section, and the text differs from the wrong-password one above.
  r = Web({"token"});
  EXPECT_EQ(r.out, "failed: 获取认证信息失败, 请稍后再试\n");
}

TEST_F(QaCliWebTest, ListsPrintTheFixtureRows) {
  WriteIni(peer_.Fixture().password);
  const test::WebFixture& f = peer_.Fixture();
  // The DYWQ list: every fixture signal of QAAI (and the unknown code the
  // peer adds to every list) within the dates.
  std::string want;
  for (const auto& s : f.signals) {
    // Dates are numbers in year-month-day form, so comparing them as integers follows the
    // calendar; both ends are included.
    if (s.buy_ymd < 20240601 || s.buy_ymd > 20240610) continue;
    want += s.code + "\t" + std::to_string(s.buy_ymd) + "\t" + (s.signal == "QAAI" ? std::string("QAAI") : std::string(SignalTypeCode(1))) + "\t" +
            std::to_string(s.value) + "\t";
    std::string info = s.info;
    // Takes off one "." and then one "。", in that order: "x。." becomes "x", but "x.。" keeps its
    // dot and becomes "x.".
    for (const std::string& tail : {std::string("."), std::string("。")}) {
      if (info.size() >= tail.size() && info.compare(info.size() - tail.size(), tail.size(), tail) == 0) {
        info.resize(info.size() - tail.size());
      }
    }
    want += info + "\t" + (s.with_plate ? "银行" : "") + "\n";
  }
  CliRun r = Web({"dywq", "20240601", "20240610"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.out.find(f.token), std::string::npos);

  want.clear();
  for (const auto& g : f.regions) {
    // The plus list corresponds to pool 2 of the fixture. Dates are not filtered here, so a pool 2
    // row outside 2024 would have to be left out of the expected text.
    if (g.pool != 2) continue;
    // A row without the max20 value is expected to print -1.00, not an empty column.
    want += g.code + "\t" + std::to_string(g.buy_ymd) + "\t" + std::to_string(g.star) + "\t" +
            std::to_string(g.signal_value) + "\t" + (g.with_max20 ? "0.20" : "-1.00") + "\n";
  }
  r = Web({"region", "plus", "20240101", "20241231", "--history"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, want);
  r = Web({"region", "base", "20240101", "20241231", "--code", "600004"});
  EXPECT_EQ(r.out, "600004\t20240606\t3\t1\n");

  want.clear();
  for (const auto& t : f.trades) {
    // Profit is relative to the purchase amount, after both fees. Bought for 1000 with fee 1 and
    // sold for 1100 with fee 2, nothing else held: (1100 - 1000 - 1 - 2) / 1000, printed as
    // 0.0970.
    const double profit = (t.sell_amount + t.share_amount + t.security_asset - t.buy_amount - t.buy_fee - t.sell_fee) /
                          t.buy_amount;
    want += t.code + "\t" + std::to_string(t.buy_ymd) + "\t" + (t.sold ? "sold" : "open") + "\t" +
            conv::FormatFixed(profit, 4) + "\n";
  }
  r = Web({"advisor", "20240101", "20241231"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, want);

  r = Web({"calendar", "20240607", "20240611"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // 8 and 9 June 2024 are a weekend, but the 10th is a Monday and a public holiday, so a weekday
  // rule alone would not give this result.
  EXPECT_EQ(r.out, "20240607\ttrade\n20240608\tclosed\n20240609\tclosed\n20240610\tclosed\n20240611\ttrade\n");
}

// The command ends only once the token request has its answer, however
// late it comes (here well after the program is otherwise quiet).
TEST_F(QaCliWebTest, MainWindowLoginHoldsTheTokenOrShowsItsText) {
  WriteIni(peer_.Fixture().password);
  const std::string png = dir_.Sub("main.png");
  // The delayed answer makes the token check after the run meaningful: a command that ended early
  // would leave the token empty.
  peer_.SetFault("/Token", {test::WebFault::kDelay, 700});
  CliRun r = RunArgs({"--home", dir_.path(), "window", "main", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(web::GetWebToken(), peer_.Fixture().token);
  EXPECT_EQ(r.out.find("获取认证信息失败"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(peer_.Fixture().token), std::string::npos);
  // One request in total: the wait must not lead to a second one.
  EXPECT_EQ(peer_.Hits("/Token"), 1);

  // The first run left its token behind; without this the final check for an empty token would
  // fail.
  web::SetWebToken("");
  peer_.SetFault("/Token", {test::WebFault::kRefusedWithoutMessage});
  r = RunArgs({"--home", dir_.path(), "window", "main", "--png", png});
  // A refused web login does not fail the window command: it still exits normally, and the refusal
  // shows in the output.
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("获取认证信息失败, 请稍后再试"), std::string::npos) << r.out;
  EXPECT_EQ(web::GetWebToken(), "");
}

}  // namespace
}  // namespace qa::cli
