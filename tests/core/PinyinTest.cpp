/*
 * Checks how names are turned into pinyin initials, for UTF-8 and GBK input. One form gives a
 * single letter per character, padded with blanks to four places; the other lists the combinations
 * that characters with several readings allow, joined by commas and cut at 255 bytes. Helpers
 * build raw GBK strings, split a list, and produce the full variant list the slow way as a
 * reference. The long-name test compares against that reference where the number of combinations
 * permits and otherwise checks size and beginning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/Pinyin.h"

namespace qa {
namespace {

std::string Gbk(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) {
    // A code above 0xFF is written as two bytes, lead byte first, while a smaller one gives a
    // single byte. Passing 0xD0 alone therefore makes a string that ends in the middle of a
    // character.
    if (c > 0xFF) s.push_back(static_cast<char>(c >> 8));
    s.push_back(static_cast<char>(c & 0xFF));
  }
  return s;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  // Runs one step past the end so that the last piece, which has no comma after it, is stored too.
  // Quotes are not understood, so this suits lists whose entries hold no comma.
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ',') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The variant list built without any bound, then joined and cut: what the
// bounded builder must reproduce exactly.
std::string UnboundedVariants(const std::string& utf8) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    // UTF-8 continuation bytes have the form 10xxxxxx, so the character ends at the first byte
    // that does not match.
    while (i + len < utf8.size() && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80)
      ++len;
    const std::string ch = utf8.substr(i, len);
    i += len;
    if (ch == " ") continue;
    const std::string letters = GetCharInitials(ch);
    if (letters.empty()) continue;
    if (entries.empty()) {
      for (char c : letters) entries.emplace_back(1, c);
      continue;
    }
    // The count is fixed before the loop because new entries are appended during it, and those
    // must not be extended again for the same character.
    const size_t held = entries.size();
    for (size_t e = 0; e < held; ++e) {
      // Copies with the second and later letters go to the end before the entry itself takes the
      // first letter; the other way round the copies would hold both. With C and Z held, the
      // letters Q and then ZC give CQZ, ZQZ, CQC, ZQC.
      for (size_t k = 1; k < letters.size(); ++k) entries.push_back(entries[e] + letters[k]);
      entries[e] += letters[0];
    }
  }
  std::string out;
  for (size_t e = 0; e < entries.size(); ++e) {
    if (e > 0) out += ',';
    // An entry with a comma, quote or blank is put in quotes, with inner quotes doubled.
    if (entries[e].find_first_of(",\" ") == std::string::npos) {
      out += entries[e];
    } else {
      out += '"';
      for (char c : entries[e]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
  }
  // The cut counts bytes and may fall inside an entry.
  return out.substr(0, 255);
}

TEST(Pinyin, QuotedNames) {
  // Padding goes up to four places but nothing is cut there; longer names keep their further
  // letters.
  EXPECT_EQ(GetPinyinInitials("银行"), "YH  ");
  EXPECT_EQ(GetPinyinInitialVariants("银行"), "YH,YX");
  EXPECT_EQ(GetPinyinInitials("重庆长安"), "ZQCA");  // range letters, no polyphone table
  EXPECT_EQ(GetPinyinInitialVariants("重庆长安"), "CQZA,ZQZA,CQCA,ZQCA");
  EXPECT_EQ(GetPinyinInitials("平安银行"), "PAYH");
  EXPECT_EQ(GetPinyinInitialVariants(""), "");
  EXPECT_EQ(GetPinyinInitials(""), "    ");
}

TEST(Pinyin, AsciiAndFullWidth) {
  struct Case {
    const char* name;
    const char* initials;
    const char* variants;
  } cases[] = {
      {"ABC d", "ABCd", "ABCd"},                           // blanks dropped, letter case kept
      {"ab", "ab  ", "ab"},       {"Ａ股", "AG  ", "AG"},  // full-width capital
      {"ａ１Ｂ", "B   ", "B"},     // full-width lower case and digits have no initial
      {"\t银", "Y   ", "Y"},       // control characters dropped
      {"A,B", "A,B ", "\"A,B\""},  // a comma makes the entry quoted
      {"5G", "5G  ", "5G"},
  };
  // Both forms drop the same characters; they differ here in padding and quoting.
  for (const Case& c : cases) {
    EXPECT_EQ(GetPinyinInitials(c.name), c.initials) << c.name;
    EXPECT_EQ(GetPinyinInitialVariants(c.name), c.variants) << c.name;
  }
}

TEST(Pinyin, GbkCodesAtTheEdges) {
  struct Case {
    int code;
    const char* initial;
  } cases[] = {
      {0xB0A1, "A"},
      {0xB0C4, "A"},
      {0xB0C5, "B"},
      {0xD7F9, "Z"},
      {0xD7FA, ""},
      {0xA3C1, "A"},
      {0xA3DA, "Z"},
      {0xA3B1, ""},
      {0xD0D0, "H"},  // 行 as in 银行
      {0xA1A1, ""},   // full-width blank
      // GBK extension characters are no GB2312 characters: no initial.
      {0xB040, ""},
      {0x8140, ""},
      {0xD940, ""},
      {0xF7FF, ""},
      {0xF8A1, ""},
  };
  for (const Case& c : cases) {
    // A code without an initial is expected as four blanks, since the padding applies to an empty
    // result as well.
    EXPECT_EQ(GetPinyinInitialsGbk(Gbk({c.code})),
              std::string(c.initial) + std::string(4 - strlen(c.initial), ' '))
        << std::hex << c.code;
  }
  // A lead byte at the very end is dropped.
  EXPECT_EQ(GetPinyinInitialsGbk(Gbk({0xD2F8, 0xD0})), "Y   ");
  EXPECT_EQ(GetPinyinInitialVariantsGbk(Gbk({0xD2F8, 0xD0})), "Y");
  EXPECT_EQ(GetCharInitialsGbk(Gbk({0xD0})), "");
}

TEST(Pinyin, Level2TableRows) {
  std::string first, last;
  // Takes the first 16 codes of the level 2 range and then the last 20. Checking both ends would
  // show a table that is shifted or too short.
  for (int t = 0xA1; t <= 0xB0; ++t) first += Gbk({0xD800 | t});
  for (int t = 0xEB; t <= 0xFE; ++t) last += Gbk({0xF700 | t});
  EXPECT_EQ(GetPinyinInitialsGbk(first), "CJWGNSPGCGNESYPB");
  EXPECT_EQ(GetPinyinInitialsGbk(last), "LDCYXYQDLQCAFYWYXQHZ");
  EXPECT_EQ(GetPinyinInitials("鑫"), "X   ");  // level 2 (F6CE)
}

TEST(Pinyin, CharInitials) {
  struct Case {
    const char* ch;
    const char* initials;
  } cases[] = {
      {"行", "HX"}, {"重", "CZ"}, {"伽", "JGQ"}, {"潼", "TCZ"}, {"绳", "SMY"},
      {"银", "Y"},  {"a", "a"},   {" ", ""},     {"１", ""},    {"", ""},
  };
  // The order of the letters matters: the first one leads in the variant list, as 伽 with JGQ does
  // in the next test.
  for (const Case& c : cases) EXPECT_EQ(GetCharInitials(c.ch), c.initials) << c.ch;
}

TEST(Pinyin, PolyphoneBranches) {
  const std::string three = GetPinyinInitialVariants("伽伽伽");
  const std::vector<std::string> entries = Split(three);
  // Three readings for each of three characters give 27 entries. With separators that is 27 * 3 +
  // 26 = 107 bytes, below the limit, so the list arrives whole and can be split.
  EXPECT_EQ(entries.size(), 27u);
  EXPECT_EQ(entries.front(), "JJJ");
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), 27u);
  EXPECT_EQ(three, UnboundedVariants("伽伽伽"));
}

TEST(Pinyin, LongPolyphoneNamesAreCutNotExpanded) {
  // Short enough for the unbounded builder, long enough to pass the limit.
  for (const char* name : {"伽潼重长伽潼重长", "重 庆长安伽行潼传藏", "A伽,伽B伽伽伽伽"}) {
    const std::string got = GetPinyinInitialVariants(name);
    EXPECT_EQ(got, UnboundedVariants(name)) << name;
    EXPECT_LE(got.size(), 255u);
  }
  // 3^40 combinations: only what reaches the text is built.
  std::string many;
  // The reference builder cannot be used here, as it would hold the full set of combinations in
  // memory before cutting.
  for (int i = 0; i < 40; ++i) many += "伽";
  const std::string got = GetPinyinInitialVariants(many);
  EXPECT_EQ(got.size(), 255u);
  // The first entry takes the first letter of each character, so 40 times J and then the separator
  // must open the text.
  EXPECT_EQ(got.substr(0, 41), std::string(40, 'J') + ",");
}

}  // namespace
}  // namespace qa
