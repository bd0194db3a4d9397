// The HTTP client against the loopback HTTP test server: form encoding both
// ways, a form post with its fields in order, a redirect that keeps the post
// and the protocol version, a refused connection and a non-http URL.
#include "platform/Http.h"

#include <gtest/gtest.h>

#include "tests/support/HttpTestServer.h"

namespace qa {
namespace {

TEST(HttpTest, UrlEncodingRoundTrips) {
  struct Case {
    std::string plain;
    std::string encoded;
  };
  const Case cases[] = {
      {"abc-._~XYZ09", "abc-._~XYZ09"},
      {"a b", "a+b"},
      {"a&b=c", "a%26b%3Dc"},
      {"100%+", "100%25%2B"},
      {"\xE4\xB8\xAD", "%E4%B8%AD"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UrlEncode(c.plain), c.encoded) << c.plain;
    std::string back;
    ASSERT_TRUE(UrlDecode(c.encoded, back)) << c.encoded;
    EXPECT_EQ(back, c.plain);
  }
  std::string out = "kept";
  for (const char* bad : {"%", "%4", "%G0", "abc%2"}) {
    EXPECT_FALSE(UrlDecode(bad, out)) << bad;
    EXPECT_EQ(out, "kept");
  }
  EXPECT_TRUE(UrlDecode("result%3d0", out));
  EXPECT_EQ(out, "result=0");
}

TEST(HttpTest, PostsTheFormInOrderAndFollowsARedirectAsAPost) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  server.SetRedirect("/old", "/new");
  server.SetPage("/new", [](const test::HttpTestRequest& r) { return test::HttpTestResponse{200, "got " + r.body, {}}; });
  const THttpFormFields fields = {{"b", "2&x=1"}, {"a", "one two"}};
  const THttpResult result = HttpPostForm(server.BaseUrl() + "/old", fields);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, "got b=2%26x%3D1&a=one+two");
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.method, "POST") << r.path;
    EXPECT_EQ(r.version, "HTTP/1.1") << r.path;
    EXPECT_EQ(r.FormFields(), fields) << r.path;
  }
  EXPECT_EQ(requests[1].path, "/new");
}

TEST(HttpTest, RefusedConnectionAndForeignSchemesFail) {
  uint16_t port = 0;
  {
    test::HttpTestServer gone;
    ASSERT_TRUE(gone.Start());
    port = gone.port();
  }
  THttpResult refused = HttpPostForm("http://127.0.0.1:" + std::to_string(port) + "/x", {{"password", "hidden"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.error.empty());
  EXPECT_EQ(refused.error.find("hidden"), std::string::npos);
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", ""}) {
    EXPECT_FALSE(HttpPostForm(url, {}).ok) << url;
  }
}

}  // namespace
}  // namespace qa
