#include "quote/DywqStatLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qa {
namespace {

RSignalRecord_DYWQ_GLTJ_N Level(int32_t level, int32_t reliability) {
  RSignalRecord_DYWQ_GLTJ_N r;
  r.Level = level;
  r.Reliability = reliability;
  for (int span : {3, 5}) {
    RSignalRecord_DYWQ_GLTJ_1 row;
    row.DayCount = span;
    row.Cells = {{0, 600, 400}, {5, 300 + span, 100}};
    row.RiskLevel = span - 1;
    row.ProfitLevel = span + 1;
    r.Rows.push_back(row);
  }
  return r;
}

class DywqStatListsTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDywqStatCodec({}); }
  TItemList_DYWQ_GLTJ lists_;
};

TEST_F(DywqStatListsTest, PairHoldsLowThenHighWithVersionMinusOne) {
  EXPECT_EQ(lists_.GetList(0), lists_.FindByKind(kDywqStatKindLow));
  EXPECT_EQ(lists_.GetList(1), lists_.FindByKind(kDywqStatKindHigh));
  EXPECT_EQ(lists_.GetList(0)->Kind(), kDywqStatKindLow);
  EXPECT_EQ(lists_.GetList(2), nullptr);
  EXPECT_EQ(lists_.FindByKind(0), nullptr);
  EXPECT_EQ(lists_.DataVersion(), -1);
  EXPECT_TRUE(lists_.HasVersion(-1));
  EXPECT_EQ(lists_.DayRows(), 5);
  EXPECT_EQ(lists_.RangeColumns(), 4);
  EXPECT_EQ(&GetDywqStatList(), &GetDywqStatList());
}

TEST_F(DywqStatListsTest, VersionsAreSetAndRestoredAcrossBothLists) {
  lists_.SetDataVersion(20240105);
  EXPECT_TRUE(lists_.HasVersion(20240105));
  lists_.GetList(1)->SetDataVersion(7);  // a list updated alone by a push
  EXPECT_FALSE(lists_.HasVersion(20240105));
  EXPECT_FALSE(lists_.HasVersion(7));
  lists_.RestoreListVersions();
  EXPECT_TRUE(lists_.HasVersion(20240105));
}

TEST_F(DywqStatListsTest, RecordsSortedByLevelAndCopiedDeep) {
  TDataList_DYWQ_GLTJ_N& high = *lists_.FindByKind(kDywqStatKindHigh);
  high.Put(Level(30, 80));
  high.Put(Level(10, 50));
  high.Put(Level(20, 60));
  high.Put(Level(20, 65));  // replaces its level
  ASSERT_EQ(high.Count(), 3);
  EXPECT_EQ(high.Items(0).Level, 10);
  EXPECT_EQ(high.Items(2).Level, 30);
  EXPECT_EQ(high.FindRecord(20)->Reliability, 65);
  EXPECT_EQ(high.FindRecord(25), nullptr);

  RSignalRecord_DYWQ_GLTJ_N copy;
  ASSERT_TRUE(TDataList_DYWQ_GLTJ_N::CopyData(high.FindRecord(30), copy));
  EXPECT_EQ(copy, Level(30, 80));
  high.Clear();  // the copy owns its rows and cells
  EXPECT_EQ(copy.Rows.at(1).Cells.at(1).RiseProbability, 305);
  EXPECT_FALSE(TDataList_DYWQ_GLTJ_N::CopyData(high.FindRecord(30), copy));
}

TEST_F(DywqStatListsTest, ImagesAndFilesWaitForTheInstalledCodec) {
  TDataList_DYWQ_GLTJ_N& low = *lists_.FindByKind(kDywqStatKindLow);
  EXPECT_FALSE(low.ImportData("image"));
  EXPECT_FALSE(lists_.SaveToFiles("key"));

  std::vector<int> saved;
  bool high_fails = false;
  SetDywqStatCodec({[](TDataList_DYWQ_GLTJ_N& list, std::string_view image) {
                      list.Clear();
                      list.Put(Level(static_cast<int32_t>(image.size()), 1));
                      return true;
                    },
                    [&](const TDataList_DYWQ_GLTJ_N& list, std::string_view key) {
                      EXPECT_EQ(key, "key");
                      saved.push_back(list.Kind());
                      return !(high_fails && list.Kind() == kDywqStatKindHigh);
                    }});
  EXPECT_TRUE(low.ImportData("image"));
  EXPECT_NE(low.FindRecord(5), nullptr);
  EXPECT_TRUE(lists_.SaveToFiles("key"));
  EXPECT_EQ(saved, (std::vector<int>{kDywqStatKindHigh, kDywqStatKindLow}));  // high first
  saved.clear();
  high_fails = true;
  EXPECT_FALSE(lists_.SaveToFiles("key"));
  EXPECT_EQ(saved, std::vector<int>{kDywqStatKindHigh});  // the low list is not written then
}

}  // namespace
}  // namespace qa
