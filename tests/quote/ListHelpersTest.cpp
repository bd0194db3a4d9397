/*
 * Checks the list helpers behind the quote views: short-term rankings, stock lists built from
 * codes, small record searches and text helpers, and the loading of local files. Most cases are
 * tables of input and expected result run through one function. The stock manager, the data store,
 * the calculator hook and the real-time date are global, so tests that change the store or the
 * hook put them back at the end. The final test writes daily bars to disk, runs them through the
 * calculator hook and compares two ways of collecting the same statistics.
 */
#include "quote/ListHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "core/Period.h"
#include "core/RecordList.h"
#include "core/SignalList.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/FeatureFiles.h"
#include "core/files/RecordFile.h"
#include "core/Globals.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "core/files/DataPaths.h"
#include "core/SignalHooks.h"
#include "core/StockDataStore.h"
#include "platform/Threads.h"
#include "quote/IntradayHelpers.h"
#include <thread>
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

TEST(ShortTermRankingTest, SignalCountOfTheFifthValue) {
  struct Row {
    int32_t value, count;
  };
  // In these rows 10101nn counts as plus nn and 90109nn as minus nn: 1010103 gives 3 and 9010902
  // gives -2. Other values give 0, even 1010203, whose last digits are also 03.
  const Row rows[] = {{1010103, 3}, {9010902, -2}, {1010101, 1}, {9010901, -1}, {0, 0}, {1010203, 0}, {99, 0}};
  for (const Row& r : rows) EXPECT_EQ(ShortTermSignalCount(r.value), r.count) << r.value;
  // The exact comparison of doubles holds because the expected value is computed by the same
  // expression. A divisor of 0 gives 0 instead of an infinity.
  EXPECT_EQ(RatioMinusOne(11, 10), 11.0 / 10 - 1);
  EXPECT_EQ(RatioMinusOne(11, 0), 0);
}

TEST(ShortTermRankingTest, TopCodesByKind) {
  TStockList_DX_QS list;
  struct E {
    int32_t code, count;
    double ratio;
  };
  // Code 5 has count 0 and code 3 has ratio 0, so each is missing from both rankings of that
  // figure: zero is neither a rise nor a fall.
  for (const E& e : {E{1, 3, 0.2}, E{2, 1, -0.1}, E{3, -1, 0.0}, E{4, -4, -0.3}, E{5, 0, 0.05}}) {
    RShortTermEntry entry;
    entry.code = e.code;
    entry.date = 20240105;
    entry.count = e.count;
    entry.ratio = e.ratio;
    list.Update(ToRecord(entry));
  }
  struct Row {
    int kind, n;
    std::vector<int32_t> want;
  };
  const Row rows[] = {
      {0, 10, {1, 2}},     // largest positive counts first
      {1, 10, {4, 3}},     // -4 first, then -1
      {1, 1, {4}},
      {2, 10, {1, 5}},     // largest ratios
      {3, 10, {4, 2}},     // most negative ratios
  };
  // The number asked for is an upper limit; with n of 10 a ranking returns the two codes that
  // qualify. An empty source list makes TopCodes return false.
  for (const Row& r : rows) {
    std::vector<int32_t> out;
    EXPECT_TRUE(TopCodes(list, r.kind, r.n, out));
    EXPECT_EQ(out, r.want) << "kind " << r.kind;
  }
  TStockList_DX_QS empty;
  std::vector<int32_t> out;
  EXPECT_FALSE(TopCodes(empty, 0, 10, out));
}

// Registers six stocks and removes the same six afterwards, so the global manager does not pass
// them on to other tests.
class StockListHelpersTest : public ::testing::Test {
 protected:
  StockListHelpersTest() {
    for (auto [code, name] : kStocks) (void)GetStockManager().AddStockByCode(code, name, 0);
  }
  ~StockListHelpersTest() override {
    for (auto [code, name] : kStocks) (void)GetStockManager().RemoveStock(FormatCode6(code), true);
    FreeQuoteStores();
  }
  // The names put "ST" in different places: at the start, after "*", after "S*", and at the end.
  // The end position does not mark a stock as ST, so 600105 still counts as listed.
  static constexpr std::pair<int32_t, const char*> kStocks[] = {
      {600101, "甲"}, {600102, "ST乙"}, {600103, "*ST丙"}, {600104, "S*ST丁"}, {600105, "戊ST"}, {600106, "己"}};
};

TEST_F(StockListHelpersTest, TopStocksOfAllThreeListsAndListedNames) {
  // 600103 and 600106 are in all three lists. 600101 is missing from the month and 600102 from the
  // week and month, so both drop out of the intersection.
  const std::vector<int32_t> day{600101, 600102, 600103, 600106}, week{600103, 600101, 600106},
      month{600106, 600103, 999999};
  int asked_n = 0;
  // Stands in for the ranking source and picks a list by cache: 0 day, 1 week, otherwise month. It
  // also notes the number asked for, which is 50 when the lists are intersected and 20 for a
  // single list.
  TShortTermTopFn top = [&](int cache, int, int n, std::vector<int32_t>& out) {
    asked_n = n;
    out = cache == 0 ? day : cache == 1 ? week : month;
    return true;
  };
  std::vector<TStock*> list;
  ShortTermTopStocks(2, 3, list, top);
  ASSERT_EQ(list.size(), 2u);  // in the day list's order, only those in all three
  EXPECT_EQ(list[0]->Code(), 600103);
  EXPECT_EQ(list[1]->Code(), 600106);
  EXPECT_EQ(asked_n, 50);
  ShortTermTopStocks(0, 2, list, top);
  ASSERT_EQ(list.size(), 2u);  // the month list; the unknown code is skipped
  EXPECT_EQ(asked_n, 20);

  struct Row {
    int32_t code;
    bool listed;
  };
  for (const Row& r : {Row{600101, true}, Row{600102, false}, Row{600103, false}, Row{600104, false},
                       Row{600105, true}, Row{999998, false}}) {
    // A code the manager does not know counts as not listed, so callers need no lookup of their
    // own first.
    EXPECT_EQ(IsListedNonSt(r.code), r.listed) << r.code;
  }
  EXPECT_TRUE(IsUntradedToday(600101));
}

TEST_F(StockListHelpersTest, StockListsFromCodesAndNamedItems) {
  // The null entry shows that the list is emptied before it is filled; if it were kept, the size
  // would be 3.
  std::vector<TStock*> list{nullptr};
  StocksFromStrings({"600101", "nope", "600101"}, list);
  EXPECT_EQ(list.size(), 2u);  // repeats kept, unknown codes left out
  StocksFromCodeTexts(list, {"600101", "600102", "600101"});
  EXPECT_EQ(list.size(), 2u);  // repeats skipped
  // Code 1 is unknown and the second 600106 is a repeat. Both are skipped and the first-seen order
  // stays.
  FillStockListFromCodes(list, {600106, 1, 600106, 600101});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Code(), 600106);

  struct Named {
    int32_t a = 0, b = 0;
    std::string name;
  };
  // Two items share the name "x": the search returns the first of them, while the removal takes
  // both and returns 2. "z" survives because the last argument is the index of the last name to
  // use.
  std::vector<Named> items{{1, 0, "x"}, {2, 0, "y"}, {3, 0, "x"}, {4, 0, "z"}};
  EXPECT_EQ(FindListItemByName(items, "x"), 0);
  EXPECT_EQ(FindListItemByName(items, "w"), -1);
  EXPECT_EQ(RemoveItemsNamed(items, {"x", "z"}, 0), 2);  // only names[0..0]
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].name, "z");
  std::vector<Named> copy{{9, 9, "old"}};
  // The copy replaces the target's content, so "old" is gone and two items remain.
  CopyList(items, copy);
  EXPECT_EQ(copy.size(), 2u);

  TStockList_DX_QS dx;
  for (int32_t code : {5, 9, 12}) dx.Update(ToRecord({code, 1, 0, 0}));
  int index = -1;
  EXPECT_TRUE(FindIntKey(dx, 9, index));
  EXPECT_EQ(index, 1);
  // For a missing key, index is the place where it would be inserted: 10 belongs between 9 at 1
  // and 12 at 2, so it is 2. This relies on the list being sorted by code.
  EXPECT_FALSE(FindIntKey(dx, 10, index));
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(ListHasAtLeast(&dx, 3));
  EXPECT_FALSE(ListHasAtLeast(&dx, 4));
  // A null list fails even for a minimum of 0.
  EXPECT_FALSE(ListHasAtLeast<TStockList_DX_QS>(nullptr, 0));
}

TEST(RecordArrayHelpersTest, BlankListsSameKeyCountsAndRanges) {
  auto days_with = [](std::vector<int32_t> closes) {
    auto list = std::make_unique<TDayList>();
    for (int32_t c : closes) {
      auto d = std::make_unique<RDataRecord_STK_DAY>();
      d->base.close = c;
      list->push_back(std::move(d));
    }
    return list;
  };
  struct Blank {
    std::vector<int32_t> closes;
    bool blank;
  };
  // The last two cases show that not every close is examined: a 9 in the middle of five records
  // makes the list non-blank, the same 9 at index 1 does not. A null list counts as blank.
  for (const Blank& b : {Blank{{0, 5, 0}, false}, Blank{{0, 0, 0, 0}, true}, Blank{{0}, true}, Blank{{0, 7}, false},
                         Blank{{0, 0, 9, 0, 0}, false}, Blank{{0, 9, 0, 0, 0}, true}}) {
    EXPECT_EQ(RecordListIsBlank(days_with(b.closes).get()), b.blank) << b.closes.size();
  }
  EXPECT_TRUE(RecordListIsBlank(nullptr));

  auto scld = [](int32_t code, double t) {
    RDataRecords_SCLD r{};
    r.code = code;
    r.date_time = t;
    return r;
  };
  // The count takes records of the same code whose time is not later than the given one. For code
  // 1 at 2.5 these are the times 1 and 2; the record of code 2 at the same time 2 does not count.
  const std::vector<RDataRecords_SCLD> records{scld(1, 1), scld(1, 2), scld(2, 2), scld(1, 3)};
  EXPECT_EQ(CountSameKeyUpTo(records, records[1]), 2);  // itself counted
  EXPECT_EQ(CountSameKeyUpTo(records, scld(1, 2.5)), 2);
  EXPECT_EQ(CountSameKeyUpTo(records, records[3]), 3);
  EXPECT_EQ(CountSameKeyUpTo(records, scld(3, 9)), 0);

  struct Compact {
    std::vector<std::string> in, out;
  };
  // A run of numbers that each rise by one is joined with "~", and two are enough, as in "1~2".
  // Falling numbers stay as they are, and {3,3,4} comes back unchanged.
  const Compact compacts[] = {
      {{"3", "4", "5", "9"}, {"3~5", "9"}},
      {{"5", "3"}, {"5", "3"}},
      {{"7"}, {"7"}},
      {{"3", "3", "4"}, {"3", "3", "4"}},
      {{"1", "2", "4", "6", "7"}, {"1~2", "4", "6~7"}},
  };
  for (const Compact& c : compacts) {
    std::vector<std::string> t = c.in;
    CompactNumberRanges(t);
    EXPECT_EQ(t, c.out);
  }
  const std::string week = PeriodDayName(kPeriodWeek, 0);
  // The period passed as the second argument is left out, as is text that names no period; C5
  // becomes the custom period with 5 days.
  EXPECT_EQ(OtherPeriodNames("D,W,C5,bad", week), PeriodDayName(kPeriodDay, 0) + "," + PeriodDayName(kPeriodCustom, 5));
  EXPECT_EQ(OtherPeriodNames("", week), "");
  std::vector<std::string> s{"10", "9", "x", "3"};
  SortNumericStrings(s);
  // Numbers are ordered by value, so 9 comes before 10, and a text that is no number goes to the
  // front.
  EXPECT_EQ(s, (std::vector<std::string>{"x", "3", "9", "10"}));
  // 100 + 7 * -2 = 86.
  EXPECT_EQ(ScaledOffset(100, 7, -2), 86);
}

// A store that notes, for every load, whether the loading thread holds the
// global data lock (another thread then cannot take it).
class LockProbeStore : public IStockDataStore {
 public:
  int loads = 0;
  int loads_unlocked = 0;
  bool LoadStoreBlocks(TStock&, int) override { return Note(); }
  bool LoadStkFile(TStock&, int) override { return Note(); }
  void DeleteStkFiles(const TStock&, int) override {}
  void ClearStoreBlocks(int32_t, int) override {}

 private:
  // The attempt is made on a second thread because the question is whether others are kept out
  // while this thread loads. The join comes before free is read, so the two threads never touch it
  // at once. Returning false reports that nothing was loaded.
  bool Note() {
    ++loads;
    bool free = false;
    std::thread other([&] {
      free = GlobalDataLock().TryEnter();
      if (free) GlobalDataLock().Leave();
    });
    other.join();
    if (free) ++loads_unlocked;
    return false;
  }
};

TEST_F(StockListHelpersTest, LocalFilesLoadUnderTheGlobalDataLock) {
  // The store is handed over as a plain pointer to a local object, so the former one must be set
  // again before the test ends.
  LockProbeStore probe;
  IStockDataStore* before = GetStockDataStore();
  SetStockDataStore(&probe);
  (void)GetStockManager().AddStockByCode(300750, "宁德时代", 0);
  EnsureDaysLoaded(300750);
  TStockList_DX_QS list;
  CollectShortTermStats(list, 0, 20240105);
  SetStockDataStore(before);
  (void)GetStockManager().RemoveStock("300750", true);
  // Without this check the next one would also pass if no load had happened at all.
  EXPECT_GT(probe.loads, 6);
  EXPECT_EQ(probe.loads_unlocked, 0);
}

TEST(RecordArrayHelpersTest, AfterHoursLookups) {
  TData_STK_FJXX store;
  // One record for one code and date. The lookup needs the exact date: the day before finds
  // nothing rather than the nearest record.
  store.Put({300750, 20240103, 153000, 0, 120, 1200});
  RDataRecords_STK_FJXX_A r{};
  EXPECT_TRUE(FindFjxx(store, 300750, 20240103, r));
  EXPECT_FALSE(FindFjxx(store, 300750, 20240102, r));
  int64_t volume = 0, amount = 0;
  ASSERT_TRUE(FjxxVolumeAmount(store, 300750, 20240103, volume, amount));
  EXPECT_EQ(volume, 120);
  EXPECT_EQ(amount, 1200);
}

TEST(RecordArrayHelpersTest, DateRangeBoundsByChoice) {
  // The real-time date serves as today for choices 2 to 6.
  GetRealTimeData().SetDate(20240301);
  struct Row {
    int choice;
    int32_t newest, oldest;
  };
  // Choice 0 returns the given date for both bounds and choice 1 the given number 30 for both. The
  // others count back from today by 7, 30, 90, 360 and 180 days, so choice 5 reaches further back
  // than 6. Across the leap day, 20240301 less 7 days is 20240223.
  const Row rows[] = {{0, 20240115, 20240115}, {1, 30, 30},       {2, 20240301, 20240223},
                      {3, 20240301, 20240131}, {4, 20240301, 20231202}, {5, 20240301, 20230307},
                      {6, 20240301, 20230903}};
  for (const Row& r : rows) {
    int32_t newest = -1, oldest = -1;
    GetDateRangeBounds(r.choice, 30, 20240115, newest, oldest);
    EXPECT_EQ(newest, r.newest) << kDateRangeNames[r.choice];
    EXPECT_EQ(oldest, r.oldest) << kDateRangeNames[r.choice];
  }
  FreeQuoteStores();
}

TEST(CycleHintFilesTest, StampsInAddAndReplaceMode) {
  test::TempDir dir;
  const std::string path = dir.Sub("a.zqts");
  RDataRecords_DYWQ_ZQTS rec{};
  rec.value = 5;
  // The five bytes have no terminator; the zeroed record supplies it. The blanks on both sides are
  // there to show that loading trims the text to "5,6".
  std::memcpy(rec.text, " 5,6 ", 5);
  ASSERT_TRUE(WriteZqtsFile(path, std::vector<RDataRecords_DYWQ_ZQTS>{rec}));
  TDateTime t = 0;
  ASSERT_TRUE(GetFileDateTime(path, t));
  // A TDateTime counts in days, so 1.0 moves a stamp by exactly one day.
  const TDateTime day = 1.0;
  struct Row {
    const char* what;
    bool replace;
    TDateTime stamp;
    bool loads;
  };
  // Adding loads if the file is newer than the stamp. Replacing loads whenever the two times
  // differ, so an older file is read too: with a stamp of t + day it loads and the stamp goes back
  // to t.
  const Row rows[] = {
      {"add, never loaded", false, 0, true},
      {"add, same write time", false, t, false},
      {"add, stamp newer than the file", false, t + day, false},
      {"add, file newer", false, t - day, true},
      {"replace, same write time", true, t, false},
      {"replace, file newer", true, t - day, true},
      {"replace, file older", true, t + day, true},
  };
  for (const Row& r : rows) {
    TDataList_DYWQ_ZQTS_B list;
    // A copy, because a load overwrites the stamp with the file's time.
    TDateTime stamp = r.stamp;
    EXPECT_EQ(LoadZqtsFile(path, list, r.replace, stamp), r.loads) << r.what;
    if (r.loads) {
      EXPECT_EQ(stamp, t) << r.what;
      ASSERT_EQ(list.Count(), 1) << r.what;
      EXPECT_EQ(list.Items(0)->text, "5,6") << r.what;
    }
  }
  TDataList_DYWQ_ZQTS_B list;
  TDateTime stamp = 0;
  EXPECT_FALSE(LoadZqtsFile(dir.Sub("missing.zqts"), list, true, stamp));
}

// The three short-term lists made in one pass over each stock's files equal
// those made one period at a time: the day entries, and the week and month
// entries of the bars the calculator computes.
TEST_F(StockListHelpersTest, ShortTermListsOfAllPeriodsAtOnceEqualEachPeriodAlone) {
  const test::TempDir dir(true);
  // The program's own store of the local files.
  TLocalDataStore local;
  IStockDataStore* before = GetStockDataStore();
  SetStockDataStore(&local);
  // Weekdays from Monday 2024-01-01: the exchanges' bars never fall on a
  // weekend.
  const TDateTime first = *conv::YmdToDate(20240101);
  constexpr int kBars = 160;
  int32_t last_date = 0;
  std::vector<TShortTermStock> stocks;
  for (int32_t code : {600101, 600105, 600106}) {
    std::vector<RDataRecords_STK_ORG_K> records;
    int32_t close = 1000 + code % 7 * 100;
    for (int b = 0; b < kBars; ++b) {
      RDataRecords_STK_ORG_K r{};
      r.code = code;
      // Each five bars move on one week: bar 7 is 7 + 2 = 9 days after the first Monday, a
      // Wednesday. The 160 bars make 32 full weeks, the last on a Friday.
      r.date = conv::DateToYmd(first + b / 5 * 7 + b % 5);
      // The close moves by -5 to +5 a bar, and the code is part of the sum, so the three stocks do
      // not share one price path.
      close += (b * 7 + code) % 11 - 5;
      r.base.open = r.base.high = r.base.low = r.base.close = close;
      r.base.volume = 1000;
      records.push_back(r);
    }
    last_date = records.back().date;
    const std::string path = GetStkFileNameOfCode(1, code);
    ForceDirectories(ExtractFileDir(path));
    ASSERT_TRUE(WriteStkKFile<RDataRecords_STK_ORG_K>(path, records, false));
    TStock* s = GetStockManager().FindStockByIntCode(code);
    ASSERT_NE(s, nullptr);
    stocks.push_back({s->CodeText(), s->MarketGroup()});
  }
  // A calculator whose short-line values depend on the period's bars.
  SetStockCalcHook([](int32_t, TDayList& bars) {
    // Slot 4 cycles through 1010100 to 1010105, which ShortTermSignalCount turns into counts 0 to
    // 5. Both slots depend on the bar's index within its own period, so using the wrong period's
    // bars would show in the result.
    for (size_t i = 0; i < bars.size(); ++i) {
      bars[i]->dx[2] = bars[i]->base.close - static_cast<int32_t>(i % 9) * 10;
      bars[i]->dx[4] = 1010100 + static_cast<int32_t>(i % 6);
    }
  });
  std::array<TStockList_DX_QS, 3> all;
  CollectShortTermStatsAll(all, last_date, stocks);
  for (int period = 0; period < 3; ++period) {
    SCOPED_TRACE(period);
    TStockList_DX_QS alone;
    CollectShortTermStatsOf(alone, period, last_date, stocks);
    // The array index is the period: 0 day, 1 week, 2 month.
    const TStockList_DX_QS& at_once = all[static_cast<size_t>(period)];
    ASSERT_EQ(at_once.Count(), 3);
    ASSERT_EQ(alone.Count(), at_once.Count());
    for (int i = 0; i < alone.Count(); ++i) {
      // Compares the records byte for byte, so a field that no accessor reads has to match as
      // well.
      EXPECT_EQ(std::memcmp(alone.Items(i), at_once.Items(i), sizeof(RDataRecords_DX_QS)), 0) << i;
    }
    // Equality alone would also hold if both ways ignored the calculator; at least one non-zero
    // count rules that out.
    if (period > 0) {
      // The week and month entries carry the calculator's values.
      bool counted = false;
      for (int i = 0; i < at_once.Count(); ++i) counted = counted || FromRecord(*at_once.Items(i)).count != 0;
      EXPECT_TRUE(counted);
    }
  }
  // A period other than 0..2 gives nothing.
  TStockList_DX_QS none;
  CollectShortTermStatsOf(none, 3, last_date, stocks);
  EXPECT_EQ(none.Count(), 0);
  // The hook is global and would go on changing the bars of later tests. The store is reset too,
  // since local ends with this test.
  SetStockCalcHook({});
  SetStockDataStore(before);
}

}  // namespace
}  // namespace qa
