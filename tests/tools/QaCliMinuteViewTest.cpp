// `qa-cli view minute` and `view ticklist`: the intraday chart with its data
// box and the tick lists rendered headless from a synthetic day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

TEST(QaCliMinuteViewTest, ChartWithCursorAndBox) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("minute.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "minute", "600000", "--size", "900x500", "--stable-fonts",
                            "--settle", "200", "--keys", "End", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> expected = {
      "sections 8",           "points 242",        "records 242",        "average 1",
      "prev-close 10000",     "price-high 10100",  "price-low 9900",     "price-rect 70 20 846 326",
      "prev-close-y 173",     "cursor-x 845",      "box-height 290 shown", png,
  };
  EXPECT_EQ(Lines(r.out), expected);
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  // The last point sits on the plot's right frame: the cursor line is XORed onto it.
  EXPECT_EQ(picture.Pixel(845, 25), colours.CurrentLineColor ^ colours.MinGridLineColor);
  EXPECT_EQ(picture.Pixel(844, 25), colours.ImageBackColor);
  // The previous close: a 2-pixel line.
  EXPECT_EQ(picture.Pixel(800, 173), colours.MinGridLineColor);

  const CliRun bad = RunArgs({"--home", dir.path(), "view", "minute", "--days", "0", "--png", png});
  EXPECT_EQ(bad.status, kExitUsage);
}

TEST(QaCliMinuteViewTest, PagedTickList) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("ticks.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "ticklist", "600000", "--all", "--size", "300x300",
                            "--settle", "200", "--keys", "Up", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> expected = {"ticks 242", "page-start 202", "page-rows 20", "first-shown 202", png};
  EXPECT_EQ(Lines(r.out), expected);
}

}  // namespace
}  // namespace qa::cli
