// Hint texts (splitting, wrapping, the AI hint of a signal), the
// application's hint hook with its one-shot tags, and the hint shown at a
// point at once.
#include "quote/HintText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SignalTypeSets.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/HintWindow.h"
#include "quote/HintCommand.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// With a bar, the text is cut at the first one, both sides are trimmed and later bars stay in the
// rest. Without a bar it is cut at blanks: the first three parts form the head and the others the
// rest, so five parts give three and two.
TEST(HintTextTest, SplitHintTextTable) {
  struct Case {
    const char* text;
    const char* head;
    const char* rest;
  } cases[] = {
      {" 高点 | 第二段 说明 ", "高点", "第二段 说明"},
      {"a|b|c", "a", "b|c"},
      {"一 二 三 四 五", "一 二 三", "四 五"},
      {"甲  乙", "甲  乙", ""},  // two blanks: an empty middle part
      {"甲 乙", "甲 乙", ""},
      {"独一", "独一", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Both outputs start with old text, so a row expecting an empty string proves that the
    // function clears them.
    std::string head = "old", rest = "old";
    SplitHintText(c.text, head, rest);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(HintTextTest, WrappingCountsCharacters) {
  const std::string text36 = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六";
  // Each of these characters takes three bytes in UTF-8, so a width of 18 characters cuts at byte
  // 54. The size check makes sure the literal has that encoding before the offsets are used.
  ASSERT_EQ(text36.size(), 36u * 3);
  EXPECT_EQ(WrapText(text36, 18), text36.substr(0, 54) + "\r\n" + text36.substr(54));
  EXPECT_EQ(WrapText("ab中", 3), "ab中");  // at most width: unchanged
  EXPECT_EQ(WrapText("abcdefg", 3), "abc\r\ndef\r\ng");

  // The pieces are appended and earlier entries stay, so a caller wanting just the new lines must
  // clear the list first. Five characters at width 2 give pieces of 2, 2 and 1.
  std::vector<std::string> lines = {"kept"};
  SplitWideText("甲乙丙丁戊", 2, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"kept", "甲乙", "丙丁", "戊"}));
  lines.clear();
  SplitWideText("甲乙", 2, lines);
  EXPECT_EQ(lines, std::vector<std::string>{"甲乙"});

  // One call removes one line break. The third call finds none left and must leave the text alone.
  std::string t = "a\r\n\r\n";
  TrimTrailingLineBreak(t);
  EXPECT_EQ(t, "a\r\n");
  TrimTrailingLineBreak(t);
  TrimTrailingLineBreak(t);
  EXPECT_EQ(t, "a");
}

TEST(HintTextTest, SignalHintQuotesTheInformationText) {
  // The source notes every lookup here, so the test can tell a text built without asking from one
  // that was looked up. It captures this local list by reference and therefore has to be unset
  // before the test ends.
  std::vector<std::pair<int, int>> asked;
  SetDywqHintTextSource([&](int type, int value, int mode, std::string& text) {
    asked.emplace_back(type, value);
    EXPECT_EQ(mode, 0);
    text = type == 1 && value == 3 ? "短期见底，可以关注后续走势变化" : "";
    return !text.empty();
  });
  std::string text = "old";
  SignalHintText(150, 3, true, text);
  EXPECT_EQ(text, "\"" + std::string(GetSignalName(150, false)) + "\"提醒：\"可以适当买入\"（仅供参考）。");
  EXPECT_TRUE(asked.empty()) << "the stock-pool types look nothing up";

  // The flag decides on wrapping: false keeps the sentence on one line, true breaks it after 18
  // characters. The signal name and its line break stand in front and do not count towards that
  // width.
  SignalHintText(1, 3, false, text);
  EXPECT_EQ(text, "低点\r\nAI系统预测如下：\"短期见底，可以关注后续走势变化\"（仅供参考）。");
  SignalHintText(1, 3, true, text);
  EXPECT_EQ(text, "低点\r\n" + WrapText("AI系统预测如下：\"短期见底，可以关注后续走势变化\"（仅供参考）。", 18));
  // The source has no text for value 4 and returns false, so the whole hint becomes empty, name
  // included. The three lookups are two for value 3 and this one.
  SignalHintText(1, 4, true, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(asked.size(), 3u);

  SetDywqHintTextSource(nullptr);
  SignalHintText(1, 3, true, text);
  EXPECT_EQ(text, "");

  // The fields get values that differ from the expected ones, so that the reset is visible. The
  // picture pointer is just a non-null address and is not followed here. Side goes back to 255,
  // not 0.
  RDataRecord_KXFH r;
  r.Date = 5;
  r.Side = 1;
  r.Colour = 7;
  r.BoxTexts[0] = "x";
  r.Picture = reinterpret_cast<const TBitmap*>(&r);
  InitHintRecord(r);
  EXPECT_EQ(r.Date, 0);
  EXPECT_EQ(r.Side, 255);
  EXPECT_EQ(r.Colour, 0);
  EXPECT_EQ(r.BoxTexts[0], "");
  EXPECT_EQ(r.Picture, nullptr);
}

// Sets up a form with three panels that have the same hint, and a hint command attached to the
// application. The command's test function treats tool_ alone as a signal tool button. command_
// takes the address of app_, so app_ has to be declared before it.
class HintCommandTest : public test::GuiTest {
 protected:
  HintCommandTest() {
    form_.SetBounds(0, 0, 400, 300);
    for (auto* p : {&a_, &b_, &tool_}) {
      p->SetShowHint(true);
      p->SetHint("原来的提示");
    }
    a_.SetBounds(10, 10, 100, 100);
    b_.SetBounds(200, 10, 100, 100);
    tool_.SetBounds(10, 150, 100, 100);
    form_.Show();
    command_.SetSignalToolButtonTest([this](const TControl* c) { return c == &tool_; });
  }
  // Rests the mouse on p (leaving through an empty spot) until its hint shows.
  void Hover(TPoint p) {
    // This point is on the form but outside all three panels, so the next move enters the panel
    // anew even when it was the last one hovered.
    screen_.MouseMove(390, 290);
    loop_.AdvanceClock(3000);
    screen_.MouseMove(p.x, p.y);
    loop_.AdvanceClock(600);
  }
  TForm form_;
  test::CountingPanel& a_ = form_.Add<test::CountingPanel>();
  test::CountingPanel& b_ = form_.Add<test::CountingPanel>();
  test::CountingPanel& tool_ = form_.Add<test::CountingPanel>();
  TApplication app_;
  THintCommand_A command_{&app_};
};

TEST_F(HintCommandTest, ATagPicksItsStyleOnce) {
  RegisterHintWindowClass("THintWindow_KXBZ", [](TScreen* s) { return std::make_unique<THintWindow>(s); });
  app_.SetHintColor(0x123456);
  struct Case {
    int64_t tag;
    TColor color;
    const char* window_class;
  } cases[] = {
      {kHintTagKLineMarks, 0x363636, "THintWindow_KXBZ"},
      {kHintTagDywqMessages, 0x2E2E2E, "THintWindow"},  // not registered: the plain window
      {kHintTagDywqMessagesA, 0x2E2E2E, "THintWindow"},
      {kHintTagDywqSignals, 0x123456, "THintWindow"},
  };
  // Each tag is hovered twice: the first hint takes the tag's colour and window class and sets the
  // tag to 0, so the second falls back to the application's colour and the plain window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    a_.SetTag(c.tag);
    app_.ClearHintLog();
    Hover({50, 50});
    Hover({50, 50});  // the second time the tag is gone
    ASSERT_EQ(app_.HintLog().size(), 2u);
    EXPECT_EQ(app_.HintLog()[0].color, c.color);
    EXPECT_EQ(app_.HintLog()[0].window_class, c.window_class);
    EXPECT_EQ(app_.HintLog()[1].color, 0x123456);
    EXPECT_EQ(app_.HintLog()[1].window_class, "THintWindow");
    EXPECT_EQ(a_.Tag(), 0);
  }
  // A signal tool button shows no hint; other controls keep theirs.
  app_.ClearHintLog();
  // The first point lies on tool_ and the second on b_, so a single log entry for b_ means that
  // the tool button's hint was held back.
  Hover({50, 200});
  Hover({250, 50});
  ASSERT_EQ(app_.HintLog().size(), 1u);
  EXPECT_EQ(app_.HintLog()[0].control, &b_);
  EXPECT_EQ(app_.HintLog()[0].text, "原来的提示");
}

// The steps build on each other, since each text is compared with the one left by the step before.
// An empty text turns the control's hint off and adds nothing to the log.
TEST_F(HintCommandTest, ShowControlHintShowsAtOnceAndOnlyForANewText) {
  struct Step {
    const char* text;
    size_t log_size;  // hints shown so far
    bool shows_hint;
  } steps[] = {
      {"第一条", 1, true},
      {"第一条", 1, true},  // the same text: not activated again
      {"第二条", 2, true},
      {"", 2, false},
      {"", 2, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    ShowControlHint(b_, s.text, {5, 5});
    EXPECT_EQ(app_.HintLog().size(), s.log_size);
    EXPECT_EQ(b_.ShowHint(), s.shows_hint);
    EXPECT_EQ(b_.Hint(), s.text);
  }
  EXPECT_EQ(app_.HintLog()[1].text, "第二条");
  EXPECT_EQ(app_.HintLog()[1].control, &b_);
  // The last step had an empty text, so no hint window is left, although the log keeps both hints
  // and the pauses set for showing at once remain.
  EXPECT_EQ(app_.HintWindow(), nullptr);
  EXPECT_EQ(app_.HintPause(), 0);
  EXPECT_EQ(app_.HintHidePause(), 300000);
  EXPECT_EQ(app_.HintShortPause(), 100);
}

}  // namespace
}  // namespace qa
