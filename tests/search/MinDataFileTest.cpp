// Minute data files: the 48-byte record against bytes laid out by hand, the
// order in which per-date files are taken, the per-stock folder preferred
// over the per-date files, the split (recreated, then appended), files of a
// wrong size skipped.
#include "search/MinDataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa::search {
namespace {

void PutLe(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

RMinuteRecord Minute(int32_t code, int32_t date, int32_t time, int32_t close) {
  return {code, date, time, close - 10, close - 5, close + 20, close - 20, close, 1000 + time, 50000};
}

std::string Records(const std::vector<RMinuteRecord>& rs) {
  std::string out;
  for (const auto& r : rs) EncodeMinuteRecord(r, out);
  return out;
}

std::vector<std::pair<int32_t, int32_t>> DatesTimes(const TDayList& days) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& d : days) out.emplace_back(d->key_date, d->time);
  return out;
}

TEST(MinDataFileTest, RecordLayout) {
  std::string bytes;
  PutLe(bytes, 600000, 4);
  PutLe(bytes, 20240102, 4);
  PutLe(bytes, 93500, 4);
  PutLe(bytes, 10000, 4);
  PutLe(bytes, 10010, 4);
  PutLe(bytes, 10200, 4);
  PutLe(bytes, static_cast<uint32_t>(-5), 4);  // a negative low decodes as such
  PutLe(bytes, 10100, 4);
  PutLe(bytes, 0x0000000123456789ull, 8);
  PutLe(bytes, 0x7FFFFFFFFFFFFFFFull, 8);
  ASSERT_EQ(bytes.size(), kMinuteRecordSize);
  std::string_view in(bytes);
  RMinuteRecord r;
  ASSERT_TRUE(DecodeMinuteRecord(in, r));
  EXPECT_TRUE(in.empty());
  const RMinuteRecord want{600000, 20240102, 93500, 10000, 10010, 10200, -5, 10100, 0x123456789, INT64_MAX};
  EXPECT_EQ(r, want);
  std::string again;
  EncodeMinuteRecord(r, again);
  EXPECT_EQ(again, bytes);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::string_view part(bytes.data(), cut);
    EXPECT_FALSE(DecodeMinuteRecord(part, r)) << cut;
    EXPECT_EQ(part.size(), cut);
  }
  RDataRecord_STK_DAY d{};
  d.fy_status[0] = 7;
  MinuteToDayRecord(want, d);
  EXPECT_EQ(d.code, 600000);
  EXPECT_EQ(d.key_date, 20240102);
  EXPECT_EQ(d.time, 93500);
  EXPECT_EQ(d.base.prev_close, 10000);
  EXPECT_EQ(d.base.open, 10010);
  EXPECT_EQ(d.base.high, 10200);
  EXPECT_EQ(d.base.low, -5);
  EXPECT_EQ(d.base.close, 10100);
  EXPECT_EQ(d.base.volume, 0x123456789);
  EXPECT_EQ(d.fy_status[0], 0);  // zero-filled
}

TEST(MinDataFileTest, DateNamesTakenInNumericOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::vector<std::string> taken;
  };
  const Case cases[] = {
      {"listed out of order", {"20240105", "20240102", "20240103"}, {"20240102", "20240103", "20240105"}},
      {"not a number counts as 0", {"abc", "20240102"}, {"20240102"}},
      {"a smaller number after a larger one in text order",
       {"20240102", "9", "20240103"}, {"20240102", "20240103"}},
      {"a shorter prefix sorts first and is taken", {"2024010", "20240102"}, {"2024010", "20240102"}},
      {"the same number twice", {"20240102", "020240102"}, {"020240102"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TakenDateNames(c.names), c.taken) << c.what;
}

TEST(MinDataFileTest, NamesAndFolders) {
  TDataFile_Min_STK f("/p");
  EXPECT_EQ(f.MinuteFolder(), "/p/Min/");
  EXPECT_EQ(f.StockFolder(), "/p/Min/Stk/");
  const char* folders[] = {"/p/Min/Stk/M05/", "/p/Min/Stk/M10/", "/p/Min/Stk/M15/", "/p/Min/Stk/M30/", "/p/Min/Stk/M60/"};
  const char* exts[] = {".05m", ".10m", ".15m", ".30m", ".60m"};
  for (uint8_t p = 4; p <= 8; ++p) {
    EXPECT_EQ(f.PeriodFolder(p), folders[p - 4]);
    EXPECT_EQ(TDataFile_Min_STK::Extension(p), exts[p - 4]);
  }
  for (uint8_t p : {0, 1, 2, 3, 9, 14}) {
    EXPECT_EQ(f.PeriodFolder(p), "");
    EXPECT_EQ(TDataFile_Min_STK::Extension(p), "");
  }
}

TEST(MinDataFileTest, LoadStockFromDateFilesThenFromTheSplit) {
  qa::test::TempDir dir;
  // Two stocks interleaved; the later date listed first; a file that is no
  // whole number of records; a name that is no number.
  (void)dir.Write("Min/20240103.05m", Records({Minute(1, 20240103, 93500, 100), Minute(2, 20240103, 93500, 200),
                                               Minute(1, 20240103, 94000, 101)}));
  (void)dir.Write("Min/20240102.05m", Records({Minute(2, 20240102, 93500, 199), Minute(1, 20240102, 93500, 99),
                                               Minute(1, 20240102, 94000, 98)}));
  (void)dir.Write("Min/20240104.05m", Records({Minute(1, 20240104, 93500, 102)}) + "xx");
  (void)dir.Write("Min/abc.05m", Records({Minute(1, 20231231, 93500, 1)}));
  (void)dir.Write("Min/20240102.10m", Records({Minute(1, 20240102, 94000, 77)}));
  TDataFile_Min_STK f(dir.path());
  const std::vector<std::pair<int32_t, int32_t>> want = {
      {20240102, 93500}, {20240102, 94000}, {20240103, 93500}, {20240103, 94000}};
  TDayList days;
  f.LoadStock(1, 4, days);
  EXPECT_EQ(DatesTimes(days), want);
  days.clear();
  f.LoadStock(1, 0, days);  // the day period has no minute files
  EXPECT_TRUE(days.empty());

  ASSERT_TRUE(f.SplitDateFiles());
  EXPECT_EQ(FileSize(dir.Sub("Min/Stk/M05/000001.05m")), static_cast<int64_t>(4 * kMinuteRecordSize));
  EXPECT_EQ(FileSize(dir.Sub("Min/Stk/M05/000002.05m")), static_cast<int64_t>(2 * kMinuteRecordSize));
  EXPECT_EQ(FileSize(dir.Sub("Min/Stk/M10/000001.10m")), static_cast<int64_t>(kMinuteRecordSize));
  days.clear();
  f.LoadStock(1, 4, days);
  EXPECT_EQ(DatesTimes(days), want);

  // A second split recreates each file instead of doubling it.
  ASSERT_TRUE(f.SplitDateFiles());
  EXPECT_EQ(FileSize(dir.Sub("Min/Stk/M05/000001.05m")), static_cast<int64_t>(4 * kMinuteRecordSize));

  // With the per-stock folder present the per-date files are never read,
  // even for a stock without a file of its own.
  (void)dir.Write("Min/20240105.05m", Records({Minute(3, 20240105, 93500, 300)}));
  days.clear();
  f.LoadStock(3, 4, days);
  EXPECT_TRUE(days.empty());
  // A per-stock file of a wrong size is skipped.
  (void)dir.Write("Min/Stk/M05/000002.05m", Records({Minute(2, 20240102, 93500, 199)}) + "x");
  days.clear();
  f.LoadStock(2, 4, days);
  EXPECT_TRUE(days.empty());
}

TEST(MinDataFileTest, SplitWithoutMinuteFolderDoesNothing) {
  qa::test::TempDir dir;
  TDataFile_Min_STK f(dir.path());
  EXPECT_FALSE(f.SplitDateFiles());
  EXPECT_FALSE(DirectoryExists(dir.Sub("Min")));
}

}  // namespace
}  // namespace qa::search
