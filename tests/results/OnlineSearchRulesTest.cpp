// The rules under the online search, level signal and life/death windows:
// the search period buttons, the level signal filter (levels, star grades,
// time slots with and without "等于时间"), the life/death rows over tabs,
// kinds, marks and periods with blanked slots, when the life/death window
// asks, and the queue parameters as packed bytes.
#include "results/OnlineSearchRules.h"

#include <gtest/gtest.h>

#include "core/Period.h"

namespace qa::results {
namespace {

// From index 3 on the list holds the day counts 2 to 20, which are 19 entries, and the three
// before them make 22. The queue search has a longer list that ends in five minute periods.
TEST(OnlineSearchRulesTest, StockSearchAllAsksTwentyTwoPeriods) {
  const auto& periods = StockSearchPeriods();
  ASSERT_EQ(periods.size(), 22u);
  EXPECT_EQ(periods[0].caption, "日");
  EXPECT_EQ(periods[1].period, kPeriodWeek);
  EXPECT_EQ(periods[3].caption, "2日");
  EXPECT_EQ(periods[3].period, kPeriodCustom);
  EXPECT_EQ(periods.back().days, 20);
  const auto& queue = QueueSearchPeriods();
  ASSERT_EQ(queue.size(), 3u + 29u + 5u);
  EXPECT_EQ(queue.back().caption, "120分钟");
  EXPECT_EQ(queue.back().period, kPeriodMin120);
  // 创新高's buttons stand for 4..10, the others' for 2..10.
  const auto high = StockSearchDayButtons(0);
  ASSERT_EQ(high.size(), 7u);
  EXPECT_EQ(high.front().caption, "创前第2周期新高");
  // The caption says 2 while the value is 4, so the value must be taken from the button and not
  // read out of its text. The default for this kind is the same 4, the value of its first button.
  EXPECT_EQ(high.front().value, 4);
  EXPECT_EQ(high.back().value, 10);
  EXPECT_EQ(StockSearchDayButtons(2).front().caption, "2周期");
  EXPECT_EQ(StockSearchDefaultDays(0), 4);
  EXPECT_EQ(StockSearchDefaultDays(1), 2);
  EXPECT_EQ(LimitUpDayButtons().back().caption, "20日内");
}

// The filter holds the level index, the star grade, the time slot and the "等于时间" box. Level index
// 0 keeps levels from 4, index 1 from 5 and index 6 from 10, so the lowest level kept is the index
// plus 4. Times are integers in HHMMSS form. Slot 3 with the box keeps 103000 up to but not
// including 110000; without the box it keeps what comes after 103000 and has no upper end at
// 110000.
TEST(OnlineSearchRulesTest, RegionLevelFilterTable) {
  struct Case {
    const char* what;
    TRegionLevelFilter filter;
    int32_t time;
    int32_t level;
    int32_t stars;
    bool passes;
  };
  const Case cases[] = {
      {"全部 keeps level 4", {0, 0, 0, false}, 100000, 4, 0, true},
      {"全部 drops level 3", {0, 0, 0, false}, 100000, 3, 0, false},
      {"5级以上 drops 4", {1, 0, 0, false}, 100000, 4, 0, false},
      {"5级以上 keeps 5", {1, 0, 0, false}, 100000, 5, 0, true},
      {"10级 drops 9", {6, 0, 0, false}, 100000, 9, 0, false},
      {"10级 keeps 10", {6, 0, 0, false}, 100000, 10, 0, true},
      {"3星以上 drops 2 stars", {0, 3, 0, false}, 100000, 5, 2, false},
      {"3星以上 keeps 3 stars", {0, 3, 0, false}, 100000, 5, 3, true},
      {"8星 keeps 8", {0, 8, 0, false}, 100000, 5, 8, true},
      {"11:00 boxed keeps 10:30:00", {0, 0, 3, true}, 103000, 5, 1, true},
      {"11:00 boxed drops 11:00:00", {0, 0, 3, true}, 110000, 5, 1, false},
      {"11:00 boxed drops 10:29:59", {0, 0, 3, true}, 102959, 5, 1, false},
      {"11:00 open drops 10:30:00", {0, 0, 3, false}, 103000, 5, 1, false},
      {"11:00 open keeps 10:30:01", {0, 0, 3, false}, 103001, 5, 1, true},
      {"11:00 open keeps 11:00:00", {0, 0, 3, false}, 110000, 5, 1, true},
      {"10:00 open keeps anything", {0, 0, 1, false}, 93100, 5, 1, true},
      {"10:00 boxed keeps 9:30:00", {0, 0, 1, true}, 93000, 5, 1, true},
      {"10:00 boxed drops 10:00:00", {0, 0, 1, true}, 100000, 5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The order of the values is date, time, code, level and stars; only the middle value, the
    // code, plays no part in these cases.
    const TRegionLevelSignal s{20240628, c.time, 600000, c.level, c.stars};
    EXPECT_EQ(RegionLevelSignalPasses(c.filter, s), c.passes);
  }
}

// 600002 is added first but listed second, so rows follow the manager's order and not that of the
// calls. The default filter starts at level 4 and drops the level 3 signal of 600001, which leaves
// one row for each stock.
TEST(OnlineSearchRulesTest, RegionLevelListKeepsHolderOrderAndItems) {
  TRegionLevelSignalManager manager;
  manager.AddSignal({20240628, 100000, 600002, 6, 2});
  manager.AddSignal({20240628, 93500, 600001, 3, 2});
  manager.AddSignal({20240628, 103000, 600001, 7, 2});
  const auto rows = FilterRegionLevelSignals(manager, {});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, 600001);
  EXPECT_EQ(rows[1].code, 600002);
  // Seven items match the level indexes 0 to 6 that the filter takes, so an item inserted in this
  // list would shift the meaning of every index after it.
  EXPECT_EQ(RegionLevelLevelItems().size(), 7u);
  EXPECT_EQ(RegionLevelLevelItems()[1], "5级以上");
  EXPECT_EQ(RegionLevelStarItems().back(), "8星");
  EXPECT_EQ(RegionLevelTimeItems().size(), 9u);
}

// Slots that are not given stay zero and read "---". A slot holds the time, the kind (1 life, 2
// death) and the "+" mark, and slots 0, 1 and 2 are day, week and month. The loop does not check
// the length, so the list must not be longer than the record's slots.
RDataRecords_SSXH_B SsxhRecord(int32_t code, std::initializer_list<RSignalSlot> slots) {
  RDataRecords_SSXH_B r{};
  r.date = 20240628;
  r.code = code;
  int i = 0;
  for (const RSignalSlot& s : slots) r.slots[i++] = s;
  return r;
}

// Kind and mark do two things: they drop a stock without a matching slot, and they blank the slots
// of a kept stock that do not match. With life chosen, 600001 stays for its day signal and loses
// its week death. The period flags only choose the stocks: with day alone, 600001 still shows its
// week "死亡+".
TEST(OnlineSearchRulesTest, SsxhRowsOverTabsKindsMarksAndPeriods) {
  // 600001: day life, week death+; 600002: month life+; 000001: day death;
  // 399001 (a market index): day life; 880001 (a plate index): week life.
  // 600003 has a life signal only in slot 5, which the window never shows.
  const std::vector<RDataRecords_SSXH_B> records = {
      SsxhRecord(600001, {{93500, 1, 0}, {100000, 2, 1}}),
      SsxhRecord(600002, {{0, 0, 0}, {0, 0, 0}, {140000, 1, 1}}),
      SsxhRecord(1, {{93000, 2, 0}}),
      SsxhRecord(399001, {{93000, 1, 0}}),
      SsxhRecord(880001, {{0, 0, 0}, {100000, 1, 0}}),
      SsxhRecord(600003, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {93000, 1, 0}}),
  };
  struct Case {
    const char* what;
    TSsxhFilter filter;
    std::vector<int32_t> codes;
    // The shown cells of the first row: day, week, month signals.
    std::vector<std::string> first_row;
  };
  const Case cases[] = {
      {"全部", {}, {600001, 600002, 1}, {"生命", "死亡+", "---"}},
      {"生命 blanks the week death", {TSsxhTab::kStocks, false, 1}, {600001, 600002}, {"生命", "---", "---"}},
      {"死亡", {TSsxhTab::kStocks, false, 2}, {600001, 1}, {"---", "死亡+", "---"}},
      {"+ only", {TSsxhTab::kStocks, true, 0}, {600001, 600002}, {"---", "死亡+", "---"}},
      {"day only", {TSsxhTab::kStocks, false, 0, {true, false, false}}, {600001, 1}, {"生命", "死亡+", "---"}},
      {"month only with +", {TSsxhTab::kStocks, true, 0, {false, false, true}}, {600002}, {"---", "---", "生命+"}},
      {"indexes", {TSsxhTab::kIndexes}, {399001, 880001}, {"生命", "---", "---"}},
      {"market", {TSsxhTab::kMarket}, {399001}, {"生命", "---", "---"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = SsxhRows(records, c.filter);
    std::vector<int32_t> codes;
    for (const auto& r : rows) codes.push_back(int32_t{r.code});  // a copy: the record is packed
    EXPECT_EQ(codes, c.codes);
    // A case without rows has no first row to read, and its codes were compared above.
    if (rows.empty()) continue;
    std::vector<std::string> cells;
    for (int p = 0; p < 3; ++p) cells.push_back(SsxhSignalText(rows[0].slots[p]));
    EXPECT_EQ(cells, c.first_row);
  }
  // A blanked slot shows "---" in its time too.
  const auto life = SsxhRows(records, {TSsxhTab::kStocks, false, 1});
  EXPECT_EQ(SsxhTimeText(life[0].slots[1]), "---");
  EXPECT_EQ(SsxhTimeText(life[0].slots[0]), "09:35");
}

// The state starts with the quote date and the cache's date; the third value tells whether the
// cache is younger than five minutes and the last whether the picked date is held. For the newest
// choice and for the quote date the cache must match and be fresh. An earlier date only has to be
// held, whatever its age, and a later one is not asked for. Without a quote date the newest choice
// asks.
TEST(OnlineSearchRulesTest, SsxhAsksOnlyForWhatTheCacheLacks) {
  const int32_t q = 20240628;
  struct Case {
    const char* what;
    bool newest;
    int32_t picked;
    TSsxhCacheState state;
    bool request;
  };
  const Case cases[] = {
      {"最近, current cache", true, 0, {q, q, true, true, false}, false},
      {"最近, older than 5 minutes", true, 0, {q, q, false, true, false}, true},
      {"最近, cache of another date", true, 0, {q, 20240627, true, true, false}, true},
      {"最近, no quote date", true, 0, {0, 0, true, true, false}, true},
      {"the quote date picked, current", false, q, {q, q, true, true, false}, false},
      {"an earlier date held", false, 20240627, {q, q, false, false, true}, false},
      {"an earlier date missing", false, 20240627, {q, q, true, true, false}, true},
      {"a date after the quote date", false, 20240701, {q, q, false, false, false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SsxhRequestNeeded(c.newest, c.picked, c.state), c.request);
  }
}

// Only the first three characters count, and only "1" switches a period on, so "0x1" gives "001".
// If none is on, the first is switched on, as for "000" and for empty text, because a window with
// no period could list nothing.
TEST(OnlineSearchRulesTest, SsxhPeriodFlagsKeepOneOn) {
  struct Case {
    const char* text;
    const char* flags;
  };
  const Case cases[] = {{"1111111111", "111"}, {"010", "010"}, {"000", "100"}, {"", "100"}, {"0x1", "001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SsxhPeriodFlagsText(SsxhPeriodFlags(c.text)), c.flags);
  }
}

// Parameters count as set only when a day is on and one of its lines has a position. A day that is
// merely switched on must not pass, since it holds no condition to search for.
TEST(OnlineSearchRulesTest, QueueParamsArePackedBytes) {
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> days{};
  EXPECT_FALSE(QueueParamsSet(days));
  const TQueueParams empty = PackQueueParams(days);
  days[1].on = true;
  EXPECT_FALSE(QueueParamsSet(days)) << "a day on without a checked line";
  days[1].lines[2].position = 1;
  days[1].lines[2].threshold = 1.5;
  EXPECT_TRUE(QueueParamsSet(days));
  const TQueueParams set = PackQueueParams(days);
  EXPECT_NE(set, empty);
  // Day 1 starts at 484: its flag, then line 2 at 1 + 2 * 21.
  EXPECT_EQ(set[484], 1);
  EXPECT_EQ(set[484 + 1 + 42], 1);
  // Equal conditions give equal blocks whatever the structs' other bytes.
  std::array<RDataRecord_ZWX_DLYSS_GD, kConditionGroupCount> copy = days;
  EXPECT_EQ(PackQueueParams(copy), set);
}

}  // namespace
}  // namespace qa::results
