/*
 * The tests check a table of dated count records: its byte layout, how merging picks one record
 * per day, week or month, and its way to a file and back. Rec and Encode build records and the
 * bytes expected on disk, and Dates reduces a table to its order. Merge tests use local tables,
 * while the save and load tests go through the process-wide ones that GetFyStatistic returns. The
 * fixture clears those after each test and supplies a temporary program folder.
 */
#include "core/FyStats.h"

#include <gtest/gtest.h>

#include "platform/Coding.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace fy_stats_test {
namespace {

// The squares value also serves as a tag that shows which of two merged records was kept.
TFyStatRecord Rec(int32_t date, uint16_t squares = 0) {
  TFyStatRecord r;
  r.date = date;
  r.square_total = squares;
  return r;
}

// Writes the records in the order given, with nothing between them, so the result serves both as
// an expected file and as input for a load.
std::string Encode(std::initializer_list<TFyStatRecord> records) {
  std::string bytes;
  ByteWriter w(bytes);
  for (const TFyStatRecord& r : records) r.EncodeTo(w);
  return bytes;
}

std::vector<int32_t> Dates(const TFyStatistic& t) {
  std::vector<int32_t> d;
  for (size_t i = 0; i < t.Count(); ++i) d.push_back(t.Items(i).date);
  return d;
}

class FyStatsTest : public ::testing::Test {
 protected:
  // The process-wide tables outlive a test, so records left in them would show up in the next one.
  void TearDown() override {
    for (int i = 0; i < kFyPeriodCount; ++i) GetFyStatistic(i)->Clear();
  }
  // It stands in for the program folder, so files saved by bare name and the log QaStock.log can
  // be read back through it.
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(FyStatsTest, RecordLayout) {
  TFyStatRecord r;
  r.date = 20240102;
  r.square_total = 0x0102;
  r.circle_total = 0x0304;
  for (int i = 0; i < 5; ++i) {
    r.squares[i] = static_cast<uint16_t>(10 + i);
    r.circles[i] = static_cast<uint16_t>(20 + i);
  }
  const std::string bytes = Encode({r});
  // A record takes 28 bytes: 4 for the date, 2 for each total, then five squares from offset 8 and
  // five circles from offset 18, 2 bytes each. The checks read the first and last item of both
  // arrays, so a shifted or swapped field shows up.
  ASSERT_EQ(bytes.size(), kFyStatsRecordSize);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(DecodeInt32(p), 20240102);
  EXPECT_EQ(DecodeFixed16(p + 4), 0x0102);
  EXPECT_EQ(DecodeFixed16(p + 6), 0x0304);
  EXPECT_EQ(DecodeFixed16(p + 8), 10);
  EXPECT_EQ(DecodeFixed16(p + 16), 14);
  EXPECT_EQ(DecodeFixed16(p + 18), 20);
  EXPECT_EQ(DecodeFixed16(p + 26), 24);
  TFyStatRecord back;
  ByteReader reader(bytes);
  ASSERT_TRUE(back.DecodeFrom(reader));
  EXPECT_EQ(back, r);
  // One byte short of a record, so decoding must fail rather than accept a partial one.
  ByteReader short_reader(std::string_view(bytes).substr(0, 27));
  EXPECT_FALSE(back.DecodeFrom(short_reader));
}

TEST_F(FyStatsTest, MergeByPeriod) {
  // 2024-01-01 is a Monday, 01-02 the Tuesday of the same week (Sunday to Saturday).
  TFyStatistic week(kFyPeriodWeek);
  week.Merge(Rec(20240101, 1), true);
  week.Merge(Rec(20240102, 2), true);  // later day of the week replaces
  ASSERT_EQ(week.Count(), 1u);
  EXPECT_EQ(week.Items(0).date, 20240102);
  week.Merge(Rec(20240101, 3), true);  // earlier day keeps the stored one
  EXPECT_EQ(Dates(week), (std::vector<int32_t>{20240102}));
  // The tag is still 2, so the earlier day changed neither the date nor the counts.
  EXPECT_EQ(week.Items(0).square_total, 2);
  EXPECT_NE(week.FindByKey(20240102), nullptr);
  EXPECT_EQ(week.FindByKey(20240101), nullptr);  // only the stored date itself
  EXPECT_EQ(week.FindByKey(20240103), nullptr);

  // Given out of order and each in a week of its own, so the table must insert at the front,
  // between and at the end.
  const TFyStatRecord more[] = {Rec(20240115), Rec(20231227), Rec(20240108)};
  week.MergeRecords(more, true);
  EXPECT_EQ(Dates(week), (std::vector<int32_t>{20231227, 20240102, 20240108, 20240115}));

  TFyStatistic day(kFyPeriodDay);
  day.Merge(Rec(20240102, 1), true);
  day.Merge(Rec(20240102, 2), true);  // equal dates: the later merge wins
  day.Merge(Rec(20240101, 3), true);
  EXPECT_EQ(Dates(day), (std::vector<int32_t>{20240101, 20240102}));
  EXPECT_EQ(day.FindByKey(20240102)->square_total, 2);

  TFyStatistic month(kFyPeriodMonth);
  month.Merge(Rec(20240131), true);
  // An earlier day of January does not displace the 31st, whatever the merge order; February
  // starts a new record.
  month.Merge(Rec(20240105), true);
  month.Merge(Rec(20240201), true);
  EXPECT_EQ(Dates(month), (std::vector<int32_t>{20240131, 20240201}));
}

TEST_F(FyStatsTest, MergeByDateKeepsDaysOfOneWeekApart) {
  TFyStatistic week(kFyPeriodWeek);
  // With false the key is the exact date even in a week table. Two days of one week stay apart,
  // and the third merge replaces the record of its own date, turning 1 into 3.
  week.Merge(Rec(20240102, 1), false);
  week.Merge(Rec(20240101, 2), false);
  week.Merge(Rec(20240102, 3), false);
  EXPECT_EQ(Dates(week), (std::vector<int32_t>{20240101, 20240102}));
  EXPECT_EQ(week.FindByKey(20240102)->square_total, 3);
}

TEST_F(FyStatsTest, ProcessWideTables) {
  // Indexes run from 0 to 2; outside them there is no table, and saving fails.
  EXPECT_EQ(GetFyStatistic(3), nullptr);
  EXPECT_EQ(GetFyStatistic(-1), nullptr);
  EXPECT_EQ(GetFyStatistic(0), &DefaultFyStatistic());
  EXPECT_EQ(GetFyStatistic(1)->PeriodIndex(), kFyPeriodWeek);
  EXPECT_EQ(FyStatFileName(2), "RodoStatm.dat");
  EXPECT_FALSE(SaveFyTable(3));
}

TEST_F(FyStatsTest, SaveAndLoadRoundTrip) {
  const TFyStatRecord days[] = {Rec(20240103, 5), Rec(20240102, 4)};
  GetFyStatistic(kFyPeriodDay)->MergeRecords(days, true);
  const TFyStatRecord months[] = {Rec(20240215, 9)};
  GetFyStatistic(kFyPeriodMonth)->MergeRecords(months, true);
  ASSERT_TRUE(SaveFyTable(kFyPeriodDay));
  ASSERT_TRUE(SaveFyTable(kFyPeriodWeek));  // an empty table writes an empty file
  ASSERT_TRUE(SaveFyTable(kFyPeriodMonth));
  // The days were merged in reverse, so this also proves that the file is written in date order
  // without a header.
  EXPECT_EQ(dir_.Read("RodoStat.dat"), Encode({Rec(20240102, 4), Rec(20240103, 5)}));
  EXPECT_EQ(FileSize(dir_.Sub("RodoStatw.dat")), 0);

  GetFyStatistic(kFyPeriodDay)->Clear();
  // Merged after the empty file was saved, so this record must be gone once the tables are loaded.
  GetFyStatistic(kFyPeriodWeek)->Merge(Rec(20240101), true);  // load clears it
  LoadFyTables();
  EXPECT_EQ(Dates(*GetFyStatistic(kFyPeriodDay)), (std::vector<int32_t>{20240102, 20240103}));
  EXPECT_EQ(GetFyStatistic(kFyPeriodDay)->Items(1).square_total, 5);
  EXPECT_EQ(GetFyStatistic(kFyPeriodWeek)->Count(), 0u);
  EXPECT_EQ(Dates(*GetFyStatistic(kFyPeriodMonth)), (std::vector<int32_t>{20240215}));
}

TEST_F(FyStatsTest, LoadEdgeCases) {
  TFyStatistic week(kFyPeriodWeek);
  week.Merge(Rec(20240101), true);
  // A missing file counts as success, but the old record must not survive it.
  EXPECT_TRUE(week.LoadFromFile(dir_.Sub("missing.dat")));  // missing: empty table
  EXPECT_EQ(week.Count(), 0u);

  // 60 bytes: two records, the last 4 bytes ignored (and logged). Records of
  // one week collapse by period; file order does not matter.
  const std::string path =
      dir_.Write("w.dat", Encode({Rec(20240109), Rec(20240101), Rec(20240102)}).substr(0, 56) + "tail");
  EXPECT_TRUE(week.LoadFromFile(path));
  EXPECT_EQ(Dates(week), (std::vector<int32_t>{20240101, 20240109}));
  EXPECT_NE(dir_.Read("QaStock.log").find("w.dat文件末尾4字节"), std::string::npos);

  const std::string three = dir_.Write("w3.dat", Encode({Rec(20240109), Rec(20240101), Rec(20240102)}));
  EXPECT_TRUE(week.LoadFromFile(three));
  // Now 20240102 is in the file and replaces 20240101 of the same week, while 20240109 belongs to
  // the next one.
  EXPECT_EQ(Dates(week), (std::vector<int32_t>{20240102, 20240109}));
}

TEST_F(FyStatsTest, SaveFailureIsLoggedAndKeepsTheTable) {
  TFyStatistic day(kFyPeriodDay);
  day.Merge(Rec(20240102), true);
  ASSERT_TRUE(ForceDirectories(dir_.Sub("adir")));
  // A folder of that name cannot be opened as a file for writing, which forces the failure without
  // special rights.
  EXPECT_FALSE(day.SaveToFile(dir_.Sub("adir")));  // a folder is in the way
  EXPECT_EQ(day.Count(), 1u);
  EXPECT_NE(dir_.Read("QaStock.log").find("SaveData错误"), std::string::npos);
}

}  // namespace
}  // namespace fy_stats_test
}  // namespace qa
