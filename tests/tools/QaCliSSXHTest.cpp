// `qa-cli ssxh`: one stock's life/death signal bars from the local history,
// the same bars the calculation gives over the stock's ex-rights adjusted day
// or week bars (the list the chart pane computes over).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/DayList.h"
#include "core/Period.h"
#include "signals/CalcSSXH.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/SyntheticSections.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

// Compares the signal lines printed by `ssxh` with the same calculation done in the test. A seeded
// synthetic market is written into the program folder, and its day bars are generated again in
// memory from the same options. Each case turns those days into period bars, adjusts them and runs
// CalcSSXH, then formats the expected lines and matches them with the command's output. The
// closing summary line is checked on its own.
TEST(QaCliSSXH, PrintsTheSignalBarsOfTheLocalHistory) {
  test::TempDir dir{true};
  test::SyntheticQuotes::Options options;
  options.seed = 7;
  options.stock_count = 3;
  options.last_date = 20240628;
  options.day_count = 300;
  const test::SyntheticMarket market(options);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  ASSERT_GT(market.WriteDayHistory(dir.path(), 1), 0);
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  const int32_t code = market.Stocks().front().code;
  // Generated from the same options as the files on disk, so both sides start from equal bars; a
  // change to the options must come before both.
  const TDayList days = test::DayListOfBars(test::SyntheticQuotes(options).DayBars(code, 0, 0, 0, 150000));
  struct Case {
    const char* period;
    uint8_t code;
    // nullptr leaves out --mode, and the command must then pick the mode itself.
    const char* mode;
  } cases[] = {{"D", kPeriodDay, nullptr}, {"W", kPeriodWeek, "0"}, {"D", kPeriodDay, "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    // Period bars are built first and adjusted afterwards, into a second list; the calculation and
    // the bar count both use the adjusted one.
    const TDayList period_bars = MakePeriodBars(days, c.code, 1, false, 0);
    TDayList bars;
    AdjustExRights(period_bars, bars, true, true);
    // A given mode is one digit, so "3" becomes '3' - '0' = 3. Without one the mode depends on the
    // period and the adjusted bars.
    const SSXHMode mode = c.mode ? static_cast<SSXHMode>(c.mode[0] - '0') : GetSSXHLastBarMode(c.code, 10, 0, 0, bars);
    TOutputList work = NewSSXHWorkList(&bars);
    TDataRecords_SSXH_C records;
    TSignalTypes_SSXH types;
    ASSERT_TRUE(CalcSSXH(1, bars, work, mode, -1, -1, SSXHDefaultParams, records, types));
    std::vector<std::string> want;
    for (size_t i = 0; i < types.size(); ++i) {
      // types and records share the bar index. Bars without a signal print nothing, so the first
      // column can jump, for example from 12 to 40.
      if (types[i] == stmNONE) continue;
      const RDataRecords_SSXH_C r = records[i];
      char level[32];
      std::snprintf(level, sizeof level, "%.6f", static_cast<double>(r.level));
      want.push_back(std::to_string(i) + '\t' + std::to_string(r.date) + "\t0\t" + (types[i] == stmFANG ? "生" : "死") +
                     '\t' + level + "\t0");
    }
    // Without a signal the comparison below could pass on two empty lists.
    ASSERT_FALSE(want.empty());
    std::vector<std::string> args = {"--home", dir.path(), "ssxh", std::to_string(code), "--period", c.period};
    if (c.mode) args.insert(args.end(), {"--mode", c.mode});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    // The last line is the summary; it has to come off before the rest is compared line by line.
    const std::string tail = lines.back();
    lines.pop_back();
    EXPECT_EQ(lines, want);
    // Searched for as a part, so the summary may hold other text around these counts.
    EXPECT_NE(tail.find("mode " + std::to_string(int(mode)) + " bars " + std::to_string(bars.size()) + " signals " +
                        std::to_string(want.size())),
              std::string::npos)
        << tail;
  }
  EXPECT_EQ(RunArgs({"--home", dir.path(), "ssxh", std::to_string(code), "--mode", "4"}).status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli
