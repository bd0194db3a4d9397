// `qa-cli settings` and `qa-cli indicator-params` in a temporary program
// folder, without a server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Checks that settings reach the commands from the program folder's file and survive an export and
// import. Run puts --home in front of the arguments, so one test can switch between folders within
// the process. The parameter test reads defaults, then stored values, then a second folder that
// must show defaults again. The export test carries both groups into an empty folder and compares
// the exports made there with the first ones.
class QaCliSettingsTest : public ::testing::Test {
 protected:
  CliRun Run(const test::TempDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.path()});
    return RunArgs(args);
  }
  test::TempDir dir_{true};  // restores the program folder that RunCli sets
};

TEST_F(QaCliSettingsTest, IndicatorParamsShowTheSettingsOfTheProgramFolder) {
  const CliRun plain = Run(dir_, {"indicator-params"});
  ASSERT_EQ(plain.status, kExitOk) << plain.err;
  const std::vector<std::string> lines = Lines(plain.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "FlashSignals\t1");
  // The line breaks on both sides pin a whole line, so a longer name that ends the same way does
  // not match.
  EXPECT_NE(plain.out.find("\nMacdFastDays\t12\n"), std::string::npos);
  EXPECT_NE(plain.out.find("\nUpKline\t$0000FF\n"), std::string::npos);

  // Written after the first run in the same folder, so the second run passes only if it reads the
  // file again.
  dir_.Write("QaStock.ini", "[MACD]\nFastDays=5\n[KDJ]\nDays=21\n[Color]\nUpKline=$4080FF\n");
  const CliRun set = Run(dir_, {"indicator-params"});
  ASSERT_EQ(set.status, kExitOk) << set.err;
  EXPECT_NE(set.out.find("\nMacdFastDays\t5\n"), std::string::npos);
  EXPECT_NE(set.out.find("\nKdjDays\t21\n"), std::string::npos);
  EXPECT_NE(set.out.find("\nUpKline\t$4080FF\n"), std::string::npos);

  // Another program folder in the same process starts from its own file.
  test::TempDir other;
  const CliRun fresh = Run(other, {"indicator-params"});
  EXPECT_NE(fresh.out.find("\nMacdFastDays\t12\n"), std::string::npos);

  const CliRun signal = Run(dir_, {"indicator-params", "--signal"});
  ASSERT_EQ(signal.status, kExitOk) << signal.err;
  // With --signal a different list is printed, which starts at RsiDays instead of FlashSignals.
  EXPECT_EQ(Lines(signal.out)[0], "RsiDays\t6");
}

TEST_F(QaCliSettingsTest, ExportPrintsTabLinesAndImportTakesThem) {
  // 5 differs from the default of 12 fast days, so finding it in the other folder later proves
  // that the import stored it.
  dir_.Write("QaStock.ini", "[MACD]\nFastDays=5\n[Color]\nGridLineColor=$123456\n");
  const CliRun jszb = Run(dir_, {"settings", "export", "JSZB"});
  ASSERT_EQ(jszb.status, kExitOk) << jszb.err;
  const std::vector<std::string> lines = Lines(jszb.out);
  ASSERT_FALSE(lines.empty());
  // Numbers are exported in hexadecimal behind a $: 12 is $0C, and the 5 set above is $05.
  EXPECT_EQ(lines[0], "ExpmaLine\tDays1\t$0C");
  EXPECT_NE(jszb.out.find("\nMACD\tFastDays\t$05\n"), std::string::npos);
  const CliRun xtsz = Run(dir_, {"settings", "export", "XTSZ"});
  ASSERT_EQ(xtsz.status, kExitOk) << xtsz.err;
  EXPECT_NE(xtsz.out.find("\nXTSZ\tGridLineColor\t$123456\n"), std::string::npos);

  // Both groups into an empty program folder: the same exports there.
  test::TempDir other;
  other.Write("jszb.txt", jszb.out);
  other.Write("xtsz.txt", xtsz.out);
  const CliRun in1 = Run(other, {"settings", "import", "JSZB", other.Sub("jszb.txt")});
  ASSERT_EQ(in1.status, kExitOk) << in1.err;
  // Each exported line counts as one record, so the number equals the line count of the export.
  EXPECT_EQ(in1.out, "imported " + std::to_string(lines.size()) + " records\n");
  ASSERT_EQ(Run(other, {"settings", "import", "XTSZ", other.Sub("xtsz.txt")}).status, kExitOk);
  // Comparing the full text also covers the order of the records and the values that were never
  // set.
  EXPECT_EQ(Run(other, {"settings", "export", "JSZB"}).out, jszb.out);
  EXPECT_EQ(Run(other, {"settings", "export", "XTSZ"}).out, xtsz.out);

  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err_part;
  } cases[] = {
      {{"settings", "export", "ZXG"}, kExitUsage, "usage"},
      {{"settings"}, kExitUsage, "usage"},
      {{"settings", "import", "JSZB", other.Sub("missing.txt")}, kExitFailure, "cannot read"},
      {{"indicator-params", "extra"}, kExitUsage, "usage"},
  };
  for (const Case& c : cases) {
    const CliRun r = Run(other, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.err_part), std::string::npos) << r.err;
  }
  // Spaces stand where the format needs tabs; the message must name the file and the line, counted
  // from 1.
  other.Write("bad.txt", "MACD FastDays 5\n");
  const CliRun bad = Run(other, {"settings", "import", "JSZB", other.Sub("bad.txt")});
  EXPECT_EQ(bad.status, kExitFailure);
  EXPECT_NE(bad.err.find("bad.txt:1"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace qa::cli
