// `qa-cli view grid`: the sample stock list sorted, its state lines, its
// text export and picture; wrong arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Runs the grid view on sample rows and compares its state lines, exported text and picture with
// fixed expectations. ReadFile opens the export in binary mode so that its CRLF line ends reach
// the comparison unchanged; a file that cannot be opened reads as an empty string. The second test
// covers refused arguments, then an export that fails although its arguments are well formed.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(QaCliGridTest, SortedStockListDumpsExportsAndPaints) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("grid.png");
  const std::string txt = dir.Sub("grid.txt");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "grid", "--rows", "5", "--sort", "4:desc", "--size",
                            "600x400", "--stable-fonts", "--settle", "200", "--dump", "--export", txt, "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // One sort line, one row count, five columns and two file paths make nine.
  ASSERT_EQ(lines.size(), 9u) << r.out;
  EXPECT_EQ(lines[0], "sort 4 desc");
  EXPECT_EQ(lines[1], "rows 5");
  const char* captions[] = {"序号", "代码", "名称", "最新", "涨跌幅"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(lines[2 + i].starts_with("col " + std::to_string(i) + " ")) << lines[2 + i];
    EXPECT_TRUE(lines[2 + i].ends_with(std::string(" ") + captions[i])) << lines[2 + i];
  }
  EXPECT_EQ(lines[7], txt);
  EXPECT_EQ(lines[8], png);

  // Rows by falling change; the number column counts the shown order.
  EXPECT_EQ(ReadFile(txt),
            "序号\t代码\t名称\t最新\t涨跌幅\t\r\n"
            "1\t600003\t样本4\t11.54\t4.00%\t\r\n"
            "2\t600002\t样本3\t12.52\t1.00%\t\r\n"
            "3\t600001\t样本2\t13.43\t-2.00%\t\r\n"
            "4\t600004\t样本5\t14.32\t-3.25%\t\r\n"
            "5\t600000\t样本1\t9.50\t-5.00%\t\r\n");

  // Five rows leave the bottom of the 400 pixel high picture free, so y 390 shows ground and not a
  // cell.
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  EXPECT_EQ(picture.Width(), 600);
  // Below the last row: the grid background of the global block.
  EXPECT_EQ(picture.Pixel(300, 390), DefaultIndicatorParams().GridBackColor);
}

TEST(QaCliGridTest, WrongArgumentsAreRefused) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("g.png");
  // The columns run from 0 to 4, so 5 is one past the last. A bare "0" lacks its direction, and
  // "up" is not an accepted one.
  const std::vector<std::vector<std::string>> cases = {
      {"--rows", "x"}, {"--rows", "-1"}, {"--sort", "0"}, {"--sort", "5:desc"}, {"--sort", "2:up"}, {"--wide"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = {"--home", dir.path(), "view", "grid"};
    full.insert(full.end(), args.begin(), args.end());
    // The picture path is given in each case, so its absence cannot be the reason for the refusal.
    full.insert(full.end(), {"--png", png});
    const CliRun r = RunArgs(full);
    EXPECT_EQ(r.status, kExitUsage) << args.front();
  }
  // A file that cannot be written fails the export.
  const CliRun r = RunArgs({"--home", dir.path(), "view", "grid", "--rows", "1", "--settle", "50", "--export",
                            dir.Sub("no/such/dir/g.txt"), "--png", png});
  // The exact status is left open; the message is what ties the failure to writing the file.
  EXPECT_NE(r.status, kExitOk);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace qa::cli
