// qa-cli sms: one message through the gateway of the program folder's
// settings (the HTTP test server on loopback), its result printed; refused
// without a configured gateway or with wrong arguments.
#include <gtest/gtest.h>

#include "tests/support/HttpTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

TEST(QaCliSmsTest, SendsThroughTheConfiguredGateway) {
  test::TempDir dir;
  test::HttpTestServer http;
  ASSERT_TRUE(http.Start());
  http.ServeSmsGateway("result=0");
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::string gateway = "[SMS]\nHost=" + http.BaseUrl() + "\nAccount=acct\nPassword=pw\n";
  const Case cases[] = {
      {"configured", gateway, {"sms", "138,139", "计算异常:x"}, kExitOk, "sent\n"},
      {"not configured", "", {"sms", "138", "x"}, kExitFailure, ""},
      {"one argument", gateway, {"sms", "138"}, kExitUsage, ""},
  };
  for (const Case& c : cases) {
    dir.Write("QaStock.ini", c.ini);
    std::vector<std::string> args = {"--home", dir.path()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunArgs(args);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err.find("pw\n"), std::string::npos) << c.name;
  }
  ASSERT_EQ(http.Requests().size(), 1u);
  EXPECT_EQ(http.Requests()[0].FormFields()[2].second, "138,139");
}

}  // namespace
}  // namespace qa::cli
