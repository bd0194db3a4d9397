// Message boxes (buttons, default, keys, drawing), the file and colour
// dialogs, and the script that answers every modal headless.
#include "platform/gfx/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Image.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// Drives message boxes and the file and colour dialogs without a user, either by sending keys and
// clicks to a box that is merely shown or by letting the script answer modal calls. A shown main
// form serves as the active window behind the dialogs. Answers are queued before the call that
// uses them, and a dialog that finds no fitting answer is closed with a fallback result and
// reported to unscripted_. Tests that provoke such reports check them and then empty the list. The
// layout tests render a box into a bitmap and look at single pixels.
class DialogsTest : public test::GuiTest {
 protected:
  DialogsTest() {
    main_.SetBounds(0, 0, 400, 300);
    main_.Show();
    script_.SetOnUnscripted([this](const std::string& what) { unscripted_.push_back(what); });
  }
  TForm main_;
  DialogScript script_;
  std::vector<std::string> unscripted_;
};

TEST_F(DialogsTest, BoxesHaveTheirButtonsDefaultsAndKeys) {
  struct Case {
    uint32_t flags;
    std::vector<int> ids;
    uint16_t key;
    int result;  // kMrNone: the key does nothing
  };
  // Escape gives OK on a box with only that button and Cancel where there is one, but does nothing
  // on a plain yes/no box, which has no neutral way out. Return takes the default button, so
  // kMbDefButton2 turns it into No.
  const Case cases[] = {
      {kMbOk, {kIdOk}, kVkReturn, kIdOk},
      {kMbOk, {kIdOk}, kVkEscape, kIdOk},
      {kMbOkCancel, {kIdOk, kIdCancel}, kVkReturn, kIdOk},
      {kMbOkCancel, {kIdOk, kIdCancel}, kVkEscape, kIdCancel},
      {kMbYesNo, {kIdYes, kIdNo}, kVkReturn, kIdYes},
      {kMbYesNo | kMbDefButton2, {kIdYes, kIdNo}, kVkReturn, kIdNo},
      {kMbYesNo, {kIdYes, kIdNo}, kVkEscape, kMrNone},
      {kMbYesNo, {kIdYes, kIdNo}, 'N', kIdNo},
      {kMbYesNoCancel | kMbDefButton3, {kIdYes, kIdNo, kIdCancel}, kVkReturn, kIdCancel},
  };
  for (const Case& c : cases) {
    TMessageForm box(&screen_, "正文", "标题", c.flags);
    EXPECT_EQ(box.ButtonIds(), c.ids) << c.flags;
    // Show does not wait as ShowModal would, so the key can be sent from here and the result read
    // directly.
    box.Show();
    screen_.PressKey(c.key);
    EXPECT_EQ(box.ModalResult(), c.result) << c.flags << " key " << c.key;
  }
  // Right moves the default; a click on a button presses it.
  TMessageForm box(&screen_, "正文", "标题", kMbOkCancel);
  box.Show();
  screen_.PressKey(kVkRight);
  // The arrow only moves the default and presses nothing, so the click on OK below still decides
  // the result.
  EXPECT_EQ(box.DefaultButton(), kIdCancel);
  TRect ok = box.ButtonRects()[0];
  // Button rectangles are relative to the form while clicks are in screen coordinates, so the
  // box's position is added.
  screen_.Click(box.Left() + ok.left + 5, box.Top() + ok.top + 5);
  EXPECT_EQ(box.ModalResult(), kIdOk);
}

TEST_F(DialogsTest, TheBoxIsOurOwnFormWithIconTextAndButtons) {
  TMessageForm box(&screen_, "请先连接服务器，再更新数据！", "澜岳丰盈大趋势炒股软件 V1.0 2026 ",
                   kMbOk | kMbIconError);
  // The fixture's screen is 1024 pixels wide.
  EXPECT_EQ(box.Left(), (1024 - box.Width()) / 2) << "centred on the screen";
  TBitmap bmp;
  RenderControl(box, bmp);
  // The leading 20 in the y offset is the box's own caption row; it disappears when a window
  // manager draws the title.
  EXPECT_EQ(bmp.Pixel(16 + 4, 20 + 16 + 16), ResolveColor(kColorRed)) << "error icon";
  EXPECT_EQ(bmp.Pixel(2, 2), ResolveColor(kColorActiveCaption)) << "caption bar";
  TRect ok = box.ButtonRects()[0];
  // Samples the left edge 5 pixels below the top, on the side of the frame and away from its
  // corner.
  EXPECT_EQ(bmp.Pixel(ok.left, ok.top + 5), ResolveColor(kColorBlack)) << "the default button's frame";
  TMessageForm warn(&screen_, "x", "", kMbYesNo | kMbIconWarning);
  RenderControl(warn, bmp);
  // The caption is empty here, yet the offset still includes the 20-pixel caption row.
  EXPECT_EQ(bmp.Pixel(16 + 16 - 8, 20 + 16 + 26), ResolveColor(kColorYellow));
}

// A desktop whose window manager draws title bars.
class FramingDisplay : public test::QuietDisplay {
 public:
  bool FramesWindows() const override { return true; }
};

TEST_F(DialogsTest, UnderAWindowManagerTheBoxLeavesItsCaptionToTheTitleBar) {
  // Built before the display is switched, so it has its own caption row and serves as the measure
  // for the other box.
  TMessageForm own(&screen_, "正文", "标题", kMbOk | kMbIconError);
  FramingDisplay desktop;
  SetFormDisplay(&desktop);
  TMessageForm framed(&screen_, "正文", "标题", kMbOk | kMbIconError);
  // The display is a local object, so it must be unset before it goes away. The framed box was
  // laid out when it was constructed and keeps that layout, even though it is rendered after this
  // call.
  SetFormDisplay(nullptr);
  EXPECT_EQ(framed.Height(), own.Height() - 20) << "no caption row";
  TBitmap bmp;
  RenderControl(framed, bmp);
  EXPECT_EQ(bmp.Pixel(2, 2), ResolveColor(kColorBtnFace)) << "no caption bar";
  // The same icon point was at y = 52 with the caption row and is at 52 - 20 = 32 without it.
  EXPECT_EQ(bmp.Pixel(16 + 4, 16 + 16), ResolveColor(kColorRed)) << "the icon moved up with the text";
  TRect ok = framed.ButtonRects()[0];
  EXPECT_EQ(bmp.Pixel(ok.left, ok.top + 5), ResolveColor(kColorBlack)) << "the buttons inside the form";
}

// A short text under the program's whole title: the box is as wide as the
// caption needs, in its own caption row or in a window manager's title bar
// beside the bar's buttons; a short caption leaves the width to the text.
TEST_F(DialogsTest, TheBoxIsWideEnoughForItsCaption) {
  const std::string title = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";
  const std::string text = "获取认证信息失败, 请稍后再试";
  TMessageForm own(&screen_, text, title, kMbOk);
  // Measured with the box's own font, since the width in pixels depends on it.
  const int caption = MeasureCanvas(own.GetFont()).TextExtent(title).cx;
  EXPECT_GE(own.Width(), 6 + caption + 4) << "the caption row holds the whole caption";
  FramingDisplay desktop;
  SetFormDisplay(&desktop);
  TMessageForm framed(&screen_, text, title, kMbOk);
  // The short and the empty caption must give equal widths, which shows that the text sets the
  // width once the caption fits.
  TMessageForm framed_short(&screen_, text, "提示", kMbOk);
  TMessageForm framed_none(&screen_, text, "", kMbOk);
  SetFormDisplay(nullptr);
  EXPECT_GE(framed.Width(), caption + 100) << "the caption beside the title bar's buttons";
  EXPECT_LT(framed_short.Width(), framed.Width());
  EXPECT_EQ(framed_short.Width(), framed_none.Width()) << "the text's width";
}

TEST_F(DialogsTest, TheScriptAnswersBoxesInOrderAndLogsEachOne) {
  // Answers are used in the order they are queued, one for each box.
  script_.AnswerBox(kIdYes);
  script_.AnswerBox(kIdOk);
  EXPECT_EQ(MessageBox("要退出吗？", "提问", kMbYesNo | kMbIconQuestion), kIdYes);
  EXPECT_EQ(MessageBox("完成", "", kMbOk), kIdOk);
  // Unscripted: reported, closed the box's way out, and nothing waits.
  EXPECT_EQ(MessageBox("再问一次？", "提问", kMbYesNo), kIdNo);
  // Without an answer the result is the box's way out: No for yes/no, Cancel where that button
  // exists.
  EXPECT_EQ(MessageBox("可取消", "", kMbOkCancel), kIdCancel);
  // An answer the box has no button for is a script error too.
  script_.AnswerBox(kIdYes);
  // The Yes queued for an OK-only box is used up and counted as unscripted, and the box falls back
  // to its only button.
  EXPECT_EQ(MessageBox("只有确定", "", kMbOk), kIdOk);
  // Unanswered boxes are logged too, so five calls make five entries. Answered ones store the
  // caption of the button and not its id.
  ASSERT_EQ(script_.Log().size(), 5u);
  EXPECT_EQ(script_.Log()[0].kind, "box");
  EXPECT_EQ(script_.Log()[0].caption, "提问");
  EXPECT_EQ(script_.Log()[0].text, "要退出吗？");
  EXPECT_EQ(script_.Log()[0].answer, "是(Y)");
  EXPECT_EQ(script_.Log()[1].answer, "确定");
  EXPECT_EQ(script_.Log()[2].answer, "UNSCRIPTED");
  // Two boxes had no answer and one had an answer that did not fit.
  EXPECT_EQ(script_.Unscripted(), 3);
  EXPECT_EQ(unscripted_.size(), 3u);
  unscripted_.clear();
  EXPECT_EQ(screen_.ActiveForm(), &main_) << "the main form is active again";
}

TEST_F(DialogsTest, ABoxBelongsToTheWindowThatAskedOrTheOneTheUserIsAt) {
  // The owner is what puts a box above its window on a desktop (a window
  // the owner's window owns): one without an owner opened under the
  // program's other windows.
  TForm other;
  other.SetBounds(40, 40, 200, 120);
  TForm hidden;
  TForm popup;
  TForm dialog;
  TCustomForm* seen = nullptr;
  // The script's own hook is kept so that it can be put back at the end.
  const TCustomForm::ModalHook script_hook = TCustomForm::GetModalHook();
  // Stands in for the script during this test. For a message box it notes the owner and closes it.
  // For another form it opens a box from inside, which calls this same hook again for that box.
  TCustomForm::SetModalHook([&](TCustomForm& f) {
    if (dynamic_cast<TMessageForm*>(&f) != nullptr) {
      seen = f.Owner();
      f.SetModalResult(kIdOk);
      return;
    }
    // A box asked for inside a modal dialog.
    (void)MessageBox("对话框里的提示", "标题", kMbOk);
    f.SetModalResult(kMrOk);
  });
  // The cases run in order and build on each other: the window shown in the second stays active
  // for the ones after it, until the last minimises it.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    TCustomForm* owner;
    TCustomForm* expected;
  };
  const Case cases[] = {
      {"none given: the active form", [] {}, nullptr, &main_},
      {"none given: the form shown last is the active one", [&] { other.Show(); }, nullptr, &other},
      {"the window that asked, though another is active", [] {}, &main_, &main_},
      {"a hidden owner gives way to the active form", [] {}, &hidden, &other},
      {"a popup is no owner", [&] { screen_.ShowPopup(&popup, "menu"); }, &popup, &other},
      {"a minimised window is no owner (the desktop hides what it owns)",
       [&] { other.SetWindowState(TWindowState::kMinimized); }, &other, &main_},
  };
  for (const Case& c : cases) {
    c.arrange();
    // Cleared for each case, so an owner left from the previous box cannot pass the check.
    seen = nullptr;
    EXPECT_EQ(MessageBox("提示", "标题", kMbOk, c.owner), kIdOk) << c.what;
    EXPECT_EQ(seen, c.expected) << c.what;
  }
  screen_.ClosePopups();
  other.SetWindowState(TWindowState::kNormal);
  seen = nullptr;
  // No owner is given to the inner box, so it takes the active form, which is the dialog while its
  // modal call runs.
  EXPECT_EQ(dialog.ShowModal(), kMrOk);
  EXPECT_EQ(seen, &dialog) << "a box of a modal dialog belongs to the dialog";
  other.Hide();
  EXPECT_EQ(BoxOwner(&screen_), &main_);
  main_.Hide();
  EXPECT_EQ(BoxOwner(&screen_), nullptr) << "no form shows";
  main_.Show();
  // The test's hook refers to local variables, so it must be replaced before they go out of scope.
  TCustomForm::SetModalHook(script_hook);
}

TEST_F(DialogsTest, AnyModalFormIsAnsweredOrFailsInsteadOfWaiting) {
  TForm dlg;
  dlg.SetCaption("系统设置");
  // A form's answer is a function that acts on the open dialog, much as a user would.
  script_.AnswerForm([](TCustomForm& f) { f.SetModalResult(kMrOk); });
  EXPECT_EQ(dlg.ShowModal(), kMrOk);
  EXPECT_FALSE(dlg.Visible());
  // The one queued answer is used up, so this call is reported with the form's caption and ends as
  // Cancel.
  EXPECT_EQ(dlg.ShowModal(), kMrCancel);
  ASSERT_EQ(unscripted_.size(), 1u);
  EXPECT_NE(unscripted_[0].find("系统设置"), std::string::npos);
  unscripted_.clear();
  // A refusing OnCloseQuery cannot make a scripted modal wait either.
  dlg.SetOnCloseQuery([](TCustomForm&, bool& ok) { ok = false; });
  script_.AnswerForm([](TCustomForm& f) { f.SetModalResult(kMrOk); });
  // The answer asks for OK, but the close query refuses, so the call is reported and returns
  // Cancel.
  EXPECT_EQ(dlg.ShowModal(), kMrCancel);
  EXPECT_EQ(unscripted_.size(), 1u);
  unscripted_.clear();
}

TEST_F(DialogsTest, FileDialogsTakeTheAnswerAndAddTheDefaultExtension) {
  TSaveDialog save;
  // Descriptions and patterns alternate between the bars, so four pieces make two pairs.
  save.SetFilter("Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt");
  save.SetDefaultExt("xls");
  auto pairs = save.FilterPairs();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"文本文件(*.txt)", "*.txt"}));
  struct Case {
    const char* answer;
    const char* file;
  };
  // The default extension is added only when the file name itself has none. The dot in the folder
  // v1.2 does not count, so /tmp/v1.2/out still gets .xls.
  const Case cases[] = {
      {"/tmp/out", "/tmp/out.xls"},
      {"/tmp/out.txt", "/tmp/out.txt"},
      {"/tmp/v1.2/out", "/tmp/v1.2/out.xls"},
  };
  for (const Case& c : cases) {
    script_.AnswerFile(c.answer);
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), c.file);
  }
  // The second argument is the filter the user is taken to have picked, counted from 1.
  script_.AnswerFile("/tmp/list.txt", 2);
  TOpenDialog open;
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FilterIndex(), 2);
  script_.CancelFile();
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), "/tmp/list.txt") << "a cancel keeps the name";
  EXPECT_EQ(script_.Log().back().kind, "open");
  EXPECT_EQ(script_.Log().back().answer, "cancel");

  TColorDialog color;
  color.SetColor(0x0000FF);
  script_.AnswerColor(0x00FF00);
  ASSERT_TRUE(color.Execute());
  EXPECT_EQ(color.Color(), 0x00FF00u);
  script_.CancelColor();
  EXPECT_FALSE(color.Execute());
  // As with file names, a cancel leaves the earlier choice in place.
  EXPECT_EQ(color.Color(), 0x00FF00u);
  // With no answer waiting, the call fails and adds one report, unlike the scripted cancels above,
  // which add none.
  EXPECT_FALSE(open.Execute()) << "nothing queued";
  EXPECT_EQ(unscripted_.size(), 1u);
  unscripted_.clear();
  // All queued answers were used, so none is left over to hide a dialog that did not open.
  EXPECT_EQ(script_.Pending(), 0u);
}

// Uses no fixture, so no script is set up to answer. Execute must then return false at once and
// not wait for a user.
TEST(DialogsNoProviderTest, WithoutAProviderDialogsReturnFalse) {
  TOpenDialog open;
  EXPECT_FALSE(open.Execute());
  TColorDialog color;
  EXPECT_FALSE(color.Execute());
}

}  // namespace
}  // namespace qa
