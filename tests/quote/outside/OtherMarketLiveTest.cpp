// The bridges with our own store and provider libraries: answers come on the
// provider's thread and are processed on the test's (GUI) thread.
#include <gtest/gtest.h>

#include "core/Observer.h"
#include "core/Period.h"
#include "core/StockManager.h"
#include "core/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/outside/OtherMarket.h"
#include "quote/outside/OtherMarketData.h"
#include "tests/support/QuoteTestFixture.h"

namespace qa {
namespace {

// Drives the other-market bridges end to end: requests go out, the message loop is pumped until
// the answers are in, and the results are read back from the stores, the stocks or the provider
// itself. SetUp loads the libraries and sets the provider to 5 January 2024, 14:00, the moment the
// fake clock shows too, so bar counts and last times are fixed numbers. TearDown drops the stocks
// while the libraries are still loaded and frees the quote stores last.
class OtherMarketLiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitOtherMarketLibraries();
    ASSERT_NE(DataExRoot(), 0);
    ASSERT_NE(StockDataRoot(), 0);
    GetStockDataDll().SetInteger(StockDataRoot(), "marketdate", 20240105);
    GetStockDataDll().SetInteger(StockDataRoot(), "markettime", 140000);
  }
  void TearDown() override {
    GetStockManager().ClearStocks();
    FreeOtherMarketLibraries();
    FreeQuoteStores();
  }
  // Waiting has to go through the loop, since answers are processed on this thread and a plain
  // sleep would hold them up. Tests assert the result, so a wait that ends with the condition
  // unmet stops them there.
  bool Pump(const std::function<bool()>& done) { return test::PumpUntil(loop_, done); }

  // 14.0 / 24 is 14:00 as a fraction of a day. Members are built in this order and destroyed in
  // reverse, so the clock is there for as long as scoped_ needs it.
  FakeClock clock_{conv::EncodeDate(2024, 1, 5) + 14.0 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
};

TEST_F(OtherMarketLiveTest, StockListsAddStocksWithGroupsBoardsAndCompanions) {
  TStockManager& m = GetStockManager();
  LoadOtherMarketLists(m);
  struct Case {
    const char* code;
    int group;
    std::vector<int> boards;
  } cases[] = {{"hk00700", 4, {5}}, {"hkHSI", 4, {4}}, {"usBCD", 5, {2}}, {"usSPX", 5, {4, 9}}, {"zsFTSE", 6, {8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TStock* s = m.FindStockByCode(c.code);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->MarketGroup(), c.group);
    EXPECT_EQ(s->KindText(), MarketGroupCode(c.group));
    uint16_t bits = 0;
    // One bit per board: usSPX on boards 4 and 9 must give 16 + 512 = 528. The cast is there
    // because the shift and the or work on int.
    for (int b : c.boards) bits = static_cast<uint16_t>(bits | (1u << b));
    EXPECT_EQ(s->OtherBoards(), bits);
    EXPECT_NE(dynamic_cast<TStockDataEx_QTSC*>(s->DataEx()), nullptr);
  }
  EXPECT_EQ(m.FindStockByCode("HK00700")->Name(), "港A腾讯");
}

TEST_F(OtherMarketLiveTest, DayBarsMergeIntoTheStockAndMinuteBarsOnlyIntoTheStore) {
  TStock* s = GetStockManager().AddOrUpdate("hk00700", "港A腾讯", 4);
  ASSERT_TRUE(RequestOtherBars("hk00700", kPeriodDay, 0, 0, 30));
  ASSERT_TRUE(Pump([&] { return s->DayCount() == 30; }));
  EXPECT_EQ(s->LastDay()->key_date, 20240105);
  // Thirty bars back from Friday 5 January are six weeks of five weekdays, which start on Monday
  // 27 November; 25 December and 1 January count as trading days here.
  EXPECT_EQ(s->FirstDay()->key_date, 20231127);
  EXPECT_GT(s->LastDay()->base.close, 0);
  EXPECT_EQ(s->GetKindStatus(1).last_date, 20240105);

  const QaObject m5 = NewStoreObject(nullptr, "hk00700", 6, kPeriodMin5);
  ASSERT_NE(m5, 0);
  std::vector<RStockRecord_QTSC> recs;
  ASSERT_TRUE(RequestOtherBars("hk00700", kPeriodMin5));
  ASSERT_TRUE(Pump([&] { return ReadStoreRecords(m5, recs); }));
  // Ten trading days: 20231225 to 20240104 whole (66 bars of a 330-minute
  // day), 20240105 until 14:00 (42 bars).
  EXPECT_EQ(recs.size(), 9 * 66u + 42u);
  EXPECT_EQ(recs.front().date, 20231225);
  // Bars carry the time they end: the first five minutes after the 9:30 open give 9:35.
  EXPECT_EQ(recs.front().time, 93500);
  EXPECT_EQ(recs.back().date, 20240105);
  EXPECT_EQ(recs.back().time, 140000);
  EXPECT_EQ(s->DayCount(), 30);
  FreeStoreObject(m5);
  // Unknown or unprefixed codes send nothing.
  EXPECT_FALSE(RequestOtherBars("700", kPeriodDay));
}

// The provider's bars of a code, read from it directly (0: no such field).
std::vector<RDataRecord_SSHQ_A> ServedBars(const char* code, const char* period, int32_t begin, int32_t end,
                                           int32_t days) {
  std::vector<RDataRecord_SSHQ_A> bars;
  const TBaseDll& dll = GetStockDataDll();
  const QaObject data = dll.NewObject("hq", "data");
  const QaObject param = dll.NewObject("hq", "param");
  dll.SetText(param, "operate", "read");
  dll.SetText(param, "datatype", "RXHQ");
  dll.SetText(param, "stockcode", code);
  dll.SetText(param, "datetype", period);
  if (begin > 0) dll.SetInteger(param, "begindate", begin);
  if (end > 0) dll.SetInteger(param, "enddate", end);
  if (days > 0) dll.SetInteger(param, "days", days);
  // The answer is in data when the call returns, so it is read at once and both objects can be
  // freed after. A refused call leaves bars empty and the reader's verdict is dropped, so callers
  // judge by the count.
  if (dll.HandleCall(StockDataRoot(), "hq", data, param)) (void)ReadAnswerRecords(data, bars, true);
  dll.FreeObject(data);
  dll.FreeObject(param);
  return bars;
}

// Minute periods serve the last ten trading days, within the asked dates and
// the asked count as day bars do; each day's minute bars close at that day's
// close with its volume, and the first opens after the previous day's close.
TEST_F(OtherMarketLiveTest, MinuteBarsServeTenDaysWithinTheAskedRangeAndAgreeWithTheDayBars) {
  struct Case {
    const char* period;
    // days limits the number of bars, not of days: 50 M5 bars back from 14:00 are the 42 of 5
    // January and the last 8 of the 4th.
    int32_t begin, end, days;
    // A started bar counts: in M60 a 330-minute day gives 5.5, so 6 bars, and the 210 minutes
    // until 14:00 give 3.5, so 4.
    size_t count;
    int32_t first_date, last_date, last_time;
  } cases[] = {
      {"M5", 0, 0, 0, 9 * 66 + 42, 20231225, 20240105, 140000},
      {"M5", 20240103, 20240104, 0, 2 * 66, 20240103, 20240104, 160000},
      {"M5", 20231201, 0, 0, 9 * 66 + 42, 20231225, 20240105, 140000},
      {"M5", 0, 0, 50, 50, 20240104, 20240105, 140000},
      {"M5", 0, 20231222, 0, 0, 0, 0, 0},
      {"M60", 0, 0, 0, 9 * 6 + 4, 20231225, 20240105, 140000},  // 60-minute bars: 5.5 a day, the last short
      {"M1", 20240105, 0, 0, 210, 20240105, 20240105, 140000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + std::to_string(c.begin) + "-" + std::to_string(c.end) + " days " +
                 std::to_string(c.days));
    const std::vector<RDataRecord_SSHQ_A> bars = ServedBars("hk00700", c.period, c.begin, c.end, c.days);
    ASSERT_EQ(bars.size(), c.count);
    if (bars.empty()) continue;
    EXPECT_EQ(bars.front().record.date, c.first_date);
    EXPECT_EQ(bars.back().record.date, c.last_date);
    EXPECT_EQ(bars.back().record.time, c.last_time);
  }
  // Starts one trading day before the first minute bars, so that days[0] can supply the previous
  // close for 25 December. Ending on 4 January leaves out the day that is cut off at 14:00.
  const std::vector<RDataRecord_SSHQ_A> days = ServedBars("hk00700", "D", 20231222, 20240104, 0);
  ASSERT_EQ(days.size(), 10u);
  const std::vector<RDataRecord_SSHQ_A> minutes = ServedBars("hk00700", "M5", 0, 20240104, 0);
  ASSERT_EQ(minutes.size(), 9 * 66u);
  for (size_t d = 1; d < days.size(); ++d) {
    const RStockRecord_QTSC& day = days[d].record;
    SCOPED_TRACE(day.date);
    double volume = 0;
    const RStockRecord_QTSC* first = nullptr;
    const RStockRecord_QTSC* last = nullptr;
    for (const RDataRecord_SSHQ_A& m : minutes) {
      if (m.record.date != day.date) continue;
      // first stays on the day's earliest bar and last moves on with each match, which relies on
      // the bars coming in time order.
      if (first == nullptr) first = &m.record;
      last = &m.record;
      volume += m.record.volume;
      EXPECT_LE(m.record.high, day.high);
      EXPECT_GE(m.record.low, day.low);
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->prev_close, days[d - 1].record.last);
    EXPECT_EQ(last->last, day.last);
    EXPECT_EQ(volume, day.volume);
  }
}

TEST_F(OtherMarketLiveTest, QuotesReachTheStoreTheReadersAndTheStocksLastDay) {
  LoadOtherMarketLists(GetStockManager());
  TStock* s = GetStockManager().FindStockByCode("hk00001");
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->DataEx()->LoadData(1));  // reads the day bars from the provider
  ASSERT_GT(s->DayCount(), 200);
  // Copied now because the quote later overwrites the close of this same day; the check that the
  // two differ shows that the update happened.
  const int32_t day_close = s->LastDay()->base.close;
  int notified = 0;
  // Declared after notified, so the observer is gone before the number it refers to.
  struct Counter : TObserver {
    explicit Counter(int& n) : TObserver(&GetRealTimeData()), n_(n) {}
    void Update() override { ++n_; }
    int& n_;
  } counter(notified);
  const std::string codes[] = {"hk00001", "usABC", "zz999"};
  // The store library keeps its data for the whole process: wait for this answer.
  const int64_t before = OtherMarketCallbackCounts().received;
  ASSERT_TRUE(RequestOtherQuotes(0, 0, codes));
  RDataRecord_SSHQ_A q;
  ASSERT_TRUE(Pump([&] { return OtherMarketCallbackCounts().received > before; }));
  ASSERT_TRUE(ReadQuote("usABC", q));
  EXPECT_EQ(q.name, "美股ABC");
  RDataRecord_RT_A rt;
  ASSERT_TRUE(GetRealTimeQuote(GetRealTimeData(), "hk00001", rt));
  EXPECT_EQ(rt.code, 0);
  EXPECT_EQ(rt.code_text, "hk00001");
  EXPECT_EQ(rt.name, "港A长和");
  EXPECT_EQ(rt.date, 20240105);
  EXPECT_EQ(rt.time, 140000);
  EXPECT_GT(rt.last, 0);
  EXPECT_EQ(rt.bids[0].price, rt.last - 10);
  EXPECT_EQ(rt.asks[4].volume, 100);
  EXPECT_EQ(rt.extra[0], 0);
  EXPECT_GE(notified, 1);
  // The quote became the stock's last day (the real-time bar always updates it).
  EXPECT_EQ(s->LastDay()->key_date, 20240105);
  EXPECT_EQ(s->LastDay()->base.close, rt.last);
  EXPECT_NE(rt.last, day_close);
  EXPECT_FALSE(ReadQuote("zz999", q));

  // Before the session opens (9:30) the quote is still the last day's close,
  // not an empty record.
  GetStockDataDll().SetInteger(StockDataRoot(), "markettime", 80000);
  const int64_t again = OtherMarketCallbackCounts().received;
  const std::string us[] = {"usABC"};
  ASSERT_TRUE(RequestOtherQuotes(0, 0, us));
  ASSERT_TRUE(Pump([&] { return OtherMarketCallbackCounts().received > again; }));
  RDataRecord_RT_A early;
  ASSERT_TRUE(GetRealTimeQuote(GetRealTimeData(), "usABC", early));
  EXPECT_EQ(early.date, 20240104);
  EXPECT_EQ(early.time, 160000);
  EXPECT_GT(early.last, 0);
  EXPECT_GT(early.volume, 0);
}

TEST_F(OtherMarketLiveTest, TicksAndTrendFeedTheTickStoreItsCopiesAndTheSessionClock) {
  const int64_t before = OtherMarketCallbackCounts().received;
  ASSERT_TRUE(RequestOtherTicks("hk00001", true));
  ASSERT_TRUE(RequestOtherTicks("hk00001", false));
  TStockHqData* store = nullptr;
  std::vector<RStockRecord_QTSC> ticks, trend;
  ASSERT_TRUE(Pump([&] { return OtherMarketCallbackCounts().received >= before + 2; }));
  ASSERT_TRUE(Pump([&] {
    store = GetHqDataStore().FindByCodeText("hk00001");
    // Until the store exists the cast is skipped, and the && chain reads the objects only once the
    // extension is there. store keeps its value for the checks after the wait.
    auto* ex = store != nullptr ? dynamic_cast<TStockHqDataEx_QTSC*>(store->Extension()) : nullptr;
    return ex != nullptr && ReadTickObject(4, ex->TickObject(), ticks) && ReadTickObject(3, ex->TrendObject(), trend);
  }));
  EXPECT_EQ(trend.size(), 210u);  // 09:31-12:00 and 13:01-14:00
  EXPECT_EQ(ticks.size(), 42u);
  auto minute = store->MinuteCopy(false);
  ASSERT_NE(minute, nullptr);
  // The minute copy follows the trend, the clone below the ticks: 210 entries against 42.
  EXPECT_EQ(minute->TickCount(), 210);
  EXPECT_EQ(minute->PrevClose(), RoundPrice(trend.front().prev_close));
  std::vector<int32_t> averages;
  // The store itself carries the QTSC extension, its minute copy the JJ one, with one average per
  // minute.
  auto* jj = dynamic_cast<TStockHqDataEx_JJ*>(minute->Extension());
  ASSERT_NE(jj, nullptr);
  EXPECT_TRUE(jj->GetAverages(averages));
  EXPECT_EQ(averages.size(), 210u);
  auto full = store->Clone(false);
  EXPECT_EQ(full->TickCount(), 42);
  THqDataRecord last;
  ASSERT_TRUE(full->GetTick(41, last));
  EXPECT_EQ(last.time, 140000);
  EXPECT_EQ(last.price, RoundPrice(ticks.back().last));

  auto clock = GetTradeTimeOfCode("hk00001", store);
  auto* qtsc = dynamic_cast<TTradeTime_QTSC*>(clock.get());
  ASSERT_NE(qtsc, nullptr);
  EXPECT_EQ(qtsc->SessionClose(1), 120000);
  EXPECT_EQ(qtsc->MinutesPerDay(), 330);
  // 12:50 lies in the midday break, so it goes back to the morning's close rather than on to
  // 13:00.
  int t = 125000;
  qtsc->ClampToSession(t);
  EXPECT_EQ(t, 120000);
  // A code without a market prefix gets the other clock type. The temporary pointer lives until
  // the end of the statement, long enough for the cast.
  EXPECT_NE(dynamic_cast<TTradeTime_SH_SZ*>(GetTradeTimeOfCode("600000", store).get()), nullptr);
}

TEST_F(OtherMarketLiveTest, MinuteStocksCarryTheMinuteKeys) {
  auto stock = BuildMinuteStock(kPeriodMin5, "hk00002", false);
  ASSERT_EQ(stock->DayCount(), 9 * 66 + 42);  // ten days, the last until 14:00
  // The key is month, day, hour and minute: 1225 * 10000 + 935. It has no year, so the last bar's
  // 1051400 (5 January, 14:00) is smaller than the first one's; order across New Year shows only
  // in date.
  EXPECT_EQ(stock->FirstDay()->key_date, 12250935);
  EXPECT_EQ(stock->FirstDay()->date, 20231225);
  EXPECT_EQ(stock->FirstDay()->time, 93500);
  EXPECT_EQ(stock->LastDay()->key_date, 1051400);
  EXPECT_EQ(stock->MarketGroup(), 4);
  auto* ex = dynamic_cast<TStockMinDataEx_QTSC*>(GetMinData(kPeriodMin5)->FindByCode("hk00002")->Extension());
  ASSERT_NE(ex, nullptr);
  EXPECT_TRUE(ex->Requested());
  ex->Reset();
  EXPECT_FALSE(ex->Requested());
  EXPECT_EQ(ex->DataObject(), 0);
}

}  // namespace
}  // namespace qa
