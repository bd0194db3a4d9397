/*
 * Checks how signal records and per-stock items are read from JSON, fixed rows, files and pool
 * objects, and how they are filtered, sorted, searched and merged. Rec and Item build the inputs,
 * and many tests run a table of named cases so that a failure prints the case. What counts as the
 * same entry depends on list attributes (signal type for a stock list, DateType and MultiRecord
 * for an item list), so the tests set these before merging. The range hooks and the data manager
 * are shared by the whole process, so tests that touch them clear them again before they end.
 */
#include "quote/DywqRecords.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "core/Period.h"
#include "core/Vocabulary.h"
#include "core/files/DataPaths.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "quote/StockPools.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// The defaults give a day-period record (type 0) with value 1. SignalSign is not a parameter:
// tests that depend on it assign it to the finished record.
RDataRecord_DYWQ_ZB Rec(int32_t code, int32_t date, int32_t time, uint8_t type = 0, int32_t days = 0,
                        int32_t value = 1) {
  RDataRecord_DYWQ_ZB r;
  r.StockCode = code;
  r.ReportDate = date;
  r.ReportTime = time;
  r.DateType = type;
  r.DateDays = days;
  r.SignalValue = value;
  return r;
}

// The order is date, time, value, sign, so Item(20240102, 140000, 3, 2) has value 3 and sign 2.
// DateType is not set here; the test that needs a period per item assigns it in its own helper.
RDataRecord_DYWQ_ZB_A Item(int32_t date, int32_t time, int32_t value, uint8_t sign = 1) {
  RDataRecord_DYWQ_ZB_A r;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalValue = value;
  r.SignalSign = sign;
  return r;
}

TEST(DywqRecords, FreshRecordsAndItems) {
  RDataRecord_DYWQ_ZB r = Rec(600000, 20240102, 93000);
  r.SellProfit = "x";
  r.SignalTypeA = 9;
  // The reset must undo fields filled beforehand, strings included, so that a used record can
  // serve again. The two signal types go back to 1 while the stock code goes back to 0.
  InitDywqSignalRecord(r);
  EXPECT_EQ(r.StockCode, 0);
  EXPECT_EQ(r.SignalType, 1);
  EXPECT_EQ(r.SignalTypeA, 1);
  EXPECT_TRUE(r.SellProfit.empty());
  RDataRecord_DYWQ_ZB_A a = Item(20240102, 1, 2);
  a.ShowSignalValue = "y";
  InitDywqSignalItem(a);
  EXPECT_EQ(a.ReportDate, 0);
  EXPECT_EQ(a.SignalType, 1);
  EXPECT_TRUE(a.ShowSignalValue.empty());
}

// ---- JSON and fixed rows -----------------------------------------------------------------

constexpr const char* kAllColumns =
    R"("Field":["stockcode","DateType","DateDays","ReportDate","ReportTime","SignalSign","SignalValue")";

// kAllColumns leaves the Field array open, so each user closes it with ] or appends further
// columns first. Its "stockcode" is lower case while another case spells "StockCode": column names
// match without regard to case.
TEST(DywqRecords, JsonRowsTable) {
  test::TempDir dir(true);  // the program log takes the refusals
  struct Case {
    const char* name;
    std::string json;
    bool ok;
    std::vector<int32_t> codes;  // of the records made
  };
  // A missing required column, broken JSON or an absent Data array fails the whole call. A bad row
  // costs just itself: a zero value, too few cells or a non-numeric code drops that row and the
  // call still succeeds. Cells may be quoted or plain numbers, as the row for 600002 shows.
  const std::vector<Case> cases = {
      {"ValueZeroDropsOnlyThatRow",
       std::string("{") + kAllColumns + R"(],"Data":[["600000","0","0","20240102","93000","1","0"],)" +
           R"(["600001","0","0","20240102","93000","1","2"]]})",
       true,
       {600001}},
      {"MissingReportTimeYieldsNothing",
       R"({"Field":["StockCode","DateType","DateDays","ReportDate","SignalSign","SignalValue"],)"
       R"("Data":[["600000","0","0","20240102","1","2"]]})",
       false,
       {}},
      {"ShortRowAndNonIntegersSkipped",
       std::string("{") + kAllColumns + R"(],"Data":[["600000","0"],["abc","0","0","20240102","1","1","2"],)" +
           R"([600002,0,300,20240102,93000,1,3]]})",
       true,
       {600002}},
      {"NotJsonNoRows", "{\"Field\":[", false, {}},
      {"NoDataArray", R"({"Field":[]})", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<RDataRecord_DYWQ_ZB> out;
    // The number passed here is the signal type given to the records made. The result and the
    // codes are checked apart, because a true result does not mean that each row produced a
    // record.
    EXPECT_EQ(DywqRecordsFromJson(c.json, 47, out), c.ok) << c.name;
    std::vector<int32_t> codes;
    for (const auto& r : out) codes.push_back(r.StockCode);
    EXPECT_EQ(codes, c.codes) << c.name;
  }
}

TEST(DywqRecords, JsonOptionalColumns) {
  const std::string json = std::string("{") + kAllColumns +
                           R"(,"FirstTime","SellProfit","SignalNameA","SignalValueA","ShowSignalValue"],"Data":[)"
                           R"(["600000","3","300","20240102","100000","2","5","93100","1.5%","FXTS","7","  A+ "],)"
                           R"(["600001","0","0","20240102","100000","2","5","","","NOPE","7",""]]})";
  std::vector<RDataRecord_DYWQ_ZB> out;
  ASSERT_TRUE(DywqRecordsFromJson(json, 12, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].DateDays, 300);  // the JSON form carries any day count
  EXPECT_EQ(out[0].SignalType, 12);
  EXPECT_EQ(out[0].FirstTime, 93100);
  EXPECT_EQ(out[0].SellProfit, "1.5%");
  // The code in SignalNameA becomes a type number in the separate field SignalTypeA, while
  // SignalType stays at the 12 passed in. Item rows differ here: there the code replaces
  // SignalType itself.
  EXPECT_EQ(out[0].SignalTypeA, 47);  // FXTS
  EXPECT_EQ(out[0].SignalValueA, 7);
  // The cell holds "  A+ ", so blanks on both sides are trimmed before the text is stored.
  EXPECT_EQ(out[0].ShowSignalValue, "A+");
  EXPECT_EQ(out[1].SignalTypeA, 1);  // unknown code: left at 1, value not read
  EXPECT_EQ(out[1].SignalValueA, 0);

  // Without the FirstTime column the report time stands in.
  std::vector<RDataRecord_DYWQ_ZB> plain;
  ASSERT_TRUE(DywqRecordsFromJson(
      std::string("{") + kAllColumns + R"(],"Data":[["600000","0","0","20240102","100000","2","5"]]})", 1, plain));
  // FirstTime takes 100000 from ReportTime, so a record read without that column still has a
  // usable first time.
  EXPECT_EQ(plain.at(0).FirstTime, 100000);
}

TEST(DywqRecords, JsonItemRows) {
  test::TempDir dir(true);
  const std::string json =
      R"({"Field":["ReportDate","ReportTime","SignalValue","SignalSign","SignalNameA"],"Data":[)"
      R"(["20240102","0","2","1",""],["20240103","0","2","1","FXTS"],["20240104","0","2","1","NOPE"],)"
      R"(["20240105","0","0","1",""]]})";
  std::vector<RDataRecord_DYWQ_ZB_A> out;
  ASSERT_TRUE(DywqItemsFromJson(json, 9, out));
  // Two of the four rows survive. The first has an empty name and keeps the passed type 9, and the
  // second turns FXTS into type 47. The third is dropped for its unknown name and the fourth for
  // its zero value. A record row with an unknown name is kept instead.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].SignalType, 9);
  EXPECT_EQ(out[1].SignalType, 47);
  std::vector<RDataRecord_DYWQ_ZB_A> none;
  // This Field list has neither ReportTime nor SignalSign, so the call fails and adds no item.
  EXPECT_FALSE(DywqItemsFromJson(R"({"Field":["ReportDate","SignalValue"],"Data":[["20240102","2"]]})", 9, none));
  EXPECT_TRUE(none.empty());
}

TEST(DywqRecords, FixedRowRoundTripCutsDayCount) {
  // Days and value are chosen to exceed their widths in the row. 300 does not fit one byte and
  // comes back as 300 - 256 = 44; 70000 does not fit two bytes and comes back as 70000 - 65536 =
  // 4464.
  RDataRecord_DYWQ_ZB r = Rec(600000, 20240102, 143000, 3, 300, 70000);
  r.SignalSign = 2;
  uint8_t row[kDywqFixedRowSize];
  DywqRecordToFixedRow(r, row);
  RDataRecord_DYWQ_ZB back = DywqRecordFromFixedRow(row);
  EXPECT_EQ(back.StockCode, 600000);
  EXPECT_EQ(back.DateType, 3);
  EXPECT_EQ(back.DateDays, 300 & 0xFF);  // one byte: 300 days cannot travel here
  EXPECT_EQ(back.ReportTime, 143000);
  EXPECT_EQ(back.SignalSign, 2);
  EXPECT_EQ(back.ReportDate, 20240102);
  EXPECT_EQ(back.SignalValue, 70000 & 0xFFFF);
  // The row has no place for the signal type or the first time, so both read back as 0 and a
  // caller that needs them must set them after decoding.
  EXPECT_EQ(back.SignalType, 0);
  EXPECT_EQ(back.FirstTime, 0);
}

TEST(DywqRecords, DisplayRows) {
  // 260 days leave 260 - 256 = 4 in the display row, and the value 65537 leaves 65537 - 65536 = 1,
  // the same narrowing as in the fixed row.
  std::vector<RDataRecord_DYWQ_ZB> recs = {Rec(600000, 20240102, 93000, 3, 260, 65537)};
  recs[0].SignalSign = 2;
  auto rows = DywqRecordsToDisplay(recs);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].DateDays, 4);  // low byte of 260
  EXPECT_EQ(rows[0].SignalValue, 1);
  EXPECT_EQ(rows[0].LevelKind, 0);
  EXPECT_EQ(rows[0].SignalSign, 2);
  EXPECT_TRUE(DywqRecordsToDisplay({}).empty());

  // This second source fills the same display row type by another mapping: flag becomes LevelKind
  // and kind1 becomes DateType. It has no signal value, so that column shows 0, whereas rows made
  // from signal records show LevelKind 0.
  RDataRecords_ZNM z{};
  z.code = 1;
  z.kind1 = 4;
  z.kind2 = 0;
  z.time = 100000;
  z.flag = 7;
  z.date = 20240102;
  auto zr = ZnmRecordsToDisplay(std::span<const RDataRecords_ZNM>(&z, 1));
  EXPECT_EQ(zr.at(0).LevelKind, 7);
  EXPECT_EQ(zr.at(0).DateType, 4);
  EXPECT_EQ(zr.at(0).SignalValue, 0);
}

// ---- ranges and filters ---------------------------------------------------------------------

TEST(DywqRecords, StockRangesTable) {
  // The first hook answers for range 5 and the second for range 9. They accept different codes, so
  // a mix-up would show: 600001 passes range 5 but fails range 9.
  SetDywqRangeHooks({[](int32_t c) { return c == 600001; }, [](int32_t c) { return c == 2; }});
  struct Case {
    int range;
    int32_t code;
    bool passes;
  };
  // Ranges 1 to 4 are decided from the code number alone, and the pairs sit on both sides of their
  // limits, such as 499999 inside range 3 and 600000 outside it. The numbers 0, 6 and -1 let their
  // codes through, so an unknown range does not hide stocks.
  const Case cases[] = {
      {1, 600000, true},   {1, 900901, false},   {1, 80430047, true}, {1, 80899050, false},
      {2, 900901, true},   {2, 600000, false},   {3, 499999, true},   {3, 399001, true},
      {3, 880001, true},   {3, 600000, false},   {4, 600000, false},  {4, 62000001, true},
      {4, 499999, false},  {5, 600001, true},    {5, 600000, false},  {9, 2, true},
      {9, 600001, false},  {0, 123, true},       {6, 900901, true},   {-1, 1, true},
  };
  for (const auto& c : cases) EXPECT_EQ(StockPassesRange(c.range, c.code), c.passes) << c.range << " " << c.code;
  EXPECT_TRUE(StockTextPassesRange(1, "600000"));
  // Text that is no number is refused by the range test instead of being treated as code 0.
  EXPECT_FALSE(StockTextPassesRange(1, "abc"));
  // The hooks outlive this test, so they are cleared here. The next check depends on that: range 5
  // without a hook refuses even the code it accepted before.
  SetDywqRangeHooks({});
  EXPECT_FALSE(StockPassesRange(5, 600001));  // no shown list registered
}

TEST(DywqRecords, FiltersKeepInputOrder) {
  std::vector<RDataRecord_DYWQ_ZB> recs = {Rec(900901, 1, 0), Rec(600001, 2, 0, 3, 60), Rec(600000, 3, 0, 0),
                                           Rec(600002, 4, 0, 3, 30)};
  recs[1].SignalSign = 2;
  recs[3].SignalSign = 2;
  // ReportDate serves as a tag here: the records carry 1 to 4 in input order, so the list of dates
  // shows both which records passed a filter and that their order held.
  auto dates = [](const std::vector<RDataRecord_DYWQ_ZB>& v) {
    std::vector<int32_t> d;
    for (const auto& r : v) d.push_back(r.ReportDate);
    return d;
  };
  EXPECT_EQ(dates(FilterDywqRecordsByStock(1, recs)), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(dates(FilterDywqRecordsBySign(2, recs)), (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(dates(FilterDywqRecordsByPeriod(3, 60, recs)), (std::vector<int32_t>{2}));
  EXPECT_EQ(CountDywqRecordsOfPeriod(3, 30, recs), 1);
  // Records 1 and 3 are both day records with 0 days, the first through the defaults of Rec.
  EXPECT_EQ(CountDywqRecordsOfPeriod(0, 0, recs), 2);
  // Names are built with PeriodName rather than written out, so the filter is tested against the
  // same text the program produces. The 60-day record is the one left out, because its day count
  // is part of its name.
  const std::vector<std::string> names = {PeriodName(3, 30), PeriodName(0, 0)};
  EXPECT_EQ(dates(FilterDywqRecordsByPeriodName(names, recs)), (std::vector<int32_t>{1, 3, 4}));
}

// ---- list queries ------------------------------------------------------------------------------

void Fill(TStockList_DYWQ_ZB& list, uint8_t type, const std::vector<RDataRecord_DYWQ_ZB>& recs) {
  // The type goes in before the records because it decides how the list orders and matches them.
  // The tests below rely on this: stSS4 orders by date and time, and stHNT keeps different values
  // of one key apart.
  list.SetSignalType(type);
  for (const auto& r : recs) list.Update(r);
}

TEST(DywqRecords, ListQueries) {
  TStockList_DYWQ_ZB list;
  // In the list the indexes run 0 and 1 for 20240102, 2 and 3 for 20240104, and 4 for 20240108.
  // The index checks below count on this order.
  Fill(list, 1, {Rec(600000, 20240102, 93000), Rec(600001, 20240102, 100000), Rec(600000, 20240104, 93000),
                           Rec(600002, 20240104, 140000), Rec(600000, 20240108, 93000)});
  EXPECT_TRUE(DywqListHasDateInRange(list, 20240103, 20240104));
  // Both ends lie between stored dates, so a search that merely lands on a neighbour must still
  // compare it with the upper end.
  EXPECT_FALSE(DywqListHasDateInRange(list, 20240105, 20240107));
  EXPECT_FALSE(DywqListHasDateInRange(list, 20240109, 20240200));
  int index = -1;
  EXPECT_TRUE(FindDywqRecordByDate(list, 20240104, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(FindDywqRecordByDate(list, 20240105, index));
  // On a miss the index is the place where the date would go: 20240105 belongs before the record
  // of 20240108, at 4. Callers can use it as a start for scanning, but not as a hit.
  EXPECT_EQ(index, 4);
  EXPECT_TRUE(FindDywqRecordByDateAndCode(list, 20240104, 600002, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(FindDywqRecordByDateAndCode(list, 20240104, 600001, index));
  // Both ends count: two records of 20240104 and the one dated exactly 20240108.
  EXPECT_EQ(DywqRecordsInDateRange(list, 20240103, 20240108).size(), 3u);
  // The lower time end is inclusive too. The record at 93000 is returned and the one at 140000 is
  // outside.
  EXPECT_EQ(DywqRecordsOfDateInTimeRange(list, 20240104, 93000, 100000).size(), 1u);
  EXPECT_EQ(DywqRecordsOfDateAndTime(list, 20240102, 100000).at(0).StockCode, 600001);
  EXPECT_EQ(DywqRecordsOfDateAndCode(list, 20240104, 600000).size(), 1u);
  EXPECT_EQ(DywqListToArray(list).size(), 5u);

  // A list kept by date and time still finds a code of a date.
  TStockList_DYWQ_ZB ss4;
  // The codes run against the times here: 600009 at 93000 comes before 600001 at 100000. A binary
  // search by code would go wrong in such a list, so the lookup must cope with codes in no order
  // within the date.
  Fill(ss4, stSS4, {Rec(600009, 20240102, 93000), Rec(600001, 20240102, 100000)});
  EXPECT_TRUE(FindDywqRecordByDateAndCode(ss4, 20240102, 600001, index));
  EXPECT_EQ(index, 1);
}

TEST(DywqRecords, FindLatestTable) {
  // A list of signal type HNT keeps every value of a key apart.
  TStockList_DYWQ_ZB list;
  // The two records at 100000 differ in value alone, which lets the test check the tie: of equal
  // latest times the larger value is returned. The week records also carry different day counts, 0
  // and 7.
  Fill(list, stHNT, {Rec(600000, 20240102, 93000, 1, 0, 1), Rec(600000, 20240102, 100000, 1, 7, 1),
                               Rec(600000, 20240102, 100000, 1, 7, 3), Rec(600000, 20240102, 140000, 3, 30, 2),
                               Rec(600000, 20240102, 150000, 3, 60, 2)});
  struct Case {
    const char* name;
    int32_t date, code;
    uint8_t type;
    int32_t days;
    bool found;
    int32_t time, value;
  };
  // The day count is compared for the custom period, type 3, but ignored for type 1. So a query
  // for type 1 with 0 days finds the record stored with 7, while type 3 with 45 days matches
  // neither 30 nor 60.
  const Case cases[] = {
      {"WeekIgnoresDays", 20240102, 600000, 1, 0, true, 100000, 3},
      {"CustomOtherDaysNoMatch", 20240102, 600000, 3, 45, false, 0, 0},
      {"CustomOwnDays", 20240102, 600000, 3, 30, true, 140000, 2},
      {"CodeZero", 20240102, 0, 1, 0, false, 0, 0},
      {"OtherDate", 20240103, 600000, 1, 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    // The output starts with time 1 and value 1. The not-found cases expect 0 for both, which
    // proves that a failed search clears the record rather than leaving old data in it.
    RDataRecord_DYWQ_ZB out = Rec(1, 1, 1);
    EXPECT_EQ(FindLatestDywqRecord(list, c.date, c.code, c.type, c.days, out), c.found) << c.name;
    EXPECT_EQ(out.ReportTime, c.time) << c.name;
    EXPECT_EQ(out.SignalValue, c.value) << c.name;
  }
}

// ---- sorting ----------------------------------------------------------------------------------------

TEST(DywqRecords, PeriodLengths) {
  // The second argument is ignored for a fixed period: 99 days still give 1 here. It counts for
  // type 3, where 45 gives 45.
  EXPECT_DOUBLE_EQ(PeriodLengthDays(0, 99), 1);
  EXPECT_DOUBLE_EQ(PeriodLengthDays(1, 0), 5);
  EXPECT_DOUBLE_EQ(PeriodLengthDays(2, 0), 20);
  EXPECT_DOUBLE_EQ(PeriodLengthDays(13, 0), 60);
  EXPECT_DOUBLE_EQ(PeriodLengthDays(14, 0), 240);
  EXPECT_DOUBLE_EQ(PeriodLengthDays(3, 45), 45);
  EXPECT_LT(PeriodLengthDays(12, 0), 1);  // every minute period sorts before the day
  EXPECT_GT(PeriodLengthDays(12, 0), 0);
}

TEST(DywqRecords, SortOrders) {
  // The type number of the 5-minute period is looked up through PeriodMinutes instead of being
  // fixed here, and the assertion stops the test if no type from 4 to 12 has that length.
  uint8_t min5 = 0;
  for (uint8_t t = 4; t <= 12; ++t)
    if (PeriodMinutes(t) == 5) min5 = t;
  ASSERT_NE(min5, 0);
  // Each record differs from another in one sort key. The newest date has the earliest time,
  // 10000, so it can end up last in ascending order just by its date. The quarter and the custom
  // 60 days have equal length, so code and then value decide between them.
  std::vector<RDataRecord_DYWQ_ZB> recs = {
      Rec(3, 20240102, 93000, 0),        // day
      Rec(9, 20240102, 93000, min5),     // 5 minutes: before the day
      Rec(2, 20240102, 93000, 13, 0, 2), // quarter, length 60
      Rec(2, 20240102, 93000, 3, 60, 1), // custom 60 days: same length, smaller value
      Rec(1, 20240102, 93000, 13),       // quarter, smaller code
      Rec(5, 20240103, 10000, 0),        // newer date
      Rec(5, 20240102, 140000, 0),       // later time
  };
  // Code and value are packed into one number: code 2 with value 1 reads 21. Both records of code
  // 5 read 51, so the checks on ReportDate below tell them apart.
  auto order = [](const std::vector<RDataRecord_DYWQ_ZB>& v) {
    std::vector<int32_t> k;
    for (const auto& r : v) k.push_back(r.StockCode * 10 + r.SignalValue);
    return k;
  };
  auto asc = recs;
  SortDywqRecords(asc, false);
  EXPECT_EQ(order(asc), (std::vector<int32_t>{91, 31, 11, 21, 22, 51, 51}));
  EXPECT_EQ(asc.back().ReportDate, 20240103);
  auto desc = recs;
  SortDywqRecords(desc, true);
  // Descending order reverses date and time only. Within one moment the order stays ascending by
  // period length, code and value: 91, 31, 11, 21, 22, just as in the ascending result.
  EXPECT_EQ(order(desc), (std::vector<int32_t>{51, 51, 91, 31, 11, 21, 22}));
  EXPECT_EQ(desc.front().ReportDate, 20240103);
}

// ---- per-stock items ---------------------------------------------------------------------------

TEST(DywqRecords, ItemMergeByListKind) {
  struct Case {
    const char* name;
    uint8_t date_type;
    bool multi;
    std::vector<RDataRecord_DYWQ_ZB_A> items;
    std::vector<int32_t> kept;  // time * 10 + value of each stored item
  };
  // With the day key a date holds one item: a later time wins, and at equal times the larger
  // value. So value 5 at 93000 loses to value 1 at 100000. A minute period adds the time to the
  // key, and MultiRecord adds the value as well, so nothing is replaced in those two cases.
  const std::vector<Case> cases = {
      {"DayEarlierTimeKeepsStored", 0, false, {Item(20240102, 100000, 1), Item(20240102, 93000, 5)}, {1000001}},
      {"DaySameTimeLargerValueReplaces", 0, false, {Item(20240102, 100000, 1), Item(20240102, 100000, 2)},
       {1000002}},
      {"DaySameTimeSmallerValueKeeps", 0, false, {Item(20240102, 100000, 3), Item(20240102, 100000, 2)},
       {1000003}},
      {"DayLaterTimeReplaces", 0, false, {Item(20240102, 100000, 3), Item(20240102, 140000, 1)}, {1400001}},
      {"MinuteKeepsBothTimes", 5, false, {Item(20240102, 140000, 1), Item(20240102, 100000, 1)},
       {1000001, 1400001}},
      {"MultiKeepsOtherValues", 0, true, {Item(20240102, 100000, 2), Item(20240102, 100000, 1)},
       {1000001, 1000002}},
  };
  for (const auto& c : cases) {
    // The attributes are set while the list is empty, because the merge reads them to choose its
    // key.
    TDataList_DYWQ_ZB_A list;
    list.DateType = c.date_type;
    list.MultiRecord = c.multi;
    MergeDywqSignalRecords(list, c.items, false);
    std::vector<int32_t> kept;
    for (const auto* r : list.Entries()) kept.push_back(r->ReportTime * 10 + r->SignalValue);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

TEST(DywqRecords, FindFirstItemAndValues) {
  TDataList_DYWQ_ZB_A list;
  list.DateType = 5;
  // DateType 5 keys by date and time, so the four items of 20240102 stay apart, at indexes 1 to 4.
  // The one at 140000 has sign 2, the others sign 1.
  MergeDywqSignalRecords(list,
                         std::vector<RDataRecord_DYWQ_ZB_A>{Item(20240101, 93000, 9), Item(20240102, 93000, 1),
                                                            Item(20240102, 100000, 2), Item(20240102, 110000, 2),
                                                            Item(20240102, 140000, 3, 2), Item(20240103, 93000, 4)},
                         false);
  int index = -1;
  // Time 0 stands for no particular time and yields the first item of the date. Another time must
  // match exactly: 120000 lies between two stored items and finds nothing.
  EXPECT_TRUE(FindFirstDywqItem(list, 20240102, 0, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(FindFirstDywqItem(list, 20240102, 110000, index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(FindFirstDywqItem(list, 20240102, 120000, index));
  std::vector<std::string> values;
  EXPECT_TRUE(DywqItemValuesOnDate(list, 20240102, 0, values, 1));
  // Value 2 occurs at 100000 and 110000 but is listed once, and value 3 is missing because its
  // sign is 2. The next call shows that the output is replaced, not extended.
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(DywqItemValuesOnDate(list, 20240102, 140000, values, 2));
  EXPECT_EQ(values, (std::vector<std::string>{"3"}));
  EXPECT_FALSE(DywqItemValuesOnDate(list, 20240102, 140000, values, 1));

  TDataList_DYWQ_ZB_A target;
  // A null source is accepted and adds nothing.
  MergeDywqItemLists(target, nullptr, true);
  EXPECT_EQ(target.Count(), 0);
  // The target needs the same kind of key as the source for the counts to agree. With the day key
  // the four items of 20240102 would shrink to one.
  target.DateType = 5;
  MergeDywqItemLists(target, &list, false);
  EXPECT_EQ(target.Count(), list.Count());
}

// Changing the key attributes of a filled list sorts it again, so the
// merges that follow still find the stored items.
TEST(DywqRecords, KeyModeFollowsListAttributes) {
  struct Case {
    const char* name;
    bool multi_before;
    uint8_t type_before;
    std::vector<RDataRecord_DYWQ_ZB_A> first;
    bool multi_after;
    uint8_t type_after;
    std::vector<RDataRecord_DYWQ_ZB_A> then;
    std::vector<int32_t> kept;  // time * 10 + value
  };
  // In MinuteToFull the new item at 140000 differs from the stored one by sign alone, so the full
  // key keeps both and 1400001 appears twice; the minute key would have replaced it. In
  // FullToMinute the time-0 item reads 0 * 10 + 2 = 2.
  const std::vector<Case> cases = {
      // Full key puts the time-0 item after the timed one (sign order);
      // by date and time it goes first and the 10:00 item is replaced.
      {"FullToMinute", true, 0, {Item(20240102, 100000, 1, 1), Item(20240102, 0, 2, 2)}, false, 5,
       {Item(20240102, 50000, 3), Item(20240102, 100000, 9)}, {2, 500003, 1000009}},
      {"MinuteToFull", false, 5, {Item(20240102, 140000, 1, 2), Item(20240102, 100000, 1, 1)}, true, 5,
       {Item(20240102, 140000, 1, 1), Item(20240102, 100000, 4, 1)}, {1000001, 1000004, 1400001, 1400001}},
      {"DayPeriodToMinute", false, 0, {Item(20240103, 100000, 1), Item(20240102, 93000, 2)}, false, 6,
       {Item(20240103, 100000, 5)}, {930002, 1000005}},
  };
  for (const auto& c : cases) {
    TDataList_DYWQ_ZB_A list;
    list.MultiRecord = c.multi_before;
    list.DateType = c.type_before;
    MergeDywqSignalRecords(list, c.first, false);
    // Plain assignments change the key of a list that already has items. The merge below must see
    // the new order first, or its search would run over items sorted by the old key.
    list.MultiRecord = c.multi_after;
    list.DateType = c.type_after;
    MergeDywqSignalRecords(list, c.then, false);
    std::vector<int32_t> kept;
    for (const auto* r : list.Entries()) kept.push_back(r->ReportTime * 10 + r->SignalValue);
    EXPECT_EQ(kept, c.kept) << c.name;
  }
}

// A large batch merges to what merging its items one by one gives, in
// every key mode, with repeated keys and (where it changes matches) time 0.
TEST(DywqRecords, LargeBatchMergesLikeOneByOne) {
  struct Case {
    const char* name;
    bool multi;
    uint8_t type;
    bool zero_times;
  };
  const Case cases[] = {{"Day", false, 0, false}, {"DayZeroTimes", false, 0, true}, {"Minute", false, 5, false},
                        {"MinuteZeroTimes", false, 5, true}, {"Full", true, 0, false}, {"FullZeroTimes", true, 0, true}};
  for (const Case& c : cases) {
    std::vector<RDataRecord_DYWQ_ZB_A> items;
    for (int i = 0; i < 500; ++i) {
      // 7919 shares no factor with 500, so k takes each value from 0 to 499 once, in scrambled
      // order. The 40 dates and 3 times give 120 pairs for 500 items, so keys repeat. Dates up to
      // 20240140 are not calendar days, which is harmless because they serve here as plain sort
      // numbers.
      const int k = (i * 7919) % 500;
      RDataRecord_DYWQ_ZB_A r = Item(20240101 + k % 40, c.zero_times && k % 5 == 0 ? 0 : 93000 + (k % 3) * 100,
                                     1 + (i * 31) % 4, static_cast<uint8_t>(1 + k % 2));
      items.push_back(r);
    }
    TDataList_DYWQ_ZB_A batch, single;
    for (TDataList_DYWQ_ZB_A* l : {&batch, &single}) {
      l->MultiRecord = c.multi;
      l->DateType = c.type;
      // One item is stored before the batch. Its date and time also occur in the batch, for
      // example at k = 4, so the batch has to merge with stored items and not just with itself.
      MergeDywqSignalRecords(*l, std::vector<RDataRecord_DYWQ_ZB_A>{Item(20240105, 93100, 9)}, false);
    }
    MergeDywqSignalRecords(batch, items, false);
    // The one-by-one path defines the expected result. Input order matters, since later items may
    // replace earlier ones, so a faster batch merge has to give the same outcome as this loop.
    for (const auto& r : items) InsertOrUpdateDywqRecord(single, r);
    ASSERT_EQ(batch.Count(), single.Count()) << c.name;
    for (int i = 0; i < batch.Count(); ++i) {
      EXPECT_EQ(batch.Items(i)->ReportDate, single.Items(i)->ReportDate) << c.name << i;
      EXPECT_EQ(batch.Items(i)->ReportTime, single.Items(i)->ReportTime) << c.name << i;
      EXPECT_EQ(batch.Items(i)->SignalValue, single.Items(i)->SignalValue) << c.name << i;
      EXPECT_EQ(batch.Items(i)->SignalSign, single.Items(i)->SignalSign) << c.name << i;
    }
  }
}

TEST(DywqRecords, SearchByDateAndTime) {
  TDataList_DYWQ_ZB_A list;
  list.DateType = 5;
  MergeDywqSignalRecords(list,
                         std::vector<RDataRecord_DYWQ_ZB_A>{Item(20240102, 93000, 1), Item(20240102, 100000, 2),
                                                            Item(20240103, 93000, 4)},
                         false);
  struct Case {
    int32_t date, time;
    bool found;
    int first;      // FindFirstDywqDateTime's index when found
    int32_t value;  // DywqSignalValueAt
  };
  // A value of -1 marks a case whose value is not checked: at time 0 the search may stop on either
  // item of 20240102. FindFirstDywqDateTime has no such freedom and must give index 0. A missing
  // date or time gives value 0.
  const Case cases[] = {
      {20240102, 0, true, 0, -1},  // time 0: any time of the date; the value of whichever the search hits
      {20240102, 100000, true, 1, 2},
      {20240102, 110000, false, 0, 0},
      {20240101, 0, false, 0, 0},
      {20240103, 93000, true, 2, 4},
  };
  for (const Case& c : cases) {
    int index = -1;
    EXPECT_EQ(FindDywqDateTime(list, c.date, c.time, index), c.found) << c.date << ' ' << c.time;
    EXPECT_EQ(FindFirstDywqDateTime(list, c.date, c.time, index), c.found);
    if (c.found) {
      EXPECT_EQ(index, c.first) << c.date << ' ' << c.time;
    }
    if (c.value >= 0) {
      EXPECT_EQ(DywqSignalValueAt(list, c.date, c.time), c.value);
    }
  }
  EXPECT_EQ(DywqSignalValueAt(TDataList_DYWQ_ZB_A{}, 20240102, 0), 0);

  // FindDywqRecord with the mode of its flag.
  int index = -1;
  // The flag picks the key. False compares date and time, so the stored item with value 2 matches
  // a probe with value 7; true uses the full key, where the different value makes it a miss.
  EXPECT_TRUE(FindDywqRecord(list, Item(20240102, 100000, 7), false, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(FindDywqRecord(list, Item(20240102, 100000, 7), true, index));
}

TEST(DywqRecords, CollectDateSignalsWindow) {
  TDataList_DYWQ_ZB_A list;
  // MultiRecord keeps the two items at 103000 apart. Otherwise they would share a key and the
  // window cases would have fewer signals to collect.
  list.MultiRecord = true;
  auto at = [](int32_t time, int32_t value, uint8_t type, int32_t days = 0) {
    RDataRecord_DYWQ_ZB_A r = Item(20240102, time, value);
    r.DateType = type;
    r.DateDays = days;
    return r;
  };
  MergeDywqSignalRecords(list,
                         std::vector<RDataRecord_DYWQ_ZB_A>{at(93500, 1, 5), at(100000, 2, 0), at(103000, 3, 1),
                                                            at(103000, 4, 0), at(110000, 5, 3, 7),
                                                            Item(20240103, 93000, 9)},
                         false);
  struct Case {
    const char* name;
    int32_t from, to;
    bool found;
    uint16_t set;
    int32_t last;
    size_t names;
  };
  // The window leaves out its start and includes its end, and an end of 0 means no upper limit.
  // From 93500 to 103000 the items with values 2, 3 and 4 remain. Their types 0, 1 and 0 set bits
  // 0 and 1 and give two names, and the last item has value 4.
  const Case cases[] = {
      {"WholeDate", 0, 0, true, (1 << 5) | (1 << 0) | (1 << 1) | (1 << 3), 5, 4},
      {"WindowExcludesFrom", 93500, 103000, true, (1 << 0) | (1 << 1), 4, 2},
      {"WindowIncludesTo", 0, 93500, true, 1 << 5, 1, 1},
      {"EmptyWindow", 110000, 120000, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    // The set starts with all bits on and the record with value -1. After an empty window the set
    // must be 0 while the record still holds -1: one output is cleared, the other is left alone.
    uint16_t set = 0xFFFF;
    RDataRecord_DYWQ_ZB_A out = Item(1, 1, -1);
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(CollectDywqDateSignals(list, 20240102, c.from, &names, set, out, c.to), c.found) << c.name;
    EXPECT_EQ(set, c.set) << c.name;
    EXPECT_EQ(out.SignalValue, c.found ? c.last : -1) << c.name;
    EXPECT_EQ(names.size(), c.names) << c.name;
  }
  std::vector<std::string> names{PeriodName(0, 0)};
  uint16_t set = 0;
  RDataRecord_DYWQ_ZB_A out;
  EXPECT_TRUE(CollectDywqDateSignals(list, 20240102, 0, &names, set, out, 0));
  EXPECT_EQ(names.size(), 4u);  // a name already held is not added again
  // The name list is optional, so null is passed for a caller that needs just the bits.
  EXPECT_FALSE(CollectDywqDateSignals(list, 20240104, 0, nullptr, set, out, 0));
  EXPECT_EQ(set, 0);
}

TEST(DywqRecords, SignalLevels) {
  // Neighbouring codes on both sides of a change are listed, such as 21, 22 and 23 with levels 3,
  // 2 and 1, or 711, 712 and 713 with 3, 1 and 3. A limit moved by one would fail here.
  const std::pair<uint32_t, int> cases[] = {{0, 1},   {1, 1},   {2, 2},   {3, 3},    {8, 2},    {14, 3},
                                            {16, 3},  {21, 3},  {22, 2},  {23, 1},   {28, 2},   {29, 3},
                                            {711, 3}, {712, 1}, {713, 3}, {1899, 3}, {1900, 1}, {5000, 1}};
  for (auto [code, level] : cases) EXPECT_EQ(DywqSignalLevel(code), level) << code;
}

TEST(DywqRecords, HldInsertOrUpdate) {
  TDataList_HLD list;
  // Dates arrive out of order and 20240103 comes twice, so the list must both sort and match by
  // date: four calls leave three records.
  for (int32_t date : {20240103, 20240101, 20240105, 20240103}) {
    RDataRecords_HLD r{date, date % 100, 2, 3};
    InsertOrUpdateHldRecord(list, r);
  }
  RDataRecords_HLD changed{20240103, 9, 9, 9};
  InsertOrUpdateHldRecord(list, changed);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)->report_date, 20240101);
  EXPECT_EQ(list.Items(1)->value1, 9);
  EXPECT_EQ(list.Items(2)->report_date, 20240105);
  int index = -1;
  EXPECT_TRUE(FindHldRecord(list, changed, index));
  EXPECT_EQ(index, 1);
  RDataRecords_HLD missing{20240104, 0, 0, 0};
  EXPECT_FALSE(FindHldRecord(list, missing, index));
  // 20240104 is absent, and the index is its insertion place, between 20240103 at 1 and 20240105
  // at 2.
  EXPECT_EQ(index, 2);
}

// Sets access and modification time together, so tests can compare file stamps without waiting for
// the clock. The assertion returns from this helper alone; the calling test goes on, though marked
// as failed.
void SetMTime(const std::string& path, time_t seconds) {
  struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimes(path.c_str(), tv), 0);
}

TEST(DywqRecords, ItemFileStamps) {
  test::TempDir dir;
  const std::string file = dir.Write("a.znjg", "20240102|93000|1|2\n");
  SetMTime(file, 1700000000);
  // Stamps count nanoseconds, so the whole seconds of the file time are multiplied by 1000000000.
  // The 64-bit cast comes first because the product does not fit 32 bits.
  const int64_t t = int64_t{1700000000} * 1000000000;
  struct Case {
    const char* name;
    bool replace;
    int64_t stamp;
    bool loads;
  };
  // Replacing loads whenever the stamp differs from the file time, even if the stamp is later.
  // Adding loads only if the file is newer than the stamp. A stamp of 0 means nothing was read yet
  // and loads in both modes.
  const Case cases[] = {
      {"ZeroStampReplace", true, 0, true},        {"ZeroStampAdd", false, 0, true},
      {"SameTimeReplaceSkips", true, t, false},   {"OtherTimeReplaceLoads", true, t + 1, true},
      {"NewerFileAddLoads", false, t - 1, true},  {"SameTimeAddSkips", false, t, false},
      {"OlderFileAddSkips", false, t + 1, false},
  };
  for (const auto& c : cases) {
    TDataList_DYWQ_ZB_A list;
    int64_t stamp = c.stamp;
    EXPECT_EQ(LoadDywqItemFile(file, list, c.replace, stamp), c.loads) << c.name;
    // The stamp moves to the file time only after a load. A skipped file leaves both the stamp and
    // the list untouched.
    EXPECT_EQ(stamp, c.loads ? t : c.stamp) << c.name;
    EXPECT_EQ(list.Count(), c.loads ? 1 : 0) << c.name;
  }
  TDataList_DYWQ_ZB_A list;
  int64_t stamp = 0;
  EXPECT_FALSE(LoadDywqItemFile(dir.Sub("missing.znjg"), list, true, stamp));
}

TEST(DywqRecords, RefreshItemListFromBothFilesAndLiveList) {
  test::TempDir dir(true);
  // The live list belongs to the process-wide data manager, so data left by another test is
  // dropped before it could be merged here.
  FreeDataManager();
  const uint8_t type = 47;
  // The path comes from the program's own naming function, so the test does not repeat the file
  // name rule. The temporary folder and its slash are cut off because Write takes a path relative
  // to that folder.
  auto write = [&](bool temporary, const std::string& text, time_t when) {
    std::string path = GetZnjgFileNameOfCode(600000, 0, 0, false, temporary, type);
    std::string rel = path.substr(dir.path().size() + 1);
    dir.Write(rel, text);
    SetMTime(path, when);
  };
  write(false, "20240102|150000|1|1\n20240103|150000|1|1\n", 1700000000);
  write(true, "20240104|150000|1|2\n", 1700000100);
  // The live list must carry the same signal type and stock code as the refresh below. It is the
  // third source, with a date that neither file has.
  TStockData_DYWQ_ZB_A* live = DataManager().GetStockData_DYWQ_ZB_A();
  live->ListRef().SignalType = type;
  live->ListRef().StockCode = 600000;
  live->ListRef().Add(Item(20240105, 100000, 3));

  TDataList_DYWQ_ZB_A list;
  list.SignalType = type;
  int64_t a = 0, b = 0;
  RefreshDywqItemList(list, "600000", 0, false, a, b, 0);
  // Two items of the regular file, one of the temporary file and one of the live list make 4. The
  // first stamp belongs to the regular file and the second to the temporary one, which was dated
  // 100 seconds later, hence b > a.
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.StockCode, 600000);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a);

  // Unchanged files are not read again; the live list merges idempotently.
  list.Delete(0);
  // An item known only from a file was deleted just before. If the files were read again it would
  // return and the count would be 4; it stays at 3 because the stamps still match.
  RefreshDywqItemList(list, "600000", 0, false, a, b, 0);
  EXPECT_EQ(list.Count(), 3);

  // Another stock: the list and stamps start over.
  RefreshDywqItemList(list, "600001", 0, false, a, b, 0);
  // 600001 has no files and the live list is for 600000, so nothing refills the emptied list, and
  // both stamps go back to 0.
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  FreeDataManager();
  FreeGlobalConfigs();  // made under the temporary program folder
}

TEST(DywqRecords, RegionObjectsBecomeRecords) {
  FreeDataManager();
  TQaPoolObjects objs;
  // The objects cover each outcome: two that become records, one with an unreadable code and one
  // plain pool object without stock data. The last two are skipped, so the call returns 2.
  auto base = std::make_unique<TQaRegionBase>();
  base->StockCode = " 600000 ";
  // Half a day added to the date is noon, which gives the report time 120000 below. The blanks
  // around the code check that it is trimmed before it is converted.
  base->BuyDate = conv::EncodeDate(2024, 1, 2) + 0.5;
  base->SignalValue = 3;
  objs.push_back(std::move(base));
  auto pool = std::make_unique<TQaACPStockPool>();
  pool->StockCode = "600001";
  pool->BuyDate = conv::EncodeDate(2024, 1, 3);
  objs.push_back(std::move(pool));
  auto bad = std::make_unique<TQaACPStockPool>();
  bad->StockCode = "x";
  bad->BuyDate = conv::EncodeDate(2024, 1, 3);
  objs.push_back(std::move(bad));
  objs.push_back(std::make_unique<TQaPoolObject>());
  EXPECT_EQ(RegionsToDywqRecords(141, objs), 2);
  const auto& list = DataManager().GetStockData_DYWQ_ZB(141)->List();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->ReportTime, 120000);
  EXPECT_EQ(list.Items(0)->SignalValue, 3);
  EXPECT_EQ(list.Items(0)->SignalType, 141);
  // The pool object was given no signal value, and its record gets 1.
  EXPECT_EQ(list.Items(1)->SignalValue, 1);
  FreeDataManager();
  FreeGlobalConfigs();
}

}  // namespace
}  // namespace qa
