// The SMS sender on the loopback HTTP test server: the gateway's fields in
// order and encoded, the success text in any letter case, nothing sent for
// empty arguments or a gateway not configured, a refused connection that
// gives false and logs no password, the sealed password setting, and the
// program's worker that posts its result back to the GUI thread.
#include "app/TelMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "quote/GlobalAccessors.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class TelMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(http_.Start());
    http_.ServeSmsGateway("result%3D0");
  }
  TSmsGateway Gateway() const { return {http_.BaseUrl(), "acct", "pw&=12345678"}; }

  test::TempDir dir_{true};
  test::HttpTestServer http_;
};

TEST_F(TelMessageTest, PostsTheGatewayFieldsInOrderEncoded) {
  ASSERT_TRUE(SendTelMessage(Gateway(), "138,139", "a&b=c 计算"));
  const auto requests = http_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/plan/Api/Send.aspx");
  EXPECT_EQ(requests[0].method, "POST");
  const std::vector<std::pair<std::string, std::string>> want = {
      {"username", "acct"},
      {"password", "pw&=12345678"},
      {"mobiles", "138,139"},
      {"content", Utf8ToGbk("a&b=c 计算【澜岳证券】")},
      {"f", "1"},
  };
  EXPECT_EQ(requests[0].FormFields(), want);
  EXPECT_NE(requests[0].body.find("content=a%26b%3Dc+"), std::string::npos);
}

TEST_F(TelMessageTest, RepliesArgumentsAndConfiguration) {
  struct Case {
    const char* reply;
    bool ok;
  };
  const Case replies[] = {
      {"result%3D0", true}, {"RESULT=0", true}, {"result=0&id=7", true},
      {"result=1", false},  {"result%3D", false}, {"%ZZresult=0", false},
  };
  for (const Case& c : replies) {
    http_.ServeSmsGateway(c.reply);
    EXPECT_EQ(SendTelMessage(Gateway(), "138", "x"), c.ok) << c.reply;
  }
  const size_t sent = http_.Requests().size();
  EXPECT_FALSE(SendTelMessage(Gateway(), "", "x"));
  EXPECT_FALSE(SendTelMessage(Gateway(), "138", ""));
  EXPECT_FALSE(SendTelMessage(TSmsGateway{http_.BaseUrl(), "acct", ""}, "138", "x"));
  EXPECT_FALSE(SendTelMessage(TSmsGateway{"ftp://127.0.0.1", "acct", "pw"}, "138", "x"));
  EXPECT_EQ(http_.Requests().size(), sent);
}

// The page's URL needs a host behind the scheme: "https://" alone would make
// "https:/plan/...", whose first path part a client takes for the host.
TEST(TelMessageUrlTest, TheGatewayUrlNeedsAHost) {
  const std::pair<const char*, const char*> cases[] = {
      {" https://sms.example.com/ ", "https://sms.example.com/plan/Api/Send.aspx"},
      {"HTTP://127.0.0.1:8080//", "HTTP://127.0.0.1:8080/plan/Api/Send.aspx"},
      {"https://", ""},
      {"http:///", ""},
      {"https:///evil", ""},
      {"http://a b", ""},
      {"ftp://h", ""},
      {"", ""},
  };
  for (const auto& [host, url] : cases) EXPECT_EQ((TSmsGateway{host, "a", "p"}.Url()), url) << host;
}

TEST_F(TelMessageTest, ARefusedConnectionFailsWithoutLoggingThePassword) {
  dir_.Write(ChangeFileExt(ProgramFileName(), "_Debug.log"), "");
  ResetDebugLog();
  TSmsGateway gateway = Gateway();
  http_.Stop();
  EXPECT_FALSE(SendTelMessage(gateway, "138", "x"));
  std::string logged;
  for (const std::string& name : ListFiles(dir_.Sub("Log/Debug"), "*")) {
    logged += dir_.Read("Log/Debug/" + name);
  }
  EXPECT_NE(logged.find("SendTelMessage"), std::string::npos);
  EXPECT_EQ(logged.find("pw&=12345678"), std::string::npos);
  (void)DeleteFileAt(dir_.Sub(ChangeFileExt(ProgramFileName(), "_Debug.log")));
  ResetDebugLog();
}

TEST_F(TelMessageTest, ThePasswordIsSealedAndTheWorkerReportsOnTheGuiThread) {
  dir_.Write("QaStock.ini", "[SMS]\nHost=" + http_.BaseUrl() + "\nAccount=acct\nPassword=plainpw\n");
  FreeGlobalConfigs();
  EXPECT_EQ(ReadSmsGateway().password, "plainpw");
  EXPECT_EQ(dir_.Read("QaStock.ini").find("plainpw"), std::string::npos);
  EXPECT_EQ(ReadSmsGateway().password, "plainpw");

  MessageLoop loop;
  std::vector<std::pair<std::string, bool>> results;
  {
    TTelMessageWorker worker;
    worker.SetOnResult([&](const std::string& numbers, bool ok) { results.emplace_back(numbers, ok); });
    worker.SendTelMessage("138", "计算异常:x");
    ASSERT_TRUE(test::PumpUntil(loop, [&] { return !results.empty(); }));
  }
  EXPECT_EQ(results.front(), (std::pair<std::string, bool>{"138", true}));
  ASSERT_EQ(http_.Requests().size(), 1u);
  EXPECT_EQ(http_.Requests()[0].FormFields()[1].second, "plainpw");
  FreeGlobalConfigs();
}

// The gateway's page moved: a redirect on the gateway's own host and port is
// followed with the post; one to another host or port gets neither the
// account nor the password, and the send fails.
TEST_F(TelMessageTest, TheAccountGoesOnlyToTheGatewaysOwnOrigin) {
  test::HttpTestServer other;
  ASSERT_TRUE(other.Start());
  other.ServeSmsGateway("result%3D0");
  dir_.Write("QaStock.ini", "[SMS]\nHost=" + http_.BaseUrl() + "\nAccount=acct\nPassword=pw\n");
  FreeGlobalConfigs();
  struct Case {
    std::string location;
    bool sent;
    size_t gateway_posts;
  };
  const Case cases[] = {
      {"/plan/Api/Send2.aspx", true, 2},
      {other.BaseUrl() + test::HttpTestServer::kSmsGatewayPath, false, 1},
      {"https://127.0.0.1:" + std::to_string(http_.port()) + "/plan/Api/Send2.aspx", false, 1},
  };
  http_.SetPage("/plan/Api/Send2.aspx", [](const test::HttpTestRequest&) {
    return test::HttpTestResponse{200, "result%3D0", {}};
  });
  MessageLoop loop;
  for (const Case& c : cases) {
    http_.ClearRequests();
    http_.SetPage(test::HttpTestServer::kSmsGatewayPath, [&c](const test::HttpTestRequest&) {
      return test::HttpTestResponse{307, "", {{"Location", c.location}}};
    });
    std::vector<bool> results;
    {
      TTelMessageWorker worker;
      worker.SetOnResult([&](const std::string&, bool ok) { results.push_back(ok); });
      worker.SendTelMessage("138", "x");
      ASSERT_TRUE(test::PumpUntil(loop, [&] { return !results.empty(); }));
    }
    EXPECT_EQ(results.front(), c.sent) << c.location;
    const auto requests = http_.Requests();
    ASSERT_EQ(requests.size(), c.gateway_posts) << c.location;
    for (const auto& r : requests) EXPECT_EQ(r.FormFields().at(1).second, "pw") << r.path;
  }
  EXPECT_TRUE(other.Requests().empty());
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa::app
