/*
 * Checks that per-date history files named in History/DownDate.txt are merged into per-stock
 * files, and which dated files and list lines survive afterwards. Most tests write dated files and
 * a list into a temporary directory, run the merge under a fixed clock, then compare the returned
 * report with what is on disk. The dated files and the list must be in place before the merge
 * starts. The last test instead covers copying one date's files to the program directory.
 */
#include "core/files/HistoryMerge.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Globals.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace history_merge_test {
namespace {

using Org = RDataRecords_STK_ORG_K;

Org MakeOrg(int32_t code, int32_t date, int32_t close) {
  // Value initialisation zeroes the fields not set here, so the encoded bytes are the same on
  // every run.
  Org r{};
  r.code = code;
  r.date = date;
  r.base.close = close;
  r.base.volume = 100;
  return r;
}

RDataRecords_STK_ZX_K MakeZx(int32_t code, int32_t date, int32_t v) {
  RDataRecords_STK_ZX_K r{};
  r.code = code;
  r.date = date;
  r.values[0] = v;
  return r;
}

// A per-date file written byte by byte (header, scrambled records), independent
// of the writers under test.
template <class R>
void WriteDateFile(const test::TempDir& dir, int kind, int32_t date, const std::vector<R>& recs) {
  // The header goes in unscrambled; only the record bytes collected in body are XORed below.
  std::string bytes(GetHistoryHeader(kind));
  std::string body;
  ByteWriter w(body);
  for (const R& r : recs) r.EncodeTo(w);
  // XOR with a fixed byte undoes itself when applied twice. The cast to uint8_t keeps the
  // arithmetic on 0 to 255 where char is signed.
  for (char& c : body) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleByte);
  dir.Write("History/" + std::to_string(date) + std::string(GetHistoryExt(kind)), bytes + body);
}

// Returns the dates in the order the read delivers them, without sorting, so comparing against a
// list also checks record order. The read result is dropped, so a failed read shows up only as a
// mismatch in the caller's expectation.
std::vector<int32_t> OrgDates(int32_t code) {
  std::vector<Org> recs;
  (void)ReadStkKFile(GetStkFileNameOfCode(1, code), recs);
  std::vector<int32_t> dates;
  for (const Org& r : recs) dates.push_back(r.date);
  return dates;
}

// googletest builds a new fixture for each test, so every test gets its own directory and clock.
// The fixed time makes the age-based deletions repeatable.
class HistoryMergeTest : public ::testing::Test {
 protected:
  void SetList(const std::string& text) { dir_.Write("History/DownDate.txt", text); }
  bool ListExists() const { return FileExists(GetDownDateFileName()); }
  std::string List() const { return dir_.Read("History/DownDate.txt"); }
  TMergeReport Merge(const TMergeOptions& options = {}) { return MergeDownloadedHistory(GlobalDataLock(), options); }

  test::TempDir dir_{/*as_program_dir=*/true};
  // Market "now": 2024-06-15 10:00.
  FakeClock clock_{conv::EncodeDate(2024, 6, 15) + 10.0 / 24};
  // Must stay declared after clock_: members are built in declaration order and destroyed in
  // reverse, so clock_ exists for the whole life of this object.
  ScopedClock scoped_{clock_};
};

TEST_F(HistoryMergeTest, ThreeLineListMergesKindByKindThenIsDeleted) {
  const int32_t d = 20240610;
  const int32_t e = 20240603;  // earlier than d
  WriteDateFile<Org>(dir_, 1, d, {MakeOrg(600000, d, 11), MakeOrg(1, d, 21)});
  WriteDateFile<Org>(dir_, 1, e, {MakeOrg(600000, e, 10), MakeOrg(1, e, 20)});
  WriteDateFile<RDataRecords_STK_ZX_K>(dir_, 2, d, {MakeZx(600000, d, 5)});
  // The newer org date is listed first and the zx line sits between the two org lines, so the
  // expected batches prove both grouping by kind and sorting by date.
  SetList("20240610.org\n20240610.zx\n20240603.org\n");

  std::vector<std::pair<int, bool>> list_present;  // per batch: kind, list still there
  TMergeOptions options;
  // Runs during the merge and records whether the list still exists at that moment, which the
  // final state alone could not show.
  options.after_batch = [&](const TMergeBatch& b) { list_present.emplace_back(b.kind, ListExists()); };
  const TMergeReport report = Merge(options);

  ASSERT_EQ(report.batches.size(), 2u);
  EXPECT_EQ(report.batches[0].kind, 1);
  EXPECT_EQ(report.batches[0].dates, (std::vector<int32_t>{e, d}));
  EXPECT_EQ(report.batches[1].kind, 2);
  EXPECT_EQ(report.batches[1].dates, (std::vector<int32_t>{d}));
  // The list goes after the mid-term pass, not before.
  EXPECT_EQ(list_present, (std::vector<std::pair<int, bool>>{{1, true}, {2, true}}));
  EXPECT_TRUE(report.list_deleted);
  EXPECT_FALSE(ListExists());

  EXPECT_EQ(OrgDates(600000), (std::vector<int32_t>{e, d}));
  EXPECT_EQ(OrgDates(1), (std::vector<int32_t>{e, d}));
  std::vector<RDataRecords_STK_ZX_K> zx;
  ASSERT_TRUE(ReadStkKFile(GetStkFileNameOfCode(2, 600000), zx));
  ASSERT_EQ(zx.size(), 1u);
  EXPECT_EQ(zx[0].values[0], 5);
  // Recent per-date files stay for the stock manager.
  EXPECT_TRUE(FileExists(GetHistoryFileName(1, "20240610")));
  EXPECT_TRUE(FileExists(GetHistoryFileName(2, "20240610")));
}

// All cases share one directory, and each rewrites the list the previous merge consumed. A listed
// date without a file still forms a batch, while lines with an unknown kind or a bad date form
// none.
TEST_F(HistoryMergeTest, OddListsAreConsumedWithoutEffect) {
  struct Case {
    const char* name;
    std::string list;
    size_t batches;
  };
  // Code 0 is never written to a per-stock file.
  WriteDateFile<Org>(dir_, 1, 20240610, {MakeOrg(600000, 20240610, 1), MakeOrg(0, 20240610, 9)});
  const Case cases[] = {
      {"empty", "", 0},
      {"blank lines", "\n  \n", 0},
      {"no history kind", "20240610.txt\nreadme\n", 0},
      {"date not a number", "abc.org\n", 0},
      {"same date twice", "20240610.org\r\n20240610.org\r\n", 1},
      {"missing file", "20240611.org\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetList(c.list);
    const TMergeReport report = Merge();
    EXPECT_EQ(report.batches.size(), c.batches);
    if (c.batches == 1) {
      EXPECT_EQ(report.batches[0].dates.size(), 1u);
    }
    EXPECT_FALSE(ListExists());
  }
  // Only the duplicate-line case names this date, so a single entry shows that listing it twice
  // adds one bar, not two.
  EXPECT_EQ(OrgDates(600000), std::vector<int32_t>{20240610});
  EXPECT_FALSE(FileExists(GetStkFileNameOfCode(1, 0)));
  EXPECT_EQ(Merge().batches.size(), 0u);  // no list: nothing
}

TEST_F(HistoryMergeTest, ManyDatesGoInBatchesOf500LowestFirst) {
  std::string list;
  // 1200 consecutive weekdays from Monday 2000-01-03 (the exchanges' bars
  // never fall on a weekend).
  const auto date_of = [](int i) { return conv::DateToYmd(conv::EncodeDate(2000, 1, 3) + i / 5 * 7 + i % 5); };
  for (int i = 1199; i >= 0; --i) {  // listed newest first
    const int32_t date = date_of(i);
    WriteDateFile<Org>(dir_, 1, date, {MakeOrg(600000, date, i + 1)});
    list += std::to_string(date) + ".org\n";
  }
  SetList(list);
  const TMergeReport report = Merge();
  ASSERT_EQ(report.batches.size(), 3u);
  const size_t sizes[] = {500, 500, 200};
  for (size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(report.batches[b].dates.size(), sizes[b]);
    // Batches continue across the whole sorted range: batch 2 has to begin at index 1000, 1400
    // days after the start.
    EXPECT_EQ(report.batches[b].dates.front(), date_of(static_cast<int>(b * 500)));
    EXPECT_TRUE(std::is_sorted(report.batches[b].dates.begin(), report.batches[b].dates.end()));
  }
  EXPECT_EQ(OrgDates(600000).size(), 1200u);
  EXPECT_EQ(report.files_deleted, 1200);  // all far older than 100 days
  EXPECT_FALSE(ListExists());
}

TEST_F(HistoryMergeTest, OnlyMergedFilesOlderThan100DaysAreDeleted) {
  // With the clock at 2024-06-15 this is 2024-01-17, well past the 100-day limit, while yesterday
  // is 2024-06-14. The exact boundary is not exercised.
  const int32_t old_date = conv::DateToYmd(conv::IncDay(Now(), -150));
  const int32_t yesterday = conv::DateToYmd(conv::IncDay(Now(), -1));
  WriteDateFile<Org>(dir_, 1, old_date, {MakeOrg(1, old_date, 1)});
  WriteDateFile<Org>(dir_, 1, yesterday, {MakeOrg(1, yesterday, 2)});
  SetList(std::to_string(old_date) + ".org\n" + std::to_string(yesterday) + ".org\n");
  const TMergeReport report = Merge();
  EXPECT_EQ(report.files_deleted, 1);
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, std::to_string(old_date))));
  EXPECT_TRUE(FileExists(GetHistoryFileName(1, std::to_string(yesterday))));
  EXPECT_EQ(OrgDates(1), (std::vector<int32_t>{old_date, yesterday}));
}

TEST_F(HistoryMergeTest, AFileThatCouldNotBeMergedEverywhereStaysListed) {
  const int32_t old_date = conv::DateToYmd(conv::IncDay(Now(), -150));
  // a second old file, merged fine
  const int32_t other = conv::DateToYmd(conv::IncDay(Now(), -149));
  WriteDateFile<Org>(dir_, 1, old_date, {MakeOrg(1, old_date, 1), MakeOrg(2, old_date, 2)});
  WriteDateFile<Org>(dir_, 1, other, {MakeOrg(1, other, 3)});
  // Gives stock 2 existing content, so the check after the failed save can tell an untouched file
  // from an emptied one.
  const int32_t early = 20230103;  // already in stock 2's file
  ASSERT_TRUE(WriteStkKFile<Org>(GetStkFileNameOfCode(1, 2), std::vector{MakeOrg(2, early, 1)}, false));
  const std::string line = std::to_string(old_date) + ".org";
  SetList(line + "\n" + std::to_string(other) + ".org\n");

  TMergeReport report;
  {
    // Stock 2's file stays locked through every retry of its merge-save.
    LockedFile hold;
    // The lock has to cover the whole first merge and end with this block, because stock 2's file
    // is read and merged again afterwards.
    ASSERT_TRUE(hold.Open(GetStkFileNameOfCode(1, 2), OpenMode::kReadWrite));
    report = Merge();
  }
  EXPECT_EQ(report.stocks_failed, 1);
  // Stock 1 receives old_date even though stock 2 fails on the same dated file, so the second
  // merge meets that bar for stock 1 again.
  EXPECT_EQ(OrgDates(1), (std::vector<int32_t>{old_date, other}));
  EXPECT_EQ(OrgDates(2), std::vector<int32_t>{early});
  // The failed date's file and line stay, although the date is old.
  EXPECT_TRUE(FileExists(GetHistoryFileName(1, std::to_string(old_date))));
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, std::to_string(other))));
  EXPECT_EQ(List(), line + "\n");

  // The next merge succeeds and consumes it.
  report = Merge();
  EXPECT_EQ(report.stocks_failed, 0);
  EXPECT_EQ(OrgDates(2), (std::vector<int32_t>{early, old_date}));
  EXPECT_FALSE(ListExists());
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, std::to_string(old_date))));
}

TEST_F(HistoryMergeTest, LinesAppendedDuringAMergeAreKept) {
  WriteDateFile<Org>(dir_, 1, 20240610, {MakeOrg(1, 20240610, 1)});
  SetList("20240610.org\n");
  TMergeOptions options;
  // One kind and one date make a single batch, so this runs once and each line is appended once.
  // The merge may drop only the line it started with, which is why the list survives.
  options.after_batch = [](const TMergeBatch&) {
    AppendDownDate("20240611.org");
    AppendDownDate("20240611.zx");
  };
  const TMergeReport report = Merge(options);
  EXPECT_FALSE(report.list_deleted);
  EXPECT_EQ(List(), "20240611.org\n20240611.zx\n");

  // Appending creates the list and its folder when missing.
  ASSERT_TRUE(DeleteFileAt(GetDownDateFileName()));
  AppendDownDate("20240612.org");
  EXPECT_EQ(List(), "20240612.org\n");
}

TEST_F(HistoryMergeTest, NewestCopiesFollowTheDownloadedDate) {
  WriteDateFile<Org>(dir_, 1, 20240610, {MakeOrg(1, 20240610, 1)});
  WriteDateFile<RDataRecords_STK_ZX_K>(dir_, 2, 20240610, {MakeZx(1, 20240610, 1)});
  dir_.Write("qazxsj.dx", "old");
  // Only org and zx files exist for this date. The older dx copy must therefore stay as it was,
  // and no fy copy may appear.
  CopyNewestHistoryFiles("20240610");
  EXPECT_EQ(dir_.Read("qazxsj.org"), dir_.Read("History/20240610.org"));
  EXPECT_EQ(dir_.Read("qazxsj.zx"), dir_.Read("History/20240610.zx"));
  EXPECT_EQ(dir_.Read("qazxsj.dx"), "old");
  EXPECT_FALSE(FileExists(ProgramPath("qazxsj.fy")));
}

}  // namespace
}  // namespace history_merge_test
}  // namespace qa
