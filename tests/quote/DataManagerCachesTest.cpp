// The data manager's caches. Kept apart from the status-task tests: the cache
// records and the settings records are separate families.
#include "quote/DataManager.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "quote/GlobalAccessors.h"
#include "quote/HqData.h"
#include "quote/QuoteStores.h"
#include "quote/ReplyCaches.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Frees the global objects after each test, so that each test starts with a new data manager and
// its count of owned objects starts over.
class DataManagerCachesTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the manager and its timers go while the
  // loop and the clock still exist.
  ~DataManagerCachesTest() override {
    FreeDataManager();
    FreeGlobalConfigs();
    FreeDataSourceManager();
    FreeQuoteStores();
  }

  test::TempDir dir_{/*as_program_dir=*/true};
  // 10.0 / 24 of a day is 10:00.
  FakeClock clock_{conv::EncodeDate(2024, 1, 2) + 10.0 / 24};
  ScopedClock use_{clock_};
  MessageLoop loop_;
};

TEST_F(DataManagerCachesTest, GettersMakeEachObjectOnce) {
  TDataManager& dm = DataManager();
  EXPECT_TRUE(dm.GetTimer1000()->Enabled());
  EXPECT_EQ(dm.GetTimer1000()->Interval(), 1000);
  EXPECT_EQ(dm.GetTimer2000()->Interval(), 2000);
  const size_t timers_only = dm.OwnedCount();
  EXPECT_EQ(timers_only, 2u);  // the state switch is off: no tasks

  EXPECT_EQ(dm.GetStockData_PZYG(), dm.GetStockData_PZYG());
  EXPECT_EQ(dm.GetStockData_DYWQ_ZB(155)->SignalType(), 155);
  EXPECT_NE(dm.GetStockData_DYWQ_ZB(3), dm.GetStockData_DYWQ_ZB_B(3));
  EXPECT_EQ(dm.GetStockData_TS_E()->Kind(), 'E');
  // The five are PZYG, ZB for 155 and for 3, ZB_B for 3, and TS_E. The second PZYG call returned
  // the first object and added nothing.
  EXPECT_EQ(dm.OwnedCount(), timers_only + 5);
  // Keys outside their range give nothing and make nothing.
  EXPECT_EQ(dm.GetStockData_DYWQ_ZB(156), nullptr);
  EXPECT_EQ(dm.GetStockData_XWZX(4), nullptr);
  EXPECT_EQ(dm.GetStockData_STKZX(-1), nullptr);
  EXPECT_EQ(dm.OwnedCount(), timers_only + 5);
}

TEST_F(DataManagerCachesTest, ClearingCachesCreatesNone) {
  TDataManager& dm = DataManager();
  // The manager already owns its two timers here, so the test compares counts instead of expecting
  // zero.
  const size_t before = dm.OwnedCount();
  dm.ClearCaches();
  EXPECT_EQ(dm.OwnedCount(), before);

  TStockData_KPL* kpl = dm.GetStockData_KPL();
  const RDataRecords_KPL_3 open[] = {{{600000, 5}}};
  kpl->Put(open);
  THqData* hq = dm.GetHqData();
  THqDataRecord tick{600000, 20240102, 93000, 10, 100, 1000, 0, 0};
  hq->Update(tick, 9, false, true);
  // Taken after both caches are filled, so clearing must empty the two objects and keep them.
  const size_t made = dm.OwnedCount();
  dm.ClearCaches();
  EXPECT_EQ(dm.OwnedCount(), made);
  EXPECT_FALSE(kpl->Contains(600000));
  EXPECT_EQ(hq->Count(), 0);
}

}  // namespace
}  // namespace qa
