#include "core/files/HistoryFiles.h"

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/Stock.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryChecks.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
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

// A valid date of January 2024: day n.
constexpr int32_t D(int n) { return 20240100 + n; }

// The records as a per-stock file holds them.
template <class R>
std::string Scrambled(const std::vector<R>& recs) {
  std::string s;
  ByteWriter w(s);
  for (const auto& r : recs) r.EncodeTo(w);
  XorRecords({reinterpret_cast<uint8_t*>(s.data()), s.size()});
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
  // 2024-07-27: after every date the records here carry.
  FakeClock clock_{45500.5};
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
  dir_.Write("History/3.org", "XXXXXX" + Scrambled(std::vector{Org(0, D(3), 1)}));
  ASSERT_TRUE(ReadHistoryKFile(ProgramPath("History/3.org"), recs));
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].code, 0);
}

TEST_F(HistoryFilesTest, MergeSaveReplacesSameDateAndKeepsOrder) {
  const std::string path = StkPath(1, 600000);
  const std::vector<RDataRecords_STK_ORG_K> first = {Org(600000, D(1), 10), Org(600000, D(2), 20),
                                                     Org(600000, D(3), 30)};
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, first));
  const std::vector<RDataRecords_STK_ORG_K> more = {Org(600000, D(4), 40), Org(600000, D(3), 33)};
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, more));
  const std::vector<std::pair<int32_t, int32_t>> want = {{D(1), 10}, {D(2), 20}, {D(3), 33}, {D(4), 40}};
  EXPECT_EQ(DatesAndCloses(ReadOrg(path)), want);
  // No header on a per-stock file.
  EXPECT_EQ(FileSize(path), static_cast<int64_t>(4 * RDataRecords_STK_ORG_K::kSize));
}

TEST_F(HistoryFilesTest, MergeSaveOfMissingOrEmptyFileHoldsExactlyTheNewRecords) {
  // Unsorted input with a repeated date: sorted, the later record wins.
  const std::vector<std::pair<int32_t, int32_t>> want = {{D(5), 50}, {D(9), 91}};
  for (const bool empty_file : {false, true}) {
    SCOPED_TRACE(empty_file);
    const int32_t code = empty_file ? 2 : 3;
    const std::vector<RDataRecords_STK_ORG_K> recs = {Org(code, D(9), 90), Org(code, D(5), 50),
                                                      Org(code, D(9), 91)};
    const std::string path = StkPath(1, code);
    if (empty_file) {
      ASSERT_TRUE(CreateEmptyFile(path));
    }
    ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(path, recs));
    EXPECT_EQ(DatesAndCloses(ReadOrg(path)), want);
  }
  EXPECT_FALSE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(StkPath(1, 4), std::span<const RDataRecords_STK_ORG_K>{}));
  EXPECT_FALSE(FileExists(StkPath(1, 4)));
}

TEST_F(HistoryFilesTest, UnreadablePerStockFileIsKeptAsideOrLeftAlone) {
  const std::vector<RDataRecords_STK_ORG_K> recs = {Org(5, D(8), 70)};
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
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(locked, std::vector{Org(6, D(1), 10)}));
  const std::string before = dir_.Read("STK/RX/000006.org");
  {
    LockedFile hold;
    ASSERT_TRUE(hold.Open(locked, OpenMode::kReadWrite));
    EXPECT_FALSE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(locked, std::vector{Org(6, D(2), 20)}));
  }
  EXPECT_EQ(dir_.Read("STK/RX/000006.org"), before);
  EXPECT_NE(LogText().find("000006.org文件无法读取"), std::string::npos);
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

// ---- damaged files ------------------------------------------------------------

// Day bars of one stock as the server has them: `n` bars on consecutive
// weekdays from Wednesday 2023-12-20 (bar 2 is Friday 2023-12-22, bar 12
// Friday 2024-01-05).
std::vector<RDataRecords_STK_ORG_K> ServerBars(int32_t code, int n) {
  std::vector<RDataRecords_STK_ORG_K> bars;
  TDateTime day = conv::EncodeDate(2023, 12, 20);
  for (int i = 0; i < n; ++i, day += 1) {
    while (conv::DayOfWeek(day) == 1 || conv::DayOfWeek(day) == 7) day += 1;
    bars.push_back(Org(code, conv::DateToYmd(day), 1000 + i));
  }
  return bars;
}

// Offsets of a record's fields in its 48 bytes.
constexpr size_t kCodeAt = 0;
constexpr size_t kDateAt = 4;
constexpr size_t kCloseAt = 20;

// Damage done to the bytes of a per-stock file (scrambled, as stored).
using Damage = std::function<void(std::string& file)>;

Damage Flip(std::vector<size_t> offsets) {
  return [offsets](std::string& file) {
    for (size_t at : offsets) file[at] = static_cast<char>(file[at] ^ 0x5F);
  };
}

// Flips the bits of `mask` in one byte.
Damage FlipBits(size_t at, uint8_t mask) {
  return [at, mask](std::string& file) { file[at] = static_cast<char>(file[at] ^ mask); };
}

Damage Both(Damage a, Damage b) {
  return [a, b](std::string& file) {
    a(file);
    b(file);
  };
}

Damage Append(std::vector<RDataRecords_STK_ORG_K> recs) {
  return [recs](std::string& file) { file += Scrambled(recs); };
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What is kept of a damaged per-stock file, what is dropped and logged, and
// that a re-download leaves exactly the server's records.
TEST_F(HistoryFilesTest, DamagedPerStockFilesKeepOnlyTheirStocksValidRecords) {
  using R = RDataRecords_STK_ORG_K;
  constexpr int kBars = 40;
  const std::vector<R> server = ServerBars(600000, kBars);
  const std::string clean = Scrambled(server);
  std::mt19937 random(7);
  std::string noise(640 * R::kSize, '\0');
  for (char& c : noise) c = static_cast<char>(random());

  struct Case {
    const char* name;
    Damage damage;
    int kept;     // records read back; -1: the file is unreadable
    int dropped;  // records dropped and logged
  };
  const Case cases[] = {
      {"flipped code bytes", Flip({3 * 48 + kCodeAt, 7 * 48 + kCodeAt + 2}), kBars - 2, 2},
      {"flipped date bytes", Flip({5 * 48 + kDateAt + 2, 9 * 48 + kDateAt + 3}), kBars - 2, 2},
      {"flipped value bytes", Flip({2 * 48 + kCloseAt, 2 * 48 + kCloseAt + 1}), kBars, 0},
      {"foreign codes", Append({Org(600001, D(25), 1), Org(1, D(26), 1), Org(-4, D(27), 1)}), kBars, 3},
      {"impossible dates", Append({Org(600000, 20248954, 1), Org(600000, 20240230, 1), Org(600000, 0, 1),
                                   Org(600000, -20240102, 1), Org(600000, 18991231, 1)}),
       kBars, 5},
      // A flipped byte can make a valid date far ahead; bars before the
      // exchanges opened, a high below the low or a negative volume are as
      // impossible.
      {"far-future dates", Append({Org(600000, 26370601, 1), Org(600000, 29310520, 1), Org(600000, 20240804, 1)}),
       kBars, 3},
      {"before the exchanges opened", Append({Org(600000, 19901130, 1), Org(600000, 19000101, 1)}), kBars, 2},
      // One flipped bit moves a Friday to the Saturday (20231222 ^ 1) or
      // the Sunday after it (20240105 ^ 2): the exchanges never trade then.
      {"weekend dates", Both(FlipBits(2 * 48 + kDateAt, 0x01), FlipBits(12 * 48 + kDateAt, 0x02)), kBars - 2, 2},
      {"weekend dates appended", Append({Org(600000, 20240106, 1), Org(600000, 20240107, 1), Org(600000, 19950506, 1)}),
       kBars, 3},
      {"high below low", Append({[] {
         R r = Org(600000, D(28), 100);
         r.base.high = r.base.low - 1;
         return r;
       }()}),
       kBars, 1},
      {"negative volume", Append({[] {
         R r = Org(600000, D(29), 100);
         r.base.volume = -220000000000000;
         return r;
       }()}),
       kBars, 1},
      {"random bytes", [&](std::string& file) { file = noise; }, 0, 640},
      {"odd length", [](std::string& file) { file.resize(file.size() - 5); }, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = clean;
    c.damage(bytes);
    dir_.Write("STK/RX/600000.org", bytes);
    const std::string path = StkPath(1, 600000);
    const size_t logged_before = Count(LogText(), "600000.org文件记录错误");

    std::vector<R> read;
    EXPECT_EQ(ReadStkKFile(path, read), c.kept > 0);
    EXPECT_EQ(static_cast<int>(read.size()), std::max(c.kept, 0));
    for (const R& r : read) {
      EXPECT_EQ(r.code, 600000);
      EXPECT_TRUE(IsHistoryDate(r.date)) << r.date;
    }
    const size_t logged = Count(LogText(), "600000.org文件记录错误") - logged_before;
    EXPECT_EQ(logged, static_cast<size_t>(std::min(c.dropped, 10)));
    if (c.dropped > 10) {
      EXPECT_NE(LogText().find("共丢弃" + std::to_string(c.dropped) + "条错误记录"), std::string::npos);
    }

    // Loading a stock takes the same records.
    TStock stock("600000", 0);
    EXPECT_EQ(LoadStkFileIntoStock(&stock, 1), c.kept > 0);
    EXPECT_EQ(stock.DayCount(), std::max(c.kept, 0));

    // A full re-download: the file ends holding exactly the server's records.
    ASSERT_TRUE(MergeSaveStkKFile<R>(path, server));
    EXPECT_EQ(dir_.Read("STK/RX/600000.org"), clean);
    std::filesystem::remove(path + ".bad");
  }
}

// The dates a stored record may carry, around the market's today (the
// fixture's clock: 2024-07-27): a week ahead at most; the exchanges' codes
// not before their first trading month, other markets' bars older too.
TEST_F(HistoryFilesTest, PlausibleDatesByMarket) {
  struct Case {
    int32_t code;
    int32_t date;
    bool holds;
  } cases[] = {
      {600000, 20240803, true},  {600000, 20240804, false}, {600000, 26370601, false},
      {600000, 19901201, true},  {600000, 19901130, false}, {1, 19901130, false},
      {490001, 19901219, true},  {80830000, 19901130, false}, {80830000, 19920101, true},
      {77000700, 19801130, true}, {61000001, 19700102, true}, {77000700, 20240804, false},
      {600000, 20240230, false},
  };
  const THistoryDateBounds bounds = THistoryDateBounds::Today();
  for (const Case& c : cases) EXPECT_EQ(bounds.Holds(c.code, c.date), c.holds) << c.code << " " << c.date;
}

// The exchanges' codes never trade on Sundays, nor on Saturdays since the
// five-day week of May 1995; other markets' codes may.
TEST_F(HistoryFilesTest, ExchangeDayBarsFallOnTradingWeekdays) {
  struct Case {
    int32_t code;
    int32_t date;
    bool trades;
  } cases[] = {
      {600000, 20240105, true},    {600000, 20240106, false},  {600000, 20240107, false},
      {600000, 20240108, true},    {1, 20231224, false},       {399001, 20240106, false},
      {430047, 20240107, false},   {80830000, 20240106, false}, {600000, 19950505, true},
      {600000, 19950506, false},   {600000, 19950429, true},   {600000, 19950430, false},
      {600000, 19921212, true},    {77000700, 20240106, true}, {61000001, 20240107, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ExchangeTradesOn(c.code, c.date), c.trades) << c.code << " " << c.date;
}

// Per-date files hold many stocks: only records with impossible dates go.
TEST_F(HistoryFilesTest, DamagedPerDateFilesDropImpossibleDates) {
  using R = RDataRecords_STK_ORG_K;
  Stocks stocks;
  TStock* a = stocks.Add(600000);
  TStock* b = stocks.Add(1);
  const std::string path = GetHistoryFileName(1, "20240105");
  // The server's whole-market day: many stocks, one date.
  const std::vector<R> server = {Org(600000, D(5), 1), Org(1, D(5), 2), Org(700000, D(5), 3)};
  const std::string clean = Scrambled(server);
  std::mt19937 random(11);
  std::string noise(100 * R::kSize, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string flipped = clean;
  flipped[R::kSize + 4 + 3] ^= 0x5F;  // the second record's date

  struct Case {
    const char* name;
    std::string records;  // scrambled, after the header
    int kept;             // -1: the file is unreadable
  };
  const Case cases[] = {
      {"clean", clean, 3},
      {"flipped date byte", flipped, 2},
      {"bad dates", Scrambled(std::vector{Org(600000, D(5), 1), Org(1, 20240199, 2), Org(600000, 0, 3)}), 1},
      {"random bytes", noise, 0},
      {"odd length", clean.substr(0, clean.size() - 7), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("History/20240105.org", "QABASE" + c.records);
    std::vector<R> read;
    EXPECT_EQ(ReadHistoryKFile(path, read), c.kept >= 0);
    EXPECT_EQ(static_cast<int>(read.size()), std::max(c.kept, 0));
    for (const R& r : read) EXPECT_TRUE(IsHistoryDate(r.date)) << r.date;
    // A download of the day again replaces the file whole.
    THistoryReplyTargets targets;
    ASSERT_EQ(RouteHistoryReply<R>(1, 1, server, targets), THistoryRoute::kDateFile);
    EXPECT_EQ(dir_.Read("History/20240105.org"), "QABASE" + clean);
  }
  // A damaged file adds nothing wrong to the stocks.
  dir_.Write("History/20240105.org", "QABASE" + cases[2].records);
  ASSERT_TRUE(LoadHistoryFileIntoManager(stocks.Finder(), path));
  ASSERT_EQ(a->DayCount(), 1);
  EXPECT_NE(a->DayOfDate(D(5)), nullptr);
  EXPECT_EQ(b->DayCount(), 0);
  EXPECT_NE(LogText().find("20240105.org文件记录错误"), std::string::npos);
}

// Every save of a reply that fails reaches the caller, with the path and
// the cause, and the program log (with notify).
TEST_F(HistoryFilesTest, FailedSavesOfRepliesReachTheCaller) {
  using R = RDataRecords_STK_ORG_K;
  std::vector<std::string> heard;
  SetLogLineListener([&](const std::string& line) { heard.push_back(line); });
  std::vector<std::pair<std::string, std::string>> failed;
  THistoryReplyTargets targets;
  targets.save_failed = [&](const std::string& path, const std::string& cause) { failed.emplace_back(path, cause); };

  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> undo;
    uint8_t mode;
    const char* file;   // the file named in the failure
    const char* cause;  // part of the cause
  };
  LockedFile holder;
  const Case cases[] = {
      {"file in place of the kind folder", [&] { dir_.Write("STK/RX", "x"); },
       [&] { std::filesystem::remove(dir_.Sub("STK/RX")); }, 0, "STK/RX/600000.org", "in the way"},
      {"folder in place of the file", [&] { ForceDirectories(dir_.Sub("STK/RX/600000.org")); },
       [&] { std::filesystem::remove_all(dir_.Sub("STK/RX")); }, 0, "STK/RX/600000.org", "rename"},
      {"file that stays locked",
       [&] {
         dir_.Write("STK/RX/600000.org", Scrambled(ServerBars(600000, 3)));
         ASSERT_TRUE(holder.Open(StkPath(1, 600000), OpenMode::kReadWrite));
       },
       [&] { holder.Close(); }, 0, "STK/RX/600000.org", "lock"},
      {"file in place of the history folder", [&] { dir_.Write("History", "x"); },
       [&] { std::filesystem::remove(dir_.Sub("History")); }, 1, "History/20240102.org", "in the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failed.clear();
    heard.clear();
    c.arrange();
    const std::vector<R> recs = c.mode == 0 ? ServerBars(600000, 5)
                                            : std::vector<R>{Org(600000, D(2), 1), Org(1, D(2), 2)};
    const std::string before = dir_.Read(c.file);
    (void)RouteHistoryReply<R>(1, c.mode, recs, targets);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].first, dir_.Sub(c.file));
    EXPECT_NE(failed[0].second.find(c.cause), std::string::npos) << failed[0].second;
    ASSERT_FALSE(heard.empty());
    EXPECT_NE(heard.back().find("文件保存失败:"), std::string::npos) << heard.back();
    EXPECT_NE(heard.back().find(dir_.Sub(c.file)), std::string::npos) << heard.back();
    EXPECT_EQ(dir_.Read(c.file), before);  // nothing lost or half written
    c.undo();
  }
  SetLogLineListener(nullptr);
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
                                                      std::vector{Zx(600000, D(2), 100), Zx(600000, D(5), 500)}));
  ASSERT_TRUE(MergeSaveStkKFile<RDataRecords_STK_ORG_K>(StkPath(1, 600000),
                                                       std::vector{Org(600000, D(1), 10), Org(600000, D(2), 20)}));
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 2));
  EXPECT_EQ(stock.DayCount(), 0);  // mid-term records only fill existing days
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 1));
  ASSERT_EQ(stock.DayCount(), 2);
  EXPECT_TRUE(LoadStkFileIntoStock(&stock, 2));
  ASSERT_EQ(stock.DayCount(), 2);
  EXPECT_EQ(stock.DayOfDate(D(2))->zx[0], 100);
  EXPECT_EQ(stock.DayOfDate(D(2))->source[kSrcZx], kSourceLocal);
  EXPECT_EQ(stock.DayOfDate(D(1))->zx[0], 0);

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
