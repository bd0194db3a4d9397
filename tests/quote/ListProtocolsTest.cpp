/*
 * Checks the list protocols in both directions, byte for byte. For requests, a test marks the host
 * connected, queues calls on the registry's handlers, runs the queue and compares host_.sent with
 * frames built by the codec helpers. For replies, it hands a body to a handler's OfferBody, then
 * looks at what landed in the DataManager caches and which window messages were posted. Bodies
 * from RecordBodyOf are a ten-byte head, an extra block and the records. Some state is shared
 * between steps, so messages are drained and hooks and real-time data reset where leftovers would
 * count.
 */
#include "quote/ListProtocols.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "quote/DataManager.h"
#include "quote/LogicCaches.h"
#include "quote/AllProtocols.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/ResultWindows.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using namespace std::string_literals;
using test::Le16;
using test::Le32;
using test::LeI32;
using test::RecordBodyOf;

// The count-and-char constructor keeps a zero byte, so U8(0) is one byte long and not an empty
// string.
std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }
std::string Codes(std::initializer_list<int32_t> codes) {
  std::string out;
  for (int32_t c : codes) out += LeI32(c);
  return out;
}

// Each byte depends on its slot and its position, wrapping at 256: slot 2 starts at 14, and its
// byte 250 is 264 - 256 = 8. Slots that are swapped or shifted therefore fail a byte comparison.
TSearchConditions SampleConditions() {
  TSearchConditions c{};
  for (size_t i = 0; i < c.size(); ++i) {
    for (size_t b = 0; b < kSearchConditionSize; ++b) c[i][b] = static_cast<uint8_t>(i * 7 + b);
  }
  return c;
}

// The online-search condition block: count, size, the slots.
std::string ConditionBlock(uint8_t count, uint16_t size, const TSearchConditions& c) {
  std::string out = U8(count) + Le16(size);
  for (uint8_t i = 0; i < count; ++i) {
    // The slot starts as zeros, so a size above the condition's leaves a zero tail, and a smaller
    // size cuts the condition. The min below keeps the copy inside both buffers.
    std::string slot(size, '\0');
    std::memcpy(slot.data(), c[i % 4].data(), std::min<size_t>(size, kSearchConditionSize));
    out += slot;
  }
  return out;
}

// Adds a second window to the reply fixture. What reaches asker_ is recorded in asked_, which lets
// a test tell which window was told.
class ListProtocolsTest : public test::ReplyFixture {
 protected:
  ListProtocolsTest() {
    asker_ = loop_.RegisterWindow([this](Message& m) {
      asked_.push_back({m.window, m.msg, m.wparam, m.lparam});
      return int64_t{0};
    });
  }
  // A hook set by a test captures the fixture's this pointer, so the hooks must be emptied before
  // the fixture is gone.
  ~ListProtocolsTest() override { SetResultWindowHooks({}); }
  HWND asker_ = 0;
  std::vector<test::PostedMessage> asked_;
};

// Eleven calls must give ten frames, in call order, because an empty code list sends nothing.
// Comparing the whole output in one go also catches an extra, missing or reordered frame.
TEST_F(ListProtocolsTest, GoldenRequestBodies) {
  host_.connected = true;
  TStockProtocols_V1& r = Registry();
  const std::vector<std::string> codes = {"600000", "000001"};
  r.KPL().Request(0, codes);
  r.KPL().Request(0, {});  // nothing
  r.KPL_LB().Request(0, 2, 50, 10);
  r.YSS_LB().Request(0, 3, 7, 8);
  r.YSS_LB_PZ().Request(0, 9);
  r.BZT_LB().Request(0, 1, 2, 3, 4);
  // The 25-character name is cut to a fixed 20 bytes on the wire, ending in "than-t". The codes
  // follow as two 8-byte records, each six digits and two zero bytes.
  r.ZWX_XG_A().Request(0, "a-name-longer-than-twenty", codes);
  r.ZXSS().Request(0, 5, 1, 11, 12);
  r.GPZT_CS().Request(0, 20240105);
  r.SLTJ_ZDF().RequestRange(0, 6);
  r.CLGPC().RequestFor(0, 4, 600000);
  host_.RunQueue();
  // KPL sends its codes as one comma-joined text with the length in front, here 13 bytes.
  const std::string text = "600000,000001";
  const std::string expect =
      test::EncodeFrame(186, Le16(1) + Le16(1) + Le32(static_cast<uint32_t>(text.size())) + Le16(1) + Le16(0) + text) +
      test::EncodeFrame(187, Le16(1) + U8(2) + Le16(50) + Le16(10)) +
      test::EncodeFrame(181, LeI32(1) + U8(3) + LeI32(7) + LeI32(8)) +
      test::EncodeFrame(184, LeI32(-1) + LeI32(9)) +
      test::EncodeFrame(252, U8(1) + U8(2) + LeI32(3) + LeI32(4)) +
      test::EncodeFrame(200, RecordBodyOf(1, 0, 2, 8, "a-name-longer-than-t",
                                          "600000\0\0"s + "000001\0\0"s)) +
      test::EncodeFrame(214, RecordBodyOf(1, 0, 0, 0, U8(5) + U8(1) + LeI32(11) + LeI32(12), "")) +
      test::EncodeFrame(213, RecordBodyOf(1, 0, 0, 0, LeI32(20240105), "")) +
      test::EncodeFrame(211, Le16(1) + Le16(1) + std::string(6, '\0') + U8(6)) +
      test::EncodeFrame(204, Le16(1) + Le16(4) + std::string(6, '\0') + LeI32(600000) + LeI32(0) + LeI32(0));
  EXPECT_EQ(host_.sent, expect);
}

// The 2545-byte online-search request, and a condition's round trip.
TEST_F(ListProtocolsTest, OnlineSearchRequestAndConditions) {
  host_.connected = true;
  const TSearchConditions conditions = SampleConditions();
  Registry().ZWX_DLYSS().Request(0, TSearchSettings{3, 1, 250}, conditions);
  host_.RunQueue();
  // The extra block is 8 bytes of settings, 3 of count and size, and 4 * 631 = 2524 of slots. With
  // the ten-byte head that makes 10 + 8 + 3 + 2524 = 2545.
  const std::string ext = U8(3) + U8(1) + LeI32(250) + Le16(8) + ConditionBlock(4, 631, conditions);
  const std::string body = RecordBodyOf(1, 0, 0, 0, ext, "");
  ASSERT_EQ(body.size(), TStockProtocol_ZWX_DLYSS::kRequestSize);
  EXPECT_EQ(host_.sent, test::EncodeFrame(216, body));

  // The 0xEE filler stands behind the condition, so a conversion that copies too far cannot match
  // conditions[1].
  std::vector<uint8_t> wire(700, 0xEE);
  std::memcpy(wire.data(), conditions[1].data(), kSearchConditionSize);
  EXPECT_EQ(SlotToCondition(wire), conditions[1]);  // cut to 631, then to the condition
  const auto slot = ConditionToSlot(conditions[2]);
  EXPECT_EQ(SlotToCondition(slot), conditions[2]);
  // The first byte after the condition is zero: the rest of a slot is padding, not leftover
  // memory.
  EXPECT_EQ(slot[kSearchConditionSize], 0);
  // A slot shorter than a condition fills what it has, up to index 299, and the rest reads as
  // zero.
  const std::vector<uint8_t> shorter(300, 0x11);
  const TSearchCondition from_short = SlotToCondition(shorter);
  EXPECT_EQ(from_short[299], 0x11);
  EXPECT_EQ(from_short[300], 0);
}

// The edge cases of the list replies, as one table: what is stored and who
// is told.
// A stock-search answer fills the list of its period in the entry of its
// search days, and only while that is the request the window made last.
TEST_F(ListProtocolsTest, StockSearchAnswerFillsThePeriodOfItsSearchDays) {
  TStockProtocols_V1& r = Registry();
  TStockData_ZXSS& cache = *DataManager().GetStockData_ZXSS(2);
  // The id set here is compared with the search-days byte of an answer. With 3 set, answers for 3
  // are stored; the one for 4 is still taken by OfferBody but leaves GroupCount(4) at 0.
  cache.SetRequestId(3);
  auto answer = [&](uint8_t days, int32_t period_days, int32_t period, std::initializer_list<int32_t> codes) {
    const std::string ext = U8(2) + U8(days) + LeI32(period_days) + LeI32(period);
    return r.ZXSS().OfferBody(
        Bytes(RecordBodyOf(1, 1, static_cast<uint16_t>(codes.size()), 4, ext, Codes(codes))));
  };
  ASSERT_TRUE(answer(3, 5, 3, {600001, 600002}));  // 5日 of search days 3
  ASSERT_TRUE(answer(3, 1, 1, {}));                // 周 found nothing
  ASSERT_TRUE(answer(4, 1, 0, {600003}));          // an older request's answer
  // The answer without codes counts as a group too, so "searched, nothing found" differs from "not
  // searched".
  EXPECT_EQ(cache.GroupCount(3), 2);
  EXPECT_EQ(cache.GroupCount(4), 0);
  TSearchQuery q;
  q.all = true;
  // Kind 3 with value 5 picks the group of the first answer, and both numbers come back in each
  // row as kind1 and kind2.
  q.selection.kind = 3;
  q.selection.value = 5;
  std::vector<RDataRecords_ZWX_XG_A> rows;
  ASSERT_TRUE(cache.Get(q, 3, rows));
  ASSERT_EQ(rows.size(), 2u);
  // Copies: the records are packed.
  EXPECT_EQ(int32_t{rows[1].code}, 600002);
  EXPECT_EQ(int{rows[1].kind1}, 3);
  EXPECT_EQ(int{rows[1].kind2}, 5);
}

TEST_F(ListProtocolsTest, ReplyEdgeCases) {
  TStockProtocols_V1& r = Registry();
  // The KPL rows write into an existing day of an existing stock, so both are made before the
  // table runs.
  TStock* stock = GetStockManager().AddStockByCode(600000, "S", 0);
  RDataRecord_STK_DAY* day = stock->AppendDay(600000, 20240105);
  ASSERT_NE(day, nullptr);
  const std::string kpl_rec = LeI32(600000) + std::string(24, '\x05');
  const TSearchConditions conditions = SampleConditions();
  auto search_body = [&](uint16_t size) {
    // The slot size is the part that varies. At 200 a slot cannot hold a whole condition, and the
    // reply is expected to post nothing; at 700 the surplus is ignored and one message comes.
    const std::string ext = U8(2) + LeI32(77) + Le16(7) + ConditionBlock(4, size, conditions);
    return RecordBodyOf(1, 0, 1, 4, ext, LeI32(600000));
  };
  std::vector<int32_t> yss_codes;
  // One row is one reply body. A msg of 0 means the row only checks that the handler takes the
  // body; otherwise count messages of that number must arrive, the first with the given wparam.
  struct Case {
    const char* name;
    TStockProtocol* handler;
    std::string body;
    uint32_t msg;
    int count;
    int64_t wparam;
  } cases[] = {
      {"KPL one byte too many", &r.KPL(), LeI32(20240105) + LeI32(1) + kpl_rec + "x", 0, 0, 0},
      {"KPL", &r.KPL(), LeI32(20240105) + LeI32(1) + kpl_rec, 0, 0, 0},
      {"YSS_LB without callback", &r.YSS_LB(), U8(1) + LeI32(1) + LeI32(600000), 0, 0, 0},
      {"ZWX_XG_A empty still notifies", &r.ZWX_XG_A(), RecordBodyOf(1, 0, 0, 6, std::string(20, '\0'), ""), 1700, 1,
       0},
      {"ZWX_DLYSS condition size 200", &r.ZWX_DLYSS(), search_body(200), 1718, 0, 0},
      {"ZWX_DLYSS condition size 700", &r.ZWX_DLYSS(), search_body(700), 1718, 1, 0},
      {"CLGPC kind 7", &r.CLGPC(), RecordBodyOf(1, 7, 1, 4, LeI32(1), LeI32(1)), 1705, 1, 7},
      {"CLGPC kind 1", &r.CLGPC(), RecordBodyOf(1, 1, 1, 12, LeI32(55), LeI32(3) + std::string(8, 'z')), 1705, 1, 1},
      {"CLGPC short body", &r.CLGPC(), "\x01\x00\x02"s, 1705, 1, 0},
      {"ZXSS", &r.ZXSS(), RecordBodyOf(1, 1, 2, 4, U8(5) + U8(1) + LeI32(11) + LeI32(12), Codes({1, 2})), 1716, 1, 5},
      {"GPZT_CS empty", &r.GPZT_CS(), RecordBodyOf(1, 1, 0, 8, LeI32(20240105), ""), 1715, 1, 0},
      {"SLTJ_ZDF mode 1", &r.SLTJ_ZDF(),
       RecordBodyOf(1, 1, 2, 4, LeI32(20240105) + std::string(20, '\0') + U8(3), Codes({600000, 600001})), 1713, 1,
       3},
      {"SLTJ_ZDF mode 1, too short for the range byte", &r.SLTJ_ZDF(),
       RecordBodyOf(1, 1, 0, 4, LeI32(20240105), ""), 1713, 1, 0},
      {"TPGP", &r.TPGP(), RecordBodyOf(1, 0, 2, 4, U8(2), Codes({600001, 600000})), 0, 0, 0},
  };
  r.CLGPC().SetRequesterWindow(main_window_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages still queued from the row before, including rows that skip the message check, are
    // delivered first and then thrown away, so they cannot count for this row.
    Pump();
    posted_.clear();
    // True means the body was taken by its handler, not that it was stored: the three-byte CLGPC
    // body and the refused condition size give true as well.
    ASSERT_TRUE(c.handler->OfferBody(Bytes(c.body)));
    if (c.msg == 0) continue;
    const auto got = MessagesOf(c.msg);
    ASSERT_EQ(static_cast<int>(got.size()), c.count);
    // Rows that expect no message have no first element to look at.
    if (!got.empty()) {
      EXPECT_EQ(got[0].wparam, c.wparam);
    }
  }
  // KPL: the exact body reached the stock's day with priority 1.
  EXPECT_EQ(day->source[kSrcKpl], 1);
  EXPECT_EQ(day->kpl[0], 5);
  EXPECT_EQ(DataManager().GetStockData_ZWX_XG_A()->ListRef().Count(), 0);
  // Of the two condition sizes in the table, only the 700 one was stored.
  EXPECT_EQ(DataManager().GetStockData_ZWX_DLYSS()->Count(), 1);
  std::vector<RDataRecords_CLGPC_JZ> jz;
  // The kind 1 reply is filed under the number in its extra block, 55, and not under the record's
  // own leading 3.
  DataManager().GetStockData_CLPGC_JZ()->GetRecords(55, jz);
  EXPECT_EQ(jz.size(), 1u);
  std::vector<int32_t> range;
  // The range is the byte after the date and 20 more bytes, at offset 24 of the extra block. A
  // block that ends earlier is reported as range 0 in the table.
  ASSERT_TRUE(DataManager().GetStockData_SLTJ_ZDF_A()->Get(20240105, 3, range));
  EXPECT_EQ(range, (std::vector<int32_t>{600000, 600001}));
  EXPECT_EQ(DataManager().GetStockData_TPGP()->List().Count(), 2);
  {
    // The reply names a list kind, no date: the list is today's, so a listed
    // stock without a trade on the quotes' date counts as suspended.
    TRealTimeData& rt = GetRealTimeData();
    rt.SetDate(20240102);
    RRealTimeRecord quiet;
    quiet.code = 600000;
    quiet.prev_close = 1000;
    rt.Update(quiet, false);
    ASSERT_TRUE(r.TPGP().OfferBody(Bytes(RecordBodyOf(1, 0, 1, 4, U8(2), Codes({600000})))));
    EXPECT_TRUE(DataManager().GetStockData_TPGP()->IsSuspended(600000));
    // The real-time data is shared, so the quote and the date are taken out again before the test
    // goes on.
    rt.Clear();
    rt.SetDate(0);
  }

  // With a callback the codes arrive.
  r.YSS_LB().SetCallback([&](uint8_t, const std::vector<int32_t>& codes) { yss_codes = codes; });
  ASSERT_TRUE(r.YSS_LB().OfferBody(Bytes(U8(1) + LeI32(2) + Codes({5, 6}))));
  EXPECT_EQ(yss_codes, (std::vector<int32_t>{5, 6}));
  // Three codes are announced but eight bytes follow, so a third code could only come from beyond
  // the body.
  ASSERT_TRUE(r.YSS_LB().OfferBody(Bytes(U8(1) + LeI32(3) + Codes({5, 6}))));  // count past the payload
  EXPECT_EQ(yss_codes.size(), 2u);
}

// The meridian picks go to the visible pick window when there is one; the
// two values beside them are read where the server puts them.
TEST_F(ListProtocolsTest, MeridianPicksWindowAndValues) {
  TResultWindowHooks hooks;
  hooks.visible_meridian_pick_window = [this] { return asker_; };
  SetResultWindowHooks(hooks);
  // Three six-byte records, the last two equal and the larger code first, so both sorting and
  // folding show in the result.
  const std::string recs = LeI32(600001) + "\x01\x02"s + LeI32(600000) + "\x01\x02"s + LeI32(600000) + "\x01\x02"s;
  const std::string body = RecordBodyOf(1, 0, 3, 6, std::string(20, '\0'), recs);
  ASSERT_TRUE(Registry().ZWX_XG_A().OfferBody(Bytes(body)));
  const TStockData_ZWX_XG_A& cache = *DataManager().GetStockData_ZWX_XG_A();
  ASSERT_EQ(cache.ListRef().Count(), 2);  // sorted, equal records folded
  EXPECT_EQ(cache.ListRef().Items(0)->code, 600000);
  // Taken from the reply as it arrived, where 600001 comes first, although the sorted list starts
  // with 600000.
  EXPECT_EQ(cache.First(), 600001);
  // Records start at 10 + 20 = 30. The four bytes at 34 are the first record's two trailing bytes
  // and the first two of the next code.
  EXPECT_EQ(cache.Second(), DecodeInt32(reinterpret_cast<const uint8_t*>(body.data()) + 34));
  Pump();
  // The message reached asker_ because the hook named it as the visible pick window.
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].msg, 1700u);
}

}  // namespace
}  // namespace qa
