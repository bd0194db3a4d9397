// `qa-cli view minuteview|multi|compare|list|indexstrip|platemenu`: the
// views of the display area driven by keys and clicks, with their state
// lines; wrong arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// The dump lines of one run (the picture path and the "no server" line off).
std::vector<std::string> ViewDump(const std::vector<std::string>& view_args) {
  // A new folder for each call, so no run sees files left by another.
  test::TempDir dir(true);
  std::vector<std::string> args = {"--home", dir.path(), "view"};
  args.insert(args.end(), view_args.begin(), view_args.end());
  const std::string png = dir.Sub("v.png");
  args.insert(args.end(), {"--settle", "100", "--dump", "--png", png});
  const CliRun r = RunArgs(args);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; a failed run still hands back its lines.
  EXPECT_EQ(r.status, kExitOk) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  // The path differs from run to run, so it has to go before dumps are compared with fixed text.
  if (!lines.empty() && lines.back() == png) lines.pop_back();
  return lines;
}

TEST(QaCliViewFamilyTest, MinuteViewKeysSwitchModesAndDays) {
  std::vector<std::string> keys(11, "Ctrl+Down");
  std::string eleven;
  // Joins the presses with commas. From 1 day, eleven presses would reach 12, but the expected
  // dump stops at 10, which tests the upper limit.
  for (const std::string& k : keys) eleven += (eleven.empty() ? "" : ",") + k;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> dump;
  };
  const std::vector<Case> cases = {
      {{"minuteview", "600000", "--keys", "F2"}, {"mode 1", "days 1", "code 600000"}},
      {{"minuteview", "600000", "--keys", "F2,Escape"}, {"mode 0", "days 1", "code 600000"}},
      {{"minuteview", "600000", "--keys", eleven}, {"mode 0", "days 10", "code 600000"}},
      {{"minuteview", "399001", "--days", "3", "--keys", "Ctrl+Up"}, {"mode 0", "days 2", "code 399001"}},
  };
  for (const Case& c : cases) {
    // Names the failing row by its key list, the last argument.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(ViewDump(c.args), c.dump);
  }
}

TEST(QaCliViewFamilyTest, MultiStockViewsPageAndCompare) {
  const std::vector<std::string> page = ViewDump({"multi", "9", "--keys", "PageDown"});
  // Nine panel lines and the focus line. A 1280 x 800 area gives cells of 1280 / 3 = 426 by 800 /
  // 3 = 266, and the last column and row take the rest: 1280 - 852 = 428 and 800 - 532 = 268. The
  // dash marks a cell without a stock.
  ASSERT_EQ(page.size(), 10u);
  EXPECT_EQ(page[0], "panel 0 600009 0 0 426 266");
  EXPECT_EQ(page[8], "panel 8 - 852 532 428 268");
  EXPECT_EQ(page[9], "focus 0");
  const std::vector<std::string> end = ViewDump({"multi", "4", "--list", "600000,600001,000001,600036,600519",
                                                 "--keys", "End"});
  ASSERT_EQ(end.size(), 5u);
  // With five stocks and four panels, End shows the last four, from 600001 to 600519, and not a
  // second page holding one stock.
  EXPECT_EQ(end[0], "panel 0 600001 0 0 640 400");
  EXPECT_EQ(end[3], "panel 3 600519 640 400 640 400");
  const std::vector<std::string> compare = ViewDump({"compare", "600036"});
  ASSERT_EQ(compare.size(), 5u);
  // Fifteen characters cover the panel number, the code and the space after it; the rectangle is
  // left unchecked.
  EXPECT_EQ(compare[0].substr(0, 15), "panel 0 600036 ");
  EXPECT_EQ(compare[1].substr(0, 15), "panel 1 490001 ");
  EXPECT_EQ(compare[3].substr(0, 15), "panel 3 399006 ");
}

TEST(QaCliViewFamilyTest, ListsStripAndPlateMenu) {
  const std::vector<std::string> rank8 = ViewDump({"list", "rank8", "81", "--size", "1003x600", "--keys", "Left"});
  ASSERT_EQ(rank8.size(), 10u);
  // The last column reaches the right edge exactly: 660 + 343 = 1003.
  EXPECT_EQ(rank8[2], "panel 2 - 660 0 343 200");
  EXPECT_EQ(rank8[9], "focus 8");
  const std::vector<std::string> strip = ViewDump({"indexstrip", "--size", "1003x600"});
  // 1003 / 4 = 250 for the first three panels; the last one takes 1003 - 750 = 253, so no gap is
  // left at the right.
  EXPECT_EQ(strip, (std::vector<std::string>{"panel 0 490001 0 0 250 24", "panel 1 399001 250 0 250 24",
                                             "panel 2 399005 500 0 250 24", "panel 3 399006 750 0 253 24"}));

  const std::vector<std::string> menu = ViewDump({"platemenu", "--click", "50,72"});
  ASSERT_EQ(menu.size(), 37u);
  EXPECT_EQ(menu[0], "item 行业 0");
  EXPECT_EQ(menu[30], "item 行业/行业30 0");
  // The sub-items line up with their dump index, and the flag at the end of the line turns from 0
  // to 1 between the 30th and the 31st.
  EXPECT_EQ(menu[31], "item 行业/行业31 1");
  EXPECT_EQ(menu[35], "item 自选 0");
  // The line after the items names the plate that the click chose.
  EXPECT_EQ(menu[36], "plate 自选");
}

TEST(QaCliViewFamilyTest, WrongArgumentsAreRefused) {
  test::TempDir dir(true);
  // 11 days is one above the limit of 10 reached in the key test. The --list without codes is
  // followed directly by --png, and that must not pass as a valid call.
  const std::vector<std::vector<std::string>> cases = {
      {"minuteview"},          {"minuteview", "600000", "--days", "11"}, {"multi", "5"},
      {"multi", "9", "--list"}, {"compare"},                     {"list", "rank6", "x"},
      {"list", "daydata"},     {"indexstrip", "x"},                     {"platemenu", "x"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> full = {"--home", dir.path(), "view"};
    full.insert(full.end(), args.begin(), args.end());
    // A picture path is always given, so a refusal comes from the view's own arguments and not
    // from a missing output option.
    full.insert(full.end(), {"--png", dir.Sub("x.png")});
    EXPECT_EQ(RunArgs(full).status, kExitUsage) << args.front();
  }
}

}  // namespace
}  // namespace qa::cli
