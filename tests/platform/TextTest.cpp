#include "platform/Text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace qa {
namespace {

const std::string kLanYue = "澜岳丰盈";
const std::string kLanYueGbk = "\xC0\xBD\xD4\xC0\xB7\xE1\xD3\xAF";
const std::string kBank = "银行";
const std::string kBankGbk = "\xD2\xF8\xD0\xD0";

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(GbkConversion, KnownTextsBothWays) {
  struct Case {
    std::string utf8, gbk;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"plain ASCII 123", "plain ASCII 123"},
      {kLanYue, kLanYueGbk},
      {kBank, kBankGbk},
      {"600036 " + kBank + "A", "600036 " + kBankGbk + "A"},
      {"\xE2\x82\xAC", "\x80"},              // euro sign: single byte of code page 936
      {"\xEE\x80\x80", "\xAA\xA1"},          // user-defined area, a GB18030 two-byte extension
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(GbkByteWidth(c.utf8), c.gbk.size()) << c.utf8;
  }
}

TEST(GbkConversion, EveryTwoByteCodeRoundTrips) {
  // Decoding then encoding any valid pair gives the pair back: the tables
  // are a consistent pair of inverses. The one exception is the euro sign,
  // which code page 936 writes as the single byte 0x80.
  std::string all;
  std::string expected;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all += static_cast<char>(lead);
      all += static_cast<char>(trail);
      if (lead == 0xA2 && trail == 0xE3) {
        expected += '\x80';
      } else {
        expected += static_cast<char>(lead);
        expected += static_cast<char>(trail);
      }
    }
  }
  const std::string utf8 = GbkToUtf8(all);
  EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(Utf8Length(utf8), all.size() / 2);
  EXPECT_TRUE(Utf8ToGbk(utf8) == expected);
}

TEST(GbkConversion, DamagedGbkIsTolerated) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string gbk, utf8;
  };
  const std::vector<Case> cases = {
      {"\xFF", r},
      {"ab\xD2", "ab" + r},                      // truncated pair at the end
      {"\xD2" "1", r + "1"},                     // lead then no trail: the digit survives
      {"\xD2" "A", "\xE8\xA4\xB9"},                // but letters are trail bytes: one character
      {"\x81\x7F", r + "\x7F"},                  // 0x7F is no trail byte
      {"\xD2\x30" + kBankGbk, r + "0" + kBank},  // digit after a lead, text goes on
      {kBankGbk + "\xFF" + kBankGbk, kBank + r + kBank},
  };
  for (const auto& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8);
}

TEST(GbkConversion, UnencodableAndInvalidUtf8BecomeQuestionMarks) {
  struct Case {
    std::string utf8, gbk;
  };
  const std::vector<Case> cases = {
      {"\xF0\x9F\x98\x80", "?"},                 // emoji: outside GBK
      {"\xED\x95\x9C", "?"},                     // Hangul: not in GBK
      {"a\xFF" "b", "a?b"},                      // stray byte
      {"\xC0\xAF", "??"},                        // overlong
      {"\xED\xA0\x80", "???"},                   // encoded surrogate
      {"\xE9\x93", "??"},                        // truncated sequence
      {kBank + "\x80" + kBank, kBankGbk + "?" + kBankGbk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk);
    EXPECT_EQ(GbkByteWidth(c.utf8), c.gbk.size());
  }
}

TEST(CutGbk, NeverSplitsAPair) {
  const std::string s = "ab" + kBankGbk;  // a b [D2 F8] [D0 D0]
  struct Case {
    size_t max;
    size_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{5, 4},
                        Case{6, 6}, Case{100, 6}}) {
    EXPECT_EQ(CutGbk(s, c.max).size(), c.expected) << c.max;
  }
  // Trail bytes look like lead bytes: the boundary is found from the start.
  const std::string pairs = "\xD0\xD0\xD0\xD0\xD0\xD0";
  EXPECT_EQ(CutGbk(pairs, 3).size(), 2u);
  EXPECT_EQ(CutGbk(pairs, 5).size(), 4u);
  // A lone bad byte counts as one.
  EXPECT_EQ(CutGbk("\xD2" "A\xD0\xD0", 3).size(), 2u);
}

TEST(FixedField, WriteCutsOnCharacterBoundaryAndZeroFills) {
  struct Case {
    std::string text;
    size_t width;
    std::string bytes;  // expected field content, zero-padded to width
  };
  const std::vector<Case> cases = {
      {"ab" + kBank, 5, "ab\xD2\xF8"},  // the second character would be split
      {"ab" + kBank, 6, "ab" + kBankGbk},
      {"ab" + kBank, 8, "ab" + kBankGbk},
      {"600036.SH", 6, "600036"},
      {kBank, 1, ""},
      {"", 4, ""},
      {"x\xF0\x9F\x98\x80", 4, "x?"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> field(c.width, 0xCC);
    const size_t written = WriteFixedField(c.text, field);
    std::string expected = c.bytes;
    expected.resize(c.width, '\0');
    EXPECT_EQ(written, c.bytes.size()) << c.text << " in " << c.width;
    EXPECT_EQ(std::string(field.begin(), field.end()), expected) << c.text << " in " << c.width;
  }
  EXPECT_EQ(WriteFixedField("abc", std::span<uint8_t>()), 0u);
}

TEST(FixedField, ReadStopsAtNulDecodesAndTrims) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {std::string("  ") + kBankGbk + " \t" + std::string("\0junk", 5), kBank},
      {"600036", "600036"},                                 // no NUL at all
      {std::string(8, '\0'), ""},
      {std::string("\0abc", 4), ""},
      {"ab\xFF ", "ab\xEF\xBF\xBD"},
      {kLanYueGbk + "\xD2", kLanYue + "\xEF\xBF\xBD"},      // cut inside a pair by a peer
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFixedField(Bytes(c.bytes)), c.text);
  }
  EXPECT_EQ(FixedFieldLength(Bytes(std::string("ab\0cd", 5))), 2u);
  EXPECT_EQ(FixedFieldLength(Bytes("abcd")), 4u);
}

TEST(FixedField, WriteThenReadRoundTrips) {
  std::array<uint8_t, 16> field{};
  for (const std::string& text : {kLanYue, kBank + "A股", std::string("SZ000001")}) {
    (void)WriteFixedField(text, field);
    EXPECT_EQ(ReadFixedField(field), text);
  }
}

TEST(TrimTest, RemovesControlsAndBlanksOnly) {
  EXPECT_EQ(Trim("\t\r\n x y \x01"), "x y");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x \n"), "  x");
  EXPECT_EQ(Trim(" \x7F "), "\x7F");  // DEL is above ' '
  EXPECT_EQ(Trim(" " + kBank + " "), kBank);
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
}

TEST(CaseInsensitive, AsciiOnly) {
  EXPECT_EQ(CompareText("sh600000", "SH600000"), 0);
  EXPECT_LT(CompareText("abc", "ABD"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_LT(CompareText("", "a"), 0);
  // Letters compare as upper case, so '_' sorts after them.
  EXPECT_GT(CompareText("_", "a"), 0);
  // Bytes above 0x7F compare unsigned.
  EXPECT_GT(CompareText(kBank, "z"), 0);
  EXPECT_TRUE(SameText("Sz000001", "sZ000001"));
  EXPECT_FALSE(SameText("\xC3\xA9", "\xC3\x89"));  // é and É: not ASCII
  EXPECT_FALSE(SameText("ab", "abc"));
  EXPECT_TRUE(StartsWithText("HK00700", "hk"));
  EXPECT_FALSE(StartsWithText("H", "hk"));
  EXPECT_EQ(UpperCase("ab" + kBank + "z"), "AB" + kBank + "Z");
  EXPECT_EQ(LowerCase("AB" + kBank + "Z"), "ab" + kBank + "z");
}

TEST(Utf8LengthTest, CountsCodePoints) {
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length(kLanYue + "A"), 5u);
  EXPECT_EQ(Utf8Length("\xF0\x9F\x98\x80"), 1u);
}

}  // namespace
}  // namespace qa
