// `qa-cli window main --menu` with an entry that opens no dialog (a list
// command): the window's own picture is the PNG, status panel 0 counts the
// list, and the exit picture the close shows is answered, never taken for
// the entry's dialog nor left unscripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"
#include "tests/support/SyntheticMarket.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

TEST(QaCliWindowMainListTest, ListCommandFromTheMenuShowsTheListAndNoBox) {
  test::TempDir dir{true};
  constexpr int kStocks = 40;
  const test::SyntheticMarket market(kStocks);
  ASSERT_FALSE(market.WriteStockCodeFile(dir.path()).empty());
  dir.Write("QaStock.ini", "[Server]\nAutoConnect=0\n");
  const std::string png = dir.Sub("list.png");
  const CliRun r = RunArgs({"--home", dir.path(), "window", "main", "--menu", "股票类别/全部股票", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  auto has = [&](const std::string& line) {
    for (const auto& l : lines) {
      if (l == line) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("menu 股票类别/全部股票")) << r.out;
  EXPECT_TRUE(has("panel 0 总共" + std::to_string(kStocks) + "只股票")) << r.out;
  EXPECT_TRUE(has("mode 1 数据列表（多股行情）")) << r.out;
  EXPECT_TRUE(has("png " + png)) << r.out;
  // The entry opened no dialog; the close's exit picture (borderless, no
  // caption) was answered.
  for (const std::string& l : lines) EXPECT_NE(l.rfind("dialog ", 0), 0u) << l;
  EXPECT_TRUE(has("form \"\" \"\" result 1")) << r.out;
  EXPECT_FALSE(has("form \"\" \"\" UNSCRIPTED")) << r.out;
  // The PNG is the window with the list: its grid fills the display area
  // in the grid colours, not a grey box.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  int black = 0, all = 0;
  for (int y = picture.Height() * 3 / 4 - 20; y < picture.Height() * 3 / 4 + 20; ++y) {
    for (int x = picture.Width() / 4; x < picture.Width() * 3 / 4; ++x, ++all) black += picture.Pixel(x, y) == kColorBlack;
  }
  EXPECT_GT(black, all / 2);
}

}  // namespace
}  // namespace qa::cli
