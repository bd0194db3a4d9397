// `qa-cli window main --popup MENU/PATH`: the entry of a display-area popup
// runs after the code, as the user's pick; a missing menu or entry fails.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Form.h"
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
    if (c.status == kExitOk) {
      EXPECT_NE(r.out.find(std::string("popup ") + c.popup), std::string::npos);
    }
  }
}

// An entry that opens no dialog leaves no answer behind: the dialog of the
// --menu entry after it is still drawn and cancelled, not answered by the
// popup's leftover.
TEST(QaCliWindowPopupTest, AnEntryWithoutADialogLeavesTheNextDialogItsOwnAnswer) {
  test::TempDir dir{true};
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  const std::string png = dir.Sub("main.png");
  const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--code", "600000", "--popup",
                            "mImagePopupMenu/K线周期/周线", "--menu", "帮助(H)/投资理财安全警示", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.out.find("popup mImagePopupMenu/K线周期/周线"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dialog FrmInfo_LCAQ \"投资理财安全警示\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("png " + png), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("form \"投资理财安全警示\" \"FrmInfo_LCAQ\" result " + std::to_string(kMrCancel)), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace qa::cli
