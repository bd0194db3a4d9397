// `qa-cli view hints` and `qa-cli view pictures`: their state lines and
// pictures, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Runs two headless views and checks the state lines they dump. The hints test reads window sizes
// and box positions out of the dump and uses them to pick a pixel in the saved picture, so the
// dump and the painting have to agree. The pictures test looks for chosen lines describing images
// and signal choices, then passes a malformed signal.
TEST(QaCliHintViewsTest, HintWindowsAndTextListsAreDumpedAndDrawn) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("hints.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "hints", "--size", "800x600", "--stable-fonts", "--dump",
                            "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  std::vector<std::string> classes;
  int wbk_w = 0, wbk_h = 0, tsxx_w = 0, tsxx_h = 0;
  int box_l = 0, box_t = 0, box_w = 0, box_h = 0;
  // Counts the text lists as they are read; the box values are taken from the first one, while its
  // count is still 0.
  int textlists = 0;
  // The first word decides how a line is read, and lines starting with other words, such as the
  // picture path, are passed over.
  for (const std::string& l : lines) {
    std::istringstream in(l);
    std::string what, cls;
    in >> what;
    if (what == "hint") {
      int w = 0, h = 0;
      in >> cls >> w >> h;
      classes.push_back(cls);
      // The comma joins both assignments into one statement, so width and height are both guarded
      // by the if.
      if (cls == "THintWindow_WBK") wbk_w = w, wbk_h = h;
      if (cls == "THintWindow_DYWQ_TSXX") tsxx_w = w, tsxx_h = h;
    } else if (what == "textlist" && textlists++ == 0) {
      in >> box_l >> box_t >> box_w >> box_h;
    }
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"THintWindow_DYWQ_ZB", "THintWindow_KXBZ", "THintWindow_DYWQ_ZB_NEW",
                                               "THintWindow_WBK", "THintWindow_DYWQ_TSXX",
                                               "THintWindow_DYWQ_TSXX_A"}));
  // Both windows are measured in the same run, so this compares their difference and not fixed
  // sizes.
  EXPECT_EQ(tsxx_w, wbk_w + 6);
  EXPECT_EQ(tsxx_h, wbk_h + 4);
  // The box asked for at (780, 580) opens left of and above the point.
  EXPECT_EQ(textlists, 2);
  // At 200 wide, a box opening rightwards from x 780 would end at 980, past the 800 wide form. Its
  // right edge is therefore at 780 and its left at 580.
  EXPECT_EQ(box_w, 200);
  EXPECT_EQ(box_l + box_w, 780);
  EXPECT_EQ(box_t + box_h, 580);
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png)) << picture.Error();
  EXPECT_EQ(picture.Pixel(box_l + 3, box_t + 3), 0xFFFFFFu);  // the box's white ground
}

TEST(QaCliHintViewsTest, PicturesAndSignalChoices) {
  test::TempDir dir(true);
  const std::string png = dir.Sub("pictures.png");
  const CliRun r = RunArgs({"--home", dir.path(), "view", "pictures", "--signal", "1,0x0101,1", "--signal",
                            "3,0x30,3", "--signal", "4,0,1", "--signal", "0,0,2", "--dump", "--png", png});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // States may be given in hex but are dumped in decimal: 0x0101 comes back as 257 and 0x30 as 48.
  // The last number is -1 both where no image is chosen and where the name is a single picture.
  for (const char* want : {"picture imgSSXH_XSJT_RED_DIF 20 20", "list ilSSXH_XXJT_Blue_BAR 12 20 20",
                           "picture imgMGZH 56 32", "picture imgCFQ3 25 85", "picture imgDYWQ_ZBWB_BZ 9 10",
                           "signal 1 257 1 ilSSXH_XSJT_RED_DIF 10", "signal 3 48 3 ilSSXH_XXJT_Red_DIF 3",
                           "signal 4 0 1 none -1", "signal 0 0 2 imgSSXH_XSJT_Blue_BAR -1"}) {
    EXPECT_TRUE(HasLine(lines, want)) << want << "\n" << r.out;
  }
  // rfind with position 0 matches at the start of the line only, so "list " further along is not
  // counted.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("list ", 0) == 0; }),
            8);

  // "x" is not a number, so the state field is refused and the message shows the expected form.
  const CliRun bad = RunArgs({"--home", dir.path(), "view", "pictures", "--signal", "1,x,1", "--png", png});
  EXPECT_EQ(bad.status, kExitUsage);
  EXPECT_NE(bad.err.find("--signal POS,STATE,KINDS"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace qa::cli
