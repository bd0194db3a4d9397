// `qa-cli startup` and `qa-cli form`: the global start-up's report and a
// form of the program's form list driven headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

bool HasLine(const std::string& out, const std::string& line) {
  const std::vector<std::string> lines = Lines(out);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(QaCliStartupCommandTest, PrintsEachValueAndTheStockListBox) {
  test::TempDir dir(true);
  dir.Write("QaStock.ini", "[Setting]\nKLineNumber=10\n");
  const CliRun r = RunArgs({"--home", dir.path(), "startup"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, "ServerName=华北云服务器")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "KLineNumber=20")) << r.out;  // held within 20..300
  EXPECT_TRUE(HasLine(r.out, "ServerCount=4")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "HighLowDataVersion=-1")) << r.out;
  EXPECT_TRUE(HasLine(r.out,
                      "box 澜岳丰盈大趋势炒股软件 V1.0 2026 : 股票代码资料被破坏，无法装载股票数据，程序可能无法正常运行。"
                      "\\r请立即连接服务器下载最新股票数据!"))
      << r.out;
  EXPECT_EQ(Lines(r.out).back(), "ready");
  EXPECT_EQ(RunArgs({"--home", dir.path(), "startup", "x"}).status, 2);
}

TEST(QaCliFormCommandTest, TheSplashClosesAfterItsTimeAndRenders) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("start.png");
  const CliRun r = RunArgs({"--home", dir.path(), "form", "TStartFrm", "--dump", "--png", png, "--wait", "5"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "TStartFrm caption=\"TStartFrm\" 240 150 800 500");
  EXPECT_EQ(lines[1], "  TImage 0 0 800 500");
  EXPECT_EQ(lines.back(), "closed result 0");
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 500);
}

TEST(QaCliFormCommandTest, TheExitConfirmationAnswersOkOnlyByItsButton) {
  test::TempDir dir(true);
  CliRun r = RunArgs({"--home", dir.path(), "form", "TfrmQaAdClose", "--click", "继续退出"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).back(), "open result 1");
  r = RunArgs({"--home", dir.path(), "form", "TfrmQaAdClose", "--wait", "1"});
  EXPECT_EQ(Lines(r.out).back(), "open result 0");
}

TEST(QaCliFormCommandTest, WrongUse) {
  test::TempDir dir(true);
  const CliRun unknown = RunArgs({"--home", dir.path(), "form", "TNoSuchFrm"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("TStartFrm"), std::string::npos) << unknown.err;  // the registered names
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form", "TStartFrm", "--click", "nothing"}).status, 1);
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form", "TStartFrm", "--answer", "maybe"}).status, 2);
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form"}).status, 2);
}

}  // namespace
}  // namespace qa::cli
