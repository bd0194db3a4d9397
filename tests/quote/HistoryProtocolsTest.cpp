/*
 * Feeds encoded server answers to the history protocols and checks where the records end up: in
 * the stocks in memory, in per-stock or per-date files, in the ex-rights cache or in the
 * minute-bar caches. Small helpers build the bars as bytes and wrap them in a body, which
 * OfferBody hands to a protocol from the registry. A true result from OfferBody does not mean that
 * something was stored, so the tests look at the stores themselves. The request tests go the other
 * way: calls are queued, RunQueue sends them, and the bytes sent are compared with expected
 * frames.
 */
#include "quote/HistoryProtocols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "core/files/LocalDataStore.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/MinData.h"
#include "quote/AllProtocols.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyCaches.h"
#include "quote/ReplyHooks.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using namespace std::string_literals;

using test::Le16;
using test::Le32;
using test::LeI32;
using test::LeI64;
using test::OrgBar;
using test::RecordBodyOf;

// Weekdays from 2024-06-03 on.
int32_t Day(int i) {
  // The start is a Monday, so every five indexes move on a week and the remainder picks the
  // weekday. Day(7) is 7 + 2 = 9 days later, 20240612.
  const TDateTime first = *conv::YmdToDate(20240603);
  return conv::DateToYmd(conv::IncDay(first, i / 5 * 7 + i % 5));
}
// n base bars of a code from Day(0), each previous close the close before,
// except at `split` (0: none), where it is half of it.
std::string Bars(int32_t code, int n, int split = 0) {
  std::string out;
  int32_t close = 10000;
  for (int i = 0; i < n; ++i) {
    int32_t prev = close;
    // The closes move between 9990 and 10000. With split 17, Day(16) closes at 9990 and Day(17)
    // gets a previous close of 4995, an exact half, which lets a test compare twice that value
    // with the close.
    if (i == split && split > 0) prev = close / 2;
    close = prev + (i % 3 - 1) * 10;
    out += OrgBar(code, Day(i), prev, close);
  }
  return out;
}
// Count and size are passed on as given and not worked out from the records, so a test can
// announce a record size shorter or longer than the kind's own.
std::string HistoryBody(uint8_t kind, uint16_t count, uint16_t size, const std::string& records,
                        uint16_t version = 4, uint16_t mode = 1) {
  return RecordBodyOf(version, mode, count, size, std::string(1, static_cast<char>(kind)), records);
}
// The read result is ignored on purpose of the callers: a file that was not written gives an empty
// list, which tests use as proof that nothing was stored.
std::vector<RDataRecords_STK_ORG_K> StkFile(int32_t code) {
  std::vector<RDataRecords_STK_ORG_K> out;
  (void)ReadStkKFile(GetStkFileNameOfCode(1, code), out);
  return out;
}

// Registers two stocks and reports 600000 alone as shown, so the same bars can be sent for a shown
// and a hidden stock and the results compared.
class HistoryProtocolsTest : public test::ReplyFixture {
 protected:
  HistoryProtocolsTest() {
    for (int32_t code : {600000, 600001}) (void)GetStockManager().AddStockByCode(code, "S", 0);
    TReplyHooks hooks;
    hooks.is_code_shown = [](int32_t code) { return code == 600000; };
    SetReplyHooks(hooks);
  }
  // Dates count in days, so adding 0.5 gives noon. The clock must be declared before scoped_,
  // which is built from it.
  FakeClock clock_{*conv::YmdToDate(20240628) + 0.5};
  ScopedClock scoped_{clock_};
  // The ex-rights cache's records, emptied for the next step.
  static std::vector<RDataRecords_CQCX> TakeExRights() {
    TStockData_CQCX* cache = DataManager().GetStockData_CQCX();
    std::vector<RDataRecords_CQCX> out = cache->List().SaveToArray();
    cache->Clear();
    return out;
  }
};

// Both stocks get the same 300 bars. Each ends up with a full file and a widened date range, but
// the hidden one keeps no days in memory. No ex-rights record appears, because each previous close
// equals the close before it.
TEST_F(HistoryProtocolsTest, OneStockBarsUpdateTheShownStockAndAlwaysItsFile) {
  // Today after the last of the 300 bars (bars dated after today are dropped).
  clock_.SetMarketNow(*conv::YmdToDate(20250901) + 0.5);
  for (int32_t code : {600000, 600001}) {
    ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 300, 48, Bars(code, 300)))));
    EXPECT_EQ(StkFile(code).size(), 300u);
  }
  const TStock* shown = GetStockManager().FindStockByIntCode(600000);
  EXPECT_EQ(shown->DayCount(), 300);
  EXPECT_EQ(shown->LastDay()->source[kSrcBase], kSourceLocal);
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600001)->DayCount(), 0);
  // Both stocks' date ranges of kind 1 are widened.
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600001)->GetKindStatus(1).first_date, Day(0));
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600001)->GetKindStatus(1).last_date, Day(299));
  EXPECT_TRUE(TakeExRights().empty());
}

TEST_F(HistoryProtocolsTest, LongerWireRecordsAndFailingBodies) {
  // Wire records longer than the kind's record: the rest is ignored.
  std::string wide;
  const std::string bars = Bars(600001, 2);
  // A base bar takes 48 bytes. Four filler bytes after each make the announced 52, so the second
  // bar is read correctly only if the reader steps by the wire size.
  for (int i = 0; i < 2; ++i) wide += bars.substr(i * 48, 48) + "xxxx";
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 2, 52, wide))));
  EXPECT_EQ(StkFile(600001).size(), 2u);
  // Version 3, a short record, an unknown kind: nothing is stored.
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 1, 48, Bars(600000, 1), 3))));
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 1, 47, Bars(600000, 1).substr(0, 47)))));
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(99, 1, 48, Bars(600000, 1)))));
  EXPECT_TRUE(StkFile(600000).empty());
}

TEST_F(HistoryProtocolsTest, SplitDayGivesOneExRightsRecord) {
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 30, 48, Bars(600000, 30, 17)))));
  // Day(17) has a previous close of 4995 against Day(16)'s close of 9990. The record is dated on
  // the day before the gap and names the day after it as next_date. Taking the records also
  // empties the cache, so the later count starts from zero.
  const std::vector<RDataRecords_CQCX> ex_rights_ = TakeExRights();
  ASSERT_EQ(ex_rights_.size(), 1u);
  EXPECT_EQ(ex_rights_[0].code, 600000);
  EXPECT_EQ(ex_rights_[0].date, Day(16));
  EXPECT_EQ(ex_rights_[0].next_date, Day(17));
  EXPECT_EQ(ex_rights_[0].next_prev_close * 2, ex_rights_[0].close);
  // The ex-rights step has no version test of its own.
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 30, 48, Bars(600000, 30, 5), 3))));
  EXPECT_EQ(TakeExRights().size(), 1u);
}

TEST_F(HistoryProtocolsTest, OneDateOfTheMarketGoesToAPerDateFile) {
  // Both records carry the same date, which is what sends them to one file named after that date
  // and leaves the stocks in memory untouched. The mixed body further down differs in its dates
  // alone.
  std::string one_day = OrgBar(600000, 20240627, 100, 110) + OrgBar(600001, 20240627, 200, 210);
  ASSERT_TRUE(Registry().STKDATA_Day().OfferBody(Bytes(HistoryBody(1, 2, 48, one_day))));
  std::vector<RDataRecords_STK_ORG_K> file;
  ASSERT_TRUE(ReadHistoryKFile(GetHistoryFileName(1, "20240627"), file));
  EXPECT_EQ(file.size(), 2u);
  std::string list;
  ASSERT_TRUE(ReadWholeFile(GetDownDateFileName(), list));
  EXPECT_EQ(list.substr(0, 12), "20240627.org");
  EXPECT_EQ(GetStockManager().FindStockByIntCode(600000)->DayCount(), 0);

  // Records of several dates go into the stocks with priority 4.
  std::string mixed = OrgBar(600000, 20240625, 100, 110) + OrgBar(600001, 20240626, 200, 210);
  ASSERT_TRUE(Registry().STKDATA_Day().OfferBody(Bytes(HistoryBody(1, 2, 48, mixed))));
  EXPECT_FALSE(FileExists(GetHistoryFileName(1, "20240625")));
  const TStock* a = GetStockManager().FindStockByIntCode(600000);
  ASSERT_EQ(a->DayCount(), 1);
  EXPECT_EQ(a->LastDay()->source[kSrcBase], kSourceServer);
}

TEST_F(HistoryProtocolsTest, RefreshPutsTodaysRealTimeBarBackOnTop) {
  TLocalDataStore local;
  // The store is a local object, so it has to be unset before the test returns, or the global
  // pointer would outlive it.
  SetStockDataStore(&local);
  TStockProtocol_STKDATA& h = Registry().STKDATA();
  // The stock's local file holds two days (the stock is not shown).
  ASSERT_TRUE(h.OfferBody(Bytes(HistoryBody(1, 2, 48, Bars(600001, 2)))));
  ASSERT_EQ(GetStockManager().FindStockByIntCode(600001)->DayCount(), 0);
  // The same request is made twice, and still the single answer below takes the stock off the
  // refresh list.
  h.Request(9, "600001", 1, 0, 0, 300, true);
  h.Request(9, "600001", 1, 0, 0, 300, true);
  EXPECT_TRUE(h.InRefreshList("600001"));
  RRealTimeRecord quote;
  quote.code = 600001;
  quote.prev_close = 10000;
  quote.open = 10000;
  quote.high = 10100;
  quote.low = 9900;
  quote.last = 10050;
  quote.volume = 12345;
  // The real-time date equals the test clock's date, so the quote counts as today's bar.
  GetRealTimeData().SetDate(20240628);
  GetRealTimeData().Update(quote, false);
  // The answer reloads the stock from its files first.
  ASSERT_TRUE(h.OfferBody(Bytes(HistoryBody(1, 2, 48, Bars(600001, 2)))));
  EXPECT_FALSE(h.InRefreshList("600001"));
  const TStock* s = GetStockManager().FindStockByIntCode(600001);
  ASSERT_EQ(s->DayCount(), 3);  // two from the file, today from the real-time store
  EXPECT_EQ(s->LastDay()->key_date, 20240628);
  EXPECT_EQ(s->LastDay()->base.close, 10050);
  EXPECT_EQ(s->LastDay()->source[kSrcBase], kSourceRealTime);
  SetStockDataStore(nullptr);
}

TEST_F(HistoryProtocolsTest, MarginAndMarketSentimentKinds) {
  TStock* s = GetStockManager().FindStockByIntCode(600000);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 2, 48, Bars(600000, 2)))));
  // The records of this kind are 20 bytes long. The first holds the stock code and padding, and
  // each later one a date and four values, which is why a body with one record has no day to
  // store. The third value, 3, lands at index 2.
  const std::string head = LeI32(600000) + std::string(16, '\0');
  const std::string day = LeI32(Day(1)) + LeI32(1) + LeI32(2) + LeI32(3) + LeI32(4);
  // A single record is ignored.
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(48, 1, 20, head))));
  EXPECT_EQ(s->GetKindStatus(48).last_date, 0);
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(48, 2, 20, head + day))));
  EXPECT_EQ(s->DayOfDate(Day(1))->rzrq[2], 3);
  EXPECT_EQ(s->GetKindStatus(48).last_date, Day(1));

  // These records hold a date and 12 bytes of data but no stock code, so they go to a list for the
  // whole market.
  const std::string sentiment = LeI32(20240627) + std::string(12, 's') + LeI32(20240628) + std::string(12, 't');
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(47, 2, 16, sentiment))));
  EXPECT_EQ(DataManager().GetStockData_SCRQ()->List().Count(), 2);
}

TEST_F(HistoryProtocolsTest, RequestTexts) {
  host_.connected = true;
  Registry().STKDATA().Request(3, "600000", 1, 20240101, 20240628, 300, false);
  Registry().STKDATA().RequestMinute(3, "600000", 78, 4, 7, 20240628, 8, 9, true);
  Registry().STKDATA_Day().Request(3, 2, 20240627, 20240627);
  host_.RunQueue();
  // Builds the expected body: a fixed header with the mode and the text's length in bytes, then
  // the text itself. The length leaves the header out.
  auto text = [](uint16_t mode, const std::string& t) {
    return Le16(4) + Le16(mode) + Le32(static_cast<uint32_t>(t.size())) + Le16(1) + Le16(4) + LeI32(1) + t;
  };
  // The first argument of the requests does not appear in the text. The minute request sends its
  // one date as both start and end, adds a 50 that comes from no argument, and uses mode 500
  // instead of 1.
  EXPECT_EQ(host_.sent, test::EncodeFrame(81, text(1, "1,600000,20240101,20240628,300")) +
                            test::EncodeFrame(81, text(500, "78,600000,20240628,20240628,50,4,7,8,9")) +
                            test::EncodeFrame(80, text(1, "2,0,20240627,20240627,0")));
}

TEST_F(HistoryProtocolsTest, SignalValuesOfAKnownStockWithCallback) {
  host_.connected = true;
  int called = 0;
  Registry().STKDATA2().SetOnStored([&] { ++called; });
  // The base bars come first so that the stock has days to which the signal values can be
  // attached.
  ASSERT_TRUE(Registry().STKDATA().OfferBody(Bytes(HistoryBody(1, 2, 48, Bars(600000, 2)))));
  // Each record is 12 bytes: the date, four bytes starting with a small number, and the value. The
  // code is not repeated here, as it follows the kind byte in the body's head.
  const std::string records = LeI32(Day(0)) + "\x03\0\0\0"s + LeI32(55) + LeI32(Day(1)) + "\x01\0\0\0"s + LeI32(66);
  // No stock of that code: nothing, no callback.
  ASSERT_TRUE(Registry().STKDATA2().OfferBody(Bytes(RecordBodyOf(3, 1, 2, 12, "\x09" + LeI32(688001), records))));
  EXPECT_EQ(called, 0);
  ASSERT_TRUE(Registry().STKDATA2().OfferBody(Bytes(RecordBodyOf(3, 1, 2, 12, "\x09" + LeI32(600000), records))));
  EXPECT_EQ(called, 1);
  const TStock* s = GetStockManager().FindStockByIntCode(600000);
  EXPECT_EQ(s->DayOfDate(Day(1))->bzt_day.value, 66);
  EXPECT_EQ(s->GetKindStatus(9).first_date, Day(0));

  // One call sends three frames, for kinds 9, 12 and 13 in that order. The length 15 in each is
  // one kind byte, three four-byte numbers and a two-byte number. A code that is not a number
  // sends nothing.
  Registry().STKDATA2().RequestSignalKinds(4, "600000", 1, 2, 3);
  Registry().STKDATA2().RequestSignalKinds(4, "abc", 1, 2, 3);  // nothing
  host_.RunQueue();
  std::string expect;
  for (char kind : {'\x09', '\x0c', '\x0d'}) {
    expect += test::EncodeFrame(180, Le16(3) + Le16(1) + Le16(0) + Le16(0) + Le16(15) + std::string(1, kind) +
                                         LeI32(600000) + LeI32(1) + LeI32(2) + Le16(3));
  }
  EXPECT_EQ(host_.sent, expect);
}

// n five-minute bars of one stock without the code, 48 a day.
std::string FiveMinuteBars(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const int last_minute = (i % 48) * 5 + 4;  // minute index of the bar's last minute
    // Minute 570 is 9:30 and 780 is 13:00, with 120 trading minutes before the break. Bar 0 ends
    // in minute 4, giving 93459. Bar 24 ends in minute 124, which is 4 past 13:00, giving 130459.
    const int minutes_of_day = last_minute < 120 ? 570 + last_minute : 780 + (last_minute - 120);
    const int32_t time = (minutes_of_day / 60) * 10000 + (minutes_of_day % 60) * 100 + 59;
    // Seven four-byte and two eight-byte numbers make 44 bytes a bar.
    out += LeI32(Day(i / 48)) + LeI32(time) + LeI32(1000) + LeI32(1000) + LeI32(1010) + LeI32(990) +
           LeI32(1005) + LeI64(100) + LeI64(100500);
  }
  return out;
}
// A code of 0 in the header means that every bar starts with its own code and takes 48 bytes
// instead of 44.
std::string MinuteReply(int32_t minutes, int32_t count, int32_t version, int32_t code, const std::string& bars) {
  return LeI32(minutes) + LeI32(count) + LeI32(version) + LeI32(0) + LeI32(code) + bars;
}

TEST_F(HistoryProtocolsTest, MinuteBarsLengthVersionAndFoldRules) {
  TStockProtocol_STKDATA_MIN& h = Registry().STKDATA_MIN();
  // A stock the cache does not hold counts as 0 bars. The cache pointer itself is used unchecked,
  // so pass only bar lengths that have a cache.
  auto held = [](int minutes, int32_t code) {
    const TStockMinData* s = GetMinDataByMinutes(minutes)->FindByIntCode(code);
    return s != nullptr ? s->Count() : 0;
  };
  // Length must match the form exactly; version must be exactly 2.
  const std::string two = FiveMinuteBars(2);
  // Each of these three bodies breaks one rule: a byte too many, version 3 instead of 2, and code
  // 0 with bars that lack their own code, 88 bytes where 96 are due. They are dropped without a
  // message.
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(5, 2, 2, 600000, two + "x"))));
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(5, 2, 3, 600000, two))));
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(5, 2, 2, 0, two))));  // 44-byte bars without a code
  EXPECT_EQ(held(5, 600000), 0);
  EXPECT_TRUE(MessagesOf(kMsgMinuteBars).empty());
  // Bars carrying their own code (48 bytes).
  const std::string coded = LeI32(600001) + two.substr(0, 44) + LeI32(600001) + two.substr(44, 44);
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(1, 2, 2, 0, coded))));
  EXPECT_EQ(held(1, 600001), 2);
  EXPECT_EQ(MessagesOf(kMsgMinuteBars).size(), 1u);

  // 300 five-minute bars of one stock stay in the five-minute cache; 301 fold
  // into the seven longer caches too.
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(5, 300, 2, 600000, FiveMinuteBars(300)))));
  EXPECT_EQ(held(5, 600000), 300);
  for (int m : {10, 15, 30, 60, 80, 90, 120}) EXPECT_EQ(held(m, 600000), 0) << m;
  // The longer reply uses the other stock, so its folded bars cannot mix with those of the 300-bar
  // case.
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(5, 301, 2, 600001, FiveMinuteBars(301)))));
  for (int m : {10, 15, 30, 60, 80, 90, 120}) EXPECT_GT(held(m, 600001), 0) << m;
  // 301 bars are 6 x 48 + 13. Six five-minute bars make one of 30 minutes, so a whole day gives 8,
  // and the 13 left over give two full bars and a part, counted as 3.
  EXPECT_EQ(held(30, 600001), 6 * 8 + 3);  // six whole days and 13 bars of the seventh

  // No cache of 7 minutes: the bars are dropped, the message still goes.
  Pump();
  // Earlier replies posted messages too. They are cleared away so that the one counted below must
  // come from the 7-minute reply.
  posted_.clear();
  ASSERT_TRUE(h.OfferBody(Bytes(MinuteReply(7, 2, 2, 600000, two))));
  const auto got = MessagesOf(kMsgMinuteBars);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, main_window_);
}

TEST_F(HistoryProtocolsTest, MinuteBarRequestBody) {
  host_.connected = true;
  Registry().STKDATA_MIN().RequestBarsForm3(5, "600000", 15, 20240601, 20240628);
  Registry().STKDATA_MIN().RequestBars(5, "600000", 0, 1, 2);  // no bar length
  Registry().STKDATA_MIN().RequestBars(5, "0", 5, 1, 2);       // no code
  host_.RunQueue();
  // One frame is expected for three calls, since the other two send nothing. The bar length leads
  // the body, followed by the code and both dates, and the first argument, 5, is not sent.
  EXPECT_EQ(host_.sent, test::EncodeFrame(136, LeI32(15) + LeI32(600000) + LeI32(20240601) + LeI32(20240628) +
                                                   LeI32(2) + LeI32(3)));
}

}  // namespace
}  // namespace qa
