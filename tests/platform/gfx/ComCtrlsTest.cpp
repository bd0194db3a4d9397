// Page control, scroll bar tracking, status bar panels, date and time
// pickers, spin edit, scroll box, progress bar and the report list view.
#include "platform/gfx/ComCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/ListView.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

// The form sits at the screen's origin, so the mouse positions the tests pass to screen_ are also
// positions on the form, and for a control placed at (0, 0) positions in that control.
class ComCtrlsTest : public test::GuiTest {
 protected:
  ComCtrlsTest() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Show();
  }
  TForm form_;
};

TEST_F(ComCtrlsTest, PageControlShowsOnePageAndHidesTabs) {
  auto& pc = form_.Add<TPageControl>();
  TTabSheet& a = pc.AddPage("网络设置");
  TTabSheet& b = pc.AddPage("ab");
  TTabSheet& c = pc.AddPage("cd");
  EXPECT_EQ(pc.ActivePage(), &a);
  EXPECT_TRUE(a.Visible());
  EXPECT_FALSE(b.Visible());
  EXPECT_EQ(a.BoundsRect(), (TRect{4, 24, 285, 189}));
  int changes = 0;
  // Counts changes from both sides: the click on a tab and the later SetActivePage(&b) each add
  // one, which gives the 2 checked below.
  pc.SetOnChange([&](TControl&) { ++changes; });
  TRect tc = pc.TabRect(2);
  screen_.Click(tc.left + 3, tc.top + 3);
  EXPECT_EQ(pc.ActivePage(), &c);
  // A page without its tab: no tab to click, but the program may show it.
  b.SetTabVisible(false);
  EXPECT_TRUE(pc.TabRect(1).IsEmpty());
  EXPECT_EQ(pc.TabRect(2).left, pc.TabRect(0).right);
  pc.SetActivePage(&b);
  EXPECT_TRUE(b.Visible());
  EXPECT_FALSE(c.Visible());
  EXPECT_EQ(changes, 2);
  // Ctrl+Tab from a control on a page: the next page with a tab.
  auto& edit = a.Add<TEdit>();
  // Page b is showing at this point, so the page that holds the edit is brought up before the edit
  // gets the focus.
  pc.SetActivePage(&a);
  edit.SetFocus();
  screen_.PressKey(kVkTab, kSsCtrl);
  EXPECT_EQ(pc.ActivePage(), &c);  // b has no tab
  screen_.PressKey(kVkTab, kSsCtrl | kSsShift);
  EXPECT_EQ(pc.ActivePage(), &a);
}

TEST_F(ComCtrlsTest, ScrollBarTracksTheThumb) {
  auto& bar = form_.Add<TScrollBar>();
  // With a range of 0 to 99 and a page of 10 the last position is 99 - 10 + 1 = 90, where the
  // thumb's page ends exactly at the maximum.
  bar.SetBounds(0, 0, 200, 17);  // arrows 17 wide, track 166
  bar.SetRange(0, 99);
  bar.SetPageSize(10);
  bar.SetLargeChange(10);
  std::vector<std::string> log;
  // Entries read "code:position", with the scroll code as its number. One more entry lies between
  // the line step and the page step, which is why the checks read indexes 0 and 2.
  bar.SetOnScroll([&](TScrollBar&, TScrollCode code, int& pos) {
    log.push_back(std::to_string(static_cast<int>(code)) + ":" + std::to_string(pos));
  });
  screen_.Click(195, 8);  // right arrow
  screen_.Click(150, 8);  // the track right of the thumb
  EXPECT_EQ(bar.Position(), 11);
  int ts, te;
  bar.ThumbSpan(&ts, &te);
  // Grabs the thumb two pixels inside its start and pulls it far past the end of the 200-pixel
  // bar, so the position must stop at the last valid one. The end of the log is read from the back
  // because the number of tracking entries depends on the moves made.
  screen_.Drag({ts + 2, 8}, {ts + 2 + 300, 8}, 3);
  EXPECT_EQ(bar.Position(), 90);  // Max - PageSize + 1
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "1:1");   // line down
  EXPECT_EQ(log[2], "3:11");  // page down
  EXPECT_EQ(log[log.size() - 3], "5:90");  // tracking
  EXPECT_EQ(log[log.size() - 2], "4:90");  // the position at the release
  EXPECT_EQ(log.back(), "8:90");           // end of scroll
  EXPECT_TRUE(bar.Focused());  // the click focused it
  screen_.PressKey(kVkHome);
  EXPECT_EQ(bar.Position(), 0);
}

// The bar docks itself to the form's bottom, 300 - 19 = 281. The panels cover x 0 to 100 and 100
// to 160, and the one added without a width reaches at least the probe at 300. In simple mode
// there are no panels to hit, so the handler gets -1.
TEST_F(ComCtrlsTest, StatusBarReportsThePanelOfADoubleClick) {
  auto& sb = form_.Add<TStatusBar>();
  EXPECT_EQ(sb.BoundsRect(), Bounds(0, 281, 400, 19));
  sb.AddPanel("one", 100);
  sb.AddPanel("two", 60);
  sb.AddPanel("rest");
  std::vector<int> hits;
  sb.SetOnPanelDblClick([&](TStatusBar&, int panel) { hits.push_back(panel); });
  for (int x : {50, 130, 300}) screen_.DoubleClick(x, 290);
  sb.SetSimplePanel(true);
  screen_.DoubleClick(50, 290);
  EXPECT_EQ(hits, (std::vector<int>{0, 1, 2, -1}));
}

TEST_F(ComCtrlsTest, DateAndTimePickersStepAndTypeFields) {
  auto& date = form_.Add<TDateTimePicker>();
  date.SetDateTime(conv::EncodeDate(2024, 1, 31));
  date.SetFocus();
  struct Step {
    uint16_t key;  // 0: type the digits
    const char* digits;
    const char* want;
  };
  // The steps build on each other, as the active field and the date carry over. The first Right
  // goes from the year to the month. Up from January 31 gives February 29, and Down gives January
  // 29, since the cut day is not remembered. After the last two Left keys the digits go into the
  // year.
  const Step steps[] = {
      {kVkRight, "", "2024-01-31"}, {kVkUp, "", "2024-02-29"},  // the day follows the month's end
      {kVkDown, "", "2024-01-29"},  {kVkRight, "", "2024-01-29"},
      {0, "7", "2024-01-07"},       {kVkLeft, "", "2024-01-07"},
      {0, "12", "2024-12-07"},      {kVkLeft, "", "2024-12-07"},
      {kVkLeft, "", "2024-12-07"},  {0, "1999", "1999-12-07"},
  };
  for (const Step& s : steps) {
    if (s.key != 0) {
      screen_.PressKey(s.key);
    } else {
      // The virtual key codes of the digits 0 to 9 equal their ASCII codes, so a character can be
      // sent as a key.
      for (const char* d = s.digits; *d != '\0'; ++d) screen_.PressKey(static_cast<uint16_t>(*d));
    }
    EXPECT_EQ(date.DisplayText(), s.want) << s.key << s.digits;
  }
  auto& time = form_.Add<TDateTimePicker>();
  time.SetKind(TDateTimeKind::kTime);
  time.SetDateTime(*conv::TryEncodeTime(23, 59, 0, 0));
  time.SetFocus();
  // The hour is the active field when the picker gets the focus. Going from 23 to 00 leaves the
  // minutes at 59.
  screen_.PressKey(kVkUp);
  EXPECT_EQ(time.DisplayText(), "00:59:00");  // hours wrap
}

TEST_F(ComCtrlsTest, SpinEditStepsWithinItsRange) {
  auto& spin = form_.Add<TSpinEdit>();
  spin.SetRange(1, 20);
  spin.SetValue(19);
  spin.SetFocus();
  screen_.PressKey(kVkUp);
  screen_.PressKey(kVkUp);
  EXPECT_EQ(spin.Value(), 20);
  // With the old text selected, the first digit accepted replaces "20" instead of being added to
  // it. Letters are dropped, so only the 5 is left.
  spin.SelectAll();
  for (char c : std::string("x5a")) screen_.KeyPress(static_cast<char32_t>(c));
  EXPECT_EQ(spin.Text(), "5");
  spin.SetIncrement(10);
  // The step starts from the typed 5: 5 - 10 = -5, which is raised to the minimum of 1.
  screen_.Click(spin.Width() - 5, spin.Height() - 3);  // the down button
  EXPECT_EQ(spin.Value(), 1);
}

TEST_F(ComCtrlsTest, ScrollBoxScrollsItsChildren) {
  auto& box = form_.Add<TScrollBox>();
  box.SetBounds(0, 0, 200, 104);
  std::vector<TPanel*> rows;
  for (int i = 0; i < 5; ++i) {
    auto& p = box.Add<TPanel>();
    p.SetBounds(2, 2 + i * 50, 150, 50);
    rows.push_back(&p);
  }
  // The range ends at the lowest child's bottom edge: 2 + 5 * 50 = 252.
  EXPECT_EQ(box.VertRange(), 252);
  box.ScrollInView(rows[3]);
  EXPECT_EQ(box.VertPosition(), 100);
  // Scrolling moves the children themselves: row 3 was placed at 152 and now reports 152 - 100.
  // Code that reads Top() of a child has to add the scroll position to get its place in the
  // content.
  EXPECT_EQ(rows[3]->Top(), 52);
  // One wheel notch of 120 scrolls 48 pixels. The next one would reach 148 + 48 = 196 and stops at
  // 152, and two notches back give 152 - 96 = 56.
  screen_.MouseWheel(50, 50, -120);
  EXPECT_EQ(box.VertPosition(), 148);
  screen_.MouseWheel(50, 50, -120);
  EXPECT_EQ(box.VertPosition(), 152);  // clamped to the range
  screen_.MouseWheel(50, 50, 240);
  EXPECT_EQ(box.VertPosition(), 56);
  EXPECT_EQ(rows[0]->Top(), 2 - 56);
}

TEST_F(ComCtrlsTest, ProgressBarClampsAndSteps) {
  auto& bar = form_.Add<TProgressBar>();
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetPosition(95);
  // A step past the end wraps instead of stopping, unlike SetPosition: 95 + 10 = 105 becomes 5.
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 5);
  form_.Update();
  // The pixel holds a plain RGB value and kColorHighlight is a system colour, so it has to be
  // resolved before the two can be compared.
  EXPECT_EQ(form_.Surface().Pixel(3, 8), ResolveColor(kColorHighlight));
}

TEST_F(ComCtrlsTest, ReportListViewSelectsChecksAndScrolls) {
  auto& lv = form_.Add<TListView>();
  // Two pixels of border above and below, a header of 17 and room for four rows, so the eight
  // items need scrolling.
  lv.SetBounds(0, 0, 300, 4 + 17 + 17 * 4);  // rows 17 high
  lv.AddColumn("代码", 80);
  lv.AddColumn("名称", 100);
  lv.SetCheckboxes(true);
  lv.SetMultiSelect(true);
  lv.SetRowSelect(true);
  for (int i = 0; i < 8; ++i) lv.AddItem("60000" + std::to_string(i), {"股票" + std::to_string(i)});
  EXPECT_EQ(lv.Item(2)->SubItems()[0], "股票2");
  std::vector<std::string> log;
  lv.SetOnSelectItem([&](TListView&, TListItem* it, bool on) { log.push_back(it->Caption() + (on ? "+" : "-")); });
  lv.SetOnItemChecked([&](TListView&, TListItem* it) { log.push_back(it->Caption() + " checked"); });
  // Five pixels into row 0, below the border and the header. Adding multiples of 17 reaches the
  // rows under it.
  int row_y = 2 + 17 + 5;
  screen_.Click(100, row_y + 17);
  screen_.Click(100, row_y + 17 * 3, TMouseButton::kLeft, kSsShift);
  EXPECT_EQ(lv.SelCount(), 3);
  // A click on the box changes only the check mark: the three selected rows stay selected and no
  // select event is logged.
  screen_.Click(6, row_y);  // the box of row 0
  EXPECT_TRUE(lv.Item(0)->Checked());
  EXPECT_EQ(lv.SelCount(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"600001+", "600002+", "600003+", "600000 checked"}));
  // End goes to row 7 and drops the other selections. The log is compared before this key, as it
  // covers only the clicks. With four rows in view the last one is at the bottom when row 4 is on
  // top.
  screen_.PressKey(kVkEnd);
  EXPECT_EQ(lv.Selected(), lv.Item(7));
  EXPECT_EQ(lv.SelCount(), 1);
  EXPECT_EQ(lv.TopIndex(), 4);
  EXPECT_EQ(lv.GetItemAt(100, row_y), lv.Item(4));

  // The first column's border (x 82) drags its width; a click inside the
  // header is a column click.
  std::vector<int> resized, clicked;
  lv.SetOnColumnResized([&](TListView&, int c) { resized.push_back(c); });
  lv.SetOnColumnClick([&](TListView&, int c) { clicked.push_back(c); });
  screen_.MouseMove(83, 10);
  EXPECT_EQ(screen_.CurrentCursor(), kCrSizeWE);
  // The border is at 2 + 80 = 82 and can be grabbed a pixel beside it. The width follows the
  // distance moved, not the mouse's position: 80 + 40 = 120.
  screen_.Drag({83, 10}, {123, 10});
  EXPECT_EQ(lv.Column(0).width, 120);
  // Moving 173 pixels left would make the width negative, so it stops at 0. The column then takes
  // no room, and the click at x 50 lands on column 1. The drags count as resizes, not as column
  // clicks.
  screen_.Drag({123, 10}, {-50, 10});
  EXPECT_EQ(lv.Column(0).width, 0);
  screen_.Click(50, 10);
  EXPECT_EQ(resized, (std::vector<int>{0, 0}));
  EXPECT_EQ(clicked, (std::vector<int>{1}));
}

TEST_F(ComCtrlsTest, ListViewWithoutHeadersStartsItsRowsAtTheTopAndDrawsGridLines) {
  auto& lv = form_.Add<TListView>();
  lv.SetBounds(0, 0, 200, 100);
  lv.AddColumn("", 70);
  lv.AddColumn("", 100);
  for (int i = 0; i < 3; ++i) lv.AddItem("行" + std::to_string(i), {"值"});
  // Asked from the control, so the probes below follow the row height if the font or its metrics
  // change.
  const int row = lv.RowHeight();
  EXPECT_EQ(lv.GetItemAt(100, 2 + row / 2), nullptr);  // the header
  lv.SetShowColumnHeaders(false);
  EXPECT_EQ(lv.GetItemAt(100, 2 + row / 2), lv.Item(0));
  EXPECT_EQ(lv.GetItemAt(100, 2 + row + row / 2), lv.Item(1));
  TBitmap plain, grid;
  RenderControl(lv, plain);
  lv.SetGridLines(true);
  RenderControl(lv, grid);
  const int y = 2 + row - 1;  // the last line of row 0
  // The picture without grid lines must not be silver here, otherwise the next check would pass
  // without any line being drawn.
  EXPECT_NE(plain.Pixel(150, y), kColorSilver);
  EXPECT_EQ(grid.Pixel(150, y), kColorSilver);
  EXPECT_EQ(grid.Pixel(2 + 70 - 1, 2 + row + 3), kColorSilver);  // the first column's right edge
}

}  // namespace
}  // namespace qa
