// The look at a reply before its parse: nesting counted outside strings
// only (escaped quotes and brackets inside texts do not count), the depth
// bound and the size bound, each refusal with its reason.
#include "web/ReplyJson.h"

#include <gtest/gtest.h>

#include <string>

#include "web/HttpPool.h"

namespace qa::web {
namespace {

std::string ReplyJsonNested(int depth, const std::string& inner = "0") {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

TEST(ReplyJsonTest, DepthAndSizeAreBoundBeforeTheParse) {
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    const char* why;  // a part of the reason
  };
  const Case cases[] = {
      {"a reply of the services", R"({"Result":true,"DataValue":[{"StockComment":[{"Comment":"a"}]}]})", true, ""},
      {"at the bound", ReplyJsonNested(kMaxReplyJsonDepth), true, ""},
      {"one level deeper", ReplyJsonNested(kMaxReplyJsonDepth + 1), false, "nests deeper than 32 levels"},
      {"objects count as arrays do", std::string(40, '{') + std::string(40, '}'), false, "nests deeper"},
      {"brackets in a text", R"({"Comment":")" + std::string(100, '[') + R"("})", true, ""},
      {"an escaped quote keeps the text open", R"({"Comment":"\")" + std::string(100, '{') + R"("})", true, ""},
      {"an escaped backslash ends before the quote",
       R"({"Comment":"\\",)" + std::string(40, '[') + std::string(40, ']') + "}", false, "nests deeper"},
      {"closing brackets alone", std::string(100, ']'), true, ""},
      {"millions of levels", ReplyJsonNested(4 << 20), false, "nests deeper"},
      {"longer than a reply may be", std::string(kMaxReplyJsonBytes + 1, ' '), false, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_EQ(CheckReplyJson(c.text, why), c.ok);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (c.ok) {
      EXPECT_TRUE(why.empty()) << why;
    }
  }
}

TEST(ReplyJsonTest, ParseGivesTheTreeOrTheReason) {
  nlohmann::json doc;
  std::string why;
  ASSERT_TRUE(ParseReplyJson(R"({"Result":true})", doc, why));
  EXPECT_TRUE(doc.at("Result").get<bool>());
  EXPECT_FALSE(ParseReplyJson("not json", doc, why));
  EXPECT_EQ(why, "the reply is not JSON");
  EXPECT_TRUE(doc.is_null());
  EXPECT_FALSE(ParseReplyJson(ReplyJsonNested(1000), doc, why));
  EXPECT_EQ(why, "the reply nests deeper than 32 levels");
  EXPECT_TRUE(doc.is_null());
}

}  // namespace
}  // namespace qa::web
