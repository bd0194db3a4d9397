/*
 * Exercises sorted record lists and the collection that groups them by code. Records are ordered
 * by code and then date, and that pair also identifies a record, so a second one with the same
 * pair replaces the first. The merge cases run old and new arrays through that rule; later tests
 * cover the cheap append path, signed dates and lists of different kinds under one collection.
 */
#include "core/KLineList.h"

#include <gtest/gtest.h>

#include <vector>

namespace qa {
namespace {

// Value initialisation zeroes the remaining fields, so two bars differ only in what a case sets.
RDataRecords_STK_ORG_K Bar(int32_t code, int32_t date, int32_t close) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.close = close;
  return r;
}

// Code and date identify a record; close is carried along to show which of two records with the
// same identity survived.
struct Key {
  int32_t code, date, close;
  bool operator==(const Key&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Key& k) {
  return os << "{" << k.code << "," << k.date << "," << k.close << "}";
}

std::vector<Key> Keys(const std::vector<RDataRecords_STK_ORG_K>& v) {
  std::vector<Key> out;
  for (const auto& r : v) out.push_back({r.code, r.date, r.base.close});
  return out;
}

struct MergeCase {
  const char* name;
  std::vector<RDataRecords_STK_ORG_K> old_records, new_records;
  std::vector<Key> expected;
};

class KLineMerge : public ::testing::TestWithParam<MergeCase> {};

// In the overlap case date 3 is in both inputs with closes 30 and 31. The result holds it once
// with 31, because new records are applied over old ones.
TEST_P(KLineMerge, NewWinsAndOutputIsAscending) {
  const MergeCase& c = GetParam();
  std::vector<RDataRecords_STK_ORG_K> out;
  MergeKLineRecords<TDataList_STK_ORG_K>(c.old_records, c.new_records, out);
  EXPECT_EQ(Keys(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, KLineMerge,
    ::testing::Values(
        MergeCase{"OverlapTakesNewRecord",
                  {Bar(1, 1, 10), Bar(1, 2, 20), Bar(1, 3, 30)},
                  {Bar(1, 3, 31), Bar(1, 4, 40)},
                  {{1, 1, 10}, {1, 2, 20}, {1, 3, 31}, {1, 4, 40}}},
        MergeCase{"EmptyNewLeavesOld", {Bar(1, 1, 10), Bar(1, 2, 20)}, {}, {{1, 1, 10}, {1, 2, 20}}},
        MergeCase{"EmptyOldTakesNew", {}, {Bar(1, 2, 20), Bar(1, 1, 10)}, {{1, 1, 10}, {1, 2, 20}}},
        MergeCase{"DuplicateOldDateKeepsLater",
                  {Bar(1, 1, 10), Bar(1, 2, 20), Bar(1, 2, 21)},
                  {},
                  {{1, 1, 10}, {1, 2, 21}}},
        MergeCase{"DuplicateNewDateKeepsLater", {Bar(1, 1, 10)}, {Bar(1, 2, 20), Bar(1, 2, 22)},
                  {{1, 1, 10}, {1, 2, 22}}},
        MergeCase{"MissingDateGoesBetweenNeighbours",
                  {Bar(1, 20240101, 1), Bar(1, 20240103, 3)},
                  {Bar(1, 20240102, 2)},
                  {{1, 20240101, 1}, {1, 20240102, 2}, {1, 20240103, 3}}},
        MergeCase{"SecondCodeSortsByCode",
                  {Bar(600000, 5, 1), Bar(600000, 6, 1)},
                  {Bar(1, 9, 2), Bar(600001, 1, 3)},
                  {{1, 9, 2}, {600000, 5, 1}, {600000, 6, 1}, {600001, 1, 3}}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(KLineList, OrderedOldFileCostsOneAppendPerRecord) {
  std::vector<RDataRecords_STK_ORG_K> old;
  for (int d = 1; d <= 500; ++d) old.push_back(Bar(1, d, d));
  TDataList_STK_ORG_K list;
  list.LoadFromArray(old, true);
  // Ascending input never needs a search: each of the 500 records sorts after the last one and is
  // appended directly.
  EXPECT_EQ(list.FastAppends(), 500u);
  // Passing false keeps the 500 loaded records, and the append counter runs on. Date 500 is
  // replaced and date 501 added, which gives 501 records.
  list.LoadFromArray(std::vector<RDataRecords_STK_ORG_K>{Bar(1, 500, 0), Bar(1, 501, 0)}, false);
  EXPECT_EQ(list.FastAppends(), 501u);  // the overwrite of 500 searched, 501 appended
  EXPECT_EQ(list.Count(), 501);
}

TEST(KLineList, EveryKindUsesCodeThenDate) {
  // The kinds share one order: a record of a lower code sorts first whatever its date.
  TDataList_STK_DYWQ_GDD_K gdd;
  gdd.Update(RDataRecords_STK_DYWQ_GDD_K{2, 1, {0, 0}});
  gdd.Update(RDataRecords_STK_DYWQ_GDD_K{1, 9, {0, 0}});
  // Same code and date as the first record, so its zeros give way to 7 and the count stays at 2.
  gdd.Update(RDataRecords_STK_DYWQ_GDD_K{2, 1, {7, 0}});
  ASSERT_EQ(gdd.Count(), 2);
  EXPECT_EQ(gdd.Items(0)->code, 1);
  EXPECT_EQ(gdd.Items(1)->values[0], 7);

  TDataList_STK_ZX_K zx;
  RDataRecords_STK_ZX_K r{};
  r.code = 5;
  r.date = -1;  // dates compare signed
  zx.Update(r);
  r.date = 1;
  zx.Update(r);
  // The larger date was added second, so an unsigned comparison would show up here by moving -1
  // behind 1.
  EXPECT_EQ(zx.Items(0)->date, -1);
}

TEST(KLineItemList, GroupsByCodeInAscendingOrder) {
  TItemList_STK_ORG_K items;
  const int32_t codes[] = {600000, 1, 300001};
  for (int32_t c : codes) EXPECT_EQ(items.GetOrAdd(c)->Code, c);
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(items.Items(0)->Code, 1);
  EXPECT_EQ(items.Items(1)->Code, 300001);
  EXPECT_EQ(items.Items(2)->Code, 600000);
  // Asking for a known code returns the existing list, not a second one.
  EXPECT_EQ(items.GetOrAdd(1), items.Items(0));
  EXPECT_EQ(items.Find(2), nullptr);
  EXPECT_THROW(items.Items(3), std::out_of_range);
}

TEST(KLineItemList, SplitsDateFileIntoSortedDeduplicatedLists) {
  TItemList_STK_ORG_K items;
  items.AddRecords(std::vector<RDataRecords_STK_ORG_K>{Bar(600000, 2, 1), Bar(1, 1, 1), Bar(600000, 1, 1),
                                                      Bar(600000, 2, 9)});
  ASSERT_EQ(items.Count(), 2);
  TDataList_STK_ORG_K* sh = items.Items(1);
  // The two bars for date 2 carry closes 1 and 9; the one later in the input wins, and date 1
  // moves in front although it arrived between them.
  EXPECT_EQ(Keys(sh->SaveToArray()), (std::vector<Key>{{600000, 1, 1}, {600000, 2, 9}}));
  EXPECT_EQ(items.Items(0)->RecordCount(), 1);
}

TEST(KLineItemList, BaseGetOrAddRefusesListOfOtherKind) {
  TItemList_STK_K items;
  ASSERT_NE(items.GetOrAdd<TDataList_STK_BS_K>(5), nullptr);
  // Code 5 already holds a list of another type, so the request yields null and neither replaces
  // that list nor adds one. Only codes 5 and 6 are counted below.
  EXPECT_EQ(items.GetOrAdd<TDataList_STK_RSI_K>(5), nullptr);
  EXPECT_NE(items.GetOrAdd<TDataList_STK_RSI_K>(6), nullptr);
  EXPECT_EQ(items.Count(), 2);
}

}  // namespace
}  // namespace qa
