// Window helpers: dragging a borderless window, placing a window once,
// closing the other forms, sizing a list view, and the message tests.
#include "quote/WindowHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WindowMessages.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class WindowHelpersTest : public test::GuiTest {};

// The remaining fields keep their defaults; the functions tested here are given only a window and
// a message number.
Message Msg(HWND window, uint32_t msg) {
  Message m;
  m.window = window;
  m.msg = msg;
  return m;
}

TEST_F(WindowHelpersTest, DraggingMovesTheWindowByTheDistanceFromThePress) {
  TForm window;
  window.SetBounds(100, 100, 50, 40);
  TControlCommand_CTYD drag;
  drag.MouseMove(window, 30, 30);  // not dragging yet
  // Only the left button starts a drag, so after a right press the move below must leave the
  // window where it is.
  drag.MouseDown(TMouseButton::kRight, 5, 5);
  drag.MouseMove(window, 30, 30);
  EXPECT_EQ((std::pair{window.Left(), window.Top()}), (std::pair{100, 100}));
  drag.MouseDown(TMouseButton::kLeft, 5, 6);
  // The press was at (5, 6), so this is a distance of (10, -2) and the window goes from (100, 100)
  // to (110, 98).
  drag.MouseMove(window, 15, 4);
  EXPECT_EQ((std::pair{window.Left(), window.Top()}), (std::pair{110, 98}));
  drag.MouseUp();
  drag.MouseMove(window, 50, 50);
  EXPECT_EQ((std::pair{window.Left(), window.Top()}), (std::pair{110, 98}));
}

TEST_F(WindowHelpersTest, PlaceOnceUsesTheSavedPlaceOnlyInsideTheWorkArea) {
  TForm main;
  main.SetBounds(40, 30, 600, 400);
  const TRect work{0, 0, 1000, 700};
  // The window is 200 by 100, so its centre is the saved place plus (100, 50). Saved x 900 puts it
  // at 1000, on the edge and still inside; 901 gives 1001 and y 651 gives 701, both outside. A
  // rejected or unsaved place falls back to the main window's corner plus the offsets.
  struct Case {
    const char* what;
    int saved_x, saved_y;
    TPoint placed;
  } cases[] = {
      {"saved, centre inside", 700, 500, {700, 500}},
      {"centre on the right edge", 900, 10, {900, 10}},
      {"centre right of the work area", 901, 10, {40 + 15, 30 + 25}},
      {"centre below the work area", 10, 651, {40 + 15, 30 + 25}},
      {"nothing saved", -1, 20, {40 + 15, 30 + 25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TForm window;
    window.SetBounds(0, 0, 200, 100);
    // Each case needs a new command, because the object remembers that it has placed a window.
    TControlCommand_CTWZ place;
    place.XOffset = 15;
    place.YOffset = 25;
    place.SavedX = c.saved_x;
    place.SavedY = c.saved_y;
    place.PlaceOnce(main, window, work);
    EXPECT_EQ((TPoint{window.Left(), window.Top()}), c.placed);
    window.SetBounds(1, 1, 200, 100);
    place.PlaceOnce(main, window, work);  // only the first call places
    EXPECT_EQ((TPoint{window.Left(), window.Top()}), (TPoint{1, 1}));
  }
  // Without a work area given, the screen is the work area.
  TForm window;
  window.SetBounds(0, 0, 200, 100);
  TControlCommand_CTWZ place;
  // The centre lands at x = 924 + 100 = 1024, which must still count as inside the screen.
  place.SavedX = 1024 - 100;
  place.SavedY = 0;
  place.PlaceOnce(main, window);
  EXPECT_EQ(window.Left(), 924);
}

TEST_F(WindowHelpersTest, CloseOtherFormsClosesTheVisibleOnesButTheMainWindow) {
  TForm main, a, b, hidden;
  std::vector<std::string> closed;
  for (auto [form, name] : {std::pair{&main, "main"}, {&a, "a"}, {&b, "b"}, {&hidden, "hidden"}}) {
    // The name is copied into a string owned by the handler, since the loop variable is gone by
    // the time the form closes.
    form->SetOnClose([&closed, name = std::string(name)](TCustomForm&, TCloseAction&) { closed.push_back(name); });
  }
  main.Show();
  a.Show();
  b.Show();
  // The error comes from the close query, before the close itself: b stays visible and its OnClose
  // never adds a name. CloseOtherForms has to swallow it, or the test would end here.
  b.SetOnCloseQuery([](TCustomForm&, bool&) { throw std::runtime_error("refused"); });
  CloseOtherForms(main);
  EXPECT_TRUE(main.Visible());
  EXPECT_FALSE(a.Visible());
  EXPECT_TRUE(b.Visible()) << "its error was ignored";
  EXPECT_EQ(closed, std::vector<std::string>{"a"});
}

TEST_F(WindowHelpersTest, ListViewCountAndSubItems) {
  TForm form;
  TListView& view = form.Add<TListView>();
  view.AddColumn("代码", 60);
  view.AddColumn("名称", 60);
  view.AddColumn("价格", 60);
  // The counts make the list grow, shrink, become empty and grow again. The caption fills the
  // first of the three columns, so each item needs two subitems.
  for (const int n : {3, 5, 2, 0, 1}) {
    SCOPED_TRACE(n);
    SetListViewCount(view, n);
    ASSERT_EQ(view.ItemCount(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(view.Item(i)->SubItems().size(), 2u);
  }
  view.Item(0)->SetCaption("first");
  SetListViewCount(view, 2);
  EXPECT_EQ(view.Item(0)->Caption(), "first") << "items are kept from the front";
  // The argument counts columns with the caption included, so 4 adds three subitems to the two
  // already there.
  AddEmptySubItems(*view.Item(1), 4);
  EXPECT_EQ(view.Item(1)->SubItems().size(), 2u + 3u);
}

TEST_F(WindowHelpersTest, CloseAndRightClickMessages) {
  TForm form;
  TPanel& outer = form.Add<TPanel>();
  TPanel& inner = outer.Add<TPanel>();
  TForm other;
  const HWND window = form.Handle();
  // With a handle of 0 the comparisons below could match by accident.
  ASSERT_NE(window, 0);
  EXPECT_TRUE(IsCloseMessageFor(window, Msg(window, kWmClose)));
  EXPECT_FALSE(IsCloseMessageFor(window, Msg(other.Handle(), kWmClose)));
  EXPECT_FALSE(IsCloseMessageFor(window, Msg(window, kWmRButtonUp)));

  // The flag is both input and output. A right-click message for a child at any depth sets it,
  // another message for a child clears it, and a message for the form itself or a foreign window
  // leaves the start value.
  struct Case {
    HWND target;
    uint32_t msg;
    bool start, flag;
  } cases[] = {
      {inner.Handle(), kWmContextMenu, false, true},
      {inner.Handle(), kWmRButtonDown, false, true},
      {outer.Handle(), kWmRButtonUp, false, true},
      {inner.Handle(), kWmClose, true, false},
      {window, kWmRButtonDown, false, false},        // the window itself is no child: unchanged
      {other.Handle(), kWmRButtonDown, true, true},  // another window: unchanged
      {other.Handle(), kWmRButtonDown, false, false},
  };
  for (const Case& c : cases) {
    bool flag = c.start;
    IsChildRightClickMsg(form, Msg(c.target, c.msg), flag);
    EXPECT_EQ(flag, c.flag) << c.target << " " << c.msg;
  }
}

}  // namespace
}  // namespace qa
