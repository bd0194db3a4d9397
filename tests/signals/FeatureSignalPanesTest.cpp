// The rules of the MACD/KDJ arrow panes and the eight-formation pane, as
// tables: which bars get marks, which bars begin a formation and what it is
// called.
#include <gtest/gtest.h>

#include <vector>

#include "core/Period.h"
#include "signals/FormationPane.h"
#include "signals/MacdKdjSignalPanes.h"

namespace qa {
namespace {

// K > D > J with the close above its average: a buy setting; the reverse a sell.
constexpr TMarkInputs Buy(double bar) { return {bar, 3, 2, 1, 110, 100}; }
constexpr TMarkInputs Sell(double bar) { return {bar, 1, 2, 3, 90, 100}; }
constexpr TMarkInputs None() { return {5, 2, 2, 2, 100, 100}; }

TEST(AlternatingMarksTest, RulesOfBothPanes) {
  struct Case {
    const char* what;
    std::vector<TMarkInputs> bars;
    std::vector<uint8_t> macd, kdj;
  } cases[] = {
      {"the first bar is never marked", {Buy(5), Sell(-5), Buy(5)}, {0, 2, 1}, {0, 2, 1}},
      {"a second buy waits for a sell", {None(), Buy(5), Buy(5), Sell(-1), Sell(-1), Buy(1)},
       {0, 1, 0, 2, 0, 1}, {0, 1, 0, 2, 0, 1}},
      {"a bar of exactly 0 buys in the MACD pane only", {None(), Buy(0), Sell(-1)}, {0, 1, 2}, {0, 0, 2}},
      {"a sell needs a negative bar", {None(), Sell(0), Sell(-0.5)}, {0, 0, 2}, {0, 0, 2}},
      {"a close equal to its average buys and sells",
       {None(), {1, 3, 2, 1, 100, 100}, {-1, 1, 2, 3, 100, 100}},
       {0, 1, 2},
       {0, 1, 2}},
      {"equal K and D give nothing", {None(), {1, 2, 2, 1, 110, 100}, {-1, 2, 2, 3, 90, 100}}, {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AlternatingMarks(c.bars, true), c.macd);
    EXPECT_EQ(AlternatingMarks(c.bars, false), c.kdj);
  }
  EXPECT_TRUE(AlternatingMarks({}, true).empty());
}

TEST(FormationTest, NamesAndJoinedTexts) {
  auto slot = [](int32_t value, int first, int second) {
    return RBztSlot{value, static_cast<uint8_t>(static_cast<int8_t>(first)),
                    static_cast<uint8_t>(static_cast<int8_t>(second)), {0, 0}};
  };
  struct Case {
    RBztSlot s;
    const char* text;
  } cases[] = {
      {slot(5, 31, 0), "初赢"},       {slot(5, 36, 0), "激进"},      {slot(5, -31, 0), "止赢"},
      {slot(5, -32, 33), "风险、大赢"}, {slot(5, 34, 77), "稳赢"},    {slot(5, 30, 31), ""},
      {slot(5, 35, 32), "超赢、中赢"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormationText(c.s), c.text);
}

TEST(FormationTest, AFormationIsWrittenOnItsFirstBarOnly) {
  auto slot = [](int32_t value, int first) {
    return RBztSlot{value, static_cast<uint8_t>(static_cast<int8_t>(first)), 0, {0, 0}};
  };
  const RBztSlot a = slot(7, 31), same = slot(7, 31), other_id = slot(7, 32), other_code = slot(8, 31),
                 absent = slot(0, 31);
  RBztSlot second_differs = a;
  second_differs.second_mark = 33;
  EXPECT_TRUE(BeginsFormation(a, nullptr));          // the list's first bar
  EXPECT_FALSE(BeginsFormation(same, &a));           // lasts several bars
  EXPECT_FALSE(BeginsFormation(second_differs, &a)); // the second id is not compared
  EXPECT_TRUE(BeginsFormation(other_id, &a));
  EXPECT_TRUE(BeginsFormation(other_code, &a));
  EXPECT_FALSE(BeginsFormation(absent, nullptr));
  EXPECT_TRUE(BeginsFormation(a, &absent));
  // Day, week and month slots; a quarter or custom period has none.
  RDataRecord_STK_DAY bar{};
  EXPECT_EQ(FormationSlot(bar, 0), &bar.bzt_day);
  EXPECT_EQ(FormationSlot(bar, 1), &bar.bzt_week);
  EXPECT_EQ(FormationSlot(bar, 2), &bar.bzt_month);
  EXPECT_EQ(FormationSlot(bar, 3), nullptr);
  EXPECT_EQ(FormationSlot(bar, kPeriodQuarter), nullptr);
}

}  // namespace
}  // namespace qa
