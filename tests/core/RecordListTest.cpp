/*
 * Exercises the sorted record lists in two layers. The first drives the list template with a small
 * packed record, combining key orders with rules for what happens when a key is already stored,
 * and compares bulk updates with single ones. The second is a table with a name and a check
 * function per row, run as parameterised tests, in which the concrete list classes show their own
 * keys, rules and extras. Records are mostly packed structs addressed by byte offset, so field
 * offsets in the layouts are part of what is tested.
 */
#include "core/RecordList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace qa {
namespace {

// ---- the template, over a small record of its own --------------------------------

#pragma pack(push, 1)
struct Rec {
  int32_t key;     // 0
  uint8_t b;       // 4
  uint16_t w;      // 5
  int32_t value;   // 7
  // Lets whole vectors of records be compared, so a wrong value in a field outside the key is
  // noticed too.
  bool operator==(const Rec& o) const { return key == o.key && b == o.b && w == o.w && value == o.value; }
};
#pragma pack(pop)
// 4 + 1 + 2 + 4 bytes without padding. The key and rule types read fields by byte offset, 0, 4, 5
// and 7, and normal alignment would move the last two.
static_assert(sizeof(Rec) == 11);

std::ostream& operator<<(std::ostream& os, const Rec& r) {
  // The byte is converted to int because a stream would otherwise print it as a character.
  return os << "{" << r.key << "," << int(r.b) << "," << r.w << "," << r.value << "}";
}

using KeyI32 = KeyOrder<I32At<0>>;
using OverwriteList = TDataList_MR<Rec, KeyI32, OverwriteRule>;
using KeepNewerList = TDataList_MR<Rec, KeyI32, KeepNewerRule<I32At<7>>>;
using AccumulateList = TDataList_MR<Rec, KeyI32, AccumulateRule<I32At<7>>>;
using SkipList = TDataList_MR<Rec, KeyI32, SkipRule>;
using ByteKeyList = TDataList_MR<Rec, KeyOrder<U8At<4>>, OverwriteRule>;
using WordKeyList = TDataList_MR<Rec, KeyOrder<U16At<5>>, OverwriteRule>;
using TwoFieldList = TDataList_MR<Rec, KeyOrder<U8At<4>, Descending<I32At<0>>>, OverwriteRule>;

// A run-time name for each list type above, needed because a test case is a value and cannot carry
// a type.
enum class ListKind { kOverwrite, kKeepNewer, kAccumulate, kSkip, kByteKey, kWordKey, kTwoField };

template <class L>
std::vector<Rec> UpdateAll(const std::vector<Rec>& in) {
  // Starts from an empty list each time, so the result depends on the input array and the list's
  // rule alone.
  L list;
  list.UpdateArray(in);
  return list.SaveToArray();
}

std::vector<Rec> RunKind(ListKind kind, const std::vector<Rec>& in) {
  switch (kind) {
    case ListKind::kOverwrite: return UpdateAll<OverwriteList>(in);
    case ListKind::kKeepNewer: return UpdateAll<KeepNewerList>(in);
    case ListKind::kAccumulate: return UpdateAll<AccumulateList>(in);
    case ListKind::kSkip: return UpdateAll<SkipList>(in);
    case ListKind::kByteKey: return UpdateAll<ByteKeyList>(in);
    case ListKind::kWordKey: return UpdateAll<WordKeyList>(in);
    case ListKind::kTwoField: return UpdateAll<TwoFieldList>(in);
  }
  // Reached just for a value outside the enumeration; a new kind needs its own case above or it
  // ends here with an empty result.
  return {};
}

struct UpdateCase {
  // Becomes part of the test's name, so it has to be unique in its suite and hold nothing but
  // letters, digits and underscores.
  const char* name;
  ListKind kind;
  std::vector<Rec> input;
  std::vector<Rec> expected;
};

class RecordListUpdate : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(RecordListUpdate, GivesSortedRecordsByRule) {
  const UpdateCase& c = GetParam();
  EXPECT_EQ(RunKind(c.kind, c.input), c.expected);
}

// Each row feeds one array into an empty list, so a repeated key meets the record stored earlier
// in the same row. Accumulating 10, 7 and -2 gives 15 while the byte stays 1 from the first
// record. With the keep-newer rule a tie goes to the later record. With two key fields the byte
// sorts ascending first, and the int32 then sorts descending within equal bytes.
INSTANTIATE_TEST_SUITE_P(
    Template, RecordListUpdate,
    ::testing::Values(
        UpdateCase{"EmptyInput", ListKind::kOverwrite, {}, {}},
        UpdateCase{"SortsByKeyAtBothEnds", ListKind::kOverwrite,
                   {{5, 0, 0, 1}, {9, 0, 0, 2}, {1, 0, 0, 3}, {7, 0, 0, 4}},
                   {{1, 0, 0, 3}, {5, 0, 0, 1}, {7, 0, 0, 4}, {9, 0, 0, 2}}},
        UpdateCase{"SignedInt32Key", ListKind::kOverwrite, {{1, 0, 0, 0}, {-1, 0, 0, 0}},
                   {{-1, 0, 0, 0}, {1, 0, 0, 0}}},
        UpdateCase{"OverwriteReplacesWholeRecord", ListKind::kOverwrite,
                   {{5, 1, 1, 10}, {5, 2, 2, 3}}, {{5, 2, 2, 3}}},
        UpdateCase{"KeepNewerDropsOlder", ListKind::kKeepNewer, {{5, 1, 0, 10}, {5, 2, 0, 9}},
                   {{5, 1, 0, 10}}},
        UpdateCase{"KeepNewerTakesEqualAndNewer", ListKind::kKeepNewer,
                   {{5, 1, 0, 10}, {5, 2, 0, 10}, {6, 1, 0, 1}, {6, 2, 0, 2}},
                   {{5, 2, 0, 10}, {6, 2, 0, 2}}},
        UpdateCase{"AccumulateAddsValueKeepsOtherFields", ListKind::kAccumulate,
                   {{5, 1, 0, 10}, {5, 2, 0, 7}, {5, 3, 0, -2}}, {{5, 1, 0, 15}}},
        UpdateCase{"AccumulateWrapsAt32Bits", ListKind::kAccumulate,
                   {{5, 0, 0, 0x7FFFFFFF}, {5, 0, 0, 1}}, {{5, 0, 0, INT32_MIN}}},
        UpdateCase{"SkipKeepsFirst", ListKind::kSkip, {{5, 1, 0, 1}, {5, 2, 0, 2}}, {{5, 1, 0, 1}}},
        UpdateCase{"ByteKeyIsUnsigned", ListKind::kByteKey, {{0, 0x80, 0, 0}, {0, 0x01, 0, 0}},
                   {{0, 0x01, 0, 0}, {0, 0x80, 0, 0}}},
        UpdateCase{"WordKeyIsUnsigned", ListKind::kWordKey, {{0, 0, 0x8000, 0}, {0, 0, 0x0001, 0}},
                   {{0, 0, 0x0001, 0}, {0, 0, 0x8000, 0}}},
        UpdateCase{"FirstFieldDecidesThenDescendingSecond", ListKind::kTwoField,
                   {{1, 2, 0, 0}, {2, 1, 0, 0}, {3, 1, 0, 0}},
                   {{3, 1, 0, 0}, {2, 1, 0, 0}, {1, 2, 0, 0}}}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

TEST(RecordListTemplate, FindAnswersInsertionIndex) {
  OverwriteList list;
  // Starts at -1 so that the expected 0 proves the failed search wrote the index.
  int index = -1;
  EXPECT_FALSE(list.Find(Rec{3, 0, 0, 0}, index));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.FindRecord(Rec{3, 0, 0, 0}), nullptr);
  for (int k : {10, 20, 30}) list.Update(Rec{k, 0, 0, k});
  EXPECT_FALSE(list.Find(Rec{5, 0, 0, 0}, index));
  EXPECT_EQ(index, 0);
  // 25 belongs between 20 at index 1 and 30 at index 2, so a miss answers 2, the place where an
  // insert keeps the order. A key above the rest answers the count.
  EXPECT_FALSE(list.Find(Rec{25, 0, 0, 0}, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.Find(Rec{99, 0, 0, 0}, index));
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(list.Find(Rec{20, 0, 0, 0}, index));
  EXPECT_EQ(index, 1);
  // The unary plus makes a temporary copy. The test macros take their arguments by reference, and
  // a reference should not be bound to an unaligned field of a packed record.
  EXPECT_EQ(+list.FindRecord(Rec{30, 0, 0, 0})->value, 30);
}

TEST(RecordListTemplate, UpdateOfStoredKeyKeepsCountAndPlace) {
  OverwriteList list;
  for (int k : {10, 20, 30}) list.Update(Rec{k, 0, 0, k});
  // Holding this pointer across an update is allowed: an overwrite writes into the existing record
  // instead of replacing it.
  Rec* before = list.Items(1);
  Rec* stored = list.Update(Rec{20, 7, 0, 99});
  EXPECT_EQ(stored, before);  // the same heap record, written in place
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(+list.Items(1)->value, 99);
}

TEST(RecordListTemplate, StoresCopiesAndChecksIndexes) {
  OverwriteList list;
  Rec mine{1, 0, 0, 5};
  list.Add(mine);
  EXPECT_NE(list.Items(0), &mine);
  list.Items(0)->value = 6;  // the stored record itself
  EXPECT_EQ(+mine.value, 5);
  EXPECT_EQ(+list.Items(0)->value, 6);
  EXPECT_THROW(list.Items(1), std::out_of_range);
  EXPECT_THROW(list.Items(-1), std::out_of_range);
  // With one record stored, positions 0 and 1 are valid for an insert, the latter meaning the end,
  // while 3 would leave a gap and throws.
  EXPECT_THROW(list.Insert(3, mine), std::out_of_range);
  list.Insert(1, Rec{2, 0, 0, 0});
  list.Insert(0, Rec{0, 0, 0, 0});
  EXPECT_EQ(+list.Items(0)->key, 0);
  EXPECT_EQ(+list.Items(2)->key, 2);
}

TEST(RecordListTemplate, InOrderInputTakesAppendPath) {
  OverwriteList list;
  std::vector<Rec> in;
  for (int k = 0; k < 1000; ++k) in.push_back(Rec{k, 0, 0, k});
  list.UpdateArray(in);
  // The first record counts as well, as an append to an empty list. The counter shows the shortcut
  // was taken, which the contents alone could not.
  EXPECT_EQ(list.FastAppends(), 1000u);
  list.Update(Rec{500, 0, 0, -1});  // an overwrite is no append
  list.Update(Rec{-5, 0, 0, 0});    // nor is an insert in front
  EXPECT_EQ(list.FastAppends(), 1000u);
  // The overwrite of 500 leaves the count alone and the insert of -5 adds one to 1000.
  EXPECT_EQ(list.Count(), 1001);
}

TEST(RecordListTemplate, RandomInputEndsSortedAndUnique) {
  std::mt19937 rng(7);
  std::vector<Rec> in;
  // 2000 records over 500 possible keys force repeats. The value is the position in the input,
  // which tells which of several equal keys was stored.
  for (int i = 0; i < 2000; ++i) in.push_back(Rec{static_cast<int32_t>(rng() % 500), 0, 0, i});
  OverwriteList list;
  list.UpdateArray(in);
  auto out = list.SaveToArray();
  ASSERT_FALSE(out.empty());
  // Strictly less, not less or equal: this one comparison proves both the order and the absence of
  // duplicates.
  for (size_t i = 1; i < out.size(); ++i) ASSERT_LT(+out[i - 1].key, +out[i].key);
  // Each key holds its last value in input order.
  for (const Rec& r : out) {
    // Searches from the back, so the first hit is the last input record with that key, the one an
    // overwriting list has to hold.
    auto last = std::find_if(in.rbegin(), in.rend(), [&](const Rec& x) { return x.key == r.key; });
    EXPECT_EQ(+r.value, +last->value);
  }
}

// UpdateArray merges a large unordered tail in one pass; the result must be
// that of updating one record at a time, for every rule.
template <class L>
void ExpectBulkMatchesOneByOne(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<Rec> base, in;
  // The base holds 100 keys, 0 to 297 in steps of 3, so later records hit both stored keys and the
  // gaps between them.
  for (int k = 0; k < 300; k += 3) base.push_back(Rec{k, 0, 0, k});
  for (int i = 0; i < 1000; ++i) {
    // Keys run from -50 to 349, reaching past both ends of the base, and 1000 records over 400
    // keys force repeats within the batch itself. The byte changes from record to record, so a
    // wrong survivor among equal keys is visible.
    in.push_back(Rec{static_cast<int32_t>(rng() % 400) - 50, static_cast<uint8_t>(i), 0,
                     static_cast<int32_t>(rng() % 100)});
  }
  L bulk, single;
  // Both lists must start from the same contents, otherwise the comparison at the end says nothing
  // about the merge.
  bulk.UpdateArray(base);
  single.UpdateArray(base);
  bulk.UpdateArray(in);
  // Input order is kept here because for most of these rules the outcome for a repeated key
  // depends on which record came first.
  for (const Rec& r : in) single.Update(r);
  EXPECT_EQ(bulk.SaveToArray(), single.SaveToArray());
}

TEST(RecordListTemplate, BulkMergeMatchesOneByOne) {
  // Fixed seeds make a failure repeatable.
  for (uint32_t seed : {1u, 2u, 3u}) {
    ExpectBulkMatchesOneByOne<OverwriteList>(seed);
    ExpectBulkMatchesOneByOne<KeepNewerList>(seed);
    ExpectBulkMatchesOneByOne<AccumulateList>(seed);
    ExpectBulkMatchesOneByOne<SkipList>(seed);
    ExpectBulkMatchesOneByOne<TwoFieldList>(seed);
  }
}

TEST(RecordListTemplate, ItemListKeepsKeysSortedAndUnique) {
  TItemList_STK_RX_A items;
  EXPECT_EQ(items.Find(1), nullptr);
  TDataList_STK_RX_A* a = items.GetOrAdd(600000);
  items.GetOrAdd(1);
  items.GetOrAdd(300001);
  // Asking again for a known key returns the same list object, even though two others have been
  // added in the meantime, one of them in front of it.
  EXPECT_EQ(items.GetOrAdd(600000), a);
  ASSERT_EQ(items.Count(), 3);
  EXPECT_EQ(+items.Items(0)->StockCode, 1);
  EXPECT_EQ(+items.Items(1)->StockCode, 300001);
  EXPECT_EQ(+items.Items(2)->StockCode, 600000);
  EXPECT_EQ(items.Find(300001), items.Items(1));
  // The pointer taken first is still usable after the inserts, which move positions but not the
  // lists themselves.
  EXPECT_EQ(+a->LastRequest, 0);
}

// ---- one row per member class ----------------------------------------------------------

template <class R>
R Make(std::initializer_list<std::pair<size_t, int32_t>> ints) {
  // Starts with a zeroed record and writes 4-byte integers at the given byte offsets. The copy
  // works at unaligned offsets too, but nothing checks the range, so offset plus 4 must stay
  // within the record.
  R r{};
  for (auto [off, v] : ints) std::memcpy(reinterpret_cast<unsigned char*>(&r) + off, &v, 4);
  return r;
}

struct MemberCase {
  const char* name;
  // Returns nothing, as the ASSERT macros require; a failed one leaves the check function early
  // and the test is still reported as failed.
  std::function<void()> check;
};

class RecordListMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(RecordListMember, Behaves) { GetParam().check(); }

RStockInfos_XWZX News(int32_t id, double dt) {
  RStockInfos_XWZX r{};
  r.id = id;
  // The fields not set here stay zero, so records differ in id and date-time alone.
  r.date_time = dt;
  return r;
}

// Each row builds its own list, so rows share no state and can run in any order. A row's name
// becomes the test name and must stay unique.
const MemberCase kMembers[] = {
    {"TDataList_INT",
     [] {
       // A sorted set of integers: the second 5 is dropped. The 0 is added on purpose, since text
       // that is no number is looked up as 0 and is therefore found below.
       TDataList_INT set;
       set.AddValues(std::vector<int32_t>{5, 1, 5, 3});
       set.AddValue(0);
       std::vector<int32_t> out;
       set.SaveToArray(out);
       EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 3, 5}));
       EXPECT_TRUE(set.Contains("3"));
       EXPECT_TRUE(set.Contains("abc"));  // no integer: tests 0
       EXPECT_THROW(set.Items(4), std::out_of_range);
     }},
    {"TStockList_XWZX",
     [] {
       // Ordered by date-time, with a newcomer placed before records of the same date-time. Ids 4
       // (1.0), 2 and 1 (both 10.0) and 3 (20.0) result. A known id arriving with another
       // date-time is refused with null and leaves the list as it was.
       TStockList_XWZX list;
       list.Update(News(1, 10.0));
       EXPECT_EQ(list.Update(News(1, 5.0)), nullptr);  // known id, other date-time
       list.Update(News(2, 10.0));                     // same date-time, new id: in front
       list.Update(News(3, 20.0));
       list.Update(News(4, 1.0));
       ASSERT_EQ(list.Count(), 4);
       EXPECT_EQ(+list.Items(0)->id, 4);
       EXPECT_EQ(+list.Items(1)->id, 2);
       EXPECT_EQ(+list.Items(2)->id, 1);
       EXPECT_EQ(+list.Items(3)->id, 3);
       EXPECT_EQ(list.IndexOfKey(3), 3);
       EXPECT_EQ(list.IndexOfKey(9), -1);
     }},
    {"TStockList_STKZX",
     [] {
       TStockList_STKZX list;
       // An empty list has no last record and throws instead of returning null.
       EXPECT_THROW(list.Last(), std::out_of_range);
       RStockInfos_STKZX r{};
       r.id = 1;
       r.date_time = 3;
       list.Update(r);
       r.id = 2;
       r.date_time = 4;
       list.Update(r);
       EXPECT_EQ(+list.Last()->id, 2);
     }},
    {"TStockList_SCRQ",
     [] {
       TStockList_SCRQ list;
       std::vector<RStockDatas_SCRQ> in{Make<RStockDatas_SCRQ>({{0, 1}}), Make<RStockDatas_SCRQ>({{0, 5}}),
                                        Make<RStockDatas_SCRQ>({{0, 9}})};
       list.Add(Make<RStockDatas_SCRQ>({{0, 100}}));
       list.LoadFromArray(in);  // clear and append
       // The record with key 100 is gone, so loading replaced the contents rather than adding to
       // them.
       ASSERT_EQ(list.Count(), 3);
       int index = -1;
       EXPECT_TRUE(list.Find(5, index));
       EXPECT_EQ(index, 1);
       EXPECT_EQ(list.FindRecord(7), nullptr);
     }},
    {"TStockList_DX_QS",
     [] {
       // The integers at 0 and 4 form the key. The second update differs at offset 8 alone and so
       // overwrites in place, while {1, 1} is a new key that sorts in front.
       TStockList_DX_QS list;
       RDataRecords_DX_QS* a = list.Update(Make<RDataRecords_DX_QS>({{0, 1}, {4, 2}, {8, 3}}));
       RDataRecords_DX_QS* b = list.Update(Make<RDataRecords_DX_QS>({{0, 1}, {4, 2}, {8, 4}}));
       EXPECT_EQ(a, b);
       EXPECT_EQ(+b->values[2], 4);
       EXPECT_NE(list.Update(Make<RDataRecords_DX_QS>({{0, 1}, {4, 1}})), a);
       EXPECT_EQ(list.Items(1), a);  // the insert in front moved it, not the record
     }},
    {"TStockList_KPL",
     [] {
       TStockList_KPL list;
       std::vector<RDataRecords_KPL_3> in{{{3, 1}}, {{1, 2}}};
       list.LoadFromArray(in);
       // Loading the same array twice must still leave two records, which shows the second load
       // starts from an empty list.
       list.LoadFromArray(in);
       std::vector<RDataRecords_KPL_3> out;
       list.SaveToArray(out);
       ASSERT_EQ(out.size(), 2u);
       EXPECT_EQ(+out[0].values[0], 3);  // array order, not sorted
     }},
    {"TDataList_GPZT_CS",
     [] {
       TDataList_GPZT_CS list;
       // Code 1 comes twice and the later record replaces the earlier, leaving three. The sort
       // then runs by value from high to low: 9, 7, 5.
       list.LoadFromArray(std::vector<RDataRecords_GPZT_CS>{{3, 5}, {1, 5}, {2, 9}, {1, 7}}, true);
       list.Sort();
       std::vector<RDataRecords_GPZT_CS> out = list.SaveToArray();
       ASSERT_EQ(out.size(), 3u);
       EXPECT_EQ(+out[0].code, 2);
       EXPECT_EQ(+out[1].code, 1);
       EXPECT_EQ(+out[1].value, 7);
       EXPECT_EQ(+out[2].code, 3);
     }},
    {"TDataList_STK_FJXX_A",
     [] {
       // Code and date form the key. The earlier date, though added later, moves to the front, and
       // the last update replaces its volume 5 with 6.
       TDataList_STK_FJXX_A list;
       RDataRecords_STK_FJXX_A r{};
       r.code = 1;
       r.date = 20240102;
       r.volume = 5;
       list.Update(r);
       r.date = 20240101;
       list.Update(r);
       r.volume = 6;
       list.Update(r);
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->volume, 6);
     }},
    {"TDataList_STK_RX_B",
     [] {
       TDataList_STK_RX_B list;
       RDataRecord_STK_DAY d{};
       d.code = 1;
       d.key_date = 20240101;
       d.time = 100000;
       list.Update(d);
       d.time = 93000;  // the time at 12 is part of the key
       list.Update(d);
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->time, 93000);
     }},
    {"TDataList_STK_RX_A",
     [] {
       TDataList_STK_RX_A list;
       // The two records agree in the integer at 0 and differ in the one at 4, so they count as
       // the same key and the later data stays.
       list.UpdateArray(std::vector<RDataRecords_STK_RX>{Make<RDataRecords_STK_RX>({{0, 2}, {4, 1}}),
                                                          Make<RDataRecords_STK_RX>({{0, 2}, {4, 9}})});
       EXPECT_EQ(list.Count(), 1);
       EXPECT_EQ(+list.SaveToArray()[0].data[0], 9);
     }},
    {"TDataList_JHJJ",
     [] {
       TDataList_JHJJ list;
       auto a = Make<RDataRecords_JHJJ>({{0, 1}, {4, 2}});
       list.AddArray(std::vector<RDataRecords_JHJJ>{a, a});  // AddArray does not search
       EXPECT_EQ(list.Count(), 2);
       // With true, the two copies from before are gone and equal records merge, leaving one. With
       // false, the stored record stays and the new one joins it, giving two.
       list.LoadFromArray(std::vector<RDataRecords_JHJJ>{a, a}, true);
       EXPECT_EQ(list.Count(), 1);
       list.LoadFromArray(std::vector<RDataRecords_JHJJ>{Make<RDataRecords_JHJJ>({{0, 0}})}, false);
       EXPECT_EQ(list.Count(), 2);
     }},
    {"TStockList_ZTB",
     [] {
       TStockList_ZTB list;
       auto r = std::make_unique<RDataRecords_ZTB>();
       *r = Make<RDataRecords_ZTB>({{0, 2}, {4, 1}});
       // Sets the slot at index 999 so that a copy which stops short of the far end of this large
       // record would be noticed.
       r->data[999] = 7;
       // Views the single heap record as an array of length one, without an extra copy in the
       // test.
       list.UpdateArray(std::span<const RDataRecords_ZTB>(r.get(), 1));
       EXPECT_EQ(+list.Items(0)->data[999], 7);
     }},
    {"TDataList_FJTJ",
     [] {
       // The price is an unsigned key and the volumes add up on a repeat: 1 + 10 = 11 and 2 + 20 =
       // 22. Compared as signed, 0x80000000 would be negative and sort first.
       TDataList_FJTJ list;
       list.Update(RDataRecords_FJTJ{0x80000000u, 1, 2});
       list.Update(RDataRecords_FJTJ{0x7FFFFFFFu, 1, 1});
       list.Update(RDataRecords_FJTJ{0x80000000u, 10, 20});
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(1)->price, 0x80000000u);  // top bit set sorts last
       EXPECT_EQ(+list.Items(1)->volume1, 11);
       EXPECT_EQ(+list.Items(1)->volume2, 22);
     }},
    {"TDataList_HQ_FST",
     [] {
       // The text is kept as given, and the number beside it is parsed from it. Text that is no
       // integer sets the number to 0, so the earlier 600000 must not remain.
       TDataList_HQ_FST list;
       list.SetCodeText("600000");
       EXPECT_EQ(+list.StockCode, 600000);
       list.SetCodeText("SH60");
       EXPECT_EQ(list.CodeText, "SH60");
       EXPECT_EQ(+list.StockCode, 0);
     }},
    {"TDataList_CQCX",
     [] {
       TDataList_CQCX list;
       RDataRecords_CQCX a{1, 20240101, 0, 5, 0};
       RDataRecords_CQCX b{1, 20240101, 0, 6, 0};  // differs in the int32 at 12
       list.Add(a);
       // Repeats of a whole record are dropped, but two records that differ in a single field both
       // stay, so the result is one a and one b.
       list.LoadFromArray(std::vector<RDataRecords_CQCX>{b, a, b});
       EXPECT_EQ(list.Count(), 2);
     }},
    {"TDataList_MNSJ",
     [] {
       // The last field decides which record is the last non-zero one, and the sum adds the first
       // fields up to and including it: 3 + 4 = 7, leaving out the 5. Without such a record the
       // index is -1 and the sum 0.
       TDataList_MNSJ list;
       EXPECT_EQ(list.LastNonZero(), -1);
       list.LoadFromArray(std::vector<RDataRecords_MNSJ>{{3, 0, 0.0}, {4, 0, 0.0}});
       EXPECT_EQ(list.LastNonZero(), -1);
       EXPECT_EQ(list.SumToLastNonZero(), 0);
       list.LoadFromArray(std::vector<RDataRecords_MNSJ>{{3, 0, 1.0}, {4, 0, 2.0}, {5, 0, 0.0}});
       EXPECT_EQ(list.LastNonZero(), 1);
       EXPECT_EQ(list.SumToLastNonZero(), 7);
     }},
    {"TDataList_GPBK",
     [] {
       TDataList_GPBK list;
       list.Update({600000, "银行"});
       list.Update({1, "地产"});
       list.Update({600000, "保险"});
       int index = -1;
       ASSERT_TRUE(list.Find(600000, index));
       // The later text for 600000 replaces the earlier one. The record is read through the index
       // from the search, since the list orders by code and not by arrival.
       EXPECT_EQ(list.Items(index)->industry, "保险");
       EXPECT_EQ(list.Count(), 2);
     }},
    {"TDataList_GXHSJTB_XMCS",
     [] {
       TDataList_GXHSJTB_XMCS list;
       RDataRecords_GXHSJTB_XMCS r{};
       std::memcpy(r.section, "A", 1);
       list.AddArray(std::vector<RDataRecords_GXHSJTB_XMCS>{r, r});
       // Adding an array keeps equal records side by side; no key comparison takes place here.
       EXPECT_EQ(list.SaveToArray().size(), 2u);
     }},
    {"TDataList_CLGPC_XX",
     [] {
       TDataList_CLGPC_XX list;
       list.UpdateArray(std::vector<RDataRecords_CLGPC_XX>{Make<RDataRecords_CLGPC_XX>({{0, 9}}),
                                                            Make<RDataRecords_CLGPC_XX>({{0, 3}})});
       // Id 3 arrived second but stands first, as updating an array sorts by id.
       EXPECT_EQ(+list.Items(0)->id, 3);
     }},
    {"TItemList_CLGPC_JZ",
     [] {
       TItemList_CLGPC_JZ items;
       items.GetOrAdd(7)->Update(Make<RDataRecords_CLGPC_JZ>({{0, 1}}));
       items.GetOrAdd(2);
       // Id 2 was created later and moved id 7 to index 1; the record stored under 7 is still
       // found afterwards.
       EXPECT_EQ(+items.Items(1)->StrategyId, 7);
       EXPECT_EQ(items.Find(7)->Count(), 1);
     }},
    {"TDataList_CLGPC_CG",
     [] {
       // The key is the number parsed from an 8-byte text field. Two records remain: the one with
       // key 0, overwritten once, and the one for 600000, which sorts after it.
       TDataList_CLGPC_CG list;
       RDataRecords_CLGPC_CG r{};
       std::memcpy(r.code_text, "600000", 6);
       list.Update(r);
       std::memcpy(r.code_text, "ABCDEFGH", 8);  // no integer: key 0
       list.Update(r);
       std::memcpy(r.code_text, "00000000", 8);  // key 0 as well: overwrites
       r.value0 = 5;
       list.Update(r);
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->value0, 5);
       // The length is passed along because a text of eight characters fills the field and leaves
       // no room for a terminator.
       EXPECT_EQ(FixedTextToInt(list.Items(1)->code_text, 8), 600000);
     }},
    {"TDataList_CLGPC_JY",
     [] {
       TDataList_CLGPC_JY list;
       RDataRecords_CLGPC_JY r{};
       std::memcpy(r.code_text, "000001", 6);
       // The code text and the other fields are the same for both updates, so this byte alone
       // decides that two records are stored and which comes first.
       r.kind = 2;
       list.Update(r);
       r.kind = 1;  // the byte at 26 is the last key field
       list.Update(r);
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->kind, 1);
     }},
    {"TDataList_CLGPC_JZ_B",
     [] {
       TDataList_CLGPC_JZ_B list;
       list.Add(Make<RDataRecords_CLGPC_JZ_B>({{0, 1}}));
       list.Add(Make<RDataRecords_CLGPC_JZ_B>({{0, 4}}));
       int index = -1;
       EXPECT_TRUE(list.Find(4, index));
       EXPECT_EQ(index, 1);
       EXPECT_FALSE(list.Find(3, index));
       // The failed search for 3 answers 1, the place between keys 1 and 4. The value equals the
       // one from the hit before, so the return value has to be checked first.
       EXPECT_EQ(index, 1);
     }},
    {"TDataList_KXBZ",
     [] {
       TDataList_KXBZ list;
       RDataRecords_KXBZ r{};
       // The first number of each pair goes into the date field, despite its local name. The pairs
       // come unsorted to show that the list orders by date and then by kind.
       for (auto [code, kind] : {std::pair{5, 2}, {5, 1}, {3, 1}}) {
         r.date = code;
         r.kind = static_cast<uint8_t>(kind);
         list.Update(r);
       }
       int index = -1;
       EXPECT_TRUE(list.Find(5, index));
       // Two records share this date, so the check accepts either index and tests the date alone.
       EXPECT_EQ(+list.Items(index)->date, 5);
       auto of5 = list.RecordsOf(5);
       ASSERT_EQ(of5.size(), 2u);
       EXPECT_EQ(+of5[0].kind, 1);
     }},
    {"TDataList_KXBZ_A",
     [] {
       TDataList_KXBZ_A list;
       RDataRecords_KXBZ_A r{};
       r.code = 1;
       r.date = 2;
       r.kind = 9;
       list.Update(r);
       r.kind = 8;
       list.Update(r);
       // The kind belongs to the key, so the same code and date with another kind gives a second
       // record, and 8 sorts before 9.
       EXPECT_EQ(list.Count(), 2);
       EXPECT_EQ(+list.Items(0)->kind, 8);
     }},
    {"UnsortedListsKeepAddOrder",  // KXHX, TXXH_B, HLD, ZQKJ
     [] {
       TDataList_KXHX kxhx;
       TDataList_TXXH_B txxhb;
       TDataList_HLD hld;
       // The numbers come unsorted, so a list that sorted on adding would put 1 first and fail the
       // checks below.
       for (int i : {3, 1, 2}) {
         kxhx.Add(Make<RDataRecords_KXHX>({{0, i}}));
         txxhb.Add(Make<RDataRecords_TXXH_B>({{0, i}}));
         hld.Add(RDataRecords_HLD{i, 0, 0, 0});
       }
       hld.Insert(0, RDataRecords_HLD{9, 0, 0, 0});
       EXPECT_EQ(I32At<0>::Get(*kxhx.Items(0)), 3);
       EXPECT_EQ(I32At<0>::Get(*txxhb.Items(2)), 2);
       EXPECT_EQ(+hld.Items(0)->report_date, 9);
     }},
    {"TDataList_TXXH",
     [] {
       TDataList_TXXH list;
       // Holds real strings, so fields are assigned by name instead of through raw byte offsets.
       RDataRecord_TXXH r;
       r.date = 1;
       r.signal_code = "a";
       r.title = "x";
       // Date and signal code form the key and the title does not: the third update keeps the
       // count at two and changes the title.
       list.Update(r);
       r.signal_code = "B";  // byte-wise: "B" before "a"
       list.Update(r);
       r.title = "y";
       list.Update(r);
       ASSERT_EQ(list.Count(), 2);
       EXPECT_EQ(list.Items(0)->signal_code, "B");
       EXPECT_EQ(list.Items(0)->title, "y");
     }},
    {"TDataList_TXXH_A",
     [] {
       TDataList_TXXH_A list;
       list.Update(Make<RDataRecords_TXXH_A>({{0, 1}, {4, 2}, {8, 3}}));
       list.Update(Make<RDataRecords_TXXH_A>({{0, 1}, {4, 2}, {8, 4}}));
       // The integers at 0 and 4 are the key. The one at 8 differs, so the second update replaces
       // the first record.
       EXPECT_EQ(list.Count(), 1);
       EXPECT_EQ(+list.Items(0)->values[2], 4);
     }},
    {"TDataList_NCQL",
     [] {
       TDataList_NCQL list;
       list.Add({0, "SH600000"});
       list.Add({1, "sz000001"});
       int index = -1;
       EXPECT_TRUE(list.Find({0, "sh600000"}, index));  // case-insensitive
       EXPECT_EQ(index, 0);
       EXPECT_FALSE(list.Find({0, "SZ000001"}, index));  // the flag byte comes first
       EXPECT_EQ(index, 1);
       // Uses the index left by the failed search, which keeps the flag 0 entries together before
       // the flag 1 entry. The text is stored in the letter case given.
       list.Insert(index, {0, "SZ000001"});
       EXPECT_EQ(list.Items(1)->code_text, "SZ000001");
     }},
    {"TDataList_ZQKJ",
     [] {
       TDataList_ZQKJ list;
       EXPECT_EQ(list.Current(), nullptr);
       list.Add(RDataRecords_ZQKJ{});
       // After one add, the current record is the first one without the index being set by the
       // test.
       EXPECT_EQ(list.Current(), list.Items(0));
       // An index that points at no stored record gives null instead of throwing, on either side
       // of the range: -1, and 1 with one record stored.
       list.CurrentIndex = -1;
       EXPECT_EQ(list.Current(), nullptr);
       list.CurrentIndex = 1;
       EXPECT_EQ(list.Current(), nullptr);
     }},
    {"TDataList_ZWX_DLYSS_B",
     [] {
       TDataList_ZWX_DLYSS_B h;
       const double series[] = {3, 1, 3, 2};
       // Counts distinct values, sorted ascending, and remembers where each was first seen. The
       // series 3, 1, 3, 2 gives 1 (index 1), 2 (index 3) and 3 (index 0, count 2); the second 3
       // raises the count but leaves the first index.
       for (int i = 0; i < 4; ++i) h.AddValue(i, series[i]);
       ASSERT_EQ(h.Count(), 3);
       EXPECT_EQ(+h.Items(0)->value, 1);
       EXPECT_EQ(+h.Items(0)->first_index, 1);
       EXPECT_EQ(+h.Items(0)->count, 1);
       EXPECT_EQ(+h.Items(1)->value, 2);
       EXPECT_EQ(+h.Items(1)->first_index, 3);
       EXPECT_EQ(+h.Items(2)->value, 3);
       EXPECT_EQ(+h.Items(2)->first_index, 0);
       EXPECT_EQ(+h.Items(2)->count, 2);
     }},
};

// Has to stay below the table: objects in one source file are initialised from top to bottom, and
// the rows must exist when they are read here.
INSTANTIATE_TEST_SUITE_P(Members, RecordListMember, ::testing::ValuesIn(kMembers),
                         [](const ::testing::TestParamInfo<MemberCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qa
