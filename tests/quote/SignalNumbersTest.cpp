/*
 * Hand-built records and labels go in, and the numbers or text a reader would see are compared
 * with what comes out. Records are picked by date, time and side, their values sorted as numbers,
 * and consecutive values joined into runs.
 */
#include "quote/SignalNumbers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qa {
namespace {

RDataRecord_DYWQ_ZB_A Rec(int32_t date, int32_t time, uint8_t side, int32_t value) {
  RDataRecord_DYWQ_ZB_A r;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalSign = side;
  r.SignalValue = value;
  return r;
}

TEST(SignalNumbersTest, NumbersOfOneDayAndSideBecomeRuns) {
  // The run 3~5 spans three times of the day (3 at 93000, 4 at 100000, 5 at 103000), so it forms
  // only when time 0 takes in the whole day.
  const std::vector<RDataRecord_DYWQ_ZB_A> list = {
      Rec(20240105, 93000, 1, 12), Rec(20240105, 93000, 1, 3),  Rec(20240105, 100000, 1, 4),
      Rec(20240105, 93000, 2, 5),  Rec(20240104, 93000, 1, 6),  Rec(20240105, 93000, 1, 12),
      Rec(20240105, 103000, 1, 5), Rec(20240105, 93000, 1, 10), Rec(20240105, 93000, 1, 11),
  };
  struct Row {
    int32_t date, time;
    uint8_t side;
    const char* want;
  };
  const Row rows[] = {
      {20240105, 0, 1, "3~5,10~12"},  // every time of the day; 12 once
      {20240105, 93000, 1, "3,10~12"},
      {20240105, 93000, 2, "5"},
      {20240104, 0, 1, "6"},
      {20240103, 0, 1, ""},
  };
  for (const Row& r : rows) EXPECT_EQ(SignalNumbersText(list, r.date, r.time, r.side), r.want) << r.date << " " << r.time;

  std::vector<std::string> numbers = {"7"};
  // Collecting appends and leaves the list unsorted, so the earlier 7 stays ahead of the 5.
  CollectSignalNumbers(list, 20240105, 93000, numbers, 2);
  CollectSignalNumbers(list, 20240105, 0, numbers, 2);  // already there: not repeated
  EXPECT_EQ(numbers, (std::vector<std::string>{"7", "5"}));
}

TEST(SignalNumbersTest, SortIsNumericAndRunsJoinConsecutiveValues) {
  std::vector<std::string> s = {"100", "9", "10", "-1", "11", "2", "3"};
  SortNumbers(s);
  EXPECT_EQ(s, (std::vector<std::string>{"-1", "2", "3", "9", "10", "11", "100"}));
  // Sorted first, so that 9, 10 and 11 are neighbours and become 9~11.
  JoinNumberRuns(s);
  EXPECT_EQ(s, (std::vector<std::string>{"-1", "2~3", "9~11", "100"}));
  std::vector<std::string> none;
  JoinNumberRuns(none);
  EXPECT_TRUE(none.empty());
}

TEST(SignalNumbersTest, SummaryTextOfOneKindInListOrder) {
  TDataList_JGXH labels;
  labels.Add({"中线", "买入", 1});
  labels.Add({"短线", "卖出", 2});
  labels.Add({"形态", "突破", 1});
  EXPECT_EQ(SignalSummaryText(labels, 1), "买入,突破");
  EXPECT_EQ(SignalSummaryText(labels, 2), "卖出");
  // Kind 0 selects labels of every kind.
  EXPECT_EQ(SignalSummaryText(labels, 0), "买入,卖出,突破");
  EXPECT_EQ(SignalSummaryText(labels, 3), "");
}

}  // namespace
}  // namespace qa
