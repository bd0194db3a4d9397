// Provider callbacks on the provider's thread while the GUI thread (and a
// worker) read the stores; run under ThreadSanitizer too (README).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Observer.h"
#include "core/Period.h"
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

// Eight codes; the first test makes four requests for each, which gives the 32 answers it waits
// for.
const char* const kCodes[] = {"hk00001", "hk00002", "hk00003", "hk00005", "hk00011", "hk00016", "usABC", "usBCD"};

class OtherMarketThreadTest : public ::testing::Test {
 protected:
  // The stores are fetched on this thread before the library is loaded, so they are there before
  // the first callback can arrive. The market date and time given to the library match the fake
  // clock, 10:30 on the same day.
  void SetUp() override {
    GetRealTimeData();
    GetHqDataStore();
    InitOtherMarketLibraries();
    ASSERT_NE(StockDataRoot(), 0);
    GetStockDataDll().SetInteger(StockDataRoot(), "marketdate", 20240105);
    GetStockDataDll().SetInteger(StockDataRoot(), "markettime", 103000);
  }
  void TearDown() override {
    FreeOtherMarketLibraries();
    FreeQuoteStores();
  }
  // The order of these members matters: scoped_ refers to clock_, so the clock must be built first
  // and destroyed last.
  FakeClock clock_{conv::EncodeDate(2024, 1, 5) + 10.5 / 24};
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
};

TEST_F(OtherMarketThreadTest, CallbacksRunOnTheGuiThreadWhileStoresAreRead) {
  const std::thread::id gui = std::this_thread::get_id();
  std::atomic<int> off_thread{0};
  // Counts the notifications that arrive on a thread other than the GUI thread. The counter is
  // atomic because such a call would come from elsewhere.
  struct Watch : TObserver {
    Watch(TSubjectData* s, std::thread::id gui, std::atomic<int>& bad) : TObserver(s), gui_(gui), bad_(bad) {}
    void Update() override {
      if (std::this_thread::get_id() != gui_) bad_.fetch_add(1);
    }
    std::thread::id gui_;
    std::atomic<int>& bad_;
  } rt_watch(&GetRealTimeData(), gui, off_thread), hq_watch(&GetHqDataStore(), gui, off_thread);

  // The counts run on through the whole process, so only the growth from here means anything.
  const int64_t received_before = OtherMarketCallbackCounts().received;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> reads{0};
  std::thread reader([&] {  // a worker reading through the copying readers and the store library
    while (!stop.load()) {
      RDataRecord_SSHQ_A q;
      RTimeInfo_QTSC info;
      THqDataRecordArray ticks;
      for (const char* c : kCodes) {
        ReadQuote(c, q);
        ReadSessionInfo(c, info);
      }
      GetHqDataStore().CopyTicks(0, ticks);
      GetRealTimeData().Count();
      reads.fetch_add(1);
    }
  });
  for (const char* c : kCodes) {
    const std::string one[] = {c};
    ASSERT_TRUE(RequestOtherQuotes(0, 0, one));
    ASSERT_TRUE(RequestOtherTicks(c, true));
    ASSERT_TRUE(RequestOtherTicks(c, false));
    ASSERT_TRUE(RequestOtherBars(c, kPeriodMin5));
  }
  // The GUI thread serves the callbacks and reads the tick stores between them.
  auto all_there = [&] {
    for (const char* c : kCodes) {
      // This is a pointer into the store, not a copy. It is used on the GUI thread alone, where
      // the callbacks change the stores; the worker keeps to the copying readers.
      TStockHqData* s = GetHqDataStore().FindByCodeText(c);
      if (s == nullptr) return false;
      THqDataRecordArray ticks;
      s->GetTicks(ticks);
      // A null extension gives a null result here, which simply means that the data is not whole
      // yet.
      auto* ex = dynamic_cast<TStockHqDataEx_QTSC*>(s->Extension());
      std::vector<RStockRecord_QTSC> trend;
      RDataRecord_SSHQ_A q;
      if (ex == nullptr || !ReadTickObject(3, ex->TrendObject(), trend) || !ReadTickObject(4, ex->TickObject(), trend) ||
          !ReadQuote(c, q))
        return false;
    }
    return true;
  };
  // Waiting must pump the loop, because the callbacks are served by this very thread; a plain
  // sleep would hold them up.
  EXPECT_TRUE(test::PumpUntil(loop_, all_there));
  // Every answer of the 32 requests arrives (the bars may come after the
  // stores are whole).
  EXPECT_TRUE(test::PumpUntil(loop_, [&] { return OtherMarketCallbackCounts().received >= received_before + 32; }));
  // At least three full passes of the worker, so the reads really did overlap with the test.
  EXPECT_TRUE(test::PumpUntil(loop_, [&] { return reads.load() > 2; }));
  stop = true;
  reader.join();
  EXPECT_EQ(off_thread.load(), 0);
}

TEST_F(OtherMarketThreadTest, AfterShutdownHasBegunCallbacksTouchNothing) {
  int notified = 0;
  struct Counter : TObserver {
    explicit Counter(int& n) : TObserver(&GetRealTimeData()), n_(n) {}
    void Update() override { ++n_; }
    int& n_;
  } counter(notified);
  // Taken before the shutdown, so that one more declined callback is enough to show that the
  // answer came and was turned away.
  const int64_t declined = OtherMarketCallbackCounts().declined;
  loop_.BeginShutdown();
  const std::string one[] = {"usDEF"};
  ASSERT_TRUE(RequestOtherQuotes(0, 0, one));
  // Waits without pumping the loop. The messages are processed only afterwards, to show that the
  // declined callback left nothing behind in the queue.
  ASSERT_TRUE(test::SpinUntil([&] { return OtherMarketCallbackCounts().declined > declined; }));
  loop_.ProcessMessages();
  RDataRecord_SSHQ_A q;
  EXPECT_FALSE(ReadQuote("usDEF", q));
  EXPECT_EQ(notified, 0);
}

TEST_F(OtherMarketThreadTest, FreeingTheLibrariesWhileAnswersArePendingDoesNotHang) {
  for (const char* c : kCodes) {
    ASSERT_TRUE(RequestOtherTicks(c, true));
    ASSERT_TRUE(RequestOtherBars(c, kPeriodDay));
  }
  // One pass only, so some of the sixteen answers may still be under way when the libraries are
  // freed.
  loop_.ProcessMessages();
  FreeOtherMarketLibraries();  // the provider's thread may be waiting in a callback
  // Asking for the root loads the library once more, so the TearDown that follows has something to
  // free again.
  EXPECT_EQ(StockDataRoot() != 0, true);  // made again on first use
}

}  // namespace
}  // namespace qa
