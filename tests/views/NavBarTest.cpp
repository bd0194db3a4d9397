// The period bar against a fake main window: what a click asks of it in
// each view mode, the caption colours, the custom-days menu and dialog.
#include "views/NavBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/Menus.h"
#include "views/NavBarHost.h"

namespace qa {
namespace {

// Drives the period bar with mouse calls at chosen pixels and checks what it asks of the main
// window. The fake host writes each request as text, in order, and keeps the mode it was given, so
// the bar can read back the result of its own click. Host and day-count dialog are registered
// globally, so the fixture resets them after each test. Colours are asked of the bar by button
// index, not read from the bitmap.
class FakeHost : public IMainViewHost {
 public:
  int ViewMode() const override { return mode; }
  void SetViewMode(int m) override {
    calls.push_back("mode " + std::to_string(m));
    mode = m;
  }
  // to_string promotes the uint8_t to int, so period 0 is recorded as the text "period 0" and not
  // as a character.
  void ApplyPeriod(uint8_t p) override { calls.push_back("period " + std::to_string(p)); }
  void ApplyCustomDays(int d) override { calls.push_back("days " + std::to_string(d)); }
  int mode = kViewModeKline;
  std::vector<std::string> calls;
};

class NavBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMainViewHost(&host_);
    bar_.SetCaptionLeft(28);
    Paint();
  }
  // Both registrations outlive the fixture. Without the reset a later test could reach a destroyed
  // host_, or a dialog callback that still refers to a local of the finished test.
  void TearDown() override {
    SetMainViewHost(nullptr);
    SetAskCustomDays({});
  }
  void Paint() { bar_.PaintTo(bmp_.GetCanvas(), bmp_.Width(), bmp_.Height()); }
  void Click(int i) {
    const TRect& r = bar_.Buttons()[i].rect;
    bar_.BarMouseUp((r.left + r.right) / 2, (r.top + r.bottom) / 2, {0, 0});
  }
  // Gives -1 for a caption the bar lacks. Click uses its argument as a subscript without a check,
  // so tests must name captions that exist.
  int Index(const std::string& caption) const {
    for (int i = 0; i < kNavBarButtonCount; ++i) {
      if (bar_.Buttons()[i].caption == caption) return i;
    }
    return -1;
  }
  // Indices come out in ascending order, so comparing with a one-element list proves both that
  // this button is lit and that no other is.
  std::vector<int> AquaButtons() const {
    std::vector<int> out;
    for (int i = 0; i < kNavBarButtonCount; ++i) {
      if (bar_.ButtonColor(i) == kColorAqua) out.push_back(i);
    }
    return out;
  }

  FakeHost host_;
  TNavBarStockGraph bar_;
  TBitmap bmp_{900, 20};
};

TEST_F(NavBarTest, CaptionsStartAtTheMarginAndFollowTwelvePixelsApart) {
  const auto& b = bar_.Buttons();
  EXPECT_EQ(b[0].rect.left, 28);
  for (int i = 1; i < kNavBarButtonCount; ++i) {
    EXPECT_EQ(b[i].rect.left, b[i - 1].rect.right + kNavBarCaptionGap) << i;
    EXPECT_GT(b[i].rect.right, b[i].rect.left) << i;
  }
  EXPECT_EQ(bar_.HitTest(b[5].rect.left + 1, b[5].rect.top + 1), 5);
  EXPECT_EQ(bar_.HitTest(b[5].rect.right + 2, b[5].rect.top + 1), -1);
}

TEST_F(NavBarTest, MinuteButtonActsOnlyFromTheKlineMode) {
  host_.mode = 3;
  Click(0);
  EXPECT_TRUE(host_.calls.empty());
  host_.mode = kViewModeKline;
  Click(0);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"mode 6"}));
}

TEST_F(NavBarTest, DayInTheMinuteModeReturnsToKlineWithTheDayPeriod) {
  host_.mode = kViewModeMinute;
  Click(Index("日线"));
  // The order counts: the mode goes back first, then the period is applied. The fake now holds
  // mode 0, so the next click sends "days 2" with no mode request.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"mode 0", "period 0"}));
  EXPECT_EQ(bar_.HighlightPeriod(), 0);
  EXPECT_EQ(AquaButtons(), (std::vector<int>{Index("日线")}));
  host_.calls.clear();
  Click(Index("2日线"));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"days 2"}));
  EXPECT_EQ(AquaButtons(), (std::vector<int>{Index("2日线")}));
}

TEST_F(NavBarTest, ColoursFollowTheViewMode) {
  bar_.SetPeriod(4);  // 5 minutes
  EXPECT_EQ(AquaButtons(), (std::vector<int>{Index("5分钟")}));
  EXPECT_EQ(bar_.ButtonColor(Index("日线")), kColorWhite);
  // Only the host's mode changes here, with no repaint or call on the bar, so the colours must
  // follow the mode at the time they are asked for.
  host_.mode = kViewModeMinute;
  EXPECT_EQ(AquaButtons(), (std::vector<int>{0}));
  EXPECT_EQ(bar_.ButtonColor(Index("5分钟")), kColorWhite);
  host_.mode = 1;
  for (int i = 0; i < kNavBarButtonCount; ++i) EXPECT_EQ(bar_.ButtonColor(i), kColorWindowText) << i;
}

TEST_F(NavBarTest, CustomDaysLightTheirButtonAndMenuEntry) {
  struct Case {
    int days;
    std::vector<int> aqua;
    std::string checked;
  };
  // 3 has a button and a menu entry, 16 has neither, 7 has a menu entry only.
  const Case cases[] = {{3, {Index("3日线")}, "3天"}, {16, {}, ""}, {7, {}, "7天"}};
  for (const Case& c : cases) {
    bar_.SetCustomDays(c.days);
    EXPECT_EQ(AquaButtons(), c.aqua) << c.days;
    bar_.UpdateMenuChecks();
    std::string checked;
    const TMenuItem& items = bar_.DaysMenu().Items();
    for (int i = 0; i < items.Count(); ++i) {
      if (items.Items(i)->Checked()) checked += items.Items(i)->Caption();
    }
    EXPECT_EQ(checked, c.checked) << c.days;
  }
  bar_.SetCustomDays(3);
  bar_.UpdateMenuChecks();
  bar_.SetPeriod(0);  // a chart period clears the check
  bar_.UpdateMenuChecks();
  EXPECT_FALSE(bar_.DaysMenu().Items().Items(3)->Checked());
}

TEST_F(NavBarTest, DialogOpensWithTheDayCountOrSixteen) {
  int asked = 0;
  SetAskCustomDays([&](int& days) {
    asked = days;
    days = 21;
    return true;
  });
  bar_.SetCustomDays(16);
  bar_.CustomDaysPicked(0);
  EXPECT_EQ(asked, 16);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"days 21"}));
  EXPECT_EQ(bar_.CustomDays(), 21);
  // The accepted dialog left 21 behind. Choosing a period drops it, so the dialog opens with 16
  // again, not 21.
  bar_.SetPeriod(0);  // no custom period: 16
  bar_.CustomDaysPicked(0);
  EXPECT_EQ(asked, 16);
  bar_.SetCustomDays(5);
  bar_.CustomDaysPicked(0);
  EXPECT_EQ(asked, 5);

  host_.calls.clear();
  SetAskCustomDays([](int&) { return false; });  // cancelled
  bar_.CustomDaysPicked(0);
  EXPECT_TRUE(host_.calls.empty());
  // The 21 is from the accepted dialog before, which replaced the 5; cancelling leaves it alone.
  EXPECT_EQ(bar_.CustomDays(), 21);
}

TEST_F(NavBarTest, HandCursorOverCaptionsOnly) {
  const TRect& r = bar_.Buttons()[3].rect;
  bar_.BarMouseMove(r.left + 1, r.top + 1);
  EXPECT_EQ(bar_.PaintBox().Cursor(), kCrHandPoint);
  bar_.BarMouseMove(2, 2);
  EXPECT_EQ(bar_.PaintBox().Cursor(), kCrDefault);
}

}  // namespace
}  // namespace qa
