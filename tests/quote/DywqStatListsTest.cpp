/*
 * Checks the pair of statistics lists, one low and one high, that hold records sorted by level.
 * Level builds a record and ImageOf writes the expected binary image independently of the code
 * under test. An image passes through ImportData into a list, and saving exports it again, wraps
 * it with a key if there is one, and writes it to a file. Refused images must leave a list
 * unchanged, and files that cannot be used are set aside. The codec hook is shared by the whole
 * process, so the fixture removes it after each test.
 */
#include "quote/DywqStatLists.h"

#include <gtest/gtest.h>

#include "core/TextLines.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qa {
namespace {

// The numbers vary with the span so that swapped rows or fields show up. Span 3 has risk 2, profit
// 4 and a second rise of 303; span 5 has 4, 6 and 305. Each record has the same shape, two spans
// of two ranges, which ImageOf relies on.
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
  // One test installs a codec whose lambda refers to that test's local variables. It must be gone
  // before the next test imports or saves, or those calls would reach destroyed variables.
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
  // These are the sizes the pair reports before any import, 5 by 4. The records of Level are
  // smaller, 2 by 2, so the lists accept other shapes than these.
  EXPECT_EQ(lists_.DayRows(), 5);
  EXPECT_EQ(lists_.RangeColumns(), 4);
  EXPECT_EQ(&GetDywqStatList(), &GetDywqStatList());
}

TEST_F(DywqStatListsTest, VersionsAreSetAndRestoredAcrossBothLists) {
  lists_.SetDataVersion(20240105);
  EXPECT_TRUE(lists_.HasVersion(20240105));
  // HasVersion needs both lists to agree. With one list at 20240105 and the other at 7 neither
  // version counts as held, until RestoreListVersions gives both lists the version of the pair
  // again.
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
  // Put overwrites a level that is already there, unlike UpdateData and ImportData, which keep the
  // first record. Four calls therefore leave three levels.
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
  // The list is emptied before the copy is read, so shared rows would show here. 305 is 300 + 5,
  // from the second span. The next call passes the null that FindRecord returns for the emptied
  // list, and the copy is refused.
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
                    [&](const TDataList_DYWQ_GLTJ_N& list, const std::string&, std::string_view key) {
                      EXPECT_EQ(key, "key");
                      saved.push_back(list.Kind());
                      return !(high_fails && list.Kind() == kDywqStatKindHigh);
                    }});
  EXPECT_TRUE(low.ImportData("image"));
  EXPECT_NE(low.FindRecord(5), nullptr);
  // Both lists need a record, because an empty list is saved without writing. The low list got its
  // record from the import above.
  lists_.FindByKind(kDywqStatKindHigh)->Put(Level(1, 1));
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
  // The span and range counts come from the first record and stand once for the whole image. The
  // input must therefore not be empty, and its records must all have the same shape.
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
  // One record takes 8 + 2 * (12 * 2 + 12) = 80 bytes, so three records and the 12-byte header
  // make 252. The third record repeats level 10 and is dropped on import, so the export is 80
  // bytes shorter.
  const std::string image = ImageOf({Level(10, 50), Level(20, 60), Level(10, 99)});
  ASSERT_EQ(image.size(), 12u + 3 * (8 + 2 * (12 * 2 + 12)));
  TDataList_DYWQ_GLTJ_N& high = *lists_.FindByKind(kDywqStatKindHigh);
  ASSERT_TRUE(high.ImportData(image));
  ASSERT_EQ(high.Count(), 2);
  EXPECT_EQ(high.Items(0), Level(10, 50));  // a level that comes twice keeps its first record
  EXPECT_EQ(high.Items(1), Level(20, 60));
  EXPECT_EQ(ExportDywqStatImage(high), ImageOf({Level(10, 50), Level(20, 60)}));
  // A refused image leaves the list as it was.
  const std::string held = ExportDywqStatImage(high);
  // Each proper prefix is tried, from 0 to 251 bytes, so a cut in the header, between records and
  // inside a number are all covered. The export after each try shows that a refused import has not
  // changed the list halfway.
  for (size_t n = 0; n < image.size(); ++n) {
    EXPECT_FALSE(high.ImportData(image.substr(0, n))) << n;
    EXPECT_EQ(ExportDywqStatImage(high), held) << n;
  }
  EXPECT_FALSE(high.ImportData(image + "x"));
  std::string no_spans = image;
  // The first four bytes are the span count. A count of zero is refused as well, although the rest
  // of the image is intact.
  no_spans.replace(0, 4, std::string(4, '\0'));
  EXPECT_FALSE(high.ImportData(no_spans));
  EXPECT_EQ(ExportDywqStatImage(high), held);
  high.Clear();
  EXPECT_EQ(ExportDywqStatImage(high), "");  // an empty list has no image
}

TEST_F(DywqStatListsTest, TheFileEnvelopeNeedsTheSameKey) {
  const std::string image = ImageOf({Level(3, 40)});
  const std::string file = WrapDywqStatImage(image, "k1");
  // The envelope is a 4-byte length, low byte first, then a header of that length (0x12 is 18) and
  // the image. One record makes an image of 12 + 80 = 92 bytes, so the file has 114.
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
  // Three bytes cannot even hold the length field, so the reader has to check the size before
  // reading it.
  EXPECT_FALSE(UnwrapDywqStatImage(file.substr(0, 3), "k1", back));
}

TEST_F(DywqStatListsTest, ListsAreSavedToAndLoadedFromTheProgramFolder) {
  test::TempDir dir(true);
  // Saving two empty lists counts as success but creates no file, which is why the load that
  // follows fails.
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
  // Another key: no statistics file; it is set aside and the low file is
  // not tried.
  const std::string written = dir.Read("HighSignalData.sld");
  // A fresh pair is used, so its count of 0 shows that nothing was taken from the file. The high
  // file is read first and its failure ends the load, so the low file stays where it is.
  TItemList_DYWQ_GLTJ wrong;
  EXPECT_FALSE(wrong.LoadFromFiles("other"));
  EXPECT_EQ(wrong.FindByKind(kDywqStatKindHigh)->Count(), 0);
  EXPECT_FALSE(FileExists(dir.Sub("HighSignalData.sld")));
  EXPECT_EQ(dir.Read("HighSignalData.sld.bad"), written);
  EXPECT_TRUE(FileExists(dir.Sub("LowSignalData.sld")));
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// Counts whose image size wraps 64 bits to the 28 bytes present: 2^30
// spans of 2^31 - 1 ranges, two records (a 50-byte file once wrapped).
std::string WrappingImage() {
  std::string image;
  ByteWriter w(image);
  // A record needs 8 + 2^30 * (12 * (2^31 - 1) + 12) bytes, which is 8 + 12 * 2^61. Two records
  // and the header make 28 + 24 * 2^61, or 28 + 3 * 2^64, and 64 bits keep just the 28. The 12
  // header bytes and 16 zeros match that, so comparing a computed size with the length is not
  // enough.
  w.PutI32(1 << 30);
  w.PutI32(0x7FFFFFFF);
  w.PutI32(2);
  return image + std::string(16, '\0');
}

// What a load leaves: the list, the file and its set-aside copy. A file
// that is no whole statistics file is set aside whole, never read again; a
// plain image is the program's own output, read with or without a key.
TEST_F(DywqStatListsTest, FilesThatAreNoWholeImageAreSetAside) {
  test::TempDir dir(true);
  const std::string image = ImageOf({Level(4, 40), Level(9, 90)});
  // Loading and setting aside are separate outcomes: the empty file does neither and stays in
  // place. A plain image loads even when a key is given.
  struct Case {
    const char* what;
    std::string bytes;
    std::string key;
    bool loads;
    bool set_aside;
  } cases[] = {
      {"one-character key", WrapDywqStatImage(image, "z"), "z", true, false},
      {"wrong key", WrapDywqStatImage(image, "k1"), "k2", false, true},
      // The statistics dialog's "非加密数据": the program's own plain output.
      {"plain file read with a key", image, "k1", true, false},
      {"plain file read plain", image, "", true, false},
      {"one byte short", WrapDywqStatImage(image.substr(0, image.size() - 1), "k"), "k", false, true},
      {"counts that wrap 64 bits", WrapDywqStatImage(WrappingImage(), "k"), "k", false, true},
      {"plain counts that wrap 64 bits", WrappingImage(), "", false, true},
      {"empty file", "", "k", false, false},
  };
  for (const Case& c : cases) {
    // The file is written anew for each case and the old copy removed, since an earlier case may
    // have renamed the one and left the other behind.
    dir.Write("s.sld", c.bytes);
    (void)DeleteFileAt(dir.Sub("s.sld.bad"));
    TDataList_DYWQ_GLTJ_N list(kDywqStatKindHigh);
    EXPECT_EQ(list.LoadData(dir.Sub("s.sld"), c.key), c.loads) << c.what;
    EXPECT_EQ(list.Count(), c.loads ? 2 : 0) << c.what;
    EXPECT_EQ(FileExists(dir.Sub("s.sld.bad")), c.set_aside) << c.what;
    EXPECT_EQ(FileExists(dir.Sub("s.sld")), !c.set_aside) << c.what;
    if (c.set_aside) {
      EXPECT_EQ(dir.Read("s.sld.bad"), c.bytes) << c.what;
    }
  }
}

// Counts from a damaged file or frame are bounded by the bytes present:
// none of these sizes anything before it is refused, and the list keeps
// what it held.
TEST_F(DywqStatListsTest, CountsBeyondTheBytesPresentAreRefused) {
  // Builds a header with the given counts and a tail of zeros. A tail of 308 is one record of 5
  // spans and 4 ranges, 8 + 5 * (12 * 4 + 12), and 32 is one of 1 span and 1 range. So in several
  // cases the length fits one record and the counts alone are wrong.
  auto counts = [](int32_t spans, int32_t ranges, int32_t records, size_t tail) {
    std::string image;
    ByteWriter w(image);
    w.PutI32(spans);
    w.PutI32(ranges);
    w.PutI32(records);
    return image + std::string(tail, '\0');
  };
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"image size wraps to the bytes present", WrappingImage()},
      {"records beyond 32 bits", counts(5, 4, 0x7FFFFFF0, 308)},
      {"spans beyond the bytes", counts(0x7FFFFFFF, 1, 1, 32)},
      {"ranges beyond the bytes", counts(1, 0x7FFFFFFF, 1, 32)},
      {"all counts at their largest", counts(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 64)},
      {"negative spans", counts(-1, 4, 1, 308)},
      {"negative ranges", counts(5, -4, 1, 308)},
      {"negative records", counts(5, 4, -1, 308)},
      {"a record's size, no records", counts(1, 1, 0, 32)},
      {"a header and nothing else", counts(1, 1, 1, 0)},
  };
  TDataList_DYWQ_GLTJ_N list(kDywqStatKindLow);
  // The list starts with a record so that a refusal which cleared it first would be noticed.
  list.Put(Level(6, 60));
  for (const Case& c : cases) {
    EXPECT_FALSE(list.ImportData(c.image)) << c.what;
    ASSERT_EQ(list.Count(), 1) << c.what;
    EXPECT_EQ(list.Items(0), Level(6, 60)) << c.what;
  }
}

TEST_F(DywqStatListsTest, SavingAnEmptyListKeepsTheFileAndNamedFilesAreUsed) {
  test::TempDir dir(true);
  dir.Write("HighSignalData.sld", "old");
  // Saving an empty list reports success and leaves the earlier file as it was, so statistics on
  // disk are not lost because nothing has been loaded yet.
  EXPECT_TRUE(lists_.FindByKind(kDywqStatKindHigh)->SaveData("", "k"));
  EXPECT_EQ(dir.Read("HighSignalData.sld"), "old");

  lists_.FindByKind(kDywqStatKindHigh)->Put(Level(2, 20));
  lists_.FindByKind(kDywqStatKindLow)->Put(Level(3, 30));
  // The high path comes first and the low path second. The levels differ, 2 and 3, so swapped
  // paths would show in the checks below.
  ASSERT_TRUE(lists_.SaveToFiles(dir.Sub("x/h.sld"), dir.Sub("x/l.sld"), ""));
  EXPECT_EQ(dir.Read("x/h.sld"), ImageOf({Level(2, 20)}));  // no key: the plain image
  TItemList_DYWQ_GLTJ back;
  ASSERT_TRUE(back.LoadFromFiles(dir.Sub("x/h.sld"), dir.Sub("x/l.sld"), ""));
  EXPECT_EQ(*back.FindByKind(kDywqStatKindLow)->FindRecord(3), Level(3, 30));
  back.ClearAll();
  EXPECT_EQ(back.GetList(0)->Count() + back.GetList(1)->Count(), 0);
  // The high file missing: the low file is not read.
  EXPECT_FALSE(back.LoadFromFiles(dir.Sub("x/none.sld"), dir.Sub("x/l.sld"), ""));
  // The lists were cleared before this load and the low file does exist, so a count of 0 proves
  // that the load stopped at the missing high file.
  EXPECT_EQ(back.FindByKind(kDywqStatKindLow)->Count(), 0);
}

TEST_F(DywqStatListsTest, FindDataInsertsTheTemplateAndUpdateDataKeepsTheFirst) {
  TDataList_DYWQ_GLTJ_N list(kDywqStatKindLow);
  int index = -1;
  EXPECT_FALSE(list.FindIndex(5, index));
  EXPECT_EQ(index, 0);
  // The template carries level 0, but the stored record gets the level asked for, 7. The returned
  // pointer leads to the stored record, so the reliability written through it is seen by the next
  // lookup.
  RSignalRecord_DYWQ_GLTJ_N* made = list.FindData(7, Level(0, 0));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Level, 7);
  EXPECT_EQ(made->Rows, Level(0, 0).Rows);
  made->Reliability = 33;
  EXPECT_EQ(list.FindData(7, Level(0, 0))->Reliability, 33);  // found, not inserted again
  EXPECT_TRUE(list.UpdateData(Level(3, 1)));
  // The result is true although nothing changed, so it does not tell a caller whether the record
  // was added.
  EXPECT_TRUE(list.UpdateData(Level(3, 2)));  // the first stays
  EXPECT_EQ(list.FindRecord(3)->Reliability, 1);
  EXPECT_TRUE(list.FindIndex(7, index));
  // Level 3 was added in front of level 7, which moved from position 0 to 1.
  EXPECT_EQ(index, 1);
  // Position 5 lies past the end of a list of two, so the insert is refused and the count stays at
  // 2.
  EXPECT_FALSE(list.InsertData(5, Level(9, 9)));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(DywqStatListsTest, TheLevelTableShowsTenthsWithTwoDecimals) {
  test::TempDir dir(true);
  // Both refusals are checked before the good save: a list with no records and a file name of
  // blanks.
  TDataList_DYWQ_GLTJ_N list(kDywqStatKindHigh);
  EXPECT_FALSE(list.SaveData_Excel(dir.Sub("t.xls")));  // empty list
  list.Put(Level(10, 60));
  list.Put(Level(11, 61));
  list.Put(Level(12, 5));
  EXPECT_FALSE(list.SaveData_Excel(" "));
  ASSERT_TRUE(list.SaveData_Excel(dir.Sub("t.xls")));
  const std::string text = dir.Read("t.xls");
  // 1 header + 3 records x 2 spans x 2 ranges, CR LF each.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 3 * 2 * 2);
  std::vector<std::string> lines;
  ASSERT_TRUE(ReadTextLines(dir.Sub("t.xls"), lines));
  EXPECT_EQ(lines[0], "级别\t可信度\t天数\t风险\t收益\t涨跌范围\t涨幅\t跌幅");
  EXPECT_EQ(lines[1], "10\t6.00\t3\t2\t4\t0\t60.00\t40.00");
  EXPECT_EQ(lines[4], "10\t6.00\t5\t4\t6\t5\t30.50\t10.00");
  EXPECT_NE(text.find("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qa
