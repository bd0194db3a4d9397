#include "core/files/HistoryFiles.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Stock.h"
#include "core/files/DataPaths.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

RDataRecords_STK_ORG_K Org(int32_t code, int32_t date, int32_t close) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.open = close - 10;
  r.base.close = close;
  r.base.high = close + 5;
  r.base.low = close - 20;
  r.base.volume = 1000 + date % 1000;
  r.base.amount = 99;
  return r;
}

RDataRecords_STK_ZX_K Zx(int32_t code, int32_t date, int32_t v) {
  RDataRecords_STK_ZX_K r{};
  r.code = code;
  r.date = date;
  for (int i = 0; i < 6; ++i) r.values[i] = v + i;
  return r;
}

// (date, close) of every record, in order.
std::vector<std::pair<int32_t, int32_t>> DatesAndCloses(const std::vector<RDataRecords_STK_ORG_K>& recs) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& r : recs) out.emplace_back(r.date, r.base.close);
  return out;
}

std::string Encoded(std::span<const RDataRecords_STK_ORG_K> recs) {
  std::string s;
  ByteWriter w(s);
  for (const auto& r : recs) r.EncodeTo(w);
  return s;
}

class HistoryFilesTest : public ::testing::Test {
 protected:
  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }
  std::string StkPath(int kind, int32_t code) const { return GetStkFileNameOfCode(kind, code); }
  std::vector<RDataRecords_STK_ORG_K> ReadOrg(const std::string& path) const {
    std::vector<RDataRecords_STK_ORG_K> recs;
    EXPECT_TRUE(ReadStkKFile(path, recs));
    return recs;
  }

  test::TempDir dir_{/*as_program_dir=*/true};
  FakeClock clock_{45000.5};
  ScopedClock scoped_{clock_};  // file retries advance the fake clock
};

TEST_F(HistoryFilesTest, ScramblingTwiceIsIdentityAndHeadersStayPlain) {
  std::vector<uint8_t> bytes(256);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  const std::vector<uint8_t> original = bytes;
  XorRecords(bytes);
  EXPECT_NE(bytes, original);
  XorRecords(bytes);
  EXPECT_EQ(bytes, original);

  // On the file: a plain header, then every record byte XOR the scramble byte.
  const std::vector<RDataRecords_STK_ORG_K> recs = {Org(600000, 20240102, 1000), Org(1, 20240102, 2000)};
  const std::string path = GetHistoryFileName(1, "20240102");
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(path, recs, false));
  const std::string file = dir_.Read("History/20240102.org");
  const std::string plain = Encoded(recs);
  ASSERT_EQ(file.size(), 6 + plain.size());
  EXPECT_EQ(file.substr(0, 6), "QABASE");
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(static_cast<uint8_t>(file[6 + i]), static_cast<uint8_t>(plain[i]) ^ kScrambleByte) << i;
  }
  std::vector<RDataRecords_STK_ORG_K> back;
  ASSERT_TRUE(ReadHistoryKFile(path, back));
  EXPECT_EQ(DatesAndCloses(back), DatesAndCloses(recs));

  // Appending adds records and no second header.
  ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(path, std::span(recs).first(1), true));
  EXPECT_EQ(dir_.Read("History/20240102.org").size(), 6 + 3 * RDataRecords_STK_ORG_K::kSize);
}

TEST_F(HistoryFilesTest, KindTables) {
  const std::map<int, std::pair<std::string_view, size_t>> expected = {
      {1, {"QABASE", 48}}, {2, {"QAZXSJ", 32}}, {3, {"QADXSJ", 32}}, {4, {"QAFYSJ", 16}},
      {5, {"QAYJJB", 32}}, {6, {"QAGDSJ", 16}}, {8, {"QABSSJ", 88}}, {10, {"QAGDSJ", 16}},
      {11, {"QAGDSJ", 16}}, {7, {"", 0}},      {9, {"", 0}},       {79, {"", 0}}};
  for (const auto& [kind, header_size] : expected) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(GetHistoryHeader(kind), header_size.first);
    EXPECT_EQ(HistoryRecordSize(kind), header_size.second);
  }
  const std::pair<const char*, int> names[] = {
      {"20180819.org", 1}, {"20180819.ORG", 1}, {"x.Zx", 2},   {"a.l01", 5}, {"b.hlw", 10},
      {"c.HLM", 11},       {"d.bs", 8},         {"e.jhjj", 0}, {"noext", 0}, {"f.txt", 0}};
  for (const auto& [name, kind] : names) EXPECT_EQ(KindOfHistoryFile(name), kind) << name;
}

TEST_F(HistoryFilesTest, PerDateReadersTolerateOddFiles) {
  std::vector<RDataRecords_STK_ORG_K> recs;
  dir_.Write("History/1.org", "QABASE");
  EXPECT_TRUE(ReadHistoryKFile(ProgramPath("History/1.org"), recs));
  EXPECT_TRUE(recs.empty());
  dir_.Write("History/2.org", "QAB");
  EXPECT_FALSE(ReadHistoryKFile(ProgramPath("History/2.org"), recs));
  EXPECT_FALSE(ReadHistoryKFile(ProgramPath("History/missing.org"), recs));
  // The header is skipped by length, never compared.
  dir_.Write("History/3.org", "XXXXXX" + std::string(48, static_cast<char>(kScrambleByte)));
  ASSERT_TRUE(ReadHistoryKFile(ProgramPath("History/3.org"), recs));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].code, 0);
}

TEST_F(HistoryFilesTest, MergeSaveReplacesSameDateAndKeepsOrder) {
  const std::string path = StkPath(1, 600000);
  const std::vector<RDataRecords_STK_ORG_K> first = {Org(600000, 1, 10), Org(600000, 2, 20), Org(600000, 3, 30)};
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, first));
  const std::vector<RDataRecords_STK_ORG_K> more = {Org(600000, 4, 40), Org(600000, 3, 33)};
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, more));
  const std::vector<std::pair<int32_t, int32_t>> want = {{1, 10}, {2, 20}, {3, 33}, {4, 40}};
  EXPECT_EQ(DatesAndCloses(ReadOrg(path)), want);
  // No header on a per-stock file.
  EXPECT_EQ(FileSize(path), static_cast<int64_t>(4 * RDataRecords_STK_ORG_K::kSize));
}

TEST_F(HistoryFilesTest, MergeSaveOfMissingOrEmptyFileHoldsExactlyTheNewRecords) {
  // Unsorted input with a repeated date: sorted, the later record wins.
  const std::vector<RDataRecords_STK_ORG_K> recs = {Org(1, 9, 90), Org(1, 5, 50), Org(1, 9, 91)};
  const std::vector<std::pair<int32_t, int32_t>> want = {{5, 50}, {9, 91}};
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file);
    const std::string path = StkPath(1, empty_file ? 2 : 3);
    if (empty_file) {
      ASSERT_TRUE(CreateEmptyFile(path));
    }
    ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, recs));
    EXPECT_EQ(DatesAndCloses(ReadOrg(path)), want);
  }
  EXPECT_FALSE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(StkPath(1, 4), {}));
  EXPECT_FALSE(FileExists(StkPath(1, 4)));
}

TEST_F(HistoryFilesTest, UnreadablePerStockFileIsKeptAsideOrLeftAlone) {
  const std::vector<RDataRecords_STK_ORG_K> recs = {Org(5, 7, 70)};
  // A file of the wrong length: renamed aside with its bytes, then replaced.
  const std::string damaged = StkPath(1, 5);
  dir_.Write("STK/RX/000005.org", std::string(50, 'z'));
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(damaged, recs));
  EXPECT_EQ(dir_.Read("STK/RX/000005.org.bad"), std::string(50, 'z'));
  EXPECT_EQ(ReadOrg(damaged).size(), 1u);
  EXPECT_NE(LogText().find("000005.org文件长度错误，已改名为000005.org.bad"), std::string::npos);
  // A second damaged copy does not overwrite the first one kept aside.
  dir_.Write("STK/RX/000005.org", std::string(49, 'y'));
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(damaged, recs));
  EXPECT_EQ(dir_.Read("STK/RX/000005.org.bad2"), std::string(49, 'y'));

  // A file that stays locked: untouched, failure reported and logged.
  const std::string locked = StkPath(1, 6);
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(locked, std::vector{Org(6, 1, 10)}));
  const std::string before = dir_.Read("STK/RX/000006.org");
  {
    LockedFile hold;
    ASSERT_TRUE(hold.Open(locked, OpenMode::kReadWrite));
    EXPECT_FALSE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(locked, std::vector{Org(6, 2, 20)}));
  }
  EXPECT_EQ(dir_.Read("STK/RX/000006.org"), before);
  EXPECT_NE(LogText().find("000006.org文件无法读取"), std::string::npos);
}

TEST_F(HistoryFilesTest, AllSameCodeAndDate) {
  using R = RDataRecords_STK_ORG_K;
  EXPECT_FALSE(KAllSameCode<R>({}));
  EXPECT_FALSE(KAllSameDate<R>({}));
  const std::vector<R> one_code = {Org(1, 1, 1), Org(1, 2, 1)};
  const std::vector<R> one_date = {Org(1, 5, 1), Org(2, 5, 1)};
  EXPECT_TRUE(KAllSameCode<R>(one_code));
  EXPECT_FALSE(KAllSameDate<R>(one_code));
  EXPECT_FALSE(KAllSameCode<R>(one_date));
  EXPECT_TRUE(KAllSameDate<R>(one_date));
}

// Stocks by code, standing for the stock manager.
class Stocks {
 public:
  TStock* Add(int32_t code) { return (stocks_[code] = TStock::CreateByCode(code, 0)).get(); }
  StockByCode Finder() {
    return [this](int32_t code) -> TStock* {
      auto it = stocks_.find(code);
      return it == stocks_.end() ? nullptr : it->second.get();
    };
  }

 private:
  std::map<int32_t, std::unique_ptr<TStock>> stocks_;
};

TEST_F(HistoryFilesTest, RepliesAreRoutedByModeAndContent) {
  using R = RDataRecords_STK_ORG_K;
  Stocks stocks;
  TStock* a = stocks.Add(600000);
  TStock* b = stocks.Add(1);
  THistoryReplyTargets targets;
  targets.stocks = stocks.Finder();
  targets.shown_stock = [a](int32_t code) { return code == 600000 ? a : nullptr; };

  // One stock, shown: merged into the stock and into its per-stock file.
  const std::vector<R> one_stock = {Org(600000, 20240102, 10), Org(600000, 20240103, 11)};
  EXPECT_EQ(RouteHistoryReply<R>(1, 0, one_stock, targets), THistoryRoute::kOneStock);
  EXPECT_EQ(a->DayCount(), 2);
  EXPECT_EQ(a->Days(0)->source[kSrcBase], kSourceLocal);
  EXPECT_EQ(ReadOrg(StkPath(1, 600000)).size(), 2u);
  // One stock, not shown: only the file.
  EXPECT_EQ(RouteHistoryReply<R>(1, 0, std::vector{Org(1, 20240102, 5)}, targets), THistoryRoute::kOneStock);
  EXPECT_EQ(b->DayCount(), 0);
  EXPECT_EQ(ReadOrg(StkPath(1, 1)).size(), 1u);

  // One date: the per-date file and a pending line.
  const std::vector<R> one_date = {Org(600000, 20240104, 12), Org(1, 20240104, 6)};
  EXPECT_EQ(RouteHistoryReply<R>(1, 1, one_date, targets), THistoryRoute::kDateFile);
  std::vector<R> back;
  ASSERT_TRUE(ReadHistoryKFile(GetHistoryFileName(1, "20240104"), back));
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(dir_.Read("History/DownDate.txt"), "20240104.org\n");

  // Two dates in a per-date reply: no file, no line; the stocks get them.
  const std::vector<R> mixed = {Org(600000, 20240105, 13), Org(1, 20240106, 7)};
  EXPECT_EQ(RouteHistoryReply<R>(1, 1, mixed, targets), THistoryRoute::kStocks);
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, "20240105")));
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, "20240106")));
  EXPECT_EQ(dir_.Read("History/DownDate.txt"), "20240104.org\n");
  EXPECT_EQ(a->DayCount(), 3);
  EXPECT_EQ(a->LastDay()->source[kSrcBase], kSourceServer);
  EXPECT_EQ(b->DayCount(), 1);

  // Records of a kind without files, or of the wrong size for the kind: nothing.
  EXPECT_EQ(RouteHistoryReply<R>(7, 0, one_stock, targets), THistoryRoute::kNothing);
  EXPECT_EQ(RouteHistoryReply<R>(2, 0, one_stock, targets), THistoryRoute::kNothing);
}

TEST_F(HistoryFilesTest, LoadingIntoAStockCreatesDaysOnlyForBaseRecords) {
  TStock stock("600000", 0);
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ZX_K>(StkPath(2, 600000),
                                                      std::vector{Zx(600000, 2, 100), Zx(600000, 5, 500)}));
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(StkPath(1, 600000),
                                                       std::vector{Org(600000, 1, 10), Org(600000, 2, 20)}));
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 2));
  EXPECT_EQ(stock.DayCount(), 0);  // mid-term records only fill existing days
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 1));
  ASSERT_EQ(stock.DayCount(), 2);
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 2));
  ASSERT_EQ(stock.DayCount(), 2);
  EXPECT_EQ(stock.DayOfDate(2)->zx[0], 100);
  EXPECT_EQ(stock.DayOfDate(2)->source[kSrcZx], kSourceLocal);
  EXPECT_EQ(stock.DayOfDate(1)->zx[0], 0);

  EXPECT_FALSE(LoadStkFileIntoStock(nullptr, 1));
  EXPECT_FALSE(LoadStkFileIntoStock(&stock, 7));
  EXPECT_FALSE(LoadStkFileIntoStock(&stock, 3));  // no file
}

TEST_F(HistoryFilesTest, PerDateFileIntoManagerStocks) {
  using R = RDataRecords_STK_ORG_K;
  Stocks stocks;
  TStock* a = stocks.Add(600000);
  const std::string path = GetHistoryFileName(1, "20240110");
  ASSERT_TRUE(WriteHistoryKFile<R>(path, std::vector{Org(600000, 20240110, 10), Org(999999, 20240110, 1)}, false));
  EXPECT_TRUE(LoadHistoryFileIntoManager(stocks.Finder(), path));
  ASSERT_EQ(a->DayCount(), 1);
  EXPECT_EQ(a->Days(0)->source[kSrcBase], kSourceLocal);
  EXPECT_FALSE(LoadHistoryFileIntoManager(stocks.Finder(), ProgramPath("History/20240110.txt")));
  EXPECT_FALSE(LoadHistoryFileIntoManager(stocks.Finder(), GetHistoryFileName(1, "20240111")));
}

TEST_F(HistoryFilesTest, DeletingAllKindsLeavesOtherStockFiles) {
  TStock stock("000001", 0);
  const int kinds[] = {1, 2, 3, 4, 5, 6, 8, 10, 11};
  const auto relative = [this](const std::string& path) { return path.substr(dir_.path().size() + 1); };
  for (int kind : kinds) dir_.Write(relative(GetStkFileName(kind, "000001")), "x");
  const std::string jhjj = GetStkKindFileName(79, "000001", false, "");
  dir_.Write(relative(jhjj), "y");
  DeleteStkFiles(&stock, 2);
  EXPECT_FALSE(FileExists(GetStkFileName(2, "000001")));
  EXPECT_TRUE(FileExists(GetStkFileName(1, "000001")));
  DeleteStkFiles(&stock, 0);
  for (int kind : kinds) EXPECT_FALSE(FileExists(GetStkFileName(kind, "000001"))) << kind;
  EXPECT_TRUE(FileExists(jhjj));
  DeleteStkFiles(nullptr, 0);  // nothing
}

TEST_F(HistoryFilesTest, AfterHoursAndListHelpers) {
  Stocks stocks;
  TStock* a = stocks.Add(600000);
  ASSERT_TRUE(a->MergeOrgRecord(Org(600000, 20240102, 10), kSourceLocal));
  RDataRecords_STK_FJXX_A fj{};
  fj.code = 600000;
  fj.date = 20240102;
  fj.volume = 77;
  fj.amount = 88;
  RDataRecords_STK_FJXX_A other = fj;
  other.date = 20240103;  // no such day
  ApplyFjxxRecords(stocks.Finder(), std::vector{fj, other});
  EXPECT_EQ(a->Days(0)->after_hours_volume, 77);
  EXPECT_EQ(a->Days(0)->after_hours_amount, 88);
  EXPECT_EQ(a->DayCount(), 1);

  std::vector<TStock*> list = {a};
  EXPECT_TRUE(ListHasCode(&list, 600000));
  EXPECT_FALSE(ListHasCode(&list, 1));
  EXPECT_FALSE(ListHasCode(nullptr, 600000));
}

}  // namespace
}  // namespace qa
