// The intraday chart of several days as the user reaches it: a code typed
// with Enter, then Ctrl+Down (one day more) in the real main window. What
// the window drew is read back: the dates under each day, the price line
// over both days, the price axis wide enough for the day before and the
// previous close on its middle line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/StockCode.h"
#include "platform/gfx/GfxTypes.h"
#include "tests/support/ChartExpect.h"
#include "tests/tools/ChartWindowFixture.h"

namespace qa::test {
namespace {

class QaCliWindowMinuteDaysTest : public ChartWindowFixture {};

// A label of the price axis ("12.34") as thousandths; false for another text.
bool MinuteDaysPriceLabel(const std::string& text, int& thousandths) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != 0 || text.find('.') == std::string::npos) return false;
  thousandths = static_cast<int>(std::lround(v * 1000));
  return true;
}

TEST_F(QaCliWindowMinuteDaysTest, CtrlDownShowsTheDayBeforeBesideToday) {
  const std::vector<int32_t>& days = market_.TradingDays();
  ASSERT_GE(days.size(), 2u);
  const int32_t today = days.back(), before = days[days.size() - 2];
  QuoteBar today_bar, before_bar;
  ASSERT_TRUE(market_.DayBar(kCode, today, kMarketTime, today_bar));
  ASSERT_TRUE(market_.DayBar(kCode, before, kMarketTime, before_bar));

  struct Case {
    const char* keys;
    int days;
  } cases[] = {{"Enter", 1}, {"Enter,Ctrl+Down", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const WindowDump d = Window({"--keys", c.keys});
    ASSERT_EQ(d.places.count("minute"), 1u) << d.out;
    const DumpRect chart = d.places.at("minute");
    auto inside = [&](const DumpText& t) {
      return t.left >= chart.left && t.left < chart.right && t.top >= chart.top && t.top < chart.bottom;
    };
    // The dates under the plot: one for each day shown, oldest first.
    std::vector<DumpText> dates;
    for (const DumpText& t : d.texts) {
      if (inside(t) && (t.text == FormatMonthDay(today) || t.text == FormatMonthDay(before))) dates.push_back(t);
    }
    std::sort(dates.begin(), dates.end(), [](const DumpText& a, const DumpText& b) { return a.left < b.left; });
    if (c.days == 1) {
      EXPECT_TRUE(dates.empty()) << dates.front().text;
    } else {
      ASSERT_EQ(dates.size(), 2u) << d.out;
      EXPECT_EQ(dates[0].text, FormatMonthDay(before));
      EXPECT_EQ(dates[1].text, FormatMonthDay(today));
    }
    // The price axis left of the plot: its labels span the shown days'
    // prices; the previous close of today's quote labels the middle.
    std::vector<std::pair<int, int>> labels;  // top, thousandths
    for (const DumpText& t : d.texts) {
      int v = 0;
      if (inside(t) && t.left < chart.left + 70 && MinuteDaysPriceLabel(t.text, v)) labels.push_back({t.top, v});
    }
    ASSERT_GE(labels.size(), 3u) << d.out;
    std::sort(labels.begin(), labels.end());
    const int high = labels.front().second, low = labels.back().second;
    EXPECT_GE(high, today_bar.high);
    EXPECT_LE(low, today_bar.low);
    if (c.days == 2) {
      EXPECT_GE(high, before_bar.high);
      EXPECT_LE(low, before_bar.low);
    }
    bool middle = false;
    for (const auto& [top, v] : labels) middle = middle || v == today_bar.prev_close;
    EXPECT_TRUE(middle) << PriceText(today_bar.prev_close);
    // The price line: in every eighth of the plot's width (both days drawn).
    const TColor line = DefaultIndicatorParams().ReadTimePriceColor;
    const int plot_left = chart.left + 70, plot_right = chart.right - 50;
    for (int part = 0; part < 8; ++part) {
      SCOPED_TRACE("eighth " + std::to_string(part));
      int lit = 0;
      for (int x = plot_left + (plot_right - plot_left) * part / 8 + 2; x < plot_left + (plot_right - plot_left) * (part + 1) / 8 - 2; ++x) {
        for (int y = chart.top; y < chart.bottom; ++y) lit += (d.picture.Pixel(x, y) & 0xFFFFFF) == line;
      }
      EXPECT_GT(lit, 10);
    }
  }
}

// The side column in a window whose view is too short for all of it: the
// quote table gives up room, so the overview's tab strip stays whole inside
// the view and under the table's last row, in the one-day and the two-day
// views alike.
TEST_F(QaCliWindowMinuteDaysTest, TheOverviewTabsStayWholeUnderTheQuoteTable) {
  for (const char* keys : {"Enter", "Enter,Ctrl+Down"}) {
    SCOPED_TRACE(keys);
    const WindowDump d = Window({"--keys", keys});
    ASSERT_EQ(d.places.count("minute"), 1u) << d.out;
    ASSERT_EQ(d.places.count("view"), 1u) << d.out;
    const DumpRect chart = d.places.at("minute");
    const DumpRect view = d.places.at("view");
    const DumpText* last_row = nullptr;
    std::vector<const DumpText*> tabs;
    for (const DumpText& t : d.texts) {
      if (t.left < chart.right || t.top < view.top) continue;
      if (t.text == "总量" && (last_row == nullptr || t.top > last_row->top)) last_row = &t;
      if (t.text == "笔" || t.text == "价" || t.text == "日" || t.text == "联" || t.text == "值") tabs.push_back(&t);
    }
    ASSERT_NE(last_row, nullptr) << d.out;
    ASSERT_EQ(tabs.size(), 5u) << d.out;
    for (const DumpText* tab : tabs) {
      EXPECT_LE(tab->top + 11, view.bottom) << tab->text << " cut at the view's bottom";
      EXPECT_GE(tab->top, last_row->top + 12) << tab->text << " over the table's last row";
    }
  }
}

}  // namespace
}  // namespace qa::test
