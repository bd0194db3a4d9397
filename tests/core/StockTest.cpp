#include "core/Stock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/SignalHooks.h"
#include "core/StockCode.h"
#include "core/StockDataStore.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

namespace dk = day_kind;

constexpr int32_t kCode = 600519;
constexpr int32_t kToday = 20240110;

// A date-time counts in days, so an hour is 1/24. The default of 10 is what the log test sees as
// 10:00:00.
TDateTime At(int y, int m, int d, int hour = 10) { return conv::EncodeDate(y, m, d) + hour / 24.0; }

RDataRecords_STK_ORG_K Org(int32_t date, int32_t close, int64_t volume = 100,
                           int32_t code = kCode) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  // The prices follow from the close, so the close alone tells which record won. The last value is
  // multiplied in 64 bits because the volume is a 64-bit number.
  r.base = {close - 10, close - 5, close, close + 20, close - 20, 0, volume, volume * close};
  return r;
}

RDataRecords_STK_ZX_K Zx(int32_t date, int32_t v, int32_t code = kCode) {
  RDataRecords_STK_ZX_K r{};
  r.code = code;
  r.date = date;
  // Six consecutive values starting at v, so the first one identifies the record.
  for (int i = 0; i < 6; ++i) r.values[i] = v + i;
  return r;
}

RDataRecords_STK_DYWQ_GDD_K Gdd(int32_t date, int32_t a, int32_t b) {
  RDataRecords_STK_DYWQ_GDD_K r{};
  r.code = kCode;
  r.date = date;
  r.values[0] = a;
  r.values[1] = b;
  return r;
}

std::vector<int32_t> KeyDates(const TStock& s) {
  std::vector<int32_t> out;
  // Takes the key date, which orders the list; a day's own date may differ from it, as the append
  // test shows.
  for (const auto& d : s.DayList()) out.push_back(d->key_date);
  return out;
}

std::string ListBytes(const TStock& s) {
  std::string out;
  // The raw bytes include the source marks and every section, so a comparison also catches a
  // difference in a field that no check names.
  for (const auto& d : s.DayList()) out.append(reinterpret_cast<const char*>(d.get()), sizeof *d);
  return out;
}

// Trading dates 20230101 + i, enough for ordering (calendar validity is not needed).
int32_t DateAt(int i) { return 20230000 + (i / 28 + 1) * 100 + i % 28 + 1; }

// Records a stock's calls to the data extension.
struct ExLog {
  std::vector<std::string> calls;
  bool destroyed = false;
};

class RecordingEx : public TStockDataEx {
 public:
  // Only a reference is kept, so the log must live longer than the extension, whose destructor
  // still writes to it.
  explicit RecordingEx(ExLog& log) : log_(log) {}
  ~RecordingEx() override { log_.destroyed = true; }
  void DataChanged(bool last) override { log_.calls.push_back(last ? "changed:last" : "changed:all"); }
  bool LoadData(int kind) override {
    log_.calls.push_back("load:" + std::to_string(kind));
    // Success for kind 1 alone lets a test see that the extension's own answer is handed back.
    return kind == 1;
  }
  void DeleteData(int kind) override { log_.calls.push_back("delete:" + std::to_string(kind)); }

 private:
  ExLog& log_;
};

class StockTest : public ::testing::Test {
 protected:
  test::TempDir dir_{true};  // program folder: the program log lands here
  FakeClock clock_{At(2024, 1, 10)};
  // Declared after the clock it installs and before the stock, so the stock is built under the
  // fake time and the clock is taken out before it is destroyed.
  ScopedClock scoped_{clock_};
  ExLog ex_log_;  // outlives stock_, whose extension writes to it
  TStock stock_{"600519", 0};

  // Both registrations outlive a test, while the store and the variables a hook captures are
  // locals of the test body. Left in place they would point at destroyed objects.
  void TearDown() override {
    SetCalculateStockSectionsHook(nullptr);
    SetStockDataStore(nullptr);
  }
  std::string LogText() const { return dir_.Read(ExtractFileName(ProgramLogPath())); }
};

// ---- merging and order -----------------------------------------------------------------

// Base records at source 2 and 4 and mid-term records at 2, 3 and 4 for the
// same dates, in several arrival orders: the day list always ends sorted with
// each date once, and every section holds the data of its highest source.
TEST_F(StockTest, MergeInAnyOrderKeepsListSortedAndHighestSourceWins) {
  struct Item {
    bool base;
    int32_t date;
    int32_t value;
    uint8_t source;
  };
  std::vector<Item> items;
  std::map<int32_t, int32_t> best_base, best_zx;  // date -> value of the highest source
  // The date helper counts 28 days to a month: 0 gives 20230101, 27 gives 20230128 and 28 gives
  // 20230201, so a larger index is always a later date.
  for (int i = 0; i < 60; ++i) {
    const int32_t date = DateAt(i);
    items.push_back({true, date, 1000 + i, kSourceLocal});
    best_base[date] = 1000 + i;
    // Every third date gets a second base record from the higher source; for i = 3 the expected
    // close is 5003, not 1003.
    if (i % 3 == 0) {
      items.push_back({true, date, 5000 + i, kSourceServer});
      best_base[date] = 5000 + i;
    }
    // Even dates get sources 2 and 4, odd dates only 3. The loop climbs through the sources, so
    // the last value stored in the map belongs to the highest: for i = 2 that is 402.
    for (uint8_t s = kSourceLocal; s <= kSourceServer; ++s) {
      if ((i + s) % 2 == 0) {
        items.push_back({false, date, 100 * s + i, s});
        best_zx[date] = 100 * s + i;
      }
    }
  }
  std::vector<std::vector<Item>> orders;
  orders.push_back(items);
  orders.emplace_back(items.rbegin(), items.rend());
  // Fixed seeds make a failing order repeatable with the same standard library.
  for (unsigned seed : {1u, 2u, 3u}) {
    std::vector<Item> shuffled = items;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(seed));
    orders.push_back(std::move(shuffled));
  }

  std::string first_bytes;
  for (size_t o = 0; o < orders.size(); ++o) {
    SCOPED_TRACE("order " + std::to_string(o));
    TStock s("600519", 0);
    for (const Item& it : orders[o]) {
      // Mid-term records create their day (block-store loading) so that they
      // may arrive before the base record of that day.
      const bool ok = it.base ? s.MergeOrgRecord(Org(it.date, it.value), it.source)
                              : s.MergeZxRecord(Zx(it.date, it.value), it.source, true);
      ASSERT_TRUE(ok);
    }
    std::vector<int32_t> keys = KeyDates(s);
    ASSERT_EQ(keys.size(), best_base.size());
    // The search looks for a neighbour that is equal or smaller, so finding none proves that the
    // dates strictly rise and that no date occurs twice.
    EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end(), std::greater_equal<>()) == keys.end());
    for (const auto& d : s.DayList()) {
      EXPECT_EQ(d->base.close, best_base[d->key_date]) << d->key_date;
      if (best_zx.count(d->key_date)) {
        EXPECT_EQ(d->zx[0], best_zx[d->key_date]) << d->key_date;
      } else {
        EXPECT_EQ(d->source[kSrcZx], kSourceNone);
      }
    }
    EXPECT_TRUE(s.ChangedFlag(kChangedBase));
    EXPECT_TRUE(s.ChangedFlag(kChangedZx));
    // The first order serves as the reference for all later ones.
    if (o == 0) first_bytes = ListBytes(s);
    EXPECT_EQ(ListBytes(s), first_bytes);  // byte for byte the same whatever the order
  }
}

// A batch gives exactly what merging its records one by one gives, whether
// it takes the sorting path (all dates new and distinct) or not.
TEST_F(StockTest, BatchMergeEqualsOneByOne) {
  std::vector<RDataRecords_STK_ORG_K> fresh;
  // Odd indexes only, while the stocks below start with days at multiples of 4, so none of these
  // dates exists yet.
  for (int i = 0; i < 200; ++i) fresh.push_back(Org(DateAt(2 * i + 1), 1000 + i));
  fresh[7].code = 1;                           // refused: another stock
  // Index 19 is this slot's own date, 2 * 9 + 1, so the record is refused for its values and not
  // for a clash of dates.
  fresh[9] = Org(DateAt(19), 0, 0);            // refused: no close, no volume
  fresh[11] = Org(DateAt(23), 0, 40);          // close from the previous close
  std::shuffle(fresh.begin(), fresh.end(), std::mt19937(5));

  struct Case {
    const char* name;
    std::vector<RDataRecords_STK_ORG_K> batch;
    uint8_t source;
  };
  std::vector<Case> cases = {{"new dates", fresh, kSourceServer}, {"new dates local", fresh, kSourceLocal}};
  cases.push_back({"a date twice", fresh, kSourceServer});
  // The batch now holds a date twice, so its dates are no longer distinct.
  cases.back().batch.push_back(Org(fresh[3].date, 4321));
  cases.push_back({"an existing date", fresh, kSourceLocal});
  // 100 is a multiple of 4, so this day is already in the list when the batch arrives.
  cases.back().batch.push_back(Org(DateAt(100), 4321));
  // Two records in falling date order, so even a short batch has to be put in order.
  cases.push_back({"short", {Org(DateAt(9), 5), Org(DateAt(5), 6)}, kSourceLocal});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStock one("600519", 0), batch("600519", 0);
    for (TStock* s : {&one, &batch}) {
      // Gives both stocks the same 100 days, spread over the range so that new days fall between
      // existing ones.
      for (int i = 0; i < 400; i += 4) ASSERT_TRUE(s->MergeOrgRecord(Org(DateAt(i), 500 + i), kSourceLocal));
    }
    // Taken before the batch, to check that growing the list does not move the records themselves.
    RDataRecord_STK_DAY* kept = batch.FirstDay();
    size_t accepted = 0;
    // Counts the single merges that were accepted; the batch must return this same number, leaving
    // out the refused ones.
    for (const auto& r : c.batch) accepted += one.MergeOrgRecord(r, c.source) ? 1 : 0;
    EXPECT_EQ(batch.MergeOrgRecords(c.batch, c.source), accepted);
    EXPECT_EQ(ListBytes(batch), ListBytes(one));
    EXPECT_EQ(batch.ChangedFlag(kChangedBase), one.ChangedFlag(kChangedBase));
    EXPECT_EQ(batch.FirstDay(), kept);  // existing records stay where they are
  }
}

TEST_F(StockTest, BaseRecordsInsertBetweenOrAppend) {
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240103, 1000), kSourceLocal));
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240108, 1100), kSourceLocal));
  RDataRecord_STK_DAY* first = stock_.FirstDay();
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240105, 1050), kSourceLocal));  // between
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240109, 1200), kSourceLocal));  // after the last
  EXPECT_EQ(KeyDates(stock_), (std::vector<int32_t>{20240103, 20240105, 20240108, 20240109}));
  // Callers may hold pointers to days, so an insert in the middle must leave the records at their
  // addresses.
  EXPECT_EQ(stock_.FirstDay(), first);  // records stay where they are in memory
  EXPECT_EQ(stock_.LastDay()->base.close, 1200);
  EXPECT_EQ(stock_.Days(1)->code, kCode);
  // An index outside the list gives null, so callers can test the pointer instead of the count.
  EXPECT_EQ(stock_.Days(4), nullptr);
  EXPECT_EQ(stock_.Days(-1), nullptr);
}

TEST_F(StockTest, RefusedRecordsChangeNothing) {
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240108, 1000), kSourceLocal));
  // Comparing against this copy shows that a refusal leaves neither a new day nor a changed byte.
  const std::string before = ListBytes(stock_);
  RDataRecords_STK_ORG_K empty = Org(20240109, 0, 0);
  RStockDatas_BZT bzt{20240108, 1, {}, 7};
  RDataRecords_KPL kpl{};
  kpl.code = 1;
  kpl.date = 20240108;

  EXPECT_FALSE(stock_.MergeOrgRecord(Org(20240109, 1000, 100, 1), kSourceServer));  // other stock
  EXPECT_FALSE(stock_.MergeZxRecord(Zx(20240108, 5, 1), kSourceServer, true));
  EXPECT_FALSE(stock_.MergeOrgRecord(empty, kSourceServer));  // close 0 and volume 0
  EXPECT_FALSE(stock_.MergeHighLowRecord(Gdd(20240108, 3, 4), kSourceServer, dk::kGddd, true));
  EXPECT_FALSE(stock_.MergeBztRecord(dk::kRx, bzt, kSourceServer));  // no eight-array kind
  EXPECT_FALSE(stock_.MergeOpeningVolume(kpl, kSourceServer));
  EXPECT_EQ(ListBytes(stock_), before);
  for (int f = 0; f < kChangedFlagCount; ++f) EXPECT_FALSE(stock_.ChangedFlag(TChangedFlag(f)));

  // Losing on priority is no refusal; a section without its day is dropped quietly.
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240108, 2000), kSourceServer));
  // True means the record was valid, not that it was stored: the close stays at 2000.
  EXPECT_TRUE(stock_.MergeOrgRecord(Org(20240108, 3000), kSourceLocal));
  EXPECT_TRUE(stock_.MergeZxRecord(Zx(20240201, 5), kSourceServer, false));
  EXPECT_EQ(stock_.DayCount(), 1);
  EXPECT_EQ(stock_.LastDay()->base.close, 2000);
}

// The base rule for today's bar depends on the market date, which the stock
// takes from the clock.
TEST_F(StockTest, TodaysRealTimeBarYieldsToFileBarOnlyOnALaterDay) {
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240109, 900), kSourceLocal));
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(kToday, 1000), kSourceRealTime));
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(kToday, 1111), kSourceLocal));
  EXPECT_EQ(stock_.LastDay()->base.close, 1000);  // still today: the quote's bar stays
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(kToday, 1010), kSourceRealTime));
  EXPECT_EQ(stock_.LastDay()->base.close, 1010);  // the quote refreshes its bar

  // Nothing but the market date moves. The file record that had to give way on the bar's own day
  // now replaces the bar and its source mark.
  clock_.SetMarketNow(At(2024, 1, 11));
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(kToday, 1111), kSourceLocal));
  EXPECT_EQ(stock_.LastDay()->base.close, 1111);
  EXPECT_EQ(stock_.LastDay()->source[kSrcBase], kSourceLocal);
  EXPECT_FALSE(stock_.ChangedFlag(kChangedBase));  // no data above local files came in
}

TEST_F(StockTest, ChangedFlagsFollowSourcesAboveLocal) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(stock_.MergeOrgRecord(Org(DateAt(i), 1000), kSourceLocal));
  const int32_t d = DateAt(1);
  RDataRecords_STK_BS_K bs{};
  bs.code = kCode;
  bs.date = d;
  bs.values[0] = 9;
  RDataRecords_STK_RSI_K fy{};
  fy.code = kCode;
  fy.date = d;
  // The status field holds five letters without a terminating zero, so exactly five bytes are
  // copied.
  std::memcpy(fy.status, "ddddd", 5);
  RDataRecords_STK_LEVEL_K level{};
  level.code = kCode;
  level.date = d;
  level.values[0] = 4;
  RDataRecords_STK_DX_K dx{};
  dx.code = kCode;
  dx.date = d;
  dx.values[4] = kBuySignalValue;

  // Local data set no flag.
  ASSERT_TRUE(stock_.MergeZxRecord(Zx(d, 1), kSourceLocal, false));
  ASSERT_TRUE(stock_.MergeBsRecord(bs, kSourceLocal, false));
  for (int f = 0; f < kChangedFlagCount; ++f) EXPECT_FALSE(stock_.ChangedFlag(TChangedFlag(f)));

  bs.values[0] = 10;
  ASSERT_TRUE(stock_.MergeZxRecord(Zx(d, 2), kSourceServer, false));
  ASSERT_TRUE(stock_.MergeDxRecord(dx, kSourceManual, false));
  ASSERT_TRUE(stock_.MergeFyRecord(fy, kSourceServer, false));
  ASSERT_TRUE(stock_.MergeLevelRecord(level, kSourceServer, false));
  ASSERT_TRUE(stock_.MergeHighLowRecord(Gdd(d, 5, 0), kSourceServer, dk::kGddw, false));
  // 99 is no week or month kind; the values land in the day section, where the second one is read
  // back as 6, and the day flag is raised.
  ASSERT_TRUE(stock_.MergeHighLowRecord(Gdd(d, 0, 6), kSourceServer, 99, false));  // to the day section
  ASSERT_TRUE(stock_.MergeBsRecord(bs, kSourceServer, false));
  // One flag for each section merged above. The bs record raises kChangedZjlx, and the manual
  // source counts as above local just as the server does.
  for (TChangedFlag f : {kChangedZx, kChangedDx, kChangedFy, kChangedLevel, kChangedGddWeek,
                         kChangedGddDay, kChangedZjlx}) {
    EXPECT_TRUE(stock_.ChangedFlag(f)) << int(f);
  }
  EXPECT_FALSE(stock_.ChangedFlag(kChangedBase));
  EXPECT_FALSE(stock_.ChangedFlag(kChangedGddMonth));
  EXPECT_EQ(stock_.Days(1)->gdd_day[1], 6);

  // Eight-array, margin and opening volume have no flag.
  RStockDatas_BZT bzt{d, 3, {}, 70};
  RStockDatas_RZRQ rzrq{d, {1, 2, 3, 4}};
  RDataRecords_KPL kpl{kCode, d, {5}};
  EXPECT_TRUE(stock_.MergeBztRecord(dk::kBztw, bzt, kSourceServer));
  EXPECT_TRUE(stock_.MergeMarginRecord(rzrq, kSourceServer));
  EXPECT_TRUE(stock_.MergeOpeningVolume(kpl, kSourceRealTime));
  EXPECT_EQ(stock_.Days(1)->bzt_week.value, 70);
  EXPECT_EQ(stock_.Days(1)->rzrq[3], 4);
  EXPECT_EQ(stock_.Days(1)->kpl[0], 5);

  // Clearing one section takes back only its own flag; clearing everything takes back all flags
  // and the days as well.
  stock_.ClearSection(dk::kZx);
  EXPECT_FALSE(stock_.ChangedFlag(kChangedZx));
  EXPECT_TRUE(stock_.ChangedFlag(kChangedDx));
  stock_.ClearAllData();
  for (int f = 0; f < kChangedFlagCount; ++f) EXPECT_FALSE(stock_.ChangedFlag(TChangedFlag(f)));
  EXPECT_EQ(stock_.DayCount(), 0);
}

TEST_F(StockTest, MidTermWithoutCreateForAMissingDayAddsNothing) {
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240108, 1000), kSourceLocal));
  // The call succeeds because the record itself is valid, but without the create argument no day
  // is made. Nothing was stored, so the flag stays down even though the source is the server.
  EXPECT_TRUE(stock_.MergeZxRecord(Zx(20240109, 5), kSourceServer, false));
  EXPECT_EQ(stock_.DayCount(), 1);
  EXPECT_FALSE(stock_.ChangedFlag(kChangedZx));
}

// ---- day-list operations ----------------------------------------------------------------

TEST_F(StockTest, LookupByKeyDate) {
  for (int32_t d : {20240103, 20240105, 20240108}) ASSERT_TRUE(stock_.MergeOrgRecord(Org(d, 1000), 2));
  struct Case {
    int32_t key;
    bool found;
    int index;
    int index_or_next;
  };
  // For a missing key the index is the place where it would be inserted: 20240104 belongs at 1,
  // and 20240109 at 3, one past the end. The "or next" lookup has no day to offer there and gives
  // -1.
  for (const Case& c : {Case{20240101, false, 0, 0}, Case{20240103, true, 0, 0},
                        Case{20240104, false, 1, 1}, Case{20240108, true, 2, 2},
                        Case{20240109, false, 3, -1}}) {
    // A start value that no lookup returns, so the check also proves that the index is written
    // when the date is not found.
    int index = -7;
    EXPECT_EQ(stock_.FindDayIndex(c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
    EXPECT_EQ(stock_.IndexOfDate(c.key), c.found ? c.index : -1) << c.key;
    EXPECT_EQ(stock_.DayOfDate(c.key) != nullptr, c.found) << c.key;
    EXPECT_EQ(stock_.IndexOfDateOrNext(c.key), c.index_or_next) << c.key;
  }
  TStock empty("000001", 0);
  EXPECT_EQ(empty.FirstDay(), nullptr);
  EXPECT_EQ(empty.LastDay(), nullptr);
  EXPECT_EQ(empty.IndexOfDateOrNext(20240101), -1);
}

TEST_F(StockTest, AppendInsertAndDelete) {
  RDataRecords_STK_ORG_K rec = Org(20240105, 1000);
  RDataRecord_STK_DAY* a = stock_.AppendBaseRecord(rec, kSourceManual, 0, 93000);
  EXPECT_EQ(a->key_date, 20240105);
  EXPECT_EQ(a->date, 20240105);  // no date given: the key date
  EXPECT_EQ(a->time, 93000);
  EXPECT_EQ(a->base, rec.base);
  EXPECT_EQ(a->source[kSrcBase], kSourceManual);
  EXPECT_TRUE(stock_.ChangedFlag(kChangedBase));
  // A date passed in goes to the day's date field, while the key date still comes from the record.
  EXPECT_EQ(stock_.AppendBaseRecord(Org(20240106, 1000), kSourceLocal, 20240107, 100000)->date,
            20240107);

  RBaseSection base = rec.base;
  RDataRecord_STK_DAY* c = stock_.AppendDay(20240201, 150000, base);
  EXPECT_EQ(c->code, kCode);
  // A day appended with bare values has no source, unlike one made from a record.
  EXPECT_EQ(c->source[kSrcBase], kSourceNone);
  RDataRecord_STK_DAY* b = stock_.InsertDay(2, 77, 20240110);
  // The code is stored as given, without being matched against the stock's own.
  EXPECT_EQ(b->code, 77);
  EXPECT_EQ(stock_.Days(2), b);
  // The list has four days here, so 5 lies past its end; a bad index gives null and adds nothing.
  EXPECT_EQ(stock_.InsertDay(5, kCode, 1), nullptr);
  EXPECT_EQ(stock_.InsertDay(-1, kCode, 1), nullptr);
  EXPECT_EQ(stock_.DayCount(), 4);

  EXPECT_TRUE(stock_.DeleteDay(20240110));
  EXPECT_FALSE(stock_.DeleteDay(20240110));
  EXPECT_EQ(stock_.DayCount(), 3);
}

TEST_F(StockTest, DropEmptyDays) {
  RBaseSection volume_only{};
  // A day counts as empty only when both close and volume are 0, so this one must survive.
  volume_only.volume = 50;
  RBaseSection empty{};
  stock_.AppendDay(20240102, 0, empty);
  stock_.AppendDay(20240103, 0, volume_only);  // close 0 but traded: kept
  stock_.AppendDay(20240104, 0, empty);
  stock_.AppendDay(20240105, 0, Org(20240105, 1000).base);
  stock_.AppendDay(20240108, 0, empty);

  // With a date, only that day is considered, and it goes only if it is empty. The first two calls
  // meet a day with volume and a day with a close, so all five days remain.
  stock_.DropEmptyDays(20240103);
  stock_.DropEmptyDays(20240105);
  stock_.DropEmptyDays(20240106);  // absent
  EXPECT_EQ(stock_.DayCount(), 5);
  stock_.DropEmptyDays(20240104);
  EXPECT_EQ(KeyDates(stock_), (std::vector<int32_t>{20240102, 20240103, 20240105, 20240108}));
  // Without a date the whole list is swept, which takes the empty first and last days.
  stock_.DropEmptyDays();
  EXPECT_EQ(KeyDates(stock_), (std::vector<int32_t>{20240103, 20240105}));
}

TEST_F(StockTest, KeepLastDayOnly) {
  ExLog log;
  TStock composite("490001", 0);
  composite.SetDataEx(std::make_unique<RecordingEx>(log));
  for (TStock* s : {&stock_, &composite}) {
    // The records carry each stock's own code, since a merge refuses a record of another stock.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(s->MergeOrgRecord(Org(DateAt(i), 1000, 1, s->Code()), 2));
    s->KeepLastDayOnly();
  }
  EXPECT_EQ(composite.DayCount(), 4);  // the composite index keeps its history
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(KeyDates(stock_), std::vector<int32_t>{DateAt(3)});

  // Attached only after the first trim, so the log holds just the call that follows.
  stock_.SetDataEx(std::make_unique<RecordingEx>(ex_log_));
  EXPECT_EQ(stock_.DataEx()->Stock(), &stock_);
  // One day is left already, so nothing is dropped, yet the extension is still told.
  stock_.KeepLastDayOnly();
  EXPECT_EQ(stock_.DayCount(), 1);
  EXPECT_EQ(ex_log_.calls, std::vector<std::string>{"changed:last"});
}

TEST_F(StockTest, ClearSectionKeepsDaysAndZeroesTheSection) {
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(stock_.MergeOrgRecord(Org(DateAt(i), 1000 + i), kSourceServer));
    ASSERT_TRUE(stock_.MergeZxRecord(Zx(DateAt(i), 7), kSourceServer, false));
  }
  ExLog& log = ex_log_;
  stock_.SetDataEx(std::make_unique<RecordingEx>(log));

  stock_.ClearSection(dk::kRx);
  EXPECT_EQ(stock_.DayCount(), 3);
  for (const auto& d : stock_.DayList()) {
    EXPECT_EQ(d->base, RBaseSection{});
    EXPECT_EQ(d->source[kSrcBase], 0);
    EXPECT_EQ(d->zx[0], 7);  // other sections untouched
    EXPECT_EQ(d->source[kSrcZx], kSourceServer);
  }
  // With the section emptied its flag goes down too, while the mid-term flag stays up.
  EXPECT_FALSE(stock_.ChangedFlag(kChangedBase));
  EXPECT_TRUE(stock_.ChangedFlag(kChangedZx));
  EXPECT_EQ(log.calls, std::vector<std::string>{"changed:all"});

  stock_.ClearSection(dk::kBztd);  // no such stored kind: nothing
  stock_.ClearSection(dk::kZx);
  EXPECT_EQ(stock_.Days(0)->zx[0], 0);
  EXPECT_EQ(log.calls.size(), 1u);  // only kinds 0 and 1 tell the extension

  // Kind 0 stands for all data: the days themselves go, where kind 1 only zeroed their base
  // section.
  stock_.ClearSection(0);
  EXPECT_EQ(stock_.DayCount(), 0);
  EXPECT_EQ(log.calls.back(), "changed:all");
}

// ---- update state ------------------------------------------------------------------------

TEST_F(StockTest, DataRangeWidensAndStampsTime) {
  stock_.SetDataRange(dk::kZx, 20240105, 20240110);
  // The range only grows: the earlier first date is taken, but the earlier last date does not pull
  // 20240110 back.
  stock_.SetDataRange(dk::kZx, 20240102, 20240108);  // earlier first, earlier last
  TKindStatus s = stock_.GetKindStatus(dk::kZx);
  EXPECT_EQ(s.first_date, 20240102);
  EXPECT_EQ(s.last_date, 20240110);
  EXPECT_DOUBLE_EQ(s.update_time, At(2024, 1, 10));

  clock_.Advance(60000);
  // Zero dates leave the range as it is and only renew the update time.
  stock_.SetDataRange(dk::kZx, 0, 0);
  TKindStatus t = stock_.GetKindStatus(dk::kZx);
  EXPECT_EQ(t.first_date, 20240102);
  EXPECT_EQ(t.last_date, 20240110);
  EXPECT_GT(t.update_time, s.update_time);

  stock_.SetDataRange(-1, 5, 6);  // kind -1 is a kind
  EXPECT_EQ(stock_.GetKindStatus(-1).last_date, 6);
  // Kinds run from -1 to 79, so 80 is ignored on writing and reads back as a zero status.
  stock_.SetDataRange(80, 5, 6);  // outside: nothing
  EXPECT_EQ(stock_.GetKindStatus(80), TKindStatus{});
  stock_.ResetKindStatus();
  EXPECT_EQ(stock_.GetKindStatus(dk::kZx), TKindStatus{});
  EXPECT_EQ(stock_.GetKindStatus(-1), TKindStatus{});
}

// Every kind keeps its own entry whatever order the kinds are set in, and the
// kinds never set between them stay zero.
TEST_F(StockTest, KindStatusKeepsEachKindApart) {
  std::vector<int> kinds;
  // Gives -1, 2, 5 and so on up to 77, which leaves two unset kinds between neighbours.
  for (int k = -1; k <= 79; k += 3) kinds.push_back(k);
  std::shuffle(kinds.begin(), kinds.end(), std::mt19937(5));
  // Adding k + 1 gives each kind its own dates and keeps the offset from going negative for kind
  // -1.
  for (int k : kinds) stock_.SetDataRange(k, 20000000 + k + 1, 20300000 + k + 1);
  stock_.SetDataRange(kinds.front(), 19990101, 0);  // a second write of a kind widens it only

  for (int k = -1; k <= 79; ++k) {
    SCOPED_TRACE(k);
    const TKindStatus s = stock_.GetKindStatus(k);
    // The kinds that were set are those where k + 1 divides by 3; the others must read as zero.
    if ((k + 1) % 3 != 0) {
      EXPECT_EQ(s, TKindStatus{});
      continue;
    }
    EXPECT_EQ(s.first_date, k == kinds.front() ? 19990101 : 20000000 + k + 1);
    EXPECT_EQ(s.last_date, 20300000 + k + 1);
    EXPECT_DOUBLE_EQ(s.update_time, At(2024, 1, 10));
  }
  stock_.ResetKindStatus();
  // A kind set after the reset must work again, and the next check makes sure that no old entry
  // comes back with it.
  stock_.SetDataRange(7, 1, 2);
  EXPECT_EQ(stock_.GetKindStatus(7).last_date, 2);
  EXPECT_EQ(stock_.GetKindStatus(kinds.front()), TKindStatus{});
}

// ---- loading through the registered store ----------------------------------------------

class FakeStore : public IStockDataStore {
 public:
  std::vector<std::string> calls;
  bool LoadStoreBlocks(TStock& stock, int kind) override {
    calls.push_back("blocks:" + std::to_string(kind));
    // The create argument makes a day for 20240102 that has mid-term values but no bar, which
    // gives the load test an empty day to drop.
    if (kind == dk::kZx) stock.MergeZxRecord(Zx(20240102, 3), kSourceLocal, true);
    if (kind == dk::kRx) stock.MergeOrgRecord(Org(20240103, 1000), kSourceLocal);
    return kind == dk::kZx || kind == dk::kRx;
  }
  bool LoadStkFile(TStock&, int kind) override {
    calls.push_back("file:" + std::to_string(kind));
    // Files never deliver anything here, so a successful load is owed to the blocks alone.
    return false;
  }
  void DeleteStkFiles(const TStock&, int kind) override { calls.push_back("rm:" + std::to_string(kind)); }
  void ClearStoreBlocks(int32_t code, int kind) override {
    calls.push_back("clear:" + std::to_string(code) + ":" + std::to_string(kind));
  }
};

TEST_F(StockTest, LoadingWithoutAStoreDoesNothing) {
  // With neither a store nor an extension, loading reports false and deleting leaves the stock as
  // it was.
  EXPECT_FALSE(stock_.LoadData(dk::kRx));
  EXPECT_FALSE(stock_.LoadAllData());
  stock_.DeleteData(0);
  EXPECT_EQ(stock_.DayCount(), 0);
}

TEST_F(StockTest, LoadingGoesBlocksFirstThenFileInKindOrder) {
  FakeStore store;
  SetStockDataStore(&store);
  EXPECT_FALSE(stock_.LoadData(7));  // a kind without a store
  EXPECT_TRUE(store.calls.empty());

  EXPECT_TRUE(stock_.LoadAllData());
  // The file is asked for even where the blocks succeeded, as for kinds 1 and 2. Kinds 10 and 11
  // come before 8, so the order is not simply numeric.
  EXPECT_EQ(store.calls,
            (std::vector<std::string>{"blocks:1", "file:1", "blocks:2", "file:2", "blocks:3",
                                      "file:3", "blocks:4", "file:4", "blocks:5", "file:5",
                                      "blocks:6", "file:6", "blocks:10", "file:10", "blocks:11",
                                      "file:11", "blocks:8", "file:8"}));
  // The mid-term block made a day without a bar; LoadAllData drops it.
  EXPECT_EQ(KeyDates(stock_), std::vector<int32_t>{20240103});

  store.calls.clear();
  stock_.DeleteData(dk::kRx);
  EXPECT_EQ(store.calls, (std::vector<std::string>{"rm:1", "clear:600519:1"}));
  EXPECT_EQ(stock_.LastDay()->base.close, 0);  // the section is cleared first
  store.calls.clear();
  // Kind 0 is passed on as it is in one call each, not split into the single kinds, and removes
  // the days from memory.
  stock_.DeleteData(0);
  EXPECT_EQ(store.calls, (std::vector<std::string>{"rm:0", "clear:600519:0"}));
  EXPECT_EQ(stock_.DayCount(), 0);
  store.calls.clear();
  stock_.DeleteData(75);  // no stored kind
  EXPECT_TRUE(store.calls.empty());
}

TEST_F(StockTest, ExtensionTakesOverLoadingAndDeleting) {
  FakeStore store;
  // A store is registered on purpose: the empty call list below shows that the extension is asked
  // instead of it, not in addition.
  SetStockDataStore(&store);
  ExLog log;
  {
    TStock other("hk00700", 4);
    // The code text has letters in front, so the numeric code is 0.
    EXPECT_EQ(other.Code(), 0);
    other.SetDataEx(std::make_unique<RecordingEx>(log));
    EXPECT_TRUE(other.LoadData(1));
    EXPECT_FALSE(other.LoadData(2));
    other.DeleteData(3);
    EXPECT_TRUE(store.calls.empty());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"load:1", "load:2", "delete:3"}));

    // Replacing the extension frees the old one.
    ExLog log2;
    other.SetDataEx(std::make_unique<RecordingEx>(log2));
    EXPECT_TRUE(log.destroyed);
    other.SetDataEx(nullptr);
    EXPECT_TRUE(log2.destroyed);
    // The first extension already set this flag and filled the list, so both are reset to let the
    // last check see only what destroying the stock does.
    log.destroyed = false;
    log.calls.clear();
    other.SetDataEx(std::make_unique<RecordingEx>(log));
  }
  // Destruction clears the data (telling the extension) and frees it.
  EXPECT_EQ(log.calls, std::vector<std::string>{"changed:all"});
  EXPECT_TRUE(log.destroyed);
}

// ---- calculated sections -------------------------------------------------------------------

TEST_F(StockTest, CalculationsCallTheRegisteredHook) {
  EXPECT_FALSE(stock_.CalculateZx());  // nothing registered
  EXPECT_FALSE(stock_.CalculateSignals(1));

  struct Call {
    int32_t code;
    const TDayList* days;
    int flags;
    int32_t arg;
  };
  std::vector<Call> calls;
  SetCalculateStockSectionsHook([&](int32_t code, TDayList& days, uint8_t flags, int32_t arg) {
    calls.push_back({code, &days, flags, arg});
  });
  EXPECT_TRUE(stock_.CalculateZx());
  EXPECT_TRUE(stock_.CalculateDx());
  EXPECT_TRUE(stock_.CalculateFy());
  EXPECT_TRUE(stock_.CalculateSignals(-3));
  ASSERT_EQ(calls.size(), 4u);
  // Each single calculation has its own bit, and the signal calculation asks for three at once: 8
  // + 16 + 32 = 56.
  const int flags[] = {1, 2, 4, 56};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].code, kCode);
    // The addresses are compared because a hook writes its results into the day list; a copy would
    // lose them.
    EXPECT_EQ(calls[i].days, &stock_.DayList());
    EXPECT_EQ(calls[i].flags, flags[i]);
    // Only the signal calculation passes a caller's number on, negative values included; the
    // others send 0.
    EXPECT_EQ(calls[i].arg, i == 3 ? -3 : 0);
  }
  EXPECT_FALSE(CalculateStockSections(kCode, nullptr, 1, 0));  // absent list: nothing
  EXPECT_EQ(calls.size(), 4u);
  EXPECT_EQ(LogText(), "");
}

TEST_F(StockTest, FailingCalculationIsLoggedAndKeepsPartialResults) {
  ASSERT_TRUE(stock_.MergeOrgRecord(Org(20240108, 1000), kSourceLocal));
  SetCalculateStockSectionsHook([](int32_t, TDayList& days, uint8_t flags, int32_t) {
    // Written before the throw and checked afterwards: a failed calculation is not rolled back.
    days.front()->zx[4] = kBuySignalValue;  // got this far
    // An exception that is not a std::exception has no message, so the log shows "unknown error"
    // for this calculation.
    if (flags == calc_flag::kDx) throw 42;
    throw std::runtime_error("数据不足");
  });
  EXPECT_FALSE(stock_.CalculateZx());
  EXPECT_FALSE(stock_.CalculateDx());
  EXPECT_FALSE(stock_.CalculateFy());
  EXPECT_EQ(stock_.LastDay()->zx[4], kBuySignalValue);
  const std::string log = LogText();
  EXPECT_NE(log.find("2024-01-10 10:00:00 【错误: CalculateZx 600519, 数据不足】\n"), std::string::npos) << log;
  EXPECT_NE(log.find("【错误: CalculateDx 600519, unknown error】\n"), std::string::npos) << log;
  EXPECT_NE(log.find("【错误: CalculateFy 600519, 数据不足】\n"), std::string::npos) << log;
  // The signal calculation leaves its errors to the caller.
  EXPECT_THROW(stock_.CalculateSignals(0), std::runtime_error);
}

TEST_F(StockTest, StockCalcHook) {
  TDayList bars;
  EXPECT_FALSE(RunStockCalc(kCode, bars));
  int runs = 0;
  // Counts a run only if the code and the very same list object arrive.
  SetStockCalcHook([&](int32_t code, TDayList& b) { runs += (code == kCode && &b == &bars); });
  EXPECT_TRUE(RunStockCalc(kCode, bars));
  EXPECT_EQ(runs, 1);
  // The fixture's TearDown does not reset this hook, and it captures locals of this test, so it is
  // removed here.
  SetStockCalcHook(nullptr);
  EXPECT_FALSE(HasStockCalcHook());
}

TEST_F(StockTest, FyLevelsFromLettersAndSignalValues) {
  RDataRecord_STK_DAY d{};
  std::memcpy(d.fy_status, "dxxxx", 5);
  d.zx[4] = kSellSignalValue;  // above 5000000: a circle at the first letter counts
  d.dx[4] = kBuySignalValue;
  TStock::SetFyLevels(d);
  EXPECT_EQ(d.fy_level[0], 1);
  EXPECT_EQ(d.fy_level[1], 0);
  // The zero sits between letters. A reading that stopped there would see three x and not the four
  // behind the -4, so all five bytes must be looked at.
  std::memcpy(d.fy_status, "xxx\0x", 5);
  TStock::SetFyLevels(d);
  EXPECT_EQ(d.fy_level[0], -4);
  EXPECT_EQ(d.fy_level[1], -4);
}

// ---- basic values and kinds ------------------------------------------------------------------

RDatarecords_F10 Basic(double total, double floating, float profit, TDateTime report, float eps) {
  RDatarecords_F10 r{};
  r.code = kCode;
  // The block is raw bytes with values at fixed offsets, so they are copied in bytewise and not
  // through typed pointers, which may be misaligned.
  EncodeDouble(r.basic + kBasicTotalCapital, total);
  EncodeDouble(r.basic + kBasicFloatCapital, floating);
  std::memcpy(r.basic + kBasicProfit, &profit, 4);
  EncodeDouble(r.basic + kBasicReportDate, report);
  std::memcpy(r.basic + kBasicEps, &eps, 4);
  // A mark at a byte outside the values set above, used to check that the block is kept as it
  // came.
  r.basic[71] = 0xAB;
  return r;
}

TEST_F(StockTest, BasicValues) {
  // Without basic data the divisors are zero, and each ratio returns 0 instead of dividing.
  EXPECT_EQ(stock_.PERatio(10000), 0);  // nothing known yet
  EXPECT_EQ(stock_.DynamicPERatio(10000), 0);
  EXPECT_EQ(stock_.TurnoverRate(100), 0);

  stock_.SetBasicData(Basic(50000, 20000, 3.0f, conv::EncodeDate(2023, 8, 31), 0.5f));
  EXPECT_EQ(stock_.BasicData()[71], 0xAB);
  // The block counts shares in hundreds: 50000 * 100 = 5000000.
  EXPECT_DOUBLE_EQ(stock_.TotalShares(), 5000000);
  EXPECT_DOUBLE_EQ(stock_.FloatShares(), 2000000);
  // A percentage of the floating shares: 40000 / 2000000 * 100 = 2.
  EXPECT_DOUBLE_EQ(stock_.TurnoverRate(40000), 2.0);
  // Prices are integers in thousandths, so 12500 means 12.5, and 12.5 * 2000000 = 25000000.
  EXPECT_DOUBLE_EQ(stock_.FloatMarketValue(12500), 25000000);
  EXPECT_DOUBLE_EQ(stock_.TotalMarketValue(12500), 62500000);
  // Price over earnings per share: 12 / 0.5 = 24.
  EXPECT_DOUBLE_EQ(stock_.PERatio(12000), 24);
  // August: third quarter, the profit counts 3/4 of the year's.
  EXPECT_DOUBLE_EQ(stock_.DynamicPERatio(12000), 12.0 / (3.0 / 3 * 4));

  struct Case {
    TDateTime report;
    int quarter;
  };
  // The profit is scaled to a full year by the quarter of the report. For June that is 2 / 2 * 4 =
  // 4, and 8 / 4 gives 2. The absurd date -1e9 must not fail and counts as the first quarter.
  for (const Case& c : {Case{conv::EncodeDate(2023, 3, 31), 1}, Case{conv::EncodeDate(2023, 6, 30), 2},
                        Case{conv::EncodeDate(2023, 12, 31), 4}, Case{-1e9, 1}}) {
    stock_.SetBasicData(Basic(1, 1, 2.0f, c.report, 0));
    EXPECT_DOUBLE_EQ(stock_.DynamicPERatio(8000), 8.0 / (2.0 / c.quarter * 4)) << c.report;
    // Earnings per share are 0 in these blocks, so the plain ratio gives 0.
    EXPECT_EQ(stock_.PERatio(8000), 0);
  }
}

TEST_F(StockTest, PriceFormatAndCompositeKindTests) {
  struct Case {
    const char* code;
    const char* format;
    bool bond;
    bool excluded;
  };
  // The leading digits of the code decide everything here, since the market argument is 0
  // throughout. 900901 shows three decimals while 200002 shows two.
  for (const Case& c : {Case{"600519", "%.2f", false, false}, Case{"900901", "%.3f", false, false},
                        Case{"200002", "%.2f", false, false}, Case{"510050", "%.3f", false, false},
                        Case{"580001", "%.3f", false, false}, Case{"123001", "%.2f", true, false},
                        Case{"939001", "%.2f", false, true}, Case{"370000", "%.2f", false, true}}) {
    TStock s(c.code, 0);
    EXPECT_EQ(s.PriceFormat(), c.format) << c.code;
    EXPECT_EQ(s.IsBond(), c.bond) << c.code;
    EXPECT_EQ(s.IsExcludedRange(), c.excluded) << c.code;
  }
  EXPECT_TRUE(TStock("399001", 0).IsIndexKind(kIndexKindAll));
  EXPECT_FALSE(stock_.IsIndexKind(kIndexKindAll));
  // The number is padded with zeros to six digits, so 1 becomes "000001".
  EXPECT_EQ(TStock::CreateByCode(1, 0)->CodeText(), "000001");
  EXPECT_EQ(TStock::CreateByCode(1, 0)->Code(), 1);
}

// ---- name and initials ------------------------------------------------------------------------

TEST_F(StockTest, NameAndInitials) {
  EXPECT_FALSE(stock_.SetName(""));
  EXPECT_TRUE(stock_.SetName("AB"));
  EXPECT_EQ(stock_.Name(), "AB");
  EXPECT_EQ(stock_.Initials(), "AB");  // padded by the initials, trimmed here
  EXPECT_EQ(stock_.AllInitials(), "");  // equal to the initials
  // False means no change, so setting the same name again reports it just as an empty name does.
  EXPECT_FALSE(stock_.SetName("AB"));

  std::string m;
  EXPECT_TRUE(stock_.MatchInitials("", m));
  EXPECT_EQ(m, "AB");
  // The text may stand anywhere in the initials, not only at their start, and an empty text
  // matches everything.
  EXPECT_TRUE(stock_.MatchInitials("B", m));
  EXPECT_FALSE(stock_.MatchInitials("C", m));

  ASSERT_TRUE(stock_.SetName("长城"));  // 长 reads Z or C
  EXPECT_EQ(stock_.Initials(), "CC");
  // A character with two readings gives one variant for each, joined by a comma. The default
  // initials are "CC", so the text "Z" can only be found through this list.
  EXPECT_EQ(stock_.AllInitials(), "ZC,CC");
  EXPECT_TRUE(stock_.MatchInitials("Z", m));
  EXPECT_EQ(m, "ZC");  // the first variant that holds the text
  EXPECT_FALSE(stock_.MatchInitials("X", m));
}

// ---- free helpers ---------------------------------------------------------------------------------

TEST_F(StockTest, OrderBookHelpers) {
  // Price and volume alternate over five levels, so the volumes sit at the odd indexes: 10 + 20 +
  // 30 + 40 + 50 = 150 here and 4 * 5 + 30 = 50 for the asks.
  const int32_t bids[10] = {1000, 10, 999, 20, 998, 30, 997, 40, 996, 50};
  const int32_t asks[10] = {1001, 5, 1002, 5, 1003, 5, 1004, 5, 1005, 30};
  const int32_t none[10] = {};
  EXPECT_EQ(SumOfFiveVolumes(bids), 150);
  // Comes to 50: the surplus of 100 over the total of 200, as a percentage.
  EXPECT_DOUBLE_EQ(BidAskRatio(bids, asks), (150.0 - 50) / 200 * 100);
  // An empty book has a total of 0, which must give 0 and not a division by zero.
  EXPECT_EQ(BidAskRatio(none, none), 0);
  EXPECT_EQ(BidAskDifference(kCode, bids, asks), 1);      // 100 shares = 1 lot
  EXPECT_EQ(BidAskDifference(kCode, asks, bids), -1);     // truncated toward zero
  EXPECT_EQ(BidAskDifference(kCode, none, asks), 0);      // -50 shares -> -0.5 lots -> 0
}

TEST_F(StockTest, MinuteBarCountGoesToTheRegisteredStore) {
  // With no provider registered the count is 0.
  EXPECT_EQ(MinuteBarCount(4, "600519"), 0);
  SetMinuteBarCountProvider([](int period, std::string_view code) {
    return code == "600519" ? period * 10 : 0;
  });
  EXPECT_EQ(MinuteBarCount(4, "600519"), 40);
  EXPECT_EQ(MinuteBarCount(4, "000001"), 0);
  // TearDown does not cover this provider either, so the test removes it and later ones start
  // without it.
  SetMinuteBarCountProvider(nullptr);
}

}  // namespace
}  // namespace qa
