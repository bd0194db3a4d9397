// `qa-cli sections`: one stock's up-share, mid-line and short-line sections
// per bar, computed from the program folder's local history alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/Period.h"
#include "core/SignalHooks.h"
#include "signals/calc/StockCalc.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

// Checks the rows of `sections` against the section calculator run directly on the same synthetic
// days. RowOf writes one record in the command's tab-separated form, and the fixture puts the
// market on disk and can generate its bars again in memory. The tests run the calculator over such
// bars, then compare the last rows, first for plain days and then for chosen flags and periods.
// Bad arguments and a stock without history are covered at the end.
std::string RowOf(const RDataRecord_STK_DAY& d) {
  std::string row = std::to_string(d.key_date);
  // Through uint8_t the status prints as 0 to 255; a char may be signed and would print 200 as
  // -56.
  for (char b : d.fy_status) row += '\t' + std::to_string(static_cast<uint8_t>(b));
  for (int32_t v : d.zx) row += '\t' + std::to_string(v);
  for (int32_t v : d.dx) row += '\t' + std::to_string(v);
  return row;
}

// Keeps the options that wrote the history, because Bars() must generate the very same days from
// them.
class QaCliSectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.seed = 4;
    options_.stock_count = 6;
    options_.last_date = 20240628;
    options_.day_count = 200;
    const test::SyntheticMarket market(options_);
    ASSERT_FALSE(market.WriteStockCodeFile(dir_.path()).empty());
    ASSERT_GT(market.WriteDayHistory(dir_.path(), 1), 0);
    dir_.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
    // Looks for a stock with a split date, so that the history under test includes one; the last
    // match wins.
    for (const TSampleStock& s : market.Stocks()) {
      if (test::SyntheticQuotes(options_).SplitDate(s.code) != 0) code_ = s.code;
    }
    // 0 means that no stock of this seed has a split. Changing the seed or the sizes above can
    // lead here.
    ASSERT_NE(code_, 0);
  }
  // Returns a new list on each call. The calculator writes its sections into the list it gets, so
  // one call's results do not reach the next.
  TDayList Bars() const {
    return test::DayListOfBars(test::SyntheticQuotes(options_).DayBars(code_, 0, 0, 0, 150000));
  }

  test::TempDir dir_{true};
  test::SyntheticQuotes::Options options_;
  int32_t code_ = 0;
};

TEST_F(QaCliSectionsTest, PrintsTheCalculatorsSectionsOfTheLocalBars) {
  TDayList want = Bars();
  signals::CalculateStockSections(code_, &want, 7, false);
  const CliRun r = RunArgs({"--home", dir_.path(), "sections", std::to_string(code_), "--last", "30"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // One header line and the 30 rows asked for.
  ASSERT_EQ(lines.size(), 31u) << r.out;
  EXPECT_EQ(lines[0].rfind("日期\tFY3\tFY5\tFY6\tFY7\tFY8\tZX起始日期", 0), 0u) << lines[0];
  // Lines up the ends: with 200 bars, i = 0 compares lines[1] with want[170] and i = 29 compares
  // lines[30] with want[199].
  for (size_t i = 0; i < 30; ++i) EXPECT_EQ(lines[i + 1], RowOf(*want[want.size() - 30 + i])) << i;
}

// Runs the calculator twice, first over the days with flags 7, then over the list of the chosen
// period with the case's own flags. Sections left out of the second run must still match the
// output.
TEST_F(QaCliSectionsTest, FlagsAndPeriodsChooseWhatIsComputed) {
  struct Case {
    const char* period;  // nullptr: the day
    int flags;
  } cases[] = {{nullptr, 2}, {"W", 7}, {"M", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.period ? c.period : "D") << " flags " << c.flags);
    // The stored sections are the calculator's over the days, so an
    // unflagged section reads the same as computed on the days.
    TDayList days = Bars();
    signals::CalculateStockSections(code_, &days, 7, false);
    TDayList want;
    if (c.period == nullptr) {
      // The list holds owning pointers, so each record is copied; the second calculation then
      // leaves days as it was.
      for (const auto& d : days) want.push_back(std::make_unique<RDataRecord_STK_DAY>(*d));
    } else {
      // Built from days that already carry sections, so the order of the two calculations matters.
      want = MakePeriodBars(days, c.period[0] == 'W' ? kPeriodWeek : kPeriodMonth, 1, false, 0);
    }
    signals::CalculateStockSections(code_, &want, static_cast<uint8_t>(c.flags), false);
    std::vector<std::string> args{"--home", dir_.path(), "sections", std::to_string(code_), "--flags",
                                  std::to_string(c.flags), "--last", "5"};
    if (c.period != nullptr) {
      args.push_back("--period");
      args.push_back(c.period);
    }
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 6u) << r.out;
    // Row i + 1 follows the header, and size - 5 + i walks the last five bars, oldest first.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i + 1], RowOf(*want[want.size() - 5 + i])) << i;
  }
}

// Arguments that cannot be used print the usage text. A proper code with no bars on disk is a
// failure with a message of its own.
TEST_F(QaCliSectionsTest, BadArgumentsAndMissingHistoryAreSaid) {
  // 300 does not fit the uint8_t that carries the flags, 0 rows is no valid count, and M5 is not a
  // period this command takes.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"sections"}, {"sections", "x"}, {"sections", "600000", "--flags", "300"},
        {"sections", "600000", "--last", "0"}, {"sections", "600000", "--period", "M5"}}) {
    std::vector<std::string> args{"--home", dir_.path()};
    args.insert(args.end(), bad.begin(), bad.end());
    const CliRun r = RunArgs(args);
    EXPECT_EQ(r.status, kExitUsage) << r.out;
    EXPECT_NE(r.err.find("usage: qa-cli [--home DIR] sections"), std::string::npos) << r.err;
  }
  const CliRun r = RunArgs({"--home", dir_.path(), "sections", "999998"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("999998 has no local day history"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qa::cli
