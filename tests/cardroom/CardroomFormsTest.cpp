/*
 * Exercises the card room's small windows and its two logs directly, with no server involved. The
 * window tests build a form on the fixture's screen, call its methods and read back captions,
 * enabled states and modal results. The log test calls logging functions that take no path and
 * finds their files in the fixture's temporary folder.
 */
#include "cardroom/KuoForms.h"

#include <gtest/gtest.h>

#include "cardroom/KuoLog.h"
#include "cardroom/KuoMainFrm.h"
#include "cardroom/WaitFrm.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "tests/support/TempDir.h"

namespace qa::cardroom {
namespace {

class CardroomFormsTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the folder outlives the loop and the screen.
  test::TempDir dir_{true};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
};

TEST_F(CardroomFormsTest, TheWaitWindowSaysEachStep) {
  TWaitForm wait(&screen_);
  EXPECT_FALSE(wait.Visible());
  // Steps 1 to 5 have their own text; 6 and 99 both expect bare dots, so a number past the known
  // ones still shows the window.
  const std::vector<std::pair<uint32_t, const char*>> steps = {
      {1, "正在验证用户信息......"}, {2, "正在读取房间信息......"},   {3, "正在自动进贡,吃贡......"},
      {4, "正在读取发牌数据......"}, {5, "正在读取打牌信息......"}, {6, "......"}, {99, "......"}};
  for (const auto& [step, text] : steps) {
    wait.ShowStep(step);
    EXPECT_TRUE(wait.Visible()) << step;
    EXPECT_EQ(wait.LabelText(), text);
  }
  // Zero hides the window instead of showing a text.
  wait.ShowStep(0);
  EXPECT_FALSE(wait.Visible());
}

TEST_F(CardroomFormsTest, TheSmallWindowsBehaveAsTheirButtonsSay) {
  TFrmSetRule rule(&screen_);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(rule.Rule(i).Checked());
  rule.SetBoolLook(true);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(rule.Rule(i).Enabled());
  rule.SetBoolLook(false);
  EXPECT_TRUE(rule.Rule(4).Enabled());

  TfrmChat chat(&screen_, "李四");
  EXPECT_EQ(chat.Message().MaxLength(), 200);
  chat.Send();
  EXPECT_EQ(chat.ModalResult(), kMrNone) << "an empty message sends nothing";
  chat.Message().SetText("你好");
  chat.Send();
  EXPECT_EQ(chat.ModalResult(), kMrOk);

  TKuoSites sites;
  sites.phone = "010-0000";
  sites.credit = "感谢";
  TFrmAbout about(&screen_, sites, "1.2.3.4", nullptr);
  EXPECT_EQ(about.VersionText(), "版本号：1.2.3.4");
  // Read before ShowCredit, which replaces the caption and also moves the line up.
  const int top = about.PhoneLine().Top();
  EXPECT_EQ(about.PhoneLine().Caption(), "技术支持：010-0000");
  about.ShowCredit();
  EXPECT_EQ(about.PhoneLine().Caption(), "感谢");
  EXPECT_EQ(about.PhoneLine().Top(), top - 15);
}

TEST_F(CardroomFormsTest, TheTwoLogsStayTwoFiles) {
  // The two names differ only in the case of one letter, so this needs a case-sensitive file
  // system.
  AppendClientLog("异常一");
  LogError("错误一");
  ASSERT_TRUE(FileExists(dir_.Sub("KuoClient.log")));
  ASSERT_TRUE(FileExists(dir_.Sub("KuoClient.Log")));
  const std::string lines = dir_.Read("KuoClient.log");
  EXPECT_NE(lines.find(" 【异常一】\n"), std::string::npos);
  EXPECT_EQ(lines.find("错误一"), std::string::npos);
  TIniFile errors(dir_.Sub("KuoClient.Log"));
  const auto values = errors.ReadSectionValues("error");
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].second, "错误一");
  EXPECT_EQ(values[0].first.size(), 19u) << "yyyy-mm-dd hh:nn:ss";
}

}  // namespace
}  // namespace qa::cardroom
