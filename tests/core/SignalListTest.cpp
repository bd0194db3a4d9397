/*
 * Exercises a family of record lists that differ in their key, in what a repeated key does and in
 * whether they sort. Direct tests cover the list that packs up to 15 slot signals of one stock and
 * date into one record. The other lists run through one parameterised test: kMembers pairs a name
 * with a lambda, and the test body calls that lambda. Each case builds its own lists, so no list
 * state passes between cases. Several cases also check the index left by a failed search, which
 * marks where the record would belong.
 */
#include "core/SignalList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Vocabulary.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace signal_list_test {
namespace {

// The braces zero the record first, so a field without an argument here still has a known value.
RDataRecords_SSXH Signal(uint8_t slot, int32_t code, int32_t time, uint8_t kind, uint8_t extra = 0) {
  RDataRecords_SSXH s{};
  s.slot = slot;
  s.kind = kind;
  s.code = code;
  s.time = time;
  s.extra = extra;
  return s;
}

RDataRecords_XYJG Xyjg(int32_t date, int32_t code, int32_t time, uint8_t flag = 0) {
  RDataRecords_XYJG r{};
  r.date = date;
  r.code = code;
  r.time = time;
  r.flag = flag;
  return r;
}

// Takes the code before the date, while Xyjg takes the date first. Both are int32_t, so the
// compiler does not notice a swap.
RDataRecord_DYWQ_ZB Dywq(int32_t code, int32_t date, int32_t time, int32_t value = 1) {
  RDataRecord_DYWQ_ZB r;
  r.StockCode = code;
  r.ReportDate = date;
  r.ReportTime = time;
  r.SignalValue = value;
  return r;
}

// Slots 0 and 14 are the two ends of the valid range. Slot 7 was never written and must still read
// as zero.
TEST(SignalSlots, TwoSlotsOfOneStockAndDateShareOneRecord) {
  TStockList_SSXH_B list;
  EXPECT_TRUE(list.UpdateSignal(20240101, Signal(0, 600000, 930, 1, 5)));
  EXPECT_TRUE(list.UpdateSignal(20240101, Signal(14, 600000, 1000, 2, 6)));
  ASSERT_EQ(list.Count(), 1);
  const RDataRecords_SSXH_B& r = *list.Items(0);
  // The unary plus hands EXPECT_EQ a temporary value instead of a reference to the field, which
  // matters for packed records because a reference cannot bind to a misaligned field. It also
  // turns uint8_t into int, so a failure prints a number and not a character.
  EXPECT_EQ(+r.code, 600000);
  EXPECT_EQ(+r.slots[0].time, 930);
  EXPECT_EQ(+r.slots[0].kind, 1);
  EXPECT_EQ(+r.slots[0].extra, 5);
  EXPECT_EQ(+r.slots[14].time, 1000);
  EXPECT_EQ(+r.slots[7].time, 0);
}

TEST(SignalSlots, OlderSignalChangesNothingNewerOrEqualReplaces) {
  TStockList_SSXH_B list;
  ASSERT_TRUE(list.UpdateSignal(1, Signal(3, 1, 100, 1, 1)));
  // 99 is below the stored 100, so kind and extra must both keep their 1. A further update at
  // exactly 100 does replace them, which means only a strictly smaller time is refused.
  EXPECT_FALSE(list.UpdateSignal(1, Signal(3, 1, 99, 9, 9)));
  EXPECT_EQ(+list.Items(0)->slots[3].kind, 1);
  EXPECT_EQ(+list.Items(0)->slots[3].extra, 1);
  EXPECT_TRUE(list.UpdateSignal(1, Signal(3, 1, 100, 2, 2)));
  EXPECT_EQ(+list.Items(0)->slots[3].kind, 2);
}

TEST(SignalSlots, SlotAbove14IsDroppedAndLogged) {
  // The log is read back through this directory, so it has to exist before the rejected calls
  // write their message.
  test::TempDir dir(true);
  TStockList_SSXH_B list;
  ASSERT_TRUE(list.UpdateSignal(1, Signal(0, 1, 100, 1)));
  RDataRecords_SSXH_B before = *list.Items(0);
  EXPECT_FALSE(list.UpdateSignal(1, Signal(15, 1, 200, 1)));
  // Uses a new date as well as a bad slot. Count staying at 1 shows that the slot is checked
  // before a record for date 2 is created.
  EXPECT_FALSE(list.UpdateSignal(2, Signal(255, 1, 200, 1)));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(std::memcmp(&before, list.Items(0), sizeof before), 0);
  EXPECT_NE(dir.Read("QaStock.log").find("slot 15 out of range"), std::string::npos);
}

TEST(SignalSlots, DateQueriesAndDeleteDate) {
  TStockList_SSXH_B list;
  // Ten updates make six records, because dates 3 and 1 come twice with the same codes. The
  // repeats carry an equal time, so UpdateSignal still returns true for them.
  for (int32_t date : {3, 1, 2, 1, 3})
    for (int32_t code : {7, 5}) ASSERT_TRUE(list.UpdateSignal(date, Signal(0, code, date, 1)));
  ASSERT_EQ(list.Count(), 6);
  EXPECT_TRUE(list.ContainsDate(2));
  EXPECT_FALSE(list.ContainsDate(4));
  auto of1 = list.RecordsOf(1);
  ASSERT_EQ(of1.size(), 2u);
  EXPECT_EQ(+of1[0].code, 5);
  EXPECT_EQ(+of1[1].code, 7);
  list.DeleteDate(1);
  // No record has date 9, so this call must remove nothing. The four left are the two codes of
  // dates 2 and 3.
  list.DeleteDate(9);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(+list.Items(0)->date, 2);
  EXPECT_TRUE(list.RecordsOf(1).empty());
}

// One row of the table: the name becomes the test's name and check holds its assertions.
struct MemberCase {
  const char* name;
  std::function<void()> check;
};

class SignalListMember : public ::testing::TestWithParam<MemberCase> {};

// An ASSERT that fails inside check returns from the lambda only. Nothing follows the call here,
// so that also ends the test.
TEST_P(SignalListMember, Behaves) { GetParam().check(); }

const MemberCase kMembers[] = {
    {"TStockList_XYJG",
     [] {
       TStockList_XYJG list;
       list.Update(Xyjg(20240102, 1, 100));
       list.Update(Xyjg(20240101, 9, 100));
       list.Update(Xyjg(20240102, 1, 100, 7));  // equal time: not smaller, replaces
       list.Update(Xyjg(20240102, 1, 99, 8));   // older: dropped
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->code, 9);  // the date at 11 decides first
       EXPECT_EQ(+list.Items(1)->flag, 7);
       EXPECT_TRUE(list.ContainsDate(20240101));
       EXPECT_FALSE(list.ContainsDate(20240103));
       int index = -1;
       EXPECT_TRUE(list.FindDateCode(20240102, 1, index));
       // The list is ordered by date, then code, so 20240102 with code 1 follows the single record
       // of 20240101.
       EXPECT_EQ(index, 1);
       EXPECT_FALSE(list.FindDateCode(20240102, 2, index));
       // Code 2 would come after both stored records, so a miss reports 2, the insertion point,
       // which here equals Count().
       EXPECT_EQ(index, 2);
     }},
    {"TStockList_ZNM",
     [] {
       TStockList_ZNM list;
       RDataRecords_ZNM r{};
       r.date = 1;
       r.kind2 = 2;
       list.Update(r);
       r.kind2 = 1;  // the byte at 5 is part of the key
       list.Update(r);
       EXPECT_EQ(list.Count(), 2);
     }},
    {"TStockList_XYJG_SY",
     [] {
       TStockList_XYJG_SY list;
       RDataRecords_XYJG_SY r{};
       r.date = 5;
       r.time = 10;
       r.data[0] = 1;
       list.Update(r);
       r.time = 9;
       // The older update is dropped, but r keeps this 2. The next update changes only the time to
       // 11 and so brings the 2 into the list.
       r.data[0] = 2;
       list.Update(r);
       EXPECT_EQ(+list.Items(0)->data[0], 1);
       r.time = 11;
       list.Update(r);
       EXPECT_EQ(+list.Items(0)->data[0], 2);
     }},
    {"TStockList_SSXH_PLTJ",
     [] {
       TStockList_SSXH_PLTJ list;
       // The larger number is added first and must stay first, since this list does not sort.
       list.Add({2, "乙", 1});
       list.Add({1, "甲", 3});
       auto out = list.SaveToArray();
       ASSERT_EQ(out.size(), 2u);
       EXPECT_EQ(out[0].name, "乙");
     }},
    {"TStockList_PZYG",
     [] {
       TStockList_PZYG list;
       RDataRecords_PZYG a{};
       // 0x8000 is 32768 unsigned but -32768 as a signed 16-bit number. A signed comparison would
       // put it before 1 and fail the last check.
       a.number = 0x8000;  // uint16 at 1 compares unsigned
       RDataRecords_PZYG b{};
       b.number = 1;
       list.Add(a);
       // The array holds a twice, and a is already in the list. A single copy remains beside b.
       list.LoadFromArray(std::vector<RDataRecords_PZYG>{a, b, a});
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->number, 1);
     }},
    {"TStockList_PZYG_A",
     [] {
       TStockList_PZYG_A list;
       std::vector<RDataRecords_PZYG> recs(3);
       list.SetRecords(600000, recs);
       list.SetRecords(1, recs);
       recs.resize(1);
       // The second call for 600000 replaces its three records with one instead of appending. Code
       // 1 was added later but sorts to index 0.
       list.SetRecords(600000, recs);
       recs.clear();  // the list holds its own copy
       ASSERT_EQ(list.Count(), 2);
       int index = -1;
       ASSERT_TRUE(list.Find(600000, index));
       EXPECT_EQ(list.Items(index)->records.size(), 1u);
       EXPECT_EQ(list.Items(0)->code, 1);
     }},
    {"TStockList_PZYG_B",
     [] {
       TStockList_PZYG_B list;
       list.Update({1, 2});
       list.Update({1, 1});
       // Both fields form the key: {1, 1} is a record of its own, while the second {1, 2} meets
       // the first.
       list.Update({1, 2});
       EXPECT_EQ(list.Count(), 2);
     }},
    {"TStockList_SZXM",
     [] {
       TStockList_SZXM list;
       RDataRecord_SZXM_A r;
       r.key = 4;
       r.records.resize(2);
       list.Update(r);
       r.records.resize(5);
       // Key 4 is already present, so the whole record is replaced and its inner array goes from
       // two entries to five.
       list.Update(r);
       EXPECT_EQ(list.Count(), 1);
       EXPECT_EQ(list.Items(0)->records.size(), 5u);
     }},
    {"TStockList_SCLD",
     [] {
       RDataRecords_SCLD a{};
       a.date_time = 2.0;
       a.kind = 1;
       a.code = 600000;
       RDataRecords_SCLD b = a;
       b.date_time = 1.0;
       TStockList_SCLD by_time;  // mode 0: the date-time is part of the key
       by_time.Update(a);
       by_time.Update(b);
       EXPECT_EQ(by_time.Count(), 2);
       EXPECT_EQ(+by_time.Items(0)->date_time, 1.0);
       TStockList_SCLD latest;
       // The mode is set while the list is empty, before any record is placed by its key. In mode
       // 1 the date-time leaves the key and decides which record survives: 1.0 loses to 2.0, then
       // 3.0 wins.
       latest.SetKeyMode(1);
       latest.Update(a);
       latest.Update(b);  // older date-time: the stored one stays
       ASSERT_EQ(latest.Count(), 1);
       EXPECT_EQ(+latest.Items(0)->date_time, 2.0);
       a.date_time = 3.0;
       latest.Update(a);
       EXPECT_EQ(+latest.Items(0)->date_time, 3.0);
     }},
    {"TDataList_GPPX",
     [] {
       TDataList_GPPX list;
       list.Add({1, 0.5f});
       list.Add({2, 2.5f});
       list.Add({3, 1.5f});
       // Sorts by the float, largest first: 2.5, 1.5, 0.5, which gives the codes 2, 3, 1.
       list.Sort();
       EXPECT_EQ(+list.Items(0)->code, 2);
       EXPECT_EQ(+list.Items(2)->code, 1);
     }},
    {"TDataList_TGHD",
     [] {
       TDataList_TGHD list;
       // Sorted by both numbers the list reads (2,9), (5,1), (5,2), (5,3), (7,0). The first 5 is
       // therefore at index 1, and the absent 6 would go at index 4, before the 7.
       for (auto [a, b] : {std::pair{5, 3}, {5, 1}, {2, 9}, {5, 2}, {7, 0}}) list.Update({a, b});
       int index = -1;
       EXPECT_TRUE(list.FindFirst(5, index));
       EXPECT_EQ(index, 1);
       EXPECT_EQ(+list.Items(index)->key2, 1);
       EXPECT_FALSE(list.FindFirst(6, index));
       EXPECT_EQ(index, 4);
       EXPECT_EQ(list.CountOf(5), 3);
       auto of5 = list.RecordsOf(5);
       ASSERT_EQ(of5.size(), 3u);
       EXPECT_EQ(+of5[2].key2, 3);
     }},
    {"TDataList_TS",
     [] {
       TDataList_TS list;
       list.Update({1, 1, 2});
       list.Update({1, 2, 1});
       // The order becomes (1,1,2), (1,2,0), (1,2,1). FindPair ignores the third number and
       // returns the first of the two matches, and the missing pair (1, 3) belongs past the end at
       // 3.
       list.Update({1, 2, 0});
       int index = -1;
       EXPECT_TRUE(list.FindPair(1, 2, index));
       EXPECT_EQ(index, 1);
       EXPECT_EQ(+list.Items(index)->kind, 0);
       EXPECT_TRUE(list.FindFirst(1, index));
       EXPECT_EQ(index, 0);
       EXPECT_FALSE(list.FindPair(1, 3, index));
       EXPECT_EQ(index, 3);
     }},
    {"TDataList_GJXF",
     [] {
       TDataList_GJXF list;
       list.Update({4, 1});
       list.Update({2, 1});
       // 3 lies between the stored keys 2 and 4. A search that stops at a neighbour must not
       // delete it.
       EXPECT_FALSE(list.DeleteKey(3));
       EXPECT_EQ(list.Count(), 2);
       EXPECT_TRUE(list.DeleteKey(4));
       EXPECT_EQ(list.Count(), 1);
     }},
    {"TStockList_JSZT",
     [] {
       TStockList_JSZT list;
       RDataRecords_JSZT r{};
       r.kind = 1;
       r.key = 5;
       list.Add(r);
       r.key = 8;
       list.Add(r);
       int index = -1;
       EXPECT_TRUE(list.Find(r, index, 0));
       EXPECT_TRUE(list.Find(r, index, 1));
       EXPECT_EQ(index, 1);
       EXPECT_FALSE(list.Find(r, index, 2));  // unknown mode, even with a match
       EXPECT_EQ(index, 2);
       // 6 falls between the stored keys 5 and 8, so the miss in mode 1 reports 1. The unknown
       // mode above reported 2, which is the end of the list.
       r.key = 6;
       EXPECT_FALSE(list.Find(r, index, 1));
       EXPECT_EQ(index, 1);
     }},
    {"TDataList_JGXH",
     [] {
       TDataList_JGXH list;
       // Kind 0 stands for every kind and is true even on an empty list, while a specific kind
       // needs a record that has it.
       EXPECT_TRUE(list.HasKind(0));
       EXPECT_FALSE(list.HasKind(1));
       list.Add({"趋势", "买入", 1});
       list.Add({"趋势", "卖出", 2});
       list.Add({"量能", "放量", 1});
       EXPECT_EQ(list.CountKind(0), 3);
       EXPECT_EQ(list.CountKind(1), 2);
       EXPECT_FALSE(list.HasKind(3));
       EXPECT_EQ(list.IndexOf({"趋势", "卖出", 2}), 1);
       // IndexOf needs all three members to match: only the kind differs here, and the result is
       // -1. ContainsGroup likewise compares the whole group text, so a part of it is not enough.
       EXPECT_EQ(list.IndexOf({"趋势", "卖出", 1}), -1);
       EXPECT_TRUE(list.ContainsGroup("量能"));
       EXPECT_FALSE(list.ContainsGroup("量"));
     }},
    {"TDataList_DJGZ",
     [] {
       TDataList_DJGZ list;
       list.Update({3, 1});
       // A repeated key adds up instead of replacing: 1 + 2 gives the count 3, held at index 1
       // because key 1 sorts before key 3.
       list.Update({3, 2});
       list.Update({1, 5});
       EXPECT_EQ(+list.Items(1)->count, 3);
       EXPECT_EQ(list.SaveToArray().size(), 2u);
     }},
    {"TStockList_KDJ2_JZTJ",
     [] {
       TStockList_KDJ2_JZTJ list;
       RDataRecords_KDJ2_JZTJ r{};
       r.code = 2;
       // Two equal records in one array must leave a single entry.
       list.UpdateArray(std::vector<RDataRecords_KDJ2_JZTJ>{r, r});
       int index = -1;
       EXPECT_TRUE(list.Find(r, index));
       EXPECT_NE(list.FindRecord(r), nullptr);
       EXPECT_EQ(list.Count(), 1);
     }},
    {"TStockList_ZXGLD",
     [] {
       TStockList_ZXGLD list;
       EXPECT_TRUE(list.AddUnique({100, 600000, "Break", 0, 0}));
       EXPECT_FALSE(list.AddUnique({100, 600000, "BREAK", 0, 0}));  // same key: first kept
       EXPECT_EQ(list.Items(0)->text, "Break");
       // Period order: 9 (first in display order) before 0; custom periods by day count.
       EXPECT_TRUE(list.AddUnique({100, 600000, "Break", 9, 0}));
       EXPECT_TRUE(list.AddUnique({100, 600000, "Break", 3, 20}));
       EXPECT_TRUE(list.AddUnique({100, 600000, "Break", 3, 10}));
       // The final order by period is 99, 9, 0, then 3 with 10 days and 3 with 20 days. That is
       // why index 3 below holds the 10-day record.
       EXPECT_TRUE(list.AddUnique({100, 600000, "Break", 99, 0}));  // outside the order: first
       ASSERT_EQ(list.Count(), 5);
       EXPECT_EQ(list.Items(0)->period, 99);
       EXPECT_EQ(list.Items(1)->period, 9);
       EXPECT_EQ(list.Items(3)->days, 10);
       EXPECT_TRUE(list.Contains({0, 600000, "Break", 3, 20}));  // time 0 matches any
       EXPECT_FALSE(list.Contains({0, 600000, "Break", 3, 30}));
       // AddUnique ignores letter case when it compares keys, but Contains does not, so the same
       // text can be refused as a duplicate and still not be found.
       EXPECT_FALSE(list.Contains({0, 600000, "BREAK", 0, 0}));  // byte-equal text
       EXPECT_FALSE(list.Contains({101, 600000, "Break", 0, 0}));
       EXPECT_TRUE(list.Contains({100, 600000, "Break", 0, 5}));  // days count only for period 3
     }},
    {"TItemList_ZXSS",
     [] {
       TItemList_ZXSS items;
       TDataList_ZXSS* l = items.GetOrAdd(3);
       RDataRecord_GPSSJG_A g;
       g.kind = 1;
       g.value = 2;
       g.codes = {1, 2};
       l->Update(g);
       // The codes are not part of the key. Kind and value are unchanged, so the record is
       // overwritten and its array shrinks to one entry.
       g.codes = {5};
       l->Update(g);  // overwrite with a deep copy of the array
       EXPECT_EQ(items.Find(3)->Key, 3);
       ASSERT_EQ(l->Count(), 1);
       EXPECT_EQ(l->Items(0)->codes, std::vector<int32_t>{5});
     }},
    {"TDataList_ZWX_XG_A",
     [] {
       TDataList_ZWX_XG_A list;
       list.Add({9, 0, 0});
       // Loading replaces the former content: with {9, 0, 0} still there the count would be 3. The
       // repeated {2, 1, 1} is stored once and the rest is sorted.
       list.LoadFromArray(std::vector<RDataRecords_ZWX_XG_A>{{2, 1, 1}, {1, 0, 0}, {2, 1, 1}});
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->code, 1);
     }},
    {"TDataList_ZWX_XG_A_XS",
     [] {
       TDataList_ZWX_XG_A_XS list;
       // Updates of one key join their texts with a comma in arrival order. Key 1 comes last but
       // sorts first, so the joined text is at index 1.
       list.Update({7, "a"});
       list.Update({7, "b"});
       list.Update({7, "c"});
       list.Update({1, "z"});
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(list.Items(1)->text, "a,b,c");
     }},
    {"TStockList_DYWQ_ZB",
     [] {
       // Type 72: records that differ only in the time at 16 are two keys.
       TStockList_DYWQ_ZB ss4;
       // The type decides what counts as the same key, so it is set before the first update.
       ss4.SetSignalType(stSS4);
       ss4.Update(Dywq(1, 20240101, 100000));
       ss4.Update(Dywq(1, 20240101, 93000));
       EXPECT_EQ(ss4.Count(), 2);
       EXPECT_EQ(ss4.Items(0)->ReportTime, 93000);
       // Any other type: one key; the larger time is kept.
       TStockList_DYWQ_ZB other;
       other.SetSignalType(1);
       other.Update(Dywq(1, 20240101, 100000, 1));
       // The SignalValue tells which record survived: 93000 is earlier than 100000, so the 1
       // stays, and the later 140000 brings in the 3.
       other.Update(Dywq(1, 20240101, 93000, 2));
       ASSERT_EQ(other.Count(), 1);
       EXPECT_EQ(other.Items(0)->SignalValue, 1);
       other.Update(Dywq(1, 20240101, 140000, 3));
       EXPECT_EQ(other.Items(0)->SignalValue, 3);
       // Type 78: sign and value are part of the key.
       TStockList_DYWQ_ZB hnt;
       hnt.SetSignalType(stHNT);
       hnt.Update(Dywq(1, 20240101, 100000, 2));
       hnt.Update(Dywq(1, 20240101, 100000, 1));
       EXPECT_EQ(hnt.Count(), 2);
       EXPECT_EQ(hnt.Items(0)->SignalValue, 1);
     }},
    {"TDataList_DYWQ_ZQTS_B",
     [] {
       TDataList_DYWQ_ZQTS_B list;
       list.StockCode = 600000;
       list.Update({2, "x"});
       // Key 2 exists, so the text is overwritten here, unlike the list above that joins texts.
       list.Update({2, "y"});
       EXPECT_EQ(list.Count(), 1);
       EXPECT_EQ(list.Items(0)->text, "y");
     }},
    {"TDataList_DYWQ_XX",
     [] {
       TDataList_DYWQ_XX list;
       auto r = std::make_unique<RDataRecords_DYWQ_XX>();
       *r = {};
       r->kind = 1;
       // As a signed 16-bit number 0x8001 would be negative and sort before 2. Compared unsigned
       // it is 32769 and must end up last within kind 1.
       r->number = 0x8001;
       list.Update(*r);
       r->number = 2;
       list.Update(*r);
       r->kind = 0;
       list.Update(*r);
       ASSERT_EQ(list.Count(), 3);
       EXPECT_EQ(+list.Items(0)->kind, 0);
       EXPECT_EQ(+list.Items(2)->number, 0x8001);
     }},
    {"DateListsSkipEmptyArrays",  // DYWQ_GDDRQ, ZXRQ
     [] {
       TDataList_DYWQ_GDDRQ gddrq;
       TDataList_ZXRQ zxrq;
       // An empty array must leave the list empty and not touch a first element that does not
       // exist.
       gddrq.UpdateArray({});
       zxrq.UpdateArray({});
       RDataRecords_ZXRQ z{};
       z.date = 3;
       zxrq.UpdateArray(std::vector<RDataRecords_ZXRQ>{z, z});
       EXPECT_EQ(gddrq.Count(), 0);
       EXPECT_EQ(zxrq.SaveToArray().size(), 1u);
     }},
    {"UnsortedListsKeepAddOrder",  // ZWX_SSJG, DYWQ_ZB_A, DYWQ_ZB_C
     [] {
       TDataList_ZWX_SSJG ssjg;
       TDataList_DYWQ_ZB_A items;
       TDataList_DYWQ_ZB_C points;
       // 3 comes before 1, so a list that sorted its records would show them the other way round.
       for (uint8_t i : {3, 1}) {
         RDataRecords_ZWX_SSJG s{};
         s.data[0] = i;
         ssjg.Add(s);
         RDataRecord_DYWQ_ZB_A a;
         a.ReportDate = i;
         items.Add(a);
         RDataRecords_DYWQ_ZB_C c{};
         c.signal_type = i;
         points.Add(c);
       }
       RDataRecord_DYWQ_ZB_A first;
       first.ShowSignalValue = "★";
       // Inserting at 0 moves the earlier records up by one, so the record dated 3 is then at
       // index 1.
       items.Insert(0, first);
       EXPECT_EQ(ssjg.SaveToArray()[0].data[0], 3);
       EXPECT_EQ(items.Items(0)->ShowSignalValue, "★");
       EXPECT_EQ(items.Items(1)->ReportDate, 3);
       EXPECT_EQ(points.Items(1)->signal_type, 1);
     }},
};

// GoogleTest accepts only letters, digits and underscores in these names and needs each one to be
// unique, which limits what a row of kMembers may be called.
INSTANTIATE_TEST_SUITE_P(Members, SignalListMember, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<MemberCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace signal_list_test
}  // namespace qa
