// The HTTP client against the loopback HTTP test server: form encoding both
// ways, a form post with its fields in order, a redirect that keeps the post
// and the protocol version, redirects off the post's origin refused, the
// reply's cap, a refused connection and a non-http URL.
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

// A post follows a redirect only to where it was sent: another port, or the
// same host and port under https, gets nothing and the post fails saying
// why; the first server's redirect is the only request either side sees.
TEST(HttpTest, APostFollowsOnlyRedirectsToItsOwnOrigin) {
  test::HttpTestServer server;
  test::HttpTestServer other;
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(other.Start());
  other.SetPage("/new", [](const test::HttpTestRequest&) { return test::HttpTestResponse{200, "taken", {}}; });
  struct Case {
    std::string location;
    int status;
  };
  const std::string https_here = "https://127.0.0.1:" + std::to_string(server.port()) + "/new";
  const Case cases[] = {
      {other.BaseUrl() + "/new", 302},
      {other.BaseUrl() + "/new", 307},
      {"http://localhost:" + std::to_string(server.port()) + "/new", 302},
      {https_here, 308},
  };
  for (const Case& c : cases) {
    server.ClearRequests();
    server.SetPage("/old", [&c](const test::HttpTestRequest&) {
      return test::HttpTestResponse{c.status, "", {{"Location", c.location}}};
    });
    const THttpResult result = HttpPostForm(server.BaseUrl() + "/old", {{"password", "hidden"}});
    EXPECT_FALSE(result.ok) << c.location;
    EXPECT_NE(result.error.find("redirect to another host"), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find("hidden"), std::string::npos);
    EXPECT_EQ(server.Requests().size(), 1u) << c.location;
  }
  EXPECT_TRUE(other.Requests().empty());
  // Without following, the redirect itself is the answer.
  THttpOptions no_follow;
  no_follow.follow_redirects = false;
  const THttpResult kept = HttpPostForm(server.BaseUrl() + "/old", {{"a", "1"}}, no_follow);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(kept.status, 308);
  // A loop on the same origin ends after five redirects.
  server.SetRedirect("/loop", "/loop");
  server.ClearRequests();
  const THttpResult looped = HttpPostForm(server.BaseUrl() + "/loop", {{"a", "1"}});
  EXPECT_FALSE(looped.ok);
  EXPECT_NE(looped.error.find("too many redirects"), std::string::npos) << looped.error;
  EXPECT_EQ(server.Requests().size(), 6u);
}

// A post's reply is held to the cap: the cap itself passes, a byte more
// fails and leaves no body.
TEST(HttpTest, APostsReplyIsCapped) {
  test::HttpTestServer server;
  ASSERT_TRUE(server.Start());
  THttpOptions options;
  EXPECT_EQ(options.max_body_bytes, size_t{1} << 20);
  options.max_body_bytes = 4096;
  for (const size_t size : {size_t{4096}, size_t{4097}, size_t{3} << 20}) {
    server.SetPage("/big", [size](const test::HttpTestRequest&) {
      return test::HttpTestResponse{200, std::string(size, 'x'), {}};
    });
    const THttpResult result = HttpPostForm(server.BaseUrl() + "/big", {{"a", "1"}}, options);
    EXPECT_EQ(result.ok, size <= options.max_body_bytes) << size;
    if (result.ok) {
      EXPECT_EQ(result.body.size(), size);
    } else {
      EXPECT_EQ(result.error, "the reply is too large");
      EXPECT_TRUE(result.body.empty());
    }
  }
  // The default cap holds a reply of more than a megabyte back as well.
  const THttpResult big = HttpPostForm(server.BaseUrl() + "/big", {{"a", "1"}});
  EXPECT_FALSE(big.ok);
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
