/*
 * Checks the stock list manager through its public calls and through the raw bytes of the files it
 * reads and writes. Each fixture test runs in its own temporary program folder under a fixed
 * clock, fills a manager by calls or from a file, then compares the list order, the lookups or the
 * file size with values worked out by hand. Tests that need a second, independent state build
 * another manager over the same folder, so what passes between the two travels only through the
 * file. The history loader is a hook shared by the whole process, so it is cleared after each
 * fixture test.
 */
#include "core/StockManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/SampleStockList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// A "StockCode.dat" record as raw bytes: code, code text and name bytes.
std::string RawRecord(int32_t code, std::string_view code_text, std::string_view name_gbk) {
  // The buffer starts as zeros, so a short text or name is zero-padded. Each replace overwrites as
  // many bytes as it inserts, at most 8, which keeps the record at its full size with the text at
  // offset 4 and the name at 12. The cut counts bytes and may split a GBK character.
  std::string out(RStockCodeRecord::kSize, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(code));
  out.replace(4, std::min<size_t>(code_text.size(), 8), code_text.substr(0, 8));
  out.replace(12, std::min<size_t>(name_gbk.size(), 8), name_gbk.substr(0, 8));
  return out;
}

// Every entry of the folder, hidden ones (temporary files) included.
std::vector<std::string> AllEntries(const std::string& dir) {
  // Directory iteration has no specified order, so the names are sorted to make a comparison with
  // a fixed list possible.
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Keeps the order of the manager's list, so comparing the result checks the sorting along with the
// contents.
std::vector<std::pair<std::string, std::string>> CodesAndNames(const TStockManager& m) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& s : m.Stocks()) out.emplace_back(s->CodeText(), s->Name());
  return out;
}

// Members are built in declaration order and destroyed in reverse: the folder exists before the
// manager and outlives it, and the clock exists before the scope that takes it.
class StockManagerTest : public ::testing::Test {
 protected:
  test::TempDir dir_{true};  // program folder: files and the program log land here
  // Dates are day numbers with the time as a fraction, so this is 10:00 on 10 January 2024. The
  // divisor must stay floating point, since 10 / 24 in integers is 0.
  FakeClock clock_{conv::EncodeDate(2024, 1, 10) + 10 / 24.0};
  ScopedClock scoped_{clock_};
  TStockManager m_;

  // The loader is set through a free function, not on a manager, so it would otherwise stay
  // installed for the tests that run later.
  void TearDown() override { SetHistoryFileLoader(nullptr); }
  std::string CodeFile() const { return dir_.Sub("StockCode.dat"); }
  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }
};

// ---- "StockCode.dat" --------------------------------------------------------------------

// Files without records give exactly the two default indexes; a missing file
// gives nothing and false; a malformed size is logged.
TEST_F(StockManagerTest, StockCodeFileWithoutRecordsGivesTheTwoDefaultIndexes) {
  const std::vector<std::pair<std::string, std::string>> defaults = {{"399001", "深圳成指"},
                                                                     {"490001", "上证指数"}};
  struct Case {
    const char* what;
    std::string bytes;
    bool logged;
  };
  // Records take 20 bytes: 30 bytes is one and a half records, and the last case is 20 + 3 = 23
  // bytes. The log is read whole after each case, so the case that expects no message has to come
  // before those that write one.
  const Case cases[] = {
      {"0 bytes", "", false},
      {"30 bytes", std::string(30, '\x07'), true},
      {"one record and a torn one", RawRecord(600000, "600000", "AB") + "xyz", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStockManager m;
    dir_.Write("StockCode.dat", c.bytes);
    ASSERT_TRUE(m.LoadStockCodeFile(CodeFile()));
    EXPECT_EQ(CodesAndNames(m), defaults);
    EXPECT_EQ(LogText().find("StockCode.dat文件长度错误") != std::string::npos, c.logged);
  }

  // Unlike a file of 0 bytes, a missing file puts no default indexes in the list.
  TStockManager missing;
  EXPECT_FALSE(missing.LoadStockCodeFile(dir_.Sub("none/StockCode.dat")));
  EXPECT_EQ(missing.Count(), 0);
}

// Records with a code above 0 become stocks named from their GBK bytes; the
// stored code text is not read; codes <= 0 are skipped; a file whose records
// are all skipped still gets no defaults.
TEST_F(StockManagerTest, LoadsRecordsWithPositiveCodes) {
  // The records are stored with 600000 first, yet 000001 leads the expected list because the
  // manager sorts by code text. That text is made from the number: code 1 gives "000001" although
  // the record says "1". The spaces around the second name are trimmed.
  dir_.Write("StockCode.dat", RawRecord(600000, "XXXXXXXX", Utf8ToGbk("浦发银行")) +
                                  RawRecord(0, "000000", "zero") + RawRecord(-5, "-5", "neg") +
                                  RawRecord(1, "1", Utf8ToGbk(" 平安 ")));
  ASSERT_TRUE(m_.LoadStockCodeFile(CodeFile()));
  const std::vector<std::pair<std::string, std::string>> want = {{"000001", "平安"}, {"600000", "浦发银行"}};
  EXPECT_EQ(CodesAndNames(m_), want);
  EXPECT_EQ(m_.FindStockByCode("600000")->Initials(), "PFYH");

  TStockManager only_skipped;
  dir_.Write("StockCode.dat", RawRecord(0, "", "x"));
  ASSERT_TRUE(only_skipped.LoadStockCodeFile(CodeFile()));
  EXPECT_EQ(only_skipped.Count(), 0);
}

// A saved list loads back unchanged: four-character GBK names survive, longer
// names are cut on a character boundary, prefixed codes are not written.
TEST_F(StockManagerTest, SaveAndLoadRoundTrip) {
  m_.AddStockByCode(600000, "浦发银行", 0);
  m_.AddStockByCode(2594, "比亚迪", 0);
  // Four characters of 2 bytes each fill the 8-byte field, so only the first four of the seven
  // come back.
  m_.AddStockByCode(300750, "宁德时代新能源", 0);  // 14 GBK bytes
  // The letter takes 1 byte and three characters take 6, so 7 bytes are used and the last one
  // stays free instead of holding half a character.
  m_.AddStockByCode(688981, "A中芯国际", 0);        // 9 GBK bytes: the 4th character does not fit
  m_.AddStockByCode(1, "ST平安银", 0);               // exactly 8 bytes
  m_.AddOrUpdate("hk00700", "腾讯控股", 4);
  ASSERT_TRUE(m_.SaveStockCodeFile(CodeFile()));

  // Six stocks are in the list, but the one with the "hk" prefix is left out, which gives 5
  // records.
  EXPECT_EQ(FileSize(CodeFile()), 5 * 20);
  EXPECT_EQ(AllEntries(dir_.path()), std::vector<std::string>{"StockCode.dat"});
  std::string bytes = dir_.Read("StockCode.dat");
  // The first record is code 1 because the file follows the sorted list. The explicit length 8 is
  // needed, as a string built from the bare literal would stop at the first zero byte.
  EXPECT_EQ(bytes.substr(4, 8), std::string("000001\0\0", 8));  // code text, zero-padded

  TStockManager loaded;
  ASSERT_TRUE(loaded.LoadStockCodeFile(CodeFile()));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"000001", "ST平安银"}, {"002594", "比亚迪"}, {"300750", "宁德时代"},
      {"600000", "浦发银行"}, {"688981", "A中芯国"}};
  EXPECT_EQ(CodesAndNames(loaded), want);

  // Saving again replaces the file whole.
  ASSERT_TRUE(loaded.RemoveStock("000001", true));
  ASSERT_TRUE(loaded.SaveStockCodeFile(CodeFile()));
  EXPECT_EQ(FileSize(CodeFile()), 4 * 20);
}

// A reader that meets concurrent rewrites always sees one whole version of
// the file: the old list or the new one, never a torn mixture.
TEST_F(StockManagerTest, LoadDuringRewritesSeesOneWholeVersion) {
  // The two lists differ in length, so the count alone tells a reader which version it met.
  const auto small = MakeSampleStocks(50, 1);
  const auto large = MakeSampleStocks(400, 2);
  ASSERT_TRUE(WriteStockCodeFile(CodeFile(), small));
  std::atomic<bool> stop{false};
  // The writer alternates the large list (even passes) with the small one (odd passes) and raises
  // the stop flag when it is done or when a write fails, which also ends the reading loop.
  std::thread writer([&] {
    for (int i = 0; i < 60 && !stop; ++i) {
      if (!WriteStockCodeFile(CodeFile(), (i % 2) != 0 ? small : large)) stop = true;
    }
    stop = true;
  });
  int loads = 0;
  // The second condition forces at least one load even if the writer finishes before the reader
  // starts.
  while (!stop || loads == 0) {
    TStockManager m;
    ASSERT_TRUE(m.LoadStockCodeFile(CodeFile()));
    ASSERT_TRUE(m.Count() == 50 || m.Count() == 400) << m.Count();
    const auto& want = m.Count() == 50 ? small : large;
    // The name of the last entry must come from the same version as the count, so a file with the
    // right length but mixed contents would be noticed.
    ASSERT_EQ(m.Items(m.Count() - 1)->Name(), want.back().name);
    ++loads;
  }
  writer.join();
  // Checked only after the join, when no rewrite can still be under way: the rewrites must leave
  // no temporary file behind.
  EXPECT_EQ(AllEntries(dir_.path()), std::vector<std::string>{"StockCode.dat"});
}

// ---- lookups -------------------------------------------------------------------------

TEST_F(StockManagerTest, LookupsIgnoreLetterCaseOnly) {
  TStock* hk = m_.AddOrUpdate("hk00700", "腾讯控股", 4);
  m_.AddOrUpdate("usAAPL", "苹果", 5);
  TStock* sh = m_.AddStockByCode(600000, "浦发银行", 0);
  TStock* odd = m_.AddOrUpdate("0600001", "", 0);  // not the six-digit form of its code
  TStock* zero = m_.AddOrUpdate("000000", "", 0);
  TStock* bj = m_.AddStockByCode(80830799, "", 3);

  struct Case {
    const char* text;
    TStock* want;
  };
  // Spaces are not trimmed and digits are not normalized: "0600000" does not find 600000, and
  // "600001" does not find "0600001". The US stock is fetched by position: sorted ignoring case,
  // the six texts are 000000, 0600001, 600000, 80830799, hk00700 and usAAPL, so it has index 5.
  const Case cases[] = {
      {"hk00700", hk}, {"HK00700", hk},  {"Hk00700", hk},     {"hk00700 ", nullptr}, {" hk00700", nullptr},
      {"USaapl", m_.Items(5)},           {"600000", sh},      {"600000 ", nullptr},  {"0600000", nullptr},
      {"0600001", odd}, {"600001", nullptr}, {"000000", zero}, {"80830799", bj},      {"", nullptr},
  };
  ASSERT_EQ(m_.Items(5)->CodeText(), "usAAPL");
  for (const Case& c : cases) EXPECT_EQ(m_.FindStockByCode(c.text), c.want) << '"' << c.text << '"';

  EXPECT_EQ(m_.FindStockByIntCode(600000), sh);
  EXPECT_EQ(m_.FindStockByIntCode(600001), nullptr);  // "0600001" is another code text
  EXPECT_EQ(m_.FindStockByIntCode(0), zero);          // FormatCode6(0) = "000000"
  EXPECT_EQ(m_.FindStockByIntCode(80830799), bj);
  EXPECT_EQ(m_.GetStockName("HK00700"), "腾讯控股");
  EXPECT_EQ(m_.GetStockNameByIntCode(600000), "浦发银行");
  EXPECT_EQ(m_.GetStockName("hk09999"), "");
  EXPECT_EQ(hk->KindText(), "HK");
}

// Many stocks added in random order, with removals: the list stays sorted
// ignoring case, and every lookup agrees with a plain scan of the list.
TEST_F(StockManagerTest, LookupsAgreeWithAScanAfterRandomChanges) {
  // The fixed seed makes each run produce the same texts, so a failure can be repeated.
  std::mt19937 rng(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) {
    const int32_t code = static_cast<int32_t>(rng() % 1000000);
    // About a quarter of the texts get the "hk" prefix, a quarter are eight-digit numbers from
    // 80000000 to 80999999, and half are six-digit codes. Code 712345 gives "hk012345" in the
    // first form.
    switch (rng() % 4) {
      case 0: texts.push_back("hk" + FormatCode6(code % 100000)); break;
      case 1: texts.push_back(std::to_string(80000000 + code)); break;
      default: texts.push_back(FormatCode6(code)); break;
    }
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    m_.AddOrUpdate(texts[i], "", 0);
    if (i % 7 == 0) {
      // The text at half the index has been added by now, but an earlier pass may have removed it,
      // so a failed removal is accepted only if the stock really is not in the list. At i = 14 the
      // target is entry 7.
      EXPECT_TRUE(m_.RemoveStock(texts[i / 2], true) || !m_.FindStockByCode(texts[i / 2]));
    }
  }
  for (int i = 1; i < m_.Count(); ++i) {
    // Strictly less, so this also proves that no two entries have the same text ignoring case.
    ASSERT_LT(CompareText(m_.Items(i - 1)->CodeText(), m_.Items(i)->CodeText()), 0);
  }
  auto scan = [&](std::string_view t) -> TStock* {
    for (const auto& s : m_.Stocks()) {
      if (SameText(s->CodeText(), t)) return s.get();
    }
    return nullptr;
  };
  // Removed texts are looked up as well: the scan then gives null and the lookup has to agree.
  for (const std::string& t : texts) {
    ASSERT_EQ(m_.FindStockByCode(t), scan(t)) << t;
    ASSERT_EQ(m_.FindStockByCode(UpperCase(t)), scan(t)) << t;
    const int32_t code = CodeOfText(t);
    if (code > 0) {
      ASSERT_EQ(m_.FindStockByIntCode(code), scan(FormatCode6(code))) << t;
    }
  }
}

// ---- adding and removing ----------------------------------------------------------------

TEST_F(StockManagerTest, AddOrUpdateRenamesAndKeepsDays) {
  // An empty text and the number 0 are both refused, although the text "000000" is accepted as a
  // code.
  EXPECT_EQ(m_.AddOrUpdate("", "x", 0), nullptr);
  EXPECT_EQ(m_.AddStockByCode(0, "x", 0), nullptr);
  TStock* s = m_.AddStockByCode(600000, " 浦发银行 ", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Name(), "浦发银行");
  // The day gives the later renames something to lose: the same object must come back with its day
  // still in place.
  s->AppendDay(600000, 20240105)->base.close = 9870;
  EXPECT_EQ(m_.AddOrUpdate("600000", "新名字", 0), s);
  EXPECT_EQ(m_.AddOrUpdate("600000", "", 0), s);  // an empty name keeps the name
  EXPECT_EQ(s->Name(), "新名字");
  EXPECT_EQ(s->DayCount(), 1);
  EXPECT_EQ(m_.LastClose("600000"), 9870);
  // An unknown stock has a last close of 0, not an error.
  EXPECT_EQ(m_.LastClose("600001"), 0);
  EXPECT_EQ(m_.Count(), 1);
}

TEST_F(StockManagerTest, ListEntriesUpdateTheListAttributes) {
  RDataRecord_GPDM e;
  e.kind_text = " 银行 ";
  e.code = 600000;
  e.name = "浦发银行";
  e.short_name = "浦发";
  e.value = 7;
  e.flags = 2;
  TStock* s = m_.AddStockFromListEntry(e, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->KindText(), "银行");
  EXPECT_EQ(s->ShortName(), "浦发");
  EXPECT_EQ(s->ListValue(), 7);

  // A blank kind and an empty short name leave the old values, and the value only grows: 7 stays
  // when 3 arrives. The flags follow no such rule and are replaced, here 2 by 1.
  e.kind_text = " ";
  e.short_name = "";
  e.value = 3;  // smaller: kept at 7
  e.flags = 1;
  m_.AddStockFromListEntry(e, 0);
  EXPECT_EQ(s->KindText(), "银行");
  EXPECT_EQ(s->ShortName(), "浦发");
  EXPECT_EQ(s->ListValue(), 7);
  EXPECT_EQ(s->ListFlags(), 1);

  e.code = 0;
  EXPECT_EQ(m_.AddStockFromListEntry(e, 0), nullptr);
}

TEST_F(StockManagerTest, RemoveStockRewritesTheStockListUnlessFilesAreKept) {
  m_.AddStockByCode(600000, "浦发银行", 0);
  m_.AddStockByCode(600004, "白云机场", 0);
  m_.AddStockByCode(600006, "东风汽车", 0);
  // An unknown code gives false, and the check for the file below shows that this call writes
  // nothing even though files are not kept.
  EXPECT_FALSE(m_.RemoveStock("600001", false));
  EXPECT_TRUE(m_.RemoveStock("600004", true));
  EXPECT_FALSE(FileExists(CodeFile()));
  EXPECT_TRUE(m_.RemoveStock("600000", false));
  // Three stocks less two removed leaves one record of 20 bytes. The removal that kept the files
  // shows up here too, since the whole current list is written.
  EXPECT_EQ(FileSize(CodeFile()), 20);
  EXPECT_EQ(m_.FindStockByIntCode(600006)->Name(), "东风汽车");
  EXPECT_EQ(m_.FindStockByIntCode(600000), nullptr);

  // Lookups by number must be emptied together with the list, or they would still return a stock
  // that is gone.
  m_.ClearStocks();
  EXPECT_EQ(m_.Count(), 0);
  EXPECT_EQ(m_.FindStockByIntCode(600006), nullptr);
}

// ---- merging -----------------------------------------------------------------------------

TEST_F(StockManagerTest, MergesFindTheStockOfTheRecordCode) {
  RDataRecords_STK_ORG_K org{};
  org.code = 600000;
  org.date = 20240105;
  org.base.close = 1000;
  org.base.volume = 5;
  EXPECT_TRUE(m_.MergeOrgRecord(org, kSourceLocal));  // makes the stock
  ASSERT_NE(m_.FindStockByIntCode(600000), nullptr);
  EXPECT_EQ(m_.FindStockByIntCode(600000)->DayCount(), 1);
  org.code = 0;
  EXPECT_FALSE(m_.MergeOrgRecord(org, kSourceLocal));

  RDataRecords_STK_ZX_K zx{};
  zx.code = 600001;
  zx.date = 20240105;
  // Unlike the record type above, this one does not make a stock for an unknown code, so the count
  // stays at 1.
  EXPECT_FALSE(m_.MergeZxRecord(zx, kSourceLocal, true));
  EXPECT_EQ(m_.Count(), 1);
  zx.code = 600000;
  EXPECT_TRUE(m_.MergeZxRecord(zx, kSourceLocal, false));
  // Both merges used the same date, and one deletion clears it: the second call finds nothing and
  // returns false.
  EXPECT_TRUE(m_.DeleteDayOfStock("600000", 20240105));
  EXPECT_FALSE(m_.DeleteDayOfStock("600000", 20240105));
  EXPECT_FALSE(m_.DeleteDataOfStock("600001", 1));
}

// ---- basic data ---------------------------------------------------------------------------

TEST_F(StockManagerTest, BasicDataRoundTripAndRejects) {
  EXPECT_FALSE(m_.LoadBasicDataFile());  // no stocks
  EXPECT_FALSE(m_.SaveBasicDataFile());
  TStock* a = m_.AddStockByCode(600000, "浦发银行", 0);
  m_.AddStockByCode(600004, "白云机场", 0);
  EXPECT_FALSE(m_.LoadBasicDataFile());  // no file

  RDatarecords_F10 rec{};
  rec.code = 600000;
  // Fills the block with 1, 2, 3 and so on, so a shifted or shortened copy shows. The last byte,
  // at index 71, is 72.
  for (size_t i = 0; i < sizeof rec.basic; ++i) rec.basic[i] = static_cast<uint8_t>(i + 1);
  RDatarecords_F10 unknown = rec;
  unknown.code = 123456;
  const RDatarecords_F10 recs[] = {rec, unknown};
  // The record for 123456 matches no stock and adds none, as the size of the saved file shows.
  m_.ApplyBasicDataRecords(recs);
  EXPECT_EQ(a->BasicData()[71], 72);
  ASSERT_TRUE(m_.SaveBasicDataFile());
  // A record is a 4-byte code and 72 data bytes. The stock that received no data is written too,
  // hence two records.
  EXPECT_EQ(FileSize(TStockManager::BasicDataPath()), 2 * 76);

  TStockManager other;
  other.AddStockByCode(600000, "", 0);
  // The file also holds a record for 600004, which this manager does not have, and the load still
  // succeeds.
  ASSERT_TRUE(other.LoadBasicDataFile());
  EXPECT_EQ(other.FindStockByIntCode(600000)->BasicData(), a->BasicData());

  // One byte short of a record is rejected. So is an empty file, whereas an empty stock list file
  // loads with defaults.
  dir_.Write("StockData.10f", std::string(75, '\0'));
  EXPECT_FALSE(other.LoadBasicDataFile());
  dir_.Write("StockData.10f", "");
  EXPECT_FALSE(other.LoadBasicDataFile());
}

// ---- history -------------------------------------------------------------------------------

std::vector<std::pair<int, int32_t>> g_loads;
// Stands in for the real loader and notes the order of the calls. The notes are global because the
// hook takes a plain function pointer, which cannot carry state.
bool RecordLoad(TStockManager&, int kind, int32_t date) {
  g_loads.emplace_back(kind, date);
  return true;
}

TEST_F(StockManagerTest, HistoryLoadsGoThroughTheLoaderInKindOrderThenDropEmptyDays) {
  TStock* index = m_.AddStockByCode(490001, "上证指数", 0);
  TStock* s = m_.AddStockByCode(600000, "", 0);
  index->AppendDay(490001, 20240105)->base.close = 3000;
  s->AppendDay(600000, 20240104);
  s->AppendDay(600000, 20240105);  // empty: close and volume 0
  // The notes outlive a single test, so they are emptied before anything is counted.
  g_loads.clear();
  m_.LoadMarketHistoryFiles();  // no loader: only the drop
  EXPECT_TRUE(g_loads.empty());
  // Two days were appended without values, and one pass drops just one of them; the loads further
  // down bring the count to 0.
  EXPECT_EQ(s->DayCount(), 1);

  SetHistoryFileLoader(&RecordLoad);
  m_.LoadMarketHistoryFiles();
  m_.LoadDateHistoryFiles(20240104);
  // Each load makes nine calls, with kind 8 after 10 and 11. Date 0 marks the load that is not
  // tied to one date.
  const std::vector<std::pair<int, int32_t>> want = {
      {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {10, 0}, {11, 0}, {8, 0},
      {1, 20240104}, {2, 20240104}, {3, 20240104}, {4, 20240104}, {5, 20240104},
      {6, 20240104}, {10, 20240104}, {11, 20240104}, {8, 20240104}};
  EXPECT_EQ(g_loads, want);
  EXPECT_EQ(s->DayCount(), 0);
}

TEST_F(StockManagerTest, HistoryDatesFromFileNames) {
  // Only the first two names count: the extension may be in either case, but the stem must be
  // eight digits forming a non-zero date. The others fail by extension, length, a letter, a zero
  // date, a sign or a trailing ".bak".
  for (const char* name : {"20240105.org", "20240103.ORG", "20240104.zx", "202401055.org", "2024010a.org",
                           "00000000.org", "+2024010.org", "20240103.org.bak"}) {
    dir_.Write(std::string("History/") + name, "");
  }
  EXPECT_TRUE(m_.ScanHistoryDates());
  EXPECT_EQ(m_.HistoryDates(), (std::vector<int32_t>{20240103, 20240105}));
  m_.AddHistoryDate(20240104);
  // Adding a date twice keeps one entry, put in at its sorted place.
  m_.AddHistoryDate(20240104);
  EXPECT_EQ(m_.HistoryDates(), (std::vector<int32_t>{20240103, 20240104, 20240105}));

  struct Case {
    int32_t date, next, prev;
  };
  // Both searches are strict and also work for dates outside the list; 0 means there is none. For
  // 20240101 the next is 20240103 and there is no previous one.
  for (const Case& c : {Case{20240104, 20240105, 20240103}, Case{20240101, 20240103, 0},
                        Case{20241231, 0, 20240105}, Case{20240103, 20240104, 0}}) {
    EXPECT_EQ(m_.NextHistoryDate(c.date), c.next) << c.date;
    EXPECT_EQ(m_.PrevHistoryDate(c.date), c.prev) << c.date;
  }
}

// ---- sample lists ---------------------------------------------------------------------------

// The sample generator is deterministic, sorted, unique, and its names fit the
// 8-byte field whole.
TEST_F(StockManagerTest, SampleStocksSurviveTheStockList) {
  const auto stocks = MakeSampleStocks(1000, 42);
  EXPECT_EQ(MakeSampleStocks(1000, 42)[999].name, stocks[999].name);
  ASSERT_TRUE(WriteStockCodeFile(CodeFile(), stocks));
  ASSERT_TRUE(m_.LoadStockCodeFile(CodeFile()));
  ASSERT_EQ(m_.Count(), 1000);
  for (size_t i = 0; i < stocks.size(); ++i) {
    // Comparing by position works only because the generator and the manager sort the same way.
    const TStock* s = m_.Items(static_cast<int>(i));
    ASSERT_EQ(s->CodeText(), stocks[i].code_text);
    ASSERT_EQ(s->Name(), stocks[i].name);
    ASSERT_GE(s->Initials().size(), 3u) << s->Name();
  }
  // The index comes from the generated list itself, since defaults are added only to a file
  // without records.
  EXPECT_EQ(m_.GetStockNameByIntCode(490001), "上证指数");
  // A negative count gives an empty list, and a count beyond the supply is cut to the capacity.
  EXPECT_EQ(MakeSampleStocks(-1, 1).size(), 0u);
  EXPECT_EQ(static_cast<int>(MakeSampleStocks(1 << 30, 1).size()), SampleStockCapacity());
}

// Runs without the fixture, so no temporary folder or fixed clock is set up here. Equal addresses
// show that repeated calls return the same object.
TEST(StockManagerGlobalTest, OneInstanceAndTheStartupDirectory) {
  EXPECT_EQ(&GetStockManager(), &GetStockManager());
  EXPECT_FALSE(StartupDirectory().empty());
}

}  // namespace
}  // namespace qa
