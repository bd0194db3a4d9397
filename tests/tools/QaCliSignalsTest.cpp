// The signal commands of qa-cli against the quote test server's signal
// script on loopback.
#include "tools/qa-cli/Cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/DataPaths.h"
#include "core/files/FeatureFiles.h"
#include "tests/support/DywqScript.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tests/tools/CliServerTest.h"

namespace qa::cli {
namespace {

// Fetches signals and signal items from a scripted server and checks the printed rows and the file
// written from them. The fixture sets two answers for signal 47: a list over three stocks and two
// items of stock 600000. One test reads the list within a date range, the other asks for the items
// and reads them back from disk. Each ends with a call that must be refused.
class QaCliSignalsTest : public CliServerTest {
 protected:
  void SetUp() override {
    script_.SetSignals(47, {{600000, 0, 0, 20240102, 150000, 1, 2}, {600001, 3, 300, 20240105, 100000, 2, 1},
                            {600002, 0, 0, 20231229, 150000, 1, 3}});
    script_.SetItems(47, {{600000, 0, 0, 20240102, 150000, 1, 2}, {600000, 1, 0, 20240105, 150000, 2, 1}});
    CliServerTest::SetUp();
  }

  // Needs the base class's server_, which is constructed earlier; SetUp fills the script before
  // the base SetUp runs.
  test::DywqScript script_{server_};
};

TEST_F(QaCliSignalsTest, SignalListNewestFirst) {
  const CliRun run = Run({"signals", "47", "--from", "20240101", "--to", "20240131"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  const size_t newer = run.out.find("600001\t");
  const size_t older = run.out.find("600000\t");
  ASSERT_NE(newer, std::string::npos) << run.out;
  ASSERT_NE(older, std::string::npos) << run.out;
  // Compares positions in the output: 600001 is dated 20240105 and must come before 600000 of
  // 20240102, although the script lists them the other way round.
  EXPECT_LT(newer, older);
  EXPECT_EQ(run.out.find("600002\t"), std::string::npos);  // before --from
  // The closing count covers only what passed the range, 2 of the 3 scripted signals.
  EXPECT_NE(run.out.find("signals 47 2\n"), std::string::npos);
  EXPECT_EQ(Run({"signals", "200"}).status, kExitUsage);
}

TEST_F(QaCliSignalsTest, SignalItemsWriteTheItemFile) {
  const CliRun run = Run({"signal-items", "600000", "47", "--all"});
  ASSERT_EQ(run.status, kExitOk) << run.err;
  EXPECT_NE(run.out.find("items 600000 2\n"), std::string::npos) << run.out;
  std::vector<RDataRecord_DYWQ_ZB_A> back;
  // Reads through the same path function and reader the program has, so both the file's place and
  // its format are checked.
  EXPECT_TRUE(ReadZnjgFile(GetZnjgFileNameOfCode(600000, 0, 0, true, false, 47), 47, 0, back, 0));
  EXPECT_EQ(back.size(), 2u);
  // The signal number is required; a stock code alone is a usage error.
  EXPECT_EQ(Run({"signal-items", "600000"}).status, kExitUsage);
}

}  // namespace
}  // namespace qa::cli
