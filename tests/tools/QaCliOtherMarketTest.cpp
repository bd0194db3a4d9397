// `qa-cli other-market` and `qa-cli chart` of a prefixed code, with our
// other-market libraries beside the test program (no quote server).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) cells.push_back(cell);
  return cells;
}

class QaCliOtherMarketTest : public ::testing::Test {
 protected:
  void TearDown() override { GetStockManager().ClearStocks(); }
  test::TempDir dir_;
};

TEST_F(QaCliOtherMarketTest, ListsEachMarketWithGroupsAndBoards) {
  struct Case {
    const char* market;
    size_t lines;
    const char* first;
  } cases[] = {{"HK", 10, "hk00001\t港A长和\tHK\tZB"},
               {"USA", 7, "usABC\t美股ABC\tUSA\tNYSE"},
               {"QQ", 7, "usSPX\t标普500\tUSA\tMZ"}};  // a "us" code of the QQ list is a US stock
  for (const Case& c : cases) {
    SCOPED_TRACE(c.market);
    GetStockManager().ClearStocks();
    const CliRun r = RunArgs({"--home", dir_.path(), "other-market", "list", c.market});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[0], c.first);
  }
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"other-market", "list", "SH_SZ"},
                                             {"other-market", "list"},
                                             {"other-market", "quote", "600000"},
                                             {"other-market", "show", "HK"}}) {
    std::vector<std::string> args = {"--home", dir_.path()};
    args.insert(args.end(), bad.begin(), bad.end());
    EXPECT_EQ(RunArgs(args).status, kExitUsage);
  }
}

TEST_F(QaCliOtherMarketTest, QuotesAPrefixedCodeThroughTheProviderCallback) {
  const CliRun r = RunArgs({"--home", dir_.path(), "other-market", "quote", "usBCD"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const auto cells = Cells(Lines(r.out).at(0));
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0], "usBCD");
  EXPECT_EQ(cells[1], "美股BCD");
  EXPECT_EQ(cells[2].size(), 8u);
  // The provider runs on the wall clock: before the day's first trade the
  // last price and the volume are still 0, the previous close never is.
  EXPECT_GE(std::stod(cells[4]), 0.0);
  EXPECT_GT(std::stod(cells[5]), 0.0);
  EXPECT_GE(std::stoll(cells[6]), 0);
  const CliRun unknown = RunArgs({"--home", dir_.path(), "other-market", "quote", "hkNOPE"});
  EXPECT_EQ(unknown.status, kExitFailure);
}

TEST_F(QaCliOtherMarketTest, ChartOfAPrefixedCodeDrawsItsBars) {
  const std::string png = JoinPath(dir_.path(), "hk.png");
  const CliRun r = RunArgs({"--home", dir_.path(), "chart", "hk00005", "--size", "600x400", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.err.find("no day bars"), std::string::npos) << r.err;
  TBitmap image;
  ASSERT_TRUE(image.LoadFromFile(png));
  // Candles are drawn in red or green on the black background of the price pane.
  int coloured = 0;
  for (int y = 0; y < image.Height() / 2; ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.PixelArgb(x, y);
      const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      if ((red > 200 && green < 80 && blue < 80) || (green > 200 && red < 80 && blue < 80)) ++coloured;
    }
  EXPECT_GT(coloured, 500);
}

}  // namespace
}  // namespace qa::cli
