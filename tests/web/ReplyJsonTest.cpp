// The look at a reply before its parse: nesting counted outside strings
// only (escaped quotes and brackets inside texts do not count), the depth
// bound, the size bound and the count of values of each reply kind, each
// refusal with its reason.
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
    EXPECT_EQ(CheckReplyJson(c.text, kListReplyCaps, why), c.ok);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (c.ok) {
      EXPECT_TRUE(why.empty()) << why;
    }
  }
}

TEST(ReplyJsonTest, ParseGivesTheTreeOrTheReason) {
  nlohmann::json doc;
  std::string why;
  ASSERT_TRUE(ParseReplyJson(R"({"Result":true})", kTokenReplyCaps, doc, why));
  EXPECT_TRUE(doc.at("Result").get<bool>());
  EXPECT_FALSE(ParseReplyJson("not json", kTokenReplyCaps, doc, why));
  EXPECT_EQ(why, "the reply is not JSON");
  EXPECT_TRUE(doc.is_null());
  EXPECT_FALSE(ParseReplyJson(ReplyJsonNested(1000), kListReplyCaps, doc, why));
  EXPECT_EQ(why, "the reply nests deeper than 32 levels");
  EXPECT_TRUE(doc.is_null());
}

// Each reply kind has its caps: a token reply of kilobytes, a calendar of
// a megabyte; and every kind a count of values, taken before any tree is
// built: millions of tiny values in a few megabytes are refused unparsed.
TEST(ReplyJsonTest, EachReplyKindHasItsCapsAndValuesAreCountedBeforeTheParse) {
  // head, n items joined by ',', tail (built a thousand items at a time).
  auto repeat = [](const std::string& head, const std::string& item, size_t n, const std::string& tail) {
    std::string block;
    for (size_t i = 0; i < 1000; ++i) block += item + ",";
    std::string out = head;
    out.reserve(head.size() + n * (item.size() + 1) + tail.size());
    size_t left = n;
    for (; left >= 1000; left -= 1000) out += block;
    for (; left > 0; --left) out += item + ",";
    if (n > 0) out.pop_back();
    return out + tail;
  };
  struct Case {
    const char* what;
    std::string text;
    TReplyCaps caps;
    bool ok;
    const char* why;
  };
  const std::string token = R"({"Result":true,"DataValue":{"Token":")" + std::string(40, 'a') + R"("}})";
  const Case cases[] = {
      {"a token reply", token, kTokenReplyCaps, true, ""},
      {"a token reply of 9 KiB", R"({"Result":true,"Message":")" + std::string(9 << 10, 'a') + R"("})",
       kTokenReplyCaps, false, "too large"},
      {"a token reply of 65 values", repeat("[", "0", 64, "]"), kTokenReplyCaps, false, "more than 64 values"},
      {"64 values: keys, texts, numbers and literals count one each",
       repeat(R"({"a":[)", R"(true,-1.5e3,"x",null)", 15, R"(]})"), kTokenReplyCaps, true, ""},
      {"a calendar of 16 MB of empty entries", repeat(R"({"Data":[)", "{}", 5u << 20, "]}"), kCalendarReplyCaps,
       false, "too large"},
      {"a calendar of many small values", repeat(R"({"Data":[)", "0", 300000, "]}"), kCalendarReplyCaps, false,
       "more than 200000 values"},
      {"a list of 16 MB of zeros", repeat("[", "0", 8u << 20, "]"), kListReplyCaps, false, "more than 4194304 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    nlohmann::json doc;
    EXPECT_EQ(ParseReplyJson(c.text, c.caps, doc, why), c.ok);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (!c.ok) {
      EXPECT_TRUE(doc.is_null());
    }
  }
}

}  // namespace
}  // namespace qa::web
