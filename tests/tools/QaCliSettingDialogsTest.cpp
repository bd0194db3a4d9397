// `qa-cli form` on the settings dialogs: the start-up registers them, the
// argument picks the page, and the picture shows the stored colours.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Image.h"
#include "tests/support/TempDir.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

// Opens settings dialogs through `form` and checks their control dump and one picture. This helper
// drops a dump line's indent and then asks for the whole rest to be equal, so controls match at
// any depth but extra words at the end do not. The first test stores a colour, opens one page by
// its argument, and checks both the dump and a pixel. The second goes through a table of dialogs
// and looks for one known control in each.
bool HasLineStarting(const std::string& out, const std::string& start) {
  for (const std::string& line : Lines(out)) {
    if (line.find_first_not_of(' ') != std::string::npos && line.substr(line.find_first_not_of(' ')) == start) {
      return true;
    }
  }
  return false;
}

TEST(QaCliSettingDialogsTest, SystemSettingsPageAndItsColours) {
  test::TempDir dir(true);
  // 1193046 is 0x123456, the value the pixel check expects; its three bytes differ, so a swapped
  // channel would show.
  dir.Write("QaStock.ini", "[Color]\nUpKline=1193046\n");
  const std::string png = dir.Sub("sys.png");
  const CliRun r = RunArgs({"--home", dir.path(), "form", "TSysSettingFrm", "--arg", "1", "--dump", "--png", png});
  ASSERT_EQ(r.status, 0) << r.err;
  // Matches only without "hidden" at the end, which proves that argument 1 shows this page and not
  // the network page.
  EXPECT_TRUE(HasLineStarting(r.out, "TTabSheet caption=\"K线图颜色设置\" 4 24 418 320")) << r.out;
  EXPECT_TRUE(HasLineStarting(r.out, "TTabSheet caption=\"网络设置\" 4 24 418 320 hidden")) << r.out;
  TBitmap picture;
  ASSERT_TRUE(picture.LoadFromFile(png));
  // pgc1 at (166, 8), its sheet at (4, 24), pnlUpKlineColor at (16, 16).
  EXPECT_EQ(picture.Pixel(166 + 4 + 16 + 4, 8 + 24 + 16 + 4), 0x123456u);
}

TEST(QaCliSettingDialogsTest, EveryDialogIsInTheFormList) {
  test::TempDir dir(true);
  const struct {
    const char* form;
    // An empty argument is still passed after --arg, so the option never lacks its value.
    const char* arg;
    const char* line;
  } cases[] = {
      {"TParamSetupFrm", "10", "TTabSheet name=tsBOLL caption=\"ＢＯＬＬ\" 4 24 636 352"},
      {"TGridFieldFrm", "0", "TListBox name=lbField 8 20 164 336"},
      {"TGridStyleDeleteFrm", "0", "TComboBox name=cbGridStyle 12 22 220 21"},
      {"TQaSignalParamFrm", "", "TEdit name=yUpLimit caption=\"0.0800\" 48 16 72 21"},
      {"TForecastBuySignalFrm", "", "TEdit name=yMarkup 460 100 40 21"},
  };
  for (const auto& c : cases) {
    const CliRun r = RunArgs({"--home", dir.path(), "form", c.form, "--arg", c.arg, "--dump"});
    ASSERT_EQ(r.status, 0) << c.form << r.err;
    EXPECT_TRUE(HasLineStarting(r.out, c.line)) << c.form << '\n' << r.out;
  }
}

}  // namespace
}  // namespace qa::cli
