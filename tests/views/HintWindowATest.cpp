// The chart hint windows: registration by class name, line colours, the
// title emphasis, empty texts and the borderless sizes.
#include "views/HintWindowA.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/SignalTypeSets.h"
#include "platform/Loop.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gfx/Screen.h"

namespace qa {
namespace {

// Registers the hint window classes and supplies the screen they are created on. The fixture is
// built anew for each test, so the registration runs repeatedly in one process and must accept
// names that are already registered.
class HintWindowATest : public ::testing::Test {
 protected:
  HintWindowATest() { RegisterChartHintWindows(); }

  // The text calls of one paint of a window of the class showing text.
  std::vector<DrawCall> TextCalls(std::string_view cls, const std::string& text) {
    // The window is made by its class name, as a caller would make it, and painted onto a canvas
    // that records calls instead of pixels.
    std::unique_ptr<THintWindow> w = CreateHintWindow(std::string(cls), &screen);
    w->SetCaption(text);
    w->SetBounds(0, 0, 400, 120);
    RecordingCanvas canvas({400, 120});
    const TRect all{0, 0, 400, 120};
    PaintTree(*w, canvas, {0, 0}, all, {all});
    std::vector<DrawCall> out;
    for (const DrawCall& c : canvas.Calls()) {
      // Frame and background calls are dropped. The rest stay in paint order, so for classes that
      // draw line by line index i is line i of the text.
      if (c.op == DrawCall::Op::kDrawText) out.push_back(c);
    }
    return out;
  }

  // Comes first so that the font metrics are already fixed when the screen is built; the exact
  // pixel distances below depend on them.
  ScopedStableFontMetrics stable;
  MessageLoop loop;
  TScreen screen{800, 600};
};

TEST_F(HintWindowATest, EveryClassIsMadeByItsName) {
  for (std::string_view cls : kChartHintWindowClasses) {
    SCOPED_TRACE(cls);
    ASSERT_TRUE(HintWindowClassRegistered(std::string(cls)));
    std::unique_ptr<THintWindow> w = CreateHintWindow(std::string(cls), &screen);
    EXPECT_EQ(w->ClassName(), cls);
    // The border follows from the class name here: names containing WBK or TSXX have none, the
    // others have one.
    const bool borderless = cls.find("WBK") != std::string_view::npos || cls.find("TSXX") != std::string_view::npos;
    EXPECT_EQ(w->Border(), !borderless);
  }
}

TEST_F(HintWindowATest, LineColoursByClass) {
  // Mixes CR LF with a lone LF, and both must end a line. The second line mentions the service
  // phone, which one class draws in a colour of its own.
  const std::string text = "第一行\r\n客服电话 12345\nlast";
  struct Case {
    std::string_view cls;
    std::vector<TColor> colors;
    int inset;  // frame (1 when framed) + 2
  };
  // Taken from a new window of the class, so the expectation follows the hint font whatever its
  // colour is.
  const TColor hint_font = CreateHintWindow("THintWindow_DYWQ_ZB_NEW", &screen)->GetFont().color;
  const std::vector<Case> cases = {
      {"THintWindow_DYWQ_ZB", {kColorWindow, kHintPhoneColor, kColorWindow}, 3},
      {"THintWindow_KXBZ", {kColorYellow, kColorWindow, kColorWindow}, 3},
      {"THintWindow_DYWQ_TSXX_A", {kColorYellow, kColorWindow, kColorWindow}, 2},
      {"THintWindow_DYWQ_ZB_NEW", {hint_font, hint_font, hint_font}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    const std::vector<DrawCall> calls = TextCalls(c.cls, text);
    // Stops the test on a different count, since the loop indexes the expected colours by call.
    ASSERT_EQ(calls.size(), c.colors.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].font.color, c.colors[i]) << i;
      EXPECT_FALSE(calls[i].font.bold);
      EXPECT_TRUE(calls[i].flags & kDtWordBreak);
      EXPECT_TRUE(calls[i].flags & kDtNoPrefix);
    }
    // One line height (14) apart.
    EXPECT_EQ(calls[0].rect.left, c.inset);
    EXPECT_EQ(calls[0].rect.top, c.inset);
    EXPECT_EQ(calls[1].rect.top - calls[0].rect.top, 14);
  }
  // The whole text once, wrapped, in light grey, 6 / 4 in.
  const std::vector<DrawCall> tsxx = TextCalls("THintWindow_DYWQ_TSXX", text);
  ASSERT_EQ(tsxx.size(), 1u);
  EXPECT_EQ(tsxx[0].text, text);
  EXPECT_EQ(tsxx[0].font.color, kHintTsxxColor);
  // In the 400 by 120 window this leaves 6 pixels at the left and right, 4 at the top and 2 at the
  // bottom.
  EXPECT_EQ(tsxx[0].rect, (TRect{6, 4, 394, 118}));
}

TEST_F(HintWindowATest, TitleEmphasisNeedsTheExactTrimmedName) {
  const std::string name(GetSignalName(114, false));
  // With an empty name the cases below would no longer test a title match.
  ASSERT_FALSE(name.empty());
  struct Case {
    std::string first;
    bool emphasised;
  };
  // Blanks around the name are ignored, but extra words before or after it turn the emphasis off.
  const std::vector<Case> cases = {
      {name, true},
      {"   " + name + " ", true},
      {"关于" + name, false},
      {name + "提示", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const std::vector<DrawCall> calls = TextCalls("THintWindow_DYWQ_ZB_NEW", c.first + "\r\nsecond");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].font.bold, c.emphasised);
    // Compares both ways: an emphasised title must be larger than the second line, and a plain one
    // must not be.
    EXPECT_EQ(calls[0].font.Size() > calls[1].font.Size(), c.emphasised);
    EXPECT_FALSE(calls[1].font.bold);
  }
}

TEST_F(HintWindowATest, EmptyTextDrawsNoText) {
  for (std::string_view cls : {"THintWindow_KXBZ", "THintWindow_DYWQ_TSXX_A", "THintWindow_DYWQ_ZB_NEW",
                               "THintWindow_DYWQ_ZB"}) {
    SCOPED_TRACE(cls);
    // The window is still painted; only the text calls must be missing.
    EXPECT_TRUE(TextCalls(cls, "").empty());
  }
}

TEST_F(HintWindowATest, TsxxIsSixWiderAndFourHigherThanTheBorderlessWindow) {
  const std::string text = "一段提示文字\r\nsecond line";
  // Both windows get the same text and the same width limit of 300, so the differences come from
  // the class alone.
  const TRect base = CreateHintWindow("THintWindow_WBK", &screen)->CalcHintRect(300, text, nullptr);
  const TRect tsxx = CreateHintWindow("THintWindow_DYWQ_TSXX", &screen)->CalcHintRect(300, text, nullptr);
  EXPECT_EQ(tsxx.Width(), base.Width() + 6);
  EXPECT_EQ(tsxx.Height(), base.Height() + 4);
  // CR LF counts as one break, a lone CR or LF as one each, and a break at the end adds no empty
  // last line.
  EXPECT_EQ(SplitHintLines("a\r\nb\rc\n"), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
}  // namespace qa
