// `qa-cli window main --popup MENU/PATH`: the entry of a display-area popup
// runs after the code, as the user's pick; a missing menu or entry fails.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

TEST(QaCliWindowPopupTest, TheEntryRunsAfterTheCodeAndAMissingOneFails) {
  test::TempDir dir{true};
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  const std::string png = dir.Sub("main.png");
  struct Case {
    const char* popup;
    int status;
    const char* want;
  } cases[] = {
      {"mImagePopupMenu/K线周期/周线", kExitOk, "period 1"},
      {"mImagePopupMenu/K线周期/自定义/5天", kExitOk, "period 3"},
      {"mImagePopupMenu/K线周期/没有", kExitFailure, "no entry"},
      {"NoSuchMenu/返回", kExitFailure, "no popup menu NoSuchMenu"},
  };
  for (const Case& c : cases) {
    const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--code", "600000", "--popup", c.popup,
                              "--png", png});
    EXPECT_EQ(r.status, c.status) << c.popup << r.err;
    EXPECT_NE((r.out + r.err).find(c.want), std::string::npos) << c.popup << "\n" << r.out << r.err;
    if (c.status == kExitOk) EXPECT_NE(r.out.find(std::string("popup ") + c.popup), std::string::npos);
  }
}

}  // namespace
}  // namespace qa::cli
