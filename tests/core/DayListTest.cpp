/*
 * Unit tests of the functions that work on a list of day bars: lookup, copying, merging into
 * longer periods, ex-rights adjustment, and building period bars or closes in one call. Small
 * builders make the input, and results are compared by key date, by field or by memcmp over whole
 * records. The later tests lean on the earlier ones: the combined builder is checked against an
 * adjustment followed by a merge, two steps that have their own tests with worked numbers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/DayList.h"
#include "core/Period.h"

namespace qa {
namespace {

using Rec = RDataRecord_STK_DAY;

// The trailing fields from volume on may be left off a braced list. Close comes before high and
// low, so {d, 900, 1000, 1100, 1200, 950} has close 1100, high 1200 and low 950.
struct Bar {
  int32_t key_date;
  int32_t prev_close, open, close, high, low;
  int64_t volume = 0;
  int32_t time = 0;
  int32_t date = 0;
};

// make_unique value-initialises the record, so sections not set here start from their defaults.
// The sixth base value is the carried field, and amount is ten times the volume: volumes of 10, 20
// and 30 merge to an amount of 600.
std::unique_ptr<Rec> MakeRec(const Bar& b) {
  auto r = std::make_unique<Rec>();
  r->code = 600000;
  r->key_date = b.key_date;
  r->date = b.date;
  r->time = b.time;
  r->base = {b.prev_close, b.open, b.close, b.high, b.low, 0, b.volume, b.volume * 10};
  return r;
}

TDayList MakeList(const std::vector<Bar>& bars) {
  TDayList list;
  for (const Bar& b : bars) list.push_back(MakeRec(b));
  return list;
}

// Day i of a run of trading days from 2024-01-01 (Monday), weekdays only.
TDayList Weekdays(int count) {
  TDayList list;
  int y = 2024, m = 1, d = 1, dow = 1;  // 1 = Monday
  // February has 29 days because the run starts in 2024. The table is not switched for the next
  // year, so it fits runs that end by 28 February 2025; the longest one here, 300 weekdays, ends
  // on 2025-02-21.
  static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int n = 0; n < count;) {
    if (dow <= 5) {
      // Prices climb by 10 a day and join up: day 0 closes at 10005, and day 1, with p = 10010,
      // has 10005 as its previous close. The run therefore has no ex-rights gap until a test makes
      // one.
      const int32_t p = 10000 + n * 10;
      list.push_back(MakeRec({y * 10000 + m * 100 + d, p - 5, p, p + 5, p + 20, p - 20, 100 + n}));
      list.back()->zx[2] = p;
      ++n;
    }
    dow = dow % 7 + 1;
    if (++d > kMonthDays[m - 1]) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  return list;
}

std::vector<int32_t> KeyDates(const TDayList& list) {
  std::vector<int32_t> out;
  for (const auto& r : list) out.push_back(r->key_date);
  return out;
}

// ---- Lookup ----

TEST(DayListLookup, EmptyListResults) {
  TDayList empty;
  int32_t index = 7;
  EXPECT_FALSE(FindDayByDate(empty, 20240101, index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(FindDayByDateTime(empty, 20240101, 0, index));
  // The two searches differ on an empty list: -1 by date, 0 by date and time.
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FindDayAtOrAfter(empty, 20240101, 0, index));
  EXPECT_EQ(LastIndexWithClose(empty), 0);
  int32_t date = 0, time = 0;
  EXPECT_FALSE(GetDayDateTime(empty, 0, date, time));
}

// On a miss, index is the place where the key would go to keep the order: 20240103 falls between
// 0102 and 0104 and gives 1, and 20240109 lies past the last bar and gives 3, the size of the
// list. On a hit it is the bar's own position.
TEST(DayListLookup, FindByDateGivesIndexOrInsertionPoint) {
  const TDayList list =
      MakeList({{20240102, 1, 1, 1, 1, 1}, {20240104, 1, 1, 1, 1, 1}, {20240108, 1, 1, 1, 1, 1}});
  struct Case {
    int32_t key;
    bool found;
    int32_t index;
  } cases[] = {{20240101, false, 0},
               {20240102, true, 0},
               {20240103, false, 1},
               {20240108, true, 2},
               {20240109, false, 3}};
  for (const Case& c : cases) {
    int32_t index = -5;
    EXPECT_EQ(FindDayByDate(list, c.key, index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
}

TEST(DayListLookup, DateTimeSearchMatchesDayBarsAtAnyTime) {
  // A day bar (time 0) of 0108 and minute bars of 0109; minute bars keep
  // their calendar date in the date field.
  const TDayList list = MakeList({
      {20240108, 1, 1, 1, 1, 1, 0, 0, 0},
      {1090935, 1, 1, 1, 1, 1, 0, 93500, 20240109},
      {1091000, 1, 1, 1, 1, 1, 0, 100000, 20240109},
      {1091100, 1, 1, 1, 1, 1, 0, 110000, 20240109},
  });
  // In this data a minute bar's key is month and day followed by hour and minute, 0109 and 1000
  // giving 1091000. Such a key cannot be compared directly with the eight-digit date a caller
  // searches for.
  int32_t index = -1;
  EXPECT_TRUE(FindDayByDateTime(list, 20240108, 103000, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(FindDayByDateTime(list, 20240109, 100000, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(FindDayByDateTime(list, 20240109, 103000, index));
  EXPECT_EQ(index, 3);

  // At or after: the next bar of the date; none after the last one.
  EXPECT_TRUE(FindDayAtOrAfter(list, 20240109, 103000, index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(FindDayAtOrAfter(list, 20240109, 90000, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(FindDayAtOrAfter(list, 20240109, 120000, index));
  EXPECT_EQ(index, 4);

  EXPECT_TRUE(FindDayInRange(list, 1, 3, 20240109, 95000, index));
  EXPECT_EQ(index, 2);
  // The end of 99 lies past the list and is tolerated. The day bar's time of 0 is below the wanted
  // time of 1, so it is no match here, unlike in FindDayByDateTime, and the failed search sets
  // index to -1.
  EXPECT_FALSE(FindDayInRange(list, 0, 99, 20240108, 1, index));  // stops at the later date
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(FindDayInRange(list, -3, 1, 20240109, 100000, index));
}

TEST(DayListLookup, DateTimeAndCloseAccessors) {
  const TDayList list = MakeList({{20240102, 1, 1, 5, 1, 1, 0, 0, 0},
                                  {1031000, 1, 1, 6, 1, 1, 0, 100000, 20240103},
                                  {20240104, 1, 1, 0, 1, 1}});
  int32_t date = 0, time = 0;
  ASSERT_TRUE(GetDayDateTime(list, 0, date, time));
  EXPECT_EQ(date, 20240102);  // date field 0: the key date
  ASSERT_TRUE(GetDayDateTime(list, 1, date, time));
  EXPECT_EQ(date, 20240103);
  EXPECT_EQ(time, 100000);
  EXPECT_FALSE(GetDayDateTime(list, 3, date, time));
  EXPECT_FALSE(GetDayDateTime(list, -1, date, time));
  EXPECT_EQ(LastIndexWithClose(list), 1);

  TDayList other;
  CopyDayRecords(list, other, -1);
  EXPECT_TRUE(SameDayRecord(list, other, 1));
  other[1]->zx[0] = 99;  // outside the compared fields
  EXPECT_TRUE(SameDayRecord(list, other, 1));
  other[1]->base.amount += 1;
  EXPECT_FALSE(SameDayRecord(list, other, 1));
  EXPECT_FALSE(SameDayRecord(list, other, 3));
}

// ---- Copying ----

TEST(DayListCopy, CopyCountsAndSelfCopy) {
  const TDayList src = Weekdays(5);
  // A negative count, or one above the size such as 9 of 5, means the whole list, and 0 empties
  // the target.
  for (int32_t n : {-1, 0, 3, 5, 9}) {
    TDayList dst = Weekdays(2);
    CopyDayRecords(src, dst, n);
    const size_t want = n < 0 || n > 5 ? 5 : static_cast<size_t>(n);
    ASSERT_EQ(dst.size(), want) << n;
    for (size_t i = 0; i < want; ++i) {
      // The copies must be records of their own; a shared one would let a later adjustment of the
      // copy change the source.
      EXPECT_NE(dst[i].get(), src[i].get());
      EXPECT_EQ(0, std::memcmp(dst[i].get(), src[i].get(), sizeof(Rec)));
    }
  }
  TDayList self = Weekdays(5);
  // Source and target are the same object, so the function must not clear the target before it has
  // read the source. Here the list is just cut to its first two days.
  CopyDayRecords(self, self, 2);
  EXPECT_EQ(KeyDates(self), (std::vector<int32_t>{20240101, 20240102}));
  CopyDayRecords(self, self, -1);
  EXPECT_EQ(self.size(), 2u);
}

TEST(DayListCopy, CopyFromZeroDaysAndClearKeepBase) {
  const TDayList src = Weekdays(4);
  TDayList dst;
  AddZeroDays(dst, 4);
  ASSERT_EQ(dst.size(), 4u);
  EXPECT_EQ(dst[3]->key_date, 0);
  // The 2 is the first position copied, so the zero day at 1 stays as it is and position 2
  // receives the source record.
  EXPECT_TRUE(CopyDaysFrom(src, dst, 2));
  EXPECT_EQ(dst[1]->key_date, 0);
  EXPECT_EQ(dst[2]->key_date, src[2]->key_date);

  TDayList shorter;
  AddZeroDays(shorter, 3);
  EXPECT_FALSE(CopyDaysFrom(src, shorter, 0));  // copies what fits, never past the end
  EXPECT_EQ(shorter.size(), 3u);
  EXPECT_EQ(shorter[2]->key_date, src[2]->key_date);

  TDayList list = Weekdays(2);
  list[0]->zx[1] = 5;
  list[0]->source[kSrcBase] = 2;
  list[0]->date = 20240101;
  list[0]->time = 1;
  const RBaseSection base = list[0]->base;
  // Date and time were set to nonzero values above, so the checks prove that they are kept along
  // with code and base.
  ClearDayRecordsKeepBase(list);
  EXPECT_EQ(list[0]->zx[1], 0);
  EXPECT_EQ(list[0]->source[kSrcBase], 0);
  EXPECT_EQ(list[0]->base, base);
  EXPECT_EQ(list[0]->code, 600000);
  EXPECT_EQ(list[0]->date, 20240101);
  EXPECT_EQ(list[0]->time, 1);

  AddDayWithBase(list, *src[3], RBaseSection{1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(list.back()->key_date, src[3]->key_date);
  EXPECT_EQ(list.back()->zx[2], src[3]->zx[2]);
  EXPECT_EQ(list.back()->base.carried, 6);
}

// ---- Period merging ----

TEST(DayListMerge, CustomGroupsFromEndAndFromStart) {
  const TDayList days = Weekdays(12);
  TDayList bars;
  MergeDaysToPeriod(days, bars, kPeriodCustom, 0, false, 1);  // n = 1 copies
  ASSERT_EQ(bars.size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(0, std::memcmp(bars[i].get(), days[i].get(), sizeof(Rec)));

  // Twelve days in groups of five leave a rest of two. Counting from the end puts it first, and
  // counting from the start puts it last. An offset of 3 treats three places of the first group as
  // taken, so 3 + 2 = 5 closes that group after two days.
  struct Case {
    bool from_end;
    int32_t offset;
    std::vector<int> sizes;
  } cases[] = {{true, 0, {2, 5, 5}}, {false, 0, {5, 5, 2}}, {false, 3, {2, 5, 5}}};
  for (const Case& c : cases) {
    MergeDaysToPeriod(days, bars, kPeriodCustom, c.offset, c.from_end, 5);
    ASSERT_EQ(bars.size(), c.sizes.size()) << c.from_end << c.offset;
    size_t first = 0;
    for (size_t b = 0; b < bars.size(); ++b) {
      const size_t last = first + static_cast<size_t>(c.sizes[b]) - 1;
      EXPECT_EQ(bars[b]->key_date, days[last]->key_date);
      EXPECT_EQ(bars[b]->base.open, days[first]->base.open);
      EXPECT_EQ(bars[b]->base.close, days[last]->base.close);
      int64_t volume = 0;
      for (size_t i = first; i <= last; ++i) volume += days[i]->base.volume;
      EXPECT_EQ(bars[b]->base.volume, volume);
      first = last + 1;
    }
  }
}

TEST(DayListMerge, MonthFromThreeDays) {
  TDayList days = MakeList({
      {20240129, 900, 1000, 1100, 1200, 950, 10},
      {20240130, 1100, 1050, 1300, 1400, 1000, 20},
      {20240131, 1300, 1250, 1200, 1350, 1150, 30},
  });
  days[0]->base.carried = 7;
  days[2]->base.carried = 9;
  days[2]->zx[3] = 4242;
  days[2]->date = 20240131;
  days[2]->source[kSrcZx] = 4;
  TDayList month;
  MergeDaysToPeriod(days, month, kPeriodMonth, 0, false, 0);
  ASSERT_EQ(month.size(), 1u);
  // This reference points at a record owned by month, so it must not be read after the next merge
  // refills the list.
  const Rec& m = *month[0];
  EXPECT_EQ(m.base.prev_close, 900);
  EXPECT_EQ(m.base.open, 1000);
  EXPECT_EQ(m.base.close, 1200);
  EXPECT_EQ(m.base.high, 1400);
  EXPECT_EQ(m.base.low, 950);
  EXPECT_EQ(m.base.volume, 60);
  EXPECT_EQ(m.base.amount, 600);
  EXPECT_EQ(m.base.carried, 7);  // the first day's
  EXPECT_EQ(m.key_date, 20240131);
  EXPECT_EQ(m.date, 20240131);
  EXPECT_EQ(m.zx[3], 4242);
  EXPECT_EQ(m.source[kSrcZx], 4);

  // The other grouping keeps the last day's carried value.
  MergeDaysToPeriodFromStart(days, month, kPeriodMonth, 0);
  ASSERT_EQ(month.size(), 1u);
  EXPECT_EQ(month[0]->base.carried, 9);
  EXPECT_EQ(month[0]->base.low, 950);
  EXPECT_EQ(month[0]->base.volume, 60);
}

TEST(DayListMerge, WeekQuarterAndYearKeys) {
  const TDayList days = MakeList({
      {20231229, 1, 1, 1, 1, 1},  // Friday
      {20231231, 1, 1, 1, 1, 1},  // Sunday: a new week
      {20240102, 1, 1, 1, 1, 1},
      {20240329, 1, 1, 1, 1, 1},
      {20240401, 1, 1, 1, 1, 1},
      {20241231, 1, 1, 1, 1, 1},
  });
  // A bar's key is the last day in its group. Sunday 2023-12-31 opens the week that also holds
  // 2024-01-02, so that week is keyed 20240102, while by month, quarter and year the 31st ends its
  // group.
  struct Case {
    uint8_t period;
    std::vector<int32_t> keys;
  } cases[] = {
      {kPeriodWeek, {20231229, 20240102, 20240329, 20240401, 20241231}},
      {kPeriodMonth, {20231231, 20240102, 20240329, 20240401, 20241231}},
      {kPeriodQuarter, {20231231, 20240329, 20240401, 20241231}},
      {kPeriodYear, {20231231, 20241231}},
  };
  for (const Case& c : cases) {
    TDayList bars;
    MergeDaysToPeriod(days, bars, c.period, 0, false, 0);
    EXPECT_EQ(KeyDates(bars), c.keys) << int(c.period);
    MergeDaysToPeriodFromStart(days, bars, c.period, 0);
    EXPECT_EQ(KeyDates(bars), c.keys) << int(c.period);
  }
  // The key is year times 100 plus the quarter: December gives 2024 * 100 + 4. A month outside the
  // calendar gets quarter 0.
  EXPECT_EQ(QuarterKey(20241231), 202404);
  EXPECT_EQ(QuarterKey(20241331), 202400);  // month 13
  EXPECT_EQ(PeriodKeyOfDate(kPeriodDay, 20241231), 0);
}

TEST(DayListMerge, LeadingZeroKeyOpensItsOwnGroup) {
  // 1980-01-07 lies in week 0 and a record without a key date has month 0:
  // a group keyed 0 must still start from the record itself.
  const TDayList week =
      MakeList({{19800107, 90, 100, 110, 120, 80, 5}, {19800108, 110, 111, 115, 130, 85, 6}});
  const TDayList month =
      MakeList({{0, 90, 100, 110, 120, 80, 5}, {20240102, 110, 111, 115, 130, 85, 6}});
  // Both lists start with a group whose key is 0. If 0 also meant that no group is open yet, the
  // first record could be merged into a blank bar, and its low of 80 would become 0.
  for (const TDayList* days : {&week, &month}) {
    for (bool from_start : {false, true}) {
      TDayList bars;
      const uint8_t period = days == &week ? kPeriodWeek : kPeriodMonth;
      if (from_start) {
        MergeDaysToPeriodFromStart(*days, bars, period, 0);
      } else {
        MergeDaysToPeriod(*days, bars, period, 0, false, 0);
      }
      ASSERT_FALSE(bars.empty());
      EXPECT_EQ(bars[0]->base.low, 80) << from_start;
      EXPECT_EQ(bars[0]->base.prev_close, 90);
      EXPECT_EQ(bars[0]->base.open, 100);
    }
  }
  TDayList bars;
  MergeDaysToPeriod(week, bars, kPeriodWeek, 0, false, 0);
  ASSERT_EQ(bars.size(), 1u);
  EXPECT_EQ(bars[0]->base.high, 130);
  EXPECT_EQ(bars[0]->base.volume, 11);
}

TEST(DayListMerge, FromStartCustomAndOtherPeriods) {
  const TDayList days = Weekdays(10);
  TDayList bars;
  for (int32_t n : {-1, 0, 1}) {  // fewer than two days: every day is a bar
    MergeDaysToPeriodFromStart(days, bars, kPeriodCustom, n);
    EXPECT_EQ(KeyDates(bars), KeyDates(days)) << n;
  }
  // Ten days in threes end at positions 2, 5 and 8, and the tenth day is left as a short last bar.
  MergeDaysToPeriodFromStart(days, bars, kPeriodCustom, 3);
  EXPECT_EQ(KeyDates(bars), (std::vector<int32_t>{days[2]->key_date, days[5]->key_date,
                                                  days[8]->key_date, days[9]->key_date}));
  EXPECT_EQ(bars[1]->base.open, days[3]->base.open);
  EXPECT_EQ(bars[1]->base.high, days[5]->base.high);
  EXPECT_EQ(bars[1]->base.low, days[3]->base.low);

  MergeDaysToPeriodFromStart(days, bars, kPeriodDay, 0);
  EXPECT_EQ(bars.size(), 10u);
  // For a minute period this grouping empties the target, whereas MergeDaysToPeriod below copies
  // the days.
  MergeDaysToPeriodFromStart(days, bars, kPeriodMin5, 0);
  EXPECT_TRUE(bars.empty());
  MergeDaysToPeriod(days, bars, kPeriodMin5, 0, false, 0);  // copies
  EXPECT_EQ(bars.size(), 10u);
  TDayList empty;
  MergeDaysToPeriod(empty, bars, kPeriodWeek, 0, false, 0);
  EXPECT_TRUE(bars.empty());

  TDayList self = Weekdays(10);
  // Merging in place: ten weekdays from a Monday fill two calendar weeks, so the list shrinks from
  // 10 to 2.
  MergeDaysToPeriod(self, self, kPeriodWeek, 0, false, 0);
  EXPECT_EQ(self.size(), 2u);
}

// ---- Ex-rights adjustment ----

TEST(DayListExRights, ForwardStartsAtLastClose) {
  // A 2-for-1 split before day 1; day 2 has no close yet.
  TDayList days = MakeList({
      {20240102, 9900, 9950, 10000, 10100, 9800, 10},
      {20240103, 5000, 5010, 5100, 5200, 4900, 20},
      {20240104, 0, 0, 0, 0, 0, 0},
  });
  days[0]->zx[0] = 3;
  days[0]->zx[1] = 8000;
  days[0]->dx[3] = 7001;
  days[0]->zx[4] = 77;
  TDayList adj;
  AdjustExRights(days, adj, false, true);  // forward is always proportional
  ASSERT_EQ(adj.size(), 3u);
  // Day 1 has a previous close of 5000 where day 0 closed at 10000, so day 0 is scaled by 5000 /
  // 10000 = 0.5. Day 1 is the last one with a close and anchors the adjustment, so it and the
  // empty day after it stay byte for byte the same.
  EXPECT_EQ(adj[0]->base.close, 5000);
  EXPECT_EQ(adj[0]->base.prev_close, 4950);
  EXPECT_EQ(adj[0]->base.open, 4975);
  EXPECT_EQ(adj[0]->base.high, 5050);
  EXPECT_EQ(adj[0]->base.low, 4900);
  EXPECT_EQ(adj[0]->zx[1], 4000);
  EXPECT_EQ(adj[0]->dx[3], 3500);  // 3500.5 rounds half to even
  EXPECT_EQ(adj[0]->zx[0], 3);     // not a price
  EXPECT_EQ(adj[0]->zx[4], 77);
  EXPECT_EQ(adj[0]->base.volume, 10);
  EXPECT_EQ(0, std::memcmp(adj[1].get(), days[1].get(), sizeof(Rec)));
  EXPECT_EQ(0, std::memcmp(adj[2].get(), days[2].get(), sizeof(Rec)));
}

TEST(DayListExRights, ForwardKeepsDaysWithoutGap) {
  const TDayList days = MakeList({
      {20240102, 1900, 1950, 2000, 2020, 1900},
      {20240103, 1000, 1000, 1000, 1010, 990},  // a gap of 2000 -> 1000 before this day
      {20240104, 1000, 1000, 1100, 1200, 900},  // no gap before this day
  });
  TDayList adj;
  AdjustExRights(days, adj, true, true);
  EXPECT_EQ(0, std::memcmp(adj[1].get(), days[1].get(), sizeof(Rec)));
  EXPECT_EQ(0, std::memcmp(adj[2].get(), days[2].get(), sizeof(Rec)));
  // The gap scales day 0 by 1000 / 2000, so its high of 2020 becomes 1010. Day 2's previous close
  // equals day 1's close and adds no factor.
  EXPECT_EQ(adj[0]->base.close, 1000);
  EXPECT_EQ(adj[0]->base.prev_close, 950);
  EXPECT_EQ(adj[0]->base.high, 1010);
}

TEST(DayListExRights, ForwardWithoutPreviousCloseLeavesEarlierDays) {
  // The last day lacks its previous close: no factor of 0 wipes earlier prices.
  const TDayList days =
      MakeList({{20240102, 990, 995, 1000, 1010, 980}, {20240103, 0, 1000, 1010, 1020, 990}});
  TDayList adj;
  AdjustExRights(days, adj, true, true);
  EXPECT_EQ(adj[0]->base.close, 1000);
  EXPECT_EQ(adj[0]->base.low, 980);
}

TEST(DayListExRights, BackwardProportionalAndAdditive) {
  const TDayList days = MakeList({
      {20240102, 9800, 9900, 10000, 10100, 9700},
      {20240103, 9000, 9000, 9100, 9200, 8900},
      {20240104, 9100, 9100, 9300, 9400, 9000},
      {20240105, 0, 9300, 9500, 9600, 9200},  // previous close missing: no gap
  });
  TDayList add;
  AdjustExRights(days, add, false, false);
  EXPECT_EQ(0, std::memcmp(add[0].get(), days[0].get(), sizeof(Rec)));
  // Day 1 reports 9000 where day 0 closed at 10000, which makes a shift of 1000. Day 2's previous
  // close equals day 1's close of 9100, so no gap is added and the same 1000 carries on to the
  // later days.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(add[i]->base.prev_close, days[i]->base.prev_close + 1000) << i;
    EXPECT_EQ(add[i]->base.open, days[i]->base.open + 1000);
    EXPECT_EQ(add[i]->base.close, days[i]->base.close + 1000);
    EXPECT_EQ(add[i]->base.high, days[i]->base.high + 1000);
    EXPECT_EQ(add[i]->base.low, days[i]->base.low + 1000);
  }
  EXPECT_EQ(add[3]->base.close, 10500);
  EXPECT_EQ(add[3]->base.prev_close, 1000);  // 0 shifted like every price

  TDayList prop;
  AdjustExRights(days, prop, true, false);
  EXPECT_EQ(prop[1]->base.close, 10111);  // 9100 * 10000 / 9000 = 10111.1
  EXPECT_EQ(prop[2]->base.close, 10333);
  EXPECT_EQ(prop[3]->base.close, 10556);  // 10555.6

  TDayList self = MakeList(
      {{20240102, 9800, 9900, 10000, 10100, 9700}, {20240103, 9000, 9000, 9100, 9200, 8900}});
  // The gap must come from the unadjusted values even in place: 10000 - 9000 = 1000, so 9100
  // becomes 10100.
  AdjustExRights(self, self, false, false);  // in place
  EXPECT_EQ(self[1]->base.close, 10100);
  EXPECT_EQ(self[1]->base.prev_close, 10000);
}

TEST(DayListExRights, ResizesTargetAndSaturates) {
  const TDayList days = MakeList({{20240102, 1, 1, 2000000000, 1, 1}, {20240103, 1, 1, 2, 2, 1}});
  TDayList adj = Weekdays(5);
  AdjustExRights(days, adj, true, false);
  ASSERT_EQ(adj.size(), 2u);
  // Day 1's previous close of 1 against a close of 2000000000 makes the factor 2000000000. The
  // close of 2 would become 4000000000, above INT32_MAX, while the low of 1 becomes 2000000000 and
  // still fits.
  EXPECT_EQ(adj[1]->base.close, INT32_MAX);  // 4e9 saturates instead of overflowing
  EXPECT_EQ(adj[1]->base.low, 2000000000);
  TDayList empty;
  AdjustExRights(empty, adj, true, true);
  EXPECT_TRUE(adj.empty());
}

// ---- BuildPeriodList ----

// BuildPeriodList must equal its definition: an adjusted copy, merged, then
// cleared down to the base sections.
TEST(DayListBuild, MatchesAdjustThenMerge) {
  std::mt19937 rng(7);
  TDayList days = Weekdays(300);
  for (auto& r : days) {
    std::uniform_int_distribution<int> gap(0, 9);
    if (gap(rng) == 0) r->base.prev_close = r->base.prev_close * 2 / 3;  // an ex-rights gap
    r->zx[1] = r->base.close + 3;
    r->dx[2] = r->base.low - 7;
    r->level[0] = 5;
  }
  // Without a close on the last day, a forward adjustment has to start from the day before.
  days.back()->base.close = 0;
  // The last three cases, groups of one day, day bars and a minute period, are not merged, so the
  // expected list is just the adjusted copy.
  struct Case {
    uint8_t period;
    int32_t n;
  } cases[] = {{kPeriodWeek, 0},   {kPeriodMonth, 0},  {kPeriodQuarter, 0}, {kPeriodYear, 0},
               {kPeriodCustom, 7}, {kPeriodCustom, 1}, {kPeriodDay, 0},     {kPeriodMin30, 0}};
  for (const Case& c : cases) {
    for (bool forward : {false, true}) {
      for (bool from_end : {false, true}) {
        for (bool keep_base : {false, true}) {
          const TDayList got = BuildPeriodList(days, c.period, c.n, forward, from_end, keep_base);
          TDayList adjusted, want;
          AdjustExRights(days, adjusted, true, forward);
          const bool merged = c.period == kPeriodWeek || c.period == kPeriodMonth ||
                              c.period == kPeriodQuarter || c.period == kPeriodYear ||
                              (c.period == kPeriodCustom && c.n > 1);
          if (merged) {
            MergeDaysToPeriod(adjusted, want, c.period, 0, from_end, c.n);
            // keep_base matters for merged bars alone: an unmerged list keeps its other sections
            // even when it is true.
            if (keep_base) ClearDayRecordsKeepBase(want);
          } else {
            want.swap(adjusted);
          }
          ASSERT_EQ(got.size(), want.size()) << int(c.period) << forward << from_end << keep_base;
          for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(0, std::memcmp(got[i].get(), want[i].get(), sizeof(Rec)))
                << int(c.period) << " fwd " << forward << " end " << from_end << " keep "
                << keep_base << " bar " << i;
          }
        }
      }
    }
  }
  // With these arguments MakePeriodBars has to match a backward adjustment, grouped from the start
  // and cleared to the base; the count and the last bar stand for the whole list.
  const TDayList made = MakePeriodBars(days, kPeriodMonth, 0, false, 1);
  const TDayList built = BuildPeriodList(days, kPeriodMonth, 0, false, false, true);
  ASSERT_EQ(made.size(), built.size());
  EXPECT_EQ(0, std::memcmp(made.back().get(), built.back().get(), sizeof(Rec)));
  EXPECT_TRUE(BuildPeriodList(TDayList(), kPeriodWeek, 0, true, false, false).empty());
}

}  // namespace
}  // namespace qa

namespace qa {
namespace {

// The closes a scan reads without the bars are those of the bars: day,
// week, month, quarter and year, with ex-rights gaps (a previous close that
// differs from the day before's close scales every later day), an empty
// list and a single day.
TEST(DayListTest, PeriodClosesAreThoseOfThePeriodBars) {
  TDayList gapped = Weekdays(300);
  // Halved previous closes make the gaps. Days 90 and 91 are neighbours, so two factors have to
  // build up directly one after the other.
  for (int i : {17, 90, 91, 211}) gapped[static_cast<size_t>(i)]->base.prev_close /= 2;
  gapped[140]->base.prev_close = 0;  // a missing previous close is no gap
  const TDayList one = Weekdays(1);
  const TDayList none;
  for (const TDayList* days : std::initializer_list<const TDayList*>{&gapped, &one, &none}) {
    for (uint8_t period : {kPeriodDay, kPeriodWeek, kPeriodMonth, kPeriodQuarter, kPeriodYear}) {
      SCOPED_TRACE(testing::Message() << "bars " << days->size() << " period " << int{period});
      const TDayList bars = MakePeriodBars(*days, period, 1, false, 0);
      TPeriodCloses closes;
      MakePeriodCloses(*days, period, closes);
      ASSERT_EQ(closes.size(), bars.size());
      ASSERT_EQ(closes.key_date.size(), bars.size());
      for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(closes.close[i], bars[i]->base.close) << i;
        EXPECT_EQ(closes.key_date[i], bars[i]->key_date) << i;
      }
      TPeriodCloses taken;
      // The closes read off finished bars must equal those computed straight from the days.
      TakePeriodCloses(bars, taken);
      EXPECT_EQ(taken.close, closes.close);
    }
  }
}

}  // namespace
}  // namespace qa
