/*
 * Checks the code that carries quotes of prefixed codes between two outside libraries and the
 * program's own stores. The first tests need no library: they cover record conversion, session
 * clamping, the average list, the data date and the readers of plain codes. The next one gives
 * library paths that do not exist and expects failure answers and default values instead of
 * errors. The fixture tests then load one recording library in both roles, make a request or a
 * store call, and compare the log with the expected fields in their order. Stores, hooks and
 * libraries are shared by the whole process, so the tests that use them put them back at the end.
 */
#include "quote/outside/OtherMarket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/Period.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "quote/RequestCommands.h"
#include "platform/Loop.h"
#include "quote/HqData.h"
#include "quote/MinData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/outside/OtherMarketData.h"
#include "tests/quote/outside/RecorderLib.h"
#include "tests/support/QuoteTestFixture.h"

namespace qa {
namespace {

TEST(OtherMarketRecordsTest, TypesPeriodsAndConversions) {
  // Texts match without regard to case (sshq gives 2), and Chinese names map to the same numbers
  // as the letter codes: 分时 gives 3, the place of FSHQ in the list below. Unknown and empty text
  // both give 0.
  const std::pair<const char*, int> types[] = {{"DMLB", 1}, {"sshq", 2}, {"分时", 3}, {"FBHQ", 4},
                                               {"日线", 5}, {"FZXHQ", 6}, {"", 0},    {"XX", 0}};
  for (auto [text, type] : types) EXPECT_EQ(DataTypeOfText(text), type) << text;
  // Both ends of the range are included, so 2 to 6 gives five names.
  EXPECT_EQ(DataTypeList(2, 6), "SSHQ,FSHQ,FBHQ,RXHQ,FZXHQ");
  EXPECT_EQ(PeriodRequestName(kPeriodMin5), "5分钟");
  EXPECT_EQ(PeriodLetterName(kPeriodMin5), "M5");
  EXPECT_EQ(PeriodLetterName(kPeriodMin80), "M80");
  // A period number without a letter name answers an empty string.
  EXPECT_EQ(PeriodLetterName(13), "");
  RStockRecord_QTSC r;
  r.date = 20240105;
  r.time = 93500;
  // The halves are picked to tell this rounding from the usual one: 10.5 must become 10, 11.5 must
  // become 12 and the amount 2.5 must become 2. The other prices go to the nearest whole number,
  // 9.6 to 10 and 11.49 to 11.
  r.prev_close = 10.5;  // half to even
  r.open = 11.5;
  r.high = 12.4;
  r.low = 9.6;
  r.last = 11.49;
  // Above the 32-bit range, so a conversion through a 32-bit integer would show. The half again
  // falls to the even neighbour, 10000000000.
  r.volume = 1e10 + 0.5;
  r.amount = 2.5;
  const RDataRecords_STK_ORG_K day = ToOrgRecord(r, false);
  EXPECT_EQ(day.date, 20240105);
  EXPECT_EQ(day.base.prev_close, 10);
  EXPECT_EQ(day.base.open, 12);
  EXPECT_EQ(day.base.high, 12);
  EXPECT_EQ(day.base.low, 10);
  EXPECT_EQ(day.base.close, 11);
  EXPECT_EQ(day.base.volume, 10000000000LL);
  EXPECT_EQ(day.base.amount, 2);
  // With the flag set, the date field becomes a minute key: month 1, day 05, hour 09 and minute 35
  // read together as 1050935. The seconds are dropped.
  EXPECT_EQ(ToOrgRecord(r, true).date, 1050935);
}

TEST(OtherMarketClockTest, ClampToSessionAndSlots) {
  // The cases below rest on the default hours, 09:30 to 11:30 and 13:00 to 15:00. A time in the
  // midday break goes back to the morning close, so 120000 becomes 113000.
  RTimeInfo_QTSC def;
  RTimeInfo_QTSC one = def;
  // The second session's times are still in the copy but must no longer count: 120000 now lies
  // inside the one session and stays as it is.
  one.sessions = 1;
  one.open1 = 93000;
  one.close1 = 160000;
  RTimeInfo_QTSC night = def;  // 21:00-23:30 and 09:00-11:30 of the next day
  // With this flag the gap between the night close and the morning open is left alone, so 235000
  // and 10000 pass unchanged. Only the time after the last close is pulled back, 120000 to 113000.
  night.alternate = 1;
  night.open1 = 210000;
  night.close1 = 233000;
  night.open2 = 90000;
  night.close2 = 113000;
  RTimeInfo_QTSC night_one = def;
  night_one.alternate = 1;
  night_one.sessions = 1;
  night_one.open1 = 210000;
  // The close is a smaller number than the open because the session runs over midnight. Both
  // 220000 and 10000 are inside it, while 30000 goes back to 20000.
  night_one.close1 = 20000;
  RTimeInfo_QTSC fixed = def;
  // Turns clamping off altogether: even 10, ten seconds after midnight, comes back unchanged.
  fixed.no_clamp = 1;
  struct Case {
    const RTimeInfo_QTSC* info;
    int in;
    int out;
  } cases[] = {
      {&def, 120000, 113000}, {&def, 160000, 150000}, {&def, 80000, 93000},    {&def, 100000, 100000},
      {&def, 113000, 113000}, {&def, 130000, 130000}, {&one, 80000, 93000},    {&one, 170000, 160000},
      {&one, 120000, 120000}, {&night, 235000, 235000}, {&night, 10000, 10000}, {&night, 100000, 100000},
      {&night, 120000, 113000}, {&night, 233000, 233000}, {&night_one, 30000, 20000},
      {&night_one, 10000, 10000}, {&night_one, 220000, 220000}, {&fixed, 10, 10},
  };
  for (const Case& c : cases) {
    TTradeTime_QTSC clock(*c.info);
    int t = c.in;
    clock.ClampToSession(t);
    EXPECT_EQ(t, c.out) << c.in;
    // The first call changed t in place, so it starts again from the input. Both clamps must agree
    // on all of these cases.
    t = c.in;
    clock.ClampToBarTime(t);
    EXPECT_EQ(t, c.out) << c.in;
  }
  TTradeTime_QTSC clock(def);
  // Sessions are numbered from 1.
  EXPECT_EQ(clock.SessionOpen(2), 130000);
  EXPECT_EQ(clock.SessionClose(1), 113000);
  // Two sessions of 120 minutes give 242 and not 240, which is 121 points for each.
  EXPECT_EQ(clock.PointsPerDay(), 242);
  EXPECT_EQ(clock.MinuteIndex(100000), -1);
  EXPECT_EQ(clock.PointToMinutes(5), 570);
  EXPECT_TRUE(clock.IsTradingNow());
}

TEST(OtherMarketCompanionTest, AveragesAreKeptOnlyWithMoreThanHalfTrailingPositive) {
  // The run of positive values is counted back from the end and must be longer than half the list.
  // In {0, 2, 3, 4} it is 3 of 4, so the list is kept; in {0, 0, 3, 4} it is 2 of 4, exactly half,
  // and the list is refused. In {5, 0, 6} the zero ends the run at 1.
  struct Case {
    std::vector<int32_t> values;
    bool kept;
  } cases[] = {{{0, 5, 6}, true},  {{5, 0, 6}, false}, {{}, false},        {{7}, true},
               {{0}, false},       {{1, 2, 0, 0}, false}, {{0, 0, 3, 4}, false}, {{0, 2, 3, 4}, true}};
  for (const Case& c : cases) {
    TStockHqDataEx_JJ jj;
    jj.SetAverages(c.values);
    std::vector<int32_t> out;
    EXPECT_EQ(jj.GetAverages(out), c.kept) << ::testing::PrintToString(c.values);
    if (c.kept) {
      // A kept list comes back whole, including the leading zeros that were not part of the run.
      EXPECT_EQ(out, c.values);
    }
    jj.Reset();
    EXPECT_FALSE(jj.GetAverages(out));
  }
  // The plain code, the empty one and the one with an unknown prefix must go, and the rest keep
  // their order. A bare prefix such as QQ is enough to stay.
  std::vector<std::string> codes = {"hk00001", "600000", "", "usABC", "xx1", "zsN225", "QQ"};
  DropUnknownCodes(codes);
  EXPECT_EQ(codes, (std::vector<std::string>{"hk00001", "usABC", "zsN225", "QQ"}));
  EXPECT_FALSE(IsOtherMarketCodeUsable(""));
  EXPECT_TRUE(IsOtherMarketCodeUsable("sh600000"));
}

TEST(OtherMarketDateTest, CurrentDataDateTakesTheLaterOfTodayTheStoreAndTheProgram) {
  FakeClock clock(conv::EncodeDate(2024, 1, 5) + 10.0 / 24);
  ScopedClock scoped(clock);
  // A store date later than today wins together with the store's time, whatever the hook would say
  // (second case). Otherwise the date is the hook's answer and the time is the clock's, 10:00
  // here: the third case takes 20240109 from the hook, the fourth stays at today because 20240103
  // is older.
  struct Case {
    int32_t store_date, store_time, newest;
    int32_t date, time;
  } cases[] = {{0, 0, 0, 20240105, 100000},
               {20240108, 93000, 20240109, 20240108, 93000},
               {20240104, 150000, 20240109, 20240109, 100000},
               {20240104, 150000, 20240103, 20240105, 100000}};
  for (const Case& c : cases) {
    GetRealTimeData().SetDate(c.store_date);
    GetRealTimeData().SetTime(c.store_time);
    SetLatestDataDateHook([&c](int32_t today) { return std::max(today, c.newest); });
    int32_t date = 0, time = 0;
    CurrentDataDate(date, time);
    EXPECT_EQ(date, c.date) << c.store_date << " " << c.newest;
    EXPECT_EQ(time, c.time) << c.store_date << " " << c.newest;
  }
  // The hook is global and its lambda refers to the cases of this test, so it must be removed
  // before they go out of scope.
  SetLatestDataDateHook(nullptr);
  FreeQuoteStores();
}

TEST(QuoteReadersTest, PlainCodesReadTheRealTimeAndMinuteStores) {
  TRealTimeData& rt = GetRealTimeData();
  rt.SetDate(20240105);
  rt.SetTime(103000);
  RRealTimeRecord r;
  r.code = 600000;
  // Four letters are copied without a terminator, and the reader must still answer exactly these
  // four.
  std::memcpy(r.name, "PFYH", 4);
  r.prev_close = 9000;
  r.last = 9100;
  r.bids[0] = {9090, 12};
  r.asks[4] = {9150, 7};
  r.volume = 5000;
  r.amount = 45000000;
  // The two halves differ so that their order can be checked. The reader splits each 64-bit volume
  // into its low and high 32 bits, inner before outer, which gives 1, 2, 3, 0 in extra.
  r.inner_volume = 0x0000000200000001LL;
  r.outer_volume = 3;
  rt.Update(r, false);
  RDataRecord_RT_A q;
  ASSERT_TRUE(GetRealTimeQuoteOfCode(rt, 600000, q));
  EXPECT_EQ(q.code, 600000);
  EXPECT_EQ(q.code_text, "600000");
  EXPECT_EQ(q.name, "PFYH");
  EXPECT_EQ(q.date, 20240105);
  EXPECT_EQ(q.time, 103000);
  EXPECT_EQ(q.last, 9100);
  EXPECT_EQ(q.bids[0].volume, 12);
  EXPECT_EQ(q.asks[4].price, 9150);
  EXPECT_EQ(q.volume, 5000);
  EXPECT_EQ(std::vector<int32_t>(q.extra, q.extra + 4), (std::vector<int32_t>{1, 2, 3, 0}));
  // An empty code and a code the store does not hold both answer false.
  EXPECT_FALSE(GetRealTimeQuote(rt, "", q));
  EXPECT_FALSE(GetRealTimeQuote(rt, "000001", q));
  // The real-time record becomes a tick of the tick store.
  PushRealTimeToHq("600000");
  THqDataRecordArray ticks;
  ASSERT_TRUE(GetHqDataStore().CopyTicks(600000, ticks));
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].price, 9100);
  // Minute bars of a plain code become day records keyed by the minute.
  RStockMinData bar;
  bar.code = 600000;
  bar.date = 20240105;
  bar.time = 93500;
  bar.open = bar.high = bar.low = bar.close = 9050;
  bar.volume = 100;
  GetMinData(kPeriodMin5)->MergeBar(bar, false);
  auto stock = BuildMinuteStock(kPeriodMin5, "600000", false);
  ASSERT_EQ(stock->DayCount(), 1);
  // The key holds month, day, hour and minute, while the full date stays readable in its own
  // field. Code that needs the calendar day must take date and not key_date.
  EXPECT_EQ(stock->FirstDay()->key_date, 1050935);
  EXPECT_EQ(stock->FirstDay()->date, 20240105);
  EXPECT_EQ(stock->FirstDay()->base.close, 9050);
  // The day period has no minute bars here; the answer is an empty stock and not a null pointer,
  // so callers may use it at once.
  EXPECT_EQ(BuildMinuteStock(kPeriodDay, "600000", false)->DayCount(), 0);
  FreeQuoteStores();
}

TEST(OtherMarketLibrariesTest, WithoutLibrariesNothingIsRequestedOrRead) {
  // Neither path can be opened. The call itself still returns normally, and the failure shows only
  // in the answers checked below.
  InitOtherMarketLibraries(0, "/nonexistent/QaDataEx.so", "/nonexistent/QaStockData.so", true);
  EXPECT_FALSE(GetDataExDll().Loaded());
  EXPECT_EQ(DataExRoot(), 0);
  EXPECT_EQ(StockDataRoot(), 0);
  RDataRecord_SSHQ_A q;
  EXPECT_FALSE(ReadQuote("hk00001", q));
  const std::string codes[] = {"hk00001"};
  EXPECT_FALSE(RequestOtherQuotes(0, 0, codes));
  EXPECT_FALSE(RequestOtherBars("hk00001", 0));
  EXPECT_FALSE(RequestOtherTicks("hk00001", true));
  EXPECT_FALSE(ReadOtherStockList(4));
  EXPECT_EQ(NewStoreObject(nullptr, "hk00001", 5, 0), 0);
  RTimeInfo_QTSC info;
  // A value no default would have, to prove that a failed read puts the defaults back and does not
  // leave the caller's fields as they were.
  info.sessions = 9;
  EXPECT_FALSE(ReadSessionInfo("hk00001", info));
  // The unary plus hands EXPECT_EQ a computed value, not a reference to the record's own field.
  EXPECT_EQ(+info.sessions, 2);
  EXPECT_EQ(+info.close2, 150000);
  RDataRecord_RT_A rt;
  EXPECT_FALSE(GetRealTimeQuote(GetRealTimeData(), "hk00001", rt));
  EXPECT_EQ(BuildMinuteStock(kPeriodMin5, "hk00001", false)->DayCount(), 0);
  // Without a session answer the clock falls back to the default hours, so 16:00 is pulled back to
  // 15:00.
  auto clock = GetTradeTimeOfCode("hk00001", nullptr);
  int t = 160000;
  clock->ClampToSession(t);
  EXPECT_EQ(t, 150000);
  TStockManager manager;
  LoadOtherMarketLists(manager);
  EXPECT_EQ(manager.Count(), 0);
  FreeOtherMarketLibraries();
  FreeQuoteStores();
}

// The recording library as store and provider.
class OtherMarketRecorderTest : public ::testing::Test {
 protected:
  // The same path is given for both libraries, so store calls and provider requests land in one
  // log. The reset comes last because loading may write to the log as well, and each test counts
  // from an empty one.
  void SetUp() override {
    ASSERT_TRUE(rec_.Ok());
    InitOtherMarketLibraries(0, rec_.Path(), rec_.Path(), true);
    rec_.Reset();
  }
  void TearDown() override {
    FreeOtherMarketLibraries();
    FreeQuoteStores();
  }
  // The param fields of the log, without the calls around them.
  std::vector<std::string> ParamSets() const { return rec_.LogStartingWith("set param."); }
  int Handles() const { return static_cast<int>(rec_.LogStartingWith("handle hq").size()); }
  test::RecorderLib rec_;
};

TEST_F(OtherMarketRecorderTest, QuoteRequestsGoSimpleAboveNineCodesAndDropUnknownCodes) {
  // The limit applies after unknown codes are dropped. The first case passes ten codes, nine with
  // a prefix and one plain, and must not go simple; ten prefixed codes do.
  struct Case {
    int count;
    bool simple;
  } cases[] = {{9, false}, {10, true}, {1, false}};
  for (const Case& c : cases) {
    rec_.Reset();
    std::vector<std::string> codes;
    for (int i = 0; i < c.count; ++i) codes.push_back("hk0000" + std::to_string(i));
    codes.push_back("600000");  // no market prefix: dropped
    EXPECT_TRUE(RequestOtherQuotes(0, 0, codes));
    const auto sets = ParamSets();
    // Stops here if fields are absent, since the lines below index up to sets[4].
    ASSERT_GE(sets.size(), 5u);
    EXPECT_EQ(sets[0], "set param.operate[0] ansistring request");
    EXPECT_EQ(sets[1], "set param.datatype[0] ansistring SSHQ");
    EXPECT_EQ(sets[2], "set param.autorefresh[0] boolean 1");
    EXPECT_EQ(sets[3], "set param.delold[0] boolean 1");
    // With a single code there is no second one to find, so the case of count 1 is let through.
    EXPECT_EQ(sets[4].rfind("set param.stockcode[0] ansistring hk00000,hk00001", 0) == 0 || c.count == 1, true);
    EXPECT_EQ(sets[4].find("600000"), std::string::npos);
    EXPECT_EQ(sets.size(), c.simple ? 6u : 5u) << c.count;
    if (c.simple) {
      EXPECT_EQ(sets[5], "set param.datastyle[0] ansistring Simple");
    }
    const auto log = rec_.Log();
    EXPECT_EQ(log.front(), "new hq data");
    // The request must be handed over before either object is freed, and both must be freed, or
    // each request would leak them.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"handle hq data param", "free data", "free param"}));
  }
  rec_.Reset();
  // With no codes the request names a board instead: 4 becomes market HK and 5 becomes stock kind
  // ZB. It is simple even though the code count is zero, and no stockcode field is written.
  EXPECT_TRUE(RequestOtherQuotes(4, 5, {}));
  EXPECT_EQ(ParamSets(), (std::vector<std::string>{
                             "set param.operate[0] ansistring request", "set param.datatype[0] ansistring SSHQ",
                             "set param.autorefresh[0] boolean 1", "set param.delold[0] boolean 1",
                             "set param.datastyle[0] ansistring Simple", "set param.market[0] ansistring HK",
                             "set param.stockkind[0] ansistring ZB"}));
}

TEST_F(OtherMarketRecorderTest, BarTickAndAgainRequestsCarryTheirFields) {
  FakeClock clock(conv::EncodeDate(2024, 1, 5) + 14.0 / 24);
  ScopedClock scoped(clock);
  // The three flags are true, false, true and show up as dellocaldata 1, delold 0 and autorefresh
  // 1. The current date and time come from the fake clock, 14:00.
  EXPECT_TRUE(RequestOtherBars("hk00001", kPeriodMin5, 20240101, 20240105, 30, true, false, true));
  EXPECT_EQ(ParamSets(), (std::vector<std::string>{
                             "set param.operate[0] ansistring request", "set param.datatype[0] ansistring RXHQ",
                             "set param.stockcode[0] ansistring hk00001", "set param.datetype[0] ansistring 5分钟",
                             "set param.begindate[0] integer 20240101", "set param.enddate[0] integer 20240105",
                             "set param.days[0] integer 30", "set param.dellocaldata[0] boolean 1",
                             "set param.delold[0] boolean 0", "set param.autorefresh[0] boolean 1",
                             "set param.curdate[0] integer 20240105", "set param.curtime[0] integer 140000"}));
  rec_.Reset();
  // The second argument picks the kind: false asks for the ticks (FBHQ), true for the trend
  // (FSHQ). No quote is scripted yet, so the starting point is today's date and a summed volume of
  // 0.
  EXPECT_TRUE(RequestOtherTicks("usABC", false, true));
  const auto ticks = ParamSets();
  ASSERT_EQ(ticks.size(), 10u);
  EXPECT_EQ(ticks[1], "set param.datatype[0] ansistring FBHQ");
  EXPECT_EQ(ticks[6], "set param.curdate[0] integer 20240105");
  EXPECT_EQ(ticks[8], "set param.cursumvolume[0] double 0");
  EXPECT_EQ(ticks[9], "set param.pagesize[0] integer 0");
  // With a stored quote of a date, the ticks ask from that quote on.
  rec_.Reset();
  RStockRecord_QTSC stored;
  stored.date = 20240104;
  stored.time = 155500;
  stored.volume = 777;
  // Makes the library answer the quote read, which comes before the request, with this record's
  // raw bytes.
  rec_.ScriptBytes("stockrecord", 0, &stored, sizeof stored);
  EXPECT_TRUE(RequestOtherTicks("usABC", false));
  const auto from_quote = ParamSets();
  ASSERT_EQ(from_quote.size(), 10u);
  EXPECT_EQ(from_quote[6], "set param.curdate[0] integer 20240104");
  EXPECT_EQ(from_quote[7], "set param.curtime[0] integer 155500");
  EXPECT_EQ(from_quote[8], "set param.cursumvolume[0] double 777");
  rec_.Reset();
  EXPECT_TRUE(RequestOtherTicks("usABC", true));
  // The trend has no starting point to send, hence six fields and not ten.
  EXPECT_EQ(ParamSets().size(), 6u);
  EXPECT_EQ(ParamSets()[1], "set param.datatype[0] ansistring FSHQ");
  rec_.Reset();
  EXPECT_TRUE(RequestOtherAgain(3));
  EXPECT_EQ(ParamSets(), (std::vector<std::string>{"set param.operate[0] ansistring request",
                                                   "set param.datatype[0] ansistring FSHQ"}));
  rec_.Reset();
  // Codes that are empty, plain or of an unknown prefix are refused before anything reaches the
  // library; the empty log at the end proves it.
  for (const char* code : {"", "600000", "xx12"}) {
    EXPECT_FALSE(RequestOtherBars(code, 0));
    EXPECT_FALSE(RequestOtherTicks(code, false));
  }
  EXPECT_FALSE(RequestOtherAgain(7));
  EXPECT_TRUE(rec_.Log().empty());
}

TEST_F(OtherMarketRecorderTest, StoreCallsUseTheirObjectsAndFields) {
  RDataRecord_SSHQ_A recs[2];
  recs[0].code = recs[1].code = "hk00001";
  // Type 6 picks the object FZXHQ_TEMP, and the period goes out by its letter name M5, not by the
  // name used in requests. Each record takes the next index of the stockrecord field.
  PushRecords(recs, 6, kPeriodMin5, "0930-1200", true);
  EXPECT_EQ(rec_.Log()[0], "new hq FZXHQ_TEMP");
  EXPECT_EQ(rec_.LogStartingWith("set FZXHQ_TEMP."),
            (std::vector<std::string>{
                "set FZXHQ_TEMP.operatetype[0] ansistring Update", "set FZXHQ_TEMP.datatype[0] ansistring FZXHQ",
                "set FZXHQ_TEMP.stockcode[0] ansistring hk00001", "set FZXHQ_TEMP.dellocaldata[0] boolean 1",
                "set FZXHQ_TEMP.datetype[0] ansistring M5", "set FZXHQ_TEMP.stockrecord[0] a 232b",
                "set FZXHQ_TEMP.stockrecord[1] a 232b"}));
  EXPECT_EQ(Handles(), 2);
  rec_.Reset();
  // Type 3 passes the trading hours on as timezones. The type 6 call above was given the same text
  // and wrote no such field.
  PushRecords(recs, 3, 0, "0930-1200", false);
  EXPECT_EQ(rec_.LogStartingWith("set FSHQ_TEMP.timezones").size(), 1u);
  rec_.Reset();
  PushQuotes(recs);
  // A quote push is marked for all types from 2 to 6 at once.
  EXPECT_EQ(rec_.LogStartingWith("set SSHQ_TEMP.datatype"),
            (std::vector<std::string>{"set SSHQ_TEMP.datatype[0] ansistring SSHQ,FSHQ,FBHQ,RXHQ,FZXHQ"}));
  EXPECT_EQ(Handles(), 2);
  rec_.Reset();
  // A quote read answers the record the library wrote.
  RStockRecord_QTSC rec;
  rec.date = 20240105;
  rec.last = 1234;
  rec_.ScriptBytes("stockrecord", 0, &rec, sizeof rec);
  // The name's length is a field of its own, so a scripted name needs both entries and the number
  // must match the text.
  rec_.ScriptInt("stocknamelen", 0, 4);
  rec_.ScriptText("stockname", 0, "ABCD");
  RDataRecord_SSHQ_A q;
  ASSERT_TRUE(ReadQuote("hk00001", q));
  EXPECT_EQ(q.name, "ABCD");
  EXPECT_EQ(+q.record.last, 1234);
  EXPECT_EQ(rec_.LogStartingWith("set SSHQ_TEMP.operatetype"),
            (std::vector<std::string>{"set SSHQ_TEMP.operatetype[0] ansistring read"}));
  rec_.Reset();
  // A result of 0 from the library counts as a failed call, whatever was scripted.
  rec_.SetHandleResult(0);
  EXPECT_FALSE(ReadQuote("hk00001", q));
  // Sessions: the defaults stay when the library does not answer.
  RTimeInfo_QTSC info;
  EXPECT_FALSE(ReadSessionInfo("hk00001", info));
  EXPECT_EQ(+info.open1, 93000);
}

TEST_F(OtherMarketRecorderTest, AnswersAskAgainOnlyWhileTheQuoteServerIsDisconnected) {
  // The fixture sets no service thread, which counts as disconnected, so an answer of a known type
  // leads to a new request.
  MessageLoop loop;
  TBaseDll& provider = GetStockDataDll();
  for (const char* type : {"SSHQ", "FSHQ", "FBHQ", "RXHQ", "FZXHQ", "XX"}) {
    const QaObject data = provider.NewObject("hq", "data");
    provider.SetText(data, "datatype", type);
    // Building the answer object goes through the same library and is logged too; this drops those
    // lines.
    rec_.Reset();
    EXPECT_EQ(OnHandleData(0, 0, 0, data, 0), 1);  // on the GUI thread it runs inline
    // Minute bars (FZXHQ) and unknown types are never asked for again, yet the callback still
    // returns 1 for them.
    const bool again = std::string(type) != "FZXHQ" && std::string(type) != "XX";
    EXPECT_EQ(rec_.LogStartingWith("set param.datatype").size(), again ? 1u : 0u) << type;
    provider.FreeObject(data);
  }
}

}  // namespace
}  // namespace qa
