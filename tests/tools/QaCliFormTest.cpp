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

// Drives the startup and form commands with RunArgs and checks the exit status, the printed lines
// and, for the splash, the saved picture. The form command takes its options as a script, worked
// through in order, and reports dialogs, message boxes and the form's final state as text. The
// last test registers a form class of its own, whose buttons open a dialog and a message box, to
// show that later options reach whatever an earlier click opened. That class has to be registered
// before the run that names it.
TEST(QaCliStartupCommandTest, PrintsEachValueAndTheStockListBox) {
  test::TempDir dir(true);
  dir.Write("QaStock.ini", "[Setting]\nKLineNumber=10\n");
  const CliRun r = RunArgs({"--home", dir.path(), "startup"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(Lines(r.out), "ServerName=华北云服务器")) << r.out;
  EXPECT_TRUE(HasLine(Lines(r.out), "KLineNumber=20")) << r.out;  // held within 20..300
  EXPECT_TRUE(HasLine(Lines(r.out), "ServerCount=4")) << r.out;
  EXPECT_TRUE(HasLine(Lines(r.out), "HighLowDataVersion=-1")) << r.out;
  // The home folder holds no stock data, so this box is part of the expected report. The literal's
  // double backslash matches a printed backslash and r, which keeps the box text on one line.
  EXPECT_TRUE(HasLine(Lines(r.out),
                      "box 澜岳丰盈大趋势炒股软件 V1.0 2026 : 股票代码资料被破坏，无法装载股票数据，程序可能无法正常运行。"
                      "\\r请立即连接服务器下载最新股票数据!"))
      << r.out;
  // The box doesn't stop the start-up: the run still ends with "ready" and status 0.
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
  // The picture must have the size that the dump gives for the form, 800 by 500.
  EXPECT_EQ(picture.Width(), 800);
  EXPECT_EQ(picture.Height(), 500);
}

TEST(QaCliFormCommandTest, TheExitConfirmationAnswersOkOnlyByItsButton) {
  test::TempDir dir(true);
  CliRun r = RunArgs({"--home", dir.path(), "form", "TfrmQaAdClose", "--click", "继续退出"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The click sets the result to 1 but the form is still reported as open, unlike the splash,
  // which ends as closed. Waiting without a click leaves the result at 0.
  EXPECT_EQ(Lines(r.out).back(), "open result 1");
  r = RunArgs({"--home", dir.path(), "form", "TfrmQaAdClose", "--wait", "1"});
  EXPECT_EQ(Lines(r.out).back(), "open result 0");
}

TEST(QaCliFormCommandTest, WrongUse) {
  test::TempDir dir(true);
  const CliRun unknown = RunArgs({"--home", dir.path(), "form", "TNoSuchFrm"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("TStartFrm"), std::string::npos) << unknown.err;  // the registered names
  // A caption that matches no button fails while the form is being driven, status 1. A bad
  // --answer value or a missing form name is wrong usage, status 2.
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form", "TStartFrm", "--click", "nothing"}).status, 1);
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form", "TStartFrm", "--answer", "maybe"}).status, 2);
  EXPECT_EQ(RunArgs({"--home", dir.path(), "form"}).status, 2);
}

}  // namespace
}  // namespace qa::cli

#include "app/Forms.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"

namespace qa::cli {
namespace {

// A form whose buttons open a dialog with an edit, and ask a question; the
// caption shows what came back.
class OpenerFormOfCliTest : public TCustomForm {
 public:
  OpenerFormOfCliTest() {
    SetCaption("opener");
    SetClientSize(300, 200);
    TButton& open = Add<TButton>();
    open.SetCaption("打开");
    open.SetBounds(10, 10, 80, 24);
    open.SetOnClick([this](TControl&) {
      TCustomForm dialog;
      dialog.SetCaption("对话框");
      dialog.SetClientSize(200, 100);
      TEdit& edit = dialog.Add<TEdit>();
      // The name is what "--set e=abc" uses to find this edit.
      edit.SetName("e");
      TButton& ok = dialog.Add<TButton>();
      ok.SetCaption("确定");
      ok.SetTop(40);
      ok.SetModalResult(kMrOk);
      // The handler stays inside this call until the dialog ends, so the options that fill the
      // edit and click 确定 must take effect during it. The dialog is a local object and still alive
      // on the next line, where the edit's text is read.
      const TModalResult r = dialog.ShowModal();
      SetCaption("got " + edit.Text() + " " + std::to_string(r));
    });
    TButton& ask = Add<TButton>();
    ask.SetCaption("问");
    ask.SetBounds(10, 40, 80, 24);
    ask.SetOnClick([this](TControl&) {
      SetCaption(MessageBox("继续？", "提问", kMbYesNo) == kIdYes ? "yes" : "no");
    });
  }
};

TEST(QaCliFormCommandTest, OptionsAfterAClickDriveTheDialogItOpened) {
  app::RegisterFormClass("TOpenerOfCliTest",
                         [](const std::string&) { return std::make_unique<OpenerFormOfCliTest>(); });
  test::TempDir dir(true);
  // --answer comes before the click on 问 because the box opens inside that click's handler and
  // needs its reply ready by then.
  CliRun r = RunArgs({"--home", dir.path(), "form", "TOpenerOfCliTest", "--click", "打开", "--set", "e=abc",
                      "--click", "确定", "--answer", "yes", "--click", "问", "--dump"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "dialog 对话框");
  EXPECT_EQ(lines[1], "dialog 对话框 result 1");
  EXPECT_EQ(lines[2], "box 提问: 继续？ -> yes");
  // Only the start of the line is compared, since more follows the caption. The caption is "yes"
  // because the second button's handler overwrote the "got abc 1" set after the dialog.
  EXPECT_EQ(lines[3].rfind("OpenerFormOfCliTest caption=\"yes\"", 0), 0u) << lines[3];
  // Options that run out leave the dialog cancelled; a box without an
  // answer is printed and closed its way out.
  r = RunArgs({"--home", dir.path(), "form", "TOpenerOfCliTest", "--click", "打开", "--set", "e=x"});
  lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[1], "dialog 对话框 result 2");
  r = RunArgs({"--home", dir.path(), "form", "TOpenerOfCliTest", "--click", "问", "--dump"});
  lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0], "box 提问: 继续？ -> UNSCRIPTED");
  EXPECT_EQ(lines[1].rfind("OpenerFormOfCliTest caption=\"no\"", 0), 0u) << lines[1];
  // The class is removed again so the name doesn't stay registered for tests that run later in the
  // same process.
  app::UnregisterFormClass("TOpenerOfCliTest");
}

}  // namespace
}  // namespace qa::cli
