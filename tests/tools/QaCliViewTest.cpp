// `qa-cli view`: the demo graph tree rendered headless, driven by the short
// input options, its state lines and picture; wrong usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

TEST(QaCliViewTest, GraphTreeFollowsTheMouseAndDrawsColouredRows) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("graphs.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "graphs", "--code", "000001", "--size", "600x400",
                            "--stable-fonts", "--settle", "200", "--click", "300,100", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.err.find("no server: local data"), std::string::npos);
  // The move over the cursor leaf reached its siblings through the
  // composites; the press reached every leaf.
  const std::string from = " code=000001 presses=1 mouse=97,100 from cursor";
  const std::vector<std::string> expected = {
      "graph root TCompositeStockGraph 0 0 600 400 showing",
      "graph root/0 TCompositeStockGraph 0 0 200 400 showing",
      "graph root/0/pairs DemoLeaf 0 0 200 200 showing" + from,
      "graph root/0/triples DemoLeaf 0 200 200 200 showing" + from,
      "graph root/1 TSplittreStockGraph 200 0 3 400 showing",
      "graph root/cursor DemoLeaf 203 0 397 400 showing" + from,
      png,
  };
  EXPECT_EQ(Lines(r.out), expected);

  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  ASSERT_EQ(picture.Width(), 600);
  const RDataRecord_ZBCS colours = DefaultIndicatorParams();
  // Values right-aligned at x = 97 (8 pixels a character), coloured against
  // the reference 10.40: "10.52" rises, "10.31" falls, "10.40" is flat.
  EXPECT_EQ(picture.Pixel(95, 20), colours.UpFontColor);
  EXPECT_EQ(picture.Pixel(95, 35), colours.DownFontColor);
  EXPECT_EQ(picture.Pixel(128, 250), colours.LastCloseFontColor);
  // The crosshair of the cursor leaf at the mouse.
  EXPECT_EQ(picture.Pixel(300, 300), colours.CurrentLineColor);
  EXPECT_EQ(picture.Pixel(450, 100), colours.CurrentLineColor);
  EXPECT_EQ(picture.Pixel(450, 300), colours.ImageBackColor);
}

TEST(QaCliViewTest, WrongUsageNamesTheKinds) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("v.png");
  const std::vector<std::vector<std::string>> cases = {
      {"view"},
      {"view", "nosuchkind", "--png", png},
      {"view", "graphs"},                               // neither --png nor --live
      {"view", "graphs", "--png", png, "--live"},       // both
      {"view", "graphs", "--size", "20x20", "--png", png},
      {"view", "graphs", "--click", "1", "--png", png},
      {"view", "graphs", "--unknown", "--png", png},  // passed to the kind, which refuses it
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = {"--home", dir.path()};
    full.insert(full.end(), args.begin(), args.end());
    const CliRun r = RunArgs(full);
    EXPECT_EQ(r.status, kExitUsage) << args.size() << " " << args.back();
    EXPECT_NE(r.err.find("graphs"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qa::cli
