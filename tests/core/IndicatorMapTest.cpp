/*
 * Checks the indicator table from both directions: from a typed name to an id, and from ids back
 * to names and joined lists. The lookups share a rule for misses, which overwrite the output
 * argument with a fixed fallback instead of leaving the caller's value.
 */
#include "core/IndicatorMap.h"

#include <set>

#include <gtest/gtest.h>

namespace qa {
namespace {

TEST(IndicatorMap, FindsByAnyNameIgnoringCase) {
  struct Case {
    const char* text;
    bool found;
    uint8_t id;
  } cases[] = {{"kdj(1)", true, 6},   {"随机指标(2)", true, 7}, {"MA", false, 31}, {"", false, 31},
               {"vol-v", true, 60},   {"K", true, 0},           {"dozu", true, 54}, {"RODO", true, 54},
               {"zud股票池", true, 97}};
  for (const Case& c : cases) {
    // 200 is no expected result, so the second check proves that the id is written on a miss too:
    // "MA" and "" both turn it into 31.
    uint8_t id = 200;
    EXPECT_EQ(FindIndicatorIdByName(c.text, id), c.found) << c.text;
    EXPECT_EQ(id, c.id) << c.text;
  }
}

TEST(IndicatorMap, NamesAndLists) {
  EXPECT_EQ(IndicatorMap().size(), 69u);
  EXPECT_EQ(GetIndicatorName(99), "");
  std::string name = "x";
  EXPECT_FALSE(FindIndicatorName(99, name));
  EXPECT_EQ(name, "");
  EXPECT_TRUE(FindIndicatorName(72, name));
  EXPECT_EQ(name, "八卦线");
  const uint8_t ids[] = {0, 99};
  // An unknown id still takes its place in the list as an empty item, hence the trailing comma.
  EXPECT_EQ(GetIndicatorNames(ids), "K线,");
  EXPECT_EQ(GetDefaultIndicatorNames(), "K线,VOL,AMO,短线信号,短线趋势,中线信号,中线趋势,域加级别,dozu");
  const std::string list = GetIndicatorNameList();
  EXPECT_EQ(list.substr(0, 10), "AMO,ASI,AT");
  // 69 entries joined by commas need 68 separators.
  EXPECT_EQ(std::count(list.begin(), list.end(), ','), 68);
  EXPECT_EQ(DelimitedItem("a b"), "\"a b\"");
  EXPECT_EQ(DelimitedItem("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(DelimitedItem("KDJ(1)"), "KDJ(1)");
  std::set<int> unique;
  for (const auto& e : IndicatorMap()) unique.insert(e.id);
  // A set as large as the map proves that no id occurs twice.
  EXPECT_EQ(unique.size(), 69u);
}

TEST(IndicatorMap, OfferedIds) {
  const std::pair<int, bool> cases[] = {{0, true},   {128, true},  {72, false}, {21, false}, {31, false},
                                        {47, false}, {48, true},   {49, false}, {64, false}, {69, true},
                                        {75, false}, {77, false},  {87, false}, {97, true},  {98, false},
                                        {127, false}, {200, false}, {-1, false}};
  for (const auto& [id, offered] : cases) EXPECT_EQ(IsIndicatorOffered(id), offered) << id;
}

}  // namespace
}  // namespace qa
