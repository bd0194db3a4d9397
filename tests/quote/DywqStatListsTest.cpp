#include "quote/DywqStatLists.h"

#include <gtest/gtest.h>

#include "platform/Coding.h"
#include "tests/support/TempDir.h"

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

TEST_F(DywqStatListsTest, AnInstalledCodecTakesThePlaceOfTheBuiltInForms) {
  TDataList_DYWQ_GLTJ_N& low = *lists_.FindByKind(kDywqStatKindLow);
  EXPECT_FALSE(low.ImportData("image"));  // the built-in reader: no whole image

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

// The image: three counts, then per record level, reliability and per span
// its days, (range, rise, fall) per range, risk and profit; int32 each.
std::string ImageOf(const std::vector<RSignalRecord_DYWQ_GLTJ_N>& records) {
  std::string out;
  ByteWriter w(out);
  w.PutI32(static_cast<int32_t>(records.front().Rows.size()));
  w.PutI32(static_cast<int32_t>(records.front().Rows.front().Cells.size()));
  w.PutI32(static_cast<int32_t>(records.size()));
  for (const auto& r : records) {
    w.PutI32(r.Level);
    w.PutI32(r.Reliability);
    for (const auto& row : r.Rows) {
      w.PutI32(row.DayCount);
      for (const auto& c : row.Cells) {
        w.PutI32(c.RangePercent);
        w.PutI32(c.RiseProbability);
        w.PutI32(c.FallProbability);
      }
      w.PutI32(row.RiskLevel);
      w.PutI32(row.ProfitLevel);
    }
  }
  return out;
}

TEST_F(DywqStatListsTest, ImagesRoundTripAndEveryShortOrLongImageIsRefused) {
  const std::string image = ImageOf({Level(10, 50), Level(20, 60), Level(10, 99)});
  ASSERT_EQ(image.size(), 12u + 3 * (8 + 2 * (12 * 2 + 12)));
  TDataList_DYWQ_GLTJ_N& high = *lists_.FindByKind(kDywqStatKindHigh);
  ASSERT_TRUE(high.ImportData(image));
  ASSERT_EQ(high.Count(), 2);
  EXPECT_EQ(high.Items(0), Level(10, 50));  // a level that comes twice keeps its first record
  EXPECT_EQ(high.Items(1), Level(20, 60));
  EXPECT_EQ(ExportDywqStatImage(high), ImageOf({Level(10, 50), Level(20, 60)}));
  for (size_t n = 0; n < image.size(); ++n) {
    EXPECT_FALSE(high.ImportData(image.substr(0, n))) << n;
    EXPECT_EQ(high.Count(), 0) << n;
  }
  EXPECT_FALSE(high.ImportData(image + "x"));
  std::string no_spans = image;
  no_spans.replace(0, 4, std::string(4, '\0'));
  EXPECT_FALSE(high.ImportData(no_spans));
  EXPECT_EQ(ExportDywqStatImage(high), "");  // an empty list has no image
}

TEST_F(DywqStatListsTest, TheFileEnvelopeNeedsTheSameKey) {
  const std::string image = ImageOf({Level(3, 40)});
  const std::string file = WrapDywqStatImage(image, "k1");
  ASSERT_EQ(file.size(), 4 + 18 + image.size());
  EXPECT_EQ(file.substr(0, 4), std::string("\x12\0\0\0", 4));
  EXPECT_EQ(static_cast<char>(file[4] ^ 'k'), 'Q');   // byte 0: key character 0
  EXPECT_EQ(static_cast<char>(file[5] ^ 'k'), 'A');   // byte 1: key character 0
  EXPECT_EQ(static_cast<char>(file[6] ^ '1'), 'H');   // byte 2: key character 1
  std::string back;
  ASSERT_TRUE(UnwrapDywqStatImage(file, "k1", back));
  EXPECT_EQ(back, image);
  EXPECT_FALSE(UnwrapDywqStatImage(file, "k2", back));
  EXPECT_FALSE(UnwrapDywqStatImage(file, "", back));
  EXPECT_FALSE(UnwrapDywqStatImage(file.substr(0, 3), "k1", back));
}

TEST_F(DywqStatListsTest, ListsAreSavedToAndLoadedFromTheProgramFolder) {
  test::TempDir dir(true);
  EXPECT_TRUE(lists_.SaveToFiles("key"));  // empty lists write nothing
  EXPECT_FALSE(lists_.LoadFromFiles("key"));
  ASSERT_TRUE(lists_.FindByKind(kDywqStatKindHigh)->ImportData(ImageOf({Level(1, 10), Level(2, 20)})));
  ASSERT_TRUE(lists_.FindByKind(kDywqStatKindLow)->ImportData(ImageOf({Level(7, 70)})));
  ASSERT_TRUE(lists_.SaveToFiles("key"));
  EXPECT_FALSE(dir.Read("HighSignalData.sld").empty());
  EXPECT_FALSE(dir.Read("LowSignalData.sld").empty());

  TItemList_DYWQ_GLTJ other;
  ASSERT_TRUE(other.LoadFromFiles("key"));
  EXPECT_EQ(other.FindByKind(kDywqStatKindHigh)->Count(), 2);
  EXPECT_EQ(*other.FindByKind(kDywqStatKindLow)->FindRecord(7), Level(7, 70));
  // Another key: no statistics file; it is deleted.
  TItemList_DYWQ_GLTJ wrong;
  EXPECT_FALSE(wrong.LoadFromFiles("other"));
  EXPECT_EQ(dir.Read("HighSignalData.sld"), "");
}

}  // namespace
}  // namespace qa
