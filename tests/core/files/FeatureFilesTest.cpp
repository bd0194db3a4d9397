/*
 * Exercises the readers and writers of the feature files: fixed-size binary records, delimited
 * text lines and a sectioned information text. One template takes each binary format through
 * encoding, writing, reading and truncation, while the text formats are checked with good and bad
 * lines and with the exact bytes written. Further tests load files into a stock, a stock manager
 * or a list and check what remains after a failed load. All tests use a temporary program folder
 * and a fake clock that stays installed for the life of the fixture.
 */
#include "core/files/FeatureFiles.h"

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/RecordList.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace feature_files_test {
namespace {

class FeatureFilesTest : public ::testing::Test {
 protected:
  // Reduces the log path to its file name, because dir_.Read takes names relative to the program
  // folder.
  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }

  test::TempDir dir_{/*as_program_dir=*/true};
  // A day count with the time of day as its fraction, so .5 is noon. A test that depends on the
  // date sets its own moment.
  FakeClock clock_{45000.5};
  // Declared after clock_, which it refers to. Members are destroyed in reverse order, so the
  // clock is still alive when this one goes.
  ScopedClock scoped_{clock_};
};

// Gives the stored form of a record, which lets the tests compare records byte for byte instead of
// field by field.
template <typename T>
std::string Encoded(const T& r) {
  std::string s;
  ByteWriter w(s);
  r.EncodeTo(w);
  return s;
}

// A record filled with the byte pattern seed, seed+1, ... through its codec.
template <typename T>
T Patterned(uint8_t seed) {
  std::string bytes(T::kSize, '\0');
  // Each byte is 7 above the one before, modulo 256: seed 1 gives 1, 8, 15. Neighbouring bytes
  // differ, so a shifted or swapped field shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(seed + i * 7);
  T r;
  ByteReader rd(bytes);
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this function
  // returns a record.
  EXPECT_TRUE(r.DecodeFrom(rd));
  return r;
}

// Every record file: encode and decode are inverse, byte for byte; a file of
// whole records reads back; every truncated file reads as empty; writers
// refuse an empty array.
template <typename T>
void CheckRecordFile(const std::string& path,
                     const std::function<bool(const std::string&, std::vector<T>&)>& read,
                     const std::function<bool(const std::string&, std::span<const T>)>& write) {
  // Two different seeds, so that a reader returning the first record twice, or both in the wrong
  // order, is caught.
  std::vector<T> records{Patterned<T>(1), Patterned<T>(90)};
  // The cuts below are computed from kSize, so the codec must write exactly that many bytes.
  ASSERT_EQ(Encoded(records[0]).size(), T::kSize);
  ASSERT_TRUE(write(path, records));
  std::vector<T> back;
  ASSERT_TRUE(read(path, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(Encoded(back[0]), Encoded(records[0]));
  EXPECT_EQ(Encoded(back[1]), Encoded(records[1]));
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  // The file is the bare records one after the other, with no header and no trailer.
  EXPECT_EQ(bytes, Encoded(records[0]) + Encoded(records[1]));
  // One byte, one byte short of a record, one byte over it, and one byte short of two. The last
  // two cuts contain a whole first record, which still must not be returned.
  for (size_t cut : {size_t{1}, T::kSize - 1, T::kSize + 1, 2 * T::kSize - 1}) {
    ASSERT_TRUE(ReplaceFileAtomic(path, std::string_view(bytes).substr(0, cut)));
    EXPECT_FALSE(read(path, back)) << cut;
    // Before the first cut back holds two records, so this also shows that a failed read clears
    // its output.
    EXPECT_TRUE(back.empty());
  }
  EXPECT_FALSE(write(path + ".none", {}));
  EXPECT_FALSE(FileExists(path + ".none"));
  EXPECT_FALSE(read(path + ".missing", back));
}

template <typename T>
bool WriteRaw(const std::string& path, std::span<const T> r) {
  std::string s;
  for (const T& x : r) s += Encoded(x);
  // The empty check comes first, so an empty array creates no file, as CheckRecordFile demands of
  // every writer.
  return !r.empty() && ReplaceFileAtomic(path, s);
}

TEST_F(FeatureFilesTest, EveryRecordFileRoundTripsAndTruncatedFilesReadEmpty) {
  // One path serves all formats, since each check writes the file before reading it.
  const std::string p = dir_.Sub("f.dat");
  CheckRecordFile<RDataRecords_KXBZ>(p, ReadKxbzFile, WriteKxbzFile);
  CheckRecordFile<RDataRecords_ZXRQ>(p, ReadDateRecordFile, WriteDateRecordFile);
  CheckRecordFile<RDataRecords_DYWQ_GDDRQ>(p, ReadGddrqFile, WriteGddrqFile);
  CheckRecordFile<RDataRecords_DYWQ_ZQTS>(p, ReadZqtsFile, WriteZqtsFile);
  CheckRecordFile<RDataRecords_JHJJ>(p, ReadJhjjFile, WriteJhjjFile);
  CheckRecordFile<RDataRecords_DYWQ_XX>(p, ReadDywqXxFile, WriteDywqXxFile);
  // The lambda fixes the third argument to false. With true an empty array would create a file,
  // and the helper's refusal check would fail.
  CheckRecordFile<RDataRecords_DYWQ_ZB_C>(
      p, ReadDywqZbCFile,
      [](const std::string& path, std::span<const RDataRecords_DYWQ_ZB_C> r) { return WriteDywqZbCFile(path, r, false); });
  // The two read-only formats, written here by hand.
  CheckRecordFile<RDataRecords_STK_RX_WJ>(p, ReadDayFile, WriteRaw<RDataRecords_STK_RX_WJ>);
  CheckRecordFile<RDataRecords_GPDM_A>(p, ReadCodeListBinary, WriteRaw<RDataRecords_GPDM_A>);
}

// Round trips alone would pass if encode and decode agreed on a wrong layout, so the positions are
// pinned here.
TEST_F(FeatureFilesTest, FieldsSitAtTheirStoredOffsets) {
  RDataRecords_DYWQ_ZB_C c{};
  c.signal_type = 47;
  c.signal_value = 0x1234;
  c.code = 600000;
  c.period = 3;
  c.days = 9;
  c.date = 20240102;
  c.time = 93000;
  const std::string b = Encoded(c);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 47);
  // Fields follow each other without padding: the type takes one byte, so the 16-bit value starts
  // at offset 1 and the code at 3.
  EXPECT_EQ(DecodeFixed16(reinterpret_cast<const uint8_t*>(b.data() + 1)), 0x1234);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(b.data() + 3)), 600000);
  // The code fills bytes 3 to 6 and the period byte 7, which puts the days at 8. The date then
  // fills 9 to 12 and the time starts at 13.
  EXPECT_EQ(b[8], 9);
  EXPECT_EQ(DecodeInt32(reinterpret_cast<const uint8_t*>(b.data() + 13)), 93000);

  RDataRecords_JHJJ j{600000, 20240102, 700, 900};
  const std::string jb = Encoded(j);
  // Two 4-byte fields and one 8-byte volume come first, so the closing volume starts at 16 and the
  // record is 24 bytes long. The reader below gets 23.
  EXPECT_EQ(DecodeInt64(reinterpret_cast<const uint8_t*>(jb.data() + 16)), 900);
  // A short input fails the reader and leaves the record alone.
  ByteReader r(std::string_view(jb).substr(0, 23));
  EXPECT_FALSE(j.DecodeFrom(r));
  EXPECT_EQ(int64_t{j.close_volume}, 900);
}

TEST_F(FeatureFilesTest, EmptyPointFileIsCreatedOnlyWhenAsked) {
  const std::string p = GetGddFileName(600000, 20240102);
  EXPECT_FALSE(WriteDywqZbCFile(p, {}, false));
  EXPECT_FALSE(FileExists(p));
  EXPECT_TRUE(WriteDywqZbCFile(p, {}, true));
  // Zero bytes: the file's existence is the only thing recorded for a day without points.
  EXPECT_EQ(FileSize(p), 0);
  // Starts with one point, so that the empty result below proves the reader cleared it.
  std::vector<RDataRecords_DYWQ_ZB_C> points{RDataRecords_DYWQ_ZB_C{}};
  // False is also the answer for a missing file, so a caller who must tell the two apart has to
  // check for the file itself.
  EXPECT_FALSE(ReadDywqZbCFile(p, points));  // an empty day: no points
  EXPECT_TRUE(points.empty());
}

TEST_F(FeatureFilesTest, ZnjgLines) {
  struct Case {
    const char* line;
    bool ok;
    uint8_t type = 0, period = 0;
    int32_t days = 0, sell_date = 0;
    const char* text = "";
  };
  // A line of four fields takes its type and period from the caller, here 7 and 0. A full line of
  // ten fields overrides them: the row ending in ★ 12 yields type 12, period 3, 9 days and sell
  // date 20180820.
  const Case cases[] = {
      {"20180819|93000|1|5", true, 7, 0, 0, 0, ""},
      {"0|93000|1|5", false},
      {"20180819|-1|1|5", false},
      {"20180819|93000|1|-5", false},
      {"20180819|93000|1", false},
      {"", false},
      {"x|93000|1|5", false},
      {" 20180819 | 93000 |1|5 ", true, 7, 0, 0, 0, ""},
      {"20180819|93000|1|5|12|20180820|100000|3|9|★ 12", true, 12, 3, 9, 20180820, "★ 12"},
      {"20180819 93000|1|5|6", false},  // blanks do not split
      {"20180819|93000|1|5|12|0|0|3|9|a|b ", true, 12, 3, 9, 0, "a|b"},  // the text keeps its delimiters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RDataRecord_DYWQ_ZB_A item;
    ASSERT_EQ(ParseZnjgLine(c.line, 7, 0, '|', item, 0), c.ok);
    // For a rejected line only the result is checked; the contents of item are not.
    if (!c.ok) continue;
    EXPECT_EQ(item.ReportDate, 20180819);
    EXPECT_EQ(item.SignalValue, 5);
    EXPECT_EQ(item.SignalType, c.type);
    EXPECT_EQ(item.DateType, c.period);
    EXPECT_EQ(item.DateDays, c.days);
    EXPECT_EQ(item.SellDate, c.sell_date);
    EXPECT_EQ(item.ShowSignalValue, c.text);
  }
}

TEST_F(FeatureFilesTest, SignalItemTextRoundTripsInGbkWithCrLf) {
  const std::string p = GetZnjgFileNameOfCode(600000, 0, 0, true, false, 47);
  RDataRecord_DYWQ_ZB_A a;
  a.ReportDate = 20240102;
  a.ReportTime = 93500;
  a.SignalSign = 1;
  a.SignalValue = 8;
  a.SignalType = 47;
  a.SellDate = 20240105;
  a.DateType = 3;
  a.DateDays = 9;
  a.ShowSignalValue = "强势";
  RDataRecord_DYWQ_ZB_A broken = a;
  broken.ShowSignalValue = "强\r\n势";
  const std::vector<RDataRecord_DYWQ_ZB_A> items{a, a};
  // An empty list is refused, as with the binary writers.
  EXPECT_FALSE(SaveDywqZbAText(p, {}, true));
  ASSERT_TRUE(SaveDywqZbAText(p, items, true));
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(p, raw));
  // The zero after the sell date is a field this test leaves unset. The comparison is on GBK
  // bytes, so a file written in UTF-8 would fail.
  EXPECT_EQ(raw.substr(0, raw.find("\r\n")), Utf8ToGbk("20240102|93500|1|8|47|20240105|0|3|9|强势"));
  std::vector<RDataRecord_DYWQ_ZB_A> back;
  // The caller passes 0 days, yet 9 is expected below, because a full line carries its own.
  ASSERT_TRUE(ReadZnjgFile(p, 1, 0, back, 0));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].ShowSignalValue, "强势");
  EXPECT_EQ(back[1].DateDays, 9);
  ASSERT_TRUE(SaveDywqZbAText(p, std::vector{broken}, true));  // a line break stays inside its line
  ASSERT_TRUE(ReadZnjgFile(p, 1, 0, back, 0));
  ASSERT_EQ(back.size(), 1u);
  // The CR and the LF each became one blank, hence two blanks between the characters. Left in,
  // they would have split the item over two lines.
  EXPECT_EQ(back[0].ShowSignalValue, "强  势");
  // Four fields without the by-code flag; a bare LF reads as well.
  ASSERT_TRUE(SaveDywqZbAText(p, items, false));
  ASSERT_TRUE(ReadWholeFile(p, raw));
  EXPECT_EQ(raw, "20240102|93500|1|8\r\n20240102|93500|1|8\r\n");
  ASSERT_TRUE(ReplaceFileAtomic(p, std::string_view("bad\n20240102|1|1|8\n")));
  // The short line lacks type, period and days, so the caller's 5, 2 and 4 stand in; the line
  // reading bad is skipped without failing the file.
  ASSERT_TRUE(ReadZnjgFile(p, 5, 2, back, 4));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].SignalType, 5);
  EXPECT_FALSE(ReadZnjgFile(dir_.Sub("none.znjg"), 5, 2, back, 4));
}

TEST_F(FeatureFilesTest, TrafficLightLines) {
  const std::string p = GetHldFileName("600000", true);
  // Neither file exists yet: the second path is returned without its existence being required.
  EXPECT_EQ(PickFeatureFile(GetHldFileName("600000", false), p), p);  // STK first, when there
  ASSERT_TRUE(ReplaceFileAtomic(p, std::string_view("20240102,1,2\r\n"        // three numbers
                                                   "20240103,1,2,-3\r\n"     // a negative value
                                                   "0,1,2,3\r\n"             // no date
                                                   "20240104,0,0,0\r\n"      // counts
                                                   "20240105,x,1,1\r\n"      // no number
                                                   "20240106,4,5,6,7\n")));  // extra field, LF
  std::vector<RDataRecords_HLD> r;
  ASSERT_TRUE(ReadHldFile(p, r));
  // Only the lines of 20240104 and 20240106 remain. Zero is a valid value, a negative one is not.
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].report_date, 20240104);
  EXPECT_EQ(r[1].value3, 6);
  ASSERT_TRUE(SaveHldFile(p, r));
  // Saving writes four numbers and CRLF, so the extra 7 and the bare LF of the input are gone.
  EXPECT_EQ(dir_.Read("Temp/HLD/600000.hld"), "20240104,0,0,0\r\n20240106,4,5,6\r\n");
  ASSERT_TRUE(SaveHldFile(GetHldFileName("600000", false), r));
  // Both files exist now, and the one under STK wins over the one under Temp.
  EXPECT_EQ(PickFeatureFile(GetHldFileName("600000", false), p), GetHldFileName("600000", false));
  EXPECT_FALSE(SaveHldFile(p, {}));
  // The write's own result: a folder that cannot be made fails, whatever exists.
  ASSERT_TRUE(ReplaceFileAtomic(dir_.Sub("plain"), std::string_view("x")));
  EXPECT_FALSE(SaveHldFile(dir_.Sub("plain/600000.hld"), r));
}

TEST_F(FeatureFilesTest, InformationTextReadsTheFixedSectionsAndFillsType127) {
  const std::string p = GetDywqXxTextFileName();
  // In HIGH only keys 1 and 3 count: a zero, non-numeric or absent key and an empty text are
  // dropped, and blanks around key and text are trimmed. FXTS is a section the reader passes over.
  const std::string body =
      "[HIGH]\r\n1=高点一\r\n0=zero key\r\nx=not a number\r\n=no key\r\n2=\r\n\r\n3 = 高点三 \r\n"
      "[LOW]\r\n13672=低点\r\n7=低点七\r\n"
      "[FXTS]\r\n1=not read\r\n"
      "[NLTX]\r\n5=" + std::string(300, 'a') + "信息" + std::string(200, 'b') + "\r\n";
  // Starts at a value that neither failure produces, so 0 and -1 below must have been written by
  // the reader.
  int32_t version = 7;
  std::vector<RDataRecords_DYWQ_XX> recs;
  // Version 0 (and a missing file) fail even with complete sections.
  ASSERT_TRUE(ReplaceFileAtomic(p, Utf8ToGbk("[DYWQ]\r\nVersion=0\r\n" + body)));
  EXPECT_FALSE(ReadDywqXxText(p, version, recs));
  EXPECT_EQ(version, 0);
  EXPECT_FALSE(ReadDywqXxText(dir_.Sub("none.txt"), version, recs));
  // A missing file gives -1, which keeps it apart from a file that states version 0.
  EXPECT_EQ(version, -1);
  // Section and key names are matched without regard to letter case.
  ASSERT_TRUE(ReplaceFileAtomic(p, Utf8ToGbk("[dywq]\r\nversion=3\r\n" + body)));
  ASSERT_TRUE(ReadDywqXxVersion(p, version));
  EXPECT_EQ(version, 3);
  ASSERT_TRUE(ReadDywqXxText(p, version, recs));
  ASSERT_EQ(recs.size(), 5u);  // HIGH 1, 3; LOW 13672, 7; NLTX 5
  EXPECT_EQ(DywqXxText(recs[1]), "高点三");
  int index = -1;
  ASSERT_TRUE(FindDywqXxRecord(recs, 123, 5, index));
  // Cut at 400 bytes on a character boundary: 300 a, 信息 (4 bytes), 96 b.
  EXPECT_EQ(DywqXxText(recs[static_cast<size_t>(index)]), std::string(300, 'a') + "信息" + std::string(96, 'b'));
  // Type 47 has no record because the FXTS section was not read, although the file holds an entry
  // 1 there.
  EXPECT_FALSE(FindDywqXxRecord(recs, 47, 1, index));

  // Without the fill file there is no fill; with it, three triples: one
  // fills, one finds no source, one is of another type.
  ASSERT_TRUE(LoadDywqXxText(version, recs));
  EXPECT_EQ(recs.size(), 5u);
  // The first triple copies the text of entry 13672 to a new record of type 127, entry 2. Source
  // 99 does not exist, and the unparsable last line is skipped.
  ASSERT_TRUE(ReplaceFileAtomic(GetDywqXxFillFileName(),
                                std::string_view("# type,entry,source\n127,2,13672\n127,3,99\n126,4,7\nbad\n")));
  ASSERT_TRUE(LoadDywqXxText(version, recs));
  ASSERT_EQ(recs.size(), 6u);
  ASSERT_TRUE(FindDywqXxRecord(recs, 127, 2, index));
  EXPECT_EQ(DywqXxText(recs[static_cast<size_t>(index)]), "低点");
  // An own type-127 text is kept.
  std::vector<DywqXxFill> fill{{127, 2, 7}};
  // Entry 2 of type 127 exists since the load above, so nothing is filled and the returned count
  // is 0.
  EXPECT_EQ(ApplyDywqXxFill(recs, fill), 0u);
}

TEST_F(FeatureFilesTest, CodeListTextAndFlags) {
  struct FlagCase {
    const char* field;
    uint8_t flags;
  };
  // Value 2 needs a part that is exactly Z: the tab splits the sixth field into a and "Z,b", so it
  // gets 0. The two fields with doubled commas get 1 as well, making 3.
  const FlagCase flags[] = {{"", 0},      {"Z", 2},         {"A Z", 2},   {"A,,Z", 3},
                            {"Z;X", 2},   {"a\tZ,b", 0},    {"a\tZ", 2},
                            {",Z", 0},    {"Z,,", 3},       {"  ", 0}};  // a tab wins; a leading comma does not split
  for (const FlagCase& c : flags) EXPECT_EQ(CodeListFlags(c.field), c.flags) << c.field;

  ASSERT_TRUE(ReplaceFileAtomic(dir_.Sub("MyStockCodeEx.txt"),
                                Utf8ToGbk("A股|600000|浦发银行|PFYH|5|Z\r\n"
                                          "A股|0|零|L|0|Z\r\n"
                                          "single\r\n"
                                          "B股|900901|云赛B股\r\n")));
  std::vector<RDataRecord_GPDM> entries;
  ASSERT_TRUE(ReadCodeListText(dir_.Sub("MyStockCodeEx.txt"), entries, '|'));
  // The zero code and the line with a single field are dropped. Three fields are enough, and the
  // missing short name, value and flags keep no line out.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "浦发银行");
  EXPECT_EQ(entries[0].flags, 2);
  EXPECT_EQ(entries[0].value, 5);
  EXPECT_EQ(entries[1].short_name, "");

  TStockManager manager;
  ASSERT_TRUE(RenameFileAt(dir_.Sub("MyStockCodeEx.txt"), dir_.Sub("codes.TXT")));
  ASSERT_TRUE(LoadCodeListFile(manager, 0, dir_.Sub("codes.TXT")));  // extension in any case
  ASSERT_NE(manager.FindStockByIntCode(600000), nullptr);
  EXPECT_EQ(manager.FindStockByIntCode(600000)->ListFlags(), 2);
  const RDataRecords_GPDM_A bin = RDataRecords_GPDM_A::Make(1, "平安银行");
  std::string b;
  ByteWriter w(b);
  bin.EncodeTo(w);
  // The same loader takes the binary form, a bare encoded record, under the .dat extension.
  ASSERT_TRUE(ReplaceFileAtomic(dir_.Sub("codes.dat"), b));
  ASSERT_TRUE(LoadCodeListFile(manager, 0, dir_.Sub("codes.dat")));
  EXPECT_EQ(manager.GetStockNameByIntCode(1), "平安银行");
  EXPECT_FALSE(LoadCodeListFile(manager, 0, dir_.Sub("none.txt")));
}

TEST_F(FeatureFilesTest, DayFileReplacesDaysOnlyAfterAWholeRead) {
  TStock stock("hk00700", 4);
  // A day that appears in none of the files below, so its survival or removal shows whether the
  // days were replaced.
  RDataRecords_STK_ORG_K old{};
  old.code = stock.Code();
  old.date = 20200101;
  old.base.close = 5;
  ASSERT_TRUE(stock.MergeOrgRecord(old, kSourceLocal));
  const std::string path = GetDataFileName(4, kMarketDataDay, "hk00700", 0);

  // Missing: false, silent, days kept.
  EXPECT_FALSE(LoadDataFromDayFile(stock));
  EXPECT_EQ(stock.DayCount(), 1);
  // 81 bytes: logged, days kept.
  ASSERT_TRUE(ReplaceFileAtomic(path, std::string(81, '\1')));
  EXPECT_FALSE(LoadDataFromDayFile(stock));
  EXPECT_EQ(stock.DayCount(), 1);
  EXPECT_NE(LogText().find("LoadDataFromDayFile文件数据错误: hk00700"), std::string::npos);

  std::string bytes;
  ByteWriter w(bytes);
  for (int32_t d : {20240102, 20240103}) {
    RDataRecords_STK_RX_WJ bar{d, 10, 12, 9, 11, 100, 1000, 10};
    bar.EncodeTo(w);
  }
  ASSERT_TRUE(ReplaceFileAtomic(path, bytes));
  ASSERT_TRUE(LoadDataFromDayFile(stock));
  // Two days and not three: the day of 2020 is gone, so the file replaces the days instead of
  // merging into them.
  ASSERT_EQ(stock.DayCount(), 2);
  EXPECT_EQ(stock.Days(1)->key_date, 20240103);
  EXPECT_EQ(stock.Days(1)->base.close, 11);
  EXPECT_EQ(stock.Days(1)->base.high, 12);
  // The bar before closed at 11, so the 10 is not carried over from that close.
  EXPECT_EQ(stock.Days(1)->base.prev_close, 10);
  EXPECT_EQ(stock.Days(1)->source[kSrcBase], kSourceLocal);
}

TEST_F(FeatureFilesTest, CallAuctionFileLoadsIntoTheList) {
  const std::string p = GetStkKindFileName(79, "600000", false, "");
  const std::vector<RDataRecords_JHJJ> recs{{600000, 20240102, 1, 2}, {600000, 20240103, 3, 4}};
  ASSERT_TRUE(WriteJhjjFile(p, recs));
  TDataList_JHJJ list;
  // A record the file does not hold: with false it stays beside the two loaded ones, giving 3, and
  // with true it goes, giving 2.
  list.Add(RDataRecords_JHJJ{1, 1, 0, 0});
  ASSERT_TRUE(LoadJhjjFile(p, list, false));
  EXPECT_EQ(list.Count(), 3);
  ASSERT_TRUE(LoadJhjjFile(p, list, true));
  EXPECT_EQ(list.Count(), 2);
  int index = -1;
  EXPECT_TRUE(list.FindByCodeDate(600000, 20240103, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.FindByCodeDate(600000, 20240104, index));
  // On a miss the index is 2, one past the last record, where the later date would belong.
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(LoadJhjjFile(p + "x", list, true));
  // A failed load leaves the list as it was, even when asked to clear it first.
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(FeatureFilesTest, FileOfTodayComparesDatesOnly) {
  const std::string p = dir_.Sub("today.zxrq");
  EXPECT_FALSE(IsFileOfToday(p));
  ASSERT_TRUE(ReplaceFileAtomic(p, std::string_view("x")));
  TDateTime written = 0;
  ASSERT_TRUE(GetFileDateTime(p, written));
  // The file system stamps the file with real time, not with the fake clock, so the day is taken
  // from the file and the clock is set around it.
  const double day = static_cast<double>(conv::Trunc(written));
  clock_.SetMarketNow(day + 0.99);  // late on the same day
  EXPECT_TRUE(IsFileOfToday(p));
  clock_.SetMarketNow(day - 1);  // written "tomorrow" counts too
  EXPECT_TRUE(IsFileOfToday(p));
  // One day later the file is old, whatever time of day it was written.
  clock_.SetMarketNow(day + 1);
  EXPECT_FALSE(IsFileOfToday(p));
}

}  // namespace
}  // namespace feature_files_test
}  // namespace qa

namespace qa {
namespace feature_files_test {
namespace {

// Damaged text files: every text reader skips what it cannot read and goes on.
TEST_F(FeatureFilesTest, TextReadersSurviveGarbage) {
  // The first text states its length of 11, because it contains a NUL at which a plain literal
  // would end.
  const std::string garbage[] = {
      std::string("\x81\r\n\xFE|\xFF|\0|\x80\n", 11),  // half characters, NUL, lone lead bytes
      std::string(100000, '|'),                           // one long line of delimiters
      "\r\r\r\n\n[DYWQ\nVersion=\n[HIGH]\n=\n9999999999=x\n65536=x\n",
      "20240102|93000|1|5|x|y|z|w|v|t\n20240102,1,2,3,4\n",
  };
  for (const std::string& g : garbage) {
    const std::string p = dir_.Sub("g.txt");
    ASSERT_TRUE(ReplaceFileAtomic(p, g));
    std::vector<RDataRecord_DYWQ_ZB_A> items;
    std::vector<RDataRecords_HLD> hld;
    std::vector<RDataRecord_GPDM> codes;
    std::vector<RDataRecords_DYWQ_XX> xx;
    std::vector<DywqXxFill> fill;
    int32_t version = 0;
    (void)ReadZnjgFile(p, 1, 0, items, 0);
    (void)ReadHldFile(p, hld);
    (void)ReadCodeListText(p, codes, '|');
    (void)ReadDywqXxText(p, version, xx);
    (void)ReadDywqXxFillFile(p, fill);
    EXPECT_TRUE(items.empty());  // no line of these is a whole signal item
    // The last text ends in a complete comma line, so the list need not be empty; whatever is read
    // must still have a positive date.
    for (const auto& h : hld) EXPECT_GT(h.report_date, 0);
    for (const auto& c : codes) EXPECT_GT(c.code, 0);
    EXPECT_TRUE(xx.empty());
  }
}

}  // namespace
}  // namespace feature_files_test
}  // namespace qa
