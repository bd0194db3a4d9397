/*
 * Exercises the object that decides which bars a chart shows: the visible count, the half-open
 * range from first to end index, the bar pitch and the cursor. Each test builds a host, points its
 * bar list at generated bars where the calls need them, then drives the layout with that host as
 * the sender. The sender matters because changes are accepted from the owning host and ignored
 * from one that borrowed the layout. Range and cursor persist between calls, so the longer tests
 * are sequences in which each expectation depends on the calls before it.
 */
#include "chart/StockImageProperty.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/chart/ChartTestBars.h"
#include "tests/chart/PaneTestHost.h"

namespace qa {
namespace {

using testing_bars::Bar;
using testing_bars::MakeBars;
using testing_pane::TestHost;

// Every close is 1000 because these tests check counts and positions, not prices.
TDayList Bars(int n) { return testing_bars::BarsFromCloses(std::vector<int32_t>(static_cast<size_t>(n), 1000)); }

TEST(StockImagePropertyTest, VisibleCountIsClamped) {
  struct Case {
    int32_t n, count;
    bool changed;
  };
  // A new chart starts at 100 columns, which is why 100 counts as no change and 150 does. A
  // request outside 20 to 10000 is pulled to the nearer limit and still reports a change, since 20
  // and 10000 both differ from 100.
  const Case cases[] = {{5, 20, true}, {20000, 10000, true}, {100, 100, false}, {150, 150, true}};
  for (const Case& c : cases) {
    // The host is rebuilt for each case so the comparison always starts from the default count.
    // With a shared host the third case would start from 10000, and setting 100 would count as a
    // change.
    TestHost chart(600, 400);
    TStockImageProperty& layout = chart.LayoutObject();
    layout.SetVisibleCount(chart, c.n);
    EXPECT_EQ(layout.VisibleCount(), c.count) << c.n;
    EXPECT_EQ(layout.CountChanged(), c.changed) << c.n;
  }
}

TEST(StockImagePropertyTest, ZoomCounts) {
  struct Case {
    int32_t visible, bars, zoom_in, zoom_out;
  };
  // Zooming in keeps two thirds of the columns, rounded down: 100 gives 66 and 2000 gives 1333.
  // Zooming out adds a quarter, so 100 gives 125, but 2000 would gain 500 and is held to 2300.
  const Case cases[] = {
      {100, 1000, 66, 125},
      {2000, 5000, 1333, 2300},  // at most 300 more
      {100, 50, 66, 100},        // fewer bars than columns: no zoom out
  };
  for (const Case& c : cases) {
    TestHost chart(600, 400);
    const TDayList bars = Bars(c.bars);
    chart.bars_ = &bars;
    TStockImageProperty& layout = chart.LayoutObject();
    layout.SetVisibleCount(chart, c.visible);
    EXPECT_EQ(layout.ZoomInCount(chart), c.zoom_in) << c.visible;
    EXPECT_EQ(layout.ZoomOutCount(chart), c.zoom_out) << c.visible;
  }
}

TEST(StockImagePropertyTest, PagingKeepsTheRangeInsideTheList) {
  TestHost chart(600, 400);
  TStockImageProperty& layout = chart.LayoutObject();
  int changes = 0;
  layout.SetOnChange([&](TPaneHost& sender) {
    EXPECT_EQ(&sender, &chart);
    ++changes;
  });

  // A fresh chart shows nothing; the first redraw shows the newest bars.
  EXPECT_EQ(layout.FirstIndex(), 0);
  EXPECT_EQ(layout.EndIndex(), 0);
  // The last column is end minus first minus 1, so an empty range gives -1 and a loop up to it
  // runs zero times.
  EXPECT_EQ(layout.LastColumn(), -1);
  const TDayList few = Bars(50);
  chart.bars_ = &few;
  layout.EnsureRange(chart, &few);
  EXPECT_EQ(layout.FirstIndex(), 0);
  EXPECT_EQ(layout.EndIndex(), 50);
  EXPECT_EQ(layout.LastColumn(), 49);
  // Filling the empty range raises one notification, although both indexes are settled by the same
  // call.
  EXPECT_EQ(changes, 1);

  const TDayList bars = Bars(1000);
  chart.bars_ = &bars;
  struct Step {
    const char* what;
    void (*run)(TStockImageProperty&, TPaneHost&);
    int32_t first, end;
  };
  // The steps run in order on one layout, each starting from the range the previous one left.
  // Paging left moves half of the 100 columns, from 900 to 850. Moving right 80 would give 930 to
  // 1030, so the range is pushed back to end at 1000. Scrolling puts the given bar in the given
  // column: 500 in column 10 starts at 490, while 10 in column 50 would start at -40 and becomes
  // 0. Setting the end index keeps the first one, so that range can be wider than the visible
  // count.
  const Step steps[] = {
      {"show last", [](TStockImageProperty& l, TPaneHost& c) { l.ShowLastOfOwner(c); }, 900, 1000},
      {"page left", [](TStockImageProperty& l, TPaneHost& c) { l.PageLeft(c); }, 850, 950},
      {"move right 80", [](TStockImageProperty& l, TPaneHost& c) { l.MoveRight(c, 80); }, 900, 1000},
      {"scroll to 10 in column 50", [](TStockImageProperty& l, TPaneHost& c) { l.ScrollTo(c, 10, 50); }, 0, 100},
      {"scroll to 500 in column 10", [](TStockImageProperty& l, TPaneHost& c) { l.ScrollTo(c, 500, 10); }, 490,
       590},
      {"scroll past the end", [](TStockImageProperty& l, TPaneHost& c) { l.ScrollTo(c, 990, 0); }, 900, 1000},
      {"move left past the start", [](TStockImageProperty& l, TPaneHost& c) { l.MoveLeft(c, 5000); }, 0, 100},
      {"first index past the end", [](TStockImageProperty& l, TPaneHost& c) { l.SetFirstIndex(c, 1000); }, 0,
       100},
      {"end index past the end", [](TStockImageProperty& l, TPaneHost& c) { l.SetEndIndex(c, 2000); }, 0, 1000},
      {"reset", [](TStockImageProperty& l, TPaneHost& c) { l.ResetRange(c); }, 0, 0},
      {"ensure", [](TStockImageProperty& l, TPaneHost& c) { l.EnsureRange(c, c.PaneBars()); }, 900, 1000},
      {"show first", [](TStockImageProperty& l, TPaneHost& c) { l.ShowFirst(c); }, 0, 100},
      {"ensure without bars", [](TStockImageProperty& l, TPaneHost& c) { l.EnsureRange(c, nullptr); }, 0, 0},
  };
  for (const Step& s : steps) {
    s.run(layout, chart);
    EXPECT_EQ(layout.FirstIndex(), s.first) << s.what;
    EXPECT_EQ(layout.EndIndex(), s.end) << s.what;
    EXPECT_EQ(layout.LastColumn(), s.end - s.first - 1) << s.what;
  }

  // Setting the same value raises nothing.
  layout.ShowLast(chart, bars);
  // The range was left empty by the last step, so the first call does change it; counting starts
  // after that, and the repeat must add nothing.
  const int before = changes;
  layout.ShowLast(chart, bars);
  EXPECT_EQ(changes, before);
}

TEST(StockImagePropertyTest, CoversList) {
  TestHost chart(600, 400);
  TStockImageProperty& layout = chart.LayoutObject();
  const TDayList bars = Bars(150);
  chart.bars_ = &bars;
  layout.ShowLast(chart, bars);
  EXPECT_TRUE(layout.CoversList(&bars));
  const TDayList shorter = Bars(120);
  // The range is 50 to 150 here, and 150 is more than the 120 bars of this list.
  EXPECT_FALSE(layout.CoversList(&shorter));  // the end lies past the list
  EXPECT_FALSE(layout.CoversList(nullptr));
}

TEST(StockImagePropertyTest, PitchAndCursorStep) {
  TestHost chart(600, 400);
  TStockImageProperty& layout = chart.LayoutObject();
  struct Case {
    int plot_width;
    double pitch;
    int step;
  };
  // Pitch is the plot width divided by the 100 visible columns. The step grows as bars get
  // narrower: 12 columns at 0.5 and 3 at 2 both cover a distance of 6. It never drops below 1 in
  // these cases, even at width 0, where the pitch is 0.
  const Case cases[] = {{50, 0.5, 12}, {800, 8, 1}, {200, 2, 3}, {0, 0, 1}};
  for (const Case& c : cases) {
    layout.UpdatePitch(chart, c.plot_width);
    EXPECT_DOUBLE_EQ(layout.BarPitch(), c.pitch);
    EXPECT_EQ(layout.CursorStep(), c.step) << c.plot_width;
  }
  // The last case left the pitch at 0, so a narrow one is set again. At half a unit per bar,
  // bodies must still come out exactly one wide in every column.
  layout.UpdatePitch(chart, 50);
  for (int column = 0; column < 100; ++column) {
    ASSERT_EQ(layout.BodyRight(70, column), layout.BodyLeft(70, column) + 1) << column;
  }
}

TEST(StockImagePropertyTest, OnlyTheOwnerChangesTheLayout) {
  TestHost first(600, 400);
  TestHost second(600, 200);
  // Both hosts now read one layout object, still owned by the first. Locals are destroyed in
  // reverse order, so declaring the owner first lets the layout outlive its borrower.
  second.BorrowLayout(first.LayoutObject());
  const TDayList bars = Bars(1000);
  first.bars_ = &bars;
  second.bars_ = &bars;
  TStockImageProperty& shared = second.LayoutObject();
  shared.ShowLast(first, bars);
  first.LayoutObject().UpdatePitch(first, 500);

  // Each of these calls would have a visible effect if the sender were the owner: the range would
  // start at 10, the count would be 50, and the final relocation would clear the range. The checks
  // below expect the values set through the first host.
  shared.ScrollTo(second, 10, 0);
  shared.SetVisibleCount(second, 50);
  shared.SetCursor(second, 3, bars[903].get());
  shared.UpdatePitch(second, 100);
  shared.RelocateCursor(second, true);
  EXPECT_EQ(shared.FirstIndex(), 900);
  EXPECT_EQ(shared.EndIndex(), 1000);
  EXPECT_EQ(shared.VisibleCount(), 100);
  EXPECT_FALSE(shared.HasCursor());
  EXPECT_DOUBLE_EQ(shared.BarPitch(), 5);
  // For a host that is not the owner both zoom queries return the current count, not the 66 and
  // 125 an owner would get, so applying the result changes nothing.
  EXPECT_EQ(shared.ZoomInCount(second), 100);
  EXPECT_EQ(shared.ZoomOutCount(second), 100);

  // The first chart's changes are what the second one reads.
  shared.SetVisibleCount(first, 50);
  EXPECT_EQ(second.LayoutObject().VisibleCount(), 50);
}

TEST(StockImagePropertyTest, FindBarByTime) {
  // Day bars (time 0) and minute bars of one day.
  TDayList bars = MakeBars({{20240102, 0, 0, 0, 0, 0, 0},
                            {20240103, 0, 0, 0, 0, 0, 0},
                            {20240105, 0, 0, 0, 0, 0, 0}});
  TDayList minutes = MakeBars({{20240108, 0, 0, 0, 0, 0, 0},
                               {20240108, 0, 0, 0, 0, 0, 0},
                               {20240108, 0, 0, 0, 0, 0, 0}});
  const int32_t times[] = {93500, 100000, 103000};
  for (size_t i = 0; i < minutes.size(); ++i) {
    minutes[i]->time = times[i];
    // For 93500 this gives 1080935, which is 01-08 09:35 with the leading zero lost in the
    // integer.
    minutes[i]->key_date = 1080000 + times[i] / 100;  // mmddhhmm
  }
  struct Case {
    const TDayList* bars;
    int32_t date, time, index;
  };
  // The result is the first bar at or after the wanted moment, with the date compared before the
  // time: 20240105 at 150000 gives index 0 because every minute bar has a later date. A result
  // equal to the list size means no such bar, so callers must check it before indexing.
  const Case cases[] = {
      {&bars, 20240103, 0, 1},
      {&bars, 20240103, 150000, 1},  // a day bar matches any time of its date
      {&bars, 20240104, 0, 2},       // no match: the first later bar
      {&bars, 20240101, 0, 0},
      {&bars, 20240110, 0, 3},  // every bar earlier: the count
      {&minutes, 20240108, 100000, 1},
      {&minutes, 20240108, 101500, 2},
      {&minutes, 20240108, 150000, 3},
      {&minutes, 20240105, 150000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TStockImageProperty::FindBarByTime(*c.bars, c.date, c.time), c.index) << c.date << " " << c.time;
  }
  const TDayList empty;
  EXPECT_EQ(TStockImageProperty::FindBarByTime(empty, 20240101, 0), 0);
}

TEST(StockImagePropertyTest, RelocateCursorFollowsTheBarAcrossAPeriodChange) {
  // 30 weekdays from Monday 2024-01-01 and the same as weeks (each week bar
  // carries its last day's date).
  std::vector<Bar> day_rows, week_rows;
  for (int32_t week = 0; week < 6; ++week) {
    for (int32_t d = 0; d < 5; ++d) {
      const int32_t day = 1 + week * 7 + d;
      // Day numbers above 31 roll into February; 33, for example, becomes 20240202.
      const int32_t date = day <= 31 ? 20240100 + day : 20240200 + day - 31;
      day_rows.push_back({date, 1000, 1000, 1000, 1000, 1000, 1});
      if (d == 4) week_rows.push_back({date, 1000, 1000, 1000, 1000, 1000, 5});
    }
  }
  const TDayList days = MakeBars(day_rows);
  const TDayList weeks = MakeBars(week_rows);
  TestHost chart(600, 400);
  TStockImageProperty& layout = chart.LayoutObject();
  chart.bars_ = &days;
  layout.ShowLast(chart, days);
  // All 30 bars fit in the 100 columns, so the range starts at 0 and column 12 is also bar 12.
  layout.SetCursor(chart, 12, days[12].get());  // Wednesday 2024-01-17
  EXPECT_EQ(layout.CursorDate(), 20240117);
  EXPECT_EQ(layout.CursorTime(), 0);

  chart.bars_ = &weeks;
  layout.RelocateCursor(chart, false);
  ASSERT_TRUE(layout.HasCursor());
  EXPECT_EQ(layout.CursorDate(), 20240119);  // the week's Friday
  // A cursor column counts from the first visible bar, so the first index is added to get the
  // position in the list. The search for 20240117 passes the weeks ending on the 5th and 12th and
  // stops at index 2.
  EXPECT_EQ(layout.FirstIndex() + layout.CursorColumn(), 2);

  // Every bar earlier than the cursor: newest bars, no cursor.
  const TDayList older = MakeBars({{20231201, 1, 1, 1, 1, 1, 1}, {20231208, 1, 1, 1, 1, 1, 1}});
  chart.bars_ = &older;
  layout.RelocateCursor(chart, false);
  EXPECT_FALSE(layout.HasCursor());
  EXPECT_EQ(layout.CursorDate(), -1);
  EXPECT_EQ(layout.EndIndex(), 2);

  // Another stock: cursor and range cleared.
  chart.bars_ = &days;
  layout.SetCursor(chart, 1, days[1].get());
  // The flag discards the position instead of searching for the date, even though the cursor's bar
  // is in the current list. The empty range left behind is what EnsureRange later fills with the
  // newest bars.
  layout.RelocateCursor(chart, true);
  EXPECT_FALSE(layout.HasCursor());
  EXPECT_EQ(layout.FirstIndex(), 0);
  EXPECT_EQ(layout.EndIndex(), 0);
}

TEST(StockImagePropertyTest, TitleAreaBandHeight) {
  TestHost chart(600, 400);
  TDrawItem_TX_BTQY& area = chart.TitleArea();
  EXPECT_EQ(area.LeftMargin, 70);
  EXPECT_EQ(area.RightMargin, 30);
  EXPECT_EQ(area.BottomBand, 0);
  EXPECT_EQ(area.TopBandHeight(), 20);
  chart.params_.FontBold = true;
  EXPECT_EQ(area.TopBandHeight(), 30);
  area.TopBand = 0;
  // A zero TopBand removes the band altogether; the bold setting from above is still on and adds
  // no height.
  EXPECT_EQ(area.TopBandHeight(), 0);
  TDrawItem_TX_BTQY orphan(nullptr);
  // Without a chart there is no font setting to consult, so the height is the same as for a plain
  // font.
  EXPECT_EQ(orphan.TopBandHeight(), 20);
}

}  // namespace
}  // namespace qa
