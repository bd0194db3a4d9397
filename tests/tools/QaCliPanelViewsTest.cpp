// `qa-cli view fxtx`, `overview`, `distribution` and `highlow`: the dumps of
// the K-line panel's panes, the overview's shown graph, the distribution
// page's layout and the high/low view's labels (synthetic data, no server).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Each case runs in a program folder of its own: what one view saves (its
// panes, its tab) must not decide what the next one shows.
TEST(QaCliPanelViewsTest, DumpsOfTheFourKinds) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"fxtx", "600000", "--panes", "2", "--size", "800x600"}, {"panes 2", "pane 0 0 0 150", "pane 1 2 153 447"}},
      {{"fxtx", "600000", "--panes", "1", "--period", "4", "--size", "800x600"}, {"period 4", "pane 0 0 0 600"}},
      {{"overview", "000001", "--tab", "3", "--size", "300x400"}, {"tab 3", "code 399001"}},
      {{"overview", "000001", "--tab", "2", "--size", "300x400"}, {"graph TStockGraph_FXTX_A", "code 000001"}},
      {{"distribution", "600000", "--page", "--size", "1000x500"}, {"columns 3 21"}},
      {{"distribution", "600000", "--page", "--size", "1300x500"}, {"columns 4 21"}},
      {{"highlow", "1", "3", "600000", "--size", "700x500"},
       {"title 碧波通宝之高点(A3)", "row-label 0 60天", "col-label 0 成功率", "col-label 3 10%"}},
      {{"highlow", "2", "101", "600000", "--size", "700x500"}, {"title 碧波通宝之低点(B1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    test::TempDir dir(true);
    const std::string png = dir.Sub("view.png");
    std::vector<std::string> args = {"--home", dir.path(), "view"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.insert(args.end(), {"--stable-fonts", "--dump", "--png", png});
    const CliRun r = RunArgs(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    for (const std::string& want : c.lines) EXPECT_TRUE(HasLine(lines, want)) << want << "\n" << r.out;
  }
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"fxtx", "600000", "--panes", "0"}, {"highlow", "3", "1", "600000"}, {"overview"}}) {
    test::TempDir dir(true);
    const std::string png = dir.Sub("view.png");
    std::vector<std::string> args = {"--home", dir.path(), "view"};
    args.insert(args.end(), bad.begin(), bad.end());
    args.insert(args.end(), {"--png", png});
    EXPECT_EQ(RunArgs(args).status, kExitUsage) << bad[0];
  }
}

}  // namespace
}  // namespace qa::cli
