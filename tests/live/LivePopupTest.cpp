// Popups on a virtual X server: a combo box's drop-down list is a window of
// its own reaching past its form's edge; while it shows it holds the
// pointer, so a press outside every window of ours closes it; the grab
// goes with it. A hint is a window of its own that holds nothing. Typed
// text goes through GTK's input method: preedit to the edit, commit as
// typed characters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Loop.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/HintWindow.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Screen.h"
#include "platform/live/LiveDisplay.h"
#include "tests/live/LiveTools.h"

namespace qa {
namespace {

bool RunFor(MessageLoop& loop, const std::function<bool()>& done) {
  test::Deadline deadline(std::chrono::milliseconds(test::kLineTimeoutMs), [&loop] { loop.Wake(); });
  loop.RunUntil([&] { return done() || deadline.Expired(); });
  return done();
}

// An X window's place and size as the X server has them: "X,Y WxH".
std::string WindowGeometry(const std::string& display, const std::string& id) {
  test::Child c({"xdotool", "getwindowgeometry", id}, {{"DISPLAY", display}});
  std::string pos = c.WaitLine("  Position: ");
  std::string size = c.WaitLine("  Geometry: ");
  pos = pos.substr(std::min(pos.size(), size_t{12}));
  return pos.substr(0, pos.find(' ')) + " " + size.substr(std::min(size.size(), size_t{12}));
}

class LivePopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    display_ = test::SharedDisplay();
    if (display_.empty()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    std::string why;
    live_ = LiveDisplay::Open(loop_, &why);
    ASSERT_TRUE(live_) << why;
    screen_ = std::make_unique<TScreen>();
    live_->Attach(*screen_);
    live_->SetOnPresented([this](TCustomForm& f) { presented_.push_back(&f); });
  }
  void TearDown() override {
    screen_.reset();
    live_.reset();
    loop_.PumpUntilIdle();
  }
  bool Presented(const TCustomForm* f) {
    return RunFor(loop_, [&] { return std::find(presented_.begin(), presented_.end(), f) != presented_.end(); });
  }
  std::string Id(const TCustomForm& f) { return std::to_string(live_->WindowId(f)); }

  std::string display_;
  MessageLoop loop_;
  std::unique_ptr<LiveDisplay> live_;
  std::unique_ptr<TScreen> screen_;
  std::vector<TCustomForm*> presented_;
};

TEST_F(LivePopupTest, DropDownListHoldsThePointerUntilAPressOutside) {
  TForm form(screen_.get());
  form.SetBounds(0, 0, 300, 120);
  TComboBox& combo = form.Add<TComboBox>();
  combo.SetBounds(10, 80, 145, 21);
  combo.SetItems({"日线", "周线", "月线", "季线", "年线", "1分钟", "5分钟", "15分钟"});
  form.Show();
  ASSERT_TRUE(Presented(&form));

  // The arrow button, clicked on the desktop.
  ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "--window", Id(form), "148", "90", "click", "1"}, display_), 0);
  ASSERT_TRUE(RunFor(loop_, [&] { return combo.DroppedDown() && live_->PointerGrabbed(); }))
      << "dropped " << combo.DroppedDown() << " grabbed " << live_->PointerGrabbed();
  TCustomForm* drop = screen_->Popups().at(0);
  ASSERT_TRUE(Presented(drop));
  EXPECT_NE(Id(*drop), Id(form));
  // The list's own window reaches below the form's bottom edge.
  const TRect r = drop->BoundsRect();
  ASSERT_GT(r.bottom, form.Height());
  EXPECT_EQ(WindowGeometry(display_, Id(*drop)), std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                                                      std::to_string(r.Width()) + "x" + std::to_string(r.Height()));

  // A press on the bare desktop closes it and picks nothing; the pointer
  // is free again.
  ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "600", "500", "click", "1"}, display_), 0);
  ASSERT_TRUE(RunFor(loop_, [&] { return !combo.DroppedDown() && !live_->PointerGrabbed(); }))
      << "dropped " << combo.DroppedDown() << " grabbed " << live_->PointerGrabbed();
  EXPECT_EQ(combo.ItemIndex(), -1);

  // A hint: a window of its own, holding nothing.
  std::unique_ptr<THintWindow> hint = CreateHintWindow("THintWindow", screen_.get());
  hint->ActivateHint({40, 20, 200, 40}, "提示 hint");
  ASSERT_TRUE(Presented(hint.get()));
  EXPECT_NE(Id(*hint), Id(form));
  EXPECT_FALSE(live_->PointerGrabbed());
}

// A click on an entry of a drop-down list of a modal form picks it and
// closes the list (a modal form's own grab once swallowed such clicks).
TEST_F(LivePopupTest, ClickOnDropDownEntryOfModalFormPicksIt) {
  TForm form(screen_.get());
  form.SetBounds(40, 40, 300, 120);
  TComboBox& combo = form.Add<TComboBox>();
  combo.SetStyle(TComboBoxStyle::kDropDownList);
  combo.SetBounds(10, 20, 145, 21);
  combo.SetItems({"日线", "周线", "月线", "季线"});
  std::string failure;
  TCustomForm::SetModalHook([&](TCustomForm& f) {
    auto fail = [&](const std::string& why) {
      failure = why;
      f.SetModalResult(kMrCancel);
    };
    if (!Presented(&f)) return fail("the form never showed");
    if (test::RunTool({"xdotool", "mousemove", "--window", Id(f), "148", "30", "click", "1"}, display_) != 0) {
      return fail("xdotool");
    }
    if (!RunFor(loop_, [&] { return combo.DroppedDown(); })) return fail("the list did not drop down");
    TCustomForm* drop = screen_->Popups().at(0);
    if (!Presented(drop)) return fail("the list never showed");
    // The third entry's middle, in the list's own window.
    const int y = 2 + combo.DropList()->ItemHeight() * 2 + combo.DropList()->ItemHeight() / 2;
    if (test::RunTool({"xdotool", "mousemove", "--window", Id(*drop), "20", std::to_string(y), "click", "1"},
                      display_) != 0) {
      return fail("xdotool");
    }
    if (!RunFor(loop_, [&] { return !combo.DroppedDown(); })) return fail("the list stayed open");
    f.SetModalResult(kMrOk);
  });
  const TModalResult result = form.ShowModal();
  TCustomForm::SetModalHook(nullptr);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(result, kMrOk);
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_EQ(combo.Text(), "月线");
  // The pointer is free again once the release has been handled.
  EXPECT_TRUE(RunFor(loop_, [&] { return !live_->PointerGrabbed(); }));
}

// Without a window manager a form shown takes the keyboard, and a click
// gives it to the form clicked: keys then reach that form wherever the
// pointer is.
TEST_F(LivePopupTest, ShownAndClickedFormsTakeTheKeyboard) {
  std::vector<std::string> keys;
  auto listen = [&](TForm& f, const std::string& name) {
    f.SetKeyPreview(true);
    f.SetOnKeyDown([&keys, name](TControl&, uint16_t& key, TShiftState) {
      if (key == kVkF1) keys.push_back(name);
    });
  };
  TForm a(screen_.get()), b(screen_.get());
  a.SetBounds(10, 10, 200, 150);
  b.SetBounds(300, 10, 200, 150);
  listen(a, "a");
  listen(b, "b");
  a.Show();
  ASSERT_TRUE(Presented(&a));
  b.Show();
  ASSERT_TRUE(Presented(&b));
  const auto key_off_windows = [&] {
    return test::RunTool({"xdotool", "mousemove", "700", "500", "key", "F1"}, display_) == 0;
  };
  ASSERT_TRUE(key_off_windows());
  ASSERT_TRUE(RunFor(loop_, [&] { return !keys.empty(); })) << "no form heard F1 after b showed";
  EXPECT_EQ(keys, (std::vector<std::string>{"b"}));

  ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "--window", Id(a), "50", "50", "click", "1"}, display_), 0);
  ASSERT_TRUE(RunFor(loop_, [&] { return screen_->ActiveForm() == &a; }));
  ASSERT_TRUE(key_off_windows());
  ASSERT_TRUE(RunFor(loop_, [&] { return keys.size() == 2; })) << "no form heard F1 after a was clicked";
  EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
}

TEST_F(LivePopupTest, InputMethodPreeditAndCommit) {
  TForm form(screen_.get());
  form.SetBounds(0, 0, 300, 100);
  TEdit& edit = form.Add<TEdit>();
  edit.SetBounds(10, 10, 200, 24);
  form.Show();
  edit.SetFocus();
  ASSERT_TRUE(Presented(&form));
  // Keys go to the window under the pointer (no window manager). GTK's
  // own input method composes U+4E2D from its code.
  ASSERT_EQ(test::RunTool({"xdotool", "mousemove", "--window", Id(form), "50", "50", "key", "ctrl+shift+u", "4",
                           "e", "2", "d"},
                          display_),
            0);
  ASSERT_TRUE(RunFor(loop_, [&] { return edit.Preedit().find("4e2d") != std::string::npos; }))
      << "preedit '" << edit.Preedit() << "'";
  EXPECT_EQ(edit.Text(), "");
  ASSERT_EQ(test::RunTool({"xdotool", "key", "space"}, display_), 0);
  ASSERT_TRUE(RunFor(loop_, [&] { return edit.Text() == "中"; })) << "text '" << edit.Text() << "'";
  EXPECT_EQ(edit.Preedit(), "");
  // Plain keys still type through it.
  ASSERT_EQ(test::RunTool({"xdotool", "type", "a1"}, display_), 0);
  ASSERT_TRUE(RunFor(loop_, [&] { return edit.Text() == "中a1"; })) << "text '" << edit.Text() << "'";
}

}  // namespace
}  // namespace qa
