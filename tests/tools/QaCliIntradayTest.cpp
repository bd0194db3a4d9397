// qa-cli volume-estimate and minute-line over a program folder without a server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "quote/QuoteStores.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Checks the two intraday commands against stored day bars with hand-computed results. SetUp
// writes a stock list and two one-bar history files into the temporary folder, and each test then
// runs a command through RunArgs and compares its tab-separated output. The clock is faked, so the
// default moment does not depend on the day the test runs. The stock manager and quote stores are
// shared by the whole process, so TearDown empties them before the next test.
RDataRecords_STK_ORG_K Org(int32_t code, int32_t date, int64_t volume) {
  RDataRecords_STK_ORG_K r{};
  r.code = code;
  r.date = date;
  r.base.open = r.base.close = r.base.high = r.base.low = 1000;
  r.base.volume = volume;
  r.base.amount = volume * 10;
  return r;
}

class QaCliIntradayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
    // The two bars fall in the same month but in different weeks, Thursday 06-27 and Friday 06-21.
    // That is why the month volume adds up to 2000 while the week volume stays at 1000.
    const RDataRecords_STK_ORG_K newest[] = {Org(600000, 20240627, 1000)};
    ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetNewestHistoryFileName(1), newest, false));
    const RDataRecords_STK_ORG_K last_week[] = {Org(600000, 20240621, 1000)};
    ASSERT_TRUE(WriteHistoryKFile<RDataRecords_STK_ORG_K>(GetHistoryFileName(1, "20240621"), last_week, false));
  }
  void TearDown() override {
    FreeQuoteStores();
    GetStockManager().ClearStocks();
  }
  test::TempDir dir_{true};
  // A date here is a day number with the time as its fraction, so 10.0 / 24 makes it 10:00 on
  // 2024-06-28.
  FakeClock clock_{*conv::YmdToDate(20240628) + 10.0 / 24};
  // Refers to clock_, so it must be declared after it: members are built in order and destroyed in
  // reverse.
  ScopedClock scoped_{clock_};
};

TEST_F(QaCliIntradayTest, VolumeEstimateAtAGivenMoment) {
  // 10:30 on Thursday 2024-06-27: 60 of 240 minutes. Day 1000 -> 4000, cut to
  // 1.5 x 1000; week 1000 / (3 x 240 + 60) x 1200 = 1538, cut to 1500; month
  // 2000 / (26 x 240 + 60) x 7200 = 2286, under the cap of 3000.
  const CliRun r = RunArgs({"--home", dir_.path(), "volume-estimate", "600000", "--at", "20240627-103000"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 7u) << r.out;
  EXPECT_EQ(lines[2], "elapsed minutes\t60");
  EXPECT_EQ(lines[4], "day\t20240627\tvolume\t1000\testimate\t1500");
  EXPECT_EQ(lines[5], "week\t20240627\tvolume\t1000\testimate\t1500");
  EXPECT_EQ(lines[6], "month\t20240627\tvolume\t2000\testimate\t2286");
  // There is no hour 25, so the moment is refused as a usage error.
  EXPECT_EQ(RunArgs({"--home", dir_.path(), "volume-estimate", "600000", "--at", "25:00"}).status, kExitUsage);
}

TEST_F(QaCliIntradayTest, MinuteLineOfDaysWithoutTicksIsBlank) {
  const CliRun r = RunArgs({"--home", dir_.path(), "minute-line", "600000", "20240628", "--days", "2"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // Each day gives 242 lines, so index 242 is the first line of the second day. The two days end
  // before the date given: 20240628 itself is not printed.
  ASSERT_EQ(lines.size(), 2u * 242u);
  EXPECT_EQ(lines[0], "20240626\t093000\t0\t0\t0\t0");
  EXPECT_EQ(lines[242], "20240627\t093000\t0\t0\t0\t0");
  EXPECT_EQ(lines.back(), "20240627\t150000\t0\t0\t0\t0");
}

}  // namespace
}  // namespace qa::cli
